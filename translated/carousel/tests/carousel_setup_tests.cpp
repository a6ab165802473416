// The set-up's readings of its tables and names: the preselected entry and
// its slot, the model name cut from an element's name and the name's last
// character that makes group members, and a scene whose element table the
// heap could not give, which ends as cancelled on its first frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carousel/carousel_support.h"
#include "carousel/tests/carousel_fixture.h"
#include "records/frontend.h"
#include "records/frontend_shared.h"

namespace {

using namespace carousel_test;

using SceneSetUp = CarouselTest;

struct PreselectCase {
    const char* name;
    std::uint32_t kind;
    std::uint32_t code;  // the current code it gives
    std::uint32_t slot;  // the current and selected slot it gives
};

class Preselection : public CarouselTest, public ::testing::WithParamInterface<PreselectCase> {};

// Kinds of codes 1..8: 10, 11, 12, 12, 14, 15, 16, 17 (code 0's is 12 too,
// never a candidate); slots hold codes 8, 7, ..., 2 and then 9, so code 1
// has no slot.
TEST_P(Preselection, TheFirstCodeOfTheKindAndTheFirstSlotOfTheCode) {
    const PreselectCase& c = GetParam();
    const std::uint32_t kinds[9] = {12, 10, 11, 12, 12, 14, 15, 16, 17};
    for (std::uint32_t code = 0; code < 9; ++code) write_u8(T::kind(code), kinds[code]);
    for (std::uint32_t slot = 0; slot < 7; ++slot) write_u8(T::slot_code(slot), 8 - slot);
    write_u8(T::slot_code(7), 9);
    write_u8(S::current_slot, 0xC5);
    write_u8(S::selected_slot, 0xC6);
    translated::carousel::preselect(rdram, c.kind);
    EXPECT_EQ(read_u8(S::current_code), c.code);
    const bool kept = c.slot == 0xFF;
    EXPECT_EQ(read_u8(S::current_slot), kept ? 0xC5u : c.slot);
    EXPECT_EQ(read_u8(S::selected_slot), kept ? 0xC6u : c.slot);
}

INSTANTIATE_TEST_SUITE_P(Cases, Preselection,
                         ::testing::Values(PreselectCase{"OneCode", 15, 6, 2}, PreselectCase{"TwoCodesTheFirst", 12, 3, 5},
                                           PreselectCase{"NoCodeLeavesTheSlots", 99, 0, 0xFF},
                                           PreselectCase{"ACodeWithoutASlotLeavesThem", 10, 1, 0xFF}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    std::string element;
    std::string model;
    char ending;
};

class ModelNames : public CarouselTest, public ::testing::WithParamInterface<NameCase> {};

constexpr std::uint32_t name_at = 0x80360000u;

TEST_P(ModelNames, TheRestUpToTheFirstMarkAtMostThirtyOneCharacters) {
    const NameCase& c = GetParam();
    for (std::uint32_t b = 0; b < 0x80; ++b) write_u8(caption_buffer + b, 0xA5);
    write_cstring(name_at, c.element);
    EXPECT_EQ(translated::carousel::model_name(rdram, mips::addr(name_at)), mips::addr(caption_buffer));
    std::string copied;
    for (std::uint32_t b = 0; b < 32 && read_u8(caption_buffer + b) != 0; ++b) copied += static_cast<char>(read_u8(caption_buffer + b));
    EXPECT_EQ(copied, c.model);
    EXPECT_EQ(read_u8(caption_buffer + c.model.size()), 0u);
    // Nothing past the 32 bytes: the caption ring follows them.
    EXPECT_EQ(read_u8(CaptionRing::at(0)), 0xA5u);
    EXPECT_EQ(translated::carousel::name_ending(rdram, mips::addr(name_at)), c.ending);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelNames,
    ::testing::Values(NameCase{"Plain", "xbarrel", "barrel", 'l'}, NameCase{"UpToAStar", "xcrate*2", "crate", '2'},
                      NameCase{"UpToAHash", "xab#c*d1", "ab", '1'}, NameCase{"HashSecondIsEmpty", "x#lamp", "", 'p'},
                      NameCase{"PrefixOnlyIsEmpty", "x", "", 'x'}, NameCase{"EmptyIsEmpty", "", "", '\0'},
                      NameCase{"LongNameCutAtThirtyOne", "x" + std::string(40, 'm') + "9", std::string(31, 'm'), '9'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneSetUp, WithoutItsElementTableTheFirstFrameEndsCancelledAndTouchesNothing) {
    write_u32(S::elements, 0);
    write_u32(S::result, widget_cancelled);
    write_float(S::clock, 3.0f);
    set_args({0});
    call(ovl1_func_8009BDF0);
    EXPECT_EQ(v0() & 0xFFFFFFFFu, widget_cancelled);
    EXPECT_EQ(read_float(S::clock), 3.0f);
    EXPECT_TRUE(stand_ins.log().empty());
}

}  // namespace
