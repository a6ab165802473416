// Cost of one step of a full pool: 128 particles of one group under two
// point forces, with frame and colour animation and the draw list.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/game_data.h"
#include "effects/effects.h"
#include "records/effects.h"

namespace {

using namespace translated::records;
using E_ = ParticleEmitterBlock;
using P_ = ParticleRecord;

// The group starts 0x10000 bytes after the pool, so 128 particles fit only while a record is at
// most 512 bytes.
constexpr std::uint32_t pool = 0x80400000u, group = 0x80410000u, forces = 0x80410200u, shift = 0x80410300u;
constexpr std::uint32_t queue = 0x80410310u, frames = 0x80410400u, colours = 0x80410500u;

struct Pool : aesk_testing::RdramMachine {
    Pool() {
        std::vector<translated::testing::GameDatum> d;
        translated::testing::add_floats(d, ParticleData::force_one, {1.0f, 4.0f, 2.0f, 2147483648.0f, 2147483648.0f,
                                                                    2147483648.0f, 2147483648.0f, 1.0f, 0.5f},
                                        "a force's one, the fixed-point scales, the conversions' 2^31, the size rate and floor");
        translated::testing::plant(rdram, d);
        word(ParticleGlobals::pool, pool);
        word(group + ParticleGroup::forces, forces);
        word(group + ParticleGroup::forces + 4, forces + 0x40);
        word(group + ParticleGroup::forces_end, 0);
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::uint32_t F = forces + 0x40 * k;
            set(F + ParticleForce::position, k == 0 ? 50.0f : -50.0f);
            set(F + ParticleForce::range, 1.0e6f);
            set(F + ParticleForce::strength, 3.0f);
            // Both forces get the same kind, range and strength and differ only in sitting at x 50
            // and -50. The range of 1.0e6 takes in the whole cube, so distance excludes no
            // particle at the start.
            mips::sb(rdram, mips::addr(F + ParticleForce::kind), 1);
        }
        for (std::uint32_t k = 0; k < 16; ++k) mips::sh(rdram, mips::addr(frames + 2 * k), k);
        refill();
    }
    void set(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    // Every particle alive again, spread over a cube, all in the group's list.
    void refill() {
        // List heads hold particle indexes, not addresses: the group starts at particle 0, and
        // 0xFFFF leaves the free chain empty.
        mips::sh(rdram, mips::addr(group + ParticleGroup::particles), 0);
        mips::sh(rdram, mips::addr(ParticleGlobals::free_head), 0xFFFF);
        // The index gives both links and place. Particle 45 links to 44 and 46 and sits at (50,
        // 10, 10), from 45 % 8 = 5, 45 / 8 % 4 = 1 and 45 / 32 = 1. Fields not written here keep
        // what earlier steps left.
        for (std::uint32_t i = 0; i < 128; ++i) {
            const std::uint32_t P = pool + P_::size * i;
            mips::sh(rdram, mips::addr(P + P_::previous), i == 0 ? 0xFFFF : i - 1);
            mips::sh(rdram, mips::addr(P + P_::next), i == 127 ? 0xFFFF : i + 1);
            set(P + P_::position, float(i % 8) * 10.0f);
            set(P + P_::position + 4, float(i / 8 % 4) * 10.0f);
            set(P + P_::position + 8, float(i / 32) * 10.0f);
            set(P + P_::life, 1.0e6f);
            mips::sh(rdram, mips::addr(P + P_::flags), E_::flag_draw);
            mips::sh(rdram, mips::addr(P + P_::frame_end), 0x800);
            mips::sh(rdram, mips::addr(P + P_::frame_rate), 0x300);
            mips::sh(rdram, mips::addr(P + P_::colour_rate), 0x200);
            word(P + P_::frame_table, frames);
            word(P + P_::colour_table, colours);
            set(P + P_::size_now, 2.0f);
        }
    }
};

void BM_StepFullPoolTwoPointForces(benchmark::State& state) {
    Pool p;
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Refilling before every thousandth step limits how far the particles drift from their
        // starting state, and the paused timer keeps that out of the result. A thousand steps
        // cover about 16.7 seconds, tiny beside a life of 1.0e6.
        if (++n % 1000 == 0) {
            state.PauseTiming();
            p.refill();
            state.ResumeTiming();
        }
        // The draw list head is cleared so that each step builds its list from empty.
        p.word(queue, 0);
        p.call(func_8003855C, {group, std::bit_cast<std::uint32_t>(1.0f / 60), shift, queue}, {0});
        // Makes the compiler treat the emulated memory as observed, so the step's stores are not
        // optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepFullPoolTwoPointForces)->Unit(benchmark::kMicrosecond);

}  // namespace
