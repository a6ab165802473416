// The craft's effect set: its set-up and release on the heap, the request
// and its readers, group A's firing and ending, group B by class and speed,
// the quiet missions, the disable until a reset, and the records that stop
// it. The real spawner runs, recorded as each call starts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/craft_game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using E = CraftEffectSet;
using P = CraftEffectPoint;
using V = translated::testing::CraftEffectValues;
using R = ObjectStateRecord;

// Drives the craft's effect set through the game's own routines: each test plants point records in
// scratch memory, has the set-up allocate two handle arrays, then runs requests and frames and
// reads the set's bytes back. A frame returns the spawner calls it made, and those calls are the
// evidence of what fired. The owner's task has no model, so the spawner leaves the slots empty,
// and tests that watch effects end put live tasks into the slots themselves. The set-up must come
// before any frame or slot access, and a release must come before the next set-up.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The fixture shared by every test here. It keeps one craft in object record 0 and one effect set
// at index 0. The defaults are a class without group B, speed 0 and mission 0, so a test sees
// group B or a quiet mission only when it writes those values itself.
class CraftEffects : public translated::testing::MissionTest {
protected:
    static constexpr std::uint32_t record = R::at(0), S = record + R::start_block;
    static constexpr std::uint32_t set = E::at(0);
    // Fixed places in scratch memory, which limit the size of a planted list: the point records
    // have 0x1C0 bytes before the names begin, and the names, 8 bytes each, have 0x100 bytes
    // before the model instance, room for 32.
    static constexpr std::uint32_t descriptor = scratch_start + 0x100, points = scratch_start + 0x140;
    static constexpr std::uint32_t names = scratch_start + 0x300;
    static constexpr std::uint32_t instance = scratch_start + 0x400, model = scratch_start + 0x500;
    static constexpr std::uint32_t fade = 12;  // the effects' fade-out message

    struct Point {
        std::uint8_t part, flags;
        float width, duration;
    };

    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before anything is written to game memory.
        if (HasFatalFailure()) return;
        translated::testing::plant_craft_effect_game_data(rdram);
        // Clears the set and the stretch block's size beyond it. The zero left in the first handle
        // pointer also tells TearDown that no set-up has run, so a test that never calls it gets
        // no release.
        for (std::uint32_t w = 0; w < E::size + CraftStretchBlock::size; w += 4) write_u32(set + w, 0);
        write_u32(mission_number, 0);
        owner_task = create(5);
        write_u16(record + R::owner_task, owner_task);
        write_u16(record + R::camera_set, 5);  // a class without exhaust parts or group B
        write_float(record + R::speed, 0.0f);
        // A model without exhaust parts.
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u32(model + ModelRecord::mesh_names, 0);
        write_u32(record + R::object_index, 0);
        // The class test writes 0.75 to channel 0, which lies above this 0.5.
        write_float(KindCommonConstants::channel_threshold, 0.5f);
        keep_heap_use();
    }
    // Cleans up even after a test that stopped early. Both steps check rdram first, because the
    // base set-up may have failed before there was any memory to read.
    void TearDown() override {
        if (rdram != nullptr && read_u32(set + E::first_handles) != 0) {
            set_args({0});
            call_game(ovl0_func_800F2B00);
        }
        // A planted task may already have been ended by the code under test. It is ended here only
        // if its handle still finds a record and that record still belongs to the handle, so a
        // reused record is left alone.
        for (std::uint32_t h : effects) {
            const std::uint32_t r = rdram != nullptr ? record_of(h) : 0;
            if (r != 0 && own_of(r) == h) end(h);
        }
        MissionTest::TearDown();
    }
    // Writes the descriptor and its point list. In the flags, bit 0 puts a point in group A and
    // bit 1 in group B, and a point may be in both. The upper four bits pick the row of group A's
    // type word, so 0x21 is group A with row 2.
    void plant_points(const std::vector<Point>& list) {
        write_u8(descriptor + CraftEffectPoints::count, static_cast<std::uint8_t>(list.size()));
        write_u32(descriptor + CraftEffectPoints::points, points);
        for (std::uint32_t k = 0; k < list.size(); ++k) {
            const std::uint32_t p = points + P::size * k;
            write_u32(p + P::part_name, names + 8 * k);
            // Each point gets a name of its own at a known address, so a recorded spawner call can
            // be traced to its point by the name pointer alone. "pt0" with its terminator takes 4
            // of the 8 bytes.
            write_cstring(names + 8 * k, ("pt" + std::to_string(k)).c_str());
            write_u8(p + P::part, list[k].part);
            write_u8(p + P::flags, list[k].flags);
            write_float(p + P::width, list[k].width);
            write_float(p + P::duration, list[k].duration);
        }
    }
    void set_up() {
        set_args({S, 0, descriptor});
        call_game(ovl0_func_800F2380);
    }
    // The seconds travel as the float's raw bits in an integer argument. Zero seconds makes an
    // open request, which does not run out.
    void request(std::uint32_t kind, float seconds) {
        set_args({0, kind, bits(seconds)});
        call_game(ovl0_func_800F2BD8);
    }
    // A frame of the set; the spawner's calls recorded.
    std::vector<RecordedCall> frame(float dt) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({0, bits(dt)});
        call_game(ovl0_func_800F2510);
        recorder.trace(false);
        deliveries_seen = deliveries;
        return recorder.named({"func_80067488"});
    }
    // The array pointer is read anew each time, since every set-up allocates again. Slots are
    // 16-bit handles, and both readers are valid only between set-up and release.
    std::uint32_t first(std::uint32_t k) const { return read_u16(read_u32(set + E::first_handles) + 2 * k); }
    std::uint32_t second(std::uint32_t k) const { return read_u16(read_u32(set + E::second_handles) + 2 * k); }
    // Live tasks standing for effects the spawner made, in slot k.
    std::uint32_t live_effect(std::uint32_t array, std::uint32_t k) {
        const std::uint32_t h = create(5);
        effects.push_back(h);
        write_u16(read_u32(set + array) + 2 * k, h);
        return h;
    }
    std::size_t fades_to(std::uint32_t h) const {
        std::size_t n = 0;
        for (const Delivery& d : deliveries)
            if (d.task == h && d.message == fade) ++n;
        return n;
    }
    std::uint8_t byte(std::uint32_t f) const { return read_u8(set + f); }

    std::uint32_t owner_task = 0;
    std::vector<std::uint32_t> effects;
    std::vector<Delivery> deliveries_seen;
};

TEST_F(CraftEffects, TheSetUpMakesTwoArraysOfEmptyHandlesAndTheReleaseFreesThem) {
    // One point in group A, one in group B and one in both. Each array still gets a slot for all
    // three, so a point's index is its slot in either array.
    plant_points({{0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}});
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    // A value other than zero is planted first, so the zero read back below shows that the set-up
    // writes the state and does not just find it clear.
    write_u8(set + E::state, 7);
    set_up();
    EXPECT_EQ(read_u32(set + E::object_state), S);
    EXPECT_EQ(read_u32(set + E::descriptor), descriptor);
    const translated::testing::HeapUse made = translated::testing::heap_use(rdram);
    EXPECT_EQ(made.blocks, before.blocks + 2);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(first(k), E::no_effect);
        EXPECT_EQ(second(k), E::no_effect);
    }
    for (std::uint32_t b : {E::state, E::second_on, E::requested_mode, E::current_mode}) EXPECT_EQ(byte(b), 0u) << b;
    EXPECT_EQ(read_float(CraftStretchBlock::address + CraftStretchBlock::level), V::start_level) << "the stretch's set-up is last";
    set_args({0});
    call_game(ovl0_func_800F2B00);
    const translated::testing::HeapUse after = translated::testing::heap_use(rdram);
    // Bytes are compared as well as blocks, so a release that gave back the right number of blocks
    // but the wrong amount of memory would fail.
    EXPECT_EQ(std::make_pair(after.blocks, after.bytes), std::make_pair(before.blocks, before.bytes));
}

TEST_F(CraftEffects, NoPointsAllocateNothingFireNothingAndFreeNothing) {
    plant_points({});
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    set_up();
    EXPECT_EQ(translated::testing::heap_use(rdram).blocks, before.blocks);
    // Even with a request pending, an empty list must not move the state to firing: there is no
    // handle array for a frame to use.
    request(1, 0.5f);
    EXPECT_TRUE(frame(0.1f).empty());
    EXPECT_EQ(byte(E::state), 0u);
    set_args({0});
    call_game(ovl0_func_800F2B00);
    EXPECT_EQ(translated::testing::heap_use(rdram).blocks, before.blocks);
}

TEST_F(CraftEffects, TheRequestAndItsReaders) {
    plant_points({{0, 1, 1, 1}});
    set_up();
    // 0x102 is stored in one byte: 0x102 & 0xFF = 2.
    request(0x102, 1.5f);
    EXPECT_EQ(byte(E::requested_mode), 2u) << "the kind's low byte";
    EXPECT_EQ(read_float(set + E::parameter), 1.5f);
    // 9 differs from the requested 2, so the reader's result shows that it returns the current
    // mode and not the requested one.
    write_u8(set + E::current_mode, 9);
    // The index 0x100 has a low byte of 0 and is answered from set 0, so this reader goes by the
    // low byte alone.
    set_args({0x100});
    call_game(ovl0_func_800F2C00);
    EXPECT_EQ(ctx.r[mips::v0], 9);
    set_args({0});
    call_game(ovl0_func_800F2C28);
    EXPECT_EQ(f0(), 1.5f);
}

// Group A fires its points with their arguments: the owner's task, the
// width and the duration count by the request's kind, the part and its
// type word by the flags' row.
TEST_F(CraftEffects, GroupAFiresItsPointsWithTheirArguments) {
    plant_points({{4, 0x21, 2.0f, 0.25f}, {5, 0x02, 3.0f, 0.5f}, {6, 0x11, 4.0f, 1.0f}});
    for (std::uint32_t kind : {1u, 2u}) {
        SCOPED_TRACE(kind);
        set_up();
        request(kind, 0.5f);
        const std::vector<RecordedCall> spawned = frame(0.1f);
        ASSERT_EQ(spawned.size(), 2u) << "the points of group A";
        const float duration = kind == 1 ? V::first_duration : V::other_duration;
        const std::uint32_t types = kind == 1 ? CraftEffectData::first_types : CraftEffectData::other_types;
        // Points 0 and 2 fire in list order. Their flags 0x21 and 0x11 give rows 2 and 1, so their
        // type words lie 8 and 4 bytes into the kind's table. Point 1, with 0x02, belongs to group
        // B only.
        const struct {
            std::uint32_t k, row;
        } fired[] = {{0, 2}, {2, 1}};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::uint32_t p = points + P::size * fired[i].k;
            EXPECT_EQ(spawned[i].a[0], owner_task);
            EXPECT_EQ(spawned[i].a[1], bits(read_float(p + P::width) * V::first_width));
            // The scaled duration is cut to a whole number and then to its low byte, so a product
            // of 256 would arrive as 0.
            EXPECT_EQ(spawned[i].a[2], static_cast<std::uint32_t>(read_float(p + P::duration) * duration) & 0xFF);
            EXPECT_EQ(spawned[i].a[3], names + 8 * fired[i].k);
            EXPECT_EQ(spawned[i].words[0], read_u8(p + P::part));
            EXPECT_EQ(spawned[i].words[1], types + 4 * fired[i].row);
            EXPECT_EQ(spawned[i].words[2], 1u);
        }
        EXPECT_EQ(byte(E::current_mode), kind);
        EXPECT_EQ(byte(E::state), E::state_firing);
        // The owner's task has no model: the spawner makes nothing and the
        // slots stay empty.
        for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(first(k), E::no_effect);
        // The next kind runs set_up again, which allocates two new arrays. Without this release
        // the first pair would stay on the heap.
        set_args({0});
        call_game(ovl0_func_800F2B00);
    }
}

// The duration runs out: the request is cleared and the group's effects
// fade; a slot left empty by the spawner is passed by.
TEST_F(CraftEffects, ATimedRequestEndsItsEffectsWhenItRunsOut) {
    plant_points({{0, 1, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}});
    set_up();
    request(1, 0.5f);
    frame(0.1f);
    const std::uint32_t a = live_effect(E::first_handles, 0);
    const std::uint32_t b = live_effect(E::second_handles, 2);
    // The frame that fires takes no time off the request: 0.5 is still whole after the first 0.1.
    // The next two frames of 0.2 leave 0.3 and 0.1, and a third takes it below zero and ends it.
    for (float left : {0.3f, 0.1f}) {
        frame(0.2f);
        EXPECT_NEAR(read_float(set + E::parameter), left, 1e-6);
        EXPECT_EQ(byte(E::state), E::state_firing);
    }
    frame(0.2f);
    EXPECT_EQ(byte(E::state), E::state_idle);
    EXPECT_EQ(byte(E::requested_mode), 0u);
    EXPECT_EQ(byte(E::current_mode), 0u);
    EXPECT_EQ(first(0), E::no_effect);
    EXPECT_EQ(fades_to(a), 1u);
    EXPECT_EQ(second(2), b) << "group B's slot is not group A's";
    EXPECT_EQ(fades_to(b), 0u);
    EXPECT_TRUE(frame(0.2f).empty()) << "idle without a request";
}

TEST_F(CraftEffects, AnOpenRequestFiresUntilTheRequestChanges) {
    plant_points({{0, 1, 1, 1}});
    set_up();
    request(2, 0.0f);
    EXPECT_EQ(frame(0.5f).size(), 1u);
    const std::uint32_t a = live_effect(E::first_handles, 0);
    // Twenty frames of 0.5 make ten seconds. The parameter stays at exactly zero and nothing is
    // spawned again, so firing happens once per request and not once per frame.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(frame(0.5f).empty());
    EXPECT_EQ(byte(E::state), E::state_firing);
    EXPECT_EQ(read_float(set + E::parameter), 0.0f);
    EXPECT_EQ(fades_to(a), 0u);
    // The byte is written directly, which leaves the parameter at zero. A changed kind takes two
    // frames: the first ends the old effects and goes idle but keeps the new request, the second
    // fires it.
    write_u8(set + E::requested_mode, 1);
    frame(0.5f);
    EXPECT_EQ(byte(E::state), E::state_idle);
    EXPECT_EQ(fades_to(a), 1u);
    EXPECT_EQ(frame(0.5f).size(), 1u) << "the new kind fires at the next frame";
    EXPECT_EQ(byte(E::current_mode), 1u);
}

TEST_F(CraftEffects, TheSameKindWrittenWhileFiringExtendsNothing) {
    plant_points({{0, 1, 1, 1}});
    set_up();
    request(1, 0.5f);
    frame(0.1f);
    frame(0.25f);
    // Writing the kind already firing is not a change, so the count goes on: 0.5 - 0.25 - 0.2 =
    // 0.05, and the last frame of 0.1 uses that up.
    write_u8(set + E::requested_mode, 1);
    EXPECT_TRUE(frame(0.2f).empty());
    EXPECT_NEAR(read_float(set + E::parameter), 0.05f, 1e-6);
    frame(0.1f);
    EXPECT_EQ(byte(E::state), E::state_idle);
}

// In missions 5 and 17 only the every-mission points of group A fire and
// group B never runs.
TEST_F(CraftEffects, TheQuietMissionsFireOnlyEveryMissionPointsAndNoGroupB) {
    // 0x11 and 0x13, with 1 in the upper four bits, fire in every mission; 0x01 and 0x0F, with 0
    // there, do not fire in the quiet ones. 0x0F and 0x13 also have bit 1 and so belong to group B
    // too.
    plant_points({{0, 0x01, 1, 1}, {0, 0x11, 1, 1}, {0, 0x0F, 1, 1}, {0, 0x13, 1, 1}});
    for (std::uint32_t mission : {5u, 17u, 4u}) {
        SCOPED_TRACE(mission);
        write_u32(mission_number, mission);
        write_u16(record + R::camera_set, 2);
        // Class 2 above its speed would turn group B on, so when it stays off in missions 5 and 17
        // the mission is the reason. Mission 4 is the control.
        write_float(record + R::speed, V::second_speed_2 + 1.0f);
        set_up();
        request(1, 0.5f);
        const std::vector<RecordedCall> spawned = frame(0.1f);
        std::vector<std::uint32_t> named;
        for (const RecordedCall& c : spawned) named.push_back(c.a[3]);
        if (mission == 4) {
            // Group A's four points come first, then group B's two, so a point in both groups is
            // spawned twice in the same frame.
            EXPECT_EQ(named, (std::vector<std::uint32_t>{names, names + 8, names + 16, names + 24, names + 16, names + 24}));
            EXPECT_EQ(byte(E::second_on), 1u);
        } else {
            EXPECT_EQ(named, (std::vector<std::uint32_t>{names + 8, names + 24}));
            EXPECT_EQ(byte(E::second_on), 0u);
        }
        set_args({0});
        call_game(ovl0_func_800F2B00);
    }
}

// Group B runs by class: class 0 while its channel is free, classes 2, 3, 7
// and 8 above their speeds, the rest never.
TEST_F(CraftEffects, GroupBRunsByClassAndSpeed) {
    // The only point is in group B and no request is made, so each recorded call comes from group
    // B, which needs no request to run.
    plant_points({{7, 0x02, 2.0f, 3.0f}});
    struct Case {
        std::uint16_t cls;
        float speed;
        bool busy;  // class 0's channel
        bool on;
    };
    // Class 0 goes by its channel and not by its speed: busy turns it on even at speed 0. The
    // others must be strictly above their speed, so class 3 is off at 6.0 and on at 6.5. Classes
    // 1, 4 and 6 stay off even at 100.
    const Case cases[] = {
        {0, 0, true, true},   {0, 0, false, false}, {2, V::second_speed_2, false, false}, {2, 5.5f, false, true},
        {3, 6.5f, false, true}, {3, 6.0f, false, false}, {7, 7.5f, false, true}, {8, 8.5f, false, true},
        {8, 8.0f, false, false}, {1, 100, false, false}, {4, 100, false, false}, {6, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " speed " << c.speed << " busy " << c.busy);
        write_u16(record + R::camera_set, c.cls);
        write_float(record + R::speed, c.speed);
        // A running configuration at 0.75 keeps channel 0 busy.
        write_u32(KindChannels::modes, c.busy ? KindChannels::busy_mode : 0);
        write_float(KindChannels::values, 0.75f);
        set_up();
        const std::vector<RecordedCall> spawned = frame(0.1f);
        ASSERT_EQ(spawned.size(), c.on ? 1u : 0u);
        EXPECT_EQ(byte(E::second_on), c.on ? 1u : 0u);
        if (c.on) {
            EXPECT_EQ(spawned[0].a[1], bits(2.0f * V::second_width));
            EXPECT_EQ(spawned[0].a[2], static_cast<std::uint32_t>(3.0f * V::second_duration) & 0xFF);
            EXPECT_EQ(spawned[0].words[0], 7u);
            EXPECT_EQ(spawned[0].words[1], CraftEffectData::second_type);
            // On stays on; off again ends the group's effects.
            const std::uint32_t b = live_effect(E::second_handles, 0);
            EXPECT_TRUE(frame(0.1f).empty());
            // Speed and channel are both dropped, so the same step turns the group off for class 0
            // and for the classes that go by speed.
            write_float(record + R::speed, 0.0f);
            write_u32(KindChannels::modes, 0);
            frame(0.1f);
            EXPECT_EQ(byte(E::second_on), 0u);
            EXPECT_EQ(second(0), E::no_effect);
            EXPECT_EQ(fades_to(b), 1u);
        }
        set_args({0});
        call_game(ovl0_func_800F2B00);
    }
}

// The disable ends both groups' effects at once; requests then do nothing
// until a reset.
TEST_F(CraftEffects, TheDisableStopsBothGroupsUntilAReset) {
    // 0x03 puts the one point in both groups, so slot 0 of each array can hold an effect. The
    // class keeps group B from firing, which is why its effect is planted.
    plant_points({{0, 0x03, 1, 1}});
    set_up();
    request(1, 0.0f);
    frame(0.1f);
    const std::uint32_t a = live_effect(E::first_handles, 0), b = live_effect(E::second_handles, 0);
    set_args({0});
    call_game(ovl0_func_800F2268);
    EXPECT_EQ(byte(E::state), E::state_ended);
    EXPECT_EQ(first(0), E::no_effect);
    EXPECT_EQ(second(0), E::no_effect);
    // The tasks are already gone when the disable returns, with no further frame. A request that
    // runs out sends its effects the fade message instead.
    EXPECT_EQ(record_of(a), 0u) << "ended";
    EXPECT_EQ(record_of(b), 0u) << "ended";
    request(2, 0.5f);
    EXPECT_TRUE(frame(0.1f).empty());
    EXPECT_EQ(byte(E::state), E::state_ended);
    // Written before the reset, because the reset copies the craft's speed into the stretch block,
    // where 3.5 is read back below.
    write_float(record + R::speed, 3.5f);
    set_args({0});
    call_game(ovl0_func_800F2B68);
    EXPECT_EQ(byte(E::state), 0u);
    // The request made while disabled is dropped by the reset and does not fire late, so a new one
    // is needed to show that the set works again.
    EXPECT_EQ(byte(E::requested_mode), 0u);
    EXPECT_EQ(read_float(CraftStretchBlock::address + CraftStretchBlock::level), V::reset_level);
    EXPECT_EQ(read_float(CraftStretchBlock::address + CraftStretchBlock::speed), 3.5f);
    request(2, 0.5f);
    EXPECT_EQ(frame(0.1f).size(), 1u);
}

using CraftEffectsDeath = CraftEffects;

TEST_F(CraftEffectsDeath, ASetOtherThanZeroStopsNamingTheRoutine) {
    // In this style the child process runs the test again from its start, so it has its own
    // fixture set-up and does not depend on threads of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<GeneratedFunction*, const char*> routines[] = {
        {ovl0_func_800F2510, "ovl0_func_800F2510"}, {ovl0_func_800F2B68, "ovl0_func_800F2B68"},
        {ovl0_func_800F2268, "ovl0_func_800F2268"}, {ovl0_func_800F2BD8, "ovl0_func_800F2BD8"},
        {ovl0_func_800F2C00, "ovl0_func_800F2C00"}};
    for (const auto& [f, name] : routines) {
        // The statement runs in a child process and the pattern is matched against its stderr, so
        // the child sends its stdout there first. Index 1 is the smallest that must be refused,
        // and the message has to begin with the name of the routine called.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({1, 0, 0});
                call_game(f);
            },
            ::testing::ExitedWithCode(1), std::string(name) + ": an effect set index past its table: 0x00000001");
    }
}

TEST_F(CraftEffectsDeath, ADescriptorOutsideRdramStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 0x80800000 is the first address past 8 MB of RDRAM mapped at 0x80000000, so the descriptor
    // has to be refused before its point count is read.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({S, 0, 0x80800000u});
            call_game(ovl0_func_800F2380);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800F2380: record outside RDRAM at 0x80800000");
}

}  // namespace
