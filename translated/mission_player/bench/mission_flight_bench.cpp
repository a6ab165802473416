// One frame of the flight of the player's object, ovl0_func_800A31E0, with
// recording stand-ins for the routines not written yet that it hands parts
// of the frame to (the contact test among them; the limit, the ground
// effects and the fall and wreck steps run for real): microseconds per call
// (goal: under 5 us) and the calls by address each frame makes; and the
// fall step's microseconds per call.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/level.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"

using namespace translated::records;

namespace {

using R = ObjectStateRecord;

struct Bound {
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    static translated::testing::StandIns& made(translated::testing::StandIns& s) {
        using translated::section_overlay0;
        for (std::uint32_t vram : {mission_notification_entry, contact_test_entry, craft_effects_end_entry}) {
            const std::uint32_t stack = vram == contact_test_entry ? 2 : 0;
            s.add({"handed over", vram, section_overlay0, stack, {}, {}, {}, {}});
        }
        return s;
    }
    Bound() : binder(made(stand_ins).entries()) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct FlightMachine : Bound, translated::testing::TaskMachine {
    static constexpr std::uint32_t record = R::at(0), state = record + R::start_block;
    static constexpr std::uint32_t instance = 0x80610000u, camera = 0x80611000u;

    FlightMachine() {
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_mission_flight_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        for (std::uint32_t f : {MissionAreaBounds::min_x, MissionAreaBounds::min_z, MissionAreaBounds::low})
            f32(MissionAreaBounds::at(f), -1000.0f);
        for (std::uint32_t f : {MissionAreaBounds::max_x, MissionAreaBounds::max_z, MissionAreaBounds::high})
            f32(MissionAreaBounds::at(f), 1000.0f);
        word(record + R::model_instance, instance);
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (std::uint32_t i = 0; i < 9; ++i) f32(record + R::matrix + 4 * i, identity[i]);
        mips::sh(rdram, mips::addr(record + R::zone_list), ZoneList::end_mark);
        word(record + R::object_index, 0);
        f32(record + R::energy, 100.0f);
        f32(record + R::energy_maximum, 100.0f);
        f32(record + R::speed, 10.0f);
        for (std::uint32_t f : {R::rate_multiplier, R::roll_response, R::roll_rate, R::pitch_rate, R::yaw_rate, R::pitch_levelling,
                                R::roll_levelling})
            f32(record + f, 1.0f);
        f32(record + R::bank_limit, 45.0f);
        f32(record + R::pitch_limit, 60.0f);
        f32(record + R::dead_zone_x, 0.1f);
        f32(record + R::dead_zone_y, 0.1f);
        mips::sh(rdram, mips::addr(record + R::camera_flags), R::camera_buttons_allowed);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
    }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

void BM_FlightFrame(benchmark::State& state) {
    FlightMachine m;
    const float dt = 1.0f / 30;
    std::uint32_t frame = 0;
    std::size_t lookups = 0;
    for (auto _ : state) {
        // A slowly sweeping stick, so that rates, bank and limits all work.
        const float t = static_cast<float>(frame++ % 600) / 600.0f * 6.2831853f;
        m.f32(CameraGlobals::camera_stick_values, 0.8f * std::sin(t));
        m.f32(CameraGlobals::camera_stick_values + 4, 0.5f * std::cos(t));
        m.stand_ins.clear();
        m.call(ovl0_func_800A31E0, {FlightMachine::state, std::bit_cast<std::uint32_t>(dt)});
        lookups = m.stand_ins.log().size();
    }
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lookups_per_call"] = static_cast<double>(lookups);
}
BENCHMARK(BM_FlightFrame);

// The fall step with no contact: the pull, the spin, the motion, the timer,
// the push, the contact test (one lookup) and the publication.
void BM_FallStep(benchmark::State& state) {
    FlightMachine m;
    mips::sh(m.rdram, mips::addr(FlightMachine::record + R::camera_flags), R::control_falling);
    m.f32(FlightMachine::record + R::spin_a_decay, 0.5f);
    const float dt = 1.0f / 30;
    for (auto _ : state) {
        m.f32(FlightMachine::record + R::fall_timer, 5.0f);
        m.stand_ins.clear();
        m.call(ovl0_func_800A2080, {FlightMachine::state, std::bit_cast<std::uint32_t>(dt)});
    }
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FallStep);

}  // namespace

BENCHMARK_MAIN();
