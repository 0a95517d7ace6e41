#!/usr/bin/env bash
# Smoothed edges at the start-up scene's render scale of 0.75: a fixture scene shows one long,
# slightly tilted edge of a white wall against a black sky. Along the edge, the wall's height in
# each column of pixels (its coverage summed down the column) must follow a straight line
# within a fraction of a pixel at medium quality; at low quality (no smoothing) the stair-steps
# of the smaller picture show as a clearly larger spread. Skipped (77) where no display can start.
set -uo pipefail
game=${1:?usage: smooth_edges.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

cp -r "$repo/assets" "$work/assets"
cp "$repo/tests/fixtures/window_edge_scene.json" "$work/assets/scenes/3.json"
for q in medium low; do
  run_on_display "$game" --fresh --mute --assets "$work/assets" --scene 3 --quality $q \
    --screenshot "$work/$q.png" --frames 10 >"$work/$q.log" 2>&1
  rc=$?
  check_first_run $rc "$work/$q.log"
  cat "$work/$q.log"
  if [ ! -s "$work/$q.png" ]; then echo "FAIL: no picture at $q quality"; exit 1; fi
done
if ! grep -q "render scale 0.75" "$work/medium.log"; then
  echo "FAIL: the fixture did not draw at a render scale of 0.75"; exit 1
fi

python3 - "$work" "$repo" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png

def spread(path):
    """Root mean square distance (pixels) of the edge from its fitted straight line."""
    w, h, px = read_png(path)
    xs, ys = [], []
    for x in range(int(w * 0.2), int(w * 0.8)):
        column = [sum(px[y][x]) / 3 for y in range(int(h * 0.3), int(h * 0.7))]
        lo, hi = min(column), max(column)
        if hi - lo < 100:
            continue
        xs.append(x)
        ys.append(sum(min(1.0, max(0.0, (v - lo) / (hi - lo))) for v in column))
    n = len(xs)
    if n < w * 0.3:
        return None
    mx, my = sum(xs) / n, sum(ys) / n
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    return (sum((y - my - slope * (x - mx)) ** 2 for x, y in zip(xs, ys)) / n) ** 0.5

smooth, rough = spread(sys.argv[1] + '/medium.png'), spread(sys.argv[1] + '/low.png')
if smooth is None or rough is None:
    print('FAIL: no long edge of the wall in the picture')
    sys.exit(1)
failures = []
if smooth > 0.25:
    failures.append('the edge steps by %.2f px from a straight line at medium quality' % smooth)
if rough < 1.3 * smooth:
    failures.append('the unsmoothed edge (%.2f px) is no rougher than the smoothed one (%.2f px)' % (rough, smooth))
if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok: the edge keeps within %.2f px of a line smoothed, %.2f px unsmoothed' % (smooth, rough))
PY
