// The extras screen's input over the menu text's planted fonts, the panel
// record written as a page builder leaves it: the cursor's moves and their
// one-lap bound, the locked and unlocked page items, the reduced mode's
// keys, B, the music list's steps with the value item shown again, and the
// play item while a change runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "frontend/frontend_extras.h"
#include "frontend/tests/extras_fixture.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;
using translated::frontend::MusicSwitch;
using translated::testing::RecordedCall;
using P = MenuPanel;
using X = ExtrasScreen;

constexpr std::uint32_t texts_at = 0x80670000u, names_at = 0x80671000u;
constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;
constexpr std::uint32_t unlock_word = GameProgress::address + GameProgress::second_flags;
constexpr std::uint32_t a_button = 0x8000, start_button = 0x1000, down = 0x400, up = 0x800, z_button = 0x2000;

struct Item {
    std::uint32_t kind;
    std::uint32_t action = 0;
    bool text = true;
};

class ExtrasInput : public extras_test::ExtrasTest {
protected:
    void SetUp() override {
        ExtrasTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(X::panel_top, 1.0f, "distinct"),
                                           float_datum(X::cursor_phase, 0.375f, "distinct"),
                                           float_datum(MenuScaling::anchor, 0.5f, "the text's anchor"),
                                           float_datum(MenuScaling::unit, 1.0f, "plain")});
        for (std::uint32_t i = 0; i < 6; ++i) {
            write_cstring(names_at + 0x10 * i, i < 5 ? std::string("PIECE") + static_cast<char>('A' + i) : "");
            write_u32(MusicEntry::at(i) + MusicEntry::name, names_at + 0x10 * i);
            write_u32(MusicEntry::at(i) + MusicEntry::file, 40 + i);
        }
        write_u32(unlock_word, 0);
        write_u32(result_word, 0);
        write_u8(X::selection, 0);
        write_u8(X::chosen, 0);
        f.sub_state = 1;
        f.panel = 1.0f;
    }
    void page(std::uint32_t number, std::uint32_t style, const std::vector<Item>& items, std::uint32_t cursor = 0) {
        const std::uint32_t p = P::address;
        write_u8(p + P::page, number);
        write_u8(p + P::back_target, style);
        std::uint32_t mask = 0;
        for (std::uint32_t i = 0; i < P::items_max; ++i) {
            const Item it = i < items.size() ? items[i] : Item{0, 0, false};
            write_cstring(texts_at + 0x40 * i, it.text ? "ITEM" : "");
            write_u32(p + P::text(i), texts_at + 0x40 * i);
            write_u8(p + P::kind(i), it.kind);
            write_u32(p + P::action(i), it.action);
            write_u16(p + P::x(i), static_cast<std::uint16_t>(10 * i));
            write_u16(p + P::y(i), static_cast<std::uint16_t>(2 * i));
            write_float(p + P::scale(i), 1.0f);
            if (it.text && i < items.size()) mask |= 1u << i;
        }
        write_u8(p + P::count, static_cast<std::uint32_t>(items.size()));
        write_u16(p + P::mask, mask);
        write_u16(p + P::base_y, 100);
        write_u8(p + P::cursor, cursor);
        write_float(p + P::phase, 5.0f);
    }
    // The input of one frame with `buttons` newly pressed on controller 0.
    void press(std::uint32_t buttons, float dt = 0.125f) {
        write_u32(PadButtonWords::pressed, buttons);
        recorded([&] { translated::frontend::extras_input(rdram, &ctx, f, dt); });
    }
    // The sounds played: id and volume, each at the centre pan.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sounds() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const RecordedCall& c : named("func_8008DB88")) {
            EXPECT_EQ(c.a[2], FrontendSound::pan);
            out.emplace_back(c.a[0], c.a[1]);
        }
        return out;
    }
    std::uint32_t cursor() const { return read_u8(P::address + P::cursor); }
};

using Sounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// ---- the cursor ----------------------------------------------------------------------------

struct CursorCase {
    const char* name;
    std::vector<Item> items;
    std::uint32_t from, buttons, to;
    bool moved;
};
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class ExtrasCursor : public ExtrasInput, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(ExtrasCursor, MovesOverSkippedItemsAndStopsAfterOneLap) {
    const CursorCase& c = GetParam();
    page(12, 11, c.items, c.from);
    press(c.buttons);
    EXPECT_EQ(cursor(), c.to);
    if (c.moved) {
        EXPECT_EQ(sounds(), (Sounds{{X::move_sound, X::move_volume}}));
        EXPECT_EQ(read_float(P::address + P::phase), 0.375f);
        EXPECT_EQ(read_float(P::address + P::shadow_offset), 0.0f);
    } else {
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(read_float(P::address + P::phase), 5.0f);
    }
}

const Item row{13}, blank{0}, plain{25}, untexted{25, 0, false};

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtrasCursor,
    ::testing::Values(CursorCase{"DownToTheNext", {plain, plain, plain}, 0, down, 1, true},
                      CursorCase{"DownOverRowsAndBlanks", {plain, row, blank, untexted, plain}, 0, down, 4, true},
                      CursorCase{"DownWrapsToTheFirst", {plain, plain, row}, 1, down, 0, true},
                      CursorCase{"UpWrapsToTheLast", {blank, plain, plain}, 1, up, 2, true},
                      CursorCase{"RightAsDown", {plain, plain}, 0, 0x100, 1, true},
                      CursorCase{"TheStickAsUp", {plain, plain, plain}, 0, PadButtonWords::stick_up, 2, true},
                      CursorCase{"OneItemComesBackToItself", {row, plain, blank}, 1, down, 1, true},
                      // Every item skipped: the move ends after one lap, the cursor where it was.
                      CursorCase{"NoItemToStandOn", {row, blank, untexted}, 1, down, 1, false},
                      CursorCase{"NoItemToStandOnUpwards", {row, blank, untexted}, 2, up, 2, false}),
    [](const ::testing::TestParamInfo<CursorCase>& i) { return std::string(i.param.name); });

TEST_F(ExtrasInput, NoInputUntilThePanelIsIn) {
    page(12, 11, {plain, plain});
    f.panel = 0.5f;
    press(down | a_button, 0.25f);
    EXPECT_EQ(cursor(), 0u);
    EXPECT_TRUE(calls.size() == 1 && calls[0].name == "func_8006EAA0") << "only the buttons read";
    EXPECT_EQ(f.panel, 0.75f);
    press(0, 0.5f);
    EXPECT_EQ(f.panel, 1.0f) << "held at its top";
}

// ---- the page items --------------------------------------------------------------------

struct PageCase {
    const char* name;
    std::uint32_t action, unlocks;
    Sounds sounds;
    std::uint32_t sub_state, next_page, result;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class ExtrasPages : public ExtrasInput, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ExtrasPages, LockedItemsAnswerWithTheRefusalAlone) {
    const PageCase& c = GetParam();
    page(11, 11, {{1, c.action}, {1, c.action}, {25}});
    write_u32(unlock_word, c.unlocks);
    press(a_button);
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_EQ(f.sub_state, c.sub_state);
    EXPECT_EQ(f.next_page, c.next_page);
    EXPECT_EQ(read_u32(result_word), c.result);
    EXPECT_TRUE(named("func_8007DF44").empty()) << "the music plays on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtrasPages,
    ::testing::Values(
        PageCase{"MusicLocked", X::music_page, code_extras_second, {{X::refuse_sound, X::refuse_volume}}, 1, 0, 0},
        PageCase{"MusicOpen", X::music_page, code_extras_music, {{X::take_sound, X::take_volume}}, 2, X::music_page, 0},
        PageCase{"SecondExtraLocked", X::second_extra, code_extras_music, {{X::refuse_sound, X::refuse_volume}}, 1, 0, 0},
        PageCase{"SecondExtraOpen", X::second_extra, code_extras_second, {{X::take_sound, X::take_volume}}, 3, 0,
                 progress_leave_after_extras},
        PageCase{"AnotherPage", 7, 0, {{X::take_sound, X::take_volume}}, 2, 7, 0}),
    [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

TEST_F(ExtrasInput, TheBackItemAndBOnPageElevenFadeTheMusicAndClose) {
    for (std::uint32_t buttons : {a_button | 0u, 0x4000u}) {
        SCOPED_TRACE(buttons);
        page(11, 11, {{25}, {1, 12}}, 0);
        f.sub_state = 1;
        press(buttons);
        EXPECT_EQ(sounds(), (Sounds{{X::take_sound, X::take_volume}}));
        EXPECT_EQ(f.sub_state, 3u);
        const auto fade = named("func_8007DF44");
        ASSERT_EQ(fade.size(), 1u);
        EXPECT_EQ(fade[0].a[0], 0u);
        EXPECT_EQ(fade[0].a[1], X::back_fade);
        EXPECT_EQ(fade[0].a[3], 1u);
    }
}

TEST_F(ExtrasInput, BOnPageTwelveGoesBackToItsStylesPage) {
    page(12, 11, {{28}, {0}, {29}, {30}});
    press(0x4000);
    EXPECT_EQ(sounds(), (Sounds{{X::take_sound, X::take_volume}}));
    EXPECT_EQ(f.sub_state, 2u);
    EXPECT_EQ(f.next_page, 11u);
}

// ---- the reduced mode ------------------------------------------------------------------

TEST_F(ExtrasInput, InTheReducedModeAOrBOrStartLeaveAndNothingElseCounts) {
    f.reduced = true;
    page(11, 11, {plain, plain});
    for (std::uint32_t buttons : {down, z_button, 0x100u}) {
        press(buttons);
        EXPECT_EQ(f.sub_state, 1u) << buttons;
        EXPECT_EQ(cursor(), 0u);
        EXPECT_TRUE(sounds().empty());
    }
    for (std::uint32_t buttons : {a_button, 0x4000u, start_button}) {
        f.sub_state = 1;
        press(buttons);
        EXPECT_EQ(f.sub_state, 3u) << buttons;
        EXPECT_EQ(sounds(), (Sounds{{X::take_sound, X::take_volume}}));
    }
}

// ---- the music player's items ----------------------------------------------------------

TEST_F(ExtrasInput, PreviousAndNextStepThroughTheListAndShowTheNameAgain) {
    page(12, 11, {{28}, {0}, {29}, {30}});
    struct Step {
        std::uint32_t item, selection;
    };
    for (const Step s : {Step{0, 4}, Step{0, 3}, Step{2, 4}, Step{2, 0}, Step{2, 1}}) {
        SCOPED_TRACE(s.selection);
        write_u8(P::address + P::cursor, s.item);
        press(a_button);
        EXPECT_EQ(read_u8(X::selection), s.selection);
        EXPECT_EQ(sounds(), (Sounds{{X::step_sound, X::step_volume}}));
        EXPECT_EQ(read_cstring(texts_at + 0x40), std::string("PIECE") + static_cast<char>('A' + s.selection));
        const auto drawn = named("func_80079A70");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].a[0], P::group);
        EXPECT_EQ(drawn[0].a[1], texts_at + 0x40);
        EXPECT_EQ(drawn[0].a[2], X::value_item);
        EXPECT_EQ(static_cast<std::int32_t>(drawn[0].a[3]), 10 - 256);
        EXPECT_EQ(static_cast<std::int32_t>(drawn[0].stack[0]), 100 - 18 * 4 + 2 + 36);
    }
}

TEST_F(ExtrasInput, PlayAsksForTheSelectionOnlyWhileTheSwitchIsIdle) {
    page(12, 11, {{28}, {0}, {29}, {30}}, 3);
    write_u8(X::selection, 2);
    f.music.state = MusicSwitch::loading;
    press(a_button);
    EXPECT_EQ(f.music.request, X::no_request) << "a change under way: nothing";
    EXPECT_EQ(read_u8(X::chosen), 0u);
    f.music.state = MusicSwitch::fading;
    press(start_button);
    EXPECT_EQ(f.music.request, X::no_request);
    f.music.state = MusicSwitch::idle;
    press(a_button);
    EXPECT_EQ(f.music.request, 2u);
    EXPECT_EQ(read_u8(X::chosen), 2u);
    EXPECT_EQ(sounds(), (Sounds{{X::step_sound, X::step_volume}}));
}

}  // namespace

namespace {

using ExtrasInputDeathTest = ExtrasInput;

// A list whose first name is empty has no last entry: the step back from 0
// lands outside it, and showing that entry stops naming the screen.
TEST_F(ExtrasInputDeathTest, AStepOutsideTheListStopsWhenTheEntryIsShown) {
    page(12, 11, {{28}, {0}, {29}, {30}});
    write_u8(names_at, 0);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            press(a_button);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800B9EA0: music list entry outside the list 0x000000FF");
}

}  // namespace
