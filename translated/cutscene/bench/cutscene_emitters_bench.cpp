// Cost of one frame of the cutscene's emitters (goal: below 50 us): all 64
// slots live, mixed among the kinds that run on their own arithmetic: thrown
// pieces in flight (a sine, three matrix steps and the draw list each),
// bursts and throwers counting towards periods they never reach this run.
// The kinds whose every frame hands work to the effect services (scattered
// effects, sprays) need the task world, which a bench does not build.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "assets/tests/assets_frame_data.h"
#include "cutscene/cutscene.h"
#include "records/assets.h"
#include "records/cutscene.h"

namespace {

using namespace translated::records;
using E = CutsceneEmitter;
using C = CutsceneEmitterData;

constexpr std::uint32_t player = 0x80700000u, models = 0x80710000u;

struct Machine : aesk_testing::RdramMachine {
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    Machine() {
        translated::testing::plant(rdram, assets_test::frame_game_data());
        translated::testing::plant_trig_game_data(rdram);
        real(C::random_centre, 64.0f);
        real(C::one, 1.0f);
        real(C::flight_rate, 1.0e-12f);
        real(C::flight_turn, 180.0f);
        real(C::flight_height, 4.0f);
        real(C::piece_scale, 0.5f);
        real(C::burst_period, 1.0e30f);
        real(C::throw_period, 1.0e30f);
        word(player, 0);
        for (std::uint32_t i = 0; i < E::count; ++i) {
            const std::uint32_t e = E::at(i);
            for (std::uint32_t w = 0; w < E::size; w += 4) word(e + w, 0);
            const std::uint32_t kind = i % 4 == 0 ? E::burst : i % 4 == 1 ? E::thrower : E::piece;
            mips::sh(rdram, mips::addr(e + E::kind), kind);
            mips::sh(rdram, mips::addr(e + E::parameter), kind == E::piece ? E::flying : 0);
            real(e + E::life, 1.0e30f);
            real(e + E::position, static_cast<float>(i));
            word(e + E::model, models + 0x100 * i);
        }
    }
};

void BM_CutsceneEmittersFrame(benchmark::State& state) {
    Machine m;
    for (auto _ : state) {
        m.word(player, 0);
        m.call(ovl2_func_8009CCEC, {player, std::bit_cast<std::uint32_t>(1.0f / 60)});
    }
}
BENCHMARK(BM_CutsceneEmittersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
