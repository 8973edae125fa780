#!/usr/bin/env bash
# Fails when a catalogue under translations/ has an unfinished, missing or
# obsolete entry (lupdate is run over the windows into copies, so that the
# catalogues themselves are left as they are), or when a text the windows
# show is handed to a widget without tr().
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=$(command -v lupdate6 || command -v lupdate || true)
if [ -z "$lupdate" ]; then
  echo "check-translations: lupdate not found (Debian: qt6-l10n-tools)" >&2
  exit 1
fi

sources=(src/gui src/map/calibration.cpp src/station/ports/portkinds.cpp src/core/setupapply.cpp)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

for ts in translations/guidepost_*.ts; do
  copy="$tmp/$(basename "$ts")"
  cp "$ts" "$copy"
  # The same run as the build's guidepost_windows_lupdate, but keeping what
  # the sources no longer hold, so that it shows as obsolete.
  "$lupdate" -silent -I src -locations none "${sources[@]}" -ts "$copy" >/dev/null
  bad=$(grep -cE 'type="(unfinished|vanished|obsolete)"' "$copy" || true)
  if [ "$bad" != "0" ]; then
    echo "check-translations: $ts has $bad unfinished or obsolete entries:" >&2
    grep -B2 -E 'type="(unfinished|vanished|obsolete)"' "$copy" | grep '<source>' \
      | sed 's/^ */  /' >&2
    status=1
  fi
done

# A literal with a word in it, handed straight to a widget's shown text.
# The program's and the host's names are names, not words to translate;
# paths, hosts and port descriptions are typed, not read.
escaped=$(perl -0777 -ne '
  while (/\b(setText|setWindowTitle|setToolTip|setPlaceholderText|setAccessibleName|
             setAccessibleDescription|setStatusTip|setWhatsThis|addAction|addMenu|addRow|
             tell|setLabelText|new\s+Q(?:Label|PushButton|CheckBox|GroupBox|Menu|Action|
             RadioButton|ToolButton))\s*\(\s*(?:[^()"]*,\s*)?
             (?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?\s*\(?\s*
             "([^"]*)"/gx) {
    my ($call, $text, $at) = ($1, $2, $-[0]);
    next if $text !~ /[A-Za-z]{2}/;
    next if $text =~ /^(UI-Guidepost|UI-View32)$/;
    next if $text !~ / / && $text =~ m{[/.:]};
    my $line = substr($_, 0, $at) =~ tr/\n//;
    print "$ARGV:", $line + 1, ": $call(\"$text\")\n";
  }' src/gui/*.cpp)
if [ -n "$escaped" ]; then
  echo "check-translations: texts shown without tr():" >&2
  echo "$escaped" >&2
  status=1
fi

[ "$status" = 0 ] && echo "check-translations: catalogues complete, every shown text through tr()"
exit "$status"
