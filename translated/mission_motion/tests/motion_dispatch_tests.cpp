// The dispatcher runs the routine of the block's motion mode with the block
// and the frame step as it was given, and nothing for any other mode byte;
// path following (mode 1), wandering (modes 2 and 3) and pursuit flight
// (mode 4) run for real in their own tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "mission_motion/tests/motion_fixture.h"

namespace {

using namespace mission_motion_testing;

struct DispatchCase {
    std::uint32_t mode;
    const char* runs;  // nullptr: nothing
};
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class Dispatch : public MotionTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, RunsTheModesRoutineOrNothing) {
    const DispatchCase& c = GetParam();
    set_mode(c.mode);
    const auto block_before = bytes(block, B::size);
    const auto body_before = bytes(body, ObjectBody::size);
    // A NaN with a payload: the step must arrive bit for bit.
    constexpr std::uint32_t step = 0x7FC12345u;
    set_args({block, step});
    call_game(ovl0_func_800EB59C);
    if (c.runs == nullptr) {
        EXPECT_TRUE(stand_ins.log().empty());
    } else {
        ASSERT_EQ(stand_ins.log().size(), 1u);
        EXPECT_EQ(stand_ins.log()[0].name, c.runs);
        EXPECT_EQ(stand_ins.log()[0].a[0], block);
        EXPECT_EQ(stand_ins.log()[0].a[1], step);
    }
    EXPECT_EQ(bytes(block, B::size), block_before);
    EXPECT_EQ(bytes(body, ObjectBody::size), body_before);
}

INSTANTIATE_TEST_SUITE_P(Modes, Dispatch,
                         ::testing::Values(DispatchCase{0, nullptr},
                                           DispatchCase{5, nullptr},
                                           DispatchCase{128, nullptr}, DispatchCase{255, nullptr}),
                         [](const auto& info) { return "mode" + std::to_string(info.param.mode); });

}  // namespace
