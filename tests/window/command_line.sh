# The game and every example: -h and --help say what the program is and how to start it
# (exit code 0, no window); with no display to open, one line on standard error names
# DISPLAY and xvfb-run, and the exit code is not 0.
source "$(dirname "$0")/harness.inc" "$1"
for p in howl loan notebook pointer sketch; do
  [ -x "$BIN/$p" ] || fail "no program $p"
  for opt in -h --help; do
    DISPLAY= "$BIN/$p" "$opt" >"$WORK/help.txt" 2>&1 || fail "$p $opt: exit code $?"
    head -1 "$WORK/help.txt" | grep -q "^$p: ..." || fail "$p $opt: first line '$(head -1 "$WORK/help.txt")'"
    grep -q "HOWL_SCALE" "$WORK/help.txt" || fail "$p $opt: no options listed"
  done
  for display in "" ":99999"; do
    DISPLAY=$display timeout 5 "$BIN/$p" >"$WORK/out.txt" 2>"$WORK/err.txt"
    rc=$?
    [ "$rc" != 0 ] && [ "$rc" != 124 ] || fail "$p with DISPLAY='$display': exit code $rc"
    [ "$(wc -l <"$WORK/err.txt")" = 1 ] || fail "$p with DISPLAY='$display': '$(cat "$WORK/err.txt")'"
    grep -q "DISPLAY" "$WORK/err.txt" && grep -q "xvfb-run" "$WORK/err.txt" ||
      fail "$p with DISPLAY='$display': '$(cat "$WORK/err.txt")'"
  done
done
echo "ok: help and the missing display, for the game and every example"
