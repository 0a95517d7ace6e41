#!/usr/bin/env python3
"""Writes every generated scene (assets/scenes/0.json, 1.json, 2.json) and template
(assets/templates/PlayerCar0..6, DestructionSet1..5, AdsController, DailyRewardTile).

Run from anywhere: python3 tools/build_content.py
With --check it writes nothing in the source tree: it builds into a temporary folder, names
every generated file that differs from the committed one and exits 1 if there is one.
"""
import filecmp
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import base, build_all  # noqa: E402


def check():
    with tempfile.TemporaryDirectory() as tmp:
        base.output_to(tmp)
        build_all()
        stale = [rel for rel in base.written
                 if not os.path.exists(os.path.join(base.ROOT, rel))
                 or not filecmp.cmp(os.path.join(tmp, rel), os.path.join(base.ROOT, rel), shallow=False)]
    for rel in stale:
        print(f"{rel}: not what tools/build_content.py writes (run it and commit the result)")
    if not stale:
        print(f"{len(base.written)} generated files are current")
    return 1 if stale else 0


if __name__ == "__main__":
    if "--check" in sys.argv[1:]:
        sys.exit(check())
    build_all()
