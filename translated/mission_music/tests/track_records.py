"""The track table's bytes and each track's key as the game image lays them
out, written with struct: the reference of the mission music's records.

Arguments: one "bank,sequence,volume,load_order" per track. Prints the
table's bytes in hex (its end entry included) on the first line, then each
track's key word, bank in the high half, in hex.
"""
import struct
import sys

tracks = [tuple(int(v) for v in a.split(",")) for a in sys.argv[1:]]
table = b"".join(struct.pack(">HHBB", *t) for t in tracks) + struct.pack(">H", 0xFFFF)
print(table.hex())
for bank, sequence, _, _ in tracks:
    (key,) = struct.unpack(">I", struct.pack(">HH", bank, sequence))
    print("%08x" % key)
