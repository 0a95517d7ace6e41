"""The gameplay scene's interface: the dashboard and the on-screen controls, the timers and
counters, the event briefings and the complete, fail and pause panels with their ads, the drift
and jump figures, the minimap and the rev counter."""
from . import ads
from .base import BOTTOM_LEFT, BOTTOM_RIGHT, TOP, TOP_LEFT, TOP_RIGHT, gm_call, obj, text, ui


def panel(name, pos=(0, 0), size=(600, 400), color=(0.05, 0.08, 0.12, 0.85), children=None, active=False,
          anchor=(0.5, 0.5), extra=None):
    return ui(name, pos, size, anchor, [{"type": "Image", "color": list(color)}] + (extra or []), children, active)


def button(name, label, pos, size=(180, 60), calls=(), color=(0.95, 0.6, 0.1, 1), anchor=(0.5, 0.5), active=True,
           extra=None):
    return ui(name, pos, size, anchor,
              [{"type": "Image", "color": list(color)}, {"type": "Button", "onClick": list(calls)}] + (extra or []),
              [text("Label", label, size=size, font=24)], active)


def video_button(name, label, pos, size, reward, color=(0.95, 0.6, 0.1, 1), active=True):
    """A button that plays a rewarded video; `reward` of the gameplay controller pays after it."""
    return button(name, label, pos, size, color=color, active=active, extra=[ads.watch_video([gm_call(reward)])])


def slider(name, pos, size=(360, 24)):
    return ui(name, pos, size, comps=[{"type": "Image", "color": [0.2, 0.2, 0.2, 0.8]},
                                      {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0,
                                       "interactable": False}])


# A button that the confirm key (Enter, the pad's X) presses too, while it is shown and unlocked.
CONFIRM = [{"type": "ConfirmKey"}]


def briefing_popup(name, title, start_method, reward_name, close_method, goal_name):
    # The goal (what to do, the time allowed) under the title, then the reward, the line that
    # says how to begin, START (Enter presses it too) and X to drive on without the event.
    return panel(name, size=(560, 360), children=[
        text("Title", title, (0, 135), (500, 60), 38),
        text(goal_name, "", (0, 60), (520, 100), 22, [0.9, 0.93, 1, 1]),
        text("RewardLabel", "Reward", (-80, -15), (200, 50), 28),
        text(reward_name, "0", (90, -15), (200, 50), 34, [1, 0.85, 0.2, 1]),
        text("Hint", "Press Enter or click START to begin; X to drive on.", (0, -55), (520, 30), 18,
             [0.8, 0.84, 0.92, 1]),
        button("Start", "START", (0, -110), calls=[gm_call(start_method)], extra=CONFIRM),
        button("Close", "X", (250, 135), (50, 50), calls=[gm_call(close_method, False)], color=(0.6, 0.1, 0.1, 1)),
    ])


KEY_HELP = ("Keys: W / Up gas, S / Down brake and reverse, A D / Left Right steer, Space handbrake, "
            "C camera, Esc pause, Enter start / OK. Pad: triggers gas and brake, left stick steers, "
            "A handbrake, Y camera, B or Start pause, X start / OK. The mouse: hold the on-screen buttons.")


def canvas(environment):
    dashboard = ui("Dashboard", size=(1280, 720), children=[
        text("TotalCash", "0", (-140, -40), (200, 50), 30, [1, 0.85, 0.2, 1], TOP_RIGHT),
        text("MusicText", "", (0, -40), (300, 40), 22, anchor=TOP),
        button("MusicPrev", "<", (-190, -40), (50, 40), calls=[gm_call("ChangeMusic", 0)], anchor=TOP),
        button("MusicNext", ">", (190, -40), (50, 40), calls=[gm_call("ChangeMusic", 1)], anchor=TOP),
        ui("MusicPrevHighlight", (-190, -75), (50, 6), TOP, [{"type": "Image", "color": [1, 1, 1, 1]}], active=False),
        ui("MusicNextHighlight", (190, -75), (50, 6), TOP, [{"type": "Image", "color": [1, 1, 1, 1]}], active=False),
    ])
    controls = ui("Controls", size=(1280, 720), comps=[{"type": "MobileControls"}], children=[
        button("Pause", "II", (60, -50), (70, 70), calls=[gm_call("pause")], anchor=TOP_LEFT),
        button("Reset", "RESET", (170, -50), (120, 60), calls=[gm_call("ResetPlayer")], anchor=TOP_LEFT),
        # The drag buttons: the brake slows the car hard when it runs straight.
        button("Brake", "BRAKE", (-260, 80), (120, 90), calls=[gm_call("_drag", True)], anchor=BOTTOM_RIGHT),
        button("Gas", "GAS", (-110, 80), (120, 90), calls=[gm_call("_drag", False)], anchor=BOTTOM_RIGHT),
        # Held, the handbrake pulls (the input reads the held button); let go, it is off. It binds
        # no drag: the car's slide model carries the speed through a handbrake slide.
        button("Handbrake", "HANDBRAKE", (-430, 80), (180, 90), anchor=BOTTOM_RIGHT),
        # Steering for the mouse (and touch), held like the pedals.
        button("Left", "<", (75, 80), (120, 90), anchor=BOTTOM_LEFT),
        button("Right", ">", (215, 80), (120, 90), anchor=BOTTOM_LEFT),
        camera_button(),
        rev_counter(),
    ])
    timer = ui("Timer", (0, -50), (260, 60), TOP, active=False, children=[text("Text", "00:00:000", size=(260, 60), font=40)])
    counter = ui("checkpoint", (-150, -50), (220, 50), TOP_RIGHT, active=False,
                 children=[text("Text", "00 / 00", size=(220, 50), font=32)])
    drift_bar = ui("DriftBar", (0, -110), (420, 60), TOP, active=False, children=[
        slider("Slider", (0, 0)), text("Max", "0", (200, 0), (100, 30), 22)])
    dest_bar = ui("DestructionBar", (0, -110), (420, 60), TOP, active=False, children=[
        slider("Slider", (0, 0)), text("Current", "0", (-200, 0), (100, 30), 22), text("Max", "0", (200, 0), (100, 30), 22)])
    complete = panel("CompletePanel", size=(700, 460), extra=[
        # 2X REWARD is locked with the others, so its video never meets the panel's interstitial.
        ads.panel_ads([f"/Canvas/CompletePanel/{b}" for b in ("Next", "Retry", "Leave", "Home", "Watchvideobutton")])], children=[
        text("Title", "EVENT COMPLETE", (0, 170), (600, 70), 44, [0.3, 1, 0.4, 1]),
        ui("RewardBox", (0, 60), (300, 90), children=[
            text("Cash", "0", size=(300, 90), font=56, color=[1, 0.85, 0.2, 1]),
            text("Stars", "* * *", (0, -60), (300, 40), 32, [1, 0.85, 0.2, 1], active=False),
        ]),
        button("Next", "NEXT", (-210, -150), calls=[gm_call("NextEvent")], extra=CONFIRM),
        button("Retry", "RETRY", (0, -150), calls=[gm_call("Restart")]),
        button("Leave", "LEAVE", (210, -150), calls=[gm_call("leave")]),
        button("Home", "HOME", (0, -200), (140, 44), calls=[gm_call("home")]),
        video_button("Watchvideobutton", "2X REWARD", (0, -60), (220, 60), "_2xreward", color=(0.2, 0.7, 0.2, 1),
                     active=False),
    ])
    fail = panel("FailPanel", size=(640, 380), extra=[
        ads.panel_ads([f"/Canvas/FailPanel/{b}" for b in ("Retry", "Leave", "Home")])], children=[
        text("Title", "TIME UP", (0, 130), (500, 70), 44, [1, 0.3, 0.3, 1]),
        button("Retry", "RETRY", (-200, -110), calls=[gm_call("Restart")], extra=CONFIRM),
        button("Leave", "LEAVE", (0, -110), calls=[gm_call("leave")]),
        button("Home", "HOME", (200, -110), calls=[gm_call("home")]),
    ])
    pause = panel("PausePanel", size=(640, 420), children=[
        text("Title", "PAUSED", (0, 150), (400, 70), 44),
        button("Resume", "RESUME", (0, 60), calls=[gm_call("resume")]),
        button("Home", "HOME", (-110, -40), calls=[gm_call("home")]),
        button("Menu", "MENU", (110, -40), calls=[gm_call("RestartScene")]),
        # The keys and the pad, for the desktop.
        text("KeyHelp", KEY_HELP, (0, -145), (600, 110), 18, [0.85, 0.88, 0.95, 1]),
        # Not the pause panel's own ads (a player opens it often): a cross-promotion slot.
        ads.cp_slot(),
    ])
    watch = panel("WatchVideoPopup", size=(520, 300), children=[
        text("Title", "FREE CASH", (0, 100), (400, 60), 40),
        ui("watchvideoanim", (0, 0), (300, 60), comps=ads.free_cash_pulse("/Canvas/WatchVideoPopup/Watch"),
           children=[text("Amount", "+500", size=(300, 60), font=40)]),
        video_button("Watch", "WATCH VIDEO", (0, -90), (240, 60), "checkpointreward_video"),
        button("Close", "X", (230, 120), (50, 50), calls=[gm_call("WatchvideoInfo", False)], color=(0.6, 0.1, 0.1, 1)),
    ])
    kids = [
        dashboard, controls, timer, counter, drift_bar, dest_bar,
        # Before the panels, so that the panels draw over the figures.
        drift_hud(), minimap(environment),
        briefing_popup("DriftPopUp", "DRIFT", "StartDrifting", "rewardDr", "DriftInfoloader", "goalDr"),
        briefing_popup("ParkingPopUp", "PARKING", "StartParking", "rewardpk", "ParkingInfoloader", "goalpk"),
        briefing_popup("DestructionPopUp", "DESTRUCTION", "Startdestruction", "rewardDs", "DestructionInfoloader", "goalDs"),
        briefing_popup("CheckpointPopup", "CHECKPOINTS", "StartCheckpoints", "rewardck", "CheckpointsInfoloader", "goalck"),
        complete,
        text("CompleteMessage", "WELL DONE!", (0, 120), (700, 100), 64, [0.3, 1, 0.4, 1], active=False),
        fail,
        text("FailMessage", "FAILED", (0, 30), (600, 80), 54, [1, 0.3, 0.3, 1], active=False),
        pause, watch,
        ui("StartRace", size=(600, 200), active=False, comps=[{"type": "AutoDisable", "delay": 6}],
           children=[text("Text", "GET READY", size=(600, 120), font=72, color=[1, 0.85, 0.2, 1])]),
        ui("Fader", size=(1280, 720), active=False,
           comps=[{"type": "Image", "color": [0, 0, 0, 0.6]}, {"type": "AutoDisable", "delay": 1.75}]),
        text("AirportMessage", "AIRPORT UNLOCKED", (0, -260), (700, 70), 44, active=False),
        text("Offroadmessage", "OFF-ROAD UNLOCKED", (0, -260), (700, 70), 44, active=False),
        # Points up at the briefing's START button from just below it; clicks go through it.
        ui("HandPng", (40, -190), (100, 100), active=False,
           comps=[{"type": "Image", "sprite": "hand", "color": [1, 1, 1, 1], "raycastTarget": False}]),
        panel("loading", size=(1280, 720), color=(0, 0, 0, 1), children=[text("Text", "Loading...", font=40)]),
        panel("StartLoading", size=(1280, 720), color=(0.02, 0.03, 0.05, 1), children=[
            text("Title", "SKIDLINE", (0, 80), (800, 120), 80, [1, 0.85, 0.2, 1]),
            text("StartLoadingText", "Loading...", (0, -120), (700, 60), 30)]),
    ]
    return obj("Canvas", comps=[{"type": "Canvas"}], children=kids)


def drift_hud():
    top_left, top_right = (0, 1), (1, 1)
    pop = {"type": "ScaleTween", "endValue": 1.3, "duration": 0.2, "loops": 2, "loopType": "Yoyo", "relative": True}
    bonus = lambda name, pos: ui(name, pos, (420, 44), top_left, [  # noqa: E731
        {"type": "Text", "text": "", "fontSize": 28, "color": [1, 0.85, 0.2, 1]}, dict(pop)])
    return ui("DriftHUD", size=(1280, 720), comps=[{
        "type": "UIHandler", "isDrift": True, "isJump": True, "DriftSlider": "/Canvas/DriftBar/Slider",
        "driftStatus": "./driftStatus", "totalDriftPoints": "./totalDriftPoints",
        "currentDriftPoints": "./currentDriftPoints", "driftMultiplier": "./driftMultiplier",
        "DriftQuality": "./DriftQuality", "JumpStatus": "./JumpStatus", "totalJumpPoints": "./totalJumpPoints",
        "currentjumpPoints": "./currentjumpPoints", "jumpMultiplier": "./jumpMultiplier",
        "JumpQuality": "./JumpQuality"}], children=[
        text("driftStatus", "", (230, -150), (300, 50), 36, [1, 1, 1, 1], top_left),
        text("currentDriftPoints", "", (230, -195), (300, 40), 30, [1, 1, 1, 1], top_left),
        text("driftMultiplier", "", (420, -195), (120, 40), 30, [1, 0.6, 0.2, 1], top_left),
        bonus("totalDriftPoints", (250, -240)),
        text("DriftQuality", "", (0, 170), (600, 60), 44, [0.3, 1, 0.4, 1]),
        text("JumpStatus", "", (-230, -150), (300, 50), 36, [1, 1, 1, 1], top_right),
        text("currentjumpPoints", "", (-230, -195), (300, 40), 30, [1, 1, 1, 1], top_right),
        text("jumpMultiplier", "", (-420, -195), (120, 40), 30, [1, 0.6, 0.2, 1], top_right),
        ui("totalJumpPoints", (-250, -240), (420, 44), top_right,
           [{"type": "Text", "text": "", "fontSize": 28, "color": [1, 0.85, 0.2, 1]}, dict(pop)]),
        text("JumpQuality", "", (0, 120), (600, 60), 44, [0.3, 1, 0.4, 1]),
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


def minimap(env):
    """The HUD's map, bottom left: the ground, the roads drawn from the scene's road meshes, a
    mark per briefing zone, the next objective and the car."""
    sx, sz = MAP_PIXELS[0] / MAP_WORLD[0], MAP_PIXELS[1] / MAP_WORLD[1]
    roads = []
    for i, (x, z, w, d) in enumerate(_roads(env)):
        px, pz = (x - MAP_CENTRE[0]) * sx, (z - MAP_CENTRE[1]) * sz
        pw, pd = max(w * sx, 1.5), max(d * sz, 1.5)
        # Only what lies on the map; a road reaching past its edge is cut to it.
        left, right = max(px - pw / 2, -MAP_PIXELS[0] / 2), min(px + pw / 2, MAP_PIXELS[0] / 2)
        bottom, top = max(pz - pd / 2, -MAP_PIXELS[1] / 2), min(pz + pd / 2, MAP_PIXELS[1] / 2)
        if right <= left or top <= bottom:
            continue
        roads.append(ui(f"Road{i}", ((left + right) / 2, (bottom + top) / 2), (right - left, top - bottom),
                            comps=[{"type": "Image", "color": [0.55, 0.57, 0.62, 1]}]))
    zones, marks = [], []
    for tag in ZONE_MARK_COLOURS:
        zones.append(f"/ChallengeModeData/LevelStartCheckpoints/Briefing_{tag}")
        marks.append(f"./Zones/Zone_{tag}")
    zone_marks = [ui(f"Zone_{tag}", size=(14, 14), comps=[{"type": "Image", "sprite": "disc", "color": col, "raycastTarget": False}])
                  for tag, col in ZONE_MARK_COLOURS.items()]
    return ui("MiniMap", (MAP_PIXELS[0] / 2 + 20, MAP_PIXELS[1] / 2 + 150), MAP_PIXELS, (0, 0), comps=[
        {"type": "Image", "color": [0.12, 0.16, 0.12, 0.78], "raycastTarget": False},
        {"type": "MiniMap", "worldCentre": list(MAP_CENTRE), "worldSize": list(MAP_WORLD),
         "carMark": "./Car", "targetMark": "./Target", "zones": zones, "zoneMarks": marks,
         "coveredBy": ["/Canvas/CompletePanel", "/Canvas/FailPanel", "/Canvas/PausePanel"]}], children=[
        ui("Roads", size=MAP_PIXELS, children=roads),
        ui("Zones", size=MAP_PIXELS, children=zone_marks),
        ui("Target", size=(18, 18), active=False, comps=[{"type": "Image", "sprite": "star", "color": [1, 0.9, 0.2, 1], "raycastTarget": False}]),
        ui("Car", size=(16, 16), comps=[{"type": "Image", "sprite": "pointer", "color": [1, 1, 1, 1], "raycastTarget": False}]),
        minimap_legend(),
    ])


ZONE_NAMES = {"Drift": "Drift", "park": "Parking", "dest": "Destruction", "chkpoint": "Checkpoints"}


def minimap_legend():
    """Two rows along the map's top edge, just above it: each zone colour with its event's name."""
    width, row = MAP_PIXELS[0] / 2, 18
    items = []
    for i, (tag, colour) in enumerate(ZONE_MARK_COLOURS.items()):
        x, y = -width / 2 + width * (i % 2), row / 2 - row * (i // 2)
        items.append(ui(f"Key_{tag}", (x, y), (width, row), children=[
            ui("Dot", (-width / 2 + 12, 0), (10, 10), comps=[{"type": "Image", "sprite": "disc", "color": colour, "raycastTarget": False}]),
            ui("Name", (12, 0), (width - 30, row), comps=[{"type": "Text", "text": ZONE_NAMES[tag], "fontSize": 13,
                                                           "color": [0.92, 0.94, 0.97, 1], "alignment": "MiddleLeft"}]),
        ]))
    return ui("Legend", (0, MAP_PIXELS[1] / 2 + row + 2), (MAP_PIXELS[0], 2 * row + 4),
              comps=[{"type": "Image", "color": [0.05, 0.08, 0.12, 0.7], "raycastTarget": False}], children=items)


def camera_button():
    return ui("CameraView", (280, -50), (70, 70), TOP_LEFT, [
        {"type": "Image", "color": [0.16, 0.2, 0.27, 0.95]},
        {"type": "Button", "onClick": [{"target": "/Cameras/OrbitCam", "component": "OrbitViewSwitch",
                                        "method": "SwitchView"}]}],
        [ui("Icon", size=(40, 40), comps=[{"type": "Image", "sprite": "camera", "color": [1, 1, 1, 1],
                                           "raycastTarget": False}])])


# The dial's long ticks: one per thousand revs up to the cars' 7000 rpm, over 240 degrees from
# 120 degrees left of straight up.
REV_STEPS = 7


def rev_numbers():
    """The dial's figures, inside its long ticks, and what they count."""
    import math
    marks = []
    for k in range(REV_STEPS + 1):
        angle = math.radians(120 - k * 240 / REV_STEPS)
        x, y = -math.sin(angle) * 52, math.cos(angle) * 52
        colour = [1, 0.45, 0.4, 1] if k == REV_STEPS else [0.92, 0.94, 0.97, 1]
        marks.append(text(f"Rev{k}", str(k), (round(x, 1), round(y, 1)), (20, 18), 14, colour))
    marks.append(text("RevUnit", "x1000 rpm", (0, 28), (90, 16), 11, [0.75, 0.8, 0.88, 1]))
    return marks


def rev_counter():
    """The rev counter above the pedals: the vehicle package's dashboard turns its own needle
    (hidden) and writes the speed; CustomRpm copies that needle into the dial's, which rests at
    120 degrees and sweeps clockwise to -120."""
    plain = lambda colour: {"type": "Image", "color": colour, "raycastTarget": False}  # noqa: E731
    return ui("RevCounter", (-190, 255), (190, 190), BOTTOM_RIGHT, [
        {"type": "Image", "sprite": "disc", "color": [0.106, 0.133, 0.188, 0.85], "raycastTarget": False},
        {"type": "CustomRpm", "RpmNeedle": "./Needle", "minR": 120, "dashboard": "./DashboardInputs"}], [
        ui("Dial", size=(180, 180), comps=[dict(plain([1, 1, 1, 0.9]), sprite="gauge")]),
        *rev_numbers(),
        text("Speed", "0", (0, -40), (140, 44), 36, [1, 1, 1, 1]),
        text("Unit", "km/h", (0, -70), (100, 24), 16, [0.85, 0.88, 0.92, 1]),
        obj("Needle", comps=[{"type": "RectTransform", "pivot": [0.5, 0.1], "sizeDelta": [7, 78]},
                             plain([0.953, 0.604, 0.118, 1])]),
        ui("Hub", size=(16, 16), comps=[dict(plain([0.953, 0.604, 0.118, 1]), sprite="disc")]),
        obj("DashboardInputs", comps=[{"type": "CarDashboard", "RPMNeedle": "./RPMNeedle",
                                       "maxNeedleAngle": 180, "speedText": "../Speed"}],
            children=[obj("RPMNeedle")]),
    ])
