// Cross-fading pairs on the planted fonts with the real layout, alpha
// switch and draw list: a new pair, the step's level and alphas against
// host float arithmetic in the routine's order, string changes during a
// fade, and the game's own constants where the level is the alpha.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "heap/heap.h"
#include "menu_text/tests/menu_text_fixture.h"

using namespace menu_text_test;

namespace {

using F = MenuTextFader;

// Gives the bit pattern of a float, since run() passes every argument as a 32-bit word.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Helpers around one fader on font 0, whose pair is elements 4 and 5. Level 0 shows element i in
// full, and a rising level moves the brightness over to element i + 1.
class Faders : public MenuTextTest {
protected:
    static constexpr std::uint32_t strings = 0x80670000u;
    static constexpr std::uint32_t font = 0, i = 4;

    // Texts lie 0x40 bytes apart, so one longer than 63 characters would run into the next slot.
    std::uint32_t string(std::uint32_t n, const std::string& text) {
        write_cstring(strings + 0x40 * n, text);
        return strings + 0x40 * n;
    }
    // The font, speed, element and x words carry junk above their low byte or halfword, and the
    // first test expects the fader to hold them without it. The default x, 0xFFF9, is -7 as a
    // signed halfword.
    std::uint32_t make(std::uint32_t text, std::uint32_t speed, std::uint32_t x = 0xFFF9, std::uint32_t y = 30) {
        set_stack_arg(0, 0xABCD0000u | x);
        set_stack_arg(1, y);
        return run(func_80078334, {0x70000u | font, text, 0x300u | speed, 0x10000u | i});
    }
    void step(std::uint32_t fader, float brightness, float t) { run(func_80078874, {fader, bits(brightness), bits(t)}); }
    std::uint32_t change(std::uint32_t fader, std::uint32_t text) { return run(func_800785C4, {fader, text}); }
    void release(std::uint32_t block) { run(func_8000227C, {block}); }

    // The characters an element shows, read back from its glyph handles of
    // either variant.
    std::string shown(std::uint32_t k) const {
        std::string out;
        const std::uint32_t r = font_at(font);
        const std::uint32_t codes = read_u32(r + MenuFontRecord::codes);
        // A handle of either variant maps back to its character. The font holds 'A' as glyphs 0
        // and 5, which both read as 'A'; a handle that is not one of the font's glyphs leaves '?'.
        for (std::uint32_t h : element_handles(font, k)) {
            char c = '?';
            for (std::uint32_t g = 0; g < glyphs(font); ++g) {
                if (h == handle_a(font, g) || h == handle_s(font, g)) {
                    c = static_cast<char>(read_u8(codes + g));
                    break;
                }
            }
            out += c;
        }
        return out;
    }
    std::uint32_t alpha(std::uint32_t k) const { return read_u8(element_at(font, k) + MenuTextElement::alpha); }
    float level(std::uint32_t fader) const { return read_float(fader + F::level); }
    // The byte is signed: 0xFF reads as -1, a falling fade; 1 is rising and 0 is at rest.
    std::int32_t direction(std::uint32_t fader) const { return static_cast<std::int8_t>(read_u8(fader + F::direction)); }
    // Call this before make(): the first test expects the new fader to hold the font's draw list,
    // and visible() finds only elements that were entered.
    std::vector<Entry> pair_in_list() {
        give_draw_list(font);
        enter(element_at(font, i), 3);
        enter(element_at(font, i + 1), 3);
        return list_entries();
    }
    std::uint32_t visible(std::uint32_t k) const {
        for (const Entry& e : list_entries()) {
            if (e.value == element_at(font, k)) return e.visible;
        }
        // An element missing from the list gives 99, which fails a check for 0 as well as one for
        // 1.
        return 99;
    }
};

TEST_F(Faders, ANewPairShowsElementIAtFullAlphaAndHidesTheNext) {
    pair_in_list();
    const std::uint32_t text = string(0, "ABC");
    const std::uint32_t fader = make(text, 9);
    ASSERT_NE(fader, 0u);
    EXPECT_EQ(read_u8(fader + F::newest), 0u);
    EXPECT_EQ(direction(fader), 0);
    EXPECT_EQ(level(fader), 0.0f);
    EXPECT_EQ(read_u8(fader + F::font), font);
    EXPECT_EQ(read_u8(fader + F::element), i);
    EXPECT_EQ(read_u16(fader + F::x), 0xFFF9u);
    EXPECT_EQ(read_u16(fader + F::y), 30u);
    EXPECT_EQ(read_u8(fader + F::speed), 9u);
    EXPECT_EQ(read_u32(fader + F::string), text);
    EXPECT_EQ(read_u32(fader + F::draw_list), list_at);
    const std::uint32_t r = font_at(font);
    // Bits 4 and 5, one for each element of the pair.
    EXPECT_EQ(read_u32(r + MenuFontRecord::in_use), 3u << i);
    for (std::uint32_t k : {i, i + 1}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shown(k), "ABC");
        // The origin holds x in the high halfword and y in the low one: -7 is 0xFFF9 and 30 is
        // 0x001E.
        EXPECT_EQ(read_u32(r + MenuFontRecord::origins + 4 * k), 0xFFF9001Eu);
        EXPECT_EQ(read_float(element_at(font, k) + MenuTextElement::x), -7.0f);
        // Handles take two bytes and each element has room for 16, so elements 4 and 5 start 128
        // and 160 bytes into the font's area.
        EXPECT_EQ(read_u32(element_at(font, k) + MenuTextElement::handles), read_u32(r + MenuFontRecord::handles) + 2 * k * capacity);
    }
    EXPECT_EQ(alpha(i), 255u) << "trunc(k3 x 1)";
    EXPECT_EQ(alpha(i + 1), 0u);
    EXPECT_EQ(visible(i), 1u);
    EXPECT_EQ(visible(i + 1), 0u);
    EXPECT_EQ(read_u8(r + MenuFontRecord::variants + i), 1u) << "opaque: the solid glyphs";
    EXPECT_EQ(read_u8(r + MenuFontRecord::variants + i + 1), 0u);
    release(fader);
}

struct StepCase {
    const char* name;
    std::int32_t direction;
    float level;
    std::uint32_t speed;
    float t, brightness;
    std::int32_t direction_after;
    bool clamped;  // the level leaves [0, k1] and is held in [0, k2]
};
// Makes a failing case print its name instead of its raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FadeSteps : public Faders, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FadeSteps, MoveTheLevelAndGiveBothAlphasAsHostFloatsDo) {
    const StepCase& c = GetParam();
    pair_in_list();
    const std::uint32_t fader = make(string(0, "DE"), c.speed);
    // Direction and level are written straight into the fader, so a case can start anywhere in a
    // fade without a string change.
    write_u8(fader + F::direction, static_cast<std::uint8_t>(c.direction));
    write_float(fader + F::level, c.level);
    step(fader, c.brightness, c.t);
    float want = c.level;
    // The grouping matters because levels are compared exactly: direction times speed as an
    // integer, then t, then the rate, then the sum. Rising from 10 at speed 7 for 0.3 adds about
    // 4.2.
    if (c.direction != 0) want = c.level + Fade::rate * (static_cast<float>(c.direction * static_cast<std::int32_t>(c.speed)) * c.t);
    // Passing the stop at 252 drops the level to the clamp at 250: 240 + 18 = 258 becomes 250. A
    // level of 249 + 2 = 251 lies between the two and stays.
    if (c.clamped) want = want < 0.0f ? 0.0f : want > Fade::clamp ? Fade::clamp : want;
    EXPECT_EQ(level(fader), want);
    EXPECT_EQ(direction(fader), c.direction_after);
    // Alphas are truncated, not rounded. At level 100.3 and brightness 0.5 the pair gets 77 (from
    // 77.35) and 50 (from 50.15).
    const std::uint32_t a = static_cast<std::uint32_t>((Fade::full - want) * c.brightness) & 0xFF;
    const std::uint32_t b = static_cast<std::uint32_t>(c.brightness * want) & 0xFF;
    EXPECT_EQ(alpha(i), a);
    EXPECT_EQ(alpha(i + 1), b);
    // Visibility follows the alpha byte, so an element whose alpha truncates to 0 is switched off
    // in the draw list.
    EXPECT_EQ(visible(i), a != 0 ? 1u : 0u);
    EXPECT_EQ(visible(i + 1), b != 0 ? 1u : 0u);
    release(fader);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FadeSteps,
    ::testing::Values(StepCase{"StillFollowsOnlyTheBrightness", 0, 100.3f, 9, 1.0f, 0.5f, 0, false},
                      StepCase{"RisingWithinTheRange", 1, 10.0f, 7, 0.3f, 1.0f, 1, false},
                      StepCase{"FallingWithinTheRange", -1, 200.0f, 5, 0.7f, 0.9f, -1, false},
                      StepCase{"RisingPastTheStopIsHeldAtTheClamp", 1, 240.0f, 9, 1.0f, 1.0f, 0, true},
                      StepCase{"BetweenClampAndStopIsKept", 1, 249.0f, 1, 1.0f, 1.0f, 1, false},
                      StepCase{"FallingBelowZeroIsHeldAtZero", -1, 5.0f, 4, 1.0f, 1.0f, 0, true},
                      StepCase{"SpeedZeroKeepsLevelAndDirection", 1, 77.7f, 0, 5.0f, 1.0f, 1, false},
                      StepCase{"BrightnessZeroHidesBoth", 1, 120.0f, 3, 1.0f, 0.0f, 1, false},
                      StepCase{"AZeroStepKeepsTheFade", -1, 120.0f, 3, 0.0f, 1.0f, -1, false}),
    [](const ::testing::TestParamInfo<StepCase>& c) { return std::string(c.param.name); });

TEST_F(Faders, TwoChangesDuringOneFadeCompleteTheFirstAndEndOnTheNewest) {
    pair_in_list();
    const std::uint32_t one = string(0, "ABC"), two = string(1, "DEF"), three = string(2, "FED");
    const std::uint32_t fader = make(one, 3);
    // The return value is the element that took the new string; changes alternate between the two.
    EXPECT_EQ(change(fader, two), i + 1);
    EXPECT_EQ(shown(i + 1), "DEF");
    EXPECT_EQ(shown(i), "ABC");
    EXPECT_EQ(direction(fader), 1) << "level 0 is not k6: rising";
    // 3 x 10 x 2 moves the level by 60, leaving the fade partway when the next change arrives.
    step(fader, 1.0f, 10.0f);
    EXPECT_EQ(level(fader), 60.0f);
    EXPECT_EQ(change(fader, three), i);
    EXPECT_EQ(read_u8(fader + F::newest), 0u);
    EXPECT_EQ(level(fader), Fade::complete) << "the running rise completed at once";
    EXPECT_EQ(direction(fader), -1) << "at k6 the new fade falls";
    EXPECT_EQ(shown(i), "FED");
    EXPECT_EQ(shown(i + 1), "DEF");
    EXPECT_EQ(read_u32(fader + F::string), three);
    // From 250 the level falls by 60 a step through 190, 130, 70 and 10, and the fifth step is
    // held at 0. The bound of 10 ends the loop if the fade never stops.
    for (int n = 0; n < 10 && direction(fader) != 0; ++n) step(fader, 1.0f, 10.0f);
    EXPECT_EQ(direction(fader), 0);
    EXPECT_EQ(level(fader), 0.0f);
    EXPECT_EQ(alpha(i), 255u);
    EXPECT_EQ(alpha(i + 1), 0u);
    EXPECT_EQ(visible(i + 1), 0u);
    // A change during a fall completes it at 0, and the next fade rises.
    EXPECT_EQ(change(fader, one), i + 1);
    step(fader, 1.0f, 1.0f);
    // Turns the rising fade at level 6 into a falling one by hand, so the next change meets a fall
    // in progress.
    write_u8(fader + F::direction, 0xFF);
    EXPECT_EQ(change(fader, two), i);
    EXPECT_EQ(level(fader), 0.0f);
    EXPECT_EQ(direction(fader), 1);
    release(fader);
}

TEST_F(Faders, WithTheTopConstantsAt255TheLevelIsTheNextElementsAlpha) {
    // SetUp plants the usual constants again for each test, so this change stays here. The rate
    // remains 2.
    for (std::uint32_t a : {MenuFadeData::stop, MenuFadeData::clamp, MenuFadeData::full, MenuFadeData::complete, MenuFadeData::falls_at}) {
        write_float(a, 255.0f);
    }
    pair_in_list();
    const std::uint32_t fader = make(string(0, "AB"), 5);
    change(fader, string(1, "CD"));
    std::vector<std::uint32_t> seen;
    for (int n = 0; n < 100 && direction(fader) != 0; ++n) {
        // Each step adds 5 x 1.37 x 2 = 13.7, so the level reaches 255 on the 19th step, well
        // inside the bound of 100.
        step(fader, 1.0f, 1.37f);
        const float l = level(fader);
        EXPECT_EQ(alpha(i + 1), static_cast<std::uint32_t>(l)) << "step " << n;
        // Both alphas truncate, so they need not add up to 255: level 13.7 gives 13 and 241.
        EXPECT_EQ(alpha(i), static_cast<std::uint32_t>(255.0f - l)) << "step " << n;
        seen.push_back(alpha(i + 1));
    }
    EXPECT_EQ(direction(fader), 0);
    EXPECT_EQ(alpha(i + 1), 255u);
    // Only a clamp equal to the full value gets here; with the fixture's 250 the older element
    // would keep an alpha of 5 and stay visible.
    EXPECT_EQ(alpha(i), 0u);
    EXPECT_EQ(visible(i), 0u);
    // The incoming element must never dim on its way up.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    release(fader);
}

}  // namespace
