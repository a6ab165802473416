// The frame's drawing: an empty view while the first frames or a cut
// settle, the drawing flag by cutscene, the three passes with their lists,
// the second pass through its list's first word, and the fourth pass of the
// extra model only when both its model and its switch are there, with the
// state's near and far limits given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/view_game_data.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"

namespace {

using namespace cutscene_test;
using C = CutsceneCamera;
using G = CutsceneAddresses;

// One call made by the drawing, with the state as it stood on entry. The limits are kept as raw
// words, so they need a bit_cast before they can be compared with floats.
struct Seen {
    std::string name;
    std::uint32_t a0;
    std::uint32_t root, near, far;  // the state's, as the routine starts
};

class Drawing : public CutsceneTest {
protected:
    static constexpr std::uint32_t state = 0x80538000u, headers = 0x80538200u, extra = 0x80538400u, lists = 0x80538600u,
                                   matrices = 0x80539000u, pool = 0x80540000u;
    static constexpr float near = 10.0f, far = 5000.0f;

    // The drawing's own calls with id, the frame set up as the player leaves it.
    std::vector<Seen> draw(std::uint32_t id) {
        // Declared outside the lambda so that the calls outlive the run.
        std::vector<Seen> out;
        run_with_files([&] {
            // These 0x40 bytes hold both list headers, the pictures' at the start and the fade's
            // at 0x20.
            for (std::uint32_t k = 0; k < 0x40; k += 4) write_u32(headers + k, 0);
            write_u32(G::picture_list, headers);
            write_u32(G::fade_list, headers + 0x20);
            translated::testing::plant_view_frame(rdram, &ctx, pool, matrices);
            write_float(state + view_record::near_limit, near);
            write_float(state + view_record::far_limit, far);
            write_float(state + view_record::field_of_view, 0.8f);
            for (int i = 0; i < 3; ++i) write_float(state + view_record::matrix + mtx43::rotation(i, i), 1.0f);
            // The state's root on entry. The drawing puts other lists there for its first two
            // passes, and the third is expected to show this one again.
            write_u32(state + view_record::root, kept);
            for (std::uint32_t i = 0; i < G::frame_list_count; ++i) write_u32(G::frame_lists + 4 * i, frame_list(i));
            // The first word of list 1 points at another node. It matters only when
            // second_indirect is set; otherwise the second pass draws list 1 itself.
            write_u32(frame_list(1), indirect);
            plant_time_line_data(rdram);
            // The test's own values go in last so that they override the defaults above. The check
            // is needed because calling an empty std::function throws.
            if (setup) setup();
            translated::testing::CallRecorder recorder(rdram, ctx);
            // The drawing lowers the stack pointer by 0x28 for its own frame, and a routine it
            // calls directly is entered with exactly that value. Calls from deeper down arrive
            // with a lower pointer and are dropped, and the drawing's own entry, still at the
            // higher one, is dropped too. A change to that frame size must be followed here, or
            // nothing is recorded.
            const std::uint32_t own = static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x28;
            recorder.entered = [&](std::string_view name) {
                if (static_cast<std::uint32_t>(ctx.r[mips::sp]) != own) return;
                // Root and limits are read at the moment of entry, because the drawing changes
                // them between passes and memory afterwards shows only the last values.
                out.push_back({std::string(name), static_cast<std::uint32_t>(ctx.r[mips::a0]), read_u32(state + view_record::root),
                               read_u32(state + view_record::near_limit), read_u32(state + view_record::far_limit)});
            };
            recorder.trace(true);
            set_args({state, id});
            call(ovl2_func_80098188);
            recorder.trace(false);
        });
        return out;
    }
    static std::vector<std::string> names(const std::vector<Seen>& s) {
        std::vector<std::string> out;
        for (const Seen& c : s) out.push_back(c.name);
        return out;
    }
    // Keeps the order of the calls, so entry n is the nth time that routine was entered.
    static std::vector<Seen> named(const std::vector<Seen>& s, std::string_view name) {
        std::vector<Seen> out;
        for (const Seen& c : s)
            if (c.name == name) out.push_back(c);
        return out;
    }
    // Empty lists: zeroed model nodes with an identity matrix.
    static std::uint32_t frame_list(std::uint32_t i) { return lists + ModelNode::size * i; }
    // These two share the node array with the frame's lists, at indices 4 and 5. With more than
    // four frame lists, one of them would coincide with the kept root.
    static constexpr std::uint32_t kept = lists + ModelNode::size * 4, indirect = lists + ModelNode::size * 5;

    // Runs inside draw, after its defaults and before recording starts. A test sets it before
    // calling draw.
    std::function<void()> setup;
};

// Cutscene 1's: the flag by the tasks' word first.
const std::vector<std::string> three_passes = {"func_800129E4", "func_800129B4", "func_80058EA8", "func_80012998", "func_80011394",
                                               "func_800127AC", "func_800129B4", "func_80011394", "func_800127AC",
                                               "func_80058EA8", "func_8004D3C8", "func_80011394"};

TEST_F(Drawing, WhileTheFirstFramesLastAnEmptyViewIsDrawn) {
    // The counter goes from 2 to 1 in one drawing, and the short call sequence below replaces the
    // three passes as long as it was nonzero.
    setup = [&] { write_u8(G::first_frames, 2); };
    const std::vector<Seen> seen = draw(1);
    EXPECT_EQ(names(seen), (std::vector<std::string>{"func_80012998", "func_800129E4", "func_800129B4", "func_8004D3C8", "func_80011394"}));
    EXPECT_EQ(seen.at(2).a0, 1u);
    // The state held the kept root on entry, so a zero here means the drawing took it away before
    // the view was drawn.
    EXPECT_EQ(seen.at(4).root, 0u) << "nothing in the view";
    EXPECT_EQ(read_u8(G::first_frames), 1u);
    EXPECT_EQ(read_u32(state + view_record::selector0_objects), 0u);
    EXPECT_EQ(read_u32(state + view_record::selector1_objects), 0u);
}

// The word planted in pass_words and the drawing flag expected from it for one cutscene id.
struct FlagCase {
    const char* name;
    std::uint32_t id, pass_word, flag;
};

class DrawingFlags : public Drawing, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(DrawingFlags, TheFlagComesFromTheCutsceneOrTheTasksWord) {
    const FlagCase& c = GetParam();
    setup = [&] {
        write_u8(G::first_frames, 0);
        write_u32(C::pass_words, c.pass_word);
    };
    const std::vector<Seen> seen = draw(c.id);
    const std::vector<Seen> flags = named(seen, "func_800129B4");
    // Stops the test when the call is absent, since the next line indexes the first element.
    ASSERT_GE(flags.size(), 1u);
    // Only the first call carries the flag under test; the same routine is called again in later
    // passes.
    EXPECT_EQ(flags[0].a0, c.flag);
    // Cutscenes 10 and 19 have a flag of their own and skip this call, while the others make it
    // once.
    EXPECT_EQ(named(seen, "func_800129E4").size(), c.id == 10 || c.id == 19 ? 0u : 1u);
}

// For 10 and 19 the word is chosen to argue against the expected flag: 10 has a word yet expects
// 0, and 19 has none yet expects 1. Cutscene 1 appears with both values, so there the word alone
// decides.
INSTANTIATE_TEST_SUITE_P(Cutscene, DrawingFlags,
                         ::testing::Values(FlagCase{"Cutscene10", 10, 0x80538800u, 0}, FlagCase{"Cutscene19", 19, 0, 1},
                                           FlagCase{"OtherWithoutWord", 1, 0, 0}, FlagCase{"OtherWithWord", 1, 0x80538800u, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, TheThreePassesDrawTheFramesListsAndTheKeptOne) {
    setup = [&] { write_u8(G::first_frames, 0); };
    const std::vector<Seen> seen = draw(1);
    // The full sequence must match before anything is indexed, as seen[3] below means the fourth
    // call of this exact list.
    ASSERT_EQ(names(seen), three_passes);
    // This routine is entered once per pass, so the root at each entry tells which list that pass
    // draws.
    const std::vector<Seen> views = named(seen, "func_80011394");
    EXPECT_EQ(views[0].root, frame_list(0));
    EXPECT_EQ(views[1].root, frame_list(1));
    EXPECT_EQ(views[2].root, kept);
    const std::uint32_t colour[3] = {read_u8(level_colour), read_u8(level_colour + 1), read_u8(level_colour + 2)};
    EXPECT_EQ(seen[3].a0, colour[0]);
    EXPECT_EQ(read_u32(state + view_record::selector0_objects), 0u) << "the pictures' list cleared after the first pass";
}

TEST_F(Drawing, TheSecondPassCanDrawThroughItsListsFirstWord) {
    setup = [&] {
        write_u8(G::first_frames, 0);
        write_u8(C::second_indirect, 1);
    };
    const std::vector<Seen> views = named(draw(1), "func_80011394");
    ASSERT_EQ(views.size(), 3u);
    // The root is now the address stored in list 1, not the address of list 1 as in the plain
    // case.
    EXPECT_EQ(views[1].root, indirect);
}

// Whether the extra model is present and whether its switch is on; the fourth pass needs both.
struct FourthCase {
    const char* name;
    bool model, wanted;
};

class FourthPass : public Drawing, public ::testing::WithParamInterface<FourthCase> {};

TEST_P(FourthPass, OnlyWithTheModelAndTheSwitchAndTheLimitsComeBack) {
    const FourthCase& c = GetParam();
    setup = [&] {
        write_u8(G::first_frames, 0);
        for (std::uint32_t k = 0; k < ModelInstance::one_part_size; k += 4) write_u32(extra + k, 0);
        for (int i = 0; i < 3; ++i) write_float(extra + ModelInstance::matrix + mtx43::rotation(i, i), 1.0f);
        // Arbitrary nonzero links, so that the zeros checked at the end prove that the drawing cut
        // the root part off from its neighbours.
        write_u32(extra + ModelInstance::part(0) + ModelNode::next, 0x1234);
        write_u32(extra + ModelInstance::part(0) + ModelNode::previous, 0x5678);
        write_u32(G::extra_model, c.model ? extra : 0);
        write_u8(G::fourth_pass, c.wanted ? 1 : 0);
    };
    const std::vector<Seen> seen = draw(1);
    std::vector<std::string> want = three_passes;
    // The three passes make twelve calls, so these nine take indices 12 to 20 of the sequence.
    if (c.model && c.wanted) {
        for (const char* n : {"func_800127AC", "func_80011394", "func_800129B4", "func_800129D4", "func_800129C4", "func_800129E4",
                              "func_80011394", "func_800129D4", "func_800129B4"})
            want.push_back(n);
    }
    ASSERT_EQ(names(seen), want);
    // Checked in all three cases, before the early return: the limits must be the original ones
    // whether or not the fourth pass changed them.
    EXPECT_EQ(read_float(state + view_record::near_limit), near);
    EXPECT_EQ(read_float(state + view_record::far_limit), far);
    if (!(c.model && c.wanted)) return;
    // The extra calls contain two views, and the last is the model's. Its limits were captured on
    // entry, so they show the temporary values although memory already holds the restored ones.
    const Seen last = named(seen, "func_80011394").back();
    EXPECT_EQ(last.root, extra + ModelInstance::part(0)) << "the model's root part alone";
    EXPECT_EQ(std::bit_cast<float>(last.near), fourth_near);
    EXPECT_EQ(std::bit_cast<float>(last.far), fourth_far);
    EXPECT_EQ(read_u32(extra + ModelInstance::part(0) + ModelNode::next), 0u);
    EXPECT_EQ(read_u32(extra + ModelInstance::part(0) + ModelNode::previous), 0u);
    // The first arguments of the setters around the model's view; 18 is left out because it is
    // that view. func_800129B4 gets 1 at 14 and 0 at 20, and func_800129D4 gets 0 at 15 and 1 at
    // 19, so both are switched back afterwards.
    const std::vector<std::uint32_t> setters = {seen[14].a0, seen[15].a0, seen[16].a0, seen[17].a0, seen[19].a0, seen[20].a0};
    EXPECT_EQ(setters, (std::vector<std::uint32_t>{1, 0, 1, 0, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Cutscene, FourthPass,
                         ::testing::Values(FourthCase{"Both", true, true}, FourthCase{"NoModel", false, true},
                                           FourthCase{"NotWanted", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
