// The grid estimators: a bad probe number changes nothing, the upper and
// lower estimates stay within the probe length, later probes average over
// what earlier ones wrote, and every cell equals the transcription built
// for the console's processor and run under qemu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "mission_motion/tests/mips/probe_reference_cases.h"
#include "mission_motion/tests/probe_grid_fixture.h"

namespace {

using namespace mission_motion_testing;

float from_bits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

struct Routine {
    const char* name;
    GeneratedFunction* fn;
};
const Routine routines[] = {{"level", ovl0_func_800E78B4}, {"lower", ovl0_func_800E84D4}};

class ProbeEstimates : public ProbeGridTest {};

TEST_F(ProbeEstimates, AProbeNumberOtherThanZeroToTwoChangesNothing) {
    for (const Routine& r : routines) {
        for (std::uint32_t probe : {3u, 4u, 0x80000000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::string(r.name) + " probe " + std::to_string(probe));
            Grid g{};
            for (std::uint32_t i = 0; i < G::cells; ++i) g[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0xFF : 7 * i);
            set_grid(g);
            const auto before = bytes(block, B::size);
            estimate(r.fn, probe, {0.1f, 0.9f, 0.2f}, 30.0f);
            EXPECT_EQ(bytes(block, B::size), before);
        }
    }
}

// However steep the surface, the upper and lower cells hold a distance in
// [0, L]: K / L x L = K at most (255 and 200 here) and 0 at least.
TEST_F(ProbeEstimates, UpperAndLowerEstimatesStayWithinTheLength) {
    struct Cell {
        const Routine& routine;
        std::uint32_t probe, up, down;  // down: none for the lower probes
        float k;
    };
    const Cell cells[] = {{routines[0], 0, 9, 11, level_k},  {routines[0], 1, 3, 5, level_k},
                          {routines[0], 2, 15, 17, level_k}, {routines[1], 0, 10, G::cells, lower_k},
                          {routines[1], 1, 4, G::cells, lower_k}, {routines[1], 2, 16, G::cells, lower_k}};
    for (const Cell& c : cells) {
        for (float nz : {-1.0f, 1.0f}) {
            for (float d : {50.0f, 99.0f}) {
                SCOPED_TRACE(std::string(c.routine.name) + " probe " + std::to_string(c.probe) + " nz " +
                             std::to_string(nz) + " d " + std::to_string(d));
                set_grid(filled(0xFF));
                estimate(c.routine.fn, c.probe, {0.0f, 0.3f, nz}, d);
                // The arcsine of nz is a quarter turn: with these bases and
                // distances the spread passes d both ways, so the estimates
                // sit at the bounds, never beyond.
                const std::uint32_t up = read_u8(grid + c.up);
                EXPECT_EQ(up, nz < 0 ? static_cast<std::uint32_t>(c.k) : 0u);
                if (c.down < G::cells) {
                    EXPECT_EQ(read_u8(grid + c.down), nz < 0 ? 0u : static_cast<std::uint32_t>(c.k));
                }
            }
        }
    }
}

// A corner probe 0 wrote from its own hit becomes, once probes 1 and 2 have
// measured beside it, the average of its measured neighbours.
TEST_F(ProbeEstimates, LaterProbesReplaceTheCornersProbeZeroWrote) {
    set_grid(filled(0xFF));
    write_u8(grid + 10, 100);
    estimate(ovl0_func_800E78B4, 0, {0.0f, 1.0f, 0.0f}, 40.0f);
    const Grid after_ahead = get_grid();
    for (std::uint32_t i : {6u, 8u, 12u, 14u}) EXPECT_NE(after_ahead[i], 0xFF) << "corner " << i << " written";
    write_u8(grid + 4, 90);
    estimate(ovl0_func_800E78B4, 1, {0.0f, 1.0f, 0.0f}, 30.0f);
    const Grid after_left = get_grid();
    write_u8(grid + 16, 80);
    estimate(ovl0_func_800E78B4, 2, {0.0f, 1.0f, 0.0f}, 20.0f);
    const Grid g = get_grid();
    // The weights are exact binary fractions and the sums small integers:
    // each average is exact before its truncation.
    auto average = [&](const Grid& from, std::uint32_t a, std::uint32_t b, std::uint32_t w) {
        return static_cast<std::uint32_t>(std::floor((from[a] + from[b]) * weight(w)));
    };
    EXPECT_EQ(after_left[6], average(after_left, 3, 9, E::level_left_upper));
    EXPECT_EQ(after_left[8], average(after_left, 5, 11, E::level_left_lower));
    EXPECT_EQ(after_left[7], average(after_left, 10, 4, E::level_left_inner));
    EXPECT_EQ(g[12], average(g, 15, 9, E::level_right_upper));
    EXPECT_EQ(g[14], average(g, 17, 11, E::level_right_lower));
    EXPECT_EQ(g[13], average(g, 10, 16, E::level_right_inner));
    EXPECT_EQ(g[6], after_left[6]) << "probe 2 leaves the left side";
}

// The lower probes use the level row above them: with the centre measured,
// their level cells are averages.
TEST_F(ProbeEstimates, TheLowerProbesAverageWhenTheCentreIsMeasured) {
    for (bool centre_measured : {false, true}) {
        SCOPED_TRACE(centre_measured ? "centre measured" : "centre clear");
        Grid g = filled(0xFF);
        if (centre_measured) g[10] = 120;
        g[11] = 60;
        g[5] = 50;
        set_grid(g);
        estimate(ovl0_func_800E84D4, 1, {0.0f, 1.0f, 0.0f}, 30.0f);
        const Grid after = get_grid();
        if (centre_measured) {
            EXPECT_EQ(after[7], static_cast<std::uint32_t>(std::floor((after[10] + after[4]) * weight(E::lower_left_upper))));
            EXPECT_EQ(after[8], static_cast<std::uint32_t>(std::floor((after[11] + after[5]) * weight(E::lower_left_level))));
        } else {
            // A flat surface ahead: d straight on, to the side and at the
            // corner, the upper distance d + d / 8.
            const float k = lower_k / length;
            EXPECT_EQ(after[8], static_cast<std::uint32_t>(k * 30.0f));
            EXPECT_EQ(after[7], static_cast<std::uint32_t>(k * (30.0f + 30.0f * lower_vb)));
        }
        EXPECT_EQ(after[11], 60u) << "the probe's own cell is the caller's";
    }
}

// ---- against the transcription built for the console's processor ----

class ProbeReference : public aesk_testing::MipsReferenceTest<ProbeGridTest> {
protected:
    ProbeReference() : MipsReferenceTest(QEMU_MIPS, PROBE_REFERENCE_ELF, "the probe grid's") {}
};

TEST_F(ProbeReference, EveryCellIsTheCompilersConversionOfTheSameExpression) {
    for (int i = 0; i < PROBE_CASE_COUNT; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const unsigned int* c = probe_cases[i];
        const bool lower = c[PC_ROUTINE] == 1;
        const E::Routine& r = lower ? E::lower : E::level;
        const std::uint32_t probe = c[PC_PROBE];
        write_u32(r.byte_scale, c[PC_K]);
        write_u32(r.angle_divisor, c[PC_VA]);
        write_u32(r.vertical_base, c[PC_VB]);
        for (std::uint32_t w = 0; w < 3; ++w) {
            const std::uint32_t at = (lower ? lower_weights : level_weights)[probe][w];
            if (at != 0) write_u32(at, c[PC_W0 + w]);
        }
        write_float(params + PP::length, from_bits(c[PC_L]));
        Grid g{};
        for (std::uint32_t j = 0; j < G::cells; ++j)
            g[j] = ((c[PC_MASK] >> j) & 1) != 0 ? 0xFF : static_cast<std::uint8_t>(c[PC_BASE] + 29 * j);
        set_grid(g);
        const float nx = from_bits(c[PC_NX]), nz = from_bits(c[PC_NZ]);
        // The transcription takes each component as its own arcsine.
        ASSERT_EQ(fbits(arcsine(nx)), c[PC_NX]);
        ASSERT_EQ(fbits(arcsine(nz)), c[PC_NZ]);
        estimate(lower ? ovl0_func_800E84D4 : ovl0_func_800E78B4, probe, {nx, 0.5f, nz}, from_bits(c[PC_D]));
        const std::string name = std::string("p") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
        for (std::uint32_t j = 0; j < G::cells; ++j)
            EXPECT_EQ(read_u8(grid + j), ref(name + static_cast<char>('a' + j))) << "cell " << j;
    }
}

// The cases reach where the conversion's limits matter: a side distance past
// L and an average past 255 leave cells below the largest value, wrapped.
TEST_F(ProbeReference, TheCasesWrapAndReachTheLargestByte) {
    EXPECT_EQ(ref("p02h"), 605u % 256) << "23.75 x 25.5 wraps";
    EXPECT_EQ(ref("p03j"), 255u) << "255.x truncates to 255";
}

}  // namespace
