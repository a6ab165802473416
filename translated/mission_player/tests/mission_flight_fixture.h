#pragma once
// The player's object ready to fly: its state record at rest (identity
// orientation, full energy, unit handling values), its own task, model
// instance and current camera, the controls centred, the real vibration,
// sound, speech, ground and effect services set up so that what they keep
// can be read back (the effects' tasks ended after each test), and
// recording stand-ins for the routines the flight hands parts of its frame
// to; the contact test's result and contact code are scripted, and the play
// area is planted wide around the object.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "aesk_testing/translated/mission_bench.h"
#include "records/object_state_record.h"

namespace mission_flight_test {

using translated::testing::MissionTest;

struct Vec {
    float x, y, z;
};

class FlightTest : public MissionTest {
public:
    using R = translated::records::ObjectStateRecord;
    static constexpr std::uint32_t record = R::at(0);
    static constexpr std::uint32_t S = record + R::start_block;
    static constexpr std::uint32_t instance_at = 0x80610000u;
    static constexpr std::uint32_t camera_at = 0x80611000u;
    static constexpr std::uint16_t alternate_button = 0x0010;
    static constexpr std::uint16_t hold_button = 0x0020;
    static constexpr float energy_full = 100.0f;
    // The effects' texture indexes and colours, all 0.
    static constexpr std::uint32_t effect_tables = 0x80640000u;

protected:
    void add_stand_ins(translated::testing::StandIns& s) override;
    void SetUp() override;
    void TearDown() override;
    // Every task but the object's own ends, so that the effects' heap
    // blocks go back.
    void end_spawned();
    // The object, the controls and the services back at rest.
    void reset();

    // One frame of flight.
    void fly(float dt);

    void stick(float x, float y);
    void buttons(std::uint16_t held);
    void options(std::uint32_t word);
    // The orientation: rows of the rotation part of M (columns are the
    // lateral, up and forward axes), and the frame vectors that match it.
    void orient(const float m[9]);
    Vec vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    void put(std::uint32_t at, Vec v) {
        write_float(at, v.x);
        write_float(at + 4, v.y);
        write_float(at + 8, v.z);
    }
    float field(std::uint32_t f) const { return read_float(record + f); }
    void set_field(std::uint32_t f, float v) { write_float(record + f, v); }
    std::uint32_t flags() const { return read_u16(record + R::camera_flags); }
    // A crash effect's task once made and ended: the pool page it took is
    // the pool's own, kept for later tasks (spare_task its slot).
    void warm_up_crash_effect();
    // Ends the crash effect's task, which the task lists would end.
    void end_crash_effect();
    std::size_t count(const std::string& name) const;
    const translated::testing::StandInCall* last(const std::string& name) const;
    // The clip the speech queue holds first, 0xFFFF for none.
    std::uint32_t queued_clip() const;
    // The vibration service's state of channel 0.
    bool vibrating() const;
    std::int32_t pattern_id() const;
    std::uint32_t pattern_of_channel() const;

    // The square play area [low, high] in x and z, and the vertical limits
    // the same.
    void play_area(float low, float high);

    // The contact test's script.
    std::uint32_t contact_result = 0;
    std::uint8_t contact_code_byte = 0;
    bool turn_forward = false;  // the contact test leaves the forward axis at forward_after
    Vec forward_after{};
    std::uint32_t spare_task = 0;  // the slot a crash effect's task takes
    std::uint32_t own_task = 0;    // the object's own task
};

}  // namespace mission_flight_test
