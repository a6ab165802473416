// The common fields every handler uses: hit points in the block or in the
// spawn record's per-setting array, the fraction, the side and its task
// bits, the destroyed mark and the side-1 count, the removal from the
// mission, the pose saved for a respawn, and the hit relay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/assets.h"
#include "mission_objects/tests/mission_objects_fixture.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "tasks/tasks.h"

namespace {

using namespace mission_objects_testing;
using S = LevelObjectRecord;

// Guest memory the tests lay out by hand, in steps of 0x100 from scratch_start, with the two
// counters side by side as neighbouring words. Single tests put further pieces above these, at
// 0x800, 0x900, 0x910 and 0xA00, so a new constant has to stay clear of those too.
constexpr std::uint32_t slot_word = MissionTest::scratch_start;
constexpr std::uint32_t group_record = MissionTest::scratch_start + 0x100;
constexpr std::uint32_t live_counter = MissionTest::scratch_start + 0x200;
constexpr std::uint32_t kill_counter = MissionTest::scratch_start + 0x204;
// Four words, 10, 20, 30 and 40, one for each mission setting. SetUp picks setting 1, so the tests
// start from element 1, the 20 at hp_array + 4.
constexpr std::uint32_t hp_array = MissionTest::scratch_start + 0x300;
constexpr std::uint32_t spawn = MissionTest::scratch_start + 0x400;
constexpr std::uint32_t body = MissionTest::scratch_start + 0x500;
constexpr std::uint32_t score = MissionTest::scratch_start + 0x600;
constexpr std::uint32_t cells = MissionTest::scratch_start + 0x700;

// Fixture with one owner task and at most one block at a time, whose address sits in slot_word. A
// slot_word still holding poison_word means there is no block to release, so a test that releases
// its last block itself must write the poison back before it ends.
class Fields : public BlockTest {
protected:
    void SetUp() override {
        BlockTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so without this
        // check the lines below would go on to use memory that may not be there.
        if (HasFatalFailure()) return;
        owner_ = create(5);
        keep_heap_use();  // the task pool's data page
        deliveries.clear();
        // The group record holds the addresses of the two counters, not the counts. A removal
        // counts through them, and an address of 0 means there is nothing to count.
        write_u32(group_record + ObjectGroupRecord::live_counter, live_counter);
        write_u32(group_record + ObjectGroupRecord::kill_counter, kill_counter);
        // The object starts with its position as three floats. A removal or a saved pose copies
        // from here into the spawn record.
        write_u32(record_of(owner_) + GameTaskRecord::object, body);
        for (std::uint32_t i = 0; i < 4; ++i) write_u32(hp_array + 4 * i, 10 * (i + 1));
        // Stands for a maximum not yet recorded. The first set-up of a standalone object replaces
        // it, and later set-ups keep what they find.
        write_u32(spawn + S::spawn_hp_max, S::named_word_value);
        write_u32(mission_setting_index, 1);
    }
    void TearDown() override {
        if (rdram != nullptr && owner_ != 0) {
            // Skipped when no block was made or the test has already released it. The block goes
            // first, while the task it was made for still exists.
            if (read_u32(slot_word) != poison_word) {
                set_args({slot_word});
                call_game(ovl0_func_800DE144);
            }
            end(owner_);
        }
        if (rdram != nullptr && nodes_ != 0) call_v0(func_8000227C, {nodes_});
        BlockTest::TearDown();
    }
    // Makes a block without extra payload for the owner task and returns its address, which the
    // routine leaves in slot_word. Passing the group record or 0 is all that separates a group
    // member from a standalone object.
    std::uint32_t make(bool group) {
        set_args({slot_word, 0, record_of(owner_), 0});
        // The four argument registers are taken, so the fifth argument goes on the stack.
        set_stack_arg(0, group ? group_record : 0);
        call_game(ovl0_func_800DE048);
        EXPECT_EQ(v0(), 1u);
        return read_u32(slot_word);
    }
    // Covers routines with register arguments and an integer result. One that needs a stack
    // argument or answers in f0 has to be called step by step, as the score and fraction tests do.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    // Read as signed, because damage can take hit points below zero.
    std::int32_t hp(std::uint32_t b) { return static_cast<std::int32_t>(run(ovl0_func_800E3BD8, {b})); }

    // A one-cell object grid with one free link node, for the removal's
    // hand-back of a spawn record.
    void plant_grid() {
        nodes_ = call_v0(func_800020C0, {GridLinkNode::size, 1});
        ASSERT_NE(nodes_, 0u);
        // Node 0 is the whole free list: free_head names it by index, and its next ends the list.
        // A second link would find no free node.
        write_u16(nodes_ + GridLinkNode::next, GridLinkNode::none);
        write_u16(nodes_ + GridLinkNode::previous, GridLinkNode::none);
        write_u32(GridLinkTable::nodes, nodes_);
        write_u16(GridLinkTable::free_head, 0);
        write_u16(cells, GridLinkNode::none);
        write_u32(ObjectGrid::at(ObjectGrid::columns), 1);
        write_u32(ObjectGrid::at(ObjectGrid::rows), 1);
        write_u32(ObjectGrid::at(ObjectGrid::cells), cells);
        write_float(ObjectGrid::at(ObjectGrid::min_x), 0.0f);
        write_float(ObjectGrid::at(ObjectGrid::min_z), 0.0f);
        // With the origin and the scale both zero, a position of 1 and one of 100 both fall in
        // column 0, row 0, so the single cell is enough.
        write_float(LevelData::file_cells_per_unit_x, 0.0f);
        write_float(LevelData::file_cells_per_unit_z, 0.0f);
    }
    // Needs plant_grid first. The cell holds a node index rather than an address, so 0 means the
    // one planted node was taken, and its payload tells which record it was taken for.
    bool spawn_in_grid() const {
        return read_u16(cells) == 0 && read_u32(nodes_ + GridLinkNode::payload) == spawn;
    }

    std::uint32_t owner_ = 0;
    // Stays 0 unless plant_grid ran, which tells TearDown whether there is memory to give back.
    std::uint32_t nodes_ = 0;
};

// For a group member the set-up copies element 1 into the block, both as current and as maximum.
// From then on neither the array nor the setting matters: 25 damage takes the block's 20 to -5
// while the array still holds 20.
TEST_F(Fields, AGroupMemberKeepsItsHitPointsInTheBlock) {
    const std::uint32_t b = make(true);
    EXPECT_EQ(run(ovl0_func_800E3B5C, {b, hp_array, spawn}), 20u);
    EXPECT_EQ(read_u32(b + B::hit_points), 20u);
    EXPECT_EQ(read_u32(b + B::hit_points_max), 20u);
    EXPECT_EQ(read_u32(spawn + S::spawn_hp_max), S::named_word_value) << "the spawn record is not touched";
    write_u32(mission_setting_index, 2);
    EXPECT_EQ(hp(b), 20) << "read once at set-up";
    EXPECT_EQ(static_cast<std::int32_t>(run(ovl0_func_800E3C0C, {b, 25})), -5) << "nothing clamps";
    EXPECT_EQ(hp(b), -5);
    EXPECT_EQ(read_u32(hp_array + 4), 20u) << "the array is left";
}

TEST_F(Fields, AStandaloneObjectKeepsItsDamageAndFirstMaximumAcrossSetUps) {
    std::uint32_t b = make(false);
    EXPECT_EQ(run(ovl0_func_800E3B5C, {b, hp_array, spawn}), 20u);
    // The block's word holds the address of the array's start, not of an element. Each access adds
    // the current setting, so setting 1 reaches hp_array + 4 and setting 3 reaches hp_array + 12.
    EXPECT_EQ(read_u32(b + B::hit_points), hp_array) << "the counter lives in the array";
    EXPECT_EQ(read_u32(spawn + S::spawn_hp_max), 20u);
    EXPECT_EQ(read_u32(b + B::hit_points_max), 20u);
    EXPECT_EQ(run(ovl0_func_800E3C0C, {b, 7}), 13u);
    EXPECT_EQ(read_u32(hp_array + 4), 13u);
    // Despawned and spawned again from the same record.
    set_args({slot_word});
    // Releasing the block loses neither the 13 left in the array nor the 20 in the spawn record,
    // so the next set-up carries on from both.
    call_game(ovl0_func_800DE144);
    b = make(false);
    EXPECT_EQ(run(ovl0_func_800E3B5C, {b, hp_array, spawn}), 13u);
    EXPECT_EQ(read_u32(b + B::hit_points_max), 20u) << "the first maximum is kept";
    EXPECT_EQ(hp(b), 13);
    write_u32(mission_setting_index, 3);
    EXPECT_EQ(hp(b), 40) << "each setting its own element";
}

// The handlers pass the spawn record's per-setting hit points: from
// setting 1 on, the element is the first word of destroy_effects.
TEST_F(Fields, APerSettingArrayReachesTheNextFieldFromSettingOne) {
    const std::uint32_t b = make(true);
    // Two different values tell the elements apart: index 0 would give 111, index 1 gives 222.
    write_u32(spawn + S::hit_points_per_setting, 111);
    write_u32(spawn + S::destroy_effects, 222);
    EXPECT_EQ(run(ovl0_func_800E3B5C, {b, spawn + S::hit_points_per_setting, spawn}), 222u);
}

// The current value may lie outside 0 to max, and the fraction is not clamped: -3 of 12 at scale
// 10 gives -2.5, and 7 of 3 at scale 0.5 gives about 1.17.
struct FractionCase {
    bool group;
    std::int32_t current, max;
    float standalone_scale, group_scale;
};

class HitPointFraction : public Fields, public ::testing::WithParamInterface<FractionCase> {};

TEST_P(HitPointFraction, IsTheCurrentOverTheMaximumTimesTheKindsScale) {
    const FractionCase& k = GetParam();
    // Both scales are written and differ in each case, so using the other kind's scale would
    // change the result.
    write_float(HitPointScale::standalone, k.standalone_scale);
    write_float(HitPointScale::group_member, k.group_scale);
    const std::uint32_t b = make(k.group);
    write_u32(hp_array + 4, static_cast<std::uint32_t>(k.max));
    run(ovl0_func_800E3B5C, {b, hp_array, spawn});
    // The current value is reached through damage, which works alike for both kinds of block. For
    // -3 of 12 the damage is 15; for 7 of 3 it is -4, which raises the points.
    run(ovl0_func_800E3C0C, {b, static_cast<std::uint32_t>(k.max - k.current)});
    const float expected = static_cast<float>(k.current) / static_cast<float>(k.max) * (k.group ? k.group_scale : k.standalone_scale);
    set_args({b});
    call_game(ovl0_func_800E3C88);
    // Exact equality works because the expected value is computed in single precision in the same
    // order, the division first and then the scale.
    EXPECT_EQ(f0(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, HitPointFraction,
                         ::testing::Values(FractionCase{true, 5, 10, 2.0f, 0.5f}, FractionCase{false, 5, 10, 2.0f, 0.5f},
                                           FractionCase{true, 30, 40, 1.0f, 10.0f}, FractionCase{false, -3, 12, 10.0f, 1.0f},
                                           FractionCase{false, 7, 3, 0.5f, 2.0f}));

// Bits 6 and 7 of the task flags hold 3 minus the side, so side 1 is stored as 2 and side 3 as 0.
// The flags start as all ones to show that the other bits survive: side 1 leaves 0xFFBF.
TEST_F(Fields, TheSideGoesToTheBlockAndTheTaskBits) {
    const std::uint32_t b = make(false);
    const std::uint32_t task = record_of(owner_);
    for (std::uint32_t side = 0; side < 4; ++side) {
        write_u16(task + GameTaskRecord::flags, 0xFFFF);
        run(ovl0_func_800E431C, {b, side});
        EXPECT_EQ(read_u16(b + B::side), side);
        EXPECT_EQ(read_u16(task + GameTaskRecord::flags), (0xFFFFu & 0xFF3Fu) | ((3 - side) << 6)) << side;
        EXPECT_EQ(run(ovl0_func_800E4368, {b}), side);
        EXPECT_EQ(run(ovl0_func_800E42DC, {owner_}), side) << "from the block";
    }
    write_u16(task + GameTaskRecord::flags, 0);
    // The block's side is a signed halfword, so 0xFFFF comes back as -1 in a full register.
    run(ovl0_func_800E431C, {b, 0xFFFF});
    EXPECT_EQ(run(ovl0_func_800E4368, {b}), 0xFFFFFFFFu) << "sign-extended";
}

TEST_F(Fields, ATaskWithoutABlockAnswersItsSideFromItsBits) {
    const std::uint32_t task = record_of(owner_);
    write_u32(task + GameTaskRecord::mission_block, 0);
    for (std::uint32_t bits = 0; bits < 4; ++bits) {
        // The bits around the pair are set so that a wrong mask or shift would show in the answer.
        write_u16(task + GameTaskRecord::flags, 0x0F00 | (bits << 6) | 0x3F);
        // The upper half of the argument is junk on purpose, since the handle is its low halfword.
        // Bits of 2 give side 1.
        EXPECT_EQ(run(ovl0_func_800E42DC, {0xABCD0000u | owner_}), 3 - bits) << "bits " << bits;
    }
}

// The mark is bit 4. Setting it turns 0x8421 into 0x8431 and clearing it turns that back, and both
// routines return the flags they have just stored.
TEST_F(Fields, TheDestroyedMarkIsOneBit) {
    const std::uint32_t task = record_of(owner_);
    write_u16(task + GameTaskRecord::flags, 0x8421);
    EXPECT_EQ(run(ovl0_func_800E4590, {task}), 0x8431u);
    EXPECT_EQ(read_u16(task + GameTaskRecord::flags), 0x8431u);
    EXPECT_EQ(run(ovl0_func_800E45A0, {task}), 0x8421u);
    EXPECT_EQ(read_u16(task + GameTaskRecord::flags), 0x8421u);
}

// flag_bits is 3 minus the side, so 2 is the one value that counts. On a count v0 is the new
// total; otherwise it is the flag bits themselves, and the counter keeps its value.
struct CountCase {
    std::uint32_t flag_bits;  // bits 6-7
    std::uint16_t before;
    std::uint32_t v0;
    std::uint16_t after;
};

class SideOneCount : public Fields, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SideOneCount, CountsOnlySideOneAndWraps) {
    const CountCase& k = GetParam();
    const std::uint32_t task = record_of(owner_);
    write_u16(task + GameTaskRecord::flags, 0xFF3F | (k.flag_bits << 6));
    write_u16(side1_destroyed_count, k.before);
    EXPECT_EQ(run(ovl0_func_800E4D4C, {task}), k.v0);
    EXPECT_EQ(read_u16(side1_destroyed_count), k.after);
}

// The last case starts from 0xFFFF: the halfword counter wraps to 0, and v0 gives the wrapped
// value, not 0x10000.
INSTANTIATE_TEST_SUITE_P(Sides, SideOneCount,
                         ::testing::Values(CountCase{2, 4, 5, 5}, CountCase{0, 4, 0, 4}, CountCase{1, 4, 1, 4},
                                           CountCase{3, 4, 3, 4}, CountCase{2, 0xFFFF, 0, 0}));

// Any one of destroyed, remove_request and counted makes the end a kill. For a group member it
// raises the kill counter; for a standalone object it keeps the spawn record out of the grid and
// its position unchanged.
struct RemovalCase {
    const char* what;
    bool group;
    bool destroyed, remove_request, counted;
    std::uint32_t keep_position;
    bool counters;  // group counters given
    bool own_live;  // the spawn record names this object's task
    std::int32_t live_after, kill_after;
    bool linked_back;
};

class Removal : public Fields, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(Removal, CountsHandsBackAndLinks) {
    const RemovalCase& k = GetParam();
    plant_grid();
    if (!k.counters) {
        // Zeroed before the block is made from this record. The counters themselves still start at
        // 5 and 2, and have to stay there.
        write_u32(group_record + ObjectGroupRecord::live_counter, 0);
        write_u32(group_record + ObjectGroupRecord::kill_counter, 0);
    }
    const std::uint32_t b = make(k.group);
    write_u32(live_counter, 5);
    write_u32(kill_counter, 2);
    write_u8(b + B::remove_request, k.remove_request);
    write_u8(b + B::counted_destroyed, k.counted);
    // A member clears the handle if it names its own task, so 0x0123 must survive. A standalone
    // object clears it whatever it names.
    write_u16(spawn + S::live_handle, k.own_live ? owner_ : 0x0123);
    for (std::uint32_t i = 0; i < 3; ++i) {
        write_float(spawn + S::position + 4 * i, 1.0f + i);
        write_float(body + 4 * i, 100.0f + i);
    }
    // The 0x100 in both flags is junk above the low byte: 0x100 must count as not destroyed, and
    // 0x101 as a keep-position of 1.
    EXPECT_EQ(run(ovl0_func_800E3968, {b, k.destroyed ? 0x101u : 0x100u, spawn, 0x100u | k.keep_position}), 1u);
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(live_counter)), k.live_after) << k.what;
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(kill_counter)), k.kill_after) << k.what;
    const std::uint32_t live = read_u16(spawn + S::live_handle);
    EXPECT_EQ(live, k.group && !k.own_live ? 0x0123u : none) << k.what;
    // The body's position is saved for a keep-position of exactly 1. With 0 or 2 the record is
    // still linked back into the grid, but at its old spawn place.
    const bool moved = !k.group && !k.destroyed && !k.remove_request && !k.counted && k.keep_position == 1;
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(read_float(spawn + S::position + 4 * i), moved ? 100.0f + i : 1.0f + i) << k.what;
    EXPECT_EQ(spawn_in_grid(), k.linked_back) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Objects, Removal,
    ::testing::Values(
        RemovalCase{"member destroyed", true, true, false, false, 1, true, true, 4, 3, false},
        RemovalCase{"member asked to end", true, false, true, false, 1, true, true, 4, 3, false},
        RemovalCase{"member counted", true, false, false, true, 1, true, false, 4, 3, false},
        RemovalCase{"member neither", true, false, false, false, 1, true, true, 4, 2, false},
        RemovalCase{"member without counters", true, true, false, false, 1, false, true, 5, 2, false},
        RemovalCase{"standalone kept in place", false, false, false, false, 1, true, true, 5, 2, true},
        RemovalCase{"standalone at its spawn place", false, false, false, false, 0, true, true, 5, 2, true},
        RemovalCase{"standalone, keep-position 2", false, false, false, false, 2, true, false, 5, 2, true},
        RemovalCase{"standalone destroyed", false, true, false, false, 1, true, true, 5, 2, false},
        RemovalCase{"standalone marked", false, false, false, true, 1, true, true, 5, 2, false}));

// With score_on_remove the six words go to the mission variables in their
// stored order: byte variable and value, then two word variables and amounts.
TEST_F(Fields, TheRemovalsScoreWordsGoInTheirStoredOrder) {
    plant_grid();
    for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
        write_u8(MissionVariables::byte_at(n), 0);
        write_u32(MissionVariables::word_at(n), 0);
    }
    // Byte variable 3 is set to 9, word variable 5 gains 40 and word variable 7 gains -2.
    write_words(score, {3, 9, 5, 40, 7, 0xFFFFFFFEu});
    // The run without the flag has to come first: it expects zeros, which would no longer hold
    // once the words had been applied.
    for (bool on : {false, true}) {
        const std::uint32_t b = make(false);
        write_u8(b + B::score_on_remove, on);
        write_u32(b + B::hit_points, hp_array);
        set_args({b, 1, spawn, 0});
        set_stack_arg(0, score);
        call_game(ovl0_func_800E3968);
        EXPECT_EQ(read_u8(MissionVariables::byte_at(3)), on ? 9u : 0u);
        EXPECT_EQ(read_u32(MissionVariables::word_at(5)), on ? 40u : 0u);
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(MissionVariables::word_at(7))), on ? -2 : 0);
        set_args({slot_word});
        call_game(ovl0_func_800DE144);
    }
    write_u32(slot_word, poison_word);
    const std::uint32_t b = make(false);
    write_u8(b + B::score_on_remove, 1);
    set_args({b, 1, spawn, 0});
    set_stack_arg(0, 0);
    call_game(ovl0_func_800E3968);  // no words: nothing applied, nothing read
    EXPECT_EQ(read_u8(MissionVariables::byte_at(3)), 9u);
}

TEST_F(Fields, ThePoseIsSavedOnlyForAStandaloneObject) {
    // Position 5, 6, 7, followed by two unit vectors at right angles to each other.
    const float frame[9] = {5, 6, 7, 0.6f, 0.0f, 0.8f, 0.0f, 1.0f, 0.0f};
    for (std::uint32_t i = 0; i < 9; ++i) write_float(body + 4 * i, frame[i]);
    // The angles the frame routine gives for it.
    const std::uint32_t expected_at = scratch_start + 0x800;
    // The same frame routine supplies the expected angles, so the saved ones can be compared byte
    // for byte without a tolerance.
    run(func_80051660, {body, expected_at});
    const std::vector<std::uint8_t> expected = read_bytes(expected_at, 12);
    for (bool group : {true, false}) {
        const std::vector<std::uint8_t> before = read_bytes(spawn, S::size);
        const std::uint32_t b = make(group);
        run(ovl0_func_800E3AE0, {b, spawn});
        if (group) {
            EXPECT_EQ(read_bytes(spawn, S::size), before) << "a group member's record is left";
        } else {
            for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_float(spawn + S::position + 4 * i), frame[i]);
            EXPECT_EQ(read_bytes(spawn + S::angles, 12), expected);
        }
        set_args({slot_word});
        call_game(ovl0_func_800DE144);
        // The block is already gone, and the poison keeps TearDown from releasing it a second time
        // after the last round.
        write_u32(slot_word, poison_word);
    }
}

// The kind is compared as a whole word, which is why 0x101 is refused although its low byte is 1.
// v0 tells whether a hit was sent.
struct RelayCase {
    std::uint32_t kind;
    std::uint32_t v0;
};

class HitRelay : public Fields, public ::testing::WithParamInterface<RelayCase> {};

TEST_P(HitRelay, SendsAHitOfKindSevenForOrdersOfKindOne) {
    const RelayCase& k = GetParam();
    const std::uint32_t order = scratch_start + 0x900;
    const std::uint32_t amount = scratch_start + 0x910;
    write_u16(order + HitOrder::target, static_cast<std::uint16_t>(owner_));
    write_u32(order + HitOrder::kind, k.kind);
    // The order carries the address of the amount, and the relay reads the halfword behind it.
    write_u32(order + HitOrder::amount, amount);
    write_u16(amount, 0x1234);
    std::vector<std::uint32_t> hit;
    std::uint32_t at = 0;
    const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
    // The hit is copied out while the message is being delivered, because its record lives on the
    // relay's stack and is gone once the relay returns.
    on_message = [&](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
        if (message != task_msg_hit) return 1u;
        at = argument;
        hit = {read_u16(argument + HitRecord::sender), read_u16(argument + HitRecord::owner), read_u16(argument + HitRecord::kind),
               read_u16(argument + HitRecord::amount), read_u32(argument + HitRecord::detail)};
        return 1u;
    };
    EXPECT_EQ(run(ovl0_func_800E1840, {poison_word, order}), k.v0);
    // The handler refers to this test's local variables, so it must not stay installed for
    // messages sent while the fixture is torn down.
    on_message = nullptr;
    if (k.v0 == 0) {
        EXPECT_TRUE(hit.empty());
        return;
    }
    EXPECT_EQ(hit, (std::vector<std::uint32_t>{none, none, 7, 0x1234, 0}));
    EXPECT_LT(at, sp) << "the hit record lives in the relay's frame";
    EXPECT_GE(at, sp - 0x100);
}

INSTANTIATE_TEST_SUITE_P(Orders, HitRelay,
                         ::testing::Values(RelayCase{1, 1}, RelayCase{0, 0}, RelayCase{2, 0}, RelayCase{0x101, 0}));

TEST_F(Fields, TheEmptyRoutinesDoNothing) {
    const std::vector<std::uint8_t> before = read_bytes(scratch_start, 0x1000);
    run(ovl0_func_800E182C, {500});
    // Seeded so that the 0 has to come from the routine and cannot be a value left in the
    // register.
    ctx.r[mips::v0] = 77;
    EXPECT_EQ(run(ovl0_func_800E4D44, {}), 0u);
    run(ovl0_func_800E1824, {});
    EXPECT_EQ(read_bytes(scratch_start, 0x1000), before);
}

}  // namespace

namespace {

// The handlers' destruction: the spawn record's words with the byte pair
// (third and fourth words) first, the count, the link and the mark.
TEST_F(Fields, TheDestructionTailAppliesTheWordsInTheHandlersOrder) {
    for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
        write_u8(MissionVariables::byte_at(n), 0);
        write_u32(MissionVariables::word_at(n), 0);
    }
    const std::uint32_t b = make(true);
    const std::uint32_t task = record_of(owner_);
    // Bits of 2 stand for side 1, so this destruction also raises the side-1 count, from 6 to 7.
    write_u16(task + GameTaskRecord::flags, 2u << 6);
    write_u16(side1_destroyed_count, 6);
    write_words(spawn + S::destroy_effects, {5, 40, 3, 9, 7, 0xFFFFFFFEu});
    // A live link to another task, which the tail lets go.
    const std::uint32_t target = create(3);
    const std::uint32_t link = b + B::target_link;
    const std::size_t target_links = links_of(record_of(target)).size();
    // The link is built by hand: the task joins the target's list, and the returned slot is kept
    // so that the tail can find what to take out.
    write_u16(link + TargetLink::link_slot, call_v0(func_80035A54, {read_u16(link + TargetLink::target_list), record_of(target)}));
    write_u16(link + TargetLink::target_handle, target);
    write_u8(link + TargetLink::linked, 1);
    on_message = nullptr;
    translated::mission_objects::destruction_tail(rdram, &ctx, mips::addr(task), mips::addr(b), mips::addr(spawn));
    EXPECT_EQ(read_u8(MissionVariables::byte_at(3)), 9u);
    EXPECT_EQ(read_u32(MissionVariables::word_at(5)), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(MissionVariables::word_at(7))), -2);
    EXPECT_EQ(read_u16(side1_destroyed_count), 7u);
    EXPECT_EQ(read_u16(task + GameTaskRecord::flags), (2u << 6) | task_flag_destroyed);
    EXPECT_EQ(read_u8(link + TargetLink::linked), 0u);
    EXPECT_EQ(read_u16(link + TargetLink::target_handle), none);
    EXPECT_EQ(links_of(record_of(target)).size(), target_links) << "the link slot left the target's children";
    // TearDown ends the owner alone, so the second task has to be ended here.
    end(target);
}

}  // namespace

namespace {

// A side change moves the task from the list of its old side to the one of
// its new side, the new slot handle replacing the old.
TEST_F(Fields, ASideChangeMovesTheTaskBetweenTheSidesLists) {
    const std::uint32_t task = record_of(owner_);
    const SideLists lists = side_list_first;
    const std::uint32_t heads[2] = {call_v0(func_800359C8, {0}), call_v0(func_800359C8, {0})};
    write_u16(ObjectListHeads::at(lists.other), static_cast<std::uint16_t>(heads[0]));
    write_u16(ObjectListHeads::at(lists.side1), static_cast<std::uint16_t>(heads[1]));
    const std::uint32_t field = scratch_start + 0xA00;
    // The helpers are called directly rather than through a guest routine, so the test makes the
    // stack room itself and gives it back below.
    ctx.r[mips::sp] -= 0x20;  // the helpers run in a handler's frame
    // The field must hold the slot handle of the list the task is in now, because each move uses
    // it to leave that list and then overwrites it.
    write_u16(field, static_cast<std::uint16_t>(translated::mission_objects::join_group(rdram, &ctx, lists.other, mips::addr(task))));
    // The first entry is the list head, which carries no task, so an empty list reads as a single
    // none.
    EXPECT_EQ(tasks_along(heads[0]), (std::vector<std::uint32_t>{none, owner_}));
    translated::mission_objects::move_to_side_list(rdram, &ctx, mips::addr(task), mips::addr(field), lists, 1);
    EXPECT_EQ(tasks_along(heads[0]), (std::vector<std::uint32_t>{none}));
    EXPECT_EQ(tasks_along(heads[1]), (std::vector<std::uint32_t>{none, owner_}));
    EXPECT_EQ(next_of(heads[1]), read_u16(field)) << "the new slot handle is kept";
    translated::mission_objects::move_to_side_list(rdram, &ctx, mips::addr(task), mips::addr(field), lists, 0);
    EXPECT_EQ(tasks_along(heads[0]), (std::vector<std::uint32_t>{none, owner_}));
    EXPECT_EQ(tasks_along(heads[1]), (std::vector<std::uint32_t>{none}));
    translated::mission_objects::leave_group(rdram, &ctx, read_u16(field), mips::addr(task));
    EXPECT_EQ(tasks_along(heads[0]), (std::vector<std::uint32_t>{none}));
    ctx.r[mips::sp] += 0x20;
    for (std::uint32_t h : heads) call_v0(func_80036498, {h});
}

}  // namespace
