"""A growing big-endian file image with a manifest of every offset it stores.

Each format module writes its records through a FileImage: `offset()` stores
a file offset that the game's loader turns into an address, and notes where
it lies, what it points at, which block the loader adds (the block the file
is read into, or its resident copy) and whether the loader relocates it only
when it is non-zero.
"""
import struct


class FileImage:
    def __init__(self):
        self.data = bytearray()
        self.relocated = []

    def here(self):
        return len(self.data)

    def align(self, n=4):
        while len(self.data) % n:
            self.data.append(0)

    def reserve(self, size):
        at = len(self.data)
        self.data.extend(bytes(size))
        return at

    def put(self, at, fmt, *values):
        struct.pack_into(">" + fmt, self.data, at, *values)

    def u8(self, at, v):
        self.put(at, "B", v)

    def u16(self, at, v):
        self.put(at, "H", v)

    def u32(self, at, v):
        self.put(at, "I", v & 0xFFFFFFFF)

    def floats(self, at, values):
        self.put(at, "%df" % len(values), *values)

    def raw(self, at, b):
        self.data[at:at + len(b)] = b

    def name(self, at, text, size):
        """A name in a field of `size` bytes, padded with NULs; one that does
        not fit or is not ASCII is refused rather than cut."""
        try:
            b = text.encode("ascii")
        except UnicodeEncodeError:
            raise ValueError("name %r is not ASCII" % text) from None
        if len(b) > size:
            raise ValueError("name %r is longer than its %d-byte field" % (text, size))
        self.raw(at, b + bytes(size - len(b)))

    def offset(self, at, target, when="nonzero", base="new"):
        """Stores target (a file offset, 0 = none) at `at` and notes it."""
        self.u32(at, target)
        if target != 0 or when == "always":
            self.relocated.append({"at": at, "target": target, "when": when, "base": base})

    def bytes(self):
        return bytes(self.data)
