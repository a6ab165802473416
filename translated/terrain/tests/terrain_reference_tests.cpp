// The footprint, the drawing positions and the height value against their
// C transcriptions built for the console's processor and run under qemu:
// the same inputs must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "terrain/tests/mips/footprint_cases.h"
#include "terrain/tests/terrain_visibility_fixture.h"

namespace terrain_visibility_test {
namespace {

// Joins the terrain fixture to the reference program: a test runs the translated routine on
// planted memory and compares its results with the words that ref looks up by name, such as x3 or
// px17.
class Reference : public aesk_testing::MipsReferenceTest<VisibilityTest> {
protected:
    Reference() : MipsReferenceTest(QEMU_MIPS, TERRAIN_REFERENCE_ELF, "the terrain's") {}
};

TEST_F(Reference, TheFootprintGivesTheTranscriptionsGridsAndSpans) {
    plant_map(96, 96);
    // The transcription starts from empty span tables and runs the cases
    // in order, each leaving its spans to the next.
    for (std::uint32_t k = 0; k < 2 * TerrainFootprint::span_rows; ++k) write_u16(TerrainFootprint::span_left + 2 * k, 0);
    for (unsigned i = 0; i < FOOTPRINT_CASE_COUNT; ++i) {
        const std::string n = std::to_string(i);
        float p[15];
        footprint_case(i, 1.0f, p);
        for (int k = 0; k < 15; ++k) write_float(Plan::points + 4 * k, p[k]);
        set_args({Plan::points});
        call(func_80039C3C);
        const std::uint32_t rect = TerrainFootprint::view_rect;
        // The four rectangle words are asserted, not just expected, because the hash below loops
        // over the rows and columns read here; with a wrong rectangle it would cover other cells.
        ASSERT_EQ(read_u32(rect + TerrainFootprint::rect_x0), ref("x" + n)) << n;
        ASSERT_EQ(read_u32(rect + TerrainFootprint::rect_columns), ref("w" + n)) << n;
        ASSERT_EQ(read_u32(rect + TerrainFootprint::rect_z0), ref("z" + n)) << n;
        ASSERT_EQ(read_u32(rect + TerrainFootprint::rect_rows), ref("d" + n)) << n;
        // 32-bit FNV-1a folds grids and spans into one word, so the feeding order must match the
        // transcription's: high then low bound per cell, row by row, then the spans.
        std::uint32_t h = 2166136261u;
        const auto fnv = [&](std::uint32_t byte) { h = (h ^ (byte & 0xFF)) * 16777619u; };
        for (std::uint32_t r = 0; r < read_u32(rect + TerrainFootprint::rect_rows); ++r) {
            for (std::uint32_t c = 0; c < read_u32(rect + TerrainFootprint::rect_columns); ++c) {
                // A grid row takes 64 bytes however few columns the rectangle has, so row 2,
                // column 5 lies at byte 133.
                fnv(read_u8(TerrainFootprint::bound_high + 64 * r + c));
                fnv(read_u8(TerrainFootprint::bound_low + 64 * r + c));
            }
        }
        // The whole span table is hashed, not just the rectangle's rows, which also covers spans
        // left by earlier cases.
        for (std::uint32_t k = 0; k < TerrainFootprint::span_rows; ++k) {
            // Only the low two bytes are fed, low byte first: -2 becomes 0xFFFFFFFE and gives
            // 0xFE, then 0xFF.
            const std::uint32_t l = static_cast<std::uint32_t>(static_cast<std::int16_t>(read_u16(TerrainFootprint::span_left + 2 * k)));
            const std::uint32_t r = static_cast<std::uint32_t>(static_cast<std::int16_t>(read_u16(TerrainFootprint::span_right + 2 * k)));
            fnv(l);
            fnv(l >> 8);
            fnv(r);
            fnv(r >> 8);
        }
        EXPECT_EQ(h, ref("grids" + n)) << "case " << n;
    }
}

TEST_F(Reference, DrawingPositionsGiveTheTranscriptionsBits) {
    plant_map(96, 96);
    plant_pool(200, 200);
    write_float(TerrainMap::at(TerrainMap::min_x), -96.7f);
    write_float(TerrainMap::at(TerrainMap::min_z), -64.2f);
    write_float(Plan::origin + 0, 3.3f);
    write_float(Plan::origin + 8, -5.9f);
    // 0x9C is -100 as a signed byte, so each of the 4096 cells gets the bounds 100 and -100.
    for (std::uint32_t i = 0; i < 64 * 64; ++i) {
        write_u8(TerrainFootprint::bound_high + i, 100);
        write_u8(TerrainFootprint::bound_low + i, 0x9C);
    }
    write_float(Plan::points + 0, 20.0f);
    write_float(Plan::points + 8, 20.0f);
    const auto run = [&](std::int32_t x0, std::int32_t Wv, std::int32_t z0, std::int32_t Dv) {
        write_words(TerrainFootprint::view_rect, {static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(Wv),
                                                  static_cast<std::uint32_t>(z0), static_cast<std::uint32_t>(Dv)});
        set_args({Plan::points, Plan::origin});
        call(func_80039F20);
        for (int k = 0; k < 3; ++k) age();
    };
    // One row of 64 columns from -4 to 59 covers negative and positive cells; the second run does
    // the same along z.
    run(-4, 64, 10, 1);
    for (std::uint32_t c = 0; c < 64; ++c) {
        // A table row is 64 words or 256 bytes, hence 4 * c here and 256 * r below. The entry
        // leads to its tile, whose draw entry starts 0x20 bytes in.
        const std::uint32_t e = read_u32(TerrainFootprint::cell_table + 4 * c);
        ASSERT_NE(e, 0u) << c;
        const std::uint32_t t = read_u32(e + TerrainWorkEntry::tile);
        EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::int16_t>(read_u16(t + 0x20 + TerrainDrawEntry::x))), ref("px" + std::to_string(c))) << c;
    }
    run(10, 1, -4, 64);
    for (std::uint32_t r = 0; r < 64; ++r) {
        const std::uint32_t e = read_u32(TerrainFootprint::cell_table + 256 * r);
        ASSERT_NE(e, 0u) << r;
        const std::uint32_t t = read_u32(e + TerrainWorkEntry::tile);
        EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::int16_t>(read_u16(t + 0x20 + TerrainDrawEntry::z))), ref("pz" + std::to_string(r))) << r;
    }
}

TEST_F(Reference, TheHeightValueGivesTheTranscriptionsBits) {
    Constants k;
    k.k1 = 0.37f;
    k.k2 = 1.9f;
    k.vertical_scale = 2.3f;
    plant_constants(k);
    plant_map(8, 8);
    plant_pool(20, 20);
    // The pairs touch both ends of the signed byte, and some of their sums leave its range: -128
    // and -100 make -228, 90 and 91 make 181.
    const std::int8_t h0s[6] = {-128, -20, 0, 17, -3, 90};
    const std::int8_t h1s[6] = {-100, 5, 30, 101, 127, 91};
    for (std::uint32_t i = 0; i < 6; ++i) {
        set_descriptor(0, h0s[i], h1s[i]);
        set_args({0, 0, 0});
        call(func_8003F8D8);
        ASSERT_NE(v0(), 0u);
        // The value is compared as a raw word, so even 0.0 and -0.0 would count as different.
        EXPECT_EQ(read_u32(v0() + TerrainTileRecord::height_value), ref("height" + std::to_string(i))) << i;
    }
}

}  // namespace
}  // namespace terrain_visibility_test
