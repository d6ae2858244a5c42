#!/bin/bash
# A whole game in a real window under Xvfb: the introduction, the walk from the backyard to
# the clearing, "USE BAT", the victory text and END, typed with xdotool. Each screen is
# checked on screenshots of the window, read back as text with frame_text; the process must
# end with exit code 0. Usage: game_victory_window.sh <directory of howl and frame_text>
# (It moves to tests/window/, where ctest runs it under Xvfb, once howl links on main.)
set -u
BIN=${1:?directory of the howl executable}
WORK=$(mktemp -d)
DISPLAY_NUMBER=$((90 + RANDOM % 400))
cleanup() {
  [ -n "${GAME:-}" ] && kill "$GAME" 2>/dev/null
  [ -n "${XVFB:-}" ] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$WORK/screen.txt" ] && cat "$WORK/screen.txt"; exit 1; }

Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$BIN/howl" &
GAME=$!
WID=
for _ in $(seq 100); do
  WID=$(xdotool search --name '^Untitled$' 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  sleep 0.1
done
[ -n "$WID" ] || fail "no window"

# The window's picture as 30 rows of text in $WORK/screen.txt.
shot() {
  import -window "$WID" "$WORK/shot.ppm" 2>/dev/null &&
    "$BIN/frame_text" "$WORK/shot.ppm" >"$WORK/screen.txt" 2>/dev/null
}
# row_is ROW TEXT: the row starts with TEXT
row_is() { [ "$(sed -n "${1}p" "$WORK/screen.txt" | cut -c1-${#2})" = "$2" ]; }
wait_row() {
  for _ in $(seq 100); do
    shot && row_is "$1" "$2" && return 0
    sleep 0.1
  done
  fail "row $1 never showed '$2'"
}
key() { xdotool key --window "$WID" "$1"; }
# key_until ROW TEXT: presses "1" every half second until the row starts with TEXT (a key
# pressed before a screen has drained the pending keys would be lost).
key_until() {
  for _ in $(seq 20); do
    key 1
    for _ in $(seq 5); do shot && row_is "$1" "$2" && return 0; sleep 0.1; done
  done
  fail "row $1 never showed '$2'"
}
# A command at the prompt: typed again until the prompt row echoes it, then Enter.
command() {
  local echo_row=$1 text=$2
  for _ in $(seq 10); do
    xdotool type --window "$WID" --delay 80 "$text"
    for _ in $(seq 20); do
      shot && row_is "$echo_row" "> ${text^^}" && { key Return; return 0; }
      sleep 0.1
    done
    for _ in $(seq $((${#text} + 2))); do key BackSpace; done
  done
  fail "the prompt never echoed '$text'"
}

wait_row 5 "Do you have what it takes to findout just who or what is lurking back there?"
key_until 20 "You are standing in your backyard. The smell of death lingering"
wait_row 15 "*---------------------------------*   + E *"
command 22 "e";  wait_row 20 "With every step you take, you feel as if you are being watched."
command 21 "s";  wait_row 20 "You are standing in the back alley which cuts across the swamp."
command 21 "e";  wait_row 20 "A strong smell which could only be described as the smell of death"
command 22 "s";  wait_row 20 "Large weeping widows forge a wall along the muddy path. Whatever is"
command 22 "s";  wait_row 20 "You notice a large field of crushed grass, as if whatever it is you"
command 22 "w";  wait_row 20 "The creature emerges from the brush and let's out a mighty scream"
command 22 "use bat"
wait_row 2 "a kid."
key_until 1 "As you swing the bat, the monster doesn't move fast enough."
wait_row 4 "way to end a Friday night."
key_until 30 "Press any key to continue"
wait_row 1 "As you swing the bat, the monster doesn't move fast enough."
for _ in $(seq 20); do
  kill -0 "$GAME" 2>/dev/null || break
  key 1
  sleep 0.5
done
kill -0 "$GAME" 2>/dev/null && fail "the game did not end after its last key"
wait "$GAME"
STATUS=$?
GAME=
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS"
echo "PASS"
