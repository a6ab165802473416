// A test's own routine in place of a landed one stays where the test bound
// it once the game threads start, whichever way it was bound and however
// late the fixture's set-up binds the game's main segment; it goes when the
// test ends or asks for the game's routine back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/game_thread_runner.h"
#include "aesk_testing/translated/stand_ins.h"
#include "boot/boot.h"
#include "common/routine_support.h"
#include "records/addresses.h"
#include "halden/sections.h"

using namespace translated::records;
using translated::testing::StandInSpec;

namespace {

// The file system's empty routine answers v0 = 0; the test's own answers
// something no real call gives.
constexpr std::uint32_t own_answer = 0x5EEu;
constexpr const char* reason = "the binding rule's test: the test's answer tells its routine from the game's";

void own_empty_routine(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = own_answer; }

StandInSpec empty_routine_spec() {
    return StandInSpec{"func_80001E60", fs_empty_routine, translated::section_main, 0, {}, {own_answer}, {}, {}};
}

enum class Way { stand_ins_bound, bound_in_place, code_binder };

std::string way_name(const ::testing::TestParamInfo<Way>& info) {
    switch (info.param) {
    case Way::stand_ins_bound: return "StandInsBound";
    case Way::bound_in_place: return "BoundInPlace";
    case Way::code_binder: return "CodeBinder";
    }
    return "unknown";
}

// Binds its routine before the runner's set-up binds the game's main
// segment, as a fixture that isolates the code around a landed routine does.
class BoundBeforeTheGameThreads : public translated::testing::GameThreadRunner, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override {
        switch (GetParam()) {
        case Way::stand_ins_bound:
            stand_ins_.add_in_place_of_landed(empty_routine_spec(), reason);
            stand_ins_.bind();
            break;
        case Way::bound_in_place:
            translated::testing::bind_in_place_of_landed(fs_empty_routine, own_empty_routine, reason);
            break;
        case Way::code_binder:
            stand_ins_.add_in_place_of_landed(empty_routine_spec(), reason);
            binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins_.entries());
            binder_->install();
            break;
        }
        GameThreadRunner::SetUp();
    }

    // What a call by address of the empty routine answers on a game thread.
    std::uint32_t answer_on_a_game_thread() {
        std::uint32_t answer = 0xFFFFFFFFu;
        run([&] { answer = mips::lo32(translated::support::call_address(rdram, &ctx, fs_empty_routine, {}).v0()); });
        return answer;
    }

    translated::testing::StandIns stand_ins_;
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

TEST_P(BoundBeforeTheGameThreads, TheTestsRoutineAnswersOnTheGameThread) {
    EXPECT_EQ(answer_on_a_game_thread(), own_answer);
    if (GetParam() != Way::bound_in_place) {
        ASSERT_EQ(stand_ins_.log().size(), 1u);
        EXPECT_EQ(stand_ins_.log()[0].name, "func_80001E60");
    }
}

TEST_P(BoundBeforeTheGameThreads, ALaterBindingOfTheMainSegmentLeavesItInPlace) {
    translated::testing::bind_main_segment();
    EXPECT_EQ(answer_on_a_game_thread(), own_answer);
}

TEST_P(BoundBeforeTheGameThreads, TheGamesRoutineAnswersOnceTheTestAsksForItBack) {
    translated::testing::restore_main_segment();
    EXPECT_EQ(vantor::get_function(fs_empty_routine), &func_80001E60);
    EXPECT_EQ(answer_on_a_game_thread(), 0u);
    EXPECT_TRUE(stand_ins_.log().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfBinding, BoundBeforeTheGameThreads,
                         ::testing::Values(Way::stand_ins_bound, Way::bound_in_place, Way::code_binder), way_name);

// A test that binds nothing runs on the game's own routines, whatever the
// tests before it bound (in a shuffled run some of them come first).
class NothingBound : public translated::testing::GameThreadRunner {};

TEST_F(NothingBound, TheGamesRoutineAnswers) {
    EXPECT_EQ(vantor::get_function(fs_empty_routine), &func_80001E60);
    std::uint32_t answer = 0xFFFFFFFFu;
    run([&] { answer = mips::lo32(translated::support::call_address(rdram, &ctx, fs_empty_routine, {}).v0()); });
    EXPECT_EQ(answer, 0u);
}

}  // namespace
