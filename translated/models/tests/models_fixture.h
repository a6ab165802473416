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
