// One 160-sample frame of the speech decoder's native steps as the game's
// decoder calls them (four sub-blocks of pulse decoding and long-term
// synthesis, then the short-term filter): a regression guard.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "rsp/gsm_steps.h"
#include "records/speech.h"
#include "halden/context.h"
#include "halden/rdram.h"
#include "halden/translated.h"

namespace {

using translated::records::GsmDecoderState;

constexpr std::uint32_t state_address = 0x80200000;
constexpr std::uint32_t codes_address = 0x80201000;
constexpr std::uint32_t erp_address = 0x80201100;
constexpr std::uint32_t output_address = 0x80201200;

// Passes the four arguments in r4 to r7, the MIPS argument registers a0 to a3. Each is
// sign-extended as a 64-bit register holds it, so 0x80200000 becomes 0xFFFFFFFF80200000.
void call(GeneratedFunction* step, std::uint8_t* rdram, RegisterContext& ctx, std::uint32_t a0, std::uint32_t a1,
          std::uint32_t a2, std::uint32_t a3) {
    ctx.r[4] = mips::sx32(a0);
    ctx.r[5] = mips::sx32(a1);
    ctx.r[6] = mips::sx32(a2);
    ctx.r[7] = mips::sx32(a3);
    step(rdram, &ctx);
}

void gsm_frame(benchmark::State& state) {
    std::uint8_t* rdram = vantor::reserve_rdram();
    if (!rdram) {
        state.SkipWithError("RDRAM reservation failed");
        return;
    }
    RegisterContext ctx{};
    vantor::init_context(&ctx);
    std::uint32_t seed = 12345;
    // A linear congruential generator that wraps at 32 bits. The fixed seed repeats the same
    // inputs in each run, and the result comes from the upper half, from 0 to range - 1.
    auto next = [&](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % range;
    };
    // Fills eight words, each packing two halfwords from 0 to 4095.
    for (std::uint32_t i = 0; i < 16; ++i)
        mips::store_u32(rdram, mips::addr(state_address + GsmDecoderState::lar_sets + 4 * (i / 2)),
                        (next(4096) << 16) | next(4096));
    for (auto _ : state) {
        for (int sub = 0; sub < 4; ++sub) {
            // Thirteen codes from 0 to 7, packed two to a word: i runs from 0 to 12 in seven
            // steps, so 14 halfwords are written.
            for (std::uint32_t i = 0; i < 13; i += 2)
                mips::store_u32(rdram, mips::addr(codes_address + 2 * i), next(8) << 16 | next(8));
            // The pulses decoded into erp_address are the input of the synthesis call that
            // follows, so the order matters.
            call(gsm_rpe_decode, rdram, ctx, next(64), next(4), codes_address, erp_address);
            // The second argument ranges from 40 to 120.
            call(gsm_long_term_synthesis, rdram, ctx, state_address, 40 + next(81), next(4), erp_address);
        }
        call(gsm_short_term_synthesis, rdram, ctx, state_address, state_address + GsmDecoderState::residual,
             output_address, 0);
    }
    vantor::release_rdram(rdram);
}
BENCHMARK(gsm_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
