#!/usr/bin/env bash
# Fails when a file under src/ includes a file of a higher floor, or of a
# folder that scripts/floors.txt does not name. Floors go only down.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A level
n=0
while read -r floor; do
  case "$floor" in ''|'#'*) continue ;; esac
  level[$floor]=$n
  n=$((n + 1))
done < scripts/floors.txt

# The floor of a path below src/: the longest floor it begins with.
floor_of() {
  local path=$1 best="" f
  for f in "${!level[@]}"; do
    case "$path" in "$f"/*) [ ${#f} -gt ${#best} ] && best=$f ;; esac
  done
  printf '%s' "${best:-${path%%/*}}"
}

bad=0
while IFS= read -r file; do
  from=$(floor_of "${file#src/}")
  if [ -z "${level[$from]+x}" ]; then
    echo "$file: folder '$from' is not in scripts/floors.txt"; bad=1; continue
  fi
  while IFS=: read -r line target; do
    [ "${target%%/*}" = "$target" ] && continue # same-folder include without a folder
    to=$(floor_of "$target")
    if [ -z "${level[$to]+x}" ]; then
      echo "$file:$line: includes $target: folder '$to' is not a floor"; bad=1
    elif [ "${level[$to]}" -gt "${level[$from]}" ]; then
      echo "$file:$line: includes $target, a higher floor ($to above $from)"; bad=1
    fi
  done < <(grep -n -o -E '^#include "[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)"/\1:\2/')
done < <(find src -name '*.h' -o -name '*.cpp' | sort)
if [ $bad -ne 0 ]; then
  echo "Includes run up a floor (order in scripts/floors.txt)."; exit 1
fi
echo "Floors: every include of src/ runs down or level."
