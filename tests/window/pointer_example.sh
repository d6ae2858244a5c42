# The pointer example in a real window: the column and row under the pointer, a button held,
# and the wheel's count appear on its screen; Esc ends it with END, and a key ends the process
# with code 0.
source "$(dirname "$0")/harness.inc" "$1"
needs pointer ppm_text
start_display
launch pointer "$BIN/pointer"
id=$(wait_window Untitled) || fail "no window titled Untitled"
move_window "$id" 20 20
wait_size "$id" 640x400 || fail "window size $(window_size "$id"), expected 640x400"
sleep 0.5

# screen_row N: row N of the window's picture, trailing spaces cut.
screen_row() {
  import -window "$id" -depth 8 "ppm:$WORK/shot.ppm" 2>/dev/null || fail "no screenshot"
  "$BIN/ppm_text" "$WORK/shot.ppm" | sed -n "${1}p" | sed 's/ *$//'
}

# expect_row N TEXT WHAT: waits up to 3 s for row N to read TEXT.
expect_row() {
  local got
  for _ in $(seq 15); do
    got=$(screen_row "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  fail "$3: row $1 reads '$got', expected '$2'"
}

expect_row 1 "Pointer" "title"
# Window pixel (100, 50) lies in the cell of column 13, row 4 (cells of 8 x 16).
xdotool mousemove --window "$id" 100 50
expect_row 4 "Column: 13" "column"
expect_row 5 "Row:    4" "row"
xdotool mousemove --window "$id" 639 399
expect_row 4 "Column: 80" "last column"
expect_row 5 "Row:    25" "last row"
echo "ok: column and row of the pointer"

xdotool mousedown 1
expect_row 6 "Buttons: left" "left button held"
xdotool mousedown 3
expect_row 6 "Buttons: left right" "left and right buttons held"
xdotool mouseup 1 mouseup 3 mousedown 2
expect_row 6 "Buttons:            middle" "middle button held"
xdotool mouseup 2
expect_row 6 "Buttons:" "no button held"
echo "ok: buttons held"

# Two notches forward count -1 each, one back +1.
xdotool click 4 click 4 click 5
expect_row 7 "Wheel: -1" "wheel"
echo "ok: wheel"

xdotool key Escape
expect_row 25 "Press any key to continue" "END after Esc"
xdotool key x
wait_exit 5 || fail "a key did not end the program"
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok: Esc ends it with END"
