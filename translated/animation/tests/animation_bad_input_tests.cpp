// Animation sets and part trees as files and mods can bring them: offsets
// and key counts that leave RDRAM stop with one line naming the routine and
// the set; trees larger than the track count, or looping, are cut at the
// pointer array's end with one line and the slot is still made. Run under
// AddressSanitizer and UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "animation/tests/animation_fixture.h"

using namespace animation_test;

namespace {

// Feeds the slot, seek and evaluation routines spoiled sets and odd trees, and checks how they
// end. BadSets makes the fixture's members public so that the case lambdas, which are not members,
// can call them. The stop cases are a table of spoiling steps and expected messages, run by one
// parameterised test that expects the process to exit. The tree cases go on living: they capture
// stdout, then check the slot, the walk cursor and the printed line.
class BadSets : public AnimationTest {
public:
    using AnimationTest::create_from_array;
    using AnimationTest::create_from_tree;
    using AnimationTest::enable;
    using AnimationTest::evaluate;
    using AnimationTest::link;
    using AnimationTest::load_set;
    using AnimationTest::matrix_array;
    using AnimationTest::part;
    using AnimationTest::read_u32;
    using AnimationTest::run;
    using AnimationTest::seek;
    using AnimationTest::write_u32;

    // A relocated one-animation slot whose first track the case then spoils.
    std::uint32_t ready_slot() {
        SetKeys keys;
        keys.animations.push_back({{plain_track(3, 0xF), plain_track(3)}, false});
        // load_set relocates the set as well, unless its third argument is false, so the slot is
        // made from words that are already addresses.
        const std::uint32_t h = create_from_array(matrix_array(2), load_set(keys), 2);
        enable(h, 0);
        return h;
    }
    // Follows the table pointer and then the entry's track pointer, which works on a relocated set
    // alone; before that both words are offsets.
    std::uint32_t first_track() { return read_u32(read_u32(set_at + AnimSet::entries) + AnimEntry::tracks); }
};

// One way to spoil the input, with the line expected from it. The message is matched as a regular
// expression, which the seek case uses for an address that it does not fix.
struct StopCase {
    const char* name;
    std::function<void(BadSets&)> run;
    const char* message;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class AnimationStops : public BadSets, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AnimationStops, WithOneLineNamingTheRoutineAndTheSet) {
    const StopCase& c = GetParam();
    // The statement runs in a child process, so the exit does not end the test run. The matcher
    // reads stderr while the routines print to stdout, hence the redirection before the case runs.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.run(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// The lambdas below stand outside the fixture class and could not name its constant unqualified.
constexpr std::uint32_t set_at = AnimationTest::set_at;

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationStops,
    ::testing::Values(
        StopCase{"EntryTableLeavesRdram",
                 [](BadSets& t) {
                     t.write_u32(set_at, 2);
                     // 0x80600000 + 0x7FFFFFF8 is 0x1005FFFF8, past 32 bits, so the case also
                     // covers a sum that must not wrap.
                     t.write_u32(set_at + 4, 0x7FFFFFF8u);
                     t.run(func_8007A610, {set_at});
                 },
                 "func_8007A610: animation set at 0x80600000: the entry table outside RDRAM"},
        StopCase{"TrackArrayLeavesRdram",
                 [](BadSets& t) {
                     SetKeys keys = standard_set();
                     // Loaded without relocation, so that the offset can be spoiled first and
                     // func_8007A610 then meets it.
                     t.load_set(keys, set_at, false);
                     // Puts the track array at 0x807FFFFE, two bytes before the end of 8 MiB,
                     // where not even one track fits.
                     t.write_u32(set_at + 8 + AnimEntry::tracks, 0x00200000u - 2);
                     t.run(func_8007A610, {set_at});
                 },
                 "func_8007A610: animation set at 0x80600000: a track array outside RDRAM"},
        StopCase{"KeyCountPastItsArray",
                 [](BadSets& t) {
                     SetKeys keys = standard_set();
                     // At 2 bytes each, 0x01000000 key times alone would need 32 MiB. The count is
                     // positive, so the size check has to catch it, not the sign check.
                     keys.animations[0].tracks[0].key_count = 0x01000000;
                     t.load_set(keys);
                 },
                 "func_8007A610: animation set at 0x80600000: a key array outside RDRAM"},
        StopCase{"NegativeKeyCount",
                 [](BadSets& t) {
                     SetKeys keys = standard_set();
                     // Both numbers in the message count from 0: the third track of the second
                     // animation.
                     keys.animations[1].tracks[2].key_count = -4;
                     t.load_set(keys);
                 },
                 "func_8007A610: animation set at 0x80600000: track 2 of animation 1 has a key count of -4"},
        StopCase{"SeekWithANegativeKeyCount",
                 [](BadSets& t) {
                     const std::uint32_t h = t.ready_slot();
                     // Spoiled after relocation has passed the set, so the seek has to notice the
                     // count of -1 by itself.
                     t.write_u32(t.first_track() + AnimTrack::key_count, 0xFFFFFFFFu);
                     t.seek(h, 0, 0.5f);
                 },
                 "rspbootTextEnd: animation set at 0x80600000: the track at 0x[0-9A-F]+ has a key count of -1"},
        StopCase{"SeekWithKeyTimesOutsideRdram",
                 [](BadSets& t) {
                     const std::uint32_t h = t.ready_slot();
                     // Three key times take 6 bytes, but only 4 are left from 0x807FFFFC to the
                     // end of 8 MiB.
                     t.write_u32(t.first_track() + AnimTrack::times, 0x807FFFFCu);
                     t.seek(h, 0, 0.5f);
                 },
                 "rspbootTextEnd: animation set at 0x80600000: the key times outside RDRAM at 0x807FFFFC"},
        StopCase{"EvaluationWithAnAbsentRotationArray",
                 [](BadSets& t) {
                     const std::uint32_t h = t.ready_slot();
                     // Address 0 lies below 0x80000000, so an absent array that is needed after
                     // all is reported as outside RDRAM.
                     t.write_u32(t.first_track() + AnimTrack::rotations, 0);
                     t.evaluate(h);
                 },
                 "func_8007AEA8: animation set at 0x80600000: a key array outside RDRAM at 0x00000000"},
        StopCase{"EvaluationWithAKeyCountPastItsArray",
                 [](BadSets& t) {
                     const std::uint32_t h = t.ready_slot();
                     t.write_u32(t.first_track() + AnimTrack::key_count, 0x00200000u);
                     t.evaluate(h);
                 },
                 "func_8007AEA8: animation set at 0x80600000: a key array outside RDRAM"},
        StopCase{"CreationFromASetWithNoEntryTable",
                 [](BadSets& t) {
                     SetKeys keys = standard_set();
                     // Relocation returns early on a table offset of 0 and lets the set through,
                     // so func_8007A540 is the first to follow it, to address 0.
                     keys.table_absent = true;
                     t.load_set(keys);
                     t.link(0, -1, -1);
                     t.create_from_tree(t.part(0), set_at);
                 },
                 "func_8007A540: animation set at 0x80600000: an entry outside RDRAM at 0x00000000"},
        StopCase{"CreationWithAnAnimationCountPastTheTable",
                 [](BadSets& t) {
                     t.load_set(standard_set());
                     // Raised after the load, so creation has to check the table again; in 32 bits
                     // this count times any entry size divisible by four would be 0.
                     t.write_u32(set_at + AnimSet::animation_count, 0x40000000u);
                     t.create_from_array(t.matrix_array(3), set_at, 3);
                 },
                 "func_8007A310: animation set at 0x80600000: the entry table outside RDRAM"},
        StopCase{"CreationWithAPartCountNoSlotHolds",
                 [](BadSets& t) { t.create_from_array(t.matrix_array(3), t.load_set(standard_set()), 0x80000000u); },
                 "func_8007A310: animation set at 0x80600000: a part count of -2147483648 is more than a slot holds"},
        StopCase{"PartMatrixOutsideRdram",
                 [](BadSets& t) {
                     const std::uint32_t h = t.ready_slot();
                     // Replaces the slot's first matrix pointer. The set is sound here, so the
                     // expected message names the record's address and no set.
                     t.write_u32(t.read_u32(AnimSlot::at(h) + AnimSlot::parts), 0x00001000u);
                     t.evaluate(h);
                 },
                 "func_8007AEA8: record outside RDRAM at 0x00001000"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

class AnimationBadTrees : public BadSets {};

TEST_F(AnimationBadTrees, ATreeLargerThanTheTracksIsCutAtTheArraysEnd) {
    SetKeys keys;
    keys.animations.push_back({{plain_track(1), plain_track(1), plain_track(1)}, false});
    const std::uint32_t set = load_set(keys);
    // The second argument of link is the child and the third the next part, with -1 for none. Six
    // parts meet three tracks: the root and two children fit, and the fourth part ends the walk.
    for (int i = 0; i < 6; ++i) link(i, i + 1 < 6 ? i + 1 : -1, -1);  // a chain of six children
    ::testing::internal::CaptureStdout();
    const std::uint32_t h = create_from_tree(part(0), set);
    const std::string said = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(read_u32(AnimSlot::at(h) + AnimSlot::part_count), 3u);
    const std::uint32_t parts = read_u32(AnimSlot::at(h) + AnimSlot::parts);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_u32(parts + 4 * i), part(i) + ModelNode::matrix);
    // The cursor stops right at the array's end, three pointers of 4 bytes on, so nothing was
    // written beyond it.
    EXPECT_EQ(read_u32(anim_walk_cursor), parts + 12);
    // One line in all: the walk stays silent when the creation has set its bound, and the creation
    // reports the cut.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("[aesk] func_8007A540: the part tree at 0x80640000 has more parts than the 3 tracks"), std::string::npos)
        << said;
}

TEST_F(AnimationBadTrees, ALoopingTreeEndsTheWalk) {
    SetKeys keys;
    keys.animations.push_back({std::vector<TrackKeys>(4, plain_track(1)), false});
    const std::uint32_t set = load_set(keys);
    // The root's child link leads to part 1, whose own links never end. The walk writes the root
    // and then part 1 three times before the four elements are full.
    link(0, 1, 0);  // the root is its own next
    link(1, 1, 1);  // and part 1 its own child and next
    ::testing::internal::CaptureStdout();
    const std::uint32_t h = create_from_tree(part(0), set);
    const std::string said = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(h, 1u);
    // Repeated parts count like any others, so the looping tree fills all four places.
    EXPECT_EQ(read_u32(AnimSlot::at(h) + AnimSlot::part_count), 4u);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Evaluation writes the parts it holds, and nothing else.
    enable(h, 0);
    evaluate(h);
    // Part 1 is written through several pointers, and its child link must still be intact
    // afterwards.
    EXPECT_EQ(read_u32(part(1) + ModelNode::first_child), part(1));
}

TEST_F(AnimationBadTrees, ASmallerTreeDrivesOnlyThePartsItHas) {
    SetKeys keys;
    keys.animations.push_back({std::vector<TrackKeys>(5, plain_track(1)), false});
    const std::uint32_t set = load_set(keys);
    // A root with one child against five tracks: the walk ends by itself with two pointers
    // written, and the other three elements stay out of the slot.
    link(0, 1, -1);
    link(1, -1, -1);
    ::testing::internal::CaptureStdout();
    const std::uint32_t h = create_from_tree(part(0), set);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(read_u32(AnimSlot::at(h) + AnimSlot::part_count), 2u);
    enable(h, 0);
    seek(h, 0, 0.0f);
    evaluate(h);
    // Part 1 is the last one the slot holds, so a written word in it shows that the evaluation
    // reached the end of the short array.
    EXPECT_EQ(read_u32(part(1) + ModelNode::matrix + 0x24), std::bit_cast<std::uint32_t>(2.0f));
}

TEST_F(AnimationBadTrees, TheWalkAloneStopsAtTheLargestArray) {
    // Run without a creation, so no bound is set and the walk falls back on its own limit of 65535
    // pointers.
    link(0, 0, -1);  // its own child, without end
    write_u32(anim_walk_cursor, 0x80700000u);
    ::testing::internal::CaptureStdout();
    run(func_8007A4D8, {part(0)});
    const std::string said = ::testing::internal::GetCapturedStdout();
    // 4 * 0xFFFF is 0x3FFFC, so the cursor ends at 0x8073FFFC.
    EXPECT_EQ(read_u32(anim_walk_cursor), 0x80700000u + 4 * 0xFFFF);
    EXPECT_NE(said.find("[aesk] func_8007A4D8: the part tree at 0x80640000 has more than 65535 parts or loops"),
              std::string::npos)
        << said;
}

}  // namespace
