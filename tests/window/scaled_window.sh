# HOWL_SCALE=2 opens the window twice the frame's size, every frame pixel a sharp 2 x 2
# block; the pointer maps back to the frame pixel under it. HOWL_FULLSCREEN=1 fills the
# screen with the picture letterboxed. An invalid value is one line on standard error and
# the default.
source "$(dirname "$0")/harness.inc" "$1"
needs window_probe window_mouse_probe
start_display

HOWL_SCALE=2 launch probe "$BIN/window_probe" frame "$WORK"
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_size "$id" 1280x960 || fail "HOWL_SCALE=2: window is $(window_size "$id"), not 1280x960"
move_window "$id" 0 0
convert "$WORK/expected.ppm" -scale 200% "$WORK/expected2.ppm" || fail "no expected picture"
shot_equals "$id" "$WORK/expected2.ppm" || fail "HOWL_SCALE=2: screenshot differs in $diff pixels"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=
echo "ok: HOWL_SCALE=2 gives a 1280x960 window, each pixel a 2x2 block"

# The pointer: window pixels (2x, 2y) and (2x + 1, 2y + 1) are frame pixel (x, y).
rm -f "$WORK/in"; mkfifo "$WORK/in"; exec 4<>"$WORK/in"
HOWL_SCALE=2 "$BIN/window_mouse_probe" <"$WORK/in" >"$WORK/mouse.out.log" 2>"$WORK/mouse.err.log" 4>&- &
APP_PID=$!
WIN=$(wait_window Untitled) || fail "no mouse probe window"
wait_log "$WORK/mouse.out.log" ready || fail "the mouse probe did not start"
move_window "$WIN" 0 0
wait_size "$WIN" 1280x960 || fail "mouse probe window is $(window_size "$WIN")"
for at in "600 400 300 200" "599 399 299 199" "601 401 300 200" "1279 959 639 479"; do
  set -- $at
  seen=$(wc -l <"$WORK/mouse.out.log")
  xdotool mousemove --window "$WIN" "$1" "$2"
  ok=
  for _ in $(seq 30); do
    tail -n +"$((seen + 1))" "$WORK/mouse.out.log" | grep -q "^m $3.000 $4.000 " && { ok=1; break; }
    sleep 0.1
  done
  [ -n "$ok" ] || fail "pointer at ($1, $2): $(tail -1 "$WORK/mouse.out.log"), not ($3, $4)"
done
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=
echo "ok: the pointer maps back to the frame pixel under it"

HOWL_SCALE=12 launch probe "$BIN/window_probe" frame "$WORK"
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_size "$id" 640x480 || fail "HOWL_SCALE=12: window is $(window_size "$id")"
[ "$(wc -l <"$WORK/probe.err.log")" = 1 ] && grep -q 'HOWL_SCALE="12"' "$WORK/probe.err.log" ||
  fail "HOWL_SCALE=12: '$(cat "$WORK/probe.err.log")'"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=
echo "ok: an invalid HOWL_SCALE is one line on standard error and the usual window"

# Full screen on the 1280x1024 screen: the 640x480 picture doubled, black bars of 32 rows.
HOWL_FULLSCREEN=1 launch probe "$BIN/window_probe" frame "$WORK"
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_size "$id" 1280x1024 || fail "HOWL_FULLSCREEN=1: window is $(window_size "$id")"
convert "$WORK/expected.ppm" -scale 200% -background black -gravity center -extent 1280x1024 \
  "$WORK/expected_full.ppm" || fail "no expected picture"
shot_equals "$id" "$WORK/expected_full.ppm" || fail "HOWL_FULLSCREEN=1: screenshot differs in $diff pixels"
echo "ok: HOWL_FULLSCREEN=1 fills the screen, letterboxed"
