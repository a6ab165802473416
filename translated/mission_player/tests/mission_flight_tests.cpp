// The flight of the player's object over a frame: the frozen mission end,
// the stick's conditioning, the hand-overs, regeneration, the rates and
// their limits over orientations built with GLM, the levelling, the dead
// band, the angles' wrap, the motion and the matrices published; and the
// records that stop it.
#include "mission_player/tests/mission_flight_fixture.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/mission_flight.h"
#include "records/sound.h"
#include "records/speech_queue.h"

namespace mission_flight_test {

using namespace translated::records;
using translated::testing::StandInCall;
using translated::testing::StandInRegisters;
using translated::testing::StandIns;
using F = translated::testing::MissionFlightData;

void FlightTest::add_stand_ins(StandIns& s) {
    using translated::section_overlay0;
    s.add({"limit", play_area_limit_entry, section_overlay0, 0, {}, {}, {}, [this](std::uint8_t* rdram, StandInRegisters& r) {
               const mips::gpr object = r.a(0);
               const std::uint32_t f = mips::lo32(mips::lhu(rdram, object + R::camera_flags - R::start_block));
               mips::sh(rdram, object + R::camera_flags - R::start_block,
                        outside ? (f | R::camera_buttons_held_off) : (f & ~R::camera_buttons_held_off));
           }});
    s.add({"ground", ground_effects_entry, section_overlay0, 3, {}, {}, {}, {}});
    s.add({"fall", fall_step_entry, section_overlay0, 0, {}, {}, {}, {}});
    s.add({"wreck", wreck_step_entry, section_overlay0, 0, {}, {}, {}, {}});
    s.add({"destruction", destruction_entry, section_overlay0, 0, {}, {}, {}, {}});
    s.add({"energy_out", energy_out_entry, section_overlay0, 0, {}, {}, {}, {}});
    s.add({"contact", contact_test_entry, section_overlay0, 2, {}, {}, {}, [this](std::uint8_t* rdram, StandInRegisters& r) {
               r.set_v0(contact_result);
               if (contact_result != 0) mips::sb(rdram, mips::sx32(stand_ins.log().back().stack[1]), contact_code_byte);
           }});
    s.add({"effects_end", craft_effects_end_entry, section_overlay0, 0, {}, {}, {}, {}});
}

void FlightTest::SetUp() {
    MissionTest::SetUp();
    if (HasFatalFailure()) return;
    translated::testing::plant_mission_flight_game_data(rdram);
    // The object at rest, one unit off the origin of a one-cell map grid.
    write_u32(record + R::model_instance, instance_at);
    put(record + R::position, {1.0f, -5.0f, 1.0f});
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    orient(identity);
    put(record + R::velocity, {0, 0, 0});
    write_u16(record + R::zone_list, ZoneList::end_mark);
    write_u16(record + R::camera_set, 0);
    write_u32(record + R::object_index, 0);
    set_field(R::energy, energy_full);
    set_field(R::energy_maximum, energy_full);
    set_field(R::protection_timer, 0.0f);
    put(record + R::attitude, {0, 0, 0});
    put(record + R::attitude_step, {0, 0, 0});
    set_field(R::speed, 0.0f);
    for (std::uint32_t f : {R::rate_multiplier, R::roll_response, R::roll_rate, R::pitch_rate, R::yaw_rate, R::pitch_levelling,
                            R::roll_levelling})
        set_field(f, 1.0f);
    set_field(R::bank_limit, 45.0f);
    set_field(R::pitch_limit, 60.0f);
    set_field(R::dead_zone_x, 0.1f);
    set_field(R::dead_zone_y, 0.1f);
    for (std::uint32_t f : {R::spin_a, R::spin_a_decay, R::spin_b, R::spin_b_decay, R::state_timer}) set_field(f, 0.0f);
    write_u16(record + R::camera_flags, R::camera_buttons_allowed);
    put(record + R::push, {0, 0, 0});
    write_u32(record + R::vibration_handle, static_cast<std::uint32_t>(-1));
    write_u32(record + R::vibration_level, 0);
    // The camera, the controls and the mission.
    write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera_at);
    write_u16(camera_at + CameraRecord::flags, 0);
    write_u16(camera_at + CameraRecord::mode, CameraRecord::mode_snap);
    write_u8(CameraGlobals::free_camera_flag, 0);
    write_u32(CameraGlobals::mission_end_code, 0);
    options(0);
    stick(0, 0);
    buttons(0);
    for (std::uint32_t m = 0; m < CameraGlobals::binding_size; m += 2) write_u16(CameraGlobals::camera_button_bindings + m, 0);
    write_u16(CameraGlobals::camera_button_bindings + CameraGlobals::alternate_mask, alternate_button);
    write_u16(CameraGlobals::camera_button_bindings + CameraGlobals::look_around_mask, hold_button);
    write_float(FlightGlobals::voice_pause_timer, 0.0f);
    write_u8(FlightGlobals::chatter_mode, 0);
    write_u8(FlightGlobals::auto_level_flag, 0);
    write_u8(game_mission_index, 0);
    write_u32(mission_setting_index, 0);
    write_u32(GameProgress::address + GameProgress::flags, progress_no_vibration);
    // The vibration service with its lock's token and no pattern running.
    write_words(controller_lock, {0, 0, 1, 0, 1, controller_lock_buffer});
    write_u8(rumble_off, 0);
    write_u32(next_pattern_id, 40);
    for (std::uint32_t p = 0; p < port_count; ++p) {
        write_u8(PortRecord::table + PortRecord::size * p + PortRecord::pattern_active, 0);
        write_u32(PortRecord::table + PortRecord::size * p + PortRecord::pattern_id, static_cast<std::uint32_t>(-1));
    }
    // The positional sound ready, with nobody listening: the one-shot
    // record keeps what the last sound asked for.
    translated::testing::plant_positional_sound_data(rdram);
    write_u32(PositionalSound::emitters, 0);
    write_u32(PositionalSound::listeners, 0);
    write_u8(AudioDriver::initialised, 1);
    write_u16(SoundEmitter::one_shot + SoundEmitter::effect_id, 0);
    // The speech queue empty and open.
    for (std::uint32_t f : {SpeechState::exclusive, SpeechState::ignore, SpeechState::hold, SpeechState::current_slot,
                            SpeechState::read_index, SpeechState::write_index})
        write_u8(SpeechState::field(f), 0);
    write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
    write_u16(SpeechRequest::at(0) + SpeechRequest::clip, 0xFFFF);
    // One map cell under the object, unflagged.
    translated::testing::plant_ground_game_data(rdram);
    translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(1, 1));
}

void FlightTest::fly(float dt) {
    stand_ins.clear();
    set_args({S, std::bit_cast<std::uint32_t>(dt)});
    call_game(ovl0_func_800A31E0);
}

void FlightTest::stick(float x, float y) {
    write_float(CameraGlobals::camera_stick_values, x);
    write_float(CameraGlobals::camera_stick_values + 4, y);
}
void FlightTest::buttons(std::uint16_t held) { write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, held); }
void FlightTest::options(std::uint32_t word) { write_u32(CameraGlobals::option_words, word); }

void FlightTest::orient(const float m[9]) {
    for (std::uint32_t i = 0; i < 9; ++i) write_float(record + R::matrix + 4 * i, m[i]);
    put(record + R::forward, {m[2], m[5], m[8]});
    put(record + R::up, {m[1], m[4], m[7]});
}

std::size_t FlightTest::count(const std::string& name) const {
    std::size_t n = 0;
    for (const StandInCall& c : stand_ins.log()) n += c.name == name ? 1 : 0;
    return n;
}
const StandInCall* FlightTest::last(const std::string& name) const {
    const StandInCall* found = nullptr;
    for (const StandInCall& c : stand_ins.log())
        if (c.name == name) found = &c;
    return found;
}
std::uint32_t FlightTest::queued_clip() const {
    if (read_u8(SpeechState::field(SpeechState::free_entries)) == SpeechRequest::count) return 0xFFFF;
    return read_u16(SpeechRequest::at(read_u8(SpeechState::field(SpeechState::read_index))) + SpeechRequest::clip);
}
bool FlightTest::vibrating() const { return read_u8(PortRecord::table + PortRecord::pattern_active) != 0; }
std::int32_t FlightTest::pattern_id() const { return static_cast<std::int32_t>(read_u32(PortRecord::table + PortRecord::pattern_id)); }
std::uint32_t FlightTest::pattern_of_channel() const { return read_u32(PortRecord::table + PortRecord::pattern); }

}  // namespace mission_flight_test

namespace {

using namespace mission_flight_test;
using namespace translated::records;
using R = ObjectStateRecord;

// The rotation rows of a GLM turn: about Z by roll, then X by pitch, then Y
// by yaw (degrees), as a row-major 3x3 of M (columns lateral, up, forward).
std::vector<float> rows(float yaw, float pitch, float roll) {
    const glm::dmat4 t = glm::rotate(glm::dmat4(1.0), glm::radians(double(yaw)), glm::dvec3(0, 1, 0)) *
                         glm::rotate(glm::dmat4(1.0), glm::radians(double(pitch)), glm::dvec3(1, 0, 0)) *
                         glm::rotate(glm::dmat4(1.0), glm::radians(double(roll)), glm::dvec3(0, 0, 1));
    std::vector<float> m(9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[3 * r + c] = static_cast<float>(t[c][r]);
    return m;
}

class Flight : public FlightTest {};

TEST_F(Flight, AFrozenMissionEndLeavesEveryByteOfRdram) {
    write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
    set_field(R::protection_timer, 2.0f);
    write_float(FlightGlobals::voice_pause_timer, 3.0f);
    stick(0.8f, -0.6f);
    constexpr std::size_t size = 8u << 20;
    const std::vector<std::uint8_t> before(rdram, rdram + size);
    fly(1.0f / 30);
    EXPECT_EQ(std::memcmp(before.data(), rdram, size), 0);
    EXPECT_TRUE(stand_ins.log().empty());
}

}  // namespace
