#pragma once
// What the scripts' tests share: the overlay's data the scripts read
// (each value apart from the others so that a test can sit between them),
// an empty open speech queue, the mission's state as the set-up leaves it
// before the script's own set-up, and readers of the event table and the
// speech queue in the shape of the scripts' tables.
#include <bit>
#include <cstdint>
#include <ostream>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mission_script_data.h"
#include "halden/translated.h"
#include "mission_scripts/tests/script_tables.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "records/mission_core.h"
#include "records/mission_scripts.h"
#include "records/speech_queue.h"

namespace mission_scripts_test {

using namespace translated::records;

// The scripts' data as the game values hold it.
using ScriptData = translated::testing::MissionScriptData;

inline void plant_script_data(std::uint8_t* rdram) {
    translated::testing::plant(rdram, translated::testing::mission_script_data_values());
}

// An empty, unlocked speech queue with no voice playing, speech on.
inline void open_speech(std::uint8_t* rdram) {
    for (std::uint32_t i = 0; i < SpeechState::size; i += 4) mips::store_u32(rdram, mips::addr(SpeechState::address + i), 0);
    for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) mips::store_u32(rdram, mips::addr(SpeechState::slot_id(s)), 0xFFFFFFFFu);
    mips::sb(rdram, mips::addr(SpeechState::field(SpeechState::free_entries)), SpeechRequest::count);
    mips::store_u32(rdram, mips::addr(SpeechData::append_min_delay), 0);
    mips::store_u32(rdram, mips::addr(GameProgress::address + GameProgress::flags), 0);
}

// The mission's state as its set-up leaves it just before the script's
// set-up routine (after the event slots are disarmed): variables, clocks
// and timers at 0, the play phase.
inline void clear_mission(std::uint8_t* rdram) {
    for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
        mips::store_u32(rdram, mips::addr(MissionVariables::word_at(n)), 0);
        mips::sb(rdram, mips::addr(MissionVariables::byte_at(n)), 0);
    }
    mips::store_u32(rdram, mips::addr(MissionFrame::mission_elapsed), 0);
    mips::store_u32(rdram, mips::addr(MissionFrame::mission_clock), 0);
    for (std::uint32_t k = 0; k < MissionScript::flag_count; ++k) mips::store_u32(rdram, mips::addr(MissionScript::float_slots + 4 * k), 0);
    mips::store_u32(rdram, mips::addr(CameraGlobals::mission_end_code), MissionFrame::phase_play);
    mips::store_u32(rdram, mips::addr(mission_flags), 0);
}

inline bool operator==(const Registration& a, const Registration& b) {
    return a.routine == b.routine && a.b == b.b && a.v == b.v && a.c == b.c && a.t == b.t;
}
inline std::ostream& operator<<(std::ostream& o, const Registration& r) {
    return o << std::hex << "{0x" << r.routine << std::dec << ", b " << r.b << ", v " << r.v << ", c " << r.c << ", t " << r.t << "}";
}
// A queued line as the queue holds it: its wait resolved.
struct Queued {
    std::uint32_t clip;
    std::uint32_t wait_bits;
    bool operator==(const Queued&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Queued& q) {
    return o << "{clip " << q.clip << ", wait " << std::bit_cast<float>(q.wait_bits) << "}";
}
inline std::vector<Queued> expected_lines(std::uint8_t* rdram, const std::vector<Line>& lines) {
    std::vector<Queued> out;
    for (const Line& l : lines) {
        out.push_back({l.clip, l.wait_at != 0 ? mips::load_u32(rdram, mips::addr(l.wait_at)) : std::bit_cast<std::uint32_t>(l.wait)});
    }
    return out;
}

// The condition entries in use, in slot order; any other entry in use but
// a timed one fails the expectation of its slot.
inline std::vector<Registration> registered(std::uint8_t* rdram) {
    std::vector<Registration> out;
    for (std::uint32_t i = 0; i < MissionEventSlot::count; ++i) {
        const std::uint32_t e = MissionEventSlot::at(i);
        const auto byte = [&](std::uint32_t f) { return static_cast<std::uint32_t>(mips::lbu(rdram, mips::addr(e + f))); };
        if (byte(MissionEventSlot::active) == 0) continue;
        if (byte(MissionEventSlot::type) == MissionEventSlot::type_timed && byte(MissionEventSlot::drop) == 0) continue;  // timed_registered's
        if (byte(MissionEventSlot::type) != MissionEventSlot::type_condition || byte(MissionEventSlot::mode) != 0 ||
            byte(MissionEventSlot::drop) != 0) {
            out.push_back({0xFFFFFFFFu, i, 0, 0, 0});  // no script registers such an entry
            continue;
        }
        out.push_back({mips::load_u32(rdram, mips::addr(e + MissionEventSlot::callback)), byte(MissionEventSlot::byte_variable),
                       byte(MissionEventSlot::byte_value), byte(MissionEventSlot::word_variable),
                       static_cast<std::int32_t>(mips::load_u32(rdram, mips::addr(e + MissionEventSlot::threshold)))});
    }
    return out;
}

// The timed entries in use, in slot order.
inline std::vector<TimedRegistration> timed_registered(std::uint8_t* rdram) {
    std::vector<TimedRegistration> out;
    for (std::uint32_t i = 0; i < MissionEventSlot::count; ++i) {
        const std::uint32_t e = MissionEventSlot::at(i);
        if (mips::lbu(rdram, mips::addr(e + MissionEventSlot::active)) == 0 ||
            mips::lbu(rdram, mips::addr(e + MissionEventSlot::type)) != MissionEventSlot::type_timed)
            continue;
        out.push_back({mips::load_u32(rdram, mips::addr(e + MissionEventSlot::callback)),
                       std::bit_cast<float>(mips::load_u32(rdram, mips::addr(e + MissionEventSlot::delay)))});
    }
    return out;
}
inline std::ostream& operator<<(std::ostream& o, const TimedRegistration& t) {
    return o << std::hex << "{0x" << t.routine << std::dec << " after " << t.seconds << " s}";
}

// The lines waiting in the speech queue, oldest first.
inline std::vector<Queued> queued(std::uint8_t* rdram) {
    std::vector<Queued> out;
    const std::uint32_t r = mips::lbu(rdram, mips::addr(SpeechState::field(SpeechState::read_index)));
    const std::uint32_t n = SpeechRequest::count - mips::lbu(rdram, mips::addr(SpeechState::field(SpeechState::free_entries)));
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t e = SpeechRequest::at((r + k) % SpeechRequest::count);
        out.push_back({mips::load_u16(rdram, mips::addr(e + SpeechRequest::clip)), mips::load_u32(rdram, mips::addr(e + SpeechRequest::delay))});
    }
    return out;
}

}  // namespace mission_scripts_test
