#!/usr/bin/env bash
# The project's two entry points.
#   tools/howl.sh run    install missing packages, build (Release), start the game
#   tools/howl.sh test   install what the tests need, build, run every test: the unit suites
#                        in the Release build, under ASan+UBSan and under ThreadSanitizer,
#                        and the real-window tests under Xvfb; exits non-zero on a failure
# Without root, a missing package is reported with the exact apt-get line to run.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${HOWL_JOBS:-$(nproc)}

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config freeglut3-dev libglu1-mesa-dev
                libgl-dev libx11-dev libxi-dev libsdl2-dev libfreetype-dev)
# xfonts-base: the message-box library draws its X11 dialogs in a 12-point font that a bare
# Xvfb does not have (without it the error-box window test sees no dialog).
# fonts-dejavu-core: the TrueType files the tests of fonts loaded from files read.
TEST_PACKAGES=(libgtest-dev xvfb xdotool imagemagick x11-utils console-data xfonts-base
               fonts-dejavu-core)

# Installs the packages of the given list that are missing (or says how to, without root).
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build DIR TYPE SANITIZER TARGET...: configures DIR and builds the targets. Sanitizer
# builds use light optimisation and line tables only: quicker to build and to run.
build() {
  local dir=$1 type=$2 sanitize=$3
  shift 3
  echo "=== build $dir ($type${sanitize:+, $sanitize})"
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DHOWL_SANITIZE="$sanitize" \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
  ninja -C "$ROOT/$dir" -j "$JOBS" "$@"
}

run_game() {
  ensure_packages "${BUILD_PACKAGES[@]}"
  build build Release "" howl
  exec "$ROOT/build/howl" "$@"
}

run_tests() {
  ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  local status=0 results=()
  echo "=== include order"
  bash "$ROOT/tools/check_layers.sh" "$ROOT" || status=1
  build build Release "" all
  build build-asan Debug address unit_tests
  build build-tsan Debug thread unit_tests
  # Unit suites in all three builds, then the real-window tests (each starts its own Xvfb).
  run_suite "Release" build -L unit || status=1
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "ASan+UBSan" build-asan -L unit || status=1
  # report_signal_unsafe=0: the SIGFPE handler of a synchronous fault shows a dialog on
  # purpose (the faulting thread is in program code, not inside the allocator).
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0" \
    run_suite "TSan" build-tsan -L unit || status=1
  run_suite "Window" build -L window || status=1
  echo
  printf '%s\n' "${SUMMARY[@]}"
  [ $status -eq 0 ] && echo "All test runs passed." || echo "Some tests FAILED."
  return $status
}

# ---- BASIC programs ------------------------------------------------------------------------
# A .bas file is translated (basic_translate), compiled against the runtime library of the
# Release build and cached in $HOWL_CACHE (default ~/.cache/howl) under a key made of the
# source's hash, the console option and the runtime library's hash, so an unchanged file
# starts again without compiling. The runtime's header is precompiled once per runtime build.
BASIC_LIBS=(-lGL -lglut -lX11 -lXi -lfreetype -ldl -pthread)
# -pthread is a compile flag too (it defines _REENTRANT): the precompiled header is only
# taken by a compile whose macros match the ones it was made with.
BASIC_FLAGS=(-std=c++20 -O1 -w -pthread -I"$ROOT/src")
# gold (part of binutils) links a program in about a third of the default linker's time.
BASIC_LINK=()
command -v ld.gold >/dev/null 2>&1 && BASIC_LINK=(-fuse-ld=gold)

# The translator cuts its memory from large blocks (src/translator/main.cpp); glibc backs
# them with huge pages under this tunable, which makes a long program's translation several
# times faster (faulting in 4 KiB pages costs more than the translation itself).
basic_translator() {
  GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1 "$ROOT/build/basic_translate" "$@"
}

# basic_runtime: builds the runtime library and the translator (quietly when up to date).
basic_runtime() {
  # Up to date when nothing under src/ or the build files is newer than the last build that
  # succeeded (its stamp: the library itself is not rewritten when only the translator
  # changed, and comparing with it would start ninja on every run).
  local stamp="$ROOT/build/basic_runtime.stamp"
  if [ -f "$ROOT/build/libhowlrt.a" ] && [ -x "$ROOT/build/basic_translate" ] && [ -f "$stamp" ] &&
     [ -z "$(find "$ROOT/src" "$ROOT/cmake" "$ROOT/CMakeLists.txt" -newer "$stamp" -print -quit)" ]; then
    return 0
  fi
  ensure_packages "${BUILD_PACKAGES[@]}"
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  local started
  started=$(date +%s.%N)
  ninja -C "$ROOT/build" -j "$JOBS" howlrt basic_translate | { grep -v "^ninja: no work" || true; }
  touch -d "@$started" "$stamp"
}

# basic_compile SOURCE.bas OUT CONSOLE(0|1): translation errors go to stderr, exit 1.
basic_compile() {
  local source=$1 out=$2 console=$3
  local cache=${HOWL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/howl}
  local runtime_hash
  runtime_hash=$( (cat "$ROOT/build/libhowlrt.a" "$ROOT/src/run/basic_program.h"; echo "${BASIC_FLAGS[*]}") |
    sha256sum | cut -c1-16)
  local pch_dir="$cache/pch-$runtime_hash"
  local defines=()
  [ "$console" = 1 ] && defines=(-DHOWL_CONSOLE)
  mkdir -p "$cache"
  if [ ! -f "$pch_dir/run/basic_program.h.gch" ]; then
    mkdir -p "$pch_dir/run"
    g++ "${BASIC_FLAGS[@]}" -x c++-header "$ROOT/src/run/basic_program.h" -o "$pch_dir/run/basic_program.h.gch.tmp$$"
    mv "$pch_dir/run/basic_program.h.gch.tmp$$" "$pch_dir/run/basic_program.h.gch"
  fi
  local cpp="$out.cpp.tmp$$"
  basic_translator "$source" -o "$cpp" || { rm -f "$cpp"; return 1; }
  # The precompiled header's directory comes first: the module's #include "run/..." takes the
  # first directory that has the header (or its .gch), and src/ has the plain header.
  if ! g++ -I"$pch_dir" "${BASIC_FLAGS[@]}" "${defines[@]}" -x c++ "$cpp" -x none "$ROOT/build/libhowlrt.a" \
      "${BASIC_LIBS[@]}" "${BASIC_LINK[@]}" -o "$out.tmp$$"; then
    echo "$source: the translated module did not compile (a fault of the translator): $cpp" >&2
    return 1
  fi
  rm -f "$cpp"
  mv "$out.tmp$$" "$out"
}

# run_basic [--console] FILE.bas [args]: the cached executable, started in FILE's directory.
run_basic() {
  local console=0
  if [ "${1:-}" = --console ]; then console=1; shift; fi
  [ $# -ge 1 ] || { usage >&2; exit 2; }
  local source=$1
  shift
  [ -f "$source" ] || { echo "$source: no such file" >&2; exit 1; }
  basic_runtime >&2
  local cache=${HOWL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/howl}
  # One hashing process for the source and the library (a warm run is mostly process starts);
  # a name with a newline or a backslash gets a "\" before its sum.
  local sums source_sum runtime_sum key
  sums=$(sha256sum -- "$source" "$ROOT/build/libhowlrt.a")
  { read -r source_sum _; read -r runtime_sum _; } <<< "$sums"
  key="${source_sum#\\}"
  key="${key:0:32}-${runtime_sum:0:16}-c$console"
  local exe="$cache/bin/$key"
  if [ ! -x "$exe" ]; then
    mkdir -p "$cache/bin"
    basic_compile "$source" "$exe" "$console" || exit 1
  fi
  local dir=.
  [[ $source == */* ]] && dir=${source%/*}
  HOWL_SOURCE_DIRECTORY=$(cd "${dir:-/}" && pwd) exec "$exe" "$@"
}

# build_basic FILE.bas -o OUT [--console]
build_basic() {
  local source="" out="" console=0
  while [ $# -gt 0 ]; do
    case "$1" in
      -o) out=${2:-}; shift 2 ;;
      --console) console=1; shift ;;
      *) [ -z "$source" ] || { usage >&2; exit 2; }; source=$1; shift ;;
    esac
  done
  [ -n "$source" ] && [ -n "$out" ] || { usage >&2; exit 2; }
  basic_runtime >&2
  basic_compile "$source" "$out" "$console"
}

# translate_basic FILE.bas -o OUT.cpp
translate_basic() {
  local source="" out="-"
  while [ $# -gt 0 ]; do
    case "$1" in
      -o) out=${2:-}; shift 2 ;;
      *) [ -z "$source" ] || { usage >&2; exit 2; }; source=$1; shift ;;
    esac
  done
  [ -n "$source" ] || { usage >&2; exit 2; }
  basic_runtime >&2
  basic_translator "$source" -o "$out"
}

usage() {
  cat <<'USAGE'
usage: bash tools/howl.sh COMMAND [options]
  run                                  install missing packages, build (Release), start the game
  run FILE.bas [args]                  translate, compile (cached) and run a BASIC program in
                                       the window, in the directory of FILE.bas
  run --console FILE.bas [args]        the same without a window: PRINT to standard output,
                                       INPUT from standard input
  build FILE.bas -o OUT [--console]    a standalone executable of a BASIC program
  translate FILE.bas -o OUT.cpp        the program module translated from FILE.bas
  test                                 build and run every test (unit, sanitizers, window)
  -h, --help                           this text
USAGE
}

SUMMARY=()
# run_suite NAME DIR CTEST-ARGS...: runs ctest and keeps its summary line.
run_suite() {
  local name=$1 dir=$2
  shift 2
  echo "=== $name"
  local log="$ROOT/$dir/ctest-$name.log" rc=0
  ctest --test-dir "$ROOT/$dir" -j "$JOBS" --output-on-failure --timeout 300 "$@" 2>&1 | tee "$log" \
    | grep -E "tests passed|tests failed|\*\*\*Failed|\*\*\*Timeout|Exception|^\s+[0-9]+ - " || true
  grep -q "100% tests passed" "$log" || rc=1
  # A skipped test says why: the message after its "Skipped" line in the full test output.
  awk '/^\[ RUN      \]/ {name = $4} /: Skipped$/ {getline why; print "  skipped " name ": " why}' \
    "$ROOT/$dir/Testing/Temporary/LastTest.log" 2>/dev/null | tee -a "$log" || true
  SUMMARY+=("$name: $(grep -E '% tests passed' "$log" | tail -1)")
  return $rc
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  run) shift
    if [ "${1:-}" = --console ] || [[ "${1:-}" == *.bas ]]; then run_basic "$@"; fi
    [ $# -eq 0 ] || { echo "howl.sh run: unknown argument '$1'" >&2; usage >&2; exit 2; }
    run_game ;;
  build) shift; build_basic "$@" ;;
  translate) shift; translate_basic "$@" ;;
  test) run_tests ;;
  *) [ -n "${1:-}" ] && echo "howl.sh: unknown command '$1'" >&2; usage >&2; exit 2 ;;
esac
