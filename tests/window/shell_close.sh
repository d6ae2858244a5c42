# SHELL waits for its command while the window stays up; a close request that arrives
# meanwhile ends the program as soon as SHELL returns, with exit code 0.
source "$(dirname "$0")/harness.inc" "$1"
needs window_shell_probe window_send_close
start_display
# The command runs until the test lets it go.
launch shell "$BIN/window_shell_probe" \
  "touch $WORK/started; while [ ! -e $WORK/go ]; do sleep 0.05; done; touch $WORK/finished"
id=$(wait_window Untitled) || fail "no window titled Untitled"
for _ in $(seq 50); do [ -e "$WORK/started" ] && break; sleep 0.1; done
[ -e "$WORK/started" ] || fail "the command did not start"
"$BIN/window_send_close" "$id" || fail "could not send the close request"
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while SHELL was still running"
[ -n "$(wait_window Untitled 1)" ] || fail "the window went away during SHELL"
touch "$WORK/go"
wait_exit 10 || fail "still running 10 s after the close request"
[ "$RC" = 0 ] || fail "exit code $RC"
[ -e "$WORK/finished" ] || fail "the program ended before its command"
grep -qF "returned 0" "$WORK/shell.out.log" || fail "SHELL did not return before the end"
echo "ok: the close request during SHELL ended the program after the command, exit code 0"
