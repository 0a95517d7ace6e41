"""What stands beside the roads: the street lamps and the highway masts that light up at night,
the airport's windsock and the billboard by the first street, and the city's blocks: their
buildings (blocks()) and, round them (props(), the hook the city group is built with), the
streets' stretches with the crossings' markings, the pavements and lawns, parking lanes with
parked cars, trees, benches, bins, bus stops and bollards.

Everything solid stands off the carriageways, clear of the events' zones and of the ways into
them (the content test ContentLevels.NoSolidPropStandsOnARoadOrInAnEventsWay checks it).
Pavements, lawns and parking lanes are only drawn: the ground does the colliding, so a car
crossing a kerb just rolls on. The choices that look random come from a hash of the place, so
every build writes the same."""
from .base import glow, mesh, obj

ROAD_HALF = 7.0        # half the width of a city street
HIGHWAY_HALF = 8.0     # half the width of the highway, which is the middle east-west street
ROUNDABOUT_RADIUS = 22.0
PAVEMENT = 4.5         # from the kerb to the lawn
KERB_LAMP = 2.0        # a lamp's pole this far in from the kerb (behind a parking lane, further)
LAYBY = 2.4            # the width of a parking lane beside the kerb

# Heights of the flat layers (their tops), above the road's 0.04: each a couple of centimetres
# over the one below, enough for the depth buffer to tell them apart at a distance.
PAVEMENT_TOP, LAYBY_TOP = 0.10, 0.12


def _hash(*keys):
    """A number in [0, 1) from integers: the same every run and on every machine."""
    h = 2166136261
    for k in keys:
        h = ((h ^ (int(k) & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
        h ^= h >> 13
    return (h * 2654435761 & 0xFFFFFFFF) / 2 ** 32


def _pick(options, *keys):
    return options[int(_hash(*keys) * len(options)) % len(options)]


def _m(kind, size, color, cull, shadows=True):
    """A prop's mesh: left out beyond `cull` metres (at medium quality), casting no shadow where
    it is too small for one to show."""
    c = mesh(kind, [round(v, 3) for v in size], color)
    c["cullDistance"] = cull
    if not shadows:
        c["castShadows"] = False
    return c


# How far each kind of prop is drawn (metres at medium quality).
FAR_TREE, FAR_LAMP, FAR_CAR, FAR_WHEEL, FAR_SHELTER, FAR_SMALL, FAR_ROOF = 130, 150, 100, 50, 100, 60, 180


def _slab(name, x0, x1, z0, z1, top, color, texture, thickness=0.02):
    return obj(name, ((x0 + x1) / 2, top - thickness / 2, (z0 + z1) / 2),
               comps=[mesh("Box", [round(x1 - x0, 3), thickness, round(z1 - z0, 3)], color, texture=texture)])


# --- the buildings ----------------------------------------------------------------------------

WALLS = ["#c9b79c", "#9fb4c7", "#b7a0a0", "#a8b89a", "#d0c8b0", "#8f9bb0", "#c7a98a", "#b0b4b8", "#d6c3a0",
         "#a3928a"]
TRIMS = ["#e4e0d6", "#6b6f76", "#8d7a66", "#3f4650"]
ROOFS = ["#7a3b2e", "#5b5f66", "#6e4a3a", "#49515c"]
AWNINGS = ["#b5473a", "#2f6f63", "#c08a2e", "#34527a", "#7b3f6e"]
SHOPFRONT = "#3a3f46"


def _part(name, pos, size, color, solid=True, lit=True, texture="windows"):
    """A building's box: windowed walls that glow at night, solid unless it is roof clutter."""
    comps = [mesh("Box", [round(v, 3) for v in size], color, texture=texture)]
    if solid:
        comps.append({"type": "BoxCollider", "size": [round(v, 3) for v in size]})
    o = obj(name, pos, comps=comps)
    return glow(o) if lit and texture == "windows" else o


def _plain(name, pos, size, color, kind="Box", rot=None, cull=0, shadows=True):
    """Trim and roof clutter: no collider (nothing reaches it), a shadow only where it is big
    enough for one to show."""
    c = _m(kind, size, color, cull, shadows) if cull else mesh(kind, [round(v, 3) for v in size], color)
    if not shadows:
        c["castShadows"] = False
    return obj(name, pos, rot, comps=[c])


def _cornice(name, x, z, w, d, top, color):
    """A parapet round the roof's edge, standing a little proud of the walls."""
    return _plain(name, (x, top + 0.45, z), (w + 0.8, 0.9, d + 0.8), color, shadows=False)


SIGNS = ["#7a5a26", "#7a6a30", "#6e5a2c", "#7a5e36"]  # warm ambers, bright when they glow


def _shops(name, w, d, awning, n=0):
    """A ground floor of shop windows, proud of the walls above, under a band of shop signs
    that light up at night, with a canopy round it."""
    front = _part(name, (0, 2.1, 0), (w + 0.8, 4.2, d + 0.8), SHOPFRONT)
    front["components"][0]["castShadows"] = False  # the walls above cast the shadow
    return [front, glow(_plain(name + "Signs", (0, 3.25, 0), (w + 1.0, 0.7, d + 1.0), _pick(SIGNS, n, 7), shadows=False)),
            _plain(name + "Canopy", (0, 3.9, 0), (w + 3.2, 0.16, d + 3.2), awning, shadows=False)]


def _tower(n):
    """A tower set back on a podium of shops, with a plant room on its roof."""
    h = 26 + int(_hash(n, 1) * 22)
    wall, trim = _pick(WALLS, n, 2), _pick(TRIMS, n, 3)
    w = _pick([34, 38, 42], n, 4)
    ox = _pick([-6, 0, 6], n, 5)
    top = 6 + h
    return [
        _part("Podium", (0, 3, 0), (60, 6, 60), _pick(["#8e8a80", "#6f737a", "#9b8f7e"], n, 6)),
        _part("Tower", (ox, 6 + h / 2, 0), (w, h, w), wall),
        _cornice("Parapet", ox, 0, w, w, top, trim),
        _plain("PlantRoom", (ox - w / 4, top + 1.75, w / 5), (8, 3.5, 6), "#9a9ea4", cull=FAR_ROOF, shadows=False),
    ]


def _terrace(n):
    """Three narrow houses of different heights and colours over one row of shops, a box of
    plant on one roof."""
    kids = _shops("Shops", 60, 60, _pick(AWNINGS, n, 1), n)
    for k in range(3):
        h = 10 + int(_hash(n, k, 2) * 12)
        x = -20 + 20 * k
        kids.append(_part(f"House{k}", (x, h / 2, 0), (20, h, 60), _pick(WALLS, n, k, 3)))
    kids.append(_plain("RoofBox", (-20 + 20 * int(_hash(n, 5) * 3), 24, 8), (4, 2, 5), "#9a9ea4", cull=FAR_ROOF, shadows=False))
    return kids


def _slab_block(n):
    """A tall slab along one side of the block and a low wing of shops beside it."""
    h = 24 + int(_hash(n, 1) * 16)
    wall = _pick(WALLS, n, 2)
    trim = _pick(TRIMS, n, 3)
    return [
        _part("Slab", (0, h / 2, -18), (60, h, 24), wall),
        _cornice("SlabParapet", 0, -18, 60, 24, h, trim),
        _plain("LiftRoom", (12, h + 1.5, -18), (10, 3, 8), "#9a9ea4", cull=FAR_ROOF, shadows=False),
        _part("Wing", (0, 4.5, 12), (60, 9, 36), _pick(WALLS, n, 4)),
        _cornice("WingParapet", 0, 12, 60, 36, 9, trim),
    ]


def _houses(n):
    """Two long rows of houses with pitched roofs, gardens between them."""
    kids = []
    roof = _pick(ROOFS, n, 1)
    for k, z in enumerate((-17, 17)):
        h = 7 + int(_hash(n, k, 2) * 3)
        kids.append(_part(f"Row{k}", (0, h / 2, z), (60, h, 24), _pick(WALLS, n, k, 3)))
        # Two wedges rising to the ridge along the row.
        kids.append(_plain(f"RoofS{k}", (0, h + 2.5, z - 6.2), (61, 5, 12.4), roof, kind="Ramp"))
        kids.append(_plain(f"RoofN{k}", (0, h + 2.5, z + 6.2), (61, 5, 12.4), roof, kind="Ramp", rot=(0, 180, 0)))
    return kids


def _offices(n):
    """A glass office block over a glazed ground floor, a lower crown set back on its roof."""
    h = 20 + int(_hash(n, 1) * 13)
    glass = _pick(["#6d8aa6", "#7f9aa0", "#8a94a8"], n, 2)
    trim = _pick(TRIMS, n, 3)
    return _shops("Lobby", 56, 56, _pick(AWNINGS, n, 4), n) + [
        _part("Offices", (0, h / 2, 0), (56, h, 56), glass),
        _plain("Band", (0, h + 0.6, 0), (57, 1.2, 57), trim, shadows=False),
        _part("Crown", (0, h + 4, 0), (36, 6, 36), glass, solid=False),
    ]


STYLES = [_tower, _terrace, _slab_block, _houses, _offices]
# Per block, in the order the blocks are built (west to east, south to north): its style and
# which way it faces (a quarter turn each). The blocks along the spawn street show the car
# tall windowed walls at the start, which light up at night.
BLOCK_PLAN = [(4, 0), (2, 3), (3, 1), (0, 2), (4, 0), (0, 0), (1, 3), (3, 0), (2, 0), (4, 1), (1, 2), (3, 3),
              (0, 0), (1, 1), (2, 1)]


def blocks(cells, plaza):
    """The buildings of every block but the plaza's, each block a group at its centre."""
    out = []
    n = 0
    for cx in cells:
        for cz in cells:
            if (cx, cz) == plaza:
                continue
            style, turn = BLOCK_PLAN[n % len(BLOCK_PLAN)]
            out.append(obj(f"Block{n}", (cx, 0, cz), (0, 90 * turn, 0) if turn else None, children=STYLES[style](n)))
            n += 1
    return out


# --- the ground round the blocks --------------------------------------------------------------


def cell_bounds(cx, cz):
    """The block's ground between the kerbs of the streets round it: (x0, x1, z0, z1)."""
    x0, x1, z0, z1 = cx - 50 + ROAD_HALF, cx + 50 - ROAD_HALF, cz - 50 + ROAD_HALF, cz + 50 - ROAD_HALF
    # The middle east-west street is the highway, a little wider.
    if cz == 50:
        z0 = HIGHWAY_HALF
    if cz == -50:
        z1 = -HIGHWAY_HALF
    return x0, x1, z0, z1


def _central(cx, cz):
    return abs(cx) == 50 and abs(cz) == 50


def pavements(cx, cz, n):
    """Paving from the kerbs to a lawn in the middle of the block (a square of paving on the
    side of the roundabout, whose round corner the paving leaves free). The pavement's texture
    lays PAVEMENT metres of flags inside its kerb and grass beyond them: one slab draws both."""
    x0, x1, z0, z1 = cell_bounds(cx, cz)
    if not _central(cx, cz):
        return [_slab(f"Pavement{n}", x0, x1, z0, z1, PAVEMENT_TOP, "#a9a59c", "pavement", 0.1)]
    # Two slabs that leave the corner nearest the roundabout to it.
    c = ROUNDABOUT_RADIUS + 1
    sx, sz = (1 if cx > 0 else -1), (1 if cz > 0 else -1)
    near_x, near_z = (x0, x1)[cx < 0], (z0, z1)[cz < 0]
    far_x, far_z = (x1, x0)[cx < 0], (z1, z0)[cz < 0]
    ax, bx = sorted((sx * c, far_x)), sorted((near_x, sx * c))
    az, bz = sorted((near_z, far_z)), sorted((sz * c, far_z))
    return [_slab(f"Pavement{n}a", ax[0], ax[1], az[0], az[1], PAVEMENT_TOP, "#a9a59c", "pavement", 0.1),
            _slab(f"Pavement{n}b", bx[0], bx[1], bz[0], bz[1], PAVEMENT_TOP, "#a9a59c", "pavement", 0.1)]


def street_stretches(roads):
    """The streets as they are drawn: a slab from each crossing's middle to the next (the
    streets' own meshes, which the map is read from, are not drawn). The stretch's texture
    paints at both ends the markings of a crossing: a zebra and the stop line of the lane
    coming in. The middle east-west street lies under the highway and keeps its own mesh; the
    middle streets' stretches stop at the roundabout; a square closes each corner of the ring."""
    out = []
    for axis in ("x", "z"):
        for r in roads:
            if axis == "z" and r == 0:
                continue
            for t0, t1 in zip(roads, roads[1:]):
                if r == 0:
                    t0, t1 = (ROUNDABOUT_RADIUS if t0 == 0 else t0), (-ROUNDABOUT_RADIUS if t1 == 0 else t1)
                lo, hi = r - ROAD_HALF, r + ROAD_HALF
                box = (lo, hi, t0, t1) if axis == "x" else (t0, t1, lo, hi)
                out.append(obj(f"Stretch{len(out)}", ((box[0] + box[1]) / 2, 0.02, (box[2] + box[3]) / 2), comps=[
                    mesh("Box", [round(box[1] - box[0], 3), 0.04, round(box[3] - box[2], 3)], "#3b3d42", texture="street")]))
    for x in (roads[0], roads[-1]):
        for z in (roads[0], roads[-1]):
            out.append(obj(f"Corner{len(out)}", (x + (ROAD_HALF if x > 0 else -ROAD_HALF) / 2, 0.02,
                                                 z + (ROAD_HALF if z > 0 else -ROAD_HALF) / 2), comps=[
                mesh("Box", [ROAD_HALF, 0.04, ROAD_HALF], "#3b3d42", texture="street")]))
    return out


# --- along the kerbs ----------------------------------------------------------------------------

def _side_frame(axis, road, t, side):
    """A point beside a street: `t` along it, `side` (+1 or -1) across it, returned as a
    function of metres in from the kerb -> (x, z), and the yaw that faces the street."""
    half = HIGHWAY_HALF if (axis == "z" and road == 0) else ROAD_HALF

    def at(inset):
        off = side * (half + inset)
        return (road + off, t) if axis == "x" else (t, road + off)
    if axis == "x":  # a north-south street at x = road
        yaw = -90 if side > 0 else 90
    else:
        yaw = 180 if side > 0 else 0
    return at, yaw


# Metres into each stretch between crossings where its lamp stands: off the blocks' middle
# lines, which the ways onto the plaza follow.
LAMP_AT = 62


def street_lamps_along(roads, existing):
    """(x, z, yaw) of lamps along every street that has none yet: one in each stretch between
    crossings, the sides taking turns; two a stretch along the spawn street."""
    out = []
    lit_x = {round(x) for x, _, _ in existing if abs(x) < 12}
    lit_z = {round(z) for _, z, _ in existing if abs(z) < 12}
    for axis in ("x", "z"):
        for r in roads:
            if r == 0 and ((axis == "x" and lit_x) or (axis == "z" and lit_z)):
                continue  # the avenue and the highway's stretch have theirs
            for s, a in enumerate(roads[:-1]):
                spots = [a + 29, a + 71] if (axis == "x" and r == -100) else [a + LAMP_AT]
                for k, t in enumerate(spots):
                    side = 1 if (s + k + roads.index(r)) % 2 == 0 else -1
                    # The ring roads keep their lamps on the city's side.
                    if abs(r) == max(roads):
                        side = -1 if r > 0 else 1
                    at, yaw = _side_frame(axis, r, t, side)
                    parking = any((ax, rr, sd) == (axis, r, side) and a0 + t0 - 3 < t < a0 + t1 + 3
                                  for ax, rr, sd, a0, t0, t1 in LAYBYS)
                    x, z = at(LAYBY + 0.8 if parking else KERB_LAMP)
                    out.append((x, z, yaw))
    return out


def tree(name, x, z, n):
    h = 3.0 + _hash(n, 11) * 1.2
    crown = 3.4 + _hash(n, 12) * 1.4
    green = _pick(["#4e7d3a", "#5b8a3f", "#466f35", "#6a8f44"], n, 13)
    return obj(name, (x, PAVEMENT_TOP, z), children=[
        obj("Trunk", (0, h / 2, 0), comps=[_m("Cylinder", [0.38, h, 0.38], "#6b4f3a", FAR_TREE, False),
                                           {"type": "CapsuleCollider", "radius": 0.25, "height": h}]),
        obj("Crown", (0, h + crown * 0.38, 0), comps=[_m("Sphere", [crown, crown * 0.95, crown], green, FAR_TREE)]),
    ])


def bench(name, x, z, yaw):
    """A slatted seat and its back; the car stops against it."""
    return obj(name, (x, PAVEMENT_TOP, z), (0, yaw, 0), comps=[
        {"type": "BoxCollider", "size": [1.9, 0.9, 0.7], "center": [0, 0.45, 0]}], children=[
        obj("Seat", (0, 0.3, 0.05), comps=[_m("Box", [1.8, 0.45, 0.45], "#8a6240", FAR_SMALL, False)]),
        obj("Back", (0, 0.7, -0.2), comps=[_m("Box", [1.8, 0.4, 0.08], "#7a5536", FAR_SMALL, False)]),
    ])


def bin_(name, x, z):
    return obj(name, (x, PAVEMENT_TOP + 0.45, z), comps=[
        _m("Cylinder", [0.55, 0.9, 0.55], "#3f5a48", FAR_SMALL, False),
        {"type": "CapsuleCollider", "radius": 0.28, "height": 0.9}])


def bollard(name, x, z):
    return obj(name, (x, PAVEMENT_TOP + 0.45, z), comps=[
        _m("Cylinder", [0.26, 0.9, 0.26], "#34383e", FAR_SMALL, False),
        {"type": "CapsuleCollider", "radius": 0.13, "height": 0.9}])


def bus_shelter(name, x, z, yaw):
    """A roof on posts over a glazed back and a seat, open to the street (its +z side)."""
    return obj(name, (x, PAVEMENT_TOP, z), (0, yaw, 0), comps=[
        {"type": "BoxCollider", "size": [3.8, 2.6, 1.6], "center": [0, 1.3, 0]}], children=[
        obj("Roof", (0, 2.5, 0), comps=[_m("Box", [3.9, 0.14, 1.7], "#d0d4d8", FAR_SHELTER)]),
        obj("Back", (0, 1.25, -0.7), comps=[_m("Box", [3.7, 2.3, 0.06], "#5c7486", FAR_SHELTER)]),
        obj("End", (-1.85, 1.25, 0), comps=[_m("Box", [0.06, 2.3, 1.4], "#5c7486", FAR_SHELTER, False)]),
        obj("Seat", (0.3, 0.45, -0.45), comps=[_m("Box", [2.2, 0.08, 0.4], "#8a8f96", FAR_SMALL, False)]),
    ])


CAR_PAINTS = ["#b03a2e", "#2e5d8a", "#d8d8d8", "#2b2b2b", "#6a7b3a", "#c9a227", "#7b8a95", "#5a2e6e", "#e8e4da"]


def parked_car(name, x, z, yaw, n):
    """A parked car: the body and the glasshouse of the cars' own shapes, the wheels as an axle
    each whose ends show under the arches. Solid like a wall."""
    length = _pick([3.9, 4.2, 4.5], n, 21)
    width = 1.78
    paint = _pick(CAR_PAINTS, n, 22)
    under, height = 0.3, 0.62
    return obj(name, (x, LAYBY_TOP, z), (0, yaw, 0), comps=[
        {"type": "BoxCollider", "size": [width, 1.4, length], "center": [0, 0.7, 0]}], children=[
        obj("Body", (0, under + height / 2, 0), comps=[_m("CarBody", [width, height, length], paint, FAR_CAR)]),
        obj("Cabin", (0, under + height + 0.27, -0.2), comps=[_m("CarCabin", [width * 0.88, 0.56, length * 0.5], "#22303c", FAR_CAR, False)]),
        obj("AxleF", (0, 0.33, length * 0.31), (0, 0, 90), comps=[_m("Cylinder", [0.64, width + 0.02, 0.64], "#161616", FAR_WHEEL, False)]),
        obj("AxleR", (0, 0.33, -length * 0.31), (0, 0, 90), comps=[_m("Cylinder", [0.64, width + 0.02, 0.64], "#161616", FAR_WHEEL, False)]),
    ])


# The stretches with a parking lane beside the kerb: (street axis, street, side, stretch start,
# from, to metres along the stretch). Away from the event bays and the briefing zones.
LAYBYS = [("x", -100, 1, -200, 10, 42), ("x", -100, -1, -100, 56, 88), ("x", -100, 1, 0, 58, 90),
          ("x", -100, -1, 100, 10, 42), ("z", -100, 1, -200, 56, 90), ("z", 100, -1, 0, 56, 90),
          ("z", 100, 1, -200, 10, 44), ("x", 100, -1, -200, 56, 90), ("z", -100, -1, 100, 10, 44)]
# The stretches lined with trees on the lawn behind the pavement: (axis, street, side).
AVENUES = [("x", -100, 1), ("x", -100, -1), ("z", -100, 1), ("z", 100, -1), ("x", 100, -1)]
# Metres along each stretch of an avenue where its trees stand (the spawn street has more).
STREET_TREES, SPAWN_STREET_TREES = (18, 43, 68), (14, 32, 62, 80)
# Bus stops: (axis, street, side, metres along).
BUS_STOPS = [("x", -100, -1, -176), ("x", -100, 1, -30), ("z", -100, 1, -130), ("z", 100, -1, 30),
             ("x", 100, 1, 130), ("x", 100, -1, -30)]


def props(roads, cells, plaza):
    """The pavements and lawns of the blocks, the streets' stretches, the parking lanes and
    their cars, trees, benches, bins, bus stops and bollards."""
    ground, furniture, cars, trees = [], [], [], []
    n = 0
    for cx in cells:
        for cz in cells:
            if (cx, cz) == plaza:
                continue
            ground += pavements(cx, cz, n)
            n += 1
    ground += street_stretches(roads)

    for i, (axis, r, side, a, t0, t1) in enumerate(LAYBYS):
        at, yaw = _side_frame(axis, r, 0, side)
        mid = a + (t0 + t1) / 2
        (x, z) = at(LAYBY / 2)
        x, z = (x, mid) if axis == "x" else (mid, z)
        size = [LAYBY, 0.02, t1 - t0] if axis == "x" else [t1 - t0, 0.02, LAYBY]
        ground.append(obj(f"Layby{i}", (x, LAYBY_TOP - 0.01, z), comps=[mesh("Box", size, "#3b3d42", texture="bays")]))
        # A car in most of the bays, nose the way the traffic on that side runs.
        heading = (0 if side > 0 else 180) if axis == "x" else (90 if side < 0 else -90)
        for k in range(int((t1 - t0) // 6.4)):
            if _hash(i, k, 31) < 0.28:
                continue
            t = a + t0 + 3.2 + 6.4 * k
            px, pz = (x, t) if axis == "x" else (t, z)
            cars.append(parked_car(f"Parked{len(cars)}", px, pz, heading + (180 if _hash(i, k, 32) < 0.2 else 0),
                                   len(cars)))

    laid = {(axis, r, side, a) for axis, r, side, a, _, _ in LAYBYS}
    for axis, r, side in AVENUES:
        for a in roads[:-1]:
            at, _ = _side_frame(axis, r, 0, side)
            for dt in SPAWN_STREET_TREES if (axis, r) == ("x", -100) else STREET_TREES:
                x, z = at(PAVEMENT + 2.2)
                x, z = (x, a + dt) if axis == "x" else (a + dt, z)
                if abs(x) < 30 and abs(z) < 30:
                    continue  # the roundabout's corner of the block
                if (axis, r) == ("x", -100) and a == roads[0] and dt > 50:
                    continue  # the view from the spawn up its street stays open
                trees.append(tree(f"Tree{len(trees)}", x, z, len(trees)))
            # A bench and a bin by the stretch's lamp (or its middle), where no lay-by runs.
            if (axis, r, side, a) in laid or _hash(len(furniture), 41) < 0.35:
                continue
            x, z = at(3.4)
            t = a + LAMP_AT + 4.5
            bx, bz = (x, t) if axis == "x" else (t, z)
            _, face = _side_frame(axis, r, t, side)
            furniture.append(bench(f"Bench{len(furniture)}", bx, bz, face))
            x2, z2 = at(3.6)
            t2 = t + 2.0
            furniture.append(bin_(f"Bin{len(furniture)}", *((x2, t2) if axis == "x" else (t2, z2))))

    for i, (axis, r, side, t) in enumerate(BUS_STOPS):
        at, face = _side_frame(axis, r, t, side)
        x, z = at(3.3)
        furniture.append(bus_shelter(f"BusStop{i}", *((x, t) if axis == "x" else (t, z)), face))

    # Bollards round the paved squares by the roundabout, keeping cars off them.
    for cx in (-50, 50):
        for cz in (-50, 50):
            sx, sz = (1 if cx > 0 else -1), (1 if cz > 0 else -1)
            for k in range(4):
                d = 25 + 4.5 * k
                furniture.append(bollard(f"Bollard{len(furniture)}", sx * d, sz * 24.3))
                furniture.append(bollard(f"Bollard{len(furniture)}", sx * 24.3, sz * d))

    return [obj("Streetscape", children=ground), obj("Trees", children=trees),
            obj("Furniture", children=furniture), obj("ParkedCars", children=cars)]


# --- lamps and landmarks ------------------------------------------------------------------------

def street_lamp(name, x, z, yaw, height=7.0, extra=None, solid=True):
    """A pole and a lamp head reaching over the road, which lights up at night. Two meshes, so
    that a street of them costs little to draw. A solid pole stops a car (the masts that
    Scalaeable grows and shrinks stand clear of the highway, so they need none)."""
    pole = [_m("Cylinder", [0.28, height, 0.28], "#50555c", FAR_LAMP, False)]
    if solid:
        pole.append({"type": "CapsuleCollider", "radius": 0.2, "height": height})
    return obj(name, (x, 0, z), (0, yaw, 0), comps=extra, children=[
        obj("Pole", (0, height / 2, 0), comps=pole),
        glow(obj("Bulb", (0, height - 0.1, 1.2), comps=[_m("Box", [0.45, 0.2, 2.6], "#fff1c4", FAR_LAMP, False)], children=[
            # A warm pool of light on the road below (the beam leans out over it), as bright as the
            # bulb glows.
            obj("Pool", (0, -0.2, 1.0), (118, 0, 0), comps=[
                {"type": "Light", "kind": "Spot", "color": [1.0, 0.84, 0.6, 1], "intensity": 3.5, "range": height * 2.8,
                 "spotAngle": 125}]),
        ])),
    ])


# Lamps beside the avenue and the highway's stretch through the city (x, z, yaw: the head
# reaches towards +z turned by yaw); street_lamps_along() adds those of the other streets.
CITY_LAMPS = [(-9, -175, 90), (9, -125, -90), (-9, -75, 90), (9, -25, -90), (-9, 75, 90), (9, 125, -90),
              (-125, 9, 180), (-75, -9, 0), (75, 9, 180), (125, -9, 0)]
# Highway masts east of the city: the further out, the taller (Scalaeable against the pivot).
HIGHWAY_MASTS = [240 + 60 * k for k in range(6)]
MAST_PIVOT_X = 230


def lamps(roads):
    spots = CITY_LAMPS + street_lamps_along(roads, CITY_LAMPS)
    city = [street_lamp(f"Lamp{i}", x, z, yaw) for i, (x, z, yaw) in enumerate(spots)]
    masts = [obj("Pivot", (MAST_PIVOT_X, 0, 11))]
    for i, x in enumerate(HIGHWAY_MASTS):
        masts.append(street_lamp(f"Mast{i}", x, 11, 180, 8.0, extra=[
            {"type": "Scalaeable", "centrePivot": "../Pivot", "inverseFrequency": 350, "scaleMagnitude": 0.75}],
            solid=False))
    return [obj("StreetLamps", children=city), obj("HighwayMasts", children=masts)]


def windsock_and_billboard():
    """The airport windsock's banner streams (MoveTexture); the billboard by the first street
    scrolls its stripes (ScrollMainOffset)."""
    sock = obj("Windsock", (-560, 0, 236), children=[
        obj("Mast", (0, 3, 0), comps=[mesh("Cylinder", [0.2, 6, 0.2], "#d0d0d0")]),
        obj("Banner", (1.6, 5.6, 0), comps=[mesh("Box", [3.2, 0.8, 0.8], "#e8502a", texture="stripes"),
                                    {"type": "MoveTexture"}]),
    ])
    board = obj("Billboard", (16, 0, -112), children=[
        obj("Post", (0, 2.5, 0), comps=[mesh("Box", [0.4, 5, 0.4], "#50555c")]),
        obj("Frame", (0, 7, 0), comps=[mesh("Box", [0.35, 4.4, 10.4], "#1b2230")]),
        obj("Screen", (-0.1, 7, 0), comps=[mesh("Box", [0.3, 4, 10], "#f39a1e", texture="stripes"),
                                    {"type": "ScrollMainOffset", "scrollSpeed": 0.25}]),
    ])
    return [sock, board]
