// The radar's frame: the scroll toward the player's cell one row and one
// column a frame, the mode and its opacity, the heading of a forward
// vector with no horizontal part, the blips painted and restored with their
// counts and the queue's cap, the target marker's table of conditions,
// named entries and hysteresis, and the rim arc below the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "heap/heap.h"
#include "math/math.h"
#include "mission_hud/tests/radar_fixture.h"
#include "records/game_tasks.h"
#include "records/level_objects.h"
#include "records/mission_player_weapons.h"
#include "tasks/tasks.h"

namespace {

using namespace radar_test;
using X = RadarValues;
using M = ListedMarker;

// Keeps one radar alive for the length of a test and reads its fields back. A test may replace
// record midway if it releases the old one first, because TearDown releases only the one held at
// the end.
class RadarFrame : public RadarTest {
protected:
    void SetUp() override {
        RadarTest::SetUp();
        // A fatal failure in the base's SetUp does not stop this function by itself; leaving here
        // keeps record at 0, so TearDown makes no release call.
        if (HasFatalFailure()) return;
        record = create_radar();
        ASSERT_NE(record, 0u);
    }
    void TearDown() override {
        if (record != 0) call_v0(func_8000227C, {record});
        keep_heap_use();
        RadarTest::TearDown();
    }
    std::pair<std::int32_t, std::int32_t> centre_now() const {
        // The centre is stored in halfwords and may be negative: row -2 is held as 0xFFFE and
        // would read as 65534 without the signed cast.
        return {std::int16_t(read_u16(record + R::centre_column)), std::int16_t(read_u16(record + R::centre_row))};
    }
    // The player in the middle of cell (cx, cz).
    void player_in_cell(std::int32_t cx, std::int32_t cz) {
        // The half cell is added away from zero because cells are found by truncation: cell 5
        // becomes 5.5 and cell -2 becomes -2.5, which cuts back to -2. Adding 0.5 to -2 would give
        // -1.5 and land in cell -1.
        place_player(player_to_cell(float(cx) + (cx < 0 ? -0.5f : 0.5f)), player_to_cell(float(cz) + (cz < 0 ? -0.5f : 0.5f)));
    }
    std::uint32_t disc_u(std::uint32_t i, std::uint32_t k) const { return read_u16(record + R::disc + T::size * i + T::u(k)); }
    std::uint32_t disc_v(std::uint32_t i, std::uint32_t k) const { return read_u16(record + R::disc + T::size * i + T::v(k)); }
    std::uint32_t disc_alpha() const { return read_u8(record + R::disc + T::colour + 3); }
    // Takes all 8 triangles with 3 corners each, u before v, which makes 48 values, so two frames
    // can be compared in one step.
    std::vector<std::uint16_t> disc_coordinates() const {
        std::vector<std::uint16_t> out;
        for (std::uint32_t i = 0; i < 8; ++i)
            for (std::uint32_t k = 0; k < 3; ++k) out.insert(out.end(), {std::uint16_t(disc_u(i, k)), std::uint16_t(disc_v(i, k))});
        return out;
    }

    std::uint32_t record = 0;
};

TEST_F(RadarFrame, TheScrollFollowsOneRowAndOneColumnAFrame) {
    rebuild(record, 5, 2);
    struct Leg {
        std::int32_t cx, cz;
    } const legs[] = {{9, 6}, {1, -2}, {23, 7}, {3, 7}};
    for (const Leg& leg : legs) {
        player_in_cell(leg.cx, leg.cz);
        // The longest leg is 22 columns, from 1 to 23, so thirty frames leave at least eight in
        // which the centre has arrived and must stay still.
        for (int frame = 0; frame < 30; ++frame) {
            const auto [x0, z0] = centre_now();
            update(record);
            const auto [x1, z1] = centre_now();
            SCOPED_TRACE("to " + std::to_string(x1) + ", " + std::to_string(z1));
            // The two comparisons give the sign of the distance: from 5 toward 9 it is 1 - 0 = +1,
            // from 9 toward 1 it is 0 - 1 = -1, and on arrival 0. Rows and columns move
            // independently, so a frame can step diagonally.
            EXPECT_EQ(x1, x0 + (leg.cx > x0) - (leg.cx < x0));
            EXPECT_EQ(z1, z0 + (leg.cz > z0) - (leg.cz < z0));
            // An ASSERT, so the trace names the first frame whose picture went wrong instead of
            // repeating the failure for the frames after it.
            ASSERT_EQ(picture(record), expected_picture(x1, z1));
        }
        EXPECT_EQ(centre_now(), std::make_pair(leg.cx, leg.cz));
    }
}

TEST_F(RadarFrame, TheModeChoosesTheFanTheMatrixAndTheOpacity) {
    // The ordinary view: the octagon, the placement and the HUD's opacity.
    update(record);
    EXPECT_EQ(read_u32(record + R::vertices_in_use), record + R::ordinary_fan);
    EXPECT_EQ(matrix(record + R::matrix), matrix(record + R::placement));
    EXPECT_EQ(disc_alpha(), std::uint32_t(X::disc_alpha * X::hud_opacity));

    // A radar with the view model's fan, seen from the cockpit.
    call_v0(func_8000227C, {record});
    // The scope goes in before create_radar is called again, since the radar released above was
    // made without it.
    add_scope({{{{40, 5, 3}}, {{-30, 20, 1}}, {{5, -35, 2}}, {{20, 20, 4}}, {{1, 2, 7}}, {{-25, -25, 5}}, {{-40, 0, 6}}, {{39, 38, 8}}, {{0, 40, 9}}}});
    record = create_radar();
    ASSERT_NE(record, 0u);
    // Twelve different numbers, so a swapped or missing element cannot pass for a correct copy.
    set_matrix(instance + ModelInstance::matrix, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    write_u16(viewer + CameraRecord::mode, CameraRecord::mode_cockpit);
    const std::uint32_t weapon = WeaponAimRecord::at(0);
    // The fourth row hides the radar through three fields together; the two rows after it change
    // only uses or only mode, and the radar shows again. The last row turns the option off and
    // must fall back to the ordinary fan and placement even though the camera is still in the
    // cockpit.
    struct Case {
        const char* what;
        bool option, hidden;
        float countdown;
        std::uint8_t mode, state, uses;
        bool view_model;
        float opacity;
    } const cases[] = {
        {"shown", true, false, 0.0f, 0, 0, 0, true, X::view_model_opacity},
        {"hidden control", true, true, 0.0f, 0, 0, 0, true, 0.0f},
        {"the countdown runs", true, false, 0.5f, 0, 0, 0, true, 0.0f},
        {"an impact weapon firing, uses left", true, false, 0.0f, WeaponAimRecord::mode_impact, 1, 2, true, 0.0f},
        {"an impact weapon firing, none left", true, false, 0.0f, WeaponAimRecord::mode_impact, 1, 0, true, X::view_model_opacity},
        {"uses left, not firing", true, false, 0.0f, 1, 1, 2, true, X::view_model_opacity},
        {"the option off: the ordinary view", false, false, 0.0f, 0, 0, 0, false, X::hud_opacity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All six inputs are written for each row, so a row does not depend on the one before it.
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, c.option ? ViewModelData::shown_option : 0);
        write_u16(S::at(0) + S::camera_flags, c.hidden ? S::control_hidden : 0);
        write_float(ViewModelData::countdown, c.countdown);
        write_u8(weapon + WeaponAimRecord::mode, c.mode);
        write_u8(weapon + WeaponAimRecord::state, c.state);
        write_u8(weapon + WeaponAimRecord::uses, c.uses);
        update(record);
        EXPECT_EQ(read_u32(record + R::vertices_in_use), record + (c.view_model ? R::view_model_fan : R::ordinary_fan));
        EXPECT_EQ(matrix(record + R::matrix), c.view_model ? matrix(instance + ModelInstance::matrix) : matrix(record + R::placement));
        // The product is cut, not rounded, to the integer stored as alpha.
        EXPECT_EQ(disc_alpha(), std::uint32_t(X::disc_alpha * c.opacity));
    }
}

TEST_F(RadarFrame, AForwardVectorStraightUpFacesAlongZ) {
    place_player(3.3f, -7.9f);
    centre(record, 1, -3);
    heading(0.0f, 1.0f);
    update(record);
    const std::vector<std::uint16_t> along_z = disc_coordinates();
    // x and z are both 0 here, so there is no direction to derive. The frame must come out as for
    // heading (0, 1), coordinate for coordinate; y is written last so that nothing heading stores
    // can replace it.
    heading(0.0f, 0.0f);  // forward (0, 1, 0): no horizontal part
    write_float(S::at(0) + S::forward + vec3::y, 1.0f);
    update(record);
    EXPECT_EQ(disc_coordinates(), along_z);
    write_float(record + R::arc_intensity, 0.0f);
}

// ---- blips -----------------------------------------------------------------

class RadarBlips : public RadarFrame {
protected:
    // A list of tasks whose object blocks stand at the given places.
    void blip_list(std::uint32_t list, const std::vector<std::pair<float, float>>& places) {
        const std::uint32_t head = call_v0(func_800359C8, {0});
        write_u16(ObjectListHeads::at(list), head);
        for (const auto& [x, z] : places) {
            const std::uint32_t h = create(10);
            // Each object has its own 16-byte block. next_object keeps counting across calls, so
            // after a list of four the next list starts at objects + 0x40 and does not overwrite
            // the first.
            const std::uint32_t block = objects + 0x10 * next_object++;
            write_float(block, x);
            write_float(block + 4, 0.0f);
            write_float(block + 8, z);
            write_u32(record_of(h) + GameTaskRecord::object, block);
            call_v0(func_80035A54, {head, record_of(h)});
            // The task's record is kept, not its position block: clearing the object field there
            // later takes the blip away while the task stays linked in its list.
            blocks.push_back(record_of(h));
        }
        keep_heap_use();
    }
    void table(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& entries) {
        std::uint32_t j = 0;
        for (const auto& [list, colour] : entries) {
            write_u8(RadarBlipTable::at(j) + RadarBlipTable::list, list);
            write_u8(RadarBlipTable::at(j) + RadarBlipTable::colour, colour);
            ++j;
        }
        // The end byte goes into the entry after the last one, index 2 for a table of two rows, so
        // that rows beyond it do not count.
        write_u8(RadarBlipTable::at(j), RadarBlipTable::end);
    }
    std::uint32_t next_object = 0;
    std::vector<std::uint32_t> blocks;  // the tasks' records
};

TEST_F(RadarBlips, OverlappingBlipsOfBothFormsComeOffByteExact) {
    rebuild(record, 0, 0);
    place_player(0.5f, 0.5f);
    // The places are chosen to share bytes. Less the player's 0.5 and cut, 10.7 and 11.7 give
    // columns 10 and 11, an even and an odd one in the same byte, and 11.9 from the other list
    // gives column 11 again. Putting back one blip must not bring back another's colour.
    const std::vector<std::pair<float, float>> a = {{10.7f, 5.6f}, {11.7f, 5.6f}, {-3.2f, 5.6f}, {25.5f, 0.5f}};
    const std::vector<std::pair<float, float>> b = {{11.9f, 5.9f}, {12.6f, 6.6f}, {-2.1f, 6.2f}};
    blip_list(20, a);
    blip_list(21, b);
    table({{20, 14}, {21, 5}});
    const Picture before = picture(record);
    update(record);
    Picture want = before;
    // Painted in the table's order, list 20 before list 21, because where blips overlap the later
    // colour stays on top.
    for (const auto& [x, z] : a) paint_blip(want, x, z, 14, 0.5f, 0.5f);
    for (const auto& [x, z] : b) paint_blip(want, x, z, 5, 0.5f, 0.5f);
    EXPECT_EQ(picture(record), want);
    EXPECT_NE(want, before);
    // The queue takes all 4 + 3 blips, while the count of list 20 is one less: painting and
    // counting have different bounds, and the blip at 25.5 passes only the first.
    EXPECT_EQ(read_u16(record + R::restore_count), 7u);
    EXPECT_EQ(read_u16(RadarCounts::at(0)), 3u);  // the one at 25 is past the radius
    EXPECT_EQ(read_u16(RadarCounts::at(1)), 3u);
    // The next frame with no objects takes every blip off.
    for (std::uint32_t task : blocks) write_u32(task + GameTaskRecord::object, 0);
    update(record);
    EXPECT_EQ(picture(record), before);
    EXPECT_EQ(read_u16(record + R::restore_count), 0u);
    EXPECT_EQ(read_u16(RadarCounts::at(0)), 0u);
}

TEST_F(RadarBlips, AnEmptyTableDrawsNothing) {
    rebuild(record, 0, 0);
    // table is not called here, so the test relies on the fixture leaving the blip table empty.
    // The filled list shows that objects alone are not enough to be drawn.
    blip_list(20, {{1.0f, 1.0f}});
    // A planted 9 tells a count left alone from one written as 0.
    write_u16(RadarCounts::at(0), 9);
    const Picture before = picture(record);
    update(record);
    EXPECT_EQ(picture(record), before);
    EXPECT_EQ(read_u16(record + R::restore_count), 0u);
    EXPECT_EQ(read_u16(RadarCounts::at(0)), 9u);
}

TEST_F(RadarBlips, TheSixtyFourthEntryStopsItsListUncounted) {
    rebuild(record, 0, 0);
    place_player(0.5f, 0.5f);
    std::vector<std::pair<float, float>> many;
    // Ten to a row in seven rows, x from 0.75 to 9.75 and z from 0.75 to 6.75, well inside the
    // window, so only the queue's length can stop them.
    for (int i = 0; i < 70; ++i) many.push_back({float(i % 10) + 0.75f, float(i / 10) + 0.75f});
    blip_list(20, many);
    blip_list(21, {{2.0f, 2.0f}});
    table({{20, 3}, {21, 7}});
    write_u16(RadarCounts::at(1), 77);
    const Picture before = picture(record);
    update(record);
    // Of the 70 blips 64 are queued, but the list is left before the last of these is counted,
    // hence 63 below. The second list then finds the queue full and its planted 77 is not touched.
    EXPECT_EQ(read_u16(record + R::restore_count), 64u);
    // Tasks run in priority order, then the order they were listed in.
    EXPECT_EQ(read_u16(RadarCounts::at(0)), 63u);
    EXPECT_EQ(read_u16(RadarCounts::at(1)), 77u) << "a list the full queue skips keeps last frame's count";
    // A second full frame tests the order of work: if it painted before taking off the first
    // frame's blips, it would save coloured bytes as background and the final picture would differ
    // from before.
    update(record);
    EXPECT_EQ(read_u16(record + R::restore_count), 64u);
    for (std::uint32_t task : blocks) write_u32(task + GameTaskRecord::object, 0);
    update(record);
    EXPECT_EQ(picture(record), before);
}

TEST_F(RadarBlips, TheWindowBoundsAreStrict) {
    rebuild(record, 0, 0);
    place_player(0.5f, 0.5f);
    // X = trunc(x - 0.5) against -29 < X < 30, Z likewise.
    blip_list(20, {{-28.6f, 1.0f}, {-27.6f, 1.0f}, {29.6f, 1.0f}, {30.6f, 1.0f}, {1.0f, -28.6f}, {1.0f, -27.6f}, {1.0f, 29.6f},
                   {1.0f, 30.6f}});
    table({{20, 9}});
    // Widens the counting radius beyond every place listed, so the count and the queue agree and
    // only the window decides.
    write_float(MusicConstants::zone_distance_copy, 1000.0f);
    update(record);
    // Half of the eight pass: -28.6 gives -29.1, cut to -29, and is refused; -27.6 gives -28 and
    // is kept; 29.6 gives 29 and is kept; 30.6 gives 30 and is refused. The same holds along z.
    EXPECT_EQ(read_u16(record + R::restore_count), 4u);
    EXPECT_EQ(read_u16(RadarCounts::at(0)), 4u);
    std::vector<std::uint32_t> offsets;
    // Queue entries are 6 bytes apart and begin with the byte offset into the picture.
    for (std::uint32_t i = 0; i < 4; ++i) offsets.push_back(read_u16(record + R::restore_queue + 6 * i));
    // A picture of 64 rows of 32 bytes, two columns to a byte, with both directions wrapping.
    // Column -28 gives -14 & 31 = 18, and row -28 gives 36 << 5 = 1152.
    const auto o = [](std::int32_t x, std::int32_t z) { return (std::uint32_t(z) & 63) << 5 | (std::uint32_t(x >> 1) & 31); };
    // Both lists are sorted because the order of the queue is not under test here.
    std::sort(offsets.begin(), offsets.end());
    std::vector<std::uint32_t> want = {o(-28, 0), o(29, 0), o(0, -28), o(0, 29)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(offsets, want);
}

// ---- the target --------------------------------------------------------------

class RadarTarget : public RadarFrame {
protected:
    std::uint32_t marker(std::uint32_t i) const { return markers + 0x80 * i; }
    void plant_markers(const std::vector<std::pair<float, float>>& places) {
        for (std::uint32_t i = 0; i < places.size(); ++i) {
            const std::uint32_t m = marker(i);
            write_u16(m + M::kind, LevelObjectRecord::kind_listed);
            write_float(m + M::x, places[i].first);
            write_float(m + M::y, 0.0f);
            write_float(m + M::z, places[i].second);
            // A zero field means no condition and no named entry, so this also removes what an
            // earlier row of a table left in the same marker.
            for (std::uint32_t f : {M::entry, M::byte_set, M::word_least, M::least_value, M::byte_clear, M::word_below, M::below_value})
                write_u32(m + f, 0);
            write_u32(ListedRecords::records + 4 * i, m);
        }
        write_u16(ListedRecords::count, std::uint16_t(places.size()));
    }
    // Runs the choice of target, whose results are read from the record: the target's index, its
    // time, and the arc's angle, half width and intensity. The opacity scales only the intensity
    // among these.
    void choose(float opacity = 0.5f) {
        set_args({record, player, player + 12});
        set_float_arg(3, opacity);
        call_game(ovl0_func_800B6E30);
    }
    // Stored as a halfword, where 0xFFFF reads as -1 and stands for no target.
    std::int32_t target() const { return std::int16_t(read_u16(record + R::target)); }
    // The expected angle comes from the game's own routine, so its approximations cancel out and
    // the comparison can be exact.
    float game_angle(float a, float b) {
        mips::set_fpr_s(&ctx, 12, a);
        mips::set_fpr_s(&ctx, 14, b);
        set_args({});
        call_game(func_80016E8C);
        return f0();
    }
};

TEST_F(RadarTarget, TheTableOfMarkers) {
    place_player(0.0f, 0.0f);
    using V = MissionVariables;
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> places;
        std::uint32_t field, number;  // one condition on marker 0
        std::int32_t bound;
        std::int32_t before, expected;
        float time_after;  // the target time after the choice
    };
    for (std::uint32_t v = 1; v <= 8; ++v) write_u8(V::byte_at(v), 0);
    // The values put each word condition at its edge: 5 satisfies a least value of 5 but not 6,
    // and 9 is below 10 but not below 9. Byte 3 is the set one and byte 2 the clear one.
    write_u8(V::byte_at(3), 1);
    write_u32(V::word_at(4), 5);
    write_u32(V::word_at(6), 9);
    // The last rows cover a target already held at distance 100. A rival at 95 does not replace
    // it, one at 85 does, so the factor lies between the two. A held target whose condition fails
    // is dropped even for a farther marker, and index 5 with one marker listed counts as no
    // target.
    const Case cases[] = {
        {"no marker", {}, 0, 0, 0, -1, -1, 0.0f},
        {"the byte must be set: it is", {{50, 0}}, M::byte_set, 3, 0, -1, 0, 0.0f},
        {"the byte must be set: it is not", {{50, 0}}, M::byte_set, 2, 0, -1, -1, 0.0f},
        {"the word must reach 5: it does", {{50, 0}}, M::word_least, 4, 5, -1, 0, 0.0f},
        {"the word must reach 6: it does not", {{50, 0}}, M::word_least, 4, 6, -1, -1, 0.0f},
        {"the byte must be clear: it is", {{50, 0}}, M::byte_clear, 2, 0, -1, 0, 0.0f},
        {"the byte must be clear: it is not", {{50, 0}}, M::byte_clear, 3, 0, -1, -1, 0.0f},
        {"the word must stay below 10: it does", {{50, 0}}, M::word_below, 6, 10, -1, 0, 0.0f},
        {"the word must stay below 9: it does not", {{50, 0}}, M::word_below, 6, 9, -1, -1, 0.0f},
        {"the nearest of three", {{50, 0}, {0, -30}, {40, 40}}, 0, 0, 0, -1, 1, 0.0f},
        {"a nearer one inside the factor keeps the target", {{100, 0}, {0, 95}}, 0, 0, 0, 0, 0, 1.5f},
        {"a nearer one past the factor takes over", {{100, 0}, {0, 85}}, 0, 0, 0, 0, 1, 0.0f},
        {"an inactive target is cleared for the nearest", {{100, 0}, {0, 120}}, M::byte_set, 2, 0, 0, 1, 0.0f},
        {"a target past the markers there are", {{100, 0}}, 0, 0, 0, 5, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plant_markers(c.places);
        if (c.field != 0) {
            write_u32(marker(0) + c.field, c.number);
            if (c.field == M::word_least) write_u32(marker(0) + M::least_value, std::uint32_t(c.bound));
            if (c.field == M::word_below) write_u32(marker(0) + M::below_value, std::uint32_t(c.bound));
        }
        write_u16(record + R::target, std::uint16_t(c.before));
        // A nonzero start tells the two outcomes apart: a kept target keeps its 1.5, a new choice
        // or none sets the time back to 0.
        write_float(record + R::target_time, 1.5f);
        choose();
        EXPECT_EQ(target(), c.expected);
        EXPECT_EQ(read_float(record + R::target_time), c.time_after);
        if (c.expected < 0) {
            EXPECT_EQ(read_float(record + R::arc_intensity), 0.0f);
        }
    }
}

TEST_F(RadarTarget, TheArcPointsAtTheTargetWithItsDistance) {
    place_player(10.0f, -20.0f);
    // The offsets 60 and 80 make a distance of exactly 100, so the expected values need no square
    // root.
    plant_markers({{10.0f + 60.0f, -20.0f + 80.0f}});
    // No earlier target, so the factor that favours a held one plays no part.
    write_u16(record + R::target, 0xFFFF);
    choose(0.5f);
    ASSERT_EQ(target(), 0);
    const float d = 100.0f, t = (d - X::near_limit) / X::distance_span;
    // The intensity may differ by a few units in the last place, while the half width and the
    // angle below must match exactly.
    EXPECT_FLOAT_EQ(read_float(record + R::arc_intensity), t * 0.5f);
    EXPECT_EQ(read_float(record + R::arc_half_width), X::width_least + X::width_scale * (X::width_base - t));
    EXPECT_EQ(read_float(record + R::arc_angle), game_angle(60.0f, 80.0f) * X::angle_scale);
    // Beyond the far limit the distance stops there.
    plant_markers({{10.0f + 600.0f, -20.0f}});
    choose(1.0f);
    EXPECT_FLOAT_EQ(read_float(record + R::arc_intensity), (X::far_limit - X::near_limit) / X::distance_span);
    // Closer than the near limit: no arc, the disc alone.
    plant_markers({{15.0f, -20.0f}});
    choose(1.0f);
    EXPECT_EQ(read_float(record + R::arc_intensity), 0.0f);
    // The draw goes by the intensity that choose has just left in the record; at 0 the draw starts
    // at the disc itself and has no triangles below it.
    set_args({record, player, std::bit_cast<std::uint32_t>(0.0f), std::bit_cast<std::uint32_t>(1.0f)});
    call_game(ovl0_func_800B71C8);
    EXPECT_EQ(read_u32(record + R::first_drawn), record + R::disc);
    EXPECT_EQ(read_u32(record + R::drawn_count), 8u);
}

TEST_F(RadarTarget, ANamedMarkerFollowsItsEntrysObjectOrTheEntry) {
    // The entry stands where marker 16 would be, 0x800 / 0x80, clear of the single marker planted
    // here.
    const std::uint32_t entry = markers + 0x800, object = objects;
    write_float(entry + LevelObjectRecord::x, 7.0f);
    write_float(entry + LevelObjectRecord::y, 8.0f);
    write_float(entry + LevelObjectRecord::z, 9.0f);
    const std::uint32_t h = create(10);
    write_float(object, 70.0f);
    write_float(object + 4, 80.0f);
    write_float(object + 8, 90.0f);
    struct Case {
        const char* what;
        std::uint32_t handle, object;
        float x, y, z;
    } const cases[] = {
        {"the task's object", h, object, 70, 80, 90},
        {"a task without object: the entry", h, 0, 7, 8, 9},
        {"no task: the entry", 0xFFFF, 0, 7, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Planted anew for each row at 500, a value no row expects, so a marker whose place was
        // not refreshed fails. It also zeroes the entry field, so it has to come before the entry
        // is written.
        plant_markers({{500.0f, 500.0f}});
        write_u32(marker(0) + M::entry, entry);
        write_u16(entry + LevelRecord::task, std::uint16_t(c.handle));
        write_u32(record_of(h) + GameTaskRecord::object, c.object);
        choose();
        EXPECT_EQ(read_float(marker(0) + M::x), c.x);
        EXPECT_EQ(read_float(marker(0) + M::y), c.y);
        EXPECT_EQ(read_float(marker(0) + M::z), c.z);
    }
    keep_heap_use();
}

// ---- the arc -------------------------------------------------------------------

class RadarArc : public RadarTarget {
protected:
    // Measured in rim segments: 2.25 is a quarter of the way from vertex 2 to vertex 3. end may go
    // past 8 when the arc crosses vertex 0.
    struct Placed {
        float start, end;
    };
    // Where the arc lies along the rim, by the game's own arcsine and
    // remainder.
    Placed placed(float centre, float half, float hx, float hz) {
        const float a = asin_of(hx);
        // An arcsine covers only half a turn, so headings with hz at or below 0, such as (-0.6,
        // -0.8), are mirrored through heading_turn.
        const float o = hz > 0.0f ? a : X::heading_turn - a;
        float s = remainder_of((centre - half) * X::radians + X::rim_angle_offset - o, X::rim_period);
        float e = remainder_of((centre + half) * X::radians + X::rim_angle_offset - o, X::rim_period);
        // The two ends wrap separately. If only the end has wrapped, as with 7.5 and 0.5 in
        // segments, a period is added to give 7.5 and 8.5, so the end does not precede the start.
        if (e < s) e = e + X::rim_period;
        return {s / X::segment, e / X::segment};
    }
    float asin_of(float x) {
        mips::set_fpr_s(&ctx, 12, x);
        set_args({});
        call_game(func_80016CE0);
        return f0();
    }
    float remainder_of(float x, float y) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, y);
        set_args({});
        call_game(func_80017DC0);
        return f0();
    }
    // Writes the arc's fields straight into the record, so the drawing is tested without markers
    // or the choice of a target.
    void arc(float centre, float half, float intensity, float time, float hx, float hz) {
        write_float(record + R::arc_angle, centre);
        write_float(record + R::arc_half_width, half);
        write_float(record + R::arc_intensity, intensity);
        write_float(record + R::target_time, time);
        set_args({record, player, std::bit_cast<std::uint32_t>(hx), std::bit_cast<std::uint32_t>(hz)});
        call_game(ovl0_func_800B71C8);
    }
    // Vertices are 8 bytes apart with signed halfword coordinates. 0 to 7 are the rim, 8 and 9 the
    // arc's two ends, and 10 the corner its triangles share.
    std::int16_t vertex(std::uint32_t i, std::uint32_t c) const { return std::int16_t(read_u16(record + R::ordinary_fan + 8 * i + 2 * c)); }
};

TEST_F(RadarArc, TheArcSpansTheRimFromStartToEndBelowTheDisc) {
    struct Case {
        const char* what;
        float centre, half, hx, hz;
    } const cases[] = {
        {"inside one segment", 10.0f, 5.0f, 0.0f, 1.0f},
        {"across several", 100.0f, 60.0f, 0.6f, 0.8f},
        {"across the wrap", -30.0f, 25.0f, -0.6f, -0.8f},
        {"all the way round", 0.0f, 179.0f, 0.28f, -0.96f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arc(c.centre, c.half, 0.5f, 5.0f, c.hx, c.hz);
        const Placed p = placed(c.centre, c.half, c.hx, c.hz);
        const std::uint32_t n = read_u32(record + R::drawn_count) - 8;
        ASSERT_GE(n, 1u);
        ASSERT_LE(n, 8u);
        EXPECT_EQ(read_u32(record + R::first_drawn), record + R::disc - T::size * n);
        // Counts the segments touched, not the length: 2.25 to 4.5 touches 2, 3 and 4. The arc of
        // 358 degrees is about 7.96 segments long and can touch nine, such as 2.9 to 10.86, but
        // there are eight slots, hence the cap.
        const std::uint32_t whole_segments = std::uint32_t(std::floor(p.end) - std::floor(p.start)) + 1;
        EXPECT_EQ(n, std::min(whole_segments, 8u));
        // Written downward from slot 7: the first starts at vertex 8, the
        // rim vertices follow each other, the last ends at vertex 9.
        std::uint32_t from = 8;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t t = record + R::triangle(7 - k);
            EXPECT_EQ(read_u16(t + T::index(0)), 10u);
            EXPECT_EQ(read_u16(t + T::index(1)), from) << k;
            const std::uint32_t to = read_u16(t + T::index(2));
            // When nine segments are cut to eight, the last triangle stops at an ordinary rim
            // vertex instead of vertex 9, so the end checks apply only up to eight.
            if (k + 1 == n && whole_segments <= 8) {
                EXPECT_EQ(to, 9u);
            } else {
                // For a start of 6.4 the triangles end at vertices 7, 0, 1 and so on.
                EXPECT_EQ(to, (std::uint32_t(std::floor(p.start)) + k + 1) % 8);
            }
            // A target time of 5 is past the pulse. The alpha is 127.5 cut to 127, which makes the
            // word 0xFF8F207F.
            EXPECT_EQ(read_u32(t + T::colour), 0xFF8F2000u | std::uint32_t(255 * 0.5f)) << "the steady colour";
            from = to;
        }
        EXPECT_EQ(read_u16(record + R::triangle(7) + T::u(1)), 0u);
        if (whole_segments <= 8) {
            EXPECT_EQ(read_u16(record + R::triangle(8 - n) + T::u(2)), 0x1000u);
        }
        // The end points on the rim at the fractions.
        for (const auto& [at, v] : {std::pair{p.start, 8u}, std::pair{p.end, 9u}}) {
            // An end at 8.5 gives w = 8 and f = 0.5, so it lies half way between vertices 0 and 1.
            // The result is cut toward zero: half way from 10 to 15 is 12.
            const std::int32_t w = std::int32_t(std::floor(at));
            const float f = at - float(w);
            const std::uint32_t i0 = std::uint32_t(w) & 7, i1 = (i0 + 1) & 7;
            for (std::uint32_t c = 0; c < 3; ++c) {
                const float a = vertex(i0, c), b = vertex(i1, c);
                EXPECT_EQ(vertex(v, c), std::int16_t(std::trunc(a + (b - a) * f))) << "vertex " << v << " coordinate " << c;
            }
        }
    }
}

TEST_F(RadarArc, TheColourPulsesWhileTheTargetIsNew) {
    for (const float time : {0.0f, 0.25f, 0.75f, 1.9f}) {
        SCOPED_TRACE(time);
        arc(10.0f, 5.0f, 0.8f, time, 0.0f, 1.0f);
        mips::set_fpr_s(&ctx, 12, 2.0f * X::pulse_two * time * X::pulse_rate - X::pulse_phase);
        set_args({});
        call_game(func_8002B2E0);
        const float w = (f0() + X::pulse_time) * X::pulse_scale;
        const float ratio = time / X::fade_time;
        // The fade is cut to an integer here and again after the intensity below, and the order
        // matters: 127.9 becomes 127, then 101.6 and 101, while a single cut at the end would give
        // 102.
        const std::uint32_t alpha = ratio < X::fade_limit ? std::uint32_t(ratio * X::fade_scale) : 255u;
        const std::uint8_t want[4] = {std::uint8_t(X::red), std::uint8_t(X::green + w * X::green_scale),
                                      std::uint8_t(X::blue + w * X::blue_scale), std::uint8_t(float(alpha) * 0.8f)};
        for (std::uint32_t b = 0; b < 4; ++b) EXPECT_EQ(read_u8(record + R::triangle(7) + T::colour + b), want[b]) << b;
    }
    // At exactly pulse_time the steady colour already holds, so the pulse's bound is strict.
    arc(10.0f, 5.0f, 0.8f, X::pulse_time, 0.0f, 1.0f);
    EXPECT_EQ(read_u32(record + R::triangle(7) + T::colour), 0xFF8F2000u | std::uint32_t(255.0f * 0.8f));
}

}  // namespace
