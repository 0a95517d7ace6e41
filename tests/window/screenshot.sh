#!/usr/bin/env bash
# The windowed game draws the gameplay scene: under Xvfb with Mesa's software OpenGL it takes a
# screenshot after 60 frames, and the picture must be 1280 x 720, not one flat colour, and show
# the sky, the ground and the player's car. Skipped (77) where no display server can start.
set -uo pipefail
game=${1:?usage: screenshot.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

# The window opens on the start-up scene; this test looks at the gameplay scene.
scene_flag=(--scene 2)

use_up_first_gameplay_start

shot="$work/out.png"
take_screenshot "$shot" "${scene_flag[@]}"

python3 - "$shot" "$repo" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png, hexrgb, share, colour_count, lit_like, first_car_colour
from png import region as region_of

shot, repo = sys.argv[1], sys.argv[2]
w, h, px = read_png(shot)
failures = []
if (w, h) != (1280, 720):
    failures.append('size is %dx%d, not 1280x720' % (w, h))

colours = colour_count(px)
if colours < 40:
    failures.append('the picture is nearly flat (%d colours)' % colours)

def region(x0, y0, x1, y1, step=2):
    return region_of(px, x0, y0, x1, y1, step)

# Sky: the top of the view, between the scene's sky colour and its fog colour at the horizon.
scene = json.load(open(repo + '/assets/scenes/2.json'))
look = scene.get('render', {})
sky = hexrgb(look.get('sky', '#87b8e6'))
fog = hexrgb(look.get('fogColor', [0.7, 0.78, 0.86, 1]))
def near_sky(p):
    for t in (0.0, 0.25, 0.5, 0.75, 1.0):
        q = [sky[k] + (fog[k] - sky[k]) * t for k in range(3)]
        if sum(abs(p[k] - q[k]) for k in range(3)) < 45:
            return True
    return False
top = region(int(w * 0.3), 0, int(w * 0.7), int(h * 0.25))
if share(top, near_sky) < 0.2:
    failures.append('no sky at the top (%.0f%% sky-coloured)' % (100 * share(top, near_sky)))

# Ground: the lower part of the view shows road grey or grass green.
def ground(p):
    r, g, b = p
    grey = max(p) - min(p) < 22 and 25 < r < 140
    grass = g > r + 15 and g > b + 15
    return grey or grass
low = region(int(w * 0.2), int(h * 0.55), int(w * 0.8), h)
if share(low, ground) < 0.2:
    failures.append('no ground in the lower part (%.0f%%)' % (100 * share(low, ground)))

# The car: the body colour of the first vehicle, lit anywhere from shade to full light.
body = first_car_colour(repo)
car = lit_like(body)
middle = region(int(w * 0.3), int(h * 0.3), int(w * 0.7), int(h * 0.85))
if share(middle, car) < 0.03:
    failures.append('no car colour %s in the middle of the view (%.1f%%)' % (body, 100 * share(middle, car)))

if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok: %dx%d, %d colours; sky %.0f%%, ground %.0f%%, car %.0f%%' %
      (w, h, colours, 100 * share(top, near_sky), 100 * share(low, ground), 100 * share(middle, car)))
PY
