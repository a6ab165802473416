// Events, end requests and speech as a script meets them: the registration
// primitives arm the event table with what they take, the audio requests reach the
// mission music, a refused event is named, the end
// requests count only while the mission runs and silence speech through the
// real queue, and the spoken lines reach the queue's ring.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_core/mission_core.h"
#include "mission_frame/mission_frame.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "records/mission_core.h"
#include "records/mission_music.h"
#include "records/speech_queue.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;

// SetUp seeds this word with 0x100, so each test can see both the bit a request adds and that the
// bit already there survives.
constexpr std::uint32_t requests = CameraGlobals::mission_event_flags;
constexpr std::uint32_t end_code = CameraGlobals::mission_end_code;
constexpr std::uint32_t callback = 0x800F1234u;
// Planted as the queue's append_min_delay. It must differ from every delay the tests pass, or a
// raised wait could not be told from a requested one.
constexpr float least_wait = 0.75f;

// Runs the primitives against a known speech queue, request word and end code. An end code of 0
// means the mission is running, which the tests of a finished mission overwrite.
class Events : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so without this
        // check the writes below would go on after a failed bench set-up.
        if (HasFatalFailure()) return;
        // An empty, unlocked speech queue with no voice playing.
        for (std::uint32_t i = 0; i < SpeechState::size; i += 4) write_u32(SpeechState::address + i, 0);
        // Slot ids count from 1 and are all ones when idle. Zero is not the idle value, so this
        // has to come after the clearing loop.
        for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) write_u32(SpeechState::slot_id(s), 0xFFFFFFFFu);
        // A cleared count would read as a ring with no room. An empty ring holds its full count
        // here, which is also what the silencing tests expect to get back.
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
        write_float(SpeechData::append_min_delay, least_wait);
        write_float(SpeechData::flush_fade, 0.25f);
        write_u32(GameProgress::address + GameProgress::flags, 0);
        write_u32(requests, 0x100);
        write_u32(end_code, 0);
        // After this call the tests find slot 0 free and room for exactly MissionEventSlot::count
        // events, so it has to run before anything is armed.
        call_game(ovl0_func_800EBCF4);
    }
    // Passes register arguments only; a fifth word has to be put in place with set_stack_arg
    // before the call. The result is whatever v0 holds afterwards, so it means something only for
    // routines that return a value.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    // Copies the whole record, so comparing two copies catches a change in any byte, not just in
    // the fields a test names.
    std::vector<std::uint8_t> speech() const { return read_bytes(SpeechState::address, SpeechState::size); }
};

// The three middle arguments carry bits above their low byte, and the slot must keep the low byte
// alone: 0x1234 becomes 0x34, 0xFF05 becomes 0x05 and 0x132 becomes 0x32.
TEST_F(Events, AConditionEventReachesTheTableWithByteArgumentsAndModeZero) {
    write_u8(MissionEventSlot::at(0) + MissionEventSlot::active, 1);  // the first free slot takes it
    // A stale mode in the slot about to be taken: the 0 expected below can only come from the
    // primitive writing it.
    write_u8(MissionEventSlot::at(1) + MissionEventSlot::mode, 7);
    // The fifth argument travels on the stack, above the 16 bytes the calling convention reserves
    // for the four register arguments. The next word, at sp + 20, is the one checked at the end.
    set_stack_arg(0, 0xFFFFFFF7u);
    set_stack_arg(1, 0xDDDDDDDDu);  // the caller's sixth word is none of the primitive's business
    EXPECT_EQ(run(ovl0_func_800B90FC, {callback, 0x1234, 0xFF05, 0x132}), 1u);
    const std::uint32_t slot = MissionEventSlot::at(1);
    EXPECT_EQ(read_u32(slot + MissionEventSlot::callback), callback);
    EXPECT_EQ(read_u8(slot + MissionEventSlot::byte_variable), 0x34);
    EXPECT_EQ(read_u8(slot + MissionEventSlot::byte_value), 0x05);
    EXPECT_EQ(read_u8(slot + MissionEventSlot::word_variable), 0x32);
    EXPECT_EQ(read_u8(slot + MissionEventSlot::mode), 0) << "at least the threshold";
    EXPECT_EQ(read_u32(slot + MissionEventSlot::threshold), 0xFFFFFFF7u);
    EXPECT_EQ(read_u8(slot + MissionEventSlot::type), MissionEventSlot::type_condition);
    EXPECT_EQ(read_u8(slot + MissionEventSlot::active), 1);
    EXPECT_EQ(read_u32(static_cast<std::uint32_t>(ctx.r[mips::sp]) + 20), 0xDDDDDDDDu) << "the caller's frame is left";
}

// Negative zero equals 0.0f in a float compare, so the slot is read as a word: 0x80000000 shows
// that the sign bit came through, which a conversion or an added zero could lose.
TEST_F(Events, ATimedEventHandsItsDelayOnUnchanged) {
    EXPECT_EQ(run(ovl0_func_800B9130, {callback, std::bit_cast<std::uint32_t>(-0.0f)}), 1u);
    const std::uint32_t slot = MissionEventSlot::at(0);
    EXPECT_EQ(read_u32(slot + MissionEventSlot::callback), callback);
    EXPECT_EQ(read_u32(slot + MissionEventSlot::delay), 0x80000000u);
    EXPECT_EQ(read_u8(slot + MissionEventSlot::type), MissionEventSlot::type_timed);
}

TEST_F(Events, AFullTableAnswersZeroAndNamesTheLostCallback) {
    // Both primitives draw on the same table. Even turns arm a condition and odd turns a timed
    // event, and each must be accepted until the last slot is gone.
    for (std::uint32_t i = 0; i < MissionEventSlot::count; ++i) {
        ASSERT_EQ(run(i % 2 == 0 ? ovl0_func_800B90FC : ovl0_func_800B9130, {callback, 0, 0, 0}), 1u) << i;
    }
    ::testing::internal::CaptureStdout();
    // Addresses unlike the one that filled the table, and unlike each other, so each message can
    // only have taken its address from the call that was refused.
    EXPECT_EQ(run(ovl0_func_800B90FC, {0x800F5678u, 0, 0, 0}), 0u);
    EXPECT_EQ(run(ovl0_func_800B9130, {0x800F9ABCu, 0}), 0u);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The complete output is compared, so an extra line, a missing one or a swapped routine name
    // fails as well.
    EXPECT_EQ(out,
              "[aesk] ovl0_func_800B90FC: the event table is full, the event of callback 0x800F5678 is lost\n"
              "[aesk] ovl0_func_800B9130: the event table is full, the event of callback 0x800F9ABC is lost\n");
}

TEST_F(Events, EndRequestsSetTheirBitAndSilenceSpeech) {
    // The ring starts partly used, so the full free count seen afterwards is the work of the call
    // and not left over from SetUp.
    write_u8(SpeechState::field(SpeechState::write_index), 3);
    write_u8(SpeechState::field(SpeechState::free_entries), 13);
    call_game(ovl0_func_800B9004);
    EXPECT_EQ(read_u32(requests), 0x104u);
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::free_entries)), SpeechRequest::count) << "the queue emptied";
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::exclusive)), 1) << "and locked";
    // The second request adds its bit to the first: 0x100 with 0x4 gives 0x104, and with 0x8 gives
    // 0x10C. Neither call clears what is already set.
    call_game(ovl0_func_800B9038);
    EXPECT_EQ(read_u32(requests), 0x10Cu);
}

TEST_F(Events, EndRequestsOnceTheMissionIsOverChangeNothingButTheExitStillCounts) {
    write_u8(SpeechState::field(SpeechState::write_index), 3);
    write_u8(SpeechState::field(SpeechState::free_entries), 13);
    // The last code is negative when read as signed, so a signed "less than" test would take it
    // for a running mission. Only an unsigned reading treats all three alike.
    for (std::uint32_t code : {5u, 6u, 0x80000000u}) {
        write_u32(end_code, code);
        // Taken anew for each code, right before the two calls, so a difference belongs to that
        // code.
        const std::vector<std::uint8_t> before = speech();
        call_game(ovl0_func_800B9004);
        call_game(ovl0_func_800B9038);
        EXPECT_EQ(read_u32(requests), 0x100u) << code;
        EXPECT_EQ(speech(), before) << code;
    }
    constexpr std::uint32_t name = 0x800A0000u;
    // The end code is still 0x80000000 from the last turn of the loop. This request is taken all
    // the same: it adds 0x40 to 0x100 and stores the name's address.
    run(ovl0_func_800B9150, {name});
    EXPECT_EQ(read_u32(requests), 0x140u);
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), name);
}

TEST_F(Events, TheSilencerEmptiesAndLocksAlways) {
    // With this code the two end requests leave speech alone. The silencer does not look at it,
    // and it must not touch the request word either.
    write_u32(end_code, 5);
    write_u8(SpeechState::field(SpeechState::free_entries), 10);
    call_game(ovl0_func_800B9610);
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::free_entries)), SpeechRequest::count);
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::exclusive)), 1);
    EXPECT_EQ(read_u32(requests), 0x100u);
}

TEST_F(Events, ScriptedLinesPassTheLockWithTheirByteAndOptions) {
    call_game(ovl0_func_800B9610);  // locked: only lines with option 0x40 go in
    // This primitive takes only the clip, so its entry must show a delay of 0. The next one also
    // takes a delay, as float bits in the second register.
    run(ovl0_func_800B95C4, {17});
    run(ovl0_func_800B95E8, {18, std::bit_cast<std::uint32_t>(2.5f)});
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::free_entries)), SpeechRequest::count - 2);
    EXPECT_EQ(read_u16(SpeechRequest::at(0) + SpeechRequest::clip), 17);
    EXPECT_EQ(read_u16(SpeechRequest::at(0) + SpeechRequest::flags), 0x43);
    EXPECT_EQ(read_u8(SpeechRequest::at(0) + SpeechRequest::level), 0x73);
    EXPECT_EQ(read_float(SpeechRequest::at(0) + SpeechRequest::delay), 0.0f);
    // The entry keeps its own delay of 0, but the running timer is raised to 0.75. The second line
    // finds the queue occupied, so its 2.5 stays in its entry and leaves the timer alone.
    EXPECT_EQ(read_float(SpeechState::field(SpeechState::delay_timer)), least_wait) << "the empty queue's least wait";
    EXPECT_EQ(read_u16(SpeechRequest::at(1) + SpeechRequest::clip), 18);
    EXPECT_EQ(read_u16(SpeechRequest::at(1) + SpeechRequest::flags), 0x43);
    EXPECT_EQ(read_u8(SpeechRequest::at(1) + SpeechRequest::level), 0x73);
    EXPECT_EQ(read_float(SpeechRequest::at(1) + SpeechRequest::delay), 2.5f);
}

TEST_F(Events, AudioRequestsReachTheMissionMusic) {
    // A cue by index: the eighth sequence of the image's table, in bank 29;
    // an index past the table changes nothing.
    write_u16(MusicCues::at(7), 117);
    // Cleared first, so the 1 read below is set by the request.
    write_u8(MusicFlags::cue_pending, 0);
    run(ovl0_func_800B9664, {7});
    EXPECT_EQ(read_u16(MusicTrack::cue + MusicTrack::sound_bank), MusicCues::bank);
    EXPECT_EQ(read_u16(MusicTrack::cue + MusicTrack::sequence), 117u);
    EXPECT_EQ(read_u8(MusicFlags::cue_pending), 1u);
    write_u8(MusicFlags::cue_pending, 0);
    // The flag was cleared again just before, so a cue wrongly taken for index 9 would show up as
    // 1.
    run(ovl0_func_800B9664, {9});
    EXPECT_EQ(read_u8(MusicFlags::cue_pending), 0u);
    // While the mission's phase is not 0 a script's track is not taken.
    write_u32(end_code, 2);
    write_u8(MusicFlags::script_track_pending, 0);
    // The phase is the end_code word, here 2. The pending flag staying 0 is the sign that the
    // track was refused.
    run(ovl0_func_800B962C, {0x800A0010u, 2});
    EXPECT_EQ(read_u8(MusicFlags::script_track_pending), 0u);
}

}  // namespace

// What a script arms fires through the real walk of the event table.
class ScriptEvents : public MissionTest {
protected:
    void add_stand_ins(translated::testing::StandIns& s) override {
        contract_ = translated::testing::StandInContract{callback, "a mission's event callback",
                                                         translated::section_overlay0, {}, 0, {}};
        s.add({"EVENT", callback, translated::section_overlay0, 0, {}, {}, {}, {}}, contract_);
    }
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        call_game(ovl0_func_800EBCF4);
        // Word variable 50 starts below the threshold used later, so a condition on it cannot be
        // met before a test raises it.
        write_u32(MissionVariables::word_at(50), 0);
    }
    // Runs one walk with a step of 0.5 in f12 and returns how many callbacks fired in that walk
    // alone, because the log is cleared first. The step is exact in binary, so delays made of
    // halves count down without rounding.
    std::size_t walk() {
        stand_ins.clear();
        mips::set_fpr_s(&ctx, 12, 0.5f);
        call_game(ovl0_func_800EBB90);
        return stand_ins.log().size();
    }
    translated::testing::StandInContract contract_;
};

// All variable numbers and the threshold are 0, so nothing holds the event back. The second walk
// finds nothing, since firing uses the event up.
TEST_F(ScriptEvents, AConditionWithoutVariablesFiresInTheNextWalk) {
    set_stack_arg(0, 0);
    set_args({callback, 0, 0, 0});
    call_game(ovl0_func_800B90FC);
    EXPECT_EQ(walk(), 1u);
    EXPECT_EQ(walk(), 0u) << "once";
}

// The event is armed before the variable is written, so the walk must read the variable's current
// value: 8 is below 9 and does not fire, 9 does.
TEST_F(ScriptEvents, AWordConditionFiresOnceTheVariableReachesItsThreshold) {
    set_stack_arg(0, 9);
    set_args({callback, 0, 0, 50});
    call_game(ovl0_func_800B90FC);
    write_u32(MissionVariables::word_at(50), 8);
    EXPECT_EQ(walk(), 0u);
    write_u32(MissionVariables::word_at(50), 9);
    EXPECT_EQ(walk(), 1u) << "at least the threshold";
}

TEST_F(ScriptEvents, DelaysOfZeroAndBelowFireInTheNextWalkAndTheFreedSlotIsReused) {
    for (const float delay : {0.0f, -1.0f}) {
        set_args({callback, std::bit_cast<std::uint32_t>(delay)});
        call_game(ovl0_func_800B9130);
        EXPECT_EQ(walk(), 1u) << delay;
        EXPECT_EQ(read_u8(MissionEventSlot::at(0) + MissionEventSlot::active), 0) << "slot 0 freed, taken again next";
    }
    // After the first walk 0.5 is left and nothing fires; after the second exactly 0 is left,
    // which is enough. A delay need not go below zero.
    set_args({callback, std::bit_cast<std::uint32_t>(1.0f)});
    call_game(ovl0_func_800B9130);
    EXPECT_EQ(read_u8(MissionEventSlot::at(0) + MissionEventSlot::active), 1);
    EXPECT_EQ(walk(), 0u);
    EXPECT_EQ(walk(), 1u) << "1.0 less two steps of 0.5";
}
