#!/usr/bin/env python3
"""Writes every generated scene (assets/scenes/0.json, 1.json, 2.json) and template
(assets/templates/PlayerCar0..6, DestructionSet1..5, AdsController, DailyRewardTile).

Run from anywhere: python3 tools/build_content.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import build_all  # noqa: E402

if __name__ == "__main__":
    build_all()
