# A burst of keys at the prompt: Enter and then 500 quick letters, typed into the real window.
# The prompt's entry empties the key queues while the keys still come in; the game must be
# live again at once when the burst ends: the night clock in row 2 runs in the screenshots
# taken right after it.
source "$(dirname "$0")/harness.inc" "$1"
needs howl
source "$(dirname "$0")/game_screen.inc"
# Screenshots only: the frame tap would have the game publish frames, which keeps an INKEY$
# loop out of its quiet rests.
READ_SCREEN=shot
start_display
letters=$(for _ in $(seq 50); do printf "q w e r t y u i o p "; done)

# A fresh game at its prompt, the burst (as fast as xdotool sends keys), then two screenshots.
burst() {
  launch_game game "$BIN/howl"
  key_until 20 "You are standing in your backyard. The smell of death lingering"
  wait_row 22 "> "
  xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"
  sleep 0.3
  xdotool key --delay 0 Return $letters
  # The two screenshots right after the burst both show the clock, and it moved between them.
  local start first second ms
  start=$(date +%s%N)
  first=$(clock_text)
  second=$(clock_text)
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ] ||
    screen_fail "$ms ms after the burst the clock went from '$first' to '$second'"
  kill -0 "$APP_PID" 2>/dev/null || fail "the game ended"
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=
  echo "ok: the clock ran in the two screenshots of the $ms ms after the burst"
}
burst
