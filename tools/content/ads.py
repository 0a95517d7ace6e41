"""The ads: the ad controller's template (assets/templates/AdsController.json) and the pieces the
scenes build their ads from (the controller's initialiser, panel ads, watch-video buttons, the
pause panel's cross-promotion slot, the free-cash popup's pulse).

The template is what AdsController::Instance copies into the scene when there is no controller
yet. Besides the controller's settings (unit ids, anchors, the excluded models) it carries the
objects that must live as long as the controller: the loading overlay around interstitials, the
overlay shown while a rewarded video starts, and the two cross-promotion stand-ins for the
banners. Unit ids are settings: these are the ad network's public sample ids.
"""
from .base import LIGHT, ORANGE, WHITE, asset, obj, ui, write

SAMPLE_BANNER = "ca-app-pub-3940256099942544/6300978111"
SAMPLE_INTERSTITIAL = "ca-app-pub-3940256099942544/1033173712"
SAMPLE_REWARDED = "ca-app-pub-3940256099942544/5224354917"

# The store's details page; the promoted package id is appended.
STORE_DETAILS_PREFIX = "https://store.skidline.example/store/apps/details?id="

DIM = [0, 0, 0, 0.75]
SLATE = [0.106, 0.133, 0.188, 0.95]
def label(name, txt, pos=(0, 0), size=(400, 40), font=24, color=None):
    return ui(name, pos, size, comps=[{"type": "Text", "text": txt, "fontSize": font, "color": color or WHITE}])


def image(name, pos, size, color, anchor=(0.5, 0.5), active=True, children=None, sprite=None, raycast=True, extra=None):
    img = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        img["sprite"] = sprite
    return ui(name, pos, size, anchor, [img] + (extra or []), children, active)


def overlay(name, caption):
    """A full-screen overlay that blocks the interface under it while an ad is on its way."""
    return image(name, (0, 0), (1280, 720), DIM, active=False, children=[
        image("Card", (0, 0), (420, 120), SLATE, sprite="rounded", raycast=False, children=[
            label("Text", caption, (0, 0), (400, 60), 28, LIGHT),
        ]),
    ])

# Our own games that the cross-promotion pictures advertise (made up; their pictures are drawn
# by the window under the sprite names "promo/<key>/title" and "promo/<key>/1" to "/3").
PROMOTED = [
    ("rally", "com.skidline.example.rally"),
    ("harbor", "com.skidline.example.harbordrift"),
    ("dune", "com.skidline.example.dunejumper"),
    ("tow", "com.skidline.example.towtruck"),
]


def promo(key, view):
    return f"promo/{key}/{view}"


def cp_banner():
    """The stand-in for the standard banner, at the top centre: a title picture and three more
    of one game at a time, rotating every 3 s; a tap opens that game's store page."""
    pictures = [("Title", (-97, 0), (150, 50))] + [(f"Pic{i}", (13 + 60 * (i - 1), 0), (50, 50)) for i in (1, 2, 3)]
    return image("CPBanner", (0, -33), (360, 66), SLATE, anchor=(0.5, 1), active=False, sprite="rounded", children=[
        image(name, pos, size, WHITE, raycast=False) for name, pos, size in pictures
    ] + [label("Tag", "SAMPLE", (157, 22), (40, 16), 9, ORANGE)], extra=[
        {"type": "BannerCp",
         "banner": [{"packageName": pkg, "gamebg": promo(key, "title"), "Image1": promo(key, 1),
                     "Image2": promo(key, 2), "Image3": promo(key, 3)} for key, pkg in PROMOTED],
         "cpmain": ".", "cptitle": "./Title", "Image1": "./Pic1", "Image2": "./Pic2", "Image3": "./Pic3",
         "StoreDetailsPrefix": STORE_DETAILS_PREFIX},
        {"type": "Button", "onClick": [{"target": ".", "component": "BannerCp", "method": "GameOpenLink"}]},
    ])


def cp_native():
    """The stand-in for the medium rectangle, in its corner: one of our games drawn at random
    every 3 s; a tap opens its store page."""
    return image("CPNative", (165, 140), (310, 260), SLATE, anchor=(0, 0), active=False, sprite="rounded", children=[
        image("Picture", (0, 0), (300, 250), WHITE, children=[label("Tag", "SAMPLE", (-120, 110), (60, 20), 12, ORANGE)],
              extra=[
                  {"type": "BannerRandom", "randFlag": True, "StoreDetailsPrefix": STORE_DETAILS_PREFIX,
                   "Ads": [{"NativeAD": promo(key, "title"), "ADPackageName": pkg} for key, pkg in PROMOTED]},
                  {"type": "Button", "onClick": [{"target": ".", "component": "BannerRandom", "method": "RateLinks"}]},
              ]),
    ])


def cp_slot():
    """A medium-rectangle slot beside the pause panel, clear of its buttons: online the ad
    controller's medium rectangle takes it, offline our pictures rotate every 5 s."""
    return ui("CPSlot", (-190, -35), (300, 250), anchor=(0, 0), comps=[
        {"type": "CPAds", "isEnablebool": False, "Adsimg": "./Picture",
         "cpAdsInfo": [{"cpImg": promo(key, view), "linkgame": STORE_DETAILS_PREFIX + pkg}
                       for (key, pkg), view in zip(PROMOTED, ("title", 1, "title", 2))]},
    ], children=[
        image("Picture", (0, 0), (300, 250), WHITE, active=False, children=[
            label("Tag", "SAMPLE", (-120, 110), (60, 20), 12, ORANGE),
        ], extra=[{"type": "Button", "onClick": [{"target": "..", "component": "CPAds", "method": "ClickAds"}]}]),
    ])


def ads_controller_template():
    controller = {
        "type": "AdsController",
        "TestAD": False,
        "BannerID": SAMPLE_BANNER,
        "NativeBannerID": SAMPLE_BANNER,
        "InterstitialID": SAMPLE_INTERSTITIAL,
        "InterstitialIDGP": SAMPLE_INTERSTITIAL,
        "RewardedVideoID": SAMPLE_REWARDED,
        "_BannerPostions": "Top",
        # Beside the centred panels, clear of their buttons.
        "_NativeBannerPostions": "BottomLeft",
        "_CPBannerAd": "./AdsCanvas/CPBanner",
        "_CPNativeAd": "./AdsCanvas/CPNative",
        "_LoadingScreen": "./AdsCanvas/LoadingScreen",
        "_RewardedLoading": "./AdsCanvas/RewardedLoading",
        "_API_Level": "34",
        "ExculdeDevicesList": ["Skidline Test Phone", "Budget Phone 1"],
        "tex": "black",
        "heightPadding": 15,
        "widthPadding": 30,
    }
    canvas = obj("AdsCanvas", comps=[{"type": "Canvas", "sortingOrder": 50}], children=[
        cp_banner(),
        cp_native(),
        overlay("LoadingScreen", "Loading..."),
        overlay("RewardedLoading", "Loading video..."),
    ])
    return {"name": "AdsController", "components": [controller], "children": [canvas]}


def write_template():
    write(asset("templates", "AdsController.json"), ads_controller_template())


# --- what the scenes build their ads from ---------------------------------------------------------


def initialize_ads():
    """The object of the start-up scene that makes sure the ad controller exists."""
    return obj("InitializeAds", comps=[{"type": "InitializeAds"}])


def ad_pop_enabler():
    return obj("AdPopEnabler", comps=[{"type": "AdPopEnabler"}])


def panel_ads(buttons, native=True, cp_banner=True):
    return {"type": "ShowAdsOnPannels", "IsNative": native, "IsCpBanner": cp_banner, "_waitPlayAds": 2,
            "_buttons": buttons}


def watch_video(rewards):
    """A watch-video button: the click goes to WatchVideo, the reward list pays after the video."""
    return {"type": "WatchVideo", "RewadFunction": rewards}


def free_cash_pulse(watch_button):
    """The free-cash popup's attention animation: the amount pulses on an orange glow; the
    controller switches the animator on with the popup. A popup left alone closes itself at
    the clip's end through its animation event (and the countdown starts again)."""
    return [
        {"type": "Image", "sprite": "rounded", "color": [ORANGE[0], ORANGE[1], ORANGE[2], 0.15], "raycastTarget": False},
        {"type": "WatchAnimationEvent", "_watchVideo": watch_button},
        popup_animator(),
    ]


POPUP_SECONDS = 60


def popup_animator():
    """One pulse a second for POPUP_SECONDS, then the popup's own close event."""
    scale, colour = [], []
    for second in range(POPUP_SECONDS + 1):
        scale.append({"time": second, "value": [1, 1, 1, 0]})
        colour.append({"time": second, "value": [ORANGE[0], ORANGE[1], ORANGE[2], 0.15]})
        if second < POPUP_SECONDS:
            scale.append({"time": second + 0.5, "value": [1.12, 1.12, 1, 0]})
            colour.append({"time": second + 0.5, "value": [ORANGE[0], ORANGE[1], ORANGE[2], 0.5]})
    return {"type": "Animator", "enabled": False, "loop": False, "length": POPUP_SECONDS,
            "scaleKeys": scale, "colorKeys": colour,
            "events": [{"time": POPUP_SECONDS, "functionName": "disablepopup"}]}

