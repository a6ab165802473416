// The slot table: handles taken lowest first and given back, the table
// full, enabling and disabling by handle, the pointer array from a part
// tree in depth-first order, relocation of a set file, and the durations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/tests/animation_fixture.h"
#include "aesk_testing/translated/heap_probe.h"

using namespace animation_test;

namespace {

// Adds nothing to the fixture; the name only keeps the slot tests apart from the relocation tests
// below.
class AnimationSlots : public AnimationTest {};

// Handles start at 1, which leaves 0 free to mean none. Freeing 1 while 2 is still held makes a
// hole: the next creation fills it with 1, and the one after skips 2 and gives 3.
TEST_F(AnimationSlots, CreationTakesTheLowestFreeHandle) {
    const std::uint32_t set = load_set(standard_set());
    const std::uint32_t parts = matrix_array(3);
    EXPECT_EQ(create_from_array(parts, set, 3), 1u);
    EXPECT_EQ(create_from_array(parts, set, 3), 2u);
    free_slot(1);
    // Read before the next creation, which takes this same slot and marks it in use again.
    EXPECT_EQ(read_u8(AnimSlot::at(1) + AnimSlot::in_use), 0);
    EXPECT_EQ(create_from_array(parts, set, 3), 1u);
    EXPECT_EQ(create_from_array(parts, set, 3), 3u);
}

TEST_F(AnimationSlots, ANewSlotHoldsItsArraysAndDisabledAnimations) {
    const std::uint32_t set = load_set(standard_set());
    const std::uint32_t parts = matrix_array(3);
    const std::uint32_t h = create_from_array(parts, set, 3);
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(slot_field(h, AnimSlot::parts), parts);
    EXPECT_EQ(slot_field(h, AnimSlot::part_count), 3u);
    EXPECT_EQ(slot_field(h, AnimSlot::set), set);
    // The pointer array came from the caller, so the slot must not count it as its own.
    EXPECT_EQ(read_u8(AnimSlot::at(h) + AnimSlot::owns_parts), 0);
    // The set has three animations, and each has its own state block: time 0, the duration taken
    // from the set, not enabled, and the first track at key 0 with no fraction.
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(read_float(state(h, k) + AnimState::time), 0.0f);
        EXPECT_EQ(read_float(state(h, k) + AnimState::duration), first_duration);
        EXPECT_EQ(flags(h, k), 0);
        EXPECT_EQ(track_state(h, k, 0).key, 0);
        EXPECT_EQ(track_state(h, k, 0).fraction, 0.0f);
    }
}

TEST_F(AnimationSlots, TheThirtyThirdCreationGivesNoneAndChangesNoSlot) {
    const std::uint32_t set = load_set(standard_set());
    const std::uint32_t parts = matrix_array(3);
    // Fills the table to its last handle, 32, so that the next creation has nowhere to go.
    for (std::uint32_t h = 1; h <= 32; ++h) ASSERT_EQ(create_from_array(parts, set, 3), h);
    link(0, 1, 2);
    link(1, -1, -1);
    link(2, -1, -1);
    // Both snapshots are taken after the table is full and the parts are linked, so any difference
    // later comes from the two refused creations alone.
    const std::vector<std::uint8_t> table = read_bytes(anim_slot_table, AnimSlot::size * AnimSlot::count);
    const translated::testing::HeapUse heap = translated::testing::heap_use(rdram);
    EXPECT_EQ(create_from_array(parts, set, 3), 0u);
    EXPECT_EQ(create_from_tree(part(0), set), 0u);
    EXPECT_EQ(read_bytes(anim_slot_table, AnimSlot::size * AnimSlot::count), table);
    // The tree's pointer array is given back when no slot takes it.
    EXPECT_EQ(translated::testing::heap_use(rdram), heap);
}

TEST_F(AnimationSlots, TheResetFreesEveryHandle) {
    const std::uint32_t set = load_set(standard_set());
    const std::uint32_t parts = matrix_array(3);
    for (std::uint32_t h = 1; h <= 4; ++h) ASSERT_EQ(create_from_array(parts, set, 3), h);
    // What the slots hold goes back first: the reset itself frees nothing.
    for (std::uint32_t h = 1; h <= 4; ++h) free_slot(h);
    // Freeing has already cleared these bytes. They are set again by hand so that the reset has
    // something to clear, without any array hanging on them.
    for (std::uint32_t h = 1; h <= 4; ++h) write_u8(AnimSlot::at(h) + AnimSlot::in_use, 1);
    EXPECT_EQ(run(func_8007A2B0, {}), 1u);
    // Goes over all 32 slots, not just the four that were used.
    for (std::uint32_t h = 1; h <= 32; ++h) {
        EXPECT_EQ(read_u8(AnimSlot::at(h) + AnimSlot::in_use), 0) << h;
        EXPECT_EQ(slot_field(h, AnimSlot::parts), 0u);
        EXPECT_EQ(slot_field(h, AnimSlot::set), 0u);
    }
    // Handle 1 comes out again, so the reset leaves a table that can be used at once.
    EXPECT_EQ(create_from_array(parts, set, 3), 1u);
}

// A handle for an animation has the slot in its upper 16 bits and the animation's index in the
// lower 16: slot 5, animation 3 is 0x50003.
TEST_F(AnimationSlots, EnableAndDisableFollowTheHandleRules) {
    const std::uint32_t set = load_set(standard_set());
    const std::uint32_t parts = matrix_array(3);
    SetKeys many = standard_set();
    // A copy of animation 0 becomes the fourth, so index 3 exists in this set but not in the
    // standard one.
    many.animations.push_back(many.animations[0]);
    // Loaded at a second address, because slots 1 to 4 still point at the first set.
    const std::uint32_t wide = load_set(many, second_set_at);  // four animations
    for (std::uint32_t h = 1; h <= 4; ++h) create_from_array(parts, set, 3);
    ASSERT_EQ(create_from_array(parts, wide, 3), 5u);
    EXPECT_EQ(enable(5, 3), 0x50003u);
    EXPECT_EQ(flags(5, 3), 1);
    // Enabling twice is harmless: the same handle comes back and the flag stays 1.
    EXPECT_EQ(enable(5, 3), 0x50003u);
    EXPECT_EQ(flags(5, 3), 1);
    // Slot 0 is no slot, and 0x21 is 33, one past the table. Neither may touch slot 5, although
    // the animation index is the same.
    disable(0x00003);
    disable(0x210003);
    EXPECT_EQ(flags(5, 3), 1);
    disable(0x50003);
    EXPECT_EQ(flags(5, 3), 0);

    // Each index is the first one that is out of range: 4 in a set of four, 3 in a set of three.
    // Slot 6 is inside the table but was never taken.
    struct Case {
        std::uint32_t slot, animation;
        const char* why;
    } refused[] = {{0, 0, "no slot"}, {33, 0, "past the table"}, {6, 0, "a free slot"},
                   {5, 4, "past the set's animations"}, {1, 3, "past the set's animations"}};
    // 0 can serve as the refusal because the smallest real handle is 0x10000, slot 1 with
    // animation 0.
    for (const Case& c : refused) EXPECT_EQ(enable(c.slot, c.animation), 0u) << c.why;
    // Disabling past the set's animations writes nothing: a marker where
    // the fourth state's flag byte would lie stays (the heap's own byte is
    // put back after).
    const std::uint32_t past = state(1, 3) + AnimState::flags;
    const std::uint8_t heap_byte = read_u8(past);
    write_u8(past, 0x5A);
    // The handle is 0x10003: slot 1 is in use, but its set ends at animation 2.
    disable(AnimStateHandle::of(1, 3).value);
    EXPECT_EQ(read_u8(past), 0x5A);
    write_u8(past, heap_byte);
}

// Enabling adds bit 0 to what the byte holds, 2 becoming 3, while disabling writes the whole byte
// to 0. Clearing only bit 0 would leave 2 here.
TEST_F(AnimationSlots, AFlagByteNotOneIsClearedWhole) {
    const std::uint32_t set = load_set(standard_set());
    const std::uint32_t h = create_from_array(matrix_array(3), set, 3);
    write_u8(state(h, 1) + AnimState::flags, 2);
    EXPECT_EQ(enable(h, 1), AnimStateHandle::of(h, 1).value);
    EXPECT_EQ(flags(h, 1), 3);
    disable(AnimStateHandle::of(h, 1).value);
    EXPECT_EQ(flags(h, 1), 0);
}

TEST_F(AnimationSlots, DurationsGoToEveryAnimationOfASlotInUse) {
    const std::uint32_t set = load_set(standard_set());
    const std::uint32_t h = create_from_array(matrix_array(3), set, 3);
    set_duration(h, 7.25f);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(state(h, k) + AnimState::duration), 7.25f);
    free_slot(h);
    // The freed handle is taken again. Its states start from the set's duration, so the 7.25 given
    // to the earlier slot does not carry over.
    const std::uint32_t again = create_from_array(matrix_array(3), set, 3);
    EXPECT_EQ(read_float(state(again, 0) + AnimState::duration), first_duration);
    // No slot, a free slot and one past the table; only handle 1 is in use here.
    for (std::uint32_t bad : {0u, 2u, 33u}) set_duration(bad, 9.0f);  // ignored
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(state(again, k) + AnimState::duration), first_duration);
}

TEST_F(AnimationSlots, FreeingGivesBackWhatTheSlotOwns) {
    const std::uint32_t set = load_set(standard_set());
    // Taken before matrix_array, so the comparisons below hold only as long as that helper takes
    // nothing from the heap.
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    const std::uint32_t parts = matrix_array(3);
    // Made from an array: the array is the caller's and outlives the slot.
    const std::uint32_t from_array = create_from_array(parts, set, 3);
    free_slot(from_array);
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
    // The caller's array still holds its first pointer after the slot is gone.
    EXPECT_EQ(read_u32(parts), matrices_at);

    // The arguments are the part, its first child and its next, with -1 for none: 0 has child 1,
    // and 1 runs on to 2.
    link(0, 1, -1);
    link(1, -1, 2);
    link(2, -1, -1);
    const std::uint32_t from_tree = create_from_tree(part(0), set);
    EXPECT_EQ(read_u8(AnimSlot::at(from_tree) + AnimSlot::owns_parts), 1);
    free_slot(from_tree);
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
    // The pointers are zeroed as well as given back, so the free slot keeps no address of a
    // released block.
    for (std::uint32_t field : {AnimSlot::parts, AnimSlot::part_count, AnimSlot::set, AnimSlot::states})
        EXPECT_EQ(slot_field(from_tree, field), 0u) << field;
    EXPECT_EQ(read_u8(AnimSlot::at(from_tree) + AnimSlot::in_use), 0);
    EXPECT_EQ(read_u8(AnimSlot::at(from_tree) + AnimSlot::owns_parts), 0);
}

TEST_F(AnimationSlots, FreeingAFreeSlotOrABadHandleDoesNothing) {
    const std::uint32_t set = load_set(standard_set());
    link(0, -1, -1);
    // This slot stays in use throughout, to show that bad handles do not reach a neighbour.
    const std::uint32_t kept = create_from_tree(part(0), set);
    const std::uint32_t h = create_from_tree(part(0), set);
    free_slot(h);
    // Taken after the first, proper free, so only the four bad calls below are measured.
    const translated::testing::HeapUse heap = translated::testing::heap_use(rdram);
    const std::vector<std::uint8_t> table = read_bytes(anim_slot_table, AnimSlot::size * AnimSlot::count);
    // A second free would give the old arrays back again.
    for (std::uint32_t bad : {h, 0u, 33u, 0xFFFFFFFFu}) free_slot(bad);
    EXPECT_EQ(translated::testing::heap_use(rdram), heap);
    EXPECT_EQ(read_bytes(anim_slot_table, AnimSlot::size * AnimSlot::count), table);
    EXPECT_EQ(read_u8(AnimSlot::at(kept) + AnimSlot::in_use), 1);
}

TEST_F(AnimationSlots, ASinglePartGivesOnePointer) {
    SetKeys one;
    one.animations.push_back({{plain_track(2)}, false});
    const std::uint32_t set = load_set(one);
    link(0, -1, -1);
    const std::uint32_t h = create_from_tree(part(0), set);
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(slot_field(h, AnimSlot::part_count), 1u);
    // The array holds the address of the matrix inside the node, not of the node itself.
    EXPECT_EQ(read_u32(slot_field(h, AnimSlot::parts)), part(0) + ModelNode::matrix);
}

// Root 0 with its own next chain 0 -> 5; 0's child 1, whose child 2 runs on
// to 3, and 1 runs on to 4; 5's child 6.
TEST_F(AnimationSlots, ThePartTreeIsListedDepthFirstChildBeforeNext) {
    SetKeys seven;
    // Seven tracks, one for each part of the tree below.
    seven.animations.push_back({std::vector<TrackKeys>(7, plain_track(1)), false});
    const std::uint32_t set = load_set(seven);
    link(0, 1, 5);
    link(1, 2, 4);
    link(2, -1, 3);
    link(3, -1, -1);
    link(4, -1, -1);
    link(5, 6, -1);
    link(6, -1, -1);
    const std::uint32_t h = create_from_tree(part(0), set);
    ASSERT_EQ(h, 1u);
    // The parts are numbered in the order they should be visited, so the expected list simply
    // counts up.
    const int order[] = {0, 1, 2, 3, 4, 5, 6};
    const std::uint32_t parts = slot_field(h, AnimSlot::parts);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(read_u32(parts + 4 * i), part(order[i]) + ModelNode::matrix) << i;
    // The cursor is left just past the last pointer written: seven pointers of 4 bytes are 28.
    EXPECT_EQ(read_u32(anim_walk_cursor), parts + 28);
}

TEST_F(AnimationSlots, TheWalkAloneFollowsTheSameOrderFromTheCursor) {
    link(0, 1, 2);
    link(1, -1, -1);
    link(2, -1, -1);
    // The walk writes wherever the cursor points and moves it on 4 bytes a part, so the cursor has
    // to be set first. The matrix area serves here as a plain buffer for three pointers.
    write_u32(anim_walk_cursor, matrices_at);
    run(func_8007A4D8, {part(0)});
    EXPECT_EQ(read_u32(matrices_at), part(0) + ModelNode::matrix);
    EXPECT_EQ(read_u32(matrices_at + 4), part(1) + ModelNode::matrix);
    EXPECT_EQ(read_u32(matrices_at + 8), part(2) + ModelNode::matrix);
    EXPECT_EQ(read_u32(anim_walk_cursor), matrices_at + 12);
}

// These tests write the file's bytes themselves and run func_8007A610 directly, so that they can
// compare the offsets before and after.
class AnimationRelocation : public AnimationTest {};

TEST_F(AnimationRelocation, EveryOffsetBecomesBasePlusOffsetAndAbsentOnesStay) {
    SetKeys keys = standard_set();
    keys.animations[1].tracks[1].pivots.clear();  // an absent array keeps 0
    const SetFile file(keys);
    write_bytes(set_at, file.bytes());
    run(func_8007A610, {set_at});
    EXPECT_EQ(read_u32(set_at + AnimSet::animation_count), 3u);
    EXPECT_EQ(read_u32(set_at + AnimSet::entries), set_at + AnimSet::header_size);
    const std::vector<std::uint8_t>& b = file.bytes();
    // Reads a big-endian word from the untouched file bytes, as the copy at set_at no longer holds
    // the offset once it is relocated.
    const auto original = [&](std::uint32_t at) {
        return static_cast<std::uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
    };
    // Each listed field must have grown by exactly the base: an offset of 8 becomes set_at + 8.
    for (std::uint32_t field : file.offset_fields())
        EXPECT_EQ(read_u32(set_at + field), set_at + original(field)) << "field at +" << field;
    // Only the first two entries have tracks; the third is checked apart below.
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::uint32_t entry = set_at + AnimSet::header_size + AnimEntry::size * k;
        EXPECT_EQ(read_u32(entry + AnimEntry::tracks), set_at + original(entry - set_at + AnimEntry::tracks));
    }
    // Reads the first word of entry 1, so the tracks field must come first in an entry. Taking off
    // the base gives the offset again.
    const std::uint32_t second_tracks = read_u32(set_at + AnimSet::header_size + AnimEntry::size) - set_at;
    EXPECT_EQ(read_u32(set_at + second_tracks + AnimTrack::size + AnimTrack::pivots), 0u);
    // The entry whose track offset is 0 stays so; its count is kept.
    const std::uint32_t third = set_at + AnimSet::header_size + 2 * AnimEntry::size;
    EXPECT_EQ(read_u32(third + AnimEntry::tracks), 0u);
    EXPECT_EQ(read_u16(third + AnimEntry::track_count), 3u);
}

TEST_F(AnimationRelocation, AnEntryWithNoTrackArrayKeepsItsTracksUnrelocated) {
    // Tracks lie in the file after an entry whose offset is 0: they stay
    // offsets, as nothing names them.
    SetKeys keys;
    keys.animations.push_back({{plain_track(2)}, true});
    const std::vector<std::uint8_t> bytes = SetFile(keys).bytes();
    write_bytes(set_at, bytes);
    const std::uint32_t stray = set_at + 0x40;
    // A value that is not 0, so that a relocation by mistake would show as set_at + 0x30.
    write_u32(stray + AnimTrack::times, 0x30);
    run(func_8007A610, {set_at});
    EXPECT_EQ(read_u32(stray + AnimTrack::times), 0x30u);
    // The table itself is still relocated, here to just after the 8-byte header.
    EXPECT_EQ(read_u32(set_at + AnimSet::entries), set_at + 8);
    EXPECT_EQ(read_u32(set_at + 8 + AnimEntry::tracks), 0u);
}

TEST_F(AnimationRelocation, AnEntryTableOffsetOfZeroChangesNothing) {
    SetKeys keys = standard_set();
    keys.table_absent = true;
    const std::vector<std::uint8_t> bytes = SetFile(keys).bytes();
    write_bytes(set_at, bytes);
    run(func_8007A610, {set_at});
    // Compares the whole file, so offsets further in must stay as they were too: without a table
    // nothing leads to them.
    EXPECT_EQ(read_bytes(set_at, bytes.size()), bytes);
}

}  // namespace
