// The frame step the loop hands its frame: the frame statistics' time
// since the last frame, rounded to whole display periods with the overlay's
// fraction and held within its limits, against the same single-precision
// steps built for the console's processor and run under qemu.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "mission_frame/tests/mips/mission_frame_reference_cases.h"
#include "mission_frame/tests/mission_world.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;

class FrameStep : public aesk_testing::MipsReferenceTest<MissionWorld> {
protected:
    FrameStep() : MipsReferenceTest(QEMU_MIPS, MISSION_FRAME_REFERENCE_ELF, "the mission frame's") {}
    static float f(std::uint32_t b) { return std::bit_cast<float>(b); }
    // The first frame's step, as the cap saw it and the clock took it.
    std::uint32_t first_step(const unsigned int* c) {
        frame_time(c[0], c[1], f(c[2]));
        step_rule(f(c[3]), f(c[4]), f(c[5]));
        write_u32(CameraGlobals::mission_end_code, 2);
        write_float(M::mission_clock, 0.0f);
        write_u32(mission_flags, 0);
        steps.clear();
        frames_seen = 0;
        run(1, {});
        EXPECT_EQ(steps.size(), 1u);
        const std::uint32_t clock = read_u32(M::mission_clock);
        EXPECT_EQ(steps.empty() ? 0u : std::bit_cast<std::uint32_t>(steps[0]), clock) << "the request's step is the clock's";
        return clock;
    }
};

TEST_F(FrameStep, EveryCaseGivesTheReferenceBits) {
    for (int i = 0; i < FRAME_STEP_CASE_COUNT; ++i) {
        const std::string n(1, static_cast<char>('0' + i));  // one character per case, as the program prints it
        EXPECT_EQ(first_step(frame_step_cases[i]), ref("step" + n)) << "case " << i;
    }
}

// What the cases are there for, read off the reference itself.
TEST_F(FrameStep, TheCasesKeepOnePeriodAndMeetBothLimits) {
    const float period = f(frame_step_cases[0][2]);
    EXPECT_EQ(f(ref("step0")), period) << "a raw step of exactly one period keeps it";
    EXPECT_EQ(f(ref("step5")), f(frame_step_cases[5][5])) << "a stall gives the upper limit";
    EXPECT_EQ(f(ref("step6")), f(frame_step_cases[6][4])) << "no time gives the lower limit";
    EXPECT_EQ(f(ref("step2")), period) << "a tenth over rounds down";
    EXPECT_EQ(f(ref("step3")), 2 * period) << "three tenths over rounds up";
}

}  // namespace
