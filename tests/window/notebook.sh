# The notebook example in a real window, run twice from a scratch directory (the program
# works in its own directory): lines typed with xdotool are appended to notebook.txt and
# listed back, names and phones go into the RANDOM file address.dat and are listed from
# it; the second run finds both files as the first left them.
source "$(dirname "$0")/harness.inc" "$1"
needs notebook
start_display
mkdir -p "$WORK/app"
cp "$BIN/notebook" "$WORK/app/notebook" || fail "no notebook program"

source "$(dirname "$0")/screen_text.inc"
start_notebook() { open_example notebook "$WORK/app/notebook"; }
type_line() {
  xdotool type --delay 30 "$1"
  xdotool key Return
}
end_program() {
  expect_row 30 "Press any key to continue"
  xdotool key space
  wait_exit 5 || fail "a key did not end the program"
  [ "$RC" = 0 ] || fail "exit code $RC"
}

start_notebook
expect_row 2 ">"
type_line "first line"
expect_row 3 ">"
type_line 'second, "quoted"'
expect_row 4 ">"
xdotool key Return
expect_row 7 '  second, "quoted"'
[ "$(row 5)" = "The notebook:" ] || fail "row 5 reads '$(row 5)'"
[ "$(row 6)" = "  first line" ] || fail "row 6 reads '$(row 6)'"
expect_row 9 "Name:"
type_line "Ada Lovelace"
expect_row 10 "Phone:"
type_line "555-0100"
expect_row 11 "Name:"
type_line "Charles"
expect_row 12 "Phone:"
type_line "555-0199"
expect_row 13 "Name:"
xdotool key Return
expect_row 16 "  Charles - 555-0199"
[ "$(row 15)" = "  Ada Lovelace - 555-0100" ] || fail "row 15 reads '$(row 15)'"
end_program
printf 'first line\r\nsecond, "quoted"\r\n' | cmp -s - "$WORK/app/notebook.txt" ||
  fail "notebook.txt holds '$(cat -A "$WORK/app/notebook.txt")'"
[ "$(stat -c %s "$WORK/app/address.dat")" = 80 ] || fail "address.dat is not two 40-byte records"

# The second run appends to what the first left.
start_notebook
expect_row 2 ">"
type_line "third"
expect_row 3 ">"
xdotool key Return
expect_row 7 "  third"
[ "$(row 5)" = "  first line" ] || fail "row 5 reads '$(row 5)'"
expect_row 9 "Name:"
xdotool key Return
expect_row 12 "  Charles - 555-0199"
[ "$(row 11)" = "  Ada Lovelace - 555-0100" ] || fail "row 11 reads '$(row 11)'"
end_program
echo "ok: the notebook appends, lists and keeps its address book across runs"
