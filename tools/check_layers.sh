#!/usr/bin/env bash
# usage: bash tools/check_layers.sh [repository root]
# Checks the include order of the sources: every #include "folder/..." in src/ and
# examples/ must name the file's own folder or one below it in the order the README's
# Layout section gives; the window system's headers (X11, GL, GLUT, GLX) may appear only
# in src/platform/ and src/display/window*.cpp; src/translator/ links none of the runtime
# and includes only its own folder and the standard library. tests/ and tools/ may include
# anything. Prints every violation and exits 1 when there is one.
set -u
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;; esac
ROOT=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if [ ! -d "$ROOT/src" ]; then
  echo "check_layers: $ROOT is not the repository's root (it has no src/)" >&2
  exit 2
fi

# From the top; a file may include its own layer and the layers after it.
LAYERS=(program run files graphics host input display screen sound strings frame platform)
declare -A RANK
for i in "${!LAYERS[@]}"; do RANK[${LAYERS[$i]}]=$i; done
RANK[game]=0

failures=0
fail() {
  echo "$1: $2"
  failures=$((failures + 1))
}

cd "$ROOT" || exit 2
while IFS= read -r line; do
  file=${line%%:*}
  rest=${line#*:}
  num=${rest%%:*}
  text=${rest#*:}
  where="$file:$num"
  case $file in
    examples/*) layer=program ;;
    src/*/*) layer=${file#src/}; layer=${layer%%/*} ;;
    *) continue ;;
  esac
  dir=${file%/*}
  if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
    header=${BASH_REMATCH[1]}
    if [[ $header =~ ^(X11|GL|GLES[0-9]*|EGL)/ || ${header,,} =~ (glut|glx) ]]; then
      case $file in
        src/platform/*|src/display/window*.cpp) ;;
        *) fail "$where" "window-system header <$header> outside the platform and window files" ;;
      esac
    fi
    if [[ $layer == translator && ! $header =~ ^[a-z_]+$ ]]; then
      fail "$where" "the translator includes only the standard library, not <$header>"
    fi
    continue
  fi
  [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  header=${BASH_REMATCH[1]}
  if [[ $header != */* ]]; then
    [[ -f $dir/$header ]] || fail "$where" "\"$header\" is not a file of its own folder"
    continue
  fi
  target=${header%%/*}
  if [[ $layer == translator || $target == translator ]]; then
    [[ $layer == "$target" ]] || fail "$where" "the translator and the runtime do not include each other (\"$header\")"
    continue
  fi
  if [[ -z ${RANK[$target]+x} ]]; then
    fail "$where" "\"$header\" is in no layer of the order"
  elif [[ -z ${RANK[$layer]+x} ]]; then
    fail "$where" "the folder $layer is in no layer of the order"
  elif ((RANK[$target] < RANK[$layer])); then
    fail "$where" "\"$header\" runs upward ($layer includes $target)"
  fi
done < <(grep -rHn --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' \
           '^[[:space:]]*#[[:space:]]*include' src examples | sort -t: -k1,1 -k2,2n)

if ((failures)); then
  echo "check_layers: $failures include(s) against the order"
  exit 1
fi
echo "check_layers: includes follow the order"
