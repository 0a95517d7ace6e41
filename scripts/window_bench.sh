#!/usr/bin/env bash
# The windowed game's speed under Xvfb with Mesa's software OpenGL, at 1280x720, two ways:
#  - "scene": the scene SCENE opened directly (--scene; render scale 1, no frame cap);
#  - "game": as a player plays it: the start-up scene (its render scale of 0.75 and its cap of
#    60 frames a second), the menu, then the drive at half throttle with the wheel turned
#    (--drive); its frames are those of the drive, its first frame the start-up's first picture.
# Each run prints its median frame time and the time from the process's start to its first
# picture, then the medians over the runs. With several binaries the runs alternate between them
# (A B A B ...), so that a before/after pair shares the machine's load.
#
#   scripts/window_bench.sh [-n RUNS] [-f FRAMES] [-s SCENE] [-m scene|game|both] [--drive] [BINARY ...]
#
# BINARY defaults to build/skidline; -m defaults to both. The scene runs start from a fresh
# preference store (--fresh): the gameplay scene then begins with its first-start loading screen
# over the drive. --drive uses that up first (one short run into a temporary store), so that the
# scene runs show the drive itself. The game runs use a store with the privacy policy accepted
# and the first-start screens seen. Not part of ./test: times depend on the machine and its load.
# SKIDLINE_XVFB_DISPLAY=N runs every Xvfb on display :N (one at a time) instead of any free one.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
runs=5 frames=600 scene=2 drive=0 mode=both
binaries=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    -f) frames=$2; shift 2 ;;
    -s) scene=$2; shift 2 ;;
    -m) mode=$2; shift 2 ;;
    --drive) drive=1; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) binaries+=("$1"); shift ;;
  esac
done
[ ${#binaries[@]} -eq 0 ] && binaries=("$repo/build/skidline")
for b in "${binaries[@]}"; do
  [ -x "$b" ] || { echo "window_bench: no program at $b (build it first: scripts/build.sh)"; exit 2; }
done
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window_bench: SKIP: xvfb-run is missing (install xvfb and xauth: scripts/deps.sh)"
  exit 0
fi

xvfb=(xvfb-run -a)
[ -n "${SKIDLINE_XVFB_DISPLAY:-}" ] && xvfb=(xvfb-run -n "$SKIDLINE_XVFB_DISPLAY")
# On a fixed display the last run's server must be gone before the next starts.
free_display() {
  [ -n "${SKIDLINE_XVFB_DISPLAY:-}" ] || return 0
  for _ in $(seq 100); do [ -e "/tmp/.X${SKIDLINE_XVFB_DISPLAY}-lock" ] || return 0; sleep 0.05; done
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1

# One run: prints "<median frame ms> <first frame ms>", or nothing when the game printed no times.
run_once() {
  local bin=$1 how=$2 store=()
  free_display
  if [ "$how" = game ]; then
    cp "$work/played.sqlite" "$work/run.sqlite"
    "${xvfb[@]}" -s "-screen 0 1280x720x24 -nolisten tcp" "$bin" --prefs "$work/run.sqlite" --mute --drive --frames "$frames" \
      >"$work/run.log" 2>&1
    sed -n 's/.*median frame time \([0-9.]*\) ms, first frame \([0-9.]*\) ms after start.*/\1 \2/p' "$work/run.log"
    return
  fi
  if [ "$drive" = 1 ]; then
    cp "$work/used.sqlite" "$work/run.sqlite"
    store=(--prefs "$work/run.sqlite")
  else
    store=(--fresh)
  fi
  "${xvfb[@]}" -s "-screen 0 1280x720x24 -nolisten tcp" "$bin" "${store[@]}" --mute --scene "$scene" --frames "$frames" \
    >"$work/run.log" 2>&1
  sed -n 's/.*median frame time \([0-9.]*\) ms, first frame \([0-9.]*\) ms after start.*/\1 \2/p' "$work/run.log"
}

case $mode in scene) modes=(scene) ;; game) modes=(game) ;; both) modes=(scene game) ;;
  *) echo "window_bench: -m takes scene, game or both"; exit 2 ;; esac
if [[ " ${modes[*]} " == *" game "* ]]; then
  printf 'pref set Policy string yes\npref set StartLoading int 1\npref set Tutorial int 1\n' >"$work/played.scn"
  "${binaries[0]}" --script "$work/played.scn" --prefs "$work/played.sqlite" >"$work/played.log" 2>&1 ||
    { echo "window_bench: the store for the game runs could not be made:"; cat "$work/played.log"; exit 1; }
fi
if [ "$drive" = 1 ]; then
  free_display
  "${xvfb[@]}" -s "-screen 0 1280x720x24 -nolisten tcp" "${binaries[0]}" --prefs "$work/used.sqlite" --mute --scene 2 --frames 3 \
    >"$work/first.log" 2>&1 || { echo "window_bench: the first run failed:"; cat "$work/first.log"; exit 1; }
fi

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "$frames frames, $runs runs each; load $(cut -d' ' -f1-3 /proc/loadavg)"
for how in "${modes[@]}"; do
  if [ "$how" = game ]; then label="game: start-up, menu, drive"
  else label="scene $scene opened directly$([ "$drive" = 1 ] && echo ', the drive' || echo ', fresh store')"; fi
  echo "$label"
  for ((r = 1; r <= runs; ++r)); do
    for i in "${!binaries[@]}"; do
      result=$(run_once "${binaries[$i]}" "$how")
      if [ -z "$result" ]; then
        echo "window_bench: ${binaries[$i]} printed no frame times:"; cat "$work/run.log"; exit 1
      fi
      echo "$result" >>"$work/times-$how-$i"
      printf '  run %d  %-40s frame %7s ms  first frame %5s ms\n' "$r" "${binaries[$i]}" $result
    done
  done
  for i in "${!binaries[@]}"; do
    printf '  median %-40s frame %7s ms  first frame %5s ms\n' "${binaries[$i]}" \
      "$(cut -d' ' -f1 "$work/times-$how-$i" | median)" "$(cut -d' ' -f2 "$work/times-$how-$i" | median)"
  done
done
