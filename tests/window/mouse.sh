# The pointer in the real window: moves, clicks with each button and wheel notches made with
# xdotool come back through the mouse queue as mouse_x, mouse_y, the buttons, the wheel and
# raw movement; mouse_move puts the pointer over the page point it names; on the text screen
# mouse_x and mouse_y round to the pointer's column and row.
source "$(dirname "$0")/harness.inc" "$1"
needs window_mouse_probe
start_display

# start_probe ARG SIZE: the probe (ARG its argument, may be empty) in a window at (20, 20)
# that must take SIZE; WIN is its id.
start_probe() {
  # The probe's standard input: a pipe this shell keeps open on descriptor 4 (opened for
  # reading and writing, so that opening it does not wait for the other end).
  rm -f "$WORK/in"
  mkfifo "$WORK/in"
  exec 4<>"$WORK/in"
  # (not through launch: a command put in the background there reads /dev/null)
  "$BIN/window_mouse_probe" $1 <"$WORK/in" >"$WORK/mouse.out.log" 2>"$WORK/mouse.err.log" 4>&- &
  APP_PID=$!
  WIN=$(wait_window Untitled) || fail "no window titled Untitled"
  wait_log "$WORK/mouse.out.log" ready || fail "the probe did not start"
  move_window "$WIN" 20 20
  wait_size "$WIN" "$2" || fail "window size $(window_size "$WIN"), expected $2"
  sleep 0.3
}

# Report lines after line number $1 of the probe's output.
lines_after() { tail -n +"$(( $1 + 1 ))" "$WORK/mouse.out.log" | grep '^m '; }
mark() { wc -l <"$WORK/mouse.out.log"; }

# settle: waits until the probe's output stops growing.
settle() {
  local before
  for _ in $(seq 30); do
    before=$(mark)
    sleep 0.2
    [ "$(mark)" = "$before" ] && return 0
  done
}

start_probe "" 640x480

# The first movement over the window starts the raw-movement watch; then a relative movement
# of the test extension's pointer (device movement, unlike an absolute move) to (300, 200).
xdotool mousemove --window "$WIN" 100 50
settle
at=$(mark)
xdotool mousemove_relative 200 150
settle
# Position: two entries at window pixel (300, 200) of the 640 x 480 page.
got=$(lines_after "$at" | grep -c '^m 300.000 200.000 0 0 0 0 0 0$')
[ "$got" -ge 2 ] || fail "moving to (300, 200): $(lines_after "$at" | tr '\n' '|')"
[ "$(lines_after "$at" | tail -1)" = "m 300.000 200.000 0 0 0 0 0 0" ] \
  || fail "last entry after moving to (300, 200): $(lines_after "$at" | tr '\n' '|')"
# Raw movement: 200 right and 150 down, in one entry or spread over several, each followed
# by an entry without movement.
raw=$(lines_after "$at" | awk '$8 != 0 || $9 != 0 {x += $8; y += $9} END {print x + 0, y + 0}')
[ "$raw" = "200 150" ] || fail "raw movement $raw, expected 200 150: $(lines_after "$at" | tr '\n' '|')"
moving=$(lines_after "$at" | awk '$8 != 0 || $9 != 0 {n++} END {print n + 0}')
zero_after=$(lines_after "$at" | awk 'prev && $8 == 0 && $9 == 0 {n++} {prev = ($8 != 0 || $9 != 0)} END {print n + 0}')
[ "$moving" = "$zero_after" ] || fail "raw entries without their zero entry: $(lines_after "$at" | tr '\n' '|')"
echo "ok: position and raw movement"

# Clicks: left, right, middle at (300, 200); each a press entry then a release entry.
for b in 1:"-1 0 0" 3:"0 -1 0" 2:"0 0 -1"; do
  at=$(mark)
  xdotool click "${b%%:*}"
  settle
  got=$(lines_after "$at" | tr '\n' '|')
  [ "$got" = "m 300.000 200.000 ${b#*:} 0 0 0|m 300.000 200.000 0 0 0 0 0 0|" ] \
    || fail "click of X button ${b%%:*}: $got"
done
# A drag: the left button held through a movement.
at=$(mark)
xdotool mousedown 1 mousemove --window "$WIN" 310 205 mouseup 1
settle
got=$(lines_after "$at" | awk '{print $1, $2, $3, $4}' | uniq | tr '\n' '|')
[ "$got" = "m 300.000 200.000 -1|m 310.000 205.000 -1|m 310.000 205.000 0|" ] || fail "drag: $got"
echo "ok: left, right and middle clicks and a drag"

# Wheel: a notch forward is -1 then 0, a notch back 1 then 0.
at=$(mark)
xdotool click 4
settle
xdotool click 5
settle
got=$(lines_after "$at" | awk '{print $7}' | tr '\n' ' ')
[ "$got" = "-1 0 1 0 " ] || fail "wheel: $(lines_after "$at" | tr '\n' '|')"
echo "ok: wheel"

# mouse_move: the pointer goes over page pixel (33, 44) of the window; outside the page
# raises error 5 and moves nothing.
echo "move 33 44" >&4
wait_log "$WORK/mouse.out.log" "moved 0" 5 || fail "mouse_move did not report"
settle
eval "$(xdotool getmouselocation --shell)"
wx=$(xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {print $4}')
wy=$(xwininfo -id "$WIN" | awk '/Absolute upper-left Y/ {print $4}')
[ "$((X - wx)),$((Y - wy))" = "33,44" ] || fail "pointer at $((X - wx)),$((Y - wy)) of the window"
tail -3 "$WORK/mouse.out.log" | grep -q '^m 33.000 44.000 ' || fail "no entry at (33, 44) after mouse_move"
echo "move 640 0" >&4
wait_log "$WORK/mouse.out.log" "moved 5" 5 || fail "mouse_move outside the page: $(tail -1 "$WORK/mouse.out.log")"
echo "ok: mouse_move"

# The end: its standard input closed, "q" leaves the loop and a key ends END's wait.
end_probe() {
  exec 4>&-
  xdotool key q
  wait_log "$WORK/mouse.out.log" end 5 || fail "the probe did not see q"
  sleep 0.3
  xdotool key x
  wait_exit 5 || fail "the probe did not end"
  [ "$RC" = 0 ] || fail "exit code $RC"
}
end_probe

# Text screen: 80 x 25 cells of 8 x 16 in a 640 x 400 window.
start_probe text 640x400
xdotool mousemove --window "$WIN" 0 0
settle
at=$(mark)
xdotool mousemove --window "$WIN" 16 47
settle
got=$(lines_after "$at" | tail -1 | awk '{print $2, $3}')
[ "$got" = "2.501 3.438" ] || fail "text position: $got"
echo "move 80 25" >&4
wait_log "$WORK/mouse.out.log" "moved 0" 5 || fail "mouse_move on the text page did not report"
settle
got=$(tail -3 "$WORK/mouse.out.log" | grep '^m ' | tail -1 | awk '{print $2, $3}')
[ "$got" = "80.000 25.000" ] || fail "after mouse_move to the last cell: $got"
echo "ok: text page columns and rows"
end_probe
