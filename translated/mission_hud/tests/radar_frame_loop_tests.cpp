// The radar in the mission's own frames: a test task in list 11 stands for
// the HUD controller's radar part, creating the radar on its message 1
// and running its frame on each update; the player crosses the grid for
// 100 frames at most a cell a frame, a blip list stands still, and the
// level's kind-58 marker comes from the landed zone registration and the
// marker list's routines. Each
// frame's uploaded picture must be a fresh rebuild at the player's cell
// with the blips on it, the counts must follow the list, and the marker
// must become the target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_level.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_hud/mission_hud.h"
#include "mission_hud/tests/radar_values.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_hud.h"
#include "records/mission_level.h"
#include "records/mission_music.h"
#include "records/textures.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using namespace radar_test;
using X = RadarValues;
using S = ObjectStateRecord;

constexpr std::uint32_t hud_vram = 0x807A0100u;
constexpr std::uint32_t frames = 100;
constexpr std::uint32_t blip_list = 20;

// What the stand-in controller saw after each radar frame.
struct Seen {
    Picture picture;
    std::int32_t cx, cz;           // the player's cell
    std::int32_t column, row;      // the radar's centre
    float px, pz;
    std::uint32_t count, target, upload_header;
};

struct Controller {
    std::uint32_t radar = 0, frame = 0;
    std::vector<Seen> seen;
};
Controller* controller = nullptr;

// The player's place in frame n: still for the frames the centre needs to
// reach it from the creation's (0, 0), then a path of at most a cell a frame.
std::pair<float, float> path(std::uint32_t n) {
    const float t = n < 20 ? 0.0f : float(n - 20);
    return {(16.5f + 7.0f * std::sin(0.11f * t)) / X::cells_per_unit, (0.5f + 7.0f * std::sin(0.08f * t)) / X::cells_per_unit};
}

// The HUD controller's radar part: message 1 creates it, the update runs
// its frame with the player moved first; message 2 frees it.
void hud_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    namespace support = translated::support;
    const support::Frame f(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]);
    Controller& c = *controller;
    if (message == 1) {
        const mips::gpr words = f.slot(0x10);
        c.radar = mips::lo32(support::call(rdram, ctx, ovl0_func_800B5D80, {words, words + 4}));
    } else if (message == 2 && c.radar != 0) {
        support::call(rdram, ctx, func_8000227C, {mips::addr(c.radar)});
        c.radar = 0;
    } else if (message == MissionFrame::update_message && c.radar != 0) {
        const auto [x, z] = path(c.frame++);
        support::store_float(rdram, mips::addr(S::at(0) + S::position), x);
        support::store_float(rdram, mips::addr(S::at(0) + S::position + 8), z);
        support::call(rdram, ctx, ovl0_func_800B7840, {mips::addr(c.radar)});
        Seen s{};
        const mips::gpr r = mips::addr(c.radar);
        const mips::gpr header = r + R::source;
        const mips::gpr at = mips::lw(rdram, header + TextureSourceHeader::level_data);
        for (std::uint32_t i = 0; i < R::picture_size; ++i) s.picture[i] = std::uint8_t(mips::lbu(rdram, at + i));
        s.px = x;
        s.pz = z;
        s.cx = std::int32_t(x * X::cells_per_unit);
        s.cz = std::int32_t(z * X::cells_per_unit);
        s.column = std::int16_t(mips::lhu(rdram, r + R::centre_column));
        s.row = std::int16_t(mips::lhu(rdram, r + R::centre_row));
        s.count = std::uint32_t(mips::lhu(rdram, mips::addr(RadarCounts::at(0))));
        s.target = std::uint32_t(mips::lhu(rdram, r + R::target));
        s.upload_header = mips::lo32(at);
        c.seen.push_back(s);
    }
    ctx->r[mips::v0] = 1;
}

class RadarInFrames : public MissionWorld {
protected:
    static constexpr std::uint32_t view_block = 0x80598000u, instance = 0x80598100u, model = 0x80598200u;
    static constexpr std::uint32_t names = 0x80598300u, viewer = 0x80598400u, objects = 0x80599000u;

    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        controller = &state;
        translated::testing::bind_test_routine(hud_vram, hud_stand_in);
        plain_frames();
        plant_radar_values(rdram);
        translated::testing::plant_ground_grid(rdram, radar_grid());
        // The view model is there, without the radar's part.
        write_u32(ViewModelData::current_block, view_block);
        write_u32(view_block + ViewModelBlock::instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u32(model + ModelRecord::mesh_names, names);
        write_u32(names, 0);
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, 0);
        write_u16(texture_slot_count, 0);
        write_float(MissionFrame::hud_opacity, 1.0f);
        write_float(MusicConstants::zone_distance_copy, X::proximity);
        write_float(S::at(0) + S::forward, 0.0f);
        write_float(S::at(0) + S::forward + 8, 1.0f);
        plant_blips();
        plant_marker_level();
    }
    void TearDown() override {
        controller = nullptr;
        if (level_block != 0) call_v0(func_8000227C, {level_block});
        MissionWorld::TearDown();
    }

    // Still objects on both sides of the path, some of them always within
    // the proximity radius of some frame's player.
    void plant_blips() {
        const std::uint32_t head = group(blip_list);
        for (std::uint32_t i = 0; i < 12; ++i) {
            const float x = (10.0f + 2.5f * float(i)) / X::cells_per_unit, z = (float(i % 5) * 3.0f - 5.0f) / X::cells_per_unit;
            const std::uint32_t block = objects + 16 * i;
            write_float(block, x);
            write_float(block + 4, 0.0f);
            write_float(block + 8, z);
            places.push_back({x, z});
            const std::uint32_t h = create(10);
            write_u32(record_of(h) + GameTaskRecord::object, block);
            call_v0(func_80035A54, {head, record_of(h)});
        }
        write_u8(RadarBlipTable::at(0) + RadarBlipTable::list, blip_list);
        write_u8(RadarBlipTable::at(0) + RadarBlipTable::colour, 5);
        write_u8(RadarBlipTable::at(1), RadarBlipTable::end);
    }

    // A level whose kind-58 record names the entry "beacon" far ahead.
    void plant_marker_level() {
        using namespace translated::testing;
        PlannedRecord beacon = named_object("beacon");
        beacon.floats[LevelObjectRecord::x] = 60.0f;
        beacon.floats[LevelObjectRecord::y] = 0.0f;
        beacon.floats[LevelObjectRecord::z] = 150.0f;
        const LevelPlan plan{{beacon}, {listed_record("beacon")}};
        level_block = call_v0(func_800020C0, {mission_level_size(plan), 0});
        ASSERT_NE(level_block, 0u);
        const PlantedLevel level = write_mission_level(rdram, level_block, plan);
        beacon_entry = level.named.at("beacon");
        listed_at = level.placed.at(0);
        set_args({read_u32(level.file + LevelFile::placed_records), read_u32(level.file + LevelFile::placed_count)});
        call(ovl0_func_8009BB50);
    }

    Controller state;
    std::vector<std::pair<float, float>> places;
    std::uint32_t level_block = 0, beacon_entry = 0, listed_at = 0;
};

TEST_F(RadarInFrames, TheRadarFollowsThePlayerThroughTheFrames) {
    ASSERT_EQ(read_u16(ListedRecords::count), 1u) << "the zone registration lists the kind-58 record";
    ASSERT_EQ(read_u32(ListedRecords::records), listed_at);
    EXPECT_EQ(read_u32(listed_at + ListedMarker::entry), beacon_entry);
    const std::uint32_t hud = call_v0(func_800373BC, {hud_vram, 0, 0, 3});
    call_v0(func_80035A54, {group(11), record_of(hud)});
    ASSERT_NE(state.radar, 0u);
    const std::vector<translated::testing::RecordedCall> uploads = run(frames, {"func_8001CC38"});
    ASSERT_EQ(state.seen.size(), frames);
    ASSERT_EQ(uploads.size(), frames);
    for (std::uint32_t n = 0; n < frames; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const Seen& s = state.seen[n];
        EXPECT_EQ(uploads[n].a[1], state.radar + R::description);
        EXPECT_EQ(uploads[n].a[2], state.radar + R::source);
        EXPECT_EQ(s.upload_header, state.radar);
        if (n >= 20) {
            EXPECT_EQ(s.column, s.cx);
            EXPECT_EQ(s.row, s.cz);
        }
        Picture want = expected_picture(s.cx, s.cz);
        std::uint32_t near = 0;
        for (const auto& [x, z] : places) {
            paint_blip(want, x, z, 5, s.px, s.pz);
            const float dx = x - s.px, dz = z - s.pz;
            near += dx * dx + dz * dz < X::proximity * X::proximity ? 1 : 0;
        }
        ASSERT_EQ(s.picture, want);
        EXPECT_EQ(s.count, near);
        EXPECT_EQ(s.target, 0u) << "the listed marker";
    }
    std::uint32_t counts_seen = 0;
    for (const Seen& s : state.seen) counts_seen |= 1u << std::min(s.count, 31u);
    EXPECT_GT(__builtin_popcount(counts_seen), 2) << "the counts change along the path";
    EXPECT_GT(read_float(state.radar + R::arc_intensity), 0.0f);
    end(hud);
}

// The real controller in list 11, made and restarted as the mission's
// start-up does: each frame's update and draw run the radar, the gauge and
// the menu's logic, and the sprites reach the frame's sprite list.
TEST_F(RadarInFrames, TheRealControllerDrivesTheRadarAndTheMenuThroughTheFrames) {
    constexpr std::uint32_t names_at = 0x8059A000u;
    write_cstring(names_at, "hud/g");
    for (std::uint32_t t = 0; t < 8; ++t) write_u32(HudTables::gauge_names + 4 * t, names_at);
    for (std::uint32_t l = 0; l < 4; ++l) write_u32(HudTables::label_names + 4 * l, names_at);
    write_u32(game_mission_file, 0xFFFFFFFFu);
    write_float(HudConstants::opacity_most, 1.0f);
    write_float(HudConstants::tick_scale, 60.0f);
    write_float(S::at(0) + S::energy, 5.0f);
    write_float(S::at(0) + S::energy_maximum, 10.0f);
    call_v0(ovl0_func_800B57FC, {});
    const std::uint32_t hud = read_u16(HudGlobals::task_handle);
    ASSERT_NE(hud, no_task);
    const std::uint32_t block = read_u32(record_of(hud) + GameTaskRecord::data);
    const std::uint32_t radar = read_u32(block + HudBlock::radar);
    ASSERT_NE(radar, 0u);
    EXPECT_EQ(read_u32(RadarRecord::pointer), radar);
    call_v0(ovl0_func_800B5878, {});
    std::uint32_t uploads = 0;
    for (const auto& c : run(frames, {"func_8001CC38"}))
        if (c.a[1] == radar + R::description) ++uploads;
    EXPECT_EQ(uploads, frames) << "the radar's frame in every draw";
    EXPECT_EQ(read_float(MissionFrame::hud_opacity), 1.0f) << "faded in";
    EXPECT_EQ(std::int16_t(read_u16(radar + R::target)), 0) << "the listed marker became the target";
    EXPECT_EQ(read_u8(block + HudBlock::menu_state), HudBlock::menu_closed);
    EXPECT_NE(read_u16(block + HudBlock::popup_counter), 0u) << "the pop-up's counter ran";
    end(hud);
}

}  // namespace
