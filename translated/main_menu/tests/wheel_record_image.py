#!/usr/bin/env python3
"""Writes wheel_record_image.h: the character wheel's first 0xE20 bytes as
its build leaves them (big-endian): nodes, meshes, primitive headers and
both quad arrays, packed from the record's tables with the colours the tests
plant. Pointer fields hold their target's offset in the record, and each
quad's glyph word is 0: the test adds the record's address and clears the
glyph words it checked against the font."""
import struct

import record_image_header

FRONT_TOP, FRONT_BOTTOM, BACK = bytes([1, 2, 3, 4]), bytes([5, 6, 7, 8]), bytes([9, 10, 11, 12])
POINTERS = [0x10, 0x5C, 0xB8, 0xBC, 0xC0, 0x114, 0x118, 0x11C, 0x158, 0x168]
SIZE = 0xE20


def image():
    r = bytearray(SIZE)
    for node, mesh in ((0x00, 0x98), (0x4C, 0xF4)):
        struct.pack_into(">I", r, node + 0x10, mesh)
        for row in range(3):
            struct.pack_into(">f", r, node + 0x1C + 16 * row, 1.0)
    # Mesh A carries the placement's bit 0x40.
    for mesh, flags, group in ((0x98, 0x06C6000B | 0x40, 0x150), (0xF4, 0x06D6000B, 0x160)):
        struct.pack_into(">I", r, mesh + 0x0C, flags)
        struct.pack_into(">II", r, mesh + 0x14, 116, 29)
        struct.pack_into(">III", r, mesh + 0x20, group, 0xE20, 0x1390)
    struct.pack_into(">II", r, 0x158, 0x170, 29)
    struct.pack_into(">II", r, 0x168, 0x7C8, 29)
    for i in range(29):
        a, b = 0x170 + 56 * i, 0x7C8 + 56 * i
        for at, order, st, colours in (
            (a, (0, 2, 3, 1), (0, 0, 0, 4096, 4096, 4096, 4096, 0), FRONT_TOP + FRONT_BOTTOM + FRONT_BOTTOM + FRONT_TOP),
            (b, (0, 1, 3, 2), (0, 0, 4096, 0, 4096, 4096, 0, 4096), BACK * 4),
        ):
            struct.pack_into(">II", r, at, 94, 0x0E0C9345)
            struct.pack_into(">4H", r, at + 12, *(4 * i + k for k in order))
            struct.pack_into(">8H", r, at + 20, *st)
            r[at + 36:at + 52] = colours
            struct.pack_into(">H", r, at + 52, i)
    return r


def main():
    record_image_header.write("wheel_record_image", image(),
                              [record_image_header.word_list("wheel_record_pointers", POINTERS)])


if __name__ == "__main__":
    main()
