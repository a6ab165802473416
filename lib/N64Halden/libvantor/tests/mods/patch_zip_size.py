#!/usr/bin/env python3
# patch_zip_size.py ZIP SIZE: makes every header of the archive's (single)
# member claim SIZE uncompressed bytes, leaving the data as it is.
import struct
import sys

path, size = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
local = data.find(b"PK\x03\x04")
central = data.find(b"PK\x01\x02")
struct.pack_into("<I", data, local + 22, size)
struct.pack_into("<I", data, central + 24, size)
open(path, "wb").write(bytes(data))
