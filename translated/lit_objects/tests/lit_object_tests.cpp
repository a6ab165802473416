// The lit object of kind 50: its creation from the placement and the fixed
// model name with the creation slot, the messages it ignores, the idle
// sweeps while a slot is free, the trigger chain from the byte and the word
// variables to its end, the range count, the end's return to the grid, the
// hits, and the drawing; each path's count of random draws.
#include <cmath>

#include "aesk_testing/translated/write_set.h"
#include "lit_objects/tests/lit_object_fixture.h"
#include "records/level_objects.h"

namespace {

using namespace lit_objects_test;
using translated::testing::RandomDraws;
using B = LitObjectBlock;
using L = VertexLightSlot;
using S = VertexLightState;
using V = ObjectValues;

// Spawns an object from a placement in emulated game memory, drives it with timed updates and task
// messages, and compares the memory it leaves with expected values. The fixture shares the
// placement, the model, the grid cell and the random seed between the steps. Placement words are
// set before spawn(), while a seed meant for a later step is written after it, because creation
// itself draws twice. Comparing the final seed with the one a known number of draws leads to shows
// how many a path consumed. Tests that spawn in a loop end a surviving object before the next
// pass.
class LitObject : public LitObjectTest {};

TEST_F(LitObject, CreationPlacesTheModelAndStartsTheCreationSlot) {
    const std::uint32_t seed = 0x0BADF00Du;
    write_u32(random_seed, seed);
    const std::uint32_t h = spawn();
    ASSERT_NE(h, none);
    EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 2));
    const std::uint32_t D = data(h);
    ASSERT_NE(D, 0u);
    const std::uint32_t instance = read_u32(D + B::instance);
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::instance), instance);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), D + B::pose);
    EXPECT_EQ(read_u32(D + B::placement), placement);
    // Compared word for word, zeros included, so a stray write into the pose fails as surely as a
    // missing one.
    const float pose[12] = {0, 0, 50, 0, 0, V::axis, 0, V::axis, 0, 0, 0, 0};
    for (std::uint32_t k = 0; k < 12; ++k) EXPECT_EQ(read_float(D + B::pose + 4 * k), pose[k]) << "pose word " << k;
    EXPECT_EQ(state_of(h), B::idle);
    EXPECT_EQ(read_u32(lights(h) + S::mesh), mesh);
    EXPECT_NE(read_u32(lights(h) + S::lists), 0u);
    // The model record is made a unit sphere at its origin without collision parts.
    EXPECT_EQ(read_u32(model + ModelRecord::collision_parts), 0u);
    EXPECT_EQ(read_float(model + ModelRecord::bounds), V::axis);
    // The division is grouped first on purpose: the comparison is exact, and another order of
    // float operations could round to a different last bit.
    EXPECT_EQ(read_float(D + B::scale), V::size * (V::scale_unit / V::extent));
    EXPECT_EQ(read_float(D + B::radius), V::size * V::radius_scale);
    EXPECT_EQ(read_float(D + B::timer), 0.0f);
    // The creation slot from template 3.
    const std::uint32_t s = lights(h) + S::slot(0);
    EXPECT_EQ(read_u16(s + L::mode), L::active | L::height_band);
    EXPECT_EQ((std::vector<std::uint32_t>{read_u8(s), read_u8(s + 1), read_u8(s + 2), read_u8(s + 3)}),
              (std::vector<std::uint32_t>{30, 60, 90, 0}));
    EXPECT_EQ(read_float(s + L::weights), 5.0f);
    EXPECT_EQ(read_float(s + L::weights + 4), 7.0f);
    EXPECT_EQ(read_float(s + L::weights + 8), -9.0f);
    EXPECT_EQ(read_float(s + L::weight_a), V::creation_a);
    EXPECT_EQ(read_float(s + L::threshold), V::creation_threshold);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(s + L::direction)), 256);
    EXPECT_EQ(read_u16(s + L::direction + 2), 0u);
    EXPECT_EQ(read_float(s + L::spin + 8), V::spin_z);
    EXPECT_EQ(read_float(s + L::phase), V::creation_phase);
    // With a rate of zero the creation slot's phase stands still, so the slot stays lit until the
    // trigger gives it a rate.
    EXPECT_EQ(read_float(s + L::phase_rate), 0.0f);
    EXPECT_EQ(read_float(s + L::pulse), V::creation_pulse);
    // Mode 0 marks a slot as free; later effects look for such a slot, so the first one lands in
    // slot 1.
    for (std::uint32_t i = 1; i < 4; ++i) EXPECT_EQ(mode_of(h, i), 0u) << "slot " << i;
    EXPECT_TRUE(live(h));
    bool in_first = false;
    for (std::uint32_t t : tasks_along(read_u16(first_list))) in_first = in_first || t == h;
    EXPECT_TRUE(in_first);
}

TEST_F(LitObject, MessagesOutsideOneToFiveChangeNothing) {
    const std::uint32_t h = spawn();
    const std::uint32_t record = record_of(h);
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    // 0 and 6 are the nearest values on either side of the handled range. An ignored message still
    // returns 1.
    for (std::uint32_t message : {0u, 6u, 7u, 11u, 0x1000u, 0x10000u}) {
        const translated::testing::RdramSnapshot before(rdram);
        EXPECT_EQ(call_v0(func_8006FA48, {record, message, step}), 1u) << message;
        // Only the handler's own frame below sp may change.
        EXPECT_TRUE(before.changed_outside(rdram, {{sp - 0x400, 0x400}}).empty()) << "message " << message;
    }
}

TEST_F(LitObject, SweepsWaitForAFreeSlotWhileTheTimerKeepsFalling) {
    const std::uint32_t h = spawn();
    // Slot 0 is already held by the creation light, so marking 1 to 3 active leaves none of the
    // four free.
    for (std::uint32_t i = 1; i < 4; ++i) write_u16(lights(h) + S::slot(i) + L::mode, L::active);
    const std::uint32_t seed = 0x2468ACE1u;
    write_u32(random_seed, seed);
    step_once(h, 0.5f);
    step_once(h, 0.25f);
    // The timer starts at 0 and goes below zero while it waits: 0 - 0.5 - 0.25 = -0.75. These
    // steps are exact in binary, so plain equality holds.
    EXPECT_EQ(read_float(data(h) + B::timer), -0.75f);
    EXPECT_EQ(read_u32(random_seed), seed) << "no sweep without a free slot";
    // Slot 2 frees: the next update sweeps in it.
    write_u16(lights(h) + S::slot(2) + L::mode, 0);
    write_u32(random_seed, seed);
    step_once(h, 0.25f);
    // One sweep takes four draws in a fixed order: heading, template, spin, pause. The
    // expectations below index them from 1, so a reordered draw breaks them even if the count
    // stays right.
    EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 4));
    const std::uint32_t s = lights(h) + S::slot(2);
    EXPECT_EQ(read_u16(s + L::mode), L::active | L::radial);
    const auto draw = [&](std::uint32_t n) { return static_cast<std::int32_t>(static_cast<std::int16_t>(RandomDraws::draw(seed, n))); };
    const std::uint32_t t = static_cast<std::uint32_t>(draw(2) % 3);
    // The first base byte identifies the template, being ten times its number here: 0, 10 or 20
    // for the three sweeps, as 30 was for the creation slot's template 3.
    EXPECT_EQ(read_u8(s), 10 * t) << "template " << t;
    // A non-negative draw gives a turn from 180 down to -179: a remainder of 100 gives 80, one of
    // 350 gives -170.
    const std::int32_t turn = 180 - draw(3) % 360;
    float spin = static_cast<float>(turn);
    // A turn smaller in size than min_spin is adjusted according to its sign; a turn of exactly 0
    // counts as positive and takes spin_up.
    if (V::min_spin > std::abs(turn)) spin += turn >= 0 ? V::spin_up : V::spin_down;
    EXPECT_EQ(read_float(s + L::spin + 4), spin);
    EXPECT_EQ(read_float(s + L::phase_rate), V::sweep_rate);
    // The pause is set afresh from the low eight bits of the fourth draw. Neither the time the
    // timer had run below zero nor this update's 0.25 is taken off it.
    EXPECT_EQ(read_float(data(h) + B::timer),
              V::sweep_pause + static_cast<float>(RandomDraws::draw(seed, 4) & 0xFF) / V::sweep_divisor);
    // The heading's direction, horizontal, then spun about Y by the same
    // update's advance and kept 256 long.
    const double a = static_cast<double>(draw(1)) * effect_tasks_test::radians_per_unit;
    const double x = V::sweep_dir * std::cos(a), z = -V::sweep_dir * std::sin(a);
    // The new slot is already advanced in the update that creates it, so the expected direction
    // includes a quarter unit of spin: a spin of 80 turns it by 20 angle units.
    const double turn_angle = 0.25 * spin * effect_tasks_test::radians_per_unit;
    const double x2 = std::cos(turn_angle) * x + std::sin(turn_angle) * z, z2 = -std::sin(turn_angle) * x + std::cos(turn_angle) * z;
    // Dividing by this scales the vector to length 256. For x2 = 300 and z2 = 400 it is 500 / 256,
    // which gives about 153.6 and 204.8.
    const double length = std::sqrt(x2 * x2 + z2 * z2) / 256.0;
    const std::int16_t dx = static_cast<std::int16_t>(read_u16(s + L::direction));
    const std::int16_t dz = static_cast<std::int16_t>(read_u16(s + L::direction + 4));
    // The slot stores whole numbers, so the tolerance covers the lost fraction and the difference
    // between float and double arithmetic.
    EXPECT_NEAR(dx, x2 / length, 1.5);
    EXPECT_NEAR(dz, z2 / length, 1.5);
    EXPECT_EQ(read_u16(s + L::direction + 2), 0u);
}

// One way to set off the object: the two conditions in the placement and the values planted in the
// variables they name. A variable number of 0 switches its condition off, and nothing is planted
// for it.
struct Trigger {
    const char* name;
    std::uint32_t byte_index, byte_value, byte_planted;
    std::uint32_t word_index;
    std::int32_t word_threshold, word_planted;
};

class LitObjectTriggers : public LitObjectTest, public ::testing::WithParamInterface<Trigger> {};

// Takes one object through idle, triggered, rising and fading to its end. The first update only
// notices the variables; the second lights the trigger slot.
TEST_P(LitObjectTriggers, TheChainRunsFromIdleToItsEnd) {
    const Trigger& c = GetParam();
    write_u32(placement + LitPlacement::byte_variable, c.byte_index);
    write_u32(placement + LitPlacement::byte_value, c.byte_value);
    write_u32(placement + LitPlacement::word_variable, c.word_index);
    // The threshold is signed and stored as its bit pattern. -5 becomes 0xFFFFFFFB, so the case
    // that plants 1 passes only with a signed comparison; unsigned, 1 would fall short.
    write_u32(placement + LitPlacement::word_threshold, static_cast<std::uint32_t>(c.word_threshold));
    if (c.byte_index != 0) write_u8(MissionVariables::byte_at(c.byte_index), static_cast<std::uint8_t>(c.byte_planted));
    // Variable numbers start at 1, so word 7 lies six words past the base.
    if (c.word_index != 0) write_u32(MissionVariables::words + 4 * (c.word_index - 1), static_cast<std::uint32_t>(c.word_planted));
    const std::uint32_t h = spawn();
    write_float(data(h) + B::timer, 100.0f);  // no sweep in the way
    step_once(h, 0.1f);
    ASSERT_EQ(state_of(h), B::triggered);
    const std::uint32_t seed = 0x13572468u;
    // Seeded between the two updates, so the two draws counted belong to the step from triggered
    // to rising.
    write_u32(random_seed, seed);
    step_once(h, 0.1f);
    EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 2));
    ASSERT_EQ(state_of(h), B::rising);
    EXPECT_EQ(read_float(lights(h) + S::slot(0) + L::phase_rate), V::trigger_rate) << "the creation slot now ages";
    const std::uint32_t s = lights(h) + S::slot(1);
    // Read back as signed: -256 is stored as 0xFF00, which would otherwise compare as 65280.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(s + L::direction + 2)), -256);
    EXPECT_EQ(read_float(data(h) + B::timer), V::rise_time);
    // Rising: the trigger slot's threshold follows the timer until the fade.
    step_once(h, 0.5f);
    // The threshold uses the timer as it stood before this update's 0.5 came off, so it still
    // shows the full rise time and trails the timer by one update.
    EXPECT_EQ(read_float(s + L::threshold), V::rise_time * V::rise);
    EXPECT_EQ(state_of(h), B::rising);
    step_once(h, 1.0f);
    // The rising updates add up to 0.5 + 1.0 + 0.75 = 2.25 time units, and by the last of them the
    // fade has begun.
    step_once(h, 0.75f);
    EXPECT_EQ(state_of(h), B::fading);
    EXPECT_EQ(read_float(s + L::phase_rate), V::fade_rate);
    // Fading: ends once every slot has run out, and stays out of the grid.
    for (int i = 0; i < 200 && live(h); ++i) step_once(h, 0.1f);
    EXPECT_FALSE(live(h));
    EXPECT_FALSE(in_grid());
    EXPECT_EQ(read_u16(placement + LevelRecord::task), none);
}

// Covers a matching byte, a word exactly at its threshold, the highest variable number 128 with a
// negative threshold, and a matching byte beside a word one short (9 against 10), which shows that
// either condition alone is enough.
INSTANTIATE_TEST_SUITE_P(
    Variables, LitObjectTriggers,
    ::testing::Values(Trigger{"byte_equal", 5, 3, 3, 0, 0, 0}, Trigger{"word_reached", 0, 0, 0, 7, 40, 40},
                      Trigger{"word_above", 0, 0, 0, 128, -5, 1}, Trigger{"byte_set_word_short", 1, 9, 9, 2, 10, 9}),
    [](const ::testing::TestParamInfo<Trigger>& info) { return std::string(info.param.name); });

// Both conditions are switched on and each misses by one: byte 2 against 3, word 39 against 40.
TEST_F(LitObject, NoTriggerWhileTheVariablesFallShort) {
    write_u32(placement + LitPlacement::byte_variable, 5);
    write_u32(placement + LitPlacement::byte_value, 3);
    write_u8(MissionVariables::byte_at(5), 2);
    write_u32(placement + LitPlacement::word_variable, 7);
    write_u32(placement + LitPlacement::word_threshold, 40);
    write_u32(MissionVariables::words + 4 * 6, 39);
    const std::uint32_t h = spawn();
    for (int i = 0; i < 5; ++i) step_once(h, 0.1f);
    EXPECT_EQ(state_of(h), B::idle);
}

// Variable numbers come from level files and mods: outside 1..128 they
// read as 0.
TEST_F(LitObject, VariableNumbersOutsideTheVariablesReadAsZero) {
    struct Case {
        const char* name;
        std::uint32_t byte_index, byte_value, word_index;
        std::int32_t threshold;
        bool triggers;
    };
    // A number out of range is not the same as number 0: it reads as 0 and is still compared, so
    // byte 129 matches a wanted 0 and word 200 reaches a threshold of 0. The two idle cases ask
    // for 1 and also show that the condition left at number 0 does not trigger.
    const Case cases[] = {
        {"byte 129 equals 0", 129, 0, 0, 0, true},
        {"byte 0x80000000 is not 1", 0x80000000u, 1, 0, 0, false},
        {"word 200 reaches 0", 0, 0, 200, 0, true},
        {"word -1 falls short of 1", 0, 0, 0xFFFFFFFFu, 1, false},
    };
    for (const Case& c : cases) {
        // Byte 1 holds a value no case asks for, so a number that wrongly landed there would match
        // neither 0 nor 1.
        write_u8(MissionVariables::byte_at(1), 0x77);
        write_u32(placement + LitPlacement::byte_variable, c.byte_index);
        write_u32(placement + LitPlacement::byte_value, c.byte_value);
        write_u32(placement + LitPlacement::word_variable, c.word_index);
        write_u32(placement + LitPlacement::word_threshold, static_cast<std::uint32_t>(c.threshold));
        const std::uint32_t h = spawn();
        write_float(data(h) + B::timer, 100.0f);
        step_once(h, 0.1f);
        EXPECT_EQ(state_of(h), c.triggers ? B::triggered : B::idle) << c.name;
        end(h);
        // An object that ends while idle is filed in the grid again, so the cell is emptied and
        // the grid rebuilt to give the next case the same start.
        write_u16(cell, ObjectGrid::empty_cell);
        one_cell_grid();
    }
}

TEST_F(LitObject, AModelThatCannotBeMadeEndsTheObject) {
    // The name must be replaced before spawn(), since the model is made during creation. The
    // object then ends without a single update and leaves no task in its placement.
    write_cstring(LitObjectData::model_name, "none");
    const std::uint32_t h = spawn();
    EXPECT_FALSE(live(h));
    EXPECT_EQ(read_u16(placement + LevelRecord::task), none);
}

TEST_F(LitObject, OutOfRangeEndsOnTheTwentyFirstUpdateOnlyWithTheRangeWord) {
    for (const std::uint32_t range_test : {0u, 1u}) {
        write_u32(placement + LitPlacement::range_test, range_test);
        write_float(ActivationPoint::address, 500.0f);  // far from the object
        const std::uint32_t h = spawn();
        // Keeps sweeps out of the way: 21 updates of 0.1 take off only about 2.1.
        write_float(data(h) + B::timer, 1000.0f);
        // Twenty updates out of range are tolerated; the next one ends the object.
        for (int i = 1; i <= 20; ++i) step_once(h, 0.1f);
        EXPECT_TRUE(live(h)) << range_test;
        step_once(h, 0.1f);
        EXPECT_EQ(live(h), range_test == 0) << range_test;
        if (range_test == 1) {
            EXPECT_TRUE(in_grid()) << "an end while idle files the placement again";
        } else {
            // Without the range word the updates are not even counted, so the object cannot end
            // this way however long it stays far off.
            EXPECT_EQ(read_u16(data(h) + B::out_of_range), 0u);
            end(h);
            write_u16(cell, ObjectGrid::empty_cell);
            one_cell_grid();
        }
    }
}

// A single update in range sets the count back to 0 rather than lowering it by one, so only an
// unbroken run out of range can end the object. Fifteen stays below the limit of twenty.
TEST_F(LitObject, InRangeResetsTheCount) {
    write_u32(placement + LitPlacement::range_test, 1);
    write_float(ActivationPoint::address, 500.0f);
    const std::uint32_t h = spawn();
    write_float(data(h) + B::timer, 1000.0f);
    for (int i = 0; i < 15; ++i) step_once(h, 0.1f);
    EXPECT_EQ(read_u16(data(h) + B::out_of_range), 15u);
    write_float(ActivationPoint::address, 0.0f);
    step_once(h, 0.1f);
    EXPECT_EQ(read_u16(data(h) + B::out_of_range), 0u);
}

// One hit and its expected answer: the object's state, the hit's type and whether it carries a
// point, then whether a particle appears and which template the flash uses.
struct Hit {
    const char* name;
    std::uint32_t state;
    std::uint32_t type;
    bool point;
    bool puff;
    int flash_template;  // -1: no flash
};

class LitObjectHits : public LitObjectTest, public ::testing::WithParamInterface<Hit> {};

TEST_P(LitObjectHits, AnswerByTypeAndState) {
    const Hit& c = GetParam();
    const std::uint32_t h = spawn();
    // The state is written directly instead of being reached through the trigger chain, so slot 1
    // is still free in all cases and a mode of 0 there can only mean that no flash was lit.
    write_u8(data(h) + B::state, static_cast<std::uint8_t>(c.state));
    const std::uint32_t hitter = create(10);
    // A unit vector, since 0.36 + 0.64 = 1; at length 256 it becomes 0, 153.6 and -204.8.
    hit_record(hitter, c.type, c.point, 0.0f, 0.6f, -0.8f);
    const std::uint32_t puffs = particles();
    const std::uint32_t seed = 0x5A5A5A5Au;
    // Seeded after both tasks exist, so that creation's own draws are not counted with the hit's.
    write_u32(random_seed, seed);
    send(h, task_msg_hit, hit);
    EXPECT_EQ(particles(), puffs + (c.puff ? 1 : 0));
    // The flash draws two random numbers, the puff its own two.
    EXPECT_EQ(RandomDraws::draws_between(seed, read_u32(random_seed), 16), (c.puff ? 2 : 0) + (c.flash_template < 0 ? 0 : 2));
    const std::uint32_t s = lights(h) + S::slot(1);
    if (c.flash_template < 0) {
        EXPECT_EQ(read_u16(s + L::mode), 0u);
    } else {
        EXPECT_EQ(read_u16(s + L::mode), L::active);
        EXPECT_EQ(read_u8(s), 10u * c.flash_template);
        // Facing the hit: the model-space direction, 256 long, truncated.
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(s + L::direction)), 0);
        const std::int16_t y = static_cast<std::int16_t>(read_u16(s + L::direction + 2));
        const std::int16_t z = static_cast<std::int16_t>(read_u16(s + L::direction + 4));
        // 153.6 truncates to 153, but the neighbouring value is accepted too, because float
        // rounding in the transform and scaling can shift the last unit.
        EXPECT_TRUE(y == 153 || y == 154) << y;
        EXPECT_TRUE(z == -204 || z == -205) << z;
        EXPECT_EQ(read_float(s + L::threshold), V::hit_threshold);
        EXPECT_EQ(read_float(s + L::phase_rate), V::hit_rate);
    }
    // The hitting task ends in every case.
    bool ended = false;
    // The message log is searched for an end sent to the hitter, which is expected even when the
    // hit has no point and shows nothing.
    for (const Delivery& d : deliveries) ended = ended || (d.task == hitter && d.message == task_msg_end);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(live(h));
}

// Types 2 and 4 flash with template 7, types 0 and 9 with template 6. Type 7 and a hit without a
// point give neither puff nor flash. While rising (2) or fading (3) the puff remains but the flash
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    Types, LitObjectHits,
    ::testing::Values(Hit{"plain", 0, 0, true, true, 6}, Hit{"strong", 0, 2, true, true, 7},
                      Hit{"strong_four", 0, 4, true, true, 7}, Hit{"shot_only", 0, 7, true, false, -1},
                      Hit{"no_point", 0, 1, false, false, -1}, Hit{"rising", 2, 1, true, true, -1},
                      Hit{"fading", 3, 6, true, true, -1}, Hit{"beyond_seven", 0, 9, true, true, 6}),
    [](const ::testing::TestParamInfo<Hit>& info) { return std::string(info.param.name); });

TEST_F(LitObject, DrawingColoursAndQueuesOnlyWhatTheViewSees) {
    for (const bool ahead : {true, false}) {
        place(0.0f, 0.0f, ahead ? 50.0f : -50.0f);
        const std::uint32_t h = spawn();
        const std::uint32_t instance = read_u32(data(h) + B::instance);
        // The head of the view's list is cleared first, so a zero after the draw means that
        // nothing was queued.
        write_u32(view, 0);
        // Taken after spawn() and before the draw, so the hidden pass can show that drawing left
        // the mesh flags untouched.
        const std::uint32_t word = read_u32(mesh + ModelMesh::flags);
        send(h, task_msg_draw, context);
        if (ahead) {
            EXPECT_EQ(read_u32(view), instance + ModelInstance::parts);
            // Zero links both ways: the part is alone in the list.
            EXPECT_EQ(read_u32(instance + ModelInstance::parts + ModelNode::next), 0u);
            EXPECT_EQ(read_u32(instance + ModelInstance::parts + ModelNode::previous), 0u);
            // Of the three bits in the mask, colouring must leave 0x20 set and both 0x80 and 0x100
            // clear.
            EXPECT_EQ(read_u32(mesh + ModelMesh::flags) & 0x1A0u, 0x20u) << "coloured";
        } else {
            EXPECT_EQ(read_u32(view), 0u);
            EXPECT_EQ(read_u32(mesh + ModelMesh::flags), word) << "not coloured";
        }
        end(h);
    }
}

}  // namespace
