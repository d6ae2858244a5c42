#!/usr/bin/env bash
# usage: bash tools/bench_basic.sh [build directory]   (default: build)
# BASIC programs: translating 10,000 lines; a cold and a warm `howl.sh run --console` of a
# 500-line program; the compute benchmark translated against the same program written by
# hand (CPU seconds, best of 3, alternating, one run). Wall and CPU times are the best of a
# few runs (the CPU time stays readable on a loaded machine).
set -euo pipefail
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;; esac
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-build}
cd "$ROOT"
if [ ! -f "$BUILD/build.ninja" ]; then
  echo "bench_basic: $BUILD is no build directory (cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=Release)" >&2
  exit 1
fi
[ -x /usr/bin/time ] || { echo "bench_basic: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
targets=(basic_translate bench_compute_basic bench_compute_hand howlrt)
ninja -C "$BUILD" "${targets[@]}" >/dev/null ||
  { echo "bench_basic: the build failed (ninja -C $BUILD ${targets[*]} shows why)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A program of numbered blocks: assignments, loops, IFs, string work, GOSUBs.
make_program() {
  local blocks=$1 out=$2
  {
    for ((b = 0; b < blocks; b++)); do
      n=$((b * 100 + 10))
      echo "$n a = a + $b: b\$ = \"x\" + STR\$(a)"
      echo "$((n + 10)) FOR i = 1 TO 3: c = c + i * $b: NEXT i"
      echo "$((n + 20)) IF c > 1000 THEN c = c - 1000 ELSE c = c + 1"
      echo "$((n + 30)) IF LEN(b\$) > 40 THEN b\$ = LEFT\$(b\$, 10)"
      echo "$((n + 40)) GOSUB $((n + 80))"
      echo "$((n + 50)) d# = d# + SQR(c) / 3"
      echo "$((n + 60)) WHILE e < $b: e = e + 1: WEND"
      echo "$((n + 70)) GOTO $((n + 90))"
      echo "$((n + 80)) f = f + 1: RETURN"
      echo "$((n + 90)) REM block $b"
    done
    echo "$((blocks * 100 + 10)) PRINT a; c; f"
  } > "$out"
}

best_of() {  # best_of N COMMAND...: the smallest wall time in seconds of N runs
  local n=$1 best=""
  shift
  for ((k = 0; k < n; k++)); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    best=$(echo "$t0 $t1 ${best:-999}" | awk '{d = $2 - $1; print (d < $3 ? d : $3)}')
  done
  echo "$best"
}

cpu() {  # user + system CPU seconds of one run, children included
  /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'
}
best_cpu() {  # best_cpu N COMMAND...: the smallest CPU time of N runs
  local n=$1 best=999
  shift
  for ((k = 0; k < n; k++)); do best=$(echo "$(cpu "$@") $best" | awk '{print ($1 < $2 ? $1 : $2)}'); done
  echo "$best"
}

make_program 1000 "$work/big.bas"
# As howl.sh runs the translator: with glibc's huge pages for its memory blocks.
translator=(env "GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" "$BUILD/basic_translate")
echo "translate $(wc -l < "$work/big.bas") lines: $(best_of 5 "${translator[@]}" "$work/big.bas" -o "$work/big.cpp") s wall, $(best_cpu 5 "${translator[@]}" "$work/big.bas" -o "$work/big.cpp") s CPU (best of 5)"
echo "  without huge pages: $(best_of 5 "$BUILD/basic_translate" "$work/big.bas" -o "$work/big.cpp") s wall, $(best_cpu 5 "$BUILD/basic_translate" "$work/big.bas" -o "$work/big.cpp") s CPU"

make_program 50 "$work/p500.bas"
export HOWL_CACHE="$work/cache"
bash tools/howl.sh run --console "$work/p500.bas" >/dev/null 2>&1  # the runtime header's first precompile
cold_wall=999 cold_cpu=999
for k in 1 2 3; do  # each run a changed source: translated and compiled again
  sed -i "s/REM block 0.*/REM block 0 (change $k)/" "$work/p500.bas"
  t0=$(date +%s.%N); c=$(cpu bash tools/howl.sh run --console "$work/p500.bas"); t1=$(date +%s.%N)
  cold_wall=$(echo "$t0 $t1 $cold_wall" | awk '{d = $2 - $1; print (d < $3 ? d : $3)}')
  cold_cpu=$(echo "$c $cold_cpu" | awk '{print ($1 < $2 ? $1 : $2)}')
done
echo "cold run of $(wc -l < "$work/p500.bas") lines (translate, compile, run): $cold_wall s wall, $cold_cpu s CPU (best of 3)"
echo "warm run (cached): $(best_of 3 bash tools/howl.sh run --console "$work/p500.bas") s"
echo "warm run, the cached executable alone: $(best_of 3 "$(ls -t "$work"/cache/bin/* | head -1)") s"

# A warm `howl.sh run` in the window: from the command to the mapped window (Xvfb).
if command -v Xvfb >/dev/null 2>&1; then
  ninja -C "$BUILD" window_launch_timer >/dev/null
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
  export DISPLAY=":$(head -1 "$work/display")"
  # The first launch compiles the window build of the program.
  "$BUILD/window_launch_timer" /bin/bash "$ROOT/tools/howl.sh" run "$work/p500.bas" >/dev/null 2>&1 || true
  times=()
  for _ in 1 2 3 4 5; do
    times+=($("$BUILD/window_launch_timer" /bin/bash "$ROOT/tools/howl.sh" run "$work/p500.bas" |
      awk '/^mapped/ {printf "%d", $2}'))
  done
  best=$(printf '%s\n' "${times[@]}" | sort -n | head -1)
  echo "warm run to the mapped window: best $best ms of ${times[*]}"
  exe=$(ls -t "$work"/cache/bin/* | head -1)
  times=()
  for _ in 1 2 3 4 5; do
    times+=($("$BUILD/window_launch_timer" "$exe" | awk '/^mapped/ {printf "%d", $2}'))
  done
  best=$(printf '%s\n' "${times[@]}" | sort -n | head -1)
  echo "  the cached executable alone: best $best ms of ${times[*]}"
fi

basic=999 hand=999
for k in 1 2 3; do
  b=$(cpu "$BUILD/bench_compute_basic"); h=$(cpu "$BUILD/bench_compute_hand")
  basic=$(echo "$b $basic" | awk '{print ($1 < $2 ? $1 : $2)}')
  hand=$(echo "$h $hand" | awk '{print ($1 < $2 ? $1 : $2)}')
done
echo "compute: translated $basic s, hand-written $hand s, ratio $(echo "$basic $hand" | awk '{printf "%.2f", $1 / $2}')"
