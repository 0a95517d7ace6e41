"""The events' places: the briefing zones where each kind of event starts, the course sets of
every level (checkpoint chains round the city, drift checkpoints on the highway, parking bays,
the destruction arenas), the destructible sets' templates (assets/templates/DestructionSet1..5)
and the free-roam zones (reset, boost, cutscene triggers, the free-cash zone)."""
import math

from .base import asset, mesh, obj, write, yaw_of, zone
from .world import PLAZA

# The briefing zones, each across a street and BRIEFING_DEPTH metres along it (its yaw turns
# that length along the street): a car that brakes from 60 km/h when the briefing shows, even a
# moment late, comes to rest inside. Clear of each other, of the event starts, the parking bays
# and the pickups; the drift zone sits on the city's stretch of the highway, west of the drift
# starts.
BRIEFINGS = {  # tag: (position, yaw)
    "chkpoint": ((100, 1.5, -200), 90),
    "park": ((-100, 1.5, -200), -90),
    "Drift": ((150, 1.5, 0), 90),
    "dest": ((-200, 1.5, 100), 0),
}
BRIEFING_WIDTH = 14
BRIEFING_DEPTH = 40


def run_up(tag, metres, reverse=False):
    """The pose `metres` before briefing zone `tag`'s near end, facing along it (from its far
    end with `reverse`)."""
    (x, _, z), yaw = BRIEFINGS[tag]
    heading = yaw + 180 if reverse else yaw
    back = BRIEFING_DEPTH / 2 + metres
    h = math.radians(heading)
    return (x - back * math.sin(h), 0.6, z - back * math.cos(h)), heading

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
        # Every level starts on the ring's south-west corner, facing east along the ring.
        sets.append(course_set(f"CheckpointLevel{i + 1}", (-200, -200, 90), chain))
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
    for i, (start, dest) in enumerate(DEST_ARENAS):
        # The chain holds one reset point at the start: destruction counts no checkpoints.
        chain = [zone("ResetPoint", (start[0], 1.5, start[1]), [8, 3, 8], "reset", [0.3, 0.5, 1, 0.15], active=False)]
        prefab = dest_prefab(i)
        sets.append(course_set(f"DestructionLevel{i + 1}", start, chain, dest, prefab))
        entries["destruction"].append({"leveldata": f"DestructionLevel{i + 1}",
                                       "Checkpoints": f"/ChallengeModeData/Courses/DestructionLevel{i + 1}"})
    return sets, entries


def zones():
    # Each with the level label of its kind above it.
    briefing = [zone(f"Briefing_{tag}", pos, [BRIEFING_WIDTH, 3, BRIEFING_DEPTH], tag, [1, 0.8, 0.1, 0.3], yaw,
                     children=[level_label(BRIEFING_LABELS[tag])])
                for tag, (pos, yaw) in BRIEFINGS.items()]
    free = [zone("WatchVideoZone", (0, 1.5, 200), [14, 3, 8], "watchvideo", [0.2, 0.6, 1, 0.3], 90)]
    world = [
        zone("AirPortCutscene", (-390, 2, 0), [4, 4, 16], "AirPortCutscene", [0.8, 0.8, 1, 0.1]),
        # Across the off-road track where it leaves the highway, so that the drift events run on
        # the highway never drive into it.
        zone("OffRoadCutscene", (650, 2, 16), [12, 4, 4], "OffRoadCutscene", [0.8, 0.8, 1, 0.1]),
        zone("ResetEast", (330, 1.5, 0), [4, 3, 16], "reset", [0.3, 0.5, 1, 0.1]),
        zone("ResetWest", (-330, 1.5, 0), [4, 3, 16], "reset", [0.3, 0.5, 1, 0.1]),
        zone("ResetCity", (0, 1.5, -200), [14, 3, 4], "reset", [0.3, 0.5, 1, 0.1]),
        zone("Boost", (200, 1, -40), [14, 2, 6], "AddForce", [0.1, 1, 1, 0.35]),
        zone("BoostDouble", (-200, 1, 40), [14, 2, 6], "AddForceDouble", [1, 0.2, 1, 0.35]),
    ]
    return briefing, free, world


# --- destructible sets --------------------------------------------------------------------------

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


# Where each level plays: its start pose (x, z, yaw) and the centre of its set, straight ahead
# of the start, with open ground beyond it. Levels 3 and 5 play in the airport (on the runway,
# facing its long western part) and the off-road area (past the jump ramp, so the way to the set
# is flat).
DEST_ARENAS = [((PLAZA[0] - 60, PLAZA[1], 90), (PLAZA[0], 0, PLAZA[1])),
               ((PLAZA[0], PLAZA[1] - 60, 0), (PLAZA[0], 0, PLAZA[1])),
               ((-600, 200, -90), (-650, 0, 200)),
               ((PLAZA[0] + 60, PLAZA[1], -90), (PLAZA[0], 0, PLAZA[1])),
               ((650, 140, 0), (650, 0, 200))]
# Minus objects stand this much outside the ring of plus objects.
MINUS_OUT = 5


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


def dest_layout(level):
    """(name, x, z, plus) of every object of level `level`'s set, round the set's centre.

    Angles count from the start's heading. The plus objects make an even ring whose first one
    stands straight ahead of the start, on the near side: a newcomer who drives straight on
    scores. The minus objects stand outside the ring, in the gaps between plus objects that lie
    most to the sides, so none is on the line ahead of the start (near or far side), and the
    ring's inside and its round are free to drive."""
    points, plus, minus, radius = DEST_LEVELS[level]
    heading = math.radians(DEST_ARENAS[level][0][2])
    ahead, right = (math.sin(heading), math.cos(heading)), (math.cos(heading), -math.sin(heading))

    def at(angle, r):
        u, v = r * math.cos(angle), r * math.sin(angle)
        return round(u * ahead[0] + v * right[0], 2), round(u * ahead[1] + v * right[1], 2)

    plus_angles = [math.pi + 2 * math.pi * k / plus for k in range(plus)]
    gaps = [a + math.pi / plus for a in plus_angles]
    # The most sideways gaps first; alternate sides as the ring goes round.
    sideways = sorted(range(plus), key=lambda k: (-round(abs(math.sin(gaps[k])), 6), k))[:minus]
    minus_objects = [(f"Minus{j}", *at(gaps[k], radius + MINUS_OUT), False) for j, k in enumerate(sorted(sideways))]
    return minus_objects + [(f"Plus{k}", *at(a, radius), True) for k, a in enumerate(plus_angles)]


def dest_template(level):
    points = DEST_LEVELS[level][0]
    kids = [_destructible(name, [x, 0, z], points, plus) for name, x, z, plus in dest_layout(level)]
    return {"name": dest_prefab(level), "children": kids}


def write_templates():
    for level in range(len(DEST_LEVELS)):
        write(asset("templates", dest_prefab(level) + ".json"), dest_template(level))


BRIEFING_LABELS = {  # briefing tag: flag of lookat
    "chkpoint": "chk", "park": "pk", "Drift": "dif", "dest": "dest",
}


def level_label(flag):
    label = {"type": "lookat", "currentlevel": "./Sign/Text", flag: True, "showKind": True}
    return obj("LevelLabel", (0, 4, 0), comps=[label], children=[
        obj("Sign", comps=[mesh("Box", [7, 1.2, 0.1], "#1d2633")], children=[
            obj("Text", comps=[{"type": "Text", "text": "Level", "fontSize": 40}]),
        ]),
    ])
