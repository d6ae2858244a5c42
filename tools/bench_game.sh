#!/bin/bash
# CPU and memory of the game in a real window under Xvfb.
#   bench_game.sh <build directory> [night_seconds]
# Whole-process CPU (user + system, % of one core) over 10 s each: at the prompt with the
# clock running, on the inventory screen, and at END's "Press any key to continue".
# Memory: resident size after the first location screen and after night_seconds (default
# 560, nearly the whole night) of play, walking back and forth between two places; then
# the sunrise ends the night and the CPU at END's message is measured.
set -u
BIN=${1:?build directory}
NIGHT=${2:-560}
D=$((500 + RANDOM % 400))
Xvfb ":$D" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=":$D"
trap 'kill $GAME $XVFB 2>/dev/null' EXIT
sleep 1
"$BIN/howl" &
GAME=$!
for _ in $(seq 100); do WID=$(xdotool search --name '^Untitled$' | head -1); [ -n "$WID" ] && break; sleep 0.1; done
HZ=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$GAME/stat"; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$GAME/status"; }
cpu() {  # cpu LABEL: average over 10 s
  local t0 t1
  t0=$(ticks); sleep 10; t1=$(ticks)
  awk -v a="$t0" -v b="$t1" -v hz="$HZ" -v l="$1" 'BEGIN {printf "%-32s %5.2f %% of one core\n", l, (b - a) * 100 / hz / 10}'
}
key() { xdotool key --window "$WID" "$1"; }
typeline() { sleep 0.5; xdotool type --window "$WID" --delay 60 "$1"; key Return; sleep 0.5; }

sleep 2; key 1; NIGHT_START=$SECONDS; sleep 2
RSS_FIRST=$(rss_kib)
cpu "prompt, clock running"
typeline "i"; sleep 1
cpu "inventory screen"
key 1; sleep 1
END_AT=$((SECONDS + NIGHT))
while [ $SECONDS -lt $END_AT ] && kill -0 $GAME 2>/dev/null; do typeline "e"; typeline "w"; done
RSS_NIGHT=$(rss_kib)
sleep $((NIGHT_START + 605 - SECONDS))
cpu "END's message after sunrise"
echo "resident memory: $RSS_FIRST KiB after the first screen, $RSS_NIGHT KiB after $NIGHT s of play (growth $((RSS_NIGHT - RSS_FIRST)) KiB)"
