# A window destroyed by another X client, or an X connection that breaks, ends the program
# as the close button does: the open files are closed (the notebook's address book holds the
# record put just before), exit code 0, within a second.
source "$(dirname "$0")/harness.inc" "$1"
source "$(dirname "$0")/screen_text.inc"
needs notebook
mkdir -p "$WORK/app"
cp "$BIN/notebook" "$WORK/app/notebook" || fail "no notebook program"

# One address put into the RANDOM file that stays open at the next "Name:" prompt.
to_open_address_book() {
  rm -f "$WORK/app/address.dat" "$WORK/app/notebook.txt"
  open_example notebook "$WORK/app/notebook"
  expect_row 2 ">"
  xdotool key Return
  expect_row 5 "Name:"
  xdotool type --delay 30 "Ada"
  xdotool key Return
  expect_row 6 "Phone:"
  xdotool type --delay 30 "555"
  xdotool key Return
  expect_row 7 "Name:"
}

# expect_end WHAT START_NS: exit code 0 within a second of START_NS, the record on disk.
expect_end() {
  wait_exit 5 || fail "$1: still running 5 s later"
  local ms=$(( ($(date +%s%N) - $2) / 1000000 ))
  [ "$RC" = 0 ] || fail "$1: exit code $RC"
  [ "$ms" -lt 1000 ] || fail "$1: took $ms ms to end"
  [ "$(stat -c %s "$WORK/app/address.dat" 2>/dev/null)" = 40 ] || fail "$1: address.dat not written"
  head -c 3 "$WORK/app/address.dat" | grep -q Ada || fail "$1: address.dat lacks the record"
  echo "ok: $1: ended in $ms ms with exit code 0, files closed"
}

start_display
to_open_address_book
start=$(date +%s%N)
xdotool windowclose "$id"
expect_end "window destroyed by another client" "$start"

to_open_address_book
start=$(date +%s%N)
kill "$XVFB_PID"
XVFB_PID=
expect_end "X server gone" "$start"
