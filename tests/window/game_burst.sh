# A burst of keys at the prompt: Enter and then 500 quick letters, typed into the real window.
# The prompt's entry empties the key queues while the keys still come in; the game must be
# live again at once when the burst ends: the night clock in row 2 moves within a second.
source "$(dirname "$0")/harness.inc" "$1"
source "$(dirname "$0")/game_screen.inc"
start_display
launch_game game "$BIN/window_game_tap"
key_until 20 "You are standing in your backyard. The smell of death lingering"
wait_row 22 "> "
xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"
sleep 0.3

# The clock as the newest published frame shows it ("   9:58.971"), or nothing.
tap_clock() {
  tap && sed -n 2p "$WORK/tap.txt" | cut -c32-42 | grep -E '^ +[0-9]+:[ 0-9][0-9]\.[0-9]{3}$'
}

letters=$(for _ in $(seq 50); do printf 'qwertyuiop'; done)
xdotool key Return type --delay 2 "$letters"
start=$(date +%s%N)
first=$(tap_clock)
moved=
while [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 1000 ]; do
  now=$(tap_clock)
  [ -n "$now" ] && [ -n "$first" ] && [ "$now" != "$first" ] && { moved=1; break; }
  [ -z "$first" ] && first=$now
  sleep 0.02
done
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ -n "$moved" ] || READ_SCREEN=tap screen_fail "the clock stood at '$first' for $ms ms after the burst"
kill -0 "$APP_PID" 2>/dev/null || fail "the game ended"
echo "ok: the clock moved $ms ms after a burst of Enter and 500 letters"
