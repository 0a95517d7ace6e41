#!/usr/bin/env bash
# The seven cars have bodies of their own: a daytime screenshot of each, driven from the same
# spot, shows a silhouette (the pixels that are not road) unlike every other car's. Skipped (77)
# where no display server can start.
set -uo pipefail
game=${1:?usage: car_bodies.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

use_up_first_gameplay_start

for i in 0 1 2 3 4 5 6; do
  cp "$prefs" "$work/car$i.sqlite"
  python3 - "$work/car$i.sqlite" "$i" <<'PY' || exit 1
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("insert or replace into prefs(key, type, ivalue) values('SelectedPlayer', 1, ?)", (int(sys.argv[2]),))
c.commit()
PY
  run_on_display "$game" --prefs "$work/car$i.sqlite" --mute --scene 2 --screenshot "$work/car$i.png" --frames 30 \
    >"$work/run$i.log" 2>&1
  if [ ! -s "$work/car$i.png" ]; then cat "$work/run$i.log"; echo "FAIL: no picture of car $i"; exit 1; fi
done

python3 - "$work" "$repo" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png

work = sys.argv[1]
X0, Y0, X1, Y1 = 470, 250, 810, 530   # round the car behind the chase camera


def silhouette(path):
    w, h, px = read_png(path)
    road = px[600][640]                 # open road below the car
    return {(x, y) for y in range(Y0, Y1, 2) for x in range(X0, X1, 2)
            if sum(abs(a - b) for a, b in zip(px[y][x], road)) > 70}


shapes = [silhouette('%s/car%d.png' % (work, i)) for i in range(7)]
failures = []
for i in range(7):
    if len(shapes[i]) < 500:
        failures.append('car %d: hardly any car in the picture (%d pixels)' % (i, len(shapes[i])))
for i in range(7):
    for j in range(i + 1, 7):
        a, b = shapes[i], shapes[j]
        overlap = len(a & b) / max(len(a | b), 1)
        print('cars %d and %d: silhouettes overlap %.2f' % (i, j, overlap))
        # Seen straight from behind, the closest two (the coupe and the GT, both low with a
        # sloping rear window) share about four fifths of their outline; two cars drawn with
        # the same body, or one shape for every car, leave next to nothing apart.
        if overlap > 0.9:
            failures.append('cars %d and %d look alike (overlap %.2f)' % (i, j, overlap))
if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('seven bodies, each its own shape')
PY
