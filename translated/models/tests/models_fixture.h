#pragma once
// What the model tests share: the texture-load fixture (block pool, image
// records, mode tables, the list checker) with the game data model drawing
// reads, the bucket tables and texture slots the graphics set-up leaves, and
// a small model writer that lays nodes, meshes, groups, primitives, vertex
// arrays and lights out in RDRAM.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "math/math.h"
#include "models/models.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "textures/tests/textures_load_fixture.h"
#include "aesk_testing/translated/math_game_data.h"

namespace models_test {

using namespace textures_load_test;

// One primitive as the writer lays it out: header, indices, colours,
// normals, texture coordinates, each list word aligned.
struct Prim {
    std::uint32_t flags = 0;
    std::uint16_t material = 0;
    std::vector<std::uint16_t> indices;
    std::vector<std::uint32_t> colours;
    std::vector<std::uint16_t> normals;
    std::vector<std::uint32_t> coordinates;  // s, t words, or float bits two a vertex
    std::uint16_t coordinate_kind = 0;
};

inline Prim triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint32_t flags = 0,
                     std::uint32_t colour = 0x102030FFu) {
    return {flags, 0, {a, b, c}, {colour}, {}, {}, 0};
}
inline Prim quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, std::uint32_t flags = 0,
                 std::uint32_t colour = 0x102030FFu) {
    return {flags | MeshPrimitive::quad, 0, {a, b, c, d}, {colour}, {}, {}, 0};
}

// The same primitive with a colour per vertex.
inline Prim per_vertex(Prim p) {
    p.flags |= MeshPrimitive::vertex_colours;
    p.colours.assign(p.indices.size(), 0);
    for (std::size_t i = 0; i < p.indices.size(); ++i) p.colours[i] = 0x01020300u + static_cast<std::uint32_t>(i);
    return p;
}

struct Vertex {
    std::int16_t x, y, z;
    std::uint16_t extra = 0;
};

class ModelTest : public LoadTest {
protected:
    static constexpr std::uint32_t model_area = 0x80600000u;
    static constexpr std::uint32_t material_heads = 0x80580000u;
    static constexpr std::uint32_t material_stamps = 0x80581000u;
    static constexpr std::uint32_t slot_table = 0x80582000u;
    static constexpr std::uint32_t matrix_area = 0x80590000u;
    static constexpr std::uint32_t slot_count = 8;
    static constexpr std::uint32_t keys = 2 * (record_count + 1) + 2;

    void SetUp() override {
        LoadTest::SetUp();
        thread_pool(600);
        plant_game_data();
        translated::testing::plant_trig_game_data(rdram);
        write_float(inverse_numerator, 1.0f);
        write_float(identity43_one, 1.0f);
        write_float(fixed_rotation_scale, 65536.0f);
        write_float(fixed_translation_scale, 65536.0f);
        write_float(ModelData::vertex_scale, 1.0f);
        write_float(ModelData::coordinate_scale, 32.0f);
        write_float(ModelData::refresh_vertex_scale, 1.0f);
        write_float(ModelData::cone_scale_a, 3.14159265f / 180.0f);
        write_float(ModelData::cone_scale_b, 0.5f);
        write_float(ModelData::depth_threshold, 2147483648.0f);
        write_float(ModelData::depth_position_scale, 1.0f);
        write_float(ModelData::depth_bucket_scale_a, 1.0f);
        write_float(ModelData::depth_bucket_scale_b, 1.0f);
        write_float(ModelData::build_bin_scale_a, 1.0f / 512);
        write_float(ModelData::build_bin_scale_b, 1.0f);
        for (std::uint32_t set : {ModelData::walk_depth, ModelData::loader_depth}) {
            write_float(set + 0, 1.0f);
            write_float(set + 4, 1.0f);
            write_float(set + 8, 0.5f);
            write_float(set + 12, 32768.0f);
            write_float(set + 16, 2147483648.0f);
        }
        write_float(ModelData::queue_bin_scale, 1.0f);
        write_u32(RenderState::at(RenderState::material_keys), keys);
        write_u32(RenderState::at(RenderState::material_sweep), 2);
        write_u32(MeshBuckets::material_heads, material_heads);
        write_u32(MeshBuckets::material_stamps, material_stamps);
        write_bytes(material_stamps, std::vector<std::uint8_t>(keys, 0));
        write_bytes(MeshBuckets::depth_stamps, std::vector<std::uint8_t>(MeshBuckets::depth_count, 0));
        write_u8(MeshBuckets::pass_stamp, 1);
        write_u32(texture_slots, slot_table);
        write_u16(texture_slot_count, slot_count);
        for (std::uint32_t i = 0; i < slot_count; ++i) write_u32(slot_table + 4 * i, 0);
        write_u32(slot_descriptor_copies, 0);
        write_u32(RenderState::at(RenderState::view_stamp), 7);
        write_u32(matrix_write_ptr, matrix_area);
        write_u32(MeshDeferredList::count, 0);
        write_u32(DepthBinNode::count, 0);
        write_u32(view_count, 0);
        for (std::uint32_t b = 0; b < ViewBins::depth_bins; ++b) write_u32(ViewBins::depth(0, b), 0);
        write_u16(FrameCycle::shared_mesh_count, 0);
        write_u16(BatchState::vertex_load_counter, 1);
        next_free = model_area;
    }

    // ---- the model writer ----------------------------------------------------------------

    std::uint32_t take(std::uint32_t bytes) {
        const std::uint32_t at = next_free;
        next_free += (bytes + 15) & ~15u;
        write_bytes(at, std::vector<std::uint8_t>(bytes, 0));
        return at;
    }

    static std::uint32_t primitive_bytes(const Prim& p) {
        const auto words = [](std::size_t halves) { return static_cast<std::uint32_t>((halves + 1) / 2); };
        return 4 * (3 + words(p.indices.size()) + static_cast<std::uint32_t>(p.colours.size()) + words(p.normals.size()) +
                    static_cast<std::uint32_t>(p.coordinates.size()));
    }

    std::uint32_t write_primitive(std::uint32_t at, const Prim& p) {
        std::uint32_t o = MeshPrimitive::header_size;
        const std::uint32_t index_at = o;
        for (std::size_t i = 0; i < p.indices.size(); ++i) write_u16(at + o + 2 * static_cast<std::uint32_t>(i), p.indices[i]);
        o += 4 * static_cast<std::uint32_t>((p.indices.size() + 1) / 2);
        const std::uint32_t colour_at = o;
        for (std::uint32_t c : p.colours) {
            write_u32(at + o, c);
            o += 4;
        }
        const std::uint32_t normal_at = o;
        for (std::size_t i = 0; i < p.normals.size(); ++i) write_u16(at + o + 2 * static_cast<std::uint32_t>(i), p.normals[i]);
        o += 4 * static_cast<std::uint32_t>((p.normals.size() + 1) / 2);
        const std::uint32_t coordinate_at = o;
        for (std::uint32_t w : p.coordinates) {
            write_u32(at + o, w);
            o += 4;
        }
        write_u32(at + MeshPrimitive::flags, p.flags);
        write_u32(at + MeshPrimitive::layout, MeshPrimitive::layout_word(o / 4, index_at, colour_at, normal_at, coordinate_at));
        write_u16(at + MeshPrimitive::material, p.material);
        write_u16(at + MeshPrimitive::coordinate_kind, p.coordinate_kind);
        return o;
    }

    // A group record and its primitives one after another; `primitives`
    // receives each one's address.
    std::uint32_t write_group(const std::vector<Prim>& prims, std::vector<std::uint32_t>* primitives = nullptr) {
        std::uint32_t bytes = 0;
        for (const Prim& p : prims) bytes += primitive_bytes(p);
        const std::uint32_t group = take(PrimitiveGroup::size);
        const std::uint32_t first = take(bytes);
        std::uint32_t at = first;
        for (const Prim& p : prims) {
            if (primitives != nullptr) primitives->push_back(at);
            at += write_primitive(at, p);
        }
        write_u32(group + PrimitiveGroup::next, 0);
        write_u32(group + PrimitiveGroup::first, first);
        write_u32(group + PrimitiveGroup::count, static_cast<std::uint32_t>(prims.size()));
        return group;
    }

    std::uint32_t write_vertices(const std::vector<Vertex>& vertices) {
        const std::uint32_t at = take(8 * static_cast<std::uint32_t>(vertices.size()) + 8);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const std::uint32_t v = at + 8 * static_cast<std::uint32_t>(i);
            write_u16(v + 0, static_cast<std::uint16_t>(vertices[i].x));
            write_u16(v + 2, static_cast<std::uint16_t>(vertices[i].y));
            write_u16(v + 4, static_cast<std::uint16_t>(vertices[i].z));
            write_u16(v + 6, vertices[i].extra);
        }
        return at;
    }

    // A grid of n distinct vertices, vertex i at (i, 2i, 3i).
    std::uint32_t write_vertex_run(std::uint32_t n) {
        std::vector<Vertex> v;
        for (std::uint32_t i = 0; i < n; ++i) {
            v.push_back({static_cast<std::int16_t>(i), static_cast<std::int16_t>(2 * i), static_cast<std::int16_t>(3 * i),
                         static_cast<std::uint16_t>(i)});
        }
        return write_vertices(v);
    }

    std::uint32_t write_mesh(std::uint32_t flags, std::uint32_t group, std::uint32_t vertices) {
        const std::uint32_t mesh = take(ModelMesh::size);
        write_u32(mesh + ModelMesh::flags, flags);
        write_u32(mesh + ModelMesh::geometry, group);
        write_u32(mesh + ModelMesh::vertices, vertices);
        return mesh;
    }

    // A 4x3 matrix: identity rotation scaled by `scale`, translation t.
    void write_matrix(std::uint32_t at, float tx, float ty, float tz, float scale = 1.0f) {
        for (int i = 0; i < 12; ++i) write_float(at + 4 * i, 0.0f);
        for (int i = 0; i < 3; ++i) write_float(at + mtx43::rotation(i, i), scale);
        write_float(at + mtx43::translation(0), tx);
        write_float(at + mtx43::translation(1), ty);
        write_float(at + mtx43::translation(2), tz);
    }

    std::uint32_t write_node(std::uint32_t meshes, std::uint32_t child = 0, std::uint32_t next = 0, float tx = 0, float ty = 0,
                             float tz = 0) {
        const std::uint32_t node = take(ModelNode::size);
        write_u32(node + ModelNode::next, next);
        write_u32(node + ModelNode::first_child, child);
        write_u32(node + ModelNode::meshes, meshes);
        write_matrix(node + ModelNode::matrix, tx, ty, tz);
        return node;
    }

    std::uint32_t write_view(std::uint32_t root, std::uint32_t lights = 0) {
        const std::uint32_t view = take(view_record::matrix + mtx43::size);
        write_u32(view + view_record::root, root);
        write_u32(view + view_record::lights, lights);
        write_matrix(view + view_record::matrix, 0, 0, 0);
        return view;
    }

    // A matrix at a fresh place, for the drawers' model-view argument.
    std::uint32_t matrix_at(float tz) {
        const std::uint32_t m = take(mtx43::size);
        write_matrix(m, 0, 0, tz);
        return m;
    }

    // Builds the mesh as the walk would, queued, with F translated to depth tz.
    void build(std::uint32_t mesh, float tz = 100.0f, std::uint32_t queue = 1, std::uint32_t view = 0) {
        const std::uint32_t F = matrix_at(tz);
        set_args({F, F, mesh, view, queue});
        call(func_8000CAB4);
        EXPECT_EQ(v0(), 1u);
    }

    // ---- terrain, sprites and screen sprite objects ------------------------------------------

    // The game data of the sprite drawing: unit scales, the depth buckets
    // and bins of the standard meshes, sizes times 4 with thresholds 2^31.
    void plant_sprite_data() {
        write_float(SpriteData::depth_position_scale, 1.0f);
        write_float(SpriteData::depth_bucket_scale_a, 1.0f);
        write_float(SpriteData::depth_bucket_scale_b, 1.0f);
        write_float(SpriteData::position_scale, 1.0f);
        write_float(SpriteData::up, 1.0f);
        write_float(SpriteData::one, 1.0f);
        write_float(SpriteData::angle_scale, 3.14159265358979f / 180.0f);
        write_float(SpriteData::turn_angle, 3.14159265358979f / 2.0f);
        write_float(SpriteData::corner_scale, 1.0f);
        write_float(SpriteData::anchor_scale, 1.0f / 65535.0f);
        write_float(SpriteData::anchor_offset, 0.0f);
        for (std::uint32_t set : {SpriteData::depth, ScreenSpriteData::depth}) {
            write_float(set + 0, 1.0f);
            write_float(set + 4, 1.0f);
            write_float(set + 8, 0.5f);
            write_float(set + 12, 32768.0f);
            write_float(set + 16, 2147483648.0f);
        }
        write_float(SpriteData::material_size_scale, 4.0f);
        write_float(SpriteData::material_size_scale + 4, 2147483648.0f);
        write_float(SpriteData::depth_size_scale, 8.0f);
        write_float(SpriteData::depth_size_scale + 4, 2147483648.0f);
        write_float(SpriteData::bin_scale_a, 1.0f / 512);
        write_float(SpriteData::bin_scale_b, 1.0f);
        write_float(ScreenSpriteData::position_scale, 4.0f);
        write_float(ScreenSpriteData::step_x, 1024.0f);
        write_float(ScreenSpriteData::step_y, 1024.0f);
        for (std::uint32_t limit : {ScreenSpriteData::step_x_limit, ScreenSpriteData::step_y_limit,
                                    ScreenSpriteData::cell_width_limit, ScreenSpriteData::cell_height_limit,
                                    ScreenSpriteData::own_cell_limit, ScreenSpriteData::layered_cell_limit}) {
            write_float(limit, 2147483648.0f);
        }
        for (std::uint32_t scale : {ScreenSpriteData::cell_width_scale, ScreenSpriteData::cell_height_scale,
                                    ScreenSpriteData::own_cell_scale, ScreenSpriteData::layered_cell_scale}) {
            write_float(scale, 4.0f);
        }
        write_float(ScreenSpriteData::bin_scale_a, 1.0f / 16);
        write_float(ScreenSpriteData::bin_scale_b, 1.0f);
        write_u32(RenderState::at(RenderState::width), 320);
        write_u32(RenderState::at(RenderState::height), 240);
    }

    // Slot `slot` holding loaded image record `record`.
    void load_slot(std::uint32_t slot, std::uint32_t record, std::uint16_t width = 32, std::uint16_t height = 16) {
        RecordSpec spec;
        spec.width = width;
        spec.height = height;
        plant_record(record, spec);
        write_u32(slot_table + 4 * slot, TextureSlot::loaded << 16 | record);
    }

    // A terrain patch; by default of the compact shape, grids of distinct
    // samples (height (r, c) = 10 r + c - 3, colour = 0xC0000000 | 16 r + c).
    struct Patch {
        std::uint8_t shift = 2, step_shift = 0;
        std::uint8_t word1[4] = {2, 2, 2, 2};
        std::int16_t word5_high = 0;
        std::uint16_t low_words[4] = {0, 0, 0, 0};
        std::uint16_t grid_size = 2, material = 0, bits = 0;
        std::uint16_t word8_high = 0x1111, word8_low = 0x2222, word9_high = 0x3333;
        std::int16_t word9_low = 0x0444;
    };
    std::uint32_t write_patch(const Patch& p, std::uint32_t next = 0) {
        const std::uint32_t at = take(TerrainPatch::size);
        const std::uint32_t heights = take(5 * TerrainPatch::height_pitch);
        const std::uint32_t colours = take(5 * TerrainPatch::colour_pitch);
        for (std::uint32_t r = 0; r < 5; ++r) {
            for (std::uint32_t c = 0; c < 5; ++c) {
                write_u8(heights + r * TerrainPatch::height_pitch + c * TerrainPatch::height_entry,
                         static_cast<std::uint8_t>(10 * r + c - 3));
                write_u32(colours + r * TerrainPatch::colour_pitch + c * TerrainPatch::colour_entry, 0xC0000000u | (16 * r + c));
            }
        }
        write_u32(at + TerrainPatch::next, next);
        write_u16(at + TerrainPatch::word8_high, p.word8_high);
        write_u16(at + TerrainPatch::word8_low, p.word8_low);
        write_u16(at + TerrainPatch::word9_high, p.word9_high);
        write_u8(at + TerrainPatch::shift, p.shift);
        for (std::uint32_t i = 0; i < 4; ++i) write_u8(at + TerrainPatch::word1 + i, p.word1[i]);
        write_u8(at + TerrainPatch::step_shift, p.step_shift);
        write_u16(at + TerrainPatch::word5_high, static_cast<std::uint16_t>(p.word5_high));
        for (std::uint32_t i = 0; i < 4; ++i) write_u16(at + TerrainPatch::word5_low + 2 * i, p.low_words[i]);
        write_u16(at + TerrainPatch::grid_size, p.grid_size);
        write_u16(at + TerrainPatch::word9_low, static_cast<std::uint16_t>(p.word9_low));
        write_u32(at + TerrainPatch::heights, heights);
        write_u32(at + TerrainPatch::colours, colours);
        write_u16(at + TerrainPatch::material, p.material);
        write_u16(at + TerrainPatch::bits, p.bits);
        return at;
    }
    // Patches linked in the given order; the first one's address.
    std::uint32_t write_patches(const std::vector<Patch>& patches, std::vector<std::uint32_t>* at = nullptr) {
        std::uint32_t next = 0;
        std::vector<std::uint32_t> written(patches.size());
        for (std::size_t i = patches.size(); i-- > 0;) next = written[i] = write_patch(patches[i], next);
        if (at != nullptr) *at = written;
        return next;
    }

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
        write_u32(at + MeshSprite::next, next);
        write_u16(at + MeshSprite::vertex, static_cast<std::uint16_t>(e.x));
        write_u16(at + MeshSprite::vertex + 2, static_cast<std::uint16_t>(e.y));
        write_u16(at + MeshSprite::vertex + 4, static_cast<std::uint16_t>(e.z));
        write_u16(at + MeshSprite::vertex + 6, e.extra);
        write_u16(at + MeshSprite::flags, e.flags);
        write_u16(at + MeshSprite::material, e.material);
        for (std::uint32_t i = 0; i < 3; ++i) write_u16(at + MeshSprite::direction + 2 * i, static_cast<std::uint16_t>(e.direction[i]));
        write_float(at + MeshSprite::angle, e.angle);
        write_float(at + MeshSprite::width, e.width);
        write_float(at + MeshSprite::height, e.height);
        write_u16(at + MeshSprite::anchor_x, e.anchor_x);
        write_u16(at + MeshSprite::anchor_y, e.anchor_y);
        write_u32(at + MeshSprite::colour, e.colour);
        return at;
    }
    // Sprites linked in the given order; the first one's address.
    std::uint32_t write_sprites(const std::vector<Sprite>& sprites) {
        std::uint32_t next = 0;
        for (std::size_t i = sprites.size(); i-- > 0;) next = write_sprite(sprites[i], next);
        return next;
    }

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
        for (std::size_t i = 0; i < o.cells.size(); ++i) write_u16(cells + 2 * static_cast<std::uint32_t>(i), o.cells[i]);
        const std::uint32_t offsets = take(2 * static_cast<std::uint32_t>(o.offsets.size()) + 2);
        for (std::size_t i = 0; i < o.offsets.size(); ++i) {
            write_u16(offsets + 2 * static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(o.offsets[i]));
        }
        write_u32(at + SpriteObject::next, next);
        write_u16(at + SpriteObject::columns, o.columns);
        write_u16(at + SpriteObject::rows, o.rows);
        write_u32(at + SpriteObject::cells, cells);
        write_u32(at + SpriteObject::offsets, offsets);
        write_u32(at + SpriteObject::flags, o.flags);
        write_float(at + SpriteObject::x, o.x);
        write_float(at + SpriteObject::y, o.y);
        write_float(at + SpriteObject::depth, o.depth);
        write_float(at + SpriteObject::scale_x, o.scale_x);
        write_float(at + SpriteObject::scale_y, o.scale_y);
        write_u32(at + SpriteObject::colour, o.colour);
        return at;
    }

    // The commands of the given opcode in a list.
    static std::vector<Command> with_opcode(const std::vector<Command>& list, std::uint32_t opcode) {
        std::vector<Command> out;
        for (const Command& c : list) {
            if (c.opcode() == opcode) out.push_back(c);
        }
        return out;
    }

    std::vector<Command> list_at(std::uint32_t first) const { return walk_list(cmd::list_reference(first)); }

    // The primitive commands (0xBF, 0xB4) of a list.
    static std::vector<Command> primitives_of(const std::vector<Command>& list) {
        std::vector<Command> out;
        for (const Command& c : list) {
            if (c.opcode() == 0xBF || c.opcode() == 0xB4) out.push_back(c);
        }
        return out;
    }
    static std::vector<std::uint32_t> opcodes(const std::vector<Command>& list) {
        std::vector<std::uint32_t> out;
        for (const Command& c : list) out.push_back(c.opcode());
        return out;
    }

    // The kept chains of a cached mesh, for the block accounting.
    std::vector<std::uint32_t> kept_chains(std::uint32_t mesh) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t field : {ModelMesh::command_head, ModelMesh::vertex_chains, ModelMesh::vertex_chains + 4,
                                    ModelMesh::colour_chains, ModelMesh::colour_chains + 4, ModelMesh::primitive_records,
                                    ModelMesh::position_records}) {
            out.push_back(read_u32(mesh + field));
        }
        return out;
    }

    std::uint32_t next_free = model_area;
};

}  // namespace models_test
