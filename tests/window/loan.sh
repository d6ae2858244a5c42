# The loan example in a real window: a name, a principal with a refused letter, a rate
# corrected with Backspace and a number of years typed with xdotool; the screenshot shows
# the typed lines as accepted and the payment table; END's key ends it with code 0.
source "$(dirname "$0")/harness.inc" "$1"
start_display
launch loan "$BIN/loan"
id=$(wait_window Untitled) || fail "no window titled Untitled"
wait_size "$id" 640x480 || fail "window is $(window_size "$id"), not 640x480"
xdotool windowmove --sync "$id" 20 20 2>/dev/null || xdotool windowmove "$id" 20 20
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
sleep 0.5

shot() {
  import -window "$id" -depth 8 "ppm:$WORK/shot.ppm" 2>/dev/null || fail "no screenshot"
  "$BIN/ppm_text" "$WORK/shot.ppm" | sed 's/ *$//' >"$WORK/screen.txt" || fail "screenshot not readable"
}
row() { sed -n "${1}p" "$WORK/screen.txt"; }
# expect_row ROW TEXT [SECONDS]: waits until the window shows TEXT on ROW.
expect_row() {
  local tries=$(( ${3:-5} * 4 ))
  for _ in $(seq "$tries"); do
    shot
    [ "$(row "$1")" = "$2" ] && return 0
    sleep 0.25
  done
  cat "$WORK/screen.txt" >&2
  fail "row $1 reads '$(row "$1")', not '$2'"
}

expect_row 3 "Your name:"
# LINE INPUT keeps commas and quotes.
xdotool type --delay 30 'Ada "Lin", Esq.'
xdotool key Return
expect_row 4 "Principal?"
# The x is refused as it is typed: the line never shows it.
xdotool type --delay 30 '10x000'
expect_row 4 "Principal? 10000"
xdotool key Return
xdotool type --delay 30 '6.55'
xdotool key BackSpace Left Return
xdotool type --delay 30 '3'
xdotool key Return

expect_row 13 "   3          126.28         3551.60            0.00"
[ "$(row 3)" = 'Your name: Ada "Lin", Esq.' ] || fail "row 3 reads '$(row 3)'"
[ "$(row 5)" = "Annual rate in percent? 6.5" ] || fail "row 5 reads '$(row 5)'"
[ "$(row 6)" = "Years? 3" ] || fail "row 6 reads '$(row 6)'"
[ "$(row 8)" = 'Monthly payment for Ada "Lin", Esq.:       $306.49' ] || fail "row 8 reads '$(row 8)'"
[ "$(row 10)" = "Year       Interest      Repayment        Balance" ] || fail "row 10 reads '$(row 10)'"
[ "$(row 11)" = "   1          558.15         3119.73         6880.27" ] || fail "row 11 reads '$(row 11)'"
[ "$(row 12)" = "   2          349.21         3328.67         3551.60" ] || fail "row 12 reads '$(row 12)'"
expect_row 30 "Press any key to continue"

xdotool key space
wait_exit 5 || fail "a key did not end the program"
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok: the loan example reads its figures through INPUT and prints the payment table"
