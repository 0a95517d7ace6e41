#!/usr/bin/env bash
# The windowed game draws the menu: its main menu and its garage screen (--scene 1, --screen
# Garage) under Xvfb. Each picture must be 1280 x 720, not flat, show the showroom's car (the
# first vehicle's body colour in the middle of the view), and the interface: the main menu's
# orange PLAY button on the left, the garage's thumbnail strip along the bottom. Skipped (77)
# where no display server can start.
set -uo pipefail
game=${1:?usage: menu_screenshot.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

run_on_display "$game" --prefs "$work/prefs.sqlite" --mute --scene 1 --screenshot "$work/menu.png" --frames 20 \
  >"$work/menu.log" 2>&1
check_first_run $? "$work/menu.log"
run_on_display "$game" --prefs "$work/prefs.sqlite" --mute --scene 1 --screen Garage --screenshot "$work/garage.png" \
  --frames 20 >"$work/garage.log" 2>&1
rc=$?
cat "$work/menu.log" "$work/garage.log"
if [ $rc -ne 0 ] || [ ! -s "$work/menu.png" ] || [ ! -s "$work/garage.png" ]; then
  echo "FAIL: the screenshot runs left no pictures (exit $rc)"; exit 1
fi
if grep -q "no menu screen" "$work/garage.log"; then echo "FAIL: the garage screen did not open"; exit 1; fi

python3 - "$work" "$repo" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png, share, colour_count, lit_like, region, first_car_colour

work, repo = sys.argv[1], sys.argv[2]

car = lit_like(first_car_colour(repo))
orange = lambda p: p[0] > 180 and 90 < p[1] < 190 and p[2] < 90
slate = lambda p: max(p) < 90 and p[2] >= p[0]

failures = []
for name, ui_area, ui_test, ui_what in [
        ('menu', (90, 245, 350, 300), orange, 'the orange PLAY button'),
        ('garage', (200, 590, 1040, 700), slate, 'the thumbnail strip')]:
    w, h, px = read_png('%s/%s.png' % (work, name))
    if (w, h) != (1280, 720):
        failures.append('%s: size %dx%d' % (name, w, h))
        continue
    colours = colour_count(px)
    middle = region(px, int(w * 0.35), int(h * 0.3), int(w * 0.8), int(h * 0.75))
    ui = region(px, *ui_area)
    found = 'car %.0f%%, %s %.0f%%' % (100 * share(middle, car), ui_what, 100 * share(ui, ui_test))
    if colours < 40:
        failures.append('%s: nearly flat (%d colours)' % (name, colours))
    if share(middle, car) < 0.03:
        failures.append('%s: no car in the middle (%s)' % (name, found))
    if share(ui, ui_test) < 0.3:
        failures.append('%s: no %s (%s)' % (name, ui_what, found))
    print('%s: %dx%d, %d colours, %s' % (name, w, h, colours, found))
if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok')
PY
