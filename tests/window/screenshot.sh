#!/usr/bin/env bash
# The windowed game draws the gameplay scene: under Xvfb with Mesa's software OpenGL it takes a
# screenshot after 60 frames, and the picture must be 1280 x 720, not one flat colour, and show
# the sky, the ground and the player's car. Skipped (77) where no display server can start.
set -uo pipefail
game=${1:?usage: screenshot.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v xvfb-run >/dev/null 2>&1 && ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: no Xvfb here (install xvfb and xauth: scripts/deps.sh)"
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1

# Runs the game on a private 1280x720x24 display.
run_on_display() {
  if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$@"
  else
    Xvfb :97 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    local xpid=$!
    sleep 2
    DISPLAY=:97 "$@"
    local rc=$?
    kill "$xpid" 2>/dev/null
    return $rc
  fi
}

# Open the gameplay scene where the game lets us choose it.
scene_flag=()
if "$game" --help 2>/dev/null | grep -q -- '--scene'; then scene_flag=(--scene 2); fi

# The first gameplay start of an installation shows a 12 s loading screen; a first short run
# uses it up, so the picture shows the drive.
prefs="$work/prefs.sqlite"
run_on_display "$game" --prefs "$prefs" --mute "${scene_flag[@]}" --frames 3 >"$work/first.log" 2>&1
rc=$?
if [ $rc -eq 3 ] || grep -qiE "no display|no window|cannot open display|xvfb-run: error" "$work/first.log"; then
  echo "SKIP: no display server could be started:"; cat "$work/first.log"
  exit 77
fi
if [ $rc -ne 0 ]; then
  echo "FAIL: the first run exited with $rc"; cat "$work/first.log"; exit 1
fi

shot="$work/out.png"
run_on_display "$game" --prefs "$prefs" --mute "${scene_flag[@]}" --screenshot "$shot" --frames 60 >"$work/run.log" 2>&1
rc=$?
cat "$work/run.log"
if [ $rc -ne 0 ] || [ ! -s "$shot" ]; then
  echo "FAIL: the screenshot run exited with $rc and left no picture"; exit 1
fi

python3 - "$shot" "$repo" <<'PY'
import json, struct, sys, zlib

shot, repo = sys.argv[1], sys.argv[2]

def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG file'
    pos, idat, w = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and ctype in (2, 6), 'unexpected PNG format %d/%d' % (depth, ctype)
            bpp = 3 if ctype == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows

def hexrgb(v):
    if isinstance(v, str):
        v = v.lstrip('#')
        return tuple(int(v[k:k + 2], 16) for k in (0, 2, 4))
    return tuple(int(round(c * 255)) for c in v[:3])

w, h, px = read_png(shot)
failures = []
if (w, h) != (1280, 720):
    failures.append('size is %dx%d, not 1280x720' % (w, h))

colours = {px[y][x] for y in range(0, h, 4) for x in range(0, w, 4)}
if len(colours) < 40:
    failures.append('the picture is nearly flat (%d colours)' % len(colours))

def region(x0, y0, x1, y1, step=2):
    return [px[y][x] for y in range(max(0, y0), min(h, y1), step) for x in range(max(0, x0), min(w, x1), step)]

def share(pixels, test):
    return sum(1 for p in pixels if test(p)) / max(1, len(pixels))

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
def find_body(node):
    for c in node.get('components', []):
        if c.get('type') == 'MeshRenderer' and node.get('name') == 'Body':
            return hexrgb(c.get('color', [1, 1, 1, 1]))
    for ch in node.get('children', []):
        found = find_body(ch)
        if found:
            return found
    return None
tmpl = json.load(open(repo + '/assets/templates/PlayerCar0.json'))
body = find_body(tmpl.get('root', tmpl)) or (216, 216, 216)
def car(p):
    bright = sum(body) or 1
    k = sum(p) / bright
    if not 0.45 < k < 1.35:
        return False
    return all(abs(p[i] - body[i] * k) < 28 for i in range(3))
middle = region(int(w * 0.3), int(h * 0.3), int(w * 0.7), int(h * 0.85))
if share(middle, car) < 0.03:
    failures.append('no car colour %s in the middle of the view (%.1f%%)' % (body, 100 * share(middle, car)))

if failures:
    print('FAIL: ' + '; '.join(failures))
    sys.exit(1)
print('ok: %dx%d, %d colours; sky %.0f%%, ground %.0f%%, car %.0f%%' %
      (w, h, len(colours), 100 * share(top, near_sky), 100 * share(low, ground), 100 * share(middle, car)))
PY
