// The random values a breaking object draws: the spread of a 7-bit draw
// against the reference program's bits (the term in single precision, the
// sum in double, kept as a float), the debris thrower's calls of the real
// effect routines fed by the game's generator, and the tumble axis drawn
// again until it has a length.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "mission_objects/tests/mips/fighting_reference_cases.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/math_constants.h"

namespace {

using namespace mission_objects_testing;
namespace mo = translated::mission_objects;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The helpers run inside a routine of the test's own, as a handler's step
// would run them: with the game's stack and calling convention.
mo::Spread probe_spread{};
float probe_value = 0.0f;
void spread_probe(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("spread probe");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    probe_value = mo::random_spread(rdram, ctx, probe_spread);
}
float probe_centre = 0.0f, probe_divisor = 1.0f;
double probe_base = 0.0;
void value_spread_probe(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("value spread probe");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    probe_value = mo::random_spread(rdram, ctx, probe_centre, probe_divisor, probe_base);
}
mo::DebrisThrow probe_throw{};
std::uint32_t probe_position = 0, probe_count = 0;
float probe_radius = 0.0f;
void throw_probe(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("throw probe");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    mo::throw_debris(rdram, ctx, mips::addr(probe_position), probe_radius, probe_count, probe_throw);
}
std::uint32_t probe_axis = 0;
float probe_axis_centre = 0.0f, probe_axis_scale = 0.0f;
void axis_probe(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("axis probe");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    mo::draw_tumble_axis(rdram, ctx, "axis probe", mips::addr(probe_axis), probe_axis_centre, probe_axis_scale);
}

// The constants a spread reads, in the scratch area as the overlay's data
// would hold them.
constexpr std::uint32_t centre_at = MissionTest::scratch_start + 0x100;
constexpr std::uint32_t constants = MissionTest::scratch_start + 0x200;  // 8-aligned doubles

class Debris : public BlockTest {
protected:
    // The random direction turns by the engine's rotations, in degrees.
    void SetUp() override {
        BlockTest::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& k : {set_rotation_constants[0], set_rotation_constants[1], set_rotation_constants[2],
                              apply_rotation_constants[0], apply_rotation_constants[1], apply_rotation_constants[2]}) {
            write_float(k.degrees_to_radians, static_cast<float>(M_PI / 180));
            write_float(k.diagonal_one, 1.0f);
        }
        write_float(identity43_one, 1.0f);
    }
    // A spread of the case's constants, planted at the k-th place.
    mo::Spread plant(std::uint32_t k, float centre, float scale, float second, double base, bool divide) {
        const std::uint32_t at = constants + 0x20 * k;
        write_float(at, centre);
        write_float(at + 4, scale);
        write_float(at + 8, second);
        write_u32(at + 0x10, static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(base) >> 32));
        write_u32(at + 0x14, static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(base)));
        return {at, at + 4, at + 0x10, divide, second != 0.0f ? at + 8 : 0};
    }
    // The draw the generator gives from a seed, as the game computes it.
    static std::uint32_t draw_from(std::uint32_t seed) { return ((seed * 0xA8351D63u) >> 6) & 0x7FFF; }
};

class SpreadReference : public aesk_testing::MipsReferenceTest<Debris> {
protected:
    SpreadReference() : MipsReferenceTest(QEMU_MIPS, FIGHTING_REFERENCE_ELF, "the fighting objects'") {}
};

TEST_F(SpreadReference, TheSpreadIsFormedAsTheConsoleFormsIt) {
    for (std::uint32_t i = 0; i < SPREAD_CASE_COUNT; ++i) {
        const float* c = spread_scales[i];
        probe_spread = plant(0, c[0], c[1], c[2], spread_bases[i], spread_divides[i] != 0);
        write_u32(random_seed, spread_seeds[i]);
        call_game(spread_probe);
        EXPECT_EQ(bits(probe_value), ref("debris" + std::to_string(i))) << "case " << i;
        if (spread_divides[i] == 0) continue;
        probe_centre = c[0];
        probe_divisor = c[1];
        probe_base = spread_bases[i];
        write_u32(random_seed, spread_seeds[i]);
        call_game(value_spread_probe);
        EXPECT_EQ(bits(probe_value), ref("debris" + std::to_string(i))) << "case " << i << ", on values";
    }
}

// The cases tell the readings apart: done wholly in double, some of them
// round to another float.
TEST_F(SpreadReference, TheCasesTellTheSingleTermFromADoubleOne) {
    int differ = 0;
    for (std::uint32_t i = 0; i < SPREAD_CASE_COUNT; ++i) {
        if (spread_divides[i] == 0) continue;
        const double r = static_cast<double>(model_draws(spread_seeds[i], 1)[0] & 0x7F);
        const double all_double = spread_bases[i] + std::fabs((r - spread_scales[i][0]) / spread_scales[i][1]);
        if (bits(static_cast<float>(all_double)) != ref("debris" + std::to_string(i))) ++differ;
    }
    EXPECT_GT(differ, 0);
}

TEST_F(Debris, EachPieceIsThrownFromTheObjectWithThreeFreshSpreads) {
    constexpr std::uint32_t position = MissionTest::scratch_start + 0x400, radius_scale = MissionTest::scratch_start + 0x410;
    write_float(position, 100.0f);
    write_float(position + 4, 200.0f);
    write_float(position + 8, 300.0f);
    write_float(radius_scale, 1.5f);
    probe_throw = {radius_scale, 60, 3.0f, 4.0f,
                   {plant(0, 64.0f, 3.0f, 0.0f, 0.5, true), plant(1, 60.0f, 0.25f, 0.0f, 1.5, false),
                    plant(2, 10.0f, 0.5f, 0.125f, 2.5, false)}};
    probe_position = position;
    probe_radius = 2.0f;
    probe_count = 4;
    // The pieces are refused for want of memory: the calls alone are watched.
    write_u8(expanded_memory_flag, 0);
    exhaust_heap();
    write_u32(random_seed, 0x5EED1234u);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    call_game(throw_probe);
    recorder.trace(false);
    const std::vector<RecordedCall> calls = recorder.named({"func_80066B2C", "func_80066E00", "func_80066E84", "func_80003B60"});
    // Per piece: the random offset, the scaled direction, three draws, the piece.
    std::vector<std::uint32_t> draw_seeds;
    std::uint32_t pieces = 0, offsets = 0, scalings = 0;
    for (const RecordedCall& c : calls) {
        if (c.name == "func_80003B60") {
            draw_seeds.push_back(c.seed);
        } else if (c.name == "func_80066B2C") {
            ++offsets;
            EXPECT_EQ(c.a[2], bits(3.0f)) << "the radius times its scale";
            EXPECT_EQ(c.a[3], 60u);
            EXPECT_EQ(c.stack[0], 0u);
            EXPECT_EQ(c.stack[1], 0u);
        } else if (c.name == "func_80066E00") {
            ++scalings;
            EXPECT_EQ(c.a[0], calls[0].a[1]) << "the direction is scaled";
            EXPECT_EQ(c.a[1], bits(3.0f));
            EXPECT_EQ(c.a[2], bits(4.0f));
            draw_seeds.clear();
        } else {
            ++pieces;
            EXPECT_EQ(scalings, pieces);
            // The scaling draws one of its own; the spreads take the next three.
            ASSERT_EQ(draw_seeds.size(), 4u);
            const auto r = [&](int k) { return static_cast<float>(draw_from(draw_seeds[k + 1]) & 0x7F); };
            const float a = static_cast<float>(0.5 + std::fabs((r(0) - 64.0f) / 3.0f));
            const float b = static_cast<float>(1.5 + std::fabs((r(1) - 60.0f) * 0.25f));
            const float cc = static_cast<float>(2.5 + std::fabs((r(2) - 10.0f) * 0.5f * 0.125f));
            EXPECT_EQ(c.a[2], bits(a)) << "piece " << pieces;
            EXPECT_EQ(c.a[3], bits(b)) << "piece " << pieces;
            EXPECT_EQ(c.stack[0], bits(cc)) << "piece " << pieces;
            EXPECT_EQ(c.a[0], calls[0].a[0]) << "the offset is the piece's position";
            EXPECT_EQ(c.a[1], calls[0].a[1]);
            const float dx = c.at_a0[0] - 100.0f, dy = c.at_a0[1] - 200.0f, dz = c.at_a0[2] - 300.0f;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 3.0f, 1e-4f) << "moved to the object";
        }
    }
    EXPECT_EQ(offsets, 4u);
    EXPECT_EQ(pieces, 4u);
    give_back_heap();
}

// The generator never gives three equal 7-bit draws in a row from an odd
// seed, so the zero axis is made the way a tiny scale makes it: from seed
// 0x4CB the first three draws (102, 103, 103) lie half a unit from the
// centre 102.5, whose squares at this scale are below the smallest float,
// and the axis has no length; the next three (118, 57, 89) have one.
TEST_F(Debris, AnAxisWithoutLengthIsDrawnAgain) {
    constexpr std::uint32_t seed = 0x4CB;
    constexpr float centre = 102.5f, scale = 3e-23f;
    std::uint32_t s = seed;
    std::uint32_t r[6];
    for (std::uint32_t& x : r) {
        s *= 0xA8351D63u;
        x = (s >> 6) & 0x7F;
    }
    ASSERT_EQ((std::vector<std::uint32_t>(r, r + 6)), (std::vector<std::uint32_t>{102, 103, 103, 118, 57, 89}));
    constexpr std::uint32_t axis = MissionTest::scratch_start + 0x500;
    probe_axis = axis;
    probe_axis_centre = centre;
    probe_axis_scale = scale;
    write_u32(random_seed, seed);
    call_game(axis_probe);
    EXPECT_EQ(read_u32(random_seed), s) << "six draws";
    const double v[3] = {118 - 102.5, 57 - 102.5, 89 - 102.5};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The squares are tiny floats of few digits: the direction is close.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(read_float(axis + 4 * k), v[k] / length, 1e-2) << k;
}

// Draws at the centre's scale of a normal axis: one try, unit length.
TEST_F(Debris, AnAxisIsTheFirstThreeDrawsMadeUnitLength) {
    constexpr std::uint32_t axis = MissionTest::scratch_start + 0x500;
    probe_axis = axis;
    probe_axis_centre = 64.0f;
    probe_axis_scale = 0.5f;
    write_u32(random_seed, 0x4CB);
    call_game(axis_probe);
    const double w[3] = {(102 - 64.0) * 0.5, (103 - 64.0) * 0.5, (103 - 64.0) * 0.5};
    const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(read_float(axis + 4 * k), w[k] / lw, 1e-6) << k;
    set_args({axis});
    call_game(func_800188A4);
    EXPECT_NEAR(f0(), 1.0f, 1e-6f);
}

TEST_F(Debris, AnAxisThatNeverHasALengthStopsNamingTheHandler) {
    probe_axis = MissionTest::scratch_start + 0x500;
    probe_axis_centre = 0.0f;
    probe_axis_scale = 0.0f;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_game(axis_probe);
        },
        ::testing::ExitedWithCode(1), "axis probe.*tumble axis");
}

}  // namespace
