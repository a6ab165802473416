#!/usr/bin/env python3
"""Decodes the two copies of the save image in a save file of a 512-byte
EEPROM, each after the 32-byte signature: per copy one line with whether
its two Adler-32 words hold (zlib), then the image's fields."""
import struct
import sys
import zlib

SIGNATURE = 32
IMAGE = 176
COPY = IMAGE + 24


def main(path):
    data = open(path, "rb").read()
    for copy in range(2):
        at = SIGNATURE + COPY * copy
        data_check, label_check = struct.unpack(">II", data[at:at + 8])
        label = data[at + 8:at + 24]
        image = data[at + 24:at + 24 + IMAGE]
        settings, progress = struct.unpack(">II", image[0:8])
        print("copy %d data %s label %s mark %d settings 0x%X progress 0x%X volumes %d %d %d memory %d" % (
            copy,
            "ok" if zlib.adler32(image) == data_check else "bad",
            "ok" if zlib.adler32(label) == label_check else "bad",
            image[0xA2], settings, progress, image[0x10], image[0x11], image[0x12], image[0xA9]))


if __name__ == "__main__":
    main(sys.argv[1])
