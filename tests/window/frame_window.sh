# The window opens titled "Untitled", takes the size of the first frame (640 x 480) and
# shows that frame's pixels exactly.
source "$(dirname "$0")/harness.inc" "$1"
# The window fully on screen: let it redraw, then compare every pixel.
open_probe_window frame
[ -s "$WORK/expected.ppm" ] || fail "the probe wrote no frame"
shot_equals "$id" "$WORK/expected.ppm" || fail "screenshot differs from the frame in $diff pixels"
# Enlarged from outside (as a maximise would), it snaps back to the frame's size.
xdotool windowsize "$id" 900 700
wait_size "$id" 640x480 || fail "window stayed $(window_size "$id") after being enlarged"
echo "ok: Untitled, 640x480, pixels equal, snaps back after being enlarged"
