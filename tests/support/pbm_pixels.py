# SPDX-License-Identifier: GPL-3.0-or-later
"""A binary PBM (P4) read for the shell tests: pbm(name) gives width, height
and a function pixel(x, y) that is 1 for ink."""


def pbm(name):
    data = open(name, "rb").read()
    fields, at = [], 0
    while len(fields) < 3:
        while data[at:at + 1].isspace(): at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[at:end]); at = end
    w, h = int(fields[1]), int(fields[2])
    stride = (w + 7) // 8
    bits = data[at + 1:]
    return w, h, lambda x, y: (bits[y * stride + x // 8] >> (7 - x % 8)) & 1
