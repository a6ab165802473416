// The opening's driver frame by frame: its pictures placed and switched on
// in their draw list at their frames, the grey level only in its window,
// the camera values of theirs, the speed table's edges and the video option
// words switched in the titles' window unless the high-resolution option
// holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/cutscene_values.h"
#include "aesk_testing/translated/engine_values.h"
#include "collision/collision.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "menu_support/menu_support.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/pictures.h"
#include "records/sky.h"
#include "records/terrain.h"

namespace {

using namespace translated::records;
using cutscene_test::CutsceneRdramTest;
using O = CutsceneOpeningData;
using A = CutsceneAddresses;
using S = PictureSprite;

// Each test starts with three pictures handed to the draw list and the driver's constants planted.
// No test calls SetUp again, so state left by one frame() call is what the next one starts from
// unless the test rewrites it.
class CutsceneOpening : public CutsceneRdramTest {
protected:
    // Three blocks of 0x100 bytes, each with its descriptor at the start and its sprite at +0x40.
    // They lie above heap_end, so nothing taken from the heap can overlap them.
    static constexpr std::uint32_t pictures = 0x80540000u;
    static constexpr std::uint32_t heap_start = 0x80480000u, heap_end = 0x80500000u;
    static constexpr std::uint32_t width = 320, frame_height = 240;
    const translated::testing::CutsceneOpeningValues v{};

    void SetUp() override {
        CutsceneRdramTest::SetUp();
        heap_test::use_game_side_queues();
        // The heap range goes to func_80002550 before func_80058FEC is run; the address that one
        // returns becomes the picture list used by the loop below and by shown().
        set_args({0, 0, heap_start, heap_end});
        call(func_80002550);
        translated::testing::plant(rdram, translated::testing::cutscene_opening_values(v));
        translated::testing::plant(rdram, translated::testing::engine_constant_values());
        write_u16(A::picture_width, width);
        write_u16(A::frame_height, frame_height);
        write_u32(A::picture_list, run(func_80058FEC, {A::draw_list_room}));
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t handle = pictures + 0x100 * i;
            // The block is cleared before its fields are written; clearing it later would wipe the
            // sprite pointer and the planted flag.
            for (std::uint32_t k = 0; k < 0x100; ++k) write_u8(handle + k, 0);
            write_u32(handle + PictureDescriptor::sprite, sprite(i));
            write_u32(sprite(i) + S::draw_flags, 0x100);  // a bit of the sprite's own
            // The handle table is indexed like sprite(), so sprite(O::picture_a) is the sprite
            // behind the driver's own entry for that picture.
            write_u32(A::opening_pictures + 4 * i, handle);
            run(func_80058CC0, {read_u32(A::picture_list), sprite(i), 20});
        }
    }
    // For example, which = 2 gives 0x80540000 + 0x200 + 0x40 = 0x80540240.
    static std::uint32_t sprite(std::uint32_t which) { return pictures + 0x100 * which + 0x40; }
    bool shown(std::uint32_t which) { return run(func_8005907C, {read_u32(A::picture_list), sprite(which)}) != 0; }
    // Runs the driver once for frame n and returns the speed it leaves in floating-point register
    // 0.
    float frame(std::uint32_t n) {
        set_args({n});
        call(ovl2_func_8009E204);
        return f0();
    }
    float f0() const { return mips::fpr_s(const_cast<RegisterContext*>(&ctx), 0); }
    // The float argument goes in register 12, where the MIPS calling convention puts the first
    // one. The call overwrites register 0, so a speed from frame() must be taken before this.
    float eased(float t) {
        mips::set_fpr_s(&ctx, 12, t);
        call(func_8005AD34);
        return f0();
    }
};

TEST_F(CutsceneOpening, PicturesArePlacedAndShownAtTheirFrames) {
    struct Case {
        std::uint32_t n;
        bool a, b, c;
    };
    // The cases sit on both sides of each change: C goes between 94 and 95, A and B come between
    // 995 and 996, and 2000 shows that they stay.
    const Case cases[] = {{0, false, false, true},  {94, false, false, true},  {95, false, false, false},
                          {995, false, false, false}, {996, true, true, false}, {2000, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        frame(c.n);
        EXPECT_EQ(shown(O::picture_a), c.a);
        EXPECT_EQ(shown(O::picture_b), c.b);
        EXPECT_EQ(shown(O::picture_c), c.c);
        EXPECT_EQ(read_u8(A::first_frames), 0u);
    }
    const float w = width, h = frame_height;
    const std::uint32_t a = sprite(O::picture_a), b = sprite(O::picture_b), c = sprite(O::picture_c);
    // The comparisons are exact, so each product is formed before the division by k, in the
    // driver's order; w * (scale / k) could round differently.
    EXPECT_EQ(read_float(a + S::x_scale), w * v.a_x_scale / v.k);
    EXPECT_EQ(read_float(a + S::y_scale), h * v.a_y_scale / v.k);
    EXPECT_EQ(read_float(a + S::y), h * v.a_y_scale / v.k * v.a_y + v.a_y_offset);
    EXPECT_EQ(read_float(b + S::x_scale), v.b_x_scale * w / v.k);
    EXPECT_EQ(read_float(b + S::y_scale), h * v.b_y_scale / v.k);
    // C has been hidden since frame 95, yet its scales and flags are still there to be read after
    // frame 2000.
    EXPECT_EQ(read_float(c + S::x_scale), v.c_x_scale * w / v.k);
    EXPECT_EQ(read_float(c + S::y_scale), h * v.c_y_scale / v.k);
    // The 0x100 planted in SetUp must survive, which shows that the driver adds its flags to the
    // word instead of replacing it.
    EXPECT_EQ(read_u32(a + S::draw_flags), 0x100u | O::shown_sprite_flags);
    EXPECT_EQ(read_u32(b + S::draw_flags), 0x100u | O::shown_sprite_flags);
    EXPECT_EQ(read_u32(c + S::draw_flags), 0x100u | O::c_sprite_flags);
}

TEST_F(CutsceneOpening, TheGreyLevelChangesOnlyInItsWindowAndKeepsItsLastValue) {
    // 0x5A is the value expected up to frame 744, before the window opens, and in the fourth byte
    // throughout.
    for (std::uint32_t i = 0; i < 4; ++i) write_u8(level_colour + i, 0x5A);
    std::uint32_t last = 0x5A;
    for (std::uint32_t n = 700; n <= 820; ++n) {
        SCOPED_TRACE(n);
        frame(n);
        if (n >= 745 && n <= 775) {
            // t falls by 1 / grey_span with each frame; the eased and scaled result is cut to a
            // whole number and its low byte kept. After frame 775 last is no longer updated, so
            // the loop expects that value up to frame 820.
            const float t = v.grey_base - (static_cast<float>(n) - v.grey_start) / v.grey_span;
            last = static_cast<std::uint32_t>(eased(t) * v.grey_scale) & 0xFF;
        }
        for (std::uint32_t i = 0; i < 3; ++i) ASSERT_EQ(read_u8(level_colour + i), last);
        ASSERT_EQ(read_u8(level_colour + 3), 0x5Au) << "the colour's fourth byte is not the driver's";
    }
    EXPECT_EQ(last, 0u) << "the window ends black";
}

TEST_F(CutsceneOpening, SpeedTableAndCameraWindow) {
    struct Case {
        std::uint32_t n;
        float speed;
        bool camera;
    };
    const float ramp = v.ramp_base;
    // Both ends of each span are listed: slow from 80 to 109, the ramp from 110 to 120, middle
    // from 121 to 769, slow again from 770. The camera values are written only from 301 to 319.
    const Case cases[] = {
        {79, v.speed_first, false},  {80, v.speed_slow, false},   {109, v.speed_slow, false},
        {110, ramp + (110.0f - v.ramp_start) / v.ramp_span, false}, {120, ramp + (120.0f - v.ramp_start) / v.ramp_span, false},
        {121, v.speed_middle, false}, {300, v.speed_middle, false}, {301, v.speed_middle, true},
        {319, v.speed_middle, true},  {320, v.speed_middle, false}, {769, v.speed_middle, false},
        {770, v.speed_slow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Planted again for each case; otherwise the values written at 319 would still be there at
        // 320 and look like a fresh write.
        write_float(TerrainView::distance_upper, -7.0f);
        write_float(TerrainView::distance_lower, -7.0f);
        EXPECT_EQ(frame(c.n), c.speed);
        const float camera = c.camera ? v.camera_value : -7.0f;
        EXPECT_EQ(read_float(TerrainView::distance_upper), camera);
        EXPECT_EQ(read_float(TerrainView::distance_lower), camera);
    }
}

TEST_F(CutsceneOpening, VideoOptionWordsSwitchInTheTitlesWindowUnlessHighResolutionHoldsThem) {
    const std::uint32_t flags = GameProgress::address + GameProgress::flags;
    for (bool hires : {false, true}) {
        // 0x40 is set in both passes, so a flags word that is merely non-zero does not hold the
        // options; only the high-resolution bit does.
        write_u32(flags, hires ? progress_hires | 0x40 : 0x40);
        for (std::uint32_t n : {0u, 779u, 780u, 900u, 995u, 996u}) {
            SCOPED_TRACE(std::to_string(n) + (hires ? " high resolution" : ""));
            // Both words are restored before each frame, so every result comes from that frame
            // alone.
            write_u32(video_option_flags_a, 0x0F00);
            write_u32(video_option_flags_b, 0xF000);
            frame(n);
            const bool switched = n >= 780 && n <= 995;
            if (hires) {
                EXPECT_EQ(read_u32(video_option_flags_a), 0x0F00u);
                EXPECT_EQ(read_u32(video_option_flags_b), 0xF000u);
            } else {
                // The 0x11 bits go to one word or the other: to A from 780 to 995, to B on the
                // other frames, frame 0 included.
                EXPECT_EQ(read_u32(video_option_flags_a), switched ? 0x0F11u : 0x0F00u);
                EXPECT_EQ(read_u32(video_option_flags_b), switched ? 0xF000u : 0xF011u);
            }
        }
    }
}

}  // namespace
