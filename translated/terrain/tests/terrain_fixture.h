#pragma once
// What the terrain tests share: a small terrain map planted in RDRAM (each
// cell its own descriptor), a link table with a free list of a chosen
// length, the game data the volume and animation routines read, and the
// current mission's descriptor that the feature test reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "records/addresses.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

namespace terrain_test {

using namespace translated::records;
using translated::testing::float_datum;

struct Plan {
    static constexpr std::uint32_t tile_types = 0x80400000u;
    static constexpr std::uint32_t descriptors = 0x80401000u;
    static constexpr std::uint32_t heads = 0x80402000u;
    static constexpr std::uint32_t nodes = 0x80403000u;
    static constexpr std::uint32_t volumes = 0x80410000u;
    static constexpr std::uint32_t refs = 0x80420000u;
};

class TerrainTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        binder_ = std::make_unique<translated::testing::CodeBinder>();
        binder_->install();
        RdramTest::SetUp();
        const translated::testing::GameDatum data[] = {
            float_datum(TerrainData::volume_scale, 0.5f, "two units a cell"),
            float_datum(TerrainData::volume_vertical, 1.0f, "heights as they are"),
            float_datum(TerrainData::volume_offset, 0.5f, "half a cell"),
            float_datum(TerrainData::speed_limit, 30.0f, "at most 30 frames a unit"),
            float_datum(TerrainData::phase_step, 0.25f, "animations a quarter frame apart"),
            float_datum(TerrainData::default_speed, 8.0f, "8 frames a unit"),
        };
        translated::testing::plant(rdram, data);
        write_float(TerrainMap::at(TerrainMap::vertical_scale), 1.0f);
    }

    // A W x H map, cell c naming descriptor c with heights lowest..highest.
    void plant_map(std::uint32_t W, std::uint32_t H, std::int8_t lowest = 0, std::int8_t highest = 0) {
        write_u32(TerrainMap::at(TerrainMap::tile_types), Plan::tile_types);
        write_u32(TerrainMap::at(TerrainMap::descriptors), Plan::descriptors);
        write_u32(TerrainMap::at(TerrainMap::chain_heads), Plan::heads);
        write_u16(TerrainMap::at(TerrainMap::width), W);
        write_u16(TerrainMap::at(TerrainMap::height), H);
        for (std::uint32_t c = 0; c < W * H; ++c) {
            write_u16(Plan::tile_types + 2 * c, c);
            write_u16(Plan::heads + 2 * c, GridLinkNode::none);
            const std::uint32_t d = Plan::descriptors + TerrainTileDescriptor::size * c;
            write_u8(d + TerrainTileDescriptor::lowest, static_cast<std::uint8_t>(lowest));
            write_u8(d + TerrainTileDescriptor::highest, static_cast<std::uint8_t>(highest));
        }
    }

    // A link table of n nodes, all on the free list.
    void plant_nodes(std::uint32_t n) {
        write_u32(GridLinkTable::nodes, Plan::nodes);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t node = Plan::nodes + GridLinkNode::size * i;
            write_u16(node + GridLinkNode::previous, i == 0 ? GridLinkNode::none : i - 1);
            write_u16(node + GridLinkNode::next, i + 1 == n ? GridLinkNode::none : i + 1);
            write_u16(node + GridLinkNode::kind, 0);
        }
        write_u16(GridLinkTable::free_head, n == 0 ? GridLinkNode::none : 0);
    }

    void plant_volume(std::uint32_t V, float x, float y, float z, float r, bool whole = false) {
        write_u8(V + TerrainVolumeRecord::type, TerrainVolumeRecord::type_volume);
        write_u8(V + TerrainVolumeRecord::whole_square, whole ? 1 : 0);
        write_float(V + TerrainVolumeRecord::x, x);
        write_float(V + TerrainVolumeRecord::y, y);
        write_float(V + TerrainVolumeRecord::z, z);
        write_float(V + TerrainVolumeRecord::radius, r);
    }

    std::uint32_t volume_cells(std::uint32_t V, std::uint32_t mode) {
        set_args({V, mode});
        call(func_800425B8);
        return v0();
    }

    void TearDown() override {
        RdramTest::TearDown();
        binder_.reset();
    }

    // The current mission (0) has the feature that switches the animated
    // textures off.
    void switch_animations_off() {
        write_u32(MissionDescriptor::at(0) + MissionDescriptor::features, 1u << TerrainData::animations_off_feature);
    }

private:
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

}  // namespace terrain_test
