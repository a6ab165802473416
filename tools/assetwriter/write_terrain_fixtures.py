"""Writes the terrain map, texture reference and terrain texture files the
terrain and level groups' tests read, and terrain_manifest.json with every
offset stored in them.

Usage: write_terrain_fixtures.py OUTPUT_FOLDER
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import terrain_file  # noqa: E402

WIDTH, HEIGHT, DESCRIPTORS, TEXTURES = 8, 6, 12, 4
LOW_MARK_BIT, ZONE_KIND_4 = 0x4000, 0x02
# A level's own map: one reduced descriptor (the zone kind 4 flag) whose
# inner point (1, 1) stands at RAISED over a flat tile, on every cell.
RAISED, RAISED_POINT, LEVEL_SIDES = 50, (1, 1), (2, 96)
PICTURES = 8


def descriptors():
    """Descriptor 0's inner points sum to 19 (flat), 1's to 20 (not flat);
    of the others the even ones are flat and the odd ones hold a pit in
    the middle; descriptor 3 is marked zone kind 4. All reach from -2 to 3."""
    out = []
    for d in range(DESCRIPTORS):
        heights = [0] * 25
        if d == 0:
            heights[2] = 19
        elif d == 1:
            heights[2] = 20
        elif d % 2 == 1:
            heights[5 * 2 + 2] = -5
        out.append({"flags": ZONE_KIND_4 if d == 3 else 0, "lowest": -2, "highest": 3, "heights": heights})
    return out


LIGHT_NEEDING_EXPANSION = {"type": 0, "a": [8.0, 8.0, 8.0], "expansion": True, "b": [1.0, 0.0, 0.0, 0.0]}
LIGHT = {"type": 0, "a": [2.0, 4.0, 4.0], "b": [0.0, 3.0, 4.0, 0.0]}
SECOND_LIGHT = {"type": 0, "a": [1.0, 1.0, 1.0], "b": [0.0, 0.0, 1.0, 0.0]}
VOLUMES = [
    {"type": 1, "a": [1.0, 2.0, 3.0], "negate": True, "b": [5.3, 0.0, 4.7, 2.1]},
    {"type": 1, "a": [1.0, 1.0, 1.0], "whole": True, "b": [9.0, 50.0, 5.0, 3.0]},
    {"type": 1, "a": [1.0, 1.0, 1.0], "b": [5.0, 0.0, -20.0, 3.0]},  # wholly below row 0
]


def terrain(records):
    return {
        "min_x": -4.0, "base_height": 1.5, "min_z": 2.0, "vertical_scale": 3.0,
        "width": WIDTH, "height": HEIGHT,
        "map": [(c % DESCRIPTORS) | (LOW_MARK_BIT if c % 5 == 0 else 0) for c in range(WIDTH * HEIGHT)],
        "descriptors": descriptors(),
        "texture_count": TEXTURES,
        "ambient": (10, 20, 30),
        "colour": (51, 102, 204),
        "records": records,
    }


def maps():
    """"full": a light the expansion memory needs, the light, a second light
    (ignored), three volumes; "plain": the light alone, no volumes; "large":
    the benchmark's map."""
    return {
        "full": terrain([LIGHT_NEEDING_EXPANSION, LIGHT, SECOND_LIGHT] + VOLUMES),
        "plain": terrain([LIGHT]),
        "large": large_map(),
    }


def large_map():
    """96 x 96 cells over 256 descriptors of varied heights, a light and 200
    volumes spread over the map: the load benchmark's file."""
    w = h = 96
    ds = []
    for d in range(256):
        heights = [((d * 7 + p * 3) % 9) - 4 for p in range(25)]
        ds.append({"lowest": min(heights), "highest": max(heights), "heights": heights})
    volumes = [{"type": 1, "a": [1.0, 1.0, 1.0], "negate": v % 3 == 0,
                "b": [float((v * 37) % (2 * w)) + 0.3, 4.0, float((v * 53) % (2 * h)) + 0.7, 6.0]} for v in range(200)]
    return {
        "min_x": -96.0, "base_height": 0.0, "min_z": -96.0, "vertical_scale": 1.0,
        "width": w, "height": h,
        "map": [(c * 31) % 256 for c in range(w * h)],
        "descriptors": ds,
        "texture_count": TEXTURES,
        "ambient": (10, 20, 30),
        "colour": (51, 102, 204),
        "records": [LIGHT] + volumes,
    }


def level_map(side):
    heights = [0] * 25
    heights[5 * RAISED_POINT[0] + RAISED_POINT[1]] = RAISED
    return {
        "min_x": 0.0, "base_height": 0.0, "min_z": 0.0, "vertical_scale": 1.0,
        "width": side, "height": side,
        "map": [0] * (side * side),
        "descriptors": [{"flags": ZONE_KIND_4, "lowest": 0, "highest": RAISED, "heights": heights}],
        "texture_count": 1,
    }


def pictures():
    """Picture i: texel byte t is i + 3t, palette byte k is 0x80 + i + k (both
    mod 256), so that every byte tells its picture and its place."""
    return [{"texels": bytes((i + 3 * t) & 0xFF for t in range(terrain_file.PICTURE_TEXELS)),
             "palette": bytes((0x80 + i + k) & 0xFF for k in range(terrain_file.PICTURE_PALETTE))}
            for i in range(PICTURES)]


def references():
    """Texture t's source word is t with its slot 0x100 + t, which the loader
    clears; no animations."""
    return [(t, 0x100 + t) for t in range(TEXTURES)]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    manifest = {}

    def put(name, file_name, written):
        data, m = written
        with open(os.path.join(out, file_name), "wb") as fh:
            fh.write(data)
        manifest[name] = m

    for name, t in maps().items():
        put(name, name + ".trn", terrain_file.write(t))
    for side in LEVEL_SIDES:
        name = "level_%d" % side
        put(name, name + ".trn", terrain_file.write(level_map(side)))
        manifest[name].update(raised=RAISED, raised_point=list(RAISED_POINT))
    put("textures", "textures.trf", terrain_file.write_references(references()))
    # A level's one texture, without animations.
    put("level_textures", "level_textures.trf", terrain_file.write_references([(0, 0)]))
    put("pictures", "pictures.tt", terrain_file.write_pictures(pictures()))
    with open(os.path.join(out, "terrain_manifest.json"), "w") as fh:
        json.dump(manifest, fh, indent=0)


if __name__ == "__main__":
    main()
