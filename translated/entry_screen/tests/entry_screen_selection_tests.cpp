// The screen's choice between entries on fonts, cross-fades and a
// description box as the menu text makes them: steps left and right, the
// details view and B, the confirmation, and when the entry's speech
// begins. Calls into the sound, speech and fade routines are recorded as
// they are entered.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "entry_screen/entry_screen.h"
#include "entry_screen/tests/entry_screen_frame_data.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "heap/heap.h"
#include "menu_text/menu_text.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/entry_screen.h"
#include "records/menu_support.h"
#include "records/pictures.h"
#include "records/text.h"

namespace {

using namespace translated::records;
using X = EntryScreen;
using F = EntryScreenFrameData;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

// Recorded arguments are raw 32-bit words, so a float is compared by its exact pattern: 1.0f is
// 0x3F800000.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

constexpr std::uint32_t strings_at = 0x80680000u;
constexpr std::uint32_t fade_descriptor = 0x80690000u, fade_sprite = 0x80690040u;
// Masks tested in the pressed word. The stick's left and right have bits of their own, 0x800000
// and 0x400000, which the step table writes out.
constexpr std::uint32_t left = 0x200, right = 0x100, a_button = 0x8000, b_button = 0x4000, c_button = 0x1;
constexpr float step_delay = entry_screen_test::FrameValues::step_delay, closed_delay = entry_screen_test::FrameValues::closed_delay,
                closed_rate = entry_screen_test::FrameValues::closed_rate;

// Puts the screen at rest while browsing entry 1, with real fades and a real description box on
// the heap. Each test changes the few fields its case needs and calls the screen's routines
// directly, so nothing advances between calls.
class Selection : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        entry_screen_test::plant_frame_constants(rdram);
        // Every text reads the same, so a test that must know which one was picked has to compare
        // its address as well as its characters.
        std::vector<std::string> texts(60, "AB");
        entry_screen_test::plant_string_table(rdram, strings_at, texts);

        // Arguments past the fourth go on the stack and must be in place before the call. Negative
        // coordinates are passed as two's complement words: -256 becomes 0xFFFFFF00.
        set_stack_arg(0, static_cast<std::uint32_t>(-256));
        set_stack_arg(1, 117);
        // Two bytes for each of the 60 texts are skipped, so the text's address is 0x80680000 +
        // 120 = 0x80680078.
        write_u32(X::name_fade, run(func_80078334, {0, strings_at + 2 * 60, 16, 0}));
        set_stack_arg(0, static_cast<std::uint32_t>(-256));
        set_stack_arg(1, static_cast<std::uint32_t>(-163));
        write_u32(X::prompt_fade, run(func_80078334, {0, strings_at + 2 * 60, 16, 2}));
        set_stack_arg(0, static_cast<std::uint32_t>(-95));
        set_stack_arg(1, 150);
        set_stack_arg(2, bits(1.0f));
        write_u32(X::description_box, run(func_800789EC, {6, 60, 0, static_cast<std::uint32_t>(-148)}));

        // Bits 0 to 3 make entries 0, 1, 2 and 3 selectable, so entry 3 is the last one a step can
        // reach.
        write_u32(X::selectable_mask, 0xF);
        // The three indexes must agree here: a current index that differs from the shown one makes
        // the next selection frame start a picture change.
        for (std::uint32_t at : {X::current_index, X::shown_index, X::previous_index}) write_u8(at, 1);
        write_u8(X::phase, X::phase_browsing);
        for (std::uint32_t at : {X::change_step, X::slide_direction, X::description_open, X::details_open, X::entry_confirmed,
                                 X::picture_change_suppressed, X::reopen_description, X::waiting_for_box, X::speech_armed,
                                 X::intro_camera_pending})
            write_u8(at, 0);
        write_u8(X::controller, 0);
        write_u32(X::description_voice, 0xFFFFFFFFu);
        write_u32(X::speech, 0);
        write_u32(X::draw_list, list_at);
        write_u32(X::result, X::result_running);
        write_float(X::frame_step, 1.0f);
        // High enough that a frame or two of speech steps does not bring it below zero, and read
        // back by several tests as the sign that the delay was left alone.
        write_float(X::speech_delay, 40.0f);
        // No fade may be running at the start, because B is ignored while this word holds a
        // descriptor. A fade that begins puts fade_descriptor here, which is how the leaving tests
        // see it.
        write_u32(FadeOverlay::active, 0);
        write_u32(FadeOverlay::descriptor, fade_descriptor);
        write_u32(fade_descriptor + PictureDescriptor::sprite, fade_sprite);
    }

    // The cross-fades, the box and a speech begun go back to the heap.
    void TearDown() override {
        for (std::uint32_t at : {X::name_fade, X::prompt_fade}) run(func_8000227C, {read_u32(at)});
        const std::uint32_t box = read_u32(X::description_box);
        // The cursor's address is stored inside the box, so the cursor has to be released before
        // the box that holds it.
        run(func_8000227C, {read_u32(box + MenuTypewriterBox::cursor)});
        run(func_8000227C, {box});
        // Zero means that no speech is held. A test that releases the speech itself must therefore
        // clear this word, or the same block would be released twice.
        if (read_u32(X::speech) != 0) run(func_8000227C, {read_u32(X::speech)});
        MenuTextTest::TearDown();
    }

    // The word stays set until it is written again. A test that runs a further frame calls
    // press(0) first, otherwise the same press would act a second time.
    void press(std::uint32_t buttons) { write_u32(PadButtonWords::pressed, buttons); }
    void select() { call_game(ovl1_func_800A072C); }
    void back() { call_game(ovl1_func_800A16D8); }
    // The elapsed time goes in floating-point register 12, where the calling convention puts a
    // first float argument.
    void speech_step(float d) {
        mips::set_fpr_s(&ctx, 12, d);
        call_game(ovl1_func_800A2C78);
    }
    // The sounds begun, as (id, volume, pan).
    static std::vector<std::vector<std::uint32_t>> sounds(const CallRecorder& r) {
        // Calls to other recorded routines are filtered out, so comparing the whole list also
        // fails on an extra sound or a missing one.
        std::vector<std::vector<std::uint32_t>> out;
        for (const RecordedCall& c : r.named({"func_8008DB88"})) out.push_back({c.a[0], c.a[1], c.a[2]});
        return out;
    }
};

// One row of the step table. The sound flag also stands for whether the step is accepted: it
// decides both the expected sound list and the expected speech delay.
struct StepCase {
    const char* name;
    std::uint32_t phase, current, buttons, expected;
    bool sound;
};
// Found by googletest through the argument's type, so a failing case is reported by its name
// instead of by the bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Steps : public Selection, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Steps, MoveWithinTheSelectableEntriesWithTheirSound) {
    const StepCase& c = GetParam();
    write_u8(X::phase, c.phase);
    write_u8(X::current_index, c.current);
    // Kept equal to the current index so that this frame does not also start a picture change,
    // whose own sound would join the list.
    write_u8(X::shown_index, c.current);
    press(c.buttons);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    select();
    EXPECT_EQ(read_u8(X::current_index), c.expected);
    using Sounds = std::vector<std::vector<std::uint32_t>>;
    EXPECT_EQ(sounds(recorder), (c.sound ? Sounds{{F::step_sound, F::step_volume, 64}} : Sounds{}));
    // An accepted step restarts the delay before the entry's speech; a refused one leaves the 40
    // from the set-up.
    EXPECT_FLOAT_EQ(read_float(X::speech_delay), c.sound ? step_delay : 40.0f);
    EXPECT_EQ(read_u8(X::phase), c.phase);
}

// There is no wrapping at either end: left on entry 0 and right on entry 3 stay put in silence. In
// the details view both directions are refused even though a neighbouring entry exists.
INSTANTIATE_TEST_SUITE_P(
    Table, Steps,
    ::testing::Values(StepCase{"LeftOnEntry0", X::phase_browsing, 0, left, 0, false},
                      StepCase{"RightOnTheLastSelectable", X::phase_browsing, 3, right, 3, false},
                      StepCase{"RightToTheNext", X::phase_browsing, 1, right, 2, true},
                      StepCase{"StickLeftToThePrevious", X::phase_browsing, 2, 0x800000, 1, true},
                      StepCase{"StickRightToTheNext", X::phase_browsing, 0, 0x400000, 1, true},
                      StepCase{"LeftInTheDetailsView", X::phase_details, 2, left, 2, false},
                      StepCase{"RightInTheDetailsView", X::phase_details, 1, right, 1, false}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

// The step clears the open flag at once and leaves two requests behind: wait for the closing box,
// then open the description again. Closing with the C button differs, as the open flag then stays
// set until the panel is back.
TEST_F(Selection, AStepClosesAnOpenDescriptionAndAsksForItAgain) {
    write_u8(X::description_open, 1);
    press(right);
    select();
    EXPECT_EQ(read_u8(X::current_index), 2u);
    EXPECT_EQ(read_u8(X::description_open), 0u);
    EXPECT_EQ(read_u8(X::waiting_for_box), 1u);
    EXPECT_EQ(read_u8(X::reopen_description), 1u);
}

// The first call moves the current index from 1 to 2 and leaves the change step at 0. The second
// finds 2 against the shown 1 and starts the fade-out.
TEST_F(Selection, AStepStartsThePictureChangeOnTheNextFrame) {
    press(right);
    select();
    EXPECT_EQ(read_u8(X::change_step), 0u);
    // Without this the second call would see the button still pressed and step on to entry 3,
    // adding a step sound to the list.
    press(0);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    select();
    EXPECT_EQ(read_u8(X::change_step), 1u);
    using Sounds = std::vector<std::vector<std::uint32_t>>;
    EXPECT_EQ(sounds(recorder), (Sounds{{F::change_sound, F::change_volume, 64}}));
}

// B closes one level at a time: from the details view it returns to browsing and the result stays
// at running, so the screen itself goes on.
TEST_F(Selection, BInTheDetailsViewGoesBackToBrowsing) {
    write_u8(X::phase, X::phase_details);
    write_u8(X::details_open, 1);
    press(b_button);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    back();
    EXPECT_EQ(read_u8(X::phase), X::phase_browsing);
    EXPECT_EQ(read_u8(X::details_open), 0u);
    EXPECT_FLOAT_EQ(read_float(X::arrow_rate), closed_rate);
    using Sounds = std::vector<std::vector<std::uint32_t>>;
    EXPECT_EQ(sounds(recorder), (Sounds{{F::closed_sound, F::closed_volume, 64}}));
    EXPECT_EQ(read_u32(X::result), X::result_running);
}

TEST_F(Selection, BWhileBrowsingLeavesInOneHalfwordStoreAndBeginsTheFade) {
    // A marker two bytes past the phase. A store wider than a halfword at the phase would
    // overwrite it, and the check after the call would show that.
    write_u8(X::phase + 2, 0xA5);
    press(b_button);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    back();
    EXPECT_EQ(read_u8(X::phase), X::phase_leaving);
    EXPECT_EQ(read_u8(X::change_step), 0u);
    EXPECT_EQ(read_u8(X::phase + 2), 0xA5u);
    EXPECT_EQ(read_u32(X::result), X::result_left);
    const auto fades = recorder.named({"ovl1_func_800A519C"});
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].a[0], list_at);
    EXPECT_EQ(fades[0].a[1], X::view);
    EXPECT_EQ(fades[0].a[2], bits(24.0f));
    EXPECT_EQ(read_u32(FadeOverlay::active), fade_descriptor);
}

TEST_F(Selection, BDuringAScreenFadeIsIgnored) {
    // The same press that leaves the screen in the test before must change neither phase nor
    // result while a fade is active.
    write_u32(FadeOverlay::active, fade_descriptor);
    press(b_button);
    back();
    EXPECT_EQ(read_u8(X::phase), X::phase_browsing);
    EXPECT_EQ(read_u32(X::result), X::result_running);
}

// Confirming takes several frames. The press sets the shown index to no entry, so it differs from
// the current one and the picture fades out; the result is written when that fade has ended.
TEST_F(Selection, ConfirmingInTheDetailsViewFadesThePictureOutFirst) {
    write_u8(X::phase, X::phase_details);
    write_u8(X::details_open, 1);
    write_u8(X::current_index, 2);
    write_u8(X::shown_index, 2);
    press(a_button);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    select();
    EXPECT_EQ(read_u8(X::phase), X::phase_leaving);
    EXPECT_EQ(read_u8(X::entry_confirmed), 1u);
    EXPECT_EQ(read_u8(X::picture_change_suppressed), 1u);
    EXPECT_EQ(read_u8(X::shown_index), X::no_index);
    using Sounds = std::vector<std::vector<std::uint32_t>>;
    EXPECT_EQ(sounds(recorder), (Sounds{{F::confirm_sound, F::confirm_volume, 64}}));
    // The fade-out runs to its end; then the leaving begins with the entry
    // current at that moment as the result.
    press(0);
    // The cap keeps a fade that does not end from hanging the test. The fade moves by an eighth
    // per frame at this frame step, so 20 frames are ample.
    for (int frame = 0; frame < 20 && read_u32(X::result) == X::result_running; ++frame) select();
    EXPECT_EQ(read_u32(X::result), 2u);
    EXPECT_EQ(read_u32(FadeOverlay::active), fade_descriptor);
    // The change is still at its fade-out step: with the picture change suppressed it does not go
    // on to wait for a new picture.
    EXPECT_EQ(read_u8(X::change_step), 1u);
}

// A step of 1.5 is ignored while the change step is 1; once it is 0 the same step takes the delay
// from 40 to 38.5.
TEST_F(Selection, TheSpeechDelayStandsStillDuringAPictureChange) {
    write_u8(X::change_step, 1);
    speech_step(1.5f);
    EXPECT_FLOAT_EQ(read_float(X::speech_delay), 40.0f);
    write_u8(X::change_step, 0);
    speech_step(1.5f);
    EXPECT_FLOAT_EQ(read_float(X::speech_delay), 38.5f);
}

TEST_F(Selection, TheEntrysSpeechBeginsOnceWhenTheDelayPassesBelowZero) {
    write_u8(X::current_index, 3);
    // One step of 1.0 takes this to -0.5, crossing zero in a single call.
    write_float(X::speech_delay, 0.5f);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    speech_step(1.0f);
    auto begun = recorder.named({"ovl1_func_800AAED0"});
    ASSERT_EQ(begun.size(), 1u);
    // The first argument points to a list of halfword clip numbers: the base plus the entry index,
    // here 3, followed by the end mark.
    EXPECT_EQ(read_u16(begun[0].a[0]), F::clip_base + 3);
    EXPECT_EQ(read_u16(begun[0].a[0] + 2), F::clip_end);
    EXPECT_EQ(begun[0].a[1], bits(0.7f));
    EXPECT_EQ(begun[0].a[2], F::speech_volume);
    EXPECT_EQ(read_u8(X::speech_armed), 1u);
    // Armed, it does not begin again however far the delay runs.
    // ... even with the first one gone.
    write_float(X::speech_delay, 0.5f);
    // With the speech released and its word cleared, the armed flag is what holds back a second
    // start. The recorder keeps the earlier call, so the count must stay at 1.
    if (read_u32(X::speech) != 0) run(func_8000227C, {read_u32(X::speech)});
    write_u32(X::speech, 0);
    speech_step(1.0f);
    EXPECT_EQ(recorder.named({"ovl1_func_800AAED0"}).size(), 1u);
}

// The C button starts the closing but does not finish it: the open flag remains 1 while the box is
// waited for, and is cleared when the panel has come to rest.
TEST_F(Selection, ClosingTheDescriptionArmsTheSpeechSoItDoesNotBegin) {
    write_u8(X::description_open, 1);
    press(c_button);
    select();
    EXPECT_EQ(read_u8(X::speech_armed), 1u);
    EXPECT_FLOAT_EQ(read_float(X::speech_delay), closed_delay);
    EXPECT_EQ(read_u8(X::waiting_for_box), 1u);
    EXPECT_EQ(read_u8(X::description_open), 1u);
}

TEST_F(Selection, ADescriptionClosedByAStepReopensForTheNewEntryOnceThePanelRests) {
    // Panel target and position agree, so the panel starts at its resting place and the wait is
    // for the box and the picture.
    write_float(EntryScreenFrameData::slide_open, 4.0f);
    write_float(X::slide_position, 4.0f);
    write_u8(X::description_open, 1);
    write_float(EntryScreenFrameData::speech_window, 0.0f);  // no speech in the way
    press(right);
    select();
    ASSERT_EQ(read_u8(X::reopen_description), 1u);
    // The picture job's part is tested with the job: here its reply has
    // come and the new picture fades in.
    write_u8(X::shown_index, 2);
    // Step 3 is the fade-in. Together with a shown index equal to the current 2, it lets the
    // change finish without starting another one.
    write_u8(X::change_step, 3);
    write_float(X::fade_timer, 0.0f);
    press(0);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    int frames = 0;
    // Each pass is one frame: speech, selection, then the panel, which acts on the flags the
    // selection has just left. The cap of 400 turns a description that stays closed into a failure
    // with its frame count.
    for (; frames < 400 && read_u8(X::description_open) == 0; ++frames) {
        speech_step(1.0f);
        select();
        call_game(ovl1_func_800A187C);
    }
    ASSERT_EQ(read_u8(X::description_open), 1u) << "still closed after " << frames << " frames";
    EXPECT_EQ(read_u8(X::reopen_description), 0u);
    EXPECT_EQ(read_u8(X::change_step), 0u);
    EXPECT_EQ(read_u8(X::shown_index), 2u);
    // The direction is a signed byte, so leaving is stored as 0xFF and must be read back as -1.
    // The panel is sent off as the description opens.
    EXPECT_EQ(static_cast<std::int8_t>(read_u8(X::slide_direction)), -1);
    const auto given = recorder.named({"func_80078C4C"});
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(read_cstring(given[0].a[1]), "AB");
    // The address settles which text was given: entry 2's description is text 2 + 33 = 35, reached
    // by adding its halfword offset to the start of the string block.
    EXPECT_EQ(given[0].a[1], read_u32(string_block) + read_u16(read_u32(string_block) + StringBlock::offset(2 + 33)));
}

// One call of the panel's routine: the direction and position before it, and the position,
// direction and open flag expected after it.
struct SlideCase {
    const char* name;
    int direction;
    float position, expected;
    int expected_direction;
    std::uint32_t description_open;  // after, from 1 before
};
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class Slides : public Selection, public ::testing::WithParamInterface<SlideCase> {};

// The panel's closed place 0.5 and open place 4, a frame step of 1.5.
TEST_P(Slides, MoveByTheFrameStepAndRestAtTheirEnds) {
    const SlideCase& c = GetParam();
    write_float(EntryScreenFrameData::slide_closed, 0.5f);
    write_float(EntryScreenFrameData::slide_open, 4.0f);
    write_float(X::frame_step, 1.5f);
    // Narrowed to the byte the screen stores, so -1 is written as 0xFF.
    write_u8(X::slide_direction, static_cast<std::uint8_t>(c.direction));
    write_float(X::slide_position, c.position);
    write_u8(X::description_open, 1);
    call_game(ovl1_func_800A187C);
    EXPECT_FLOAT_EQ(read_float(X::slide_position), c.expected);
    EXPECT_EQ(static_cast<std::int8_t>(read_u8(X::slide_direction)), c.expected_direction);
    EXPECT_EQ(read_u8(X::description_open), c.description_open);
}

// Movement stops at the limits: 1.0 - 1.5 gives 0 and not -0.5, and 3.0 + 1.5 gives 4.0 and not
// 4.5. Reaching the open place does not yet end the move; the next call, starting at 4.0, clears
// the direction and the description's open flag.
INSTANTIATE_TEST_SUITE_P(
    Table, Slides,
    ::testing::Values(SlideCase{"Leaving", -1, 3.0f, 1.5f, -1, 1}, SlideCase{"LeavingPastZero", -1, 1.0f, 0.0f, -1, 1},
                      SlideCase{"LeftAtItsPlace", -1, 0.5f, 0.5f, 0, 1}, SlideCase{"Returning", 1, 1.0f, 2.5f, 1, 1},
                      SlideCase{"ReturningToItsPlace", 1, 3.0f, 4.0f, 1, 1}, SlideCase{"BackAtItsPlace", 1, 4.0f, 4.0f, 0, 0},
                      SlideCase{"AtRest", 0, 2.0f, 2.0f, 0, 1}),
    [](const ::testing::TestParamInfo<SlideCase>& i) { return std::string(i.param.name); });

// The box has been given no text since the set-up, so it counts as idle and one call both clears
// the wait and starts the return, moving the panel from 1.0 to 2.0.
TEST_F(Selection, ThePanelReturnsOnceTheClosingBoxIsIdle) {
    write_float(EntryScreenFrameData::slide_open, 4.0f);
    write_float(X::slide_position, 1.0f);
    write_u8(X::waiting_for_box, 1);
    call_game(ovl1_func_800A187C);
    EXPECT_EQ(read_u8(X::waiting_for_box), 0u);
    EXPECT_EQ(read_u8(X::slide_direction), 1u);
    EXPECT_FLOAT_EQ(read_float(X::slide_position), 2.0f);  // and moves in the same frame
}

TEST_F(Selection, TheFirstFadeInEndsTheIntroAtItsExactEnd) {
    write_u8(X::change_step, 3);
    write_u8(X::intro_camera_pending, 1);
    // Links light 3 behind light 2 so the test can see the link being cut, which must happen with
    // the end of the intro and not a frame earlier.
    write_u32(X::light(2) + SceneLight::next, X::light(3));
    // Each frame adds 0.125, and these eighths are exact in binary, so the second call lands on
    // 1.0 precisely. An end test that needed the timer to exceed 1.0 would fail here.
    write_float(X::fade_timer, 0.75f);
    select();  // 0.875: not yet
    EXPECT_EQ(read_u8(X::intro_camera_pending), 1u);
    EXPECT_EQ(read_u8(X::change_step), 3u);
    EXPECT_EQ(read_u32(X::light(2) + SceneLight::next), X::light(3));
    select();  // 1.0, the end exactly
    EXPECT_EQ(read_u8(X::intro_camera_pending), 0u);
    EXPECT_EQ(read_u32(X::light(2) + SceneLight::next), 0u);
    EXPECT_EQ(read_u8(X::change_step), 0u);
    EXPECT_EQ(read_u8(X::phase), X::phase_browsing);
    EXPECT_FLOAT_EQ(read_float(X::intro_progress), 1.0f);
    EXPECT_FLOAT_EQ(read_float(X::fade_timer), 0.0f);
}

// With a wait of 2 and a frame step of 1, the first call enters the intro and the second already
// leaves it, going to browsing with the change at its fade-in step.
TEST_F(Selection, TheIntroWaitsItsTimeThenBeginsTheFirstFadeIn) {
    write_float(EntryScreenFrameData::intro_wait, 2.0f);
    write_u8(X::phase, X::phase_initial);
    select();
    EXPECT_EQ(read_u8(X::phase), X::phase_intro);
    EXPECT_EQ(read_u8(X::intro_camera_pending), 1u);
    select();
    EXPECT_EQ(read_u8(X::phase), X::phase_browsing);
    EXPECT_EQ(read_u8(X::change_step), 3u);
}

// An index past the entries and the input that leads to its use. Zero buttons selects the speech
// path; other values go through the selection routine.
struct BadIndex {
    const char* name;
    std::uint32_t current;
    std::uint32_t buttons;
};
void PrintTo(const BadIndex& c, std::ostream* os) { *os << c.name; }

class BadIndexes : public Selection, public ::testing::WithParamInterface<BadIndex> {};

// A current index a save or a mod put past the entries stops where it
// would pick a text or a speech clip.
TEST_P(BadIndexes, StopNamingTheRoutine) {
    const BadIndex& c = GetParam();
    // The statement runs in a child process, so its writes and its exit do not reach the test
    // program. The message is matched against standard error, hence the redirection of standard
    // output.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u8(X::current_index, c.current);
            write_u8(X::shown_index, c.current);
            write_u32(X::selectable_mask, 0xFFFFFFFFu);
            press(c.buttons);
            if (c.buttons == 0) {
                // Puts the delay just above zero so that the following step of 1.0 begins a speech
                // and has to pick a clip for the bad index.
                write_float(X::speech_delay, 0.5f);
                speech_step(1.0f);
            } else {
                select();
            }
        },
        ::testing::ExitedWithCode(1), "entry index outside the entries");
}

// The mask is all ones for these cases, so the step from 18 is not refused as unselectable and
// gets as far as the index check.
INSTANTIATE_TEST_SUITE_P(Table, BadIndexes,
                         ::testing::Values(BadIndex{"StepPastTheEntries", 18, right}, BadIndex{"DescriptionOfNoEntry", 40, c_button},
                                           BadIndex{"SpeechOfNoEntry", 200, 0}),
                         [](const ::testing::TestParamInfo<BadIndex>& i) { return std::string(i.param.name); });

}  // namespace
