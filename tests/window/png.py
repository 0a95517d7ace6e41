"""Reading the game's screenshots in the window tests: a PNG decoder (8-bit RGB or RGBA, no
library needed) and a few measures over the picture."""
import struct
import zlib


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


def region(px, x0, y0, x1, y1, step=2):
    h, w = len(px), len(px[0]) if px else 0
    return [px[y][x] for y in range(max(0, y0), min(h, y1), step) for x in range(max(0, x0), min(w, x1), step)]


def share(pixels, test):
    return sum(1 for p in pixels if test(p)) / max(1, len(pixels))


def colour_count(px, step=4):
    return len({px[y][x] for y in range(0, len(px), step) for x in range(0, len(px[0]), step)})


def lit_like(body, tolerance=28):
    """A test for pixels of the colour `body` lit anywhere from shade to full light."""
    def test(p):
        bright = sum(body) or 1
        k = sum(p) / bright
        if not 0.45 < k < 1.35:
            return False
        return all(abs(p[i] - body[i] * k) < tolerance for i in range(3))
    return test


def first_car_colour(repo):
    """The body colour of the first vehicle (assets/templates/PlayerCar0.json), as drawn."""
    import json

    def find(node):
        if node.get('name') == 'Body':
            for c in node.get('components', []):
                if c.get('type') == 'MeshRenderer':
                    return hexrgb(c.get('color', [1, 1, 1, 1]))
        for ch in node.get('children', []):
            found = find(ch)
            if found:
                return found
        return None
    tmpl = json.load(open(repo + '/assets/templates/PlayerCar0.json'))
    return find(tmpl.get('root', tmpl)) or (216, 216, 216)
