# Runtime error reports as real dialogs: the exact title and text, Yes continues with the
# next statement, No ends the program with exit code 0, a critical report's OK exits 0.
source "$(dirname "$0")/harness.inc" "$1"
needs window_probe
start_display

# Yes: the program goes on after the failed statement.
launch yes "$BIN/window_probe" error 9 "$WORK"
box=$(wait_window "Unhandled Error #9") || fail "no box titled 'Unhandled Error #9'"
wait_log "$WORK/yes.err.log" "Unhandled Error #9: Line:120" || fail "box text not reported"
expected=$'Unhandled Error #9: Line:120\nSubscript out of range\nContinue?'
grep -qzF -- "$expected" "$WORK/yes.err.log" || fail "box text differs"
answer_box "$box" Return
wait_log "$WORK/yes.out.log" continued 5 || fail "Yes did not continue the program"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=

# No: the program ends through the shutdown with exit code 0.
launch no "$BIN/window_probe" error 2000 "$WORK"
box=$(wait_window "Unhandled Error #2000") || fail "no box titled 'Unhandled Error #2000'"
grep -qzF -- $'Line:120\nUnprintable error\nContinue?' "$WORK/no.err.log" || fail "box text differs"
answer_box "$box" Escape
wait_exit 5 || fail "No did not end the program"
[ "$RC" = 0 ] || fail "No ended with exit code $RC"
grep -q continued "$WORK/no.out.log" && fail "No continued the program"

# Critical: OK box, no "Continue?", exit code 0.
launch critical "$BIN/window_probe" error 305 "$WORK"
box=$(wait_window "Critical Error #305") || fail "no box titled 'Critical Error #305'"
grep -qzF -- $'Critical Error #305: Line:120\nSource memory has been freed\n' "$WORK/critical.err.log" \
  || fail "critical box text differs"
grep -q "Continue?" "$WORK/critical.err.log" && fail "critical box offers to continue"
answer_box "$box" Return
wait_exit 5 || fail "the critical box did not end the program"
[ "$RC" = 0 ] || fail "critical error ended with exit code $RC"
echo "ok: Yes continues, No ends with 0, critical OK ends with 0"
