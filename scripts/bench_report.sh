#!/usr/bin/env bash
# Runs the frame benchmarks once (repetitions interleaved, so each pair shares the machine's
# moment) and prints, with the car's state behind each figure, the ratios and their goals: a
# whole frame against Bullet's step of the same world in the same state (moving and against a
# wall), 200 resting boxes against none, headless play against real time, the cost of one more
# static collider, the first window picture (when Xvfb is there) and the headless peak memory.
# Exits 1 when two sides of a ratio drove in different states, or a bench reported an error.
#   scripts/bench_report.sh [build dir] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${2:-5}
[ -d "$build" ] || scripts/build.sh "$build" >/dev/null
cmake --build "$build" --target skidline_bench skidline >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/skidline_bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_format=json --benchmark_out="$out" >/dev/null 2>&1 || true
# Peak memory of a headless run: the demo (its drive included), as a player's --headless runs it.
peak_file=$(mktemp)
/usr/bin/time -o "$peak_file" -f '%M' "$build/skidline" --headless --fresh >/dev/null 2>&1 || true
peak=$(tail -1 "$peak_file"); rm -f "$peak_file"
# The first window picture of the default scene from the process's start (Xvfb, software OpenGL).
first=$(scripts/window_bench.sh -m scene -s 0 -n "$reps" -f 10 "$build/skidline" 2>/dev/null |
        sed -n 's/^  median .*first frame *\([0-9.]*\) ms.*/\1/p')
python3 - "$out" "$peak" "${first:-}" <<'PY'
import json, statistics, sys
data = json.load(open(sys.argv[1]))["benchmarks"]
peak_kb = int(sys.argv[2]) if sys.argv[2].isdigit() else 0
first_ms = sys.argv[3]
times, counters, errors = {}, {}, []
for r in data:
    name = r["run_name"].replace("/iterations:1", "").replace("/manual_time", "")
    if r.get("error_occurred"):
        errors.append(f"{name}: {r.get('error_message')}")
        continue
    if r.get("run_type") != "iteration":
        continue
    times.setdefault(name, []).append(r["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[r["time_unit"]])
    for k, v in r.items():
        if k in ("kmh", "contact", "x_min", "x_max", "z_min", "z_max", "bullet_in_frame", "realtime_factor", "asleep"):
            counters.setdefault(name, {}).setdefault(k, []).append(v)
med = {k: statistics.median(v) for k, v in times.items()}
cm = {n: {k: statistics.median(v) for k, v in c.items()} for n, c in counters.items()}
parted = list(errors)

def state(n):
    c = cm[n]
    return (f"{c['kmh']:5.1f} km/h, contact {100 * c['contact']:3.0f}%, "
            f"x {c['x_min']:.0f}..{c['x_max']:.0f}, z {c['z_min']:.0f}..{c['z_max']:.0f}")

def same_state(a, b):
    x, y = cm[a], cm[b]
    ok = (abs(x["kmh"] - y["kmh"]) <= 2 + 0.1 * max(x["kmh"], y["kmh"]) and abs(x["contact"] - y["contact"]) <= 0.1
          and all(abs(x[k] - y[k]) <= 5 for k in ("x_min", "x_max", "z_min", "z_max")))
    if not ok:
        parted.append(f"{a} and {b} drove apart: {state(a)} against {state(b)}")
    return ok

def row(label, value, goal=""):
    print(f"  {label:<66} {value:>9}   {goal}")

reps = len(next(iter(times.values()))) if times else 0
print(f"medians of {reps} interleaved repetitions, one run")
print("whole frame (one fixed step) against Bullet's step of the same world, same state:")
for wall, what in ((0, "moving on open road"), (1, "pressed against a wall")):
    f, b = f"BM_GameplayFrame/wall:{wall}/boxes:0", f"BM_GameplayBullet/wall:{wall}/boxes:0"
    if f not in med or b not in med:
        continue
    same_state(f, b)
    print(f"  {what}:")
    print(f"    frame:  {state(f)}")
    print(f"    Bullet: {state(b)}")
    inside = cm[f]["bullet_in_frame"] * 1e9
    row(f"  frame {med[f]/1e3:.2f} us / Bullet's step {med[b]/1e3:.2f} us", f"{med[f]/med[b]:.2f}x", "(goal <= 2x)")
    row(f"  frame {med[f]/1e3:.2f} us / Bullet's step inside those frames {inside/1e3:.2f} us", f"{med[f]/inside:.2f}x", "(goal <= 2x)")
print("200 resting dynamic boxes (asleep) on the plaza, car moving:")
f0, f2 = "BM_GameplayFrame/wall:0/boxes:0", "BM_GameplayFrame/wall:0/boxes:200"
if f0 in med and f2 in med:
    same_state(f0, f2)
    b0, b2 = cm[f0]["bullet_in_frame"] * 1e9, cm[f2]["bullet_in_frame"] * 1e9
    print(f"    {state(f2)}, {cm[f2]['asleep']:.0f} bodies asleep")
    row(f"frame {med[f2]/1e3:.2f} us against {med[f0]/1e3:.2f} us", f"+{100 * (med[f2] / med[f0] - 1):.0f}%", "(goal <= +5%)")
    row(f"  of which Bullet's own step {b2/1e3:.2f} us against {b0/1e3:.2f} us", f"+{(b2 - b0)/1e3:.2f} us")
    row(f"  and the rest of the frame", f"+{(med[f2] - b2 - med[f0] + b0)/1e3:.2f} us")
print("headless play, five minutes at 60 frames a second, scene load excluded, car moving:")
for n in (0, 200):
    k = f"BM_FiveMinuteDrive/boxes:{n}"
    if k in cm:
        row(f"{'no boxes' if n == 0 else f'{n} resting boxes'}: {state(k)}", f"{cm[k]['realtime_factor']:.0f}x", "real time (goal >= 3000x)")
print("test course, car circling on its ground (put back every 10 s):")
for n in (0, 300, 1000, 3000):
    same_state(f"BM_CourseFrame/boxes:{n}", f"BM_CourseBullet/boxes:{n}")
print(f"    frame:  {state('BM_CourseFrame/boxes:300')} (300 boxes)")
print(f"    Bullet: {state('BM_CourseBullet/boxes:300')}")
f, b = med["BM_CourseFrame/boxes:300"], med["BM_CourseBullet/boxes:300"]
row(f"300-box course: frame {f/1e3:.2f} us / Bullet's step {b/1e3:.2f} us", f"{f/b:.2f}x")
for n in (300, 1000, 3000):
    fo = (med[f"BM_CourseFrame/boxes:{n}"] - med["BM_CourseFrame/boxes:0"]) / n
    bo = (med[f"BM_CourseBullet/boxes:{n}"] - med["BM_CourseBullet/boxes:0"]) / n
    row(f"one more static box at {n}: frame +{fo:.1f} ns, Bullet +{bo:.1f} ns", f"{fo/bo:.2f}x" if bo > 0 else "-")
print("window (Xvfb, software OpenGL; scripts/window_bench.sh for the frame times):")
row("first picture of the default scene after the process's start", f"{first_ms} ms" if first_ms else "-", "(goal <= 120 ms, quiet machine)")
print("memory:")
row("headless peak (the demo, maximum resident set)", f"{peak_kb / 1024:.1f} MB" if peak_kb else "-", "(goal about 23 MB)")
if parted:
    print("FAILED:")
    for p in parted:
        print("  " + p)
    sys.exit(1)
PY
