"""The gameplay scene (assets/scenes/2.json): the map, the events' zones and courses, the
driving-play objects, the street furniture, the cameras, the interface and the gameplay
controller that binds them."""
from . import ads, city, courses, hud, play
from .base import MIXER, asset, obj, write
from .vehicles import VEHICLES
from .world import CITY_ROADS, SPAWN, environment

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
    return cams + [obj("CutsceneMarkers", children=markers), orbit_camera()]


def orbit_camera():
    """Beside the chase camera: an orbit view round the car, shown with the camera button. Its
    object is active from the start (so it finds the car as soon as one spawns); the switch turns
    its Camera on and off. Depth 2: over the chase camera (1), under the cutscenes (5)."""
    return obj("OrbitCam", (SPAWN[0], 4, SPAWN[2] - 10), (20, 0, 0), comps=[
        {"type": "Camera", "fieldOfView": 60, "depth": 2, "enabled": False},
        {"type": "CameraMove", "distance": 9, "minDistance": 4, "maxDistance": 18, "cameraSpeed": 5,
         "xSpeed": 50, "ySpeed": 30, "pinchSpeed": 0.5, "yMinLimit": 5, "yMaxLimit": 70, "newXValue": 0,
         "yOffset": 1.2},
        {"type": "OrbitViewSwitch", "orbitCamera": "."},
    ])


def gameplay_scene():
    sets, entries = courses.level_sets()
    briefing, free, zones = courses.zones()
    env = environment()
    # The sky tells the faders whether it is day; any fader sets the flag they share.
    day_flag = {"target": "/World/StreetLamps/Lamp0/Bulb", "component": "Emissionsetter", "method": "ShiftToDayMode"}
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
            obj("Skydome", comps=[{"type": "DayNightCycle", "sun": "/Sun", "dayLength": 1200, "timeOfDay": 9.5,
                                   "OnDay": [dict(day_flag, arg=True)], "OnNight": [dict(day_flag, arg=False)]}]),
            env,
            obj("World", children=zones + play.world_objects() + city.lamps(CITY_ROADS) + city.windsock_and_billboard()),
            obj("FreeModedata", children=free),
            obj("ChallengeModeData", children=[obj("LevelStartCheckpoints", children=briefing),
                                               obj("Courses", children=sets)]),
            obj("PlayerSpawnPos", SPAWN),
            obj("ResetPosition", SPAWN),
            obj("Cameras", children=cameras()),
            hud.canvas(env),
            ads.ad_pop_enabler(),
            # Last, so every object it names exists when it is created.
            obj("GameManager", SPAWN, (0, 0, 0), comps=[gm_fields]),
        ],
    }
    return scene


def write_scene():
    write(asset("scenes", "2.json"), gameplay_scene())
