#pragma once
// The probe grid's bench: a pursuit block's probe part, the estimators' and
// the chooser's constants planted, each a value a test can tell from the
// others, and every other word of the estimators' literal pools 2^31, the
// threshold of their unsigned conversions.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "aesk_testing/translated/game_data.h"
#include "math/math.h"
#include "mission_motion/tests/motion_fixture.h"

namespace mission_motion_testing {

using PU = PursuitMotion;
using PP = ProbeParameters;
using G = ProbeGrid;
using E = ProbeEstimateData;
using A = AvoidanceData;

using Grid = std::array<std::uint8_t, G::cells>;

// The weights of each routine's probes, in the order their writes use them.
inline constexpr std::uint32_t level_weights[3][3] = {
    {E::level_ahead_left, E::level_ahead_right, 0},
    {E::level_left_inner, E::level_left_upper, E::level_left_lower},
    {E::level_right_inner, E::level_right_upper, E::level_right_lower}};
inline constexpr std::uint32_t lower_weights[3][3] = {
    {0, 0, 0}, {E::lower_left_upper, E::lower_left_level, 0}, {E::lower_right_upper, E::lower_right_level, 0}};

class ProbeGridTest : public MotionTest {
public:
    static constexpr float cell_divisor_of_test = 250.0f;

protected:
    static constexpr std::uint32_t params = block + B::motion_block + PU::probe_parameters;
    static constexpr std::uint32_t grid = block + B::motion_block + PU::probe_grid;
    static constexpr std::uint32_t normal = scratch_start + 0xC00;
    static constexpr std::uint32_t pitch_out = scratch_start + 0xC10;
    static constexpr std::uint32_t yaw_out = scratch_start + 0xC14;

    // The estimators' constants: K, the arcsine divisor and the vertical
    // base of each routine.
    static constexpr float level_k = 255.0f, level_va = 1.0f, level_vb = 0.25f;
    static constexpr float lower_k = 200.0f, lower_va = 0.5f, lower_vb = 0.125f;
    // The chooser's: with a probe length of 100, a cell c is free at
    // 100 c / 250 (the centre 100 c / 255).
    static constexpr float centre_divisor = 255.0f, cell_divisor = cell_divisor_of_test, free_start = 5.0f,
                           blocked_start = 1.0f, yaw_divisor = 2.0f;
    static constexpr float yaw_step = 30.0f, pitch_step = 10.0f, length = 100.0f, clearance = 40.0f;

    void SetUp() override {
        MotionTest::SetUp();
        if (HasFatalFailure()) return;
        using translated::testing::float_datum;
        for (const E::Routine& r : {E::level, E::lower}) {
            const std::uint32_t words = r.literals == E::level.literals ? 40 : 23;
            for (std::uint32_t i = 0; i < words; ++i)
                plant(rdram, {float_datum(r.literals + 4 * i, 2147483648.0f, "2^31 of the unsigned conversion")});
        }
        plant(rdram, {float_datum(E::level.byte_scale, level_k, "a byte's range"),
                      float_datum(E::level.angle_divisor, level_va, "the arcsine as it is"),
                      float_datum(E::level.vertical_base, level_vb, "a quarter of d up and down"),
                      float_datum(E::lower.byte_scale, lower_k, "a scale of its own"),
                      float_datum(E::lower.angle_divisor, lower_va, "twice the arcsine"),
                      float_datum(E::lower.vertical_base, lower_vb, "an eighth of d"),
                      float_datum(A::centre_divisor, centre_divisor, "the centre's byte range"),
                      float_datum(A::cell_divisor, cell_divisor, "the other cells' byte range"),
                      float_datum(A::free_start, free_start, "a free cell's least distance"),
                      float_datum(A::blocked_start, blocked_start, "a blocked grid's least distance"),
                      float_datum(A::yaw_divisor, yaw_divisor, "a column half the yaw step")});
        const float weights[] = {0.5f, 0.25f, 0.75f, 0.375f, 0.625f, 0.125f, 0.875f, 0.5625f, 0.4375f, 0.3125f,
                                 0.6875f, 0.1875f};
        std::uint32_t n = 0;
        for (const auto& probe : level_weights)
            for (std::uint32_t w : probe)
                if (w != 0) plant(rdram, {float_datum(w, weights[n++], "an average's weight")});
        for (const auto& probe : lower_weights)
            for (std::uint32_t w : probe)
                if (w != 0) plant(rdram, {float_datum(w, weights[n++], "an average's weight")});
        write_float(params + PP::yaw_step, yaw_step);
        write_float(params + PP::pitch_step, pitch_step);
        write_float(params + PP::length, length);
        write_float(params + PP::clearance, clearance);
        set_grid(Grid{});
    }

    void set_grid(const Grid& g) {
        for (std::uint32_t i = 0; i < G::cells; ++i) write_u8(grid + i, g[i]);
    }
    Grid get_grid() const {
        Grid g{};
        for (std::uint32_t i = 0; i < G::cells; ++i) g[i] = static_cast<std::uint8_t>(read_u8(grid + i));
        return g;
    }
    static Grid filled(std::uint8_t v) {
        Grid g;
        g.fill(v);
        return g;
    }
    void estimate(GeneratedFunction* fn, std::uint32_t probe, Point n, float d) {
        put(normal, n);
        set_args({probe, normal, fbits(d), params});
        call_game(fn);
    }
    float weight(std::uint32_t at) const { return read_float(at); }
    // The arcsine the estimators call, as the bench's constants give it.
    float arcsine(float x) {
        mips::set_fpr_s(&ctx, 12, x);
        call(func_80016CE0);
        return f0();
    }
};

}  // namespace mission_motion_testing
