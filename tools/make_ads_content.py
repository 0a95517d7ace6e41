#!/usr/bin/env python3
"""Writes the ad controller's template (assets/templates/AdsController.json) and holds the ad
placements that the scene generators put into their scenes.

Run from anywhere: python3 tools/make_ads_content.py

The template is what AdsController::Instance copies into the scene when there is no controller
yet. Besides the controller's settings (unit ids, anchors, the excluded models) it carries the
objects that must live as long as the controller: the loading overlay around interstitials, the
overlay shown while a rewarded video starts, and the two cross-promotion stand-ins for the
banners. Unit ids are settings: these are the ad network's public sample ids.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gameplay_scene as game  # noqa: E402
from make_gameplay_scene import obj, ui, write  # noqa: E402

ROOT = game.ROOT

SAMPLE_BANNER = "ca-app-pub-3940256099942544/6300978111"
SAMPLE_INTERSTITIAL = "ca-app-pub-3940256099942544/1033173712"
SAMPLE_REWARDED = "ca-app-pub-3940256099942544/5224354917"

# The store's details page; the promoted package id is appended.
STORE_DETAILS_PREFIX = "https://store.skidline.example/store/apps/details?id="

DIM = [0, 0, 0, 0.75]
SLATE = [0.106, 0.133, 0.188, 0.95]
ORANGE = [0.953, 0.604, 0.118, 1]
WHITE = [1, 1, 1, 1]
LIGHT = [0.85, 0.88, 0.92, 1]


def label(name, txt, pos=(0, 0), size=(400, 40), font=24, color=None):
    return ui(name, pos, size, comps=[{"type": "Text", "text": txt, "fontSize": font, "color": color or WHITE}])


def image(name, pos, size, color, anchor=(0.5, 0.5), active=True, children=None, sprite=None, raycast=True):
    img = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        img["sprite"] = sprite
    return ui(name, pos, size, anchor, [img], children, active)


def overlay(name, caption):
    """A full-screen overlay that blocks the interface under it while an ad is on its way."""
    return image(name, (0, 0), (1280, 720), DIM, active=False, children=[
        image("Card", (0, 0), (420, 120), SLATE, sprite="rounded", raycast=False, children=[
            label("Text", caption, (0, 0), (400, 60), 28, LIGHT),
        ]),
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
        # The stand-in for the standard banner, at the top centre.
        image("CPBanner", (0, -30), (340, 60), SLATE, anchor=(0.5, 1), active=False, sprite="rounded", children=[
            label("Text", "SAMPLE  ·  More Skidline games", (0, 0), (330, 50), 18, ORANGE),
        ]),
        # The stand-in for the medium rectangle, in its corner.
        image("CPNative", (165, 140), (310, 260), SLATE, anchor=(0, 0), active=False, sprite="rounded", children=[
            label("Title", "SAMPLE", (0, 95), (300, 40), 18, LIGHT),
            label("Text", "Skidline Rally", (0, 20), (300, 60), 32, ORANGE),
            label("Hint", "free on the store", (0, -60), (300, 40), 18, LIGHT),
        ]),
        overlay("LoadingScreen", "Loading..."),
        overlay("RewardedLoading", "Loading video..."),
    ])
    return {"name": "AdsController", "components": [controller], "children": [canvas]}


# --- placements the scene generators use ---------------------------------------------------------


def initialize_ads():
    """The object of the start-up scene that makes sure the ad controller exists."""
    return obj("InitializeAds", comps=[{"type": "InitializeAds"}])


def find(node, path):
    """The object at a path of names below `node` ("CompletePanel/Next")."""
    for name in path.split("/"):
        node = next(c for c in node.get("children", []) if c["name"] == name)
    return node


def gm_call(method):
    return {"target": "/GameManager", "component": "GameManager", "method": method}


def panel_ads(buttons, native=True, cp_banner=True):
    return {"type": "ShowAdsOnPannels", "IsNative": native, "IsCpBanner": cp_banner, "_waitPlayAds": 2,
            "_buttons": buttons}


def watch_video(rewards):
    """A watch-video button: the click goes to WatchVideo, the reward list pays after the video."""
    return {"type": "WatchVideo", "RewadFunction": rewards}


def place_gameplay_ads(scene):
    """The gameplay scene's ads: panel ads on the complete and fail panels (not on the pause
    panel, which a player opens often), the 2X REWARD and free-cash buttons through rewarded
    videos, and the free-cash countdown."""
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    complete = find(canvas, "CompletePanel")
    complete["components"].append(panel_ads([f"/Canvas/CompletePanel/{b}" for b in ("Next", "Retry", "Leave", "Home")]))
    fail = find(canvas, "FailPanel")
    fail["components"].append(panel_ads([f"/Canvas/FailPanel/{b}" for b in ("Retry", "Leave", "Home")]))
    for path, reward in (("CompletePanel/Watchvideobutton", "_2xreward"), ("WatchVideoPopup/Watch", "checkpointreward_video")):
        button = find(canvas, path)
        for c in button["components"]:
            if c["type"] == "Button":
                c["onClick"] = []
        button["components"].append(watch_video([gm_call(reward)]))
    scene["objects"].insert(len(scene["objects"]) - 1, obj("AdPopEnabler", comps=[{"type": "AdPopEnabler"}]))
    # The free-cash popup's attention animation: the amount pulses on an orange glow; the
    # controller switches the animator on with the popup. A popup left alone closes itself at
    # the clip's end through its animation event (and the countdown starts again).
    anim = find(canvas, "WatchVideoPopup/watchvideoanim")
    anim["components"] += [
        {"type": "Image", "sprite": "rounded", "color": [ORANGE[0], ORANGE[1], ORANGE[2], 0.15], "raycastTarget": False},
        {"type": "WatchAnimationEvent", "_watchVideo": "/Canvas/WatchVideoPopup/Watch"},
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


def main():
    write(os.path.join(ROOT, "assets", "templates", "AdsController.json"), ads_controller_template())


if __name__ == "__main__":
    main()
