#pragma once
// The radar's bench, over the view model's: a map grid of 40 x 24 cells
// over seven tiles whose four texel bytes differ (-128, 127 and values
// between, some cells carrying the high mark bits), the view model's part
// of nine points for the fitted fan, the player in state record 0 with an
// ordinary viewer, the overlay's constants of the radar planted distinct,
// an empty blip table and no markers; and the picture the column fills
// must draw around a centre, from the grid alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/ground_grid.h"
#include "mission_hud/tests/radar_values.h"
#include "mission_hud/tests/view_model_fixture.h"
#include "records/effect_tasks.h"
#include "records/level.h"
#include "records/mission_level.h"
#include "records/mission_music.h"
#include "records/textures.h"

namespace radar_test {

using namespace translated::records;
using R = RadarRecord;
using K = RadarConstants;
using T = RadarTriangle;
using V = RadarVertex;
using S = ObjectStateRecord;

class RadarTest : public view_model_test::ViewModelTest {
public:
    static constexpr std::uint32_t viewer = scratch_start + 0x8000;
    static constexpr std::uint32_t part_points = scratch_start + 0x8100;
    static constexpr std::uint32_t part_primitives = scratch_start + 0x8200;
    static constexpr std::uint32_t words = scratch_start + 0x8400;  // the node and matrix words
    static constexpr std::uint32_t markers = scratch_start + 0x9000;  // 0x80 per marker
    static constexpr std::uint32_t objects = scratch_start + 0xA000;  // 0x10 per object block
    static constexpr std::uint32_t part_slot = 0;
    static constexpr std::uint32_t player = S::at(0) + S::position;

protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        if (HasFatalFailure()) return;
        plant_radar_constants();
        plant_grid();
        write_u32(AimPointData::current_viewer, viewer);
        write_u16(viewer + CameraRecord::mode, 0);
        write_u32(mission_flags, 0);
        write_u32(mission_number, 1);
        write_u16(texture_slot_count, 0);
        write_float(MissionFrame::hud_opacity, RadarValues::hud_opacity);
        write_float(MusicConstants::zone_distance_copy, RadarValues::proximity);
        write_u8(RadarBlipTable::at(0), RadarBlipTable::end);
        write_u16(ListedRecords::count, 0);
        place_player(0.0f, 0.0f);
        heading(0.0f, 1.0f);
        write_u16(S::at(0) + S::camera_flags, 0);
    }

    void plant_radar_constants() { plant_radar_values(rdram); }

    void plant_grid() { translated::testing::plant_ground_grid(rdram, radar_grid()); }

    void place_player(float x, float z) {
        write_float(player + vec3::x, x);
        write_float(player + vec3::y, 5.0f);
        write_float(player + vec3::z, z);
    }
    void heading(float hx, float hz) {
        write_float(S::at(0) + S::forward + vec3::x, hx);
        write_float(S::at(0) + S::forward + vec3::y, 0.0f);
        write_float(S::at(0) + S::forward + vec3::z, hz);
    }

    // The view model's part "scope" with nine points and `primitives`
    // polygons of 12 bytes.
    void add_scope(const std::array<std::array<std::int16_t, 3>, 9>& points, std::uint32_t primitives = 3) {
        add_part(part_slot, "scope");
        write_u32(mesh(part_slot) + ModelMesh::vertices, part_points);
        for (std::uint32_t i = 0; i < 9; ++i)
            for (std::uint32_t c = 0; c < 3; ++c) write_u16(part_points + 8 * i + 2 * c, std::uint16_t(points[i][c]));
        write_u32(group(part_slot) + PrimitiveGroup::first, part_primitives);
        write_u32(group(part_slot) + PrimitiveGroup::count, primitives);
        for (std::uint32_t k = 0; k < primitives + 1; ++k) {
            write_u32(part_primitives + 12 * k + MeshPrimitive::flags, 0x6);
            write_u32(part_primitives + 12 * k + MeshPrimitive::layout, MeshPrimitive::layout_word(3, 0, 0, 0, 0));
        }
    }

    std::uint32_t create_radar() {
        set_args({words, words + 4});
        call_game(ovl0_func_800B5D80);
        const std::uint32_t r = std::uint32_t(v0());
        keep_heap_use();
        return r;
    }
    void update(std::uint32_t record) {
        set_args({record});
        call_game(ovl0_func_800B7840);
    }
    Picture picture(std::uint32_t record) const {
        Picture p{};
        for (std::uint32_t i = 0; i < p.size(); ++i) p[i] = read_u8(record + i);
        return p;
    }
    void centre(std::uint32_t record, std::int32_t cx, std::int32_t cy) {
        write_u16(record + R::centre_column, std::uint16_t(cx));
        write_u16(record + R::centre_row, std::uint16_t(cy));
    }
    // 32 column fills around (cx, cy), as the recentring draws them.
    void rebuild(std::uint32_t record, std::int32_t cx, std::int32_t cy) {
        centre(record, cx, cy);
        for (std::int32_t c = cx - 16; c < cx + 16; ++c) {
            set_args({record, std::uint32_t(c)});
            call_game(ovl0_func_800B5A60);
        }
    }
    float player_to_cell(float cell) const { return cell / RadarValues::cells_per_unit; }
};

}  // namespace radar_test
