#!/usr/bin/env bash
# The windowed game draws the ad network's banner: with the privacy policy accepted, the start-up
# scene goes on to the menu, where the standard banner (320 x 50 at 1280 x 720) sits at the top
# centre over its dark background box, as a sample creative with the orange "SAMPLE AD" tag.
# Skipped (77) where no display server can start, and where the machine has no network (the
# game then shows its own cross-promotion in the banner's place).
set -uo pipefail
game=${1:?usage: ads_screenshot.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

online=0
for dev in /sys/class/net/*; do
  [ "$(basename "$dev")" = lo ] && continue
  state=$(cat "$dev/operstate" 2>/dev/null)
  [ "$state" = up ] || [ "$state" = unknown ] && online=1
done
if [ $online -eq 0 ]; then echo "SKIP: no network interface is up, so no ad loads"; exit 77; fi

# A store where the policy was accepted and the first-launch loading is behind.
python3 - "$work/prefs.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, fvalue REAL, svalue TEXT)")
db.execute("INSERT INTO prefs VALUES('Policy', 3, NULL, NULL, 'yes')")
db.commit()
PY

run_on_display "$game" --prefs "$work/prefs.sqlite" --mute --scene 0 --screenshot "$work/ads.png" --frames 600 \
  >"$work/ads.log" 2>&1
check_first_run $? "$work/ads.log"
cat "$work/ads.log"

python3 - "$work/ads.png" "$repo" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + '/tests/window')
from png import read_png, region, share

w, h, px = read_png(sys.argv[1])
failures = []
def near(c, tol=40):
    return lambda p: sum(abs(p[k] - c[k]) for k in range(3)) < tol
banner = region(px, 480, 2, 800, 48, 1)
orange = share(banner, near((0xf3, 0x9a, 0x1e)))
if orange < 0.02:
    failures.append('no orange tag or button in the banner (%.1f%%)' % (100 * orange))
# The creative is a lit, coloured panel, not the menu's dark backdrop.
lit = share(banner, lambda p: max(p) > 60 and max(p) - min(p) > 25)
if lit < 0.5:
    failures.append('the banner area is not a coloured panel (%.0f%%)' % (100 * lit))
# The background box reaches past the banner on both sides and below it.
box = region(px, 466, 52, 814, 63, 1) + region(px, 467, 5, 478, 45, 1)
dark = share(box, lambda p: max(p) < 40)
if dark < 0.8:
    failures.append('no dark box around the banner (%.0f%%)' % (100 * dark))
if failures:
    print('FAIL: ' + '; '.join(failures)); sys.exit(1)
print('ok: banner orange %.1f%%, lit %.0f%%, box dark %.0f%%' % (100 * orange, 100 * lit, 100 * dark))
PY
