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
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/routine_support.h"
#include "ground_sprites/ground_sprites.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "records/level.h"
#include "records/mission_flight.h"
#include "records/mission_ground.h"
#include "records/mission_level.h"
#include "records/sound.h"
#include "records/speech_queue.h"
#include "tasks/tasks.h"

namespace mission_flight_test {

using namespace translated::records;
using translated::testing::StandInCall;
using translated::testing::StandInRegisters;
using translated::testing::StandIns;
using F = translated::testing::MissionFlightData;

void FlightTest::add_stand_ins(StandIns& s) {
    using translated::section_overlay0;
    s.add_in_place_of_landed({"contact", contact_test_entry, section_overlay0, 2, {}, {}, {}, [this](std::uint8_t* rdram, StandInRegisters& r) {
               r.set_v0(contact_result);
               if (contact_result != 0) mips::sb(rdram, mips::sx32(stand_ins.log().back().stack[1]), contact_code_byte);
               if (!turn_forward) return;
               const mips::gpr ahead = r.a(0) + R::in_state(R::forward);
               translated::support::store_float(rdram, ahead, forward_after.x);
               translated::support::store_float(rdram, ahead + 4, forward_after.y);
               translated::support::store_float(rdram, ahead + 8, forward_after.z);
           }},
                             "the flight's tests script the contacts and their results");
}

void FlightTest::SetUp() {
    MissionTest::SetUp();
    if (HasFatalFailure()) return;
    own_task = create(5);
    for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) write_u16(ObjectListHeads::at(i), none);
    write_u16(SpriteParticle::list_head, call_v0(func_800359C8, {0}));
    reset();
    // The first end of the object takes the effect pools' pages, theirs to
    // keep: once before the test.
    set_args({S, 0});
    call_game(ovl0_func_800A1638);
    end_spawned();
    reset();
    stand_ins.clear();
    keep_heap_use();
}

void FlightTest::TearDown() {
    end_spawned();
    MissionTest::TearDown();
}

void FlightTest::end_spawned() {
    if (rdram == nullptr || own_task == 0) return;
    for (std::uint32_t h = 0; h < GameTaskSlotTable::slot_count; ++h) {
        const std::uint32_t r = record_of(h);
        if (r != 0 && h != own_task && own_of(r) == h) end(h);
    }
}

void FlightTest::reset() {
    // The effects of an earlier end ended: the pools keep to the pages
    // they took first.
    end_spawned();
    contact_result = 0;
    contact_code_byte = 0;
    turn_forward = false;
    translated::testing::plant_mission_flight_game_data(rdram);
    translated::testing::plant_mission_ground_game_data(rdram);
    // A play area and vertical limits far around the object, centred on
    // the map's origin.
    play_area(-1000.0f, 1000.0f);
    for (std::uint32_t c : {PlayAreaCentre::x, PlayAreaCentre::y, PlayAreaCentre::z}) write_float(c, 0.0f);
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
    // No ground sound running, no terrain followed yet, a ceiling far up.
    write_u8(record + R::looping_sound_linked, 0);
    write_u8(record + R::normals_held, 0);
    set_field(R::ceiling, 1000.0f);
    write_u16(record + R::owner_task, static_cast<std::uint16_t>(own_task));
    write_u16(record + R::child_group, none);
    write_u32(mission_flags, 0);
    write_float(TerrainFollowGlobals::pitch_weight, 0.0f);
    write_float(TerrainFollowGlobals::roll_weight, 0.0f);
    write_u32(mission_number, 0);
    // The camera, the controls and the mission.
    write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera_at);
    // A blend toward the orbit camera: the object's end keeps the view.
    write_u16(camera_at + CameraRecord::flags, CameraRecord::flag_special);
    write_u16(camera_at + CameraRecord::kind, CameraRecord::kind_blend);
    write_u16(camera_at + CameraRecord::mode, CameraRecord::mode_snap);
    write_u32(camera_at + CameraRecord::blend_source, camera_at);
    write_u16(camera_at + CameraRecord::watch_list, none);
    write_u32(camera_at + CameraRecord::blend_destination, SpecialCameraBank::at(0, SpecialCameraBank::orbit_slot));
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
    // The ground sprites' textures not loaded, and no file to load them
    // from: the crash effect's task ends at once.
    for (std::uint32_t k = 0; k < 16; ++k) write_u16(GroundSpriteData::texture_table + 2 * k, GroundSpriteData::no_texture);
    // One map cell under the object, unflagged.
    translated::testing::plant_ground_game_data(rdram);
    translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(1, 1));
    // The effects' tables, and no model loaded: the flashes' tasks find none
    // and end.
    for (std::uint32_t a = effect_tables; a < effect_tables + 0x400; a += 4) write_u32(a, 0);
    write_u32(ParticleGlobals::effect_texture_indexes, effect_tables);
    write_u32(ParticleGlobals::effect_colour_table, effect_tables + 0x200);
    for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
}

void FlightTest::play_area(float low, float high) {
    for (std::uint32_t f : {MissionAreaBounds::min_x, MissionAreaBounds::min_z, MissionAreaBounds::low})
        write_float(MissionAreaBounds::at(f), low);
    for (std::uint32_t f : {MissionAreaBounds::max_x, MissionAreaBounds::max_z, MissionAreaBounds::high})
        write_float(MissionAreaBounds::at(f), high);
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

void FlightTest::warm_up_crash_effect() {
    set_args({S + R::in_state(R::position), std::bit_cast<std::uint32_t>(0.375f), std::bit_cast<std::uint32_t>(0.46875f), 12});
    call(func_80061124);
    spare_task = v0();
    end(spare_task);
    keep_heap_use();
}

void FlightTest::end_crash_effect() {
    // A task that ends itself during its creation is left marked, for the
    // task lists to end; it takes the slot the warm-up's task freed.
    const std::uint32_t r = record_of(spare_task);
    if (r != 0 && read_u32(r + GameTaskRecord::handler) == GroundSpriteTask::placed_handler) end(spare_task);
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


// The matrix handed to the model: M with the position as its translation,
// times the class's scale; the frame vectors and the angles' copy.
TEST_F(Flight, TheModelGetsTheOrientationAtThePositionScaledByTheClass) {
    struct Case {
        std::uint16_t class_code;
        std::uint32_t scale_bits;
    };
    for (const Case& c : {Case{0, 0x3C4CCCCDu}, Case{5, 0x3CB33333u}, Case{3, 0x3C4CCCCDu}, Case{8, 0x3C4CCCCDu}}) {
        SCOPED_TRACE(c.class_code);
        reset();
        write_u16(record + R::camera_set, c.class_code);
        const std::vector<float> m = rows(30, 0, 0);
        orient(m.data());
        put(record + R::attitude, {30, 0, 0});
        set_field(R::speed, 6.0f);
        fly(0.5f);
        const float s = std::bit_cast<float>(c.scale_bits);
        const Vec p = vec(record + R::position), ahead = vec(record + R::forward);
        EXPECT_FLOAT_EQ(p.x, 1.0f + 0.5f * 6.0f * ahead.x);
        EXPECT_FLOAT_EQ(p.z, 1.0f + 0.5f * 6.0f * ahead.z);
        EXPECT_NEAR(std::fabs(ahead.x), 0.5f, 1e-4) << "turned by 30 degrees";
        for (std::uint32_t i = 0; i < 9; ++i)
            EXPECT_NEAR(read_float(instance_at + 0x28 + 4 * i), read_float(record + R::matrix + 4 * i) * s, 1e-7) << i;
        EXPECT_EQ(vec(instance_at + 0x28 + 36).x, p.x);
        EXPECT_EQ(vec(instance_at + 0x28 + 36).z, p.z);
        EXPECT_EQ(vec(record + R::translation).x, p.x);
        EXPECT_NEAR(read_float(record + R::angles), 30.0f, 1e-4);
        EXPECT_EQ(read_u32(record + R::angles), read_u32(record + R::attitude));
        const Vec v = vec(record + R::velocity), f = vec(record + R::forward);
        EXPECT_FLOAT_EQ(v.x, f.x * 6.0f);
        EXPECT_FLOAT_EQ(v.z, f.z * 6.0f);
        EXPECT_EQ(vec(record + R::up).y, read_float(record + R::matrix + 16));
        // The hand-overs, each once and in order, with the frame's values.
        ASSERT_EQ(count("contact"), 1u);
        const StandInCall* t = last("contact");
        EXPECT_EQ(t->a[0], S);
        EXPECT_EQ(t->a[1], std::bit_cast<std::uint32_t>(0.5f));
        EXPECT_EQ(t->a[3] + 4, t->a[2]) << "the pitch follows the yaw";
        EXPECT_EQ(t->stack[0], t->a[2] + 4) << "and the roll the pitch";
    }
}

// The stick's dead zone, the slow camera modes and the response curve,
// seen in the roll step (every multiplier 1, no dead band, dt 1).
TEST_F(Flight, TheStickIsConditionedByDeadZoneCameraModeAndCurve) {
    const float above = std::nextafter(0.1f, 1.0f);
    struct Case {
        float x;
        std::uint16_t class_code;
        std::uint32_t options;
        std::uint16_t mode;
        float conditioned;  // X
    };
    const float tiny = above - 0.1f;
    const Case cases[] = {
        {0.1f, 3, 0, 0, 0.0f},
        {-0.1f, 3, 0, 0, 0.0f},
        {above, 3, 0, 0, tiny},
        {-above, 3, 0, 0, -tiny},
        {above, 0, 0, 0, tiny * tiny},
        {0.6f, 3, 0, 2, 0.25f},
        {0.6f, 4, 0, 3, 0.25f},
        {0.6f, 3, 0, 1, 0.5f},
        {0.6f, 3, 0, 4, 0.5f},
        {0.6f, 0, 0, 0, 0.25f},
        {-0.6f, 1, 0, 0, -0.25f},
        {0.6f, 0, option_linear_stick, 0, 0.5f},
        {0.6f, 4, 0, 0, 0.5f},
        {0.6f, 0, 0, 3, 0.0625f},
        {std::nanf(""), 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " class " << c.class_code << " mode " << c.mode);
        reset();
        write_double(FlightConstants::dead_band, 0.0);
        write_u16(record + R::camera_set, c.class_code);
        write_u16(camera_at + CameraRecord::mode, c.mode);
        options(c.options);
        stick(c.x, 0);
        fly(1.0f);
        // A left turn (X < 0) runs against the level lateral axis: its roll
        // is scaled.
        const float expected = c.conditioned < 0 ? c.conditioned * F::inverted_roll_scale : c.conditioned;
        EXPECT_EQ(field(R::attitude_step + 8), expected);
    }
}

// Which flags hand the frame over, and the respawn wait that ends in
// exactly the flag of control.
TEST_F(Flight, FlagsHandTheFrameOverOrEndTheRespawnWait) {
    struct Case {
        std::uint16_t flags;
        float timer;
        const char* to;       // the stand-in the frame goes to, or ""
        const char* routine;  // or the real routine it goes to, or ""
        bool flies;           // the rest of the frame runs
        std::uint16_t after;  // the flags
    };
    const Case cases[] = {
        {R::control_falling | 0x1, 0, "", "ovl0_func_800A2080", false, 0x9},
        {R::control_wrecked, 1.0f, "", "ovl0_func_800A261C", false, 0x10},
        {R::control_falling | R::control_wrecked, 0, "", "ovl0_func_800A2080", false, 0x18},
        {R::control_ended, 0, "", "", false, 0x20},
        {R::control_respawn_wait | 0x100, 0.25f, "", "", true, 0x1},
        {R::control_respawn_wait, 0.3f, "", "", true, 0x40},
        {0x1, 0, "", "", true, 0x1},
    };
    translated::testing::CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        reset();
        write_u16(record + R::camera_flags, c.flags);
        set_field(R::state_timer, c.timer);
        set_field(R::protection_timer, 1.0f);
        recorder.calls.clear();
        fly(0.25f);
        EXPECT_EQ(flags(), c.after);
        EXPECT_EQ(field(R::protection_timer), 0.75f) << "the protection counts down first";
        // The fall step makes its own contact test.
        const bool falls = (c.flags & R::control_falling) != 0;
        EXPECT_EQ(count("contact"), c.flies || falls ? 1u : 0u);
        if (*c.to != 0) {
            ASSERT_EQ(count(c.to), 1u);
            EXPECT_EQ(last(c.to)->a[0], S);
            EXPECT_EQ(last(c.to)->a[1], std::bit_cast<std::uint32_t>(0.25f));
            EXPECT_EQ(stand_ins.log().size(), 1u);
        }
        if (*c.routine != 0) {
            const std::vector<translated::testing::RecordedCall> calls = recorder.named({c.routine});
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].a[0], S);
            EXPECT_EQ(calls[0].a[1], std::bit_cast<std::uint32_t>(0.25f));
            EXPECT_EQ(stand_ins.log().size(), falls ? 1u : 0u);
        }
        if (c.flags & R::control_respawn_wait) { EXPECT_EQ(field(R::state_timer), c.timer - 0.25f); }
    }
    // The free camera's controls, while the camera's mode allows it.
    reset();
    write_u8(CameraGlobals::free_camera_flag, 1);
    write_u16(camera_at + CameraRecord::flags, CameraRecord::flag_may_go_free);
    fly(0.25f);
    EXPECT_TRUE(stand_ins.log().empty());
    write_u16(camera_at + CameraRecord::flags, 0);
    fly(0.25f);
    EXPECT_EQ(count("contact"), 1u);
}

TEST_F(Flight, TheProtectionAndVoiceTimersCountDown) {
    struct Case {
        float protection, after;
    };
    for (const Case& c : {Case{2.0f, 1.5f}, Case{0.25f, 0.0f}, Case{F::protection_armed, F::protection_armed}, Case{0.0f, 0.0f},
                          Case{-1.0f, -1.0f}, Case{7.0f, 7.0f}}) {
        SCOPED_TRACE(c.protection);
        reset();
        set_field(R::protection_timer, c.protection);
        write_float(FlightGlobals::voice_pause_timer, 0.2f);
        fly(0.5f);
        EXPECT_EQ(field(R::protection_timer), c.after);
        EXPECT_EQ(read_float(FlightGlobals::voice_pause_timer), 0.2f - 0.5f) << "no floor";
    }
}

TEST_F(Flight, EnergyRegeneratesForItsClassesUpToTheMaximum) {
    struct Case {
        float energy;
        std::uint16_t class_code;
        std::uint32_t setting;
        std::uint8_t chatter;
        float after;
    };
    const Case cases[] = {
        {50, 0, 0, 1, 50.5f}, {50, 1, 0, 1, 50.5f}, {50, 5, 0, 1, 50.5f}, {50, 8, 0, 1, 50.5f}, {50, 2, 0, 1, 50},
        {50, 3, 0, 1, 50},    {50, 0, 3, 1, 50},    {50, 0, 0, 0, 50},    {99.9f, 0, 0, 1, 100}, {0, 0, 0, 1, 0},
        {-5, 0, 0, 1, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.energy << " class " << c.class_code);
        reset();
        set_field(R::energy, c.energy);
        write_u16(record + R::camera_set, c.class_code);
        write_u32(mission_setting_index, c.setting);
        write_u8(FlightGlobals::chatter_mode, c.chatter);
        fly(0.5f);
        EXPECT_FLOAT_EQ(field(R::energy), c.after);
    }
}

// The bank measured on orientations built with GLM, seen in the roll
// levelling it asks for: with the stick centred the roll step is -B dt.
TEST_F(Flight, AKnownBankIsLevelledByItsMeasure) {
    for (float roll : {10.0f, -25.0f, 40.0f, -60.0f}) {
        for (float yaw : {0.0f, 70.0f, -135.0f}) {
            SCOPED_TRACE(testing::Message() << "roll " << roll << " yaw " << yaw);
            reset();
            const std::vector<float> m = rows(yaw, 0, roll);
            orient(m.data());
            fly(0.5f);
            // The lateral axis turned up by the roll is the bank's negative.
            // To the planted arcsine's precision, 3e-4 radians.
            EXPECT_NEAR(field(R::attitude_step + 8), roll * 0.5f, 1e-2);
        }
    }
    // No levelling with the request off (stick pushed) or a bank this small.
    reset();
    const std::vector<float> small = rows(0, 0, 0.4f);
    orient(small.data());
    fly(0.5f);
    EXPECT_EQ(field(R::attitude_step + 8), 0.0f);
}

// At or past the bank limit the yaw slows; the pitch compensation of a
// banked turn is the Part's product, in double.
TEST_F(Flight, TheBankLimitSlowsTheYawAndTheTurnPitchesToCompensate) {
    struct Case {
        float roll, x;
    };
    for (const Case& c : {Case{40, 0.6f}, Case{50, 0.6f}, Case{40, -0.6f}, Case{50, -0.6f}}) {
        SCOPED_TRACE(testing::Message() << "roll " << c.roll << " x " << c.x);
        reset();
        options(option_linear_stick);
        const std::vector<float> m = rows(0, 0, c.roll);
        orient(m.data());
        stick(c.x, 0);
        const float dt = 0.5f;
        fly(dt);
        const float X = c.x > 0 ? 0.5f : -0.5f;
        float yaw = -X;
        if (c.roll >= 45) yaw *= F::banked_yaw_scale;
        // The lateral axis points up (U): a right turn runs against it.
        if (yaw < 0) yaw *= F::inverted_yaw_scale;
        EXPECT_NEAR(field(R::attitude_step), yaw * dt, 1e-6);
        const double bank = c.roll;  // |B|, to the measure's precision
        const double compensation = X > 0 ? 0.0 : std::fabs(yaw) * dt * (bank / 45.0) * (F::compensation_scale * std::fabs(X));
        EXPECT_NEAR(field(R::attitude_step + 4), -compensation, 1e-4 + 1e-3 * compensation);
    }
}

// The automatic pitch levelling starts above its upper band while
// climbing, ends below the lower one and keeps its state between.
TEST_F(Flight, AutoLevellingKeepsItsStateBetweenItsBands) {
    options(option_auto_level);
    struct Frame {
        float pitch;  // the nose up for a positive value
        std::uint8_t mission;
        std::uint8_t flag;
    };
    const Frame frames[] = {{10, 0, 0}, {40, 0, 1}, {10, 0, 1}, {25, 0, 1}, {1, 0, 0}, {10, 0, 0},
                            {-40, 0, 0}, {-40, 10, 1}, {-10, 0, 1}, {-1.5f, 0, 0}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.pitch);
        const std::vector<float> m = rows(0, f.pitch, 0);
        orient(m.data());
        write_u8(game_mission_index, f.mission);
        fly(0.0f);
        EXPECT_EQ(read_u8(FlightGlobals::auto_level_flag), f.flag);
    }
    // The stick, the alternate button or the option off end it at once.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        write_u8(FlightGlobals::auto_level_flag, 1);
        stick(way == 0 ? 0.5f : 0.0f, 0);
        buttons(way == 1 ? alternate_button : 0);
        options(way == 2 ? 0 : option_auto_level);
        const std::vector<float> m = rows(0, 10, 0);
        orient(m.data());
        fly(0.0f);
        EXPECT_EQ(read_u8(FlightGlobals::auto_level_flag), 0);
    }
}

// Steep flight: no roll levelling from the request limit, no yaw from its
// own; and the pitch limit freezes a pitch that would go further.
TEST_F(Flight, SteepFlightStopsLevellingYawAndPitch) {
    struct Case {
        float pitch, roll, x, y;
        bool levels, yaws, pitch_frozen;
    };
    const Case cases[] = {
        {20, 10, 0, 0, true, false, false},  {-55, 10, 0, 0, true, false, false}, {62, 10, 0, 0, false, false, false},
        {30, 0, 0.6f, 0, false, true, false}, {-68, 0, 0.6f, 0, false, true, false}, {72, 0, 0.6f, 0, false, false, false},
        {65, 0, 0, -0.6f, false, false, true}, {65, 0, 0, 0.6f, false, false, false}, {-65, 0, 0, 0.6f, false, false, true},
        {-65, 0, 0, -0.6f, false, false, false}, {55, 0, 0, -0.6f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " roll " << c.roll << " x " << c.x << " y " << c.y);
        reset();
        options(option_linear_stick);
        const std::vector<float> m = rows(0, c.pitch, c.roll);
        orient(m.data());
        put(record + R::attitude, {0, 7, 0});
        stick(c.x, c.y);
        fly(0.5f);
        if (c.roll != 0) { EXPECT_EQ(field(R::attitude_step + 8) != 0.0f, c.levels); }
        if (c.x != 0) { EXPECT_EQ(field(R::attitude_step) != 0.0f, c.yaws); }
        if (c.y != 0) {
            EXPECT_EQ(field(R::attitude_step + 4) == 0.0f, c.pitch_frozen);
            if (c.pitch_frozen) { EXPECT_EQ(field(R::attitude + 4), 7.0f); }
        }
    }
}

// Past its fade elevation the pitch compensation of a banked turn fades
// linearly.
TEST_F(Flight, ThePitchCompensationFadesWhenSteep) {
    for (float pitch : {20.0f, 40.0f, 50.0f, 60.0f}) {
        SCOPED_TRACE(pitch);
        reset();
        options(option_linear_stick);
        const std::vector<float> m = rows(0, pitch, 30);
        orient(m.data());
        stick(-0.6f, 0);
        const float dt = 0.5f;
        fly(dt);
        const double whole = 0.5 * dt * (30.0 / 45.0) * (F::compensation_scale * 0.5);
        const double fade = pitch >= F::compensation_fade ? 1.0 - (pitch - F::compensation_fade) / F::compensation_fade : 1.0;
        EXPECT_NEAR(field(R::attitude_step + 4), -whole * fade, 2e-3 * whole);
    }
}

// Steps below the dead band are none; angles wrap through the remainder,
// which keeps the sign of what it wraps.
TEST_F(Flight, SmallStepsAreNoneAndAnglesWrap) {
    struct Case {
        float roll, drift, after;
    };
    for (const Case& c : {Case{0, 5e-5f, 0}, Case{0, 2e-4f, 2e-4f}, Case{179, 3, -178}, Case{-179, -3, -182}, Case{-170, 5, -165}}) {
        SCOPED_TRACE(testing::Message() << c.roll << " + " << c.drift);
        reset();
        write_u16(record + R::camera_set, 3);
        put(record + R::attitude, {0, 0, c.roll});
        set_field(R::spin_a, c.drift);
        fly(0.0f);
        EXPECT_NEAR(field(R::attitude + 8), c.after, 1e-4);
        EXPECT_EQ(field(R::attitude_step + 8) == 0.0f, std::fabs(c.drift) < 1e-4f);
    }
}

// With dt 0 the stick does nothing and nothing moves, but the drifts turn
// the object; drifts decay toward 0 without passing it.
TEST_F(Flight, ATimeStepOfZeroStillTurnsByTheDrifts) {
    set_field(R::speed, 20.0f);
    set_field(R::spin_b, 2.0f);
    set_field(R::spin_b_decay, 0.5f);
    set_field(R::spin_a, -0.3f);
    set_field(R::spin_a_decay, 0.5f);
    stick(0.7f, 0.7f);
    fly(0.0f);
    EXPECT_EQ(vec(record + R::position).z, 1.0f);
    EXPECT_EQ(field(R::attitude_step + 4), 1.5f) << "the decayed pitch drift";
    EXPECT_EQ(field(R::spin_b), 1.5f);
    EXPECT_EQ(field(R::spin_a), 0.0f);
    EXPECT_NE(read_float(record + R::matrix + 20), 0.0f) << "the pitch turned M";
}

// The zone test sees the move before it is made: the position with the
// velocity over dt, so a zone at the frame's end point is entered.
TEST_F(Flight, TheZoneTestSeesTheFramesEndPoint) {
    constexpr std::uint32_t level = 0x80620000u, array = 0x80620100u, zones = 0x80620200u;
    write_u32(ObjectGrid::at(ObjectGrid::level), level);
    write_u32(level + LevelFile::placed_count, 2);
    write_u32(level + LevelFile::placed_records, array);
    // Zone 0 around the end point, zone 1 around the start; both only toggle.
    const Vec centres[2] = {{1.0f, -5.0f, 1.0f + 0.5f * 8.0f}, {1.0f, -5.0f, 1.0f}};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t z = zones + 0x100 * i;
        write_u32(array + 4 * i, z);
        write_u16(z + TriggerZone::kind, 7);
        write_u16(z + TriggerZone::own_index, static_cast<std::uint16_t>(i));
        write_float(z + TriggerZone::x, centres[i].x);
        write_float(z + TriggerZone::y, centres[i].y);
        write_float(z + TriggerZone::z, centres[i].z);
        write_float(z + TriggerZone::radius, 0.5f);
    }
    write_u16(record + R::zone_list, 0);
    write_u16(record + R::zone_list + 2, 1);
    write_u16(record + R::zone_list + 4, ZoneList::end_mark);
    set_field(R::speed, 8.0f);
    fly(0.5f);
    EXPECT_EQ(read_u16(record + R::zone_list), 0x8000u) << "the end point is inside zone 0";
    EXPECT_EQ(read_u16(record + R::zone_list + 2), 1u) << "the start point is not tested";
    EXPECT_EQ(vec(record + R::position).z, 5.0f);
}

// The alternate scheme: with its button the roll alone answers the stick,
// faster for classes 0 and 5; without it the roll steers toward a bank the
// stick sets, unless the hold button, a pulled stick or a steep nose stop it.
TEST_F(Flight, TheAlternateSchemeSteersTheRollTowardTheSticksBank) {
    struct Case {
        const char* what;
        bool option;
        std::uint16_t held;
        float roll, y;
        std::uint16_t class_code;
        float roll_step, yaw_step;  // per unit of dt
    };
    const Case cases[] = {
        {"without the scheme", false, 0, 0, 0, 0, 0.5f, -0.5f},
        {"with its button", true, alternate_button, 0, 0, 0, 0.5f * F::alternate_roll_scale, 0},
        {"with its button, class 2", true, alternate_button, 0, 0, 2, 0.5f, 0},
        {"toward a bank beyond", true, 0, 0, 0, 0, -0.5f, -0.5f},
        {"toward a bank short of it", true, 0, 30, 0, 0, 0.5f * F::inverted_roll_scale, -0.5f * F::inverted_yaw_scale},
        {"the stick pulled", true, 0, 0, 0.8f, 0, 0.5f, -0.5f},
        {"the hold button", true, hold_button, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        options(option_linear_stick | (c.option ? option_centring : 0));
        write_u16(record + R::camera_set, c.class_code);
        const std::vector<float> m = rows(0, 0, c.roll);
        orient(m.data());
        buttons(c.held);
        stick(0.6f, c.y);
        fly(0.5f);
        EXPECT_NEAR(field(R::attitude_step + 8), c.roll_step * 0.5f, 1e-6);
        EXPECT_NEAR(field(R::attitude_step), c.yaw_step * 0.5f, 1e-6);
    }
}

// Past the bank limit a roll outward is turned back by the room left, in
// double; under the alternate scheme only when it does not steer, and not
// with the nose near vertical.
TEST_F(Flight, TheBankLimitTurnsAnOutwardRollBack) {
    struct Case {
        const char* what;
        bool scheme;
        float pitch, y;
        float roll_step;  // per unit of dt
    };
    // The room is 45 - |B|, about -5 degrees; the stick's own roll -0.5.
    const Case cases[] = {
        {"plain", false, 0, 0, -5.0f},
        {"plain, steep", false, 75, 0, -5.0f},
        {"the scheme steering toward its bank", true, 0, 0, 0.5f},
        {"the scheme, stick pulled", true, 0, 0.8f, -5.0f},
        {"the scheme, stick pulled, steep", true, 75, 0.8f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        options(option_linear_stick | (c.scheme ? option_centring : 0));
        const std::vector<float> m = rows(0, c.pitch, 50);
        orient(m.data());
        set_field(R::pitch_limit, 90.0f);
        stick(-0.6f, c.y);
        const float dt = 0.5f;
        fly(dt);
        EXPECT_NEAR(field(R::attitude_step + 8), c.roll_step * dt, 2e-2);
    }
}

// Outside the play area the frame keeps its last steps, levels the pitch
// and the roll.
TEST_F(Flight, OutsideThePlayAreaTheStepsAreKeptAndLevelled) {
    write_u16(record + R::camera_flags, R::camera_buttons_allowed | R::camera_buttons_held_off);
    play_area(2.0f, 1000.0f);
    put(record + R::attitude_step, {2, 3, 4});
    const std::vector<float> m = rows(0, 0, 20);
    orient(m.data());
    stick(0.9f, 0.9f);
    fly(0.5f);
    EXPECT_EQ(field(R::attitude_step), 1.0f) << "the last yaw step, times dt";
    EXPECT_EQ(read_u8(FlightGlobals::auto_level_flag), 1u);
    EXPECT_NEAR(field(R::attitude_step + 8), 20 * 0.5f, 1e-2) << "the roll levelled";
    // Back inside: the limit clears the bit after the steps are stored, so
    // the stick steers again from the next frame on.
    play_area(-1000.0f, 1000.0f);
    fly(0.5f);
    EXPECT_EQ(flags(), R::camera_buttons_allowed);
    EXPECT_EQ(field(R::attitude_step), 0.5f);
    fly(0.5f);
    EXPECT_LT(field(R::attitude_step), 0.0f) << "a right turn's yaw";
}

// Many frames of random sticks: M stays a rotation, velocity follows the
// forward axis, position advances by dt times the velocity.
TEST_F(Flight, RandomSticksKeepTheOrientationARotation) {
    std::mt19937 random(134);
    std::uniform_real_distribution<float> axis(-1.0f, 1.0f);
    set_field(R::speed, 12.0f);
    const float dt = 1.0f / 30;
    for (int frame = 0; frame < 300; ++frame) {
        stick(axis(random), axis(random));
        const Vec before = vec(record + R::position);
        fly(dt);
        const Vec v = vec(record + R::velocity), f = vec(record + R::forward), p = vec(record + R::position);
        EXPECT_NEAR(p.x, before.x + dt * v.x, 1e-4);
        EXPECT_NEAR(p.z, before.z + dt * v.z, 1e-4);
        EXPECT_NEAR(v.y, 12.0f * f.y, 1e-5);
        glm::dmat3 m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[c][r] = read_float(record + R::matrix + 4 * (3 * r + c));
        const glm::dmat3 g = glm::transpose(m) * m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(g[c][r], r == c ? 1.0 : 0.0, 2e-3) << "frame " << frame;
        for (int i = 0; i < 3; ++i) {
            const float a = field(R::attitude + 4 * i);
            ASSERT_GT(a, -540.0f);
            ASSERT_LT(a, 180.0f);
        }
    }
}

// Records the game never makes stop with the routine's name.
TEST_F(Flight, BadRecordsStopWithTheRoutinesName) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(record + R::object_index, 1);
            fly(0.1f);
        },
        "ovl0_func_800A31E0: object index outside the object state table 0x00000001");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, 0x80900000u);
            fly(0.1f);
        },
        "ovl0_func_800A31E0");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(record + R::model_instance, 0x7FFFFFF0u);
            fly(0.1f);
        },
        "ovl0_func_800A31E0");
}

// NaN handling values travel through the arithmetic, never a host fault.
TEST_F(Flight, NanHandlingValuesOnlyGiveNanResults) {
    for (std::uint32_t f : {R::rate_multiplier, R::bank_limit, R::dead_zone_x, R::roll_levelling, R::speed}) {
        SCOPED_TRACE(f);
        reset();
        set_field(f, std::nanf(""));
        stick(0.5f, 0.5f);
        fly(0.1f);
        EXPECT_EQ(count("contact"), 1u);
    }
}

// A forward axis exactly vertical has no bank plane: the game normalises a
// zero vector, its bank is NaN and so, through the pitch compensation, are
// the pitch and, with the stick centred, the position; kept as the game has
// it (the pitch limit keeps flight away from it).
TEST_F(Flight, AVerticalForwardAxisGivesANanBankAndPosition) {
    const float up[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    orient(up);
    fly(0.1f);
    EXPECT_TRUE(std::isnan(field(R::attitude_step + 4)));
    EXPECT_TRUE(std::isnan(field(R::attitude + 4)));
    EXPECT_TRUE(std::isnan(vec(record + R::position).x));
}
}  // namespace

namespace {

using namespace mission_flight_test;
using namespace translated::records;

// Flying low over the ground, the frame raises the ground effects for the
// object's own task and launches its looping sound; high again, the sound
// stops.
TEST_F(Flight, FlyingLowRaisesGroundEffectsAndTheSound) {
    using translated::testing::RecordedCall;
    translated::testing::CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    write_u8(AudioDriver::initialised, 1);
    // Effects on: the real spawner takes its turn on the clock (the object
    // at rest makes no pair).
    write_u8(EffectSceneData::effect_switch_byte, 1);
    write_float(game_clock, 3.0f);
    write_float(EffectClockMarks::mirrored_pair, 0.0f);
    write_float(MirroredPairData::interval, 0.25f);
    put(record + R::position, {1.0f, -1.0f, 1.0f});
    fly(0.1f);
    EXPECT_EQ(read_float(EffectClockMarks::mirrored_pair), 3.25f);
    std::vector<RecordedCall> spawns = recorder.named({"func_8006BD80"});
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].a[0], own_task);
    EXPECT_EQ(spawns[0].a[1], S + R::in_state(R::position));
    EXPECT_EQ(read_u8(record + R::looping_sound_linked), 1u);
    recorder.calls.clear();
    put(record + R::position, {1.0f, -20.0f, 1.0f});
    fly(0.1f);
    EXPECT_TRUE(recorder.named({"func_8006BD80"}).empty());
    EXPECT_EQ(read_float(EffectClockMarks::mirrored_pair), 3.25f);
    EXPECT_EQ(read_u8(record + R::looping_sound_linked), 0u);
}

}  // namespace
