#!/bin/bash
# usage: bash tools/fuzz/run.sh [name] [seconds] [libFuzzer options...]
# Builds a fuzz harness (tools/fuzz/<name>_fuzz.cpp) with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer over the whole runtime, and runs it for a while.
# name defaults to file_input, seconds to 300. The build goes to build-fuzz/, the growing
# corpus to build-fuzz/corpus-<name>/ (kept between runs; tools/fuzz/<name>_seeds/ starts
# it), crashes to build-fuzz/. Not part of the test runs.
set -euo pipefail
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;; esac
command -v clang++ >/dev/null || { echo "fuzz/run.sh: needs clang (apt-get install clang)" >&2; exit 1; }
root=$(cd "$(dirname "$0")/../.." && pwd)
name=${1:-file_input}
if [ ! -f "$root/tools/fuzz/${name}_fuzz.cpp" ]; then
  harnesses=$(cd "$root/tools/fuzz" && ls -- *_fuzz.cpp | sed 's/_fuzz\.cpp$//' | tr '\n' ' ')
  echo "fuzz/run.sh: no harness tools/fuzz/${name}_fuzz.cpp (there are: ${harnesses% })" >&2
  exit 1
fi
seconds=${2:-300}
shift $(( $# < 2 ? $# : 2 ))
out=$root/build-fuzz
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" "${launcher[@]}" >/dev/null
ninja -C "$out" -j2 howlrt
clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$root/src" "$root/tools/fuzz/${name}_fuzz.cpp" \
  "$out/libhowlrt.a" -lglut -lGLU -lGL -lXi -lX11 -ldl -lpthread -o "$out/${name}_fuzz"
mkdir -p "$out/corpus-$name"
seeds=()
[ -d "$root/tools/fuzz/${name}_seeds" ] && seeds=("$root/tools/fuzz/${name}_seeds")
cd "$out"
exec "./${name}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@" "corpus-$name" "${seeds[@]}"
