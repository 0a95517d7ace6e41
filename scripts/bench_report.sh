#!/usr/bin/env bash
# Runs the frame benchmarks once (repetitions interleaved, so each pair shares the machine's
# moment) and prints the ratios: a whole frame against the same Bullet world stepped directly,
# the cost of one more static collider, and headless play against real time.
#   scripts/bench_report.sh [build dir] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${2:-7}
[ -d "$build" ] || scripts/build.sh "$build" >/dev/null
cmake --build "$build" --target skidline_bench >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/skidline_bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_format=json --benchmark_out="$out" >/dev/null 2>&1
python3 - "$out" <<'PY'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
times, counters = {}, {}
for r in runs:
    if r.get("run_type") != "iteration":
        continue
    name = r["run_name"].replace("/iterations:1", "")
    times.setdefault(name, []).append(r["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[r["time_unit"]])
    if "realtime_factor" in r:
        counters.setdefault(name, []).append(r["realtime_factor"])
med = {k: statistics.median(v) for k, v in times.items()}
def row(label, value, goal):
    print(f"  {label:<58} {value:>10}   {goal}")
print(f"medians of {len(next(iter(times.values())))} interleaved repetitions")
print("whole frame (one fixed step) against the same Bullet world stepped directly:")
for d in (0, 1):
    f, b = med[f"BM_GameplayFrame/destruction:{d}"], med[f"BM_GameplayBullet/destruction:{d}"]
    label = "gameplay scene" + (", destruction set placed" if d else "")
    row(f"{label}: {f/1e3:.2f} us / {b/1e3:.2f} us", f"{f/b:.2f}x", "(goal <= 2x)")
f, b = med["BM_CourseFrame/boxes:300"], med["BM_CourseBullet/boxes:300"]
row(f"300-box course: {f/1e3:.2f} us / {b/1e3:.2f} us", f"{f/b:.2f}x", "")
print("one more static box (frame against Bullet's own):")
for n in (300, 1000, 3000):
    fo = (med[f"BM_CourseFrame/boxes:{n}"] - med["BM_CourseFrame/boxes:0"]) / n
    bo = (med[f"BM_CourseBullet/boxes:{n}"] - med["BM_CourseBullet/boxes:0"]) / n
    row(f"at {n} boxes: {fo:.1f} ns / {bo:.1f} ns", f"{fo/bo:.2f}x" if bo > 0 else "-", "(goal <= 2x)")
print("headless play, five minutes at 60 frames a second, scene load excluded:")
for d in (0, 1):
    v = statistics.median(counters[f"BM_FiveMinuteDrive/destruction:{d}"])
    label = "circling at half throttle" + (", destruction set placed" if d else "")
    row(label, f"{v:.0f}x", "real time (goal >= 2000x)")
PY
