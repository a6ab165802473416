// The outcome screen's small routines: the light colours by grade, the
// panel's growth and its place in the back list, and the results texts'
// fade over planted fonts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "frontend/mission_outcome.h"
#include "frontend/tests/frontend_fixture.h"
#include "menu_support/menu_support.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/mission_outcome.h"
#include "records/model_mesh.h"
#include "records/pictures.h"

namespace {

using namespace frontend_test;
using C = OutcomeScreen;
using S = PictureSprite;
using translated::testing::CallRecorder;

// Differs from the 0.0 that grade 3 writes and from the planted constants, which run from 1.0 to
// 2.75, so a colour that still holds it was not written by the routine.
constexpr float sentinel = -77.0f;

// Each constant of the light table its own value.
float light_constant(std::uint32_t address) { return 1.0f + 0.125f * static_cast<float>((address - 0x80099B94u) / 4); }

class LightValues : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        plant();
    }
    // Fills the fifteen words from 0x80099B94 to 0x80099BCC with 1.0, 1.125 and so on up to 2.75,
    // then covers both lights of both sets with the sentinel. The grade test calls it again before
    // each case, since the case before has overwritten a set.
    void plant() {
        for (std::uint32_t a = 0x80099B94u; a <= 0x80099BCCu; a += 4) write_float(a, light_constant(a));
        for (std::uint32_t set : {FrontendLightSet::outcome, FrontendLightSet::other})
            for (std::uint32_t off = 0; off < 2 * SceneLight::size; off += 4) write_float(set + off, sentinel);
    }
    // Returns six floats, the three channels of the light at offset 0 and then those of the light
    // at FrontendLightSet::second, in the order the expected rows use.
    std::vector<float> colours(std::uint32_t set) const {
        std::vector<float> out;
        for (std::uint32_t light : {0u, FrontendLightSet::second})
            for (std::uint32_t i = 0; i < 3; ++i) out.push_back(read_float(set + light + SceneLight::colour + 4 * i));
        return out;
    }
};

TEST_F(LightValues, EachGradeSetsItsTableRow) {
    const auto k = light_constant;
    struct Case {
        std::uint32_t grade, set;
        std::vector<float> colours;
    };
    // Only grade 0 writes the outcome set. Some channels share a constant: grade 1 uses 0x80099BB0
    // twice, grade 2 has one constant per light, and grade 3 has zeros, a value no planted word
    // holds.
    const Case cases[] = {
        {0, FrontendLightSet::outcome, {k(0x80099B94), k(0x80099B98), k(0x80099B9C), k(0x80099BA0), k(0x80099BA4), k(0x80099BA8)}},
        {1, FrontendLightSet::other, {k(0x80099BAC), k(0x80099BB0), k(0x80099BB0), k(0x80099BB4), k(0x80099BB8), k(0x80099BBC)}},
        {2, FrontendLightSet::other, {k(0x80099BC0), k(0x80099BC0), k(0x80099BC0), k(0x80099BC4), k(0x80099BC4), k(0x80099BC4)}},
        {3, FrontendLightSet::other, {0.0f, 0.0f, 0.0f, k(0x80099BC8), k(0x80099BCC), 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        plant();
        run(ovl1_func_800B71B0, {0x80123450u, c.grade});
        EXPECT_EQ(colours(c.set), c.colours);
        const std::uint32_t other = c.set == FrontendLightSet::outcome ? FrontendLightSet::other : FrontendLightSet::outcome;
        EXPECT_EQ(colours(other), std::vector<float>(6, sentinel));
        EXPECT_EQ(read_float(c.set + SceneLight::world_direction), sentinel) << "only the colours";
    }
}

TEST_F(LightValues, OtherGradesChangeNothing) {
    // The grade is a byte: 0x104 is grade 4.
    for (std::uint32_t g : {4u, 255u, 0x104u}) {
        SCOPED_TRACE(g);
        run(ovl1_func_800B71B0, {0, g});
        EXPECT_EQ(colours(FrontendLightSet::outcome), std::vector<float>(6, sentinel));
        EXPECT_EQ(colours(FrontendLightSet::other), std::vector<float>(6, sentinel));
    }
}

class PanelScale : public FrontendTest {
protected:
    static constexpr std::uint32_t list = 0x80450000u, widget = 0x80451000u, sprite = 0x80451100u;
    // These factors, like the fade levels in the tests, are exact binary fractions, so the
    // products carry no rounding and the scales can be compared with EXPECT_EQ.
    static constexpr float shown = 0.25f, height = 2.0f, width = 3.0f, divisor = 4.0f, emblem_x = 1.5f, emblem_y = 0.5f;
    static constexpr float place = -10.5f, x0 = 100.25f, y0 = -40.75f, enabled = 0.5f;

    void SetUp() override {
        FrontendTest::SetUp();
        write_float(C::panel_shown, shown);
        write_float(C::panel_height, height);
        write_float(C::panel_width, width);
        write_float(C::panel_width_divisor, divisor);
        write_float(C::emblem_x_scale, emblem_x);
        write_float(C::emblem_y_scale, emblem_y);
        write_float(C::panel_place_scale, place);
        write_float(C::panel_x, x0);
        write_float(C::panel_y, y0);
        write_float(C::panel_enabled, enabled);
        write_u32(list + SortedElementList::entries, list + 0x100);
        write_u16(list + SortedElementList::count, 0);
        write_u16(list + SortedElementList::capacity, 8);
        write_u32(FrontendScene::second_list, list);
        for (std::uint32_t b = 0; b < PictureDescriptor::size; b += 4) write_u32(widget + b, 0);
        write_u32(widget + PictureDescriptor::sprite, sprite);
        for (std::uint32_t b = 0; b < S::size; b += 4) write_u32(sprite + b, 0);
        write_u32(C::panel_widget, widget);
        write_u32(C::panel, sprite);
        // The list header has to be ready before this call, which puts the panel sprite in the
        // empty list; enabled_byte then reads the flag of the first entry.
        run(func_80058CC0, {list, sprite, 15});
    }
    std::uint32_t enabled_byte() const { return read_u8(list + 0x100 + SortedElementEntry::on); }
    // The fade level travels in f12 and takes the place of the first argument, so a0 is only
    // filler and the emblem flag goes in a1.
    void grow(float e, bool emblem) {
        mips::set_fpr_s(&ctx, 12, e);
        set_args({0, emblem ? 1u : 0u});
        call(ovl1_func_800BC268);
    }
};

TEST_F(PanelScale, GrowsWithTheFadeAndShowsPastItsThreshold) {
    struct Case {
        float e;
        bool emblem;
        std::uint32_t on;
    };
    // The flag needs a level above 0.5: 0.375 grows the panel but leaves it off, and exactly 0.5
    // is still off.
    for (const Case c : {Case{0.375f, false, 0}, Case{0.75f, false, 1}, Case{0.75f, true, 1}, Case{0.5f, true, 0}}) {
        SCOPED_TRACE(c.e + (c.emblem ? 10 : 0));
        write_u8(list + 0x100 + SortedElementEntry::on, 0);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        grow(c.e, c.emblem);
        recorder.trace(false);
        const float h = height * c.e;
        // With level 0.75 and the emblem, h is 1.5, sx is 1.5 * 3 / 4 * 1.5 = 1.6875 and sy is 1.5
        // * 0.5 = 0.75.
        const float sx = h * width / divisor * (c.emblem ? emblem_x : 1.0f);
        const float sy = h * (c.emblem ? emblem_y : 1.0f);
        EXPECT_EQ(read_float(sprite + S::x_scale), sx);
        EXPECT_EQ(read_float(sprite + S::y_scale), sy);
        const auto placed = recorder.named({"ovl1_func_800A4E04"});
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].a[0], widget);
        // The place is cut toward zero, not rounded down: for 0.75 with the emblem, x is 100.25 -
        // 17.71875 = 82.53125, passed as 82, and y is -40.75 - 7.875 = -48.625, passed as -48.
        EXPECT_EQ(static_cast<std::int32_t>(placed[0].a[1]), static_cast<std::int32_t>(x0 + sx * place));
        EXPECT_EQ(static_cast<std::int32_t>(placed[0].a[2]), static_cast<std::int32_t>(y0 + sy * place));
        EXPECT_EQ(enabled_byte(), c.on);
    }
}

TEST_F(PanelScale, AtOrBelowItsThresholdThePanelIsHidden) {
    // The flag starts on and the scale at 9, so hiding shows as a change and the skipped growth as
    // an unchanged scale.
    write_u8(list + 0x100 + SortedElementEntry::on, 1);
    write_float(sprite + S::x_scale, 9.0f);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    // The level is exactly panel_shown, 0.25, which still counts as hidden.
    grow(shown, false);
    recorder.trace(false);
    EXPECT_EQ(enabled_byte(), 0u);
    EXPECT_EQ(read_float(sprite + S::x_scale), 9.0f);
    EXPECT_TRUE(recorder.named({"ovl1_func_800A4E04"}).empty());
}

class TextFade : public menu_text_test::MenuTextTest {
protected:
    void fade(float level, float alpha) {
        write_float(C::text_alpha, alpha);
        mips::set_fpr_s(&ctx, 12, level);
        // No expected alpha is built from this number, so a routine that took its level from f14
        // would fail.
        mips::set_fpr_s(&ctx, 14, 123.0f);
        call_game(ovl1_func_800BBFC8);
    }
};

TEST_F(TextFade, EveryResultsTextTakesTheLevelsAlpha) {
    // The product is cut, not rounded: 0.5 * 255 is 127.5 and gives 127.
    struct Case {
        float level, alpha;
        std::uint32_t a;
    };
    // The unsigned conversion: 3e9 takes the path above 2^31.
    for (const Case c : {Case{0.5f, 255.0f, 127}, Case{1.0f, 255.0f, 255}, Case{0.0f, 255.0f, 0},
                         Case{3.0f, 1.0e9f, 3000000000u}}) {
        SCOPED_TRACE(c.level);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        fade(c.level, c.alpha);
        recorder.trace(false);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> got, want;
        for (const auto& r : recorder.named({"func_800779E4"})) {
            got.push_back({r.a[0], r.a[1]});
            EXPECT_EQ(r.a[2], c.a);
        }
        // The vectors are compared whole, so order counts: four elements of group 5, then elements
        // 2 to 15 of group 8, eighteen calls in all and none for elements 0 and 1 of group 8.
        for (std::uint32_t i = 0; i < 4; ++i) want.push_back({5, i});
        for (std::uint32_t i = 2; i <= 15; ++i) want.push_back({8, i});
        EXPECT_EQ(got, want);
    }
}

}  // namespace

namespace {

// Codes and numbers from a caller that the tables do not hold stop before
// anything is read or drawn, naming the routine and the value.
TEST_F(LightValues, CodesPastTheTablesStopNamingTheRoutine) {
    struct Case {
        GeneratedFunction* fn;
        std::vector<std::uint32_t> args;
        const char* message;
    };
    // Mission number 148 is the 0x94 of its message. The record address 0x807FFFF8 lies eight
    // bytes below the end of 8 MB of memory, so the record's fields would run past it; there only
    // the routine's name is matched.
    const Case cases[] = {
        {ovl1_func_800B6588, {0, mission_statistics_record, 3, 4}, "ovl1_func_800B6588.*outcome code.*0x00000004"},
        {ovl1_func_800B6588, {0, mission_statistics_record, 3, 0xFF}, "ovl1_func_800B6588.*outcome code.*0x000000FF"},
        {ovl1_func_800B7420, {5}, "ovl1_func_800B7420.*outcome code.*0x00000005"},
        {ovl1_func_800B75EC, {mission_statistics_record, 3, 4}, "ovl1_func_800B75EC.*outcome code.*0x00000004"},
        {ovl1_func_800B75EC, {mission_statistics_record, 148, 0}, "ovl1_func_800B75EC.*mission number.*0x00000094"},
        {ovl1_func_800B75EC, {0x807FFFF8u, 3, 0}, "ovl1_func_800B75EC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // EXPECT_DEATH runs the block in a child process, so registers and memory changed there do
        // not reach the next case.
        EXPECT_DEATH(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({});
                for (std::size_t i = 0; i < c.args.size(); ++i) ctx.r[mips::a0 + static_cast<int>(i)] = mips::sx32(c.args[i]);
                call(c.fn);
            },
            c.message);
    }
}

}  // namespace
