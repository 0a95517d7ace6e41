"""The driving-play objects of the gameplay scene's world: cash pickups, the airport gate and the
plaza lamp worked by GeneralScript, the poses for trying things out, the marker over the next
objective."""
from .base import ORANGE, glow, mesh, obj
from .courses import BRIEFINGS, run_up
from .world import CONES, PLAZA

# The plaza lamp's offset from the plaza's centre, both ways (the plaza reaches 40 m).
PLAZA_CORNER = 36

# Metres of full throttle from rest to 60 km/h: the run-ups to the briefing zones.
SIXTY_RUN = 38

# On streets away from the event courses, the briefing zones, the parking bays and the spawn.
CASH_SPOTS = [(100, -170), (100, -130), (-100, 60), (-100, 140), (-100, 170), (-150, -100), (-130, -100),
              (60, 100), (120, 100), (-450, 0), (-520, 0), (-580, 0)]


def cash_pickup(i, x, z):
    return obj(f"Cash{i}", (x, 1.2, z), comps=[
        mesh("Cylinder", [1.2, 0.2, 1.2], "#ffd24a"),
        {"type": "BoxCollider", "isTrigger": True, "size": [2.5, 2.4, 2.5]},
        # The pickup is its own visible part: hidden, it takes no contacts until it is back.
        {"type": "CashCheckpoint", "chk": "."},
    ])


def barrier_and_lamp():
    """The airport gate lifts its arm when the player drives up and lowers it after they leave;
    the plaza lamp switches on while the player is on the plaza."""
    gs = "GeneralScript"
    gate = obj("AirportGate", (-650, 0, 30), children=[
        obj("Post", (-8, 1, 0), comps=[mesh("Box", [0.5, 2, 0.5], "#d0d0d0"),
                                       {"type": "BoxCollider", "size": [0.5, 2, 0.5]}]),
        # The arm has no collider: it only shows whether the way is open.
        obj("Arm", (0, 1.6, 0), comps=[
            mesh("Box", [15, 0.3, 0.3], "#e23b3b"),
            {"type": "ScaleTween", "endValue": 0.02, "duration": 0.6, "ease": "OutQuad"},
        ]),
        obj("Sensor", (0, 1.5, -14), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [14, 3, 10]},
            {"type": gs, "OnTriggerEnterEventWait": 0.3,
             "OnTriggerEnterEvent": [{"target": "../Arm", "component": "ScaleTween", "method": "Play"}],
             "OnTriggerExitEventWait": 3,
             "OnTriggerExitEvent": [{"target": "../Arm", "component": "ScaleTween", "method": "Rewind"}]},
        ]),
    ])
    # In the plaza's north-east corner, clear of the destructible sets in its middle and of the
    # ways to them; its sensor covers the whole plaza.
    corner = (PLAZA[0] + PLAZA_CORNER, 0, PLAZA[1] + PLAZA_CORNER)
    lamp = obj("PlazaLamp", corner, children=[
        obj("Pole", (0, 3, 0), comps=[mesh("Cylinder", [0.3, 6, 0.3], "#555a60"),
                                      {"type": "CapsuleCollider", "radius": 0.2, "height": 6}]),
        # Off: the bulb is shrunk to nothing; the tween grows it to its lit size.
        obj("Bulb", (0, 6.3, 0), scale=[0.01, 0.01, 0.01], comps=[
            mesh("Sphere", [1.2, 1.2, 1.2], "#fff3b0"),
            {"type": "Light", "color": [1, 0.9, 0.6, 1], "intensity": 0.8},
            {"type": "ScaleTween", "endValue": 1, "duration": 0.2},
        ]),
        obj("Sensor", (-PLAZA_CORNER, 1.5, -PLAZA_CORNER), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [70, 3, 70]},
            {"type": gs,
             "OnTriggerEnterEvent": [{"target": "../Bulb", "component": "ScaleTween", "method": "Play"}],
             "OnTriggerExitEventWait": 5,
             "OnTriggerExitEvent": [{"target": "../Bulb", "component": "ScaleTween", "method": "Rewind"}]},
        ]),
    ])
    return [gate, lamp]


def markers():
    """Poses for trying things out and for the scenarios."""
    return obj("Markers", children=[
        # The run-up to the off-road ramp and to its first cones.
        obj("RampRunUp", (650, 0.6, 30), (0, 0, 0)),
        obj("ConeRunUp", (CONES[0][0], 0.6, CONES[0][1] - 20), (0, 0, 0)),
        # The middle street's run-up to the roundabout island, the run-up to the map's east
        # edge, a drop below the ground and a car put down on its roof.
        obj("IslandRunUp", (0, 0.6, -70), (0, 0, 0)),
        obj("EdgeRunUp", (1080, 0.6, -300), (0, 90, 0)),
        obj("BelowGround", (0, -30, -150), (0, 0, 0)),
        obj("OnItsRoof", (40, 2.5, -300), (0, 0, 180))]
        # Run-ups to each briefing zone that reach it at 60 km/h (the destruction zone's from the
        # north, clear of the boost south of it).
        + [obj(f"RunUp_{tag}", pos, (0, yaw, 0)) for tag in BRIEFINGS
           for pos, yaw in [run_up(tag, SIXTY_RUN, reverse=(tag == "dest"))]])


# The guide arrow's place over the car: just over the back of the roof (above the tallest car's
# cabin), a little behind the car's middle, so the chase view sees it over the car itself, below
# the horizon, and the road ahead stays clear; its face leans this far towards that view.
ARROW_HEIGHT = 2.05
ARROW_AHEAD = -1.4
ARROW_TILT = 55


def target_marker():
    """Over the next checkpoint or parking spot: a glowing beam and a diamond that bobs. The
    marker also turns the guide arrow over the car towards it. Over a briefing zone the car has
    come within the length of, it stands down: the zone's sign and the briefing say the rest."""
    return obj("TargetMarker", comps=[{"type": "TargetMarker", "visual": "./Visual", "height": 7,
                                       "zoneHideWithin": 24,
                                       "arrow": "../GuideArrow", "arrowHeight": ARROW_HEIGHT,
                                       "arrowAhead": ARROW_AHEAD, "arrowTilt": ARROW_TILT}], children=[
        obj("Visual", active=False, children=[
            obj("Beam", (0, -3, 0), comps=[mesh("Cylinder", [0.6, 8, 0.6], [1, 0.85, 0.2, 0.35], transparent=True)]),
            glow(obj("Diamond", (0, 2, 0), (45, 0, 45), comps=[mesh("Box", [1.6, 1.6, 1.6], "#ffd23a")])),
        ]),
    ])


def guide_arrow():
    """A flat arrow pointing along its +z, about 1.1 m from end to end: a short shaft and a broad
    head of two bars meeting at the tip, bright orange over a dark edge (a slightly larger dark
    copy just behind its face), so it reads over sky, road and the car alike. The marker poses
    it over the car. It is its own object, not a child of the car, so the car's rolling and
    pitching never turn it."""
    t = 0.08  # thickness
    bars = [  # name, centre (x, z), yaw, width, length
        ("Shaft", (0, -0.28), 0, 0.26, 0.75),
        ("HeadLeft", (-0.2, 0.2), 45, 0.26, 0.72),
        ("HeadRight", (0.2, 0.2), -45, 0.26, 0.72),
    ]
    edge = 0.09  # the dark edge's width round each bar
    parts = []
    for name, (x, z), yaw, w, length in bars:
        parts.append(obj(name + "Edge", (x, -t, z), (0, yaw, 0),
                         comps=[mesh("Box", [w + 2 * edge, t, length + 2 * edge], "#1b2230")]))
        parts.append(glow(obj(name, (x, 0, z), (0, yaw, 0), comps=[mesh("Box", [w, t, length], ORANGE)])))
    return obj("GuideArrow", active=False, children=[obj("Shape", children=parts)])


def world_objects():
    return ([cash_pickup(i, x, z) for i, (x, z) in enumerate(CASH_SPOTS)] + barrier_and_lamp()
            + [markers(), target_marker(), guide_arrow()])
