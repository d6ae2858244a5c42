# The game is its BASIC source: a copy of src/game/howl.bas with one text of the introduction
# altered, translated and built like the game (window_game_altered), shows the altered text
# where the game shows the original.
source "$(dirname "$0")/harness.inc" "$1"
needs window_game_altered
source "$(dirname "$0")/game_screen.inc"
READ_SCREEN=shot
start_display
launch_game game "$BIN/window_game_altered"
wait_row 3 "You return home from a long night shift when you hear someone or something"
wait_row 4 "lurking in the darkness. It's as if whatever it is, is lurking in your backyard."
echo "ok: the altered source's text is on the screen"
