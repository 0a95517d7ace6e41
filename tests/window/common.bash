# Shared by the window tests: a private X display under Xvfb with Mesa's software OpenGL, and
# the skip (exit 77) where no display server can start. Sourced with $game set.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v xvfb-run >/dev/null 2>&1 && ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: no Xvfb here (install xvfb and xauth: scripts/deps.sh)"
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1

# xvfb-run on any free display, or on display :N with SKIDLINE_XVFB_DISPLAY=N (then run the
# window tests one at a time: ctest -j1 -R window/); on a fixed display the last run's server
# must be gone before the next starts.
xvfb_run() {
  if [ -n "${SKIDLINE_XVFB_DISPLAY:-}" ]; then
    for _ in $(seq 100); do [ -e "/tmp/.X${SKIDLINE_XVFB_DISPLAY}-lock" ] || break; sleep 0.05; done
    xvfb-run -n "$SKIDLINE_XVFB_DISPLAY" "$@"
  else
    xvfb-run -a "$@"
  fi
}

# Runs the game on a private display of the size $1 (WIDTHxHEIGHT); the rest is the command.
# With --fullscreen the game's window takes the whole display, so the window has that size.
run_on_sized_display() {
  local size=$1; shift
  if command -v xvfb-run >/dev/null 2>&1; then
    xvfb_run -s "-screen 0 ${size}x24 -nolisten tcp" "$@"
  else
    Xvfb :97 -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    local xpid=$!
    sleep 2
    DISPLAY=:97 "$@"
    local rc=$?
    kill "$xpid" 2>/dev/null
    return $rc
  fi
}

# Runs the game on a private 1280x720x24 display.
run_on_display() { run_on_sized_display 1280x720 "$@"; }

# Skips when the log of a run says that no display could be opened; fails on another error.
check_first_run() {
  local rc=$1 log=$2
  if [ "$rc" -eq 3 ] || grep -qiE "no display|no window|cannot open display|xvfb-run: error" "$log"; then
    echo "SKIP: no display server could be started:"; cat "$log"
    exit 77
  fi
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: the first run exited with $rc"; cat "$log"; exit 1
  fi
}

# The first gameplay start of an installation shows a 12 s loading screen: a first short run
# into $work/prefs.sqlite uses it up, so later runs with that store show the drive. Sets $prefs.
use_up_first_gameplay_start() {
  prefs="$work/prefs.sqlite"
  run_on_display "$game" --prefs "$prefs" --mute --scene 2 --frames 3 >"$work/first.log" 2>&1
  check_first_run $? "$work/first.log"
}

# Takes the 60th frame of a window run into the file $1 (the rest are the game's flags); prints
# the run's output and fails the test when it exits with an error or leaves no picture.
take_screenshot() {
  local shot=$1; shift
  run_on_display "$game" --prefs "$prefs" --mute "$@" --screenshot "$shot" --frames 60 >"$work/run.log" 2>&1
  local rc=$?
  cat "$work/run.log"
  if [ $rc -ne 0 ] || [ ! -s "$shot" ]; then
    echo "FAIL: the screenshot run exited with $rc and left no picture"; exit 1
  fi
}
