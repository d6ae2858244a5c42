#!/bin/bash
# usage: bash tools/bench_game.sh [build directory] [night_seconds]   (default: build, 560)
# CPU and memory of the game in a real window under Xvfb.
# Whole-process CPU (user + system, % of one core, from the threads' nanosecond run times)
# over 10 s each, with the threads that used it: the introduction's key wait, the prompt
# with the clock running, the inventory screen (a key wait), the help screen (SLEEP, then its
# key wait), and END's "Press any key to continue" after the sunrise.
# Memory: resident size at the prompt after the first location screen and again after
# night_seconds of play, walking back and forth between two places. Each figure is the
# median of nine samples a second apart, because the frames in flight (1.2 MB each) come and
# go between samples. A night_seconds of 0 measures the waits only (about a minute).
set -u
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
BIN=${1:-build}
NIGHT=${2:-560}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "bench_game: needs Xvfb and xdotool (apt-get install xvfb xdotool)" >&2; exit 1; }
done
[ -x "$BIN/howl" ] || { echo "bench_game: no howl in $BIN (build it: ninja -C $BIN howl)" >&2; exit 1; }
D=$((500 + RANDOM % 400))
Xvfb ":$D" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=":$D"
GAME=
trap 'kill $GAME $XVFB 2>/dev/null' EXIT
sleep 1
"$BIN/howl" 2>/dev/null &
GAME=$!
for _ in $(seq 100); do WID=$(xdotool search --name '^Untitled$' 2>/dev/null | head -1); [ -n "$WID" ] && break; sleep 0.1; done
[ -n "$WID" ] || { echo "bench_game: the game showed no window" >&2; exit 1; }

thread_ticks() {  # one line per thread: tid name nanoseconds run
  for t in /proc/$GAME/task/*; do
    echo "${t##*/} $(tr ' ' '_' <"$t/comm") $(cut -d' ' -f1 "$t/schedstat")"
  done
}
cpu() {  # cpu LABEL: whole process and its busy threads over 10 s
  local before after
  before=$(thread_ticks); sleep 10; after=$(thread_ticks)
  awk -v label="$1" '
    NR == FNR { t0[$1] = $3; next }
    { d = ($3 - t0[$1]) / 1e9; total += d; if (d > 0.001) busy = busy sprintf(" %s %.2f", $2, d * 10) }
    END { printf "%-28s %5.2f %% of one core  (%s )\n", label, total * 10, busy }' \
    <(echo "$before") <(echo "$after")
}
rss_median() {
  for _ in $(seq 9); do awk '/VmRSS/ {print $2}' "/proc/$GAME/status"; sleep 1; done | sort -n | sed -n 5p
}
key() { xdotool key --window "$WID" "$1" 2>/dev/null; }
typeline() { sleep 0.5; xdotool type --window "$WID" --delay 60 "$1" 2>/dev/null; key Return; sleep 0.5; }

sleep 2
cpu "introduction, key wait"
key 1; NIGHT_START=$SECONDS; sleep 2
RSS_FIRST=$(rss_median)
cpu "prompt, clock running"
typeline "i"; sleep 1
cpu "inventory screen"
key 1; sleep 1
typeline "help"; sleep 1
cpu "help screen, SLEEP"
key 1; sleep 1
cpu "help screen, key wait"
key 1; sleep 1
[ "$NIGHT" -gt 0 ] || exit 0
END_AT=$((NIGHT_START + NIGHT))
while [ $SECONDS -lt $END_AT ] && kill -0 $GAME 2>/dev/null; do typeline "e"; typeline "w"; done
sleep 2
RSS_NIGHT=$(rss_median)
sleep $((NIGHT_START + 605 - SECONDS))
cpu "END's message after sunrise"
echo "resident memory at the prompt: $RSS_FIRST KiB after the first screen," \
  "$RSS_NIGHT KiB after $NIGHT s of play (growth $((RSS_NIGHT - RSS_FIRST)) KiB)"
