#!/bin/bash
# Builds a fuzz harness (tools/fuzz/<name>_fuzz.cpp) with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer over the whole runtime, and runs it for a while.
#
#   bash tools/fuzz/run.sh [name] [seconds] [libFuzzer options...]
#
# name defaults to file_input, seconds to 300. The build goes to build-fuzz/, the growing
# corpus to build-fuzz/corpus-<name>/ (kept between runs; tools/fuzz/<name>_seeds/ starts
# it), crashes to build-fuzz/. Not part of the test runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
name=${1:-file_input}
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
