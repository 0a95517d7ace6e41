#!/usr/bin/env bash
# The sun's shadows and the street lamps, read from the picture: the same drive is shot at noon
# and at 22:00, each with the sun's shadows on and off (copies of the content), and at night with
# the lamps' light taken out. At noon the shadows must darken the road round the car, at night
# they must be gone (the moon casts none), and by night the lamps must brighten the road under
# them. Skipped (77) where no display can start.
set -uo pipefail
game=${1:?usage: sun_and_lamps.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

use_up_first_gameplay_start

# content NAME HOUR SHADOWS LAMPS: a copy of the content at that hour, the sun's shadows and the
# lamps' light on (1) or off (0).
content() {
  cp -r "$repo/assets" "$work/$1"
  python3 - "$work/$1/scenes/2.json" "$2" "$3" "$4" <<'PY' || { echo "FAIL: the gameplay scene has no sun, sky cycle or lamps"; exit 1; }
import json, sys
path, hour, shadows, lamps = sys.argv[1], float(sys.argv[2]), sys.argv[3] == '1', sys.argv[4] == '1'
scene = json.load(open(path))
found = {'sky': 0, 'sun': 0, 'lamp': 0}
def walk(o):
    for c in o.get('components', []):
        if c['type'] == 'DayNightCycle':
            c['timeOfDay'] = hour
            found['sky'] += 1
        if c['type'] == 'Light' and c.get('kind', 'Directional') == 'Directional':
            c['shadows'] = shadows
            found['sun'] += 1
    # The car starts on the avenue a little south of its first street lamp, so that by night
    # the lamp's pool lies on the road ahead.
    if o['name'] in ('PlayerSpawnPos', 'ResetPosition', 'GameManager'):
        o['position'] = [0.0, 0.6, -192.0]
        o['rotation'] = [0.0, 0.0, 0.0]
    if o['name'] == 'Pool':
        found['lamp'] += 1
        if not lamps:
            o['components'] = [c for c in o.get('components', []) if c['type'] != 'Light']
    for ch in o.get('children', []):
        walk(ch)
for o in scene['objects']:
    walk(o)
assert all(found.values()), found
json.dump(scene, open(path, 'w'))
PY
}

shots="noon-on:12:1:1 noon-off:12:0:1 night-on:22:1:1 night-off:22:0:1 night-dark:22:1:0"
for shot in $shots; do
  IFS=: read -r name hour shadows lamps <<<"$shot"
  content "$name" "$hour" "$shadows" "$lamps" || exit 1
  # 90 frames: a second and a half, for the lamps to fade in at night (one second).
  run_on_display "$game" --prefs "$prefs" --assets "$work/$name" --mute --scene 2 --quality medium \
    --screenshot "$work/$name.png" --frames 90 >"$work/$name.log" 2>&1
  rc=$?
  if [ $rc -ne 0 ] || [ ! -s "$work/$name.png" ]; then
    cat "$work/$name.log"; echo "FAIL: the $name run exited with $rc and left no picture"; exit 1
  fi
done

python3 - "$work" "$repo" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png

work = sys.argv[1]
luma = lambda p: 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]

def load(name):
    return read_png('%s/%s.png' % (work, name))

def changed(a, b, box, test):
    """The share of pixels in the box (fractions of the picture) where test(luma in a, in b)."""
    w, h, pa = a
    _, _, pb = b
    x0, y0, x1, y1 = int(box[0] * w), int(box[1] * h), int(box[2] * w), int(box[3] * h)
    n = hits = 0
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            n += 1
            hits += test(luma(pa[y][x]), luma(pb[y][x]))
    return hits / max(1, n)

# The road round the car (the car sits low in the middle, the controls at the bottom edge),
# and the whole view of the world between the side buttons and above the dashboard.
round_car = (0.3, 0.52, 0.7, 0.8)
view = (0.02, 0.14, 0.75, 0.6)
darker = lambda on, off: on < 0.85 * off - 4
brighter = lambda lit, dark: lit > dark + 12
noon = changed(load('noon-on'), load('noon-off'), round_car, darker)
night = changed(load('night-on'), load('night-off'), view, darker)
lamps = changed(load('night-on'), load('night-dark'), view, brighter)
failures = []
if noon < 0.03:
    failures.append('no shadow round the car at noon (%.1f%% of the road darker with shadows)' % (100 * noon))
if night > 0.003:
    failures.append('shadows at night (%.2f%% of the view darker with shadows)' % (100 * night))
if lamps < 0.01:
    failures.append('the lamps light nothing at night (%.2f%% of the view brighter with them)' % (100 * lamps))
if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok: shadows darken %.1f%% round the car at noon, %.2f%% of the view at night; lamps brighten %.1f%%' %
      (100 * noon, 100 * night, 100 * lamps))
PY
