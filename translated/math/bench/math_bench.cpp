// Cost per call of the float-math routines that run for every object of
// every frame: the 4x3 product, the visibility test, and the lighting of a
// 32-vertex batch (eight quads with their own normals, cache cleared first).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/bench/same_run.h"
#include "aesk_testing/translated/math_game_data.h"
#include "math/math.h"
#include "halden/rdram.h"
#include "halden/translated.h"

namespace {

using namespace translated::records;

using mips::addr;

// Adds typed stores and o32 argument passing to the bench machine, so that a benchmark lays out
// its records in RDRAM once and then refills the argument registers before each call.
struct Machine : aesk_testing::RdramMachine {
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void f64(std::uint32_t a, double v) { mips::store_u64(rdram, addr(a), std::bit_cast<std::uint64_t>(v)); }
    // The first four values go to a0 to a3 and the rest to successive words from 0x807FF010. o32
    // reserves 16 bytes at the stack pointer for the register arguments, so that address fits a
    // stack pointer of 0x807FF000. With eight values, the fifth lands at 0x807FF010 and the eighth
    // at 0x807FF01C.
    void args(std::initializer_list<std::uint32_t> values) {
        int r = mips::a0;
        std::uint32_t stack = 0x807FF010u;
        for (std::uint32_t v : values) {
            if (r <= mips::a3) {
                ctx.r[r++] = mips::sx32(v);
            } else {
                word(stack, v);
                stack += 4;
            }
        }
    }

    // Taylor sine and cosine constants, so the routines take their real paths.
    void trig() { translated::testing::plant_trig_game_data(rdram); }

    // The two factors of the product benchmarks, at 0x80200000 and 0x80200040.
    void two_matrices() {
        // Twelve floats take 0x30 bytes, so the factors don't overlap and 0x80200080 is free for
        // the result.
        for (int k = 0; k < 12; ++k) {
            f32(0x80200000u + 4 * k, 0.1f * k - 0.3f);
            f32(0x80200040u + 4 * k, 0.7f - 0.05f * k);
        }
    }
};

void BM_MatrixProduct(benchmark::State& state) {
    Machine m;
    m.two_matrices();
    for (auto _ : state) {
        // The arguments are set again for every call because a0 to a3 don't survive a call under
        // o32. This set-up is part of the measured time.
        m.args({0x80200000u, 0x80200040u, 0x80200080u});
        func_80013C14(m.rdram, &m.ctx);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatrixProduct);

// The reference for the product: the same sums in plain C++ over the same
// RDRAM accessors, with no frame, register saves or FPU mode switch.
[[gnu::noinline]] void plain_product(std::uint8_t* rdram, mips::gpr a, mips::gpr b, mips::gpr c) {
    // All 24 inputs are read before the first store, so c may be the same matrix as a or b.
    float x[12], y[12], z[12];
    for (int k = 0; k < 12; ++k) {
        x[k] = std::bit_cast<float>(mips::load_u32(rdram, a + mtx43::element(k)));
        y[k] = std::bit_cast<float>(mips::load_u32(rdram, b + mtx43::element(k)));
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Elements 0 to 8 are a 3x3 matrix by rows. For the benchmark's factors z[0] is -0.3 x
            // 0.7 - 0.2 x 0.55 - 0.1 x 0.4 = -0.36.
            z[3 * i + j] = x[3 * i] * y[j] + x[3 * i + 1] * y[3 + j] + x[3 * i + 2] * y[6 + j];
        }
        // Elements 9 to 11 are the translation: b's is turned by a's 3x3 part, then a's own is
        // added. On a column vector the product therefore applies b first and a second.
        z[9 + i] = x[3 * i] * y[9] + x[3 * i + 1] * y[10] + x[3 * i + 2] * y[11] + x[9 + i];
    }
    for (int k = 0; k < 12; ++k) {
        mips::store_u32(rdram, c + mtx43::element(k), std::bit_cast<std::uint32_t>(z[k]));
    }
}

void BM_MatrixProductPlainReference(benchmark::State& state) {
    Machine m;
    m.two_matrices();
    for (auto _ : state) {
        plain_product(m.rdram, addr(0x80200000u), addr(0x80200040u), addr(0x80200080u));
        // Makes the compiler assume that memory is read here, so the stores of the product can't
        // be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatrixProductPlainReference);

// Rounds of 1000 products of each in turn: `ratio` is the translated
// product's rate over the plain one's from the same run.
void BM_MatrixProductAgainstPlain(benchmark::State& state) {
    Machine m;
    m.two_matrices();
    constexpr int calls = 1000;
    aesk_bench::compare_with_reference(
        state, "products_per_s", calls,
        [&] {
            // Register set-up counts on this side only. The plain side passes its addresses as
            // ordinary arguments.
            for (int i = 0; i < calls; ++i) {
                m.args({0x80200000u, 0x80200040u, 0x80200080u});
                func_80013C14(m.rdram, &m.ctx);
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int i = 0; i < calls; ++i) {
                plain_product(m.rdram, addr(0x80200000u), addr(0x80200040u), addr(0x80200080u));
                benchmark::ClobberMemory();
            }
        });
}
BENCHMARK(BM_MatrixProductAgainstPlain);

void BM_VisibilitySphere(benchmark::State& state) {
    Machine m;
    m.trig();
    m.f32(sphere_constants.box_low, -30000);
    m.f32(sphere_constants.box_high, 30000);
    // Degrees to radians and the halving of the angle in one factor: 60 gives 0.5236.
    m.f32(sphere_constants.fov_multiplier, static_cast<float>(M_PI / 360));
    m.f32(sphere_screen_bottom, -1);
    m.f32(sphere_screen_top, 1);
    m.f32(visibility_cache::probe, 1);
    m.word(RenderState::address, 320);
    m.word(RenderState::at(RenderState::full_frame_height), 320);
    m.f32(RenderState::at(RenderState::aspect_scale), 1);
    const std::uint32_t view = 0x80200000u;
    m.word(view + view_record::aspect_numerator, 4);
    m.word(view + view_record::aspect_denominator, 3);
    m.f32(view + view_record::field_of_view, 60);
    m.f32(view + view_record::near_limit, 1);
    m.f32(view + view_record::far_limit, 5000);
    // Elements 0, 4 and 8 are the diagonal of the 3x3 part.
    for (int k : {0, 4, 8}) m.f32(view + view_record::matrix + 4 * k, 1);
    m.f32(0x80200100u, 3);
    m.f32(0x80200104u, -2);
    m.f32(0x80200108u, 40);
    for (auto _ : state) {
        // The float 1.5 travels as its bits in a3, and the fifth value goes to the stack.
        m.args({view, 0, 0x80200100u, std::bit_cast<std::uint32_t>(1.5f), 0});
        func_8001780C(m.rdram, &m.ctx);
        // v0 holds the routine's integer result; this keeps it in use.
        benchmark::DoNotOptimize(m.ctx.r[mips::v0]);
    }
}
BENCHMARK(BM_VisibilitySphere);

void BM_Lighting32Vertices(benchmark::State& state) {
    Machine m;
    m.f32(s16_scale, 1.0f / 4096);
    m.f32(light_limit, 1);
    m.f32(colour_maximum, 255);
    const std::uint32_t material = 0x80200000u, holder = 0x80200010u, mesh = 0x80200020u;
    const std::uint32_t lights = 0x80201000u, normals = 0x80202000u, positions = 0x80203000u;
    m.f32(material + 0, 0.3f);
    m.f32(material + 4, 0.8f);
    m.f32(material + 8, 0.5f);
    // Words are big-endian, so a shift by 24 puts the 8 in the byte at material + 0xC itself. The
    // light kinds below are placed the same way.
    m.word(material + 0xC, 8u << 24);
    m.word(holder + 4, lights);
    m.word(mesh + 0x0C, 3);
    m.word(mesh + 0x24, positions);
    m.word(mesh + 0x28, normals);
    // Ambient, directional, point light with a range.
    m.word(lights, lights + 0x60);
    // The lights lie 0x60 apart, and the first word of each leads to the next.
    m.word(lights + 0x60, lights + 0xC0);
    m.word(lights + 0x08, 0u << 24);
    m.word(lights + 0x68, 1u << 24);
    m.word(lights + 0xC8, 2u << 24);
    for (std::uint32_t l : {lights, lights + 0x60, lights + 0xC0})
        for (int c = 0; c < 3; ++c) m.f32(l + 0x24 + 4 * c, 0.5f);
    m.f32(lights + 0x60 + 0x4C, 1);
    m.f32(lights + 0xC0 + 0x30, 1);
    m.f32(lights + 0xC0 + 0x50, 100);
    m.f32(lights + 0xC0 + 0x40, -10);
    for (int i = 0; i < 32; ++i) {
        float a = 0.2f * i;
        // Every normal has length 1, as 0.6 squared plus 0.8 squared is 1, and the 32 angles from
        // 0 to 6.2 make them all different.
        m.f32(normals + 12 * i + 0, std::sin(a) * 0.6f);
        m.f32(normals + 12 * i + 4, std::cos(a) * 0.6f);
        m.f32(normals + 12 * i + 8, 0.8f);
        m.f32(positions + 12 * i + 0, static_cast<float>(i));
        mips::sh(m.rdram, addr(0x80204000u + 2 * i), i);
        mips::sh(m.rdram, addr(0x80204100u + 2 * i), i);
        // Three colour bytes, 0xC0, 0x80 and 0x40, then a fourth that the lighting copies
        // unchanged.
        m.word(0x80204200u + 4 * i, 0xC0804020u);
    }
    for (auto _ : state) {
        // Clears the 32 words of valid bits. Without this, later rounds would find their normals
        // in the cache and walk no lights.
        for (int w = 0; w < 32; ++w) m.word(light_cache::validity + 4 * w, 0);
        for (int q = 0; q < 8; ++q) {
            // A quad uses four u16 indices and four colour words, hence steps of 8 and 16 bytes:
            // quad 3 starts at vertex 12. The last four values, from 0x38 on, go to the stack.
            m.args({0x80205000u + 16 * q, 0x80204000u + 8 * q, 0x80204200u + 16 * q, 0x80204100u + 8 * q, 0x38,
                    material, holder, mesh});
            func_80013268(m.rdram, &m.ctx);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Lighting32Vertices);

}  // namespace
