// The pass count around a target's four points (the direction the first
// step fixes, the counter at the ring's turn, the losses) and the notice a
// lost object owes its attached target.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_player/mission_player.h"
#include "records/game_tasks.h"
#include "records/object_state_record.h"
#include "records/player_task.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;
using D = PlayerTaskData;
using P = PassState;
using N = PlayerNotice;
using R = ObjectStateRecord;

// The position takes three floats, twelve bytes, so it ends before the state at offset 0x10; the
// counter has an address of its own, passed separately, and each test can clear it without
// touching the state.
constexpr std::uint32_t position_at = 0x80600000u, state_at = 0x80600010u, counter_at = 0x80600014u;
constexpr std::uint32_t data_at = 0x80600100u;
// Neighbouring points of a ring of radius 10 lie about 14.1 apart, so a position within 3.2 of one
// point is more than 10 from the others and its nearest point is never in doubt.
constexpr float radius = 10.0f, dmax = 3.2f;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class Passes : public MissionTest {
protected:
    // The four points share the height 5 that near_point also uses, so the tests' distances come
    // from x and z alone.
    void SetUp() override {
        MissionTest::SetUp();
        // The points on a ring: 0 east, 1 south, 2 west, 3 north.
        const float at[4][2] = {{radius, 0}, {0, radius}, {-radius, 0}, {0, -radius}};
        for (std::uint32_t k = 0; k < 4; ++k) put3(data_at + D::target_point(k), at[k][0], 5.0f, at[k][1]);
        // The search begins with this value as its nearest distance so far, and a point must beat
        // it to be taken. At 1000 every point of the ring does;
        // NoPointNearerThanTheStartDistanceLosesThePass lowers it to 2.
        write_float(PlayerUpdateConstants::point_search_start, 1000.0f);
        write_u8(counter_at, 0);
    }
    void put3(std::uint32_t a, float x, float y, float z) {
        write_float(a, x);
        write_float(a + 4, y);
        write_float(a + 8, z);
    }
    // The player a distance `off` from point k, toward the ring's centre.
    void near_point(std::uint32_t k, float off = 1.0f) {
        const float x = read_float(data_at + D::target_point(k)), z = read_float(data_at + D::target_point(k) + 8);
        // Scaling x and z moves the player along the radius: with `off` 1 the factor is 0.9, so
        // point 0 at (10, 0) gives (9, 0), 1 from point 0, about 13.5 from points 1 and 3 and 19
        // from point 2.
        const float scale = (radius - off) / radius;
        put3(position_at, x * scale, 5.0f, z * scale);
    }
    // The routine writes both bytes back when it accepts a step, so a test must set them again
    // before each independent case.
    void state(std::uint32_t direction, std::uint32_t point) {
        write_u8(state_at + P::direction, static_cast<std::uint8_t>(direction));
        write_u8(state_at + P::point, static_cast<std::uint8_t>(point));
    }
    // The limit travels as the float's raw bits because the argument list holds words; a numeric
    // cast of 3.2 would pass the integer 3, which read as a float is almost zero. The result is 1
    // for a pass kept and 0 for one lost.
    std::uint32_t count(float limit = dmax) {
        set_args({position_at, state_at, data_at + D::target_points, bits(limit), counter_at});
        call_game(ovl0_func_8009F20C);
        return static_cast<std::uint32_t>(ctx.r[mips::v0]);
    }
};

// The first three numbers are the state before the call and the point the player stands near; the
// last four are the returned value and the three bytes expected afterwards.
struct PassCase {
    std::string name;
    std::uint32_t direction, point, nearest;
    std::uint32_t ok, direction_after, point_after, counter_after;
};

TEST_F(Passes, TheDirectionIsFixedByTheFirstStepAndPassesCountAtTheRingsTurn) {
    // Two rules decide each row: a step may only reach a neighbour on the ring, and once fixed the
    // direction cannot reverse. Going up, 3 to 0 counts; going down, 0 to 3 counts while 1 to 0
    // does not. The same crossings made from an unset direction fix it and leave the counter at 0.
    // A refused step leaves direction, point and counter as they were.
    const std::vector<PassCase> cases = {
        {"on the current point", P::unset, 2, 2, 1, P::unset, 2, 0},
        {"first step up", P::unset, 1, 2, 1, P::increasing, 2, 0},
        {"first step down", P::unset, 1, 0, 1, P::decreasing, 0, 0},
        {"first step up across the turn", P::unset, 3, 0, 1, P::increasing, 0, 0},
        {"first step down across the turn", P::unset, 0, 3, 1, P::decreasing, 3, 0},
        {"first step across two points", P::unset, 0, 2, 0, P::unset, 0, 0},
        {"up", P::increasing, 1, 2, 1, P::increasing, 2, 0},
        {"up onto point 0 counts", P::increasing, 3, 0, 1, P::increasing, 0, 1},
        {"up against the direction", P::increasing, 2, 1, 0, P::increasing, 2, 0},
        {"up across two points", P::increasing, 1, 3, 0, P::increasing, 1, 0},
        {"down", P::decreasing, 2, 1, 1, P::decreasing, 1, 0},
        {"down onto point 3 counts", P::decreasing, 0, 3, 1, P::decreasing, 3, 1},
        {"down onto point 0 does not count", P::decreasing, 1, 0, 1, P::decreasing, 0, 0},
        {"down against the direction", P::decreasing, 3, 0, 0, P::decreasing, 3, 0},
        {"up staying on the point", P::increasing, 3, 3, 1, P::increasing, 3, 0},
        {"an unknown direction", 7, 1, 2, 0, 7, 1, 0},
        {"an unknown direction on its point", 7, 1, 1, 1, 7, 1, 0},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        state(c.direction, c.point);
        write_u8(counter_at, 0);
        near_point(c.nearest);
        EXPECT_EQ(count(), c.ok);
        EXPECT_EQ(read_u8(state_at + P::direction), c.direction_after);
        EXPECT_EQ(read_u8(state_at + P::point), c.point_after);
        EXPECT_EQ(read_u8(counter_at), c.counter_after);
    }
}

// Circling either way counts one pass per turn of the ring, at point 0
// going up, at point 3 going down: the first step, down onto 3, only fixes
// the direction, so twelve steps down from 0 count two.
TEST_F(Passes, ThreeTurnsEitherWayCountThree) {
    // Going up, point 0 is reached at steps 4, 8 and 12, which makes three. Going down, point 3 is
    // reached at steps 1, 5 and 9, and the first of these does not count.
    for (bool up : {true, false}) {
        SCOPED_TRACE(up ? "increasing" : "decreasing");
        state(P::unset, 0);
        write_u8(counter_at, 0);
        for (std::uint32_t step = 1; step <= 12; ++step) {
            // Taking the step from 12 keeps the unsigned value from wrapping: step 1 gives point
            // 3, step 4 gives 0, step 5 gives 3 again and step 12 ends on 0.
            near_point(up ? step % 4 : (12 - step) % 4);
            // Each step starts from the state the last one left, so a refused step would spoil all
            // that follow; the assertion ends the test at the first.
            ASSERT_EQ(count(), 1u) << step;
        }
        EXPECT_EQ(read_u8(counter_at), up ? 3u : 2u);
        EXPECT_EQ(read_u8(state_at + P::direction), up ? P::increasing : P::decreasing);
    }
}

// Equally near points: the lower one is taken.
TEST_F(Passes, ATieTakesTheLowerPoint) {
    // At (5, 5) both points are about 7.07 away, beyond dmax, which is why the call below passes a
    // limit of 100.
    put3(position_at, radius / 2, 5.0f, radius / 2);  // as far from 0 as from 1
    // Starting from point 3 makes the choice visible: 0 is its neighbour going up, whereas 1 would
    // be two points away and the pass would be lost.
    state(P::unset, 3);
    EXPECT_EQ(count(100.0f), 1u);
    EXPECT_EQ(read_u8(state_at + P::point), 0u);
    EXPECT_EQ(read_u8(state_at + P::direction), P::increasing);
}

TEST_F(Passes, FarFromEveryPointThePassIsLost) {
    state(P::increasing, 1);
    // The step from 1 to 2 is allowed going up, so the distance alone decides: 3.7 is over the
    // limit of 3.2 and loses the pass, and 2.7 from the same state keeps it.
    near_point(2, dmax + 0.5f);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(read_u8(state_at + P::point), 1u);
    near_point(2, dmax - 0.5f);
    EXPECT_EQ(count(), 1u);
}

// A start distance within the largest one and no point nearer than it: no
// point is taken, and the pass is lost whatever the current point.
TEST_F(Passes, NoPointNearerThanTheStartDistanceLosesThePass) {
    write_float(PlayerUpdateConstants::point_search_start, 2.0f);
    // The player stands 3 from point 1, inside dmax but not under the start distance of 2. With 1
    // as the current point a plain nearest-point search would find it and return 1, so this value
    // shows that finding no point is a loss of its own.
    for (std::uint32_t current : {0u, 1u}) {
        SCOPED_TRACE(current);
        state(P::unset, current);
        near_point(1, 3.0f);
        EXPECT_EQ(count(), 0u);
        EXPECT_EQ(read_u8(state_at + P::point), current);
        EXPECT_EQ(read_u8(state_at + P::direction), P::unset);
    }
}

TEST_F(Passes, RecordsOutsideRdramStop) {
    // The death tests match text on stderr, hence the redirection of stdout inside the child
    // process. Here only the x of the position fits below the end of RDRAM at 0x80800000; y and z
    // lie past it.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x807FFFFCu, state_at, data_at + D::target_points, bits(dmax), counter_at});
            call_game(ovl0_func_8009F20C);
        },
        "ovl0_func_8009F20C");
    // The position is good this time and the block of points starts 96 bytes before the end of
    // RDRAM, too near for all that the routine reads from it.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({position_at, state_at, 0x807FFFA0u, bits(dmax), counter_at});
            call_game(ovl0_func_8009F20C);
        },
        "ovl0_func_8009F20C");
}

class LostNotice : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        target = create(5);
        keep_heap_use();
        // Only the notice's sub-code is recorded and other messages are passed over, so an empty
        // `codes` means that no such notice was sent, not that the target received nothing at all.
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message == N::message) codes.push_back(read_u8(argument + N::sub_code));
            return 1u;
        };
        // The routine takes no arguments: it finds the player's block through this global word and
        // the target through the handle inside the block.
        write_u32(player_task_data_pointer, data_at);
        write_u16(data_at + D::target_task, static_cast<std::uint16_t>(target));
        // The player's task, alive and holding the block (the test's own).
        player = create(5);
        write_u32(record_of(player) + GameTaskRecord::data, data_at);
        keep_heap_use();
    }
    void TearDown() override {
        // A test may already have ended the player, and end_player leaves the handle at 0 so that
        // the task is not ended twice.
        if (player != 0) end_player();
        end(target);
        MissionTest::TearDown();
    }
    void end_player() {
        // The block is fixed test memory and not an allocation of the task's, so the task's data
        // word is cleared before the task ends. The global pointer to the block is left alone,
        // which the last test depends on.
        write_u32(record_of(player) + GameTaskRecord::data, 0);
        end(player);
        player = 0;
    }
    std::uint32_t target = 0, player = 0;
    std::vector<std::uint32_t> codes;
};

struct LostCase {
    std::uint32_t mode, attached, engaged;
    bool told;
};

TEST_F(LostNotice, OnlyAnAttachedAndEngagedPlayerInMode4TellsItsTarget) {
    // The first row meets all three conditions and each other row breaks exactly one. Modes 3 and
    // 5 sit on either side of 4, so a test for "at least" or "at most" 4 would fail here.
    const std::vector<LostCase> cases = {
        {4, 1, 1, true}, {4, 1, 0, false}, {4, 0, 1, false}, {3, 1, 1, false}, {0, 1, 1, false}, {5, 1, 1, false},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.attached << " " << c.engaged);
        codes.clear();
        write_u32(R::at(0) + R::lookup_value, c.mode);
        write_u8(data_at + D::attached, static_cast<std::uint8_t>(c.attached));
        write_u8(data_at + D::engaged, static_cast<std::uint8_t>(c.engaged));
        set_args({});
        call_game(ovl0_func_8009E608);
        // Comparing whole vectors also fixes the number of notices: one when the target is told,
        // none otherwise.
        EXPECT_EQ(codes, c.told ? std::vector<std::uint32_t>{N::detached} : std::vector<std::uint32_t>{});
        // Neither flag of the data changes.
        EXPECT_EQ(read_u8(data_at + D::attached), c.attached);
        EXPECT_EQ(read_u8(data_at + D::engaged), c.engaged);
    }
}

TEST_F(LostNotice, AHandleNamingNoTaskReachesNone) {
    write_u32(R::at(0) + R::lookup_value, 4);
    write_u8(data_at + D::attached, 1);
    write_u8(data_at + D::engaged, 1);
    // Mode and both flags are those of the row that tells the target, so the handle alone accounts
    // for the silence.
    write_u16(data_at + D::target_task, static_cast<std::uint16_t>(D::no_task));
    set_args({});
    call_game(ovl0_func_8009E608);
    EXPECT_TRUE(codes.empty());
}

TEST_F(LostNotice, ADataWordOutsideRdramStops) {
    write_u32(R::at(0) + R::lookup_value, 4);
    // Mode 4 is set first so that the routine has reason to look at the block; a data word of 0
    // then names no RDRAM address and stops it.
    write_u32(player_task_data_pointer, 0);
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({});
            call_game(ovl0_func_8009E608);
        },
        "ovl0_func_8009E608");
}

// The data word outlives the player's task: the block is read as the game
// reads it, in every build, and the target is still told.
TEST_F(LostNotice, AfterThePlayersTaskEndedTheBlockIsStillReadAndTheTargetTold) {
    write_u32(R::at(0) + R::lookup_value, 4);
    write_u8(data_at + D::attached, 1);
    write_u8(data_at + D::engaged, 1);
    // This ends the task but keeps player_task_data_pointer, so the routine still finds the block
    // with its flags and the target's handle; the target's own task is alive.
    end_player();
    set_args({});
    call_game(ovl0_func_8009E608);
    EXPECT_EQ(codes, std::vector<std::uint32_t>{N::detached});
}

}  // namespace
