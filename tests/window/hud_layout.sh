#!/usr/bin/env bash
# The HUD keeps clear of the ads and keeps its shape at any window size. At 1280x720, 800x600 and
# 1280x360 (and the drive alone in a portrait 480x700) the drive (its top-left banner) and the fail panel (its medium rectangle, bottom left,
# and the interstitial that comes with it) are laid out by the window and written out with
# --dump-layout. From that layout: no shown button or HUD readout overlaps an area an ad covers;
# every widget of a fixed size keeps its proportions (its rect is its size times one scale; our own
# ad placements at the whole window's);
# the rev counter's needle turns about a point inside its dial; every text of a panel, and the
# fail and complete messages, lie inside their panels. Skipped (77) where no display server can
# start; without a network no ad loads, and only the shape and panel checks run. Where it can, it
# also lays out the fail panel with no network at all, under the game's own cross-promotion.
set -uo pipefail
game=${1:?usage: hud_layout.sh PATH-TO-SKIDLINE}
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/common.bash"

# A store where the policy was accepted (so the ads start) and the first gameplay's loading is behind.
python3 - "$work/prefs.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, fvalue REAL, svalue TEXT)")
db.execute("INSERT INTO prefs VALUES('Policy', 3, NULL, NULL, 'yes')")
db.commit()
PY
prefs="$work/prefs.sqlite"
run_on_display "$game" --prefs "$prefs" --mute --scene 2 --frames 3 >"$work/first.log" 2>&1
check_first_run $? "$work/first.log"

for size in 1280x720 800x600 1280x360 480x700; do
  run_on_sized_display "$size" "$game" --prefs "$prefs" --mute --fullscreen --scene 2 --frames 150 \
    --screenshot "$work/drive-$size.png" --dump-layout "$work/drive-$size.json" >"$work/drive-$size.log" 2>&1 ||
    { cat "$work/drive-$size.log"; echo "FAIL: the drive at $size exited with an error"; exit 1; }
  [ "$size" = 480x700 ] && continue # a portrait window: the drive only
  # The panel's ads come a few seconds after it opens: the medium rectangle after the interstitial.
  run_on_sized_display "$size" "$game" --prefs "$prefs" --mute --fullscreen --scene 2 --frames 900 \
    --show /Canvas/FailPanel --show /Canvas/FailMessage --dump-layout "$work/fail-$size.json" >"$work/fail-$size.log" 2>&1 ||
    { cat "$work/fail-$size.log"; echo "FAIL: the fail panel at $size exited with an error"; exit 1; }
done
# Offline the game's own cross-promotion takes the ads' places (its banner at the top centre, its
# medium rectangle bottom left): where a network namespace of our own can be had, the fail panel
# once more without a network.
offline=0
if unshare -n true 2>/dev/null; then
  unshare -n bash -c "$(declare -f run_on_sized_display); run_on_sized_display 1280x720 \"\$@\"" _ \
    "$game" --prefs "$prefs" --mute --fullscreen --scene 2 --frames 900 --show /Canvas/FailPanel --show /Canvas/FailMessage \
    --dump-layout "$work/fail-offline-1280x720.json" >"$work/offline.log" 2>&1 &&
    [ -s "$work/fail-offline-1280x720.json" ] && offline=1
fi

python3 - "$work" "$offline" <<'PY'
import json, sys
work = sys.argv[1]
failures, notes = [], []

def overlaps(a, b):
    return a[0] < b[0] + b[2] - 0.5 and b[0] < a[0] + a[2] - 0.5 and a[1] < b[1] + b[3] - 0.5 and b[1] < a[1] + a[3] - 0.5

def inside(a, b, slack=1.0):
    return a[0] >= b[0] - slack and a[1] >= b[1] - slack and a[0] + a[2] <= b[0] + b[2] + slack and a[1] + a[3] <= b[1] + b[3] + slack

HUD = ('/Canvas/Controls/', '/Canvas/Dashboard/', '/Canvas/MiniMap', '/Canvas/Timer', '/Canvas/checkpoint', '/Canvas/DriftBar',
       '/Canvas/DestructionBar')
PANELS = ('/Canvas/FailPanel', '/Canvas/CompletePanel', '/Canvas/PausePanel', '/Canvas/WatchVideoPopup', '/Canvas/DriftPopUp',
          '/Canvas/ParkingPopUp', '/Canvas/DestructionPopUp', '/Canvas/CheckpointPopup')

runs = [(size, run) for size in ('1280x720', '800x600', '1280x360') for run in ('drive', 'fail')] + [('480x700', 'drive')]
if sys.argv[2] == '1':
    runs.append(('1280x720', 'fail-offline'))
else:
    notes.append('no network namespace here: the offline cross-promotion run was left out')
for size, run in runs:
        d = json.load(open('%s/%s-%s.json' % (work, run, size)))
        where = '%s at %s' % (run, size)
        if '%dx%d' % (d['width'], d['height']) != size:
            failures.append('%s: the window is %dx%d' % (where, d['width'], d['height'])); continue
        widgets = {w['path']: w for w in d['widgets']}
        shown = [w for w in d['widgets'] if w['shown']]
        # Nothing of the HUD, and no shown button, under an ad.
        if not d['ads']:
            notes.append('%s: no ad on screen' % where)
        for w in shown:
            if w.get('ad'):
                continue  # our own ad placements: what the interface keeps clear of
            controls = 'button' in w or (w['path'].startswith(HUD) and ('text' in w or w.get('sprite')))
            if not controls or w['rect'][2] <= 0 or w['rect'][3] <= 0:
                continue
            for a in d['ads']:
                if overlaps(w['rect'], a):
                    failures.append('%s: %s %s lies under the ad %s' % (where, w['path'], w['rect'], a))
        # Fixed-size widgets keep their proportions: width and height scale alike.
        k = d['scale']
        for w in d['widgets']:
            if 'size' not in w or w.get('ad') or w['zoom'] != 1 or w['size'][0] <= 0 or w['size'][1] <= 0:
                continue
            if w['size'] == [1280, 720]:
                continue  # a layer over the whole canvas: it takes the window's shape by design
            rw, rh = w['rect'][2], w['rect'][3]
            if abs(rw - w['size'][0] * k) > 0.6 or abs(rh - w['size'][1] * k) > 0.6:
                failures.append('%s: %s is %.1fx%.1f, not %s at scale %.3f' % (where, w['path'], rw, rh, w['size'], k))
        # The needle's pivot (a tenth up its length) sits inside the dial.
        needle, dial = widgets.get('/Canvas/Controls/RevCounter/Needle'), widgets.get('/Canvas/Controls/RevCounter/Dial')
        if needle and dial:
            n = needle['rect']
            px, py = n[0] + n[2] * 0.5, n[1] + n[3] * 0.9
            dx, dy = dial['rect'][0] + dial['rect'][2] / 2 - px, dial['rect'][1] + dial['rect'][3] / 2 - py
            if (dx * dx + dy * dy) ** 0.5 > dial['rect'][2] * 0.1:
                failures.append('%s: the needle turns about (%.0f, %.0f), off the dial centre' % (where, px, py))
        # Every panel's texts inside it, and the messages that show with a panel inside that panel.
        for p in PANELS:
            panel = widgets.get(p)
            if not panel:
                continue
            for w in d['widgets']:
                # (the pause panel's cross-promotion slot stands beside it, on purpose)
                if w['path'].startswith(p + '/') and '/CPSlot' not in w['path'] and w.get('text') and \
                        not inside(w['rect'], panel['rect']):
                    failures.append('%s: %s lies outside %s' % (where, w['path'], p))
        for message, p in (('/Canvas/FailMessage', '/Canvas/FailPanel'), ('/Canvas/CompleteMessage', '/Canvas/CompletePanel')):
            if message in widgets and p in widgets and not inside(widgets[message]['rect'], widgets[p]['rect']):
                failures.append('%s: %s lies outside %s' % (where, message, p))
        # The panel runs must have had the panel's medium rectangle (or its stand-in) reserved.
        if run.startswith('fail') and d['ads'] and not any(a[1] + a[3] >= d['height'] - 40 and a[0] <= 40 for a in d['ads']):
            notes.append('%s: the medium rectangle was not up yet' % where)

for n in notes:
    print('note: ' + n)
if failures:
    print('FAIL:\n  ' + '\n  '.join(failures[:40])); sys.exit(1)
print('ok: HUD clear of the ads, proportions kept, panel texts inside their panels at 1280x720, 800x600, 1280x360 and 480x700')
PY
