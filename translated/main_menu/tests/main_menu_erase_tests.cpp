// The profile erase confirmation over planted fonts and a saved profile:
// its fades, the question row, the answers by A or Start, the second
// question and the erase, with the values it returns in each phase.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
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
constexpr std::uint32_t going_on = 11;
constexpr float dt = 0.25f, v = 1.0f;

class EraseConfirmation : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        main_menu_test::plant_string_table(rdram, 300, {{188, "AB"}, {209, "BA"}, {208, "ABC"}, {210, "CAB"}, {211, "BB"}});
        using translated::testing::float_datum;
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
        for (std::uint32_t b = 0; b < 12; ++b) write_u8(W::address + b, 0xEE);
        write_u32(save_writer_handle, 0xFFFFFFFFu);
        // Profile 1 in front, all three in use.
        write_u8(ProfileCarousel::current_slot, 1);
        write_u8(SaveRecord::address + SaveRecord::slot_used_bits, 0b111);
        for (std::uint32_t i = 0; i < F::count; ++i) {
            write_float(F::at(i) + F::opacity, 1.0f);
            write_u32(F::at(i) + F::profile, SaveSlotRecord::at(i));
            write_u8(F::at(i) + F::title, 4);
            write_cstring(F::at(i) + F::name, "XY" + std::to_string(i));
            for (std::uint32_t b = 0; b < SaveSlotRecord::size; ++b) write_u8(SaveSlotRecord::at(i) + b, 0x41 + b);
        }
        run_frame(1);
    }
    std::uint32_t run_frame(std::uint32_t mode = 0) {
        set_args({mode, 0x10000u | going_on, std::bit_cast<std::uint32_t>(dt), panel});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(v));
        set_stack_arg(1, 0x100);  // controller 0 in the low byte
        call_game(ovl1_func_800B50E0);
        return v0();
    }
    void press(std::uint32_t buttons) { write_u32(PadButtonWords::pressed, buttons); }
    // Frames until the answer is awaited; the values returned on the way.
    std::vector<std::uint32_t> until_asked() {
        std::vector<std::uint32_t> out;
        for (int frame = 0; frame < 20 && read_u8(Q::phase) != 2; ++frame) out.push_back(run_frame());
        return out;
    }
    std::uint32_t text(std::uint32_t n) { return run(func_8004D09C, {n}); }
};

TEST_F(EraseConfirmation, TheResetClearsPhaseQuestionAndTimer) {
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
    EXPECT_EQ(until_asked(), (std::vector<std::uint32_t>{going_on, going_on, going_on})) << "t 0.5, 0, then below 0";
    EXPECT_EQ(read_float(Q::timer), 0.0f);
    const std::vector<std::uint8_t> before = read_bytes(F::at(0), F::size * F::count);
    press(0x4000 | 0x0020);  // B and another button
    EXPECT_EQ(run_frame(), Q::asked);
    EXPECT_EQ(read_u32(PadButtonWords::pressed), 0x0020u) << "A, B and Start leave the pending word";
    EXPECT_EQ(read_bytes(F::at(0), F::size * F::count), before);
    EXPECT_EQ(read_u8(Q::phase), 2u);
}

TEST_F(EraseConfirmation, AnyOtherAnswerToTheFirstQuestionEndsWithoutErasing) {
    for (std::uint32_t cursor : {4u, 2u}) {
        SCOPED_TRACE(cursor);
        run_frame(1);
        until_asked();
        write_u8(panel + P::cursor, cursor);
        write_float(panel + P::title_timer, -0.0f);
        CallRecorder recorder(rdram, ctx);
        press(0x1000);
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
    write_float(panel + P::title_timer, 0.5f);
    write_u32(panel + P::pending_title, 0x12345678u);
    press(0x8000);
    EXPECT_EQ(run_frame(), going_on) << "asked again";
    EXPECT_EQ(read_u8(Q::question), 1u);
    EXPECT_EQ(read_u8(Q::phase), 0u);
    for (std::uint32_t i : {0u, 2u}) write_float(F::at(i) + F::opacity, 1.0f);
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
    write_float(Q::fade_out_top, 0.75f);
    const auto values = until_asked();
    EXPECT_EQ(read_u8(Q::phase), 2u);
    EXPECT_LE(values.size(), 8u);
}

}  // namespace
