#pragma once
// What the model tests share: the texture-load fixture (block pool, image
// records, mode tables, the list checker) with the game data model drawing
// reads, the bucket tables and texture slots the graphics set-up leaves, and
// the model writer of models_writer.h over the fixture's RDRAM.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "math/math.h"
#include "models/models.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "models/tests/models_writer.h"
#include "textures/tests/textures_load_fixture.h"
#include "aesk_testing/translated/math_game_data.h"

namespace models_test {

using namespace textures_load_test;

class ModelTest : public LoadTest, public ModelWriter {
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
        plant_model_game_data(rdram);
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
        start_writing(rdram, model_area);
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
        plant_sprite_game_data(rdram);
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

};

}  // namespace models_test
