"""The texture file of an asset: descriptors, then an image table whose
52-byte image headers name their texel levels, palette and name by offset."""
import struct

from layout import FileImage

DESCRIPTOR_SIZE = 36
HEADER_SIZE = 52
USES_IMAGE = 0x1


def write(descriptors, images):
    """descriptors: dicts {name, image (index or None), a, b, c, d};
    images: dicts {name, width, height, format, texels (bytes), level_count}.
    Returns (bytes, manifest)."""
    f = FileImage()
    f.reserve(8 + DESCRIPTOR_SIZE * len(descriptors))
    f.u16(0, len(descriptors))
    f.u16(2, 0x5A5A)  # not read
    manifest = {"descriptors": [], "images": []}
    for i, d in enumerate(descriptors):
        at = 8 + DESCRIPTOR_SIZE * i
        image = d.get("image")
        if image is not None and not 0 <= image < len(images):
            raise ValueError("descriptor %r names image %d; the file has %d" % (d["name"], image, len(images)))
        f.u16(at + 0, d.get("flags", 0) | (USES_IMAGE if image is not None else 0))
        f.u16(at + 2, image if image is not None else 0)
        f.floats(at + 4, [d.get("a", 1.0), d.get("b", 1.0)])
        f.u32(at + 0x0C, d.get("c", 0))
        f.u8(at + 0x10, d.get("d", 0))
        f.name(at + 0x14, d["name"], 16)
        manifest["descriptors"].append({"at": at, "name": d["name"], "image": image})
    if images:
        f.align(8)
        table = f.reserve(4 + HEADER_SIZE * len(images))
        f.offset(4, table)
        f.u16(table, len(images))
        for k, img in enumerate(images):
            h = table + 4 + HEADER_SIZE * k
            f.align(8)
            texels = f.reserve(len(img["texels"]))
            f.raw(texels, img["texels"])
            f.align(4)
            name = f.reserve(len(img["name"]) + 1)
            f.name(name, img["name"], len(img["name"]) + 1)
            f.offset(h + 0x00, texels)
            for w in range(1, 8):
                f.offset(h + 4 * w, 0)
            f.offset(h + 0x20, 0)  # no palette
            f.offset(h + 0x24, name)
            f.u16(h + 0x28, img["width"])
            f.u16(h + 0x2A, img["height"])
            f.u8(h + 0x2C, img.get("level_count", 1))
            f.u8(h + 0x2D, 0)
            f.u16(h + 0x2E, img["format"])
            f.u32(h + 0x30, 0)
            manifest["images"].append({"at": h, "name": img["name"], "name_at": name, "texels": texels})
    manifest["size"] = f.here()
    manifest["relocated"] = f.relocated
    return f.bytes(), manifest
