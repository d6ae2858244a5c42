#!/usr/bin/env bash
# usage: bash tools/bench_startup.sh [build directory]   (default: build)
# Start-up and idle benchmark of the process frame, in a real window under Xvfb.
# 1. Launch to mapped: from starting howl until its window is mapped and visible, and the same
#    for bare_window (an empty window through the window library and GL alone), the two
#    launched in turn, 7 times each: medians, and the runtime's own share (the difference).
#    Most of a launch is the system's GL driver being loaded, which bare_window pays too.
# 2. Idle CPU: the timer, display and window threads (with the GL driver's threads) while
#    the program thread only sleeps, over 10 s, in % of one core (target under 2 %).
set -u
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;; esac
command -v Xvfb >/dev/null || { echo "bench_startup: needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
[ -d "${1:-build}" ] || { echo "bench_startup: no build directory ${1:-build}" >&2; exit 1; }
BIN=$(cd "${1:-build}" && pwd)
for t in howl bare_window window_launch_timer window_probe; do
  [ -x "$BIN/$t" ] || { echo "bench_startup: no $t in $BIN (build it: ninja -C $BIN $t)" >&2; exit 1; }
done
WORK=$(mktemp -d)
XVFB_PID=
APP=
cleanup() {
  [ -n "$APP" ] && kill "$APP" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$WORK/display")"

echo "launch to mapped window (ms), howl and bare_window in turn:"
howl_times=()
bare_times=()
launch_ms() {
  local out
  out=$("$BIN/window_launch_timer" "$1") || { echo "launch of $1 failed" >&2; exit 1; }
  echo "$out" | grep -q "^exit 0" || echo "  (a run of $1 did not end with exit code 0)" >&2
  echo "$out" | awk '/^mapped/ {printf "%d", $2}'
}
launch_ms "$BIN/bare_window" >/dev/null  # the first launch warms the file cache
for _ in $(seq 7); do
  howl_times+=($(launch_ms "$BIN/howl"))
  bare_times+=($(launch_ms "$BIN/bare_window"))
done
median() { printf '%s\n' "$@" | sort -n | sed -n 4p; }
h=$(median "${howl_times[@]}")
b=$(median "${bare_times[@]}")
echo "  howl:        ${howl_times[*]}"
echo "  bare_window: ${bare_times[*]}"
echo "  median howl $h ms, bare_window $b ms: the runtime's own share $((h - b)) ms" \
  "(target: howl at most 100 ms)"

# CPU time of every thread of a process in nanoseconds (schedstat), one "name ns" line each.
thread_ticks() {
  for t in /proc/"$1"/task/*; do
    local name ns
    name=$(cat "$t/comm" 2>/dev/null) || continue
    ns=$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null) || continue
    echo "$name $ns"
  done
}

echo "idle CPU while the program thread sleeps (10 s):"
"$BIN/window_probe" sleep "$WORK" >/dev/null 2>&1 &
APP=$!
sleep 2
thread_ticks "$APP" >"$WORK/before"
sleep 10
thread_ticks "$APP" >"$WORK/after"
awk '
  NR == FNR { before[$1] += $2; next }
  { after[$1] += $2 }
  END {
    for (n in after) {
      pct = (after[n] - before[n]) * 100.0 / 1e9 / 10
      printf "  %-16s %6.3f %%\n", n, pct
      if (n != "program") frame += pct
    }
    printf "  timer + display + window threads: %.2f %% of one core (target < 2 %%)\n", frame
  }' "$WORK/before" "$WORK/after"
