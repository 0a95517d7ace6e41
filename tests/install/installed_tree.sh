#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, the tree moved elsewhere: the moved program runs from
# / on its own content, the desktop entry and the metainfo validate, --version agrees with them.
source "$(dirname "$0")/common.bash"
need desktop-file-validate appstreamcli

cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
P=$tmp/moved
for f in bin/skidline share/skidline/scenes/0.json share/skidline/scenarios/demo.scn \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/skidline.6; do
  [ -e "$P/$f" ] || fail "missing $f in the installed tree"
done
for size in 16 32 48 64 128 256; do
  icon=$P/share/icons/hicolor/${size}x$size/apps/$id.png
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  read -r w h < <(od -An -j16 -N8 -tu1 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$icon is ${w}x$h"
done

drive_from_root "$P/bin/skidline" "$P/share/skidline"

desktop-file-validate "$P/share/applications/$id.desktop" || fail "desktop-file-validate refused the entry"
grep -q "^Icon=$id$" "$P/share/applications/$id.desktop" || fail "the desktop entry names another icon"
appstreamcli validate --no-net "$P/share/metainfo/$id.metainfo.xml" || fail "appstreamcli refused the metainfo"

version=$(version_of "$P/bin/skidline")
grep -q "<release version=\"$version\"" "$P/share/metainfo/$id.metainfo.xml" || fail "the metainfo's release is not $version"
grep -q "Skidline $version" "$P/share/man/man6/skidline.6" || fail "the man page is not of $version"
for flag in --version --assets --prefs --fresh --script; do
  grep -qF -- "${flag//-/\\-}" "$P/share/man/man6/skidline.6" || fail "the man page does not list $flag"
done

# --assets still wins, and a content folder that is not there is named in the message.
set +e
out=$(cd / && "$P/bin/skidline" --headless --assets "$tmp/nowhere" 2>&1); rc=$?
set -e
[ "$rc" = 2 ] || fail "a missing content folder gave exit code $rc"
grep -qF "$tmp/nowhere" <<<"$out" || fail "the message does not say where it looked: $out"
echo "installed tree of Skidline $version: moved, ran from /, validated"
