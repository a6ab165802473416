// Route objects (kinds 36, 44, 72, 77) made by the real spawners from
// placements and spawn requests of a planted level: creation by kind and
// route, the parts' phase and angle against the host cosine, the path
// events, the fall and crash, the break-up, the range end and the fire
// routines' opening threshold.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_motion/mission_motion.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/tests/object_kind_fixture.h"
#include "records/addresses.h"
#include "records/level_objects.h"
#include "records/math_constants.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"
#include "records/shots.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;
using M = MissionObjectBlock;
using B = RouteObjectBlock;
using D = RouteObjectData;
using Q = RouteObjectPlacement;
using E = RouteEvent;

// The parts' constants P, C, M, A, C2, B2, M2, A2 of both states.
constexpr float parts[8] = {2.0f, 1.5f, 0.5f, 3.0f, 1.25f, 1.0f, 0.75f, 2.0f};

class RouteObject : public ObjectKindTest {
protected:
    static constexpr std::uint32_t model = 0x80680000u, request = scratch_start + 0x3000, given = scratch_start + 0x3040,
                                   entry = scratch_start + 0x3060;

    void SetUp() override {
        ObjectKindTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::uint32_t v = 0; v < B::variant_count; ++v) write_cstring(D::model_name[v], "rover");
        write_cstring(D::first_part_name, "flap1");
        write_cstring(D::second_part_name, "flap2");
        write_cstring(D::unplaced_route, "-");
        add_model(0, "rover", model, {"flap1", "flap2"}, 4.0f, 0.5f);
        write_float(D::draw_scale, 2.0f);
        write_float(D::open_angle, 7.0f);
        write_float(D::open_phase, 1.0f);
        for (std::uint32_t i = 0; i < 8; ++i) {
            write_float(D::idle_parts + 4 * i, parts[i]);
            write_float(D::route_parts + 4 * i, parts[i]);
        }
        write_float(D::opening_rate, 4.0f);
        write_float(D::closing_rate, -4.0f);
        write_float(D::gravity, 30.0f);
        write_float(D::push_length, 2.0f);
        write_float(D::axis_centre, 64.0f);
        write_float(D::axis_scale, 1.0f);
        for (std::uint32_t a : {D::crash_radius, D::spark_radius, D::crash_centre, D::spark_centre, D::crash_a, D::crash_b,
                                D::crash_c, D::spark_a, D::spark_b, D::spark_c})
            write_float(a, 1.0f);
        for (std::uint32_t a : {D::crash_base_a, D::crash_base_b, D::crash_base_c, D::spark_base_a, D::spark_base_b,
                                D::spark_base_c, D::rate_base})
            write_double(a, 1.0);
    }

    // A placement of `kind` at (4, 10, 4) with the route `route`.
    std::uint32_t plant(std::uint16_t kind, const std::string& route = "-", std::uint32_t third = 0,
                        std::uint32_t range_end = 1) {
        PlannedRecord unit = named_object("rover", kind);
        unit.size = Q::size;
        unit.floats[P::x] = 4.0f;
        unit.floats[P::y] = 10.0f;
        unit.floats[P::z] = 4.0f;
        for (std::uint32_t c = 0; c < 3; ++c) unit.floats[P::scale + 4 * c] = 2.0f;
        unit.texts[Q::route_name] = route;
        const std::uint32_t p = plant_level({{unit}, {}}).named.at("rover");
        write_u16(p + P::live_handle, none);
        write_u32(p + P::spawn_hp_max, P::named_word_value);
        write_u32(p + P::hit_points_per_setting, 50);
        write_u32(p + Q::third_list, third);
        write_u32(p + Q::range_end, range_end);
        write_u32(p + Q::side, 0);
        write_u32(p + Q::acquisition, TargetLink::no_mode);
        write_u32(p + Q::fallback, TargetLink::no_mode);
        for (std::uint32_t k = 0; k < 6; ++k) write_u32(p + P::destroy_effects + 4 * k, 0);
        return p;
    }

    void message(std::uint32_t h, std::uint32_t m, std::uint32_t argument) { message_to(ovl0_func_800C5220, h, m, argument); }
    void step(std::uint32_t h) { message(h, task_msg_step, dt); }
    std::int16_t state(std::uint32_t h) const { return static_cast<std::int16_t>(read_u16(block_of(h) + B::state)); }
    void event(std::uint32_t h, std::uint32_t command, std::uint32_t w0 = 0, std::uint32_t w1 = 0, std::uint32_t w2 = 0) {
        for (std::uint32_t a = 0; a < MotionReport::size; a += 4) write_u32(event_record + a, 0);
        write_u32(event_record + E::word0, w0);
        write_u32(event_record + E::word1, w1);
        write_u32(event_record + E::word2, w2);
        write_u8(event_record + E::command, static_cast<std::uint8_t>(command));
        message(h, task_msg_motion_report, event_record);
    }
    static std::uint32_t fbits(float f) { return std::bit_cast<std::uint32_t>(f); }
};

struct KindRow {
    std::uint16_t kind;
    std::uint32_t variant;
};
constexpr KindRow kind_rows[] = {{36, 0}, {44, 1}, {72, 2}, {77, 3}};

TEST_F(RouteObject, EachKindIsMadeWithItsVariantPartsAndLists) {
    for (const KindRow& row : kind_rows) {
        for (std::uint32_t third : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "kind " << row.kind << " third " << third);
            const std::uint32_t p = plant(row.kind, "-", third);
            const std::uint32_t h = spawn(p);
            ASSERT_NE(h, none);
            const std::uint32_t b = block_of(h);
            EXPECT_EQ(read_u8(b + B::variant), row.variant);
            EXPECT_EQ(state(h), 0);
            const std::uint32_t instance = read_u32(b + X::model);
            EXPECT_NE(read_u16(instance + ModelInstance::flags) & ModelInstance::doubled_bounds, 0u);
            EXPECT_EQ(read_u32(instance + ModelInstance::lod_distances), D::detail_table);
            EXPECT_FLOAT_EQ(read_float(b + B::radius), 2.0f * 0.5f);
            EXPECT_FLOAT_EQ(read_float(b + B::draw_scale), 2.0f * 2.0f / 4.0f);
            EXPECT_NEAR(read_float(instance + ModelInstance::matrix), 1.0f, 1e-4f) << "the scale times 2 / 4";
            const bool moving = row.variant != 3;
            EXPECT_EQ(read_u32(b + B::first_part), moving ? instance + ModelInstance::part(1) : 0u);
            EXPECT_EQ(read_u32(b + B::second_part), moving ? instance + ModelInstance::part(2) : 0u);
            EXPECT_EQ(read_u32(b + B::second_rest), moving ? tree_node(model, 2) : 0u);
            std::vector<std::uint32_t> want = {0, 14, 24};
            if (third != 0) want = {0, 12, 14, 24};
            EXPECT_EQ(lists_of(h), want);
            EXPECT_EQ(read_u8(b + B::sound_plays), 1u);
            EXPECT_EQ(read_u16(b + B::muzzle_toggle), 0u);
            const std::uint32_t slot0 = read_u32(combat_of(h) + M::weapon(0) + WeaponRecord::fire_handler);
            const std::uint32_t slot1 = read_u32(combat_of(h) + M::weapon(1) + WeaponRecord::fire_handler);
            const std::uint32_t want0[] = {D::fire_first, D::fire_paired, D::fire_paired, 0};
            EXPECT_EQ(slot0, want0[row.variant]);
            EXPECT_EQ(slot1, row.variant == 2 ? D::fire_second : 0u);
            end(h);
            EXPECT_EQ(read_u16(p + P::live_handle), none);
            keep_heap_use();
        }
    }
}

// A '+' route enters pursuit and keeps state 0, with exactly the flags the
// placement asks for; '-' has no motion at all.
TEST_F(RouteObject, APlusRouteEntersPursuitAndStaysIdle) {
    for (std::uint32_t m : {0x00u, 0x40u, 0x80u, 0xC0u}) {
        SCOPED_TRACE(m);
        const std::uint32_t p = plant(36, "+");
        write_u32(p + Q::pursuit_flag_40, m & 0x40);
        write_u32(p + Q::pursuit_flag_80, m & 0x80);
        const std::uint32_t h = spawn(p);
        EXPECT_EQ(state(h), 0);
        EXPECT_EQ(read_u8(combat_of(h) + M::motion_mode), MotionMode::pursuit);
        EXPECT_EQ(read_u16(combat_of(h) + M::object_flags), m);
        end(h);
        keep_heap_use();
    }
    const std::uint32_t h = spawn(plant(36, "-"));
    EXPECT_EQ(read_u8(combat_of(h) + M::motion_mode), MotionMode::none);
    end(h);
}

// A named route puts the object on it: path following, state 1, the
// record flags 10 or 2 by the placement's word.
TEST_F(RouteObject, ANamedRouteStartsPathFollowingInStateOne) {
    constexpr std::uint32_t points = scratch_start + 0x3200;
    for (std::uint32_t i = 0; i < 4; ++i) {
        write_float(points + 12 * i, 4.0f);
        write_float(points + 12 * i + 4, 10.0f);
        write_float(points + 12 * i + 8, 4.0f + 10.0f * static_cast<float>(i));
    }
    for (std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        PlannedRecord unit = named_object("rover", 36);
        unit.size = Q::size;
        unit.floats[P::x] = 4.0f;
        unit.floats[P::y] = 10.0f;
        unit.floats[P::z] = 4.0f;
        for (std::uint32_t c = 0; c < 3; ++c) unit.floats[P::scale + 4 * c] = 2.0f;
        unit.texts[Q::route_name] = "road";
        unit.floats[Q::route_speed] = 10.0f;
        unit.words[Q::route_flags] = flags;
        unit.words[P::hit_points_per_setting] = 50;
        unit.words[P::spawn_hp_max] = P::named_word_value;
        PlannedRecord road = named_object("road", 0);
        road.size = 0xE0;
        road.words[PathRecord::point_count] = 4;
        road.words[PathRecord::points] = points;
        road.floats[PathRecord::length] = 30.0f;
        const std::uint32_t p = plant_level({{unit, road}, {}}).named.at("rover");
        write_u16(p + P::live_handle, none);
        write_u32(p + Q::acquisition, TargetLink::no_mode);
        // Made and set up, not yet updated: the route's own tests step it.
        const std::uint32_t h = TaskTest::create(85, 2);
        message(h, task_msg_create, p);
        EXPECT_EQ(state(h), 1);
        EXPECT_EQ(read_u8(combat_of(h) + M::motion_mode), MotionMode::path);
        EXPECT_EQ(read_u16(combat_of(h) + M::object_flags), flags != 0 ? 10u : 2u);
        // The task's own handler is the fixture's: the end message goes here.
        message(h, task_msg_end, 0);
        end(h);
        keep_heap_use();
    }
}

// A spawn request whose entry asks for the given position starts there
// with the request's route; any other entry starts at the origin with the
// overlay's route name.
TEST_F(RouteObject, ASpawnRequestTakesItsPositionOnlyFromAnEntryOfModeThree) {
    for (std::uint8_t mode : {3, 2}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::uint32_t p = plant(44, "nowhere");
        write_u32(entry, 0);
        write_u8(entry + ObjectSpawnRequest::entry_mode, mode);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(given + 4 * c, 5.0f + static_cast<float>(c));
        write_u32(request + ObjectSpawnRequest::route_name, text("-"));
        write_u32(request + ObjectSpawnRequest::named_entry, entry);
        write_u32(request + ObjectSpawnRequest::position, given);
        write_u32(request + ObjectSpawnRequest::placement, p);
        write_u32(request + ObjectSpawnRequest::record_words, 0);
        write_u32(request + ObjectSpawnRequest::record_words + 4, 0);
        const std::uint32_t h = call_v0(func_8005A0D4, {request}) & 0xFFFF;
        ASSERT_NE(h, none);
        EXPECT_NE(read_u16(record_of(h) + T::flags) & task_flag_from_request, 0u);
        const std::uint32_t b = block_of(h);
        EXPECT_EQ(read_u8(b + B::variant), 1u);
        EXPECT_EQ(read_u32(b + X::placement), p);
        EXPECT_EQ(read_float(b + ObjectBody::position), mode == 3 ? 5.0f : 0.0f);
        EXPECT_EQ(read_float(b + ObjectBody::position + 8), mode == 3 ? 7.0f : 0.0f);
        EXPECT_EQ(state(h), 0) << "both routes are '-'";
        EXPECT_EQ(read_u16(p + P::live_handle), h);
        end(h);
        keep_heap_use();
    }
}

// Command 0 sets the rate from the open or close constant over the time;
// the phase then runs to P or 0, stops exactly there and the angle follows
// the host cosine.
TEST_F(RouteObject, ThePhaseStopsExactlyAtItsBoundsAndTheAngleFollowsIt) {
    const std::uint32_t h = spawn(plant(36));
    const std::uint32_t b = block_of(h);
    write_float(dt, 0.1f);
    event(h, E::parts, 1, fbits(0.0f), fbits(2.0f));
    EXPECT_FLOAT_EQ(read_float(b + B::part_rate), 2.0f);
    float phase = 0.0f;
    for (int i = 0; i < 12; ++i) {
        step(h);
        phase = std::min(phase + 2.0f * 0.1f, parts[0]);
        EXPECT_FLOAT_EQ(read_float(b + B::part_phase), phase) << i;
        const float want = parts[3] * (parts[0] - parts[2] * (std::cos(phase * parts[1]) + parts[0]));
        EXPECT_NEAR(read_float(b + B::part_angle), want, 2e-5f) << i;
    }
    EXPECT_EQ(read_float(b + B::part_phase), parts[0]);
    EXPECT_EQ(read_float(b + B::part_rate), 0.0f);
    event(h, E::parts, 1, fbits(1.0f), fbits(1.0f));
    EXPECT_FLOAT_EQ(read_float(b + B::part_rate), -4.0f);
    for (int i = 0; i < 6; ++i) step(h);
    EXPECT_EQ(read_float(b + B::part_phase), 0.0f);
    EXPECT_EQ(read_float(b + B::part_rate), 0.0f);
    const float closed = parts[7] * (parts[5] - parts[6] * (std::cos(0.0f) + parts[5]));
    EXPECT_NEAR(read_float(b + B::part_angle), closed, 2e-5f);
    // Not 1 in the first word: nothing.
    event(h, E::parts, 0, fbits(0.0f), fbits(1.0f));
    EXPECT_EQ(read_float(b + B::part_rate), 0.0f);
    end(h);
}

// Command 6 is a hit on itself for every variant but 2; command 8 moves
// the lists while intact and is ignored once destroyed.
TEST_F(RouteObject, TheHitAndSideCommandsByVariantAndState) {
    for (const KindRow& row : kind_rows) {
        SCOPED_TRACE(row.kind);
        const std::uint32_t h = spawn(plant(row.kind));
        event(h, E::hit_self, (none << 16) | 20);
        EXPECT_EQ(hit_points(h), row.variant == 2 ? 50 : 30);
        event(h, E::side_change, 1);
        EXPECT_EQ(lists_of(h), (std::vector<std::uint32_t>{7, 14, 23}));
        EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
        end(h);
        keep_heap_use();
    }
    const std::uint32_t h = spawn(plant(36));
    write_hit(7, 60);
    message(h, task_msg_hit, hit_record);
    const std::vector<std::uint32_t> before = lists_of(h);
    EXPECT_EQ(before, std::vector<std::uint32_t>{ObjectListHeads::particles});
    event(h, E::side_change, 1);
    EXPECT_EQ(lists_of(h), before);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 0u);
    end(h);
    keep_heap_use();
}

// Cause 12 makes it fall: to the ground, the crash in the next update and
// the task's end; other causes break it up, and it ends at the next update.
TEST_F(RouteObject, CauseTwelveFallsAndCrashesOtherCausesBreakUp) {
    {
        const std::uint32_t h = spawn(plant(72));
        write_hit(D::fall_cause, 60);
        message(h, task_msg_hit, hit_record);
        EXPECT_EQ(state(h), 2);
        EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
        int updates = 0;
        while (state(h) == 2 && updates < 100) {
            step(h);
            ++updates;
        }
        ASSERT_EQ(state(h), 3);
        EXPECT_FLOAT_EQ(read_float(block_of(h) + ObjectBody::position + 4), ground_height);
        EXPECT_NEAR(std::hypot(read_float(block_of(h) + B::tumble_axis), read_float(block_of(h) + B::tumble_axis + 4),
                               read_float(block_of(h) + B::tumble_axis + 8)),
                    1.0f, 1e-6f);
        step(h);
        EXPECT_FALSE(alive(h));
        keep_heap_use();
    }
    {
        const std::uint32_t h = spawn(plant(36));
        write_hit(7, 60);
        message(h, task_msg_hit, hit_record);
        EXPECT_EQ(state(h), 4);
        ASSERT_TRUE(alive(h));
        step(h);
        EXPECT_FALSE(alive(h));
        keep_heap_use();
    }
}

// The axis is drawn to unit length. The generator's draws, seven bits
// of the seed's bits 6 to 12, depend on those bits alone: three equal draws
// repeat for ever, so a zero axis is never drawn again (the bad-input table
// holds that case), and any other seed gives a unit axis.
TEST_F(RouteObject, TheTumbleAxisIsOfUnitLength) {
    const std::uint32_t h = spawn(plant(36));
    const std::uint32_t b = block_of(h);
    for (std::uint32_t seed : {1u, 0x2468ACEFu, 0x13579BDFu}) {
        write_u32(random_seed, seed);
        set_args({b, 0, 0, D::fall_cause});
        call_game(ovl0_func_800C4D3C);
        EXPECT_EQ(state(h), 2);
        const float x = read_float(b + B::tumble_axis), y = read_float(b + B::tumble_axis + 4),
                    z = read_float(b + B::tumble_axis + 8);
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0f, 1e-6f);
        EXPECT_EQ(RandomDraws::draws_between(seed, read_u32(random_seed)), 4) << "three for the axis, one for the rate";
    }
    end(h);
}

// The range end only when the placement asks for it: the 21st update out
// of range ends, never the 20th.
TEST_F(RouteObject, TheRangeEndsItOnlyWhenThePlacementAsks) {
    const std::uint32_t keep = spawn(plant(36, "-", 0, 0));
    const std::uint32_t ends = spawn(plant(36, "-", 0, 1));
    in_range(false);
    for (int i = 0; i < 20; ++i) {
        step(keep);
        step(ends);
    }
    EXPECT_TRUE(alive(ends)) << "the 20th stays";
    EXPECT_EQ(read_u32(block_of(keep) + B::out_of_range), 0u);
    step(ends);
    step(keep);
    EXPECT_FALSE(alive(ends));
    EXPECT_TRUE(alive(keep));
    end(keep);
}

// Parts less open than the threshold fire nothing and keep the muzzle;
// open enough, the second shot of a burst changes muzzles.
TEST_F(RouteObject, TheFireRoutinesWaitForTheParts) {
    const std::uint32_t h = spawn(plant(36));
    const std::uint32_t b = block_of(h);
    write_float(route_fire_first.threshold, 5.0f);
    // The shots' power rows, all 0.
    for (std::uint32_t a = 0; a < 0x40; a += 4) write_u32(scratch_start + 0x3100 + a, 0);
    write_u32(ShotGlobals::power_table, scratch_start + 0x3100);
    // The shot's direction in the muzzle's frame.
    for (std::uint32_t c = 0; c < 3; ++c) write_float(route_fire_first.projectile_record + 4 * c, c == 2 ? 1.0f : 0.0f);
    write_float(b + B::part_angle, 4.0f);
    set_args({record_of(h), 1});
    call_game(ovl0_func_800C4850);
    EXPECT_EQ(mips::lo32(ctx.r[mips::v0]), 0u);
    EXPECT_EQ(read_u16(b + B::muzzle_toggle), 0u);
    write_float(b + B::part_angle, 5.0f);
    set_args({record_of(h), 1});
    call_game(ovl0_func_800C4850);
    EXPECT_EQ(mips::lo32(ctx.r[mips::v0]), 0u);
    EXPECT_EQ(read_u16(b + B::muzzle_toggle), 1u);
    end(h);
}

// The draw turns the two parts about Z by the angle and its opposite;
// variant 3 has no parts to turn.
TEST_F(RouteObject, TheDrawTurnsThePartsByOppositeAngles) {
    write_draw_record();
    write_float(identity43_one, 1.0f);
    for (const KindRow& row : kind_rows) {
        SCOPED_TRACE(row.kind);
        const std::uint32_t h = spawn(plant(row.kind));
        const std::uint32_t b = block_of(h), instance = read_u32(b + X::model);
        write_float(b + B::part_angle, 30.0f);
        write_u8(game_cutscene_active, 1);
        message(h, task_msg_draw, draw_record);
        write_u8(game_cutscene_active, 0);
        const std::uint32_t first = instance + ModelInstance::part(1) + ModelNode::matrix;
        const std::uint32_t second = instance + ModelInstance::part(2) + ModelNode::matrix;
        if (row.variant == 3) {
            EXPECT_EQ(read_float(first + 4), 0.0f) << "untouched";
        } else {
            const float c = std::cos(30.0f * 3.14159265f / 180.0f), sn = std::sin(30.0f * 3.14159265f / 180.0f);
            EXPECT_NEAR(read_float(first), c, 1e-4f);
            EXPECT_NEAR(read_float(second), c, 1e-4f);
            EXPECT_NEAR(std::fabs(read_float(first + 4)), sn, 1e-4f);
            EXPECT_NEAR(read_float(first + 4), -read_float(second + 4), 1e-6f) << "opposite angles";
        }
        end(h);
        keep_heap_use();
    }
}

// A push from a task that has ended reads no block and kicks nothing (its
// slot's object word is gone).
TEST_F(RouteObject, APushFromAnEndedTaskKicksNothing) {
    const std::uint32_t h = spawn(plant(36));
    const std::uint32_t other = spawn(plant(36));
    const std::uint32_t motion = combat_of(h) + M::motion_block;
    write_u8(combat_of(h) + M::motion_mode, MotionMode::path);
    write_u16(touch, static_cast<std::uint16_t>(other));
    end(other);
    const std::vector<std::uint8_t> before = read_bytes(motion, M::motion_block_size);
    message(h, task_msg_touched, touch);
    EXPECT_EQ(read_bytes(motion, M::motion_block_size), before);
    write_u16(touch, none);
    message(h, task_msg_touched, touch);
    EXPECT_EQ(read_bytes(motion, M::motion_block_size), before);
    write_u8(combat_of(h) + M::motion_mode, MotionMode::none);
    end(h);
}

}  // namespace

// ---- bad level data ----
namespace {

struct BadCase {
    const char* name;
    void (*run)(RouteObject& t);
    const char* message;
};

class RouteObjectBadInput : public RouteObject, public ::testing::WithParamInterface<BadCase> {
public:
    void route_offset_outside() {
        const std::uint32_t p = plant(36);
        write_u32(p + Q::route_name, 0x7FFFFFF0u);
        spawn(p);
    }
    // A seed whose draws all equal the axis's centre.
    void axis_that_stays_zero() {
        const std::uint32_t h = spawn(plant(36));
        write_u32(random_seed, 0x1000);
        set_args({block_of(h), 0, 0, D::fall_cause});
        call_game(ovl0_func_800C4D3C);
    }
    void kind_outside() {
        const std::uint32_t p = plant(36);
        write_u16(p + P::kind, 37);
        const std::uint32_t h = TaskTest::create(85, 2);
        set_args({record_of(h), task_msg_create, p});
        call_game(ovl0_func_800C5220);
    }
};

TEST_P(RouteObjectBadInput, StopsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadCase& c = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.run(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, RouteObjectBadInput,
    ::testing::Values(BadCase{"route_name_outside_rdram",
                              [](RouteObject& t) { static_cast<RouteObjectBadInput&>(t).route_offset_outside(); },
                              "\\[aesk\\] ovl0_func_800C5220: record outside RDRAM at"},
                      BadCase{"axis_that_stays_zero",
                              [](RouteObject& t) { static_cast<RouteObjectBadInput&>(t).axis_that_stays_zero(); },
                              "\\[aesk\\] ovl0_func_800C4D3C: a tumble axis that stays zero after draws: 0x00001000"},
                      BadCase{"kind_of_no_route_object",
                              [](RouteObject& t) { static_cast<RouteObjectBadInput&>(t).kind_outside(); },
                              "\\[aesk\\] ovl0_func_800C5220: a placement of a kind that is no route object: "}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

}  // namespace
