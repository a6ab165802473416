// The data between the file and the player: the playable pairs, the
// patching of a loaded file (the model-name switch, the lowest grade's
// ending, names by variant) and the exchange sort of its events by frame,
// checked against Python's sorted and a hand table for equal frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "cutscene/tests/cutscene_fixture.h"

namespace {

using namespace cutscene_test;
using E = CutsceneEvent;
using G = CutsceneAddresses;

class Patching : public CutsceneRdramTest {};

// Cutscenes 0..15 before and after their mission, the ending (3, 2) and the
// opening (19, 2): nothing else, whatever lies above the low bytes.
TEST_F(Patching, PlaysExactlyThePairsOfTheTable) {
    for (std::uint32_t id = 0; id < 256; ++id) {
        for (std::uint32_t mode = 0; mode < 256; ++mode) {
            const bool playable = (mode <= 1 && id <= 15) || (mode == 2 && (id == 3 || id == 19));
            ASSERT_EQ(run(ovl2_func_8009F908, {0xABCD00u | id, 0x7700u | mode}), playable ? 1u : 0u) << id << ", " << mode;
        }
    }
}

// The ending's events under each grade: only the lowest hides actor 27 and
// drops its speech.
struct GradeCase {
    std::uint8_t ending_flag, grade;
    bool patched;
};

class EndingGrades : public Patching, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(EndingGrades, TheLowestGradeShowsNoActor27AndHasNoSpeech) {
    const GradeCase& c = GetParam();
    const std::vector<Event> events = {{E::speech, 1, 5, 90},   {E::show_actor, 2, cutscene_ending_actor}, {E::show_actor, 3, 12},
                                       {E::hide_actor, 4, 27},  {E::speech, 5, 6},                        {E::show_actor + 2, 6, 27}};
    FileSpec f;
    f.events = events;
    f.actors = {{"a"}};
    plant_file(f);
    write_u8(game_cutscene_variant, c.ending_flag);
    write_u8(G::ending_grade, c.grade);
    run(ovl2_func_8009DE6C, {data, 9});
    for (std::uint32_t i = 0; i < events.size(); ++i) {
        Event want = events[i];
        if (c.patched && want.type == E::speech) want = {E::hide_actor, want.frame, cutscene_ending_actor, want.b};
        if (c.patched && want.type == E::show_actor && want.a == cutscene_ending_actor) want.type = E::hide_actor;
        EXPECT_EQ(event_field(i, E::type), want.type) << i;
        EXPECT_EQ(event_field(i, E::frame), want.frame) << i;
        EXPECT_EQ(event_field(i, E::a), want.a) << i;
        EXPECT_EQ(event_field(i, E::b), want.b) << i;
        if (c.patched) {
            EXPECT_NE(event_field(i, E::type), E::speech) << i;
            EXPECT_FALSE(event_field(i, E::type) == E::show_actor && event_field(i, E::a) == cutscene_ending_actor) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grades, EndingGrades,
                         ::testing::Values(GradeCase{1, 0, true}, GradeCase{1, 1, false}, GradeCase{1, 2, false},
                                           GradeCase{1, 3, false}, GradeCase{0, 0, false}),
                         [](const auto& info) {
                             return std::string(info.param.ending_flag ? "Ending" : "NoEnding") + "Grade" +
                                    std::to_string(info.param.grade);
                         });

// Four actors whose names the variants may replace.
FileSpec four_actors(std::vector<Event> events) {
    FileSpec f;
    f.events = std::move(events);
    f.actors = {{"actor_zero_long_name_a"}, {"actor_one_long_name_bb"}, {"actor_two_long_name_cc"}, {"actor_three_name_ddd"}};
    return f;
}

TEST_F(Patching, EachVariantCopiesItsNameWithItsZeroAndNoMore) {
    for (std::uint32_t v = 0; v < std::size(cutscene_variant_names); ++v) {
        SCOPED_TRACE(v);
        const FileSpec f = four_actors({{E::name_by_variant, 1, 1, 0}});
        plant_file(f);
        const Bytes before = read_bytes(data + CutsceneData::actor_at(0), 4 * CutsceneActor::size);
        run(ovl2_func_8009DE6C, {data, 0x300u | v});
        Bytes want = before;
        const std::string name = variant_name(v);
        const std::uint32_t size = cutscene_variant_names[v].size;
        ASSERT_EQ(name.size() + 1, size);
        for (std::uint32_t k = 0; k < size; ++k) want[CutsceneActor::size + k] = k < name.size() ? name[k] : 0;
        EXPECT_EQ(read_bytes(data + CutsceneData::actor_at(0), 4 * CutsceneActor::size), want);
        EXPECT_EQ(actor_name(1), name);
    }
}

TEST_F(Patching, AVariantOfNineOrMoreChangesNoName) {
    for (std::uint32_t v : {9u, 10u, 99u, 255u}) {
        const FileSpec f = four_actors({{E::name_by_variant, 1, 1, 0}, {E::name_by_variant, 2, 2, 3}, {E::model_name_switch, 3, 0x12345}});
        plant_file(f);
        const Bytes before = read_bytes(data, CutsceneData::actor_at(4));
        write_u16(G::model_name_switch, 0);
        run(ovl2_func_8009DE6C, {data, v});
        EXPECT_EQ(read_bytes(data, CutsceneData::actor_at(4)), before) << v;
        EXPECT_EQ(read_u16(G::model_name_switch), 0x2345u) << "the switch is still set, variant " << v;
    }
}

// Under variant 5 a non-zero B names the actor, and B = 99 ends the scan:
// later names and switches stay as they are.
TEST_F(Patching, Variant5NamesActorBAndStopsAtNinetyNine) {
    const FileSpec f = four_actors({{E::model_name_switch, 1, 4},
                                    {E::name_by_variant, 2, 0, 0},
                                    {E::name_by_variant, 3, 1, 2},
                                    {E::model_name_switch, 4, 6},
                                    {E::name_by_variant, 5, 0, cutscene_variant_end},
                                    {E::model_name_switch, 6, 9},
                                    {E::name_by_variant, 7, 3, 0}});
    plant_file(f);
    run(ovl2_func_8009DE6C, {data, cutscene_scan_variant});
    EXPECT_EQ(actor_name(0), variant_name(5)) << "B of 0: the actor is A";
    EXPECT_EQ(actor_name(1), "actor_one_long_name_bb") << "B non-zero: not A";
    EXPECT_EQ(actor_name(2), variant_name(5)) << "but B";
    EXPECT_EQ(actor_name(3), "actor_three_name_ddd") << "after the end";
    EXPECT_EQ(read_u16(G::model_name_switch), 6u) << "the last switch before the end";
}

TEST_F(Patching, NoEventsChangeNothing) {
    plant_file(four_actors({}));
    const Bytes before = read_bytes(data, CutsceneData::actor_at(4));
    write_u16(G::model_name_switch, 0x55);
    run(ovl2_func_8009DE6C, {data, 3});
    run(ovl2_func_8009FA08, {data});
    EXPECT_EQ(read_bytes(data, CutsceneData::actor_at(4)), before);
    EXPECT_EQ(read_u16(G::model_name_switch), 0x55u);
}

using PatchingDeathTest = Patching;

// An actor past the descriptors would take the name's bytes past them.
TEST_F(PatchingDeathTest, ANameForAnActorTheFileDoesNotHaveStops) {
    for (const Event e : {Event{E::name_by_variant, 1, 4, 0}, Event{E::name_by_variant, 1, 0, 7}}) {
        plant_file(four_actors({e}));
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                run(ovl2_func_8009DE6C, {data, e.b == 0 ? 2u : cutscene_scan_variant});
            },
            ::testing::ExitedWithCode(1), "ovl2_func_8009DE6C: name by variant for an actor the cutscene does not have");
    }
}

// The sort by unsigned frame.
class Sorting : public Patching {
protected:
    std::vector<Event> sorted(const std::vector<Event>& events) {
        FileSpec f;
        f.events = events;
        plant_file(f);
        run(ovl2_func_8009FA08, {data});
        std::vector<Event> out;
        for (std::uint32_t i = 0; i < events.size(); ++i)
            out.push_back({event_field(i, E::type), event_field(i, E::frame), event_field(i, E::a), event_field(i, E::b),
                           event_field(i, E::c), event_field(i, E::d)});
        return out;
    }
};

// The frames in the order Python's sorted gives them.
std::vector<std::uint32_t> python_sorted(const std::vector<std::uint32_t>& frames) {
    std::ostringstream list;
    for (std::uint32_t f : frames) list << f << ",";
    const std::string out = aesk_testing::checked_shell_output("python3 -c 'print(\" \".join(str(f) for f in sorted([" +
                                                               list.str() + "])))'");
    std::istringstream in(out);
    std::vector<std::uint32_t> result;
    for (std::uint64_t f; in >> f;) result.push_back(static_cast<std::uint32_t>(f));
    return result;
}

TEST_F(Sorting, DistinctFramesComeInPythonsOrderAsUnsignedNumbers) {
    std::vector<Event> events;
    std::vector<std::uint32_t> frames;
    std::uint32_t seed = 7;
    for (std::uint32_t i = 0; i < 150; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Distinct, and a third of them at or above 2^31.
        const std::uint32_t frame = (i % 3 == 0 ? 0x80000000u : 0u) + ((seed >> 8) & 0xFFFF00u) + i;
        frames.push_back(frame);
        events.push_back({i % 23, frame, i, 1000 + i, 2000 + i, 3000 + i});
    }
    const std::vector<Event> out = sorted(events);
    const std::vector<std::uint32_t> want = python_sorted(frames);
    ASSERT_EQ(want.size(), out.size());
    for (std::uint32_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(out[k].frame, want[k]) << k;
        // The whole record moves with its frame.
        const std::uint32_t i = out[k].a;
        ASSERT_LT(i, events.size());
        EXPECT_EQ(out[k].type, events[i].type);
        EXPECT_EQ(out[k].frame, events[i].frame);
        EXPECT_EQ(out[k].b, events[i].b);
        EXPECT_EQ(out[k].c, events[i].c);
        EXPECT_EQ(out[k].d, events[i].d);
    }
}

TEST_F(Sorting, OneEventStaysAsItIs) {
    const std::vector<Event> out = sorted({{3, 0xFFFFFFFFu, 1, 2, 3, 4}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].frame, 0xFFFFFFFFu);
    EXPECT_EQ(out[0].d, 4u);
}

// Equal frames as the exchange sort leaves them, worked by hand: the
// swaps of the 3 and of the 1 with the first, then of the 3 with the
// first 5, reverse the two fives.
TEST_F(Sorting, EqualFramesEndInTheExchangeSortsOrder) {
    struct Row {
        std::vector<std::uint32_t> frames;  // event i has A = i
        std::vector<std::uint32_t> order;   // the A's after the sort
    };
    const Row rows[] = {
        {{5, 3, 5, 1}, {3, 1, 2, 0}},
        {{2, 2, 2}, {0, 1, 2}},
        {{4, 4, 1}, {2, 1, 0}},
        {{1, 2, 2, 0}, {3, 0, 2, 1}},
    };
    for (const Row& r : rows) {
        std::vector<Event> events;
        for (std::uint32_t i = 0; i < r.frames.size(); ++i) events.push_back({0, r.frames[i], i});
        std::vector<std::uint32_t> order;
        for (const Event& e : sorted(events)) order.push_back(e.a);
        EXPECT_EQ(order, r.order);
    }
}

}  // namespace
