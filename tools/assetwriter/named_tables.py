"""A model's part-name table and named-point table, from lists.

Part names: [(name, part)], each a 10-byte entry of a 9-byte NUL-padded
name (nine characters fill it without a NUL) and the part number, then an
empty entry. Named points: [{name, part, variants: [(position, forward,
up)]}], each an 8-byte head (6-byte NUL-padded name, part, variant count)
and 36 bytes a variant, then an empty head."""
import struct

PART_NAME_SIZE = 9
POINT_NAME_SIZE = 6


def _name(text, size):
    b = text.encode("ascii")
    if len(b) > size:
        raise ValueError("name %r longer than %d bytes" % (text, size))
    return b + bytes(size - len(b))


def part_names(entries):
    out = bytearray()
    for name, part in entries:
        out += _name(name, PART_NAME_SIZE) + bytes([part])
    return bytes(out + bytes(PART_NAME_SIZE + 1))


def named_points(entries):
    out = bytearray()
    for e in entries:
        variants = e["variants"]
        out += _name(e["name"], POINT_NAME_SIZE) + bytes([e["part"], len(variants)])
        for position, forward, up in variants:
            out += struct.pack(">9f", *position, *forward, *up)
    return bytes(out + bytes(8))
