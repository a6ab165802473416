"""Writes the game's own texture, frame and string files that the texture
file and text tests read, and game_files.json with every offset and plain
text stored in them. Pictures are drawn by ImageMagick.

Usage: write_game_files.py OUTPUT_FOLDER STRING_KEY
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game_texture_file  # noqa: E402
import string_file  # noqa: E402

RGBA32 = 3 | 0x8000
RGBA16 = 2
INDEX8 = 1


def picture(width, height, source):
    """An RGBA dump of an ImageMagick picture (source: "gradient:red-blue",
    "plasma:" with a seed, ...)."""
    command = ["convert", "-size", "%dx%d" % (width, height)] + source + ["-depth", "8", "rgba:-"]
    out = subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout
    assert len(out) == 4 * width * height, command
    return out


def plasma(width, height, seed):
    return picture(width, height, ["-seed", str(seed), "plasma:"])


def small(name, width, seed):
    return {"name": name, "width": width, "height": 1, "format": RGBA16,
            "texels": bytes((seed * 7 + i) & 0xFF for i in range(2 * width))}


def plain_bytes(languages):
    """Each string's bytes, so that every byte value comes through JSON as it is."""
    return [[list(s.encode("latin-1")) for s in strings] for strings in languages]


def main():
    out = sys.argv[1]
    key = int(sys.argv[2], 0)
    os.makedirs(out, exist_ok=True)
    files, manifest = {}, {"key": key}

    def put(name, pair):
        files[name], manifest[name] = pair

    put("single.tex", game_texture_file.single(
        {"name": "single_img", "width": 4, "height": 2, "format": RGBA32, "texels": plasma(4, 2, 7)}))
    put("env.tex", game_texture_file.single(
        {"name": "envmap", "width": 8, "height": 4, "format": RGBA32, "texels": plasma(8, 4, 8)}))
    palette = b"".join(((3 * i + 1) & 0xFFFF).to_bytes(2, "big") for i in range(256))
    put("palette.tex", game_texture_file.single(
        {"name": "paletted", "width": 8, "height": 2, "format": INDEX8,
         "texels": bytes(range(16)), "palette": palette}))
    put("anim.tex", game_texture_file.single(
        {"name": "anim", "width": 8, "height": 8, "format": RGBA32, "texels": plasma(8, 8, 20)}))
    # Lengths 52 + 6k + name: none a multiple of 4 but by chance.
    put("bank3.tex", game_texture_file.chunks([small("b_one", 3, 1), small("b_two2", 5, 2), small("b_3", 1, 3)]))
    put("bank7.tex", game_texture_file.chunks([small("g%d" % i, 1 + i % 3, 10 + i) for i in range(7)]))
    put("empty.tex", game_texture_file.chunks([]))
    put("strip.tex", game_texture_file.single(
        {"name": "strip_img", "name_room": 16, "width": 24, "height": 90, "format": RGBA32,
         "texels": picture(24, 90, ["gradient:red-blue"])}))
    put("frames.tex", game_texture_file.chunks(
        [{"name": "f%d" % j, "width": 8, "height": 8, "format": RGBA32, "texels": plasma(8, 8, 30 + j)}
         for j in range(4)]))
    manifest["strip.tex"]["picture"] = ["gradient:red-blue"]
    manifest["frames.tex"]["seeds"] = [30 + j for j in range(4)]

    english = ["Hello, pilot.", "abc xyz 0129 ABC", "Caf\xe9 \xff\x80 low", "", "last one"]
    german = ["Hallo, Pilot.", "abc xyz 0129 ABC", "Stra\xdfe", "", "letzte"]
    for kind in ("resident", "streamed"):
        put("%s.str" % kind, string_file.write([english, german], key, kind))
        manifest["%s.str" % kind]["plain"] = plain_bytes([english, german])
    # The front end's list texts: entries 0-18, 20-23 and 24-32 of the lists;
    # the carousel's captions and titles reach entry 120, the extras' pages
    # entry 243, the outcome's results entry 259.
    menu_english = ["Entry %d" % i for i in range(260)]
    menu_german = ["Eintrag %d" % i for i in range(260)]
    put("menu.str", string_file.write([menu_english, menu_german], key, "resident"))
    manifest["menu.str"]["plain"] = plain_bytes([menu_english, menu_german])
    # The message box's strings: a long word, four lines, hints at 0x222 and 0x223.
    box = ["" for _ in range(0x224)]
    box[1] = "AAAA BBBBBBBBBBBB"
    box[2] = "AA BB CC DD EE FF GG"
    box[3] = "~~~~"
    box[4] = "x" * 500
    box[0x222] = "PAUSED"
    box[0x223] = "SKIP"
    put("box.str", string_file.write([box], key, "streamed"))
    manifest["box.str"]["plain"] = plain_bytes([box])

    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "game_files.json"), "w") as f:
        json.dump(manifest, f, indent=1)


if __name__ == "__main__":
    main()
