#!/usr/bin/env python3
"""Writes sound_record_image.h: the main menu's echo record as the game
sees it (big-endian), packed from the sound set-up's table over a record
whose every byte starts as pre_fill(i), so that the bytes the set-up leaves
alone show."""
import struct

import record_image_header


def pre_fill(i):
    return 0xA5 ^ i


def image():
    record = bytearray(pre_fill(i) for i in range(38))
    for fmt, offset, value in [
        (">H", 0, 160), (">H", 2, 155), (">B", 18, 120), (">B", 26, 1), (">B", 27, 65), (">B", 28, 1),
        (">H", 30, int(0.02 * 65536)), (">H", 32, int(0.06 * 65536)), (">H", 34, int(0.1 * 65536)), (">H", 36, 2048),
    ]:
        struct.pack_into(fmt, record, offset, value)
    return record


def main():
    record_image_header.write("sound_record_image", image())


if __name__ == "__main__":
    main()
