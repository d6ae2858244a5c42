#!/usr/bin/env bash
# Start-up and idle benchmark of the process frame, in a real window under Xvfb.
#   tools/bench_startup.sh [build directory]     (default: build; needs howl, window_probe)
# 1. Launch to mapped: from starting howl until its window is mapped and visible
#    (median and worst of 7 launches; target at most 0.3 s).
# 2. Idle CPU: the timer, display and window threads (with the GL driver's threads) while
#    the program thread only sleeps, over 10 s, in % of one core (target under 2 %).
set -u
BIN=$(cd "${1:-build}" && pwd)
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

echo "launch to mapped window (ms):"
times=()
for _ in $(seq 7); do
  out=$("$BIN/window_launch_timer" "$BIN/howl") || { echo "launch failed"; exit 1; }
  times+=($(echo "$out" | awk '/^mapped/ {printf "%d", $2}'))
  echo "$out" | grep -q "^exit 0" || echo "  (a run did not end with exit code 0: $out)"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "  runs: ${times[*]}"
echo "  median ${sorted[3]} ms, worst ${sorted[6]} ms (target <= 300 ms)"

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
