#!/usr/bin/env python3
"""Writes the gameplay scene (assets/scenes/2.json) and the seven vehicle templates
(assets/templates/PlayerCar0.json .. PlayerCar6.json).

Run from anywhere: python3 tools/make_gameplay_scene.py

The map: a city (grid of streets and blocks, a roundabout at its centre, a plaza), a long
highway east to the off-road area (hills and a jump ramp) and west to the airport (runway and
hangars). Ground and roads are always there; the off-road and airport scenery sits in the
`Offroad` and `Airport` groups that the gameplay controller shows and hides.

Driving-play content (cash pickups, destructible sets, level labels, HUD texts, ...) lives in
tools/scene_play_objects.py, which this script imports when it exists. That module may define:

    def extend(scene, api)          # add objects anywhere; api.find("/A/B") gives an object dict,
                                    # api.add("/A", obj) appends a child, api.* builds objects
    def dest_prefab(level)          # template name of destruction level `level`'s set, or None
    def vehicle_components(index)   # extra components for vehicle template `index`
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import scene_play_objects as play  # noqa: E402
except ImportError:
    play = None

GM = "/GameManager"

# --- building blocks ------------------------------------------------------------------------


def obj(name, pos=None, rot=None, scale=None, tag=None, active=None, comps=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is False:
        o["active"] = False
    if pos is not None:
        o["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        o["rotation"] = [round(v, 3) for v in rot]
    if scale is not None:
        o["scale"] = scale
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(kind, size, color, transparent=False, texture=None):
    c = {"type": "MeshRenderer", "mesh": kind, "size": size, "color": color}
    if texture:
        c["texture"] = texture  # one of the renderer's procedural textures, tiled per metre
    if transparent:
        c["transparent"] = True
    return c


def block(name, pos, size, color, rot=None, collider=True, kind="Box", texture=None):
    comps = [mesh(kind, size, color, texture=texture)]
    if collider:
        comps.append({"type": "BoxCollider", "size": size})
    return obj(name, pos, rot, comps=comps)


def road(name, pos, size, color="#3b3d42", texture="road"):
    # Roads are drawn a hair above the ground, which does the colliding. The "road" texture puts
    # edge lines and a dashed centre line along the longer side, a constant size in metres.
    return obj(name, (pos[0], 0.02, pos[1]), comps=[mesh("Box", [size[0], 0.04, size[1]], color, texture=texture)])


def zone(name, pos, size, tag, color, yaw=0.0, active=True):
    return obj(name, pos, (0, yaw, 0), tag=tag, active=active,
               comps=[mesh("Box", size, color, transparent=True),
                      {"type": "BoxCollider", "isTrigger": True, "size": size}])


def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))


def rect(pos=(0, 0), size=(200, 60), anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def ui(name, pos=(0, 0), size=(200, 60), anchor=(0.5, 0.5), comps=None, children=None, active=True, tag=None):
    return obj(name, tag=tag, active=active, comps=[rect(pos, size, anchor)] + (comps or []), children=children)


def text(name, txt, pos=(0, 0), size=(300, 50), font=28, color=None, anchor=(0.5, 0.5), active=True):
    t = {"type": "Text", "text": txt, "fontSize": font}
    if color:
        t["color"] = color
    return ui(name, pos, size, anchor, [t], active=active)


def panel(name, pos=(0, 0), size=(600, 400), color=(0.05, 0.08, 0.12, 0.85), children=None, active=False,
          anchor=(0.5, 0.5)):
    return ui(name, pos, size, anchor, [{"type": "Image", "color": list(color)}], children, active)


def call(method, arg=None, target=GM, component="GameManager"):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, label, pos, size=(180, 60), calls=(), color=(0.95, 0.6, 0.1, 1), anchor=(0.5, 0.5), active=True):
    return ui(name, pos, size, anchor,
              [{"type": "Image", "color": list(color)}, {"type": "Button", "onClick": list(calls)}],
              [text("Label", label, size=size, font=24)], active)


def slider(name, pos, size=(360, 24)):
    return ui(name, pos, size, comps=[{"type": "Image", "color": [0.2, 0.2, 0.2, 0.8]},
                                      {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0,
                                       "interactable": False}])


class Api:
    """What scene_play_objects.extend gets: lookup by path, adding children, the builders."""

    def __init__(self, scene):
        self.scene = scene
        for f in (obj, mesh, block, road, zone, rect, ui, text, panel, call, button, slider, yaw_of):
            setattr(self, f.__name__, f)

    def find(self, path):
        items = self.scene["objects"]
        found = None
        for part in path.strip("/").split("/"):
            found = next((o for o in items if o["name"] == part), None)
            if found is None:
                raise KeyError(path)
            items = found.setdefault("children", [])
        return found

    def add(self, parent_path, o):
        if parent_path in ("", "/"):
            self.scene["objects"].append(o)
        else:
            self.find(parent_path).setdefault("children", []).append(o)
        return o


# --- the map ----------------------------------------------------------------------------------

CITY_ROADS = [-200, -100, 0, 100, 200]   # streets both ways, 14 m wide
CELLS = [-150, -50, 50, 150]
PLAZA = (150, 150)                         # the cell left open for destruction levels
SPAWN = (0.0, 0.6, -150.0)                 # on the middle north-south street, facing north


def city():
    kids = []
    for i, x in enumerate(CITY_ROADS):
        kids.append(road(f"StreetNS{i}", (x, 0), (14, 414)))
        kids.append(road(f"StreetEW{i}", (0, x), (414, 14)))
    colors = ["#c9b79c", "#9fb4c7", "#b7a0a0", "#a8b89a", "#d0c8b0", "#8f9bb0"]
    n = 0
    for cx in CELLS:
        for cz in CELLS:
            if (cx, cz) == PLAZA:
                kids.append(obj("Plaza", (cx, 0.03, cz), comps=[mesh("Box", [80, 0.04, 80], "#8a867c", texture="checker")]))
                continue
            h = 12 + (n * 7) % 30
            kids.append(block(f"Block{n}", (cx, h / 2, cz), [60, h, 60], colors[n % len(colors)], texture="windows"))
            n += 1
    # The roundabout at the central crossing; the island is solid.
    kids.append(obj("Roundabout", (0, 0.03, 0), comps=[mesh("Cylinder", [44, 0.05, 44], "#3b3d42", texture="asphalt")]))
    # A stone kerb round a raised lawn and a column at its centre. The collider is a tall upright
    # capsule of the island's radius, its round top far above any car: the island is a wall
    # all round that no car drives over or through.
    kids.append(obj("Island", (0, 0, 0), comps=[{"type": "CapsuleCollider", "radius": 7, "height": 24,
                                                 "center": [0, -3, 0]}], children=[
        obj("Kerb", (0, 0.3, 0), comps=[mesh("Cylinder", [14, 0.6, 14], "#b9b4a8")]),
        obj("Lawn", (0, 0.45, 0), comps=[mesh("Cylinder", [12.6, 0.6, 12.6], "#4f8a3c", texture="grass")]),
        obj("Column", (0, 3.5, 0), comps=[mesh("Cylinder", [1.4, 6, 1.4], "#d8d2c2")]),
    ]))
    return obj("City", children=kids)


MAP_HALF = (1200, 700)  # the ground's half size in x and z


def map_edge():
    """A striped crash barrier round the edge of the ground. Its colliders reach 12 m up, so a
    car can neither drive nor jump off the map."""
    hx, hz = MAP_HALF
    kids = []
    for name, x, z, sx, sz in [("North", 0, hz, 2 * hx, 1), ("South", 0, -hz, 2 * hx, 1),
                               ("East", hx, 0, 1, 2 * hz), ("West", -hx, 0, 1, 2 * hz)]:
        kids.append(obj(name, (x, 0.6, z), comps=[mesh("Box", [sx, 1.2, sz], "#c8c8c8", texture="stripes"),
                                                  {"type": "BoxCollider", "size": [sx + 2, 12, sz + 2], "center": [0, 5.4, 0]}]))
    return obj("MapEdge", children=kids)


def ground_and_highway():
    return obj("Ground", children=[
        block("Earth", (0, -0.5, 0), [2400, 1, 1400], "#6f8f55", texture="grass"),
        map_edge(),
        road("Highway", (0, 0), (1900, 16), "#2f3136"),
        road("AirportRoad", (-650, 75), (14, 150)),
        road("OffroadTrack", (650, 90), (12, 180), "#8a6f4d", texture="dirt"),
    ])


def offroad():
    kids = [obj("Dirt", (650, 0.03, 160), comps=[mesh("Box", [420, 0.04, 260], "#8a6f4d", texture="dirt")])]
    for i, (x, z, w, l, ang) in enumerate([(560, 220, 40, 60, 8), (720, 240, 50, 50, -7), (640, 290, 60, 40, 6),
                                           (780, 130, 30, 50, 9)]):
        kids.append(block(f"Hill{i}", (x, 1.5, z), [w, 3, l], "#7b6a45", rot=(ang, 0, 0), texture="dirt"))
    # The jump ramp on the track, rising towards the north.
    kids.append(block("JumpRamp", (650, 1.4, 120), [10, 0.6, 16], "#b08850", rot=(-11, 0, 0), texture="stripes"))
    return obj("Offroad", children=kids)


def airport():
    kids = [obj("Runway", (-650, 0.03, 200), comps=[mesh("Box", [620, 0.04, 44], "#2a2b2e", texture="runway")])]
    for i in range(12):
        kids.append(obj(f"RunwayMark{i}", (-930 + i * 52, 0.06, 200), comps=[mesh("Box", [20, 0.02, 1.5], "#f2f2f2")]))
    for i, x in enumerate([-820, -720, -620]):
        kids.append(block(f"Hangar{i}", (x, 9, 300), [70, 18, 50], "#9aa3ab", texture="windows"))
    kids.append(block("Tower", (-500, 15, 280), [10, 30, 10], "#c8c8c8", texture="windows"))
    return obj("Airport", children=kids)


# --- zones and course sets ----------------------------------------------------------------------

BRIEFINGS = {  # tag: (position, yaw)
    "chkpoint": ((100, 1.5, -200), 90),
    "park": ((-100, 1.5, -200), -90),
    "Drift": ((220, 1.5, 0), 90),
    "dest": ((-200, 1.5, 100), 0),
}

RING = [(-200, -200), (200, -200), (200, 200), (-200, 200), (-200, -200)]
# Metres of the ring each checkpoint level's chain covers: about a third of a lap for the first
# level up to most of a lap for the last, so every chain can be driven in its time at a modest
# pace with room for the start sequence and the corners.
RING_SPANS = [380, 500, 620, 740, 850]
DRIFT_LINE = [(260, 0), (900, 0)]
# The drift checkpoints sit on the first stretch of the highway, leaving the time for sliding.
DRIFT_SPAN = 400
# Parking bays beside the streets: (x, z, yaw)
BAYS = [(40, -100, 90), (-60, -100, 90), (100, 40, 0), (-100, -40, 0), (160, 100, 90), (-160, 200, 90),
        (0, 160, 0), (200, -60, 0), (-40, 100, 90)]
PARKING_CHAINS = [[0], [1], [2, 3], [4, 5], [6, 7, 8]]


def parking_spot(name, x, z, yaw):
    """A parking bay: a glowing blue box to drive into, painted lines round it on the road."""
    spot = zone(name, (x, 1, z), [3, 2, 5.5], "parking", [0.2, 0.75, 1, 0.45], yaw, active=False)
    line = "#ffd23a"
    spot["children"] = [
        obj("LineL", (-1.55, -0.96, 0), comps=[mesh("Box", [0.15, 0.04, 5.6], line)]),
        obj("LineR", (1.55, -0.96, 0), comps=[mesh("Box", [0.15, 0.04, 5.6], line)]),
        obj("LineF", (0, -0.96, 2.8), comps=[mesh("Box", [3.25, 0.04, 0.15], line)]),
        obj("LineB", (0, -0.96, -2.8), comps=[mesh("Box", [3.25, 0.04, 0.15], line)]),
    ]
    return spot


def along(path, n, skip=0.0, span=None):
    """n points spread evenly along a polyline (over `span` metres after `skip`, or the rest of
    it), each with the heading of its segment."""
    segs = []
    total = 0.0
    for (x0, z0), (x1, z1) in zip(path, path[1:]):
        length = math.hypot(x1 - x0, z1 - z0)
        segs.append((x0, z0, x1, z1, length))
        total += length
    out = []
    for k in range(n):
        d = skip + (total - skip if span is None else span) * (k + 1) / (n + 0.5)
        for x0, z0, x1, z1, length in segs:
            if d <= length:
                t = d / length
                out.append((x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, yaw_of(x1 - x0, z1 - z0)))
                break
            d -= length
    return out


def checkpoint_zone(name, x, z, yaw):
    return zone(name, (x, 2, z), [14, 4, 3], "chk", [0.1, 0.9, 0.3, 0.35], yaw, active=False)


def course_set(name, start, chain, dest_pos=None, dest_prefab=None):
    sx, sz, syaw = start
    children = [obj("StartPos", (sx, 0.6, sz), (0, syaw, 0))] + chain
    handler = {"type": "checkpointhandler", "StartPos": "./StartPos",
               "checkpoints": ["./" + c["name"] for c in chain]}
    if dest_pos is not None:
        children.append(obj("DestPos", dest_pos))
        handler["DestPos"] = "./DestPos"
        if dest_prefab:
            handler["DestPrefab"] = dest_prefab
    return obj(name, active=False, comps=[handler], children=children)


def level_sets():
    sets = []
    entries = {"drift": [], "parking": [], "destruction": [], "checkpoint": []}
    for i, n in enumerate([3, 4, 5, 6, 8]):
        pts = along(RING, n, skip=30 * i, span=RING_SPANS[i])
        chain = [checkpoint_zone(f"Checkpoint{k}", x, z, yaw) for k, (x, z, yaw) in enumerate(pts)]
        sets.append(course_set(f"CheckpointLevel{i + 1}", (-200, -230 + 10 * i, 0), chain))
        entries["checkpoint"].append({"leveldata": f"CheckpointLevel{i + 1}",
                                      "Checkpoints": f"/ChallengeModeData/Courses/CheckpointLevel{i + 1}"})
    for i, n in enumerate([2, 3, 3, 4, 5]):
        pts = along(DRIFT_LINE, n, span=DRIFT_SPAN)
        chain = [checkpoint_zone(f"Checkpoint{k}", x, z, yaw) for k, (x, z, yaw) in enumerate(pts)]
        sets.append(course_set(f"DriftLevel{i + 1}", (250 - 5 * i, 0, 90), chain))
        entries["drift"].append({"leveldata": f"DriftLevel{i + 1}",
                                 "Checkpoints": f"/ChallengeModeData/Courses/DriftLevel{i + 1}"})
    for i, bays in enumerate(PARKING_CHAINS):
        chain = []
        for k, b in enumerate(bays):
            x, z, yaw = BAYS[b]
            chain.append(parking_spot(f"Spot{k}", x, z, yaw))
        sets.append(course_set(f"ParkingLevel{i + 1}", (0, -120 + 10 * i, 0), chain))
        entries["parking"].append({"leveldata": f"ParkingLevel{i + 1}",
                                   "Checkpoints": f"/ChallengeModeData/Courses/ParkingLevel{i + 1}"})
    # Destruction: levels 3 and 5 (indices 2 and 4) play in the airport and the off-road area.
    arenas = [((PLAZA[0] - 60, PLAZA[1], 90), (PLAZA[0], 0, PLAZA[1])),
              ((PLAZA[0], PLAZA[1] - 60, 0), (PLAZA[0], 0, PLAZA[1])),
              ((-650, 150, 0), (-650, 0, 200)),
              ((PLAZA[0] + 60, PLAZA[1], -90), (PLAZA[0], 0, PLAZA[1])),
              ((650, 60, 0), (650, 0, 170))]
    for i, (start, dest) in enumerate(arenas):
        # The chain holds one reset point at the start: destruction counts no checkpoints.
        chain = [zone("ResetPoint", (start[0], 1.5, start[1]), [8, 3, 8], "reset", [0.3, 0.5, 1, 0.15], active=False)]
        prefab = play.dest_prefab(i) if play and hasattr(play, "dest_prefab") else None
        sets.append(course_set(f"DestructionLevel{i + 1}", start, chain, dest, prefab))
        entries["destruction"].append({"leveldata": f"DestructionLevel{i + 1}",
                                       "Checkpoints": f"/ChallengeModeData/Courses/DestructionLevel{i + 1}"})
    return sets, entries


def zones():
    briefing = [zone(f"Briefing_{tag}", pos, [14, 3, 8], tag, [1, 0.8, 0.1, 0.3], yaw)
                for tag, (pos, yaw) in BRIEFINGS.items()]
    free = [zone("WatchVideoZone", (0, 1.5, 200), [14, 3, 8], "watchvideo", [0.2, 0.6, 1, 0.3], 90)]
    world = [
        zone("AirPortCutscene", (-390, 2, 0), [4, 4, 16], "AirPortCutscene", [0.8, 0.8, 1, 0.1]),
        zone("OffRoadCutscene", (390, 2, 0), [4, 4, 16], "OffRoadCutscene", [0.8, 0.8, 1, 0.1]),
        zone("ResetEast", (330, 1.5, 0), [4, 3, 16], "reset", [0.3, 0.5, 1, 0.1]),
        zone("ResetWest", (-330, 1.5, 0), [4, 3, 16], "reset", [0.3, 0.5, 1, 0.1]),
        zone("ResetCity", (0, 1.5, -200), [14, 3, 4], "reset", [0.3, 0.5, 1, 0.1]),
        zone("Boost", (200, 1, -40), [14, 2, 6], "AddForce", [0.1, 1, 1, 0.35]),
        zone("BoostDouble", (-200, 1, 40), [14, 2, 6], "AddForceDouble", [1, 0.2, 1, 0.35]),
    ]
    return briefing, free, world


# --- cameras ----------------------------------------------------------------------------------

def camera(name, pos, rot, depth, active=False, extra=None):
    return obj(name, pos, rot, active=active,
               comps=[{"type": "Camera", "fieldOfView": 60, "depth": depth}] + (extra or []))


# The cutscene cameras fly from a start marker to an end marker while the gameplay controller
# shows them: (camera, start position, start rotation, end position, end rotation, seconds). Each
# flight ends a tenth of a second before the controller moves on to the next camera, so the
# camera arrives and holds for a moment.
CUTSCENES = [
    ("cutscenecam1", (-420, 25, -40), (12, -60, 0), (-455, 18, -10), (8, -78, 0), 1.8),
    ("cutscenecam2", (-560, 40, 80), (20, -30, 0), (-600, 30, 120), (16, -10, 0), 1.9),
    ("cutscenecam3", (-650, 60, 60), (35, 0, 0), (-650, 38, 110), (28, 0, 0), 1.9),
    ("Ocutscenecam1", (420, 20, -40), (10, 60, 0), (455, 14, -12), (8, 76, 0), 1.9),
    ("Ocutscenecam2", (560, 30, 60), (18, 20, 0), (600, 22, 90), (14, 5, 0), 2.4),
    ("Ocutscenecam3", (650, 45, 30), (28, 0, 0), (650, 30, 75), (24, 0, 0), 2.4),
]


def cameras():
    cams = [
        camera("CarCamera", (SPAWN[0], 3, SPAWN[2] - 7), (10, 0, 0), 1, active=False,
               extra=[{"type": "ChaseCamera"}]),
        camera("LoadingCutScene", (0, 120, -420), (25, 0, 0), 5),
    ]
    markers = []
    for name, p0, r0, p1, r1, seconds in CUTSCENES:
        cams.append(camera(name, p0, r0, 5, extra=[
            {"type": "CutSceneStuntMode", "startPosition": f"/Cameras/CutsceneMarkers/{name}Start",
             "endPosition": f"/Cameras/CutsceneMarkers/{name}End", "jouneyTime": seconds}]))
        markers += [obj(f"{name}Start", p0, r0), obj(f"{name}End", p1, r1)]
    return cams + [obj("CutsceneMarkers", children=markers)]


# --- interface ----------------------------------------------------------------------------------

TOP_LEFT, TOP, TOP_RIGHT = (0, 1), (0.5, 1), (1, 1)
BOTTOM_LEFT, BOTTOM_RIGHT = (0, 0), (1, 0)


def briefing_popup(name, title, start_method, reward_name, close_method, goal_name):
    # The goal (what to do, the time allowed) under the title, then the reward.
    return panel(name, size=(560, 340), children=[
        text("Title", title, (0, 125), (500, 60), 38),
        text(goal_name, "", (0, 45), (520, 100), 22, [0.9, 0.93, 1, 1]),
        text("RewardLabel", "Reward", (-80, -30), (200, 50), 28),
        text(reward_name, "0", (90, -30), (200, 50), 34, [1, 0.85, 0.2, 1]),
        button("Start", "START", (0, -115), calls=[call(start_method)]),
        button("Close", "X", (250, 130), (50, 50), calls=[call(close_method, False)], color=(0.6, 0.1, 0.1, 1)),
    ])


KEY_HELP = ("Keys: W / Up gas, S / Down brake and reverse, A D / Left Right steer, Space handbrake, "
            "C camera, Esc pause. Pad: triggers gas and brake, left stick steers, A handbrake, "
            "Y camera, B or Start pause. The mouse: hold the on-screen buttons.")


def canvas():
    dashboard = ui("Dashboard", size=(1280, 720), children=[
        text("TotalCash", "0", (-140, -40), (200, 50), 30, [1, 0.85, 0.2, 1], TOP_RIGHT),
        text("MusicText", "", (0, -40), (300, 40), 22, anchor=TOP),
        button("MusicPrev", "<", (-190, -40), (50, 40), calls=[call("ChangeMusic", 0)], anchor=TOP),
        button("MusicNext", ">", (190, -40), (50, 40), calls=[call("ChangeMusic", 1)], anchor=TOP),
        ui("MusicPrevHighlight", (-190, -75), (50, 6), TOP, [{"type": "Image", "color": [1, 1, 1, 1]}], active=False),
        ui("MusicNextHighlight", (190, -75), (50, 6), TOP, [{"type": "Image", "color": [1, 1, 1, 1]}], active=False),
    ])
    controls = ui("Controls", size=(1280, 720), comps=[{"type": "MobileControls"}], children=[
        button("Pause", "II", (60, -50), (70, 70), calls=[call("pause")], anchor=TOP_LEFT),
        button("Reset", "RESET", (170, -50), (120, 60), calls=[call("ResetPlayer")], anchor=TOP_LEFT),
        # The drag buttons: the brake slows the car hard when it runs straight.
        button("Brake", "BRAKE", (-260, 80), (120, 90), calls=[call("_drag", True)], anchor=BOTTOM_RIGHT),
        button("Gas", "GAS", (-110, 80), (120, 90), calls=[call("_drag", False)], anchor=BOTTOM_RIGHT),
        # Held, the handbrake pulls (the input reads the held button); let go, it is off. It binds
        # no drag: the car's slide model carries the speed through a handbrake slide.
        button("Handbrake", "HANDBRAKE", (-430, 80), (180, 90), anchor=BOTTOM_RIGHT),
        # Steering for the mouse (and touch), held like the pedals.
        button("Left", "<", (75, 80), (120, 90), anchor=BOTTOM_LEFT),
        button("Right", ">", (215, 80), (120, 90), anchor=BOTTOM_LEFT),
    ])
    timer = ui("Timer", (0, -50), (260, 60), TOP, active=False, children=[text("Text", "00:00:000", size=(260, 60), font=40)])
    counter = ui("checkpoint", (-150, -50), (220, 50), TOP_RIGHT, active=False,
                 children=[text("Text", "00 / 00", size=(220, 50), font=32)])
    drift_bar = ui("DriftBar", (0, -110), (420, 60), TOP, active=False, children=[
        slider("Slider", (0, 0)), text("Max", "0", (200, 0), (100, 30), 22)])
    dest_bar = ui("DestructionBar", (0, -110), (420, 60), TOP, active=False, children=[
        slider("Slider", (0, 0)), text("Current", "0", (-200, 0), (100, 30), 22), text("Max", "0", (200, 0), (100, 30), 22)])
    complete = panel("CompletePanel", size=(700, 460), children=[
        text("Title", "EVENT COMPLETE", (0, 170), (600, 70), 44, [0.3, 1, 0.4, 1]),
        ui("RewardBox", (0, 60), (300, 90), children=[
            text("Cash", "0", size=(300, 90), font=56, color=[1, 0.85, 0.2, 1]),
            text("Stars", "* * *", (0, -60), (300, 40), 32, [1, 0.85, 0.2, 1], active=False),
        ]),
        button("Next", "NEXT", (-210, -150), calls=[call("NextEvent")]),
        button("Retry", "RETRY", (0, -150), calls=[call("Restart")]),
        button("Leave", "LEAVE", (210, -150), calls=[call("leave")]),
        button("Home", "HOME", (0, -210), (140, 44), calls=[call("home")]),
        button("Watchvideobutton", "2X REWARD", (0, -60), (220, 60), color=(0.2, 0.7, 0.2, 1),
               calls=[call("_2xreward")], active=False),
    ])
    fail = panel("FailPanel", size=(640, 380), children=[
        text("Title", "TIME UP", (0, 130), (500, 70), 44, [1, 0.3, 0.3, 1]),
        button("Retry", "RETRY", (-200, -110), calls=[call("Restart")]),
        button("Leave", "LEAVE", (0, -110), calls=[call("leave")]),
        button("Home", "HOME", (200, -110), calls=[call("home")]),
    ])
    pause = panel("PausePanel", size=(640, 420), children=[
        text("Title", "PAUSED", (0, 150), (400, 70), 44),
        button("Resume", "RESUME", (0, 60), calls=[call("resume")]),
        button("Home", "HOME", (-110, -40), calls=[call("home")]),
        button("Menu", "MENU", (110, -40), calls=[call("RestartScene")]),
        # The keys and the pad, for the desktop.
        text("KeyHelp", KEY_HELP, (0, -145), (600, 110), 18, [0.85, 0.88, 0.95, 1]),
    ])
    watch = panel("WatchVideoPopup", size=(520, 300), children=[
        text("Title", "FREE CASH", (0, 100), (400, 60), 40),
        ui("watchvideoanim", (0, 0), (300, 60), children=[text("Amount", "+500", size=(300, 60), font=40)]),
        button("Watch", "WATCH VIDEO", (0, -90), (240, 60), calls=[call("checkpointreward_video")]),
        button("Close", "X", (230, 120), (50, 50), calls=[call("WatchvideoInfo", False)], color=(0.6, 0.1, 0.1, 1)),
    ])
    kids = [
        dashboard, controls, timer, counter, drift_bar, dest_bar,
        briefing_popup("DriftPopUp", "DRIFT", "StartDrifting", "rewardDr", "DriftInfoloader", "goalDr"),
        briefing_popup("ParkingPopUp", "PARKING", "StartParking", "rewardpk", "ParkingInfoloader", "goalpk"),
        briefing_popup("DestructionPopUp", "DESTRUCTION", "Startdestruction", "rewardDs", "DestructionInfoloader", "goalDs"),
        briefing_popup("CheckpointPopup", "CHECKPOINTS", "StartCheckpoints", "rewardck", "CheckpointsInfoloader", "goalck"),
        complete,
        text("CompleteMessage", "WELL DONE!", (0, 120), (700, 100), 64, [0.3, 1, 0.4, 1], active=False),
        fail,
        text("FailMessage", "FAILED", (0, 240), (600, 80), 54, [1, 0.3, 0.3, 1], active=False),
        pause, watch,
        ui("StartRace", size=(600, 200), active=False, comps=[{"type": "AutoDisable", "delay": 6}],
           children=[text("Text", "GET READY", size=(600, 120), font=72, color=[1, 0.85, 0.2, 1])]),
        ui("Fader", size=(1280, 720), active=False,
           comps=[{"type": "Image", "color": [0, 0, 0, 0.6]}, {"type": "AutoDisable", "delay": 1.75}]),
        text("AirportMessage", "AIRPORT UNLOCKED", (0, -260), (700, 70), 44, active=False),
        text("Offroadmessage", "OFF-ROAD UNLOCKED", (0, -260), (700, 70), 44, active=False),
        # Points up at the briefing's START button from just below it; clicks go through it.
        ui("HandPng", (40, -205), (100, 100), active=False,
           comps=[{"type": "Image", "sprite": "hand", "color": [1, 1, 1, 1], "raycastTarget": False}]),
        panel("loading", size=(1280, 720), color=(0, 0, 0, 1), children=[text("Text", "Loading...", font=40)]),
        panel("StartLoading", size=(1280, 720), color=(0.02, 0.03, 0.05, 1), children=[
            text("Title", "SKIDLINE", (0, 80), (800, 120), 80, [1, 0.85, 0.2, 1]),
            text("StartLoadingText", "Loading...", (0, -120), (700, 60), 30)]),
    ]
    return obj("Canvas", comps=[{"type": "Canvas"}], children=kids)


# --- vehicles ---------------------------------------------------------------------------------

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


# The mixer groups every scene declares: each group's volume follows one exposed parameter,
# which the settings sliders set. The sound manager's sources route to them.
MIXER = {"Music": "MusicVolume", "SFX": "SfxVolume", "btnVol": "BtnVolume"}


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
    if play and hasattr(play, "vehicle_components"):
        comps += play.vehicle_components(index)
    parts = vehicle_look(index)
    for part in parts:
        if part["name"] in {n for n, *_ in CAR_LIGHTS}:
            part["components"].append({"type": "Emissionsetter", "mat": "."})
    return obj(name, tag="Player", comps=comps, children=parts)


# --- the scene ----------------------------------------------------------------------------------

def gameplay_scene():
    sets, entries = level_sets()
    briefing, free, world = zones()
    gm_fields = {
        "type": "GameManager",
        "City": "/Environment/City", "Offroad": "/Environment/Offroad", "Airport": "/Environment/Airport",
        "skydome": "/Skydome", "CompleteEnviornment": "/Environment", "LoadingCutScene": "/Cameras/LoadingCutScene",
        "FreeModedata": "/FreeModedata", "ChallengeModeData": "/ChallengeModeData",
        "_driftlevels": entries["drift"], "_parkinglevels": entries["parking"],
        "_destructionlevels": entries["destruction"], "_checkpointslevels": entries["checkpoint"],
        "PlayerVehicles": [f"PlayerCar{i}" for i in range(len(VEHICLES))],
        "LevelStartCheckpoints": "/ChallengeModeData/LevelStartCheckpoints",
        "Fader": "/Canvas/Fader", "CompletePanel": "/Canvas/CompletePanel", "CompleteMessage": "/Canvas/CompleteMessage",
        "FailPanel": "/Canvas/FailPanel", "FailMessage": "/Canvas/FailMessage", "PausePanel": "/Canvas/PausePanel",
        "loading": "/Canvas/loading", "Dashboard": "/Canvas/Dashboard", "Controls": "/Canvas/Controls",
        "StartRace": "/Canvas/StartRace", "WatchVideoPopup": "/Canvas/WatchVideoPopup",
        "watchvideoanim": "/Canvas/WatchVideoPopup/watchvideoanim",
        "Watchvideobutton": "/Canvas/CompletePanel/Watchvideobutton", "StartLoading": "/Canvas/StartLoading",
        "Timer": "/Canvas/Timer", "checkpoint": "/Canvas/checkpoint", "Offroadmessage": "/Canvas/Offroadmessage",
        "AirportMessage": "/Canvas/AirportMessage", "HandPng": "/Canvas/HandPng",
        "timer": "/Canvas/Timer/Text", "checkpointtxt": "/Canvas/checkpoint/Text",
        "cash": "/Canvas/CompletePanel/RewardBox/Cash", "TotalCash": "/Canvas/Dashboard/TotalCash",
        "StartLoadingText": "/Canvas/StartLoading/StartLoadingText",
        "DriftPopUp": "/Canvas/DriftPopUp", "driftslider": "/Canvas/DriftBar/Slider",
        "rewardDr": "/Canvas/DriftPopUp/rewardDr", "drimxval": "/Canvas/DriftBar/Max",
        "musicText": "/Canvas/Dashboard/MusicText",
        "ParkingPopUp": "/Canvas/ParkingPopUp", "rewardpk": "/Canvas/ParkingPopUp/rewardpk",
        "DestructionPopUp": "/Canvas/DestructionPopUp", "rewardDs": "/Canvas/DestructionPopUp/rewardDs",
        "mxvalue": "/Canvas/DestructionBar/Max", "currentval": "/Canvas/DestructionBar/Current",
        "Destructionslider": "/Canvas/DestructionBar/Slider",
        "CheckpointPopup": "/Canvas/CheckpointPopup", "rewardck": "/Canvas/CheckpointPopup/rewardck",
        "goalDr": "/Canvas/DriftPopUp/goalDr", "goalpk": "/Canvas/ParkingPopUp/goalpk",
        "goalDs": "/Canvas/DestructionPopUp/goalDs", "goalck": "/Canvas/CheckpointPopup/goalck",
        "PlayerSpawnPos": "/PlayerSpawnPos", "ResetPosition": "/ResetPosition",
        "CarCamera": "/Cameras/CarCamera",
        "cutscenecam1": "/Cameras/cutscenecam1", "cutscenecam2": "/Cameras/cutscenecam2",
        "cutscenecam3": "/Cameras/cutscenecam3", "Ocutscenecam1": "/Cameras/Ocutscenecam1",
        "Ocutscenecam2": "/Cameras/Ocutscenecam2", "Ocutscenecam3": "/Cameras/Ocutscenecam3",
        "musicHighlighters": ["/Canvas/Dashboard/MusicPrevHighlight", "/Canvas/Dashboard/MusicNextHighlight"],
    }
    scene = {
        "name": "Gameplay",
        "render": {"ambient": "#727c8c", "fog": True, "fogColor": [0.72, 0.8, 0.88, 1], "fogStart": 200,
                   "fogEnd": 900, "sky": "#86b7e6"},
        "mixer": MIXER,
        "objects": [
            obj("AppAnalyticsHandler", comps=[{"type": "AppAnalyticsHandler"}]),
            obj("VehicleSceneManager", comps=[{"type": "VehicleSceneManager"}]),
            obj("Sun", (0, 100, 0), (50, 30, 0), comps=[{"type": "Light", "intensity": 1.0}]),
            # The day-night cycle: a whole day in 20 minutes of play, from mid-morning, so a session
            # sees the night fall. What follows it (the lamps) binds to its OnDay and OnNight.
            obj("Skydome", comps=[{"type": "DayNightCycle", "sun": "/Sun", "dayLength": 1200, "timeOfDay": 9.5}]),
            obj("Environment", children=[ground_and_highway(), city(), offroad(), airport()]),
            obj("World", children=world),
            obj("FreeModedata", children=free),
            obj("ChallengeModeData", children=[obj("LevelStartCheckpoints", children=briefing),
                                               obj("Courses", children=sets)]),
            obj("PlayerSpawnPos", SPAWN),
            obj("ResetPosition", SPAWN),
            obj("Cameras", children=cameras()),
            canvas(),
            # Last, so every object it names exists when it is created.
            obj("GameManager", SPAWN, (0, 0, 0), comps=[gm_fields]),
        ],
    }
    if play and hasattr(play, "extend"):
        play.extend(scene, Api(scene))
    import make_ads_content  # the ad placements, kept beside the controller's template
    make_ads_content.place_gameplay_ads(scene)
    return scene


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write(os.path.join(ROOT, "assets", "scenes", "2.json"), gameplay_scene())
    for i in range(len(VEHICLES)):
        write(os.path.join(ROOT, "assets", "templates", f"PlayerCar{i}.json"), vehicle_template(i))


if __name__ == "__main__":
    main()
