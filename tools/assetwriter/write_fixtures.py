"""Writes the asset files the loader's tests read, and manifest.json with
every offset stored in them.

Usage: write_fixtures.py OUTPUT_FOLDER
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import model_file  # noqa: E402
import texture_file  # noqa: E402

FLAT, VERTEX_COLOURS, QUAD = 0x00, 0x10, 0x18


def texels(width, height, seed):
    return bytes((seed + i) & 0xFF for i in range(2 * width * height))


def polygons(texture, seed):
    return [
        {"flags": FLAT, "texture": texture, "colours": [(seed, 100, 200, 7)]},
        {"flags": VERTEX_COLOURS, "texture": (texture + 1) % 3,
         "colours": [(10, 20, 30, 1), (255, 128, 0, 2), (1, 2, 3, 3)]},
        {"flags": QUAD, "texture": (texture + 2) % 3,
         "colours": [(40, 50, 60, 4), (70, 80, 90, 5), (100, 110, 120, 6), (130, 140, 150, 8)]},
    ]


def abc_pair():
    """Model "abc": a root, its child and grandchild, every transform flag,
    levels 0-2, a named mesh kept resident and one whose data lies behind the
    resident part; "cab" sums to the same bucket and has one part."""
    descriptors = [
        {"name": "hull", "image": 0, "a": 1.5, "b": 2.5, "c": 0x11223344, "d": 9},
        {"name": "plain", "image": None, "flags": 0x0100},
        {"name": "wing", "image": 1},
    ]
    images = [
        {"name": "hull_img", "width": 8, "height": 4, "format": 2, "texels": texels(8, 4, 1)},
        {"name": "wing_img", "width": 4, "height": 4, "format": 2, "texels": texels(4, 4, 50)},
    ]
    meshes = {
        "a_hull": {"resident": True, "blocks": [polygons(0, 11), polygons(1, 12)[:1]]},
        "a_tail": {"resident": False, "blocks": [polygons(2, 13)]},
        "b_body": {"resident": True, "blocks": [polygons(1, 14)]},
        "c_tip": {"resident": False, "blocks": [polygons(0, 15)[:2]]},
        "l1_a": {"resident": False, "blocks": [polygons(0, 21)]},
        "l1_b": {"resident": False, "blocks": [polygons(1, 22)]},
        "l1_c": {"resident": False, "blocks": [polygons(2, 23)]},
        "l2_a": {"resident": False, "blocks": [polygons(0, 31)]},
        "solo": {"resident": True, "blocks": [polygons(2, 41)]},
        "g_mesh": {"resident": True, "blocks": [polygons(1, 51)[:1]]},
    }
    abc = {
        "name": "abc",
        "index": "tree",
        "mesh_entries": 5,
        "nodes": [
            {"parent": None, "flags": 0xF, "pivot": [1, 2, 3], "scale": [2, 3, 4],
             "rotation": [0.1, 0.2, 0.3, 0.9], "translation": [5, -6, 7], "meshes": ["a_hull", "a_tail"],
             "words": [0x01010101, 0x02020202]},
            {"parent": 0, "flags": 0x9, "pivot": [0.5, 0.25, -1], "translation": [0, 10, 0], "meshes": ["b_body"],
             "words": [0x03030303, 0x04040404]},
            {"parent": 1, "flags": 0x6, "scale": [0.5, 0.5, 0.5], "rotation": [0, 0.7, 0, 0.7],
             "meshes": ["c_tip"], "words": [0x05050505, 0x06060606]},
        ],
        "levels": [
            [["a_hull", "a_tail"], ["b_body"], ["c_tip"]],
            [["l1_a", "l1_b"], [], ["l1_c"]],
            [["l2_a"]],
        ],
        "mesh_names": [("a_hull", "hull"), ("b_body", "body")],
        "part_names": b"root\0\0\0\0body\0\0\0\0tip\0\0\0\0\0",
        "named_points": b"gun0\0\0\0\0\0\0\0\0tip2\0\0\0\0\0\0\0\0",
        "extra": b"\0\0\0\x01",
    }
    cab = {
        "name": "cab",
        "index": "one",
        "nodes": [{"parent": None, "flags": 0x8, "translation": [1, 1, 1], "meshes": ["solo"],
                   "words": [0x07070707, 0x08080808]}],
        "levels": [[["solo"]]],
        "mesh_names": [],
    }
    gap = {
        "name": "gap",
        "index": "tree",
        "nodes": [{"parent": None, "flags": 0, "meshes": ["g_mesh"]}, {"parent": 0, "flags": 0, "meshes": []}],
        "levels": [[["g_mesh"], []]],
        "mesh_names": [],
    }
    return descriptors, images, [abc, cab, gap], meshes


def small_pair():
    """One model "one" without a node index block: it stays single-part."""
    descriptors = [{"name": "dot", "image": None}]
    meshes = {"dot": {"resident": True, "blocks": [polygons(0, 61)[:1]]}}
    one = {"name": "one", "index": None,
           "nodes": [{"parent": None, "flags": 0, "meshes": ["dot"]}],
           "levels": [[["dot"]]], "mesh_names": []}
    return descriptors, [], [one], meshes


def rgb_pair():
    """Model "rgbm" over three 24-bit colour images (format 3, three bytes a
    pixel): one a load may halve, one whose flag 0x8000 keeps its size, and
    one of 2 x 2, too small to halve."""
    descriptors = [{"name": "face", "image": 0}, {"name": "kept", "image": 1}, {"name": "tiny", "image": 2}]
    images = [
        {"name": "face_img", "width": 12, "height": 8, "format": 3,
         "texels": bytes((3 * x + 5 * y + c * 80) & 0xFF for y in range(8) for x in range(12) for c in range(3))},
        {"name": "kept_img", "width": 8, "height": 8, "format": 0x8003, "texels": bytes(range(8 * 8 * 3))},
        {"name": "tiny_img", "width": 2, "height": 2, "format": 3, "texels": bytes(range(2 * 2 * 3))},
    ]
    meshes = {"rgb_dot": {"resident": True, "blocks": [polygons(0, 71)[:1]]}}
    model = {"name": "rgbm", "index": None,
             "nodes": [{"parent": None, "flags": 0, "meshes": ["rgb_dot"]}],
             "levels": [[["rgb_dot"]]], "mesh_names": []}
    return descriptors, images, [model], meshes


def many_pair():
    """96 one-part models "m00".."m95", and "twelve": a chain of twelve parts."""
    meshes = {"m%02d" % i: {"resident": True, "blocks": [polygons(i % 3, i)[:1]]} for i in range(96)}
    models = [{"name": "m%02d" % i, "index": "one", "nodes": [{"parent": None, "flags": 0x8, "translation": [i, 0, 0],
                                                              "meshes": ["m%02d" % i]}],
               "levels": [[["m%02d" % i]]], "mesh_names": []} for i in range(95)]
    for i in range(12):
        meshes["t%02d" % i] = {"resident": True, "blocks": [polygons(0, i)[:1]]}
    models.append({"name": "twelve", "index": "tree",
                   "nodes": [{"parent": None if i == 0 else i - 1, "flags": 0xF, "pivot": [1, 1, 1], "scale": [1, 2, 3],
                              "rotation": [1, 0, 0, 0], "translation": [0, i, 0], "meshes": ["t%02d" % i]}
                             for i in range(12)],
                   "levels": [[["t%02d" % i] for i in range(12)]], "mesh_names": []})
    return [{"name": "dot", "image": None}, {"name": "dot2", "image": None}, {"name": "dot3", "image": None}], [], models, meshes


def points_pair():
    """Model "deep": a chain of six parts, each with pivot, scale, rotation
    and translation, with named points on parts at depths 1, 3 and 5 and
    names that differ only in length or past their fixed sizes, and part
    names (a longer name before a shorter one among the points, after it
    among the parts); "bare": one part with empty tables; "lod": two parts whose level 1
    needs more mesh entries than its instances hold, and a level 2; "lod1": a
    level 1 but no level 2."""
    descriptors = [{"name": "dot", "image": None}]
    meshes = {"d%d" % i: {"resident": True, "blocks": [polygons(0, 70 + i)[:1]]} for i in range(6)}
    for k in ("bare", "lod_a", "lod_b", "lod_1a", "lod_1b", "lod_1c", "lod_2", "one_a", "one_b", "one_1"):
        meshes[k] = {"resident": True, "blocks": [polygons(0, 90)[:1]]}
    turns = [[0.1, 0.2, 0.3, 0.9], [0.7, 0, 0.7, 0.1], [0.2, -0.5, 0.1, 0.6], [0.9, 0.1, 0, 0.3],
             [-0.3, 0.3, 0.8, 0.2], [0.5, 0.5, 0.5, 0.5]]
    nodes = [{"parent": None if i == 0 else i - 1, "flags": 0xF, "pivot": [0.5 * i, -0.25, 1.0 - i],
              "scale": [1.0 + 0.25 * i, 0.75, 1.5 - 0.125 * i], "rotation": turns[i],
              "translation": [3.0 - i, 2.0 * i, 0.5 + i], "meshes": ["d%d" % i]} for i in range(6)]

    def variant(k):
        return ([1.0 + k, -2.0 + 0.5 * k, 0.25 * k], [0.0, 0.2 * k, 1.0], [0.0, 1.0, -0.1 * k])

    points = [
        {"name": "p1", "part": 0, "variants": [variant(0), variant(1)]},
        {"name": "p3", "part": 2, "variants": [variant(2), variant(3), variant(4)]},
        {"name": "p5", "part": 4, "variants": [variant(5)]},
        {"name": "abcd", "part": 3, "variants": [variant(7)]},
        {"name": "abc", "part": 1, "variants": [variant(6)]},
        {"name": "six666", "part": 0, "variants": [variant(8)]},
        # No zero byte in its first floats: a copy of its name that runs to
        # the next zero byte runs far past the name.
        {"name": "sixabc", "part": 3, "variants": [([1.1, 2.3, 3.7], [0.3, 0.4, 0.5], [0.6, 0.7, 0.8])]},
        {"name": "p6", "part": 5, "variants": [variant(10), variant(11)]},
    ]
    parts = [("root", 0), ("second", 1), ("abc", 2), ("abcd", 3), ("eightchr", 4), ("ninechars", 5)]
    deep = {"name": "deep", "index": "tree", "nodes": nodes, "levels": [[["d%d" % i] for i in range(6)]],
            "mesh_names": [], "part_names": parts, "named_points": points}
    bare = {"name": "bare", "index": "tree", "nodes": [{"parent": None, "flags": 0, "meshes": ["bare"]}],
            "levels": [[["bare"]]], "mesh_names": [], "part_names": [], "named_points": []}
    lod = {"name": "lod", "index": "tree",
           "nodes": [{"parent": None, "flags": 0, "meshes": ["lod_a"]}, {"parent": 0, "flags": 0, "meshes": ["lod_b"]}],
           "levels": [[["lod_a"], ["lod_b"]], [["lod_1a", "lod_1b", "lod_1c"], []], [["lod_2"], []]],
           "mesh_names": []}
    lod1 = {"name": "lod1", "index": "tree",
            "nodes": [{"parent": None, "flags": 0, "meshes": ["one_a"]}, {"parent": 0, "flags": 0, "meshes": ["one_b"]}],
            "levels": [[["one_a"], ["one_b"]], [[], ["one_1"]]], "mesh_names": []}
    return descriptors, [], [deep, bare, lod, lod1], meshes


def named_pair():
    """Model "nlod": of the root's two meshes the second is named, and so is
    its level 1 mesh; with the textures of "abc"."""
    descriptors, images, _, _ = abc_pair()
    meshes = {
        "n_root": {"resident": True, "blocks": [polygons(0, 61)[:1]]},
        "n_part": {"resident": True, "blocks": [polygons(1, 62)[:1]]},
        "n_far": {"resident": True, "blocks": [polygons(2, 63)[:1]]},
    }
    model = {"name": "nlod", "index": "tree",
             "nodes": [{"parent": None, "flags": 0, "meshes": ["n_root", "n_part"]}],
             "levels": [[["n_root", "n_part"]], [["n_far"]]],
             "mesh_names": [("n_part", "part"), ("n_far", "far")]}
    return descriptors, images, [model], meshes


def shine_pair():
    """Models whose names the effects know: "racer" with the shine mesh, both
    flicker meshes and both reflective meshes, "orb" with a shine mesh, a
    level flicker mesh 'a' and a reflective mesh it does not use, seven more
    with one unnamed mesh each, "plain" (named like no effect) with a shine
    mesh, and "names" whose mesh names test the lookup's bounds."""
    descriptors = [{"name": "dot", "image": None}, {"name": "dot2", "image": None}, {"name": "dot3", "image": None}]
    TRI, QUAD_ONLY = 0x00, 0x08
    colour = [(9, 8, 7, 6)]

    def corners(flags, texture, cs):
        return {"flags": flags, "texture": texture, "colours": colour, "indices": [v for v, _ in cs],
                "normals": [n for _, n in cs], "coordinates": True}

    # Vertices 1 and 17 (and normals 1 and 17) share a cache slot: 17 evicts
    # 1, and 1 comes back in the third polygon.
    verts = [(10 * i - 90, (i * 37) % 50 - 25, 200 - 15 * i, 0) for i in range(20)]
    normals = [((i * 13) % 9 - 4, (i * 7) % 11 - 5, 3 + i % 4, 0) for i in range(18)]
    shine_blocks = [
        [corners(TRI, 0, [(0, 0), (1, 1), (2, 2)]),
         corners(QUAD_ONLY, 1, [(1, 1), (17, 3), (3, 0), (2, 2)]),
         corners(TRI, 2, [(1, 17), (17, 3), (4, 1)])],
        [corners(TRI, 0, [(0, 0), (1, 1), (2, 2)])],
    ]
    mirror_blocks = [
        [corners(QUAD_ONLY, 0, [(5, 4), (6, 5), (7, 6), (8, 7)]),
         corners(TRI, 1, [(8, 7), (9, 8), (5, 4)])],
        [corners(TRI, 2, [(5, 4), (6, 5), (7, 6)])],
    ]

    def flicker(zs):
        return [(i, 2 * i, z, 0) for i, z in enumerate(zs)]

    meshes = {
        "r_env": {"resident": True, "blocks": shine_blocks, "vertices": verts, "normals": normals},
        "r_fla": {"resident": True, "blocks": [polygons(0, 81)[:1]],
                  "vertices": flicker([100, 101, 103, 105, 110, 116, 90, 80] + [300] * 12)},
        "r_flb": {"resident": True, "blocks": [polygons(0, 82)[:1]],
                  "vertices": flicker([-40, -24, -40, -41] + [-50] * 16)},
        "r_mirl": {"resident": True, "blocks": mirror_blocks, "vertices": verts, "normals": normals},
        "r_mirr": {"resident": True, "blocks": mirror_blocks[:1], "vertices": verts[::-1], "normals": normals},
        "o_env": {"resident": True, "blocks": shine_blocks[:1], "vertices": verts, "normals": normals},
        "o_fla": {"resident": True, "blocks": [polygons(0, 83)[:1]], "vertices": flicker([7] * 20)},
        "o_mir": {"resident": True, "blocks": mirror_blocks, "vertices": verts, "normals": normals},
        "p_env": {"resident": True, "blocks": shine_blocks[:1], "vertices": verts, "normals": normals},
        "n_long": {"resident": True, "blocks": [polygons(0, 84)[:1]]},
        "n_seven": {"resident": True, "blocks": [polygons(0, 85)[:1]]},
        "n_empty": {"resident": True, "blocks": [polygons(0, 86)[:1]]},
        "n_six": {"resident": True, "blocks": [polygons(0, 87), polygons(1, 88)]},
    }
    racer = {"name": "racer", "index": "tree",
             "nodes": [{"parent": None, "flags": 0x8, "translation": [40, -8, 12],
                        "meshes": ["r_env", "r_fla", "r_flb", "r_mirl", "r_mirr"]}],
             "levels": [[["r_env", "r_fla", "r_flb", "r_mirl", "r_mirr"]]],
             "mesh_names": [("r_env", "shine"), ("r_fla", "fl_a"), ("r_flb", "fl_b"), ("r_mirl", "mirl"),
                            ("r_mirr", "mirr")]}
    orb = {"name": "orb", "index": "tree",
           "nodes": [{"parent": None, "flags": 0, "meshes": ["o_env", "o_fla", "o_mir"]}],
           "levels": [[["o_env", "o_fla", "o_mir"]]],
           "mesh_names": [("o_env", "shine"), ("o_fla", "fl_a"), ("o_mir", "mirl")]}
    plain = {"name": "plain", "index": "one", "nodes": [{"parent": None, "flags": 0, "meshes": ["p_env"]}],
             "levels": [[["p_env"]]], "mesh_names": [("p_env", "shine")]}
    names = {"name": "names", "index": "tree",
             "nodes": [{"parent": None, "flags": 0, "meshes": ["n_long", "n_seven", "n_empty", "n_six"]}],
             "levels": [[["n_long", "n_seven", "n_empty", "n_six"]]],
             "mesh_names": [("n_long", "shine7x"), ("n_seven", "abcdefg"), ("n_empty", ""), ("n_six", "abcdef")]}
    models = [racer, orb, plain, names]
    for i, name in enumerate(("skiff", "glider", "hauler", "rover", "strider1", "pod", "warbird2")):
        meshes["k%d" % i] = {"resident": True, "blocks": [polygons(0, 90 + i)[:1]]}
        models.append({"name": name, "index": "one", "nodes": [{"parent": None, "flags": 0, "meshes": ["k%d" % i]}],
                       "levels": [[["k%d" % i]]], "mesh_names": []})
    return descriptors, [], models, meshes


def sky_pair():
    """Model "skydome": one part, one mesh. Three rings of 32 vertices (the
    top at y 1000, radius 3000; below at y 200 and -100), each vertex a
    quarter step off the eighths of the turn, so that no polygon's heading
    lies on a sector's edge. 32 four-vertex polygons join the top ring to
    the next (the top vertices first, or second and third), single and
    per-vertex coloured; triangles and four-vertex polygons below them; and
    one triangle whose heading is exactly a half turn, the one heading of
    its sector. The manifest gives each polygon's sector by the heading of
    its integer midpoint."""
    n = 32
    vertices = []
    for radius, y in ((3000, 1000), (5000, 200), (5200, -100)):
        for i in range(n):
            a = (i + 0.25) * 2 * math.pi / n
            vertices.append((round(radius * math.sin(a)), y, round(radius * math.cos(a)), i))

    def top(i):
        return i % n

    def low(i):
        return n + i % n

    def base(i):
        return 2 * n + i % n

    half_turn = len(vertices)
    vertices += [(0, 500, -2000, 0), (300, 200, -4000, 0), (-300, 200, -4000, 0)]
    single, each = [(200, 180, 160, 255)], [(10, 20, 30, 255), (40, 50, 60, 255), (70, 80, 90, 255), (1, 2, 3, 255)]
    polygons = []
    for i in range(n):
        if i % 2 == 0:
            polygons.append({"flags": QUAD, "texture": 0, "colours": each, "indices": [top(i), top(i + 1), low(i + 1), low(i)]})
        else:
            polygons.append({"flags": 0x08, "texture": 0, "colours": single,
                             "indices": [low(i), top(i), top(i + 1), low(i + 1)]})
        polygons.append({"flags": VERTEX_COLOURS if i % 2 else FLAT, "texture": 0,
                         "colours": each[:3] if i % 2 else single, "indices": [low(i), low(i + 1), base(i)]})
        if i % 4 == 0:
            polygons.append({"flags": 0x08, "texture": 0, "colours": single,
                             "indices": [low(i), low(i + 1), base(i + 1), base(i)]})
    polygons.append({"flags": FLAT, "texture": 0, "colours": single, "indices": [half_turn, half_turn + 1, half_turn + 2]})

    def sector(p):
        a, b, c = (vertices[i] for i in p["indices"][:3])

        def mid(k):
            return a[k] + int((b[k] + c[k] - 2 * a[k]) / 2)
        return int(math.atan2(mid(0), mid(2)) / (math.pi / 4)) & 7

    meshes = {"dome": {"resident": True, "vertices": vertices, "blocks": [polygons]}}
    dome = {"name": "skydome", "index": "one",
            "nodes": [{"parent": None, "flags": 0, "meshes": ["dome"]}],
            "levels": [[["dome"]]], "mesh_names": []}
    extra = {"vertices": [list(v) for v in vertices], "sectors": [sector(p) for p in polygons]}
    return [{"name": "sky", "image": None}], [], [dome], meshes, extra


def parts_pair():
    """Model "parts": five parts named "0".."4" as a number format names
    them, part k under part k - 1, so that each has its own node; only the
    root has a mesh (one without polygons), so a drawing of them draws
    nothing."""
    meshes = {"p0": {"resident": True, "blocks": []}}
    model = {"name": "parts", "index": "tree",
             "nodes": [{"parent": None if i == 0 else i - 1, "flags": 0x8, "translation": [0, i, 0],
                        "meshes": ["p0"] if i == 0 else []} for i in range(5)],
             "levels": [[["p0"]] + [[] for _ in range(4)]], "mesh_names": [],
             "part_names": [("%d" % i, i) for i in range(5)]}
    return [{"name": "dot", "image": None}], [], [model], meshes


def award_pair():
    """Model "award": three parts named "0".."2" as a number format names
    them, part k under part k - 1, each with its own mesh of every polygon
    kind; the first two meshes carry flag 0x8."""
    meshes = {"w%d" % i: {"resident": True, "blocks": [polygons(i, 100 + i)], "flags": 0x8 if i < 2 else 0}
              for i in range(3)}
    model = {"name": "award", "index": "tree",
             "nodes": [{"parent": None if i == 0 else i - 1, "flags": 0x8, "translation": [0, i, 0],
                        "meshes": ["w%d" % i]} for i in range(3)],
             "levels": [[["w%d" % i] for i in range(3)]], "mesh_names": [],
             "part_names": [("%d" % i, i) for i in range(3)]}
    return [{"name": "dot", "image": None}, {"name": "dot2", "image": None}, {"name": "dot3", "image": None}], [], [model], meshes


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    manifest = {}
    for name, (descriptors, images, models, meshes) in (("abc", abc_pair()), ("small", small_pair()),
                                                               ("many", many_pair()), ("points", points_pair()),
                                                               ("named", named_pair()), ("shine", shine_pair()),
                                                               ("rgb", rgb_pair()), ("parts", parts_pair()),
                                                               ("award", award_pair())):
        tex, tex_manifest = texture_file.write(descriptors, images)
        mdl, mdl_manifest = model_file.write(models, meshes)
        with open(os.path.join(out, name + ".txf"), "wb") as fh:
            fh.write(tex)
        with open(os.path.join(out, name + ".mdf"), "wb") as fh:
            fh.write(mdl)
        manifest[name] = {"texture": tex_manifest, "model": mdl_manifest}
    descriptors, images, models, meshes, extra = sky_pair()
    tex, tex_manifest = texture_file.write(descriptors, images)
    mdl, mdl_manifest = model_file.write(models, meshes)
    for suffix, data in ((".txf", tex), (".mdf", mdl)):
        with open(os.path.join(out, "sky" + suffix), "wb") as fh:
            fh.write(data)
    manifest["sky"] = {"texture": tex_manifest, "model": mdl_manifest, **extra}
    empty, empty_manifest = texture_file.write([], [])
    with open(os.path.join(out, "empty.txf"), "wb") as fh:
        fh.write(empty)
    manifest["empty"] = {"texture": empty_manifest}
    with open(os.path.join(out, "manifest.json"), "w") as fh:
        json.dump(manifest, fh, indent=1)


if __name__ == "__main__":
    main()
