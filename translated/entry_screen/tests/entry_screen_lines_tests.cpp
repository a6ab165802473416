// The information line and the arrows beside the name, on fonts as the
// loader leaves them: the line against the same text laid out by hand from
// the host's snprintf, the arrows' places, key glyphs and pulsing levels
// against host floats in the routine's order (the game's own sine).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "entry_screen/entry_screen.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "math/math.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/entry_screen.h"
#include "records/game_progress.h"
#include "records/text.h"

namespace {

using namespace translated::records;
using E = MenuTextElement;
using D = EntryScreenData;
using P = EntryScreenText;

constexpr std::uint32_t strings_at = 0x80680000u;
constexpr std::uint32_t ref_at = 0x80690000u;  // the name's cross-fade reference
constexpr std::uint32_t page0 = 0, page2 = 2;

class Lines : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        write_cstring(D::info_blank, "D");
        write_cstring(D::info_pair_format, "%sA%s");
        write_cstring(D::info_append_format, "%sB%s");
        write_u32(D::name_colour, 0x0A0B0C00u);
        texts_ = std::vector<std::string>(100, "");
        texts_[92] = "AB";
        texts_[95] = "C";
        texts_[97] = "E";
        texts_[94] = "F";
        texts_[96] = "BA";
        plant_texts();
    }
    void plant_texts() { entry_screen_test::plant_string_table(rdram, strings_at, texts_); }
    // The state flags of mission 0 with n of bits 0..7 set (its group bit
    // alone, or none past them).
    void plant_icons(bool one) {
        write_u8(cutscene_sequence_table + cutscene_sequence_variant, one ? 4 : 9);
    }
    std::vector<std::uint32_t> handles(std::uint32_t id, std::uint32_t i) const { return element_handles(id, i); }
    std::vector<std::uint8_t> positions(std::uint32_t id, std::uint32_t i) const {
        const std::uint32_t e = element_at(id, i);
        return read_bytes(read_u32(e + E::positions), 4 * read_u16(e + E::glyph_count));
    }
    // The reference: the text laid out with the same call into element 3.
    void lay_out_reference(const std::string& text, std::int32_t y) {
        write_cstring(strings_at + 0x8000, text);
        write_u32(default_stack_top - 0x100 + 16, static_cast<std::uint32_t>(y));
        set_args({page2, strings_at + 0x8000, 3, static_cast<std::uint32_t>(-256)});
        set_stack_arg(0, static_cast<std::uint32_t>(y));
        call_game(func_80079A70);
    }
    std::string info_text(bool first_marked, bool third_marked) const {
        char out[64];
        std::snprintf(out, sizeof out, "%sA%s%sB%s%sA%s", texts_[92].c_str(), first_marked ? texts_[95].c_str() : "D",
                      texts_[97].c_str(), texts_[94].c_str(), third_marked ? texts_[95].c_str() : "D", texts_[96].c_str());
        return out;
    }
    std::vector<std::string> texts_;
};

struct InfoCase {
    std::uint32_t unlocks;
    bool one_icon;
};
void PrintTo(const InfoCase& c, std::ostream* os) { *os << std::hex << "unlocks 0x" << c.unlocks << (c.one_icon ? ", one icon" : ", none"); }

class InformationLine : public Lines, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InformationLine, IsTheProgressTextsPlacedByTheIconCount) {
    const InfoCase& c = GetParam();
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, c.unlocks);
    plant_icons(c.one_icon);
    set_args({0x100});
    call_game(ovl1_func_800A2AE0);
    const std::vector<std::uint32_t> got = handles(page2, P::info_element);
    const std::vector<std::uint8_t> got_positions = positions(page2, P::info_element);
    const std::int32_t y = c.one_icon ? -3 : -48;
    lay_out_reference(info_text((c.unlocks & 0x200) != 0, (c.unlocks & 0x10000) != 0), y);
    EXPECT_EQ(got, handles(page2, 3));
    EXPECT_EQ(got_positions, positions(page2, 3));
    EXPECT_EQ(read_float(element_at(page2, P::info_element) + E::y), read_float(element_at(page2, 3) + E::y));
    EXPECT_EQ(read_u8(element_at(page2, P::info_element) + E::red), 0x0A);
    EXPECT_EQ(read_u8(element_at(page2, P::info_element) + E::blue), 0x0C);
}

INSTANTIATE_TEST_SUITE_P(Table, InformationLine,
                         ::testing::Values(InfoCase{0, false}, InfoCase{0, true}, InfoCase{0x200, false},
                                           InfoCase{0x10000, true}, InfoCase{0x10200, false}));

TEST_F(Lines, TheLineIsYMinus3ForOneIconElseMinus48) {
    plant_icons(true);
    set_args({0});
    call_game(ovl1_func_800A2AE0);
    const float one = read_float(element_at(page2, P::info_element) + E::y);
    plant_icons(false);
    set_args({0});
    call_game(ovl1_func_800A2AE0);
    const float none = read_float(element_at(page2, P::info_element) + E::y);
    lay_out_reference("AB", -3);
    EXPECT_EQ(one, read_float(element_at(page2, 3) + E::y));
    lay_out_reference("AB", -48);
    EXPECT_EQ(none, read_float(element_at(page2, 3) + E::y));
    EXPECT_NE(one, none);
}

// Texts from game data and mods may be of any length: the line stops at
// the part that would not fit its 256 bytes, and nothing past the buffer
// is written.
TEST_F(Lines, ALineLongerThanItsBufferIsCutAtThePartThatWouldNotFit) {
    texts_[92] = std::string(150, 'A');
    texts_[95] = std::string(150, 'B');
    plant_texts();
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, 0x200);
    // The word past the buffer in the routine's frame (the one after it is
    // its ra slot), and the caller's frame above.
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    std::vector<std::uint32_t> guarded{sp - 8};
    for (std::uint32_t b = 0; b < 64; b += 4) guarded.push_back(sp + b);
    for (std::uint32_t at : guarded) write_u32(at, 0xC0FFEE00u + (at & 0xFF));
    testing::internal::CaptureStdout();
    set_args({0});
    call_game(ovl1_func_800A2AE0);
    const std::string out = testing::internal::GetCapturedStdout();
    for (std::uint32_t at : guarded) EXPECT_EQ(read_u32(at), 0xC0FFEE00u + (at & 0xFF)) << std::hex << at;
    EXPECT_NE(out.find("[aesk] ovl1_func_800A2AE0: the information line passes its 256 bytes"), std::string::npos) << out;
    EXPECT_EQ(read_u16(element_at(page2, P::info_element) + E::glyph_count), 0u);
}

// ---- arrows and key glyphs -------------------------------------------------------------

constexpr float running_time = 7.25f;
// The image's floats for the two name elements, apart from each other.
// Thresholds of the unsigned conversion, low enough that some levels pass
// them and take the top-bit path, and apart so that a threshold read at
// another's address shows.
constexpr float key_threshold[2] = {200.0f, 210.0f}, alone_threshold[2] = {90.0f, 95.0f};
constexpr float side_threshold[2][2] = {{30.0f, 40.0f}, {35.0f, 45.0f}};
constexpr float key_alone[2] = {0.5f, 0.375f};
constexpr float period[2][2] = {{1.5f, 2.5f}, {3.5f, 4.5f}};
constexpr float swing[2][2] = {{0.4f, 0.3f}, {0.2f, 0.45f}};

class Arrows : public Lines {
protected:
    void SetUp() override {
        Lines::SetUp();
        for (std::uint32_t p = 0; p < 2; ++p) {
            const auto& k = D::arrow_levels[p];
            write_float(k.key_threshold, key_threshold[p]);
            write_float(k.key_alone, key_alone[p]);
            write_float(k.key_alone_threshold, alone_threshold[p]);
            write_float(k.left_period, period[p][0]);
            write_float(k.left_swing, swing[p][0]);
            write_float(k.left_threshold, side_threshold[p][0]);
            write_float(k.right_period, period[p][1]);
            write_float(k.right_swing, swing[p][1]);
            write_float(k.right_threshold, side_threshold[p][1]);
        }
        write_float(EntryScreen::running_time, running_time);
        // The name in elements 0 and 1 of page 0: the reference names
        // element 0 as the one showing, 1 as the one fading.
        write_u8(ref_at + MenuElementRef::font, page0);
        write_u8(ref_at + MenuElementRef::base, 0);
        write_u8(ref_at + MenuElementRef::offset, 0);
        write_u32(EntryScreen::name_fade, ref_at);
        lay_out(page0, 0, {0, 1, 2, 4}, false);
        lay_out(page0, 1, {0, 1}, false);
        set_glyph_x(0, {-40, -20, 0, 30});
        set_glyph_x(1, {-100, 60});
        for (std::uint32_t e = 4; e <= 9; ++e) lay_out(page0, e, {0, 1}, false);
        give_draw_list(page0);
        write_u32(EntryScreen::draw_list, list_at);
        for (std::uint32_t e = 0; e <= 9; ++e) enter(element_at(page0, e), 10);
    }
    void set_glyph_x(std::uint32_t e, const std::vector<std::int16_t>& xs) {
        const std::uint32_t at = read_u32(element_at(page0, e) + E::positions);
        for (std::size_t g = 0; g < xs.size(); ++g) write_u16(at + 4 * static_cast<std::uint32_t>(g), static_cast<std::uint16_t>(xs[g]));
    }
    std::int16_t glyph_x(std::uint32_t e, std::uint32_t g) const {
        return static_cast<std::int16_t>(read_u16(read_u32(element_at(page0, e) + E::positions) + 4 * g));
    }
    std::uint32_t level(std::uint32_t e) const { return read_u8(element_at(page0, e) + E::alpha); }
    void run(std::uint32_t current, std::uint32_t previous, float h, std::uint32_t mask) {
        write_u32(EntryScreen::selectable_mask, mask);
        set_args({0x300 | current, 0x300 | previous, std::bit_cast<std::uint32_t>(h)});
        call_game(ovl1_func_800A3014);
    }
    float game_sin(float x) {
        mips::set_fpr_s(&ctx, 12, x);
        call_game(func_8002B2E0);
        return mips::fpr_s(&ctx, 0);
    }
    // The level byte of the pulse in the routine's order.
    std::uint32_t pulse(std::uint32_t p, std::uint32_t side, std::uint32_t m) {
        const float s = game_sin(running_time / period[p][side]);
        return mips::trunc_u_s((s * swing[p][side] + swing[p][side]) * static_cast<float>(m), side_threshold[p][side]) & 0xFF;
    }
    void set_level(std::uint32_t e, std::uint32_t a) { write_u8(element_at(page0, e) + E::alpha, static_cast<std::uint8_t>(a)); }
};

TEST_F(Arrows, SitBesideTheFirstAndLastGlyphOfBothNameElements) {
    run(3, 4, 0.5f, 0x1F);
    EXPECT_EQ(glyph_x(4, 0), -40 - 32);
    EXPECT_EQ(glyph_x(5, 0), 30 + 26);
    EXPECT_EQ(glyph_x(6, 0), -40 - 36);
    EXPECT_EQ(glyph_x(6, 1), 30 + 21);
    EXPECT_EQ(glyph_x(7, 0), -100 - 32);
    EXPECT_EQ(glyph_x(8, 0), 60 + 26);
    EXPECT_EQ(glyph_x(9, 0), -100 - 36);
    EXPECT_EQ(glyph_x(9, 1), 60 + 21);
}

TEST_F(Arrows, KeyGlyphsAreThoseOfEachIndexsKeyByteAndAZeroByteHidesTheLine) {
    write_u8(GamePlayState::address + GamePlayState::grades + 3, 2);  // code 3: the third picture
    write_u8(GamePlayState::address + GamePlayState::grades + 4, 0);
    set_level(0, 100);
    set_level(1, 60);
    run(3, 4, 0.5f, 0x1F);
    EXPECT_EQ(handles(page0, 6), (std::vector<std::uint32_t>{picture_a(2), picture_a(2)}));
    EXPECT_EQ(handles(page0, 9), (std::vector<std::uint32_t>{0xFFFF, 0xFFFF}));
    const auto entries = list_entries();
    const auto on = [&](std::uint32_t e) {
        for (const auto& x : entries)
            if (x.value == element_at(page0, e)) return x.visible;
        return 99u;
    };
    EXPECT_EQ(on(6), 1u);
    EXPECT_EQ(on(9), 0u);
}

TEST_F(Arrows, TheFadingElementCarriesThePreviousIndexsKeyGlyph) {
    write_u8(GamePlayState::address + GamePlayState::grades + 5, 0x40);  // code 'A'
    write_u8(GamePlayState::address + GamePlayState::grades + 6, 3);     // code 4: a picture
    set_level(0, 100);
    set_level(1, 60);
    run(6, 5, 0.5f, 0xFF);
    EXPECT_EQ(handles(page0, 6), (std::vector<std::uint32_t>{picture_a(3), picture_a(3)}));
    EXPECT_EQ(handles(page0, 9), (std::vector<std::uint32_t>{handle_a(page0, 0), handle_a(page0, 0)}));
}

struct LevelCase {
    std::uint32_t current, mask, name_level;
    float h;
    bool left, right;
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "current " << c.current << " mask 0x" << std::hex << c.mask << std::dec << " level " << c.name_level << " h " << c.h;
}

class ArrowLevels : public Arrows, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ArrowLevels, PulseByTheRunningTimeAndAreZeroAtTheEnds) {
    const LevelCase& c = GetParam();
    set_level(0, c.name_level);
    set_level(1, c.name_level);
    run(c.current, c.current, c.h, c.mask);
    for (std::uint32_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const std::uint32_t m = c.name_level != 255
                                    ? mips::trunc_u_s(static_cast<float>(c.name_level) * c.h, key_threshold[p]) & 0xFF
                                    : mips::trunc_u_s(c.h * key_alone[p], alone_threshold[p]) & 0xFF;
        EXPECT_EQ(level(P::key_line[p]), m);
        EXPECT_EQ(level(P::left_arrow[p]), c.left ? pulse(p, 0, m) : 0u);
        EXPECT_EQ(level(P::right_arrow[p]), c.right ? pulse(p, 1, m) : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArrowLevels,
    ::testing::Values(LevelCase{0, 0x1F, 200, 0.75f, false, true},   // the first entry: no left arrow
                      LevelCase{4, 0x1F, 200, 0.75f, true, false},   // the last selectable: no right arrow
                      LevelCase{2, 0x1F, 90, 1.5f, true, true},
                      LevelCase{2, 0x1F, 250, 1.0f, true, true},     // past the key's threshold
                      LevelCase{2, 0x1F, 255, 300.0f, true, true},   // an opaque name: h alone sets the level
                      LevelCase{18, 0x7FFFF, 120, 1.0f, true, false},
                      // The index 255 tests bit 256 mod 32 = 0 of the mask.
                      LevelCase{255, 0x1, 120, 1.0f, true, true},
                      LevelCase{255, 0x2, 120, 1.0f, true, false}));

}  // namespace

namespace {

// The arrow and key lines as the set-up leaves them: each pair's glyph
// string at its place, hidden, in the name's colour at size 1, and the key
// lines sized and drawn above the name.
class ArrowLines : public Lines {
protected:
    void SetUp() override {
        Lines::SetUp();
        write_cstring(D::key_glyphs, "AB");
        write_cstring(D::left_glyphs, "C");
        write_cstring(D::right_glyphs, "E");
        write_float(D::key_line_size, 1.75f);
        give_draw_list(page0);
        write_u32(EntryScreen::draw_list, list_at);
        for (std::uint32_t e = 0; e <= 9; ++e) {
            write_u8(element_at(page0, e) + E::alpha, 0x77);
            enter(element_at(page0, e), 10);
        }
        set_args({3});
        call_game(ovl1_func_800A2E74);
    }
    std::uint32_t priority_of(std::uint32_t e) const {
        for (const auto& x : list_entries())
            if (x.value == element_at(page0, e)) return x.priority;
        return 999;
    }
};

TEST_F(ArrowLines, AreTheGlyphStringsHiddenInTheNamesColour) {
    // The reference: each string laid out by the same call into element 10.
    const auto reference = [&](std::uint32_t text, std::int32_t y) {
        set_args({page0, text, 10, static_cast<std::uint32_t>(-256)});
        set_stack_arg(0, static_cast<std::uint32_t>(y));
        call_game(func_80079A70);
        return std::vector<std::uint8_t>(positions(page0, 10));
    };
    const std::vector<std::uint8_t> left = reference(D::left_glyphs, 118), right = reference(D::right_glyphs, 118);
    for (std::uint32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(handles(page0, P::left_arrow[p]), (std::vector<std::uint32_t>{handle_a(page0, 2)}));
        EXPECT_EQ(handles(page0, P::right_arrow[p]), (std::vector<std::uint32_t>{handle_a(page0, 6)}));
        EXPECT_EQ(handles(page0, P::key_line[p]), (std::vector<std::uint32_t>{handle_a(page0, 0), handle_a(page0, 1)}));
        EXPECT_EQ(positions(page0, P::left_arrow[p]), left);
        EXPECT_EQ(positions(page0, P::right_arrow[p]), right);
        EXPECT_EQ(read_float(element_at(page0, P::key_line[p]) + E::scale_x), 1.0f) << "size 1 set after the key size";
    }
    for (std::uint32_t e = 4; e <= 9; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(read_u8(element_at(page0, e) + E::alpha), 0u);
        EXPECT_EQ(read_u8(element_at(page0, e) + E::red), 0x0A);
        EXPECT_EQ(read_u8(element_at(page0, e) + E::green), 0x0B);
        EXPECT_EQ(read_float(element_at(page0, e) + E::scale_x), 1.0f);
    }
    EXPECT_EQ(read_u8(element_at(page0, 0) + E::alpha), 0x77) << "the name is not the lines'";
}

TEST_F(ArrowLines, KeyLinesAreDrawnAtPriority25) {
    EXPECT_EQ(priority_of(6), 25u);
    EXPECT_EQ(priority_of(9), 25u);
    for (std::uint32_t e : {4u, 5u, 7u, 8u}) EXPECT_EQ(priority_of(e), 10u) << e;
}

}  // namespace
