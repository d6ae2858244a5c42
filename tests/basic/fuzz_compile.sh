#!/usr/bin/env bash
# fuzz_compile.sh TRANSLATOR SOURCE_DIR CXX: mutated test programs never crash or hang the
# translator (each ends with a translation or an error, exit 0 or 1, within 5 s), and a
# sample of the mutants it translates compiles. The program that uses every operation of the
# table, and test programs with procedures, error trapping, events and records, compile
# without a single warning (-Wall -Wextra -Werror).
set -u
translator=$1 src=$2 cxx=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compile() { "$cxx" -std=c++20 -fsyntax-only -I"$src" "${@:2}" -x c++ "$1"; }
status=0
for clean in compile/every_operation compile/unused procedures trap timer records graphics_blocks fixed_strings; do
  out="$work/clean_${clean//\//_}.cpp"
  "$translator" "$here/$clean.bas" -o "$out" && compile "$out" -Wall -Wextra -Werror || { echo "$clean.bas: warnings"; status=1; }
done
translated=() n=0
for seed in "$here"/*.bas; do
  for k in 1 2 3 4 5 6 7 8 9 10 11 12; do
    n=$((n + 1))
    m="$work/m$n.bas"
    # Delete, duplicate or swap lines, or cut a line short, at places the seed picks.
    awk -v s=$((n * 7919)) 'BEGIN { srand(s) } { line[NR] = $0 } END {
      a = int(rand() * NR) + 1; b = int(rand() * NR) + 1; op = int(rand() * 4)
      for (i = 1; i <= NR; i++) {
        if (op == 0 && i == a) continue
        if (op == 2 && i == a) { print line[b]; continue }
        if (op == 2 && i == b) { print line[a]; continue }
        if (op == 3 && i == a) { print substr(line[i], 1, int(length(line[i]) * rand())); continue }
        print line[i]
        if (op == 1 && i == a) print line[i]
      } }' "$seed" > "$m"
    timeout 5 "$translator" "$m" -o "$work/m$n.cpp" 2> "$work/m$n.err"
    rc=$?
    case $rc in
      0) translated+=("$n") ;;
      1) grep -q "^$m:[0-9]*:[0-9]*: " "$work/m$n.err" || { echo "mutant $n: error without a position"; cat "$work/m$n.err"; status=1; } ;;
      *) echo "mutant $n: translator exit status $rc"; cp "$m" "$work/crash.bas"; status=1 ;;
    esac
  done
done
echo "$n mutants, ${#translated[@]} translated"
for i in "${translated[@]:0:3}"; do compile "$work/m$i.cpp" || { echo "mutant $i does not compile"; status=1; }; done
exit $status
