// The link's set-up of its cones (cosines against the host's, the first
// delay's remainder against the cross compiler's under qemu), the validity
// and cone checks of a live target, the target's handle and frame, the
// drop, and the stops on a mode without groups or a frame asked for with no
// link.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "mission_objects/tests/mips/fighting_reference_cases.h"

namespace {

using namespace mission_objects_testing;
using L = TargetLink;

// Drives the target link's routines one at a time on game memory and checks the fields each one
// leaves behind. Most tests plant a link by hand with link_to, so that no selection has to run
// first, write the cosines and ranges they need, then call a routine through run and take its
// answer from v0. The slot, the handle and the linked byte together describe one link, so the
// tests of a drop look at more than one of them. Calls expected to end the process run in a child
// process.
constexpr std::uint32_t frame_buffer = MissionTest::scratch_start + 0x2000;

class Links : public FightTest {
protected:
    // A live link to a pool task at p (in no group: the link alone finds it).
    std::uint32_t link_to(Point p) {
        // Moves used_ past the task it takes, so after the call the linked task is entry used_ -
        // 1; the ended-target test below counts on this.
        const std::uint32_t t = pool_.at(used_++);
        give_body(t, p, {1, 0, 0});
        // The slot comes from the game's own routine because a later drop has to free it. Slot,
        // handle and linked byte must be written together, or the routines would see half a link.
        write_u16(link_ + L::link_slot, static_cast<std::uint16_t>(call_v0(func_80035A54, {read_u16(link_ + L::target_list), record_of(t)})));
        write_u16(link_ + L::target_handle, static_cast<std::uint16_t>(t));
        write_u8(link_ + L::linked, 1);
        write_u8(link_ + L::targeting_on, 1);
        return t;
    }
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    void cones(float acquire_cos, float acquire_range, float keep_cos, float keep_range) {
        write_float(link_ + L::acquire_cos, acquire_cos);
        write_float(link_ + L::acquire_range, acquire_range);
        write_float(link_ + L::keep_cos, keep_cos);
        write_float(link_ + L::keep_range, keep_range);
    }
};

TEST_F(Links, SetUpTakesTheCosinesAndRangesAndSwitchesOn) {
    // A fixed seed lets model_draws predict the one draw that set-up makes for the first delay.
    write_u32(random_seed, 0x12345678u);
    set_cones(60.0f, 40.0f, 90.0f, 80.0f);
    EXPECT_EQ(v0(), 1u);
    EXPECT_NEAR(read_float(link_ + L::acquire_cos), std::cos(60.0 * M_PI / 180), 2e-6);
    EXPECT_NEAR(read_float(link_ + L::keep_cos), 0.0, 2e-6);
    EXPECT_NEAR(read_float(link_ + L::acquire_range), 40.0f, 1e-4);
    EXPECT_NEAR(read_float(link_ + L::keep_range), 80.0f, 1e-4);
    EXPECT_EQ(read_u8(link_ + L::targeting_on), 1u);
    EXPECT_EQ(read_u8(link_ + L::target_on_side0), 0u);
    EXPECT_EQ(read_u8(link_ + L::player_pick_phase), 0u);
    const std::uint32_t r = model_draws(0x12345678u, 1)[0];
    // The remainder is unsigned here and agrees with a signed one only for draws below 2^31:
    // 0xFFFFFFFF gives 15 unsigned but -1 signed. LinkReference covers the signed rule.
    EXPECT_EQ(read_float(link_ + L::retarget_timer), static_cast<float>(r % 30) * delay_step);
}

class LinkReference : public aesk_testing::MipsReferenceTest<Links> {
protected:
    LinkReference() : MipsReferenceTest(QEMU_MIPS, FIGHTING_REFERENCE_ELF, "the fighting objects'") {}
};

TEST_F(LinkReference, TheFirstDelayIsTheDrawsSignedRemainder) {
    // The reference values were computed with DELAY_STEP, so a different step in the fixture would
    // make every comparison below meaningless.
    ASSERT_EQ(DELAY_STEP, delay_step);
    for (std::uint32_t i = 0; i < DELAY_CASE_COUNT; ++i) {
        write_u32(random_seed, delay_seeds[i]);
        set_cones(10.0f, 10.0f, 10.0f, 10.0f);
        // Compares the float's bits, not its value, so a zero of the wrong sign or a last-place
        // rounding difference fails too.
        EXPECT_EQ(read_u32(link_ + L::retarget_timer), ref("delay" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(Links, TheValidityCheckDropsADeadTargetsLink) {
    const std::uint32_t t = link_to({0, 0, 10});
    // The answer of 1 while the target lives shows that the 0 after mark_destroyed comes from the
    // destruction and not from a badly planted link.
    EXPECT_EQ(run(ovl0_func_800E217C, {block_}), 1u);
    mark_destroyed(t);
    EXPECT_EQ(run(ovl0_func_800E217C, {block_}), 0u);
    EXPECT_EQ(linked(), 0u);
    EXPECT_EQ(target(), none);
    EXPECT_EQ(listed_target(), none) << "the slot was freed";
}

TEST_F(Links, AnEndedTargetsLinkIsClearedWithoutAFree) {
    // Read before link_to advances used_, so t is the very task that link_to is about to link.
    const std::uint32_t t = pool_.at(used_);
    link_to({0, 0, 10});
    const std::uint32_t free_before = free_head();
    end(t);
    // The ended task leaves the pool's list as well; if used_ was 0 before link_to, it is 1 now
    // and entry 0 is erased.
    pool_.erase(pool_.begin() + used_ - 1);
    EXPECT_EQ(run(ovl0_func_800E217C, {block_}), 0u);
    EXPECT_EQ(linked(), 0u);
    EXPECT_EQ(read_u16(link_ + L::link_slot), none);
    EXPECT_NE(free_head(), free_before) << "the end freed the child slots itself";
}

TEST_F(Links, ChecksAnswerZeroWithTargetingOffOrNoLink) {
    // Asked before link_to, so this 0 is for the missing link; the later ones are for targeting
    // switched off while a link exists.
    EXPECT_EQ(run(ovl0_func_800E217C, {block_}), 0u);
    link_to({0, 0, 10});
    write_u8(link_ + L::targeting_on, 0);
    EXPECT_EQ(run(ovl0_func_800E217C, {block_}), 0u);
    EXPECT_EQ(linked(), 1u) << "the link is kept";
    EXPECT_EQ(run(ovl0_func_800E226C, {block_}), 0u);
}

struct ConeCase {
    const char* what;
    Point at;
    float cosine, range;
    std::uint32_t inside;
};

void PrintTo(const ConeCase& k, std::ostream* os) { *os << k.what; }

class KeepCone : public Links, public ::testing::WithParamInterface<ConeCase> {};

// Keep-cone cases with keep_near 25 (a squared distance, so 5 units).
TEST_P(KeepCone, AcceptsByRangeNearLimitAndCosine) {
    const ConeCase& k = GetParam();
    // The acquisition range of 1 is a decoy: a target 10 units ahead passes the keep cone but
    // would fail if the routine read the acquisition fields.
    cones(0.9f, 1.0f, k.cosine, k.range);
    link_to(k.at);
    EXPECT_EQ(run(ovl0_func_800E226C, {block_}), k.inside) << k.what;
    EXPECT_EQ(linked(), 1u) << "out of the cone keeps the link";
}

// The chooser stands at the origin facing +z, so the cosine is z over distance. {0, 3, 4} gives 4
// / 5 = 0.8 and passes, while 3.01 gives about 0.799 and fails. {4, 0, 0.5} has a squared distance
// of 16.25, under 25, and passes although its cosine is only about 0.12. {5, 0, 0} is exactly 25,
// so the cone decides and rejects it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeepCone,
    ::testing::Values(ConeCase{"ahead", {0, 0, 10}, 0.5f, 50, 1}, ConeCase{"past the range", {0, 0, 50.01f}, 0.5f, 50, 0},
                      ConeCase{"at the range", {0, 0, 50}, 0.5f, 50, 1},
                      ConeCase{"at the cosine's edge", {0, 3, 4}, 0.8f, 50, 1},
                      ConeCase{"just outside the cosine", {0, 3.01f, 4}, 0.8f, 50, 0},
                      ConeCase{"inside the near limit in front, whatever the cone", {4, 0, 0.5f}, 0.99f, 50, 1},
                      ConeCase{"inside the near limit behind", {4, 0, -0.5f}, 0.99f, 50, 0},
                      ConeCase{"at the near limit is no longer near", {5, 0, 0}, 0.99f, 50, 0},
                      ConeCase{"at the chooser's own position", {0, 0, 0}, 0.99f, 50, 1},
                      ConeCase{"behind with a cone past a half turn", {0, 0, -10}, -1.0f, 50, 1}));

// The target is 14.14 units away at 45 degrees, cosine 0.707. The keep cone takes it; the
// acquisition cone refuses it on the cosine 0.8, since 14.14 is within its range of 20.
TEST_F(Links, TheAcquisitionAndGivenConesUseTheirOwnFields) {
    cones(0.8f, 20.0f, -1.0f, 1000.0f);
    link_to({0, 10, 10});
    EXPECT_EQ(run(ovl0_func_800E226C, {block_}), 1u);
    EXPECT_EQ(run(ovl0_func_800E2468, {block_}), 0u) << "45 degrees is outside the acquisition cone";
    // The given cone: range x 2 and the half-angle in degrees.
    EXPECT_EQ(run(ovl0_func_800E2664, {block_, fbits(8.0f), fbits(50.0f)}), 1u);
    EXPECT_EQ(run(ovl0_func_800E2664, {block_, fbits(7.0f), fbits(50.0f)}), 0u) << "14.1 is past 2 x 7";
    // The cosine of 40 degrees is 0.766, above 0.707; that of 50 degrees is 0.643, which is why
    // the first call passed.
    EXPECT_EQ(run(ovl0_func_800E2664, {block_, fbits(8.0f), fbits(40.0f)}), 0u);
}

TEST_F(Links, TheHandleAndFrameOfTheTarget) {
    const std::uint32_t t = link_to({1, 2, 3});
    EXPECT_EQ(run(ovl0_func_800E44EC, {block_}), t);
    EXPECT_EQ(run(ovl0_func_800E4474, {block_, frame_buffer}), body_of(t)) << "no model: the body itself";
    EXPECT_EQ(run(ovl0_func_800E4474, {block_, 0}), body_of(t));
    set_args({block_});
    call_game(ovl0_func_800E4510);
    EXPECT_EQ(run(ovl0_func_800E44EC, {block_}), none) << "no link: no handle, nothing read through slot 0xFFFF";
}

TEST_F(Links, DroppingTwiceIsHarmless) {
    link_to({1, 2, 3});
    // The second pass starts with no link and must leave the same cleared state.
    for (int i = 0; i < 2; ++i) {
        set_args({block_});
        call_game(ovl0_func_800E4510);
    }
    EXPECT_EQ(linked(), 0u);
    EXPECT_EQ(listed_target(), none);
}

class LinkStops : public Links {};

TEST_F(LinkStops, AFrameAskedForWithoutALinkStopsNamingTheRoutine) {
    // The threadsafe style runs the test again from its start in a new process, so the fixture is
    // set up afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT matches its pattern against stderr only, hence the redirection of stdout inside
    // the child.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({block_, frame_buffer});
            call(ovl0_func_800E4474);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] ovl0_func_800E4474: no linked target to take the frame of");
}

// The mode in force and the fallback alike.
TEST_F(LinkStops, AModeAboveTenStopsNamingTheRoutineAndTheMode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Mode 1 finds nothing here, so the second case gets as far as its fallback. The message shows
    // 0xFF for 0x1FF: only the low byte of a mode counts.
    const struct {
        std::uint32_t mode, fallback;
        const char* message;
    } cases[] = {{11, 6, "\\[aesk\\] ovl0_func_800E18A0: a target selection mode without groups: 0x0000000B"},
                 {1, 0x1FF, "a target selection mode without groups: 0x000000FF"}};
    for (const auto& c : cases) {
        // With targeting off or time left on the timer the routine returns before it looks at the
        // mode, and nothing would stop.
        write_u8(link_ + L::targeting_on, 1);
        write_float(link_ + L::retarget_timer, 0.0f);
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({block_, c.mode, c.fallback, fbits(1.0f)});
                call(ovl0_func_800E18A0);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
