// The mission menu's logic on a planted HUD block: the menu actions, the
// opening and closing with their fades and what they save and restore, the
// pages and the cursor, the toggles and sliders, the goal reminders, and
// the frames in which the free camera holds the menu.
#include "mission_hud/tests/mission_menu_fixture.h"

#include <cmath>

namespace {

using namespace mission_menu_test;
using V = Values;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

// Gives a float's raw bit pattern, so that a float passed to a recorded call can be compared with
// the call's integer argument word.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Plants four menu pages over the base fixture's block. Each entry is written as flags, label and
// parameter. The cursor counts selectable entries and passes over goal lines and spacers: on page
// 0 the cursor values are 0 sub-page, 1 option toggle, 2 mode toggle, 3 state toggle, 4 slider, 5
// leave, 6 close and 7 the toggle at the bar's right end. The tests hard-code these numbers, so
// adding or moving an entry here shifts them.
class MenuLogic : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the pages would be written into a block that was never set up.
        if (HasFatalFailure()) return;
        // Page 0: a sub-page, a goal line, the three toggles, a slider, leave,
        // close and a mode toggle labelled like the bar's right end.
        write_page(0, {{E::selectable | E::sub_page, 20, 1},
                       {E::goal, 0, 0},
                       {E::selectable | E::toggle_option, 21, 3},
                       {E::selectable | E::toggle_mode, 22, 7},
                       {E::selectable | E::toggle_state, 23, 33},
                       {E::selectable | E::slider, 24, 0},
                       {E::selectable | E::leave, 25, 0},
                       {E::selectable | E::close, 26, 0},
                       {E::selectable | E::toggle_mode, E::label_right_end, -1}});
        // Page 1: a spacer, a toggle, the way back to page 0 and a slider
        // labelled like the bar's left end.
        write_page(1, {{E::spacer, 2, 0},
                       {E::selectable | E::toggle_state, 30, 2},
                       {E::selectable | E::sub_page, 31, 0},
                       {E::selectable | E::slider, E::label_left_end, 1}});
        // Page 2 leads nowhere back; page 3 has nothing to select.
        write_page(2, {{E::selectable | E::toggle_state, 40, 4}, {E::selectable | E::close, 41, 0}});
        // Gives the cursor a selectable count of 0, which the wrap-around steps use to reach -1
        // and 0.
        write_page(3, {{E::goal, 1, 0}, {E::spacer, 1, 0}});
    }
    // Page 0 has nine entries and one is a goal line, which leaves 8 and a cursor range of 0 to 7.
    // It has to change together with the page 0 table.
    static constexpr std::int32_t n0 = 8;  // selectable entries of page 0
};

// ---- actions ---------------------------------------------------------------------

TEST_F(MenuLogic, EachActionIsItsButtonOrTheStickPastItsThreshold) {
    // One row per action. The stick is tried at the threshold itself and then at the neighbouring
    // float beyond it, which pins the comparison as strict. Rows 4 to 6 keep the stick at rest in
    // both places, as those actions answer to a button alone.
    struct Case {
        std::uint32_t action;
        std::uint16_t button;
        float x, y;  // the stick at the threshold: not yet
        float x_past, y_past;
    };
    const float up = V::stick_up, down = V::stick_down, left = V::stick_left, right = V::stick_right;
    const Case cases[] = {
        {0, button_up, 0.0f, up, 0.0f, std::nextafter(up, 1.0f)},
        {1, button_down, 0.0f, down, 0.0f, std::nextafter(down, -1.0f)},
        {2, button_left, left, 0.0f, std::nextafter(left, -1.0f), 0.0f},
        {3, button_right, right, 0.0f, std::nextafter(right, 1.0f), 0.0f},
        {4, button_back, 0.0f, 0.0f, 0.0f, 0.0f},
        {5, button_start, 0.0f, 0.0f, 0.0f, 0.0f},
        {6, button_accept, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    // The seven menu buttons together. Masking one out presses the other six at once, so a single
    // call shows that none of them triggers the action under test.
    const std::uint16_t all = button_up | button_down | button_left | button_right | button_back | button_start | button_accept;
    // Calls the game function with the controller in the first argument and the action in the
    // second, and returns its result register.
    const auto test = [&](std::uint32_t action) {
        set_args({0, action});
        call_game(ovl0_func_800B33F0);
        return v0();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        stick(0.0f, 0.0f);
        press(c.button);
        EXPECT_EQ(test(c.action), 1u);
        press(static_cast<std::uint16_t>(all & ~c.button));
        EXPECT_EQ(test(c.action), 0u) << "another button";
        press(0);
        stick(c.x, c.y);
        EXPECT_EQ(test(c.action), 0u) << "at the threshold";
        stick(c.x_past, c.y_past);
        // Actions 0 to 3 have a stick direction and must now read 1. The others still have a
        // centred stick and no button, so they read 0.
        EXPECT_EQ(test(c.action), c.action <= 3 ? 1u : 0u) << "one step past it";
    }
    // Action 7 lies past the last row: even with all buttons down and the stick in the corner it
    // yields 0.
    press(0xFFFF);
    stick(1.0f, 1.0f);
    EXPECT_EQ(test(7), 0u);
    // Controller 1 reads its own pad and stick.
    press(0);
    stick(0.0f, 0.0f);
    // Controller 1's pad copy lies one PadCopy::size after controller 0's. Controller 0 has no
    // button down and a centred stick, so a result of 1 can come only from the second copy.
    write_u16(CameraGlobals::player_buttons_table + PadCopy::size + PadCopy::buttons, button_accept);
    set_args({1, 6});
    call_game(ovl0_func_800B33F0);
    EXPECT_EQ(v0(), 1u);
}

// ---- opening and closing ------------------------------------------------------------

TEST_F(MenuLogic, StaysClosedUntilThePauseAsksForIt) {
    // Time passes but no pause is set, so neither the state nor the phase may move, and pad 0
    // keeps the lock mask that opening would zero.
    frame(0.25f);
    EXPECT_EQ(state(), B::menu_closed);
    EXPECT_EQ(read_float(block + B::menu_phase), 0.0f);
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), 0x1111u);
}

// Runs one opening frame over fields filled with leftovers, then checks the reset values, the
// backdrop's structures, the pad masks and the order of the sound calls.
TEST_F(MenuLogic, OpeningBuildsTheBackdropSavesThePadsAndStartsTheSounds) {
    write_u32(CameraGlobals::mission_end_code, MissionFrame::phase_paused);
    // Leftover values that differ from every expected result, so a field the opening fails to
    // reset shows up instead of passing by chance.
    for (std::uint32_t f : {B::menu_fade, B::menu_phase, B::menu_cursor_time, B::menu_model_phase, B::menu_repeat})
        write_float(block + f, 9.0f);
    set_cursor(5);
    write_u8(block + B::menu_page, 2);
    write_u8(block + B::menu_goal_cursor, 3);
    write_u8(block + B::menu_apply_delay, 2);
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    frame(0.125f);
    EXPECT_EQ(state(), B::menu_opening);
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(page(), 0u);
    // The latch starts out set, so an accept button already down when the menu opens does not
    // count as a press.
    EXPECT_EQ(read_u8(block + B::menu_latch), 1u);
    EXPECT_EQ(read_u8(block + B::menu_apply_delay), 0u);
    EXPECT_EQ(read_u8(block + B::menu_goal_cursor), 0u);
    // The first opening frame already fades and turns.
    EXPECT_EQ(read_float(block + B::menu_fade), 0.125f);
    // The comparison is exact, so the factors are multiplied in this order; another grouping could
    // round differently.
    EXPECT_EQ(read_float(block + B::menu_phase), 0.125f * V::phase_a * V::phase_b);
    for (std::uint32_t f : {B::menu_cursor_time, B::menu_model_phase, B::menu_repeat}) EXPECT_EQ(read_float(block + f), 0.0f) << f;
    // Still the full starting interval: the 0.125 s of this frame is not taken off it.
    EXPECT_EQ(read_float(block + B::menu_reminder), V::first_reminder);
    // The backdrop: its node, matrix, mesh, quad and corners.
    const std::uint32_t node = block + B::menu_node;
    for (std::uint32_t f : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child, ModelNode::mesh_word})
        EXPECT_EQ(read_u32(node + f), 0u) << f;
    EXPECT_EQ(read_u32(node + ModelNode::meshes), block + B::menu_backdrop);
    // Nine values of a 3 by 3 identity followed by the translation 0, 0, 1.
    const float identity_moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
    for (std::uint32_t k = 0; k < 12; ++k) EXPECT_EQ(read_float(block + B::menu_matrix + 4 * k), identity_moved[k]) << k;
    const std::uint32_t mesh = block + B::menu_backdrop;
    EXPECT_EQ(read_u32(mesh + ModelMesh::flags), 0x02560000u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::vertex_count), 4u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::geometry), block + B::menu_quad);
    EXPECT_EQ(read_u32(mesh + ModelMesh::vertices), block + B::menu_vertices);
    for (std::uint32_t f : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights, ModelMesh::word_18,
                            ModelMesh::depth_reference, ModelMesh::normals, ModelMesh::state, ModelMesh::frame_stamp})
        EXPECT_EQ(read_u32(mesh + f), 0u) << f;
    EXPECT_EQ(read_u32(block + B::menu_quad + PrimitiveGroup::first), block + 0xD30);
    EXPECT_EQ(read_u32(block + B::menu_quad + PrimitiveGroup::count), 1u);
    EXPECT_EQ(read_u32(block + 0xD30), 0x0Au);
    EXPECT_EQ(read_u32(block + 0xD34), 0x060C5140u);
    // The four vertex indices run backwards, 3, 2, 1, 0, as consecutive halfwords that end right
    // before the word at 0xD44.
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(read_u16(block + 0xD3C + 2 * k), 3 - k);
    EXPECT_EQ(read_u32(block + 0xD44), 0u);
    const std::int16_t corners[4][3] = {{-256, -256, 0}, {256, -256, 0}, {256, 256, 0}, {-256, 256, 0}};
    // Vertices lie 8 bytes apart, and the first three halfwords of each are its coordinates. The
    // fourth halfword is not checked.
    for (std::uint32_t k = 0; k < 4; ++k)
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(block + 0xD48 + 8 * k + 2 * i)), corners[k][i]) << k << " " << i;
    // The pads saved and locked out of the game.
    for (std::uint32_t p = 0; p < 4; ++p) {
        // Each pad has its own value, 0x1111 to 0x4444, so a mask saved into the wrong pad's place
        // would be noticed.
        EXPECT_EQ(read_u16(block + B::menu_saved_input + 2 * p), 0x1111u * (p + 1));
        EXPECT_EQ(read_u16(MissionInput::pad_lock_masks + 2 * p), 0u);
    }
    const std::vector<RecordedCall> sounds = calls.named({"func_8008DE7C", "func_8008D91C"});
    // Stops here on a wrong count, since the indexing below would otherwise read past the vector's
    // end.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].name, "func_8008DE7C");
    EXPECT_EQ(sounds[0].a[0], 23u);
    EXPECT_EQ(sounds[0].a[1], 10u);
    EXPECT_EQ(sounds[1].name, "func_8008DE7C");
    EXPECT_EQ(sounds[1].a[0], 22u);
    EXPECT_EQ(sounds[1].a[1], 10u);
    EXPECT_EQ(sounds[2].name, "func_8008D91C");
    EXPECT_EQ(sounds[2].a[0], 127u);
    EXPECT_EQ(sounds[2].a[1], 0u);
    EXPECT_EQ(sounds[2].a[2], 10u);
    EXPECT_EQ(calls.named({"func_80012900"}).size(), 1u);
}

// Opens and closes the menu under both values of the mode's bit 0. With the bit set, 0x0C moves
// from word b to word a and closing moves it back. With it clear, opening turns 0x11 off in a and
// on in b, and moves 0x04 into a; closing undoes just the 0x04. So a goes from 0xF0F1 to 0xF0E4
// and then 0xF0E0, and the 0x11 bits stay as opening left them.
TEST_F(MenuLogic, TheLayerMasksFollowTheModesFirstBitAndComeBackOnClose) {
    struct Case {
        std::uint32_t mode;
        std::uint32_t a, b;              // before
        std::uint32_t open_a, open_b;    // while open
        std::uint32_t closed_a, closed_b;
    };
    const Case cases[] = {
        {0x1, 0xF0F3, 0x0F0C, 0xF0FF, 0x0F00, 0xF0F3, 0x0F0C},
        {0x0, 0xF0F1, 0x0F04, 0xF0E4, 0x0F11, 0xF0E0, 0x0F15},
        {0x0, 0x0000, 0xFFFF, 0x0004, 0xFFFB, 0x0000, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        write_u32(mode, c.mode);
        write_u32(video_option_flags_a, c.a);
        write_u32(video_option_flags_b, c.b);
        open_menu();
        EXPECT_EQ(read_u32(video_option_flags_a), c.open_a);
        EXPECT_EQ(read_u32(video_option_flags_b), c.open_b);
        // Ending the pause makes the next frame start the close. That frame has no length, so the
        // fade is still full, and one step of fade_length then brings it to exactly 0, which
        // already counts as closed. Each case must end closed for the next one to open afresh.
        write_u32(CameraGlobals::mission_end_code, 0);
        frame(0.0f);
        ASSERT_EQ(state(), B::menu_closing);
        frame(V::fade_length);
        ASSERT_EQ(state(), B::menu_closed);
        EXPECT_EQ(read_u32(video_option_flags_a), c.closed_a);
        EXPECT_EQ(read_u32(video_option_flags_b), c.closed_b);
    }
}

TEST_F(MenuLogic, FadesReachTheirEndsExactlyAndTheCloseRestoresThePads) {
    write_u32(CameraGlobals::mission_end_code, MissionFrame::phase_paused);
    frame(0.0f);
    frame(0.375f);
    EXPECT_EQ(state(), B::menu_opening);
    EXPECT_EQ(read_float(block + B::menu_fade), 0.375f);
    frame(0.375f);  // past the length: held at it
    EXPECT_EQ(state(), B::menu_open);
    EXPECT_EQ(read_float(block + B::menu_fade), V::fade_length);
    // Closing: the close entry, the fade back to 0 and past it.
    set_cursor(6);
    press(button_accept);
    frame(0.0f);
    frame(0.0f);  // the opening's latch held: nothing yet
    EXPECT_EQ(state(), B::menu_open);
    press(0);
    frame(0.0f);
    // Created after the opening has finished, so its list holds calls of the close alone.
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    press(button_accept);
    frame(0.0f);
    EXPECT_EQ(state(), B::menu_closing);
    // The pause code is still set, as it was the menu entry that began the close. The event bit
    // 0x20 must wait until the fade has ended.
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0u);
    frame(0.375f);
    EXPECT_EQ(state(), B::menu_closing);
    EXPECT_EQ(read_float(block + B::menu_fade), 0.125f);
    // The pads stay locked out through the whole fade and get their masks back in the frame that
    // reaches the closed state.
    for (std::uint32_t p = 0; p < 4; ++p) EXPECT_EQ(read_u16(MissionInput::pad_lock_masks + 2 * p), 0u);
    frame(0.375f);
    EXPECT_EQ(state(), B::menu_closed);
    EXPECT_EQ(read_float(block + B::menu_fade), -0.25f);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x20u);
    for (std::uint32_t p = 0; p < 4; ++p) EXPECT_EQ(read_u16(MissionInput::pad_lock_masks + 2 * p), 0x1111u * (p + 1));
    const std::vector<RecordedCall> buses = calls.named({"func_8008DE7C"});
    // The same two buses as on opening, now given 254 where opening gave 10.
    ASSERT_EQ(buses.size(), 2u);
    EXPECT_EQ(buses[0].a[0], 23u);
    EXPECT_EQ(buses[0].a[1], 254u);
    EXPECT_EQ(buses[1].a[0], 22u);
    EXPECT_EQ(buses[1].a[1], 254u);
    const std::vector<RecordedCall> accepted = calls.named({"func_8008DB88"});
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].a[0], 23u);
    EXPECT_EQ(accepted[0].a[1], 95u);
    EXPECT_EQ(accepted[0].a[2], 64u);
}

TEST_F(MenuLogic, AcceptHeldAcrossTheOpeningActsOnlyAfterReleaseAndPress) {
    write_u32(CameraGlobals::mission_end_code, MissionFrame::phase_paused);
    press(button_accept);
    frame(0.0f);
    frame(V::fade_length);
    // The menu is fully open and accept is still down, so these frames would enter page 1 if the
    // latch did not hold it back.
    for (int i = 0; i < 3; ++i) frame(0.0f);
    EXPECT_EQ(page(), 0u) << "the first entry opens page 1 only on a new press";
    press(0);
    frame(0.0f);
    EXPECT_EQ(read_u8(block + B::menu_latch), 0u);
    // Start works as accept does: it enters the sub-page and sets the latch again.
    press(button_start);
    frame(0.0f);
    EXPECT_EQ(page(), 1u);
    EXPECT_EQ(read_u8(block + B::menu_latch), 1u);
}

// Closes from the full fade of 0.5. A step of 0.375 leaves 0.125 and clears the lost bit, while
// 0.25 leaves 0.25, which is not yet low enough. With the saved pause byte at 0 the bit stays even
// at 0.125.
TEST_F(MenuLogic, TheCloseOfALostPlayersPauseClearsTheLostBitOnceTheFadeIsLow) {
    struct Case {
        std::uint8_t was_clear;
        float dt;  // of the closing frame, from the full fade
        bool cleared;
    };
    const Case cases[] = {{1, 0.375f, true}, {1, 0.25f, false}, {0, 0.375f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        write_u8(MissionFrame::pause_bit8_was_clear, c.was_clear);
        open_menu();
        // The extra bit 0x1000 shows that clearing the lost bit leaves its neighbours in the word
        // alone.
        write_u32(mission_flags, mission_flag_player_lost | 0x1000);
        write_u32(CameraGlobals::mission_end_code, 0);
        frame(0.0f);
        ASSERT_EQ(state(), B::menu_closing);
        frame(c.dt);
        EXPECT_EQ(state(), B::menu_closing);
        EXPECT_EQ((read_u32(mission_flags) & mission_flag_player_lost) == 0, c.cleared);
        EXPECT_NE(read_u32(mission_flags) & 0x1000, 0u);
        // Long enough to finish any remaining fade, so the next case starts from a closed menu.
        frame(1.0f);
        ASSERT_EQ(state(), B::menu_closed);
    }
}

// ---- pages and the cursor ---------------------------------------------------------

TEST_F(MenuLogic, PagesAndTheCursorMoveAsTheTablesSay) {
    // One press from a given page and cursor, with the page and cursor it must lead to.
    struct Step {
        const char* what;
        std::uint16_t buttons;
        std::int32_t cursor_before;  // -2 keeps the cursor
        std::uint32_t page, expected_page;
        std::int32_t expected_cursor;
    };
    // Entering a page puts the cursor on the entry that leads back to the page just left. Page 1's
    // is its third entry but, after the spacer, selectable number 1. Page 2 has none, so its last
    // selectable entry, 1, is taken. Up from 0 gives n - 1 and down past the end gives 0, which on
    // page 3 with n = 0 become -1 and 0. On page 1, right from cursor 2 wraps to 0, as there are
    // three selectable entries.
    const Step steps[] = {
        {"the sub-page opens on its way back", button_accept, 0, 0, 1, 1},
        {"back returns to page 0", button_back, -2, 1, 0, 0},
        {"back on page 0 does nothing", button_back, 3, 0, 0, 3},
        {"the way back leads to its page's first entry", button_accept, 1, 1, 0, 0},
        {"no way back: the last selectable entry", button_accept, 0, 0, 2, 1},
        {"down", button_down, 2, 0, 0, 3},
        {"up", button_up, 2, 0, 0, 1},
        {"up wraps to n - 1", button_up, 0, 0, 0, n0 - 1},
        {"down wraps to 0", button_down, n0 - 1, 0, 0, 0},
        {"down from past n wraps to 0", button_down, n0 + 3, 0, 0, 0},
        {"left on label 50 moves up", button_left, 7, 0, 0, 6},
        {"right on label 50 does not move", button_right, 7, 0, 0, 7},
        {"right on label 49 moves down", button_right, 2, 1, 1, 0},
        {"left on label 49 does not move", button_left, 2, 1, 1, 2},
        {"nothing to select: up leaves -1", button_up, 0, 3, 3, -1},
        {"nothing to select: down gives 0", button_down, 0, 3, 3, 0},
    };
    open_menu();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        write_u8(block + B::menu_page, static_cast<std::uint8_t>(s.page));
        if (s.cursor_before != -2) set_cursor(s.cursor_before);
        // A delay left by the step before would swallow this press, so it is run out first.
        write_float(block + B::menu_repeat, 0.0f);
        // Selected by its text, so renaming the step in the table without changing this line would
        // drop its special page link. The std::string makes it a comparison of characters, not of
        // pointers.
        if (std::string(s.what) == "no way back: the last selectable entry") {
            // Page 0's sub-page leads to page 2 this time, which has no way back.
            write_u16(HudMenuPages::at(0) + E::parameter, 2);
        }
        tap(s.buttons);
        EXPECT_EQ(page(), s.expected_page);
        EXPECT_EQ(cursor(), s.expected_cursor);
        // Puts the link to page 1 back after every step, whether or not it was changed.
        write_u16(HudMenuPages::at(0) + E::parameter, 1);
    }
}

TEST_F(MenuLogic, SubPagesAndBackSetTheirRemindersAndRestartTheGoals) {
    open_menu();
    // A nonzero goal cursor, so that the 0 read after the page change proves a restart.
    write_u8(block + B::menu_goal_cursor, 2);
    tap(button_accept);
    ASSERT_EQ(page(), 1u);
    EXPECT_EQ(read_float(block + B::menu_reminder), V::sub_page_reminder);
    EXPECT_EQ(read_u8(block + B::menu_goal_cursor), 0u);
    write_u8(block + B::menu_goal_cursor, 3);
    tap(button_back);
    EXPECT_EQ(page(), 0u);
    EXPECT_EQ(read_u8(block + B::menu_goal_cursor), 0u);
    // The release frame on page 0 counts the reminder down already.
    EXPECT_EQ(read_float(block + B::menu_reminder), V::back_reminder);
}

// Holds a direction across frames. The down delay is 0.375 s, run out by 0.25 and 0.125; the up
// delay is 0.25 s, run out by two frames of 0.125. A delay that reaches exactly 0 lets the cursor
// move.
TEST_F(MenuLogic, TheCursorAutoRepeatsAfterItsDelays) {
    open_menu();
    set_cursor(3);
    press(button_down);
    frame(0.0f);
    EXPECT_EQ(cursor(), 4);
    EXPECT_EQ(read_float(block + B::menu_repeat), V::repeat_down);
    EXPECT_EQ(read_float(block + B::menu_cursor_time), V::pulse_down);
    frame(0.25f);
    EXPECT_EQ(cursor(), 4) << "0.125 s of the delay left";
    frame(0.125f);
    EXPECT_EQ(cursor(), 5) << "the delay run out exactly";
    press(button_up);
    // The button changes from down to up with no release between, so the delay is cleared by hand
    // to let the first move up happen at once.
    write_float(block + B::menu_repeat, 0.0f);
    frame(0.0f);
    EXPECT_EQ(cursor(), 4);
    EXPECT_EQ(read_float(block + B::menu_repeat), V::repeat_up);
    EXPECT_EQ(read_float(block + B::menu_cursor_time), V::pulse_up);
    frame(0.125f);
    EXPECT_EQ(cursor(), 4);
    frame(0.125f);
    EXPECT_EQ(cursor(), 3);
    // Letting go resets the delay: the next press moves at once.
    press(0);
    frame(0.0f);
    EXPECT_EQ(read_float(block + B::menu_repeat), 0.0f);
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    tap(button_down);
    EXPECT_EQ(cursor(), 4);
    const std::vector<RecordedCall> moves = calls.named({"func_8008DB88"});
    ASSERT_EQ(moves.size(), 1u);
    // A cursor move passes 22 as the first argument, where an accepted entry passes 23.
    EXPECT_EQ(moves[0].a[0], 22u);
}

// ---- toggles, leaving, sliders ------------------------------------------------------

TEST_F(MenuLogic, ToggleFlipsItsBitOncePerPressByTheShiftsLowFiveBits) {
    // One toggle and the single bit it must flip in its word. The shift uses the parameter's low
    // five bits: 33 gives 33 - 32 = 1, and -1 gives 31.
    struct Case {
        const char* what;
        std::uint32_t page;
        std::int32_t cursor;
        std::uint32_t word;
        std::uint32_t bit;
    };
    const Case cases[] = {
        {"0x0004: the player's option word", 0, 1, option_word, 1u << 3},
        {"0x0008: the mode flags", 0, 2, mode, 1u << 7},
        {"0x0002 with 33: bit 1 of the mission flags", 0, 3, mission_flags, 1u << 1},
        {"0x0008 with -1: bit 31 of the mode flags", 0, 7, mode, 1u << 31},
    };
    open_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u8(block + B::menu_page, static_cast<std::uint8_t>(c.page));
        set_cursor(c.cursor);
        const std::uint32_t before = read_u32(c.word);
        press(button_accept);
        frame(0.0f);
        EXPECT_EQ(read_u8(block + B::menu_apply_delay), 3u);
        // The latch set by the first frame keeps a held button from flipping the bit again; two
        // more flips would go unseen in the XOR, but a flip per frame would change the latch rule
        // tested elsewhere.
        for (int i = 0; i < 2; ++i) frame(0.0f);  // held: once
        // The XOR with the earlier word leaves exactly the changed bits, so a flip of any other
        // bit fails as well.
        EXPECT_EQ(read_u32(c.word) ^ before, c.bit);
        press(0);
        frame(0.0f);
        // Drops the pending countdown so that it cannot run out in the middle of a later step.
        write_u8(block + B::menu_apply_delay, 0);
        tap(button_accept);
        EXPECT_EQ(read_u32(c.word), before) << "a second press flips it back";
        write_u8(block + B::menu_apply_delay, 0);
    }
}

// Two effects of a toggle: the audio call comes in the frame of the press, while the save call
// waits. The press sets the delay to 3; the frames after it count 2, 1, 0, and the call comes
// once, on reaching 0.
TEST_F(MenuLogic, ModeBitSevenReappliesTheAudioAndPageZeroSavesAfterThreeFrames) {
    open_menu();
    set_cursor(2);
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    press(button_accept);
    frame(0.0f);
    EXPECT_EQ(calls.named({"func_80062EF4"}).size(), 1u);
    // Moves to the option toggle without pressing it; the frame only releases the button and takes
    // the first step of the countdown.
    set_cursor(1);
    press(0);
    frame(0.0f);
    EXPECT_EQ(calls.named({"func_80062EF4"}).size(), 1u) << "bit 3 of the option word applies nothing at once";
    EXPECT_EQ(read_u8(block + B::menu_apply_delay), 2u);
    EXPECT_EQ(calls.named({"func_80062C48"}).size(), 0u);
    frame(0.0f);
    EXPECT_EQ(calls.named({"func_80062C48"}).size(), 0u);
    frame(0.0f);
    EXPECT_EQ(calls.named({"func_80062C48"}).size(), 1u);
    frame(0.0f);
    EXPECT_EQ(calls.named({"func_80062C48"}).size(), 1u);
    // Off page 0 the delay waits.
    write_u8(block + B::menu_apply_delay, 3);
    write_u8(block + B::menu_page, 2);
    frame(0.0f);
    EXPECT_EQ(read_u8(block + B::menu_apply_delay), 3u);
}

TEST_F(MenuLogic, LeavingClearsTheResultAndAsksTheFrameToEnd) {
    open_menu();
    write_u8(GamePlayState::address + GamePlayState::mission_result, 4);
    // A bit already set before leaving, so the expected 0x101 shows that the request is added to
    // the flags and does not replace them.
    write_u32(CameraGlobals::mission_event_flags, 0x100);
    set_cursor(5);
    tap(button_accept);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_result), 0u);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x101u);
    // Leaving does not start the menu's own fade; the state is still open after the press.
    EXPECT_EQ(state(), B::menu_open);
}

TEST_F(MenuLogic, SlidersMoveTheirLevelClampedAndApplyTheAudioEveryMove) {
    // A push of one slider for a single frame of dt seconds, with the level byte before and after.
    struct Case {
        const char* what;
        std::uint32_t page;
        std::int32_t cursor;
        std::uint32_t level;  // byte
        std::uint8_t start;
        std::uint16_t button;
        float dt;
        std::uint8_t expected;
    };
    // The numbers fit 40 units a second down and 64 up. Left for 0.25 s takes 10 from 100. Left
    // for 0.0124 s gives 99.504, stored as 99, and right for 0.0153 s gives 100.979, stored as
    // 100: the fraction of the new level is cut off, not rounded. The long pushes would reach -35
    // and 184 and stop at 0 and 127.
    const Case cases[] = {
        {"left", 0, 4, levels, 100, button_left, 0.25f, 90},
        {"left truncates", 0, 4, levels, 100, button_left, 0.0124f, 99},
        {"left stops at 0", 0, 4, levels, 5, button_left, 1.0f, 0},
        {"right", 0, 4, levels, 100, button_right, 0.25f, 116},
        {"right truncates", 0, 4, levels, 100, button_right, 0.0153f, 100},
        {"right stops at the most", 0, 4, levels, 120, button_right, 1.0f, 127},
        {"slider 1", 1, 2, levels + 1, 50, button_left, 0.25f, 40},
    };
    open_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u8(block + B::menu_page, static_cast<std::uint8_t>(c.page));
        set_cursor(c.cursor);
        write_u8(c.level, c.start);
        // Cleared before each push, so a 3 read afterwards was set by this one.
        write_u8(block + B::menu_apply_delay, 0);
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        press(c.button);
        frame(c.dt);
        press(0);
        EXPECT_EQ(read_u8(c.level), c.expected);
        EXPECT_EQ(calls.named({"func_80062EF4"}).size(), 1u);
        // The delay is checked on page 0 alone; for the slider on page 1 the expression compares 3
        // with itself.
        EXPECT_EQ(c.page == 0 ? read_u8(block + B::menu_apply_delay) : 3u, 3u);
    }
    // Held at its end, the slider still applies on every frame it is pushed.
    write_u8(block + B::menu_page, 0);
    set_cursor(4);
    write_u8(levels, 0);
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    press(button_left);
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(read_u8(levels), 0u);
    EXPECT_EQ(calls.named({"func_80062EF4"}).size(), 2u);
}

// The flag is the inverse of the option bit and is refreshed on plain frames: the word is written
// directly here and no toggle is pressed.
TEST_F(MenuLogic, TheMirroredOptionFollowsBitThreeOfTheOptionWord) {
    open_menu();
    write_u32(mission_flags, 0);
    write_u32(option_word, 0x8);
    frame(0.0f);
    EXPECT_EQ(read_u32(mission_flags) & mission_flag_option_off, 0u);
    write_u32(option_word, 0);
    frame(0.0f);
    EXPECT_EQ(read_u32(mission_flags) & mission_flag_option_off, mission_flag_option_off);
}

// ---- goal reminders -----------------------------------------------------------------

TEST_F(MenuLogic, RemindersCycleTheGoalsSkippingThoseWithoutSpeechOrDone) {
    // Goal 1 has no speech, goal 2 has failed, goal 3 is spoken; then goal 0.
    write_u8(MissionGoals::speech_of(mission, 1), MissionGoals::no_speech);
    // Bit 2 of this byte marks goal 2 as failed, and the zero in the other byte leaves no goal
    // done.
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0x4);
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a, 0x0);
    open_menu();
    struct Expect {
        std::uint32_t spoken;
        std::uint32_t next_cursor;
        float reminder;
    };
    // What each expired reminder must leave behind. A skipped goal still uses up a turn: the
    // cursor moves on by one, nothing is spoken, and the shorter-lived wait skipped_next is set.
    // After goal 3 the cursor wraps to 0 and the wait is spoken_cycle.
    const Expect cycle[] = {
        {0, 1, V::spoken_next},
        {B::no_goal, 2, V::skipped_next},
        {B::no_goal, 3, V::skipped_next},
        {3, 0, V::spoken_cycle},
        {0, 1, V::spoken_next},
    };
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    std::vector<std::uint32_t> clips;
    for (const Expect& e : cycle) {
        // Stepping by precisely the time left brings the count to 0, which is enough to trigger
        // the reminder.
        const float left = read_float(block + B::menu_reminder);
        frame(left);  // runs out exactly
        EXPECT_EQ(read_u8(block + B::menu_spoken_goal), e.spoken);
        EXPECT_EQ(read_u8(block + B::menu_goal_cursor), e.next_cursor);
        EXPECT_EQ(read_float(block + B::menu_reminder), e.reminder);
        frame(0.0f);
        EXPECT_EQ(read_u8(block + B::menu_spoken_goal), B::no_goal) << "only the frame it started";
    }
    for (const RecordedCall& c : calls.named({"func_8005BB58"})) {
        clips.push_back(c.a[0]);
        EXPECT_EQ(c.a[1], 115u);
        EXPECT_EQ(c.a[2], bits(0.0f));
        EXPECT_EQ(c.a[3], 128u);
    }
    // The clip number is the goal's speech number plus 704, so goals 0 and 3 with speech 10 and 13
    // give 714 and 717. The two skipped goals add no call.
    EXPECT_EQ(clips, (std::vector<std::uint32_t>{10 + 704, 13 + 704, 10 + 704}));
    // A goal done (bit in the first goal byte) is skipped as well.
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a, 0x2);
    // Gives goal 1 a speech line again, so that the done bit, 0x2 for goal 1, is the one reason
    // left to skip it.
    write_u8(MissionGoals::speech_of(mission, 1), 11);
    frame(read_float(block + B::menu_reminder));
    EXPECT_EQ(read_u8(block + B::menu_spoken_goal), B::no_goal);
    EXPECT_EQ(read_u8(block + B::menu_goal_cursor), 2u);
}

TEST_F(MenuLogic, SpeechPlayingHoldsTheReminderAndTheSpokenGoal) {
    open_menu();
    write_u8(block + B::menu_spoken_goal, 2);
    const float start = read_float(block + B::menu_reminder);
    // The queue's voice in slot 1, its stream playing.
    constexpr std::uint32_t id = 0x1234;
    // The speech counts as playing through a chain: the current slot is 1, slot 1 holds the id,
    // and the stream with that same id is in the playing state. Stream 0 serves slot 1 here, so
    // the two are matched by id and not by index.
    write_u8(SpeechPlayer::ready, 1);
    write_u8(SpeechStream::at(0) + SpeechStream::slot_state, SpeechStream::slot_playing);
    write_u32(SpeechStream::at(0) + SpeechStream::id, id);
    write_u8(SpeechState::field(SpeechState::current_slot), 1);
    write_u32(SpeechState::slot_id(1), id);
    frame(0.5f);
    EXPECT_EQ(read_float(block + B::menu_reminder), start);
    EXPECT_EQ(read_u8(block + B::menu_spoken_goal), 2u);
    // The line over: the count goes on and the goal is no longer lit.
    write_u8(SpeechStream::at(0) + SpeechStream::slot_state, SpeechStream::slot_free);
    frame(0.5f);
    EXPECT_EQ(read_float(block + B::menu_reminder), start - 0.5f);
    EXPECT_EQ(read_u8(block + B::menu_spoken_goal), B::no_goal);
}

TEST_F(MenuLogic, RemindersWaitOffPageZeroAndWhileTheModeSilencesThem) {
    open_menu();
    const float start = read_float(block + B::menu_reminder);
    write_u8(block + B::menu_page, 1);
    frame(0.5f);
    EXPECT_EQ(read_float(block + B::menu_reminder), start);
    // The wait resumes from where it stopped: neither the time on page 1 nor the time under mode
    // bit 0x8 is taken off, so the last check finds just one half second gone.
    write_u8(block + B::menu_page, 0);
    write_u32(mode, 0x8);
    frame(0.5f);
    EXPECT_EQ(read_float(block + B::menu_reminder), start);
    write_u32(mode, 0);
    frame(0.5f);
    EXPECT_EQ(read_float(block + B::menu_reminder), start - 0.5f);
}

// ---- the free camera ---------------------------------------------------------------

TEST_F(MenuLogic, TheFreeCameraHoldsTheMenuOpenAndIgnoresInput) {
    // Opened normally first, because the free camera is tested on a menu that is already open.
    open_menu();
    write_u8(CameraGlobals::free_camera_flag, 1);
    write_u32(video_option_flags_a, 0xFF);
    write_u32(video_option_flags_b, 0x00);
    // Without the free camera this would start the close on the next frame.
    write_u32(CameraGlobals::mission_end_code, 0);
    set_cursor(2);
    // Accept on cursor 2 would flip bit 7 of the mode and down would move to 3, so the unchanged
    // cursor and mode show that both were ignored.
    press(button_accept | button_down);
    frame(0.25f);
    EXPECT_EQ(state(), B::menu_open);
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(read_u32(mode), 0u);
    // The bits 0x1D are taken out of word a and put into word b: 0xFF becomes 0xE2 and 0x00
    // becomes 0x1D.
    EXPECT_EQ(read_u32(video_option_flags_a), 0xE2u);
    EXPECT_EQ(read_u32(video_option_flags_b), 0x1Du);
    EXPECT_EQ(read_u32(mission_flags) & mission_flag_hold_update, mission_flag_hold_update);
    // The timers still run.
    EXPECT_EQ(read_float(block + B::menu_cursor_time), 0.25f);
    EXPECT_EQ(read_float(block + B::menu_model_phase), 0.25f * V::model_rate);
    // With this byte set the hold flag is dropped again, even though the free camera is still on.
    write_u8(CameraGlobals::free_camera_bytes + 1, 1);
    frame(0.0f);
    EXPECT_EQ(read_u32(mission_flags) & mission_flag_hold_update, 0u);
    // Let go of the free camera: the menu closes as the pause has ended.
    write_u8(CameraGlobals::free_camera_flag, 0);
    press(0);
    frame(0.0f);
    EXPECT_EQ(state(), B::menu_closing);
}

}  // namespace
