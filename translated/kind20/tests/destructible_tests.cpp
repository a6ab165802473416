// The destructible object of kind 20: its creation (frame, scale flags,
// radius, the lists of its side, the wreck decisions), its end and range,
// the drawing, the change of side and the query, and the messages it
// ignores.
#include <cmath>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/write_set.h"
#include "assets/assets.h"
#include "kind20/tests/kind20_fixture.h"
#include "records/addresses.h"

namespace {

using namespace kind20_test;
using V = Kind20Values;

class Destructible : public Kind20Test {};

// Three different angles, a non-default x and the fixture's z of 50 go in before the spawn,
// because the creation copies from the placement. A value taken from another component would
// therefore show up as a mismatch.
TEST_F(Destructible, CreationTakesTheFrameOfTheAnglesAndThePlacement) {
    const float angles[3] = {0.125f * 32768, 0.25f * 32768, -0.0625f * 32768};
    for (std::uint32_t c = 0; c < 3; ++c) write_float(object + P::angles + 4 * c, angles[c]);
    write_float(object + P::x, 3.0f);
    const std::uint32_t h = spawn20();
    ASSERT_NE(h, none);
    const std::uint32_t D = block(h);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), D);
    EXPECT_EQ(read_u32(D + B::placement), object);
    EXPECT_EQ(read_float(D + B::position), 3.0f);
    EXPECT_EQ(read_float(D + B::position + 8), 50.0f);
    // The frame routine's own answer for the same three words.
    const std::uint32_t scratch = 0x80598600u;
    // The routine gets the raw words of the three angles, exactly as they stand in the placement,
    // and writes its answer to scratch. Comparing with that answer keeps the test free of any
    // angle convention of its own.
    call_v0(func_800515D8, {scratch, read_u32(object + P::angles), read_u32(object + P::angles + 4),
                            read_u32(object + P::angles + 8)});
    // Six words, at offsets 0x0C to 0x20, are compared bit for bit, so even a rounding difference
    // from the routine's answer fails.
    for (std::uint32_t w = 0x0C; w < 0x24; w += 4) EXPECT_EQ(read_u32(D + w), read_u32(scratch + w)) << "frame word " << w;
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_float(D + B::velocity + 4 * c), 0.0f);
    // Forward is a rotation's column: a unit vector, not the default axis.
    double n = 0;
    for (std::uint32_t c = 0; c < 3; ++c) n += std::pow(read_float(D + B::forward + 4 * c), 2);
    // The squares are summed in double, but the components are single precision, hence the
    // tolerance instead of an exact 1.
    EXPECT_NEAR(n, 1.0, 1e-5);
    EXPECT_NE(read_float(D + B::forward), 0.0f);
    EXPECT_EQ(read_u8(D + B::out_of_range), 0u);
    EXPECT_EQ(read_u8(D + B::bare_wreck), 0u);
    EXPECT_EQ(read_u8(D + B::visible), 1u);
    const std::uint32_t instance = read_u32(D + B::instance);
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::instance), instance);
    EXPECT_NE(read_u16(instance + ModelInstance::flags) & Kind20Data::drawn_instance_flag, 0u);
}

// One scale per axis, the flag expected for it and the scale that sets the radius. A flag of 0
// stands for x, which has no bit of its own.
struct ScaleCase {
    float x, y, z;
    std::uint32_t flag;
    float largest;
};

// The ties fix the order of the comparisons. y must be strictly above both others to get its flag,
// while z must be above x but may equal y. So 1, 2, 2 names z, whereas 2, 2, 1 and 2, 2, 2 stay
// with x and leave both bits clear.
TEST_F(Destructible, TheLargestScaleMakesTheRadiusAndNamesItsAxis) {
    const ScaleCase cases[] = {
        {1.0f, 3.0f, 2.0f, ModelInstance::largest_scale_y, 3.0f},
        {1.0f, 2.0f, 3.0f, ModelInstance::largest_scale_z, 3.0f},
        {1.0f, 2.0f, 2.0f, ModelInstance::largest_scale_z, 2.0f},  // y not above z
        {2.0f, 1.0f, 3.0f, ModelInstance::largest_scale_z, 3.0f},
        {3.0f, 1.0f, 2.0f, 0, 3.0f},
        {2.0f, 2.0f, 2.0f, 0, 2.0f},
        {2.0f, 2.0f, 1.0f, 0, 2.0f},  // y not above x
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.z);
        // Clears what the previous case left in the record, including its scales, before this
        // case's values are written.
        place20(0.0f, 0.0f, 50.0f);
        write_float(object + P::scale, c.x);
        write_float(object + P::scale + 4, c.y);
        write_float(object + P::scale + 8, c.z);
        const std::uint32_t h = spawn20();
        const std::uint32_t D = block(h);
        const std::uint32_t flags = read_u16(read_u32(D + B::instance) + ModelInstance::flags);
        // Masking with both bits checks the expected flag and the absence of the other one
        // together.
        EXPECT_EQ(flags & (ModelInstance::largest_scale_y | ModelInstance::largest_scale_z), c.flag);
        // The scale is taken from the winning axis alone: 1, 3, 2 gives 3 times radius_scale, not
        // a sum or a mean.
        EXPECT_EQ(read_float(D + B::radius), c.largest * lit_objects_test::ObjectValues::radius_scale);
        end(h);
    }
}

// The expected lists must be in the order in which lists_of scans, which is not necessarily the
// order in which the task joined them.
struct SideCase {
    std::uint32_t side;
    bool targeted, untargeted;
    std::vector<std::uint32_t> lists;
};

// Side 1 has lists of its own and other sides share the "other" ones, except that side 0 has a
// separate side list. The two switches are independent: targeted adds a third list and untargeted
// removes the side list. Side 0 with both set therefore ends in group, target_other and
// third_other.
TEST_F(Destructible, EachSideJoinsItsLists) {
    using LL = Kind20Lists;
    const SideCase cases[] = {
        {1, false, false, {LL::group, LL::target_side1, LL::side_side1}},
        {2, false, false, {LL::group, LL::target_other, LL::side_other}},
        {0, false, false, {LL::group, LL::target_other, LL::side_zero}},
        {1, true, false, {LL::group, LL::target_side1, LL::side_side1, LL::third_side1}},
        {3, true, false, {LL::group, LL::target_other, LL::side_other, LL::third_other}},
        {1, false, true, {LL::group, LL::target_side1}},
        {0, true, true, {LL::group, LL::target_other, LL::third_other}},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " targeted " << c.targeted << " untargeted " << c.untargeted);
        place20(0.0f, 0.0f, 50.0f);
        // These replace the side 2 and the cleared switches that place20 leaves, and must be
        // written before the spawn, since the lists are joined during creation.
        write_u32(object + P::kind20_side, c.side);
        write_u32(object + P::kind20_targeted, c.targeted ? 1 : 0);
        write_u32(object + P::kind20_untargeted, c.untargeted ? 1 : 0);
        const std::uint32_t h = spawn20();
        const std::uint32_t D = block(h);
        EXPECT_EQ(lists_of(h), c.lists);
        EXPECT_EQ((flags_of(record_of(h)) & Kind20Data::untargeted_task_flag) != 0, c.untargeted);
        // A list that was not joined must leave none in its slot, not merely be missing from the
        // walk.
        if (c.untargeted) {
            EXPECT_EQ(read_u16(D + B::side_slot), none);
        }
        if (!c.targeted) {
            EXPECT_EQ(read_u16(D + B::third_slot), none);
        }
        end(h);
        // The handle is still usable as a search key after the end, because lists_of only compares
        // it with the handles found in the lists.
        EXPECT_TRUE(lists_of(h).empty()) << "the end leaves every list";
    }
}

// The hit points are one word per setting, so setting 2 reads the word at +8. Setting 0 still
// holds 100 from place20, so a creation that read the first word would make an intact object and
// fail here.
TEST_F(Destructible, HitPointsBelowOneForTheSettingMakeAWreck) {
    write_u32(mission_setting_index, 2);
    write_u32(object + P::hit_points_per_setting + 8, 0);
    write_u32(object + P::kind20_wreck_state, 3);
    translated::testing::CallRecorder recorder(rdram, ctx);
    // Tracing is on for the spawn alone, so the calls counted below all belong to the creation.
    recorder.trace(true);
    const std::uint32_t h = spawn20();
    recorder.trace(false);
    const std::uint32_t D = block(h);
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{Kind20Lists::wreck});
    // A wreck's model is held in the block only. The task record's instance stays 0, unlike an
    // intact object's, where both hold the same address.
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::instance), 0u);
    ASSERT_NE(read_u32(D + B::instance), 0u);
    const auto made = recorder.named({"func_8004E714"});
    ASSERT_EQ(made.size(), 2u);
    // The second of the two calls takes the wreck's name. State 3 selects entry 2, so the state
    // counts from one. The name's address is compared because the fixture gives all the wreck
    // names the same text.
    EXPECT_EQ(made[1].a[0], Kind20Data::wreck_names[2]);
    // Setting 0's hit points are not the ones read.
    write_u32(mission_setting_index, 0);
    place20(0.0f, 0.0f, 50.0f);
    // The mirror case: setting 0 has 100 hit points and setting 2 has none, so the object must
    // come out intact.
    write_u32(object + P::hit_points_per_setting + 8, 0);
    const std::uint32_t intact = spawn20();
    EXPECT_TRUE(in_list(Kind20Lists::group, intact));
}

// Replaces the overlay's routine with one that logs its four arguments and returns an answer set
// by the test. The overlay is then bound and made current, and the cutscene flag set, so that a
// creation takes the cutscene path.
class DestructibleInCutscene : public Kind20Test {
protected:
    void SetUp() override {
        Kind20Test::SetUp();
        using translated::testing::StandInSpec;
        stand_ins.add_in_place_of_landed(
            StandInSpec{"ovl2_func_8009B818", cutscene_model_name_entry, translated::section_overlay2, 0, {}, {}, {},
                        [this](std::uint8_t*, translated::testing::StandInRegisters& r) {
                            asked.push_back({static_cast<std::uint32_t>(r.a(0)), static_cast<std::uint32_t>(r.a(1)),
                                             static_cast<std::uint32_t>(r.a(2)), static_cast<std::uint32_t>(r.a(3))});
                            // The member is read at the time of the call, so a test can change the
                            // answer between two spawns.
                            r.set_v0(wreck_answer);
                        }},
            "the handler's tests watch what it asks and choose the answer");
        binder = std::make_unique<translated::testing::CodeBinder>(stand_ins.entries());
        binder->install();
        binder->bind_overlay(cutscene_overlay);
        write_u32(current_overlay, cutscene_overlay);
        write_u8(game_cutscene_active, 1);
    }
    translated::testing::StandIns stand_ins;
    // Declared after stand_ins, so it is destroyed before them.
    std::unique_ptr<translated::testing::CodeBinder> binder;
    std::vector<std::array<std::uint32_t, 4>> asked;
    std::uint32_t wreck_answer = 0;
};

// Checks both directions. With 0 hit points and an answer of 0 the object is intact; with 100 hit
// points and an answer of 1 it is a wreck. Hit points thus have no say in either case.
TEST_F(DestructibleInCutscene, TheCutsceneDecidesTheWreckWhateverTheHitPoints) {
    write_u8(object + P::kind20_cutscene_byte, 0x5A);
    write_u32(object + P::hit_points_per_setting, 0);
    const std::uint32_t h = spawn20();
    ASSERT_EQ(asked.size(), 1u);
    // The routine receives the model name, 0, the address of the placement's position rather than
    // a copy of it, and the placement's cutscene byte.
    EXPECT_EQ(asked[0], (std::array<std::uint32_t, 4>{LitObjectData::model_name, 0, object + P::position, 0x5A}));
    EXPECT_TRUE(in_list(Kind20Lists::group, h)) << "answered 0: intact though its hit points are 0";
    wreck_answer = 1;
    // Restores the hit points to 100, so the wreck below can only come from the answer.
    place20(0.0f, 0.0f, 50.0f);
    const std::uint32_t w = spawn20();
    EXPECT_EQ(lists_of(w), std::vector<std::uint32_t>{Kind20Lists::wreck});
}

TEST_F(DestructibleInCutscene, ADestructionInACutscenePaysNoScoreAndSendsNoNotice) {
    write_u32(object + P::hit_points_per_setting, 5);
    const std::uint32_t h = spawn20();
    // Damage 5 against 5 hit points leaves exactly 0, which is already enough to destroy.
    hit20(none, 9, 8, 5, false);
    // Made after the spawn, because it traces from its construction and would otherwise log the
    // creation's calls too.
    EntryRecorder rec(rdram, ctx);
    send(h, task_msg_hit, hit);
    EXPECT_TRUE(rec.named({"func_8005A334", "ovl0_func_800E4D4C", "ovl0_func_800E4590"}).empty());
    EXPECT_EQ(rec.named({"func_800613F0"}).size(), 1u);
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{Kind20Lists::wreck});
    EXPECT_EQ(asked.size(), 1u) << "the overlay is asked at the creation alone";
}

// The name has no registered model, so the creation gives up. The placement must then look as it
// did before the spawn: filed in the grid and with no task.
TEST_F(Destructible, AModelThatCannotBeMadeEndsTheTaskInNoList) {
    write_cstring(0x80598700u, "nothing");
    write_u32(object + P::model_name, 0x80598700u);
    const std::uint32_t h = spawn20();
    EXPECT_FALSE(alive(h));
    EXPECT_TRUE(object_in_grid()) << "the placement can come back";
    EXPECT_EQ(read_u16(object + P::task), none);
    // These are the lists that the default side 2 would join. No other object is spawned here, so
    // a handle found in them would be a leftover of the failed creation.
    for (std::uint32_t list : {Kind20Lists::group, Kind20Lists::target_other, Kind20Lists::side_other}) {
        for (std::uint32_t t : tasks_along(read_u16(list))) EXPECT_EQ(t, none) << std::hex << list;
    }
}

TEST_F(Destructible, TheEndFilesThePlacementAgainAndReleasesTheModel) {
    const std::uint32_t h = spawn20();
    // Spawning takes the placement out of the grid, which makes its return after the end a real
    // change.
    EXPECT_FALSE(object_in_grid());
    end(h);
    EXPECT_TRUE(object_in_grid());
    EXPECT_EQ(read_u16(object + P::task), none);
}

// At z 500 the object is well beyond the range of 100. The count reaches 20 with the task still
// alive, and the next update ends it and files the placement again.
TEST_F(Destructible, TwentyUpdatesOutOfRangeAreKeptTheTwentyFirstEnds) {
    place20(0.0f, 0.0f, 500.0f);
    const std::uint32_t h = spawn20();
    for (int i = 0; i < 20; ++i) step_once(h, 0.1f);
    ASSERT_TRUE(alive(h));
    EXPECT_EQ(read_u8(block(h) + B::out_of_range), 20u);
    step_once(h, 0.1f);
    EXPECT_FALSE(alive(h));
    EXPECT_TRUE(object_in_grid());
}

TEST_F(Destructible, AnUpdateInRangeResetsTheCount) {
    place20(0.0f, 0.0f, 500.0f);
    const std::uint32_t h = spawn20();
    for (int i = 0; i < 20; ++i) step_once(h, 0.1f);
    // Moves the block's position and leaves the placement at 500, so the range test must be using
    // the block.
    write_float(block(h) + B::position + 8, 50.0f);
    step_once(h, 0.1f);
    EXPECT_EQ(read_u8(block(h) + B::out_of_range), 0u);
    write_float(block(h) + B::position + 8, 500.0f);
    // Twenty more updates make 40 out of range in all. Without the reset, the first of them would
    // already have ended the task.
    for (int i = 0; i < 20; ++i) step_once(h, 0.1f);
    EXPECT_TRUE(alive(h));
}

// Both positions are 50 from the origin and so in range; only the side of the view differs.
// Creation sets visible to 1, so the object behind the view shows that drawing also clears it.
TEST_F(Destructible, DrawingKeepsWhetherTheViewSawIt) {
    for (const bool ahead : {true, false}) {
        place20(0.0f, 0.0f, ahead ? 50.0f : -50.0f);
        const std::uint32_t h = spawn20();
        const std::uint32_t instance = read_u32(block(h) + B::instance);
        // Empties the view's list, so the head read after the draw comes from this object alone.
        write_u32(view, 0);
        send(h, task_msg_draw, context);
        EXPECT_EQ(read_u8(block(h) + B::visible), ahead ? 1u : 0u);
        EXPECT_EQ(read_u32(view), ahead ? instance + ModelInstance::parts : 0u) << "queued on the view's list";
        end(h);
    }
}

// The object starts on side 2 and so in the "other" lists. Changing to side 1 moves it to the
// changed_ lists for side and target, not to the ones a creation on side 1 would join, while group
// stays.
TEST_F(Destructible, ASideChangeMovesTheListsAndAnswersAsAQuery) {
    write_u32(object + P::kind20_targeted, 1);
    write_u32(object + P::hit_points_per_setting, 77);
    const std::uint32_t h = spawn20();
    write_u32(answer_record + Kind20SideChange::side, 1);
    write_u32(answer_record + 4, 0);
    // Read before the message, because the expected value is the old flags with bits added, not a
    // fresh value.
    const std::uint32_t flags = flags_of(record_of(h));
    send(h, 9, answer_record);
    EXPECT_EQ(lists_of(h), (std::vector<std::uint32_t>{Kind20Lists::group, Kind20Lists::third_side1,
                                                        Kind20Lists::changed_side_side1, Kind20Lists::changed_target_side1}));
    // The flag bits take 3 - 1, ORed in.
    EXPECT_EQ(flags_of(record_of(h)), flags | (2u << 6));
    EXPECT_EQ(read_u16(answer_record + Kind20SideChange::kind), 20u);
    EXPECT_EQ(read_u32(answer_record + Kind20SideChange::hit_points), 77u);
}

// With 0 hit points the object is created as a wreck. The message must leave it in the wreck list
// alone, yet still fill in the answer.
TEST_F(Destructible, ASideChangeOfAWreckOnlyAnswers) {
    write_u32(object + P::hit_points_per_setting, 0);
    const std::uint32_t h = spawn20();
    write_u32(answer_record + Kind20SideChange::side, 1);
    send(h, 9, answer_record);
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{Kind20Lists::wreck});
    EXPECT_EQ(read_u16(answer_record + Kind20SideChange::kind), 20u);
    EXPECT_EQ(read_u32(answer_record + Kind20SideChange::hit_points), 0u);
}

// Setting 1 selects the word at +4, and the 100 of setting 0 must not be returned. The -5 comes
// back unclamped, as 0xFFFFFFFB, although the creation has already made a wreck of it.
TEST_F(Destructible, TheQueryAnswersTheKindAndTheHitPointsOfTheSetting) {
    write_u32(mission_setting_index, 1);
    write_u32(object + P::hit_points_per_setting + 4, static_cast<std::uint32_t>(-5));
    write_u32(object + P::hit_points_per_setting, 100);
    const std::uint32_t h = spawn20();
    // Fills the start of the answer with a pattern, so a stale value cannot pass for an answer.
    write_u32(answer_record, 0xAAAAAAAAu);
    send(h, 11, answer_record);
    EXPECT_EQ(read_u16(answer_record + Kind20SideChange::kind), 20u);
    EXPECT_EQ(read_u32(answer_record + Kind20SideChange::hit_points), static_cast<std::uint32_t>(-5));
}

TEST_F(Destructible, OtherMessagesChangeNothing) {
    const std::uint32_t h = spawn20();
    const std::uint32_t record = record_of(h);
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    // 10 lies between the side change (9) and the query (11). 0x10001 has 1 in its low half, so a
    // handler that cut the message to 16 bits would take it for 1.
    for (std::uint32_t message : {0u, 6u, 7u, 8u, 10u, 12u, 0x1000u, 0x10001u}) {
        const translated::testing::RdramSnapshot before(rdram);
        EXPECT_EQ(call_v0(func_800615E0, {record, message, answer_record}), 1u) << message;
        // The 0x400 bytes below the stack pointer are left out, since the call may use them for
        // its own frames. A change elsewhere in memory fails the test.
        EXPECT_TRUE(before.changed_outside(rdram, {{sp - 0x400, 0x400}}).empty()) << "message " << message;
    }
}

}  // namespace
