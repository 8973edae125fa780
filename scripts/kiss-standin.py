#!/usr/bin/env python3
"""A KISS TNC over TCP on loopback, standing in for Dire Wolf in the
container test (scripts/check-systemd.sh): each connection that the
information point makes is sent one APRS message query, and every frame
it transmits is written to the log as one TNC2 line.

    kiss-standin.py PORT LOG FROM TO TEXT
"""
import socket
import sys

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD


def address(call, last):
    base, _, ssid = call.partition("-")
    out = bytes((ord(c) << 1) for c in base.ljust(6)[:6])
    return out + bytes([0x60 | (int(ssid or 0) << 1) | (1 if last else 0)])


def frame(src, dest, path, info):
    calls = [dest, src] + path
    head = b"".join(address(c, i == len(calls) - 1) for i, c in enumerate(calls))
    data = b"\x00" + head + b"\x03\xf0" + info.encode("ascii")
    esc = data.replace(bytes([FESC]), bytes([FESC, TFESC])).replace(bytes([FEND]), bytes([FESC, TFEND]))
    return bytes([FEND]) + esc + bytes([FEND])


def tnc2(data):
    """The TNC2 line of a KISS data frame (port byte first), or None."""
    data = data[1:]
    calls = []
    i = 0
    while i + 7 <= len(data):
        a = data[i:i + 7]
        call = "".join(chr(b >> 1) for b in a[:6]).strip()
        ssid = (a[6] >> 1) & 0x0F
        calls.append(call + (f"-{ssid}" if ssid else ""))
        i += 7
        if a[6] & 1:
            break
    if len(calls) < 2 or data[i:i + 2] != b"\x03\xf0":
        return None
    info = data[i + 2:].decode("latin-1")
    return f"{calls[1]}>{','.join([calls[0]] + calls[2:])}:{info}"


def main():
    port, log, src, dest, text = sys.argv[1:6]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", int(port)))
    server.listen(4)
    number = 0
    with open(log, "a", buffering=1) as out:
        while True:
            conn, _ = server.accept()
            number += 1
            out.write(f"# connection {number}\n")
            conn.sendall(frame(src, "APRS", [], f":{dest.ljust(9)}:{text}{{{number}"))
            buf = bytearray()
            while True:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                buf += chunk
                while True:
                    start = buf.find(bytes([FEND]))
                    end = buf.find(bytes([FEND]), start + 1) if start >= 0 else -1
                    if end < 0:
                        break
                    raw = bytes(buf[start + 1:end])
                    del buf[:end]
                    raw = raw.replace(bytes([FESC, TFEND]), bytes([FEND])).replace(bytes([FESC, TFESC]), bytes([FESC]))
                    if raw and (line := tnc2(raw)):
                        out.write(line + "\n")
            conn.close()
            out.write("# closed\n")


if __name__ == "__main__":
    main()
