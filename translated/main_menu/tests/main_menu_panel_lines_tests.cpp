// The panel's lines over planted fonts (the menu text's fixture): the item
// layout by mask and count, the page edits' cursor, mask and saved copy,
// the option texts with the sound-off byte, and the hint line.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "text/text.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;
using P = MenuPanel;
using O = MenuOption;
using E = MenuTextElement;

constexpr std::uint32_t panel = P::address;

// Fixture for the panel tests. Each test starts with a planted string table, known scale constants
// and an all-zero panel, so it writes just the fields it is about. The helpers fill items in and
// read back what the layout left in the text group's elements.
class PanelLines : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        main_menu_test::plant_string_table(rdram, 300, {{208, "ABC"}, {210, "BA"}, {211, "CAB"}, {212, "DEF"}, {40, "AB"}, {41, "BB"}, {42, "CC"}, {43, "FA"}});
        using translated::testing::float_datum;
        using D = MenuPanelData;
        // The four scales differ from each other and from the 1.0 that item() writes by default,
        // so a scale read back from the panel tells which constant it came from: 0.75 can only be
        // the row's.
        translated::testing::plant(rdram, {float_datum(D::row_title_scale, 1.5f, "distinct"), float_datum(D::row_scale, 0.75f, "distinct"),
                                           float_datum(D::question_title_scale, 1.25f, "distinct"),
                                           float_datum(D::question_scale, 0.5f, "distinct")});
        // A zeroed panel has count 0, mask 0 and kind 0 for its items, so nothing is an option
        // item until a test says so.
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(panel + b, 0);
    }
    // Turns a string number into the guest address of its text, the form in which a panel item
    // holds it. text(40) gives the address of "AB".
    std::uint32_t text(std::uint32_t n) { return run(func_8004D09C, {n}); }
    // Fills one item without touching the count or the mask, so a test can also fill an item
    // beyond the count. The coordinates are signed but stored as raw 16-bit words: a y of -3 is
    // written as 0xFFFD.
    void item(std::uint32_t i, std::uint32_t t, std::int16_t x, std::int16_t y, float scale = 1.0f) {
        write_u32(panel + P::text(i), text(t));
        write_u16(panel + P::x(i), static_cast<std::uint16_t>(x));
        write_u16(panel + P::y(i), static_cast<std::uint16_t>(y));
        write_float(panel + P::scale(i), scale);
    }
    // Element i counts as laid out when bit i of the group's in_use word is set.
    bool laid_out(std::uint32_t i) const { return (read_u32(font_at(P::group) + MenuFontRecord::in_use) >> i) & 1; }
    float element_y(std::uint32_t i) const { return read_float(element_at(P::group, i) + E::y); }
};

TEST_F(PanelLines, TheLayoutPlacesMaskedItemsBelowTheCountAtTheirLineAndKeepsTheirRest) {
    write_u8(panel + P::count, 4);
    write_u16(panel + P::base_y, 40);
    // Items get the offsets (0, 0), (10, -3), (20, -6) and (30, -9), so each one has a place of
    // its own and a mix-up of items or axes changes the differences below.
    for (std::uint32_t i = 0; i < 4; ++i) item(i, 40 + i, static_cast<std::int16_t>(10 * i), static_cast<std::int16_t>(-3 * static_cast<int>(i)));
    // Item 6 has a text and its mask bit is set below, so the count of 4 is the one thing that
    // keeps it out.
    item(6, 43, 0, 0);
    // The mask 0b1001101 has bits 0, 2, 3 and 6 set. With a count of 4 that leaves items 0, 2 and
    // 3 to lay out.
    run(ovl1_func_800BBA10, {panel, 0b1001101u, 1});
    EXPECT_TRUE(laid_out(0));
    EXPECT_FALSE(laid_out(1)) << "its mask bit is clear";
    EXPECT_TRUE(laid_out(2));
    EXPECT_TRUE(laid_out(3));
    EXPECT_FALSE(laid_out(6)) << "at or above the count";
    for (std::uint32_t i : {0u, 2u, 3u}) {
        SCOPED_TRACE(i);
        // The panel keeps the same x and y that the element received, so the resting place can be
        // compared exactly, with no rounding allowed for.
        EXPECT_EQ(read_float(panel + P::resting_x(i)), read_float(element_at(P::group, i) + E::x));
        EXPECT_EQ(read_float(panel + P::resting_y(i)), element_y(i));
        EXPECT_EQ(read_u8(element_at(P::group, i) + E::alpha), 0u) << "hidden";
    }
    // A skipped item keeps its place: lines 36 apart by index, less the offsets.
    EXPECT_EQ(element_y(2) - element_y(0), 72.0f - 6.0f);
    // Comparing two elements cancels the base y of 40. Item 3 is one line below item 2 and its
    // offset is 3 smaller, so 36 - 3 = 33.
    EXPECT_EQ(element_y(3) - element_y(2), 36.0f - 3.0f);
    EXPECT_EQ(read_float(element_at(P::group, 2) + E::x) - read_float(element_at(P::group, 0) + E::x), 20.0f);
}

TEST_F(PanelLines, TheRowPutsTheCursorOnItemFourWithoutTheFlagAndThreeWithIt) {
    // The flag counts by its low byte: 0x100 has a low byte of 0 and gives cursor 4 just as 0
    // does, while 1 and 7 both give cursor 3.
    for (std::uint32_t flag : {0u, 0x100u, 1u, 7u}) {
        SCOPED_TRACE(flag);
        write_u8(panel + P::count, 5);
        // The mask starts at 0x3 in each pass, so the 0x1F found afterwards was written by this
        // call and not left by the pass before. It is one bit for each of the five items: (1 << 5)
        // - 1.
        write_u16(panel + P::mask, 0x3);
        run(ovl1_func_800B2AB4, {panel, 0x105, flag});
        EXPECT_EQ(read_u8(panel + P::cursor), (flag & 0xFF) == 0 ? 4u : 3u);
        EXPECT_EQ(read_u16(panel + P::mask), 0x1Fu);
        EXPECT_EQ(read_u8(panel + P::kind(0)), 5u);
        EXPECT_EQ(read_u8(panel + P::kind(3)), 11u);
        EXPECT_EQ(read_u8(panel + P::kind(4)), 12u);
        EXPECT_EQ(read_float(panel + P::scale(3)), 0.75f);
        EXPECT_TRUE(laid_out(4));
    }
}

TEST_F(PanelLines, TheQuestionSavesThePanelAsItWasCursorAndMaskIncluded) {
    // The pattern steps by 13, which is odd, so no value repeats within 256 bytes: 1, 14, 27 and
    // so on. A copy that is shifted or cut short would therefore differ from the snapshot.
    for (std::uint32_t b = 0; b < P::size; ++b) write_u8(panel + b, static_cast<std::uint8_t>(b * 13 + 1));
    // The fields the question works from are set after the pattern, since the pattern's own bytes
    // would make an arbitrary count, mask and scales.
    write_u8(panel + P::count, 3);
    write_u8(panel + P::cursor, 1);
    write_u16(panel + P::mask, 0x5);
    for (std::uint32_t i = 0; i < 3; ++i) write_float(panel + P::scale(i), 1.0f);
    // The snapshot is taken after the last write and before the call, so the saved copy must hold
    // the old cursor 1 and mask 0x5 and not the new values checked below.
    const std::vector<std::uint8_t> before = read_bytes(panel, P::size);
    EXPECT_EQ(run(ovl1_func_800B2C64, {panel}), P::saved);
    EXPECT_EQ(read_bytes(P::saved, P::size), before);
    // With three items the cursor moves to the last one, index 2, and the mask opens all three: (1
    // << 3) - 1 = 7.
    EXPECT_EQ(read_u8(panel + P::cursor), 2u);
    EXPECT_EQ(read_u16(panel + P::mask), 7u);
    EXPECT_EQ(read_u8(panel + P::count), 3u) << "the count stays";
    EXPECT_EQ(read_u8(panel + P::kind(1)), 16u);
    // "ABC" is string 208 of the planted table.
    EXPECT_EQ(read_cstring(read_u32(panel + P::text(0))), "ABC");
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_u8(element_at(P::group, i) + E::alpha), 0u);
}

// One row of the option text table. in_results chooses the word in which the bit is looked up,
// results or player, and on says whether the item must end up with its set text.
struct OptionTextCase {
    const char* name;
    std::uint8_t in_results;
    std::uint16_t bit;
    std::uint8_t sound_off;
    std::uint32_t results, player;
    bool on;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of OptionTextCase. Failures then show the case's name and not the raw bytes of the struct.
void PrintTo(const OptionTextCase& c, std::ostream* os) { *os << c.name; }

class OptionTexts : public PanelLines, public ::testing::WithParamInterface<OptionTextCase> {};

TEST_P(OptionTexts, OnlyOptionItemsTakeTheirTextByTheBit) {
    const OptionTextCase& c = GetParam();
    // Table entry 3 is shared by items 1 and 2 below, which both carry it as their action.
    const std::uint32_t e = O::at(3);
    // The clear text 210 is "BA" and the set text 211 is "CAB", so the string found in the item
    // shows which way the bit was read.
    write_u16(e + O::clear_text, 210);
    write_u16(e + O::set_text, 211);
    write_u8(e + O::in_results, c.in_results);
    write_u16(e + O::bit, c.bit);
    write_u8(sound_off_option_byte, c.sound_off);
    write_u32(GameProgress::address + GameProgress::flags, c.results);
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, c.player);
    write_u8(panel + P::count, 3);
    write_u8(panel + P::kind(1), O::kind);
    write_u32(panel + P::action(1), 3);
    // Item 2 has the same action as item 1 but kind 6. The kind alone must keep it from being
    // treated as an option.
    write_u8(panel + P::kind(2), 6);
    write_u32(panel + P::action(2), 3);
    // A text is put in beforehand, so an item that is left alone still reads "AB".
    write_u32(panel + P::text(2), text(40));
    run(ovl1_func_800B2FAC, {panel, 0x100});
    EXPECT_EQ(read_cstring(read_u32(panel + P::text(1))), c.on ? "CAB" : "BA");
    EXPECT_EQ(read_cstring(read_u32(panel + P::text(2))), "AB") << "items of other kinds are untouched";
    EXPECT_TRUE(laid_out(1));
    // Item 2 is below the count and yet not laid out, so the routine lays out the option items and
    // passes over the others.
    EXPECT_FALSE(laid_out(2));
}

// For entries in the result word, sound-off forces bit 4 on and leaves bit 3 to the word. Just the
// low byte of that word counts: 1 << 3 is 0x08 and turns bit 3 on, 1 << 11 is 0x800 with a low
// byte of 0 and does not. Entries in the player word use the full width, as bit 20 shows, and
// ignore sound-off even for bit 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionTexts,
    ::testing::Values(OptionTextCase{"SoundOffForcesBitFourOn", 1, 4, 1, 0, 0, true},
                      OptionTextCase{"SoundOffLeavesOtherBits", 1, 3, 1, 0, 0, false},
                      OptionTextCase{"ResultWordsLowByteBit", 1, 3, 0, 1u << 3, 0, true},
                      OptionTextCase{"ResultWordsHighBitsDoNotCount", 1, 3, 0, 1u << 11, 0, false},
                      OptionTextCase{"BitFourWithoutSoundOff", 1, 4, 0, 0, 0xFFFFFFFFu, false},
                      OptionTextCase{"PlayerWord", 0, 20, 1, 0, 1u << 20, true},
                      OptionTextCase{"PlayerWordClear", 0, 4, 1, 0xFFFFFFFFu, 0, false}),
    [](const ::testing::TestParamInfo<OptionTextCase>& i) { return std::string(i.param.name); });

TEST_F(PanelLines, WithInputOnTheHintLineIsOnlyMadeClear) {
    using H = MenuHintLine;
    translated::testing::plant(rdram, {translated::testing::float_datum(H::alpha, 255.0f, "opaque at 1"),
                                       translated::testing::float_datum(H::threshold, 2147483648.0f, "2^31"),
                                       translated::testing::float_datum(H::scale, 1.0f, "plain")});
    // The line is laid out in advance with an alpha of 200, so there is something to clear and the
    // 0 read below cannot be a leftover.
    lay_out(H::group, H::entry, {0, 1}, false);
    write_u8(element_at(H::group, H::entry) + E::alpha, 200);
    // The glyph handles identify the text as it was built. Equal handles after the call mean that
    // its glyphs were not laid out anew.
    const std::vector<std::uint32_t> handles = element_handles(H::group, H::entry);
    write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
    // The opacity travels as the bit pattern of a float in an integer argument; 1.0f is
    // 0x3F800000. Even at full opacity the alpha must become 0 while input is on.
    run(ovl1_func_800B63DC, {0, std::bit_cast<std::uint32_t>(1.0f)});
    EXPECT_EQ(element_handles(H::group, H::entry), handles) << "the text is not rebuilt";
    EXPECT_EQ(read_u8(element_at(H::group, H::entry) + E::alpha), 0u);
    write_u8(ProgressRecord::address + ProgressRecord::input_off, 1);
    // With input off the line is built from string 212, "DEF", hence three handles. The alpha is
    // 0.5 * 255 = 127.5, cut to 127.
    run(ovl1_func_800B63DC, {0x100, std::bit_cast<std::uint32_t>(0.5f)});
    EXPECT_EQ(element_handles(H::group, H::entry).size(), 3u) << "text 212 laid out";
    EXPECT_EQ(read_u8(element_at(H::group, H::entry) + E::alpha), 127u);
}

TEST_F(PanelLines, ThePageZeroLabelsFollowTheTelevisionStandard) {
    using L = MenuStatusLabels;
    using translated::testing::float_datum;
    // The two names differ in length, so the glyph count alone tells which one was laid out: 2 for
    // "AB", 3 for "CAB".
    translated::testing::plant_name(rdram, L::first_text, "AB");
    translated::testing::plant_name(rdram, L::other_text, "CAB");
    translated::testing::plant(rdram, {float_datum(L::alpha, 200.0f, "distinct"), float_datum(L::alpha_threshold, 2147483648.0f, "2^31"),
                                       float_datum(L::second_alpha, 100.0f, "distinct"),
                                       float_datum(L::second_threshold, 2147483648.0f, "2^31"),
                                       float_datum(L::first_scale, 1.0f, "plain"), float_datum(L::other_scale, 1.0f, "plain"),
                                       float_datum(L::first_height, 1.5f, "distinct"), float_datum(L::second_height, 2.5f, "distinct"),
                                       float_datum(L::width, 0.5f, "distinct")});
    const auto glyphs = [&](std::uint32_t i) { return read_u16(element_at(L::group, i) + E::glyph_count); };
    write_u8(panel + P::page, 3);
    run(ovl1_func_800AECC8, {panel, std::bit_cast<std::uint32_t>(1.0f)});
    // The mask 0x6 covers bits 1 and 2, the two label elements. On page 3 neither may be laid out.
    EXPECT_EQ(read_u32(font_at(L::group) + MenuFontRecord::in_use) & 0x6, 0u) << "only on page 0";
    write_u8(panel + P::page, 0);
    // Standard 1 runs first, so the second pass has to replace a text of two glyphs with one of
    // three and cannot pass on what the first pass left.
    for (std::uint8_t standard : {1, 0}) {
        SCOPED_TRACE(int{standard});
        write_u8(tv_index, standard);
        run(ovl1_func_800AECC8, {panel, std::bit_cast<std::uint32_t>(0.5f)});
        EXPECT_EQ(glyphs(1), standard == 1 ? 2u : 3u);
        EXPECT_EQ(glyphs(2), 2u);
        // Each label has its own alpha constant: 0.5 * 200 = 100 for element 1 and 0.5 * 100 = 50
        // for element 2.
        EXPECT_EQ(read_u8(element_at(L::group, 1) + E::alpha), 100u);
        EXPECT_EQ(read_u8(element_at(L::group, 2) + E::alpha), 50u);
        EXPECT_EQ(read_float(element_at(L::group, 1) + E::scale_y), 1.5f);
        EXPECT_EQ(read_float(element_at(L::group, 2) + E::scale_y), 2.5f);
    }
}


// The profile page brought back after a question: its fifth item, the
// current profile's texts and the page's places.
class ProfileRestore : public main_menu_test::WithProfileTexts<PanelLines> {};

TEST_F(ProfileRestore, TheProfileItemsComeBackWithTheCurrentProfilesTexts) {
    main_menu_test::plant_string_table(rdram, 300, {{189, "EF"}, {40, "AB"}, {41, "BB"}, {42, "CC"}, {43, "FA"}});
    using translated::testing::float_datum;
    using D = MenuPanelData;
    translated::testing::plant(rdram, {float_datum(D::profile_scale, 0.75f, "distinct"),
                                       float_datum(D::profile_last_scale, 0.5f, "distinct")});
    // These are the addresses of the current profile's texts. Items 0 to 3 must end up pointing at
    // these very strings, in this order.
    const std::vector<std::uint32_t> texts = profile_texts();
    write_u8(panel + P::count, 5);
    write_u16(panel + P::mask, 0x1F);
    write_u8(panel + P::cursor, 3);
    write_float(panel + P::shadow_offset, 6.0f);
    for (std::uint32_t i = 0; i < 5; ++i) {
        // The starting kinds are 16 to 20, none of which is a value the restore writes. Item 1
        // therefore still reads 17 if it is left alone.
        write_u8(panel + P::kind(i), static_cast<std::uint8_t>(16 + i));
        write_float(panel + P::scale(i), 1.0f);
    }
    run(ovl1_func_800B2E30, {panel});
    EXPECT_EQ(read_cstring(read_u32(panel + P::text(4))), "EF");
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read_u32(panel + P::text(i)), texts[i]) << i;
    const std::uint32_t kinds[5] = {3, 17, 0, 0, 9};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(read_u8(panel + P::kind(i)), kinds[i]) << "item " << i << ", item 1 keeps its kind";
    // The rows belong to items 2, 3 and 4, hence the index i - 2: item 3 is expected at (70, 151).
    const std::int32_t place[3][2] = {{-70, 187}, {70, 151}, {0, 159}};
    for (std::uint32_t i = 2; i < 5; ++i) {
        // The word is read unsigned and cast back to signed, otherwise -70 would compare as 65466.
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(panel + P::x(i))), place[i - 2][0]) << i;
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(panel + P::y(i))), place[i - 2][1]) << i;
    }
    EXPECT_EQ(read_float(panel + P::scale(2)), 0.75f);
    EXPECT_EQ(read_float(panel + P::scale(3)), 0.75f);
    EXPECT_EQ(read_float(panel + P::scale(4)), 0.5f);
    EXPECT_EQ(read_u8(panel + P::cursor), 0u);
    EXPECT_EQ(read_u16(panel + P::mask), 0x1Fu) << "the mask stays";
    EXPECT_EQ(read_float(panel + P::shadow_offset), 0.0f);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(laid_out(i)) << i;
}


TEST_F(PanelLines, TheHintLinesOtherVariantTakesItsOwnGroupScaleAndPlaceAndATallerText) {
    using H = MenuHintLine;
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {float_datum(H::alpha, 255.0f, "opaque at 1"), float_datum(H::threshold, 2147483648.0f, "2^31"),
                                       float_datum(H::scale, 1.0f, "plain"), float_datum(H::other_scale, 0.5f, "distinct"),
                                       float_datum(H::x_base, 20.0f, "distinct"), float_datum(H::other_x_base, -40.0f, "distinct"),
                                       float_datum(H::x_shift, 4.5f, "a half that the truncation drops"),
                                       float_datum(H::other_height, 3.0f, "distinct")});
    write_u8(ProgressRecord::address + ProgressRecord::input_off, 1);
    // The text's place as the layout routine is given it: (base + shift)
    // truncated to a signed 16-bit x, y 190.
    const auto placed = [&](std::uint32_t variant) {
        // The layout call is recorded because its arguments show the place after truncation but
        // before the text routine works on it. Tracing is on for this one run, so each call of
        // placed() sees its own calls alone.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        run(ovl1_func_800B63DC, {variant, std::bit_cast<std::uint32_t>(0.5f)});
        recorder.trace(false);
        const auto calls = recorder.named({"func_80079A70"});
        // ASSERT_EQ cannot be used in a lambda that returns a value, so the empty list is handled
        // by returning a blank call, and the checks that follow fail without reading past the
        // vector.
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? translated::testing::RecordedCall{} : calls[0];
    };
    // The low byte of the variant decides: 0x201 selects the other line, 0x200 further down the
    // first one.
    const auto other_call = placed(0x201);
    EXPECT_EQ(other_call.a[0], H::other_group);
    EXPECT_EQ(other_call.a[2], H::other_entry);
    // -40 + 4.5 = -35.5 goes towards zero to -35; rounding down would give -36. The value arrives
    // sign-extended to 32 bits.
    EXPECT_EQ(other_call.a[3], static_cast<std::uint32_t>(-35)) << "-35.5 truncated";
    // Four arguments go in registers, so the y is the first one on the stack.
    EXPECT_EQ(other_call.stack[0], 190u);
    const std::uint32_t other = element_at(H::other_group, H::other_entry);
    EXPECT_EQ(element_handles(H::other_group, H::other_entry).size(), 3u) << "text 212 laid out in group 9";
    EXPECT_EQ(read_float(other + E::scale_y), 0.5f * 3.0f) << "the scale, then taller";
    EXPECT_EQ(read_u8(other + E::alpha), 127u);
    // Checked before placed(0x200) runs, because that call lays out this very element.
    EXPECT_EQ((read_u32(font_at(H::group) + MenuFontRecord::in_use) >> H::entry) & 1, 0u)
        << "the first variant's element is not laid out";
    const auto first_call = placed(0x200);
    EXPECT_EQ(first_call.a[0], H::group);
    EXPECT_EQ(first_call.a[2], H::entry);
    EXPECT_EQ(first_call.a[3], 24u) << "24.5 truncated";
    // The factor of 3 belongs to the other variant: here the scale of 1.0 is left as it is.
    EXPECT_EQ(read_float(element_at(H::group, H::entry) + E::scale_y), 1.0f) << "the first variant's text keeps its height";
}

}  // namespace
