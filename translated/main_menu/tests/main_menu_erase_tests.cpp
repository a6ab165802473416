// The profile erase confirmation over planted fonts and a saved profile:
// its fades, the question row, the answers by A or Start, the second
// question and the erase, with the values it returns in each phase.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "main_menu/tests/mips/profile_reference_cases.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/save_data.h"
#include "text/text.h"

namespace {

using namespace translated::records;
using Q = ProfileErase;
using P = MenuPanel;
using F = FrontendSlot;
using W = MainMenuScreenRecord;
using translated::testing::CallRecorder;

constexpr std::uint32_t panel = P::address;
// The caller's own value, passed in and handed back while the confirmation still runs. It differs
// from the 0 of a reset and so tells the two apart.
constexpr std::uint32_t going_on = 11;
// With these two values a frame moves the timer by 0.5. Halves are exact in binary, so the tests
// can compare timers and opacities for equality.
constexpr float dt = 0.25f, v = 1.0f;

// Every test starts from a confirmation already reset, with profile 1 in front. A full question
// takes five frames: two in phase 0, three in phase 1, then phase 2 waits for the answer.
class EraseConfirmation : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        // Entries not named here read "#" and their index, so a wrong text number gives a
        // different string and address.
        main_menu_test::plant_string_table(rdram, 300, {{188, "AB"}, {209, "BA"}, {208, "ABC"}, {210, "CAB"}, {211, "BB"}});
        using translated::testing::float_datum;
        // The values marked distinct differ from one another, so a result computed from the wrong
        // field shows up as a wrong number.
        translated::testing::plant(
            rdram, {float_datum(Q::fade_out_top, 1.0f, "the fade's length"), float_datum(Q::question_time, 1.0f, "at its end"),
                    float_datum(Q::out_alpha, 200.0f, "distinct"), float_datum(Q::out_extra_scale, 0.5f, "distinct"),
                    float_datum(Q::out_extra_divisor, 2.0f, "distinct"), float_datum(Q::second_scale, 0.875f, "distinct"),
                    float_datum(Q::fade_in_top, 1.0f, "the fade's length"), float_datum(Q::in_alpha, 180.0f, "distinct"),
                    float_datum(Q::in_extra_scale, 0.25f, "distinct"), float_datum(Q::in_extra_divisor, 4.0f, "distinct"),
                    float_datum(Q::end_timer, 0.625f, "distinct"), float_datum(MenuPanelData::row_title_scale, 1.5f, "distinct"),
                    float_datum(MenuPanelData::row_scale, 0.75f, "distinct")});
        translated::testing::plant_name(rdram, Q::erased_name, "---");
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(panel + b, 0);
        write_u8(panel + P::count, 5);
        write_u16(panel + P::base_y, 40);
        // The filler marks fields the routine has not written: after a refusal renew must still
        // read 0xEE, after an erase it must read 1.
        for (std::uint32_t b = 0; b < 12; ++b) write_u8(W::address + b, 0xEE);
        write_u32(save_writer_handle, 0xFFFFFFFFu);
        // Profile 1 in front, all three in use.
        write_u8(ProfileCarousel::current_slot, 1);
        // One bit per slot, bit i for profile i. Erasing profile 1 must turn 0b111 into 0b101.
        write_u8(SaveRecord::address + SaveRecord::slot_used_bits, 0b111);
        for (std::uint32_t i = 0; i < F::count; ++i) {
            write_float(F::at(i) + F::opacity, 1.0f);
            write_u32(F::at(i) + F::profile, SaveSlotRecord::at(i));
            write_u8(F::at(i) + F::title, 4);
            write_cstring(F::at(i) + F::name, "XY" + std::to_string(i));
            for (std::uint32_t b = 0; b < SaveSlotRecord::size; ++b) write_u8(SaveSlotRecord::at(i) + b, 0x41 + b);
        }
        // Mode 1 is the reset. It has to come last, after the planting, so that each test's first
        // frame starts in phase 0 with the timer at 0.
        run_frame(1);
    }
    std::uint32_t run_frame(std::uint32_t mode = 0) {
        // The bit above the low half is set on purpose: the tests expect plain 11 back, so the
        // routine must drop it. The float goes in as its bit pattern because the arguments are
        // words.
        set_args({mode, 0x10000u | going_on, std::bit_cast<std::uint32_t>(dt), panel});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(v));
        set_stack_arg(1, 0x100);  // controller 0 in the low byte
        call_game(ovl1_func_800B50E0);
        return v0();
    }
    // Replaces the whole word, so buttons left from an earlier press are gone.
    void press(std::uint32_t buttons) { write_u32(PadButtonWords::pressed, buttons); }
    // Frames until the answer is awaited; the values returned on the way.
    std::vector<std::uint32_t> until_asked() {
        // The limit of 20 frames ends the loop when the question never comes, so the caller's
        // check fails instead of the test hanging. If phase 2 is already reached, no frame runs
        // and the list is empty.
        std::vector<std::uint32_t> out;
        for (int frame = 0; frame < 20 && read_u8(Q::phase) != 2; ++frame) out.push_back(run_frame());
        return out;
    }
    // Asks the game's own lookup for the string's address, so expected texts can be compared as
    // pointers with what the panel holds.
    std::uint32_t text(std::uint32_t n) { return run(func_8004D09C, {n}); }
};

TEST_F(EraseConfirmation, TheResetClearsPhaseQuestionAndTimer) {
    // All three fields are made non-zero first, since the fixture's own reset has already cleared
    // them and a reset that did nothing would pass.
    write_u8(Q::phase, 2);
    write_u8(Q::question, 1);
    write_float(Q::timer, 0.5f);
    EXPECT_EQ(run_frame(1), 0u);
    EXPECT_EQ(read_u8(Q::phase), 0u);
    EXPECT_EQ(read_u8(Q::question), 0u);
    EXPECT_EQ(read_float(Q::timer), 0.0f);
    write_u8(Q::phase, 7);
    EXPECT_EQ(run_frame(), 0u) << "a phase of no meaning";
}

TEST_F(EraseConfirmation, TheFadesLeadToTheQuestionAndBAloneChangesNothing) {
    EXPECT_EQ(run_frame(), going_on);
    EXPECT_EQ(read_float(Q::timer), 0.5f);
    EXPECT_EQ(read_float(F::at(0) + F::opacity), 0.5f) << "the other slots fade in the first question";
    EXPECT_EQ(read_float(F::at(2) + F::opacity), 0.5f);
    EXPECT_EQ(read_float(F::at(1) + F::opacity), 1.0f) << "not the current one";
    EXPECT_EQ(read_u8(Q::phase), 0u);
    EXPECT_EQ(run_frame(), going_on);
    EXPECT_EQ(read_u8(Q::phase), 1u) << "the question row came at the fade's end";
    EXPECT_EQ(read_u8(panel + P::kind(0)), Q::row_kind);
    EXPECT_EQ(read_u8(panel + P::cursor), 4u);
    // A timer of exactly 0 does not end the fade. From 1.0 it goes to 0.5, to 0, and only the step
    // below 0 moves on to phase 2.
    EXPECT_EQ(until_asked(), (std::vector<std::uint32_t>{going_on, going_on, going_on})) << "t 0.5, 0, then below 0";
    // The last step would leave -0.5; the stored timer is held at 0.
    EXPECT_EQ(read_float(Q::timer), 0.0f);
    // The bytes of all the slots are kept, so that any write made by the frame with B would show.
    const std::vector<std::uint8_t> before = read_bytes(F::at(0), F::size * F::count);
    press(0x4000 | 0x0020);  // B and another button
    EXPECT_EQ(run_frame(), Q::asked);
    EXPECT_EQ(read_u32(PadButtonWords::pressed), 0x0020u) << "A, B and Start leave the pending word";
    EXPECT_EQ(read_bytes(F::at(0), F::size * F::count), before);
    EXPECT_EQ(read_u8(Q::phase), 2u);
}

TEST_F(EraseConfirmation, AnyOtherAnswerToTheFirstQuestionEndsWithoutErasing) {
    // Item 4 is where the question row puts the cursor, so this covers Start pressed without
    // moving as well as a move to another item.
    for (std::uint32_t cursor : {4u, 2u}) {
        SCOPED_TRACE(cursor);
        // The previous round ended the confirmation, so each cursor needs a reset before the
        // question can come again.
        run_frame(1);
        until_asked();
        write_u8(panel + P::cursor, cursor);
        // Minus zero must count as no title change running, so text 188 goes in as the pending
        // title. A test of the sign bit alone would take it for a negative time.
        write_float(panel + P::title_timer, -0.0f);
        CallRecorder recorder(rdram, ctx);
        press(0x1000);
        // Traced for the answering frame alone, so the single sound counted below cannot come from
        // the fades.
        recorder.trace(true);
        EXPECT_EQ(run_frame(), Q::next_state);
        recorder.trace(false);
        const auto sounds = recorder.named({"func_8008DB88"});
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].a[0], Q::refuse_sound);
        EXPECT_EQ(sounds[0].a[1], Q::refuse_volume);
        EXPECT_EQ(read_u8(W::address + W::items_back), 0u);
        EXPECT_EQ(read_u8(W::address + W::from_item_two), 1u);
        EXPECT_EQ(read_float(W::address + W::profile_timer), 0.625f);
        EXPECT_EQ(read_u8(W::address + W::renew), 0xEEu) << "nothing erased";
        EXPECT_EQ(read_u32(panel + P::pending_title), text(188));
        EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::slot_used_bits), 0b111u);
        EXPECT_EQ(read_cstring(F::at(1) + F::name), "XY1");
    }
}

TEST_F(EraseConfirmation, ConfirmingTwiceErasesTheCurrentProfile) {
    until_asked();
    write_u8(panel + P::cursor, Q::answer);
    // A timer above 0 means a title change is under way. The marker planted in pending_title must
    // then survive the erase, unlike in the refusal.
    write_float(panel + P::title_timer, 0.5f);
    write_u32(panel + P::pending_title, 0x12345678u);
    press(0x8000);
    EXPECT_EQ(run_frame(), going_on) << "asked again";
    EXPECT_EQ(read_u8(Q::question), 1u);
    EXPECT_EQ(read_u8(Q::phase), 0u);
    // The first question faded these slots. They are put back to 1 so that a fade in the second
    // question would be visible.
    for (std::uint32_t i : {0u, 2u}) write_float(F::at(i) + F::opacity, 1.0f);
    // The second question runs through the same two frames out and three in as the first.
    EXPECT_EQ(until_asked(), (std::vector<std::uint32_t>(5, going_on)));
    EXPECT_EQ(read_float(F::at(0) + F::opacity), 1.0f) << "the slots fade only in the first question";
    EXPECT_EQ(read_u32(panel + P::text(2)), text(Q::second_text));
    EXPECT_EQ(read_float(panel + P::scale(2)), 0.875f);
    write_u8(panel + P::cursor, Q::answer);
    press(0x8000);
    EXPECT_EQ(run_frame(), Q::next_state);
    for (std::uint32_t b = 0; b < SaveSlotRecord::size; ++b) EXPECT_EQ(read_u8(SaveSlotRecord::at(1) + b), 0u) << b;
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::slot_used_bits), 0b101u);
    EXPECT_EQ(read_u32(F::at(1) + F::profile), 0u);
    EXPECT_EQ(read_u8(F::at(1) + F::title), 0u);
    EXPECT_EQ(read_cstring(F::at(1) + F::name), "---");
    EXPECT_EQ(read_u8(W::address + W::renew), 1u);
    EXPECT_EQ(read_u8(W::address + W::renew_step), 0u);
    EXPECT_EQ(read_u32(W::address + W::renew_timer), 0u);
    EXPECT_EQ(read_u32(panel + P::pending_title), 0x12345678u) << "a title change runs";
    EXPECT_EQ(read_cstring(F::at(0) + F::name), "XY0") << "the other profiles stay";
}

TEST_F(EraseConfirmation, AFadeCappedBelowTheQuestionsTimeStillAsks) {
    // The cap now lies below question_time, which stays at 1.0. If the question waited for a timer
    // held at 0.75 to reach 1.0, it would never come and until_asked would give up in phase 0.
    write_float(Q::fade_out_top, 0.75f);
    const auto values = until_asked();
    EXPECT_EQ(read_u8(Q::phase), 2u);
    // Leaves some room over the usual five frames without fixing the exact number, yet stays well
    // below the limit of 20.
    EXPECT_LE(values.size(), 8u);
}

TEST_F(EraseConfirmation, TheSecondQuestionsItemTwoIsLaidOutAgainAtItsPlace) {
    until_asked();
    write_u8(panel + P::cursor, Q::answer);
    press(0x8000);
    // The answering frame is run before the recorder exists, so the log holds only the second
    // question's frames.
    run_frame();
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    until_asked();
    recorder.trace(false);
    std::vector<translated::testing::RecordedCall> lines;
    // Item 2 may be laid out more than once on the way. The last call is the one that counts, as
    // it decides what stays on the screen.
    for (const auto& c : recorder.named({"func_80079A70"}))
        if (c.a[0] == P::group && c.a[2] == 2) lines.push_back(c);
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    const auto& last = lines.back();
    EXPECT_EQ(last.a[1], text(Q::second_text)) << "the second question's own text";
    const auto n = static_cast<std::int32_t>(read_u8(panel + P::count));
    // Positions are signed halfwords: without the cast an offset of -1 would be read as 65535.
    const auto x = static_cast<std::int16_t>(read_u16(panel + P::x(2))), y = static_cast<std::int16_t>(read_u16(panel + P::y(2)));
    const auto base = static_cast<std::int16_t>(read_u16(panel + P::base_y));
    EXPECT_EQ(static_cast<std::int32_t>(last.a[3]), x - P::left);
    // Item 2 lies two lines down, and the whole column is moved up half a line for each of its n
    // items, which keeps it placed about base_y whatever the count.
    EXPECT_EQ(static_cast<std::int32_t>(last.stack[0]), base + y + P::line * 2 - P::half_line * n);
    const auto scales = recorder.named({"func_80077CA4"});
    bool scaled = false;
    for (const auto& c : scales) scaled = scaled || (c.a[0] == P::group && c.a[1] == 2 && std::bit_cast<float>(c.a[2]) == 0.875f);
    EXPECT_TRUE(scaled) << "item 2 takes the second question's scale";
    const std::uint32_t element = run(func_800799B0, {P::group, 2});
    EXPECT_EQ(read_float(panel + P::resting_x(2)), read_float(element + MenuTextElement::x));
    EXPECT_EQ(read_float(panel + P::resting_y(2)), read_float(element + MenuTextElement::y));
    // The resting place is checked against the numbers as well, since it and the element could
    // agree on a wrong position.
    EXPECT_EQ(read_float(panel + P::resting_x(2)), static_cast<float>(x - P::left));
    EXPECT_EQ(read_float(panel + P::resting_y(2)), static_cast<float>(base + y + P::line * 2 - P::half_line * n));
}

// One frame of each fade against the C transcription built for the
// console's processor and run under qemu: the timer, lines 2 to 4 and the
// extra line, products past 2^31 included.
class EraseReference : public aesk_testing::MipsReferenceTest<EraseConfirmation> {
protected:
    EraseReference() : MipsReferenceTest(QEMU_MIPS, ALPHA_REFERENCE_ELF, "the main menu's alphas") {}
};

TEST_F(EraseReference, TheFadesBytesAreTheCompilersBits) {
    // The constants go in as raw words shared with the reference build, so no conversion can
    // change a bit.
    write_u32(Q::fade_out_top, ERASE_OUT_TOP);
    write_u32(Q::question_time, ERASE_OUT_TOP);
    write_u32(Q::out_extra_scale, ERASE_OUT_EXTRA_SCALE);
    write_u32(Q::out_extra_divisor, ERASE_OUT_EXTRA_DIVISOR);
    write_u32(Q::fade_in_top, ERASE_IN_TOP);
    write_u32(Q::in_extra_scale, ERASE_IN_EXTRA_SCALE);
    write_u32(Q::in_extra_divisor, ERASE_IN_EXTRA_DIVISOR);
    write_u8(panel + P::cursor, 0);  // the extra line follows item 0, which no fade touches
    const std::uint32_t cursor_element = run(func_800799B0, {P::group, 0});
    for (int c = 0; c < ERASE_CASE_COUNT; ++c) {
        for (const char* phase : {"out", "in"}) {
            SCOPED_TRACE(std::string(phase) + std::to_string(c));
            const auto name = [&](const char* what) { return std::string(phase) + what + std::to_string(c); };
            // Phase 0 is the fade out and phase 1 the fade in. Setting it directly lets one frame
            // run from any timer, without the frames before it.
            write_u8(Q::phase, phase[0] == 'o' ? 0 : 1);
            write_u8(Q::question, 0);
            write_u32(Q::timer, erase_cases[c][0]);
            // Both fades get the case's alpha, so the loop need not choose the field by phase.
            write_u32(Q::out_alpha, erase_cases[c][4]);
            write_u32(Q::in_alpha, erase_cases[c][4]);
            write_u8(cursor_element + MenuTextElement::alpha, erase_cases[c][3]);
            CallRecorder recorder(rdram, ctx);
            // Called without run_frame, which would pass the fixed dt and v in place of the case's
            // words.
            set_args({0, going_on, erase_cases[c][1], panel});
            set_stack_arg(0, erase_cases[c][2]);
            set_stack_arg(1, 0);
            recorder.trace(true);
            call_game(ovl1_func_800B50E0);
            recorder.trace(false);
            EXPECT_EQ(v0(), going_on);
            EXPECT_EQ(read_u32(Q::timer), ref(name("_timer")));
            const auto alphas = recorder.named({"func_800779E4"});
            // Three item lines come first and the extra line last. The checks below index by that
            // order, so a different number must end the test.
            ASSERT_EQ(alphas.size(), 4u);
            for (std::uint32_t e = 0; e < 3; ++e) {
                EXPECT_EQ(alphas[e].a[1], 2 + e);
                EXPECT_EQ(alphas[e].a[2], ref(name("_items"))) << "line " << 2 + e;
            }
            EXPECT_EQ(alphas[3].a[1], Q::extra_line);
            EXPECT_EQ(alphas[3].a[2], ref(name("_extra")));
        }
    }
}

}  // namespace
