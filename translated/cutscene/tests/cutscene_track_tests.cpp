// The key-frame tracks: the cubic between the middle samples against GLM's
// Catmull-Rom and bit for bit against the game's compiler under qemu, the
// linear value where the samples would leave the cutscene or smoothing is
// off, the frame count converted unsigned, the spacing floor, and a track
// that runs past its key pool stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/spline.hpp>

#include "aesk_testing/mips_reference.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "cutscene/tests/mips/track_reference_cases.h"
#include "main_menu/tests/float_distance.h"
#include "records/heap_block.h"

namespace {

using namespace cutscene_test;
using K = CutsceneKey;

float from_bits(std::uint32_t u) { return std::bit_cast<float>(u); }

class Tracks : public CutsceneRdramTest {
protected:
    static constexpr std::uint32_t out = 0x80500000u;
    void SetUp() override {
        CutsceneRdramTest::SetUp();
        plant_time_line_data(rdram);
        plant_keys(TRACK_KEY_COUNT);
    }
    // The loaded data's block, with its size, and the case header's key pool.
    void plant_keys(std::uint32_t room) {
        write_u32(data - HeapBlock::header_size + HeapBlock::size, CutsceneData::key_at(room));
        write_u32(CutsceneAddresses::loaded_data, data);
        for (std::uint32_t k = 0; k < TRACK_KEY_COUNT; ++k)
            for (std::uint32_t f = 0; f < 3; ++f) write_u32(data + CutsceneData::key_at(k) + 4 * f, track_keys[k][f]);
    }
    float evaluate(const unsigned int* c) {
        write_u32(data + CutsceneData::frame_count, c[3]);
        write_u16(CutsceneAddresses::linear_position, static_cast<std::uint16_t>(c[5]));
        write_u32(CutsceneTrackData::bound, c[6]);
        write_u32(CutsceneTrackData::least_spacing, c[7]);
        write_float(out, -12345.0f);
        set_args({data + CutsceneData::key_at(c[0]), out, c[1], c[2]});
        set_stack_arg(0, c[4]);
        call(ovl2_func_800978D4);
        return read_float(out);
    }
    // The track's linear value at t, from the keys as the case header gives them.
    static float linear(std::uint32_t first, float t) {
        std::uint32_t k = first;
        if (!(t < from_bits(track_keys[first][2]))) {
            while (from_bits(track_keys[k + 1][2]) <= t) ++k;
        }
        return from_bits(track_keys[k][0]) + from_bits(track_keys[k][1]) * (t - from_bits(track_keys[k][2]));
    }
};

TEST_F(Tracks, InsideTheCutsceneTheValueIsTheCatmullRomOfTheFourLinearSamples) {
    for (std::uint32_t i = 0; i < TRACK_SMOOTHED_CASES; ++i) {
        SCOPED_TRACE(i);
        const unsigned int* c = track_cases[i];
        const float t = from_bits(c[1]);
        const float f = static_cast<float>(static_cast<double>(c[3])) / from_bits(c[2]);
        const auto k = static_cast<std::int32_t>(f * t);
        float p[4];
        glm::vec1 y[4];
        for (int j = 0; j < 4; ++j) {
            p[j] = static_cast<float>(k - 1 + j) / f;
            y[j] = glm::vec1(linear(c[0], p[j]));
        }
        const float u = (t - p[1]) / std::max(p[2] - p[1], from_bits(c[7]));
        const float want = glm::catmullRom(y[0], y[1], y[2], y[3], u).x;
        const float got = evaluate(c);
        EXPECT_LE(main_menu_test::ulps(got, want), 4.0f) << got << " against " << want;
    }
}

TEST_F(Tracks, NearTheEndsOrUnsmoothedTheValueIsTheSegmentsLine) {
    for (std::uint32_t i = TRACK_SMOOTHED_CASES; i < TRACK_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const unsigned int* c = track_cases[i];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(evaluate(c)), std::bit_cast<std::uint32_t>(linear(c[0], from_bits(c[1]))));
    }
}

TEST_F(Tracks, BeforeItsFirstKeyATrackGoesOnAlongKeyZero) {
    // Track B starts at 1 with 5 + 2 (t - 1): at 0.2 it is 3.4.
    EXPECT_FLOAT_EQ(evaluate(track_cases[11]), 3.4f);
    EXPECT_FLOAT_EQ(evaluate(track_cases[12]), -1.0f) << "track A at -0.5";
}

TEST_F(Tracks, AFrameCountOfTwoToThe31AndMoreIsUnsigned) {
    // N 0xC0000000 over s = 3 x 2^30 samples once a progress unit: the
    // samples are 0..3 and the value at 1.5 lies between keys 1's and 2's line.
    const float got = evaluate(track_cases[5]);
    const glm::vec1 y[4] = {glm::vec1(linear(0, 0.0f)), glm::vec1(linear(0, 1.0f)), glm::vec1(linear(0, 2.0f)),
                            glm::vec1(linear(0, 3.0f))};
    EXPECT_LE(main_menu_test::ulps(got, glm::catmullRom(y[0], y[1], y[2], y[3], 0.5f).x), 4.0f) << got;
}

TEST_F(Tracks, ASpacingBelowTheFloorMeasuresUByTheFloor) {
    unsigned int c[8];
    std::copy(track_cases[6], track_cases[6] + 8, c);
    const float floored = evaluate(c);
    c[7] = std::bit_cast<std::uint32_t>(least_spacing);
    EXPECT_NE(floored, evaluate(c)) << "a spacing of 0.05 against floors of 0.1 and 1e-4";
}

TEST_F(Tracks, SmoothingIsOffOnlyForFlagZeroWhileTheSwitchIsSet) {
    const float off = evaluate(track_cases[10]);
    const float on = evaluate(track_cases[4]);
    EXPECT_EQ(off, linear(0, from_bits(track_cases[10][1])));
    EXPECT_NE(on, off) << "flag 1 keeps the cubic";
    EXPECT_EQ(on, evaluate(track_cases[0])) << "the switch does not touch a smoothed track";
}

class TrackReference : public aesk_testing::MipsReferenceTest<Tracks> {
protected:
    TrackReference() : MipsReferenceTest(QEMU_MIPS, TRACK_REFERENCE_ELF, "the key-frame tracks'") {}
};

TEST_F(TrackReference, EveryCaseIsTheCompilersBits) {
    for (std::uint32_t i = 0; i < TRACK_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(evaluate(track_cases[i])), ref("v" + std::to_string(i)));
    }
}

using TracksDeathTest = Tracks;

TEST_F(TracksDeathTest, ATrackWithoutAKeyBeyondTheProgressStopsAtThePoolsEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pool ends after track A's fourth key: nothing starts beyond 3.7.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            plant_keys(4);
            evaluate(track_cases[2]);
        },
        ::testing::ExitedWithCode(1), "ovl2_func_800978D4.*key pool");
}

TEST_F(TracksDeathTest, ATrackOutsideThePoolStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            unsigned int c[8];
            std::copy(track_cases[0], track_cases[0] + 8, c);
            c[0] = 5000;
            evaluate(c);
        },
        ::testing::ExitedWithCode(1), "ovl2_func_800978D4.*track outside the key pool");
}

}  // namespace
