# Shared by the install tests: the build folder, a temporary folder removed at exit, a short
# drive any installed program must get through, and skipping (exit 77) when a tool is missing.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
id=com.skidline.Skidline
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (scripts/deps.sh installs it)"
      exit 77
    fi
  done
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# A few seconds of driving in the gameplay scene.
cat >"$tmp/drive.scn" <<'SCN'
pref set StartLoading int 1
pref set Tutorial int 1
start 2
hold throttle 1
advance 2
expect GameManager.ActiveCarPlayer.speed > 5
SCN

# Runs the program PROGRAM from / through the short drive and checks that it read its content
# from CONTENT.
drive_from_root() {
  local program=$1 content=$2 out
  out=$(cd / && "$program" --headless --script "$tmp/drive.scn" --log 2>&1) || { echo "$out"; fail "$program did not get through the drive"; }
  grep -q "^1 passed, 0 failed" <<<"$out" || { echo "$out"; fail "the drive's check did not pass"; }
  grep -qF "Content from $content" <<<"$out" || { echo "$out" | head; fail "$program did not read its content from $content"; }
}

# The version the program says it is, also checked against the metainfo's release.
version_of() {
  local line
  line=$("$1" --version)
  [[ $line =~ ^Skidline\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]] || fail "--version printed '$line'"
  echo "${BASH_REMATCH[1]}"
}
