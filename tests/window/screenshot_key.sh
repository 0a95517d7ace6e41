#!/usr/bin/env bash
# F12 in the window saves the picture on screen into the player's pictures folder (here a
# temporary $XDG_PICTURES_DIR), under Skidline/, as a new PNG of the window's size, and says where.
# A key rebound in the store (the screenshot on F9) works instead. Skipped (77) without Xvfb or
# xdotool.
set -uo pipefail
game=${1:?usage: screenshot_key.sh PATH-TO-SKIDLINE}
source "$(dirname "$0")/common.bash"
if ! command -v xdotool >/dev/null 2>&1; then
  echo "SKIP: xdotool is not installed (scripts/deps.sh installs it)"
  exit 77
fi

prefs="$work/prefs.sqlite"
run_on_display "$game" --prefs "$prefs" --mute --scene 1 --frames 3 >"$work/first.log" 2>&1
check_first_run $? "$work/first.log"
# The screenshot moves to F9 (as a player would on the settings screen).
cat >"$work/rebind.scn" <<'SCN'
pref set KeyBindings text "Screenshot=F9,,,"
SCN
"$game" --headless --script "$work/rebind.scn" --prefs "$prefs" >/dev/null || { echo "FAIL: could not write the binding"; exit 1; }

export XDG_PICTURES_DIR="$work/pictures"
cat >"$work/press.sh" <<'SH'
"$1" --prefs "$2" --mute --scene 1 >"$3" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  window=$(xdotool search --name '^Skidline$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
sleep 1
xdotool key --window "$window" F12   # no longer the screenshot
sleep 0.5
xdotool key --window "$window" F9
for _ in $(seq 1 50); do
  ls "$XDG_PICTURES_DIR"/Skidline/skidline-*.png >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.3
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
SH
run_on_display bash "$work/press.sh" "$game" "$prefs" "$work/run.log"
cat "$work/run.log"
shots=("$XDG_PICTURES_DIR"/Skidline/skidline-*.png)
[ -f "${shots[0]}" ] || { echo "FAIL: no screenshot in $XDG_PICTURES_DIR/Skidline"; exit 1; }
[ "${#shots[@]}" -eq 1 ] || { echo "FAIL: ${#shots[@]} screenshots, F12 still took one"; exit 1; }
grep -qF "screenshot saved to ${shots[0]}" "$work/run.log" || { echo "FAIL: the game did not say where"; exit 1; }
read -r w h < <(od -An -j16 -N8 -tu1 "${shots[0]}" | awk '{print $3*256+$4, $7*256+$8}')
[ "$w" = 1280 ] && [ "$h" = 720 ] || { echo "FAIL: the screenshot is ${w}x$h"; exit 1; }
echo "screenshot key: ${shots[0]}"
