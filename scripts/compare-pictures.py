#!/usr/bin/env python3
"""Compares the demo's pictures of two builds pixel by pixel (python3's standard library only).

    compare-pictures.py [--report-only] DIFF_DIR FIRST_DIR SECOND_DIR NAME...

A pair agrees when both have the same size and at most 1% of the pixels differ by more than 24 in any channel.
For each pair it prints the figures, and writes DIFF_DIR/NAME: the first picture dimmed, with the differing
pixels red. Exit status 1 when a pair disagrees (or a picture is missing or unreadable), unless --report-only.
"""
import struct
import sys
import zlib

TOLERANCE = 24
MOST_DIFFERING = 0.01


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if not header:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB or RGBA without interlacing is read here")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        rows.append(bytes(line) if step == 3 else bytes(v for k, v in enumerate(line) if k % 4 != 3))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def compare(first, second, diff_path):
    w1, h1, a = read_png(first)
    w2, h2, b = read_png(second)
    if (w1, h1) != (w2, h2):
        return "sizes differ: %dx%d and %dx%d" % (w1, h1, w2, h2), False
    differing, largest, marked = 0, 0, []
    for ra, rb in zip(a, b):
        out = bytearray()
        for x in range(0, len(ra), 3):
            delta = max(abs(ra[x] - rb[x]), abs(ra[x + 1] - rb[x + 1]), abs(ra[x + 2] - rb[x + 2]))
            largest = max(largest, delta)
            if delta > TOLERANCE:
                differing += 1
                out += b"\xff\x00\x00"
            else:
                out += bytes(128 + v // 2 for v in ra[x:x + 3])
        marked.append(bytes(out))
    write_png(diff_path, w1, h1, marked)
    share = differing / float(w1 * h1)
    text = "%dx%d, %d pixels (%.2f%%) differ by more than %d, largest difference %d" % (
        w1, h1, differing, 100 * share, TOLERANCE, largest)
    return text, share <= MOST_DIFFERING


def main(argv):
    report_only = "--report-only" in argv
    args = [a for a in argv if a != "--report-only"]
    if len(args) < 4:
        sys.stderr.write(__doc__)
        return 2
    diff_dir, first_dir, second_dir, names = args[0], args[1], args[2], args[3:]
    failed = 0
    for name in names:
        try:
            text, agree = compare("%s/%s" % (first_dir, name), "%s/%s" % (second_dir, name), "%s/%s" % (diff_dir, name))
        except (OSError, ValueError, zlib.error) as e:
            text, agree = "cannot be compared: %s" % e, False
        print("%s: %s: %s" % (name, "agrees" if agree else "DIFFERS", text))
        failed += 0 if agree else 1
    if failed and not report_only:
        print("%d of %d pictures differ by more than %.0f%% of their pixels" % (failed, len(names), 100 * MOST_DIFFERING))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
