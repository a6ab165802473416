/*
 * Prepares emulated memory for the math tests and carries float values in and out of the routines
 * under test. Constants are planted in the same memory the routines read, so planting has to come
 * before the call, and a derived fixture adds its own after calling SetUp of this one. Float
 * arguments travel in f12 and f14 through the call helpers, or as raw bits among the integer
 * arguments, and results come back in f0 or in memory.
 */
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

// The pattern is kept exactly, so comparing bits tells -0.0f (0x80000000) from 0.0f (0), which a
// float comparison treats as equal.
inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }
using translated::testing::double_datum;
using translated::testing::float_datum;

class MathTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
    }

    // Bounds, reflection bases and Taylor coefficients of the arcsine.
    void plant_arcsine() {
        using namespace asin_constants;
        using translated::testing::float_datum;
        // SetUp does not plant these, so a test of the arcsine has to call this itself. The
        // reflection keeps the series argument small: asin(0.8) becomes pi/2 - asin(0.6), because
        // sqrt(1 - 0.64) is 0.6.
        const float half_pi = static_cast<float>(M_PI / 2);
        const translated::testing::GameDatum data[] = {
            float_datum(upper_bound, 1.0f, "the domain's upper end"),
            float_datum(upper_result, half_pi, "asin(1)"),
            float_datum(lower_bound, -1.0f, "the domain's lower end"),
            float_datum(lower_result, -half_pi, "asin(-1)"),
            float_datum(direct_upper, 0.7071f, "sqrt(1/2): above it the reflection"),
            float_datum(direct_lower, -0.7071f, "-sqrt(1/2): below it the reflection"),
            float_datum(radicand_negative, 1.0f, "the reflection's 1 - x x"),
            float_datum(radicand_positive, 1.0f, "the reflection's 1 - x x"),
            float_datum(small_upper, 1.0f / 4096, "below it x is its own arcsine"),
            float_datum(small_lower, -1.0f / 4096, "above it x is its own arcsine"),
            float_datum(coefficient_y3, 1.0f / 6, "Taylor: x^3"),
            float_datum(coefficient_y5, 3.0f / 40, "Taylor: x^5"),
            float_datum(coefficient_y7, 15.0f / 336, "Taylor: x^7"),
            float_datum(coefficient_y9, 105.0f / 3456, "Taylor: x^9"),
            float_datum(reflection_negative, -half_pi, "the reflection's base for x < 0"),
            float_datum(reflection_positive, half_pi, "the reflection's base for x > 0"),
        };
        translated::testing::plant(rdram, data);
    }

    float call_f(GeneratedFunction* f, float x) {
        ctx.f[12].fl = x;
        call(f);
        return ctx.f[0].fl;
    }

    // f14 is the second float argument in o32; call_f then fills f12 and makes the call.
    float call_ff(GeneratedFunction* f, float x, float y) {
        ctx.f[14].fl = y;
        return call_f(f, x);
    }

    // The game image's constants a test needs, each with its reason.
    void plant_data(std::initializer_list<translated::testing::GameDatum> data) { translated::testing::plant(rdram, data); }

    void write_floats(std::uint32_t address, std::initializer_list<float> values) {
        for (float v : values) {
            write_float(address, v);
            address += 4;
        }
    }

    // Either flag alone counts as 64-bit mode, so a routine has restored the mode only when both
    // are clear.
    bool fpu64_mode() const { return (ctx.status & vantor::status_fr_bit) != 0 || ctx.mips3_float_mode != 0; }
};

}  // namespace math_test
