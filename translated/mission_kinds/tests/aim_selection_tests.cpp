// The aim target selection over task groups made by the game's own task
// routines, candidates placed by hand: the distance band and the cone with
// their exact edges, the lead by velocity, the side modes, the held target,
// the score and its ties, the flagged and blockless tasks, the model's
// reference point, the wrapper's side mode, and the group lists and heads
// that come from data.
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

namespace {

using namespace kinds_testing;
using G = AimTargetGroups;

class Aim : public KindTest {
protected:
    static constexpr std::uint32_t frame_at = scratch_start;         // position, axis, up
    static constexpr std::uint32_t out = scratch_start + 0x40;
    static constexpr std::uint32_t models = scratch_start + 0x8000;
    static constexpr float range = 10.0f;  // near 5, far 40: the origin is (0, 0, -5)

    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        write_float(G::near_scale, 0.5f);
        write_float(G::far_scale, 4.0f);
        write_float(G::score_base, 1.0f);
        write_float(G::score_weight, 2.0f);
        put(frame_at, {0, 0, 0});
        put(frame_at + 0x0C, {0, 0, 1});
        put(frame_at + 0x18, {0, 1, 0});
        put(out, {-1, -1, -1});
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        groups({});
    }
    std::uint32_t aim(std::uint32_t held = none, float cosine = 0.5f, float speed = 0.0f, std::uint32_t side = 0) {
        keep_heap_use();  // the candidates' task pages
        set_args({frame_at, out, held, std::bit_cast<std::uint32_t>(range)});
        set_stack_arg(0, std::bit_cast<std::uint32_t>(cosine));
        set_stack_arg(1, std::bit_cast<std::uint32_t>(speed));
        set_stack_arg(2, side);
        call_game(ovl0_func_800A7A58);
        return v0();
    }
    bool untouched() const {
        const V o = get(out);
        return o.x == -1 && o.y == -1 && o.z == -1;
    }
};

bool same(V a, V b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(Aim, NoGroupsOrNoCandidateGiveNoneAndLeaveTheAimPoint) {
    EXPECT_EQ(aim(), none);
    EXPECT_TRUE(untouched());
    groups({2, 3});
    EXPECT_EQ(aim(), none) << "empty groups";
    candidate(2, {0, 0, -20});  // behind
    EXPECT_EQ(aim(), none);
    EXPECT_TRUE(untouched());
}

// The band is strict at both ends, measured from the origin behind the frame.
TEST_F(Aim, TheDistanceBandIsStrict) {
    groups({1});
    struct Case {
        V p;
        bool taken;
    };
    const Case cases[] = {{{0, 0, 0}, false},        {{0, 0, 35}, false}, {{0, 0, 0.001f}, true},
                          {{0, 0, 34.99f}, true},    {{0, 0, -1}, false}, {{0, 0, 20}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.z);
        write_u16(ObjectListHeads::at(1), none);
        put(out, {-1, -1, -1});
        const std::uint32_t h = candidate(1, c.p);
        EXPECT_EQ(aim(), c.taken ? h : none);
        EXPECT_EQ(untouched(), !c.taken);
        if (c.taken) { EXPECT_TRUE(same(get(out), c.p)); }
    }
}

// (6, 0, 3) lies at 10 from the origin along (0.6, 0, 0.8): a minimum cosine
// of 0.8f is its edge.
TEST_F(Aim, TheConeIsStrict) {
    groups({1});
    const std::uint32_t h = candidate(1, {6, 0, 3});
    EXPECT_EQ(aim(none, 0.8f), none);
    EXPECT_EQ(aim(none, std::nextafter(0.8f, 0.0f)), h);
    EXPECT_EQ(aim(none, std::nanf("")), none) << "a NaN cone takes nothing";
}

// A moving candidate: the cone sees the led point, the score the unled
// distance, and the aim point is the led point.
TEST_F(Aim, TheLeadMovesTheConeButNotTheScore) {
    groups({1, 2});
    const std::uint32_t moving = candidate(1, {0, 0, 15}, {10, 0, 0});  // d 20, led to (20, 0, 15)
    EXPECT_EQ(aim(none, 0.75f, 10.0f), none) << "the led direction is 45 degrees off";
    EXPECT_EQ(aim(none, 0.75f, 0.0f), moving) << "without lead it lies on the axis";
    EXPECT_TRUE(same(get(out), {0, 0, 15}));
    EXPECT_EQ(aim(none, 0.5f, 10.0f), moving);
    EXPECT_TRUE(same(get(out), {20, 0, 15}));
    // Scored by distance alone: the static one at 24 loses to the moving one
    // at 20 unled (28.3 led).
    write_float(G::score_weight, 0.0f);
    const std::uint32_t still = candidate(2, {0, 0, 19});
    EXPECT_EQ(aim(none, 0.5f, 10.0f), moving);
    write_float(G::score_base, -1.0f);  // now the larger distance scores lower
    EXPECT_EQ(aim(none, 0.5f, 10.0f), still);
}

TEST_F(Aim, TheHeldTargetWinsAsSoonAsItIsReached) {
    groups({1, 2, 3});
    candidate(1, {0, 0, 5});                      // the best score
    const std::uint32_t held = candidate(2, {4, 0, 20});
    candidate(3, {0, 0, 6});
    EXPECT_NE(aim(), held);
    EXPECT_EQ(aim(held | 0xABCD0000u), held) << "a2's low half";
    EXPECT_TRUE(same(get(out), {4, 0, 20}));
    // Out of the cone the held target is no candidate at all.
    EXPECT_NE(aim(held, 0.9999f), held);
}

TEST_F(Aim, EqualScoresGoToTheLaterCandidate) {
    groups({1, 2});
    candidate(1, {3, 0, 10});
    const std::uint32_t later = candidate(2, {-3, 0, 10});
    EXPECT_EQ(aim(), later);
    EXPECT_TRUE(same(get(out), {-3, 0, 10}));
}

TEST_F(Aim, TheSideModesKeepLevelCandidates) {
    groups({1});
    struct Case {
        float y;
        std::uint32_t side;
        bool taken;
    };
    const Case cases[] = {{0, 1, true},  {0, 2, true},  {3, 1, false}, {3, 2, true},  {-3, 1, true},
                          {-3, 2, false}, {3, 0, true}, {-3, 0, true}, {3, 3, true}, {-3, 0x101, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " side " << c.side);
        write_u16(ObjectListHeads::at(1), none);
        const std::uint32_t h = candidate(1, {0, c.y, 20});
        EXPECT_EQ(aim(none, 0.5f, 0.0f, c.side), c.taken ? h : none);
    }
}

TEST_F(Aim, FlaggedAndBlocklessTasksAreNoCandidates) {
    groups({1});
    candidate(1, {0, 0, 10}, {}, G::skipped_task_flag);
    EXPECT_EQ(aim(), none);
    // A task without a position block, even with a model at a good place.
    const std::uint32_t model = models, instance = models + 0x100;
    write_u32(instance + ModelInstance::model, model);
    const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10};
    for (std::uint32_t k = 0; k < 12; ++k) write_float(instance + ModelInstance::matrix + 4 * k, m[k]);
    put(model + ModelRecord::reference_point, {0, 0, 0});
    const std::uint32_t blockless = candidate(1, {0, 0, 10}, {}, 0, instance);
    write_u32(record_of(blockless) + GameTaskRecord::object, 0);
    EXPECT_EQ(aim(), none);
    EXPECT_TRUE(untouched());
}

// A model instance gives the world position of its reference point: the
// instance's matrix (a translation) applied to the model's point.
TEST_F(Aim, AModelGivesItsReferencePoint) {
    groups({1});
    const std::uint32_t model = models, instance = models + 0x100;
    write_u32(instance + ModelInstance::model, model);
    const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 18};
    for (std::uint32_t k = 0; k < 12; ++k) write_float(instance + ModelInstance::matrix + 4 * k, m[k]);
    put(model + ModelRecord::reference_point, {0, 1, 2});
    const std::uint32_t h = candidate(1, {0, 0, -30}, {}, 0, instance);  // the block's own position is behind
    EXPECT_EQ(aim(), h);
    EXPECT_TRUE(same(get(out), {2, 1, 20}));
}

// The wrapper: any side, a2's low half, its two stack words passed on.
TEST_F(Aim, TheWrapperAimsInAnyDirection) {
    groups({1});
    const std::uint32_t above = candidate(1, {0, 4, 20}, {2, 0, 0});
    keep_heap_use();
    set_args({frame_at, out, 0x12340000u | none, std::bit_cast<std::uint32_t>(range)});
    set_stack_arg(0, std::bit_cast<std::uint32_t>(0.5f));
    set_stack_arg(1, std::bit_cast<std::uint32_t>(0.0f));
    set_stack_arg(2, 1);  // ignored: the wrapper asks for any side
    call_game(ovl0_func_800A8C18);
    EXPECT_EQ(v0(), above);
    set_args({frame_at, out, 0xFFFF0000u | above, std::bit_cast<std::uint32_t>(range)});
    set_stack_arg(1, std::bit_cast<std::uint32_t>(4.0f));
    call_game(ovl0_func_800A8C18);
    EXPECT_EQ(v0(), above);
    EXPECT_GT(read_float(out), 0.0f) << "the lead shows the shot speed passed on";
}

// ---- game data that is not as it should be ----

TEST_F(Aim, AGroupListWithoutItsEndStopsAtTheGroupCount) {
    const std::uint32_t h = candidate(1, {0, 0, 10});
    for (std::uint32_t k = 0; k <= ObjectListHeads::count; ++k) write_u16(G::address + 2 * k, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(aim(), h);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "[aesk] ovl0_func_800A7A58: the aim target group list at 0x800FB464 has no end mark in 32 entries; "
                   "the rest is not searched\n");
}

TEST_F(Aim, AGroupPastTheTaskGroupsIsSkipped) {
    const std::uint32_t h = candidate(2, {0, 0, 10});
    groups({ObjectListHeads::count, 2});
    testing::internal::CaptureStdout();
    EXPECT_EQ(aim(), h);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "[aesk] ovl0_func_800A7A58: aim target group 32 is past the 32 task groups; it is not searched\n");
}

TEST_F(Aim, AGroupWhoseMembersLoopEndsWithOneLine) {
    groups({1});
    const std::uint32_t h = candidate(1, {0, 0, 10});
    // The member's entry leads back to the head: the walk would never end.
    const std::uint32_t head = read_u16(ObjectListHeads::at(1));
    write_u16(slot(next_of(head)) + GameTaskSlot::next, static_cast<std::uint16_t>(head));
    testing::internal::CaptureStdout();
    const std::uint32_t found = aim();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(found, h);
    EXPECT_NE(log.find("[aesk] ovl0_func_800A7A58: a group list longer than the slot table"), std::string::npos) << log;
    write_u16(slot(next_of(head)) + GameTaskSlot::next, static_cast<std::uint16_t>(none));
}

TEST_F(Aim, AHeadOutsideTheSlotTableStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    groups({1});
    write_u16(ObjectListHeads::at(1), static_cast<std::uint16_t>(GameTaskSlotTable::slot_count));
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            aim();
        },
        testing::ExitedWithCode(1), "ovl0_func_800A7A58");
}

}  // namespace
