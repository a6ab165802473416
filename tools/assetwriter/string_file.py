"""The game's string files: a 28-byte header (language count, string
count, the six block offsets), then one block per language: the strings'
u16 offsets from the block's first byte, then the strings, NUL-terminated,
every byte after the offsets scrambled as the XOR of the plain byte with
the stored byte before it (the first with the key).

A resident file's block is scrambled as one chain from its first string; a
streamed file's strings each start again from the key."""
import struct

HEADER_SIZE = 28
MOST_LANGUAGES = 5


def scramble(plain, key):
    out = bytearray()
    previous = key
    for b in plain:
        stored = b ^ previous
        out.append(stored)
        previous = stored
    return bytes(out)


def write(languages, key, kind):
    """languages: a list (one per language) of equally long lists of
    strings (bytes or str); kind: "resident" or "streamed". Returns (bytes,
    manifest)."""
    assert 0 < len(languages) <= MOST_LANGUAGES
    n = len(languages[0])
    data = bytearray(HEADER_SIZE)
    struct.pack_into(">HH", data, 0, len(languages), n)
    manifest = {"blocks": [], "strings": n}
    offsets = []
    for strings in languages:
        assert len(strings) == n
        start = len(data)
        offsets.append(start)
        table = bytearray(2 * n)
        body = bytearray()
        chunks = []
        for i, s in enumerate(strings):
            plain = (s.encode("latin-1") if isinstance(s, str) else bytes(s)) + b"\0"
            struct.pack_into(">H", table, 2 * i, 2 * n + len(body))
            body += plain
            chunks.append(plain)
        if kind == "resident":
            stored = scramble(bytes(body), key)
        else:
            stored = b"".join(scramble(c, key) for c in chunks)
        data += table + stored
        manifest["blocks"].append({"start": start, "size": len(data) - start})
    offsets.append(len(data))
    while len(offsets) < 6:
        offsets.append(0)
    struct.pack_into(">6I", data, 4, *offsets[:6])
    return bytes(data), manifest
