#!/usr/bin/env python3
"""Writes a realistic TNC2 corpus for the whole-path benchmark (fixed seed).

gen_corpus.py LINES QUERIES [STATION] > corpus.txt

Positions (plain, compressed, Mic-E with its latitude in the destination),
weather, status, objects, items, telemetry, third-party, messages between
other stations, acks, bulletins, 3 % heard twice; QUERIES messages to
STATION asking for object names mixed in evenly.

Routes are as varied as on a busy APRS-IS feed: every station has a few
routes of its own through a pool of digipeaters and IGates (digipeaters
marked as used, WIDEn-N left over, the q construct of APRS-IS), and every
Mic-E packet carries its own destination. Every packet is one that Dire
Wolf's decode_aprs reads without an error.
"""
import random
import sys

rnd = random.Random(20261230)
lines, queries = int(sys.argv[1]), int(sys.argv[2])
station = sys.argv[3] if len(sys.argv) > 3 else "DL0GP"
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def callsign(ssids=("", "", "-7", "-9", "-10")):
    return "%s%d%s" % (rnd.choice(["DL", "DB", "G", "M0", "PA", "F", "OE", "HB", "ON", "SP"]),
                       rnd.randint(1, 9), "".join(rnd.choice(LETTERS) for _ in range(3))) \
        + rnd.choice(ssids)


calls = [callsign() for _ in range(5000)]
digis = [callsign(("-1", "-2", "-10", "")) for _ in range(400)]
igates = [callsign(("", "-10", "-1")) for _ in range(300)]
servers = ["T2DE", "T2UK", "T2NL", "T2CZ", "T2SP", "T2HU", "T2BE"]
tocalls = ["APRS", "APDR16", "APDW17", "APOT30", "APX219", "APMI06", "APLRG1", "APRX29", "APN391",
           "APAT51", "APWW11", "APY300", "APK102", "APBPQ1", "APZ001"]


def rf_path():
    """A path as heard on the radio: 0 to 3 elements, used ones marked."""
    kind = rnd.random()
    if kind < 0.15:
        return []
    if kind < 0.45:
        return [rnd.choice(["WIDE1-1", "WIDE2-1", "WIDE2-2"])] + rnd.choice([[], ["WIDE2-1"]])
    hops = [rnd.choice(digis) + "*"]
    if rnd.random() < 0.5:
        hops.append(rnd.choice(digis) + "*")
    hops.append(rnd.choice(["WIDE1*", "WIDE2*", "WIDE2-1", "WIDE3-2"]))
    return hops[:3]


def is_path():
    """The same as it arrives from APRS-IS: the IGate that heard it, or a client's own login."""
    if rnd.random() < 0.2:
        return ["TCPIP*", "qAC", rnd.choice(servers)]
    return rf_path() + [rnd.choice(["qAR", "qAO", "qAS"]), rnd.choice(igates)]


def make_route():
    return rnd.choice(tocalls), (is_path() if rnd.random() < 0.6 else rf_path())


# Each station has one to four routes it is heard on; many routes in all.
routes = {c: [make_route() for _ in range(rnd.randint(1, 4))] for c in calls}


def lat_digits():
    return rnd.randint(0, 89), rnd.randint(0, 59), rnd.randint(4, 98)


def lat():
    d, m, h = lat_digits()
    return "%02d%02d.%02d%s" % (d, m, h, rnd.choice("NS"))


def lon():
    return "%03d%02d.%02d%s" % (rnd.randint(0, 179), rnd.randint(0, 59), rnd.randint(0, 99),
                                rnd.choice("EW"))


def b91(n):
    return "".join(chr(33 + rnd.randint(0, 90)) for _ in range(n))


def mic_e():
    """A Mic-E position: the latitude, the message bits and the N/S, offset and W/E flags in the
    destination, longitude, speed and course in the information field. Values whose bytes would
    be control characters take the encodings that avoid them."""
    d, m, h = lat_digits()
    digits = "%02d%02d%02d" % (d, m, h)
    lon_deg = rnd.choice([rnd.randint(10, 99), rnd.randint(110, 179), rnd.randint(0, 9)])
    offset = lon_deg < 10 or lon_deg >= 100
    north, west = rnd.random() < 0.7, rnd.random() < 0.4
    msg = [rnd.random() < 0.5 for _ in range(3)]
    dest = ""
    for i, c in enumerate(digits):
        flag = msg[i] if i < 3 else (north, offset, west)[i - 3]
        dest += chr(ord("P") + int(c)) if flag else c
    if lon_deg < 10:
        d28 = lon_deg + 90
    elif lon_deg < 100:
        d28 = lon_deg
    else:
        d28 = lon_deg - 100
    lon_min, lon_h = rnd.randint(0, 59), rnd.randint(4, 98)
    m28 = lon_min + 60 if lon_min < 10 else lon_min
    speed, course = rnd.randint(0, 120), rnd.randint(0, 359)
    while course % 100 < 4 or course % 100 > 98:
        course = rnd.randint(0, 359)
    sp = speed // 10 + (80 if speed // 10 < 4 else 0)
    dc = (speed % 10) * 10 + course // 100 + (4 if speed % 10 == 0 else 0)
    info = "`" + "".join(chr(v + 28) for v in (d28, m28, lon_h, sp, dc, course % 100))
    info += rnd.choice([">/", "[/", "k/", "-/", "u\\"]) + rnd.choice(["", "]=", "`_\"", " Mobile"])
    return dest, info


def info():
    k = rnd.random()
    if k < 0.25:
        return "!%s/%s>%03d/%03dmoving" % (lat(), lon(), rnd.randint(1, 359), rnd.randint(0, 120))
    if k < 0.35:
        return "!/%s%s>%s" % (b91(4), b91(4), "  " + chr(33 + rnd.randint(0, 90)))
    if k < 0.47:
        return None  # Mic-E, with its destination
    if k < 0.57:
        return "_%02d%02d%02d%02dc%03ds%03dg%03dt%03dr000p000P000h%02db10132" % (
            rnd.randint(1, 12), rnd.randint(1, 28), rnd.randint(0, 23), rnd.randint(0, 59),
            rnd.randint(0, 359), rnd.randint(0, 50), rnd.randint(0, 80), rnd.randint(0, 99),
            rnd.randint(10, 99))
    if k < 0.63:
        return ">Status text %d" % rnd.randint(0, 9999)
    if k < 0.70:
        return ";OBJ%-6d*%02d%02d%02dz%s/%s-object" % (rnd.randint(0, 999), rnd.randint(1, 28),
                                                      rnd.randint(0, 23), rnd.randint(0, 59), lat(), lon())
    if k < 0.74:
        return ")ITEM%d!%s/%s-item" % (rnd.randint(0, 99), lat(), lon())
    if k < 0.79:
        return "T#%03d,%03d,%03d,%03d,%03d,%03d,00000000" % tuple(rnd.randint(0, 255) for _ in range(6))
    if k < 0.84:
        heard = ",".join(rf_path() + [rnd.choice(igates) + "*"])
        return "}%s>%s,TCPIP,%s:!%s/%s-via igate" % (rnd.choice(calls), rnd.choice(tocalls), heard, lat(), lon())
    if k < 0.92:
        return ":%-9s:hello there{%d" % (rnd.choice(calls), rnd.randint(1, 99))
    if k < 0.97:
        return ":%-9s:ack%d" % (rnd.choice(calls), rnd.randint(1, 99))
    return ":BLN%d     :Bulletin number %d" % (rnd.randint(0, 9), rnd.randint(0, 999))


def header(source, dest, path):
    return "%s>%s" % (source, ",".join([dest] + path))


out = sys.stdout
every = lines // queries if queries else 0
for i in range(lines):
    source = rnd.choice(calls)
    dest, path = rnd.choice(routes[source])
    if every and i % every == every - 1:
        line = "%s::%-9s:?SHOP%s{%d" % (header(source, "APRS", path), station,
                                         rnd.choice(["", str(rnd.randint(0, 33))]), rnd.randint(1, 99))
    else:
        text = info()
        if text is None:
            dest, text = mic_e()
        line = "%s:%s" % (header(source, dest, path), text)
    out.write(line + "\n")
    if rnd.random() < 0.03:
        out.write(line + "\n")
