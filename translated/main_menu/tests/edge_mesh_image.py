#!/usr/bin/env python3
"""Writes edge_mesh_image.h: the wipe's edge mesh as its creation leaves it
(big-endian), packed from the mesh's table with the corner colour
0x11223344 that the tests plant. Pointer fields hold their target's offset
in the record; the test adds the record's address."""
import struct

import record_image_header

COLOUR = bytes([0x11, 0x22, 0x33, 0x44])
POINTERS = [0x14, 0x70, 0x74, 0xB4]


def image():
    r = bytearray(4988)
    struct.pack_into(">I", r, 0x14, 0x50)  # node's mesh
    for row in range(3):
        struct.pack_into(">f", r, 0x20 + 16 * row, 1.0)
    struct.pack_into(">I", r, 0x5C, 0x08260001)
    struct.pack_into(">I", r, 0x64, 192)
    struct.pack_into(">I", r, 0x70, 0xAC)
    struct.pack_into(">I", r, 0x74, 0xA7C)
    struct.pack_into(">I", r, 0xB4, 0xBC)
    struct.pack_into(">I", r, 0xB8, 48)
    for q in range(48):
        at = 0xBC + 52 * q
        struct.pack_into(">III", r, at, 158, 0x0D0C9005, 0xFFFF0000)
        struct.pack_into(">4H", r, at + 12, 4 * q, 4 * q + 1, 4 * q + 3, 4 * q + 2)
        struct.pack_into(">8H", r, at + 20, 0, 0, 0, 0, 0, 4096, 0, 4096)
        r[at + 36:at + 52] = COLOUR * 4
    return r


def main():
    record_image_header.write("edge_mesh_image", image(),
                              [record_image_header.word_list("edge_mesh_pointers", POINTERS)])


if __name__ == "__main__":
    main()
