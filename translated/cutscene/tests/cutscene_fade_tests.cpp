// The cutscene's frame timing over the real frame cycle, and its fade to
// black over the real draw lists and heap: the step rounded to whole
// display periods, the plate's size, place and alpha, the seven opaque
// frames, the brightness the voice level follows, and the graphics side's
// requests that a single framebuffer leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "menu_support/menu_support.h"
#include "records/boot_config.h"
#include "records/cutscene.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

namespace {

using namespace cutscene_test;
using display_list_test::frame_period;
using display_list_test::period_divisor;
using display_list_test::ticks_per_second;
using F = CutsceneFade;

constexpr float fraction = 0.25f, shortest = 1.0f / 90.0f;

class CutsceneFrameStep : public frontend_test::FrontendFrameTest {
protected:
    void SetUp() override {
        FrontendFrameTest::SetUp();
        write_float(F::fraction, fraction);
        write_float(F::shortest_step, shortest);
    }
};

TEST_F(CutsceneFrameStep, WholePeriodsStayAndTheRestRoundsToThePeriodCountingEachFrame) {
    // The same period in two units: period in seconds, as the routine's record holds it, and one
    // in the ticks that are written as the measured interval.
    const float period = frame_period / period_divisor;
    const std::uint32_t one = ticks_per_second / 120;
    struct Case {
        std::uint32_t ticks;
        float periods;  // the step, in periods; 0 the shortest step
    };
    // Whole periods as measured; 1.1 rounds down, 1.4 and 2.6 up (the
    // fraction is a quarter); no time at all gives the shortest step.
    const Case cases[] = {{one, 1}, {2 * one, 2}, {30 * one, 30}, {one * 11 / 10, 1}, {one * 14 / 10, 2}, {one * 26 / 10, 3}, {0, 0}};
    // Starting from 7 instead of 0 shows that the routine adds one to the counter and does not set
    // it: after the third call it must read 10.
    write_u32(game_frame_counter, 7);
    run([&] {
        std::uint32_t calls = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.ticks);
            write_u32(RenderState::at(RenderState::retrace_interval), c.ticks);
            // The routine's stack frame is 0x48 bytes below the caller's stack pointer and its
            // statistics record sits 0x18 into it. The address is taken before the call; the
            // values can still be read afterwards because returning does not clear the stack.
            const std::uint32_t record = static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x48 + 0x18;
            call(ovl2_func_800A0348);
            ++calls;
            const float step = mips::fpr_s(&ctx, 0);
            // This is the time as the routine measured it in floats, before rounding. It decides
            // below whether the case counts as whole, so a case such as 30 periods whose float has
            // a small remainder goes to the tolerant comparison, which still expects 30.
            const float t = read_float(record + FrameStatistics::submission_seconds);
            // This checks the hard-coded stack offsets: if the frame's layout changed, the time
            // read above would be meaningless, so the test stops here.
            ASSERT_EQ(read_float(record + FrameStatistics::frame_period), period) << "the statistics lie in the routine's frame";
            if (c.periods == 0) {
                EXPECT_EQ(step, shortest);
            } else if (std::fmod(t, period) == 0.0f) {
                EXPECT_EQ(step, t) << "a whole number of periods is kept as it is";
            } else {
                EXPECT_NEAR(step, c.periods * period, 1e-6f);
            }
            // The zero-tick case counts as a frame too.
            EXPECT_EQ(read_u32(game_frame_counter), 7 + calls);
        }
    });
}

// The plate the picture routine would make: a handle and a sprite record
// in an area of the test's own.
class CutsceneFade : public CutsceneTest {
protected:
    static constexpr std::uint32_t plate = 0x80536000u, plate_sprite = 0x80536100u;
    // The view state handed to the begin and end calls; SetUp fills in its two aspect fields.
    static constexpr std::uint32_t state = 0x80536200u;
    // A rate of 2 times the scale of 30 gives 60 alpha units for a step of 1. The opaque mark lies
    // between 254 and 255, so among whole alpha values 255 alone passes it. Brightness is 1 -
    // alpha / 255.
    static constexpr float rate = 2.0f, speed_scale = 30.0f, opaque = 254.5f, brightness = 1.0f, alpha_scale = 255.0f;

    void SetUp() override {
        translated::testing::StandInSpec picture;
        picture.name = "plate";
        picture.vram = CutsceneLater::plain_picture;
        picture.section = translated::section_overlay2;
        picture.act = [this](std::uint8_t*, translated::testing::StandInRegisters& regs) {
            (void)regs.a(0);
            (void)regs.a(1);
            for (std::uint32_t k = 0; k < SpriteObject::size; ++k) write_u8(plate_sprite + k, 0x00);
            // The fade has to keep this bit and add its own flags; the test expects both together.
            write_u32(plate_sprite + SpriteObject::flags, 0x10);
            // The colour starts non-zero so that the 0 read after the begin call proves the fade
            // wrote it.
            write_u32(plate_sprite + SpriteObject::colour, 0x11223344u);
            write_u32(plate + CutscenePicture::sprite, plate_sprite);
            regs.set_v0(plate);
        };
        stand_ins.add_in_place_of_landed(std::move(picture), "the fade's tests plant the plate's sprite to see what the fade "
                                                             "writes over it");
        CutsceneTest::SetUp();
        translated::testing::plant(
            rdram, {translated::testing::float_datum(F::speed_scale, speed_scale, "the fade's speed per rate"),
                    translated::testing::float_datum(F::x_scale, 0.0625f, "the plate's x scale per pixel"),
                    translated::testing::float_datum(F::y_scale, 0.125f, "the plate's y scale per line"),
                    translated::testing::float_datum(F::offset, 0.5f, "the plate's offset per pixel"),
                    translated::testing::float_datum(F::depth, 3.0f, "the plate's depth"),
                    translated::testing::float_datum(F::opaque, opaque, "the alpha past which the plate is opaque"),
                    translated::testing::float_datum(F::brightness, brightness, "the unfaded brightness"),
                    translated::testing::float_datum(F::alpha_scale, alpha_scale, "the alpha per brightness")});
        // The fade uses the two aspect fields as the frame's width and height: the scales are
        // multiplied by them and the offsets are minus half of them.
        write_u32(state + view_record::aspect_numerator, 320);
        write_u32(state + view_record::aspect_denominator, 340);
    }

    // Alpha is the last byte of the four-byte colour word.
    std::uint32_t alpha() const { return read_u8(plate_sprite + SpriteObject::colour + 3); }
    // The step length is the third argument and travels as raw float bits in an integer register.
    // The first two arguments are junk values, as the expected results do not depend on them. The
    // low byte of the result is kept.
    std::uint32_t step(float dt) {
        return call_v0(ovl2_func_800A0538, {0xDEAD0000u, 0xDEAD0004u, std::bit_cast<std::uint32_t>(dt)}) & 0xFF;
    }
    // The result comes back in floating-point register 0, so it has to be read right after the
    // call.
    float fade_brightness() {
        call(ovl2_func_800A0650);
        return mips::fpr_s(&ctx, 0);
    }
    // Bit 0x40 is set in both cases, so the outcome has to depend on the single-framebuffer bit
    // and not on whether the whole word is zero.
    void set_single_framebuffer(bool on) {
        write_u32(BootConfig::address + BootConfig::flags, on ? BootConfig::flag_single_framebuffer | 0x40 : 0x40);
    }
};

TEST_F(CutsceneFade, WithoutAPlateTheBrightnessIsFullAndTheStepNeverEnds) {
    run_with_files([&] {
        write_u32(F::picture, 0);
        EXPECT_EQ(fade_brightness(), brightness);
        EXPECT_EQ(step(1.0f), 0u);
        EXPECT_EQ(call_v0(ovl2_func_800A0528, {}), 0u);
        EXPECT_EQ(read_u32(F::picture), 0u);
    });
    // Neither the step nor the two queries may make a plate on their own.
    EXPECT_TRUE(stand_ins.log().empty());
}

TEST_F(CutsceneFade, ThePlateCoversTheFrameAndEndsOnTheSeventhOpaqueFrame) {
    std::uint32_t list = 0;
    std::vector<std::uint32_t> results;
    std::vector<std::uint32_t> alphas;
    run_with_files([&] {
        set_single_framebuffer(false);
        list = call_v0(func_80058FEC, {4});
        // Zeroed first, so that the value read after the begin call must come from it.
        write_u32(vi_option_clear, 0);
        call_v0(ovl2_func_800A03F0, {list, state, std::bit_cast<std::uint32_t>(rate)});
        EXPECT_EQ(call_v0(ovl2_func_800A0528, {}), 1u);
        EXPECT_EQ(read_u32(vi_option_clear), F::vi_request);
        // The plate: black, clear, over the whole frame.
        EXPECT_EQ(read_u32(F::picture), plate);
        EXPECT_EQ(read_u32(plate_sprite + SpriteObject::colour), 0u);
        // With a 320 by 340 frame the scales come to 20 and 42.5, and the plate's origin to -0.5 *
        // 320 = -160 and -0.5 * 340 = -170.
        EXPECT_EQ(read_float(plate_sprite + SpriteObject::scale_x), 0.0625f * 320);
        EXPECT_EQ(read_float(plate_sprite + SpriteObject::scale_y), 340 * 0.125f);
        EXPECT_EQ(read_float(plate_sprite + SpriteObject::x), -160.0f);
        EXPECT_EQ(read_float(plate_sprite + SpriteObject::y), -170.0f);
        EXPECT_EQ(read_u32(plate_sprite + SpriteObject::flags), 0x10u | F::sprite_flags);
        EXPECT_EQ(read_float(plate_sprite + SpriteObject::depth), 3.0f);
        EXPECT_EQ(read_float(F::speed), rate * speed_scale);
        // A second begin while it runs changes nothing of the fade.
        call_v0(ovl2_func_800A03F0, {list, state, std::bit_cast<std::uint32_t>(9.0f)});
        EXPECT_EQ(read_float(F::speed), rate * speed_scale);
        // 60 alpha units a step: 60, 120, 180, 240, then past the opaque mark.
        for (int i = 0; i < 12; ++i) {
            results.push_back(step(1.0f));
            alphas.push_back(alpha());
            // After the second step alpha is 120, so the brightness is 1 - 120 / 255, about 0.53.
            if (i == 1) EXPECT_EQ(fade_brightness(), brightness - 120.0f / alpha_scale);
        }
        EXPECT_EQ(fade_brightness(), brightness - 1.0f);
        write_u32(vi_option_set, 0);
        // The step reports the end but leaves the plate in place; this call clears F::picture and
        // makes the request to the graphics side.
        call_v0(ovl2_func_800A05F4, {list, state});
        EXPECT_EQ(read_u32(F::picture), 0u);
        EXPECT_EQ(read_u32(vi_option_set), F::vi_request);
        EXPECT_EQ(call_v0(ovl2_func_800A0528, {}), 0u);
    });
    // The fifth step would reach 240 + 60 = 300. It has to stop at 255, since 300 stored in a byte
    // would wrap to 44 and the screen would brighten again.
    EXPECT_EQ(alphas, (std::vector<std::uint32_t>{60, 120, 180, 240, 255, 255, 255, 255, 255, 255, 255, 255}));
    // Opaque from the fifth step: six frames of 0, the seventh 1.
    EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
    // Two begin calls but one picture made: the second begin found the fade running and did not
    // ask for another plate.
    ASSERT_EQ(stand_ins.log().size(), 1u);
    EXPECT_EQ(stand_ins.log()[0].a[0], F::plate_width);
    EXPECT_EQ(stand_ins.log()[0].a[1], F::plate_height);
}

TEST_F(CutsceneFade, ASingleFramebufferLeavesTheGraphicsRequestsAlone) {
    run_with_files([&] {
        set_single_framebuffer(true);
        const std::uint32_t list = call_v0(func_80058FEC, {4});
        // Two different marker values, so a write to either word, or a swap of the two, would
        // show.
        write_u32(vi_option_set, 0x55);
        write_u32(vi_option_clear, 0x66);
        call_v0(ovl2_func_800A03F0, {list, state, std::bit_cast<std::uint32_t>(rate)});
        call_v0(ovl2_func_800A05F4, {list, state});
        EXPECT_EQ(read_u32(vi_option_set), 0x55u);
        EXPECT_EQ(read_u32(vi_option_clear), 0x66u);
    });
}

}  // namespace
