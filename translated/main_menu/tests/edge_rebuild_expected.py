#!/usr/bin/env python3
"""Writes edge_rebuild_expected.h: what the wipe's edge rebuild must give for
the tests' 8 x 4 pictures and planted constants (right scale 0.5, right
offset 0.25, left scale 0.375, row height 1, texture scale 4096, alpha scale
255), computed from the formulas in double precision: for each direction
and position, the three parts of a row (every row alike) and the top y."""
import math

W, H = 8, 4
RIGHT_SCALE, RIGHT_OFFSET, LEFT_SCALE, ROW = 0.5, 0.25, 0.375, 1.0
COORDINATE, ALPHA = 4096.0, 255.0
POSITIONS = [0.0, 2.25, 5.5, W + 2.0]


def column(c):
    return W - 1 if c < 0 or c >= W else c


def row_parts(direction, p):
    if direction == 1:
        y0 = -LEFT_SCALE * H
        x = W * LEFT_SCALE - p
        base, d = W - math.trunc(p), -1
    else:
        y0 = -RIGHT_SCALE * H
        x = -RIGHT_SCALE * W + p - RIGHT_OFFSET
        base, d = math.trunc(p) - 1, 1
    e = x if x < 0 else x + ROW
    xe = float(math.trunc(e))
    g = x - xe + ROW
    if direction == 1:
        h = int(COORDINATE * (ROW - g))
        a = int(ALPHA * (ROW - g)) & 0xFF
        parts = [(xe, x + 1, 0, 4096 - h, a, 255, column(base)),
                 (x, xe, 4096 - h, 4096, 0, a, column(base + d)),
                 (x + ROW, xe + 1, 4096 - h, 4096, 255, 255, column(base))]
    else:
        l = int(COORDINATE * g)
        a = int(ALPHA * g) & 0xFF
        parts = [(x, xe, l, 4096, 255, a, column(base)),
                 (xe, x + 1, 0, l, a, 0, column(base + d)),
                 (xe - 1, x + 1 - ROW, 0, l, 255, 255, column(base))]
    return y0, parts


def main():
    lines = []
    for direction in (0, 1):
        for p in POSITIONS:
            y0, parts = row_parts(direction, p)
            for k, (left, right, sl, sr, al, ar, c) in enumerate(parts):
                lines.append(f"    {{{direction}, {p!r}f, {k}, {y0!r}, {left!r}, {right!r}, {sl}, {sr}, {al}, {ar}, {c}}},")
    with open("edge_rebuild_expected.h", "w") as out:
        out.write("// Written by edge_rebuild_expected.py.\n#pragma once\n#include <cstdint>\n")
        out.write("struct EdgeRebuildExpected {\n    std::uint32_t direction;\n    float position;\n    std::uint32_t part;\n"
                  "    double top, left, right;\n    std::uint32_t s_left, s_right, a_left, a_right, column;\n};\n")
        out.write(f"inline constexpr EdgeRebuildExpected edge_rebuild_expected[{len(lines)}] = {{\n")
        out.write("\n".join(lines) + "\n};\n")


if __name__ == "__main__":
    main()
