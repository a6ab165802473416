// The radar's disc coordinates and its arc's alpha and texture coordinates
// against their C transcriptions built for the console's processor and run
// under qemu: the same places, headings, cells and constants must give the
// same bits, each unsigned conversion at its own threshold.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "heap/heap.h"
#include "math/math.h"
#include "mission_hud/tests/mips/radar_reference_cases.h"
#include "mission_hud/tests/radar_fixture.h"

namespace {

using namespace radar_test;

// Each test writes its inputs into the record made in SetUp, runs the game's function and compares
// what it leaves in memory with values that ref finds by name. A name is a prefix and an index,
// such as "u3" for case 3, so the order of the case tables is part of the contract with the
// reference program.
class RadarReference : public aesk_testing::MipsReferenceTest<RadarTest> {
protected:
    RadarReference() : MipsReferenceTest(QEMU_MIPS, RADAR_REFERENCE_ELF, "the radar's") {}
    void SetUp() override {
        MipsReferenceTest::SetUp();
        // A failed ASSERT or a skip in the base's SetUp returns from that function alone, so it
        // has to be checked here before the game is called. record then stays 0, which TearDown
        // reads as nothing to release.
        if (HasFatalFailure() || IsSkipped()) return;
        record = create_radar();
        ASSERT_NE(record, 0u);
    }
    void TearDown() override {
        if (record != 0) call_v0(func_8000227C, {record});
        keep_heap_use();
        MipsReferenceTest::TearDown();
    }
    float game(GeneratedFunction* fn, float x) {
        // f12 and f0 are the first float argument and the float result in the MIPS o32 calling
        // convention.
        mips::set_fpr_s(&ctx, 12, x);
        set_args({});
        call_game(fn);
        return f0();
    }
    std::uint32_t record = 0;
};

TEST_F(RadarReference, TheDiscCoordinatesGiveTheTranscriptionsBits) {
    // The disc's angles all 0: the game's sine and cosine give 0 and 1 there,
    // as the transcription takes them.
    for (std::uint32_t a : {K::first_angle, K::rim_step, K::rim_offset}) write_float(a, 0.0f);
    ASSERT_EQ(game(func_8002B2E0, 0.0f), 0.0f);
    ASSERT_EQ(game(func_80025000, 0.0f), 1.0f);
    // Addresses and values are paired by position alone: at[4], v_fraction, receives
    // radar_disc_constants[4]. Reordering one array without the other would load wrong constants.
    const std::uint32_t at[18] = {K::u_fraction, K::u_scale_a, K::u_scale_b, K::u_threshold, K::v_fraction, K::v_scale_a,
                                  K::v_scale_b, K::v_threshold, K::first_u_a, K::first_u_b, K::first_u_threshold, K::first_v_a,
                                  K::first_v_b, K::first_v_threshold, K::rim_a, K::rim_b, K::rim_threshold, K::disc_alpha};
    for (std::uint32_t k = 0; k < 18; ++k) write_float(at[k], radar_disc_constants[k]);
    for (std::uint32_t i = 0; i < RADAR_DISC_CASES; ++i) {
        SCOPED_TRACE(i);
        const float* c = radar_disc_cases[i];
        centre(record, radar_disc_cells[i][0], radar_disc_cells[i][1]);
        place_player(c[0], c[1]);
        // With an integer first argument, o32 passes the floats that follow in integer registers,
        // hence the bit casts. Four words fill those registers, so c[4] goes on the stack.
        set_args({record, player, std::bit_cast<std::uint32_t>(c[2]), std::bit_cast<std::uint32_t>(c[3])});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(c[4]));
        call_game(ovl0_func_800B663C);
        const std::string n = std::to_string(i);
        for (std::uint32_t t = 0; t < 8; ++t) {
            const std::uint32_t tri = record + R::disc + T::size * t;
            // The triangle keeps 16 bits of each coordinate, so the reference word is cut to its
            // low half before comparing.
            EXPECT_EQ(read_u16(tri + T::u(0)), ref("u" + n) & 0xFFFF);
            EXPECT_EQ(read_u16(tri + T::v(0)), ref("v" + n) & 0xFFFF);
            EXPECT_EQ(read_u8(tri + T::colour + 3), ref("alpha" + n));
            // Every rim point lies at angle 0 here; the first one has its own scales.
            EXPECT_EQ(read_u16(tri + T::u(2)), ref("rim_u" + n) & 0xFFFF);
            EXPECT_EQ(read_u16(tri + T::v(2)), ref("rim_v" + n) & 0xFFFF);
        }
        // Corner 1 of triangle 0 has the first_ values, while corner 1 of triangle 1 is back to
        // the rim_ value: the special scales end after one point.
        EXPECT_EQ(read_u16(record + R::disc + T::u(1)), ref("first_u" + n) & 0xFFFF);
        EXPECT_EQ(read_u16(record + R::disc + T::v(1)), ref("first_v" + n) & 0xFFFF);
        EXPECT_EQ(read_u16(record + R::disc + T::size + T::u(1)), ref("rim_u" + n) & 0xFFFF);
    }
}

TEST_F(RadarReference, TheArcsAlphaAndCoordinatesGiveTheTranscriptionsBits) {
    // The arc placed at exact rim positions: no heading (arcsine 0), the
    // angles taken as they are, a period of a power of two.
    ASSERT_EQ(game(func_80016CE0, 0.0f), 0.0f);
    // With scale and segment 1 and offset 0, an angle is itself a place on the rim: 1.5 lies half
    // way along segment 1.
    write_float(K::rim_angle_scale, 1.0f);
    write_float(K::rim_angle_offset, 0.0f);
    write_float(K::rim_period, 1024.0f);
    write_float(K::segment, 1.0f);
    write_float(K::step_past, 0.0f);
    const std::uint32_t at[6] = {K::fade_time, K::fade_limit, K::fade_scale, K::fade_threshold, K::alpha_threshold, K::arc_u_threshold};
    for (std::uint32_t k = 0; k < 6; ++k) write_float(at[k], radar_arc_constants[k]);
    write_float(K::arc_u_scale, radar_arc_u_scale);
    auto draw = [&](float start, float end, float time, float intensity) {
        // The record holds a centre and a half width. For 1.5 to 2.25 these are 1.875 and 0.375,
        // both exact in binary, so the ends come back without rounding.
        write_float(record + R::arc_angle, (start + end) / 2);
        write_float(record + R::arc_half_width, (end - start) / 2);
        write_float(record + R::arc_intensity, intensity);
        write_float(record + R::target_time, time);
        set_args({record, player, std::bit_cast<std::uint32_t>(0.0f), std::bit_cast<std::uint32_t>(1.0f)});
        call_game(ovl0_func_800B71C8);
    };
    for (std::uint32_t i = 0; i < RADAR_ARC_CASES; ++i) {
        SCOPED_TRACE(i);
        draw(1.5f, 2.25f, radar_arc_alpha_cases[i][0], radar_arc_alpha_cases[i][1]);
        // At zero intensity the disc is drawn alone, so slot 7 is not part of the picture and its
        // alpha is not compared.
        if (radar_arc_alpha_cases[i][1] > 0.0f) {
            EXPECT_EQ(read_u8(record + R::triangle(7) + T::colour + 3), ref("arc_alpha" + std::to_string(i)));
        }
    }
    std::uint32_t point = 0;
    for (std::uint32_t s = 0; s < RADAR_ARC_SPANS; ++s) {
        SCOPED_TRACE(s);
        draw(radar_arc_spans[s][0], radar_arc_spans[s][1], 5.0f, 1.0f);
        // The count includes the disc's 8 triangles; the rest belong to the arc.
        const std::uint32_t n = read_u32(record + R::drawn_count) - 8;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t t = record + R::triangle(7 - k);
            EXPECT_EQ(read_u16(t + T::u(1)), ref("arc_u" + std::to_string(point + k))) << k;
            EXPECT_EQ(read_u16(t + T::u(2)), ref("arc_u" + std::to_string(point + k + 1))) << k;
        }
        // n triangles in a row have n + 1 points. Spans of 2 and 3 triangles would use arc_u0 to
        // arc_u2 and arc_u3 to arc_u6, leaving point at 7.
        point += n + 1;
    }
    // Catches a span drawn with too few or too many triangles at the end of the run, where no
    // later span would show the shift.
    EXPECT_EQ(point, std::uint32_t(RADAR_ARC_POINTS));
}

}  // namespace
