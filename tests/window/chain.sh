# CHAIN between two real windowed programs: the first draws a screen and chains to the
# second (itself, through exec); the second shows a window, holds exactly the screen that
# was handed over, has deleted the hand-over file, and ends on a close request.
source "$(dirname "$0")/harness.inc" "$1"
needs window_chain_probe window_send_close
start_display
mkdir -p "$WORK/tmp" "$WORK/out"
export TMPDIR="$WORK/tmp" CHAIN_PROBE_DIR="$WORK/out"
launch chain "$BIN/window_chain_probe" send
for _ in $(seq 100); do
  [ -f "$WORK/out/received.bin" ] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before the hand-over"
  sleep 0.1
done
[ -f "$WORK/out/sent.bin" ] || fail "the first program wrote nothing"
[ -f "$WORK/out/received.bin" ] || fail "the chained program did not report its screen"
cmp -s "$WORK/out/sent.bin" "$WORK/out/received.bin" || fail "the chained screen differs"
[ -z "$(ls -A "$WORK/tmp")" ] || fail "hand-over file left behind: $(ls "$WORK/tmp")"
id=$(wait_window Untitled) || fail "the chained program has no window"
echo "ok: the chained program holds the handed-over screen ($(stat -c %s "$WORK/out/sent.bin") bytes)"
close_and_expect_exit "$id" "the chained program" 1500
