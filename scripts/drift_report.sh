#!/usr/bin/env bash
# The drift figures of every player car and of the first drift level's figure of eight, from
# the drift test and scenario (which hold only loose bounds). Usage: scripts/drift_report.sh [build]
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
echo "== per car (test course, from 60 km/h) =="
"$build/tests/skidline_tests" --gtest_filter='VehicleDrift.SlidesStartHoldAndEndAsTheDriverAsks' | grep '^drift car'
echo "== first drift level, held figure of eight =="
"$build/skidline" --headless --script tests/scenarios/vehicle/drift_figure_eight.scn | grep -E ' print |passed'
