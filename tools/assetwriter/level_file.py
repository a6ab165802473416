"""A level file: a header of section counts and record-table offsets, the
record tables and records of the read sections, and a named-entry table
hashed here (the game's 33-multiplier hash over the name's bytes).

write(level) takes {section: [record]} for sections 0, 2, 3, 6 and 7, each
record a dict of its fields (missing ones are 0), and "extra_pairs": [(name
bytes, section, index)] for pairs the table lists beyond the named records
(sections without a table, indexes past a count). An object (section 0)
is 140 bytes and a group (section 7) 104, up to the last field a kind's
spawn, condition or outcomes read (its kind's fields through "words"); an
object goes in the grid unless "pending" keeps its kind's grid word 0. An object with "surface": {"value",
"half_band", "first", "second"} describes the level's surface plane: its
record runs 16 bytes further, the plane value and the band's half
thickness as words at +96 and +100, the two floats at +104 and +108. It returns the file and
its manifest: every relocated word ("at", "target", both file offsets),
the records' offsets by section, and the table's buckets as lists of
{section, index}."""
import struct

from layout import FileImage

RECORD_SIZES = {0: 0x8C, 2: 0x1C, 3: 0x30, 6: 0x38, 7: 0x68}
# The word that keeps an object in the grid (nonzero) or outside it until its
# condition holds (0), by kind.
LIT_KINDS = (50, 51, 54, 68, 75, 79)


def grid_word_at(kind):
    return 0x6C if kind in LIT_KINDS else 0x40 if kind == 25 else 0x88
SURFACE_AT, SURFACE_SIZE = 0x60, 0x10
HEADER_SIZE = 0x48
NAMED_ENTRIES = 0x44
END_MARK = 0xFFFFFFFF


def bucket_of(name):
    """The bucket of a name (bytes): h from 0xFFFF, h = (h mod 2^16) * 33 + c."""
    h = 0xFFFF
    for c in name:
        h = (h & 0xFFFF) * 33 + c
    return h & 0xFF


def _as_bytes(name):
    return name if isinstance(name, (bytes, bytearray)) else name.encode("latin-1")


def write(level):
    f = FileImage()
    f.reserve(HEADER_SIZE)
    records = {}
    names = []  # (record offset, name bytes)
    tail = []  # (field at, record offset, payload bytes) laid out after the records
    for section in (0, 2, 3, 6, 7):
        entries = level.get(section, [])
        f.u32(8 * section, len(entries))
        if not entries:
            f.u32(8 * section + 4, 0)
            records[section] = []
            continue
        f.align()
        table = f.reserve(4 * len(entries))
        f.offset(8 * section + 4, table)
        offsets = []
        for i, r in enumerate(entries):
            f.align()
            surface = r.get("surface") if section == 0 else None
            at = f.reserve(RECORD_SIZES[section] + (SURFACE_SIZE if surface is not None else 0))
            offsets.append(at)
            # A record's table word is an offset from the table itself.
            f.u32(table + 4 * i, at - table)
            f.relocated.append({"at": table + 4 * i, "target": at, "when": "always", "base": "table"})
            f.u16(at + 0, r.get("kind", 0))
            f.u16(at + 6, r.get("task", 0x1234))
            if section == 0:
                f.u32(at + grid_word_at(r.get("kind", 0)), 0 if r.get("pending") else 1)
            for field, value in r.get("words", {}).items():
                f.u32(at + field, value)
            for field, value in r.get("halves", {}).items():
                f.u16(at + field, value)
            if section in (0, 2, 7):
                f.floats(at + 0x10, r.get("position", [0.0, 0.0, 0.0]))
            if section == 0:
                f.floats(at + 0x1C, r.get("angles", [0.0, 0.0, 0.0]))
                f.floats(at + 0x28, r.get("scale", [1.0, 1.0, 1.0]))
                f.u32(at + 0x4C, r.get("flags", 0))
                f.u8(at + 3, r.get("needs_expansion", 0))
                if surface is not None:
                    for key in ("value", "half_band"):
                        if not 0 <= surface[key] <= 0xFFFFFFFF:
                            raise ValueError("a surface %s of %d does not fit a word" % (key, surface[key]))
                    f.u32(at + SURFACE_AT, surface["value"])
                    f.u32(at + SURFACE_AT + 4, surface["half_band"])
                    f.floats(at + SURFACE_AT + 8, [surface["first"], surface["second"]])
                if "model" in r:
                    if isinstance(r["model"], int):
                        f.u32(at + 0x5C, r["model"])
                    else:
                        tail.append((at + 0x5C, at, _as_bytes(r["model"]) + b"\0", "nonzero"))
            if section == 3:
                points = r.get("points", [])
                f.u32(at + 0x1C, len(points))
                if points:
                    tail.append((at + 0x20, at, b"".join(struct.pack(">3f", *p) for p in points), "nonzero"))
                second = r.get("second", [])
                f.u32(at + 0x28, len(second))
                if second:
                    tail.append((at + 0x2C, at, b"".join(struct.pack(">I", w) for w in second), "count"))
            if section == 6:
                f.floats(at + 0x10, [r.get("x", 0.0)])
                f.floats(at + 0x18, [r.get("z", 0.0)])
                f.floats(at + 0x28, [r.get("extent_x", 0.0)])
                f.floats(at + 0x30, [r.get("extent_z", 0.0)])
                f.u32(at + 0x34, r.get("flags", 0))
            if section == 7:
                f.u32(at + 0x20, r.get("flags", 0))
            if r.get("name") is not None:
                names.append((at, _as_bytes(r["name"]), section, i))
        records[section] = offsets
    for at, name, _, _ in names:
        f.align()
        n = f.reserve(len(name) + 1)
        f.raw(n, name)
        f.u32(at + 0x0C, n - at)
        f.relocated.append({"at": at + 0x0C, "target": n, "when": "nonzero", "base": "record"})
    for field, record, payload, when in tail:
        f.align()
        n = f.reserve(len(payload))
        f.raw(n, payload)
        f.u32(field, n - record)
        f.relocated.append({"at": field, "target": n, "when": when, "base": "record"})
    buckets = [[] for _ in range(256)]
    for _, name, section, index in names:
        buckets[bucket_of(name)].append({"section": section, "index": index})
    for name, section, index in level.get("extra_pairs", []):
        buckets[bucket_of(_as_bytes(name))].append({"section": section, "index": index})
    if level.get("named_table", True) and any(buckets):
        f.align()
        table = f.reserve(1024)
        f.offset(NAMED_ENTRIES, table)
        for b, pairs in enumerate(buckets):
            if not pairs:
                continue
            at = f.reserve(8 * len(pairs) + 8)
            f.u32(table + 4 * b, at - table)
            f.relocated.append({"at": table + 4 * b, "target": at, "when": "nonzero", "base": "named"})
            for k, p in enumerate(pairs):
                f.u32(at + 8 * k, p["section"])
                f.u32(at + 8 * k + 4, p["index"])
            f.u32(at + 8 * len(pairs), END_MARK)
            f.u32(at + 8 * len(pairs) + 4, 0)
    manifest = {
        "size": len(f.data),
        "relocated": f.relocated,
        "records": {str(s): o for s, o in records.items()},
        "buckets": {str(b): p for b, p in enumerate(buckets) if p},
    }
    if any(buckets) and level.get("named_table", True):
        manifest["named_table"] = table
    return f.bytes(), manifest
