# Frames that differ from the one shown only in parts (a band of rows and columns, then a
# small block and the last pixel): the window shows the last one's pixels exactly, both the
# changed parts and the rest.
source "$(dirname "$0")/harness.inc" "$1"
needs window_probe
start_display
launch probe "$BIN/window_probe" band "$WORK"
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_size "$id" 640x480 || fail "window is $(window_size "$id"), not 640x480"
# Placed fully on screen and redrawn whole there before the next frames come.
xdotool windowmove --sync "$id" 20 20 2>/dev/null || xdotool windowmove "$id" 20 20
for _ in $(seq 20); do
  sleep 0.2
  import -window "$id" "$WORK/shot.ppm" 2>/dev/null || continue
  [ "$(compare -metric AE "$WORK/expected.ppm" "$WORK/shot.ppm" null: 2>&1)" = "0" ] && break
done
touch "$WORK/go"
for _ in $(seq 50); do [ -s "$WORK/expected2.ppm" ] && break; sleep 0.1; done
[ -s "$WORK/expected2.ppm" ] || fail "the probe wrote no last frame"
for _ in $(seq 20); do
  sleep 0.2
  import -window "$id" "$WORK/shot.ppm" 2>/dev/null || continue
  diff=$(compare -metric AE "$WORK/expected2.ppm" "$WORK/shot.ppm" null: 2>&1)
  [ "$diff" = "0" ] && break
done
[ "$diff" = "0" ] || fail "screenshot differs from the last frame in $diff pixels"
echo "ok: frames changed in parts are shown exactly"
