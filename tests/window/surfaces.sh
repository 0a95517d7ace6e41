#!/usr/bin/env bash
# The world's surfaces keep their patterns in the window: under Xvfb the gameplay scene's drive
# (after its first-start loading screen is used up) shows the road's dashed yellow centre line
# in front of the car, grass with its blotches rather than one flat green, and the buildings'
# window panes. A surface drawn plain, hidden under another or culled away fails one of these.
# Skipped (77) where no display server can start.
set -uo pipefail
game=${1:?usage: surfaces.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

use_up_first_gameplay_start

shot="$work/drive.png"
take_screenshot "$shot" --scene 2

python3 - "$shot" "$repo" <<'PY'
import statistics, sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png, region, share

w, h, px = read_png(sys.argv[1])
luma = lambda p: 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]
failures = []

# The road ahead, between the car and the horizon: its centre line's yellow dashes.
road = region(px, int(w * 0.35), int(h * 0.40), int(w * 0.65), int(h * 0.72), 1)
yellow = lambda p: p[0] > 170 and p[1] > 140 and p[2] < 110 and p[0] - p[2] > 90
if share(road, yellow) < 0.001:
    failures.append('no yellow centre dashes on the road (%.2f%%)' % (100 * share(road, yellow)))

# The grass left of the road: a pattern of lighter and darker patches.
grass = [luma(p) for p in region(px, 0, int(h * 0.36), int(w * 0.3), int(h * 0.5), 1) if p[1] > p[0] + 15 and p[1] > p[2] + 15]
spread = statistics.pstdev(grass) if len(grass) > 100 else 0.0
if spread < 2.5:
    failures.append('the grass is flat (%d grass pixels, brightness spread %.1f)' % (len(grass), spread))

# The building at the top left: bluish dark glass between its walls.
walls = region(px, 0, int(h * 0.02), int(w * 0.22), int(h * 0.38), 1)
glass = lambda p: p[2] > p[0] + 12 and luma(p) < 120
if share(walls, glass) < 0.1:
    failures.append('no window panes on the building at the top left (%.1f%% glass)' % (100 * share(walls, glass)))

if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok: centre dashes %.2f%%, grass spread %.1f, glass %.0f%%' % (100 * share(road, yellow), spread, 100 * share(walls, glass)))
PY
