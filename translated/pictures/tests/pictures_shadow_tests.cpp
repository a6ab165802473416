// Drop shadows: the two gradient textures against the same planes loaded
// through the texture loader, and the strips that follow their parent's
// position, scale, alpha and shown state, against a host float computation.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/write_set.h"
#include "menu_support/menu_support.h"
#include "pictures/tests/pictures_fixture.h"
#include "records/collision.h"
#include "records/menu_support.h"

namespace {

using namespace translated::records;
using S = PictureSprite;
using R = DropShadowRecord;

constexpr float k54 = 1.0f / 63, k58 = 200.0f;
constexpr float k84 = 1.0f / 64, k88 = 0.125f, k8C = 1.5f;

class Shadows : public pictures_test::PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(PathData::ease_clamp, 1.0f, "the ease's parameter range"),
                    float_datum(PathData::ease_knee, 0.5f, "an ease in and out"),
                    float_datum(PathData::ease_end, 1.0f, "the ease's end"),
                    float_datum(PictureImageData::gradient_step, k54, "64 steps over the ease"),
                    float_datum(PictureImageData::gradient_scale, k58, "levels up to 200"),
                    float_datum(PictureImageData::shadow_length, k84, "a 64-pixel gradient"),
                    float_datum(PictureImageData::shadow_width, k88, "an 8-pixel gradient"),
                    float_datum(PictureImageData::shadow_depth, k8C, "a scale no other constant holds")});
    }

    // The levels the host computes, in the routine's single precision.
    static std::vector<std::uint8_t> levels(float highest) {
        std::vector<std::uint8_t> out;
        for (int i = 0; i < 64; ++i) {
            const float t = std::min(std::max(k54 * static_cast<float>(i), 0.0f), 1.0f);
            const float e = t <= 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
            float v = k58 * e;
            if (v > highest) v = highest;
            // Below 2^31 the unsigned conversion is the signed one; its low byte.
            out.push_back(static_cast<std::uint8_t>(static_cast<std::int32_t>(v) & 0xFF));
        }
        return out;
    }

    // The texels a texture of these planes gets from the texture loader.
    std::vector<std::uint8_t> reference(std::uint16_t width, std::uint16_t height, const std::vector<std::uint8_t>& second) {
        textures_test::Header h;
        h.levels = {place_bytes(std::vector<std::uint8_t>(512, 255)), place_bytes(second)};
        h.width = width;
        h.height = height;
        h.flags = TexelFormat::intensity_8 | TextureSourceFlags::second_intensity_8;
        h.name = "ref" + std::to_string(width);  // a name of its own: the loader finds textures by name
        const std::uint32_t r = load(h);
        EXPECT_NE(r, TextureSlot::none);
        return texels_of(r);
    }

    void check_gradients(float highest) {
        mips::set_fpr_s(&ctx, 12, highest);
        call(ovl1_func_800A4954);
        const std::uint16_t bottom = read_u16(PictureGlobals::bottom_gradient);
        const std::uint16_t right = read_u16(PictureGlobals::right_gradient);
        ASSERT_NE(bottom, TextureSlot::none);
        ASSERT_NE(right, TextureSlot::none);
        EXPECT_EQ(v0(), right);
        const std::vector<std::uint8_t> l = levels(highest);
        std::vector<std::uint8_t> along_rows(512), down_rows(512);  // 64 x 8 and 8 x 64
        for (int i = 0; i < 64; ++i) {
            for (int j = 0; j < 8; ++j) {
                along_rows[i + 64 * j] = l[i];
                down_rows[8 * i + j] = l[i];
            }
        }
        EXPECT_EQ(texels_of(record_of(bottom)), reference(64, 8, along_rows));
        EXPECT_EQ(texels_of(record_of(right)), reference(8, 64, down_rows));
        EXPECT_EQ(record_name(bottom), "clow");
        EXPECT_EQ(record_name(right), "qight");
    }
};

TEST_F(Shadows, TheGradientsRiseAlongTheEaseUpToTheHighestLevel) {
    const std::vector<std::uint8_t> l = levels(150.0f);
    EXPECT_EQ(l.front(), 0u);
    EXPECT_EQ(l.back(), 150u) << "the ease's top is cut at the highest level";
    EXPECT_LT(l[20], l[30]);
    check_gradients(150.0f);
}

TEST_F(Shadows, BelowEveryLevelTheGradientsAreFlat) {
    const std::vector<std::uint8_t> l = levels(-1.0f);
    EXPECT_EQ(l, std::vector<std::uint8_t>(64, 255)) << "-1 as an unsigned byte";
    check_gradients(-1.0f);
}

class Strips : public Shadows {
protected:
    void SetUp() override {
        Shadows::SetUp();
        parents = call_v0(func_80058FEC, {8});
        strips = call_v0(func_80058FEC, {8});
        const std::uint32_t model = call_v0(ovl1_func_800A5428, {2, 32, 32, 0});
        picture = call_v0(ovl1_func_800A3BC8, {model, 200, 120, 0}, {0, 0});
        parent = sprite_of(picture);
        write_float(parent + S::x, 30.5f);
        write_float(parent + S::y, -12.25f);
        write_float(parent + S::x_scale, 0.8f);
        write_float(parent + S::y_scale, 1.3f);
        call_v0(func_80058CC0, {parents, parent, 5});
        call_v0(func_800590CC, {parents, parent, 1});
    }
    std::uint32_t shadow() const { return picture + PictureDescriptor::shadow; }
    std::uint32_t bottom() const { return read_u32(shadow() + R::bottom); }
    std::uint32_t right() const { return read_u32(shadow() + R::right); }
    void attach(float size) { call_v0(ovl1_func_800A55E0, {strips, picture, std::bit_cast<std::uint32_t>(size), 0x114}); }
    void follow(float offset) { call_v0(ovl1_func_800A5624, {parents, strips, picture, std::bit_cast<std::uint32_t>(offset)}); }
    std::uint32_t shown(std::uint32_t strip) { return call_v0(func_8005907C, {strips, strip}); }

    std::uint32_t parents = 0, strips = 0, picture = 0, parent = 0;
};

TEST_F(Strips, AttachingMakesTwoOneTileStripsDrawingTheGradientGlobals) {
    attach(8.0f);
    EXPECT_EQ(read_u32(shadow() + R::parent), parent);
    EXPECT_EQ(read_float(shadow() + R::extent), 8.0f);
    EXPECT_EQ(read_u16(shadow() + R::width), 200u);
    EXPECT_EQ(read_u16(shadow() + R::height), 120u);
    for (const auto& [strip, gradient] : {std::pair{bottom(), PictureGlobals::bottom_gradient}, std::pair{right(), PictureGlobals::right_gradient}}) {
        ASSERT_NE(strip, 0u);
        EXPECT_EQ(read_u16(strip + S::tiles_across), 1u);
        EXPECT_EQ(read_u16(strip + S::tiles_down), 1u);
        EXPECT_EQ(read_u32(strip + S::texture_ids), gradient) << "the global itself, not a copy";
        EXPECT_EQ(read_u32(strip + S::draw_flags), R::strip_flags);
        EXPECT_EQ(read_u8(strip + S::alpha), 0u);
    }
    const std::uint32_t entries = read_u32(strips + SortedElementList::entries);
    ASSERT_EQ(read_u16(strips + SortedElementList::count), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read_u8(entries + SortedElementEntry::size * i + SortedElementEntry::priority), 0x14u) << "the low byte";
        EXPECT_EQ(read_u8(entries + SortedElementEntry::size * i + SortedElementEntry::on), 0u) << "hidden at first";
    }
}

TEST_F(Strips, TheStripsFollowTheParentInTheRoutinesFloatOrder) {
    attach(12.0f);
    write_u8(parent + S::alpha, 0x90);
    call_v0(func_800590CC, {parents, parent, 3});
    follow(-2.0f);
    const float w = 200.0f, h = 120.0f, size = 12.0f, off = -2.0f;
    const float sx = 0.8f, sy = 1.3f, x = 30.5f, y = -12.25f;
    EXPECT_EQ(read_float(bottom() + S::x_scale), k84 * (w + size) * sx);
    EXPECT_EQ(read_float(bottom() + S::y_scale), k8C * (k88 * size) * sy);
    EXPECT_EQ(read_float(right() + S::x_scale), k88 * size * sx);
    EXPECT_EQ(read_float(right() + S::y_scale), k84 * h * sy);
    EXPECT_EQ(read_float(bottom() + S::x), off + x);
    EXPECT_EQ(read_float(bottom() + S::y), off + y + sy * h);
    EXPECT_EQ(read_float(right() + S::x), off + x + sx * w);
    EXPECT_EQ(read_float(right() + S::y), off + y);
    EXPECT_EQ(read_u8(bottom() + S::alpha), 0x90u);
    EXPECT_EQ(read_u8(right() + S::alpha), 0x90u);
    EXPECT_EQ(shown(bottom()), 3u) << "the parent's shown byte as it is";
    EXPECT_EQ(shown(right()), 3u);
}

TEST_F(Strips, ATransparentOrUnlistedParentHidesBothStrips) {
    attach(8.0f);
    write_u8(parent + S::alpha, 255);
    follow(0.0f);
    ASSERT_EQ(shown(bottom()), 1u);
    write_u8(parent + S::alpha, 0);
    follow(0.0f);
    EXPECT_EQ(shown(bottom()), 0u) << "alpha 0 though the parent's entry is shown";
    EXPECT_EQ(shown(right()), 0u);
    write_u8(parent + S::alpha, 255);
    follow(0.0f);
    call_v0(func_80058DE4, {parents, parent});
    follow(0.0f);
    EXPECT_EQ(shown(bottom()), 0u) << "not in the parent's list";
    EXPECT_EQ(shown(right()), 0u);
}

TEST_F(Strips, APictureWithoutAShadowHasNothingToFollow) {
    const translated::testing::RdramSnapshot before(rdram);
    follow(-2.0f);
    EXPECT_EQ(before.changed_outside(rdram, {{default_stack_top - 0x100, 0x100}}), std::vector<std::uint32_t>{});
}

}  // namespace
