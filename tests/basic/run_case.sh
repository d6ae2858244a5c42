#!/usr/bin/env bash
# run_case.sh PROGRAM CASE: runs PROGRAM in CASE's directory with CASE.in on standard input
# (empty input without one) and compares standard output with CASE.out; with CASE.err, the
# program must fail (exit status 1) and its standard error must equal CASE.err.
set -u
program=$1 case=$2
input=/dev/null
[ -f "$case.in" ] && input="$case.in"
out=$(mktemp) err=$(mktemp) work=$(mktemp -d)
trap 'rm -rf "$out" "$err" "$work"' EXIT
case=$(cd "$(dirname "$case")" && pwd)/$(basename "$case")
[ "$input" = /dev/null ] || input="$case.in"
cd "$work"  # the files a program writes go to a directory of its own
timeout 20 "$program" < "$input" > "$out" 2> "$err"
status=$?
ok=0
if ! diff -u "$case.out" "$out"; then echo "standard output differs"; ok=1; fi
if [ -f "$case.err" ]; then
  [ $status -eq 1 ] || { echo "exit status $status, expected 1"; ok=1; }
  diff -u "$case.err" "$err" || { echo "standard error differs"; ok=1; }
else
  [ $status -eq 0 ] || { echo "exit status $status, expected 0"; cat "$err"; ok=1; }
fi
exit $ok
