// The group's routines as overlay 1 holds them, and the frame's stops on
// scene data that would index past its tables or leave RDRAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "carousel/tests/carousel_frame_fixture.h"
#include "halden/sections.h"

namespace {

using namespace carousel_test;

using Routines = CarouselTest;

// The loop's checks would all pass on an empty list, so the count of 16 is needed as well; a
// routine added to the group or dropped from it has to change that number.
TEST_F(Routines, EveryRoutineAnswersAtItsAddressWithinItsSpan) {
    std::vector<vantor::SectionFunctionRecord> sorted;
    for (const auto& f : translated::carousel_functions()) {
        EXPECT_EQ(f.section, translated::section_overlay1);
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        // Spans are compared as offsets from the start of the overlay area, so a routine at
        // overlay_area + 0x100 is recorded at 0x100.
        sorted.push_back({f.function, f.vram - overlay_area, f.size});
    }
    EXPECT_EQ(sorted.size(), 16u);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    const std::ptrdiff_t bad = translated::first_bad_span(sorted);
    // A result of -1 means that no span is bad, and anything else is an index into the sorted
    // list. The condition in the message keeps -1 from being used as that index.
    EXPECT_EQ(bad, -1) << std::hex << (bad >= 0 ? sorted[static_cast<std::size_t>(bad)].offset : 0);
}

// One way to spoil the scene and the line expected for it. The message is a regular expression
// searched for in the output, so a prefix is enough. The name becomes part of the test's name and
// has to be unique. The plant takes the base fixture because FrameStops is declared only
// afterwards.
struct StopCase {
    const char* name;
    std::function<void(CarouselFrameTest&)> plant;
    const char* message;
    std::uint32_t pressed = 0;
};

// The using-declarations make the fixture's helpers public here, because the plants are lambdas
// outside the class.
class FrameStops : public CarouselFrameTest, public ::testing::WithParamInterface<StopCase> {
public:
    using CarouselFrameTest::at_rest;
    using CarouselFrameTest::element;
    using CarouselFrameTest::frame;
    using CarouselFrameTest::write_float;
    using CarouselFrameTest::write_u32;
    using CarouselFrameTest::write_u8;
};

// The cast is unchecked. It holds because the plants are called only from the FrameStops test
// below, with that test's own object.
FrameStops& as(CarouselFrameTest& t) { return static_cast<FrameStops&>(t); }

TEST_P(FrameStops, WithOneLineNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const StopCase& c = GetParam();
    // Plant and frame both run in the child process, so the spoiled memory never reaches the
    // parent. Death tests match stderr only, hence the redirection of stdout first. A frame that
    // returns instead of exiting with code 1 fails the test.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.plant(*this);
            frame(c.pressed);
        },
        ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Carousel, FrameStops,
    ::testing::Values(
        StopCase{"current_code", [](auto& t) { as(t).at_rest(2); as(t).write_u8(S::current_code, 9); },
                 "ovl1_func_8009C6AC: carousel code outside 1..8 0x00000009"},
        StopCase{"travel_slot",
                 [](auto& t) {
                     as(t).at_rest(2);
                     as(t).write_u8(S::state, carousel_state::travel);
                     // 8 is the first index past the table's 0..7, although stepping itself only
                     // goes round slots 0 to 6.
                     as(t).write_u8(S::selected_slot, 8);
                 },
                 "carousel slot outside 0..7 0x00000008"},
        StopCase{"path_index",
                 [](auto& t) {
                     as(t).at_rest(2);
                     as(t).write_u8(S::state, carousel_state::travel);
                     as(t).write_u8(S::eye_path, 6);
                 },
                 "ovl1_func_8009C6AC: camera path outside 0..5 0x00000006"},
        StopCase{"anchor",
                 [](auto& t) {
                     as(t).at_rest(2);
                     as(t).write_u8(S::state, carousel_state::travel);
                     // RDRAM of 8 MiB starting at 0x80000000 ends just below 0x80800000, so this
                     // is the first address outside.
                     as(t).write_u32(S::path_at(1) + CameraPathRecord::anchor, 0x80800000u);
                 },
                 "ovl1_func_8009C6AC: record outside RDRAM at 0x80800000"},
        StopCase{"animation_path",
                 [](auto& t) {
                     as(t).at_rest(2);
                     as(t).write_u8(S::state, carousel_state::close_up);
                     as(t).write_float(as(t).element(3) + CarouselElement::animation_length, 4.0f);
                     // The address in the message is 4 below the null pointer, wrapped to 32 bits:
                     // 0 - 4 = 0xFFFFFFFC.
                     as(t).write_u32(as(t).element(3) + CarouselElement::animation_path + spline_record::knots, 0);
                 },
                 "ovl1_func_8009C6AC: record outside RDRAM at 0xFFFFFFFC"},
        StopCase{"spline_count",
                 [](auto& t) {
                     as(t).at_rest(2);
                     as(t).write_u8(S::state, carousel_state::travel);
                     as(t).write_u32(S::path_at(0) + spline_record::count, 0);
                 },
                 "ovl1_func_8009C6AC: spline point count 0x00000000"},
        StopCase{"element_table",
                 [](auto& t) {
                     as(t).at_rest(2);
                     // The table starts 0x100 bytes before the end of RDRAM, so its start is valid
                     // and only a later element runs out. The message leaves the address open for
                     // that reason.
                     as(t).write_u32(S::elements, 0x807FFF00u);
                 },
                 "ovl1_func_8009C6AC: record outside RDRAM at 0x"},
        StopCase{"hidden_slots",
                 [](auto& t) {
                     as(t).at_rest(2);
                     as(t).write_u8(S::show_id5, 0);
                     // With all seven slots of the stepping ring on a hidden id, the search has
                     // nowhere to land. It runs only on a step, which is why this case also
                     // presses a button.
                     for (std::uint32_t s = 0; s < 7; ++s) as(t).write_u8(T::slot_id(s), 5);
                 },
                 "ovl1_func_8009C6AC: every carousel slot is hidden", R::next_buttons}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
