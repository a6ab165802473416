// Kind-14 objects made by the real spawner from placements of a planted
// level: creation and its lists, the home by name, waiting and travelling,
// the range end, hits and rams by state, the tumbling flight's ends and the
// destination's offset against GLM in double precision.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/tests/object_kind_fixture.h"
#include "records/addresses.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"
#include "records/sky.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;
using M = MissionObjectBlock;
using B = Kind14Block;
using D = Kind14Data;
using Q = Kind14Placement;

constexpr float extent = 4.0f, radius_scale = 0.5f, lone_radius = 5.0f;

class Kind14 : public ObjectKindTest {
protected:
    static constexpr std::uint32_t model = 0x80680000u;

    void SetUp() override {
        ObjectKindTest::SetUp();
        if (HasFatalFailure()) return;
        write_cstring(D::model_name, "orb");
        add_model(0, "orb", model, {}, extent, radius_scale);
        const std::pair<std::uint32_t, float> values[] = {
            {D::lone_home_radius, lone_radius}, {D::drawable_half, 1.0f}, {D::start_pulse, 1.0f},
            {D::setup_wait_centre, 64.0f}, {D::setup_wait_scale, 1.0f / 64.0f}, {D::spread_centre, 64.0f},
            {D::speed_centre, 64.0f}, {D::speed_scale, 0.0f}, {D::arrival, 0.1f}, {D::turn_scale, 57.29578f},
            {D::turn_limit, 10.0f}, {D::turn_limit_negative, -10.0f}, {D::wait_centre, 64.0f},
            {D::wait_scale, 1.0f / 64.0f}, {D::pulse_top, 2.0f}, {D::pulse_damping, 0.5f},
            {D::pulse_least_factor, 0.1f}, {D::pulse_end, 1.0f}, {D::pulse_decay, 0.9f}, {D::pulse_floor, 0.01f},
            {D::pulse_start_factor, 1.1f}, {D::tumble_scale, 1.0f}, {D::gravity, 10.0f}, {D::timed_gravity, 10.0f},
            {D::hit_axis_centre, 64.0f}, {D::hit_axis_scale, 1.0f}, {D::hit_rate_centre, 64.0f},
            {D::hit_rate_divisor, 64.0f}, {D::ram_axis_centre, 64.0f}, {D::ram_axis_scale, 1.0f},
            {D::ram_rate_centre, 64.0f}, {D::ram_rate_divisor, 64.0f}, {D::ram_speed, 3.0f}, {D::push_speed, 2.0f},
            {D::timed_tumble, 0.5f}, {D::slow_factor, 0.5f}, {D::beep_distance, 50.0f}, {D::beep_interval, 0.5f},
            {D::break_radius, 1.0f}, {D::burst_radius, 1.0f}, {D::burst_centre, 64.0f}, {D::burst_a, 64.0f},
            {D::burst_b, 64.0f}, {D::burst_c, 64.0f}};
        for (const auto& [at, v] : values) write_float(at, v);
        write_double(D::setup_wait_base, 1.0);
        write_double(D::speed_base, 2.0);
        write_double(D::least_turn, 1e-6);
        write_double(D::wait_base, 1.0);
        for (std::uint32_t a : {D::burst_base_a, D::burst_base_b, D::burst_base_c}) write_double(a, 1.0);
    }

    // A kind-14 placement at (4, 10, 4), its home named `home` (an
    // entry of the level when entry_radius > 0), 50 hit points.
    std::uint32_t plant(const std::string& home = "-", float entry_radius = 0.0f, std::uint32_t side = 0,
                        std::uint32_t third = 0) {
        PlannedRecord unit = named_object("orb", 14);
        unit.size = Q::size;
        unit.floats[P::x] = 4.0f;
        unit.floats[P::y] = 10.0f;
        unit.floats[P::z] = 4.0f;
        unit.floats[P::scale] = 2.0f;
        unit.floats[P::scale + 4] = 3.0f;
        unit.floats[P::scale + 8] = 1.0f;
        unit.texts[Q::home_name] = home;
        LevelPlan plan{{unit}, {}};
        if (entry_radius > 0.0f) {
            PlannedRecord e = named_object(home, 20);
            e.floats[HomeEntry::position] = 6.0f;
            e.floats[HomeEntry::position + 4] = 12.0f;
            e.floats[HomeEntry::position + 8] = 2.0f;
            e.floats[HomeEntry::radius] = entry_radius;
            plan.entries.push_back(e);
        }
        const std::uint32_t p = plant_level(plan).named.at("orb");
        write_u16(p + P::live_handle, none);
        write_u32(p + P::spawn_hp_max, P::named_word_value);
        write_u32(p + P::hit_points_per_setting, 50);
        write_u32(p + Q::side, side);
        write_u32(p + Q::third_list, third);
        write_u32(p + Q::acquisition, TargetLink::no_mode);
        write_u32(p + Q::fallback, TargetLink::no_mode);
        for (std::uint32_t k = 0; k < 6; ++k) write_u32(p + P::destroy_effects + 4 * k, 0);
        return p;
    }

    void message(std::uint32_t h, std::uint32_t m, std::uint32_t argument) { message_to(ovl0_func_800BC4D8, h, m, argument); }
    void step(std::uint32_t h) { message(h, task_msg_step, dt); }
    std::int16_t state(std::uint32_t h) const { return static_cast<std::int16_t>(read_u16(block_of(h) + B::state)); }
    glm::vec3 vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    float radius() const { return 3.0f * radius_scale; }
};

// The radius is the largest scale times the model's radius scale; the
// lists go in by side and the third list by the placement's word.
TEST_F(Kind14, IsMadeIntoItsListsBySide) {
    struct Row {
        std::uint32_t side, third;
        std::vector<std::uint32_t> lists;
    };
    const Row rows[] = {{0, 0, {0, 14, 24}}, {1, 0, {5, 14, 25}}, {0, 1, {0, 12, 14, 24}}, {1, 1, {5, 13, 14, 25}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "side " << row.side << " third " << row.third);
        const std::uint32_t p = plant("-", 0.0f, row.side, row.third);
        const std::uint32_t h = spawn(p);
        ASSERT_NE(h, none);
        const std::uint32_t b = block_of(h);
        EXPECT_EQ(lists_of(h), row.lists);
        EXPECT_EQ(read_u16(b + B::third_link) == none, row.third == 0);
        EXPECT_EQ(read_u32(record_of(h) + T::object), b);
        EXPECT_FLOAT_EQ(read_float(b + B::scale), 3.0f);
        EXPECT_FLOAT_EQ(read_float(b + B::radius), radius());
        const std::uint32_t instance = read_u32(b + X::model);
        EXPECT_EQ(read_u32(instance + ModelInstance::lod_distances), D::detail_table);
        EXPECT_EQ(read_u8(b + B::sound_plays), 1u);
        EXPECT_EQ(state(h), 0) << "the spawner's first update waits";
        EXPECT_EQ(read_u16(combat_of(h) + M::side), row.side);
        EXPECT_EQ(hit_points(h), 50);
        end(h);
        EXPECT_EQ(read_u16(p + P::live_handle), none) << "the end hands the placement back";
        keep_heap_use();
    }
}

// The heap block comes as its last user left it: creation clears it, so
// the break-up's piece byte is 0 until a state sets it.
TEST_F(Kind14, TheHeapBlockIsClearedAtCreation) {
    const std::uint32_t p = plant();
    const std::uint32_t used = call_v0(func_800020C0, {B::size, 0});
    ASSERT_NE(used, 0u);
    for (std::uint32_t a = 0; a < B::size; a += 4) write_u32(used + a, 0x01010101u);
    call_v0(func_8000227C, {used});
    const std::uint32_t h = spawn(p);
    const std::uint32_t b = block_of(h);
    ASSERT_EQ(b, used) << "the heap gives the same block back";
    EXPECT_EQ(read_u8(b + B::variant), 0u);
    end(h);
}

struct HomeRow {
    const char* name;
    std::string home;
    float entry_radius;
    glm::vec3 at;
    float radius;
};

TEST_F(Kind14, TheHomeIsTheNamedEntryOrTheCreationPoint) {
    const HomeRow rows[] = {
        {"none", "-", 0.0f, {4, 10, 4}, lone_radius},
        {"unknown", "nowhere", 0.0f, {4, 10, 4}, lone_radius},
        {"larger", "nest", 9.0f, {6, 12, 2}, 9.0f - 1.5f},
        {"smaller", "nest", 1.0f, {6, 12, 2}, 0.0f},
    };
    for (const HomeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint32_t h = spawn(plant(row.home, row.entry_radius));
        const std::uint32_t b = block_of(h);
        EXPECT_EQ(vec(b + B::home), row.at);
        EXPECT_FLOAT_EQ(read_float(b + B::home_radius), row.radius);
        end(h);
        keep_heap_use();
    }
}

// With a home radius of 0 the destination is where it is: the motion step
// of the same update arrives and the object waits again.
TEST_F(Kind14, AHomeSmallerThanTheObjectArrivesAtOnce) {
    const std::uint32_t h = spawn(plant("nest", 1.0f));
    const std::uint32_t b = block_of(h);
    write_float(b + B::wait_length, 0.0f);
    write_float(b + B::wait_timer, 0.0f);
    step(h);
    EXPECT_EQ(state(h), 0);
    EXPECT_EQ(vec(b + B::destination), glm::vec3(4, 10, 4));
    EXPECT_EQ(read_float(b + B::wait_timer), 0.0f);
    EXPECT_GE(read_float(b + B::wait_length), 1.0f);
    EXPECT_LE(read_float(b + B::wait_length), 2.0f);
    EXPECT_EQ(vec(b + ObjectBody::velocity), glm::vec3(0.0f));
    end(h);
}

// The offset of three draws, ((r & 0x7F) - c) x home radius / c, kept when
// it lies within home radius - radius and shortened to exactly that when
// not; the model of the generator gives the draws.
TEST_F(Kind14, TheDestinationOffsetIsShortenedToTheHomeSphere) {
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    const glm::vec3 home = vec(b + B::home);
    write_float(D::spread_centre, 64.0f);
    // Seeds whose draws give an offset past the sphere and inside it, as the
    // generator's model tells.
    const double limit = lone_radius - radius();
    const auto offset = [&](std::uint32_t seed) {
        glm::dvec3 o;
        for (int i = 0; i < 3; ++i)
            o[i] = static_cast<float>(static_cast<float>(RandomDraws::draw(seed, i + 1) & 0x7F) - 64.0f) * lone_radius / 64.0f;
        return o;
    };
    std::vector<std::uint32_t> seeds;
    for (const bool longer : {true, false})
        for (std::uint32_t seed = 1, found = 0; found < 2; ++seed)
            if ((glm::length(offset(seed)) > limit) == longer) {
                seeds.push_back(seed);
                ++found;
            }
    for (std::uint32_t seed : seeds) {
        const bool shortened = glm::length(offset(seed)) > limit;
        const glm::dvec3 o = offset(seed);
        write_u32(random_seed, seed);
        set_args({b});
        call_game(ovl0_func_800BBE48);
        const glm::dvec3 want = glm::length(o) > limit ? glm::normalize(o) * limit : o;
        const glm::dvec3 got = glm::dvec3(vec(b + B::destination)) - glm::dvec3(home);
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
        EXPECT_NEAR(got.z, want.z, 1e-5);
        if (shortened) { EXPECT_NEAR(glm::length(got), limit, 1e-5); }
        EXPECT_EQ(state(h), 1);
        EXPECT_FLOAT_EQ(read_float(b + B::speed), 2.0f);
    }
    end(h);
}

// A turn below the least one leaves the frame as it was while the object
// still moves; a larger one turns the forward axis about the up axis.
TEST_F(Kind14, ATurnBelowTheLeastOneLeavesTheFrame) {
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    for (const double least : {1.0, 1e-6}) {
        SCOPED_TRACE(least);
        write_double(D::least_turn, least);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(b + ObjectBody::forward + 4 * c, c == 2 ? 1.0f : 0.0f);
        write_float(b + ObjectBody::position, 4.0f);
        write_float(b + ObjectBody::position + 8, 4.0f);
        write_float(b + B::destination, 10.0f);
        write_float(b + B::destination + 4, 10.0f);
        write_float(b + B::destination + 8, 4.5f);
        write_u16(b + B::state, B::state_travelling);
        write_float(b + B::speed, 2.0f);
        set_args({b, std::bit_cast<std::uint32_t>(1.0f / 30.0f)});
        call_game(ovl0_func_800BC010);
        const glm::vec3 f = vec(b + ObjectBody::forward);
        if (least == 1.0) {
            EXPECT_EQ(f, glm::vec3(0, 0, 1));
        } else {
            EXPECT_NE(f, glm::vec3(0, 0, 1));
            EXPECT_NEAR(f.y, 0.0f, 1e-6f) << "a turn about the up axis";
        }
        EXPECT_NE(read_float(b + ObjectBody::position), 4.0f) << "it moves either way";
    }
    end(h);
}

TEST_F(Kind14, TheTwentyFirstUpdateOutOfRangeEndsIt) {
    const std::uint32_t h = spawn(plant());
    in_range(false);
    for (int i = 0; i < 20; ++i) step(h);
    ASSERT_TRUE(alive(h)) << "the 20th update out of range stays";
    EXPECT_EQ(read_u32(block_of(h) + B::out_of_range), 20u);
    in_range(true);
    step(h);
    EXPECT_EQ(read_u32(block_of(h) + B::out_of_range), 0u) << "one update in range resets the count";
    in_range(false);
    for (int i = 0; i < 20; ++i) step(h);
    ASSERT_TRUE(alive(h));
    step(h);
    EXPECT_FALSE(alive(h)) << "the 21st ends it";
}

// The destruction by cause 12 and by each random variant, from seeds whose
// draws the generator's model gives: the state, the lists and the flag.
TEST_F(Kind14, TheLastHitTumblesOrBreaksUpByCauseAndDraw) {
    struct Row {
        std::uint32_t cause, variant;
        std::int16_t state;
    };
    const Row rows[] = {{12, 0, 2}, {7, 0, 4}, {7, 1, 3}, {7, 2, 2}, {7, 3, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "cause " << row.cause << " variant " << row.variant);
        const std::uint32_t p = plant();
        const std::uint32_t h = spawn(p);
        // The axis draws three, the rate one, then the variant's draw.
        std::uint32_t seed = 1;
        while ((RandomDraws::draw(seed, 5) & 3) != row.variant || (RandomDraws::draw(seed, 1) & 0x7F) == 64) ++seed;
        write_u32(random_seed, seed);
        write_hit(row.cause, 60);
        message(h, task_msg_hit, hit_record);
        EXPECT_EQ(state(h), row.state);
        EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
        EXPECT_NE(read_u16(record_of(h) + T::flags) & task_flag_destroyed, 0u);
        EXPECT_EQ(read_u8(block_of(h) + B::sound_plays), 0u);
        EXPECT_NEAR(glm::length(vec(block_of(h) + B::tumble_axis)), 1.0f, 1e-6f);
        if (row.state == 3) { EXPECT_FLOAT_EQ(read_float(block_of(h) + B::tumble_time), 0.5f); }
        // A destroyed object's hits only end the shot.
        const std::uint32_t shot = write_shot_hit(hit_record, 5);
        message(h, task_msg_hit, hit_record);
        EXPECT_FALSE(alive(shot));
        EXPECT_EQ(state(h), row.state);
        end(h);
        keep_heap_use();
    }
}

// The timed tumble's last update sets the wide pieces and moves nothing;
// the break-up follows and ends the task.
TEST_F(Kind14, TheTumbleTimeRunningOutMovesNothingThatUpdate) {
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    write_u16(b + B::state, B::state_timed_tumble);
    write_float(b + B::tumble_time, 0.01f);
    for (std::uint32_t c = 0; c < 3; ++c) write_float(b + ObjectBody::velocity + 4 * c, 1.0f);
    write_float(b + B::tumble_axis, 1.0f);
    const glm::vec3 before = vec(b);
    step(h);
    EXPECT_EQ(state(h), 4);
    EXPECT_EQ(read_u8(b + B::variant), B::pieces_wide);
    EXPECT_EQ(vec(b), before);
    EXPECT_EQ(read_u32(b + B::drawable), 0u) << "the drawable is released";
    step(h);
    EXPECT_FALSE(alive(h));
    keep_heap_use();
}

// Falling through the ground: the narrow pieces, the height taken, and the
// burst on a tile that reaches the surface level.
TEST_F(Kind14, TheGroundEndsTheTumbleInABreakUpOrABurst) {
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged);
        GroundGrid g = GroundGrid::distinct(8, 8);
        g.height_base = ground_height;
        if (flagged) g.tile_at(2, 2).flags = TerrainTileDescriptor::reaches_surface;
        plant_ground_grid(rdram, g);
        const std::uint32_t h = spawn(plant());
        const std::uint32_t b = block_of(h);
        write_u16(b + B::state, B::state_tumbling);
        write_float(b + ObjectBody::position + 4, ground_height - 0.01f);
        write_float(b + ObjectBody::velocity + 4, 5.0f);
        write_float(b + B::tumble_axis, 1.0f);
        step(h);
        EXPECT_EQ(state(h), flagged ? 5 : 4);
        EXPECT_EQ(read_u8(b + B::variant), B::pieces_narrow);
        EXPECT_FLOAT_EQ(read_float(b + ObjectBody::position + 4), ground_height);
        step(h);
        EXPECT_FALSE(alive(h));
        keep_heap_use();
    }
}

// The draw lifts the model by the pulse for its own call only: the frame
// others read keeps the position.
TEST_F(Kind14, TheDrawLeavesThePositionAsItWas) {
    write_draw_record();
    write_float(D::lift_base, 1.0f);
    write_float(D::lift_scale, 3.0f);
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    write_float(b + B::pulse, 2.0f);
    // The ground sprite's light: the terrain's first, dark.
    for (std::uint32_t a = 0; a < 0x20; a += 4) write_u32(scratch_start + 0x3000 + a, 0);
    write_u32(terrain_first_light, scratch_start + 0x3000);
    const std::vector<std::uint8_t> before = read_bytes(b, ObjectBody::size);
    write_u8(game_cutscene_active, 1);
    message(h, task_msg_draw, draw_record);
    write_u8(game_cutscene_active, 0);
    EXPECT_EQ(read_bytes(b, ObjectBody::size), before);
    end(h);
}

// A ram pushes the object away from the other, tumbles it and sends the
// other a hit of 50; in state 2 it only acknowledges.
TEST_F(Kind14, ARamPushesTumblesAndHitsTheOther) {
    const std::uint32_t h = spawn(plant());
    const std::uint32_t other = spawn(plant());
    const std::uint32_t b = block_of(h);
    write_float(block_of(other) + ObjectBody::position, 1.0f);
    write_u16(touch, static_cast<std::uint16_t>(other));
    write_u8(touch + 2, 0);
    message(h, task_msg_touched, touch);
    EXPECT_EQ(read_u8(touch + 2), 1u);
    EXPECT_EQ(state(h), 2);
    EXPECT_NEAR(read_float(b + ObjectBody::velocity), 3.0f, 1e-6f) << "away from the other along x";
    EXPECT_EQ(hit_points(other), 0) << "50 of its 50";
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
    EXPECT_EQ(read_u32(read_u32(b + X::placement) + P::hit_points_per_setting), 0u);
    // In state 2 only the byte.
    const glm::vec3 v = vec(b + ObjectBody::velocity);
    write_u8(touch + 2, 0);
    message(h, task_msg_touched, touch);
    EXPECT_EQ(read_u8(touch + 2), 1u);
    EXPECT_EQ(vec(b + ObjectBody::velocity), v);
    end(h);
    end(other);
    keep_heap_use();
}

// A ram from a handle whose task has ended reads no block: nothing moves.
TEST_F(Kind14, ARamFromAnEndedTaskPushesNothing) {
    const std::uint32_t h = spawn(plant());
    const std::uint32_t gone = spawn(plant());
    end(gone);
    write_u16(touch, static_cast<std::uint16_t>(gone));
    write_u8(touch + 2, 0);
    message(h, task_msg_touched, touch);
    EXPECT_EQ(read_u8(touch + 2), 1u);
    EXPECT_EQ(state(h), 0);
    EXPECT_EQ(hit_points(h), 50);
    end(h);
}

// The beep needs a member of list 1; without one its timer is still reset.
TEST_F(Kind14, TheBeepTimerIsResetWithoutAListOneMember) {
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    write_u16(b + B::state, B::state_travelling);
    write_float(b + B::beep_timer, 0.0f);
    for (std::uint32_t c = 0; c < 3; ++c) write_float(b + B::destination + 4 * c, 12.0f);
    step(h);
    EXPECT_FLOAT_EQ(read_float(b + B::beep_timer), 0.5f);
    end(h);
}

}  // namespace

namespace {

// Placements are level data: a home name's offset that leaves RDRAM stops
// naming the handler.
class Kind14BadInput : public Kind14 {};

TEST_F(Kind14BadInput, AHomeNameOutsideRdramStopsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            const std::uint32_t p = plant();
            write_u32(p + Q::home_name, 0x7FFFFFF0u);
            spawn(p);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] ovl0_func_800BC4D8: record outside RDRAM at");
}

}  // namespace
