#!/usr/bin/env bash
# The start-up scene's resolution scaler lowers the render resolution to three quarters: in the
# window that is a render scale, the world drawn smaller and stretched, the interface at the
# window's own size. The run must report the scale, and the splash's title must still be drawn
# at full size (its orange letters with their sharp, fully saturated pixels). Skipped (77) where
# no display can start.
set -uo pipefail
game=${1:?usage: render_scale.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

shot="$work/startup.png"
run_on_display "$game" --fresh --mute --scene 0 --screenshot "$shot" --frames 30 >"$work/run.log" 2>&1
rc=$?
check_first_run $rc "$work/run.log"
cat "$work/run.log"
if [ ! -s "$shot" ]; then echo "FAIL: no picture"; exit 1; fi
if ! grep -q "render scale 0.75" "$work/run.log"; then
  echo "FAIL: the start-up scene did not set a render scale of 0.75"; exit 1
fi

python3 - "$shot" "$repo" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png, region, share
w, h, px = read_png(sys.argv[1])
if (w, h) != (1280, 720):
    print('FAIL: the window picture is %dx%d, not the window size 1280x720' % (w, h)); sys.exit(1)
title = region(px, 340, 220, 940, 360, 1)
orange = lambda p: p[0] > 220 and 130 < p[1] < 175 and p[2] < 60
if share(title, orange) < 0.05:
    print('FAIL: the splash title is not drawn sharp at full size (%.1f%% of its pixels orange)' % (100 * share(title, orange)))
    sys.exit(1)
print('ok: render scale 0.75, title %.1f%% orange' % (100 * share(title, orange)))
PY
