# Closing the game's window ends the process with exit code 0 within a second, wherever the
# game is: at the prompt with a half-typed line and the clock running, on the help screen
# (SLEEP), on the inventory screen (a key wait) and at END's "Press any key to continue".
source "$(dirname "$0")/harness.inc" "$1"
source "$(dirname "$0")/game_screen.inc"
READ_SCREEN=shot
start_display

to_prompt() {
  launch_game howl "$BIN/howl"
  wait_row 5 "Do you have what it takes to findout just who or what is lurking back there?"
  key_until 20 "You are standing in your backyard. The smell of death lingering"
}

close_now() {
  local start ms
  start=$(date +%s%N)
  "$BIN/window_send_close" "$WID" || fail "could not send the close request"
  wait_exit 5 || fail "$1: still running 5 s after the close request"
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$RC" = 0 ] || fail "$1: exit code $RC"
  [ "$ms" -lt 1000 ] || fail "$1: took $ms ms to end"
  echo "ok: closed $1, ended in $ms ms with exit code 0"
}

to_prompt
xdotool type --window "$WID" --delay 60 "go nor" 2>/dev/null
wait_row 22 "> GO NOR"
close_now "at the prompt"

to_prompt
command 22 "help"
wait_row 13 "PRESS ANY KEY..."
close_now "on the help screen"

to_prompt
command 22 "i"
wait_row 5 "PRESS ANY KEY..."
close_now "on the inventory screen"

to_prompt
command 22 "quit"
wait_row 30 "Press any key to continue"
close_now "at END's message"
