#!/usr/bin/env python3
"""Makes Dire Wolf hear APRS packets: modulates TNC2 lines with gen_packets
and sends the audio to Dire Wolf's UDP audio input (ADEVICE udp:PORT) as a
sound card would, in 20 ms datagrams paced in real time.

    hear.py [--rate 48000] PORT 'DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{1' ...
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import time
import wave


def modulate(packet, rate, tmp):
    """One packet a run: gen_packets keeps every line break of its input
    file in the information field of the packet it ends."""
    text = os.path.join(tmp, "packet.txt")
    audio = os.path.join(tmp, "packet.wav")
    with open(text, "w", encoding="latin-1") as f:
        f.write(packet)
    subprocess.run(["gen_packets", "-r", str(rate), "-o", audio, text],
                   check=True, stdout=subprocess.DEVNULL)
    with wave.open(audio, "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, rate):
            sys.exit("gen_packets wrote no 16-bit mono audio at %d Hz" % rate)
        return w.readframes(w.getnframes())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rate", type=int, default=48000, help="Dire Wolf's ARATE")
    ap.add_argument("port", type=int, help="Dire Wolf's UDP audio port on 127.0.0.1")
    ap.add_argument("packets", nargs="+", help="packets in TNC2 form")
    args = ap.parse_args()

    samples = b""
    with tempfile.TemporaryDirectory() as tmp:
        for i, packet in enumerate(args.packets):
            if i:
                samples += bytes(args.rate // 2)  # a quarter second between packets
            samples += modulate(packet, args.rate, tmp)

    # A second of silence first (Dire Wolf starts reading its input a while
    # after it is up), a quarter second after (the end of the frame).
    samples = bytes(2 * args.rate) + samples + bytes(args.rate // 2)
    chunk = args.rate // 50 * 2  # 20 ms; Dire Wolf reads at most 2000 bytes
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    start = time.monotonic()
    for n, at in enumerate(range(0, len(samples), chunk)):
        delay = start + n * 0.02 - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        s.sendto(samples[at:at + chunk], ("127.0.0.1", args.port))


if __name__ == "__main__":
    main()
