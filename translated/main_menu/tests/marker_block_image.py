#!/usr/bin/env python3
"""Writes marker_block_image.h: the marker map's 6160-byte block as the build
leaves it (big-endian), packed from the marker record's table, the marker
table the tests plant (label x, label y, line x, line y, centre x, centre y
of marker i: -150 + 20i, 90 - 11i, 10i - 40, 5 - 3i, -60 + 9i, 30 - 4i), the
label's drop 4 and rise 1, the scale's y 1.25 and z 0.5 and the colour
0x20212223. Pointer fields hold their target's offset in the block; the
test adds the block's address. The vertices are left 0: the test holds
them to the formulas in double precision."""
import struct

import record_image_header

MARKERS = 14
SIZE = 440
COLOUR = bytes([0x20, 0x21, 0x22, 0x23])
POINTERS = [0x48, 0xA4, 0xA8, 0xE8]  # in each marker
VERTICES = (0x158, 96)


def f32(v):
    return struct.unpack(">f", struct.pack(">f", v))[0]


def image():
    r = bytearray(SIZE * MARKERS)
    for i in range(MARKERS):
        at = SIZE * i
        label_x, label_y = -150.0 + 20 * i, 90.0 - 11 * i
        line_x, line_y = 10.0 * i - 40, 5.0 - 3 * i
        centre_x, centre_y = -60.0 + 9 * i, 30.0 - 4 * i
        struct.pack_into(">6f", r, at + 0x20, centre_x, centre_y, line_x, line_y, label_x,
                         f32(f32(label_y - 4.0) + 1.0))
        struct.pack_into(">I", r, at + 0x48, at + 0x84)  # the node's mesh
        # The matrix: the scale, then the translation added.
        matrix = [0.35664, 0, 0, 0, 1.25, 0, 0, 0, 0.5, 0, f32(0.083333), f32(2.41421)]
        struct.pack_into(">12f", r, at + 0x54, *matrix)
        struct.pack_into(">I", r, at + 0x90, 0x00060009)
        struct.pack_into(">I", r, at + 0x98, 8)
        struct.pack_into(">II", r, at + 0xA4, at + 0xE0, at + 0x158)
        struct.pack_into(">II", r, at + 0xE8, at + 0xF0, 2)
        for q in range(2):
            p = at + 0xF0 + 52 * q
            struct.pack_into(">III", r, p, 138, 0x0D0C9005, 0)
            struct.pack_into(">4H", r, p + 12, 4 * q, 4 * q + 1, 4 * q + 3, 4 * q + 2)
            r[p + 36:p + 52] = COLOUR * 4
    return r


def main():
    record_image_header.write("marker_block_image", image(), [
        record_image_header.word_list("marker_block_pointers", POINTERS),
        f"inline constexpr std::uint32_t marker_block_vertices = 0x{VERTICES[0]:X}, "
        f"marker_block_vertex_bytes = {VERTICES[1]};",
    ])


if __name__ == "__main__":
    main()
