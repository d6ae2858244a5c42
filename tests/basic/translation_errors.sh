#!/usr/bin/env bash
# translation_errors.sh TRANSLATOR DIR: each DIR/<name>.bas fails to translate with exit
# status 1, writes nothing, and reports exactly DIR/<name>.expected on standard error.
set -u
translator=$1 dir=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
cd "$dir"
for source in *.bas; do
  name=${source%.bas}
  "$translator" "$source" -o "$out/$name.cpp" 2> "$out/$name.err"
  rc=$?
  if [ $rc -ne 1 ]; then echo "$source: exit status $rc, expected 1"; status=1; fi
  if [ -e "$out/$name.cpp" ]; then echo "$source: output written"; status=1; fi
  diff -u "$name.expected" "$out/$name.err" || status=1
done
exit $status
