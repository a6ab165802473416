// The frame step's remainder, rounding and limits against the same single-
// precision steps built for the console's processor and run under qemu:
// the same inputs must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/tests/mips/frame_step_cases.h"
#include "math/math.h"

namespace {

using namespace frontend_test;

class FrameStepReference : public aesk_testing::MipsReferenceTest<FrontendTest> {
protected:
    FrameStepReference() : MipsReferenceTest(QEMU_MIPS, FRAME_STEP_REFERENCE_ELF, "the frame step's") {}
    static float f(std::uint32_t b) { return std::bit_cast<float>(b); }
    // The remainder as the game's routine gives it.
    float remainder_of(float t, float p) {
        mips::set_fpr_s(&ctx, 12, t);
        mips::set_fpr_s(&ctx, 14, p);
        call(func_80017DC0);
        return mips::fpr_s(&ctx, 0);
    }
};

TEST_F(FrameStepReference, EveryCaseGivesTheReferenceBits) {
    for (int i = 0; i < FRAME_STEP_CASE_COUNT; ++i) {
        const unsigned int* c = frame_step_cases[i];
        const std::string n(1, static_cast<char>('0' + i));  // one character per case, as the program prints it
        const float r = remainder_of(f(c[0]), f(c[1]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r), ref("rest" + n)) << "case " << i;
        const float step = translated::frontend::rounded_frame_time(f(c[0]), f(c[1]), r, f(c[2]), f(c[3]), f(c[4]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(step), ref("step" + n)) << "case " << i << ": " << step;
    }
}

// What the cases are there for, read off the reference itself.
TEST_F(FrameStepReference, TheCasesCoverRoundingBothWaysAndBothLimits) {
    const float p64 = 1.0f / 64;
    EXPECT_EQ(f(ref("step2")), f(frame_step_cases[2][0])) << "two periods stay two periods";
    EXPECT_EQ(f(ref("step4")), f(frame_step_cases[4][4])) << "a stall gives the upper limit";
    EXPECT_EQ(f(ref("step5")), 2 * p64) << "a remainder equal to the fraction rounds up";
    EXPECT_EQ(f(ref("step6")), p64) << "just below it rounds down";
    for (const char* lower : {"step7", "step8", "step9"}) EXPECT_EQ(f(ref(lower)), p64) << lower << ": the lower limit";
}

TEST_F(FrontendTest, WithoutAnUpperLimitTheStepIsNotCapped) {
    const float p = 1.0f / 64;
    const float t = 40 * p;
    EXPECT_EQ(translated::frontend::rounded_frame_time(t, p, 0.0f, 0.25f, p), t);
    EXPECT_EQ(translated::frontend::rounded_frame_time(t, p, 0.0f, 0.25f, p, 4 * p), 4 * p);
    EXPECT_EQ(translated::frontend::rounded_frame_time(-t, p, 0.0f, 0.25f, p), p);
}

}  // namespace
