# The loan example in a real window: a name, a principal with a refused letter, a rate
# corrected with Backspace and a number of years typed with xdotool; the screenshot shows
# the typed lines as accepted and the payment table; END's key ends it with code 0.
source "$(dirname "$0")/harness.inc" "$1"
start_display
source "$(dirname "$0")/screen_text.inc"
open_example loan "$BIN/loan"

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
