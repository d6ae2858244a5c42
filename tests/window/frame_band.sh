# Frames that differ from the one shown only in parts (a band of rows and columns, then a
# small block and the last pixel): the window shows the last one's pixels exactly, both the
# changed parts and the rest, and still does when it is drawn again whole after being hidden
# and shown (a window that took the changed parts straight from the frames draws from what
# it keeps for whole redraws then).
source "$(dirname "$0")/harness.inc" "$1"
# Placed fully on screen and redrawn whole there before the next frames come.
open_probe_window band
shot_equals "$id" "$WORK/expected.ppm"
touch "$WORK/go"
for _ in $(seq 50); do [ -s "$WORK/expected2.ppm" ] && break; sleep 0.1; done
[ -s "$WORK/expected2.ppm" ] || fail "the probe wrote no last frame"
shot_equals "$id" "$WORK/expected2.ppm" || fail "screenshot differs from the last frame in $diff pixels"
xdotool windowunmap --sync "$id" 2>/dev/null || xdotool windowunmap "$id"
xdotool windowmap --sync "$id" 2>/dev/null || xdotool windowmap "$id"
shot_equals "$id" "$WORK/expected2.ppm" ||
  fail "redrawn whole after being shown again, the window differs from the last frame in $diff pixels"
echo "ok: frames changed in parts are shown exactly, also when drawn again whole"
