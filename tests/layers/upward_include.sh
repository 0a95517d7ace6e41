#!/usr/bin/env bash
# The build refuses an upward include: a probe built as part of the game's base compiles when it
# includes the base's own header and fails, naming the header, when it includes the gameplay flow.
set -u
build=$1
if ! out=$(cmake --build "$build" --target layer_probe_allowed 2>&1); then
  echo "the allowed include did not build:"; echo "$out"; exit 1
fi
if out=$(cmake --build "$build" --target layer_probe_upward 2>&1); then
  echo "an include of gameplay/ from the base built: the layers are not enforced"; exit 1
fi
if ! grep -q 'gameplay/GameManager.h' <<<"$out"; then
  echo "the upward include failed for another reason:"; echo "$out"; exit 1
fi
echo "upward include refused: $(grep -m1 'GameManager.h' <<<"$out")"
