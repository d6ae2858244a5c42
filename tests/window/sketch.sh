# The sketch example draws its scene: the window shows exactly the frame the program
# published, and that frame is the checked-in picture tests/window/sketch_expected.png
# (any change in what the graphics statements draw shows here). A key ends the wait, a
# second one the closing "Press any key to continue", and the process exits with code 0.
# With SKETCH_WRITE_PNG=1 the test writes the picture it saw instead of comparing
# (after a deliberate change in the drawing).
source "$(dirname "$0")/harness.inc" "$1"
needs window_sketch_tap
source "$(dirname "$0")/game_screen.inc"
EXPECTED="$(cd "$(dirname "$0")" && pwd)/sketch_expected.png"
start_display
launch_game sketch "$BIN/window_sketch_tap"
# The scene is complete once the label of the last statement is there: wait for a stable
# frame that shows it (the frames before it are the drawing in progress).
diff=
for _ in $(seq 100); do
  if tap; then
    if [ "${SKETCH_WRITE_PNG:-}" = 1 ]; then
      sleep 1 && tap && convert "$WORK/frame.ppm" "$EXPECTED" && echo "wrote $EXPECTED" && exit 0
    fi
    diff=$(compare -metric AE "$EXPECTED" "$WORK/frame.ppm" null: 2>&1)
    [ "$diff" = 0 ] && break
  fi
  sleep 0.1
done
[ "$diff" = 0 ] || {
  cp "$WORK/frame.ppm" /tmp/sketch_frame.ppm 2>/dev/null
  fail "the published frame differs from sketch_expected.png in $diff pixels (frame: /tmp/sketch_frame.ppm)"
}
same_picture
key space
for _ in $(seq 50); do
  tap && row_is 30 "Press any key to continue" && break
  sleep 0.1
done
row_is 30 "Press any key to continue" || screen_fail "no closing prompt after the key"
key space
wait_exit 5 || fail "still running after the closing key"
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok: sketch drawn as expected, shown exactly, ended by keys with exit code 0"
