"""What stands beside the roads: the street lamps and the highway masts that light up at night,
the airport's windsock and the billboard by the first street, and the props of the city's
pavements and blocks (props(), the hook the city group is built with)."""
from .base import glow, mesh, obj


def props():
    """Objects added to the city group after its streets, blocks and roundabout: the pavements'
    and blocks' own props (kerbs, trees, parked cars) belong here. None yet."""
    return []


def street_lamp(name, x, z, yaw, height=7.0, extra=None, solid=True):
    """A pole and a lamp head reaching over the road, which lights up at night. Two meshes, so
    that a street of them costs little to draw. A solid pole stops a car (the masts that
    Scalaeable grows and shrinks stand clear of the highway, so they need none)."""
    pole = [mesh("Cylinder", [0.28, height, 0.28], "#50555c")]
    if solid:
        pole.append({"type": "CapsuleCollider", "radius": 0.2, "height": height})
    return obj(name, (x, 0, z), (0, yaw, 0), comps=extra, children=[
        obj("Pole", (0, height / 2, 0), comps=pole),
        glow(obj("Bulb", (0, height - 0.1, 1.2), comps=[mesh("Box", [0.45, 0.2, 2.6], "#fff1c4")], children=[
            # A warm pool of light on the road below (the beam leans out over it), as bright as the
            # bulb glows.
            obj("Pool", (0, -0.2, 1.0), (118, 0, 0), comps=[
                {"type": "Light", "kind": "Spot", "color": [1.0, 0.84, 0.6, 1], "intensity": 3.5, "range": height * 2.8,
                 "spotAngle": 125}]),
        ])),
    ])


# Lamps beside the city streets (x, z, yaw: the head reaches towards +z turned by yaw).
CITY_LAMPS = [(-9, -175, 90), (9, -125, -90), (-9, -75, 90), (9, -25, -90), (-9, 75, 90), (9, 125, -90),
              (-125, 9, 180), (-75, -9, 0), (75, 9, 180), (125, -9, 0)]
# Highway masts east of the city: the further out, the taller (Scalaeable against the pivot).
HIGHWAY_MASTS = [240 + 60 * k for k in range(6)]
MAST_PIVOT_X = 230


def lamps():
    city = [street_lamp(f"Lamp{i}", x, z, yaw) for i, (x, z, yaw) in enumerate(CITY_LAMPS)]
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


