// What the object kinds hand the engine as they change state, watched as
// the routines are entered: the sounds of each transition, the pieces of a
// break-up and a burst by variant, their sizes as the shared spread forms
// them from the generator's draws, and the crash's sparks.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/tests/object_kind_fixture.h"
#include "records/addresses.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using P = LevelObjectRecord;

// Arguments are compared as raw words, so a float expectation is turned into its bits first. The
// match is then exact: a result one rounding step away fails.
std::uint32_t fbits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Fixture for the tests below. Each spawns an object, often writes its block to put it straight
// into the state under test, sends one message through watch() and checks the recorded calls. The
// constants planted in SetUp are the numbers the expectations rest on, so the two must change
// together.
class KindEffects : public ObjectKindTest {
protected:
    static constexpr std::uint32_t model = 0x80680000u;

    void SetUp() override {
        ObjectKindTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the writes below would go on with a fixture that is not set up.
        if (HasFatalFailure()) return;
        write_cstring(Kind14Data::model_name, "orb");
        // Every variant gets the same model name as kind 14, so the single model added below, with
        // its two flaps, serves all the objects these tests spawn.
        for (std::uint32_t v = 0; v < RouteObjectBlock::variant_count; ++v) write_cstring(RouteObjectData::model_name[v], "orb");
        write_cstring(RouteObjectData::first_part_name, "flap1");
        write_cstring(RouteObjectData::second_part_name, "flap2");
        // plant_kind() writes the same "-" into a placement's name field, so the route objects
        // carry the name planted here for an unplaced route.
        write_cstring(RouteObjectData::unplaced_route, "-");
        add_model(0, "orb", model, {"flap1", "flap2"}, 4.0f, 0.5f);
        // A seven-bit draw runs from 0 to 127, so taking off a centre of 64 gives -64 to 63. The
        // burst test repeats this 64 as a literal when it works out the sizes it expects.
        for (std::uint32_t a : {Kind14Data::hit_axis_centre, Kind14Data::hit_rate_centre, Kind14Data::hit_rate_divisor,
                                Kind14Data::ram_axis_centre, Kind14Data::ram_rate_centre, Kind14Data::ram_rate_divisor,
                                Kind14Data::burst_centre, RouteObjectData::axis_centre, RouteObjectData::crash_centre})
            write_float(a, 64.0f);
        for (std::uint32_t a : {Kind14Data::hit_axis_scale, Kind14Data::ram_axis_scale, Kind14Data::break_radius,
                                Kind14Data::burst_radius, RouteObjectData::axis_scale, RouteObjectData::crash_radius,
                                RouteObjectData::crash_a, RouteObjectData::crash_a2, RouteObjectData::crash_b,
                                RouteObjectData::crash_c, RouteObjectData::draw_scale})
            write_float(a, 1.0f);
        // The three divisors and the three bases are repeated in the arrays of the burst test, in
        // the order a, b, c. A change here needs the same change there.
        write_float(Kind14Data::burst_a, 3.0f);
        write_float(Kind14Data::burst_b, 7.0f);
        write_float(Kind14Data::burst_c, 0.1f);
        write_double(Kind14Data::burst_base_a, 1.0 / 3.0);
        write_double(Kind14Data::burst_base_b, 0.7);
        // Just above 2^24 neighbouring floats are 2 apart, so this sum visibly rounds when it is
        // stored. A draw of 65 gives the term 1 / 0.1f = 10, and 16777226.5 becomes 16777226.
        write_double(Kind14Data::burst_base_c, 16777216.5);
        // The break-up test expects this value as the fifth argument of each piece.
        write_float(Kind14Data::break_life, 0.25f);
        write_float(RouteObjectData::gravity, 30.0f);
    }

    // Plants a level holding one object and returns the address of its placement record. The size
    // and the offset of the name field come from the caller because kind 14 and the route objects
    // have different placement layouts.
    std::uint32_t plant_kind(std::uint16_t kind, std::uint32_t size, std::uint32_t name_field) {
        PlannedRecord unit = named_object("obj", kind);
        unit.size = size;
        // The beep test counts on this x of 4 when it sets a member at a chosen distance.
        unit.floats[P::x] = 4.0f;
        unit.floats[P::y] = 10.0f;
        unit.floats[P::z] = 4.0f;
        for (std::uint32_t c = 0; c < 3; ++c) unit.floats[P::scale + 4 * c] = 2.0f;
        unit.texts[name_field] = "-";
        // The writes that follow go directly into the planted record, so they have to come after
        // this call, which yields its address. at() throws if the name was not planted.
        const std::uint32_t p = plant_level({{unit}, {}}).named.at("obj");
        write_u16(p + P::live_handle, none);
        write_u32(p + P::spawn_hp_max, P::named_word_value);
        write_u32(p + P::hit_points_per_setting, 50);
        write_u32(p + RouteObjectPlacement::range_end, 0);
        for (std::uint32_t k = 0; k < 6; ++k) write_u32(p + P::destroy_effects + 4 * k, 0);
        // The acquisition fields lie in different layouts, so the kind decides which are written.
        // For a route object the fallback mode is not set here; the aiming test writes it itself
        // before spawning.
        if (kind == 14) {
            write_u32(p + Kind14Placement::acquisition, TargetLink::no_mode);
            write_u32(p + Kind14Placement::fallback, TargetLink::no_mode);
        } else {
            write_u32(p + RouteObjectPlacement::acquisition, TargetLink::no_mode);
            write_u32(p + RouteObjectPlacement::side, 0);
        }
        return p;
    }
    // Each call plants its own level before it spawns, so a test that needs two objects calls this
    // twice.
    std::uint32_t orb() { return spawn(plant_kind(14, Kind14Placement::size, Kind14Placement::home_name)); }
    // The tests pass kinds 36, 44, 72 and 77. By their expectations 72 is variant 2 and 77 is
    // variant 3.
    std::uint32_t rover(std::uint16_t kind) { return spawn(plant_kind(kind, RouteObjectPlacement::size, RouteObjectPlacement::route_name)); }

    // The calls of `names` while `m` goes to the task through `handler`.
    std::vector<RecordedCall> watch(GeneratedFunction* handler, std::uint32_t h, std::uint32_t m, std::uint32_t argument,
                                    std::initializer_list<std::string_view> names) {
        // Tracing is on just while the message is handled, so calls made by spawning or by the
        // test's own set-up stay out of the result. The calls are returned by value and can be
        // used after the recorder is gone.
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        message_to(handler, h, m, argument);
        recorder.trace(false);
        return recorder.named(names);
    }
    // Sound numbers in the order of the calls. The caller must have named func_800864BC to
    // watch(); otherwise the list is empty whatever was played, and a test expecting silence would
    // pass without checking anything.
    static std::vector<std::uint32_t> sounds(const std::vector<RecordedCall>& calls) {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : calls)
            if (c.name == "func_800864BC") out.push_back(c.words[2]);
        return out;
    }
    // As with sounds(), a name that was not given to watch() counts as 0.
    static std::uint32_t count(const std::vector<RecordedCall>& calls, const std::string& name) {
        std::uint32_t n = 0;
        for (const RecordedCall& c : calls) n += c.name == name ? 1 : 0;
        return n;
    }
};

// The sounds of the transitions: hit and destroyed by cause 12, rammed,
// and a route object's hit by variant (78 with its own levels).
TEST_F(KindEffects, EachTransitionPlaysItsSound) {
    {
        const std::uint32_t h = orb();
        // The hit of 60 is above the 50 planted as hit points per setting, and the one message is
        // expected to give both the hit's sound, 41, and the destruction's, 35, in that order.
        write_hit(12, 60);
        EXPECT_EQ(sounds(watch(ovl0_func_800BC4D8, h, task_msg_hit, hit_record, {"func_800864BC"})),
                  (std::vector<std::uint32_t>{41, 35}));
        end(h);
        keep_heap_use();
    }
    {
        const std::uint32_t h = orb(), other = orb();
        // Moves the other object off the planted x of 4, so that the two do not stand at the same
        // point when the touch is handled.
        write_float(block_of(other) + ObjectBody::position, 1.0f);
        write_u16(touch, static_cast<std::uint16_t>(other));
        // Its own 78, then the other's hit sound as the hit of 50 reaches it.
        const std::vector<std::uint32_t> heard = sounds(watch(ovl0_func_800BC4D8, h, task_msg_touched, touch, {"func_800864BC"}));
        // This stops the test before the two indexed reads if fewer sounds were heard. Sounds
        // after the second are left unchecked.
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[0], 78u);
        EXPECT_EQ(heard[1], 41u);
        end(h);
        end(other);
        keep_heap_use();
    }
    for (std::uint16_t kind : {36, 77}) {
        SCOPED_TRACE(kind);
        const std::uint32_t h = rover(kind);
        // A hit of 10 stays below the planted 50, so a single sound is expected and the same
        // object can take the motion report afterwards.
        write_hit(7, 10);
        const std::vector<RecordedCall> calls = watch(ovl0_func_800C5220, h, task_msg_hit, hit_record, {"func_800864BC"});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].words[2], 78u);
        EXPECT_EQ(calls[0].a[3], fbits(kind == 77 ? 20.0f : 18.0f));
        // Command 0 plays 79 for the parts, except on variant 3.
        for (std::uint32_t a = 0; a < MotionReport::size; a += 4) write_u32(event_record + a, 0);
        write_u32(event_record, 1);
        write_float(event_record + 8, 1.0f);
        EXPECT_EQ(sounds(watch(ovl0_func_800C5220, h, task_msg_motion_report, event_record, {"func_800864BC"})),
                  kind == 77 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{79});
        end(h);
        keep_heap_use();
    }
}

// The looping sound by variant: 56 at 14 units, variant 3's 82 at 18.
TEST_F(KindEffects, TheLoopingSoundIsTheVariantsOwn) {
    for (std::uint16_t kind : {36, 44, 72, 77}) {
        SCOPED_TRACE(kind);
        // The object is planted before tracing starts and spawned while it runs, because the
        // looping sound is started by the spawn itself. That is why rover(), which does both at
        // once, is not used here.
        const std::uint32_t p = plant_kind(kind, RouteObjectPlacement::size, RouteObjectPlacement::route_name);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        const std::uint32_t h = spawn(p);
        recorder.trace(false);
        const std::vector<RecordedCall> calls = recorder.named({"func_800866C0"});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].a[3], fbits(kind == 77 ? 18.0f : 14.0f));
        EXPECT_EQ(calls[0].words[2], kind == 77 ? 82u : 56u);
        EXPECT_EQ(calls[0].words[4], kind == 77 ? 127u : 120u);
        end(h);
        keep_heap_use();
    }
}

// The break-up's pieces by the piece byte: none for 0, 2 to 4 wide ones
// for 1, narrow ones with the ground burst for 2; each piece 60, 0.8 and
// the life constant.
TEST_F(KindEffects, TheBreakUpThrowsPiecesByItsVariant) {
    for (std::uint8_t v : {0, 1, 2}) {
        SCOPED_TRACE(static_cast<int>(v));
        const std::uint32_t h = orb();
        const std::uint32_t b = block_of(h);
        // Writing the state and the piece byte into the block goes straight to the break-up,
        // without the hits that would lead there. One step message then carries it out.
        write_u16(b + Kind14Block::state, Kind14Block::state_break_up);
        write_u8(b + Kind14Block::variant, v);
        const std::vector<RecordedCall> calls =
            watch(ovl0_func_800BC4D8, h, task_msg_step, dt, {"func_80066B2C", "func_80066E84", "func_80066F18", "func_800864BC"});
        const std::uint32_t pieces = count(calls, "func_80066E84");
        if (v == 0) {
            EXPECT_EQ(pieces, 0u);
        } else {
            // The number of pieces varies within a range, so the bounds are checked rather than
            // one count.
            EXPECT_GE(pieces, 2u);
            EXPECT_LE(pieces, 4u);
        }
        for (const RecordedCall& c : calls) {
            // The fourth argument is the tilt: 30 for the narrow pieces, 90 for the wide ones.
            // With piece byte 0 no pieces are thrown, yet sound 35 is still expected below.
            if (c.name == "func_80066B2C") { EXPECT_EQ(c.a[3], v == 2 ? 30u : 90u); }
            if (c.name == "func_80066E84") {
                EXPECT_EQ(c.a[2], fbits(60.0f));
                EXPECT_EQ(c.a[3], fbits(0.8f));
                EXPECT_EQ(c.stack[0], fbits(0.25f));
            }
        }
        EXPECT_EQ(count(calls, "func_80066F18"), v == 2 ? 1u : 0u);
        EXPECT_EQ(sounds(calls), std::vector<std::uint32_t>{35});
        // The step ends the task by itself, so this test has no end() call.
        EXPECT_FALSE(alive(h));
        keep_heap_use();
    }
}

// The burst's pieces: 3 to 5, each with three sizes D + |rnd7(c) / C|,
// the draw's term in single precision and the sum in double, from the
// three draws the generator gives after the direction's own.
TEST_F(KindEffects, TheBurstsSizesAreTheSpreadsOfTheDraws) {
    const std::uint32_t h = orb();
    write_u16(block_of(h) + Kind14Block::state, Kind14Block::state_burst);
    // The generator's routine is watched together with the piece routines, so the order of the
    // records shows which draws belong to which piece.
    const std::vector<RecordedCall> calls =
        watch(ovl0_func_800BC4D8, h, task_msg_step, dt, {"func_80066E00", "func_80066E84", "func_80003B60", "func_800864BC"});
    std::vector<std::uint32_t> seeds;
    std::uint32_t pieces = 0;
    const float divisors[3] = {3.0f, 7.0f, 0.1f};
    const double bases[3] = {1.0 / 3.0, 0.7, 16777216.5};
    for (const RecordedCall& c : calls) {
        if (c.name == "func_80003B60") {
            seeds.push_back(c.seed);
        } else if (c.name == "func_80066E00") {
            // Entering this routine drops the draws gathered so far, the direction's among them.
            // What is left when the piece is thrown is one draw for the scaling and three for the
            // sizes.
            seeds.clear();
        } else if (c.name == "func_80066E84") {
            ++pieces;
            // The count must be exact before seeds[k + 1] is read: index 0 is the scaling's draw
            // and 1 to 3 belong to the sizes.
            ASSERT_EQ(seeds.size(), 4u) << "the scaling's draw, then the three sizes'";
            const std::uint32_t got[3] = {c.a[2], c.a[3], c.stack[0]};
            for (int k = 0; k < 3; ++k) {
                // The draw is replayed from the seed recorded at the generator's entry, and its
                // low seven bits are kept.
                const float r = static_cast<float>(RandomDraws::draw(seeds[k + 1], 1) & 0x7F);
                // The term is rounded to float before it is widened for the sum. For the second
                // size a draw of 71 gives 7 / 7 = 1, so 0.7 + 1 = 1.7; a draw of 57 gives -1 and,
                // through fabs, the same size.
                const float term = (r - 64.0f) / divisors[k];
                const float want = static_cast<float>(bases[k] + static_cast<double>(std::fabs(term)));
                EXPECT_EQ(got[k], fbits(want)) << "piece " << pieces << " size " << k;
            }
        }
    }
    EXPECT_GE(pieces, 3u);
    EXPECT_LE(pieces, 5u);
    EXPECT_EQ(sounds(calls), std::vector<std::uint32_t>{114});
    EXPECT_FALSE(alive(h));
    keep_heap_use();
}

// The crash: 5 to 9 sparks at tilt 90, then sound 33 (variant 3 its own
// levels), and the task ends.
TEST_F(KindEffects, TheCrashThrowsSparksAndPlaysItsSound) {
    for (std::uint16_t kind : {72, 77}) {
        SCOPED_TRACE(kind);
        const std::uint32_t h = rover(kind);
        // As in the break-up test, the state is planted directly and one step runs the crash to
        // its end.
        write_u16(block_of(h) + RouteObjectBlock::state, RouteObjectBlock::state_crash);
        const std::vector<RecordedCall> calls =
            watch(ovl0_func_800C5220, h, task_msg_step, dt, {"func_80066B2C", "func_80066E84", "func_800864BC"});
        const std::uint32_t sparks = count(calls, "func_80066E84");
        EXPECT_GE(sparks, 5u);
        EXPECT_LE(sparks, 9u);
        for (const RecordedCall& c : calls)
            if (c.name == "func_80066B2C") { EXPECT_EQ(c.a[3], 90u); }
        // Requiring exactly one sound here means the loop below checks one call and cannot pass by
        // finding none.
        ASSERT_EQ(sounds(calls), std::vector<std::uint32_t>{33});
        for (const RecordedCall& c : calls)
            if (c.name == "func_800864BC") { EXPECT_EQ(c.words[3], kind == 77 ? 127u : 125u); }
        EXPECT_FALSE(alive(h));
        keep_heap_use();
    }
}

// Target acquisition by state and variant: kind 14 in states 0 and 1
// only; route objects on their route by variant, variant 2 with the
// placement's fallback mode and its second slot's cone, variant 3 never.
TEST_F(KindEffects, TheyAimOnlyInTheirStatesAndVariants) {
    for (std::uint16_t s : {0, 1, 2}) {
        SCOPED_TRACE(s);
        const std::uint32_t h = orb();
        write_u16(block_of(h) + Kind14Block::state, s);
        // These fields give the step usable values in each state tried. The destination (12, 12,
        // 12) lies (8, 2, 8) from the planted position, so the object has some way to go.
        write_float(block_of(h) + Kind14Block::wait_length, 100.0f);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(block_of(h) + Kind14Block::destination + 4 * c, 12.0f);
        write_float(block_of(h) + Kind14Block::tumble_axis, 1.0f);
        const std::vector<RecordedCall> calls = watch(ovl0_func_800BC4D8, h, task_msg_step, dt, {"ovl0_func_800E18A0"});
        EXPECT_EQ(calls.size(), s < 2 ? 1u : 0u);
        end(h);
        keep_heap_use();
    }
    for (std::uint16_t kind : {36, 44, 72, 77}) {
        SCOPED_TRACE(kind);
        const std::uint32_t p = plant_kind(kind, RouteObjectPlacement::size, RouteObjectPlacement::route_name);
        // Written before the spawn for all four kinds, though just kind 72 is expected to pass the
        // 3 on. Kinds 36 and 44 must still aim with mode 6, which shows that they ignore it.
        write_u32(p + RouteObjectPlacement::fallback, 3);
        const std::uint32_t h = spawn(p);
        write_u16(block_of(h) + RouteObjectBlock::state, RouteObjectBlock::state_on_route);
        const std::vector<RecordedCall> calls =
            watch(ovl0_func_800C5220, h, task_msg_step, dt, {"ovl0_func_800E18A0", "ovl0_func_800E2664"});
        if (kind == 77) {
            EXPECT_TRUE(calls.empty());
        } else {
            // Guards the reads of calls[0]. The aiming call has to be the first of the two watched
            // routines.
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0].name, "ovl0_func_800E18A0");
            EXPECT_EQ(calls[0].a[2], kind == 72 ? 3u : 6u);
            EXPECT_EQ(count(calls, "ovl0_func_800E2664"), kind == 72 ? 1u : 0u);
        }
        end(h);
        keep_heap_use();
    }
}

// The proximity beep: list 1's first member within the beep's distance
// hears 27, one beyond it nothing; the timer is reset either way.
TEST_F(KindEffects, TheBeepPlaysForAListOneMemberInReach) {
    write_float(Kind14Data::beep_distance, 50.0f);
    write_float(Kind14Data::beep_interval, 0.5f);
    for (const float away : {30.0f, 80.0f}) {
        SCOPED_TRACE(away);
        const std::uint32_t h = orb(), member = orb();
        // Adds just the member's record to the list, not that of the object under test, so the
        // member is the one to be found.
        call_v0(func_80035A54, {read_u16(ObjectListHeads::at(proximity_list)), record_of(member)});
        // With the other object at the planted x of 4, and y and z equal, the distance is 30 or
        // 80. Both are well clear of the limit of 50, so a small movement during the step does not
        // change the outcome.
        write_float(block_of(member) + ObjectBody::position, 4.0f + away);
        const std::uint32_t b = block_of(h);
        write_u16(b + Kind14Block::state, Kind14Block::state_travelling);
        // A timer at 0 makes the beep due in this very step.
        write_float(b + Kind14Block::beep_timer, 0.0f);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(b + Kind14Block::destination + 4 * c, 12.0f);
        const std::vector<RecordedCall> calls = watch(ovl0_func_800BC4D8, h, task_msg_step, dt, {"func_800864BC"});
        EXPECT_EQ(sounds(calls), away < 50.0f ? std::vector<std::uint32_t>{27} : std::vector<std::uint32_t>{});
        // The timer must hold the full interval again, with member in reach or not.
        EXPECT_FLOAT_EQ(read_float(b + Kind14Block::beep_timer), 0.5f);
        end(h);
        end(member);
        keep_heap_use();
    }
}

}  // namespace
