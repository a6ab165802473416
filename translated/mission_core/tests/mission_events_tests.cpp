// Events, end requests and speech as a script meets them: the registration
// primitives hand the event table's routines what they take (stood in for
// from their contracts until they land), a refused event is named, the end
// requests count only while the mission runs and silence speech through the
// real queue, and the spoken lines reach the queue's ring.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_core/mission_core.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"

namespace {

using namespace translated::records;
using translated::section_overlay0;
using translated::testing::MissionTest;
using translated::testing::StandIns;

constexpr std::uint32_t requests = CameraGlobals::mission_event_flags;
constexpr std::uint32_t end_code = CameraGlobals::mission_end_code;
constexpr std::uint32_t callback = 0x800F1234u;
constexpr float least_wait = 0.75f;

class Events : public MissionTest {
protected:
    void add_stand_ins(StandIns& s) override {
        s.add({"CONDITION", condition_event_entry, section_overlay0, 2, {}, {1, 0}, {}, {}});
        s.add({"TIMED", timed_event_entry, section_overlay0, 0, {}, {1, 0}, {}, {}});
        s.add({"NAMED_AUDIO", named_audio_entry, section_overlay0, 0, {}, {}, {}, {}});
        s.add({"NAMED_AUDIO_ALWAYS", named_audio_always_entry, section_overlay0, 0, {}, {}, {}, {}});
        s.add({"AUDIO_REQUEST", audio_request_entry, section_overlay0, 0, {}, {}, {}, {}});
    }
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        // An empty, unlocked speech queue with no voice playing.
        for (std::uint32_t i = 0; i < SpeechState::size; i += 4) write_u32(SpeechState::address + i, 0);
        for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) write_u32(SpeechState::slot_id(s), 0xFFFFFFFFu);
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
        write_float(SpeechData::append_min_delay, least_wait);
        write_float(SpeechData::flush_fade, 0.25f);
        write_u32(GameProgress::address + GameProgress::flags, 0);
        write_u32(requests, 0x100);
        write_u32(end_code, 0);
    }
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    std::vector<std::uint8_t> speech() const { return read_bytes(SpeechState::address, SpeechState::size); }
};

TEST_F(Events, AConditionEventReachesTheTableWithByteArgumentsAndModeZero) {
    set_stack_arg(0, 0xFFFFFFF7u);
    set_stack_arg(1, 0xDDDDDDDDu);  // the caller's sixth word is none of the primitive's business
    EXPECT_EQ(run(ovl0_func_800B90FC, {callback, 0x1234, 0xFF05, 0x132}), 1u);
    ASSERT_EQ(stand_ins.log().size(), 1u);
    const auto& c = stand_ins.log()[0];
    EXPECT_EQ(c.name, "CONDITION");
    EXPECT_EQ(c.a[0], callback);
    EXPECT_EQ(c.a[1], 0x34u);
    EXPECT_EQ(c.a[2], 0x05u);
    EXPECT_EQ(c.a[3], 0x32u);
    EXPECT_EQ(c.stack, (std::vector<std::uint32_t>{0xFFFFFFF7u, 0}));
    EXPECT_EQ(read_u32(static_cast<std::uint32_t>(ctx.r[mips::sp]) + 20), 0xDDDDDDDDu) << "the caller's frame is left";
}

TEST_F(Events, ATimedEventHandsItsDelayOnUnchanged) {
    EXPECT_EQ(run(ovl0_func_800B9130, {callback, std::bit_cast<std::uint32_t>(-0.0f)}), 1u);
    ASSERT_EQ(stand_ins.log().size(), 1u);
    EXPECT_EQ(stand_ins.log()[0].name, "TIMED");
    EXPECT_EQ(stand_ins.log()[0].a[0], callback);
    EXPECT_EQ(stand_ins.log()[0].a[1], 0x80000000u);
}

TEST_F(Events, AFullTableAnswersZeroAndNamesTheLostCallback) {
    run(ovl0_func_800B90FC, {callback, 0, 0, 0});
    run(ovl0_func_800B9130, {callback, 0});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(ovl0_func_800B90FC, {0x800F5678u, 0, 0, 0}), 0u);
    EXPECT_EQ(run(ovl0_func_800B9130, {0x800F9ABCu, 0}), 0u);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[aesk] ovl0_func_800B90FC: the event table is full, the event of callback 0x800F5678 is lost\n"
              "[aesk] ovl0_func_800B9130: the event table is full, the event of callback 0x800F9ABC is lost\n");
}

TEST_F(Events, EndRequestsSetTheirBitAndSilenceSpeech) {
    write_u8(SpeechState::field(SpeechState::write_index), 3);
    write_u8(SpeechState::field(SpeechState::free_entries), 13);
    call_game(ovl0_func_800B9004);
    EXPECT_EQ(read_u32(requests), 0x104u);
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::free_entries)), SpeechRequest::count) << "the queue emptied";
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::exclusive)), 1) << "and locked";
    call_game(ovl0_func_800B9038);
    EXPECT_EQ(read_u32(requests), 0x10Cu);
}

TEST_F(Events, EndRequestsOnceTheMissionIsOverChangeNothingButTheExitStillCounts) {
    write_u8(SpeechState::field(SpeechState::write_index), 3);
    write_u8(SpeechState::field(SpeechState::free_entries), 13);
    for (std::uint32_t code : {5u, 6u, 0x80000000u}) {
        write_u32(end_code, code);
        const std::vector<std::uint8_t> before = speech();
        call_game(ovl0_func_800B9004);
        call_game(ovl0_func_800B9038);
        EXPECT_EQ(read_u32(requests), 0x100u) << code;
        EXPECT_EQ(speech(), before) << code;
    }
    constexpr std::uint32_t name = 0x800A0000u;
    run(ovl0_func_800B9150, {name});
    EXPECT_EQ(read_u32(requests), 0x140u);
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), name);
}

TEST_F(Events, TheSilencerEmptiesAndLocksAlways) {
    write_u32(end_code, 5);
    write_u8(SpeechState::field(SpeechState::free_entries), 10);
    call_game(ovl0_func_800B9610);
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::free_entries)), SpeechRequest::count);
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::exclusive)), 1);
    EXPECT_EQ(read_u32(requests), 0x100u);
}

TEST_F(Events, ScriptedLinesPassTheLockWithTheirByteAndOptions) {
    call_game(ovl0_func_800B9610);  // locked: only lines with option 0x40 go in
    run(ovl0_func_800B95C4, {17});
    run(ovl0_func_800B95E8, {18, std::bit_cast<std::uint32_t>(2.5f)});
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::free_entries)), SpeechRequest::count - 2);
    EXPECT_EQ(read_u16(SpeechRequest::at(0) + SpeechRequest::clip), 17);
    EXPECT_EQ(read_u16(SpeechRequest::at(0) + SpeechRequest::flags), 0x43);
    EXPECT_EQ(read_u8(SpeechRequest::at(0) + SpeechRequest::level), 0x73);
    EXPECT_EQ(read_float(SpeechRequest::at(0) + SpeechRequest::delay), 0.0f);
    EXPECT_EQ(read_float(SpeechState::field(SpeechState::delay_timer)), least_wait) << "the empty queue's least wait";
    EXPECT_EQ(read_u16(SpeechRequest::at(1) + SpeechRequest::clip), 18);
    EXPECT_EQ(read_u16(SpeechRequest::at(1) + SpeechRequest::flags), 0x43);
    EXPECT_EQ(read_u8(SpeechRequest::at(1) + SpeechRequest::level), 0x73);
    EXPECT_EQ(read_float(SpeechRequest::at(1) + SpeechRequest::delay), 2.5f);
}

TEST_F(Events, AudioRequestsAreHandedOnAsTheCallerLeftThem) {
    run(ovl0_func_800B962C, {0x800A0010u, 2, 0x33, 0x44});
    run(ovl0_func_800B9648, {0x800A0020u, 3, 0x55, 0x66});
    run(ovl0_func_800B9664, {9});
    ASSERT_EQ(stand_ins.trace(2), (std::vector<std::string>{"NAMED_AUDIO(0x800A0010, 0x2)", "NAMED_AUDIO_ALWAYS(0x800A0020, 0x3)",
                                                             "AUDIO_REQUEST(0x9, 0xBAADF00D)"}));
}

}  // namespace
