#!/usr/bin/env python3
"""Compares PNG files by their pixels, and their sizes: exit 0 when every
pair (A B) has the same size in pixels, the same colour format and the same
samples, and B is at most RATIO times the bytes of A.

Usage: png_pixels.py RATIO A1 B1 [A2 B2 ...]
"""
import struct
import sys
import zlib


def rows(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert interlace == 0, path + ": interlaced"
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)
    raw, out, previous = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.append(bytes(line))
        previous = line
    return header[:4], out


def main():
    ratio, files, failed = float(sys.argv[1]), sys.argv[2:], 0
    for a, b in zip(files[0::2], files[1::2]):
        (ha, ra), (hb, rb) = rows(a), rows(b)
        sa, sb = len(open(a, "rb").read()), len(open(b, "rb").read())
        if ha != hb or ra != rb:
            print("FAIL %s and %s differ in their pixels" % (a, b))
            failed = 1
        elif sb > ratio * sa:
            print("FAIL %s has %d bytes, more than %.1f times the %d of %s" % (b, sb, ratio, sa, a))
            failed = 1
    return failed


sys.exit(main())
