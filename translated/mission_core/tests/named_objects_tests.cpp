// The script primitives on named objects, on the real task system: an
// object with a task is sent its messages (the test's handler answers the
// counter query into the record it is handed, and keeps what each message
// held as it arrived), one without a task answers from its placement, all
// found by name in a level planted as the game loads one.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/mission_level.h"
#include "mission_core/mission_core.h"
#include "mission_motion/tests/curve_constants.h"
#include "mission_objects/mission_objects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"
#include "records/object_state_record.h"
#include "records/shots.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using N = NamedObjectData;
using P = LevelObjectRecord;
using M = MissionObjectBlock;

constexpr std::uint32_t record = MissionTest::scratch_start + 0x1400;
constexpr std::uint32_t object_at = MissionTest::scratch_start + 0x1800, player_at = MissionTest::scratch_start + 0x1840;
// One more than a 16-bit amount can hold, so it cannot be mistaken for the amount of a real hit.
constexpr std::uint32_t no_hit = 0x10000;
// Three different values, so that an answer tells where it came from: the placement, the mission
// record or the task's reply.
constexpr std::uint32_t own_counter = 500, record_counter = 345, answered_counter = 77;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A message as the object's task found it: the record's bytes at the send.
struct Received {
    // The bytes are copied because the argument points into the stack frame of a call that is over
    // by the time a test looks.
    std::uint32_t message, argument;
    std::vector<std::uint8_t> bytes;
};

// Plants one object named "tank" and two routes, and installs the handler that records messages.
// Tests pick the object's state with spawn, call a primitive through run and then read what
// arrived through of, u16_at and u32_at.
class NamedObjects : public MissionLevelTest {
protected:
    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        // Two straight routes of four points each, named as a level names them.
        const auto route = [](const std::string& name, std::uint32_t points, float length) {
            // Words and floats are keyed by their offset in the record, so the length goes in as a
            // float and the other fields as integers.
            PlannedRecord r;
            r.kind = 3;
            r.name = name;
            r.size = route_size;
            r.words[PathRecord::point_count] = 4;
            r.words[PathRecord::points] = points;
            r.floats[PathRecord::length] = length;
            r.words[PathRecord::event_count] = 0;
            return r;
        };
        const PlantedLevel level =
            plant_level({{named_object("tank", 5), route("north", north_points, 100.0f), route("south", south_points, 50.0f)}, {}});
        placement = level.named.at("tank");
        north = level.named.at("north");
        south = level.named.at("south");
        // Five positions bound four spans, which makes the planted lengths true: 4 x 25 is 100 for
        // north, along the third coordinate, and 4 x 12.5 is 50 for south, backwards along the
        // first.
        for (std::uint32_t i = 0; i < 5; ++i) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                write_float(north_points + PathRecord::point_size * i + 4 * k, k == 2 ? 25.0f * i : 0.0f);
                write_float(south_points + PathRecord::point_size * i + 4 * k, k == 0 ? -12.5f * i : 0.0f);
            }
        }
        mission_motion_testing::plant_curve_constants(rdram);
        write_cstring(object_name, "tank");
        write_cstring(missing_name, "gone");
        // The kind fields are cleared before the counter is written below, since the counter lies
        // at the start of this range.
        for (std::uint32_t a = P::hit_points_per_setting; a < P::kind_fields_end; a += 4) write_u32(placement + a, 0);
        write_u16(placement + P::kind, 5);
        write_u8(placement + N::record_sort, 0);
        write_u16(placement + P::live_handle, none);
        // The setting picks which counter word the primitives use. Index 1 means the second word,
        // hence the + 4 here and in the damage test.
        write_u32(mission_setting_index, 1);
        write_u32(placement + P::hit_points_per_setting + 4, own_counter);
        for (std::uint32_t a = 0; a < M::size; a += 4) write_u32(record + a, 0);
        write_u32(record + M::hit_points, record_counter);
        write_u32(record + M::hit_points_max, 690);
        write_u8(record + M::hp_is_local, 1);
        // The object stands at (1, 2, 3) and the player at (5, 10, 15), which the distance test
        // relies on.
        for (std::uint32_t k = 0; k < 3; ++k) {
            write_float(object_at + 4 * k, static_cast<float>(k + 1));
            write_float(player_at + 4 * k, static_cast<float>(k + 1) * 5.0f);
        }
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, none);
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            Received got{message, argument, {}};
            // Create and end messages are left out of the record, and their argument is not read
            // as an address.
            if (message == task_msg_create || message == task_msg_end) return 1u;
            // The same number of bytes is copied whatever the message is, so a field read later
            // through u16_at or u32_at must lie within MotionReport::size.
            for (std::uint32_t i = 0; i < MotionReport::size; ++i) got.bytes.push_back(static_cast<std::uint8_t>(read_u8(argument + i)));
            // The reply is written after the copy, so a recorded query shows the answer field as
            // the primitive set it up. With answers off, the field keeps that value and the query
            // counts as unanswered.
            if (message == task_msg_query && answers) {
                write_u16(argument + ShotQuery::answer, 20);
                write_u32(argument + ShotQuery::value, answered_counter);
            }
            received.push_back(got);
            return 1u;
        };
        // The task pool's page is the task system's to keep.
        end(create(40));
        received.clear();
        keep_heap_use();
    }
    // The handler holds a pointer to this fixture, so it is dropped before the base class takes
    // the bench down.
    void TearDown() override {
        on_message = nullptr;
        MissionLevelTest::TearDown();
    }

    // The object spawned: a task of the test's handler, its frame the
    // object's, with or without its mission record.
    std::uint32_t spawn(bool with_record) {
        const std::uint32_t h = create(40);
        write_u32(record_of(h) + GameTaskRecord::object, object_at);
        // A zero block stands for a task without a mission record, the case in which the
        // primitives have to ask by message.
        write_u32(record_of(h) + GameTaskRecord::mission_block, with_record ? record : 0);
        // The placement found by name leads to the task through this handle. The caller has to end
        // the task it gets back.
        write_u16(placement + P::live_handle, static_cast<std::uint16_t>(h));
        return h;
    }
    std::uint32_t run(GeneratedFunction* f, std::initializer_list<std::uint32_t> args) {
        // Kept before the call, because expect_in_frame measures a message's address against it.
        // It holds the value for the latest run alone.
        sp_at_call = mips::lo32(ctx.r[mips::sp]);
        set_args(args);
        call_game(f);
        return v0();
    }
    // A record handed with a message lies in the primitive's frame, below
    // the caller's stack pointer.
    void expect_in_frame(const Received& r) const {
        EXPECT_LT(r.argument, sp_at_call);
        // The stack grows downwards, so the record has to lie within the 0x40 bytes just below the
        // caller's pointer.
        EXPECT_GE(r.argument, sp_at_call - 0x40);
    }
    // The game's memory is big-endian: bytes 0x00 and 0x07 make 7.
    std::uint16_t u16_at(const Received& r, std::uint32_t at) const {
        return static_cast<std::uint16_t>(r.bytes[at] << 8 | r.bytes[at + 1]);
    }
    std::uint32_t u32_at(const Received& r, std::uint32_t at) const {
        // The casts come before the shifts, as a byte promoted to int could be shifted into the
        // sign bit.
        return static_cast<std::uint32_t>(r.bytes[at]) << 24 | static_cast<std::uint32_t>(r.bytes[at + 1]) << 16 |
               static_cast<std::uint32_t>(r.bytes[at + 2]) << 8 | r.bytes[at + 3];
    }
    // Gives copies in order of arrival, so the last element belongs to the latest call.
    std::vector<Received> of(std::uint32_t message) const {
        std::vector<Received> out;
        for (const Received& r : received)
            if (r.message == message) out.push_back(r);
        return out;
    }

    static constexpr std::uint32_t object_name = scratch_start + 0x1900, missing_name = scratch_start + 0x1910;
    static constexpr std::uint32_t north_points = scratch_start + 0x1A00, south_points = scratch_start + 0x1A80;
    static constexpr std::uint32_t route_size = 0x100;
    std::uint32_t placement = 0, north = 0, south = 0;
    std::vector<Received> received;
    bool answers = false;
    std::uint32_t sp_at_call = 0;
};

// The states the name lookup can end in. With dead_task the placement was given a handle whose
// task has since ended.
enum class Object { missing, no_task, dead_task, task, task_with_record };

// One row gives the object's state and the damage, then the expected hit, the answers of both
// primitives and the counter left in the placement.
struct DamageCase {
    const char* name;
    Object object;
    bool answers;
    std::int32_t damage;
    std::uint32_t sent;        // the hit's amount, or no_hit
    std::uint32_t result;      // the damage primitive's
    std::uint32_t queried;     // the counter query's, after the damage
    std::uint32_t counter;     // the placement's own counter after both
};
// GoogleTest finds this by its name and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class NamedDamage : public NamedObjects, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(NamedDamage, HitsThroughTheTaskOrLowersThePlacementsCounter) {
    const DamageCase& c = GetParam();
    answers = c.answers;
    std::uint32_t name = object_name, handle = none;
    if (c.object == Object::missing) name = missing_name;
    if (c.object == Object::task || c.object == Object::task_with_record) handle = spawn(c.object == Object::task_with_record);
    // The object is spawned and ended at once, and the expected results equal those of an object
    // that never had a task.
    if (c.object == Object::dead_task) {
        end(spawn(false));
    }
    EXPECT_EQ(run(ovl0_func_800B8C60, {name, static_cast<std::uint32_t>(c.damage)}), c.result);
    const std::vector<Received> hits = of(task_msg_hit);
    if (c.sent == no_hit) {
        EXPECT_TRUE(hits.empty());
    } else {
        // Must be an ASSERT, since the checks below index the first element.
        ASSERT_EQ(hits.size(), 1u);
        expect_in_frame(hits[0]);
        EXPECT_EQ(u16_at(hits[0], HitRecord::sender), none);
        EXPECT_EQ(u16_at(hits[0], HitRecord::owner), none);
        EXPECT_EQ(u16_at(hits[0], HitRecord::kind), 7u);
        EXPECT_EQ(u16_at(hits[0], HitRecord::amount), c.sent);
        EXPECT_EQ(u32_at(hits[0], HitRecord::detail), 0u);
    }
    // Counted between the two calls, to tell the question asked by the damage primitive from the
    // one asked by the counter primitive.
    const std::size_t asked = of(task_msg_query).size();
    EXPECT_EQ(run(ovl0_func_800B942C, {name}), c.queried);
    if (c.object == Object::task) {
        EXPECT_EQ(asked, 1u) << "a task without a record is asked";
        const std::vector<Received> queries = of(task_msg_query);
        // One query comes from each primitive. The second is examined because the stack pointer
        // kept by run is that of the second call.
        ASSERT_EQ(queries.size(), 2u);
        expect_in_frame(queries[1]);
        EXPECT_EQ(u16_at(queries[1], ShotQuery::asker), none);
        EXPECT_EQ(u16_at(queries[1], ShotQuery::answer), none);
    } else {
        // With a record the counter is read from it directly, and without a task from the
        // placement, so no message goes out.
        EXPECT_TRUE(of(task_msg_query).empty());
    }
    EXPECT_EQ(read_u32(placement + P::hit_points_per_setting + 4), c.counter);
    if (handle != none) end(handle);
}

// The amount is clamped from above only: 70000 becomes 0xFFFF, while -1 and -70000 keep their low
// 16 bits, 0xFFFF and 0xEE90. With a task the placement's 500 stays as it is; without one, damage
// of 30 leaves 470 and -30 leaves 530. An unanswered task yields 500 from the damage primitive but
// the unanswered value from the query.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedDamage,
    ::testing::Values(
        DamageCase{"missing_name", Object::missing, true, 10, no_hit, 0, N::unanswered, own_counter},
        DamageCase{"record_clamped_damage", Object::task_with_record, true, 70000, 0xFFFF, record_counter, record_counter, own_counter},
        DamageCase{"record_negative_damage", Object::task_with_record, false, -1, 0xFFFF, record_counter, record_counter, own_counter},
        DamageCase{"record_low_bits", Object::task_with_record, false, -70000, 0xEE90, record_counter, record_counter, own_counter},
        DamageCase{"no_record_answered", Object::task, true, 10, 10, answered_counter, answered_counter, own_counter},
        DamageCase{"no_record_unanswered", Object::task, false, 10, 10, own_counter, N::unanswered, own_counter},
        DamageCase{"no_task", Object::no_task, true, 30, no_hit, own_counter - 30, own_counter - 30, own_counter - 30},
        DamageCase{"no_task_healed", Object::no_task, true, -30, no_hit, own_counter + 30, own_counter + 30, own_counter + 30},
        DamageCase{"ended_task_is_none", Object::dead_task, true, 30, no_hit, own_counter - 30, own_counter - 30, own_counter - 30}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

TEST_F(NamedObjects, AnObjectWithoutTaskOfAnotherSortCannotTellItsCounter) {
    // SetUp leaves the sort at 0, for which the placement's counter is the answer. With 1 the same
    // object has none to give.
    write_u8(placement + N::record_sort, 1);
    EXPECT_EQ(run(ovl0_func_800B942C, {object_name}), N::unanswered);
}

// Kind 20 without a task scores on every call, at 0 or below too: the
// byte variable pair, then the two word variable pairs.
TEST_F(NamedObjects, Kind20WithoutTaskScoresOnEveryDamage) {
    write_u16(placement + P::kind, N::scored_kind);
    // Index 0 moves the counter in use to the first word, which starts at 0, so the first hit
    // already takes it below zero.
    write_u32(mission_setting_index, 0);
    write_u32(placement + P::hit_points_per_setting, 0);
    const std::uint32_t e = placement + P::destroy_effects;
    // Six different numbers reveal the order in which the pairs are passed on: the middle pair 3,
    // 9 goes first, then 2, 11, and 0, 13 travels on the stack.
    const std::uint32_t words[] = {2, 11, 3, 9, 0, 13};
    for (std::uint32_t k = 0; k < 6; ++k) write_u32(e + 4 * k, words[k]);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    EXPECT_EQ(run(ovl0_func_800B8C60, {object_name, 5}), static_cast<std::uint32_t>(-5));
    // The counter goes from -5 to -10 and does not stop at zero, and this second call has to score
    // again.
    EXPECT_EQ(run(ovl0_func_800B8C60, {object_name, 5}), static_cast<std::uint32_t>(-10));
    // Recording ends before the checks, so the list holds the calls made by the two damage runs.
    recorder.trace(false);
    EXPECT_EQ(read_u32(placement + P::hit_points_per_setting), static_cast<std::uint32_t>(-10));
    const std::vector<RecordedCall> scores = recorder.named({"func_8005A334"});
    ASSERT_EQ(scores.size(), 2u);
    for (const RecordedCall& c : scores) {
        EXPECT_EQ(std::vector<std::uint32_t>(c.a, c.a + 4), (std::vector<std::uint32_t>{3, 9, 2, 11}));
        EXPECT_EQ(std::vector<std::uint32_t>(c.words, c.words + 2), (std::vector<std::uint32_t>{0, 13}));
    }
}

TEST_F(NamedObjects, APathEventCarriesItsTwoFloatsAndByte) {
    const std::uint32_t h = spawn(true);
    // The floats are passed as bits in the integer registers, with the byte between them. Of 0x1A7
    // only 0xA7 is to arrive.
    run(ovl0_func_800B9244, {object_name, bits(1.5f), 0x1A7, bits(-2.0f)});
    const std::vector<Received> events = of(task_msg_motion_report);
    ASSERT_EQ(events.size(), 1u);
    expect_in_frame(events[0]);
    EXPECT_EQ(events[0].bytes[MotionReport::kind], 5u);
    EXPECT_EQ(u32_at(events[0], MotionReport::event_first), bits(1.5f));
    EXPECT_EQ(u32_at(events[0], MotionReport::event_zero), 0u);
    EXPECT_EQ(u32_at(events[0], MotionReport::event_second), bits(-2.0f));
    EXPECT_EQ(events[0].bytes[MotionReport::event_byte], 0xA7u);
    // Without this the event sent above would still be in the list, and the check for silence on
    // an unknown name would fail.
    received.clear();
    run(ovl0_func_800B9244, {missing_name, 0, 0, 0});
    EXPECT_TRUE(received.empty());
    end(h);
}

TEST_F(NamedObjects, ASideChangeIsSentForModes0To2Only) {
    const std::uint32_t h = spawn(true);
    // 0xFFFFFFFF is -1 as a signed number, so it shows that the upper limit also keeps out
    // negative modes.
    for (std::uint32_t mode : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
        received.clear();
        run(ovl0_func_800B9554, {object_name, mode});
        const std::vector<Received> events = of(task_msg_motion_report);
        if (mode > 2) {
            EXPECT_TRUE(events.empty()) << mode;
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        expect_in_frame(events[0]);
        EXPECT_EQ(events[0].bytes[MotionReport::kind], 8u);
        EXPECT_EQ(u32_at(events[0], MotionReport::side_mode), mode);
    }
    end(h);
}

// The route routines on a real route of the level: an object that stands
// still is put on the new route with both route values 0 by the one, left
// alone by the other; one that follows a route goes on along the new one
// at the values it had.
TEST_F(NamedObjects, ARouteIsSetOnAStandingObjectAndChangedOnAFollowingOne) {
    using PM = PathMotion;
    const std::uint32_t m = record + MissionObjectBlock::motion_block;
    const std::uint32_t h = spawn(true);
    // The record's owner, whose object the route routines move.
    write_u16(record + MissionObjectBlock::own_handle, static_cast<std::uint16_t>(h));
    write_cstring(scratch_start + 0x1920, "north");
    write_cstring(scratch_start + 0x1930, "south");
    write_cstring(scratch_start + 0x1940, "nowhere");
    const std::uint32_t north_name = scratch_start + 0x1920, south_name = scratch_start + 0x1930, no_route = scratch_start + 0x1940;
    write_u8(record + MissionObjectBlock::motion_mode, 0);
    // Comparing the whole record proves that the refused calls changed nothing, where checking a
    // few route fields could miss a stray store.
    const std::vector<std::uint8_t> standing = read_bytes(record, MissionObjectBlock::size);
    // This routine changes the route of an object that follows one already. Mode 0 is not
    // following, so it answers 0 even though the route exists.
    EXPECT_EQ(run(ovl0_func_800B937C, {object_name, north_name}), 0u) << "not following: left alone";
    EXPECT_EQ(read_bytes(record, MissionObjectBlock::size), standing);
    EXPECT_EQ(run(ovl0_func_800B92BC, {object_name, no_route}), 0u) << "no such route";
    EXPECT_EQ(read_bytes(record, MissionObjectBlock::size), standing);
    EXPECT_EQ(run(ovl0_func_800B92BC, {missing_name, north_name}), 0u);

    // The other routine also starts an object that stands still, switching it to following with
    // speed and bank gain 0.
    EXPECT_EQ(run(ovl0_func_800B92BC, {object_name, north_name}), 1u);
    EXPECT_EQ(read_u8(record + MissionObjectBlock::motion_mode), N::following_route);
    EXPECT_EQ(read_u32(m + PM::path), north);
    EXPECT_EQ(read_u32(m + PM::points), north_points);
    EXPECT_EQ(read_float(m + PM::speed), 0.0f);
    EXPECT_EQ(read_u32(m + PM::bank_gain), 0u);

    // Following now: the new route at the speed and bank gain it had.
    write_float(m + PM::speed, 8.0f);
    // Both values now differ from the 0 a fresh start gives, so the change of route below shows
    // whether they are carried over.
    write_float(m + PM::bank_gain, 0.3f);
    EXPECT_EQ(run(ovl0_func_800B937C, {object_name, south_name}), 1u);
    EXPECT_EQ(read_u32(m + PM::path), south);
    EXPECT_EQ(read_u32(m + PM::points), south_points);
    EXPECT_EQ(read_float(m + PM::speed), 8.0f);
    EXPECT_EQ(read_float(m + PM::bank_gain), 0.3f);
    // The rate is speed divided by route length, so at the same speed it has to be worked out
    // anew: 8 / 50 is 0.16 here and 8 / 100 is 0.08 back on north.
    EXPECT_EQ(read_float(m + PM::param_rate), 8.0f / 50.0f) << "the new route's length";
    // On an object that already follows a route, the setting routine keeps the speed too, instead
    // of starting again from 0.
    EXPECT_EQ(run(ovl0_func_800B92BC, {object_name, north_name}), 1u);
    EXPECT_EQ(read_u32(m + PM::path), north);
    EXPECT_EQ(read_float(m + PM::speed), 8.0f);
    EXPECT_EQ(read_float(m + PM::param_rate), 8.0f / 100.0f);
    // Once the task has ended, the same call that succeeded above must answer 0.
    end(h);
    // Without a task nothing is set.
    EXPECT_EQ(run(ovl0_func_800B92BC, {object_name, north_name}), 0u);
}

TEST_F(NamedObjects, TheFractionIsTheRecordsOrTheOverlaysIntactOne) {
    // 0.625 has an exact binary form, so the equality checks need no tolerance.
    write_float(N::intact_fraction, 0.625f);
    // The comma makes the call finish before f0 is read, and the outer parentheses keep the macro
    // from taking that comma as a separator between arguments.
    EXPECT_EQ((run(ovl0_func_800B94F4, {missing_name}), f0()), 0.625f);
    EXPECT_EQ((run(ovl0_func_800B94F4, {object_name}), f0()), 0.625f) << "no task";
    const std::uint32_t bare = spawn(false);
    EXPECT_EQ((run(ovl0_func_800B94F4, {object_name}), f0()), 0.625f) << "no record";
    end(bare);
    const std::uint32_t h = spawn(true);
    set_args({record});
    call_game(ovl0_func_800E3C88);
    // Saved at once, because the next call overwrites f0. The expected value comes from the
    // overlay's own fraction routine, run directly on the same record.
    const std::uint32_t expected = bits(f0());
    EXPECT_EQ(bits((run(ovl0_func_800B94F4, {object_name}), f0())), expected) << "the record's own fraction";
    end(h);
}

TEST_F(NamedObjects, TheDistanceToThePlayerOrTheOverlaysFarOne) {
    // An invented value that no real distance in this test matches, so it marks the answers given
    // without a measurement.
    write_float(N::far_distance, 999.0f);
    const std::uint32_t player = create(40);
    write_u32(record_of(player) + GameTaskRecord::object, player_at);
    // The player's position is reached through this handle, which SetUp leaves at none. It is set
    // before the first call, so the far answers below are due to the object alone.
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(player));
    EXPECT_EQ((run(ovl0_func_800B916C, {object_name}), f0()), 999.0f) << "no task";
    EXPECT_EQ((run(ovl0_func_800B916C, {missing_name}), f0()), 999.0f);
    // A task without a mission record is enough, since the position comes from the task's object.
    // The differences 4, 8 and 12 give the root of 224, about 14.97.
    const std::uint32_t h = spawn(false);
    // (1, 2, 3) to (5, 10, 15).
    EXPECT_EQ((run(ovl0_func_800B916C, {object_name}), f0()), std::sqrt(16.0f + 64.0f + 144.0f));
    end(h);
    end(player);
}

TEST_F(NamedObjects, ThePlayersScaledSpeedAndCraftType) {
    // The speed lies in the first object state record and the factor in the overlay's data: 2.5 x
    // 4 is 10, with no rounding.
    write_float(ObjectStateRecord::at(0) + N::player_speed, 2.5f);
    write_float(N::speed_scale, 4.0f);
    EXPECT_EQ((run(ovl0_func_800B9218, {}), f0()), 10.0f);
    write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::lookup_value, 0x1234);
    EXPECT_EQ(run(ovl0_func_800B8DF0, {}), 0x1234u);
}

}  // namespace
