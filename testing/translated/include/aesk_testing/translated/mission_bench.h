#pragma once
// The bench of the missions overlay's code: overlay 0 bound with the game's
// routines and a test's stand-ins (overlays 1 and 2 unloaded, so a missing
// overlay-0 routine is the lookup's fatal miss naming its address), the task
// system and its heap running, the scratch area and the mission's records
// poisoned so that a read of memory nobody wrote shows, the overlay's
// constants planted, a call that holds a routine to the game's calling
// convention, and the heap checked after every test.
#include <cstdint>
#include <memory>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_fixture.h"

namespace translated::testing {

// The overlay's angle and vector constants as a mission would hold them:
// angles in degrees, every constant that needs no particular value distinct
// from the others, each with its reason.
struct MissionAngleData {
    static constexpr float degrees_to_radians = 0.017453292f;  // pi/180, the builders' multipliers
    static constexpr float radians_to_degrees = 57.29578f;
    static constexpr float quarter_turn = 90.0f;
    static constexpr float vertical_limit = 1e-4f;
    static constexpr float pitch_limit = 1.5e-4f;
    static constexpr float pitch_fixed = 90.0f;  // straight up or down
    static constexpr float pitch_level = 0.99999f;
    static constexpr double roll_limit = 1e-3;
    static constexpr float roll_level = 0.99998f;
    static constexpr float roll_floor = -0.99997f;
    static constexpr float roll_fixed = 180.0f;
    // Per angle of the interpolation: the same-sign offset (a whole number of
    // turns, a different one each), the short-way limit, the turn, the two
    // direction limits (just short of the half turn, so that a sum at the
    // limit goes the long way), the wrap offset and period.
    static constexpr float blend_offset[3] = {360.0f, 720.0f, 1080.0f};
    static constexpr float blend_short_limit = 180.0f;
    static constexpr float blend_turn = 360.0f;
    static constexpr float blend_down_limit = 179.9f;
    static constexpr float blend_up_limit = 179.8f;
    static constexpr float blend_wrap_offset = 180.0f;
    static constexpr float blend_wrap_period = 360.0f;
    static constexpr float shortest_length = 1e-5f;
    static constexpr double leave_margin = 10.000000001;  // not a float: the sum is rounded once
};

// Those constants, the arcsine's and the sine's and cosine's.
std::vector<GameDatum> mission_angle_game_data();
void plant_mission_angle_game_data(std::uint8_t* rdram);

// The overlay's constants of the flight of the player's object, in the
// same degrees: each limit apart from its neighbours so that a test can sit
// between them, each scale one a test can tell from the others.
struct MissionFlightData {
    static constexpr float protection_armed = 5.0f;
    static constexpr float camera_stick_scale = 0.5f;
    static constexpr float regeneration_time = 100.0f;
    static constexpr float alternate_roll_scale = 1.5f;
    static constexpr float banked_yaw_scale = 0.25f;
    static constexpr double compensation_scale = 0.3;
    static constexpr float inverted_yaw_scale = 0.8f;
    static constexpr float inverted_roll_scale = 0.9f;
    static constexpr double auto_level_on = 30.0, auto_level_off = 2.0;
    static constexpr double level_request_limit = 60.0, yaw_stop_elevation = 70.0;
    static constexpr double compensation_fade = 45.0, compensation_one = 1.0;
    static constexpr float protection_step = 0.5f;
    static constexpr float contact_cost = 10.0f;
    static constexpr float ground_contact_roll_off = 0.3f, object_contact_roll_off = 0.4f;
    static constexpr float glancing_dot = 0.9f, deflected_dot = 0.5f;
    static constexpr float crash_roll_off = 0.5f, crash_ground_roll_off = 0.6f, crash_object_roll_off = 0.7f;
    static constexpr float upside_down_bank = 180.0f, upside_down_bank_up = -180.0f;
    static constexpr double roll_level_threshold = 0.5;
    static constexpr double steering_vertical_limit = 0.9;
    static constexpr float steering_stick_limit = 0.7f;
    static constexpr double limit_vertical_exempt = 0.95;
    static constexpr double dead_band = 1e-4;
    static constexpr float push_light = 10.0f, push_heavy = 50.0f;
};

// Those constants, beside the angle constants.
std::vector<GameDatum> mission_flight_game_data();
void plant_mission_flight_game_data(std::uint8_t* rdram);

// The calling convention of the game's code: what a routine must give back.
struct SavedRegisters {
    std::int64_t s[9];  // s0-s7, s8
    std::int64_t sp, gp;
    std::uint64_t f[6];  // the even f20-f30 (each with its odd half)
    bool operator==(const SavedRegisters&) const = default;
};

class MissionTest : public TaskTest {
public:
    // Poisoned before each test, the test's records go here.
    static constexpr std::uint32_t scratch_start = 0x80600000u;
    static constexpr std::uint32_t scratch_end = 0x80700000u;
    static constexpr std::uint32_t poison_word = 0x7FBADBADu;  // a NaN as a float, outside RDRAM as an address

protected:
    // Stand-ins a test adds before SetUp binds the code.
    virtual void add_stand_ins(StandIns&) {}
    void SetUp() override;
    void TearDown() override;

    // Fills [start, end) with poison_word.
    void poison(std::uint32_t start, std::uint32_t end);
    // Calls a routine, or the one the lookup finds at an address, with the
    // arguments set (set_args), failing the test when a saved register of
    // the game's convention does not come back.
    void call_game(GeneratedFunction* function);
    void call_game_at(std::uint32_t vram);
    void set_float_arg(int index, float value);  // a0 + index as float bits
    // What the heap holds now is the test's own set-up (a task pool's page,
    // say): only blocks kept after this count against the routines.
    void keep_heap_use();
    float f0() const;

    StandIns stand_ins;

private:
    void checked_call(GeneratedFunction* function, std::uint32_t vram);
    std::unique_ptr<CodeBinder> binder_;
    HeapUse heap_baseline_;
};

}  // namespace translated::testing

namespace translated::testing {

// The overlay's constants of the play-area limit and of the ground effects,
// vertical limits and terrain following: each threshold apart from the
// others of its kind so that a test can sit between them, each parameter
// one a test can tell from the others (a wrong address shows).
struct MissionGroundData {
    // The play-area limit, in degrees.
    static constexpr float heading_limit = 0.9f;  // about 26 degrees off the centre's direction
    static constexpr float bank_limit = 10.0f;
    static constexpr float turn_offset = 90.0f;   // the turn back is then the angle off the centre
    // The looping ground sound.
    static constexpr float sound_roll_off = 0.25f, sound_roll_off_flagged = 0.35f;
    // Clearances and the effects' parameters by class code.
    static constexpr float clearance = 3.0f, clearance_3 = 3.5f, clearance_4_near = 2.5f, clearance_4 = 3.8f;
    static constexpr float clearance_5 = 4.5f, clearance_7 = 4.7f;
    static constexpr float effect_first = 1.1f, effect_second = 1.2f, effect_first_2 = 2.1f;
    static constexpr float effect_first_4 = 4.1f, effect_second_4 = 4.2f, burst_4_turn = 4.3f, burst_4_size = 4.4f;
    static constexpr float effect_first_5 = 5.1f, effect_second_5 = 5.2f, effect_first_6 = 6.1f, effect_second_6 = 6.2f;
    static constexpr float effect_first_7 = 7.1f, effect_second_7 = 7.2f, effect_8 = 8.1f;
    static constexpr float burst_turn = 0.6f, burst_size = 0.7f, burst_rate = 0.8f;
    // The vertical limits.
    static constexpr float far_probe = 2.0f, margin = 10.0f, upper_full = 0.9f, upper_turn = 0.5f, upper_pull = 0.25f;
    static constexpr float lower_full = 0.8f, lower_turn = 0.4f, lower_turn_inside = 0.3f, lower_pull = 0.2f;
    // The terrain following: class 4 starts lower and holds lower than 3.
    static constexpr float follow_start_4 = 4.0f, follow_full_4 = 1.5f, follow_start_3 = 4.5f, follow_full_3 = 2.0f;
    static constexpr float follow_weight_full = 1.0f, follow_push = 1.0f;
    static constexpr float normal_rate = 2.0f;
    static constexpr float near_share = 0.75f, far_share = 0.25f;
    static constexpr float pitch_stick_limit = -0.5f, pitch_weight_rise = 0.5f, pitch_weight_fall = 0.25f;
    static constexpr double roll_stick_limit = 0.5;
};

// Those constants, in the same degrees as the angle constants.
std::vector<GameDatum> mission_ground_game_data();
void plant_mission_ground_game_data(std::uint8_t* rdram);

}  // namespace translated::testing
