#!/bin/sh
# Whole-process benchmark: guidepostd --port stdio against Dire Wolf's
# decode_aprs on the same generated corpus, in the same run.
# whole_path.sh GUIDEPOSTD [LINES]
set -e
daemon=${1:?guidepostd}
lines=${2:-200000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/D" "$work/H"
printf '[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n' > "$work/H/uiview32.ini"
chmod 600 "$work/H/uiview32.ini"
printf 'CALLSIGN=DL0GP\r\n' > "$work/D/guidepost.ini"
# 2001 objects: SHOP, SHOP0 ... SHOP33 (a 35-answer name) and the rest.
python3 - "$work/D/guidepost.obj" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    names = ["SHOP"] + ["SHOP%d" % i for i in range(34)] + ["PLACE%d" % i for i in range(2001 - 35)]
    for i, n in enumerate(names):
        f.write('"%s","Text of %s","52%02d.%02dN","002%02d.00W"\r\n' % (n, n, i % 60, i % 100, i % 60))
PY
# A second program folder whose history database cannot be opened (a folder
# stands where the file would be): the same run without the history, to show
# what the database costs.
mkdir -p "$work/N"
cp "$work/D/guidepost.ini" "$work/D/guidepost.obj" "$work/N/"
mkdir "$work/N/guidepost.db"
python3 "$here/gen_corpus.py" "$lines" 0 > "$work/plain.txt"
python3 "$here/gen_corpus.py" "$lines" 400 > "$work/queries.txt"
# The corpora just written are still dirty in the page cache: the first
# program to sync a file (guidepostd's lock files) would wait for their
# writeback as well.
sync
t() { s=$(date +%s.%N); "$@" > /dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc; }
run() { rm -rf "$work/D/guidepost.db"*; "$daemon" --dir "$work/D" --host-dir "$work/H" --port stdio < "$1"; }
nohistory() { "$daemon" --dir "$work/N" --host-dir "$work/H" --port stdio < "$1"; }
quiet() { QT_LOGGING_RULES=guidepost.station.traffic.info=false run "$1"; }
dw=$(t decode_aprs "$work/plain.txt")
gp=$(t run "$work/plain.txt")
gpq=$(t run "$work/queries.txt")
gpn=$(t quiet "$work/plain.txt")
gph=$(t nohistory "$work/plain.txt")
echo "lines $(wc -l < "$work/plain.txt"): decode_aprs ${dw}s, guidepostd ${gp}s (log on), ${gpn}s (log off), with 400 queries ${gpq}s; without the history database ${gph}s (log on)"
echo "ratio decode_aprs/guidepostd: $(echo "scale=2; $dw / $gp" | bc)x; queries cost: $(echo "scale=2; $gpq / $gp" | bc)x; without the history database: $(echo "scale=2; $dw / $gph" | bc)x"
