"""The model file of an asset: model records, then for each model its part
tree, node index block, levels of detail, mesh-name list and tables, then the
mesh records (each after the word that holds the offset of its data's end)
and their polygon data. Everything up to the end of the mesh records and the
data of the meshes kept resident forms the file's resident part."""
import named_tables
from layout import FileImage

RECORD_SIZE = 116
NODE_SIZE = 0x84
MESH_SIZE = 92
BLOCK_SIZE = 16
ONE_PART_ONE_MESH = 0x00010001


# What a polygon's texture-coordinate pairs hold until a routine writes them.
UNSET_COORDINATE = 0xDEAD


def _polygon_words(p):
    """A polygon: flags, layout word, texture word, then its colour groups
    and index words (indices first when the polygon names its vertices,
    then its normal indexes when it names normals, then the colours, then
    one texture-coordinate pair per vertex when it has them)."""
    flags = p["flags"]
    groups = (4 if flags & 0x08 else 3) if flags & 0x10 else 1
    if p.get("indices") is not None:
        index_words = (2 * len(p["indices"]) + 3) // 4
    else:
        index_words = 2 if flags & 0x08 else 1
    if p.get("normals") is not None:
        index_words += (2 * len(p["normals"]) + 3) // 4
    if p.get("coordinates"):
        index_words += len(p["indices"])
    words = 3 + groups + index_words
    return words, groups


def _layout_word(words, indices, colours, normals=0, coordinates=0):
    return ((words & 0x3F) << 24 | (indices & 0xFC) << 16 | (colours & 0xFC) << 10 | (normals & 0xFC) << 4 |
            (coordinates // 4) & 0x3F)


def write(models, meshes):
    """models: dicts {name, nodes, index (None, "one" or "tree"), levels,
    mesh_names, part_names, named_points, extra}: the tables as bytes or as
    the lists of named_tables; nodes in pre-order, each
    {parent, flags, pivot, scale, rotation, translation, meshes, words};
    levels[l] a list of groups, each a list of mesh ids; meshes: id ->
    {resident, blocks: [[polygon {flags, texture, colours, indices,
    normals, coordinates}]], vertices, normals}: a mesh with "vertices"
    ((x, y, z, w) 16-bit each) holds them as its vertex array, and its
    polygons' "indices" (three, or four with flag 0x08) name them; without,
    four zero vertices and polygons without index lists. A mesh's "normals"
    (the same form) are its normal array, which its polygons' "normals"
    (one per vertex) name; a polygon with "coordinates" true has a
    texture-coordinate pair per vertex, UNSET_COORDINATE until written.
    Returns (bytes, manifest)."""
    _check(models, meshes)
    f = FileImage()
    f.reserve(8 + RECORD_SIZE * len(models))
    f.u16(0, len(models))
    f.u16(2, 0xA5A5)  # not read
    mesh_at = {}
    man = {"records": [], "nodes": [], "meshes": [], "textures": [], "standalone": [], "colours": [], "polygons": []}
    pending_mesh_fields = []  # (word offset, mesh id) stored once the meshes are placed
    level_meshes = {}
    named = set()
    for m in models:
        for mid, _ in m.get("mesh_names", []):
            named.add(mid)
        for l, groups in enumerate(m.get("levels", [])):
            for g in groups or []:
                for mid in g:
                    level_meshes[mid] = l

    for k, m in enumerate(models):
        r = 8 + RECORD_SIZE * k
        f.name(r, m["name"], 16)
        f.u16(r + 0x38, 0x7777)
        f.u16(r + 0x3A, 0x7777)
        f.floats(r + 0x44, [m.get("radius_scale", 1.0)])
        rec = {"name": m["name"], "at": r, "index": m.get("index"), "parts": len(m["nodes"])}
        # Part tree.
        node_at = []
        for n in m["nodes"]:
            f.align(4)
            node_at.append(f.reserve(NODE_SIZE))
        children = {i: [j for j, n in enumerate(m["nodes"]) if n.get("parent") == i] for i in range(len(m["nodes"]))}
        roots = [j for j, n in enumerate(m["nodes"]) if n.get("parent") is None]
        siblings = {}
        for group in [roots] + [children[i] for i in children]:
            for s, j in enumerate(group):
                siblings[j] = (group[s + 1] if s + 1 < len(group) else None, group[s - 1] if s > 0 else None)
        for j, n in enumerate(m["nodes"]):
            a = node_at[j]
            nxt, prev = siblings[j]
            f.offset(a + 0x00, node_at[nxt] if nxt is not None else 0)
            f.offset(a + 0x04, node_at[prev] if prev is not None else 0)
            f.offset(a + 0x08, node_at[n["parent"]] if n.get("parent") is not None else 0)
            f.offset(a + 0x0C, node_at[children[j][0]] if children[j] else 0)
            if n["meshes"]:
                pending_mesh_fields.append((a + 0x10, n["meshes"][0], "node"))
            w = n.get("words", [0, 0])
            f.u32(a + 0x14, w[0])
            f.u32(a + 0x18, w[1])
            f.floats(a + 0x1C, [99.0] * 12)  # built at load
            f.u32(a + 0x4C, n["flags"])
            f.floats(a + 0x50, n.get("pivot", [0, 0, 0]))
            f.floats(a + 0x5C, n.get("scale", [1, 1, 1]))
            f.floats(a + 0x68, n.get("rotation", [0, 0, 0, 1]))
            f.floats(a + 0x78, n.get("translation", [0, 0, 0]))
            for s, mid in enumerate(n["meshes"]):
                nxt_mesh = n["meshes"][s + 1] if s + 1 < len(n["meshes"]) else None
                prev_mesh = n["meshes"][s - 1] if s > 0 else None
                pending_mesh_fields.append(("next", mid, nxt_mesh))
                pending_mesh_fields.append(("previous", mid, prev_mesh))
            man["nodes"].append({"at": a, "flags": n["flags"], "pivot": n.get("pivot", [0, 0, 0]),
                                 "scale": n.get("scale", [1, 1, 1]), "rotation": n.get("rotation", [0, 0, 0, 1]),
                                 "translation": n.get("translation", [0, 0, 0]), "model": m["name"]})
        f.offset(r + 0x10, node_at[roots[0]] if roots else 0)
        rec["nodes"] = node_at
        # Node index block.
        index = m.get("index")
        if index is not None:
            f.align(4)
            n_parts = len(m["nodes"])
            p_meshes = m.get("mesh_entries", sum(len(g) for g in m["levels"][0]))
            x = f.reserve(4 + 8 * n_parts)
            f.u16(x, n_parts if index != "one" else 1)
            f.u16(x + 2, p_meshes if index != "one" else 1)
            for j in range(n_parts):
                nxt, prev = siblings[j]
                parent = m["nodes"][j].get("parent")
                child = children[j][0] if children[j] else None
                one = lambda v: 0 if v is None else v + 1
                f.u32(x + 4 + 8 * j, one(nxt) << 24 | one(prev) << 18 | one(parent) << 12 | one(child) << 6)
                f.offset(x + 8 + 8 * j, node_at[j], when="always")
            f.offset(r + 0x14, x)
            rec["node_index"] = x
        else:
            f.offset(r + 0x14, 0)
        # Levels of detail.
        rec["levels"] = []
        for l in range(4):
            groups = m["levels"][l] if l < len(m["levels"]) else None
            if groups is None:
                f.offset(r + 0x18 + 4 * l, 0)
                rec["levels"].append(0)
                continue
            f.align(4)
            size = 4 + sum(4 * (len(g) + 1) for g in groups)
            b = f.reserve(size)
            f.u16(b, len(groups))
            f.u16(b + 2, sum(len(g) for g in groups))
            at = b + 4
            for g in groups:
                for s, mid in enumerate(g):
                    pending_mesh_fields.append((at, mid, "group"))
                    if l > 0:
                        # Chained in the file; the loader makes each stand alone.
                        pending_mesh_fields.append(("chain", mid, g[s + 1] if s + 1 < len(g) else None))
                    at += 4
                f.u32(at, 0)
                at += 4
            f.offset(r + 0x18 + 4 * l, b)
            rec["levels"].append(b)
        # Mesh names, part names, named points and the table at +0x58.
        f.align(4)
        names = m.get("mesh_names", [])
        nl = f.reserve(12 * (len(names) + 1))
        for s, (mid, text) in enumerate(names):
            pending_mesh_fields.append((nl + 12 * s, mid, "always"))
            f.name(nl + 12 * s + 4, text, 8)
        f.offset(r + 0x2C, nl, when="always")
        for field, key in ((0x28, "part_names"), (0x30, "named_points"), (0x58, "extra")):
            blob = m.get(key, b"\0\0\0\0")
            if key == "part_names" and isinstance(blob, list):
                blob = named_tables.part_names(blob)
            elif key == "named_points" and isinstance(blob, list):
                rec["named_points"] = blob
                blob = named_tables.named_points(blob)
            f.align(4)
            t = f.reserve(len(blob))
            f.raw(t, blob)
            f.offset(r + field, t, when="always")
        man["records"].append(rec)

    # Mesh records, each after its end word.
    order = sorted(meshes)
    for mid in order:
        f.align(4)
        f.reserve(4)
        mesh_at[mid] = f.reserve(MESH_SIZE)
        if meshes[mid]["resident"]:
            _mesh_data(f, mid, meshes[mid], mesh_at, named, man)
    resident = f.here()
    for mid in order:
        if not meshes[mid]["resident"]:
            _mesh_data(f, mid, meshes[mid], mesh_at, named, man)
    f.u32(4, resident - 4)

    for item in pending_mesh_fields:
        if item[0] == "next":
            _, mid, other = item
            if level_meshes.get(mid, 0) == 0:
                f.offset(mesh_at[mid] + 0x00, mesh_at[other] if other is not None else 0)
        elif item[0] == "previous":
            _, mid, other = item
            f.offset(mesh_at[mid] + 0x04, mesh_at[other] if other is not None else 0)
        elif item[0] == "chain":
            _, mid, other = item
            f.u32(mesh_at[mid] + 0x00, mesh_at[other] if other is not None else 0)
            man["standalone"].append(mesh_at[mid])
        else:
            at, mid, when = item
            f.offset(at, mesh_at[mid], when="always" if when == "always" else "nonzero")
    for mid in order:
        man["meshes"].append({"id": mid, "at": mesh_at[mid], "end": meshes[mid]["end"], "level": level_meshes.get(mid, 0),
                              "named": mid in named, "resident": meshes[mid]["resident"]})
    man["size"] = f.here()
    man["resident_size"] = resident
    man["relocated"] = f.relocated
    return f.bytes(), man


def _check(models, meshes):
    """Refuses a model whose tree or tables name what the file does not hold."""
    for m in models:
        where = "model %r" % m.get("name")
        nodes = m["nodes"]
        for j, n in enumerate(nodes):
            parent = n.get("parent")
            if parent is not None and not 0 <= parent < j:
                raise ValueError("%s: part %d has parent %r; parts come in pre-order" % (where, j, parent))
        if nodes and nodes[0].get("parent") is not None:
            raise ValueError("%s: its first part is not a root" % where)
        used = [mid for n in nodes for mid in n["meshes"]]
        used += [mid for groups in m.get("levels", []) for g in groups or [] for mid in g]
        used += [mid for mid, _ in m.get("mesh_names", [])]
        for mid in used:
            if mid not in meshes:
                raise ValueError("%s names mesh %r, which is not among the meshes" % (where, mid))
        if len(m.get("levels", [])) > 4:
            raise ValueError("%s has %d levels of detail; a record holds 4" % (where, len(m["levels"])))
    for mid, mesh in meshes.items():
        count = len(mesh["vertices"]) if "vertices" in mesh else None
        for blk in mesh["blocks"]:
            for k, p in enumerate(blk):
                indices = p.get("indices")
                if indices is None:
                    continue
                if count is None:
                    raise ValueError("mesh %r: polygon %d names vertices the mesh does not hold" % (mid, k))
                if len(indices) != (4 if p["flags"] & 0x08 else 3):
                    raise ValueError("mesh %r: polygon %d has %d indices for flags 0x%X" % (mid, k, len(indices), p["flags"]))
                for i in indices:
                    if not 0 <= i < count:
                        raise ValueError("mesh %r: polygon %d names vertex %d of %d" % (mid, k, i, count))
                normals = p.get("normals")
                if normals is not None:
                    held = len(mesh.get("normals", []))
                    if len(normals) != len(indices):
                        raise ValueError("mesh %r: polygon %d has %d normals for %d indices" % (mid, k, len(normals), len(indices)))
                    for n in normals:
                        if not 0 <= n < held:
                            raise ValueError("mesh %r: polygon %d names normal %d of %d" % (mid, k, n, held))
            for k, p in enumerate(blk):
                if p.get("indices") is None and (p.get("normals") is not None or p.get("coordinates")):
                    raise ValueError("mesh %r: polygon %d has normals or coordinates but no indices" % (mid, k))


def _mesh_data(f, mid, mesh, mesh_at, named, man):
    base = "new" if mid in named else "old"
    at = mesh_at[mid]
    f.u32(at + 0x0C, mesh.get("flags", 0x00000001 if mesh.get("float_positions") else 0))
    blocks = mesh["blocks"]
    block_at = []
    for blk in blocks:
        f.align(4)
        block_at.append(f.reserve(BLOCK_SIZE))
    f.offset(at + 0x20, block_at[0] if block_at else 0, base=base)
    for s, blk in enumerate(blocks):
        b = block_at[s]
        f.offset(b + 0x00, block_at[s + 1] if s + 1 < len(blocks) else 0, base=base)
        first = 0
        for p in blk:
            words, groups = _polygon_words(p)
            pa = f.reserve(4 * words)
            if first == 0:
                first = pa
            indices = p.get("indices")
            normal_list = p.get("normals")
            normals_at = 12 + 4 * ((2 * len(indices) + 3) // 4) if indices is not None else 0
            colours_at = 12
            if indices is not None:
                colours_at = normals_at + (4 * ((2 * len(normal_list) + 3) // 4) if normal_list is not None else 0)
            coordinates_at = colours_at + 4 * groups if p.get("coordinates") else 0
            f.u32(pa, p["flags"])
            if indices is not None:
                f.u32(pa + 4, _layout_word(words, 12, colours_at, normals_at if normal_list is not None else 0,
                                           coordinates_at))
                for t, i in enumerate(indices):
                    f.u16(pa + 12 + 2 * t, i)
                for t, n in enumerate(normal_list or []):
                    f.u16(pa + normals_at + 2 * t, n)
                if coordinates_at:
                    for t in range(2 * len(indices)):
                        f.u16(pa + coordinates_at + 2 * t, UNSET_COORDINATE)
            else:
                f.u32(pa + 4, (words & 0x3F) << 24 | (3 & 0x3F) << 12)
            f.u32(pa + 8, p["texture"] << 16 | 0x1234)
            man["textures"].append({"at": pa + 8, "descriptor": p["texture"], "mesh": mid})
            man["polygons"].append({"at": pa, "mesh": mid, "block": s, "flags": p["flags"], "words": words,
                                    "indices": list(indices) if indices is not None else None,
                                    "normals": list(normal_list) if normal_list is not None else None,
                                    "coordinates": pa + coordinates_at if coordinates_at else None})
            colours = p["colours"]
            for g in range(groups):
                c = colours[g % len(colours)]
                f.raw(pa + colours_at + 4 * g, bytes(c))
                man["colours"].append({"at": pa + colours_at + 4 * g, "rgba": list(c)})
        f.offset(b + 0x04, 0)
        f.offset(b + 0x08, first if blk else 0, base=base)
        f.u32(b + 0x0C, len(blk))
    vertices = mesh.get("vertices")
    verts = f.reserve(8 * (len(vertices) if vertices is not None else 4))
    for k, v in enumerate(vertices or []):
        f.put(verts + 8 * k, "4h", *v)
    normal_data = mesh.get("normals")
    normals = f.reserve(8 * len(normal_data) if normal_data is not None else 3 * 4)
    for k, n in enumerate(normal_data or []):
        f.put(normals + 8 * k, "4h", *n)
    f.offset(at + 0x24, verts, base=base)
    f.offset(at + 0x28, normals, base=base)
    mesh["end"] = f.here()
    f.u32(at - 4, mesh["end"])
