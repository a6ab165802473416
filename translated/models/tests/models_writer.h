/*
 * Turns plain C++ descriptions of model parts into the records that the drawing code reads, and
 * hands back each record's address. The description structs hold readable defaults, and
 * ModelWriter lays them out in the emulated memory given to start_writing, which has to be called
 * before any write. Space comes from take, which only moves next_free upward, so records stay
 * valid until writing is started again. Links between records are plain addresses, so a model is
 * written from the leaves up: vertices and groups, then meshes, nodes and the view. The free
 * functions beside the class plant the constants that the drawing code needs in the same memory.
 */
#pragma once
// The model tests' writer of models in RDRAM: nodes, meshes, groups,
// primitives, vertex arrays, terrain patches, sprite elements and screen
// sprite objects laid out from a free address upward; and the game image's
// constants that model drawing reads (plausible values). Shared by the
// model group's tests and by the pictures and benchmarks that draw models
// through the whole frame.
#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/model_values.h"
#include "records/frame_lists.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "halden/translated.h"

namespace models_test {

using namespace translated::records;

// One primitive as the writer lays it out: header, indices, colours,
// normals, texture coordinates, each list word aligned.
struct Prim {
    std::uint32_t flags = 0;
    std::uint16_t material = 0;
    // The number of indices is not stored in the record; the quad flag tells a reader whether
    // three or four follow.
    std::vector<std::uint16_t> indices;
    // One entry for a primitive of a single colour, or one for each index when the vertex_colours
    // flag is set.
    std::vector<std::uint32_t> colours;
    // Indices into the mesh's array of normals, not the normals themselves.
    std::vector<std::uint16_t> normals;
    std::vector<std::uint32_t> coordinates;  // s, t words, or float bits two a vertex
    std::uint16_t coordinate_kind = 0;
};

// The initialiser is positional, so it depends on the order of Prim's fields. Normals and texture
// coordinates start out empty; a test that needs them fills them in on the returned value.
inline Prim triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint32_t flags = 0,
                     std::uint32_t colour = 0x102030FFu) {
    return {flags, 0, {a, b, c}, {colour}, {}, {}, 0};
}
// The quad flag is always added, so callers pass only the further flags and cannot end up with
// four indices under a triangle's flags.
inline Prim quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, std::uint32_t flags = 0,
                 std::uint32_t colour = 0x102030FFu) {
    return {flags | MeshPrimitive::quad, 0, {a, b, c, d}, {colour}, {}, {}, 0};
}

// The same primitive with a colour per vertex.
inline Prim per_vertex(Prim p) {
    p.flags |= MeshPrimitive::vertex_colours;
    // The count follows the indices, so these must be complete before the call. The single colour
    // set by triangle or quad is dropped.
    p.colours.assign(p.indices.size(), 0);
    // The low byte carries the corner's number: corner 2 gets 0x01020302. A colour found in a
    // display list thus tells which corner it came from.
    for (std::size_t i = 0; i < p.indices.size(); ++i) p.colours[i] = 0x01020300u + static_cast<std::uint32_t>(i);
    return p;
}

// Written as four half-words, 8 bytes in all. The last one is carried along as given.
struct Vertex {
    std::int16_t x, y, z;
    std::uint16_t extra = 0;
};

// The constants of the walk, the standard lists and the primitives, and the
// engine's matrix constants they use, as the game values hold them.
inline std::vector<translated::testing::GameDatum> model_game_data() {
    // Starts from a copy of the engine's constants and appends the model ones. The sprite
    // constants are a separate set, so a test that also draws sprites has to plant both.
    std::vector<translated::testing::GameDatum> data = translated::testing::engine_constant_values();
    for (const auto& datum : translated::testing::model_drawing_values()) data.push_back(datum);
    return data;
}

inline void plant_model_game_data(std::uint8_t* rdram) { translated::testing::plant(rdram, model_game_data()); }

// The constants of the sprite and screen sprite drawing, as the game values
// hold them.
inline std::vector<translated::testing::GameDatum> sprite_game_data() { return translated::testing::sprite_drawing_values(); }

inline void plant_sprite_game_data(std::uint8_t* rdram) { translated::testing::plant(rdram, sprite_game_data()); }

// The class neither owns the memory nor knows its size: the caller keeps it alive and leaves
// enough room above the first address.
class ModelWriter {
public:
    // Models go from `first` upward in `memory`.
    void start_writing(std::uint8_t* memory, std::uint32_t first) {
        rdram_ = memory;
        // take rounds sizes and not addresses, so records are 16-byte aligned only if the first
        // address is. Starting again at the same address writes over the earlier models.
        next_free = first;
    }

    // Sizes are rounded up to 16 bytes: 20 takes 32 and 16 takes 16. A request for 0 bytes moves
    // nothing, so its address is also that of the next block.
    std::uint32_t take(std::uint32_t bytes) {
        const std::uint32_t at = next_free;
        next_free += (bytes + 15) & ~15u;
        // The other writers rely on this zeroing: fields they do not set, such as a mesh's next
        // link, lights and list pointers, read as 0. Only the bytes asked for are cleared, not the
        // padding after them.
        zero(at, bytes);
        return at;
    }

    // Must agree with write_primitive, because write_group reserves its block by this sum. The 3
    // is the header in words. A triangle of one colour has 3 + 2 + 1 = 6 words, or 24 bytes; with
    // a colour per vertex it has 8 words, or 32 bytes.
    static std::uint32_t primitive_bytes(const Prim& p) {
        // Half-words rounded up to whole words: 3 indices take 2 words, 4 also take 2, and none
        // take 0.
        const auto words = [](std::size_t halves) { return static_cast<std::uint32_t>((halves + 1) / 2); };
        return 4 * (3 + words(p.indices.size()) + static_cast<std::uint32_t>(p.colours.size()) + words(p.normals.size()) +
                    static_cast<std::uint32_t>(p.coordinates.size()));
    }

    // Lays out the arrays first and the header last, because the layout word needs the offset of
    // each array and the final size. Offsets are relative to the primitive's own start. The return
    // value is its length in bytes, by which write_group finds the next one.
    std::uint32_t write_primitive(std::uint32_t at, const Prim& p) {
        std::uint32_t o = MeshPrimitive::header_size;
        const std::uint32_t index_at = o;
        for (std::size_t i = 0; i < p.indices.size(); ++i) put_u16(at + o + 2 * static_cast<std::uint32_t>(i), p.indices[i]);
        // An odd count leaves a spare half-word, which keeps the zero that take put there.
        o += 4 * static_cast<std::uint32_t>((p.indices.size() + 1) / 2);
        const std::uint32_t colour_at = o;
        for (std::uint32_t c : p.colours) {
            put_u32(at + o, c);
            o += 4;
        }
        const std::uint32_t normal_at = o;
        for (std::size_t i = 0; i < p.normals.size(); ++i) put_u16(at + o + 2 * static_cast<std::uint32_t>(i), p.normals[i]);
        o += 4 * static_cast<std::uint32_t>((p.normals.size() + 1) / 2);
        const std::uint32_t coordinate_at = o;
        for (std::uint32_t w : p.coordinates) {
            put_u32(at + o, w);
            o += 4;
        }
        put_u32(at + MeshPrimitive::flags, p.flags);
        // The size goes in as words, the offsets as bytes. For a triangle of one colour they are
        // 6, 12, 20, 24 and 24: an empty array has the offset of whatever follows it, so an offset
        // alone does not show that an array is present.
        put_u32(at + MeshPrimitive::layout, MeshPrimitive::layout_word(o / 4, index_at, colour_at, normal_at, coordinate_at));
        put_u16(at + MeshPrimitive::material, p.material);
        put_u16(at + MeshPrimitive::coordinate_kind, p.coordinate_kind);
        return o;
    }

    // A group record and its primitives one after another; `primitives`
    // receives each one's address.
    std::uint32_t write_group(const std::vector<Prim>& prims, std::vector<std::uint32_t>* primitives = nullptr) {
        // The sizes are summed first so that all primitives share one block. Taking each one
        // separately would round it up to 16 bytes and leave gaps: a second triangle belongs at
        // byte 24, not 32.
        std::uint32_t bytes = 0;
        for (const Prim& p : prims) bytes += primitive_bytes(p);
        const std::uint32_t group = take(PrimitiveGroup::size);
        const std::uint32_t first = take(bytes);
        std::uint32_t at = first;
        for (const Prim& p : prims) {
            // Addresses are appended, so a vector that already holds some keeps them.
            if (primitives != nullptr) primitives->push_back(at);
            at += write_primitive(at, p);
        }
        // A group is written unlinked. A test that wants a chain of groups sets this field
        // afterwards.
        put_u32(group + PrimitiveGroup::next, 0);
        put_u32(group + PrimitiveGroup::first, first);
        put_u32(group + PrimitiveGroup::count, static_cast<std::uint32_t>(prims.size()));
        return group;
    }

    std::uint32_t write_vertices(const std::vector<Vertex>& vertices) {
        // The 8 spare bytes give even an empty array a block of its own, and what follows the last
        // vertex reads as zero.
        const std::uint32_t at = take(8 * static_cast<std::uint32_t>(vertices.size()) + 8);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const std::uint32_t v = at + 8 * static_cast<std::uint32_t>(i);
            // The cast keeps the bit pattern of a negative coordinate: -3 is stored as 0xFFFD.
            put_u16(v + 0, static_cast<std::uint16_t>(vertices[i].x));
            put_u16(v + 2, static_cast<std::uint16_t>(vertices[i].y));
            put_u16(v + 4, static_cast<std::uint16_t>(vertices[i].z));
            put_u16(v + 6, vertices[i].extra);
        }
        return at;
    }

    // A grid of n distinct vertices, vertex i at (i, 2i, 3i).
    std::uint32_t write_vertex_run(std::uint32_t n) {
        std::vector<Vertex> v;
        for (std::uint32_t i = 0; i < n; ++i) {
            // The fourth half-word repeats the vertex number, so a copied vertex can be recognised
            // by it. The coordinates fit 16 bits up to i = 10922, where 3i is 32766.
            v.push_back({static_cast<std::int16_t>(i), static_cast<std::int16_t>(2 * i), static_cast<std::int16_t>(3 * i),
                         static_cast<std::uint16_t>(i)});
        }
        return write_vertices(v);
    }

    // The geometry address is stored without regard to its kind. The flags decide how it is read,
    // so they must match what was written: a group for a plain mesh, patches for terrain, sprites
    // for a sprite mesh.
    std::uint32_t write_mesh(std::uint32_t flags, std::uint32_t group, std::uint32_t vertices) {
        const std::uint32_t mesh = take(ModelMesh::size);
        put_u32(mesh + ModelMesh::flags, flags);
        put_u32(mesh + ModelMesh::geometry, group);
        put_u32(mesh + ModelMesh::vertices, vertices);
        return mesh;
    }

    // A 4x3 matrix: identity rotation scaled by `scale`, translation t.
    void write_matrix(std::uint32_t at, float tx, float ty, float tz, float scale = 1.0f) {
        // All twelve floats are cleared first, so the scale and translation have to be written
        // after this loop.
        for (int i = 0; i < 12; ++i) put_float(at + 4 * i, 0.0f);
        for (int i = 0; i < 3; ++i) put_float(at + mtx43::rotation(i, i), scale);
        put_float(at + mtx43::translation(0), tx);
        put_float(at + mtx43::translation(1), ty);
        put_float(at + mtx43::translation(2), tz);
    }

    // Child and sibling are addresses of nodes already written, so a tree is built from its leaves
    // up, and 0 ends a chain. The translation is relative to the parent node.
    std::uint32_t write_node(std::uint32_t meshes, std::uint32_t child = 0, std::uint32_t next = 0, float tx = 0, float ty = 0,
                             float tz = 0) {
        const std::uint32_t node = take(ModelNode::size);
        put_u32(node + ModelNode::next, next);
        put_u32(node + ModelNode::first_child, child);
        put_u32(node + ModelNode::meshes, meshes);
        write_matrix(node + ModelNode::matrix, tx, ty, tz);
        return node;
    }

    std::uint32_t write_view(std::uint32_t root, std::uint32_t lights = 0) {
        const std::uint32_t view = take(view_record::matrix + mtx43::size);
        put_u32(view + view_record::root, root);
        put_u32(view + view_record::lights, lights);
        // An identity matrix, so depths in the tests are the sums of the node translations unless
        // a test writes its own view translation.
        write_matrix(view + view_record::matrix, 0, 0, 0);
        return view;
    }

    // A matrix at a fresh place, for the drawers' model-view argument.
    std::uint32_t matrix_at(float tz) {
        const std::uint32_t m = take(mtx43::size);
        write_matrix(m, 0, 0, tz);
        return m;
    }

    // A terrain patch; by default of the compact shape, grids of distinct
    // samples (height (r, c) = 10 r + c - 3, colour = 0xC0000000 | 16 r + c).
    struct Patch {
        std::uint8_t shift = 2, step_shift = 0;
        std::uint8_t word1[4] = {2, 2, 2, 2};
        std::int16_t word5_high = 0;
        std::uint16_t low_words[4] = {0, 0, 0, 0};
        std::uint16_t grid_size = 2, material = 0, bits = 0;
        // The patterns all differ, so a half-word copied to the wrong place shows in the output.
        std::uint16_t word8_high = 0x1111, word8_low = 0x2222, word9_high = 0x3333;
        std::int16_t word9_low = 0x0444;
    };
    std::uint32_t write_patch(const Patch& p, std::uint32_t next = 0) {
        const std::uint32_t at = take(TerrainPatch::size);
        // Five rows of samples, whatever the patch's grid_size says, so a patch with up to five
        // samples a side can use the same arrays.
        const std::uint32_t heights = take(5 * TerrainPatch::height_pitch);
        const std::uint32_t colours = take(5 * TerrainPatch::colour_pitch);
        for (std::uint32_t r = 0; r < 5; ++r) {
            for (std::uint32_t c = 0; c < 5; ++c) {
                put_u8(heights + r * TerrainPatch::height_pitch + c * TerrainPatch::height_entry,
                         static_cast<std::uint8_t>(10 * r + c - 3));
                // The row and column can be read off as hex digits: sample (2, 3) is 0xC0000023.
                // The heights work likewise in decimal and begin below zero: (0, 0) is -3, stored
                // as 0xFD, and (4, 4) is 41.
                put_u32(colours + r * TerrainPatch::colour_pitch + c * TerrainPatch::colour_entry, 0xC0000000u | (16 * r + c));
            }
        }
        put_u32(at + TerrainPatch::next, next);
        put_u16(at + TerrainPatch::word8_high, p.word8_high);
        put_u16(at + TerrainPatch::word8_low, p.word8_low);
        put_u16(at + TerrainPatch::word9_high, p.word9_high);
        put_u8(at + TerrainPatch::shift, p.shift);
        for (std::uint32_t i = 0; i < 4; ++i) put_u8(at + TerrainPatch::word1 + i, p.word1[i]);
        put_u8(at + TerrainPatch::step_shift, p.step_shift);
        put_u16(at + TerrainPatch::word5_high, static_cast<std::uint16_t>(p.word5_high));
        for (std::uint32_t i = 0; i < 4; ++i) put_u16(at + TerrainPatch::word5_low + 2 * i, p.low_words[i]);
        put_u16(at + TerrainPatch::grid_size, p.grid_size);
        put_u16(at + TerrainPatch::word9_low, static_cast<std::uint16_t>(p.word9_low));
        put_u32(at + TerrainPatch::heights, heights);
        put_u32(at + TerrainPatch::colours, colours);
        put_u16(at + TerrainPatch::material, p.material);
        put_u16(at + TerrainPatch::bits, p.bits);
        return at;
    }
    // Patches linked in the given order; the first one's address.
    std::uint32_t write_patches(const std::vector<Patch>& patches, std::vector<std::uint32_t>* at = nullptr) {
        std::uint32_t next = 0;
        std::vector<std::uint32_t> written(patches.size());
        // Goes from last to first because each patch stores its successor's address; the last one
        // gets 0. The test compares before it decrements, so the unsigned index ends cleanly and
        // an empty vector returns 0.
        for (std::size_t i = patches.size(); i-- > 0;) next = written[i] = write_patch(patches[i], next);
        // Replaces the caller's vector, in the order given, although the first patch lies highest
        // in memory.
        if (at != nullptr) *at = written;
        return next;
    }

    // Width and height differ by default, so a drawer that swapped them would give another result.
    struct Sprite {
        std::int16_t x = 0, y = 0, z = 0;
        std::uint16_t extra = 0x77;
        std::uint16_t flags = 0, material = 0;
        std::int16_t direction[3] = {0, 0, 0};
        float angle = 0, width = 8, height = 4;
        std::uint16_t anchor_x = 0, anchor_y = 0;
        std::uint32_t colour = 0x11223344u;
    };
    std::uint32_t write_sprite(const Sprite& e, std::uint32_t next = 0) {
        const std::uint32_t at = take(MeshSprite::size);
        put_u32(at + MeshSprite::next, next);
        // Position and extra form the same four half-words as an entry of write_vertices, held
        // inside the sprite itself.
        put_u16(at + MeshSprite::vertex, static_cast<std::uint16_t>(e.x));
        put_u16(at + MeshSprite::vertex + 2, static_cast<std::uint16_t>(e.y));
        put_u16(at + MeshSprite::vertex + 4, static_cast<std::uint16_t>(e.z));
        put_u16(at + MeshSprite::vertex + 6, e.extra);
        put_u16(at + MeshSprite::flags, e.flags);
        put_u16(at + MeshSprite::material, e.material);
        for (std::uint32_t i = 0; i < 3; ++i) put_u16(at + MeshSprite::direction + 2 * i, static_cast<std::uint16_t>(e.direction[i]));
        put_float(at + MeshSprite::angle, e.angle);
        put_float(at + MeshSprite::width, e.width);
        put_float(at + MeshSprite::height, e.height);
        put_u16(at + MeshSprite::anchor_x, e.anchor_x);
        put_u16(at + MeshSprite::anchor_y, e.anchor_y);
        put_u32(at + MeshSprite::colour, e.colour);
        return at;
    }
    // Sprites linked in the given order; the first one's address.
    std::uint32_t write_sprites(const std::vector<Sprite>& sprites) {
        std::uint32_t next = 0;
        // Written back to front for the same reason as the patches, and no sprites give 0, an
        // empty list.
        for (std::size_t i = sprites.size(); i-- > 0;) next = write_sprite(sprites[i], next);
        return next;
    }

    // The caller keeps cells at columns times rows entries and, where offsets are given, two of
    // them for each cell; write_object copies both as they are.
    struct ScreenObject {
        std::uint16_t columns = 1, rows = 1;
        std::vector<std::uint16_t> cells = {0};
        std::vector<std::int16_t> offsets;  // dx, dy per cell
        std::uint32_t flags = 0;
        float x = 0, y = 0, depth = 0, scale_x = 1, scale_y = 1;
        std::uint32_t colour = 0x55667788u;
    };
    std::uint32_t write_object(const ScreenObject& o, std::uint32_t next = 0) {
        const std::uint32_t at = take(SpriteObject::size);
        const std::uint32_t cells = take(2 * static_cast<std::uint32_t>(o.cells.size()) + 2);
        for (std::size_t i = 0; i < o.cells.size(); ++i) put_u16(cells + 2 * static_cast<std::uint32_t>(i), o.cells[i]);
        // The spare half-word gives an empty array a block of its own, so the offsets field is
        // non-zero even for an object without offsets.
        const std::uint32_t offsets = take(2 * static_cast<std::uint32_t>(o.offsets.size()) + 2);
        for (std::size_t i = 0; i < o.offsets.size(); ++i) {
            put_u16(offsets + 2 * static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(o.offsets[i]));
        }
        put_u32(at + SpriteObject::next, next);
        put_u16(at + SpriteObject::columns, o.columns);
        put_u16(at + SpriteObject::rows, o.rows);
        put_u32(at + SpriteObject::cells, cells);
        put_u32(at + SpriteObject::offsets, offsets);
        put_u32(at + SpriteObject::flags, o.flags);
        put_float(at + SpriteObject::x, o.x);
        put_float(at + SpriteObject::y, o.y);
        put_float(at + SpriteObject::depth, o.depth);
        put_float(at + SpriteObject::scale_x, o.scale_x);
        put_float(at + SpriteObject::scale_y, o.scale_y);
        put_u32(at + SpriteObject::colour, o.colour);
        return at;
    }

    // Public so that a test can see where the next record will go, or move that place.
    std::uint32_t next_free = 0;

private:
    void put_u32(std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram_, mips::addr(a), v); }
    void put_u16(std::uint32_t a, std::uint32_t v) { mips::sh(rdram_, mips::addr(a), v); }
    void put_u8(std::uint32_t a, std::uint32_t v) { mips::sb(rdram_, mips::addr(a), v); }
    // Stores the exact bits, so -0.0f stays distinct from 0.0f in memory.
    void put_float(std::uint32_t a, float v) { put_u32(a, std::bit_cast<std::uint32_t>(v)); }
    void zero(std::uint32_t a, std::uint32_t bytes) {
        for (std::uint32_t i = 0; i < bytes; ++i) put_u8(a + i, 0);
    }

    // Null until start_writing is called, and each write goes through it.
    std::uint8_t* rdram_ = nullptr;
};

}  // namespace models_test
