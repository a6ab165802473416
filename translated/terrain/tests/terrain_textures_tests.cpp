// The animated terrain textures: the table built from the reference file's
// records (limit, speeds, aliases, phases) and the update's four changes a
// call with the rotation of the order.
#include <gtest/gtest.h>

#include <vector>

#include "terrain/tests/terrain_fixture.h"

using namespace terrain_test;

namespace {

// Shared steps for the animation tests: plant_refs lays out the input, build makes the table from
// it, use marks a texture as drawn and update advances time. The order matters, since build turns
// the planted references into aliases and update then rewrites those aliases.
class TerrainAnimations : public TerrainTest {
protected:
    // Records start right after these entries. A record's header fills three four-byte slots, so
    // the first record's frames begin at slot N + 3 = 13.
    static constexpr std::uint32_t N = 10;  // plain textures
    struct Anim {
        std::uint16_t texture, frames, speed;
    };
    // The references: N plain ones, then the records, then the end mark.
    void plant_refs(const std::vector<Anim>& anims) {
        write_u32(TerrainMap::at(TerrainMap::texture_refs), Plan::refs);
        // The upper half of the word holds the texture's own number and the lower half is zero, so
        // source(t) reads t until build puts an alias there.
        for (std::uint32_t t = 0; t < N; ++t) write_u32(Plan::refs + 4 * t, 0x00010000u * t);
        std::uint32_t at = Plan::refs + 4 * N;
        for (const Anim& a : anims) {
            write_u16(at + TerrainAnimationRecord::texture, a.texture);
            write_u16(at + TerrainAnimationRecord::frames, a.frames);
            write_u16(at + TerrainAnimationRecord::speed, a.speed);
            // Frame words follow the header directly, so the next record's place depends on this
            // one's frame count.
            at += TerrainAnimationRecord::header;
            for (std::uint32_t j = 0; j < a.frames; ++j, at += 4) write_u32(at, 0x12340000u + j);
        }
        write_u16(at, TerrainAnimationRecord::end);
    }
    std::uint32_t count() const { return read_u32(AnimatedTexture::count); }
    void build() {
        set_args({N});
        call(func_8003D6A0);
    }
    void update(float dt) {
        ctx.f[12].fl = dt;
        call(func_8003D814);
    }
    std::uint16_t source(std::uint32_t t) const { return read_u16(Plan::refs + 4 * t); }
    // Keeps the alias and adds the bit; update takes the bit away again when it changes the
    // texture, so a test must set it anew for each further change.
    void use(std::uint32_t t) { write_u16(Plan::refs + 4 * t, source(t) | TerrainTextureRef::in_use_bit); }
    std::vector<std::uint8_t> order() const { return read_bytes(AnimatedTexture::order, 16); }
};

TEST_F(TerrainAnimations, NoRecordsMakeNoAnimations) {
    plant_refs({});
    // A stale count shows that build resets it even when the end mark comes first.
    write_u32(AnimatedTexture::count, 9);
    build();
    EXPECT_EQ(count(), 0u);
    update(1.0f);
    EXPECT_EQ(source(0), 0u);
}

TEST_F(TerrainAnimations, SeventeenRecordsMakeSixteen) {
    std::vector<Anim> anims;
    for (std::uint16_t k = 0; k < 17; ++k) anims.push_back({static_cast<std::uint16_t>(k % N), 2, 1});
    plant_refs(anims);
    build();
    EXPECT_EQ(count(), 16u);
}

TEST_F(TerrainAnimations, TheTableHoldsSlotsSpeedsPhasesAndAliases) {
    plant_refs({{3, 2, 0}, {5, 3, 12}, {7, 1, 99}});
    build();
    ASSERT_EQ(count(), 3u);
    // These come to 13, 18 and 24: each step passes the previous record's frames and the next
    // header's three slots.
    const std::uint32_t slots[] = {N + 3, N + 3 + 2 + 3, N + 3 + 2 + 3 + 3 + 3};
    const float speeds[] = {8.0f, 12.0f, 30.0f};  // the default, as given, lowered to the limit
    const std::uint32_t textures[] = {3, 5, 7};
    const std::uint32_t frames[] = {2, 3, 1};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t A = AnimatedTexture::at(k);
        EXPECT_EQ(read_u32(A + AnimatedTexture::record), Plan::refs + 4 * (slots[k] - 3)) << k;
        EXPECT_EQ(read_u16(A + AnimatedTexture::first_frame), slots[k]) << k;
        EXPECT_EQ(read_u16(A + AnimatedTexture::frames), frames[k]) << k;
        EXPECT_EQ(read_u16(A + AnimatedTexture::texture), textures[k]) << k;
        EXPECT_EQ(read_float(A + AnimatedTexture::phase), 0.25f * k) << k;
        EXPECT_EQ(read_float(A + AnimatedTexture::speed), speeds[k]) << k;
        EXPECT_EQ(source(textures[k]), 0x8000u | slots[k]) << k;
        for (std::uint32_t j = 0; j < frames[k]; ++j) EXPECT_EQ(read_u16(Plan::refs + 4 * (slots[k] + j) + 2), 0xFFFFu);
    }
    std::vector<std::uint8_t> identity(16);
    for (std::uint8_t i = 0; i < 16; ++i) identity[i] = i;
    EXPECT_EQ(order(), identity);
}

TEST_F(TerrainAnimations, TheFeatureSwitchesThemOff) {
    plant_refs({{3, 2, 1}});
    switch_animations_off();
    build();
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(source(3), 0x00003u);
}

// With a phase step of zero all five start at phase 0, so one second at speed 1 brings each to
// frame 1.
TEST_F(TerrainAnimations, FourChangeACallAndTheFifthMovesUp) {
    plant_refs({{1, 4, 1}, {2, 4, 1}, {3, 4, 1}, {4, 4, 1}, {5, 4, 1}});
    write_float(TerrainData::phase_step, 0.0f);
    build();
    for (std::uint32_t t = 1; t <= 5; ++t) use(t);
    update(1.0f);
    for (std::uint32_t t = 1; t <= 4; ++t) {
        EXPECT_EQ(source(t), 0x8000u | (read_u16(AnimatedTexture::at(t - 1) + AnimatedTexture::first_frame) + 1)) << t;
    }
    EXPECT_NE(source(5) & TerrainTextureRef::in_use_bit, 0u) << "the fifth waits";
    // The changed positions 0..3 taken as remembered, each record moved to
    // the end of the five in turn.
    EXPECT_EQ(order(), (std::vector<std::uint8_t>{1, 3, 0, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // No time passes here, so the fifth reaches frame 1 only because its phase already ran during
    // the call in which it waited.
    update(0.0f);
    EXPECT_EQ(source(5), 0x8000u | (read_u16(AnimatedTexture::at(4) + AnimatedTexture::first_frame) + 1));
}

TEST_F(TerrainAnimations, ATextureNotInUseKeepsItsAliasWhileItsPhaseRuns) {
    plant_refs({{6, 4, 2}});
    build();
    const std::uint16_t alias = source(6);
    update(1.0f);
    EXPECT_EQ(source(6), alias);
    EXPECT_EQ(read_float(AnimatedTexture::at(0) + AnimatedTexture::phase), 2.0f);
    use(6);
    update(0.5f);
    // Phase 2 plus 0.5 seconds at speed 2 is 3, so the alias goes straight to frame 3 and the
    // frames passed while unused are skipped.
    EXPECT_EQ(source(6), 0x8000u | (N + 3 + 3));
}

TEST_F(TerrainAnimations, AnAnimationOfNoFramesIsWalkedPastAndLeftAlone) {
    plant_refs({{2, 0, 1}, {3, 2, 1}});
    build();
    ASSERT_EQ(count(), 2u);
    // The empty record takes only its header, slots 10 to 12; the next header takes 13 to 15, so
    // its frames start at 16.
    EXPECT_EQ(read_u16(AnimatedTexture::at(1) + AnimatedTexture::first_frame), N + 3 + 3);
    use(2);
    use(3);
    const std::uint16_t kept = source(2);
    update(1.0f);
    EXPECT_EQ(source(2), kept);
    // The second record starts at phase 0.25 and reaches 1.25, which truncates to frame 1.
    EXPECT_EQ(source(3), 0x8000u | (N + 3 + 3 + 1));
}

}  // namespace
