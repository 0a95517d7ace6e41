"""The seven cars: their handling, their looks (shared by the gameplay templates and the garage's
showroom) and the gameplay templates assets/templates/PlayerCar0..6.json."""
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


# The seven bodies. Every car shares the physics layout (wheels at x +-0.8, z +-1.3, radius
# 0.36); the bodies differ: length, width, the body's underside and height, the cabin's place
# (z of its centre), length and height, and the extras of the kind.
BODIES = [  # length, width, underside, body height, cabin z, cabin length, cabin height, extras
    (3.85, 1.76, 0.34, 0.66, -0.3, 2.3, 0.62, {"hatch"}),
    (4.3, 1.8, 0.32, 0.6, -0.25, 1.9, 0.5, {"lip"}),
    (4.75, 1.9, 0.36, 0.68, -0.5, 1.8, 0.5, {"scoop", "stripes"}),
    (4.2, 1.8, 0.44, 0.62, -0.2, 2.0, 0.58, {"wing", "spots", "roofvent"}),
    (5.0, 1.96, 0.5, 0.72, 0.55, 1.6, 0.72, {"bed", "bullbar"}),
    (4.6, 1.96, 0.28, 0.56, -0.1, 1.7, 0.44, {"spoiler", "intakes"}),
    (4.5, 1.9, 0.3, 0.58, -0.05, 1.6, 0.44, {"wing", "stripes", "intakes"}),
]
GLASS = "#22303c"
TRIM = "#141414"
CHROME = "#b8bcc2"


def vehicle_look(index):
    """The visible parts of vehicle `index`: the gameplay template and the garage's showroom
    model are both built from this, so a car looks the same in both. The body and cabin are
    the car's own meshes; lights, bumpers, arches and the kind's extras are primitives."""
    color = VEHICLES[index][1]
    length, width, under, height, cab_z, cab_len, cab_h, extras = BODIES[index]
    top = under + height
    body_len = length
    parts = []
    if "bed" in extras:
        # A pickup: the body runs from the cab forward; behind it an open bed.
        bed_len = 2.0
        body_len = length - bed_len
        body_z = (length / 2) - body_len / 2
        parts.append(obj("Body", (0, under + height / 2, body_z), comps=[mesh("CarBody", [width, height, body_len], color)]))
        bz = -length / 2 + bed_len / 2
        parts += [
            obj("BedFloor", (0, under + 0.12, bz), comps=[mesh("Box", [width - 0.1, 0.24, bed_len], TRIM)]),
            obj("BedSideL", (-width / 2 + 0.06, under + height * 0.55, bz), comps=[mesh("Box", [0.12, height * 0.9, bed_len], color)]),
            obj("BedSideR", (width / 2 - 0.06, under + height * 0.55, bz), comps=[mesh("Box", [0.12, height * 0.9, bed_len], color)]),
            obj("Tailgate", (0, under + height * 0.55, -length / 2 + 0.06), comps=[mesh("Box", [width, height * 0.9, 0.12], color)]),
        ]
    else:
        parts.append(obj("Body", (0, under + height / 2, 0), comps=[mesh("CarBody", [width, height, length], color)]))
    cab_w = width * 0.9
    parts.append(obj("Cabin", (0, top + cab_h / 2 - 0.02, cab_z), comps=[mesh("CarCabin", [cab_w, cab_h, cab_len], GLASS)]))
    # The roof in the body's colour, over the cabin's flat top.
    roof_len = cab_len * 0.37
    parts.append(obj("Roof", (0, top + cab_h - 0.01, cab_z + cab_len * -0.135), comps=[
        mesh("Box", [cab_w * 0.82, 0.05, roof_len], color)]))
    if "hatch" in extras:
        parts.append(obj("RearScreen", (0, top + cab_h * 0.45, cab_z - cab_len / 2 + 0.02), comps=[
            mesh("Box", [cab_w * 0.8, cab_h * 0.7, 0.04], GLASS)]))
    # Bumpers, front and back, and the dark sills between the arches.
    rear = -length / 2
    parts += [
        obj("BumperF", (0, under + 0.12, length / 2 - 0.02), comps=[mesh("Box", [width * 0.96, 0.2, 0.16], TRIM)]),
        obj("BumperR", (0, under + 0.12, rear + 0.02), comps=[mesh("Box", [width * 0.96, 0.2, 0.16], TRIM)]),
        obj("Grille", (0, under + height * 0.3, length / 2 + 0.005), comps=[mesh("Box", [width * 0.4, height * 0.16, 0.03], TRIM)]),
    ]
    # The arches: a flared lip over each wheel, standing off the flank.
    for name, x, z in [("ArchFL", -1, 1.3), ("ArchFR", 1, 1.3), ("ArchRL", -1, -1.3), ("ArchRR", 1, -1.3)]:
        parts.append(obj(name, (x * (width / 2 + 0.01), 0.8, z), comps=[mesh("Box", [0.08, 0.1, 1.0], TRIM)]))
    # Head and tail lights on the body's nose and tail faces; the brake lights between the tail lights.
    head_y, tail_y = under + height * 0.42, under + height * 0.62
    parts += [
        obj("HeadLightL", (-width * 0.32, head_y, length / 2 + 0.01), comps=[mesh("Box", [width * 0.22, 0.14, 0.04], "#f4efd8")]),
        obj("HeadLightR", (width * 0.32, head_y, length / 2 + 0.01), comps=[mesh("Box", [width * 0.22, 0.14, 0.04], "#f4efd8")]),
        obj("TailLightL", (-width * 0.34, tail_y, rear - 0.01), comps=[mesh("Box", [width * 0.2, 0.12, 0.04], "#7a0c0c")]),
        obj("TailLightR", (width * 0.34, tail_y, rear - 0.01), comps=[mesh("Box", [width * 0.2, 0.12, 0.04], "#7a0c0c")]),
        obj("BrakeLights", (0, tail_y, rear - 0.012), comps=[mesh("Box", [width * 0.4, 0.08, 0.03], "#400000")]),
    ]
    nose_top = under + height * 0.95
    if "scoop" in extras:
        parts.append(obj("Scoop", (0, nose_top + 0.06, length * 0.22), comps=[mesh("Ramp", [0.7, 0.14, 0.9], TRIM)]))
    if "stripes" in extras:
        for x in (-0.18, 0.18):
            parts.append(obj(f"Stripe{'L' if x < 0 else 'R'}", (x, top + 0.005, length * 0.22), comps=[
                mesh("Box", [0.14, 0.02, length * 0.5], "#f2f2f2")]))
    if "wing" in extras or "spoiler" in extras:
        wing_h = 0.3 if "wing" in extras else 0.12
        wz = rear + 0.3
        parts += [obj("Wing", (0, top + wing_h, wz), comps=[mesh("Box", [width * 0.9, 0.05, 0.34], TRIM if "wing" in extras else color)])]
        for x in (-0.5, 0.5):
            parts.append(obj(f"WingPost{'L' if x < 0 else 'R'}", (x, top + wing_h / 2, wz), comps=[
                mesh("Box", [0.06, wing_h, 0.16], TRIM)]))
    if "lip" in extras:
        parts.append(obj("Lip", (0, top + 0.03, rear + 0.12), comps=[mesh("Box", [width * 0.8, 0.06, 0.2], color)]))
    if "spots" in extras:
        for x in (-0.45, -0.15, 0.15, 0.45):
            parts.append(obj(f"Spot{x:+.2f}", (x, nose_top + 0.09, length / 2 - 0.25), (90, 0, 0), comps=[
                mesh("Cylinder", [0.2, 0.08, 0.2], "#f6f0c0")]))
    if "roofvent" in extras:
        parts.append(obj("RoofVent", (0, top + cab_h + 0.05, cab_z + 0.1), comps=[mesh("Ramp", [0.5, 0.1, 0.4], TRIM)]))
    if "bullbar" in extras:
        parts += [obj("BullBar", (0, under + height * 0.5, length / 2 + 0.12), comps=[mesh("Box", [width * 0.7, 0.06, 0.06], CHROME)]),
                  obj("BullBarPostL", (-0.4, under + height * 0.35, length / 2 + 0.12), comps=[mesh("Box", [0.06, height * 0.6, 0.06], CHROME)]),
                  obj("BullBarPostR", (0.4, under + height * 0.35, length / 2 + 0.12), comps=[mesh("Box", [0.06, height * 0.6, 0.06], CHROME)])]
    if "intakes" in extras:
        for x in (-1, 1):
            parts.append(obj(f"Intake{'L' if x < 0 else 'R'}", (x * (width / 2 - 0.01), under + height * 0.45, -0.45), comps=[
                mesh("Box", [0.04, height * 0.35, 0.6], TRIM)]))
    # The wheels: the wheel object follows the physics wheel (its pose turns with the steering
    # and the roll); the tyre lies along its axle, a hub and a spoke show it turning.
    for wname, x, z in [("WheelFL", -0.8, 1.3), ("WheelFR", 0.8, 1.3), ("WheelRL", -0.8, -1.3), ("WheelRR", 0.8, -1.3)]:
        out = -1 if x < 0 else 1
        parts.append(obj(wname, (x, 0.36, z), children=[
            obj("Tyre", rot=(0, 0, 90), comps=[mesh("Cylinder", [0.72, 0.25, 0.72], "#151515")]),
            obj("Hub", (out * 0.11, 0, 0), (0, 0, 90), comps=[mesh("Cylinder", [0.44, 0.04, 0.44], CHROME)]),
            obj("Spoke", (out * 0.135, 0, 0), comps=[mesh("Box", [0.02, 0.4, 0.08], TRIM)]),
        ]))
    return parts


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
        {"type": "Player", "brakeemission": "./BrakeLights"},
        # Red while braking: the brake-light strip between the tail lights.
        {"type": "BrakeLight", "brakeMaterial": "./BrakeLights"},
        # Below the map or on its roof for 3 s: back on the road.
        {"type": "CarRecovery"},
        # Skid marks and tyre smoke while it slides.
        {"type": "TyreEffects"},
    ]
    comps += scorers()
    parts = vehicle_look(index)
    for part in parts:
        if part["name"] in {n for n, *_ in CAR_LIGHTS}:
            part["components"].append({"type": "Emissionsetter", "mat": "."})
        if part["name"].startswith("HeadLight"):
            # The beam: a cone ahead, dipped towards the road, lit as the head light glows.
            part.setdefault("children", []).append(obj("Beam", (0, 0, 0.1), (7, 0, 0), comps=[
                {"type": "Light", "kind": "Spot", "color": [1.0, 0.96, 0.86, 1], "intensity": 2.0, "range": 32,
                 "spotAngle": 55}]))
    return obj(name, tag="Player", comps=comps, children=parts)



def write_templates():
    for i in range(len(VEHICLES)):
        write(asset("templates", f"PlayerCar{i}.json"), vehicle_template(i))
