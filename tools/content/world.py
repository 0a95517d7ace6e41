"""The map: a city (grid of streets and blocks, a roundabout at its centre, a plaza), a long
highway east to the off-road area (hills and a jump ramp) and west to the airport (runway and
hangars). Ground and roads are always there; the off-road and airport scenery sits in the
`Offroad` and `Airport` groups that the gameplay controller shows and hides."""
from . import city as city_props
from .base import block, glow, mesh, obj, road

CITY_ROADS = [-200, -100, 0, 100, 200]   # streets both ways, 14 m wide
CELLS = [-150, -50, 50, 150]
PLAZA = (150, 150)                         # the cell left open for destruction levels
# On the second north-south street from the west, facing north: straight ahead lie 350 m of free
# road (the middle street runs into the roundabout's island).
SPAWN = (-100.0, 0.6, -150.0)


def city():
    kids = []
    # The streets' own meshes give the map and the HUD's map their roads; what is drawn of them
    # (but for the middle east-west street, under the highway) is the city's stretches between
    # crossings, whose texture paints the crossings' markings.
    for i, x in enumerate(CITY_ROADS):
        for name, pos, size in [(f"StreetNS{i}", (x, 0), (14, 414)), (f"StreetEW{i}", (0, x), (414, 14))]:
            street = road(name, pos, size)
            if not (name.startswith("StreetEW") and x == 0):
                street["components"][0]["enabled"] = False
            kids.append(street)
    # The blocks' buildings, each block in a style of its own; the plaza's cell stays open.
    kids += city_props.blocks(CELLS, PLAZA)
    # Paved stone over the plaza (its flags laid in two tones, a "checker").
    kids.append(obj("Plaza", (PLAZA[0], 0.03, PLAZA[1]), comps=[mesh("Box", [80, 0.04, 80], "#9a958a", texture="checker")]))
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
    # Pavements, lawns, crossings, trees, street furniture and parked cars.
    kids += city_props.props(CITY_ROADS, CELLS, PLAZA)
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
    kids += [cone(i, x, z) for i, (x, z) in enumerate(CONES)]
    return obj("Offroad", children=kids)


# On the off-road track south of the ramp; they show with the off-road area.
CONES = [(644.5, 60), (655.5, 60), (644.5, 85), (655.5, 85), (657, 178)]


def cone(i, x, z):
    return obj(f"Cone{i}", (x, 0.45, z), comps=[
        mesh("Cylinder", [0.5, 0.9, 0.5], "#ff7a1a"),
        # Static: a body of their own would stand before the player's car among the scene's
        # bodies. The car bumps a cone once and it is gone.
        {"type": "BoxCollider", "size": [0.5, 0.9, 0.5]},
        {"type": "ObjectOff", "DestroyAfter": 0},
    ])


def airport():
    kids = [obj("Runway", (-650, 0.03, 200), comps=[mesh("Box", [620, 0.04, 44], "#2a2b2e", texture="runway")])]
    for i in range(12):
        kids.append(obj(f"RunwayMark{i}", (-930 + i * 52, 0.06, 200), comps=[mesh("Box", [20, 0.02, 1.5], "#f2f2f2")]))
    for i, x in enumerate([-820, -720, -620]):
        kids.append(glow(block(f"Hangar{i}", (x, 9, 300), [70, 18, 50], "#9aa3ab", texture="windows")))
    kids.append(glow(block("Tower", (-500, 15, 280), [10, 30, 10], "#c8c8c8", texture="windows")))
    return obj("Airport", children=kids)


def environment():
    return obj("Environment", children=[ground_and_highway(), city(), offroad(), airport()])
