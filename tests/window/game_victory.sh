# A whole game in a real window, typed with xdotool: the introduction, the backyard with
# its clock counting down, help and inventory, the walk to the clearing, "use bat", the
# victory text in green and END's message; the process ends with exit code 0. On every
# screen the window's pixels equal the frame the game published (the clock row aside).
source "$(dirname "$0")/harness.inc" "$1"
needs window_game_tap
source "$(dirname "$0")/game_screen.inc"
start_display
launch_game game "$BIN/window_game_tap"

wait_row 3 "You return home from a hard day at work when you hear someone or something"
wait_row 4 "lurking in the darkness. It's as if whatever it is, is lurking in your backyard."
wait_row 5 "Do you have what it takes to findout just who or what is lurking back there?"
same_picture

key_until 20 "You are standing in your backyard. The smell of death lingering"
wait_row 15 "*---------------------------------*   + E *------------------------------------*"
wait_row 22 "> "
same_picture clock
first=$(clock_text) || READ_SCREEN=shot screen_fail "no clock in row 2"
sleep 1.5
second=$(clock_text) || READ_SCREEN=shot screen_fail "no clock in row 2"
case "$first" in "   9:5"*) ;; *) fail "the night starts at '$first'" ;; esac
[[ "$second" < "$first" ]] || fail "the clock went from '$first' to '$second'"

command 22 "help"
wait_row 1 "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME..."
wait_row 13 "PRESS ANY KEY..."
same_picture
key_until 20 "You are standing in your backyard. The smell of death lingering"
command 22 "i"
wait_row 3 "A wooden bat from a local sporting goods storee."
key_until 20 "You are standing in your backyard. The smell of death lingering"

command 22 "e";  wait_row 20 "With every step you take, you feel as if you are being watched."
command 21 "s";  wait_row 20 "You are standing in the back alley which cuts across the swamp."
wait_row 14 "                                      N"
wait_row 16 "                                      S"
same_picture clock
command 21 "e";  wait_row 20 "A strong smell which could only be described as the smell of death"
command 22 "s";  wait_row 20 "Large weeping widows forge a wall along the muddy path. Whatever is"
command 22 "s";  wait_row 20 "You notice a large field of crushed grass, as if whatever it is you"
command 22 "w";  wait_row 20 "The creature emerges from the brush and let's out a mighty scream"
same_picture clock

command 22 "use bat"
wait_row 2 "a kid."
same_picture
key_until 1 "As you swing the bat, the monster doesn't move fast enough."
wait_row 4 "way to end a Friday night."
same_picture
convert "$WORK/shot.ppm" -depth 8 -crop 640x16+0+0 -format %c histogram:info: | grep -q "#00AA00" ||
  fail "the victory text is not green"

key_until 30 "Press any key to continue"
wait_row 1 "As you swing the bat, the monster doesn't move fast enough."
same_picture
for _ in $(seq 20); do
  kill -0 "$APP_PID" 2>/dev/null || break
  key 1
  sleep 0.5
done
wait_exit 5 || fail "the game did not end after its last key"
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok: victory in a real window, every screen as published, exit code 0"
