// The effects' set-up through the file system: the pool's free chain, the
// effect bank's indexes from a bank file of the game file writer, the colour
// table file read through the whole-file read with each colour's last byte
// taken from the table's second half; and a heap too full for the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "effects/effects.h"
#include "records/effects.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace {

using namespace texture_files_test;

// The colour file: 128 colours, then 128 entries whose first byte is the
// alpha of the colour of the same number.
Bytes colour_file() {
    Bytes b(0x400);
    for (std::uint32_t d = 0; d < 128; ++d) {
        for (std::uint32_t k = 0; k < 4; ++k) b[4 * d + k] = static_cast<std::uint8_t>(d + 16 * k);
        b[0x200 + 4 * d] = static_cast<std::uint8_t>(255 - d);
        b[0x200 + 4 * d + 1] = 0x5A;
    }
    return b;
}

class EffectsSetUp : public TextureFilesTest {
protected:
    std::vector<system_test::FixtureFile> extra_files() override {
        return {{"tex/fx.tex", game_file("bank3.tex")}, {"tex/fxcol", colour_file()}};
    }
    void SetUp() override {
        TextureFilesTest::SetUp();
        translated::testing::plant_name(rdram, ParticleData::bank_name, "tex/fx.tex");
        translated::testing::plant_name(rdram, ParticleData::colour_name, "tex/fxcol");
    }
};

TEST_F(EffectsSetUp, ChainsThePoolAndReadsTheBankAndTheColourTable) {
    std::vector<std::uint32_t> bank, direct;
    translated::testing::HeapUse made, freed;
    std::vector<std::uint32_t> pool_links;
    Bytes colour;
    run([&] {
        start();
        call_v0(func_800376E0, {});
        made = translated::testing::heap_use(rdram);
        const std::uint32_t indexes = read_u32(ParticleGlobals::effect_texture_indexes);
        ASSERT_NE(indexes, 0u);
        bank = u16s(indexes, 4);
        // The bank's images, by the names its chunks register.
        for (const char* n : {"b_one", "b_two2", "b_3"}) direct.push_back(call_v0(func_8001CDA4, {name(2, n)}));
        // Read before the blocks go back.
        for (std::uint32_t i = 0; i < 128; ++i) pool_links.push_back(read_u32(read_u32(ParticleGlobals::pool) + ParticleRecord::size * i));
        colour = read_bytes(read_u32(ParticleGlobals::effect_colour_table), 0x400);
        call_v0(func_80038F18, {});
        freed = translated::testing::heap_use(rdram);
    });
    direct.push_back(0xFFFF);
    EXPECT_EQ(bank, direct);
    // The pool, the bank's indexes and the colour file go back.
    EXPECT_EQ(freed.blocks + 3, made.blocks);

    EXPECT_NE(read_u32(ParticleGlobals::pool), 0u);
    EXPECT_EQ(read_u16(ParticleGlobals::free_head), 0u);
    ASSERT_EQ(pool_links.size(), 128u);
    for (std::uint32_t i = 0; i < 128; ++i) {
        // The previous index in the word's high half, the next in its low.
        EXPECT_EQ(pool_links[i] >> 16, i == 0 ? 0xFFFFu : i - 1) << i;
        EXPECT_EQ(pool_links[i] & 0xFFFF, i == 127 ? 0xFFFFu : i + 1) << i;
    }
    ASSERT_EQ(colour.size(), 0x400u);
    const Bytes file = colour_file();
    for (std::uint32_t d = 0; d < 128; ++d) {
        EXPECT_EQ(colour[4 * d], file[4 * d]) << d;
        EXPECT_EQ(colour[4 * d + 2], file[4 * d + 2]) << d;
        EXPECT_EQ(colour[4 * d + 3], 255 - d) << d;
        EXPECT_EQ(colour[0x200 + 4 * d + 1], 0x5Au) << d << ": the second half stays";
    }
}

// The pool's block the heap cannot give: one line, no particle is ever
// taken, and the rest of the set-up still runs.
TEST_F(EffectsSetUp, AHeapTooFullForThePoolSaysSoAndTakesNoParticle) {
    testing::internal::CaptureStdout();
    std::uint32_t pool = 1;
    run([&] {
        start();
        for (std::uint32_t size : {0x10000u, 0x1000u}) {
            while (call_v0(func_800020C0, {size, 0}) != 0) {
            }
        }
        call_v0(func_800376E0, {});
        pool = read_u32(ParticleGlobals::pool);
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pool, 0u);
    EXPECT_EQ(read_u16(ParticleGlobals::free_head), 0xFFFFu);
    EXPECT_NE(out.find("[aesk] func_800376E0: the game heap has no block of 13824 bytes\n"), std::string::npos) << out;
}

}  // namespace
