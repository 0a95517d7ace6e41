#!/usr/bin/env python3
"""Checks the one-way folders of the game.

Every source folder may include only the folders below it (LAYERS, from the ground up), and no
two game units (a class's header and source together) in src/ above the engine layer may
include each other. Prints each
offending include as FILE:LINE and exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# folder -> the folders its files may include (its own included). The same order is what
# CMakeLists.txt links; a file's includes name folders ("gameplay/GameManager.h").
LAYERS = {
    "src/platform": {"platform"},
    "src/base": {"platform", "base"},
    "src/gameplay": {"platform", "base", "gameplay"},
    "src/play": {"platform", "base", "gameplay", "play"},
    "src/frontend": {"platform", "base", "frontend"},
    "src/ads": {"platform", "base", "gameplay", "ads"},
    "app/runner": {"platform", "base", "gameplay", "play", "frontend", "ads", "runner"},
    "app/desktop": {"platform", "base", "gameplay", "play", "frontend", "ads", "runner", "desktop"},
    "app": {"platform", "base", "gameplay", "play", "frontend", "ads", "runner", "desktop"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    rel = path.relative_to(ROOT).as_posix()
    best = None
    for folder in LAYERS:
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def sources():
    for top in ("src", "app"):
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield path


def main():
    faults = []
    unit_includes = {}  # unit (path without suffix) -> {included unit: "file:line"}
    for path in sources():
        folder = folder_of(path)
        allowed = LAYERS.get(folder, set())
        unit = path.with_suffix("").relative_to(ROOT).as_posix()
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            where = f"{path.relative_to(ROOT).as_posix()}:{number}"
            top = target.split("/", 1)[0]
            if "/" in target and top not in allowed:
                faults.append(f"{where}: includes \"{target}\", above its folder {folder}")
            target_unit = None
            for base in (ROOT / "src", ROOT / "app"):
                candidate = base / target
                if candidate.exists():
                    target_unit = candidate.with_suffix("").relative_to(ROOT).as_posix()
            game_unit = unit.startswith("src/") and not unit.startswith("src/platform/")
            if game_unit and target_unit and target_unit != unit:
                unit_includes.setdefault(unit, {}).setdefault(target_unit, where)
    for unit, targets in sorted(unit_includes.items()):
        for other, where in sorted(targets.items()):
            back = unit_includes.get(other, {}).get(unit)
            if back and unit < other:
                faults.append(f"{where} and {back}: {unit} and {other} include each other")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the folders' order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
