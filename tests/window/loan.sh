# The loan example in a real window: a name, a principal with a refused letter, a rate out of
# range asked for again and then corrected with Backspace, a number of years asked for again,
# typed with xdotool; the screenshots show the typed lines as accepted and the 30-year payment
# table a screen at a time, a key between them; END's key ends it with code 0.
source "$(dirname "$0")/harness.inc" "$1"
needs loan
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
xdotool type --delay 30 '150'
xdotool key Return
expect_row 6 "Give a rate from 0 to 100."
expect_row 7 "Annual rate in percent?"
xdotool type --delay 30 '6.55'
xdotool key BackSpace Left Return
expect_row 8 "Years?"
xdotool type --delay 30 '0'
xdotool key Return
expect_row 9 "Give 1 to 100 years."
xdotool type --delay 30 '30'
xdotool key Return

expect_row 29 "Press any key for the next years"
[ "$(row 3)" = 'Your name: Ada "Lin", Esq.' ] || fail "row 3 reads '$(row 3)'"
[ "$(row 5)" = "Annual rate in percent? 150" ] || fail "row 5 reads '$(row 5)'"
[ "$(row 7)" = "Annual rate in percent? 6.5" ] || fail "row 7 reads '$(row 7)'"
[ "$(row 8)" = "Years? 0" ] || fail "row 8 reads '$(row 8)'"
[ "$(row 10)" = "Years? 30" ] || fail "row 10 reads '$(row 10)'"
[ "$(row 12)" = 'Monthly payment for Ada "Lin", Esq.:        $63.21' ] || fail "row 12 reads '$(row 12)'"
[ "$(row 14)" = "Year       Interest      Repayment        Balance" ] || fail "row 14 reads '$(row 14)'"
[ "$(row 15)" = "   1          646.71          111.77         9888.23" ] || fail "row 15 reads '$(row 15)'"
[ "$(row 28)" = "  14          498.87          259.61         7532.91" ] || fail "row 28 reads '$(row 28)'"
# The next screen: the payment and the header again, then the remaining years.
xdotool key space
expect_row 30 "Press any key to continue"
[ "$(row 1)" = 'Monthly payment for Ada "Lin", Esq.:        $63.21' ] || fail "row 1 reads '$(row 1)'"
[ "$(row 3)" = "Year       Interest      Repayment        Balance" ] || fail "row 3 reads '$(row 3)'"
[ "$(row 4)" = "  15          481.48          277.00         7255.91" ] || fail "row 4 reads '$(row 4)'"
[ "$(row 19)" = "  30           26.04          732.44            0.00" ] || fail "row 19 reads '$(row 19)'"

xdotool key space
wait_exit 5 || fail "a key did not end the program"
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok: the loan example asks again for a bad figure and pages its payment table"
