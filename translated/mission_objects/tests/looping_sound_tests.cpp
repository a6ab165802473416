// The looping sound that follows a mission object, run on the real task
// system and the real emitter routines: what its creation starts and links,
// the voice value it derives from the object's speed and climb each frame,
// and its end when the object's task goes.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_objects.h"
#include "records/object_state_record.h"
#include "records/sound.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using B = LoopingSoundBlock;
using L = LoopingSoundDescriptor;

// Starts a looping-sound task on a planted object, steps it by message and checks which emitter
// and voice routines it calls, with which arguments. The set-up plants four sound descriptors, a
// list for the sounds and a target task that owns the object. A test then calls start() to create
// the sound and step() to run a frame, and looks at the calls the recorder saw. The recorder sees
// only what happens after watch(), so where a test places watch() decides whether creation,
// stepping or both are counted.
constexpr std::uint32_t object = MissionTest::scratch_start + 0x100;
// Two halfwords, the handle of the task to follow and then the sound's kind, as start() writes
// them.
constexpr std::uint32_t argument = MissionTest::scratch_start + 0x200;
constexpr std::uint32_t dt_word = MissionTest::scratch_start + 0x210;
// The kind used unless a test asks for another. By plant_descriptor it has sound 0x42, levels 22
// and 102, roll-off 2.25 and distance 502; kind 3 is avoided here because its sound can be
// replaced.
constexpr std::uint32_t kind = 2;

// Float arguments are recorded as raw words, so expected values are compared in that form.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class LoopingSound : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        // Every list starts as none, and only the looping sounds' list gets a real head, the one
        // list the sound is expected to join.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        write_u16(list_head, static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        write_u32(GameProgress::address + GameProgress::second_flags, 0);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, 0);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, none);
        write_float(dt_word, 1.0f / 30.0f);
        for (std::uint32_t k = 0; k <= 3; ++k) plant_descriptor(k, static_cast<std::uint16_t>(0x40 + k));
        // The offset and the base stand once for all kinds, at fixed addresses outside the
        // descriptors' index.
        write_float(L::speed_offset, 1.0f);
        write_float(L::value_base, 1000.0f);
        for (std::uint32_t w = 0; w < 12; ++w) write_float(object + 4 * w, 0.0f);
        // The small blocks' pool page is the task system's to keep.
        end(create(10, task_flag_small_data));
        target = create(50);
        write_u32(record_of(target) + GameTaskRecord::object, object);
        // Comes last, when the list head, the pool page and the target's task have all been made.
        keep_heap_use();
    }
    void TearDown() override {
        // The recorder was built on the base fixture's memory and context, so it goes before the
        // base is torn down.
        recorder.reset();
        MissionTest::TearDown();
    }

    // Each kind distinct in every field, so that a field read from the wrong
    // place or passed in the wrong order shows.
    void plant_descriptor(std::uint32_t k, std::uint16_t sound) {
        const std::uint32_t d = L::at(k);
        write_u16(d + L::sound, sound);
        write_u8(d + L::quiet_level, 20 + k);
        write_u8(d + L::loud_level, 100 + k);
        write_float(d + L::roll_off, 0.25f + static_cast<float>(k));
        write_float(d + L::max_distance, 500.0f + static_cast<float>(k));
        // The speed and value fields are the same for each kind, so the arithmetic of the value
        // cases does not depend on which kind is played.
        write_float(d + L::speed_start, 2.0f);
        write_float(d + L::speed_full, 10.0f);
        write_u16(d + L::speed_range, 4000);
        write_u16(d + L::value_scale, 200);
    }
    void velocity(float x, float y, float z) {
        write_float(object + ObjectBody::velocity, x);
        write_float(object + ObjectBody::velocity + 4, y);
        write_float(object + ObjectBody::velocity + 8, z);
    }
    // Climb is the y part of the forward vector, not of the velocity, so the two can be set
    // independently.
    void climb(float y) { write_float(object + ObjectBody::forward + 4, y); }

    // Replaces any earlier recorder, and with it the calls seen so far.
    void watch() {
        recorder = std::make_unique<CallRecorder>(rdram, ctx);
        recorder->trace(true);
    }
    std::vector<RecordedCall> calls(std::initializer_list<std::string_view> names) const { return recorder->named(names); }

    // An argument of 0 stands for the fixture's target. The handle comes back even when the task
    // ended during its own creation, so a test must ask live() before it uses the block.
    std::uint32_t start(std::uint32_t of = 0, std::uint32_t sound_kind = kind) {
        write_u16(argument, static_cast<std::uint16_t>(of == 0 ? target : of));
        write_u16(argument + 2, static_cast<std::uint16_t>(sound_kind));
        const std::uint32_t h = call_v0(func_800373BC, {looping_sound_handler, argument, task_flag_small_data, 100});
        return h;
    }
    // Valid only while the task lives; tests that end the sound fetch the address beforehand.
    std::uint32_t block_of(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    void step(std::uint32_t h) { send(h, task_msg_step, dt_word); }
    // A record alone is not enough: its first word must still be the looping sound's handler, so a
    // record cleared or taken by another kind of task does not count. The test for none comes
    // first, before the handle is looked up.
    bool live(std::uint32_t h) const { return h != none && record_of(h) != 0 && read_u32(record_of(h)) == looping_sound_handler; }

    // The tasks in the looping sounds' list, after its head.
    std::vector<std::uint32_t> listed() const {
        std::vector<std::uint32_t> out = tasks_along(read_u16(list_head));
        // Needs the list head to be there, since erasing from an empty vector is undefined.
        out.erase(out.begin());
        return out;
    }
    // The value set on the voice by the last step.
    std::uint32_t last_value() const {
        const std::vector<RecordedCall> set = calls({"func_8008DD50"});
        // Without any call the answer is 0xFFFFFFFF, which no case expects, as the largest value
        // there is 0x3FFF.
        return set.empty() ? 0xFFFFFFFFu : set.back().a[1];
    }

    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::looping_sounds);
    std::uint32_t target = none;
    std::unique_ptr<CallRecorder> recorder;
};

TEST_F(LoopingSound, StartsTheKindsEmitterOnTheObjectWatchesItAndJoinsItsList) {
    watch();
    const std::uint32_t h = start();
    ASSERT_TRUE(live(h));
    const std::uint32_t D = block_of(h);
    const std::vector<RecordedCall> started = calls({"func_800864BC"});
    ASSERT_EQ(started.size(), 1u);
    const RecordedCall& c = started[0];
    const std::uint32_t d = L::at(kind);
    EXPECT_EQ(c.a[0], D + B::emitter);
    EXPECT_EQ(c.a[1], object);
    EXPECT_EQ(c.a[2], object + ObjectBody::velocity);
    EXPECT_EQ(c.a[3], bits(500.0f + kind));
    // The roll-off, the emitter's options, the effect, then loud and quiet.
    const std::vector<std::uint32_t> stacked(c.words, c.words + 5);
    // For kind 2 the five words are 2.25 as bits, 15, 0x42, 102 and 22.
    EXPECT_EQ(stacked, (std::vector<std::uint32_t>{bits(0.25f + kind), 15, 0x40 + kind, 100 + kind, 20 + kind}));
    EXPECT_EQ(read_u16(D + B::target), target);
    EXPECT_EQ(read_u16(D + B::kind), kind);
    EXPECT_EQ(read_u32(D + B::descriptor), d);
    EXPECT_EQ(listed(), (std::vector<std::uint32_t>{h}));
    // The sound holds a handle of its own for watching, not just the target's number, and
    // func_800375E8 leads from it back to the target.
    const std::uint32_t w = read_u16(D + B::watch);
    ASSERT_NE(w, none);
    EXPECT_EQ(call_v0(func_800375E8, {w}), target) << "the watch follows the object's task";
    end(h);
}

struct SoundCase {
    const char* name;
    bool other_name, on_player;
    std::uint32_t kind;
    std::uint32_t sound;
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class LoopingSoundEffect : public LoopingSound, public ::testing::WithParamInterface<SoundCase> {};

// The replacement 0x77 needs all three conditions. Each other case drops one of them and must fall
// back to its descriptor's sound, 0x43 for kind 3 and 0x42 for kind 2.
TEST_P(LoopingSoundEffect, TakesTheOtherCraftsEffectOnlyForKind3OnThePlayerWithTheName) {
    const SoundCase& c = GetParam();
    if (c.other_name) write_u32(GameProgress::address + GameProgress::second_flags, code_other_craft_name);
    if (c.on_player) write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(target));
    watch();
    const std::uint32_t h = start(0, c.kind);
    const std::vector<RecordedCall> started = calls({"func_800864BC"});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].words[2], c.sound);
    end(h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopingSoundEffect,
    ::testing::Values(SoundCase{"all_three", true, true, 3, 0x77}, SoundCase{"without_the_name", false, true, 3, 0x43},
                      SoundCase{"another_object", true, false, 3, 0x43}, SoundCase{"another_kind", true, true, 2, 0x42}),
    [](const ::testing::TestParamInfo<SoundCase>& i) { return std::string(i.param.name); });

TEST_F(LoopingSound, ATargetWithoutObjectEndsTheTaskBeforeItMakesAnything) {
    write_u32(record_of(target) + GameTaskRecord::object, 0);
    // The pool's block as an earlier task left it.
    const std::uint32_t earlier = create(10, task_flag_small_data);
    const std::uint32_t dirty = read_u32(record_of(earlier) + GameTaskRecord::data);
    // The block is filled with a pattern that looks like live handles and pointers. If the early
    // end trusted the block's old contents, it would release or stop something that this task
    // never made, and the recorder would show the call.
    for (std::uint32_t k = 0; k < B::size; k += 4) write_u32(dirty + k, 0x5A5A5A5Au);
    end(earlier);
    watch();
    const std::uint32_t h = start();
    EXPECT_FALSE(live(h));
    EXPECT_TRUE(calls({"func_800864BC", "func_80037558"}).empty());
    EXPECT_TRUE(calls({"func_80036498", "func_800868BC"}).empty()) << "nothing made, nothing released or stopped";
    EXPECT_TRUE(listed().empty());
}

TEST_F(LoopingSound, EndsWhenTheWatchedTaskEndsStoppingItsSoundOnce) {
    const std::uint32_t h = start();
    // Fetched while the task still lives, because the stop call is compared with this address
    // after the task is gone.
    const std::uint32_t D = block_of(h);
    watch();
    step(h);
    EXPECT_TRUE(live(h));
    end(target);
    target = none;
    step(h);
    EXPECT_FALSE(live(h));
    const std::vector<RecordedCall> stops = calls({"func_800868BC"});
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].a[0], D + B::emitter);
    EXPECT_EQ(calls({"func_80036498"}).size(), 1u);
    EXPECT_TRUE(listed().empty());
}

// Here the target's task goes on living and only its object pointer is cleared, so the watch alone
// would not notice. The sound must end in that same step, before any voice value is set.
TEST_F(LoopingSound, EndsWhenTheWatchedTaskLosesItsObject) {
    const std::uint32_t h = start();
    watch();
    write_u32(record_of(target) + GameTaskRecord::object, 0);
    step(h);
    EXPECT_FALSE(live(h));
    EXPECT_EQ(calls({"func_800868BC"}).size(), 1u);
    EXPECT_TRUE(calls({"func_8008DD50"}).empty());
}

// The first step is the audible control, with loud level 102 as the fourth argument. After the
// hidden flag is set the emitter still follows the object, but with level 0, and the voice value
// is left alone.
TEST_F(LoopingSound, OnTheHiddenPlayerOnlyFollowsSilentlyNear) {
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(target));
    const std::uint32_t h = start();
    const std::uint32_t D = block_of(h);
    velocity(0, 0, 5);
    watch();
    step(h);
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, ObjectStateRecord::control_hidden);
    step(h);
    const std::vector<RecordedCall> updates = calls({"func_80086958"});
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].a[3], 100 + kind);
    EXPECT_EQ(updates[1].a[3], 0u);
    for (const RecordedCall& u : updates) {
        EXPECT_EQ(u.a[0], D + B::emitter);
        EXPECT_EQ(u.a[1], object);
        EXPECT_EQ(u.a[2], object + ObjectBody::velocity);
    }
    EXPECT_EQ(calls({"func_8008DD50"}).size(), 1u) << "no voice value while hidden";
    end(h);
}

struct ValueCase {
    const char* name;
    float vx, vy, vz, climb, base;
    // The expected value as an integer, after truncation and the limits of 0 and 0x3FFF.
    std::uint32_t value;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class LoopingSoundValue : public LoopingSound, public ::testing::WithParamInterface<ValueCase> {};

// The descriptor: term from speed 2 to 10 over 4000, climb times 200 taken
// from the base, one added to the speed.
TEST_P(LoopingSoundValue, BendsTheVoiceWithSpeedAndClimb) {
    // With the planted numbers the value is the whole part of the base, less climb times 200, plus
    // (length + 1 - 2) / 8 * 4000. For velocity (3, 4, 0) the length is 5, so the term is 4 / 8 *
    // 4000 = 2000, and 1000 - 100 + 2000 gives 2900.
    const ValueCase& c = GetParam();
    write_float(L::value_base, c.base);
    const std::uint32_t h = start();
    velocity(c.vx, c.vy, c.vz);
    climb(c.climb);
    watch();
    step(h);
    EXPECT_EQ(last_value(), c.value);
    end(h);
}

// The term is not capped at the full speed of 10: length 31.75 gives 30.75 * 500 = 15375, and
// bases 1007 and 1009 put the sum at 16382 and 16384, either side of the limit 16383. Keeping the
// base's .75 would give 901 instead of 900. Speed 1 lies under the start and expects 0, not the
// 200 that base less climb would leave. The last case exceeds a signed 32-bit integer, so the
// limit has to hold there as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopingSoundValue,
    ::testing::Values(
        ValueCase{"at_the_start_speed_the_base", 0, 0, 1, 0.5f, 1000.0f, 900},
        ValueCase{"speed_is_the_length", 3, 4, 0, 0.5f, 1000.0f, 2900},
        ValueCase{"descending_raises_it", 0, 0, 1.5f, -0.5f, 1000.0f, 1350},
        // 1000.95 and the base's .75 both dropped.
        ValueCase{"sum_truncated", 0, 0, 1.0019f, 0.0f, 1000.0f, 1000},
        ValueCase{"base_truncated_first", 0, 0, 1.0019f, 0.5f, 1000.75f, 900},
        ValueCase{"below_the_start_speed_nothing", 0, 0, 0, 4.0f, 1000.0f, 0},
        ValueCase{"just_under_the_limit", 0, 0, 31.75f, 0.0f, 1007.0f, 16382},
        ValueCase{"at_the_limit_the_largest", 0, 0, 31.75f, 0.0f, 1009.0f, 0x3FFF},
        ValueCase{"very_fast_the_largest", 0, 0, 1.0e6f, 0.0f, 1000.0f, 0x3FFF},
        ValueCase{"past_the_integer_range_the_largest", 0, 0, 1.0e7f, 0.0f, 1000.0f, 0x3FFF}),
    [](const ::testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

// The handler is called directly with the task's record, not through send(), so each message adds
// exactly one recorded call. Four messages make four calls, and a fifth would mean that the
// handler had called something.
TEST_F(LoopingSound, MessagesBeyondItsThreeDoNothing) {
    const std::uint32_t h = start();
    watch();
    for (std::uint32_t m : {0u, 4u, 5u, 0x1000u}) {
        set_args({record_of(h), m, 0});
        call_game_at(looping_sound_handler);
        EXPECT_EQ(v0(), 1u);
    }
    EXPECT_EQ(recorder->calls.size(), 4u) << "only the handler itself ran";
    EXPECT_TRUE(live(h));
    end(h);
}

using LoopingSoundBadInput = LoopingSound;

TEST_F(LoopingSoundBadInput, ADescriptorOutsideRdramStops) {
    // In this style the death test's child process starts the program anew and repeats the set-up
    // before it runs the failing statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t h = start();
    // RDRAM ends at 0x80800000, so the descriptor begins 8 bytes inside and runs out past the end.
    // A check of its first address alone would let it through.
    write_u32(block_of(h) + B::descriptor, 0x80800000u - 8);
    // Only standard error is matched against the pattern, so the child first sends its standard
    // output there.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            step(h);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800B0B40.*outside RDRAM");
    // The failing step ran in the child, so the sound is still alive in this process and has to be
    // ended.
    end(h);
}

// The target's halfword is the last one inside RDRAM and the kind at + 2 is already outside, so
// the whole argument has to be checked. The task is created only in the child, which leaves
// nothing to end here.
TEST_F(LoopingSoundBadInput, AnArgumentOutsideRdramStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_v0(func_800373BC, {looping_sound_handler, 0x80800000u - 2, task_flag_small_data, 100});
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800B0B40.*outside RDRAM");
}

}  // namespace
