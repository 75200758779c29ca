#!/usr/bin/env python3
"""The worst a replay file of a given size can ask of the game: files made to cover as many
platform calls as the format's bound lets each byte cover, on the title and in a level, and
the time fusewalk-sim takes to play or refuse each (the worst of three runs).
  bench/replay_worst.py FUSEWALK_SIM [SIZE_KB ...]
With KEEP=DIR the files are kept there too (bench/runs.mjs times them in the page)."""
import os, random, struct, subprocess, sys, tempfile, time, zlib

BLOCK_CALLS, CALLS_PER_BYTE, BLOCK_BYTES = 256, 32, 60000  # src/platform/replay/replay_format.h


def number(v):
    out = b""
    while True:
        b, v = v & 0x7F, v >> 7
        out += bytes([b | (0x80 if v else 0)])
        if not v:
            return out


VERSION = b""  # the game's, as its own recording carries it (main reads it)


def header():
    version = VERSION
    h = b"FWRP" + bytes([1, len(version)]) + version + bytes([0, 0, 0])
    return h + struct.pack("<I", zlib.crc32(h))


def block(payload):
    return struct.pack("<H", len(payload)) + payload + struct.pack("<I", zlib.crc32(payload))


def records(path):
    """The records of a recording up to its QUIT or END, as one payload."""
    data = open(path, "rb").read()
    at = 6 + data[5] + 1
    at += 2 + (data[at] | data[at + 1] << 8)
    if data[4] >= 2:  # what a game's start carries
        at += 2 + (data[at] | data[at + 1] << 8)
    at += 4
    out = b""
    while at + 2 <= len(data):
        n = data[at] | data[at + 1] << 8
        payload, at = data[at + 2 : at + 2 + n], at + 2 + n + 4
        i = 0
        while i < len(payload):
            kind, j = payload[i], i + 1
            if kind in (5, 6):
                return out
            for _ in range(4 if kind == 3 else 1):
                while payload[j] & 0x80:
                    j += 1
                j += 1
            out += payload[i:j]
            i = j
    return out


def worst(size, start=b""):
    """Blocks of one run of the same reading, as long as the calls the block covers allow when
    the game polls twice a reading (its loops read the clock and look for a key)."""
    out = header()
    if start:
        out += block(start)
    readings = (BLOCK_CALLS + CALLS_PER_BYTE * 3) // 2
    payload = bytes([1]) + number(readings)
    one = block(payload)
    while len(out) + len(one) <= size:
        out += one
    return out


def steps(size):
    """The title's walk a step at every reading: clock readings 9 to 36 ticks apart, so that
    each one draws the walk's next square (and, each time round, the explosion and the title
    again), in blocks as full as the format allows."""
    out = header()
    rng = random.Random(1)
    while True:
        payload = b""
        while len(payload) < BLOCK_BYTES - 2:
            payload += bytes([2]) + number(rng.randint(9, 36) << 1)
        one = block(payload)
        if len(out) + len(one) > size:
            break
        out += one
    left = size - len(out) - 6
    if left > 2:
        out += block(b"".join(bytes([2]) + number(rng.randint(9, 36) << 1) for _ in range(left // 2)))
    return out


def timed(sim, path):
    times = []
    for _ in range(3):
        t = time.monotonic()
        r = subprocess.run([sim, "--replay", path], capture_output=True, text=True, timeout=600)
        times.append(time.monotonic() - t)
    return max(times), r.stderr.strip().splitlines()[-1]


def main():
    sim = os.path.abspath(sys.argv[1])
    sizes = [int(s) for s in sys.argv[2:]] or [1, 64, 1024, 2048]
    with tempfile.TemporaryDirectory() as d:
        os.chdir(d)
        # A level begun as a player begins it, then the same reading on and on.
        open("start.sim", "w").write("wait 500\npress Enter\nwait 1500\n")
        subprocess.run([sim, "--record", "start.fwr", "start.sim"], capture_output=True, check=True)
        os.remove("fusewalk.dat")
        global VERSION
        head = open("start.fwr", "rb").read(64)
        VERSION = head[6 : 6 + head[5]]
        enter = records("start.fwr")
        for kb in sizes:
            for where, start in (("title", b""), ("level", enter), ("steps", None)):
                data = steps(kb * 1024) if start is None else worst(kb * 1024, start)
                open("worst.fwr", "wb").write(data)
                if os.environ.get("KEEP"):
                    open(os.path.join(os.environ["KEEP"], f"worst-{where}-{kb}k.fwr"), "wb").write(data)
                seconds, said = timed(sim, "worst.fwr")
                print(f"{kb:5d} KB {where:5s}: {seconds:6.2f} s  ({said.split(': ', 2)[-1]})")


if __name__ == "__main__":
    main()
