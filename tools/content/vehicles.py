"""The seven cars: their handling, their looks (shared by the gameplay templates and the garage's
showroom) and the gameplay templates assets/templates/PlayerCar0..6.json."""
import math

from .base import asset, mesh, obj, write

VEHICLES = [  # name, colour, mass, engine force, top speed, grips (front, rear)
    # Grip near 1.6-1.8 (about 1.7 g of cornering) keeps the cars planted yet lets the
    # handbrake break the rear loose; a little more at the rear keeps them from spinning.
    ("Hatch", "#d8d8d8", 1100, 4800, 170, 1.6, 1.7),
    ("Coupe", "#c0392b", 1250, 6400, 195, 1.65, 1.75),
    ("Muscle", "#2c3e91", 1500, 9000, 210, 1.5, 1.6),
    ("Rally", "#e0a21b", 1200, 6800, 190, 1.8, 1.85),
    ("Pickup", "#3d6b3d", 1800, 8400, 175, 1.5, 1.6),
    ("GT", "#1b1b1b", 1350, 8400, 240, 1.75, 1.8),
    ("Legend", "#8e44ad", 1300, 8600, 260, 1.8, 1.85),
]

# How each car drives and slides: drive type (0 rear, 1 front, 2 all-wheel), the rear grip
# kept through a slide, how readily the power breaks the rear loose, the slide angle the car
# holds and the yaw kick when a slide starts. The hatch pulls from the front and slides only
# on the handbrake; the muscle car and the legend are the tail-happy ones.
HANDLING = [  # driveType, driftGrip, powerOversteer, driftMaxAngle, driftKick
    (1, 0.6, 0.0, 35, 30),
    (0, 0.55, 1.0, 40, 35),
    (0, 0.5, 1.4, 45, 40),
    (2, 0.6, 0.8, 38, 35),
    (0, 0.55, 0.9, 35, 30),
    (0, 0.55, 1.1, 42, 35),
    (0, 0.5, 1.2, 45, 40),
]


# The seven bodies, side views in metres in the car's frame (z forward, y up, the origin on the
# road between the wheels). Every car shares the physics layout (wheels at x +-0.8, z +-1.3,
# radius 0.36); the bodies differ in everything else: length, width, ride height, the nose, the
# bonnet, the glasshouse and the tail, and the extras of the kind. Heights: `nose` the top of the
# nose at its tip, `belt` the body's top at the foot of the windscreen (`ws`, z), `deck` the
# top of the tail; `roof` from `roofF` to `roofR` (z); the rear window or hatch comes down to the
# body at `rw` (z). `arch` is the radius of the wheel arches.
GLASS = "#1d2a36"
TRIM = "#161616"
CHROME = "#b8bcc2"
BODIES = [
    # Hatch: short and upright, a steep hatch at the very back.
    dict(length=3.9, width=1.74, under=0.34, nose=0.74, belt=0.95, ws=0.95, deck=0.98, roof=1.45, roofF=0.12,
         roofR=-1.66, rw=-1.86, arch=0.42, taper=0.9, glass_taper=0.8, rims="#c9ccd1", bumpers=TRIM,
         extras={"hatch", "roofspoiler"}),
    # Coupe: low nose, long sloping rear window onto a short boot with a lip.
    dict(length=4.3, width=1.8, under=0.28, nose=0.62, belt=0.9, ws=0.78, deck=0.93, roof=1.3, roofF=0.02,
         roofR=-0.7, rw=-1.55, arch=0.42, taper=0.9, glass_taper=0.74, rims="#d4d6da", bumpers=None,
         extras={"lip", "splitter"}),
    # Muscle: a long bonnet with a scoop, the cabin set back, a square boot; chrome bumpers.
    dict(length=4.75, width=1.9, under=0.32, nose=0.8, belt=1.0, ws=0.5, deck=1.0, roof=1.36, roofF=-0.15,
         roofR=-0.9, rw=-1.4, arch=0.44, taper=0.93, glass_taper=0.8, rims="#9aa0a8", bumpers=CHROME,
         extras={"scoop", "stripes", "flares", "twinexhaust", "roundlights"}),
    # Rally: a raised hatchback with a roof vent, spot lights, mud flaps and a big wing.
    dict(length=4.2, width=1.8, under=0.42, nose=0.82, belt=1.06, ws=0.95, deck=1.08, roof=1.56, roofF=0.18,
         roofR=-1.3, rw=-1.8, arch=0.43, taper=0.9, glass_taper=0.8, rims="#e8c23a", bumpers=TRIM,
         extras={"wing", "spots", "roofvent", "flares", "mudflaps"}),
    # Pickup: tall and square, a cab and an open bed, a bull bar and black flares.
    dict(length=5.0, width=1.96, under=0.5, nose=1.16, belt=1.3, ws=1.05, deck=1.3, roof=1.9, roofF=0.5,
         roofR=-0.32, rw=-0.42, arch=0.48, taper=0.95, glass_taper=0.86, rims="#4a4f57", bumpers=TRIM,
         extras={"bed", "bullbar", "flares", "roundlights"}),
    # GT: long, low and wide, a fastback and a ducktail.
    dict(length=4.6, width=1.96, under=0.26, nose=0.58, belt=0.86, ws=0.42, deck=0.92, roof=1.22, roofF=-0.32,
         roofR=-0.82, rw=-1.85, arch=0.42, taper=0.88, glass_taper=0.7, rims="#c0c4ca", bumpers=None,
         extras={"ducktail", "intakes", "splitter", "twinexhaust"}),
    # Legend: a wedge, the cabin far forward, a high tail and a tall wing.
    dict(length=4.5, width=1.94, under=0.26, nose=0.5, belt=0.8, ws=0.98, deck=0.96, roof=1.14, roofF=0.12,
         roofR=-0.5, rw=-1.75, arch=0.42, taper=0.86, glass_taper=0.66, rims="#b08d57", bumpers=None,
         extras={"wing", "stripes", "intakes", "splitter", "twinexhaust"}),
]
HUB_Y = 0.36
WHEEL_Z = 1.3


def _arc(cz, cy, r, a0, a1, n):
    """Points of a circle's arc from angle a0 to a1 (radians, in the z-y plane)."""
    return [(cz + r * math.cos(a0 + (a1 - a0) * k / n), cy + r * math.sin(a0 + (a1 - a0) * k / n)) for k in range(n + 1)]


def _arch(zc, under, r):
    """The notch of a wheel arch in the body's underside, rear to front, over the top of the wheel."""
    lift = max(min((under - HUB_Y) / r, 0.9), -0.9)
    a = math.asin(lift)
    return _arc(zc, HUB_Y, r, math.pi - a, a, 12)


def profile(name, pts, width, color, taper=1.0, x=0.0, texture=None, shadows=True):
    """A Profile object for the side view `pts` ((z, y) in metres, in order round it), `width`
    across (x) at its foot, centred at x."""
    zs, ys = [p[0] for p in pts], [p[1] for p in pts]
    z0, z1, y0, y1 = min(zs), max(zs), min(ys), max(ys)
    length, height = z1 - z0, y1 - y0
    outline = []
    for z, y in pts:
        outline += [round((z - z0) / length - 0.5, 4), round((y - y0) / height - 0.5, 4)]
    m = mesh("Profile", [round(width, 3), round(height, 3), round(length, 3)], color, texture=texture)
    m["outline"] = outline
    m["taper"] = round(taper, 4)
    if not shadows:
        m["castShadows"] = False
    return obj(name, (x, (y0 + y1) / 2, (z0 + z1) / 2), comps=[m])


def part(name, pos, size, color, kind="Box", rot=None, texture=None, shadows=False):
    m = mesh(kind, [round(v, 3) for v in size], color, texture=texture)
    if not shadows:
        m["castShadows"] = False
    return obj(name, pos, rot, comps=[m])


def vehicle_look(index):
    """The visible parts of vehicle `index`: the gameplay template and the garage's showroom
    model are both built from this, so a car looks the same in both. The bodywork (one object
    that leans on the springs) holds the body with its arches, the glasshouse and its frame,
    lights, bumpers and the kind's extras; the wheels beside it follow the physics' wheels."""
    color = VEHICLES[index][1]
    b = BODIES[index]
    L, W, under = b["length"], b["width"], b["under"]
    nose_z, tail_z = L / 2, -L / 2
    belt, deck, roof, extras = b["belt"], b["deck"], b["roof"], b["extras"]
    r = b["arch"]
    top = max(belt, deck, b["nose"])

    def half_width(y):
        """The body's half-width at height y (its flanks lean in towards the top)."""
        return 0.5 * W * (1 + (b["taper"] - 1) * (y - under) / (top - under))

    # The body: underside with its two arches, the nose, the bonnet up to the windscreen, the
    # waist, and the tail. A pickup's body steps down behind the cab to the bed's floor.
    bed_floor = under + 0.42
    # The bonnet from the nose to the windscreen, humped over the front wheels where it runs
    # lower than the arch (a low nose: the wings stand up over the wheels).
    arch_top = HUB_Y + r
    nose_tip, ws_foot = (nose_z - 0.1, b["nose"]), (b["ws"], belt)

    def bonnet_at(z):
        t = (z - nose_tip[0]) / (ws_foot[0] - nose_tip[0])
        return nose_tip[1] + (ws_foot[1] - nose_tip[1]) * t

    bonnet = [nose_tip]
    for z in (WHEEL_Z + r * 0.95, WHEEL_Z - r * 0.5):
        if ws_foot[0] < z < nose_tip[0]:
            bonnet.append((z, max(bonnet_at(z), arch_top + 0.07)))
    bonnet.append(ws_foot)
    pts = [(tail_z + 0.06, under), *_arch(-WHEEL_Z, under, r), *_arch(WHEEL_Z, under, r), (nose_z - 0.06, under),
           (nose_z, under + 0.1), (nose_z, b["nose"] - 0.07), *bonnet]
    if "bed" in extras:
        pts += [(b["rw"], belt), (b["rw"], bed_floor), (tail_z, bed_floor)]
        boot = []
    else:
        boot = [(b["rw"], belt + 0.01), (tail_z + 0.08, deck)]
        pts += [*boot, (tail_z, deck - 0.06)]
    pts += [(tail_z, under + 0.08)]
    work = [profile("Body", pts, W, color, b["taper"], texture="paint")]

    def skin(name, line, x, width, colour):
        """A thin strip lying on the body's top along `line` (points from front to back)."""
        over = [(z, y + 0.012) for z, y in line]
        below = [(z, y - 0.02) for z, y in reversed(line)]
        return profile(name, over + below, width, colour, x=x, shadows=False)

    # Dark wells behind the arches, so nothing shows through above the tyres.
    well_top = HUB_Y + r * 0.95
    for name, z in [("WellF", WHEEL_Z), ("WellR", -WHEEL_Z)]:
        work.append(part(name, (0, (under + well_top) / 2, z), (1.3, well_top - under, 1.7 * r), TRIM))

    # The glasshouse: glass all round under a frame in the body's colour (the roof, the pillars
    # beside the windscreen and the rear window, and one between the side windows).
    cab_w = 2 * half_width(belt) - 0.05
    foot = belt - 0.02
    glass = [(b["rw"], foot), (b["ws"], foot), (b["roofF"], roof), (b["roofR"], roof)]
    work.append(profile("Cabin", glass, cab_w, GLASS, b["glass_taper"], texture="glass"))
    frame_w = cab_w + 0.03
    frame_top = roof + 0.04
    # The frame's flanks stand just proud of the glass's at every height.
    frame_taper = 1 + cab_w * (b["glass_taper"] - 1) * (frame_top - foot) / ((roof - foot) * frame_w)
    pillar = 0.09

    def along(p, q, t):
        return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)

    ws0, ws1, rw0, rw1 = glass[1], glass[2], glass[0], glass[3]
    mid_z = (b["roofF"] + b["roofR"]) / 2 if "hatch" not in extras else b["roofF"] - 0.55 * (b["roofF"] - b["roofR"])
    inner = roof - 0.05
    a_in = (ws1[0] - pillar * 1.4, inner)
    c_in = (rw1[0] + pillar * 1.4, inner)
    frame = [
        (ws0[0] - 0.01, foot), (ws1[0] - 0.01, frame_top - 0.04), (ws1[0] - 0.02, frame_top), (rw1[0] + 0.02, frame_top),
        (rw1[0] + 0.01, frame_top - 0.04), (rw0[0] + 0.01, foot), (rw0[0] + 0.01 + pillar, foot), c_in,
        (mid_z - pillar / 2, inner), (mid_z - pillar / 2, foot), (mid_z + pillar / 2, foot), (mid_z + pillar / 2, inner),
        a_in, (ws0[0] - 0.01 - pillar, foot)]
    work.append(profile("Frame", frame, frame_w, color, frame_taper, texture="paint"))

    # Bumpers front and back, a grille, number plates.
    bumper = b["bumpers"] or color
    bw = 2 * half_width(under + 0.1) + 0.02
    work += [
        part("BumperF", (0, under + 0.12, nose_z - 0.05), (bw, 0.2, 0.2), bumper, shadows=True),
        part("BumperR", (0, under + 0.12, tail_z + 0.05), (bw, 0.2, 0.2), bumper, shadows=True),
        part("Grille", (0, (under + b["nose"]) / 2 + 0.04, nose_z + 0.005), (W * 0.42, (b["nose"] - under) * 0.32, 0.03), TRIM),
        part("PlateF", (0, under + 0.12, nose_z + 0.055), (0.5, 0.11, 0.02), "#e6e6dc"),
        part("PlateR", (0, under + 0.3, tail_z - 0.005), (0.5, 0.11, 0.02), "#e6e6dc"),
    ]
    if b["bumpers"] is None:  # body-coloured bumpers over a dark lip
        work.append(part("Lower", (0, under + 0.02, nose_z - 0.1), (bw - 0.1, 0.05, 0.26), TRIM))
        work.append(part("Diffuser", (0, under + 0.03, tail_z + 0.1), (bw - 0.2, 0.07, 0.24), TRIM))

    # Head and tail lights on the nose and the tail; the brake lights between the tail lights.
    head_y = b["nose"] - 0.14
    tail_y = deck - 0.15
    hx = half_width(head_y) - 0.06
    tx = half_width(tail_y) - 0.06
    if "roundlights" in extras:
        for side, n in [(-1, "L"), (1, "R")]:
            work.append(part(f"HeadLight{n}", (side * (hx - 0.11), head_y, nose_z + 0.005), (0.2, 0.04, 0.2), "#f4efd8",
                             kind="Cylinder", rot=(90, 0, 0)))
    else:
        for side, n in [(-1, "L"), (1, "R")]:
            work.append(part(f"HeadLight{n}", (side * (hx - W * 0.1), head_y, nose_z - 0.01), (W * 0.22, 0.1, 0.06), "#f4efd8"))
    tail_w = W * (0.3 if index in (5, 6) else 0.2)
    for side, n in [(-1, "L"), (1, "R")]:
        work.append(part(f"TailLight{n}", (side * (tx - tail_w / 2), tail_y, tail_z - 0.01), (tail_w, 0.12, 0.05), "#a3161a"))
    work.append(part("BrakeLights", (0, tail_y, tail_z - 0.015), (W * 0.3, 0.05, 0.04), "#400000"))

    # Mirrors at the foot of the windscreen.
    for side, n in [(-1, "L"), (1, "R")]:
        work.append(part(f"Mirror{n}", (side * (cab_w / 2 + 0.07), belt + 0.1, ws0[0] - 0.12), (0.14, 0.09, 0.12), color))

    nose_top = b["nose"]
    if "scoop" in extras:
        work.append(part("Scoop", (0, (nose_top + belt) / 2 + 0.05, (nose_z + b["ws"]) / 2), (0.6, 0.14, 0.8), TRIM,
                         kind="Ramp", shadows=True))
    if "stripes" in extras:
        for x in (-0.2, 0.2):
            lr = 'L' if x < 0 else 'R'
            work.append(skin(f"Stripe{lr}", bonnet, x, 0.16, "#f2f2f2"))
            if boot:
                work.append(skin(f"BootStripe{lr}", boot, x, 0.16, "#f2f2f2"))
    if "wing" in extras:
        wing_h = 0.34 if index == 6 else 0.16
        wz = tail_z + 0.32
        base = deck
        if index == 3:  # the rally car's wing stands on the roof's end
            base, wz = roof, b["roofR"] + 0.05
            wing_h = 0.08
        work.append(part("Wing", (0, base + wing_h, wz), (W * 0.92, 0.05, 0.36), TRIM, shadows=True))
        for side in (-1, 1):
            work.append(part(f"WingEnd{'L' if side < 0 else 'R'}", (side * W * 0.46, base + wing_h, wz), (0.03, 0.16, 0.4), TRIM))
            work.append(part(f"WingPost{'L' if side < 0 else 'R'}", (side * 0.45, base + wing_h / 2, wz), (0.05, wing_h, 0.14), TRIM))
    if "roofspoiler" in extras:
        work.append(part("RoofSpoiler", (0, roof + 0.02, b["roofR"] - 0.1), (cab_w * b["glass_taper"], 0.05, 0.24), color))
    if "lip" in extras:
        work.append(part("Lip", (0, deck + 0.03, tail_z + 0.1), (W * 0.8, 0.06, 0.16), color))
    if "ducktail" in extras:
        work.append(part("Ducktail", (0, deck + 0.03, tail_z + 0.16), (W * 0.84, 0.07, 0.3), color, kind="Ramp",
                         rot=(0, 180, 0), shadows=True))
    if "splitter" in extras:
        work.append(part("Splitter", (0, under - 0.02, nose_z - 0.02), (W * 0.9, 0.03, 0.2), TRIM))
    if "spots" in extras:
        for x in (-0.45, -0.15, 0.15, 0.45):
            work.append(part(f"Spot{x:+.2f}", (x, head_y - 0.05, nose_z + 0.08), (0.17, 0.06, 0.17), "#f6f0c0",
                             kind="Cylinder", rot=(90, 0, 0)))
    if "roofvent" in extras:
        work.append(part("RoofVent", (0, roof + 0.08, b["roofF"] - 0.3), (0.5, 0.1, 0.4), TRIM, kind="Ramp",
                         rot=(0, 180, 0)))
    if "mudflaps" in extras:
        for side in (-1, 1):
            work.append(part(f"MudFlap{'L' if side < 0 else 'R'}", (side * 0.8, under - 0.02, -WHEEL_Z - r - 0.04),
                             (0.3, 0.34, 0.02), "#c8202a"))
    if "bullbar" in extras:
        work += [part("BullBar", (0, under + 0.42, nose_z + 0.14), (W * 0.7, 0.06, 0.06), CHROME),
                 part("BullBarPostL", (-0.42, under + 0.25, nose_z + 0.14), (0.06, 0.5, 0.06), CHROME),
                 part("BullBarPostR", (0.42, under + 0.25, nose_z + 0.14), (0.06, 0.5, 0.06), CHROME)]
    if "intakes" in extras:
        for side in (-1, 1):
            y = under + 0.22
            work.append(part(f"Intake{'L' if side < 0 else 'R'}", (side * (half_width(y) + 0.005), y, -0.55), (0.03, 0.18, 0.5), TRIM))
    if "twinexhaust" in extras:
        for side in (-1, 1):
            work.append(part(f"Exhaust{'L' if side < 0 else 'R'}", (side * 0.35, under + 0.05, tail_z - 0.02), (0.09, 0.12, 0.09),
                             CHROME, kind="Cylinder", rot=(90, 0, 0)))
    else:
        work.append(part("Exhaust", (0.45, under + 0.02, tail_z - 0.01), (0.07, 0.1, 0.07), "#555a60", kind="Cylinder",
                         rot=(90, 0, 0)))
    if "flares" in extras:
        # Black arch lips standing off the flanks (and lining the arches).
        for name, z in [("FlareF", WHEEL_Z), ("FlareR", -WHEEL_Z)]:
            outer = _arch(z, under, r + 0.07)
            inner = list(reversed(_arch(z, under, r - 0.005)))
            work.append(profile(name, outer + inner, W + 0.06, TRIM))
    if "bed" in extras:
        bed_len = b["rw"] - tail_z
        bz = (b["rw"] + tail_z) / 2
        side_h = belt - bed_floor
        work += [
            part("BedFloor", (0, bed_floor + 0.01, bz), (W - 0.2, 0.02, bed_len - 0.1), "#2a2a2a"),
            part("BedSideL", (-half_width(belt) + 0.05, bed_floor + side_h / 2, bz), (0.1, side_h, bed_len), color,
                 texture="paint", shadows=True),
            part("BedSideR", (half_width(belt) - 0.05, bed_floor + side_h / 2, bz), (0.1, side_h, bed_len), color,
                 texture="paint", shadows=True),
            part("Tailgate", (0, bed_floor + side_h / 2, tail_z + 0.05), (2 * half_width(belt), side_h, 0.1), color,
                 texture="paint", shadows=True),
        ]

    parts = [obj("Bodywork", comps=[{"type": "BodyLean"}], children=work)]
    # The wheels: the wheel object follows the physics wheel (its pose turns with the steering
    # and the roll); the tyre lies along its axle, the rim's spokes show it turning.
    for wname, x, z in [("WheelFL", -0.8, 1.3), ("WheelFR", 0.8, 1.3), ("WheelRL", -0.8, -1.3), ("WheelRR", 0.8, -1.3)]:
        out = -1 if x < 0 else 1
        parts.append(obj(wname, (x, HUB_Y, z), children=[
            obj("Tyre", rot=(0, 0, 90), comps=[mesh("Cylinder", [0.72, 0.26, 0.72], "#141414")]),
            part("Rim", (out * 0.112, 0, 0), (0.48, 0.05, 0.48), b["rims"], kind="Rim", rot=(0, 0, 90)),
        ]))
    return parts


def find_parts(node, names):
    """The objects under `node` (a list of objects or one) with one of `names`, depth first."""
    found = []
    for o in node if isinstance(node, list) else [node]:
        if o["name"] in names:
            found.append(o)
        found += find_parts(o.get("children", []), names)
    return found


# Head and tail lights glow at night in the gameplay scene.
CAR_LIGHTS = [("HeadLightL",), ("HeadLightR",), ("TailLightL",), ("TailLightR",)]


# Drift points per second of sliding (and bonus cash per second). The drift levels ask for 150
# to 640 banked points in 90 to 185 s. Circling with handbrake taps, every vehicle slides about
# a quarter of the time, so at 20 a second the first level takes half a minute of circling and
# the last one a long, skilful drift session.
DRIFT_RATE = 20
JUMP_RATE = 30
DRIFT_DRAG = 0.05


def scorers():
    return [
        # A light drag while drifting: the car's slide model holds the speed through a drift.
        {"type": "DriftPointController", "driftincrement": DRIFT_RATE, "driftDrag": DRIFT_DRAG},
        # The car's origin sits at road level; the ground ray starts in the chassis. The ramp
        # gives a little over a second of scored air time: at 30 a second that is a bonus.
        {"type": "JumpPointHandler", "groundRayHeight": 0.85, "jumpincrement": JUMP_RATE},
    ]


def vehicle_template(index):
    name, color, mass, force, top, fgrip, rgrip = VEHICLES[index]
    drive, dgrip, power, dangle, kick = HANDLING[index]
    comps = [
        {"type": "Rigidbody", "mass": mass},
        {"type": "BoxCollider", "size": [1.8, 0.9, 4.2], "center": [0, 0.85, 0]},
        {"type": "CarController", "mass": mass, "engineForce": force, "maxSpeed": top, "frontGrip": fgrip,
         "rearGrip": rgrip, "driveType": drive, "driftGrip": dgrip, "powerOversteer": power,
         "driftMaxAngle": dangle, "driftKick": kick, "wheelFL": "./WheelFL", "wheelFR": "./WheelFR", "wheelRL": "./WheelRL",
         "wheelRR": "./WheelRR"},
        {"type": "Player", "brakeemission": "./Bodywork/BrakeLights"},
        # Red while braking: the brake-light strip between the tail lights.
        {"type": "BrakeLight", "brakeMaterial": "./Bodywork/BrakeLights"},
        # Below the map or on its roof for 3 s: back on the road.
        {"type": "CarRecovery"},
        # Skid marks and tyre smoke while it slides.
        {"type": "TyreEffects"},
    ]
    comps += scorers()
    parts = vehicle_look(index)
    for light in find_parts(parts, {n for n, *_ in CAR_LIGHTS}):
        light["components"].append({"type": "Emissionsetter", "mat": "."})
        if light["name"].startswith("HeadLight"):
            # The beam: a cone ahead, dipped towards the road, lit as the head light glows.
            light.setdefault("children", []).append(obj("Beam", (0, 0, 0.1), (7, 0, 0), comps=[
                {"type": "Light", "kind": "Spot", "color": [1.0, 0.96, 0.86, 1], "intensity": 2.0, "range": 32,
                 "spotAngle": 55}]))
    return obj(name, tag="Player", comps=comps, children=parts)



def write_templates():
    for i in range(len(VEHICLES)):
        write(asset("templates", f"PlayerCar{i}.json"), vehicle_template(i))
