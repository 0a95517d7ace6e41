"""The building blocks every scene and template is made of: objects, meshes, colliders, trigger
zones, interface rectangles and texts, bound calls, the colours of the interface, and writing a
file. Nothing here knows a scene; the family modules call these."""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# --- ids ----------------------------------------------------------------------------------------

GM = "/GameManager"

# The mixer groups every scene declares: each group's volume follows one exposed parameter,
# which the settings sliders set. The sound manager's sources route to them.
MIXER = {"Music": "MusicVolume", "SFX": "SfxVolume", "btnVol": "BtnVolume"}

# --- the palette --------------------------------------------------------------------------------

# The look of every menu screen: dark slate panels, one orange accent for the main action, green
# for gains, red for "take away", white and light grey text.
SLATE = [0.106, 0.133, 0.188, 0.92]
SLATE_LIGHT = [0.16, 0.2, 0.27, 0.95]
ORANGE = [0.953, 0.604, 0.118, 1]
GREEN = [0.235, 0.702, 0.443, 1]
RED = [0.851, 0.325, 0.31, 1]
GREY = [0.55, 0.6, 0.68, 1]
WHITE = [1, 1, 1, 1]
LIGHT = [0.85, 0.88, 0.92, 1]
TITLE, HEADING, BODY, SMALL = 48, 32, 24, 18

# --- objects ------------------------------------------------------------------------------------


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


def zone(name, pos, size, tag, color, yaw=0.0, active=True, children=None):
    return obj(name, pos, (0, yaw, 0), tag=tag, active=active,
               comps=[mesh("Box", size, color, transparent=True),
                      {"type": "BoxCollider", "isTrigger": True, "size": size}], children=children)


def glow(o):
    """The object's own material fades in at night."""
    o.setdefault("components", []).append({"type": "Emissionsetter", "mat": "."})
    return o


def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))


# --- interface ----------------------------------------------------------------------------------

TOP_LEFT, TOP, TOP_RIGHT = (0, 1), (0.5, 1), (1, 1)
BOTTOM_LEFT, BOTTOM_RIGHT = (0, 0), (1, 0)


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


def call(target, component, method, arg=None):
    """A bound call: `method` of `component` on the object at `target`, with an argument."""
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def gm_call(method, arg=None):
    """A call to the gameplay controller."""
    return call(GM, "GameManager", method, arg)


def child(node, path):
    """The object at a path of names below `node` ("CompletePanel/Next")."""
    for name in path.split("/"):
        node = next(c for c in node.get("children", []) if c["name"] == name)
    return node


# --- files --------------------------------------------------------------------------------------


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def asset(*parts):
    return os.path.join(ROOT, "assets", *parts)
