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
                libgl-dev libx11-dev libxi-dev libsdl2-dev)
# xfonts-base: the message-box library draws its X11 dialogs in a 12-point font that a bare
# Xvfb does not have (without it the error-box window test sees no dialog).
TEST_PACKAGES=(libgtest-dev xvfb xdotool imagemagick x11-utils console-data xfonts-base)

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
  run) shift; run_game "$@" ;;
  test) run_tests ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
