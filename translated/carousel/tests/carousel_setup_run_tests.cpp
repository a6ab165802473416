// The set-up run on the game thread over a fixture cartridge up to its
// element table: the entry raised or not, the speech player started from
// the cartridge at the volume byte, the preselected entry and the options
// read from the progress routine, the view and the scene's light, the draw
// list, and the scene layout read through the real level loader. The heap
// is filled first so that the element table does not fit: the set-up then
// ends with no elements and the cancelled result, which the driver's first
// frame hands back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/speech_player_fixture.h"
#include "carousel/carousel.h"
#include "frontend/frontend.h"
#include "heap/heap.h"
#include "level/level.h"
#include "picture_decoder/tests/picture_decoder_fixture.h"
#include "records/carousel.h"
#include "records/frontend.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/speech.h"
#include "records/speech_queue.h"
#include "text_scene/tests/text_scene_file.h"

namespace {

using namespace translated::records;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;

constexpr std::uint32_t speech_name = 0x805A8000u, probe_name = 0x805A8100u;
// The volume byte 0x5F is 95, far enough from 0 and 127 to show that it was really read.
constexpr std::uint32_t volume_byte = 0x5F, variant = 2, controller = 3, preselect_kind = 15;
constexpr std::uint32_t availability = 0x00C0FFEEu;
// These values, and the product 1.5 * 1.25 = 1.875, are exact in binary, so the tests can compare
// them with plain equality.
constexpr float field_of_view = 0.8125f, near_limit = 12.0f, far_limit = 4800.0f, hold_start = 2.5f;
constexpr float light_colour[3] = {0.25f, 0.5f, 0.75f};
constexpr float slot_one_x = 1.5f, raise_scale = 1.25f;

// The parameter is whether the entry is raised. Each test runs both ways, including those whose
// expected values do not depend on it.
class SetUpRun : public picture_test::PictureTest, public ::testing::WithParamInterface<bool> {
protected:
    // The layout holds one object, "stage", which set_up() later looks up to prove that this file
    // was the one read.
    std::vector<system_test::FixtureFile> pictures() override {
        return {{"carousel.lvl", text_scene_test::scene_file({{"stage", {1.0f, 2.0f, 3.0f}}})},
                speech_test::silent_speech_file()};
    }

    void SetUp() override {
        PictureTest::SetUp();
        speech_test::plant_speech_game_data(rdram);
        speech_test::plant_speech_file_name(rdram, speech_name);
        // With a divisor of 127 and a master level of 1, the expected speech level is simply the
        // volume byte over 127.
        write_float(SpeechData::open_level_divisor, 127.0f);
        write_float(SpeechData::open_master_level, 1.0f);
        write_u8(GameProgress::address + GameProgress::volumes + 2, volume_byte);
        write_u32(GameProgress::address + GameProgress::second_flags, raised() ? code_raised_entry : 0);
        write_u32(GameProgress::address + GameProgress::started, 1);
        write_float(T::slot_quad_x(1), slot_one_x);
        write_float(K::raised_quad_scale, raise_scale);
        // Each code starts with the picture of its own number, so any entry the set-up changes
        // stands out.
        for (std::uint32_t code = 0; code < 9; ++code) write_u8(T::code_picture(code), code);
        // Code 6 alone of kind 15, in slot 2.
        for (std::uint32_t code = 0; code < 9; ++code) write_u8(T::kind(code), code == 6 ? preselect_kind : 10);
        // Slots run against the codes: slot 0 holds 8, slot 2 holds 6 and slot 7 holds 1. A slot
        // mistaken for a code therefore shows up in the preselection test.
        for (std::uint32_t slot = 0; slot < 8; ++slot) write_u8(T::slot_code(slot), 8 - slot);
        write_float(identity43_one, 1.0f);
        write_float(K::view_field_of_view, field_of_view);
        write_float(K::view_near, near_limit);
        write_float(K::view_far, far_limit);
        write_float(K::hold_start, hold_start);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(K::light_colour + 4 * c, light_colour[c]);
        // Together with the format on the next line this gives "carousel.lvl", the name of the
        // fixture file.
        write_cstring(K::layout_name, "carousel");
        write_cstring(LevelData::file_name_format, "%s.lvl");
        write_u8(game_frontend_active, 1);
        // The flags, the cut mark and the two pointers below start with values other than zero, so
        // a zero found after the run was written by the set-up.
        for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) write_u8(S::spoken_flag(code), 0xA5);
        write_u8(S::speech_cut, 0xA5);
        write_u32(S::speech, 0x80123456u);
        write_u32(S::elements, 0x80ABCDEFu);
        write_u32(S::result, 0);
    }

    bool raised() const { return GetParam(); }

    // On the game thread: every heap block but a small one taken, then the
    // set-up; the progress routine's answers read the same way after it.
    void set_up() {
        run_with_files([&] {
            // Each round takes the largest free block except for left_free bytes. The subtraction
            // cannot wrap, since the loop goes on only while the block is at least table_size,
            // which is larger than left_free. It ends once no block could hold the table.
            for (;;) {
                const std::uint32_t largest = call_v0(func_80002A48, {});
                if (largest < table_size) break;
                ASSERT_NE(call_v0(func_800020C0, {largest - left_free, 0}), 0u);
            }
            call_v0(ovl1_func_8009A3F4, {controller, preselect_kind, availability, variant});
            // Asked with the same variant as the set-up, so the option tests compare against the
            // routine's real answer instead of fixed bits.
            flags_ = call_v0(ovl1_func_800BCFB8, {variant});
            write_cstring(probe_name, "stage");
            // The lookup goes through the layout pointer the set-up stored, so it also shows that
            // the layout is still usable after the cancelled ending. The name has to lie in game
            // memory for the call.
            stage_ = call_v0(func_8003EF00, {read_u32(S::layout), probe_name});
        });
    }

    static constexpr std::uint32_t table_size = S::table_room * CarouselElement::size, left_free = 0x4000;  // the speech ring's block fits, the table not
    std::uint32_t flags_ = 0, stage_ = 0;
};

TEST_P(SetUpRun, WithoutRoomForTheElementTableEndsCancelledWithNoElements) {
    // Capturing must begin before the set-up runs, because the message is printed during it. The
    // whole output is compared, so any further line fails the test.
    testing::internal::CaptureStdout();
    set_up();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[aesk] ovl1_func_8009A3F4: the game heap has no block of " + std::to_string(table_size) + " bytes\n");
    EXPECT_EQ(read_u32(S::elements), 0u);
    EXPECT_EQ(read_u16(S::elements_added), 0u);
    EXPECT_EQ(read_u16(S::element_count), 0u);
    // Only the low 24 bits are compared; the top byte of the word is left open.
    EXPECT_EQ(read_u32(S::result) & 0xFFFFFFu, widget_cancelled);
    // The driver's first frame hands the result back.
    write_u32(S::result, widget_cancelled);
    EXPECT_EQ(call_v0(ovl1_func_8009BDF0, {0}) & 0xFFFFFFu, widget_cancelled);
}

TEST_P(SetUpRun, CodeFiveShowsPictureElevenAndSlotOnesQuadWidensOnlyWithTheRaise) {
    set_up();
    // Without the raise the table must stay as planted, and with it only the entry of raised_code
    // may change.
    for (std::uint32_t code = 0; code < 9; ++code)
        EXPECT_EQ(read_u8(T::code_picture(code)), raised() && code == carousel_rule::raised_code ? carousel_rule::raised_picture : code)
            << code;
    // Raised, the quad's value goes from 1.5 to 1.875; otherwise it stays at 1.5.
    EXPECT_EQ(read_float(T::slot_quad_x(1)), raised() ? slot_one_x * raise_scale : slot_one_x);
}

TEST_P(SetUpRun, StartsTheSpeechFromTheCartridgeAtTheVolumeByteWithNothingSpoken) {
    set_up();
    EXPECT_EQ(read_u32(S::speech), 0u);
    EXPECT_EQ(read_u8(S::speech_cut), 0u);
    for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) EXPECT_EQ(read_u8(S::spoken_flag(code)), 0u) << code;
    EXPECT_EQ(read_u32(SpeechState::address + SpeechState::bank), 0u) << "streamed, source 0";
    EXPECT_EQ(read_u32(SpeechPlayer::clip_count), 1u) << "the speech file's directory";
    // 95 / 127 is about 0.748 and has no exact float, hence the comparison that allows for
    // rounding.
    EXPECT_FLOAT_EQ(read_float(SpeechState::address + SpeechState::base_level), static_cast<float>(volume_byte) / 127.0f);
}

TEST_P(SetUpRun, TakesTheControllerTheAvailabilityThePreselectedEntryAndTheOptions) {
    set_up();
    EXPECT_EQ(read_u8(S::controller), controller);
    EXPECT_EQ(read_u32(S::available), availability);
    EXPECT_EQ(read_u8(S::highlighted_code), 0u);
    // The set-up is given kind 15, not a code. Only code 6 has that kind and slot 2 holds code 6,
    // so both values have to be found by searching the tables.
    EXPECT_EQ(read_u8(S::current_code), 6u);
    EXPECT_EQ(read_u8(S::current_slot), 2u);
    EXPECT_EQ(read_u8(S::show_id5), (flags_ & carousel_rule::show_id5_bit) != 0 ? 1u : 0u);
    EXPECT_EQ(read_u8(S::side_path_open), (flags_ & carousel_rule::side_path_bit) != 0 ? 1u : 0u);
    // Expected in both runs, whatever the raise.
    EXPECT_EQ(read_u8(S::show_id8), 1u);
}

TEST_P(SetUpRun, FillsTheViewTheLightAndTheDrawListAndKeepsTheLayout) {
    set_up();
    const std::uint32_t v = S::view;
    EXPECT_EQ(read_u32(v + view_record::aspect_numerator), 512u);
    EXPECT_EQ(read_u32(v + view_record::aspect_denominator), 340u);
    // The centre is half of the 512 by 340 above: 256 and 170.
    EXPECT_EQ(read_u32(v + view_record::centre_x), 256u);
    EXPECT_EQ(read_u32(v + view_record::centre_y), 170u);
    for (int field : {view_record::lights, view_record::selector1_objects, view_record::selector0_objects})
        EXPECT_EQ(read_u32(v + field), 0u) << field;
    EXPECT_EQ(read_float(v + view_record::field_of_view), field_of_view);
    EXPECT_EQ(read_float(v + view_record::near_limit), near_limit);
    EXPECT_EQ(read_float(v + view_record::far_limit), far_limit);
    EXPECT_EQ(read_float(S::hold_timer), hold_start);
    // Twelve floats with ones at 0, 4 and 8: the diagonal of a three by three identity, followed
    // by three zeros.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(read_float(S::view_matrix + 4 * k), k % 4 == 0 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(read_u32(S::clock), 0u);
    EXPECT_EQ(read_u32(game_frame_counter), 0u);
    const std::uint32_t light = S::light;
    // Both links are zero, so the light stands alone and is not yet chained to another.
    EXPECT_EQ(read_u32(light + SceneLight::next), 0u);
    EXPECT_EQ(read_u32(light + SceneLight::previous), 0u);
    EXPECT_EQ(read_u8(light + SceneLight::kind), 0u);
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_float(light + SceneLight::colour + 4 * c), light_colour[c]) << c;
    EXPECT_NE(read_u32(S::draw_list), 0u);
    ASSERT_NE(read_u32(S::layout), 0u);
    // The record's address must be checked first, since the position reads below go through it.
    ASSERT_NE(stage_, 0u) << "the layout read is the cartridge's file";
    EXPECT_EQ(read_float(stage_ + LevelRecord::position), 1.0f);
    // Eight bytes on is the third float, the 3 of the planted position 1, 2, 3.
    EXPECT_EQ(read_float(stage_ + LevelRecord::position + 8), 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Progress, SetUpRun, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Raised" : "Plain"); });

}  // namespace
