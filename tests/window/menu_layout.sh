#!/usr/bin/env bash
# The menu's strips at 1280x720, 800x600 and 1280x360, from the window's own layout
# (--dump-layout): the garage's thumbnail strip cuts no tile in half (each lies wholly inside
# its view or wholly outside), and the daily reward calendar shows all seven days inside its
# row. Skipped (77) where no display server can start.
set -uo pipefail
game=${1:?usage: menu_layout.sh PATH-TO-SKIDLINE}
source "$(dirname "$0")/common.bash"

for size in 1280x720 800x600 1280x360; do
  for screen in Garage Dailyreward; do
    run_on_sized_display "$size" "$game" --fresh --mute --fullscreen --scene 1 --screen "$screen" --frames 20 \
      --dump-layout "$work/$screen-$size.json" >"$work/$screen-$size.log" 2>&1
    rc=$?
    check_first_run $rc "$work/$screen-$size.log"
  done
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
failures = []

def inside(a, b, slack=0.5):
    return a[0] >= b[0] - slack and a[1] >= b[1] - slack and a[0] + a[2] <= b[0] + b[2] + slack and a[1] + a[3] <= b[1] + b[3] + slack

def outside(a, b):
    return a[0] >= b[0] + b[2] - 0.5 or a[0] + a[2] <= b[0] + 0.5

for size in ('1280x720', '800x600', '1280x360'):
    garage = {w['path']: w for w in json.load(open('%s/Garage-%s.json' % (work, size)))['widgets']}
    view = garage['/Canvas/Screens/Garage/Thumbnails']['rect']
    thumbs = [w for p, w in garage.items() if p.startswith('/Canvas/Screens/Garage/Thumbnails/Thumb') and p.count('/') == 5]
    if len(thumbs) != 7:
        failures.append('%s: %d thumbnails, not 7' % (size, len(thumbs)))
    shown = [t for t in thumbs if inside(t['rect'], view)]
    cut = [t['path'] for t in thumbs if not inside(t['rect'], view) and not outside(t['rect'], view)]
    if cut:
        failures.append('%s: thumbnails cut by the strip\'s edge: %s' % (size, ', '.join(cut)))
    if len(shown) < 3:
        failures.append('%s: only %d thumbnails in view' % (size, len(shown)))
    daily = {w['path']: w for w in json.load(open('%s/Dailyreward-%s.json' % (work, size)))['widgets']}
    row = daily['/Canvas/Screens/Dailyreward/Panel/Days']['rect']
    for day in range(1, 8):
        tile = daily.get('/Canvas/Screens/Dailyreward/Panel/Days/Day%d' % day)
        if not tile or not tile['shown']:
            failures.append('%s: day %d is not shown' % (size, day))
        elif not inside(tile['rect'], row):
            failures.append('%s: day %d %s lies outside the row %s' % (size, day, tile['rect'], row))
if failures:
    print('FAIL:\n  ' + '\n  '.join(failures)); sys.exit(1)
print('ok: whole thumbnails and all seven days at 1280x720, 800x600 and 1280x360')
PY
