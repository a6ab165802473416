"""The game's own texture files: a single image (a word, then its 52-byte
header whose offsets count from the header's first byte), and banks and
frame files (chunks of a length word, a header and its data, each chunk
(L + 7) & ~3 bytes long, then a 16-byte trailer)."""
from layout import FileImage

HEADER_SIZE = 52
TRAILER = 16


def _image(f, h, img):
    """Writes img's data behind the header at h and the header itself."""
    f.align(8)
    texels = f.reserve(len(img["texels"]))
    f.raw(texels, img["texels"])
    palette = 0
    if img.get("palette"):
        f.align(8)
        palette = f.reserve(len(img["palette"]))
        f.raw(palette, img["palette"])
    name = 0
    if img.get("name") is not None:
        name = f.reserve(max(len(img["name"]) + 1, img.get("name_room", 0)))
        f.raw(name, img["name"].encode("ascii"))
    f.u32(h + 0x00, texels - h)
    for w in range(1, 8):
        f.u32(h + 4 * w, 0)
    f.u32(h + 0x20, palette - h if palette else 0)
    f.u32(h + 0x24, name - h if name else 0)
    f.u16(h + 0x28, img["width"])
    f.u16(h + 0x2A, img["height"])
    f.u8(h + 0x2C, img.get("level_count", 1))
    f.u8(h + 0x2D, 0)
    f.u16(h + 0x2E, img["format"])
    f.u32(h + 0x30, 0)
    return {"header": h, "texels": texels, "palette": palette, "name": name}


def single(img):
    """One image at +4. Returns (bytes, manifest)."""
    f = FileImage()
    f.reserve(4 + HEADER_SIZE)
    f.u32(0, 0x5A5A5A5A)  # not read
    m = _image(f, 4, img)
    m["size"] = f.here()
    return f.bytes(), m


def chunks(images):
    """A bank or frame file of the images, with its trailer. Returns
    (bytes, manifest): each chunk's start, length word and image offsets."""
    f = FileImage()
    manifest = {"chunks": []}
    for img in images:
        f.align(4)
        start = f.reserve(4 + HEADER_SIZE)
        m = _image(f, start + 4, img)
        length = f.here() - start - 4
        f.u32(start, length)
        # The next chunk begins (L + 7) & ~3 bytes on: pad up to it.
        f.reserve(((length + 7) & ~3) - (f.here() - start))
        m.update({"start": start, "length": length})
        manifest["chunks"].append(m)
    f.reserve(TRAILER)
    manifest["size"] = f.here()
    return f.bytes(), manifest
