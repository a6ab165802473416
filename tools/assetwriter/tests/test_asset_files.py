"""The asset writer's layouts, read back from the bytes it writes on small
inputs, and its refusal of input the files cannot hold."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import level_file  # noqa: E402
import model_file  # noqa: E402
import terrain_file  # noqa: E402
import texture_file  # noqa: E402

FLAT, VERTEX_COLOURS, QUAD = 0x00, 0x10, 0x18


def u16(b, at):
    return struct.unpack_from(">H", b, at)[0]


def u32(b, at):
    return struct.unpack_from(">I", b, at)[0]


def c_string(b, at):
    return b[at:b.index(0, at)].decode("ascii")


def check_relocated(test, data, manifest):
    """Every noted word holds its target, lies in the file, on a word."""
    test.assertTrue(manifest["relocated"])
    for r in manifest["relocated"]:
        test.assertEqual(r["at"] % 4, 0, r)
        test.assertLessEqual(r["at"] + 4, len(data), r)
        test.assertLess(r["target"], len(data), r)
        test.assertEqual(u32(data, r["at"]), r["target"], r)


class TextureFile(unittest.TestCase):
    descriptors = [{"name": "hull", "image": 0, "a": 1.5, "b": 2.5, "c": 0x11223344, "d": 9},
                   {"name": "plain", "image": None, "flags": 0x0100}]
    images = [{"name": "hull_img", "width": 4, "height": 2, "format": 2, "texels": bytes(range(16))}]

    def test_descriptors_then_an_image_table_of_headers(self):
        data, man = texture_file.write(self.descriptors, self.images)
        self.assertEqual(u16(data, 0), 2)
        hull, plain = 8, 8 + 36
        self.assertEqual(u16(data, hull), 0x1, "uses an image")
        self.assertEqual(u16(data, hull + 2), 0)
        self.assertEqual(struct.unpack_from(">2f", data, hull + 4), (1.5, 2.5))
        self.assertEqual(u32(data, hull + 0x0C), 0x11223344)
        self.assertEqual(data[hull + 0x10], 9)
        self.assertEqual(data[hull + 0x14:hull + 0x24], b"hull" + bytes(12))
        self.assertEqual(u16(data, plain), 0x0100, "its own flags, no image")
        self.assertEqual(data[plain + 0x14:plain + 0x24], b"plain" + bytes(11))

        table = u32(data, 4)
        self.assertEqual(table % 8, 0)
        self.assertGreaterEqual(table, 8 + 36 * 2)
        self.assertEqual(u16(data, table), 1)
        h = table + 4
        texels = u32(data, h)
        self.assertEqual(texels % 8, 0)
        self.assertEqual(data[texels:texels + 16], bytes(range(16)))
        for w in range(1, 9):
            self.assertEqual(u32(data, h + 4 * w), 0, "no further level, no palette")
        self.assertEqual(c_string(data, u32(data, h + 0x24)), "hull_img")
        self.assertEqual((u16(data, h + 0x28), u16(data, h + 0x2A), data[h + 0x2C], u16(data, h + 0x2E)), (4, 2, 1, 2))

        check_relocated(self, data, man)
        self.assertEqual(sorted(r["at"] for r in man["relocated"]), [4, h, h + 0x24])
        self.assertEqual(man["size"], len(data))

    def test_a_file_without_descriptors_or_images(self):
        data, man = texture_file.write([], [])
        self.assertEqual(data, bytes(2) + b"\x5a\x5a" + bytes(4))
        self.assertEqual(man["relocated"], [])


def small_model():
    meshes = {
        "root_a": {"resident": True, "blocks": [[{"flags": FLAT, "texture": 1, "colours": [(9, 8, 7, 6)]}]]},
        "root_b": {"resident": False, "blocks": [[{"flags": QUAD, "texture": 0, "colours": [(1, 2, 3, 4)]}]]},
        "kid": {"resident": True, "blocks": [[{"flags": VERTEX_COLOURS, "texture": 2,
                                              "colours": [(1, 1, 1, 1), (2, 2, 2, 2), (3, 3, 3, 3)]}]]},
        "far_1": {"resident": False, "blocks": [[{"flags": FLAT, "texture": 0, "colours": [(5, 5, 5, 5)]}]]},
        "far_2": {"resident": False, "blocks": [[{"flags": FLAT, "texture": 0, "colours": [(6, 6, 6, 6)]}]]},
    }
    model = {"name": "ship", "index": "tree",
             "nodes": [{"parent": None, "flags": 0x8, "translation": [1, 2, 3], "meshes": ["root_a", "root_b"]},
                       {"parent": 0, "flags": 0, "meshes": ["kid"]}],
             "levels": [[["root_a", "root_b"], ["kid"]], [["far_1", "far_2"], []]],
             "mesh_names": [("root_a", "front")]}
    return model, meshes


class ModelFile(unittest.TestCase):
    def setUp(self):
        model, meshes = small_model()
        self.data, self.man = model_file.write([model], meshes)
        self.mesh = {m["id"]: m for m in self.man["meshes"]}

    def test_the_record_and_its_part_tree(self):
        d = self.data
        self.assertEqual(u16(d, 0), 1)
        r = 8
        self.assertEqual(d[r:r + 16], b"ship" + bytes(12))
        root, kid = self.man["records"][0]["nodes"]
        self.assertEqual(u32(d, r + 0x10), root)
        self.assertEqual([u32(d, root + 4 * w) for w in range(4)], [0, 0, 0, kid], "next, previous, parent, child")
        self.assertEqual([u32(d, kid + 4 * w) for w in range(4)], [0, 0, root, 0])
        self.assertEqual(u32(d, root + 0x10), self.mesh["root_a"]["at"])
        self.assertEqual(u32(d, root + 0x4C), 0x8)
        self.assertEqual(struct.unpack_from(">3f", d, root + 0x78), (1.0, 2.0, 3.0))
        # The node index block: counts, then a link word and the node's offset per part.
        x = u32(d, r + 0x14)
        self.assertEqual((u16(d, x), u16(d, x + 2)), (2, 3))
        self.assertEqual(u32(d, x + 4), 2 << 6, "the root's child is part 2 (1-based)")
        self.assertEqual(u32(d, x + 12), 1 << 12, "the child's parent is part 1")
        self.assertEqual((u32(d, x + 8), u32(d, x + 16)), (root, kid))

    def test_levels_group_their_meshes_and_levels_past_zero_stand_chained(self):
        d, mesh = self.data, self.mesh
        level0, level1 = u32(d, 8 + 0x18), u32(d, 8 + 0x1C)
        self.assertEqual((u32(d, 8 + 0x20), u32(d, 8 + 0x24)), (0, 0), "no levels 2 and 3")
        self.assertEqual((u16(d, level0), u16(d, level0 + 2)), (2, 3))
        words = [u32(d, level0 + 4 + 4 * i) for i in range(5)]
        self.assertEqual(words, [mesh["root_a"]["at"], mesh["root_b"]["at"], 0, mesh["kid"]["at"], 0])
        self.assertEqual((u16(d, level1), u16(d, level1 + 2)), (2, 2))
        self.assertEqual([u32(d, level1 + 4 + 4 * i) for i in range(4)],
                         [mesh["far_1"]["at"], mesh["far_2"]["at"], 0, 0], "an empty group is its zero word")
        # A level 0 mesh's next is relocated; a level 1 mesh's is not: the
        # loader clears it.
        noted = {r["at"] for r in self.man["relocated"]}
        self.assertEqual(u32(d, mesh["root_a"]["at"]), mesh["root_b"]["at"])
        self.assertIn(mesh["root_a"]["at"], noted)
        self.assertEqual(u32(d, mesh["far_1"]["at"]), mesh["far_2"]["at"])
        self.assertNotIn(mesh["far_1"]["at"], noted)
        self.assertEqual(sorted(self.man["standalone"]), sorted([mesh["far_1"]["at"], mesh["far_2"]["at"]]))

    def test_the_mesh_name_list_ends_with_a_zero_entry(self):
        d = self.data
        names = u32(d, 8 + 0x2C)
        self.assertEqual(u32(d, names), self.mesh["root_a"]["at"])
        self.assertEqual(d[names + 4:names + 12], b"front" + bytes(3))
        self.assertEqual(d[names + 12:names + 24], bytes(12))

    def test_meshes_follow_their_end_word_and_the_resident_part_comes_first(self):
        d, man = self.data, self.man
        resident = man["resident_size"]
        self.assertEqual(u32(d, 4), resident - 4)
        self.assertEqual(man["size"], len(d))
        for m in man["meshes"]:
            at = m["at"]
            self.assertEqual(at % 4, 0, m["id"])
            self.assertLessEqual(at + model_file.MESH_SIZE, resident, "every mesh record is resident: " + m["id"])
            self.assertEqual(u32(d, at - 4), m["end"], m["id"])
            data_at = u32(d, at + 0x20)
            if m["resident"]:
                self.assertLessEqual(m["end"], resident, m["id"])
            else:
                self.assertGreaterEqual(data_at, resident, m["id"])
        self.assertEqual({m["id"]: m["named"] for m in man["meshes"]},
                         {"root_a": True, "root_b": False, "kid": False, "far_1": False, "far_2": False})

    def test_polygons_carry_their_size_and_texture_index(self):
        d = self.data
        for mid, words in (("root_a", 5), ("root_b", 9), ("kid", 7)):
            block = u32(d, self.mesh[mid]["at"] + 0x20)
            self.assertEqual(u32(d, block + 0x0C), 1, mid)
            p = u32(d, block + 0x08)
            self.assertEqual((u32(d, p + 4) >> 24) & 0x3F, words, mid)
        kid_polygon = u32(d, u32(d, self.mesh["kid"]["at"] + 0x20) + 0x08)
        self.assertEqual(u32(d, kid_polygon + 8), 2 << 16 | 0x1234)
        self.assertEqual(d[kid_polygon + 12:kid_polygon + 24], bytes([1] * 4 + [2] * 4 + [3] * 4))
        for t in self.man["textures"]:
            self.assertEqual(u32(d, t["at"]) >> 16, t["descriptor"])

    def test_polygon_data_of_a_named_mesh_is_relocated_by_the_resident_copy(self):
        check_relocated(self, self.data, self.man)
        base = {r["at"]: r["base"] for r in self.man["relocated"]}
        for mid, expected in (("root_a", "new"), ("root_b", "old"), ("kid", "old")):
            self.assertEqual(base[self.mesh[mid]["at"] + 0x20], expected, mid)
        self.assertEqual(base[self.mesh["root_b"]["at"] + 4], "new", "the mesh record's own links")


class ModelVertices(unittest.TestCase):
    def test_polygons_name_their_vertices_before_their_colours(self):
        mesh = {"resident": True, "vertices": [(1, -2, 3, 4), (-5, 6, -7, 8), (9, 10, 11, 12), (0, 0, -1, 0)],
                "blocks": [[{"flags": QUAD, "texture": 0, "colours": [(1, 1, 1, 1), (2, 2, 2, 2), (3, 3, 3, 3), (4, 4, 4, 4)],
                             "indices": [3, 2, 1, 0]},
                            {"flags": FLAT, "texture": 0, "colours": [(9, 8, 7, 6)], "indices": [0, 1, 2]}]]}
        model = {"name": "v", "index": "one", "nodes": [{"parent": None, "flags": 0, "meshes": ["m"]}],
                 "levels": [[["m"]]], "mesh_names": []}
        d, man = model_file.write([model], {"m": mesh})
        at = man["meshes"][0]["at"]
        verts = u32(d, at + 0x24)
        self.assertEqual([struct.unpack_from(">4h", d, verts + 8 * k) for k in range(4)], mesh["vertices"])
        quad, tri = (p["at"] for p in man["polygons"])
        self.assertEqual(u32(d, u32(d, at + 0x20) + 8), quad)
        # Layout: words, the index list at +0x0C, the colours behind it.
        self.assertEqual(u32(d, quad + 4), 9 << 24 | 0x0C << 16 | 0x14 << 10)
        self.assertEqual([u16(d, quad + 12 + 2 * t) for t in range(4)], [3, 2, 1, 0])
        self.assertEqual(d[quad + 0x14:quad + 0x24], bytes([1] * 4 + [2] * 4 + [3] * 4 + [4] * 4))
        self.assertEqual(tri, quad + 36)
        # Three indices take two words.
        self.assertEqual(u32(d, tri + 4), 6 << 24 | 0x0C << 16 | 0x14 << 10)
        self.assertEqual([u16(d, tri + 12 + 2 * t) for t in range(3)], [0, 1, 2])
        self.assertEqual(d[tri + 0x14:tri + 0x18], bytes([9, 8, 7, 6]))
        self.assertEqual(man["polygons"][0]["indices"], [3, 2, 1, 0])

    def test_indices_the_mesh_cannot_serve_are_refused(self):
        def write(mesh):
            model = {"name": "v", "index": "one", "nodes": [{"parent": None, "flags": 0, "meshes": ["m"]}],
                     "levels": [[["m"]]], "mesh_names": []}
            model_file.write([model], {"m": mesh})

        cases = [
            ("an index past the vertices", {"vertices": [(0, 0, 0, 0)] * 3,
                                            "indices": [0, 1, 3]}, "polygon 0 names vertex 3 of 3"),
            ("four indices on a triangle", {"vertices": [(0, 0, 0, 0)] * 4,
                                            "indices": [0, 1, 2, 3]}, "polygon 0 has 4 indices for flags 0x0"),
            ("indices without vertices", {"indices": [0, 1, 2]}, "names vertices the mesh does not hold"),
        ]
        for why, edit, message in cases:
            with self.subTest(why):
                mesh = {"resident": True, "blocks": [[{"flags": FLAT, "texture": 0, "colours": [(1, 1, 1, 1)],
                                                       "indices": edit["indices"]}]]}
                if "vertices" in edit:
                    mesh["vertices"] = edit["vertices"]
                with self.assertRaises(ValueError) as caught:
                    write(mesh)
                self.assertIn(message, str(caught.exception))


def small_terrain():
    heights = [[0] * 25 for _ in range(3)]
    heights[1][2] = 19
    heights[2][2] = 20
    return {"min_x": -4.0, "base_height": 1.5, "min_z": 2.0, "vertical_scale": 3.0, "width": 3, "height": 2,
            "map": [0, 1, 2, 0x4001, 0x8002, 0xC000], "texture_count": 5,
            "descriptors": [{"flags": 0x02, "lowest": -2, "highest": 3, "heights": heights[0]},
                            {"heights": heights[1]}, {"lowest": -128, "highest": 127, "heights": heights[2]}],
            "ambient": (10, 20, 30), "colour": (40, 50, 60),
            "records": [{"type": 0, "a": [1.0, 2.0, 3.0], "expansion": True, "b": [4.0, 5.0, 6.0, 0.0]},
                        {"type": 1, "negate": True, "whole": True, "b": [7.0, 8.0, 9.0, 2.5]}]}


class TerrainFile(unittest.TestCase):
    def test_the_header_map_descriptors_and_light_block(self):
        data, man = terrain_file.write(small_terrain())
        self.assertEqual(struct.unpack_from(">3f", data, 0), (-4.0, 1.5, 2.0))
        self.assertEqual(struct.unpack_from(">f", data, 0x10)[0], 3.0)
        self.assertEqual((u16(data, 0x18), u16(data, 0x1A), u16(data, 0x24), u16(data, 0x26)), (3, 5, 3, 2))
        self.assertEqual([u16(data, 0x28 + 2 * c) for c in range(6)], [0, 1, 2, 0x4001, 0x8002, 0xC000])
        table, block = u32(data, 0x1C), u32(data, 0x20)
        self.assertEqual((table, block), (man["descriptors"], man["light_block"]))
        self.assertGreaterEqual(table, 0x28 + 12)
        self.assertEqual(table % 4, 0)
        self.assertEqual(data[table + 2:table + 5], bytes([0x02, 0xFE, 3]))
        self.assertEqual(data[table + 60 + 3:table + 60 + 5], bytes([0x80, 0x7F]))
        self.assertEqual(data[table + 30 + 5 + 2], 19, "height row 0, column 2")
        self.assertGreaterEqual(block, table + 3 * 30)
        self.assertEqual(u32(data, block), 2)
        self.assertEqual((data[block + 4:block + 7], data[block + 8:block + 11]), (bytes([10, 20, 30]), bytes([40, 50, 60])))
        light, volume = man["records"]
        self.assertEqual((light, volume), (block + 12, block + 44))
        self.assertEqual(struct.unpack_from(">3f", data, light), (1.0, 2.0, 3.0))
        self.assertEqual(data[light + 12:light + 16], bytes([0, 0, 0, 1]))
        self.assertEqual(data[volume + 12:volume + 16], bytes([1, 1, 1, 0]))
        self.assertEqual(struct.unpack_from(">4f", data, volume + 16), (7.0, 8.0, 9.0, 2.5))
        self.assertEqual(man["size"], len(data))
        self.assertEqual(len(data), volume + 32)
        check_relocated(self, data, man)
        self.assertEqual(sorted(r["at"] for r in man["relocated"]), [0x1C, 0x20])

    def test_flat_descriptors_by_the_sum_of_the_inner_points(self):
        # 19 is flat, 20 is not; only differences at the nine inner points count.
        _, man = terrain_file.write(small_terrain())
        self.assertEqual(man["flat"], [0, 1])
        corner = [0] * 25
        corner[0] = 100
        self.assertEqual(terrain_file.flat_sum(corner), 0)
        middle = [0] * 25
        middle[12] = 1
        self.assertEqual(terrain_file.flat_sum(middle), 4 + 4)

    def test_references_then_animations_then_the_end_mark(self):
        data, man = terrain_file.write_references(
            [(0, 0x100), (1, 0x101)], [{"texture": 1, "frames": [(7, 0), (8, 0), (9, 0)], "speed": 12},
                                       {"texture": 0, "frames": [(5, 0)]}])
        self.assertEqual([u32(data, 4 * s) for s in range(2)], [0x100, 0x10101])
        self.assertEqual(man["animations"], [2, 8], "the headers' reference slots")
        self.assertEqual((u16(data, 8), u16(data, 12), u16(data, 16)), (1, 3, 12))
        self.assertEqual([u16(data, 20 + 4 * j) for j in range(3)], [7, 8, 9])
        self.assertEqual((u16(data, 32), u16(data, 36), u16(data, 40), u16(data, 44)), (0, 1, 0, 5))
        self.assertEqual(u16(data, 48), 0xFFFF)
        self.assertEqual(len(data), man["size"])
        self.assertEqual(len(data), 52)

    def test_pictures_follow_one_another_texels_then_palette(self):
        pictures = [{"texels": bytes([i]) * 2048, "palette": bytes(range(32 * i, 32 * i + 32))} for i in range(3)]
        data, man = terrain_file.write_pictures(pictures)
        self.assertEqual(len(data), 3 * 2080)
        self.assertEqual((man["size"], man["count"], man["pictures"]), (3 * 2080, 3, [0, 2080, 4160]))
        for i in range(3):
            at = 2080 * i
            self.assertEqual(data[at:at + 2048], bytes([i]) * 2048, "picture %d's texels" % i)
            self.assertEqual(data[at + 2048:at + 2080], bytes(range(32 * i, 32 * i + 32)), "picture %d's palette" % i)
        self.assertEqual(terrain_file.write_pictures([]), (b"", {"size": 0, "count": 0, "pictures": []}))


class LevelFile(unittest.TestCase):
    surface = {"value": 117, "half_band": 3, "first": 1.25, "second": -2.5}

    def test_a_surface_object_runs_sixteen_bytes_past_an_object(self):
        objects = [{"kind": 1, "name": "a"}, {"kind": 60, "name": "surface", "surface": self.surface}, {"kind": 2}]
        data, man = level_file.write({0: objects})
        first, surface, last = man["records"]["0"]
        self.assertEqual((surface - first, last - surface), (0x8C, 0x9C))
        table = u32(data, 4)
        self.assertEqual([table + u32(data, table + 4 * i) for i in range(3)], [first, surface, last])
        self.assertEqual(u16(data, surface), 60)
        self.assertEqual((u32(data, surface + 96), u32(data, surface + 100)), (117, 3))
        self.assertEqual(struct.unpack_from(">2f", data, surface + 104), (1.25, -2.5))
        self.assertEqual(c_string(data, surface + u32(data, surface + 12)), "surface")
        # The plain objects around it keep their own layout.
        self.assertEqual(struct.unpack_from(">3f", data, first + 0x28), (1.0, 1.0, 1.0))
        self.assertEqual(u16(data, last), 2)
        bucket = level_file.bucket_of(b"surface")
        self.assertEqual(man["buckets"][str(bucket)], [{"section": 0, "index": 1}])
        pairs = man["named_table"] + u32(data, man["named_table"] + 4 * bucket)
        self.assertEqual((u32(data, pairs), u32(data, pairs + 4), u32(data, pairs + 8)), (0, 1, 0xFFFFFFFF))

    def test_a_scripted_camera_runs_twelve_bytes_past_an_object_with_its_names_unrelocated(self):
        camera = {"duration": 3.5, "target": "BOX", "follow": "-"}
        objects = [{"kind": 0x26, "name": "cam", "camera": camera}, {"kind": 13, "name": "BOX"}, {"kind": 0x26, "camera": {}}]
        data, man = level_file.write({0: objects})
        cam, box, bare = man["records"]["0"]
        self.assertEqual((box - cam, bare - box), (0x98, 0x8C))
        self.assertEqual(struct.unpack_from(">f", data, cam + 96), (3.5,))
        self.assertEqual(c_string(data, cam + u32(data, cam + 100)), "BOX")
        self.assertEqual(c_string(data, cam + u32(data, cam + 104)), "-")
        self.assertEqual((c_string(data, bare + u32(data, bare + 100)), c_string(data, bare + u32(data, bare + 104))),
                         ("-", ""), "no target and no follow-up by default")
        relocated = {r["at"] for r in man["relocated"]}
        for field in (cam + 100, cam + 104, bare + 100, bare + 104):
            self.assertNotIn(field, relocated, "the loader leaves a camera's name offsets alone")
            self.assertIn(field, {n["at"] for n in man["camera_names"]})

    def test_an_object_is_not_both_a_surface_and_a_camera(self):
        with self.assertRaises(ValueError):
            level_file.write({0: [{"kind": 60, "surface": self.surface, "camera": {}}]})

    def test_the_surface_fields_only_on_objects(self):
        data, man = level_file.write({2: [{"name": "p", "surface": self.surface}, {"name": "q"}]})
        first, second = man["records"]["2"]
        self.assertEqual(second - first, 0x1C, "a point keeps its size")
        self.assertNotIn(struct.pack(">I", 117), data[first:second])


class PolygonNormalsAndCoordinates(unittest.TestCase):
    """A polygon that names normals and has texture coordinates: its layout
    word places the vertex indexes, the normal indexes, the colours and the
    coordinate pairs; the mesh's normal records follow its vertices."""

    def test_layout_lists_and_normal_records(self):
        tri = {"flags": FLAT, "texture": 0, "colours": [(1, 2, 3, 4)], "indices": [4, 5, 6], "normals": [1, 2, 0],
               "coordinates": True}
        quad = {"flags": 0x08, "texture": 0, "colours": [(1, 2, 3, 4)], "indices": [0, 1, 2, 3], "normals": [0, 1, 2, 3],
                "coordinates": True}
        meshes = {"m": {"resident": True, "blocks": [[tri, quad]], "vertices": [(i, -i, 2 * i, 0) for i in range(7)],
                        "normals": [(1, 0, 0, 0), (0, -1, 0, 0), (0, 0, 1, 0), (5, 5, 5, 0)]}}
        model = {"name": "c", "index": None, "nodes": [{"parent": None, "flags": 0, "meshes": ["m"]}],
                 "levels": [[["m"]]], "mesh_names": [("m", "m")]}
        data, man = model_file.write([model], meshes)
        polygons = man["polygons"]
        for p, source in zip(polygons, (tri, quad)):
            at, layout = p["at"], u32(data, p["at"] + 4)
            vertices, normals = (layout >> 16) & 0xFC, (layout >> 4) & 0xFC
            colours, coordinates = (layout >> 10) & 0xFC, 4 * (layout & 0x3F)
            self.assertEqual((vertices, normals, colours, coordinates), (12, 20, 28, 32))
            self.assertEqual(at + coordinates, p["coordinates"])
            self.assertEqual(p["block"], 0)
            for i, (v, n) in enumerate(zip(source["indices"], source["normals"])):
                self.assertEqual(u16(data, at + vertices + 2 * i), v)
                self.assertEqual(u16(data, at + normals + 2 * i), n)
                self.assertEqual(u32(data, at + coordinates + 4 * i), 0xDEADDEAD)
            self.assertEqual(data[at + colours:at + colours + 4], bytes([1, 2, 3, 4]))
            self.assertEqual(layout >> 24, coordinates // 4 + len(source["indices"]), "the coordinate pairs end the polygon")
        self.assertEqual(polygons[1]["at"], polygons[0]["at"] + 4 * (u32(data, polygons[0]["at"] + 4) >> 24))
        mesh = man["meshes"][0]["at"]
        verts, norms = u32(data, mesh + 0x24), u32(data, mesh + 0x28)
        self.assertEqual(norms, verts + 8 * 7)
        self.assertEqual(struct.unpack_from(">4h", data, norms + 8 * 1), (0, -1, 0, 0))

    def test_normals_the_mesh_cannot_serve_are_refused(self):
        cases = [
            ("a normal past the normals", [0, 1, 2], [(0, 0, 1, 0)] * 2, "polygon 0 names normal 2 of 2"),
            ("fewer normals than indices", [0, 1], [(0, 0, 1, 0)] * 2, "polygon 0 has 2 normals for 3 indices"),
        ]
        for why, normals, held, message in cases:
            with self.subTest(why):
                bad = {"flags": FLAT, "texture": 0, "colours": [(1, 2, 3, 4)], "indices": [0, 1, 2], "normals": normals}
                meshes = {"m": {"resident": True, "blocks": [[bad]], "vertices": [(0, 0, 0, 0)] * 3, "normals": held}}
                model = {"name": "c", "index": None, "nodes": [{"parent": None, "flags": 0, "meshes": ["m"]}],
                         "levels": [[["m"]]], "mesh_names": []}
                with self.assertRaises(ValueError) as caught:
                    model_file.write([model], meshes)
                self.assertIn(message, str(caught.exception))


class BadInput(unittest.TestCase):
    """Each case is refused with a message that names what is wrong."""

    def texture_cases(self):
        image = {"name": "img", "width": 1, "height": 1, "format": 2, "texels": b"\0\0"}
        return [
            ("a descriptor name of 17 bytes", [{"name": "x" * 17, "image": None}], [], "longer than its 16-byte field"),
            ("a name that is not ASCII", [{"name": "h\u00fcll", "image": None}], [], "not ASCII"),
            ("an image past the table", [{"name": "d", "image": 1}], [image], "names image 1; the file has 1"),
            ("a negative image", [{"name": "d", "image": -1}], [image], "names image -1"),
        ]

    def test_texture_files(self):
        for why, descriptors, images, message in self.texture_cases():
            with self.subTest(why):
                with self.assertRaises(ValueError) as caught:
                    texture_file.write(descriptors, images)
                self.assertIn(message, str(caught.exception))

    def test_model_files(self):
        def changed(edit):
            model, meshes = small_model()
            edit(model, meshes)
            return model, meshes

        cases = [
            ("a model name of 17 bytes", lambda m, _: m.update(name="s" * 17),
             ["'" + "s" * 17 + "'", "longer than its 16-byte field"]),
            ("a mesh name of 9 bytes", lambda m, _: m.update(mesh_names=[("root_a", "n" * 9)]),
             ["'nnnnnnnnn'", "8-byte field"]),
            ("a part naming an unknown mesh", lambda m, _: m["nodes"][1]["meshes"].append("ghost"), ["'ship'", "'ghost'"]),
            ("a level naming an unknown mesh", lambda m, _: m["levels"][1][1].append("ghost"), ["'ship'", "'ghost'"]),
            ("a name list naming an unknown mesh", lambda m, _: m.update(mesh_names=[("ghost", "g")]),
             ["'ship'", "'ghost'"]),
            ("a parent after its child", lambda m, _: m["nodes"][1].update(parent=1), ["'ship'", "part 1 has parent 1"]),
            ("a first part with a parent", lambda m, _: m["nodes"][0].update(parent=1), ["'ship'", "part 0 has parent 1"]),
            ("five levels of detail", lambda m, _: m["levels"].extend([[["far_1"]]] * 3), ["'ship'", "5 levels"]),
        ]
        for why, edit, messages in cases:
            with self.subTest(why):
                model, meshes = changed(edit)
                with self.assertRaises(ValueError) as caught:
                    model_file.write([model], meshes)
                for message in messages:
                    self.assertIn(message, str(caught.exception))

    def test_terrain_files(self):
        def changed(edit):
            t = small_terrain()
            edit(t)
            return t

        cases = [
            ("a map entry naming no descriptor", lambda t: t["map"].__setitem__(4, 3), "map entry 4 (0x3) names no descriptor of 3"),
            ("a flagged map entry naming none", lambda t: t["map"].__setitem__(0, 0x4003), "map entry 0 (0x4003)"),
            ("fewer map entries than cells", lambda t: t["map"].pop(), "5 map entries for 3 x 2 cells"),
            ("a map without cells", lambda t: t.update(width=0, map=[]), "a map of 0 x 2 cells"),
            ("a height past a signed byte", lambda t: t["descriptors"][1]["heights"].__setitem__(7, 128),
             "descriptor 1's height 7 128 does not fit"),
            ("a lowest height past a signed byte", lambda t: t["descriptors"][0].update(lowest=-129), "lowest height -129"),
            ("24 heights", lambda t: t["descriptors"][2]["heights"].pop(), "descriptor 2 has 24 heights"),
        ]
        for why, edit, message in cases:
            with self.subTest(why):
                with self.assertRaises(ValueError) as caught:
                    terrain_file.write(changed(edit))
                self.assertIn(message, str(caught.exception))
        with self.assertRaises(ValueError) as caught:
            terrain_file.write_references([], [{"texture": 0xFFFF, "frames": []}])
        self.assertIn("an animation of texture 65535", str(caught.exception))
        pictures = [
            ("short texels", {"texels": bytes(2047), "palette": bytes(32)}, "picture 1 has 2047 texel bytes, not 2048"),
            ("a long palette", {"texels": bytes(2048), "palette": bytes(33)}, "picture 1 has 33 palette bytes, not 32"),
        ]
        for why, picture, message in pictures:
            with self.subTest(why):
                with self.assertRaises(ValueError) as caught:
                    terrain_file.write_pictures([{"texels": bytes(2048), "palette": bytes(32)}, picture])
                self.assertIn(message, str(caught.exception))

    def test_level_files(self):
        for key, value in (("value", -1), ("half_band", 1 << 32)):
            with self.subTest(key):
                surface = dict(LevelFile.surface, **{key: value})
                with self.assertRaises(ValueError) as caught:
                    level_file.write({0: [{"name": "surface", "surface": surface}]})
                self.assertIn("a surface %s of %d does not fit a word" % (key, value), str(caught.exception))


if __name__ == "__main__":
    unittest.main()
