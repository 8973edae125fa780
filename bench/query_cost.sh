#!/bin/sh
# Instructions a query costs the whole process, against the store's size:
# guidepostd --port stdio under callgrind, fed QUERIES queries "?PLACE1000"
# (each from a sender of its own: acked, answered with a text and the
# object) and fed nothing, with three stores: no objects (the query is only
# acked), PLACE1000 alone, and 2001 objects (SHOP, SHOP1 ... SHOP34,
# PLACE35 ... PLACE2000, as kiss_latency has them). A query's cost is the
# difference of the two runs over the number of queries. The same with a
# query that no entry answers ("?NOSUCH"): acked only, whatever the store.
# query_cost.sh GUIDEPOSTD [QUERIES]
set -e
daemon=${1:?guidepostd}
queries=${2:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/E" "$work/O" "$work/F" "$work/H"
printf '[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n' > "$work/H/uiview32.ini"
chmod 600 "$work/H/uiview32.ini"
printf 'CALLSIGN=DL0GP\r\n' > "$work/E/guidepost.ini"
cp "$work/E/guidepost.ini" "$work/O/"
cp "$work/E/guidepost.ini" "$work/F/"
printf '"PLACE1000","Text of PLACE1000","5220.00N","00220.00W"\r\n' > "$work/O/guidepost.obj"
python3 - "$work/F/guidepost.obj" "$work/queries.txt" "$queries" "$work/misses.txt" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(2001):
        n = "SHOP" if i == 0 else "SHOP%d" % i if i < 35 else "PLACE%d" % i
        f.write('"%s","Text of %s","52%d.00N","002%d.00W"\r\n' % (n, n, 10 + i % 50, 10 + i % 50))
for path, name in ((sys.argv[2], "PLACE1000"), (sys.argv[4], "NOSUCH")):
    with open(path, "w") as f:
        for i in range(int(sys.argv[3])):
            k, s = i, "D"
            s += "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[k % 26]; k //= 26
            s += str(1 + k % 9); k //= 9
            for _ in range(3):
                s += "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[k % 26]; k //= 26
            f.write("%s>APRS,WIDE1-1*::%-9s:?%s{%d\n" % (s, "DL0GP", name, i % 99 + 1))
PY
: > "$work/none.txt"
ir() {
    rm -rf "$1"/guidepost.db*
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$daemon" --dir "$1" \
        --host-dir "$work/H" --port stdio < "$2" > /dev/null 2>&1
    sed -n 's/^summary: //p' "$work/cg.out"
}
for store in E:0 O:1 F:2001; do
    base=$(ir "$work/${store%:*}" "$work/none.txt")
    asked=$(ir "$work/${store%:*}" "$work/queries.txt")
    missed=$(ir "$work/${store%:*}" "$work/misses.txt")
    echo "${store#*:} objects: $base instructions idle; a query $(( (asked - base) / queries )) (?PLACE1000)," \
        "$(( (missed - base) / queries )) (?NOSUCH)"
done
