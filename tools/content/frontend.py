"""The start-up scene (assets/scenes/0.json) and the menu scene (assets/scenes/1.json), and the
daily reward's tile template (assets/templates/DailyRewardTile.json).

The start-up scene holds the sound manager (which survives every scene load and plays all music
and sound), the splash, the first-launch privacy-policy panel and the loading screen. The menu
scene is the garage's 3D showroom with the seven cars of the gameplay scene (built from the same
looks, vehicles.vehicle_look) and the menu's screens on top of it: main menu, mode selection,
challenges, shop, garage, settings, exit confirmation, loading, more games, vehicle view and daily
reward. One back button and the cash counter sit above every screen. The main menu pops up one
of four offers once per visit; the daily-reward screen is the seven-day reward calendar, its day
tiles made from the tile template.
"""
import math

from . import ads
from .base import (BODY, GREEN, GREY, HEADING, LIGHT, MIXER, ORANGE, RED, SLATE, SLATE_LIGHT, SMALL, TITLE,
                   WHITE, asset, call, mesh, obj, rect, ui, write)
from .settings import audio_fields, settings_screen, show_panel
from .vehicles import VEHICLES, vehicle_look

# Vehicle prices: the first car is free; the second is bought with two or three first-level
# events (they pay 150 to 200 plus drift and jump bonus); the last needs most of the game. The
# seventh is also the day-7 prize of the daily reward.
PRICES = [0, 450, 1200, 2200, 3500, 5000, 7500]
assert len(PRICES) == len(VEHICLES)

# The seven-day reward calendar: cash growing over the week (a first event pays 150 to 200, so
# day 1 is half an event and the six cash days together almost buy the fourth car), then the
# last car of the garage on day 7.
DAILY_REWARDS = [
    {"unit": "cash", "amount": 100, "sprite": "cash"},
    {"unit": "cash", "amount": 150, "sprite": "cash"},
    {"unit": "cash", "amount": 250, "sprite": "cash"},
    {"unit": "cash", "amount": 350, "sprite": "cash"},
    {"unit": "cash", "amount": 500, "sprite": "cash"},
    {"unit": "cash", "amount": 750, "sprite": "cash"},
    {"unit": "the " + VEHICLES[6][0], "amount": 0, "sprite": "car"},
]
TILE_SIZE = (130, 200)
TILE_SPACING = 140

POLICY_URL = "https://skidline.example/privacy"
MORE_GAMES_URL = "https://skidline.example/games"

SOUND = "/SoundManager"
MENU = "/MenuScreensController"
GARAGE = "/Garage"
AUDIO = "/AudioManager"
SCREENS = "/Canvas/Screens"


def open_screen(name):
    """The button form of the menu's switch: the screen object itself as the argument."""
    return call(MENU, "MenuScreensController", "OpenScreens", f"{SCREENS}/{name}")


def garage(method, arg=None):
    return call(GARAGE, "Garage", method, arg)


def label(name, txt, pos=(0, 0), size=(400, 40), font=BODY, color=None, anchor=(0.5, 0.5), align=None,
          active=True):
    t = {"type": "Text", "text": txt, "fontSize": font, "color": color or WHITE}
    if align:
        t["alignment"] = align
    return ui(name, pos, size, anchor, [t], active=active)


def image(name, sprite, pos, size, color, anchor=(0.5, 0.5), active=True, children=None, raycast=False):
    img = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        img["sprite"] = sprite
    return ui(name, pos, size, anchor, [img], children, active)


def button(name, caption, pos, size=(260, 64), calls=(), color=None, anchor=(0.5, 0.5), font=BODY, icon=None,
           active=True):
    kids = []
    if icon:
        kids.append(image("Icon", icon, (-size[0] / 2 + size[1] / 2 + 4, 0), (size[1] * 0.55, size[1] * 0.55), WHITE))
        kids.append(label("Label", caption, (size[1] / 4, 0), (size[0] - size[1], size[1]), font))
    else:
        kids.append(label("Label", caption, size=size, font=font))
    return ui(name, pos, size, anchor,
              [{"type": "Image", "color": color or SLATE_LIGHT}, {"type": "Button", "onClick": list(calls)}],
              kids, active)


def icon_button(name, sprite, pos, size=64, calls=(), color=None, anchor=(0.5, 0.5), active=True):
    return ui(name, pos, (size, size), anchor,
              [{"type": "Image", "sprite": sprite, "color": color or WHITE}, {"type": "Button", "onClick": list(calls)}],
              active=active)


def screen(name, kind, children):
    """A full-screen menu screen, hidden until the menu's switch shows it."""
    return ui(name, (0, 0), (1280, 720), comps=[{"type": "MenuScreen", "_ScreenType": kind}], children=children,
              active=False)


def card(name, pos, size, children, color=None):
    return image(name, "rounded", pos, size, color or SLATE, children=children)


def look_rotation(frm, to):
    dx, dy, dz = (to[i] - frm[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return (round(pitch, 2), round(yaw, 2), 0)


# --- the start-up scene -------------------------------------------------------------------------

def startup_scene():
    def source(name, group, loop=False):
        return obj(name, comps=[{"type": "AudioSource", "loop": loop, "outputAudioMixerGroup": group}])

    sound = {
        "type": "SoundManager",
        "Music_source": "./Music", "CounterSource": "./Counter", "Sfx_source": "./Sfx", "Button_source": "./Button",
        "MainMenuclip": "menu", "bgm1": "bgm1", "bgm2": "bgm2", "bgm3": "bgm3", "bgm4": "bgm4",
        "Gameplayclip": ["gameplay1", "gameplay2", "gameplay3"],
        "GameplayTitles": ["Street Funk", "Night Drive", "Slow Lane"],
        "button_sound_clip": "button", "checkpoint": "checkpoint", "counting": "counting",
        "destruction": "destruction", "backbutton": "back", "playbutton": "play", "buy": "buy", "bonusadd": "bonus",
        "LoadingScreen": "/Canvas/LoadingScreen", "PolicyPannel": "/Canvas/PolicyPannel",
        "SplashScreen": "/Canvas/SplashScreen", "Output": "btnVol",
    }
    policy_text = ("Skidline saves your progress on this computer and counts which parts of the game are "
                   "played (events started and finished, buttons used) to make the game better. "
                   "No account, no name, nothing that identifies you.")
    canvas = obj("Canvas", comps=[{"type": "Canvas"}], children=[
        image("SplashScreen", None, (0, 0), (1280, 720), [0.06, 0.07, 0.1, 1], active=False, raycast=True, children=[
            label("Title", "SKIDLINE", (0, 60), (900, 120), 96, ORANGE),
            label("Tagline", "drift  ·  park  ·  smash  ·  race", (0, -40), (900, 50), HEADING, LIGHT),
            label("Hint", "starting up...", (0, -300), (600, 40), SMALL, GREY),
        ]),
        image("PolicyPannel", None, (0, 0), (1280, 720), [0, 0, 0, 0.7], active=False, raycast=True, children=[
            card("Panel", (0, 0), (760, 460), [
                label("Title", "Privacy policy", (0, 170), (680, 60), HEADING + 4, WHITE),
                label("Body", policy_text, (0, 50), (660, 170), BODY - 2, LIGHT),
                button("PolicyLink", "Read the privacy policy", (0, -80), (380, 50), font=SMALL + 2,
                       calls=[call(SOUND, "SoundManager", "OpenUrl", POLICY_URL)]),
                button("Accept", "ACCEPT", (0, -165), (300, 70), color=ORANGE, font=HEADING - 4,
                       calls=[call(SOUND, "SoundManager", "Accept")]),
            ]),
        ]),
        image("LoadingScreen", None, (0, 0), (1280, 720), [0.06, 0.07, 0.1, 1], active=False, raycast=True, children=[
            label("Title", "SKIDLINE", (0, 60), (900, 120), 72, ORANGE),
            label("Text", "Loading...", (0, -60), (600, 50), BODY, LIGHT),
        ]),
    ])
    return {
        "name": "Start-up",
        "render": {"ambient": "#40485a", "fog": False, "sky": "#0f1218"},
        "mixer": MIXER,
        "objects": [
            # First, so the log switch holds from the start of the run.
            obj("LogsManager", comps=[{"type": "LogsManager", "enableLogs": False}]),
            obj("AppAnalyticsHandler", comps=[{"type": "AppAnalyticsHandler"}]),
            # Renders the game at three quarters of the screen's resolution, 60 frames a second.
            obj("ResolutionScaler", comps=[{"type": "ResolutionScaler", "resolutionScale": 0.75}]),
            ads.initialize_ads(),
            obj("Main Camera", (0, 2, -10), comps=[{"type": "Camera", "backgroundColor": "#0f1218"}]),
            canvas,
            # Last, so that the panels it names exist when it is created.
            obj("SoundManager", comps=[sound], children=[
                source("Music", "Music", loop=True), source("Sfx", "SFX"), source("Button", "btnVol"),
                source("Counter", "SFX"),
            ]),
        ],
    }


# --- the menu scene -----------------------------------------------------------------------------

STAND = (0.0, 0.35, 0.0)
GARAGE_CAM = (3.5, 1.85, 4.5)  # at a field of view of 60, which a finger on the screen narrows to 50
VIEW_CAM = (2.6, 1.25, 3.2)


def showroom():
    stands = []
    for i in range(len(VEHICLES)):
        model = obj(f"Model{i}", (0, 0, 0), (0, 0, 0), active=(i == 0), children=vehicle_look(i))
        stands.append(obj(f"Stand{i}", STAND, (0, -8, 0), children=[model]))
    return obj("Showroom", children=[
        obj("Floor", (0, -0.05, 0), comps=[mesh("Box", [60, 0.1, 60], "#2c313b", texture="paint")]),
        obj("Turntable", (0, 0.17, 0), comps=[mesh("Cylinder", [6.4, 0.34, 6.4], "#4a515e", texture="paint")]),
        obj("TurntableRim", (0, 0.12, 0), comps=[mesh("Cylinder", [6.7, 0.24, 6.7], "#f39a1e")]),
        obj("BackWall", (0, 5, -9), comps=[mesh("Box", [40, 10, 0.4], "#262e3d")]),
        obj("LeftWall", (-14, 5, 4), comps=[mesh("Box", [0.4, 10, 30], "#283040")]),
        obj("LightBar1", (-4, 7.5, -8.7), comps=[mesh("Box", [6, 0.25, 0.1], "#fff3d6")]),
        obj("LightBar2", (4, 7.5, -8.7), comps=[mesh("Box", [6, 0.25, 0.1], "#fff3d6")]),
        # Studio lamps: two warm spots from high in front on the turntable, and a cool one from
        # behind that draws the car's outline against the dark wall.
        obj("SpotLeft", (-5, 7, 5), look_rotation((-5, 7, 5), (0, 0.5, 0)), comps=[
            {"type": "Light", "kind": "Spot", "color": [1.0, 0.93, 0.8, 1], "intensity": 2.2, "range": 16, "spotAngle": 50}]),
        obj("SpotRight", (6, 7, 4), look_rotation((6, 7, 4), (0, 0.5, 0)), comps=[
            {"type": "Light", "kind": "Spot", "color": [1.0, 0.93, 0.8, 1], "intensity": 2.0, "range": 16, "spotAngle": 50}]),
        obj("RimLight", (0, 5, -7), look_rotation((0, 5, -7), (0, 0.6, 0)), comps=[
            {"type": "Light", "kind": "Spot", "color": [0.7, 0.8, 1.0, 1], "intensity": 1.6, "range": 14, "spotAngle": 60}]),
        obj("Stands", children=stands),
        # What the close-up view's camera orbits.
        obj("ViewTarget", (0, 0.9, 0)),
    ])


THUMB_SIZE, THUMB_STEP, THUMBS_SHOWN = (136, 112), 150, 5


def thumbnails():
    thumbs = []
    for i, (name, color, *_rest) in enumerate(VEHICLES):
        thumbs.append(ui(f"Thumb{i}", (-420 + i * THUMB_STEP, 0), THUMB_SIZE, comps=[
            {"type": "Image", "sprite": "unselect", "color": WHITE},
            {"type": "Button", "onClick": [garage("Preview", i)]}], children=[
            image("Car", "car", (0, 10), (96, 56), game_colour(color)),
            # Child 1 is the lock: the garage hides it once the car is the player's.
            image("Lock", "lock", (44, 34), (30, 30), WHITE, active=(PRICES[i] != 0)),
            label("Name", name, (0, -38), (130, 28), SMALL, LIGHT),
        ]))
    # The view shows whole tiles only: five of them, a tile's step apart, the gap kept at both ends.
    view = THUMBS_SHOWN * THUMB_STEP - (THUMB_STEP - THUMB_SIZE[0])
    return ui("Thumbnails", (0, 78), (view, 124), anchor=(0.5, 0), comps=[
        {"type": "Image", "color": [0, 0, 0, 0.35], "raycastTarget": True},
        {"type": "ScrollRect", "horizontal": True}], children=thumbs)


def game_colour(hex_colour):
    h = hex_colour.lstrip("#")
    rgb = [int(h[k:k + 2], 16) / 255 for k in (0, 2, 4)]
    # Near-black cars would vanish on the dark thumbnails: lift them a little.
    lift = max(0.0, 0.25 - max(rgb))
    return [round(min(1.0, c + lift), 3) for c in rgb] + [1]


# --- offers and the daily reward ----------------------------------------------------------------

# The four offers of the main menu: (title, icon, text, action caption, calls of the action).
OFFERS = [
    ("DAILY REWARD", "calendar", "A reward waits every day: cash on days 1 to 6, the " + VEHICLES[6][0] +
     " on day 7.", "SEE THE CALENDAR", [open_screen("Dailyreward")]),
    ("CHALLENGE EVENTS", "star", "Drift, parking, destruction and checkpoint events pay cash, more with "
     "every level.", "PLAY EVENTS", [open_screen("LevelSelection")]),
    ("NEW WHEELS", "car", f"The {VEHICLES[1][0]} costs {PRICES[1]}: two or three events. Every car is in "
     "the garage.", "TO THE GARAGE", [open_screen("Garage"), garage("garage")]),
    ("FREE ROAM", "play", "Drive the whole map: drifts and jumps pay bonus cash, every bill you pick up "
     "pays 10.", "DRIVE NOW", [garage("freemode", 1)]),
]


def offers():
    popups = []
    for i, (title, icon, body, action, calls) in enumerate(OFFERS):
        path = f"{SCREENS}/MainMenu/Offer{i}"
        hide = call(path, "SceneObject", "SetActive", False)
        popups.append(image(f"Offer{i}", None, (0, 0), (1280, 720), [0, 0, 0, 0.55], active=False, raycast=True,
                            children=[card("Panel", (0, 0), (640, 360), [
                                image("Icon", icon, (0, 115), (72, 72), ORANGE),
                                label("Title", title, (0, 50), (580, 56), HEADING + 4, WHITE),
                                label("Body", body, (0, -20), (560, 80), BODY - 2, LIGHT),
                                button("Action", action, (0, -115), (320, 64), color=ORANGE, calls=[hide] + calls),
                                icon_button("Close", "close", (285, 145), 48, calls=[hide]),
                            ])]))
    return popups


def daily_tile_template():
    """One day of the calendar window: a frame whose colour tells the day's state, the card, the
    caption, the reward's picture and amount, and the check mark of a claimed day."""
    w, h = TILE_SIZE
    return {
        "name": "DailyRewardTile",
        "components": [rect((0, 0), TILE_SIZE),
                       {"type": "DailyRewardTile", "background": "./Background", "imageReward": "./Card/Picture",
                        "textDay": "./Card/Day", "textReward": "./Card/Reward", "imageClaimed": "./Card/Check"}],
        "children": [
            image("Background", "rounded", (0, 0), TILE_SIZE, SLATE_LIGHT),
            image("Card", "rounded", (0, 0), (w - 14, h - 14), SLATE, children=[
                label("Day", "Day 1", (0, 66), (w - 20, 36), BODY, WHITE),
                image("Picture", "cash", (0, 8), (64, 64), ORANGE),
                label("Reward", "", (0, -48), (w - 16, 32), SMALL, LIGHT),
                image("Check", "check", (0, -76), (30, 30), GREEN, active=False),
            ]),
        ],
    }


def daily_reward_screen():
    here = f"{SCREENS}/Dailyreward"
    daily = screen("Dailyreward", "Dailyreward", [
        image("Dim", None, (0, 0), (1280, 720), [0, 0, 0, 0.55], raycast=True),
        card("Panel", (0, -20), (1060, 560), [
            image("Icon", "calendar", (-170, 222), (52, 52), ORANGE),
            label("Title", "DAILY REWARD", (0, 222), (520, 60), HEADING + 4, WHITE),
            label("Body", f"Cash on days 1 to 6, the {VEHICLES[6][0]} on day 7. Miss a day and the week starts "
                          "again.", (0, 172), (960, 36), SMALL + 2, LIGHT),
            ui("Days", (0, 30), (1000, 230), comps=[{"type": "Image", "color": [0, 0, 0, 0.25], "raycastTarget": True},
                                                   {"type": "ScrollRect", "horizontal": True}]),
            label("TimeDue", "", (0, -130), (900, 40), BODY, LIGHT),
            button("Claim", "CLAIM", (0, -205), (280, 70), color=ORANGE, font=HEADING),
            button("Close", "CLOSE", (0, -205), (280, 70), font=HEADING - 4),
            icon_button("CloseWindow", "close", (495, 245), 48),
        ]),
        image("RewardPopup", None, (0, 0), (1280, 720), [0, 0, 0, 0.6], active=False, raycast=True, children=[
            card("Panel", (0, 0), (560, 330), [
                image("Picture", "cash", (0, 90), (90, 90), ORANGE),
                label("Title", "REWARD!", (0, 15), (500, 56), HEADING + 4, GREEN),
                label("Text", "", (0, -40), (500, 44), BODY, WHITE),
                button("Ok", "OK", (0, -115), (220, 64), color=ORANGE),
            ]),
        ]),
    ])
    daily["components"].append({
        "type": "RewardCalendarWindow", "AutoGeneratebutton": True,
        "dailyRewardPrefab": "DailyRewardTile", "dailyRewardsGroup": f"{here}/Panel/Days",
        "tileSpacing": TILE_SPACING, "scrollRect": f"{here}/Panel/Days",
        "btnClaim": f"{here}/Panel/Claim", "btnClose": f"{here}/Panel/Close",
        "btnCloseWindow": f"{here}/Panel/CloseWindow", "btnCloseReward": f"{here}/RewardPopup/Panel/Ok",
        "textTimeDue": f"{here}/Panel/TimeDue", "panelReward": f"{here}/RewardPopup",
        "textReward": f"{here}/RewardPopup/Panel/Text", "imageReward": f"{here}/RewardPopup/Panel/Picture",
        "claimColor": ORANGE, "unclaimedColor": SLATE_LIGHT,
        # Closing is the menu's Back: it clicks and shows the screen before.
        "onClose": [call(MENU, "MenuScreensController", "CloseScreen")],
    })
    return daily


def menu_canvas():
    main = screen("MainMenu", "MainMenu", [
        label("Title", "SKIDLINE", (320, -130), (520, 90), 72, ORANGE, anchor=(0, 1), align="MiddleLeft"),
        ui("Column", (220, -70), (340, 420), anchor=(0, 0.5), children=[
            button("Play", "PLAY", (0, 160), (320, 76), color=ORANGE, font=HEADING, icon="play",
                   calls=[open_screen("Garage"), garage("garage"), garage("AnalyticGenric", "MenuPlay")]),
            button("Shop", "SHOP", (0, 70), (320, 60), icon="cart",
                   calls=[open_screen("Shop"), garage("AnalyticGenric", "MenuShop")]),
            button("Settings", "SETTINGS", (0, 0), (320, 60), icon="gear",
                   calls=[open_screen("Setting")] + show_panel("Panel", "Keys")),
            button("DailyReward", "DAILY REWARD", (0, -70), (320, 60), icon="calendar",
                   calls=[open_screen("Dailyreward")]),
            button("MoreGames", "MORE GAMES", (0, -140), (320, 60), icon="star", calls=[open_screen("MoreGames")]),
            button("Exit", "EXIT", (0, -210), (320, 60), icon="exit", calls=[open_screen("Exit")]),
        ]),
        button("Privacy", "Privacy policy", (-130, 40), (220, 40), anchor=(1, 0), font=SMALL,
               calls=[garage("OpenUrl", POLICY_URL)]),
    ] + offers())
    main["components"].append({"type": "OfferPanel",
                               "offerPanel": [f"{SCREENS}/MainMenu/Offer{i}" for i in range(len(OFFERS))]})
    # Titles at the top centre sit below the standard banner's place (320 x 50 at the top).
    garage_screen = screen("Garage", "Garage", [
        label("Heading", "GARAGE", (0, -80), (400, 60), HEADING, GREY, anchor=(0.5, 1)),
        label("Name", "", (0, -125), (600, 70), TITLE, WHITE, anchor=(0.5, 1)),
        # Measured on the car's own physics when it is first shown.
        label("Figures", "", (0, -172), (760, 30), SMALL, LIGHT, anchor=(0.5, 1)),
        ui("Get", (-170, 250), (300, 76), anchor=(1, 0), comps=[
            {"type": "Image", "color": GREEN}, {"type": "Button", "onClick": [garage("OnClickGet")]}], children=[
            image("Cash", "cash", (-105, 0), (40, 40), WHITE),
            label("Price", "0", (10, 8), (180, 40), HEADING, WHITE),
            label("Buy", "BUY", (10, -22), (180, 24), SMALL, WHITE),
        ]),
        button("Driveit", "DRIVE", (-170, 250), (300, 76), anchor=(1, 0), color=ORANGE, font=HEADING, icon="play",
               calls=[garage("Drive")]),
        icon_button("View", "car", (120, 250), 76, anchor=(0, 0),
                    calls=[garage("CamShifter", True), open_screen("VehicleView")]),
        label("ViewHint", "look closer", (120, 200), (160, 26), SMALL, GREY, anchor=(0, 0)),
        thumbnails(),
        # The strip's arrows, either side of it; each shows only while there is more that way.
        icon_button("Prev", "arrow_left", (-(THUMBS_SHOWN * THUMB_STEP) / 2 - 40, 140), 56, anchor=(0.5, 0),
                    calls=[garage("previous")]),
        icon_button("Next", "arrow_right", ((THUMBS_SHOWN * THUMB_STEP) / 2 + 40, 140), 56, anchor=(0.5, 0),
                    calls=[garage("next")]),
        image("congrats", None, (0, 0), (1280, 720), [0, 0, 0, 0.6], active=False, raycast=True, children=[
            card("Panel", (0, 0), (620, 300), [
                image("Star", "star", (0, 90), (70, 70), ORANGE),
                label("Title", "CONGRATULATIONS!", (0, 20), (560, 60), HEADING + 4, WHITE),
                label("Body", "The car is yours. Press DRIVE to take it out.", (0, -30), (560, 40), BODY - 2,
                      LIGHT),
                button("Ok", "OK", (0, -100), (200, 60), color=ORANGE,
                       calls=[call(f"{SCREENS}/Garage/congrats", "SceneObject", "SetActive", False)]),
            ]),
        ]),
    ])
    mode = screen("ModeSelction", "ModeSelction", [
        label("Title", "CHOOSE A MODE", (0, -100), (700, 70), TITLE, WHITE, anchor=(0.5, 1)),
        card("FreeRoam", (-230, -10), (400, 380), [
            image("Icon", "car", (0, 95), (150, 90), ORANGE),
            label("Title", "FREE ROAM", (0, 10), (360, 50), HEADING, WHITE),
            label("Body", "Drive the whole map. Drift, jump and pick up cash as you like.", (0, -55),
                  (340, 80), SMALL + 2, LIGHT),
            button("Go", "DRIVE", (0, -140), (240, 64), color=ORANGE, font=HEADING - 4,
                   calls=[garage("freemode", 1)]),
        ]),
        card("Challenges", (230, -10), (400, 380), [
            image("Icon", "star", (0, 95), (100, 100), ORANGE),
            label("Title", "CHALLENGES", (0, 10), (360, 50), HEADING, WHITE),
            label("Body", "Drift, parking, destruction and checkpoint events, five levels each, for cash.",
                  (0, -55), (340, 80), SMALL + 2, LIGHT),
            button("Go", "EVENTS", (0, -140), (240, 64), color=ORANGE, font=HEADING - 4,
                   calls=[open_screen("LevelSelection")]),
        ]),
    ])
    kinds = [
        ("Drift", "drift", "CurrentDriftLevel", "Slide through the turns and bank drift points before the clock runs out."),
        ("Parking", "parking", "CurrentParkingLevel", "Reach the marked spot and stop in it in time."),
        ("Destruction", "destruction", "CurrentDestructionLevel",
         "Smash the green targets for points; red ones take points away."),
        ("Checkpoints", "checkpoint", "CurrentCheckpointLevel", "Drive through every checkpoint of the course in time."),
    ]
    levels = screen("LevelSelection", "LevelSelection", [
        label("Title", "CHALLENGES", (0, -100), (700, 70), TITLE, WHITE, anchor=(0.5, 1)),
        label("Hint", "Pick an event to drive straight to its briefing, or START to find them on the map.",
              (0, -150), (900, 40), BODY - 2, LIGHT, anchor=(0.5, 1)),
    ] + [ui(k, (-450 + i * 300, 10), (280, 250), comps=[
        # Each card is a button: the drive opens at that kind's briefing, its current level.
        {"type": "Image", "sprite": "rounded", "color": SLATE},
        {"type": "Button", "onClick": [call(MENU, "MenuScreensController", "ChooseEvent", mode),
                                       garage("freemode", 2)]},
        {"type": "ChallengeCard", "levelKey": key, "levels": 5, "levelText": "./Level"},
    ], children=[
        label("Title", k.upper(), (0, 80), (260, 50), HEADING - 4, ORANGE),
        label("Level", "LEVEL 1 OF 5", (0, 48), (260, 30), SMALL, WHITE),
        label("Body", d, (0, -10), (250, 130), SMALL + 1, LIGHT),
        image("Icon", "play", (-34, -95), (30, 30), WHITE),
        label("Play", "PLAY", (14, -95), (100, 40), BODY - 2, WHITE),
    ]) for i, (k, mode, key, d) in enumerate(kinds)] + [
        button("Go", "START", (0, -240), (300, 76), color=ORANGE, font=HEADING, icon="play",
               calls=[garage("freemode", 2)]),
    ])
    shop = screen("Shop", "Shop", [
        card("Panel", (0, 0), (820, 500), [
            image("Icon", "cash", (0, 185), (70, 70), ORANGE),
            label("Title", "NOT ENOUGH CASH YET", (0, 120), (760, 60), HEADING + 4, WHITE),
            label("Body", "Earn cash by driving:", (0, 65), (700, 40), BODY, LIGHT),
            label("Ways", "Challenge events pay their reward, twice with a video\n"
                          "Drifts and jumps pay bonus cash as you drive\n"
                          "Cash pickups on the map pay 10 each\n"
                          "The daily reward pays every day you play",
                  (0, -40), (700, 160), BODY - 2, LIGHT),
            button("Back", "BACK TO THE GARAGE", (0, -180), (380, 64), color=ORANGE,
                   calls=[call(MENU, "MenuScreensController", "CloseScreen")]),
        ]),
    ])
    settings = settings_screen(screen, card, label, image, button)
    exit_screen = screen("Exit", "Exit", [
        image("Dim", None, (0, 0), (1280, 720), [0, 0, 0, 0.55], raycast=True),
        card("Panel", (0, 0), (600, 300), [
            label("Title", "Leave Skidline?", (0, 80), (540, 60), HEADING + 4, WHITE),
            label("Body", "Your cars and cash are saved.", (0, 25), (540, 40), BODY - 2, LIGHT),
            button("Yes", "YES", (-130, -80), (200, 64), color=RED, calls=[garage("Quit")]),
            button("No", "NO", (130, -80), (200, 64), color=ORANGE, calls=[open_screen("MainMenu")]),
        ]),
    ])
    exit_screen["components"].append({"type": "ExitPanel"})
    exit_screen["components"].append(ads.panel_ads([f"{SCREENS}/Exit/Panel/Yes", f"{SCREENS}/Exit/Panel/No"]))
    loading = screen("Loading", "Loading", [
        image("Backdrop", None, (0, 0), (1280, 720), [0.06, 0.07, 0.1, 1], raycast=True),
        label("Title", "SKIDLINE", (0, 60), (900, 120), 72, ORANGE),
        label("Text", "Loading...", (0, -60), (600, 50), BODY, LIGHT),
    ])
    more = screen("MoreGames", "MoreGames", [
        card("Panel", (0, 0), (700, 380), [
            image("Icon", "star", (0, 120), (70, 70), ORANGE),
            label("Title", "MORE GAMES", (0, 50), (600, 60), HEADING + 4, WHITE),
            label("Body", "Our other games will show here.", (0, -5), (600, 40), BODY - 2, LIGHT),
            button("Store", "VISIT OUR PAGE", (0, -100), (320, 64), color=ORANGE,
                   calls=[garage("OpenUrl", MORE_GAMES_URL)]),
        ]),
    ])
    view = screen("VehicleView", "VehicleView", [
        label("Name", "CLOSE-UP", (0, -90), (600, 60), HEADING, WHITE, anchor=(0.5, 1)),
        label("Hint", "Back returns to the garage", (0, 40), (600, 36), SMALL, GREY, anchor=(0.5, 0)),
    ])
    daily = daily_reward_screen()
    top_bar = ui("TopBar", (0, 0), (1280, 720), children=[
        icon_button("Back", "back", (56, -52), 64, anchor=(0, 1),
                    calls=[call(MENU, "MenuScreensController", "CloseScreen")]),
        image("CashBox", "rounded", (-150, -52), (220, 56), SLATE, anchor=(1, 1), children=[
            image("Icon", "cash", (-80, 0), (36, 36), ORANGE),
            label("TotalCoins", "0", (20, 0), (150, 50), HEADING - 4, WHITE, align="MiddleRight"),
        ]),
    ])
    screens = ui("Screens", (0, 0), (1280, 720),
                 children=[main, garage_screen, mode, levels, shop, settings, view, daily, more, exit_screen])
    # Loading last, so it covers everything while the gameplay scene loads.
    return obj("Canvas", comps=[{"type": "Canvas"}], children=[screens, top_bar, ui("Overlay", (0, 0), (1280, 720),
                                                                                    children=[loading])])


def menu_scene():
    screen_order = ["MainMenu", "Garage", "ModeSelction", "LevelSelection", "Shop", "Setting", "VehicleView",
                    "Dailyreward", "MoreGames", "Exit"]
    screen_paths = [f"{SCREENS}/{n}" for n in screen_order] + ["/Canvas/Overlay/Loading"]
    vehicles = [{"VehicleModel": f"/Showroom/Stands/Stand{i}/Model{i}", "VehiclName": name, "Price": PRICES[i],
                 "previwbtn": f"{SCREENS}/Garage/Thumbnails/Thumb{i}", "car": f"PlayerCar{i}"}
                for i, (name, *_rest) in enumerate(VEHICLES)]
    view_rot = look_rotation(VIEW_CAM, (0, 0.9, 0))
    garage = {
        "type": "Garage",
        "garagecam": "/Cameras/GarageCam", "vehicleviewCam": "/Cameras/VehicleViewCam",
        "scrollrect": f"{SCREENS}/Garage/Thumbnails", "_Vehicles": vehicles,
        "prevArrow": f"{SCREENS}/Garage/Prev", "nextArrow": f"{SCREENS}/Garage/Next",
        "Price": f"{SCREENS}/Garage/Get/Price", "Name": f"{SCREENS}/Garage/Name", "Figures": f"{SCREENS}/Garage/Figures",
        "TotalCoins": "/Canvas/TopBar/CashBox/TotalCoins",
        "Get": f"{SCREENS}/Garage/Get", "Driveit": f"{SCREENS}/Garage/Driveit",
        "congrats": f"{SCREENS}/Garage/congrats", "loading": "/Canvas/Overlay/Loading",
        "Select": "select", "Unselect": "unselect", "garagecam_defaultRot": list(view_rot),
        "Backgenric": "/Canvas/TopBar/Back",
    }
    audio = {
        "type": "AudioManager", "mixer": "Mixer",
        "audioSettings": [
            {"slider": f"{SCREENS}/Setting/Panel/MusicSlider", "exposedParam": MIXER["Music"]},
            {"slider": f"{SCREENS}/Setting/Panel/SfxSlider", "exposedParam": MIXER["SFX"]},
            {"slider": f"{SCREENS}/Setting/Panel/SfxSlider", "exposedParam": MIXER["btnVol"]},
        ],
        "ControlBtn": [f"{SCREENS}/Setting/Panel/{b}" for b in ("Buttons", "Tilt", "Wheel")],
        "SFX": f"{SCREENS}/Setting/Panel/SfxSlider", "MUSIC": f"{SCREENS}/Setting/Panel/MusicSlider",
        **audio_fields(),
    }
    controller = {
        "type": "MenuScreensController", "_Screens": screen_paths,
        "defaultScreen": f"{SCREENS}/MainMenu", "specialScreen": f"{SCREENS}/Garage",
    }
    return {
        "name": "Menu",
        "render": {"ambient": "#5a6273", "fog": True, "fogColor": [0.07, 0.08, 0.11, 1], "fogStart": 25,
                   "fogEnd": 70, "sky": "#11141b"},
        "mixer": MIXER,
        "objects": [
            obj("AppAnalyticsHandler", comps=[{"type": "AppAnalyticsHandler"}]),
            obj("KeyLight", (0, 20, 0), (55, 150, 0), comps=[{"type": "Light", "intensity": 1.1}]),
            showroom(),
            obj("Cameras", children=[
                obj("GarageCam", GARAGE_CAM, look_rotation(GARAGE_CAM, (0.6, 1.0, 0)),
                    comps=[{"type": "Camera", "fieldOfView": 60, "depth": 0, "backgroundColor": "#11141b"},
                           {"type": "RotateCamers", "VehicleModels": "/Showroom/Stands"}]),
                # The close-up view: drag to orbit the car, pinch or scroll to come closer.
                obj("VehicleViewCam", VIEW_CAM, view_rot, active=False,
                    comps=[{"type": "Camera", "fieldOfView": 50, "depth": 1, "backgroundColor": "#11141b"},
                           {"type": "CameraMove", "isGarage": True, "canDrag": True, "target": "/Showroom/ViewTarget",
                            "distance": round(math.dist(VIEW_CAM, (0, 0.9, 0)), 2), "minDistance": 2.6,
                            "maxDistance": 6, "xSpeed": 50, "ySpeed": 30, "pinchSpeed": 0.3, "yMinLimit": 2,
                            "yMaxLimit": 45, "newXValue": view_rot[1]}]),
            ]),
            menu_canvas(),
            # After the interface, so every widget they name exists when they are created.
            obj("AudioManager", comps=[audio]),
            obj("Garage", comps=[garage]),
            obj("RewardCalendar", comps=[{"type": "RewardCalendar", "rewards": DAILY_REWARDS, "resetOnMiss": True,
                                          "keepOpen": True}]),
            obj("MenuScreensController", comps=[controller]),
        ],
    }


def write_scenes():
    write(asset("scenes", "0.json"), startup_scene())
    write(asset("scenes", "1.json"), menu_scene())
    write(asset("templates", "DailyRewardTile.json"), daily_tile_template())
