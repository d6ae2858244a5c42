# Graphics GET and PUT in a translated program: blocks read with GET and drawn with each
# action of PUT, checked with POINT by the program itself (graphics_blocks.bas), which
# writes what it read to a file.
source "$(dirname "$0")/harness.inc" "$1"
needs window_graphics_blocks
start_display
launch blocks "$BIN/window_graphics_blocks" "$WORK/blocks.txt"
wait_log "$WORK/blocks.txt" done 30 || fail "the program did not finish its blocks"
kill -TERM "$APP_PID"  # the window's close request: END waits for a key
wait_exit 10 || fail "the program did not end"
[ "$RC" -eq 0 ] || fail "exit status $RC"
diff -u --strip-trailing-cr "$(dirname "$0")/graphics_blocks.expected" "$WORK/blocks.txt" || fail "the blocks differ"
echo "ok: GET and PUT round trips"
