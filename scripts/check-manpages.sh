#!/usr/bin/env bash
# Fails when a manual page lacks what the programs have: an option that
# --help lists, a section or key of the station settings that the program
# reads, or one of the files and addresses named below. The options come from
# the built programs, the sections and keys from the code that reads them.
#   scripts/check-manpages.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
settings_code=src/station/common/stationsettings.cpp
bad=0

# A name as it stands in roff source: every '-' written '\-'.
roff() { sed 's/-/\\-/g' <<<"$1"; }
need() { # page what text
  if ! grep -q -F -- "$(roff "$3")" "$1"; then
    echo "$1: $2 $3 is missing"
    bad=1
  fi
}

mapfile -t sections < <(grep -o -E 'e\.section == QLatin1String\("\[[A-Z-]+\]"\)' "$settings_code" |
  grep -o -E '\[[A-Z-]+\]' | sort -u)
mapfile -t keys < <(grep -o -E 'e\.key == QLatin1String\("[A-Z_]+"\)' "$settings_code" |
  grep -o -E '"[A-Z_]+"' | tr -d '"' | sort -u)
[ ${#sections[@]} -ge 5 ] && [ ${#keys[@]} -ge 10 ] ||
  { echo "check-manpages: found no settings in $settings_code"; exit 1; }

for program in guidepostd guidepost; do
  page=packaging/$program.1
  exe=$build/src/app/$program
  if [ -x "$exe" ]; then
    # An option is a "--name" at the start of a line of --help.
    mapfile -t options < <("$exe" --help | grep -o -E '^ +(-[a-z], )?--[a-z-]+' |
      grep -o -E -- '--[a-z-]+' | sort -u)
    [ ${#options[@]} -ge 5 ] || { echo "check-manpages: $exe --help lists no options"; exit 1; }
    for o in "${options[@]}"; do need "$page" option "$o"; done
  elif [ "$program" = guidepostd ]; then
    echo "check-manpages: $exe was not built"; exit 1
  fi
  for s in "${sections[@]}"; do need "$page" "settings section" "$s"; done
  need "$page" file guidepost.db
done
for k in "${keys[@]}"; do need packaging/guidepostd.1 "settings key" "$k="; done
for a in /metrics /health /var/lib/guidepost/station/uiview32.ini SIGHUP SIGTERM; do
  need packaging/guidepostd.1 "" "$a"
done

[ $bad -eq 0 ] || { echo "The manual pages lack what the programs have (above)."; exit 1; }
echo "Manual pages: every option, settings section and key is described."
