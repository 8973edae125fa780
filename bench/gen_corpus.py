#!/usr/bin/env python3
"""Writes a realistic TNC2 corpus for the whole-path benchmark (fixed seed).

gen_corpus.py LINES QUERIES [STATION] > corpus.txt

Positions (plain, compressed, Mic-E), weather, status, objects, items,
telemetry, third-party, messages between other stations, acks, bulletins,
3 % heard twice; QUERIES messages to STATION asking for object names mixed
in evenly.
"""
import random
import sys

rnd = random.Random(20240309)
lines, queries = int(sys.argv[1]), int(sys.argv[2])
station = sys.argv[3] if len(sys.argv) > 3 else "DL0GP"
calls = ["%s%d%s" % (rnd.choice(["DL", "DB", "G", "M0", "PA", "F", "OE", "HB"]), rnd.randint(1, 9),
                     "".join(rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(3)))
         + rnd.choice(["", "", "-7", "-9", "-10"]) for _ in range(5000)]
paths = ["APRS,WIDE1-1,WIDE2-1", "APRS,DB0XYZ*,WIDE2-1", "APOT30,WIDE2-2", "APRS,TCPIP*,qAC,T2DE"]


def lat():
    return "%02d%05.2f%s" % (rnd.randint(0, 89), rnd.uniform(0, 59.99), rnd.choice("NS"))


def lon():
    return "%03d%05.2f%s" % (rnd.randint(0, 179), rnd.uniform(0, 59.99), rnd.choice("EW"))


def b91(n):
    return "".join(chr(33 + rnd.randint(0, 90)) for _ in range(n))


def info():
    k = rnd.random()
    if k < 0.25:
        return "!%s/%s>%03d/%03dmoving" % (lat(), lon(), rnd.randint(0, 359), rnd.randint(0, 120))
    if k < 0.35:
        return "!/%s%s>%s" % (b91(4), b91(4), b91(3))
    if k < 0.47:
        return "`%s%s>/]\"4L}" % ("".join(rnd.choice("0123456789") for _ in range(0)),
                                  "".join(chr(rnd.randint(0x26, 0x7f)) for _ in range(8)))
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
        return "}%s>APRS,TCPIP,%s*:!%s/%s-via igate" % (rnd.choice(calls), rnd.choice(calls)[:6], lat(), lon())
    if k < 0.92:
        return ":%-9s:hello there{%d" % (rnd.choice(calls), rnd.randint(1, 99))
    if k < 0.97:
        return ":%-9s:ack%d" % (rnd.choice(calls), rnd.randint(1, 99))
    return ":BLN%d     :Bulletin number %d" % (rnd.randint(0, 9), rnd.randint(0, 999))


out = sys.stdout
every = lines // queries if queries else 0
for i in range(lines):
    if every and i % every == every - 1:
        line = "%s>APRS,WIDE1-1::%-9s:?SHOP%s{%d" % (rnd.choice(calls), station, rnd.choice(["", str(rnd.randint(0, 33))]), rnd.randint(1, 99))
    else:
        line = "%s>%s:%s" % (rnd.choice(calls), rnd.choice(paths), info())
    out.write(line + "\n")
    if rnd.random() < 0.03:
        out.write(line + "\n")
