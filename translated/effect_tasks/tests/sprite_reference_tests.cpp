// The sprite particles' sizes, growth and alpha bytes against their C
// transcriptions built for the console's processor and run under qemu: the
// same inputs must give the same bits.
#include "aesk_testing/program_folder.h"

#include <bit>
#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "effect_tasks/tests/mips/effect_tasks_reference_cases.h"

namespace {

using namespace effect_tasks_test;
using P = SpriteParticle;
using D = SpriteParticleData;

class SpriteReference : public aesk_testing::MipsReferenceTest<EffectTasksTest> {
protected:
    SpriteReference() : MipsReferenceTest(QEMU_MIPS, EFFECT_TASKS_REFERENCE_ELF, "the effect tasks'") {}
    // A seed whose second draw (the size's, after the mode bits') has this
    // low byte.
    static std::uint32_t seed_for_byte(std::uint32_t byte) {
        for (std::uint32_t s = 1;; ++s) {
            if ((RandomDraws::draw(s, 2) & 0xFF) == byte) return s;
        }
    }
};

TEST_F(SpriteReference, TheFlashsAndTheFadingSpritesSizesGiveTheTranscriptionsBits) {
    const std::uint32_t at = point(0, 1, 2, 500), white = colour(0, 0xFFFFFFFFu);
    for (int i = 0; i < SIZE_CASE_COUNT; ++i) {
        const unsigned int* k = size_cases[i];
        const float scale = std::bit_cast<float>(k[1]);
        write_u32(D::flash_size_scale, k[2]);
        write_u32(D::flash_size_divisor, k[3]);
        write_u32(D::flash_size_base, k[4]);
        write_u32(D::fade_size_scale, k[2]);
        write_u32(D::fade_size_divisor, k[3]);
        write_u32(D::fade_size_base, k[4]);
        const std::uint32_t seed = seed_for_byte(k[0]);
        write_u32(random_seed, seed);
        const std::uint32_t f = flash(at, scale);
        write_u32(random_seed, seed);
        const std::uint32_t g = fade(at, scale, white);
        const std::uint32_t want = ref("size" + std::to_string(i));
        EXPECT_EQ(read_u32(block(f) + MeshSprite::width), want) << "case " << i;
        EXPECT_EQ(read_u32(block(f) + MeshSprite::height), want) << "case " << i;
        EXPECT_EQ(read_u32(block(g) + MeshSprite::width), want) << "case " << i;
        EXPECT_EQ(read_u32(block(g) + MeshSprite::height), want) << "case " << i;
        end(f);
        end(g);
    }
}

TEST_F(SpriteReference, ThePuffsSizeAndGrowthGiveTheTranscriptionsBits) {
    const std::uint32_t at = point(0, 1, 2, 500);
    for (int i = 0; i < PUFF_CASE_COUNT; ++i) {
        const unsigned int* k = puff_cases[i];
        write_u32(D::puff_size_base, k[3]);
        write_u32(D::puff_size_base + 4, k[4]);
        write_u32(D::puff_spread, k[5]);
        write_u32(D::puff_spread_centre, k[6]);
        write_u32(D::puff_growth, k[7]);
        write_u32(random_seed, seed_for_byte(k[0]));
        const std::uint32_t h = puff(at, std::bit_cast<float>(k[1]), std::bit_cast<float>(k[2]), 0);
        const std::string n = std::to_string(i);
        EXPECT_EQ(read_u32(block(h) + P::current_size), ref("puff" + n)) << "case " << i;
        EXPECT_EQ(read_u32(block(h) + MeshSprite::width), ref("puff" + n)) << "case " << i;
        EXPECT_EQ(read_u32(block(h) + P::growth), ref("growth" + n)) << "case " << i;
        end(h);
    }
}

// A step of no time leaves the coloured puff's time as it is: its alpha is
// the start alpha's formula at that time, and its byte the conversion's.
TEST_F(SpriteReference, TheColouredPuffsAlphaByteGivesTheTranscriptionsBits) {
    const std::uint32_t h = puff(point(0, 1, 2, 500), 1.0f, 1.0f, 0);
    write_float(D::coloured_end, 1.0f);
    for (int i = 0; i < ALPHA_CASE_COUNT; ++i) {
        const unsigned int* k = alpha_cases[i];
        write_u32(D::coloured_alpha, k[0]);
        write_u32(block(h) + P::time, k[1]);
        write_u8(block(h) + MeshSprite::colour + 3, 0xEE);
        update(0.0f);
        ASSERT_TRUE(alive(h));
        const std::string n = std::to_string(i);
        EXPECT_EQ(read_u32(block(h) + P::alpha), ref("alpha" + n)) << "case " << i;
        EXPECT_EQ(alpha_byte(h), ref("byte" + n)) << "case " << i;
    }
}

}  // namespace
