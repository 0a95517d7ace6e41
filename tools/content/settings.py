"""The menu's settings screen: the volumes and the steering choice, then what a player on a
computer expects: full screen or a window, vsync, the frame counter, the graphics quality, and the
keys and gamepad inputs of every action on a panel of its own (press a slot, then the key; a key
in two places is shown in red; reset to the defaults).

The settings component (AudioManager) is handed the paths of these rows by audio_fields()."""
from .base import BODY, GREY, HEADING, LIGHT, ORANGE, SLATE, SLATE_LIGHT, SMALL, TITLE, WHITE, call, ui

AUDIO = "/AudioManager"
SETTING = "/Canvas/Screens/Setting"

# The actions in the order of the settings component's bindings, with their captions.
ACTIONS = [
    ("Gas", "GAS"), ("Brake", "BRAKE / REVERSE"), ("SteerLeft", "STEER LEFT"), ("SteerRight", "STEER RIGHT"),
    ("Handbrake", "HANDBRAKE"), ("Camera", "CAMERA VIEW"), ("Back", "BACK / PAUSE"), ("Confirm", "START / OK"),
    ("FullScreen", "FULL SCREEN"), ("Screenshot", "SCREENSHOT"),
]
SLOTS = ["Key1", "Key2", "Pad1", "Pad2"]
QUALITIES = ["AUTO", "LOW", "MEDIUM", "HIGH"]  # -1, 0, 1, 2


def audio(method, arg=None):
    return call(AUDIO, "AudioManager", method, arg)


def show_panel(name, hide):
    return [call(f"{SETTING}/{hide}", "SceneObject", "SetActive", False),
            call(f"{SETTING}/{name}", "SceneObject", "SetActive", True)]


def settings_screen(screen, card, label, image, button):
    """The Setting screen, made with the menu's own widgets."""
    rows = [
        label("Title", "SETTINGS", (0, 245), (600, 60), TITLE - 8, WHITE),
        image("MusicIcon", "music", (-380, 180), (40, 40), LIGHT),
        label("MusicLabel", "Music", (-270, 180), (160, 40), BODY, LIGHT, align="MiddleLeft"),
        ui("MusicSlider", (90, 180), (460, 34), comps=[{"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1}]),
        image("SfxIcon", "speaker", (-380, 124), (40, 40), LIGHT),
        label("SfxLabel", "Effects", (-270, 124), (160, 40), BODY, LIGHT, align="MiddleLeft"),
        ui("SfxSlider", (90, 124), (460, 34), comps=[{"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1}]),
        label("ControlsLabel", "Steering", (-340, 60), (180, 40), BODY, LIGHT, align="MiddleLeft"),
        button("Buttons", "BUTTONS", (-80, 60), (190, 50), calls=[audio("SetMobileController", 0)]),
        button("Tilt", "TILT", (120, 60), (190, 50), calls=[audio("SetMobileController", 1)]),
        button("Wheel", "WHEEL", (320, 60), (190, 50), calls=[audio("SetMobileController", 2)]),
        label("ControlsHint", "TILT: the mouse across the window steers.  WHEEL: drag the on-screen wheel.",
              (120, 14), (620, 30), SMALL, GREY),
    ]
    # Full screen, vsync and the frame counter: toggles in the steering buttons' columns, each
    # with its caption and its state (the first text, which the settings component sets).
    rows.append(label("DisplayLabel", "Display", (-340, -48), (180, 40), BODY, LIGHT, align="MiddleLeft"))
    for i, (name, caption, method) in enumerate([("FullScreen", "Full screen", "ToggleFullScreen"),
                                                 ("VSync", "Vsync", "ToggleVSync"),
                                                 ("Fps", "Frame counter", "ToggleFrameCounter")]):
        rows.append(ui(name, (-80 + i * 200, -48), (190, 50),
                       comps=[{"type": "Image", "color": SLATE_LIGHT}, {"type": "Button", "onClick": [audio(method)]}],
                       children=[label("State", "OFF", (60, 0), (60, 40), SMALL, ORANGE, align="MiddleRight"),
                                 label("Caption", caption, (-15, 0), (140, 40), SMALL, WHITE, align="MiddleLeft")]))
    rows.append(label("GraphicsLabel", "Graphics", (-340, -110), (180, 40), BODY, LIGHT, align="MiddleLeft"))
    for i, caption in enumerate(QUALITIES):
        rows.append(button(f"Quality{caption.title()}", caption, (-105 + i * 150, -110), (140, 46), font=SMALL,
                           calls=[audio("SetGraphicsQuality", i - 1)]))
    rows.append(button("Keys", "KEYS AND GAMEPAD", (0, -200), (380, 60), color=ORANGE,
                       calls=show_panel("Keys", "Panel")))

    # The bindings: one row an action, four slots (two keys, two gamepad inputs).
    keys = [
        label("Title", "KEYS AND GAMEPAD", (0, 252), (700, 50), HEADING, WHITE),
        label("KeyHeader", "KEYS", (-55, 214), (300, 30), SMALL, GREY),
        label("PadHeader", "GAMEPAD", (245, 214), (300, 30), SMALL, GREY),
    ]
    # Ten rows between the headers and the hint line.
    for a, (name, caption) in enumerate(ACTIONS):
        y = 178 - a * 38
        keys.append(label(f"{name}Label", caption, (-320, y), (220, 36), SMALL + 2, LIGHT, align="MiddleLeft"))
        for s, slot in enumerate(SLOTS):
            keys.append(button(f"{name}{slot}", "-", (-130 + s * 150, y), (140, 34), font=SMALL,
                               calls=[audio("BindKey", a * len(SLOTS) + s)]))
    keys += [
        label("Hint", "", (0, -212), (840, 30), SMALL, WHITE),
        button("Reset", "RESET TO DEFAULTS", (-150, -255), (280, 50), font=BODY - 4, calls=[audio("ResetKeyBindings")]),
        button("Done", "DONE", (150, -255), (220, 50), color=ORANGE, font=BODY - 4, calls=show_panel("Panel", "Keys")),
    ]
    return screen("Setting", "Setting", [
        card("Panel", (0, -20), (900, 580), rows),
        # Over the same place, shown in the panel's stead.
        ui("Keys", (0, -20), (900, 580), active=False, comps=[{"type": "Image", "sprite": "rounded", "color": SLATE,
                                                                "raycastTarget": True}], children=keys),
    ])


def audio_fields():
    """The settings component's fields for the rows above."""
    panel = f"{SETTING}/Panel"
    return {
        "BindingBtn": [f"{SETTING}/Keys/{name}{slot}" for name, _ in ACTIONS for slot in SLOTS],
        "BindingHint": f"{SETTING}/Keys/Hint",
        "FullScreenBtn": f"{panel}/FullScreen", "VSyncBtn": f"{panel}/VSync", "FpsBtn": f"{panel}/Fps",
        "QualityBtn": [f"{panel}/Quality{q.title()}" for q in QUALITIES],
    }
