#!/usr/bin/env bash
# Runs the frame benchmarks once and prints, with the car's state behind each figure, the ratios
# and the goals, each marked met or not met:
#  - a whole frame against Bullet's step of the same world in the same state (moving, and pressed
#    against a wall), and 200 resting boxes against none: from callgrind's instruction counts
#    (the gameplay cases run once more under callgrind, a fixed number of steps each, so that both
#    sides of a ratio drive the same steps), which a busy machine does not change; the times of
#    the interleaved repetitions are printed beside them;
#  - headless play against real time: five minutes of driving, per second of the thread's
#    processor time (a busy machine's wall clock also counts the time other work had the core;
#    the wall-clock figure is printed too);
#  - the first window picture of the default scene (Xvfb, software OpenGL; the median of the
#    runs), and the headless peak memory against main's before this work.
# Also the cost of one more static collider. Exits 1 when two sides of a ratio drove in different
# states, or a bench reported an error; a goal not met is printed, not an error.
#   scripts/bench_report.sh [build dir] [repetitions]
# SKIDLINE_XVFB_DISPLAY=N puts the window runs on display :N. Without valgrind the ratios come
# from the times.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${2:-5}
steps=1500 # gameplay steps counted under callgrind: the moving car's whole circle (30 s of play)
[ -d "$build" ] || scripts/build.sh "$build" >/dev/null
cmake --build "$build" --target skidline_bench skidline >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/skidline_bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_format=json --benchmark_out="$work/times.json" >/dev/null 2>&1 || true
# Instruction counts of the gameplay cases, counted only inside what each case times.
if command -v valgrind >/dev/null 2>&1 && command -v callgrind_annotate >/dev/null 2>&1; then
  mkdir "$work/cg"
  SKIDLINE_BENCH_ITERATIONS=$steps valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/cg/out.%p" \
      "$build/bench/skidline_bench" --benchmark_filter='BM_Gameplay(Frame|Bullet)' --benchmark_format=json \
      --benchmark_out="$work/cg/states.json" >/dev/null 2>&1 || true
fi
# Peak memory of a headless run: the demo (its drive included), as a player's --headless runs it.
/usr/bin/time -o "$work/peak" -f '%M' "$build/skidline" --headless --fresh >/dev/null 2>&1 || true
peak=$(tail -1 "$work/peak")
# The first window picture of the default scene from the process's start (Xvfb, software OpenGL).
first=$(scripts/window_bench.sh -m scene -s 0 -n "$reps" -f 10 "$build/skidline" 2>/dev/null |
        sed -n 's/^  median .*first frame *\([0-9.]*\) ms.*/\1/p')
python3 - "$work" "$peak" "${first:-}" "$reps" "$steps" <<'PY'
import glob, json, re, statistics, subprocess, sys
work, peak_arg, first_ms, reps, steps = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
peak_kb = int(peak_arg) if peak_arg.isdigit() else 0
STATE_KEYS = ("kmh", "contact", "x_min", "x_max", "z_min", "z_max")

def load(path):
    try:
        return json.load(open(path))["benchmarks"]
    except (OSError, ValueError, KeyError):
        return []

def gather(rows):
    times, counters, errors = {}, {}, []
    for r in rows:
        name = re.sub(r"/(iterations:\d+|manual_time)", "", r["run_name"])
        if r.get("error_occurred"):
            errors.append(f"{name}: {r.get('error_message')}")
            continue
        if r.get("run_type") != "iteration":
            continue
        times.setdefault(name, []).append(r["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[r["time_unit"]])
        for k, v in r.items():
            if k in STATE_KEYS + ("bullet_in_frame", "realtime_factor", "realtime_factor_cpu", "asleep"):
                counters.setdefault(name, {}).setdefault(k, []).append(v)
    med = {k: statistics.median(v) for k, v in times.items()}
    cm = {n: {k: statistics.median(v) for k, v in c.items()} for n, c in counters.items()}
    return med, cm, errors

med, cm, errors = gather(load(f"{work}/times.json"))
cg_states_rows = load(f"{work}/cg/states.json")
_, cg_cm, cg_errors = gather(cg_states_rows)
parted = list(errors) + [f"under callgrind: {e}" for e in cg_errors]
verdicts = []

# Instructions per iteration of each case, and of Bullet's step inside the frame cases.
ir, ir_bullet = {}, {}
for path in sorted(glob.glob(f"{work}/cg/out.*")):
    head = open(path, errors="replace").read(4096)
    m = re.search(r"^desc: Trigger: Client Request: bench (\S+) iterations (\d+)", head, re.M)
    if not m or int(m.group(2)) == 0:
        continue
    name, n = m.group(1), int(m.group(2))
    total = int(re.search(r"^totals: (\d+)", open(path, errors="replace").read(), re.M).group(1))
    ir[name] = total / n
    if name.startswith("BM_GameplayFrame"):
        out = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "btDiscreteDynamicsWorld::stepSimulation" in line:
                ir_bullet[name] = int(line.split()[0].replace(",", "")) / n
                break

def state(c):
    return (f"{c['kmh']:5.1f} km/h, contact {100 * c['contact']:3.0f}%, "
            f"x {c['x_min']:.0f}..{c['x_max']:.0f}, z {c['z_min']:.0f}..{c['z_max']:.0f}")

def same_state(table, a, b, where=""):
    x, y = table[a], table[b]
    ok = (abs(x["kmh"] - y["kmh"]) <= 2 + 0.1 * max(x["kmh"], y["kmh"]) and abs(x["contact"] - y["contact"]) <= 0.1
          and all(abs(x[k] - y[k]) <= 5 for k in ("x_min", "x_max", "z_min", "z_max")))
    if not ok:
        parted.append(f"{where}{a} and {b} drove apart: {state(x)} against {state(y)}")
    return ok

def row(label, value, goal=""):
    print(f"  {label:<72} {value:>9}   {goal}")

def verdict(goal, figure, ok, how):
    mark = "met" if ok else "NOT met"
    verdicts.append((goal, figure, mark, how))
    return mark

print(f"times: medians of {reps} interleaved repetitions, one run (load {open('/proc/loadavg').read().split()[0]})")
if ir:
    print(f"instructions: callgrind, {steps} steps of each gameplay case after the same start-up")
print("whole frame (one fixed step) against Bullet's step of the same world, same state:")
for wall, what in ((0, "moving on open road"), (1, "pressed against a wall")):
    f, b = f"BM_GameplayFrame/wall:{wall}/boxes:0", f"BM_GameplayBullet/wall:{wall}/boxes:0"
    print(f"  {what}:")
    if f in med and b in med:
        same_state(cm, f, b)
        print(f"    frame:  {state(cm[f])}")
        print(f"    Bullet: {state(cm[b])}")
        inside = cm[f]["bullet_in_frame"] * 1e9
        row(f"  time: frame {med[f]/1e3:.2f} us / Bullet's step {med[b]/1e3:.2f} us", f"{med[f]/med[b]:.2f}x")
        row(f"  time: frame / Bullet's step inside those frames {inside/1e3:.2f} us", f"{med[f]/inside:.2f}x")
    if f in ir and b in ir:
        same_state(cg_cm, f, b, "under callgrind: ")
        print(f"    counted: frame {state(cg_cm[f])}; Bullet {state(cg_cm[b])}")
        ratio = ir[f] / ir[b]
        row(f"  instructions: frame {ir[f]/1e3:.1f}k / Bullet's step {ir[b]/1e3:.1f}k", f"{ratio:.2f}x",
            "(goal <= 2x) " + verdict(f"frame / Bullet's step, {what}", f"{ratio:.2f}x", ratio <= 2.0, "callgrind"))
        if f in ir_bullet:
            row(f"  instructions: frame / Bullet's step inside those frames {ir_bullet[f]/1e3:.1f}k", f"{ir[f]/ir_bullet[f]:.2f}x")
    elif f in med and b in med:
        ratio = med[f] / med[b]
        row("  (no callgrind: the goal is judged on the times)", f"{ratio:.2f}x",
            "(goal <= 2x) " + verdict(f"frame / Bullet's step, {what}", f"{ratio:.2f}x", ratio <= 2.0, "times"))
print("200 resting dynamic boxes (asleep) on the plaza, car moving:")
f0, f2 = "BM_GameplayFrame/wall:0/boxes:0", "BM_GameplayFrame/wall:0/boxes:200"
if f0 in med and f2 in med:
    same_state(cm, f0, f2)
    b0, b2 = cm[f0]["bullet_in_frame"] * 1e9, cm[f2]["bullet_in_frame"] * 1e9
    print(f"    {state(cm[f2])}, {cm[f2]['asleep']:.0f} bodies asleep")
    row(f"time: frame {med[f2]/1e3:.2f} us against {med[f0]/1e3:.2f} us", f"+{100 * (med[f2] / med[f0] - 1):.0f}%")
    row(f"  of which Bullet's own step {b2/1e3:.2f} us against {b0/1e3:.2f} us", f"+{(b2 - b0)/1e3:.2f} us")
if f0 in ir and f2 in ir:
    same_state(cg_cm, f0, f2, "under callgrind: ")
    extra = 100 * (ir[f2] / ir[f0] - 1)
    row(f"instructions: frame {ir[f2]/1e3:.1f}k against {ir[f0]/1e3:.1f}k", f"+{extra:.1f}%",
        "(goal <= +5%) " + verdict("200 resting boxes", f"+{extra:.1f}%", extra <= 5.0, "callgrind"))
    if f0 in ir_bullet and f2 in ir_bullet:
        db = ir_bullet[f2] - ir_bullet[f0]
        row(f"  of which Bullet's own step {ir_bullet[f2]/1e3:.1f}k against {ir_bullet[f0]/1e3:.1f}k", f"+{db/1e3:.1f}k")
        row(f"  and the rest of the frame", f"+{(ir[f2] - ir[f0] - db)/1e3:.1f}k")
elif f0 in med and f2 in med:
    extra = 100 * (med[f2] / med[f0] - 1)
    row("(no callgrind: the goal is judged on the times)", f"+{extra:.0f}%",
        "(goal <= +5%) " + verdict("200 resting boxes", f"+{extra:.0f}%", extra <= 5.0, "times"))
print("headless play, five minutes at 60 frames a second, scene load excluded, car moving:")
for n in (0, 200):
    k = f"BM_FiveMinuteDrive/boxes:{n}"
    if k not in cm:
        continue
    what = "no boxes" if n == 0 else f"{n} resting boxes"
    c = cm[k]
    row(f"{what}: {state(c)}, by the wall clock", f"{c['realtime_factor']:.0f}x")
    if "realtime_factor_cpu" in c:
        goal = "(goal >= 3000x) " + verdict("headless against real time", f"{c['realtime_factor_cpu']:.0f}x",
                                          c["realtime_factor_cpu"] >= 3000, "processor time") if n == 0 else ""
        row(f"{what}: by the thread's processor time", f"{c['realtime_factor_cpu']:.0f}x", goal)
print("test course, car circling on its ground (put back every 10 s):")
if all(f"BM_Course{s}/boxes:{n}" in med for s in ("Frame", "Bullet") for n in (0, 300, 1000, 3000)):
    for n in (0, 300, 1000, 3000):
        same_state(cm, f"BM_CourseFrame/boxes:{n}", f"BM_CourseBullet/boxes:{n}")
    print(f"    frame:  {state(cm['BM_CourseFrame/boxes:300'])} (300 boxes)")
    print(f"    Bullet: {state(cm['BM_CourseBullet/boxes:300'])}")
    f, b = med["BM_CourseFrame/boxes:300"], med["BM_CourseBullet/boxes:300"]
    row(f"time: 300-box course: frame {f/1e3:.2f} us / Bullet's step {b/1e3:.2f} us", f"{f/b:.2f}x")
    for n in (300, 1000, 3000):
        fo = (med[f"BM_CourseFrame/boxes:{n}"] - med["BM_CourseFrame/boxes:0"]) / n
        bo = (med[f"BM_CourseBullet/boxes:{n}"] - med["BM_CourseBullet/boxes:0"]) / n
        row(f"time: one more static box at {n}: frame +{fo:.1f} ns, Bullet +{bo:.1f} ns", f"{fo/bo:.2f}x" if bo > 0 else "-")
print("window (Xvfb, software OpenGL; scripts/window_bench.sh for the frame times):")
if first_ms:
    goal = "(goal <= 120 ms, quiet machine) " + verdict("first window picture", f"{first_ms} ms", float(first_ms) <= 120, "time")
else:
    goal = "(goal <= 120 ms, quiet machine)"
row(f"first picture of the default scene after the process's start, median of {reps}", f"{first_ms} ms" if first_ms else "-", goal)
print("memory:")
# Unchanged: main measured 25.4 MB here before the sleeping bodies and the window's start were
# made cheaper (an older main's 23 MB grew with the content since); within 3 % of it.
PEAK_BEFORE_MB = 25.4
row("headless peak (the demo, maximum resident set)", f"{peak_kb / 1024:.1f} MB" if peak_kb else "-",
    f"(goal unchanged, {PEAK_BEFORE_MB} MB before)")
if peak_kb:
    verdict("headless peak memory", f"{peak_kb / 1024:.1f} MB", peak_kb / 1024 <= PEAK_BEFORE_MB * 1.03, "maximum resident set")
print("goals:")
for goal, figure, mark, how in verdicts:
    print(f"  {goal:<48} {figure:>9}  {mark:<8} ({how})")
if parted:
    print("FAILED:")
    for p in parted:
        print("  " + p)
    sys.exit(1)
PY
