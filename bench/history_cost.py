#!/usr/bin/env python3
"""What the web console's history costs guidepostd, measured from outside.

  history_cost.py make DB ROWS GUIDEPOSTD
      A history of ROWS packets over 30 days in the layout GUIDEPOSTD makes
      (it makes the empty file), filled by SQL in one transaction.
  history_cost.py rows GUIDEPOSTD DB LINES
      CPU of guidepostd --port stdio fed LINES corpus lines with the console on
      a copy of DB (a file over 2 GB is used in place: it grows by LINES),
      paired with a run of the console off (no database).
  history_cost.py bulk GUIDEPOSTD LINES
      The corpus as fast as it is read, console off and on (a new database).
  history_cost.py steady GUIDEPOSTD SECONDS [DB]
      200 lines a second for SECONDS, console off and on: CPU over wall.

Every run prints one line; run each several times in turn for the ranges.
"""

import os
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DAY_MS = 86400_000


def folders(work):
    d = os.path.join(work, "D")
    h = os.path.join(work, "H")
    os.makedirs(d, exist_ok=True)
    os.makedirs(h, exist_ok=True)
    with open(os.path.join(h, "uiview32.ini"), "w", newline="") as f:
        f.write("[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n")
    os.chmod(os.path.join(h, "uiview32.ini"), 0o600)
    with open(os.path.join(d, "guidepost.ini"), "w", newline="") as f:
        f.write("CALLSIGN=DL0GP\r\n")
    with open(os.path.join(d, "guidepost.obj"), "w", newline="") as f:
        for i in range(20):
            f.write('"PLACE%d","Text of PLACE%d","5230.%02dN","00210.00W"\r\n' % (i, i, i))
    return d, h


def corpus(work, lines):
    path = os.path.join(work, "corpus%d.txt" % lines)
    if not os.path.exists(path):
        with open(path, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "gen_corpus.py"), str(lines), "0"],
                           stdout=f, check=True)
        os.sync()
    return path


def daemon_args(daemon, d, h, console):
    args = [daemon, "--dir", d, "--host-dir", h, "--port", "stdio"]
    if console:
        args += ["--http", "127.0.0.1:0"]
    return args


def run_fed(daemon, d, h, console, feed):
    """Runs the daemon on the file feed; returns (wall s, cpu s)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    with open(feed, "rb") as f:
        subprocess.run(daemon_args(daemon, d, h, console), stdin=f, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def count_lines(path):
    with open(path, "rb") as f:
        return sum(1 for _ in f)


def make(db, rows, daemon):
    work = tempfile.mkdtemp()
    try:
        d, h = folders(work)
        empty = os.path.join(work, "one.txt")
        with open(empty, "w") as f:
            f.write("G4ABC>APRS,TCPIP*:>hello\n")
        run_fed(daemon, d, h, True, empty)
        src = os.path.join(d, "guidepost.db")
        if not os.path.exists(src):
            sys.exit("the daemon made no guidepost.db")
        con = sqlite3.connect(src, isolation_level=None)
        con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        con.close()
        if os.path.exists(db):
            os.remove(db)
        shutil.copy(src, db)
    finally:
        shutil.rmtree(work)
    started = time.monotonic()
    con = sqlite3.connect(db, isolation_level=None)
    con.execute("PRAGMA journal_mode=DELETE")
    con.execute("PRAGMA synchronous=OFF")
    con.execute("PRAGMA cache_size=-262144")
    cols = [r[1] for r in con.execute("PRAGMA table_info(packets)")]
    layout3 = "prev" in cols
    indexes = con.execute("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS "
                          "NOT NULL").fetchall()
    con.execute("BEGIN")
    con.execute("DELETE FROM packets")
    con.execute("DELETE FROM stations")
    con.execute("DELETE FROM queries")
    for name, _ in indexes:
        con.execute("DROP INDEX %s" % name)
    now = int(time.time() * 1000)
    span = 30 * DAY_MS
    # About 20 000 stations, a third of the packets from 20 much busier ones;
    # one packet in 11 a message, one in 50 sent by the station.
    gen = ("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %d) "
           "SELECT i, CASE WHEN i %% 3 = 0 THEN i %% 20 ELSE (i * 7919) %% 20000 END AS s, "
           "%d + (i * %d) / %d AS t FROM g" % (rows, now - span, span, rows))
    call = "CASE WHEN i % 50 = 0 THEN 'DL0GP' ELSE 'G' || s || 'ST' END"
    text = (call + " || '>APRS,TCPIP*,qAC,T2SITE:=5130.' || printf('%02d', i % 100) || "
            "'N/00010.' || printf('%02d', i % 97) || 'W-position report from the APRS-IS ' || i")
    addressee = "CASE WHEN i % 11 = 0 THEN 'G' || ((i * 31) % 20000) || 'ST' ELSE '' END"
    if layout3:
        con.execute("INSERT INTO stations (id, call, last, lastid) SELECT s + 1, 'G' || s || "
                    "'ST', 0, 0 FROM (WITH RECURSIVE n(s) AS (SELECT 0 UNION ALL SELECT s + 1 "
                    "FROM n WHERE s < 19999) SELECT s FROM n)")
        con.execute("INSERT INTO stations (id, call, last, lastid) VALUES (20001, 'DL0GP', 0, 0)")
        con.execute("INSERT INTO packets (id, t, port, tx, source, addressee, text, station, "
                    "prev) SELECT i, t, 1, i %% 50 = 0, %s, %s, %s, sid, coalesce(lag(i) OVER "
                    "(PARTITION BY sid ORDER BY i), 0) FROM (SELECT *, CASE WHEN i %% 50 = 0 "
                    "THEN 20001 ELSE s + 1 END AS sid FROM (%s)) ORDER BY i"
                    % (call, addressee, text, gen))
        con.execute("UPDATE stations SET lastid = x.m, last = x.h FROM (SELECT station, max(id) "
                    "AS m, max(CASE WHEN tx = 0 THEN t ELSE 0 END) AS h FROM packets GROUP BY "
                    "station) AS x WHERE stations.id = x.station")
    else:
        con.execute("INSERT INTO packets (id, t, port, tx, source, addressee, text) SELECT i, t, "
                    "1, i %% 50 = 0, %s, %s, %s FROM (%s)" % (call, addressee, text, gen))
        con.execute("INSERT INTO stations (call, last) SELECT upper(source), max(t) FROM "
                    "packets WHERE tx = 0 GROUP BY upper(source)")
    con.execute("INSERT INTO queries (t, sender, command, objects, names) SELECT t, 'G' || s || "
                "'ST', '?PLACE' || (i %% 20), 1, 'PLACE' || (i %% 20) FROM (%s) WHERE i %% 400 = 0"
                % gen)
    for _, sql in indexes:
        con.execute(sql)
    con.execute("INSERT OR REPLACE INTO meta (key, value) VALUES ('clean', '1')")
    con.execute("COMMIT")
    con.execute("PRAGMA journal_mode=WAL")
    con.close()
    print("%s: %d packets, %.0f MB, made in %.0f s" % (db, rows, os.path.getsize(db) / 1e6,
                                                        time.monotonic() - started))


def rows_run(daemon, db, lines):
    work = tempfile.mkdtemp()
    try:
        d, h = folders(work)
        feed = corpus(work, lines)
        n = count_lines(feed)
        target = os.path.join(d, "guidepost.db")
        in_place = os.path.getsize(db) > 2e9
        if in_place:
            os.symlink(os.path.abspath(db), target)
        else:
            shutil.copy(db, target)
        off_wall, off_cpu = run_fed(daemon, d, h, False, feed)
        on_wall, on_cpu = run_fed(daemon, d, h, True, feed)
        con = sqlite3.connect(target)
        total = con.execute("SELECT count(*) FROM packets").fetchone()[0]
        con.close()
        print("rows %d: %d lines, console off %.2f s cpu, on %.2f s cpu: %.1f us/packet on, "
              "%.1f us off, history %.1f us/packet" %
              (total - n, n, off_cpu, on_cpu, on_cpu / n * 1e6, off_cpu / n * 1e6,
               (on_cpu - off_cpu) / n * 1e6))
    finally:
        shutil.rmtree(work)


def bulk(daemon, lines):
    work = tempfile.mkdtemp()
    try:
        d, h = folders(work)
        feed = corpus(work, lines)
        n = count_lines(feed)
        off_wall, off_cpu = run_fed(daemon, d, h, False, feed)
        on_wall, on_cpu = run_fed(daemon, d, h, True, feed)
        print("bulk %d lines: console off %.3f s (cpu %.3f s), on %.3f s (cpu %.3f s): %.2fx wall,"
              " %.2fx cpu" % (n, off_wall, off_cpu, on_wall, on_cpu, on_wall / off_wall,
                              on_cpu / off_cpu))
    finally:
        shutil.rmtree(work)


def proc_cpu(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def steady_one(daemon, d, h, console, lines, seconds):
    p = subprocess.Popen(daemon_args(daemon, d, h, console), stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rate = 200
    warm = 3
    start = time.monotonic()
    sent = 0
    cpu0 = wall0 = None
    total = int((seconds + warm) * rate)
    while sent < total:
        due = start + sent / rate
        pause = due - time.monotonic()
        if pause > 0:
            time.sleep(pause)
        p.stdin.write(lines[sent % len(lines)])
        p.stdin.flush()
        sent += 1
        if sent == warm * rate:
            cpu0, wall0 = proc_cpu(p.pid), time.monotonic()
    cpu1, wall1 = proc_cpu(p.pid), time.monotonic()
    p.stdin.close()
    p.wait()
    return (cpu1 - cpu0) / (wall1 - wall0)


def steady(daemon, seconds, db=None):
    work = tempfile.mkdtemp()
    try:
        d, h = folders(work)
        with open(corpus(work, 20000), "rb") as f:
            lines = f.readlines()
        if db:
            target = os.path.join(d, "guidepost.db")
            if os.path.getsize(db) > 2e9:
                os.symlink(os.path.abspath(db), target)
            else:
                shutil.copy(db, target)
        off = steady_one(daemon, d, h, False, lines, seconds)
        on = steady_one(daemon, d, h, True, lines, seconds)
        print("steady 200 lines/s for %d s%s: console off %.2f %% of a core, on %.2f %%" %
              (seconds, " on " + os.path.basename(db) if db else "", off * 100, on * 100))
    finally:
        shutil.rmtree(work)


def main():
    a = sys.argv[1:]
    if len(a) >= 4 and a[0] == "make":
        make(a[1], int(a[2]), a[3])
    elif len(a) >= 4 and a[0] == "rows":
        rows_run(a[1], a[2], int(a[3]))
    elif len(a) >= 3 and a[0] == "bulk":
        bulk(a[1], int(a[2]))
    elif len(a) >= 3 and a[0] == "steady":
        steady(a[1], int(a[2]), a[3] if len(a) > 3 else None)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
