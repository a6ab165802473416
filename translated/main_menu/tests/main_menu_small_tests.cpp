// The main menu's small routines over the real heap, pictures, draw lists
// and menu text: the wheel started, codes submitted with their
// sounds and save, the value callback by bound, the level bar built and
// shown, the slot texts' alpha, the pending title and the profile picture
// request.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "frame/frame_services.h"
#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/code_digest.h"
#include "main_menu/main_menu_support.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "main_menu/tests/mips/alpha_reference_cases.h"
#include "records/model_mesh.h"
#include "menu_support/menu_support.h"
#include "records/code_check.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "sky/sky_support.h"

namespace {

using namespace translated::records;
using main_menu_test::MainMenuTest;
using translated::testing::StandInRegisters;
using S = PictureSprite;
using translated::section_main;
using translated::section_overlay1;

// Scratch places in RDRAM for the tests' own records and texts. They lie 0x1000 bytes apart, so a
// record built at the first does not run into the text written at the second.
constexpr std::uint32_t record_at = 0x80500000u;
constexpr std::uint32_t name_at = 0x80501000u;

class SmallRoutines : public MainMenuTest {};

// The routine takes the height and tilt as arguments and the angle from a constant, and it stops
// the wheel by clearing its speed.
TEST_F(SmallRoutines, TheWheelResetKeepsItsHeightAndTiltAndTakesTheImagesAngle) {
    using C = CharacterWheel;
    // Starts as something other than 0, so that the clear shows.
    write_u32(record_at + C::speed, 7);
    // The record's address is the first argument, so by the MIPS calling convention the floats
    // after it travel in integer registers. They are passed as bit patterns, not as converted
    // numbers.
    call_v0(ovl1_func_800BBBD4, {record_at, std::bit_cast<std::uint32_t>(12.5f), std::bit_cast<std::uint32_t>(-3.0f)});
    EXPECT_EQ(read_u32(record_at + C::speed), 0u);
    EXPECT_EQ(read_float(record_at + C::height), 12.5f);
    EXPECT_EQ(read_float(record_at + C::tilt), -3.0f);
    EXPECT_EQ(read_float(record_at + C::angle), wheel_angle);
}

// The real check over a planted code table: code 9 is kept by the save,
// code 4 matches but answers 0, code 3 is neither; a text with no digest
// matches nothing.
struct CodeCase {
    // Also the suffix of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int code;               // the index whose text is typed; -1 a text with no digest
    std::uint32_t bits;     // the code flag word before
    std::vector<std::uint32_t> sound;  // id, volume, pan; empty for none
    bool saved;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class CodeSubmission : public SmallRoutines, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeSubmission, TheChecksAnswerPicksTheSoundAndAKeptCodeIsSaved) {
    namespace digest = translated::testing::code_digest;
    const CodeCase c = GetParam();
    digest::plant_codes(rdram);
    // A list of code indices closed by its end mark. Codes 9 and 21 are in it and lead to a save;
    // 3 and 4 are not.
    write_bytes(kept_code_list, {0, 9, 21, CodeCheck::list_end});
    // One bit per code: code 9 is bit 9, 0x200.
    const std::uint32_t code_word = GameProgress::address + GameProgress::second_flags;
    write_u32(code_word, c.bits);
    // Saves are written at once, to a save device this test never set up.
    write_u32(save_writer_handle, 0xFFFFFFFFu);
    // The sign is tested before the cast, because -1 made unsigned would ask for the text of code
    // 0xFFFFFFFF.
    const digest::Bytes text =
        c.code < 0 ? digest::Bytes{'N', 'O', 'S', 'U', 'C', 'H', 'C', 'D'} : digest::code_text(static_cast<std::uint32_t>(c.code));
    write_bytes(name_at, text);
    // The check, the sound and the save are logged as they are called. The check still does its
    // work, since the flag word it sets is read back from memory below.
    watched_call(ovl1_func_800BBBF0, {"func_80076E00", "func_8008DB88", "func_80062C48"}, {name_at});
    const auto checks = calls_of("func_80076E00");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].a[0], name_at);
    EXPECT_EQ(checks[0].a[1], CodeCheck::set);
    // The text without a digest has no bit to look at, and a shift by -1 would be undefined. Code
    // 4 is looked at too: its flag is expected on even though its answer of 0 brings the refusal
    // sound.
    if (c.code >= 0) {
        EXPECT_NE(read_u32(code_word) & (1u << c.code), 0u) << "the check set the code's flag";
    }
    // The sound follows the check's answer, not the flag: 23 at volume 95 for a code taken, 102 at
    // volume 110 for one refused, both at pan 64.
    const auto sounds = calls_of("func_8008DB88");
    if (c.sound.empty()) {
        EXPECT_TRUE(sounds.empty());
    } else {
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ((std::vector<std::uint32_t>{sounds[0].a[0], sounds[0].a[1], sounds[0].a[2]}), c.sound);
    }
    // The save hangs on the kept list and a taken code, not on the flag changing: code 21 starts
    // with its bit already set and is still saved once.
    EXPECT_EQ(calls_of("func_80062C48").size(), c.saved ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CodeSubmission,
    ::testing::Values(CodeCase{"NoMatchIsRefused", -1, 0, {102, 110, 64}, false},
                      CodeCase{"AMatchIsTaken", 3, 0, {23, 95, 64}, false},
                      CodeCase{"AKeptCodeIsTakenAndSaved", 9, 0, {23, 95, 64}, true},
                      CodeCase{"AMatchAnsweringZeroIsRefused", 4, 0, {102, 110, 64}, false},
                      CodeCase{"AKeptCodeAlreadyOnIsSavedAgain", 21, 1u << 21, {23, 95, 64}, true}),
    [](const ::testing::TestParamInfo<CodeCase>& i) { return std::string(i.param.name); });

// The answer is the shown entry's value while the number is below its bound, else 0. Number and
// bound are compared as signed 16-bit values.
TEST_F(SmallRoutines, TheValueCallbackAnswersBelowTheShownEntrysBoundOnly) {
    using G = GalleryEntry;
    // Entry 2 shown; entry -1 lies before the table and is read as the game reads it.
    for (std::int32_t e : {2, -1}) {
        // -1 is stored as 0xFF, so the index byte has to be read as signed to reach the entry just
        // before the table.
        write_u8(G::shown, static_cast<std::uint8_t>(e));
        // The top bit is set, so a sign-extended load would answer 0xFFFFBEEF instead.
        write_u16(G::at(e) + G::value, 0xBEEF);
        // Stored as 0xFFFD. Read as unsigned it would be 65533, and the numbers 0 and 5 below
        // would wrongly count as under the bound.
        write_u16(G::at(e) + G::bound, static_cast<std::uint16_t>(-3));
        for (std::int32_t n : {-32768, -100, -4}) {
            call_v0(ovl1_func_800BBC5C, {static_cast<std::uint32_t>(n)});
            EXPECT_EQ(v0(), 0xBEEFu) << "entry " << e << " number " << n;
        }
        // The bound itself is already out: -4 gets the value, -3 gets 0.
        for (std::int32_t n : {-3, -2, 0, 5, 32767}) {
            call_v0(ovl1_func_800BBC5C, {static_cast<std::uint32_t>(n)});
            EXPECT_EQ(v0(), 0u) << "entry " << e << " number " << n;
        }
    }
    // Only the low 16 bits of the number count.
    write_u8(G::shown, 0);
    write_u16(G::at(0) + G::value, 9);
    write_u16(G::at(0) + G::bound, 10);
    // The low half is 5, which is below 10, so the value 9 comes back. Taken whole, the number
    // would be 65541 and the answer 0.
    call_v0(ovl1_func_800BBC5C, {0x00010005u});
    EXPECT_EQ(v0(), 9u);
}

// Runs through the whole signed 16-bit range, so that no number near a sign or byte boundary is
// left to chance.
TEST_F(SmallRoutines, TheValueCallbackIsEveryNumbersValueBelowTheBound) {
    using G = GalleryEntry;
    write_u8(G::shown, 5);
    write_u16(G::at(5) + G::value, 0x8001);  // zero-extended
    write_u16(G::at(5) + G::bound, 77);
    // Mismatches are counted and checked once at the end, so a broken comparison gives one failure
    // instead of up to 65536.
    std::uint32_t wrong = 0;
    for (std::int32_t n = -32768; n <= 32767; ++n) {
        call_v0(ovl1_func_800BBC5C, {static_cast<std::uint32_t>(n)});
        wrong += v0() != (n < 77 ? 0x8001u : 0u);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(SmallRoutines, TheLayoutReachesTheValueCallbackThroughTheLookupWhileItsBitIsSet) {
    using G = GalleryEntry;
    bind();
    write_u8(G::shown, 1);
    write_u16(G::at(1) + G::value, 0x1234);
    write_u16(G::at(1) + G::bound, 40);
    // Stores the callback's address in the layout globals; the lookup further down calls through
    // that word.
    call_v0(func_80079BBC, {value_callback_entry});
    EXPECT_EQ(read_u32(MenuLayout::indent_callback), value_callback_entry);
    write_u8(MenuLayout::flags, MenuLayout::indent);
    EXPECT_EQ(call_v0(func_80079FBC, {39}), 0x1234u);
    EXPECT_EQ(call_v0(func_80079FBC, {40}), 0u);
    // All the other bits are on, so the 0 that follows can only come from the indent bit being
    // off.
    write_u8(MenuLayout::flags, 0xFF & ~MenuLayout::indent);
    EXPECT_EQ(call_v0(func_80079FBC, {39}), 0u) << "without the bit the routine is not called";
}

TEST_F(SmallRoutines, TheRankingViewIsClearedAndReturned) {
    using R = RankingView;
    // The fields to be cleared start nonzero. The direction byte gets a mark of its own, which
    // would be lost if the routine wiped the record as one block.
    write_u8(R::address + R::phase, 4);
    write_u8(R::address + R::first_row, 5);
    write_u32(R::address + R::timer, 0x12345678u);
    write_u8(R::address + R::direction, 0x77);
    EXPECT_EQ(call_v0(ovl1_func_800BBCA4, {}), R::address);
    EXPECT_EQ(read_u8(R::address + R::phase), 0u);
    EXPECT_EQ(read_u8(R::address + R::first_row), 0u);
    EXPECT_EQ(read_u32(R::address + R::timer), 0u);
    EXPECT_EQ(read_u8(R::address + R::direction), 0x77u) << "nothing between them is touched";
}

TEST_F(SmallRoutines, AnotherTitleWaitsWhileAChangeRuns) {
    using P = MenuPanel;
    const std::uint32_t panel = record_at;
    // Minus zero compares equal to zero and so counts as idle. -1 counts as a running change, so
    // the routine must test for "not zero" and not for "above zero".
    for (float timer : {0.0f, -0.0f, 0.25f, -1.0f}) {
        write_float(panel + P::title_timer, timer);
        // A mark that stays when the request is turned down; a waiting title is not replaced while
        // the timer runs.
        write_u32(panel + P::pending_title, 0x11111111u);
        call_v0(ovl1_func_800BC428, {panel, 0x80123450u});
        const bool idle = timer == 0.0f;
        EXPECT_EQ(read_u32(panel + P::pending_title), idle ? 0x80123450u : 0x11111111u) << timer;
    }
}

TEST_F(SmallRoutines, AProfileSlotIsAskedForThePictureByItsLowByte) {
    using F = FrontendSlot;
    write_cstring(name_at, "face3");
    for (std::uint32_t i = 0; i < F::count; ++i) write_u8(F::at(i) + F::state, F::idle);
    // The low byte of 0x102 is 2, so slot 2 takes the name and the request. Slots 0 and 1 are
    // checked afterwards to show that neither was picked instead.
    call_v0(ovl1_func_800BC448, {0x102u, name_at});
    EXPECT_EQ(read_cstring(F::at(2) + F::picture), "face3");
    EXPECT_EQ(read_u8(F::at(2) + F::state), F::requested);
    EXPECT_EQ(read_u8(F::at(0) + F::state), F::idle);
    EXPECT_EQ(read_u8(F::at(1) + F::state), F::idle);
}

TEST_F(SmallRoutines, TheSlotTextsTakeTheFadesAlphaAsAnUnsignedByte) {
    // Group 8 with nothing laid out: each call returns at once, its alpha logged.
    const std::uint32_t font = record_at;
    // The group's record is found through this table, so planting an unused one here is enough to
    // make the alpha calls harmless without loading a font.
    write_u32(MenuElementTable::at(8), font);
    write_u32(font + MenuFontRecord::in_use, 0);
    for (float fade : {0.0f, 0.5f, 1.0f, 1.27f}) {
        // The log gathers calls until it is cleared; without this the second fade would find six
        // calls instead of three.
        stand_ins.clear();
        // The fade is the routine's first argument and a float, so it travels in float register 12
        // and the integer argument list below stays empty.
        mips::set_fpr_s(&ctx, 12, fade);
        watched_call(ovl1_func_800BC394, {"func_800779E4"}, {});
        const auto alphas = calls_of("func_800779E4");
        ASSERT_EQ(alphas.size(), 3u);
        // Below 2^31 the compiler's unsigned conversion is the signed one.
        const auto expected = static_cast<std::uint32_t>(static_cast<std::int32_t>(slot_text_alpha * fade));
        // One call for each of the elements 1 to 3 of group 8, in that order.
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(alphas[i].a[0], 8u);
            EXPECT_EQ(alphas[i].a[1], i + 1);
            // Only the low byte is compared; what the register holds above it is left open.
            EXPECT_EQ(alphas[i].a[2] & 0xFF, expected & 0xFF) << fade;
        }
    }
}

// Adds a real draw list to the fixture, so that the bar's elements can be looked up by the
// priority and switch they were given.
class LevelBarTest : public SmallRoutines {
protected:
    void SetUp() override {
        SmallRoutines::SetUp();
        // Room for 16 entries. The base set-up has to come first, since this runs a game routine
        // on the memory it prepares.
        list = call_v0(func_80058FEC, {16});
        ASSERT_NE(list, 0u);
    }

    // The entry of the list for the element: its priority and switch byte.
    struct Entry {
        bool found;
        std::uint32_t priority;
        std::uint32_t enabled;
    };
    // Walks the list's entries for the one whose value is the element's address. An element that
    // is not in the list comes back with found false and zeros in the other two fields.
    Entry entry(std::uint32_t element) const {
        const std::uint32_t entries = read_u32(list + SortedElementList::entries);
        const std::uint32_t count = read_u16(list + SortedElementList::count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t e = entries + SortedElementEntry::size * i;
            if (read_u32(e + SortedElementEntry::value) == element)
                return {true, read_u8(e + SortedElementEntry::priority), read_u8(e + SortedElementEntry::on)};
        }
        return {false, 0, 0};
    }

    // The maker leaves the new bar's address in a global, so it is read from there and not from
    // the return register.
    std::uint32_t build(std::uint32_t priority) {
        call_v0(ovl1_func_800BBCBC, {list, priority});
        return read_u32(LevelBar::global);
    }
    // As the list's address comes first, the two floats go as bit patterns in the second and third
    // integer registers, and the level in the fourth.
    void show(float fade, float y, std::uint32_t level) {
        call_v0(ovl1_func_800BBE9C, {list, std::bit_cast<std::uint32_t>(fade), std::bit_cast<std::uint32_t>(y), level});
    }

    std::uint32_t list = 0;
};

TEST_F(LevelBarTest, TheBarsTwoElementsDrawThePlainWidgetsTextureInTheirColours) {
    const auto before = heap();
    const std::uint32_t bar = build(30);
    ASSERT_NE(bar, 0u);
    EXPECT_GT(heap().blocks, before.blocks);
    // Both sprites lie inside the bar's record, so their addresses are sums and not pointers to be
    // read.
    const std::uint32_t level = bar + LevelBar::level, backing = bar + LevelBar::backing;
    const std::uint32_t texture = read_u32(level + S::texture_ids);
    EXPECT_NE(texture, 0u);
    for (std::uint32_t e : {level, backing}) {
        EXPECT_EQ(read_float(e + S::x), -64.0f);
        EXPECT_EQ(read_float(e + S::y), 80.0f);
        EXPECT_EQ(read_float(e + S::x_scale), bar_scale);
        EXPECT_EQ(read_float(e + S::y_scale), bar_scale);
        // Masked, so other draw flags may be set without failing the test.
        EXPECT_EQ(read_u32(e + S::draw_flags) & LevelBar::translucent, LevelBar::translucent);
        EXPECT_EQ(read_u32(e + S::texture_ids), texture) << "both draw the one plain texture";
        EXPECT_EQ(read_u16(e + S::tiles_across), 2u);
        EXPECT_EQ(read_u16(e + S::tiles_down), 1u);
    }
    EXPECT_EQ((std::vector<std::uint32_t>{read_u8(level + S::red), read_u8(level + S::green), read_u8(level + S::blue)}),
              (std::vector<std::uint32_t>{255, 143, 32}));
    EXPECT_EQ((std::vector<std::uint32_t>{read_u8(backing + S::red), read_u8(backing + S::green), read_u8(backing + S::blue)}),
              (std::vector<std::uint32_t>{24, 40, 72}));
    const Entry a = entry(level), b = entry(backing);
    ASSERT_TRUE(a.found);
    ASSERT_TRUE(b.found);
    // The level sits one priority under the one asked for, the backing right at it: 30 gives 29
    // and 30.
    EXPECT_EQ(a.priority, 29u);
    EXPECT_EQ(b.priority, 30u);
    // The backing's shadow: two strips in the list at the bar's priority.
    const std::uint32_t shadow = bar + LevelBar::shadow;
    EXPECT_EQ(read_u32(shadow + DropShadowRecord::parent), backing);
    EXPECT_EQ(read_u16(shadow + DropShadowRecord::width), LevelBar::widget_width);
    EXPECT_EQ(read_u16(shadow + DropShadowRecord::height), LevelBar::widget_height);
    EXPECT_EQ(read_float(shadow + DropShadowRecord::extent), bar_shadow);
    // Unlike the two sprites, the strip is reached through a pointer in the shadow record, so its
    // address has to be read first.
    EXPECT_EQ(entry(read_u32(shadow + DropShadowRecord::bottom)).priority, 30u);
    EXPECT_EQ(read_u8(bar + LevelBar::pending), 0u);
}

// The level's priority is the bar's less one, kept in a byte: 0 - 1 wraps to 255.
TEST_F(LevelBarTest, APriorityOfZeroPutsTheLevelAtTheLastPriority) {
    const std::uint32_t bar = build(0);
    EXPECT_EQ(entry(bar + LevelBar::level).priority, 255u);
    EXPECT_EQ(entry(bar + LevelBar::backing).priority, 0u);
}

struct ShowCase {
    float fade;
    std::uint32_t level;
    bool level_shown, backing_shown;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << "fade " << c.fade << ", level " << c.level;
}

class LevelBarShown : public LevelBarTest, public ::testing::WithParamInterface<ShowCase> {};

// A fade of zero hides both elements. A level of 0 hides the level alone, so an empty bar still
// shows its backing.
TEST_P(LevelBarShown, FadeAndLevelDecideWhatShowsAndHowFarTheLevelReaches) {
    const ShowCase c = GetParam();
    const std::uint32_t bar = build(20);
    // The height differs from the 80 the bar is built with, so the checks on y prove that both
    // sprites were moved.
    show(c.fade, -42.5f, c.level);
    const std::uint32_t level = bar + LevelBar::level, backing = bar + LevelBar::backing;
    EXPECT_EQ(entry(level).enabled != 0, c.level_shown);
    EXPECT_EQ(entry(backing).enabled != 0, c.backing_shown);
    // The product is cut toward zero and then to its low byte, the same for both sprites.
    const auto alpha = static_cast<std::uint32_t>(static_cast<std::int32_t>(bar_alpha * c.fade)) & 0xFF;
    EXPECT_EQ(read_u8(level + S::alpha), alpha);
    EXPECT_EQ(read_u8(backing + S::alpha), alpha);
    // The scale is the plain quotient with no upper limit: level 255 is expected to give 255 /
    // bar_levels, level 0 gives 0.
    EXPECT_EQ(read_float(level + S::x_scale), static_cast<float>(c.level) / bar_levels);
    EXPECT_EQ(read_float(backing + S::x_scale), bar_scale) << "the backing keeps its scale";
    EXPECT_EQ(read_float(level + S::y), -42.5f);
    EXPECT_EQ(read_float(backing + S::y), -42.5f);
    // The shadow follows the backing in the same list.
    const std::uint32_t strip = read_u32(bar + LevelBar::shadow + DropShadowRecord::bottom);
    EXPECT_EQ(entry(strip).enabled != 0, c.backing_shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelBarShown,
                         ::testing::Values(ShowCase{1.0f, 4, true, true}, ShowCase{0.5f, 8, true, true},
                                           ShowCase{1.0f, 0, false, true}, ShowCase{0.0f, 4, false, false},
                                           ShowCase{-0.0f, 3, false, false}, ShowCase{0.25f, 255, true, true}));

}  // namespace

namespace {

using translated::records::ModelNode;

class ChainPush : public MainMenuTest {};

TEST_F(ChainPush, OntoAnEmptyChainTheNodeIsHeadWithNoLinks) {
    constexpr std::uint32_t head = 0x80500100u, node = 0x80500200u;
    write_u32(head, 0);
    // Both links start as marks, so the push has to write each of them and cannot count on a
    // cleared node.
    write_u32(node + ModelNode::next, 0xDEADBEEFu);
    write_u32(node + ModelNode::previous, 0xDEADBEEFu);
    translated::sky::push_part(rdram, mips::addr(head), mips::addr(node));
    EXPECT_EQ(read_u32(head), node);
    EXPECT_EQ(read_u32(node + ModelNode::next), 0u);
    EXPECT_EQ(read_u32(node + ModelNode::previous), 0u);
}

// The chain a, b becomes n, a, b. Three links change besides the head: n's two and the back link
// of a.
TEST_F(ChainPush, OntoTwoNodesTheOldHeadPointsBack) {
    constexpr std::uint32_t head = 0x80500100u, a = 0x80500200u, b = 0x80500300u, n = 0x80500400u;
    write_u32(head, a);
    write_u32(a + ModelNode::next, b);
    write_u32(a + ModelNode::previous, 0);
    write_u32(b + ModelNode::next, 0);
    write_u32(b + ModelNode::previous, a);
    // A stale link from an earlier chain: the new head must end with no previous node, whatever it
    // held before.
    write_u32(n + ModelNode::previous, 0x12345678u);
    translated::sky::push_part(rdram, mips::addr(head), mips::addr(n));
    EXPECT_EQ(read_u32(head), n);
    EXPECT_EQ(read_u32(n + ModelNode::next), a);
    EXPECT_EQ(read_u32(n + ModelNode::previous), 0u);
    EXPECT_EQ(read_u32(a + ModelNode::previous), n);
    EXPECT_EQ(read_u32(a + ModelNode::next), b) << "the rest of the chain stays";
    EXPECT_EQ(read_u32(b + ModelNode::previous), a);
}

}  // namespace

namespace {

// Records from game data and mods that leave RDRAM stop with one line
// naming the routine, before anything is written.
struct StopCase {
    const char* name;
    GeneratedFunction* fn;
    // At most four, one for each integer argument register; shorter lists are filled up with zeros
    // before the call.
    std::vector<std::uint32_t> args;
    // Matched as a regular expression anywhere in the child's error output, so it need not be the
    // whole line.
    const char* message;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SmallRoutineStops : public MainMenuTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SmallRoutineStops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
    // With no bar made the global is 0, and the routine that shows the bar must stop at address 0.
    write_u32(LevelBar::global, 0);
    // The body runs in a child process, as the stop ends the program with code 1. The match reads
    // only the error stream, so standard output is sent there first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            std::vector<std::uint32_t> a = c.args;
            a.resize(4, 0);
            set_args({a[0], a[1], a[2], a[3]});
            call(c.fn);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// Below 0x80000000, so not an address the console's cached memory segment covers.
constexpr std::uint32_t outside = 0x00001000u;
// Starts 16 bytes before 0x80800000, the end of 8 MB of RDRAM. The first byte is inside, so a
// check of the start address alone would let the record through.
constexpr std::uint32_t top = 0x807FFFF0u;

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallRoutineStops,
    ::testing::Values(
        StopCase{"WipeOutside", ovl1_func_800BBB74, {outside, 0, 0, 0}, "ovl1_func_800BBB74: record outside RDRAM at 0x00001000"},
        StopCase{"WheelAcrossTheEnd", ovl1_func_800BBBD4, {top, 0, 0}, "ovl1_func_800BBBD4: record outside RDRAM at 0x807FFFF0"},
        StopCase{"NoLevelBarMade", ovl1_func_800BBE9C, {0, 0, 0, 3}, "ovl1_func_800BBE9C: record outside RDRAM at 0x00000000"},
        StopCase{"PanelOutside", ovl1_func_800BC428, {outside, 0}, "ovl1_func_800BC428: record outside RDRAM at 0x00001000"},
        StopCase{"LoaderArgumentOutside", ovl1_func_800BC5B8, {outside}, "ovl1_func_800BC5B8: record outside RDRAM at 0x00001000"},
        StopCase{"OutcomeViewOutside", ovl1_func_800B07F8, {outside, 0x3F800000u, 0}, "ovl1_func_800B07F8: record outside RDRAM at 0x00001000"},
        StopCase{"FirstBackgroundViewOutside", ovl1_func_800B05A8, {top, 0x3F800000u, 0, 0},
                 "ovl1_func_800B05A8: record outside RDRAM at 0x807FFFF0"},
        StopCase{"SecondBackgroundViewOutside", ovl1_func_800B033C, {outside, 0}, "ovl1_func_800B033C: record outside RDRAM at 0x00001000"},
        StopCase{"BarWidgetOutside", ovl1_func_800BBD78, {outside, 0, 0}, "ovl1_func_800BBD78: record outside RDRAM at 0x00001000"}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The bar's and the slot texts' float steps against their C transcriptions
// built for the console's processor and run under qemu: products past 2^31
// among them.
class AlphaReference : public aesk_testing::MipsReferenceTest<LevelBarTest> {
protected:
    // Hands over the emulator, the reference program and a label for messages; the tests then look
    // up its results by name, such as "alpha0" or "scale0".
    AlphaReference() : MipsReferenceTest(QEMU_MIPS, ALPHA_REFERENCE_ELF, "the main menu's alphas'") {}
};

TEST_F(AlphaReference, TheBarsAlphaAndScaleAreTheCompilersBits) {
    const std::uint32_t bar = build(20);
    ASSERT_NE(bar, 0u);
    for (int c = 0; c < ALPHA_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        // Both factors are written as raw bits, so the routine multiplies exactly the floats the
        // reference did, with no decimal rounding between.
        write_u32(MainMenuImageData::bar_alpha, alpha_cases[c][0]);
        call_v0(ovl1_func_800BBE9C, {list, alpha_cases[c][1], 0, 1});
        EXPECT_EQ(read_u8(bar + LevelBar::level + S::alpha), ref("alpha" + std::to_string(c)));
        EXPECT_EQ(read_u8(bar + LevelBar::backing + S::alpha), ref("alpha" + std::to_string(c)));
    }
    for (int c = 0; c < SCALE_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        // Here the divisor changes and the level is the integer argument, while the fade stays at
        // 1.
        write_u32(MainMenuImageData::bar_levels, scale_cases[c][1]);
        call_v0(ovl1_func_800BBE9C, {list, std::bit_cast<std::uint32_t>(1.0f), 0, scale_cases[c][0]});
        // Compared as bits, since a float comparison would take 0 and -0 for equal and fail on a
        // NaN that matches.
        EXPECT_EQ(read_u32(bar + LevelBar::level + S::x_scale), ref("scale" + std::to_string(c)));
    }
}

TEST_F(AlphaReference, TheSlotTextsAlphaIsTheCompilersByte) {
    write_u32(MenuElementTable::at(8), record_at);
    write_u32(record_at + MenuFontRecord::in_use, 0);
    for (int c = 0; c < ALPHA_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        write_u32(MainMenuImageData::slot_text_alpha, alpha_cases[c][0]);
        stand_ins.clear();
        // The case's bits become a float only to be put in the register; the value itself is not
        // changed.
        mips::set_fpr_s(&ctx, 12, std::bit_cast<float>(alpha_cases[c][1]));
        watched_call(ovl1_func_800BC394, {"func_800779E4"}, {});
        const auto alphas = calls_of("func_800779E4");
        ASSERT_EQ(alphas.size(), 3u);
        for (const auto& a : alphas) EXPECT_EQ(a.a[2] & 0xFF, ref("alpha" + std::to_string(c)));
    }
}

}  // namespace

namespace {

// The slot pictures' alpha byte from t x scale x the image's multiplier:
// with the scale 1 the product is the reference's, past 2^31 included.
TEST_F(AlphaReference, TheSlotPicturesAlphaIsTheCompilersByte) {
    using F = FrontendSlot;
    using K = ProfileSlotData;
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {float_datum(K::threshold, 2147483648.0f, "2^31 of the unsigned conversion"),
                                       float_datum(K::translucent, 0.5f, "the translucent threshold")});
    // The routine gets no list as an argument, so the list is stored in the scene's global.
    const std::uint32_t slots_list = call_v0(func_80058FEC, {FrontendScene::list_size});
    write_u32(FrontendScene::list, slots_list);
    for (std::uint32_t i = 0; i < F::count; ++i) {
        // Slot 0 has its descriptor at 0x80500000 and its sprite at 0x80500080, slot 1 at
        // 0x80500100 and 0x80500180, so no two records overlap.
        const std::uint32_t d = record_at + 0x100 * i, sprite = d + 0x80;
        write_u32(d + PictureDescriptor::sprite, sprite);
        write_u32(F::at(i) + F::widget, d);
        write_u8(F::at(i) + F::state, F::idle);
        // With opacity 1 the three-factor product comes down to time times multiplier, which is
        // what the reference computed.
        write_float(F::at(i) + F::opacity, 1.0f);
        write_float(F::at(i) + F::time, 0.0f);
        call_v0(func_80058CC0, {slots_list, sprite, 10});
    }
    for (int c = 0; c < ALPHA_CASE_COUNT; ++c) {
        SCOPED_TRACE(c);
        write_u32(K::alpha, alpha_cases[c][0]);
        // Only slot 0 takes the case's time; the others stay at 0, and the alpha is read from slot
        // 0's sprite.
        write_u32(F::at(0) + F::time, alpha_cases[c][1]);
        call_v0(ovl1_func_800AF450, {0, 0, 0});
        EXPECT_EQ(read_u8(record_at + 0x80 + S::alpha), ref("alpha" + std::to_string(c)));
    }
}

}  // namespace
