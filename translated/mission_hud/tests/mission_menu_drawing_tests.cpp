// The mission menu's drawing through the real text layout over a
// fixed-advance font: plain, option, goal, split and bar lines, their
// colours, places and anchoring, the links into the HUD's lists, the
// backdrop's alpha, the model, the limits on lines and glyphs, and bad
// game data.
#include "mission_hud/tests/mission_menu_drawing_fixture.h"

#include <cmath>

namespace {

using namespace mission_menu_test;
using translated::testing::CallRecorder;
using DV = DrawValues;

// Gives the drawing tests a suite name apart from the BadMenuData cases, which stand on the same
// DrawTest bench.
class MenuDrawing : public DrawTest {};

TEST_F(MenuDrawing, PlainLinesAreCentredOrPlacedAtTheBarsEndsAndLinkedOpen) {
    // A spacer keeps its count of half rows in the label field, so 3 here means 3 x 7 = 21 units
    // of height and no string.
    write_page(3, {{0, label_music, 0},
                   {E::dim, label_exit, 0},
                   {E::spacer, 3, 0},
                   {E::white | E::selectable, E::label_left_end, 0},
                   {E::selectable, E::label_right_end, 0}});
    write_u8(block + B::menu_page, 3);
    // The entries are 0 to 4, so a cursor of 5 rests on none of them: no line pulses and the
    // colours can be compared exactly.
    set_cursor(5);
    // A sprite already at the head of the layer shows where the menu's lines go in: before it,
    // with its back link mended to the last of them.
    write_u32(layer + HudSpriteLayer::head, old_sprite);
    write_u32(old_sprite + S::previous, 0);
    draw_menu();
    struct Expect {
        // The text ends with the marker glyph "A", which takes no part in the placing: "MUSIC" is
        // 5 x 8 = 40 wide, so x is -20 although six glyphs are drawn.
        std::string text;
        // The rows start at 0, 14, 14 + 14 + 21 = 49 and 63. Each is then raised by 38, which is
        // half of 77 with the remainder dropped.
        float x, y;
        std::uint32_t colour;
    };
    // Rows 14 high, the spacer 3 half rows; the block of 77 centred.
    const Expect lines[] = {{"MUSICA", -20, 0 - 38, rgba(225, 175, 0, 255)},
                            {"EXITA", -16, 14 - 38, rgba(160, 125, 0, 255)},
                            {"LA", -50, 49 - 38, rgba(255, 255, 255, 255)},
                            {"RRA", 50 - 16, 63 - 38, rgba(225, 175, 0, 255)}};
    const std::vector<std::uint32_t> chain = linked();
    // Five entries give four lines because the spacer takes height without building a line. The
    // check is fatal because chain is indexed up to 3 below.
    ASSERT_EQ(chain.size(), 4u);
    // Counts the glyphs of the lines before this one. A handle takes 2 bytes and an offset 4, so
    // after the six glyphs of "MUSICA" the next line starts 12 bytes into the handles and 24 into
    // the offsets.
    std::uint32_t slot = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chain[i], line(i));
        EXPECT_EQ(drawn(i), lines[i].text);
        EXPECT_EQ(read_float(line(i) + S::x), lines[i].x);
        EXPECT_EQ(read_float(line(i) + S::y), lines[i].y);
        EXPECT_EQ(colour(i), lines[i].colour);
        EXPECT_EQ(read_u32(line(i) + S::previous), i == 0 ? 0u : line(i - 1));
        EXPECT_EQ(read_u16(line(i) + S::rows), 1u);
        EXPECT_EQ(read_u32(line(i) + S::flags), 0x32u);
        EXPECT_EQ(read_float(line(i) + S::depth), 0.5f);
        EXPECT_EQ(read_float(line(i) + S::scale_x), DV::line_scale);
        // The lines' glyphs follow one another in the shared arrays.
        EXPECT_EQ(read_u32(line(i) + S::cells), block + B::menu_glyphs + 2 * slot);
        EXPECT_EQ(read_u32(line(i) + S::offsets), block + B::menu_glyph_offsets + 4 * slot);
        slot += count(i);
    }
    EXPECT_EQ(read_u32(line(3) + S::next), old_sprite);
    EXPECT_EQ(read_u32(old_sprite + S::previous), line(3));
    EXPECT_EQ(gx(0, 4), 4 * advance);
}

TEST_F(MenuDrawing, TheCursorsEntryPulsesAndATextPastTheTableIsEmpty) {
    // Opposite swings for red and green make the two channels move apart, so a drawing that used
    // one swing for both would fail.
    write_float(K::red_swing, 20.0f);
    write_float(K::red_rate, 1.0f);
    write_float(K::green_swing, -20.0f);
    write_float(K::green_rate, 1.0f);
    const float t = 0.25f;
    write_float(block + B::menu_cursor_time, t);
    // Two selectable entries are needed: the cursor rests on the second, and the first shows that
    // being selectable does not by itself make a line pulse.
    write_page(3, {{E::selectable, label_music, 0}, {E::selectable, label_exit, 0}, {0, 200, 0}});
    write_u8(block + B::menu_page, 3);
    set_cursor(1);
    draw_menu();
    const float s = std::sin(2.0f * t);
    EXPECT_EQ(colour(0), rgba(225, 175, 0, 255));
    // With t = 0.25 the sine is sin(0.5), about 0.479, so red is near 234.6 and green near 165.4.
    // The tolerance of 1 leaves room for the colour being stored as a whole byte.
    EXPECT_NEAR(read_u8(line(1) + S::colour), 225.0f + 20.0f * s, 1.0f);
    EXPECT_NEAR(read_u8(line(1) + S::colour + 1), 175.0f - 20.0f * s, 1.0f);
    // Without this check a swing too small to see could still pass as a pulse.
    EXPECT_NE(read_u8(line(1) + S::colour), 225u);
    // Text 200 is past the table: the string routine gives none, the line
    // only its marker.
    EXPECT_EQ(drawn(2), "A");
    // An empty text has no width, so its centre is also its start.
    EXPECT_EQ(read_float(line(2) + S::x), 0.0f);
}

TEST_F(MenuDrawing, OptionValuesEndAtTheCommonColumn) {
    // The parameter is the number of the bit shown. Option 3 reads 0x8 and gives ON; mode bit 5
    // (0x20) is set but inverted, giving OFF; state 33 reads bit 33 - 32 = 1 of the mission's
    // flags (0x2), giving ON.
    write_page(3, {{E::selectable | E::toggle_option, label_music, 3},
                   {E::selectable | E::toggle_mode | E::inverted, label_voices, 5},
                   {E::selectable | E::toggle_mode, label_long, 4},
                   {E::toggle_state, label_exit, 33}});
    write_u8(block + B::menu_page, 3);
    write_u32(option_word, 0x8);
    // Bit 4 is set here on purpose, so that the OFF expected of the third line can come only from
    // the third level being 0.
    write_u32(mode, 0x20 | 0x10);
    write_u32(mission_flags, 0x2);
    write_u8(levels + 2, 0);  // option 4 of the mode reads clear
    draw_menu();
    // The widest label is "EFFECTS", 56, and the widest value "OFF", 24.
    constexpr std::int32_t column = 56 + 24;
    struct Expect {
        std::string text;
        // Tells where the label ends and the value begins within one line, since both are drawn as
        // a single run of glyphs.
        std::uint32_t label_glyphs;
    };
    const Expect lines[] = {{"MUSICON", 5}, {"VOXOFF", 3}, {"EFFECTSOFF", 7}, {"EXITON", 4}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn(i), lines[i].text);
        // The block of label and value, 80 wide, is centred as a whole, so the four lines start at
        // -40 whatever their own lengths.
        EXPECT_EQ(read_float(line(i) + S::x), -column / 2);
        const std::uint32_t n = count(i);
        for (std::uint32_t k = 0; k < n; ++k) EXPECT_EQ(gy(i, k), 0) << k;
        // The values are set flush right. "ON" is 16 wide and starts at 64, "OFF" is 24 wide and
        // starts at 56, and the last glyph of both stands at 72.
        EXPECT_EQ(gx(i, n - 1), column - advance) << "the value ends at the column";
        // The label keeps its plain spacing from 0: the fifth glyph of "MUSIC" is at 32, and the
        // gap opens after it.
        EXPECT_EQ(gx(i, lines[i].label_glyphs - 1), advance * (static_cast<std::int32_t>(lines[i].label_glyphs) - 1));
        // Each option line is a row and the small step high.
        EXPECT_EQ(read_float(line(i) + S::y), 15.0f * i - 30.0f);
    }
    // With the third level back the mode's option 4 shows its bit.
    write_u8(levels + 2, 1);
    draw_menu();
    EXPECT_EQ(drawn(2), "EFFECTSON");
}

TEST_F(MenuDrawing, GoalLinesWrapMarkAndAnchorTheBlock) {
    // The text number 0 stands for a goal without text, as goal 1 has here. The page still names
    // it, to show that such an entry is passed over.
    write_u8(MissionGoals::text(mission, 0), goal_short);
    write_u8(MissionGoals::text(mission, 1), 0);
    write_u8(MissionGoals::text(mission, 2), goal_long);
    write_u8(MissionGoals::text(mission, 3), goal_unbroken);
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a, 0x1);
    write_u8(block + B::menu_spoken_goal, 2);
    write_page(0, {{E::goal, 0, 0}, {E::goal, 1, 0}, {E::goal, 2, 0}, {E::goal, 3, 0}, {E::selectable, label_exit, 0}});
    draw_menu();
    ASSERT_EQ(linked().size(), 4u) << "goal 1 has no text";
    // Goal 0 is done: the mark and the green.
    EXPECT_EQ(drawn(0), "$FINDTHEBASE");
    EXPECT_EQ(colour(0), rgba(70, 225, 70, 255));
    // Goal 2 is the one spoken: its colour; its 62 characters break twice,
    // each break followed by three spaces.
    EXPECT_EQ(colour(1), rgba(30, 40, 0, 255));
    EXPECT_EQ(drawn(1), "-AAAABBBBCCCCDDDDEEEEFFFFGGGGHHHHIIIIJJJJKKKKLLLL");
    // Glyph 0 is the mark and the words have four glyphs each, so the first row's five words end
    // at glyph 20. The second row holds 21 to 40, and the third starts at 41.
    EXPECT_EQ(gy(1, 20), 0);
    EXPECT_EQ(gx(1, 21), 3 * advance);
    EXPECT_EQ(gy(1, 21), row);
    EXPECT_EQ(gy(1, 40), row);
    EXPECT_EQ(gx(1, 41), 3 * advance);
    EXPECT_EQ(gy(1, 41), 2 * row);
    // Goal 3 has no space past its prefix: one row, however long.
    EXPECT_EQ(count(2), 41u);
    // A row can be broken only at a space, so a text without one runs on past the width instead of
    // being cut within a word.
    for (std::uint32_t k = 0; k < 41; ++k) EXPECT_EQ(gy(2, k), 0) << k;
    // Rows: 14 + 14/3, 42 + 14/3, 14 + 14/3, 14 = 96; the last goal line
    // ends at 78, the anchor. Lines from it on move by (120 - 18) / 2 - 78,
    // the others by max(16, 24 + (120 - 78) / 2) - 120.
    const float ys[] = {0 - 75, 18 - 75, 64 - 75, 82 - 27};
    // The division 14/3 gives 4, so the lines start at 0, 18, 64 and 82. For those above the
    // anchor 24 + 21 = 45 beats the floor of 16, giving 45 - 120 = -75; the exit label moves by 51
    // - 78 = -27.
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read_float(line(i) + S::y), ys[i]) << i;
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_float(line(i) + S::x), 0.0f) << "no option: column 0";
}

TEST_F(MenuDrawing, PageZeroWithoutGoalsAnchorsAtItsSecondLine) {
    // The spacer of 20 half rows, 140 high, pushes the second line so far down that the first
    // line's place falls below its floor.
    write_page(0, {{0, label_music, 0}, {E::spacer, 20, 0}, {0, label_exit, 0}, {0, label_voices, 0}});
    draw_menu();
    // Line 1 at 14 + 140; A = 154 > 0 with the screen 240 high: T = 182,
    // T' = 28; the lines from 154 on move by (120 - 28) / 2 - 154, the first
    // by max(16, 24 + (120 - 154) / 2) - 120, the top margin's floor.
    EXPECT_EQ(read_float(line(0) + S::y), 0.0f + 16 - 120);
    // The sums come to -104, 46 and 60. Without the floor the first line would use 24 - 17 = 7 and
    // stand at -113.
    EXPECT_EQ(read_float(line(1) + S::y), 154.0f + 46 - 154);
    EXPECT_EQ(read_float(line(2) + S::y), 168.0f + 46 - 154);
}

TEST_F(MenuDrawing, TheSplitLineSitsEitherSideOfTheBarAndBarsShowTheLevels) {
    // A bar entry's parameter chooses its part: 0 is the level bar and 1 the frame around it.
    write_page(3, {{E::split, 0, 0}, {E::bar, 0, 0}, {E::bar, 0, 1}, {0, label_exit, 0}});
    write_u8(block + B::menu_page, 3);
    write_u8(levels, 64);
    draw_menu();
    // Split: "LOW", two markers, a small step, a marker, "HIGH".
    EXPECT_EQ(drawn(0), "LOW___HIGH");
    // The left text starts 32 before the bar's left end at -50, which puts the line at -82.
    EXPECT_EQ(read_float(line(0) + S::x), -50.0f - 32.0f);
    for (std::uint32_t k = 5; k < 10; ++k) {
        EXPECT_EQ(gy(0, k), 0) << k;
        // Offsets count from the line's own start: -82 + 132 = 50, the bar's right end. The last
        // marker stands there and "HIGH" begins one advance later, at 58.
        EXPECT_EQ(gx(0, k), static_cast<std::int32_t>(k - 5) * advance + 32 + 100) << k;
    }
    // The level bar: scale 2 x 100 / 128 x 64, its picture the bar's glyph.
    EXPECT_EQ(count(1), 1u);
    EXPECT_EQ(read_u16(block + B::bar_picture), picture_of('A'));
    EXPECT_EQ(read_u32(line(1) + S::flags), 0x33u);
    // A level of 64 is half of 128, and 2 x 100 / 128 x 64 = 100.
    EXPECT_EQ(read_float(line(1) + S::scale_x), 100.0f);
    EXPECT_EQ(read_float(line(1) + S::scale_y), DV::bar_height);
    EXPECT_EQ(read_u8(line(1) + S::colour + 3), 255u);
    EXPECT_EQ(read_float(line(1) + S::x), -50.0f);
    // The frame: black, half transparent, 0.5 x (4 + 100) wide.
    EXPECT_EQ(colour(2), rgba(0, 0, 0, 127));
    EXPECT_EQ(read_float(line(2) + S::scale_x), 52.0f);
    EXPECT_EQ(read_float(line(2) + S::scale_y), DV::line_scale);
    // The frame starts one unit to the left of the level bar's -50, leaving a border around it.
    EXPECT_EQ(read_float(line(2) + S::x), -51.0f);
    EXPECT_EQ(read_u32(line(2) + S::flags), 0x33u);
    // The split line and the level bar share the frame's row; the block is
    // two rows high.
    EXPECT_EQ(read_float(line(0) + S::y), 0.0f - 14);
    EXPECT_EQ(read_float(line(1) + S::y), 1.0f - 14);
    EXPECT_EQ(read_float(line(2) + S::y), 0.0f - 14);
    EXPECT_EQ(read_float(line(3) + S::y), 14.0f - 14);
    // A level below the least width shows as a clear bar.
    write_u8(levels, 4);
    draw_menu();
    // The same sum for a level of 4 gives 6.25. The sprite then keeps the plain line scale and is
    // hidden through its alpha, so the line is still built.
    EXPECT_EQ(read_float(line(1) + S::scale_x), DV::line_scale);
    EXPECT_EQ(read_u8(line(1) + S::colour + 3), 0u);
}

TEST_F(MenuDrawing, OpeningAndClosingDrawOnlyTheBackdropWithTheFadesAlpha) {
    write_page(3, {{0, label_music, 0}});
    write_u8(block + B::menu_page, 3);
    struct Case {
        std::uint32_t state;
        float fade;
        // The expected values fit 400 x fade held at 200: 0.25 gives 100, 0.3 gives 120, and 0.75
        // would give 300 but stops at 200.
        std::uint32_t alpha;
        std::size_t lines;
    };
    // The open state is given a fade that is not full, to show that its backdrop follows the fade
    // too, while the one line appears in that state alone.
    const Case cases[] = {{B::menu_opening, 0.25f, 100, 0}, {B::menu_closing, 0.75f, 200, 0}, {B::menu_open, 0.3f, 120, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Both lists start afresh for each case. Otherwise the lines of an earlier case would
        // still be linked, and the backdrop's node would be put in front of itself.
        write_u32(layer + HudSpriteLayer::head, 0);
        write_u32(backdrop_head, old_sprite);
        write_u8(block + B::menu_state, static_cast<std::uint8_t>(c.state));
        write_float(block + B::menu_fade, c.fade);
        draw_menu();
        EXPECT_EQ(linked().size(), c.lines);
        EXPECT_EQ(read_u8(block + B::menu_quad_colour + 3), c.alpha);
        EXPECT_EQ(read_u32(backdrop_head), block + B::menu_node);
        EXPECT_EQ(read_u32(block + B::menu_node + ModelNode::next), old_sprite);
        EXPECT_EQ(read_u32(old_sprite + ModelNode::previous), block + B::menu_node);
        // The view's matrix, its translation moved by elements 2, 5 and 8.
        for (std::uint32_t k = 0; k < 9; ++k) EXPECT_EQ(read_float(block + B::menu_matrix + 4 * k), 1.0f + k) << k;
        // The planted matrix counts up from 1, so elements 2, 5 and 8 hold 3, 6 and 9, which are
        // added to the translation 10, 11, 12.
        EXPECT_EQ(read_float(block + B::menu_matrix + 36), 10.0f + 3.0f);
        EXPECT_EQ(read_float(block + B::menu_matrix + 40), 11.0f + 6.0f);
        EXPECT_EQ(read_float(block + B::menu_matrix + 44), 12.0f + 9.0f);
    }
}

TEST_F(MenuDrawing, APageOfLeftOutGoalsLinksNoLineButDrawsBackdropAndModel) {
    const std::uint32_t instance = scratch_start + 0xB000;
    // The model's record must start as zeros, so that the matrix and links read below can come
    // only from the drawing.
    for (std::uint32_t a = instance; a < instance + 0x100; a += 4) write_u32(a, 0);
    write_u32(block + B::model_instance, instance);
    write_float(K::model_q, -0.5f);  // size 1 x (1 + 0.5 x 2) = 2
    write_float(K::model_least, 1.0f);
    // Goal 1 has a text but is left out by its own bit, 1 << 1, in this byte, while goal 0 is left
    // out for want of a text. Both reasons are tried on one page.
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0x2);
    write_u8(MissionGoals::text(mission, 1), goal_short);
    write_page(0, {{E::goal, 0, 0}, {E::goal, 1, 0}, {E::spacer, 2, 0}});
    draw_menu();
    EXPECT_TRUE(linked().empty());
    // The list's head must stay 0 and not point at a line record that was never built.
    EXPECT_EQ(read_u32(layer + HudSpriteLayer::head), 0u);
    EXPECT_EQ(read_u32(backdrop_head), block + B::menu_node);
    EXPECT_EQ(read_u32(model_head), instance + ModelInstance::parts);
    EXPECT_EQ(read_u32(layer + HudSpriteLayer::word_04), 0u);
    // Scaled by 2, turned by e = 2 about y, moved by 1 along z.
    const float a = 2.0f * 3.14159265f / 180.0f;
    // The turn is 2 degrees, made radians here. Scale and turn share the first element, which is 2
    // x cos(2 degrees), about 1.9988.
    EXPECT_NEAR(read_float(instance + ModelInstance::matrix), 2.0f * std::cos(a), 1e-4f);
    // A turn about y leaves the y axis alone, so this element shows the scale by itself.
    EXPECT_NEAR(read_float(instance + ModelInstance::matrix + 16), 2.0f, 1e-5f);
    EXPECT_NEAR(read_float(instance + ModelInstance::matrix + 44), 1.0f, 1e-5f);
    // The shine's direction from the phase 0.
    EXPECT_NEAR(read_float(T::shine_direction), 0.0f, 1e-6f);
    EXPECT_NEAR(read_float(T::shine_direction + 4), 1.0f, 1e-6f);
    EXPECT_EQ(read_float(T::shine_direction + 8), 0.0f);
}

TEST_F(MenuDrawing, TheModelBelowItsLeastSizeIsNotDrawnAndItsPartShinesWhenItIs) {
    const std::uint32_t instance = scratch_start + 0xB000, mesh = scratch_start + 0xB200, entry = scratch_start + 0xB300;
    // The range covers the instance, the mesh and the entry together, since these lie at 0xB000,
    // 0xB200 and 0xB300.
    for (std::uint32_t a = instance; a < instance + 0x400; a += 4) write_u32(a, 0);
    write_u32(block + B::model_instance, instance);
    // The part is reached through two steps: the block points to the entry, and the entry points
    // to the mesh that gets the lights.
    write_u32(block + B::model_part, entry);
    write_u32(entry, mesh);
    write_page(3, {{0, label_music, 0}});
    write_u8(block + B::menu_page, 3);
    draw_menu();
    // The first drawing runs before the size constants are changed, so the model falls short of
    // its least size. Nothing is linked and the mesh gets no lights.
    EXPECT_EQ(read_u32(model_head), 0u);
    // The layer's word keeps its earlier 0x77 here, while a drawn model sets it to 0.
    EXPECT_EQ(read_u32(layer + HudSpriteLayer::word_04), 0x77u);
    EXPECT_EQ(read_u32(mesh + ModelMesh::lights), 0u);
    write_float(K::model_q, -0.5f);
    write_float(K::model_least, 1.0f);
    write_float(K::shine_length, 2.0f);
    // The recorder is made after the first drawing, so the single call expected below belongs to
    // the drawing in which the model appears.
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    draw_menu();
    EXPECT_EQ(read_u32(model_head), instance + ModelInstance::parts);
    EXPECT_EQ(read_u32(mesh + ModelMesh::lights), T::shine_record);
    const auto shine = calls.named({"func_8004ADA0"});
    ASSERT_EQ(shine.size(), 1u);
    EXPECT_EQ(shine[0].a[0], mesh);
    EXPECT_EQ(shine[0].a[1], instance + ModelInstance::matrix);
    // The eye (L cos 0, L sin 0, L sin 0 - size), in the drawing's frame.
    const std::uint32_t eye = shine[0].a[2];
    // The phase is 0 and L is 2, so the point is (2 x 1, 2 x 0, 2 x 0 - 2), with the model's size
    // of 2 taken from z.
    EXPECT_NEAR(read_float(eye), 2.0f, 1e-4f);
    EXPECT_NEAR(read_float(eye + 4), 0.0f, 1e-4f);
    EXPECT_NEAR(read_float(eye + 8), -2.0f, 1e-4f);
}

TEST_F(MenuDrawing, TheFreeCameraDrawsNothing) {
    write_page(3, {{0, label_music, 0}});
    write_u8(block + B::menu_page, 3);
    write_u8(CameraGlobals::free_camera_flag, 1);
    // A pattern that the drawing would overwrite shows that it returned before touching the page
    // table, and not merely before linking.
    write_u16(HudMenuPages::third_level_entry, 0xA5A5);
    draw_menu();
    EXPECT_TRUE(linked().empty());
    EXPECT_EQ(read_u32(backdrop_head), 0u);
    EXPECT_EQ(read_u16(HudMenuPages::third_level_entry), 0xA5A5u);
    // The line's record is still empty, so the lines were not built and then dropped: building
    // never began.
    EXPECT_EQ(read_u32(line(0) + S::cells), 0u);
}

TEST_F(MenuDrawing, TheThirdLevelsEntryIsSelectableOnlyWhileTheLevelIsNotZero) {
    write_page(3, {{0, label_music, 0}});
    write_u8(block + B::menu_page, 3);
    // The order matters: 100 first makes the entry selectable, and 0 then has to take that away
    // again.
    for (std::uint8_t level : {100, 0}) {
        SCOPED_TRACE(level);
        write_u8(levels + 2, level);
        write_u16(HudMenuPages::third_level_entry, 0xA5A5);
        draw_menu();
        // The whole halfword is compared. It becomes 0x45A5 at level 100 and 0x45A4 at level 0, so
        // bit 0 alone follows the level.
        EXPECT_EQ(read_u16(HudMenuPages::third_level_entry), 0x45A4u | (level != 0 ? 1u : 0u));
    }
}

// ---- limits ---------------------------------------------------------------------

TEST_F(MenuDrawing, NoMoreThanSixteenLinesAreBuilt) {
    // One entry more than the block has lines for. The page is written by hand because write_page
    // takes a fixed list, not a vector.
    std::vector<Entry> entries(17, Entry{0, static_cast<std::int16_t>(label_music), 0});
    std::uint32_t at = HudMenuPages::at(2);
    for (const Entry& e : entries) {
        write_u16(at + E::flags, e.flags);
        write_u16(at + E::label, static_cast<std::uint16_t>(e.label));
        write_u16(at + E::parameter, 0);
        at += E::size;
    }
    write_u16(at, E::end_flags);
    write_u8(block + B::menu_page, 2);
    draw_menu();
    EXPECT_EQ(linked().size(), 16u);
    // The seventeenth would have been built over the glyph handles.
    EXPECT_EQ(handle(0, 0), picture_of('M'));
    // The sixteenth line must end the list: a link left to a seventeenth would lead into memory
    // that holds no line.
    EXPECT_EQ(read_u32(line(15) + S::next), 0u);
}

TEST_F(MenuDrawing, GlyphsStopAtThreeHundredAndLeaveTheFieldsAfterThemAlone) {
    const std::string forty(40, 'Q');
    // Forty glyphs and the marker make 41 a line. Ten lines would need 410 slots; seven fill 287,
    // and the eighth meets the limit partway.
    set_text(label_long, forty);
    std::uint32_t at = HudMenuPages::at(2);
    for (int i = 0; i < 10; ++i, at += E::size) {
        write_u16(at + E::flags, 0);
        write_u16(at + E::label, label_long);
        write_u16(at + E::parameter, 0);
    }
    write_u16(at, E::end_flags);
    write_u8(block + B::menu_page, 2);
    // Each halfword gets its own value, 0x2222 to 0x8888, so an overrun is seen even if it copies
    // one field over another.
    for (std::uint32_t p = 0; p < 4; ++p) write_u16(block + B::menu_saved_input + 2 * p, 0x2222 * (p + 1));
    write_u8(block + B::menu_goal_cursor, 2);
    write_u8(block + B::menu_spoken_goal, B::no_goal);
    // After the offsets: two spare bytes, then the backdrop's node, whose
    // words past its links the drawing does not write.
    const std::uint32_t past_offsets = block + B::menu_glyph_offsets + 4 * B::menu_glyph_slots;
    write_u16(past_offsets, 0xF00D);
    // Adding the field's offset makes the four words differ, so a word moved from one field to
    // another is noticed as well.
    for (std::uint32_t f : {ModelNode::parent, ModelNode::first_child, ModelNode::meshes, ModelNode::mesh_word})
        write_u32(block + B::menu_node + f, 0x600DF00Du + f);
    draw_menu();
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < linked().size(); ++i) total += count(i);
    EXPECT_LE(total, B::menu_glyph_slots);
    // The lower bound keeps the test from passing when the drawing simply gives up early; a line
    // cut short may leave up to two slots unused.
    EXPECT_GE(total, B::menu_glyph_slots - 2) << "every slot used that the lines could use";
    for (std::uint32_t p = 0; p < 4; ++p) EXPECT_EQ(read_u16(block + B::menu_saved_input + 2 * p), 0x2222u * (p + 1));
    EXPECT_EQ(read_u8(block + B::menu_goal_cursor), 2u);
    EXPECT_EQ(read_u8(block + B::menu_spoken_goal), B::no_goal);
    // Line 0's glyph offsets lie right after the handles' end.
    for (std::uint32_t k = 0; k < 41; ++k) EXPECT_EQ(gx(0, k), static_cast<std::int32_t>(k) * advance) << k;
    EXPECT_EQ(read_u16(past_offsets), 0xF00Du);
    for (std::uint32_t f : {ModelNode::parent, ModelNode::first_child, ModelNode::meshes, ModelNode::mesh_word})
        EXPECT_EQ(read_u32(block + B::menu_node + f), 0x600DF00Du + f) << f;
}

TEST_F(MenuDrawing, ALongGoalTextIsCutToItsBufferAndStillWrapped) {
    // Two hundred words of five characters come to 1000, far more than a goal line draws, with a
    // space always near for the wrap.
    std::string words;
    while (words.size() < 1000) words += "WORD ";
    set_text(goal_long, words);
    write_u8(MissionGoals::text(mission, 0), goal_long);
    write_page(0, {{E::goal, 0, 0}});
    // The caller's frame above its argument slots stays as it was.
    const std::uint32_t sp = mips::lo32(ctx.r[mips::sp]);
    // Each word carries the low half of its own address, so a failure shows which word was hit and
    // what was written there.
    for (std::uint32_t a = sp + 0x10; a < sp + 0x400; a += 4) write_u32(a, 0x5EED0000u + a % 0x10000);
    draw_menu();
    // Fatal on the first difference, since one overrun would otherwise report hundreds of words.
    for (std::uint32_t a = sp + 0x10; a < sp + 0x400; a += 4) ASSERT_EQ(read_u32(a), 0x5EED0000u + a % 0x10000) << std::hex << a;
    ASSERT_EQ(linked().size(), 1u);
    // The font's 64 glyphs, broken into rows below the first.
    EXPECT_EQ(count(0), 62u);
    // The last glyph lies below the first row, so the text was wrapped after being cut and not
    // left as a single long row.
    EXPECT_GT(gy(0, 61), 0);
}

// ---- bad game data ------------------------------------------------------------

struct Bad {
    // Becomes part of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    // A plain function pointer, so the cases' lambdas cannot capture anything and get the bench as
    // their argument.
    void (*act)(DrawTest&);
    // A regular expression searched for in the error output, which is why the square brackets are
    // escaped.
    const char* message;
};

// The lambdas in the cases are not members and cannot reach the bench's protected helpers, so this
// class offers them as public methods.
class BadMenuData : public DrawTest, public ::testing::WithParamInterface<Bad> {
public:
    void draw_now() { draw_menu(); }
    // Calls the drawing routine directly, because draw_now gives no way to choose the block's
    // address.
    void draw_block(std::uint32_t at) {
        set_args({draw, at});
        call_game(ovl0_func_800B4218);
    }
    void open_now() { open_menu(); }
    void poke(std::uint32_t a, std::uint32_t v) { write_u32(a, v); }
    void poke16(std::uint32_t a, std::uint32_t v) { write_u16(a, static_cast<std::uint16_t>(v)); }
    void set_page(std::uint32_t p) { write_u8(block + B::menu_page, static_cast<std::uint8_t>(p)); }
};

TEST_P(BadMenuData, StopsWithOneLineNamingTheRoutine) {
    // In this style the child process runs the test again from its start, instead of going on from
    // a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The bad data must end the process with code 1, so the act runs in a child. Death tests match
    // the error output alone, hence the redirection before the act.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            GetParam().act(*this);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadMenuData,
    ::testing::Values(
        Bad{"block_outside_rdram",
            [](DrawTest& t) {
                // The cast down holds because these cases are run by TEST_P on BadMenuData and by
                // no other fixture.
                auto& b = static_cast<BadMenuData&>(t);
                // RDRAM is 8 MB from 0x80000000, so this is the first address past its end.
                b.draw_block(0x80800000u);
            },
            "\\[aesk\\] ovl0_func_800B4218: record outside RDRAM at 0x80800000"},
        Bad{"layer_outside_rdram",
            [](DrawTest& t) {
                auto& b = static_cast<BadMenuData&>(t);
                b.poke(DrawTest::draw + HudDrawRecord::layer, 0x90000000u);
                b.draw_now();
            },
            "\\[aesk\\] ovl0_func_800B4218: record outside RDRAM at 0x90000000"},
        Bad{"string_outside_rdram",
            [](DrawTest& t) {
                auto& b = static_cast<BadMenuData&>(t);
                // The block itself lies inside RDRAM, 0x8000 below its end. The largest offset,
                // 0xFFFF, then leads to 0x807F8000 + 0xFFFF = 0x80807FFF, the address in the
                // message.
                const std::uint32_t block_at = 0x807F8000u;
                b.poke(string_block, block_at);
                for (std::uint32_t i = 0; i < DrawTest::string_total; ++i) b.poke16(block_at + 2 * i, 0xFFFF);
                b.draw_now();
            },
            "\\[aesk\\] ovl0_func_800B4218: record outside RDRAM at 0x80807FFF"},
        Bad{"page_without_its_end",
            [](DrawTest& t) {
                auto& b = static_cast<BadMenuData&>(t);
                b.set_page(3);
                // Fills memory up to the end of RDRAM with entries that never carry the end mark.
                // The search stops at the entry starting at 0x807FFFFE, since just one of its
                // halfwords would still fit.
                for (std::uint32_t a = HudMenuPages::at(3); a < 0x80800000u; a += 2) b.poke16(a, 0x0001);
                b.open_now();
            },
            "\\[aesk\\] ovl0_func_800B35C8: record outside RDRAM at 0x807FFFFE"},
        Bad{"player_past_the_pads",
            [](DrawTest& t) {
                auto& b = static_cast<BadMenuData&>(t);
                // The reported address grows with the index: 0xE0121758 is 0x60000000 above
                // 0x80121758, six times the index planted here.
                b.poke(DrawTest::block + B::player_index, 0x10000000u);
                b.open_now();
            },
            "\\[aesk\\] ovl0_func_800B33F0: record outside RDRAM at 0xE0121758"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

}  // namespace
