"""A level's terrain map file and its texture reference file.

write(terrain) takes a dict:
  "min_x", "base_height", "min_z", "vertical_scale": floats of the header;
  "width", "height": the map's cells along x and z;
  "map": width x height entries, row-major, each a descriptor index (bits
         0-12) with the cell flags 0x4000 and 0x8000 as given;
  "descriptors": [{"flags", "lowest", "highest", "heights": 25 signed bytes,
         row by row}];
  "texture_count": textures the reference file holds;
  "ambient", "colour": the light block's two colour triples (bytes);
  "records": [{"type", "a": 3 floats, "negate", "whole", "expansion",
         "b": 4 floats}], the light and volume records.
It returns the file and its manifest: the two offset words the loader
relocates, the table and block offsets, each record's offset, the header's
values, the map and the colours as given, and the descriptors whose nine
inner points are flat by the game's sum rule.

write_references(references, animations) takes (source word, slot word)
pairs and animations [{"texture", "frames": [(source, slot)], "speed"}] and
returns the reference file with its manifest: where each animation's header
lies, as a reference slot.

write_pictures(pictures) takes [{"texels": 2048 bytes, "palette": 32 bytes}]
and returns the terrain texture file the streaming job reads, picture after
picture, with its manifest: the count and where each picture begins.
"""
from layout import FileImage

HEADER_SIZE = 0x28
DESCRIPTOR_SIZE = 30
RECORD_SIZE = 32
BLOCK_HEADER = 12
DESCRIPTOR_BITS = 0x1FFF
FLAT_LIMIT = 20
END_MARK = 0xFFFF
PICTURE_TEXELS = 2048
PICTURE_PALETTE = 32


def _signed_byte(value, what):
    if not -128 <= value <= 127:
        raise ValueError("%s %d does not fit a signed byte" % (what, value))
    return value & 0xFF


def flat_sum(heights):
    """The sum over the nine inner points of |h - neighbour| for the four
    neighbours."""
    def h(r, c):
        return heights[5 * r + c]
    s = 0
    for r in range(1, 4):
        for c in range(1, 4):
            v = h(r, c)
            s += abs(v - h(r, c - 1)) + abs(v - h(r, c + 1)) + abs(v - h(r - 1, c)) + abs(v - h(r + 1, c))
    return s


def write(terrain):
    width, height = terrain["width"], terrain["height"]
    cells, descriptors = terrain["map"], terrain["descriptors"]
    if not 0 < width <= 0xFFFF or not 0 < height <= 0xFFFF:
        raise ValueError("a map of %d x %d cells" % (width, height))
    if len(cells) != width * height:
        raise ValueError("%d map entries for %d x %d cells" % (len(cells), width, height))
    if len(descriptors) > 0xFFFF or terrain["texture_count"] > 0xFFFF:
        raise ValueError("more descriptors or textures than a u16 counts")
    f = FileImage()
    f.reserve(HEADER_SIZE + 2 * width * height)
    f.floats(0x00, [terrain["min_x"], terrain["base_height"], terrain["min_z"]])
    f.floats(0x10, [terrain["vertical_scale"]])
    f.u16(0x18, len(descriptors))
    f.u16(0x1A, terrain["texture_count"])
    f.u16(0x24, width)
    f.u16(0x26, height)
    for i, entry in enumerate(cells):
        if (entry & DESCRIPTOR_BITS) >= len(descriptors) or not 0 <= entry <= 0xFFFF:
            raise ValueError("map entry %d (0x%X) names no descriptor of %d" % (i, entry, len(descriptors)))
        f.u16(HEADER_SIZE + 2 * i, entry)
    f.align()
    table = f.reserve(DESCRIPTOR_SIZE * len(descriptors))
    f.offset(0x1C, table, when="always", base="file")
    flat = []
    for k, d in enumerate(descriptors):
        heights = d["heights"]
        if len(heights) != 25:
            raise ValueError("descriptor %d has %d heights, not 25" % (k, len(heights)))
        at = table + DESCRIPTOR_SIZE * k
        f.u8(at + 2, d.get("flags", 0))
        f.u8(at + 3, _signed_byte(d.get("lowest", 0), "descriptor %d's lowest height" % k))
        f.u8(at + 4, _signed_byte(d.get("highest", 0), "descriptor %d's highest height" % k))
        for p, v in enumerate(heights):
            f.u8(at + 5 + p, _signed_byte(v, "descriptor %d's height %d" % (k, p)))
        if flat_sum(heights) < FLAT_LIMIT:
            flat.append(k)
    f.align()
    records = terrain.get("records", [])
    block = f.reserve(BLOCK_HEADER + RECORD_SIZE * len(records))
    f.offset(0x20, block, when="always", base="file")
    f.u32(block, len(records))
    for i, v in enumerate(terrain.get("ambient", (0, 0, 0))):
        f.u8(block + 4 + i, v)
    for i, v in enumerate(terrain.get("colour", (0, 0, 0))):
        f.u8(block + 8 + i, v)
    record_at = []
    for i, r in enumerate(records):
        at = block + BLOCK_HEADER + RECORD_SIZE * i
        record_at.append(at)
        f.floats(at, r.get("a", [0.0, 0.0, 0.0]))
        f.u8(at + 12, r["type"])
        f.u8(at + 13, 1 if r.get("negate") else 0)
        f.u8(at + 14, 1 if r.get("whole") else 0)
        f.u8(at + 15, 1 if r.get("expansion") else 0)
        f.floats(at + 16, r.get("b", [0.0, 0.0, 0.0, 0.0]))
    manifest = {
        "size": len(f.data),
        "relocated": f.relocated,
        "min_x": terrain["min_x"],
        "base_height": terrain["base_height"],
        "min_z": terrain["min_z"],
        "vertical_scale": terrain["vertical_scale"],
        "width": width,
        "height": height,
        "map": list(cells),
        "descriptor_count": len(descriptors),
        "texture_count": terrain["texture_count"],
        "descriptors": table,
        "light_block": block,
        "records": record_at,
        "ambient": list(terrain.get("ambient", (0, 0, 0))),
        "colour": list(terrain.get("colour", (0, 0, 0))),
        "flat": flat,
    }
    return f.bytes(), manifest


def write_references(references, animations=()):
    f = FileImage()
    for source, slot in references:
        at = f.reserve(4)
        f.u16(at, source)
        f.u16(at + 2, slot)
    headers = []
    for a in animations:
        at = f.reserve(BLOCK_HEADER)
        headers.append(at // 4)
        if not 0 <= a["texture"] < END_MARK:
            raise ValueError("an animation of texture %d" % a["texture"])
        f.u16(at, a["texture"])
        f.u16(at + 4, len(a["frames"]))
        f.u16(at + 8, a.get("speed", 0))
        for source, slot in a["frames"]:
            frame = f.reserve(4)
            f.u16(frame, source)
            f.u16(frame + 2, slot)
    end = f.reserve(4)
    f.u16(end, END_MARK)
    return f.bytes(), {"size": len(f.data), "animations": headers}


def write_pictures(pictures):
    f = FileImage()
    starts = []
    for i, p in enumerate(pictures):
        texels, palette = bytes(p["texels"]), bytes(p["palette"])
        if len(texels) != PICTURE_TEXELS:
            raise ValueError("picture %d has %d texel bytes, not %d" % (i, len(texels), PICTURE_TEXELS))
        if len(palette) != PICTURE_PALETTE:
            raise ValueError("picture %d has %d palette bytes, not %d" % (i, len(palette), PICTURE_PALETTE))
        at = f.reserve(PICTURE_TEXELS + PICTURE_PALETTE)
        f.raw(at, texels + palette)
        starts.append(at)
    return f.bytes(), {"size": len(f.data), "count": len(pictures), "pictures": starts}
