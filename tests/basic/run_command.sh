#!/usr/bin/env bash
# run_command.sh ROOT: the commands a user runs a .bas file with, on a small program that
# reads a file beside it: `howl.sh run --console` (translated, compiled against the Release
# runtime, cached, started in the program's own directory), its second, cached start, and
# `howl.sh build --console` (a standalone executable that starts in its own directory).
set -u
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOWL_CACHE=$work/cache
mkdir "$work/prog" "$work/out"
cat > "$work/prog/hello.bas" <<'BAS'
OPEN "note.txt" FOR INPUT AS #1
LINE INPUT #1, a$
CLOSE #1
INPUT "Name"; n$
PRINT a$; ", "; n$
BAS
echo "hello" > "$work/prog/note.txt"
echo "bye" > "$work/out/note.txt"
fail() { echo "FAIL: $*"; cat "$work/err" 2>/dev/null; exit 1; }

for pass in first cached; do
  out=$(cd / && echo "Ann" | bash "$root/tools/howl.sh" run --console "$work/prog/hello.bas" 2>"$work/err")
  [ "$out" = "Name? hello, Ann" ] || fail "run ($pass): got [$out]"
done
[ "$(ls "$work/cache/bin" | wc -l)" = 1 ] || fail "the second run compiled again"
# The first run left the runtime's build up to date: the second started no build at all.
[ ! -s "$work/err" ] || fail "the cached run started the runtime's build again"

# A compile that does not take the precompiled runtime header would read this one instead.
for d in "$work"/cache/pch-*/run; do
  echo '#error the precompiled runtime header was not taken' > "$d/basic_program.h"
done
bash "$root/tools/howl.sh" build "$work/prog/hello.bas" -o "$work/out/hello" --console 2>"$work/err" ||
  fail "build"
out=$(cd / && echo "Bo" | "$work/out/hello" 2>"$work/err")
[ "$out" = "Name? bye, Bo" ] || fail "built program: got [$out]"
echo "ok: run --console, its cached start and build --console"
