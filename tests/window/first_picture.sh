#!/usr/bin/env bash
# The window's first picture: it leaves out what the interface hides entirely, and only that.
# On a first start the gameplay scene opens on its loading screen, which must fill the window
# (backdrop everywhere round the title, and the title itself); on a later start the first
# picture already shows the drive's sky. Skipped (77) where no display server can start.
set -uo pipefail
game=${1:?usage: first_picture.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

# One frame into $1 from a run with the given store flags.
first_frame() {
  local shot=$1; shift
  run_on_display "$game" "$@" --mute --scene 2 --screenshot "$shot" --frames 1 >"$work/run.log" 2>&1
  local rc=$?
  cat "$work/run.log"
  if [ $rc -ne 0 ] || [ ! -s "$shot" ]; then
    echo "FAIL: the first-frame run exited with $rc and left no picture"; exit 1
  fi
}

use_up_first_gameplay_start
first_frame "$work/fresh.png" --fresh
cp "$prefs" "$work/drive.sqlite"
first_frame "$work/drive.png" --prefs "$work/drive.sqlite"

python3 - "$work/fresh.png" "$work/drive.png" "$repo" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[3] + '/tests/window')
from png import read_png, hexrgb, share, region

fresh, drive, repo = sys.argv[1], sys.argv[2], sys.argv[3]
scene = json.load(open(repo + '/assets/scenes/2.json'))

def find(node, name):
    if node.get('name') == name:
        return node
    for ch in node.get('children', []):
        hit = find(ch, name)
        if hit:
            return hit
    return None
def component(node, kind):
    return next(c for c in node.get('components', []) if c.get('type') == kind)
roots = scene['objects']
loading = next(n for n in (find(r, 'StartLoading') for r in roots) if n)
backdrop = hexrgb(component(loading, 'Image')['color'])
title = hexrgb(component(find(loading, 'Title'), 'Text').get('color', [1, 1, 1, 1]))
near = lambda c: (lambda p: sum(abs(p[k] - c[k]) for k in range(3)) < 12)

failures = []
w, h, px = read_png(fresh)
# Round the edges and in each corner, nothing but the backdrop: no world, no cleared black.
edges = region(px, 0, 0, w, h // 6) + region(px, 0, h - h // 6, w, h) + region(px, 0, 0, w // 8, h) + region(px, w - w // 8, 0, w, h)
if share(edges, near(backdrop)) < 0.99:
    failures.append('the loading screen does not fill the first picture (%.1f%% backdrop %s round the edges)'
                    % (100 * share(edges, near(backdrop)), backdrop))
middle = region(px, w // 4, h // 4, 3 * w // 4, h // 2, 1)
if share(middle, near(title)) < 0.01:
    failures.append('no title in colour %s on the loading screen' % (title,))

w, h, px = read_png(drive)
look = scene.get('render', {})
sky = hexrgb(look.get('sky', '#87b8e6'))
fog = hexrgb(look.get('fogColor', [0.7, 0.78, 0.86, 1]))
def near_sky(p):
    return any(sum(abs(p[k] - (sky[k] + (fog[k] - sky[k]) * t)) for k in range(3)) < 45 for t in (0, 0.25, 0.5, 0.75, 1))
top = region(px, int(w * 0.3), 0, int(w * 0.7), int(h * 0.25))
if share(top, near_sky) < 0.2:
    failures.append('the first picture of a later start shows no sky (%.0f%%)' % (100 * share(top, near_sky)))

if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok: the first start opens on its loading screen, a later one on the drive')
PY
