#!/usr/bin/env python3
"""Driving-play content of the gameplay scene: the drift and jump scorers on every vehicle, the
in-race HUD, cash pickups, destructible sets for the five destruction levels, level labels above
the briefing zones, cones that vanish when hit, a barrier and a lamp worked by GeneralScript,
the self-hiding start displays; and the cameras and visual helpers: the orbit camera round the
car with its camera button, street lamps and lit windows that come on at night, the airport's
windsock and a scrolling billboard, highway masts that grow away from the city, and the rev
counter with the speed.

tools/make_gameplay_scene.py imports this module and calls extend(), dest_prefab() and
vehicle_components(). Run on its own it writes the destructible-set templates only:

    python3 tools/scene_play_objects.py
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# --- vehicles -----------------------------------------------------------------------------------

# Drift points per second of sliding (and bonus cash per second). The drift levels ask for 150
# to 640 banked points in 90 to 185 s. Circling with handbrake taps, every vehicle slides about
# a quarter of the time, so at 20 a second the first level takes half a minute of circling and
# the last one a long, skilful drift session.
DRIFT_RATE = 20
JUMP_RATE = 30
DRIFT_DRAG = 0.05


def vehicle_components(index):
    return [
        # A light drag while drifting: the car's slide model holds the speed through a drift.
        {"type": "DriftPointController", "driftincrement": DRIFT_RATE, "driftDrag": DRIFT_DRAG},
        # The car's origin sits at road level; the ground ray starts in the chassis. The ramp
        # gives a little over a second of scored air time: at 30 a second that is a bonus.
        {"type": "JumpPointHandler", "groundRayHeight": 0.85, "jumpincrement": JUMP_RATE},
    ]


# --- destructible sets -----------------------------------------------------------------------

# Per destruction level: points of every object in the set (the controller counts the amount of
# the newest object, so a set keeps one amount), plus objects and minus objects. Each level's
# target (Obstacles) takes five or six plus objects, and its set holds eight or nine.
DEST_LEVELS = [  # (points, plus count, minus count, ring radius)
    (2, 8, 3, 14),
    (3, 8, 3, 15),
    (4, 8, 3, 16),
    (5, 8, 4, 17),
    (5, 9, 4, 18),
]


def dest_prefab(level):
    return f"DestructionSet{level + 1}" if 0 <= level < len(DEST_LEVELS) else None


def _destructible(name, pos, points, plus):
    size = [1.6, 1.6, 1.6] if plus else [1.2, 1.8, 1.2]
    look = {"type": "MeshRenderer", "mesh": "Box" if plus else "Cylinder", "size": size,
            "color": "#3fae49" if plus else "#c8372d"}
    shards = []
    for k, (dx, dy, dz) in enumerate([(0.5, 0.4, 0.2), (-0.4, 0.8, -0.3), (0.1, 1.2, 0.5), (-0.3, 0.3, 0.6)]):
        shards.append({"name": f"Shard{k}", "position": [dx, dy, dz],
                       "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [0.35, 0.35, 0.35],
                                       "color": "#ffd24a" if plus else "#ff6a3d"}]})
    return {
        "name": name, "position": pos,
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [size[0] + 0.4, size[1], size[2] + 0.4],
             "center": [0, size[1] / 2, 0]},
            {"type": "destructionobject", "disableobject": "./Look", "particle": "./Burst",
             "points": points, "pointbox": plus},
        ],
        "children": [
            {"name": "Look", "position": [0, size[1] / 2, 0], "components": [look]},
            # The break effect: shown when hit, hidden again by itself.
            {"name": "Burst", "active": False, "components": [{"type": "AutoDisable", "delay": 1.5}],
             "children": shards},
        ],
    }


def dest_template(level):
    points, plus, minus, radius = DEST_LEVELS[level]
    kids = []
    n = plus + minus
    step = max(1, n // minus)
    for k in range(n):
        # The first object (a minus one) sits to the west, in the way of a car from the start.
        a = 2 * math.pi * k / n - math.pi / 2
        # Every step-th object round the ring is a minus one, a little further in.
        is_plus = k % step != 0 or k // step >= minus
        r = radius if is_plus else radius - 4
        pos = [round(r * math.sin(a), 2), 0, round(r * math.cos(a), 2)]
        kids.append(_destructible(f"{'Plus' if is_plus else 'Minus'}{k}", pos, points, is_plus))
    return {"name": dest_prefab(level), "children": kids}


def write_templates():
    for level in range(len(DEST_LEVELS)):
        path = os.path.join(ROOT, "assets", "templates", dest_prefab(level) + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(dest_template(level), f, indent=1)
            f.write("\n")


# --- the scene -----------------------------------------------------------------------------------

# On streets away from the event courses, the briefing zones, the parking bays and the spawn.
CASH_SPOTS = [(100, -170), (100, -130), (-100, 60), (-100, 140), (-100, 170), (-150, -100), (-130, -100),
              (60, 100), (120, 100), (-450, 0), (-520, 0), (-580, 0)]
# On the off-road track south of the ramp; they show with the off-road area.
CONES = [(644.5, 60), (655.5, 60), (644.5, 85), (655.5, 85), (657, 178)]
BRIEFING_LABELS = {  # zone name: flag of lookat
    "Briefing_chkpoint": "chk", "Briefing_park": "pk", "Briefing_Drift": "dif", "Briefing_dest": "dest",
}


def cash_pickup(api, i, x, z):
    return api.obj(f"Cash{i}", (x, 1.2, z), comps=[
        api.mesh("Cylinder", [1.2, 0.2, 1.2], "#ffd24a"),
        {"type": "BoxCollider", "isTrigger": True, "size": [2.5, 2.4, 2.5]},
        # The pickup is its own visible part: hidden, it takes no contacts until it is back.
        {"type": "CashCheckpoint", "chk": "."},
    ])


def cone(api, i, x, z):
    return api.obj(f"Cone{i}", (x, 0.45, z), comps=[
        api.mesh("Cylinder", [0.5, 0.9, 0.5], "#ff7a1a"),
        # Static: a body of their own would stand before the player's car among the scene's
        # bodies. The car bumps a cone once and it is gone.
        {"type": "BoxCollider", "size": [0.5, 0.9, 0.5]},
        {"type": "ObjectOff", "DestroyAfter": 0},
    ])


def level_label(api, flag):
    label = {"type": "lookat", "currentlevel": "./Sign/Text", flag: True, "showKind": True}
    return api.obj("LevelLabel", (0, 4, 0), comps=[label], children=[
        api.obj("Sign", comps=[api.mesh("Box", [7, 1.2, 0.1], "#1d2633")], children=[
            api.obj("Text", comps=[{"type": "Text", "text": "Level", "fontSize": 40}]),
        ]),
    ])


def barrier_and_lamp(api):
    """The airport gate lifts its arm when the player drives up and lowers it after they leave;
    the plaza lamp switches on while the player is on the plaza."""
    gs = "GeneralScript"
    gate = api.obj("AirportGate", (-650, 0, 30), children=[
        api.obj("Post", (-8, 1, 0), comps=[api.mesh("Box", [0.5, 2, 0.5], "#d0d0d0"),
                                           {"type": "BoxCollider", "size": [0.5, 2, 0.5]}]),
        # The arm has no collider: it only shows whether the way is open.
        api.obj("Arm", (0, 1.6, 0), comps=[
            api.mesh("Box", [15, 0.3, 0.3], "#e23b3b"),
            {"type": "ScaleTween", "endValue": 0.02, "duration": 0.6, "ease": "OutQuad"},
        ]),
        api.obj("Sensor", (0, 1.5, -14), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [14, 3, 10]},
            {"type": gs, "OnTriggerEnterEventWait": 0.3,
             "OnTriggerEnterEvent": [{"target": "../Arm", "component": "ScaleTween", "method": "Play"}],
             "OnTriggerExitEventWait": 3,
             "OnTriggerExitEvent": [{"target": "../Arm", "component": "ScaleTween", "method": "Rewind"}]},
        ]),
    ])
    lamp = api.obj("PlazaLamp", (150, 0, 150), children=[
        api.obj("Pole", (0, 3, 0), comps=[api.mesh("Cylinder", [0.3, 6, 0.3], "#555a60"),
                                          {"type": "CapsuleCollider", "radius": 0.2, "height": 6}]),
        # Off: the bulb is shrunk to nothing; the tween grows it to its lit size.
        api.obj("Bulb", (0, 6.3, 0), scale=[0.01, 0.01, 0.01], comps=[
            api.mesh("Sphere", [1.2, 1.2, 1.2], "#fff3b0"),
            {"type": "Light", "color": [1, 0.9, 0.6, 1], "intensity": 0.8},
            {"type": "ScaleTween", "endValue": 1, "duration": 0.2},
        ]),
        api.obj("Sensor", (0, 1.5, 0), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [70, 3, 70]},
            {"type": gs,
             "OnTriggerEnterEvent": [{"target": "../Bulb", "component": "ScaleTween", "method": "Play"}],
             "OnTriggerExitEventWait": 5,
             "OnTriggerExitEvent": [{"target": "../Bulb", "component": "ScaleTween", "method": "Rewind"}]},
        ]),
    ])
    return [gate, lamp]


def hud(api):
    top_left, top_right = (0, 1), (1, 1)
    pop = {"type": "ScaleTween", "endValue": 1.3, "duration": 0.2, "loops": 2, "loopType": "Yoyo", "relative": True}
    bonus = lambda name, pos: api.ui(name, pos, (420, 44), top_left, [  # noqa: E731
        {"type": "Text", "text": "", "fontSize": 28, "color": [1, 0.85, 0.2, 1]}, dict(pop)])
    return api.ui("DriftHUD", size=(1280, 720), comps=[{
        "type": "UIHandler", "isDrift": True, "isJump": True, "DriftSlider": "/Canvas/DriftBar/Slider",
        "driftStatus": "./driftStatus", "totalDriftPoints": "./totalDriftPoints",
        "currentDriftPoints": "./currentDriftPoints", "driftMultiplier": "./driftMultiplier",
        "DriftQuality": "./DriftQuality", "JumpStatus": "./JumpStatus", "totalJumpPoints": "./totalJumpPoints",
        "currentjumpPoints": "./currentjumpPoints", "jumpMultiplier": "./jumpMultiplier",
        "JumpQuality": "./JumpQuality"}], children=[
        api.text("driftStatus", "", (230, -150), (300, 50), 36, [1, 1, 1, 1], top_left),
        api.text("currentDriftPoints", "", (230, -195), (300, 40), 30, [1, 1, 1, 1], top_left),
        api.text("driftMultiplier", "", (420, -195), (120, 40), 30, [1, 0.6, 0.2, 1], top_left),
        bonus("totalDriftPoints", (250, -240)),
        api.text("DriftQuality", "", (0, 170), (600, 60), 44, [0.3, 1, 0.4, 1]),
        api.text("JumpStatus", "", (-230, -150), (300, 50), 36, [1, 1, 1, 1], top_right),
        api.text("currentjumpPoints", "", (-230, -195), (300, 40), 30, [1, 1, 1, 1], top_right),
        api.text("jumpMultiplier", "", (-420, -195), (120, 40), 30, [1, 0.6, 0.2, 1], top_right),
        api.ui("totalJumpPoints", (-250, -240), (420, 44), top_right,
               [{"type": "Text", "text": "", "fontSize": 28, "color": [1, 0.85, 0.2, 1]}, dict(pop)]),
        api.text("JumpQuality", "", (0, 120), (600, 60), 44, [0.3, 1, 0.4, 1]),
    ])


# The minimap: the part of the ground it shows (centre x, z and size in metres) and its size on
# screen. It spans the city, the airport and the off-road area, north up.
MAP_CENTRE = (0, 0)
MAP_WORLD = (1500, 900)
MAP_PIXELS = (330, 198)
ZONE_MARK_COLOURS = {"Drift": [1, 0.55, 0.1, 1], "park": [0.25, 0.6, 1, 1], "dest": [1, 0.25, 0.25, 1],
                     "chkpoint": [0.3, 0.9, 0.35, 1]}


def _roads(o, at=(0.0, 0.0)):
    """(x, z, width, depth) of every road-like box under o: the roads, the roundabout, the plaza."""
    pos = o.get("position", [0, 0, 0])
    here = (at[0] + pos[0], at[1] + pos[2])
    found = []
    for c in o.get("components", []):
        if c.get("type") == "MeshRenderer" and c.get("texture") in ("road", "asphalt", "dirt", "checker") \
                and c.get("mesh") in ("Box", "Cylinder") and not o.get("rotation"):
            found.append((here[0], here[1], c["size"][0], c["size"][2]))
    for ch in o.get("children", []):
        found += _roads(ch, here)
    return found


def minimap(api, scene):
    """The HUD's map, bottom left: the ground, the roads drawn from the scene's road meshes, a
    mark per briefing zone, the next objective and the car."""
    sx, sz = MAP_PIXELS[0] / MAP_WORLD[0], MAP_PIXELS[1] / MAP_WORLD[1]
    env = next(o for o in scene["objects"] if o["name"] == "Environment")
    roads = []
    for i, (x, z, w, d) in enumerate(_roads(env)):
        px, pz = (x - MAP_CENTRE[0]) * sx, (z - MAP_CENTRE[1]) * sz
        pw, pd = max(w * sx, 1.5), max(d * sz, 1.5)
        # Only what lies on the map; a road reaching past its edge is cut to it.
        left, right = max(px - pw / 2, -MAP_PIXELS[0] / 2), min(px + pw / 2, MAP_PIXELS[0] / 2)
        bottom, top = max(pz - pd / 2, -MAP_PIXELS[1] / 2), min(pz + pd / 2, MAP_PIXELS[1] / 2)
        if right <= left or top <= bottom:
            continue
        roads.append(api.ui(f"Road{i}", ((left + right) / 2, (bottom + top) / 2), (right - left, top - bottom),
                            comps=[{"type": "Image", "color": [0.55, 0.57, 0.62, 1]}]))
    zones, marks = [], []
    for tag in ZONE_MARK_COLOURS:
        zones.append(f"/ChallengeModeData/LevelStartCheckpoints/Briefing_{tag}")
        marks.append(f"./Zones/Zone_{tag}")
    zone_marks = [api.ui(f"Zone_{tag}", size=(14, 14), comps=[{"type": "Image", "sprite": "disc", "color": col, "raycastTarget": False}])
                  for tag, col in ZONE_MARK_COLOURS.items()]
    return api.ui("MiniMap", (MAP_PIXELS[0] / 2 + 20, MAP_PIXELS[1] / 2 + 150), MAP_PIXELS, (0, 0), comps=[
        {"type": "Image", "color": [0.12, 0.16, 0.12, 0.78], "raycastTarget": False},
        {"type": "MiniMap", "worldCentre": list(MAP_CENTRE), "worldSize": list(MAP_WORLD),
         "carMark": "./Car", "targetMark": "./Target", "zones": zones, "zoneMarks": marks}], children=[
        api.ui("Roads", size=MAP_PIXELS, children=roads),
        api.ui("Zones", size=MAP_PIXELS, children=zone_marks),
        api.ui("Target", size=(18, 18), active=False, comps=[{"type": "Image", "sprite": "star", "color": [1, 0.9, 0.2, 1], "raycastTarget": False}]),
        api.ui("Car", size=(16, 16), comps=[{"type": "Image", "sprite": "pointer", "color": [1, 1, 1, 1], "raycastTarget": False}]),
    ])


def target_marker(api):
    """Over the next checkpoint or parking spot: a glowing beam and a diamond that bobs."""
    return api.obj("TargetMarker", comps=[{"type": "TargetMarker", "visual": "./Visual", "height": 7}], children=[
        api.obj("Visual", active=False, children=[
            api.obj("Beam", (0, -3, 0), comps=[api.mesh("Cylinder", [0.6, 8, 0.6], [1, 0.85, 0.2, 0.35], transparent=True)]),
            _glow(api.obj("Diamond", (0, 2, 0), (45, 0, 45), comps=[api.mesh("Box", [1.6, 1.6, 1.6], "#ffd23a")])),
        ]),
    ])



# --- cameras and visual helpers ----------------------------------------------------------------

TOP_LEFT, BOTTOM_RIGHT = (0, 1), (1, 0)


def _glow(o):
    """The object's own material fades in at night."""
    o.setdefault("components", []).append({"type": "Emissionsetter", "mat": "."})
    return o


def street_lamp(api, name, x, z, yaw, height=7.0, extra=None, solid=True):
    """A pole and a lamp head reaching over the road, which lights up at night. Two meshes, so
    that a street of them costs little to draw. A solid pole stops a car (the masts that
    Scalaeable grows and shrinks stand clear of the highway, so they need none)."""
    pole = [api.mesh("Cylinder", [0.28, height, 0.28], "#50555c")]
    if solid:
        pole.append({"type": "CapsuleCollider", "radius": 0.2, "height": height})
    return api.obj(name, (x, 0, z), (0, yaw, 0), comps=extra, children=[
        api.obj("Pole", (0, height / 2, 0), comps=pole),
        _glow(api.obj("Bulb", (0, height - 0.1, 1.2), comps=[api.mesh("Box", [0.45, 0.2, 2.6], "#fff1c4")])),
    ])


# Lamps beside the city streets (x, z, yaw: the head reaches towards +z turned by yaw).
CITY_LAMPS = [(-9, -175, 90), (9, -125, -90), (-9, -75, 90), (9, -25, -90), (-9, 75, 90), (9, 125, -90),
              (-125, 9, 180), (-75, -9, 0), (75, 9, 180), (125, -9, 0)]
# Highway masts east of the city: the further out, the taller (Scalaeable against the pivot).
HIGHWAY_MASTS = [240 + 60 * k for k in range(6)]
MAST_PIVOT_X = 230


def lamps(api):
    city = [street_lamp(api, f"Lamp{i}", x, z, yaw) for i, (x, z, yaw) in enumerate(CITY_LAMPS)]
    masts = [api.obj("Pivot", (MAST_PIVOT_X, 0, 11))]
    for i, x in enumerate(HIGHWAY_MASTS):
        masts.append(street_lamp(api, f"Mast{i}", x, 11, 180, 8.0, extra=[
            {"type": "Scalaeable", "centrePivot": "../Pivot", "inverseFrequency": 350, "scaleMagnitude": 0.75}],
            solid=False))
    return [api.obj("StreetLamps", children=city), api.obj("HighwayMasts", children=masts)]


def windsock_and_billboard(api):
    """The airport windsock's banner streams (MoveTexture); the billboard by the first street
    scrolls its stripes (ScrollMainOffset)."""
    sock = api.obj("Windsock", (-560, 0, 236), children=[
        api.obj("Mast", (0, 3, 0), comps=[api.mesh("Cylinder", [0.2, 6, 0.2], "#d0d0d0")]),
        api.obj("Banner", (1.6, 5.6, 0), comps=[api.mesh("Box", [3.2, 0.8, 0.8], "#e8502a", texture="stripes"),
                                                {"type": "MoveTexture"}]),
    ])
    board = api.obj("Billboard", (16, 0, -112), children=[
        api.obj("Post", (0, 2.5, 0), comps=[api.mesh("Box", [0.4, 5, 0.4], "#50555c")]),
        api.obj("Frame", (0, 7, 0), comps=[api.mesh("Box", [0.35, 4.4, 10.4], "#1b2230")]),
        api.obj("Screen", (-0.1, 7, 0), comps=[api.mesh("Box", [0.3, 4, 10], "#f39a1e", texture="stripes"),
                                                {"type": "ScrollMainOffset", "scrollSpeed": 0.25}]),
    ])
    return [sock, board]


def orbit_camera(api):
    """Beside the chase camera: an orbit view round the car, shown with the camera button. Its
    object is active from the start (so it finds the car as soon as one spawns); the switch turns
    its Camera on and off. Depth 2: over the chase camera (1), under the cutscenes (5)."""
    return api.obj("OrbitCam", (0, 4, -160), (20, 0, 0), comps=[
        {"type": "Camera", "fieldOfView": 60, "depth": 2, "enabled": False},
        {"type": "CameraMove", "distance": 9, "minDistance": 4, "maxDistance": 18, "cameraSpeed": 5,
         "xSpeed": 50, "ySpeed": 30, "pinchSpeed": 0.5, "yMinLimit": 5, "yMaxLimit": 70, "newXValue": 0,
         "yOffset": 1.2},
        {"type": "OrbitViewSwitch", "orbitCamera": "."},
    ])


def camera_button(api):
    return api.ui("CameraView", (280, -50), (70, 70), TOP_LEFT, [
        {"type": "Image", "color": [0.16, 0.2, 0.27, 0.95]},
        {"type": "Button", "onClick": [{"target": "/Cameras/OrbitCam", "component": "OrbitViewSwitch",
                                        "method": "SwitchView"}]}],
        [api.ui("Icon", size=(40, 40), comps=[{"type": "Image", "sprite": "camera", "color": [1, 1, 1, 1],
                                                "raycastTarget": False}])])


def rev_counter(api):
    """The rev counter above the pedals: the vehicle package's dashboard turns its own needle
    (hidden) and writes the speed; CustomRpm copies that needle into the dial's, which rests at
    120 degrees and sweeps clockwise to -120."""
    plain = lambda colour: {"type": "Image", "color": colour, "raycastTarget": False}  # noqa: E731
    return api.ui("RevCounter", (-190, 255), (190, 190), BOTTOM_RIGHT, [
        {"type": "Image", "sprite": "disc", "color": [0.106, 0.133, 0.188, 0.85], "raycastTarget": False},
        {"type": "CustomRpm", "RpmNeedle": "./Needle", "minR": 120, "dashboard": "./DashboardInputs"}], [
        api.ui("Dial", size=(180, 180), comps=[dict(plain([1, 1, 1, 0.9]), sprite="gauge")]),
        api.text("Speed", "0", (0, -38), (140, 48), 40, [1, 1, 1, 1]),
        api.text("Unit", "km/h", (0, -70), (100, 24), 16, [0.85, 0.88, 0.92, 1]),
        api.obj("Needle", comps=[{"type": "RectTransform", "pivot": [0.5, 0.1], "sizeDelta": [7, 78]},
                                 plain([0.953, 0.604, 0.118, 1])]),
        api.ui("Hub", size=(16, 16), comps=[dict(plain([0.953, 0.604, 0.118, 1]), sprite="disc")]),
        api.obj("DashboardInputs", comps=[{"type": "CarDashboard", "RPMNeedle": "./RPMNeedle",
                                            "maxNeedleAngle": 180, "speedText": "../Speed"}],
                children=[api.obj("RPMNeedle")]),
    ])


def extend(scene, api):
    write_templates()
    world = api.find("/World")
    world.setdefault("children", []).extend(
        [cash_pickup(api, i, x, z) for i, (x, z) in enumerate(CASH_SPOTS)]
        + barrier_and_lamp(api)
        # Poses for trying things out and for the scenarios: the run-up to the off-road ramp.
        + [api.obj("Markers", children=[
            api.obj("RampRunUp", (650, 0.6, 30), (0, 0, 0)),
            api.obj("ConeRunUp", (CONES[0][0], 0.6, CONES[0][1] - 20), (0, 0, 0)),
            # The middle street's run-up to the roundabout island, the run-up to the map's east
            # edge, a drop below the ground and a car put down on its roof.
            api.obj("IslandRunUp", (0, 0.6, -70), (0, 0, 0)),
            api.obj("EdgeRunUp", (1080, 0.6, -300), (0, 90, 0)),
            api.obj("BelowGround", (0, -30, -150), (0, 0, 0)),
            api.obj("OnItsRoof", (40, 2.5, -300), (0, 0, 180))])])
    api.find("/Environment/Offroad").setdefault("children", []).extend(
        cone(api, i, x, z) for i, (x, z) in enumerate(CONES))
    zones = api.find("/ChallengeModeData/LevelStartCheckpoints")
    for zone in zones.get("children", []):
        flag = BRIEFING_LABELS.get(zone["name"])
        if flag:
            zone.setdefault("children", []).append(level_label(api, flag))
    canvas = api.find("/Canvas")
    # Before the panels, so that the panels draw over the figures.
    canvas["children"].insert(6, hud(api))
    canvas["children"].insert(7, minimap(api, scene))
    world.setdefault("children", []).append(target_marker(api))

    world["children"].extend(lamps(api) + windsock_and_billboard(api))
    # Lit windows: every building with window panes glows at night.
    for group in ("/Environment/City", "/Environment/Airport"):
        for o in api.find(group).get("children", []):
            if any(m.get("texture") == "windows" for m in o.get("components", [])):
                _glow(o)
    # The sky tells the faders whether it is day; any fader sets the flag they share.
    day_flag = {"target": "/World/StreetLamps/Lamp0/Bulb", "component": "Emissionsetter", "method": "ShiftToDayMode"}
    sky = next(c for c in api.find("/Skydome")["components"] if c["type"] == "DayNightCycle")
    sky["OnDay"] = [dict(day_flag, arg=True)]
    sky["OnNight"] = [dict(day_flag, arg=False)]
    api.find("/Cameras")["children"].append(orbit_camera(api))
    controls = api.find("/Canvas/Controls")
    controls["children"] += [camera_button(api), rev_counter(api)]


if __name__ == "__main__":
    write_templates()
