#!/usr/bin/env bash
# Night falls on the gameplay scene: under Xvfb the same drive is shot by day (the scene as it
# starts, mid-morning) and by night (its day-night cycle started at 22:00, in a copy of the
# content). The night picture must be clearly darker, and its buildings must show lit windows
# (warm, bright panes) that the day picture does not. Skipped (77) where no display can start.
set -uo pipefail
game=${1:?usage: night_screenshot.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

use_up_first_gameplay_start

# Copies of the content by day and at 22:00, each without the guide arrow over the car (it is
# orange, warm and bright by day and night alike, and would count as lit panes).
for when in day night; do
  cp -r "$repo/assets" "$work/$when-assets"
  python3 - "$work/$when-assets/scenes/2.json" "$when" <<'PY' || { echo "FAIL: no day-night cycle in the gameplay scene"; exit 1; }
import json, sys
path, when = sys.argv[1], sys.argv[2]
scene = json.load(open(path))
sky = [c for o in scene['objects'] for c in o.get('components', []) if c['type'] == 'DayNightCycle']
assert sky, 'no DayNightCycle'
if when == 'night':
    sky[0]['timeOfDay'] = 22
def walk(o):
    for c in o.get('components', []):
        if c['type'] == 'TargetMarker':
            c.pop('arrow', None)
    for ch in o.get('children', []):
        walk(ch)
for o in scene['objects']:
    walk(o)
json.dump(scene, open(path, 'w'))
PY
done

for when in day night; do
  assets=(--assets "$work/$when-assets")
  # 90 frames: a second and a half, for the lamps and windows to fade in (one second).
  run_on_display "$game" --prefs "$prefs" "${assets[@]}" --mute --scene 2 --screenshot "$work/$when.png" --frames 90 \
    >"$work/$when.log" 2>&1
  rc=$?
  cat "$work/$when.log"
  if [ $rc -ne 0 ] || [ ! -s "$work/$when.png" ]; then
    echo "FAIL: the $when run exited with $rc and left no picture"; exit 1
  fi
done

python3 - "$work/day.png" "$work/night.png" "$repo" <<'PY'
import sys
sys.path.insert(0, sys.argv[3] + '/tests/window')
from png import read_png, region, share

def load(path):
    w, h, px = read_png(path)
    # The view above the dashboard and between the side buttons.
    return region(px, int(w * 0.02), int(h * 0.14), int(w * 0.75), int(h * 0.6))

day, night = load(sys.argv[1]), load(sys.argv[2])
luma = lambda p: 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]
mean = lambda px: sum(luma(p) for p in px) / max(1, len(px))
lit = lambda p: p[0] > 200 and p[1] > 150 and p[0] - p[2] > 45
failures = []
if mean(night) > 0.6 * mean(day):
    failures.append('night is not darker: mean brightness %.0f by night, %.0f by day' % (mean(night), mean(day)))
if share(night, lit) < 0.01:
    failures.append('no lit windows by night (%.2f%% warm bright pixels)' % (100 * share(night, lit)))
if share(day, lit) > share(night, lit) / 4:
    failures.append('the day shows as many lit panes as the night (%.2f%% and %.2f%%)' % (100 * share(day, lit), 100 * share(night, lit)))
if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok: brightness %.0f by day, %.0f by night; lit panes %.2f%% by day, %.2f%% by night' %
      (mean(day), mean(night), 100 * share(day, lit), 100 * share(night, lit)))
PY
