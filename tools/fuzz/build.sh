#!/usr/bin/env bash
# usage: bash tools/fuzz/build.sh [build directory]   (default: build-fuzz)
# Builds the coverage-guided fuzzers (clang's libFuzzer with ASan and UBSan) in build-fuzz/,
# apart from the project's own builds and not part of its tests. Run one with a corpus
# directory and a time limit, for example:
#   mkdir -p corpus/draw && build-fuzz/fuzz_draw corpus/draw -max_total_time=300
set -euo pipefail
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;; esac
command -v clang++ >/dev/null || { echo "fuzz/build.sh: needs clang (apt-get install clang)" >&2; exit 1; }
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DIR=${1:-$ROOT/build-fuzz}
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
FLAGS="$FLAGS -fno-omit-frame-pointer -O1 -g"
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS_RELEASE="" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DHOWL_FUZZ=ON "${LAUNCHER[@]}" >/dev/null
ninja -C "$DIR" -j "${HOWL_JOBS:-2}" fuzzers
