// Gun emplacements made by the real spawner from placements of a planted
// level, with a registered model of the three named parts: creation by
// kind, intact or wreck, the set-up's record, the update's states, hits,
// the side change, the kind query and the end handing the placement back.
#include "mission_object_kinds/tests/emplacement_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace emplacement_test;

// Creation picks the variant and weapon slot 0's fire routine from the kind. The third list is a
// choice of the placement: the tests below also plant a kind 13 that joins it, so `third` says
// what this test plants, not a property of the kind.
struct KindRow {
    std::uint16_t kind;
    std::uint32_t variant, fire_routine;
    bool third;
};
constexpr KindRow kind_rows[] = {
    {13, 0, 0x800B98B8, false}, {30, 1, 0x800B9A38, true}, {40, 2, 0x800B98B8, false},
    {65, 3, 0x800BBA70, true},  {66, 4, 0x800B9DC4, false},
};

// One emplacement of each kind is spawned, checked and ended before the next is planted. The
// spawner runs creation and a first update, so what is read here is the state after both.
TEST_F(Emplacement, EachKindIsMadeWithItsVariantListsAndWeapon) {
    for (const KindRow& row : kind_rows) {
        SCOPED_TRACE(row.kind);
        const std::uint32_t p = plant(row.kind, 50, 0, row.third ? 1 : 0);
        const std::uint32_t h = spawn(p);
        ASSERT_NE(h, none);
        const std::uint32_t b = block_of(h);
        EXPECT_EQ(read_u16(b + B::variant), row.variant);
        EXPECT_EQ(state(h), 1) << "the spawner's first update acquires";
        const std::uint32_t instance = read_u32(b + X::model);
        ASSERT_NE(instance, 0u);
        EXPECT_EQ(read_u32(instance + ModelInstance::model), model);
        EXPECT_EQ(read_u32(record_of(h) + T::instance), instance);
        // The radius follows the placed scale of 1.5, not the model's size alone. The draw scale
        // is that same radius times the model's own radius factor, so a change to the first must
        // carry through to the second.
        EXPECT_FLOAT_EQ(read_float(b + B::radius), 1.5f * radius_scale / model_extent);
        EXPECT_FLOAT_EQ(read_float(b + B::draw_scale), 1.5f * radius_scale / model_extent * model_radius_scale);
        // The model matrix: a scale of 1.5, no turn, at the position.
        EXPECT_FLOAT_EQ(read_float(instance + ModelInstance::matrix), 1.5f);
        // The matrix is twelve floats, with the position in the last three: element 9 is x,
        // element 11 is z.
        EXPECT_FLOAT_EQ(read_float(instance + ModelInstance::matrix + 4 * 9), 10.0f);
        EXPECT_FLOAT_EQ(read_float(instance + ModelInstance::matrix + 4 * 11), 30.0f);
        // `lists_of` answers in ascending order, so the expected lists are sorted before the
        // comparison. The 8 is side 0's counterpart of the 6 expected for side 1 below.
        std::vector<std::uint32_t> want = {8, ObjectListHeads::blockers, side_list_first.other};
        if (row.third) want.push_back(side_list_third.other);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(lists_of(h), want);
        // The link is `none` exactly when the third list was not joined; comparing the two truths
        // checks both directions in one line.
        EXPECT_EQ(read_u16(b + B::third_link) == none, !row.third);
        // Parts 1-4 of the model are "turn", "lift", "recoil" and "rack".
        const bool rack = row.variant == 1 || row.variant == 2;
        EXPECT_EQ(read_u32(b + B::turning_part), instance + ModelInstance::part(1));
        EXPECT_EQ(read_u32(b + B::elevating_part), instance + ModelInstance::part(2));
        // Variants 1 and 2 (kinds 30 and 40) recoil with part 4, the others with part 3. The
        // instance's part and the model's tree node must have the same index, since the block
        // keeps both.
        EXPECT_EQ(read_u32(b + B::recoiling_part), instance + ModelInstance::part(rack ? 4 : 3));
        EXPECT_EQ(read_u32(b + B::recoiling_node), model + 0x100 + ModelTreeNode::size * (rack ? 4 : 3));
        const std::uint32_t r = combat_of(h);
        EXPECT_EQ(read_u32(r + M::weapon(0) + WeaponRecord::fire_handler), row.fire_routine);
        EXPECT_FLOAT_EQ(read_float(b + B::turn_rate), 7.0f);
        // A new emplacement's clock starts at 5 rather than 0; the recoil test below has to write
        // 0 to set a recoil going.
        EXPECT_FLOAT_EQ(read_float(b + B::recoil_clock), 5.0f);
        end(h);
        EXPECT_EQ(read_u16(p + P::live_handle), none) << "the end hands the placement back";
    }
}

// With 0 hit points creation goes straight to state 3, skipping the intact and exploding states,
// and takes the wreck model at once.
TEST_F(Emplacement, APlacementWithoutHitPointsIsAWreckInTheParticleListOnly) {
    const std::uint32_t h = spawn(plant(40, 0));
    ASSERT_NE(h, none);
    EXPECT_EQ(state(h), 3);
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
    EXPECT_EQ(read_u32(read_u32(block_of(h) + X::model) + ModelInstance::model), wreck);
    end(h);
}

// The arguments of `plant` are kind, hit points, side and third list. Side 1 changes the three
// side lists, while the blockers' list is the same for both sides.
TEST_F(Emplacement, SideOneTakesTheSideOneLists) {
    const std::uint32_t h = spawn(plant(13, 50, 1, 1));
    std::vector<std::uint32_t> want = {6, side_list_third.side1, ObjectListHeads::blockers, side_list_first.side1};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lists_of(h), want);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
    end(h);
}

// A missing part is reported and creation goes on, unlike the bad placements at the end, which
// stop the program. The part's address is left 0, and the draw must check for that before it
// writes a matrix.
TEST_F(Emplacement, AModelWithoutAPartSaysSoAndIsNotMovedThere) {
    register_models({"turn", "lift"});
    ::testing::internal::CaptureStderr();
    const std::uint32_t h = spawn(plant(13));
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[aesk] ovl0_func_800BA850: kind 13's model has no recoiling part"), std::string::npos) << out;
    EXPECT_EQ(read_u32(block_of(h) + B::recoiling_part), 0u);
    // The draw rebuilds the two parts it has; nothing lands near address 0.
    for (std::uint32_t a = 0; a < 0x60; a += 4) write_u32(0x80000000u + a, 0xA5A5A5A5u);
    // The first 0x60 bytes of the game's memory hold a pattern, so a part matrix written through
    // an address of 0 or close to it would show as a changed word.
    draw(h);
    for (std::uint32_t a = 0; a < 0x60; a += 4) EXPECT_EQ(read_u32(0x80000000u + a), 0xA5A5A5A5u) << a;
    end(h);
}

// The draw moves the recoiling part back by the offset times the travel.
TEST_F(Emplacement, TheDrawMovesTheRecoilingPart) {
    // The expected shift is offset times travel, 2.0 x 1.5 = 3.0, along the part's z (element 11).
    // Element 0 stays 1, so the move brings no turn or scale with it.
    write_float(D::recoil_travel, 1.5f);
    write_float(identity43_one, 1.0f);
    const std::uint32_t h = spawn(plant(13));
    const std::uint32_t b = block_of(h);
    write_float(b + B::recoil_offset, 2.0f);
    draw(h);
    const std::uint32_t part = read_u32(b + B::recoiling_part);
    EXPECT_FLOAT_EQ(read_float(part + ModelNode::matrix + 4 * 11), 3.0f);
    EXPECT_FLOAT_EQ(read_float(part + ModelNode::matrix), 1.0f);
    end(h);
}

TEST_F(Emplacement, WithItsEnablingByteOffItStaysIdleButCountsItsRange) {
    const std::uint32_t h = spawn(plant(30));
    // The byte and the range are switched off only after the spawn, so the spawner's own first
    // update is not counted and 20 steps give a count of exactly 20.
    write_u8(MissionScript::enabling_bytes + 1, 0);
    in_range(false);
    for (int i = 0; i < 20; ++i) step(h);
    ASSERT_TRUE(alive(h)) << "the 20th update out of range stays";
    EXPECT_EQ(state(h), 1);
    EXPECT_EQ(read_u32(block_of(h) + B::out_of_range), 20u);
    EXPECT_EQ(read_u8(block_of(h) + B::turning_plays), 0u);
    // The limit is passed, not reached: a count of 20 stays and the next update ends the task. No
    // `end` follows, because the handle is already dead.
    step(h);
    EXPECT_FALSE(alive(h)) << "the 21st ends it";
}

TEST_F(Emplacement, TheLastHitStartsTheExplosionsAndLeavesTheSideLists) {
    write_u32(mission_number, D::no_blast_mission);
    const std::uint32_t p = plant(13);
    const std::uint32_t h = spawn(p);
    // `hit_by_shot` returns the shot's handle, so the test can see that a hit ends the shot
    // whether or not it destroys the emplacement. The first 10 points leave it intact; the further
    // 60 use up the rest.
    const std::uint32_t first = hit_by_shot(h, 10);
    EXPECT_FALSE(alive(first));
    EXPECT_EQ(state(h), 1);
    const std::uint32_t shot = hit_by_shot(h, 60);
    EXPECT_FALSE(alive(shot));
    EXPECT_EQ(state(h), 2);
    // Read as signed because the count may finish at or below zero, as the wreck test checks. It
    // is drawn from 3 to 5, so tests should not rely on one exact number.
    const std::int32_t n = static_cast<std::int32_t>(read_u32(block_of(h) + B::explosions_left));
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 5);
    std::vector<std::uint32_t> want = {ObjectListHeads::particles, ObjectListHeads::blockers};
    EXPECT_EQ(lists_of(h), want) << "list 14 is left only after the last explosion";
    EXPECT_NE(read_u16(record_of(h) + T::flags) & task_flag_destroyed, 0u);
    // Hits on an exploding emplacement only end the shot.
    const std::uint32_t late = hit_by_shot(h, 5);
    EXPECT_FALSE(alive(late));
    EXPECT_EQ(state(h), 2);
    end(h);
}

// After the last explosion the emplacement is a wreck: its wreck model,
// out of list 14, no instance in its task record; it then does nothing
// until its end hands the placement back.
TEST_F(Emplacement, TheExplosionsEndInTheWreck) {
    write_u32(mission_number, D::no_blast_mission);
    const std::uint32_t p = plant(13);
    const std::uint32_t h = spawn(p);
    hit_by_shot(h, 100);
    // The number of updates varies with the number of explosions, so the loop runs until state 2
    // is left. The bound of 200 turns an emplacement that never finishes into a failure instead of
    // a hang.
    int updates = 0;
    while (state(h) == 2 && updates < 200) {
        step(h);
        ++updates;
    }
    ASSERT_EQ(state(h), 3) << "after " << updates << " updates";
    const std::uint32_t b = block_of(h);
    EXPECT_EQ(read_u32(read_u32(b + X::model) + ModelInstance::model), wreck);
    // The block still holds the wreck's instance while the task record's is cleared, so the two
    // must not be taken as equal once the emplacement is a wreck.
    EXPECT_EQ(read_u32(record_of(h) + T::instance), 0u);
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
    EXPECT_LE(static_cast<std::int32_t>(read_u32(b + B::explosions_left)), 0);
    step(h);
    EXPECT_EQ(state(h), 3);
    end(h);
    EXPECT_EQ(read_u16(p + P::live_handle), none);
    keep_heap_use();
}

// The blast is an effect task with a heap block of its own; mission 17 has
// none.
TEST_F(Emplacement, TheBlastComesInEveryMissionButSeventeen) {
    for (std::uint32_t mission : {1u, D::no_blast_mission}) {
        SCOPED_TRACE(mission);
        write_u32(mission_number, mission);
        const std::uint32_t h = spawn(plant(40));
        // Heap use is taken after the spawn and before the hit, so the difference is the hit's
        // alone: one more block in mission 1, none in the other.
        const HeapUse before = heap_use(rdram);
        hit_by_shot(h, 100);
        EXPECT_EQ(state(h), 2);
        EXPECT_EQ(heap_use(rdram).blocks, before.blocks + (mission == 1 ? 1u : 0u));
        end(h);
        keep_heap_use();
    }
}

// The answer is a halfword at offset 2. Kind 65 is 0x41, so the first word goes from 0x11112222 to
// 0x11110041, and the filler around it shows that nothing else is written.
TEST_F(Emplacement, TheKindQueryAnswersTheKindCodeOnly) {
    const std::uint32_t h = spawn(plant(65));
    write_u32(query, 0x11112222u);
    write_u32(query + 4, 0x33334444u);
    message(h, 11, query);
    EXPECT_EQ(read_u16(query + 2), 65u);
    EXPECT_EQ(read_u16(query), 0x1111u);
    EXPECT_EQ(read_u32(query + 4), 0x33334444u);
    for (std::uint32_t m : {6u, 8u, 10u, 12u, 40u}) message(h, m, 0);
    end(h);
}

TEST_F(Emplacement, ASideChangeMovesAllThreeListsWhileIntact) {
    const std::uint32_t h = spawn(plant(13, 50, 0, 1));
    // The report is cleared first so that only the side and the kind written below can steer the
    // handler.
    for (std::uint32_t i = 0; i < MotionReport::size; i += 4) write_u32(event_record + i, 0);
    write_u32(event_record + MotionReport::side_mode, 1);
    write_u8(event_record + MotionReport::kind, MotionReport::side_change);
    message(h, task_msg_motion_report, event_record);
    std::vector<std::uint32_t> want = {side_list_second.side1, side_list_third.side1, ObjectListHeads::blockers,
                                       side_list_first.side1};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lists_of(h), want);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
    end(h);
}

TEST_F(Emplacement, ASideChangeWithACounterOfZeroChangesNoList) {
    write_u32(mission_number, D::no_blast_mission);
    const std::uint32_t h = spawn(plant(13));
    hit_by_shot(h, 100);
    // The lists are taken after the hit, since the hit itself already moves the emplacement out of
    // its side lists. The same report as in the test above must then leave both the lists and the
    // recorded side alone.
    const std::vector<std::uint32_t> before = lists_of(h);
    for (std::uint32_t i = 0; i < MotionReport::size; i += 4) write_u32(event_record + i, 0);
    write_u32(event_record + MotionReport::side_mode, 1);
    write_u8(event_record + MotionReport::kind, MotionReport::side_change);
    message(h, task_msg_motion_report, event_record);
    EXPECT_EQ(lists_of(h), before);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 0u);
    end(h);
}

}  // namespace

namespace {

// Without a live target the aim step turns nothing, leaves a playing
// turning sound playing and gives the frame its own forward back.
TEST_F(Emplacement, TheAimStepWithoutATargetTurnsNothingAndKeepsTheSound) {
    const std::uint32_t h = spawn(plant(13));
    const std::uint32_t b = block_of(h);
    write_float(b + B::yaw, 12.0f);
    write_float(b + B::pitch, 3.0f);
    write_u8(b + B::turning_plays, 1);
    // The forward vector is compared as bytes, so even a change of rounding or of a zero's sign
    // would fail.
    const std::vector<std::uint8_t> forward = read_bytes(b + ObjectBody::forward, 12);
    // Arguments are passed as 32-bit words, so the time step of 1/30 goes in as the float's bits,
    // not as a converted integer.
    set_args({b, std::bit_cast<std::uint32_t>(1.0f / 30.0f)});
    call_game(ovl0_func_800BA238);
    EXPECT_EQ(read_float(b + B::yaw), 12.0f);
    EXPECT_EQ(read_float(b + B::pitch), 3.0f);
    EXPECT_EQ(read_u8(b + B::turning_plays), 1u);
    EXPECT_EQ(read_bytes(b + ObjectBody::forward, 12), forward);
    // The flag was set by hand and no sound was started for it, so it is cleared before the end
    // runs.
    write_u8(b + B::turning_plays, 0);
    end(h);
}

// The recoil: out at twice the clock up to the peak, back after it, at
// rest past the end; kind 30 has none.
TEST_F(Emplacement, TheRecoilRunsForEveryKindButThirty) {
    // Each step adds 3.0 x 0.1 = 0.3 to the clock. At 0.3 the offset is 2 x 0.3 = 0.6; at 0.6,
    // past the peak of 0.5, it is 1 - 2 x 0.1 = 0.8; at 0.9 it is 0.2. The fourth step would reach
    // 1.2, so the clock is held at 1.0 and the offset is 0.
    write_float(D::recoil_rate, 3.0f);
    write_float(D::recoil_peak, 0.5f);
    write_float(D::recoil_out, 2.0f);
    write_float(D::recoil_back, 2.0f);
    write_float(dt, 0.1f);
    struct Row {
        float clock, offset;
    };
    // Clock after the step, offset.
    const Row rows[] = {{0.3f, 0.6f}, {0.6f, 1.0f - 2.0f * 0.1f}, {0.9f, 1.0f - 2.0f * 0.4f}, {1.0f, 0.0f}};
    for (std::uint16_t kind : {13, 30}) {
        SCOPED_TRACE(kind);
        const std::uint32_t h = spawn(plant(kind));
        const std::uint32_t b = block_of(h);
        write_float(b + B::recoil_clock, 0.0f);
        write_float(b + B::recoil_offset, 0.0f);
        for (const Row& r : rows) {
            step(h);
            if (kind == 30) {
                // Kind 30 is compared exactly because its fields must not be touched at all; the
                // other kind's clock is a sum of rounded steps and needs a tolerance.
                EXPECT_EQ(read_float(b + B::recoil_clock), 0.0f);
                EXPECT_EQ(read_float(b + B::recoil_offset), 0.0f);
            } else {
                EXPECT_NEAR(read_float(b + B::recoil_clock), r.clock, 1e-5f);
                EXPECT_NEAR(read_float(b + B::recoil_offset), r.offset, 1e-5f);
            }
        }
        end(h);
    }
}

}  // namespace

namespace {

// Placements are level data that mods can change: each bad one stops with
// one line naming the handler.
struct BadPlacement {
    // `message` is a regular expression, hence the escaped brackets in the rows. `run` takes the
    // base fixture, and each row casts it back to `EmplacementBadInput`, which holds because only
    // that fixture's test calls it.
    const char* name;
    void (*run)(Emplacement& t);
    const char* message;
};

class EmplacementBadInput : public Emplacement, public ::testing::WithParamInterface<BadPlacement> {
public:
    void spawn_kind(std::uint16_t kind) { spawn(plant(kind)); }
    void unnamed_model() {
        // Kind 13 is variant 0, so it is the first intact model name that is replaced by one the
        // registry does not hold.
        write_cstring(D::intact_model[0], "none");
        spawn(plant(13));
    }
    // The create message is sent to a bare task by hand, without `plant` or the spawner, so the
    // handler can be given any address as its placement.
    void create_with(std::uint32_t placement) {
        const std::uint32_t h = TaskTest::create(80, 2);
        set_args({record_of(h), task_msg_create, placement});
        call_game(ovl0_func_800BA850);
    }
};

TEST_P(EmplacementBadInput, StopsWithOneLine) {
    // In this style the death test runs in a freshly started process, not in a plain fork of one
    // that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadPlacement& b = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

// The first row's placement starts 0x10 bytes before the end of RDRAM at 0x80800000: its first
// bytes are inside and the rest runs past, so a check of the start address alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Placements, EmplacementBadInput,
    ::testing::Values(
        BadPlacement{"placement_past_rdram",
                     [](Emplacement& t) { static_cast<EmplacementBadInput&>(t).create_with(0x80800000u - 0x10); },
                     "\\[aesk\\] ovl0_func_800BA850: record outside RDRAM at 0x807FFFF0"},
        BadPlacement{"model_not_registered", [](Emplacement& t) { static_cast<EmplacementBadInput&>(t).unnamed_model(); },
                     "\\[aesk\\] ovl0_func_800BA850: no registered model of the emplacement's name at 0x80097AC0"}),
    [](const ::testing::TestParamInfo<BadPlacement>& i) { return std::string(i.param.name); });

}  // namespace
