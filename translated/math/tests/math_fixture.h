#pragma once
// Shared set-up of the float-math tests: plausible game-image constants for
// the sine and cosine (Taylor coefficients, 1/pi, pi split into a float-sized
// high part and the rest), float arguments and small vector records.
#include <bit>
#include <cmath>
#include <cstdint>

#include "math/math.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace math_test {

using namespace translated::records;

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

class MathTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
    }

    // Bounds, reflection bases and Taylor coefficients of the arcsine.
    void plant_arcsine() {
        const float half_pi = static_cast<float>(M_PI / 2);
        write_floats(asin_constants::upper_bound, {1.0f, half_pi, -1.0f, -half_pi, 0.7071f, -0.7071f, 1.0f, 1.0f, 1.0f / 4096,
                                   -1.0f / 4096, 1.0f / 6, 3.0f / 40, 15.0f / 336, 105.0f / 3456, -half_pi, half_pi});
    }

    float call_f(GeneratedFunction* f, float x) {
        ctx.f[12].fl = x;
        call(f);
        return ctx.f[0].fl;
    }

    float call_ff(GeneratedFunction* f, float x, float y) {
        ctx.f[14].fl = y;
        return call_f(f, x);
    }

    void write_floats(std::uint32_t address, std::initializer_list<float> values) {
        for (float v : values) {
            write_float(address, v);
            address += 4;
        }
    }

    bool fpu64_mode() const { return (ctx.status & vantor::status_fr_bit) != 0 || ctx.mips3_float_mode != 0; }
};

}  // namespace math_test
