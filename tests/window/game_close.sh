# Closing the game's window ends the process with exit code 0 within a second, wherever the
# game is: at the prompt with a half-typed line and the clock running, on the help screen
# (SLEEP), on the inventory screen (a key wait) and at END's "Press any key to continue".
source "$(dirname "$0")/harness.inc" "$1"
needs howl window_send_close
source "$(dirname "$0")/game_screen.inc"
READ_SCREEN=shot
start_display

to_prompt() {
  launch_game howl "$BIN/howl"
  wait_row 5 "Do you have what it takes to findout just who or what is lurking back there?"
  key_until 20 "You are standing in your backyard. The smell of death lingering"
}

close_now() { close_and_expect_exit "$WID" "$1" 1000; }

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
