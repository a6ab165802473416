// The actors' models over the asset writer's files: pass 0 loads each file
// once, from the table's file name or the actor's cut name with its path,
// nothing for a prefixed name, the opening's file in cutscene 19; pass 1
// gives each actor with a model its kind, instance and animation list, the
// kind's animation file loaded once, and what its kind flags add; the
// frame's animation, companion and effect-tree calls on those
// instances; and the names and tables a mod may bring that stop with a
// message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/translated/anim_set_writer.h"
#include "aesk_testing/translated/call_recorder.h"
#include "assets/tests/assets_fixture.h"
#include "assets/tests/assets_frame_data.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "heap/heap.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/model_mesh.h"

namespace {

using namespace cutscene_test;
using translated::testing::RecordedCall;
using A = CutsceneActor;
using G = CutsceneAddresses;
using K = CutsceneModelEntry;
using M = CutsceneModelLoading;
using S = CutsceneActorState;

constexpr char terminator[] = "end_of_table";
constexpr char prefix[] = "zz";
// Serves both as the cartridge path of the animation file and as the table's animation name, so
// the two must stay the same for pass 1 to find the file.
constexpr char walk[] = "anim/walk";
constexpr std::uint8_t model = A::has_model | A::no_parent;

// One entry of the planted model table; the last of a table is its
// terminator.
struct Entry {
    std::string file, match;
    // Empty means that the kind has no animation: its actors then end pass 1 with S::no_handle as
    // their list.
    std::string animation = {};
    std::uint8_t flags = 0;
};

// The table the cases share: "abc" and "cab" lie in one file, "parts" in
// another; the terminator's entry names a file of its own.
const std::vector<Entry> shared_table = {
    {"ships/abc", "abc"}, {"ships/abc", "cab"}, {"ships/parts", "parts"}, {"ships/abc", "gap", walk}, {"ships/abc", terminator}};

struct ModelCase {
    const char* name;
    std::vector<Actor> actors;
    std::vector<Entry> table;
    std::vector<std::string> loads;      // pass 0's files, in order
    // A kind is the index of the matched table entry. An actor without the model bit is listed as
    // 0, the value its zeroed state starts with.
    std::vector<std::uint32_t> kinds;    // each actor's after pass 1
    std::vector<std::string> instances;  // the names pass 1 makes instances of, in order
    // Loads of the walk file in pass 1. It counts files, not actors: two actors of one kind still
    // make it 1.
    std::uint32_t animation_loads = 0;
};

// One animation of one track, for the one-part model "gap".
translated::testing::SetKeys walk_set() {
    translated::testing::SetKeys s;
    s.animations.push_back({{translated::testing::plain_track(3)}, false});
    return s;
}

class ModelsTest : public CutsceneTest {
protected:
    static constexpr std::int32_t frame = 0x848;

    std::vector<system_test::FixtureFile> cutscene_files() override {
        return {{"ships/parts.txf", assets_test::fixture_file("parts.txf")},
                {"ships/parts.mdf", assets_test::fixture_file("parts.mdf")},
                {walk, translated::testing::SetFile(walk_set()).bytes()}};
    }

    void SetUp() override {
        CutsceneTest::SetUp();
        translated::testing::plant(rdram, translated::testing::animation_game_data());
        // The routine reads its prefix and terminator from the game's memory, so both are planted
        // before a pass runs, and the tables below have to end with that same terminator text.
        write_cstring(G::name_prefix, prefix);
        write_cstring(M::terminator, terminator);
    }

    void plant_table(const std::vector<Entry>& table) {
        // All entries are cleared first, since a short table would otherwise leave older entries
        // standing behind its terminator. The caller keeps the table within K::kinds entries.
        for (std::uint32_t i = 0; i < K::kinds * K::size; ++i) write_u8(K::table + i, 0);
        for (std::uint32_t k = 0; k < table.size(); ++k) {
            // The order of this line and the next matters to the case whose file name fills its
            // field: the closing zero lands on the first byte of the match name and is then
            // overwritten, so the two read as one string, the x's followed by "abc".
            write_cstring(K::at(k) + K::file, table[k].file);
            write_cstring(K::at(k) + K::match, table[k].match);
            write_cstring(K::at(k) + K::animation, table[k].animation);
            write_u8(K::at(k) + K::kind_flags, table[k].flags);
            write_float(K::at(k) + K::scale, 1.0f);
        }
    }

    // The descriptors and the actor states in heap blocks of their own, as
    // the loading leaves them before its model passes; on the game thread.
    void plant_actors(const std::vector<Actor>& actors) {
        // A file has room for 60 descriptors before its key pool; a mod's
        // count may run on into the pool.
        constexpr std::size_t room = (CutsceneData::keys - CutsceneData::actors) / A::size;
        FileSpec spec;
        // Only as many descriptors as the file has room for go through the file writer; of 61
        // actors that is 60, and the last is written by hand further down.
        spec.actors.assign(actors.begin(), actors.begin() + static_cast<std::ptrdiff_t>(std::min(room, actors.size())));
        const Bytes file = cutscene_file(spec);
        const auto count = static_cast<std::uint32_t>(actors.size());
        // actor_at(count) is where the last descriptor ends, so the block holds them all even when
        // they reach past the file's own bytes.
        const std::uint32_t size = std::max<std::uint32_t>(static_cast<std::uint32_t>(file.size()), CutsceneData::actor_at(count));
        data_ = call_v0(func_800020C0, {size, cutscene_heap_option});
        write_bytes(data_, file);
        // These descriptors lie over the file's key pool, so they are written after the file's
        // bytes, which would otherwise cover them. Zeroing each one first leaves no key data in
        // the fields that are not set.
        for (std::uint32_t k = static_cast<std::uint32_t>(room); k < count; ++k) {
            for (std::uint32_t i = 0; i < A::size; ++i) write_u8(descriptor(k) + i, 0);
            write_cstring(descriptor(k) + A::name, actors[k].name);
            write_u8(descriptor(k) + A::flags, actors[k].flags);
        }
        // The file writer was given at most 60 actors, so the count is put right here; otherwise
        // the actors beyond them would not be counted.
        write_u16(data_ + CutsceneData::actor_count, static_cast<std::uint16_t>(count));
        states_ = call_v0(func_800020C0, {count * S::size + 4, cutscene_heap_option});
        for (std::uint32_t i = 0; i < count * S::size; ++i) write_u8(states_ + i, 0);
        write_u32(G::actor_states, states_);
        for (std::uint32_t k = 0; k < count; ++k) {
            // The whole name is kept here, without the trimming of digits that the loading does:
            // "a4" gets 1, not 0. For an empty name size() - 1 wraps round and is stored as 0xFF,
            // which the empty-name test relies on.
            write_u8(state(k) + S::name_end, static_cast<std::uint8_t>(actors[k].name.size() - 1));
            write_u8(state(k) + S::effect_tree, S::no_tree);
        }
    }

    // The routine's own calls in one pass.
    std::vector<RecordedCall> pass(std::uint32_t id, std::uint32_t which) {
        // Pass 1 makes instances of what pass 0 loaded, so a test that wants instances calls pass
        // 0 first, on the same data.
        return own_calls("ovl2_func_80098C1C", frame, [&] { call_v0(ovl2_func_80098C1C, {data_, id, which}); });
    }
    static std::vector<std::string> texts(const std::vector<RecordedCall>& calls, const std::string& name) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls)
            if (c.name == name) out.push_back(c.text_a0);
        return out;
    }

public:
    // Public for the cases' spoil functions, which reach a descriptor from outside the class.
    std::uint32_t state(std::uint32_t k) const { return states_ + S::size * k; }
    std::uint32_t descriptor(std::uint32_t k) const { return data_ + CutsceneData::actor_at(k); }
    using CutsceneTest::write_u8;

protected:
    // Both are 0 until plant_actors has run, so a pass and the two address helpers above are of
    // use only after it.
    std::uint32_t data_ = 0, states_ = 0;
};

class Models : public ModelsTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(Models, LoadEachFileOnceAndGiveEachActorItsKindAndInstance) {
    const ModelCase& c = GetParam();
    std::vector<RecordedCall> first, second;
    std::vector<std::uint32_t> cache;
    run_with_files([&] {
        plant_table(c.table);
        plant_actors(c.actors);
        first = pass(5, 0);
        second = pass(5, 1);
        for (std::uint32_t k = 0; k < K::kinds; ++k) cache.push_back(read_u32(M::animation_cache + 4 * k));
    });
    EXPECT_EQ(texts(first, "func_8004DCEC"), c.loads);
    for (const char* none : {"func_8004E714", "func_8004EB9C", "func_80059200", "func_8007A540"})
        EXPECT_TRUE(texts(first, none).empty()) << none << " in pass 0";
    EXPECT_TRUE(texts(second, "func_8004DCEC").empty()) << "pass 1 loads no model file";
    EXPECT_EQ(texts(second, "func_8004E714"), c.instances);
    // A count of 0 gives an empty list, so without an animated kind no file may be loaded at all;
    // a count of 1 asks for the walk file exactly once.
    EXPECT_EQ(texts(second, "func_80059200"), std::vector<std::string>(c.animation_loads, walk));

    std::set<std::uint32_t> lists;
    for (std::uint32_t k = 0; k < c.actors.size(); ++k) {
        SCOPED_TRACE(c.actors[k].name);
        const std::uint32_t kind = read_u8(state(k) + S::kind), instance = read_u32(state(k) + S::instance);
        EXPECT_EQ(kind, c.kinds[k]);
        // An actor without the model bit is passed over: its state keeps the zeroes planted for
        // it, and the later checks on the instance do not apply.
        if ((c.actors[k].flags & A::has_model) == 0) {
            EXPECT_EQ(read_u8(state(k) + S::kind_flags), 0u);
            EXPECT_EQ(instance, 0u);
            continue;
        }
        ASSERT_NE(instance, 0u);
        EXPECT_EQ(read_u8(state(k) + S::kind_flags), c.table[kind].flags);
        EXPECT_EQ(read_u32(state(k) + S::single_instance), 0u);
        // The instance points into the table entry and holds no copy of these values, so the table
        // has to stay in place for as long as the instance is used.
        EXPECT_EQ(read_u32(instance + ModelInstance::lod_distances), K::at(kind) + K::tail) << "the entry's tail";
        EXPECT_EQ(read_u32(state(k) + S::companion), 0u);
        const std::uint32_t list = read_u32(state(k) + S::animation_list);
        if (c.table[kind].animation.empty()) {
            EXPECT_EQ(list, S::no_handle);
            continue;
        }
        EXPECT_NE(list, S::no_handle);
        EXPECT_NE(list, 0u);
        EXPECT_NE(read_u32(state(k) + S::animation_element), 0u);
        EXPECT_NE(cache[kind], 0u);
        lists.insert(list);
    }
    // The 2 fits the present cases, where the one animation file is used by two actors: the file
    // is shared, yet each has a list of its own. A case with another number of animated actors
    // needs this number changed.
    EXPECT_EQ(lists.size(), c.animation_loads == 0 ? 0u : 2u) << "one list an actor";
}

// Traced: "ships/abc" is cut to "abc" for the match, but as the entry's file is empty the name is
// loaded whole. "zzabc" loads nothing and finds kind 0 as "abc", its model coming from the file
// loaded for "cab". "x/zzparts" loses path and prefix and takes the entry's "ships/parts". "gap"
// without an entry takes index 2, the terminator's, and that entry's file. "CaB" is lowered at
// positions 0 and 2, "zzAbc" at position 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Models,
    ::testing::Values(
        ModelCase{"TwoActorsOfOneFileAndAThirdOfAnother",
                  {{"abc", model}, {"cab", model}, {"parts", model}},
                  shared_table,
                  {"ships/abc", "ships/parts"},
                  {0, 1, 2},
                  {"abc", "cab", "parts"}},
        ModelCase{"APathIsCutForTheLookUpButLoadedWhole",
                  {{"ships/abc", model}},
                  {{"", "abc"}, {"", terminator}},
                  {"ships/abc"},
                  {0},
                  {"abc"}},
        ModelCase{"APrefixedNameLoadsNothingAndIsLookedUpWithoutIt",
                  {{"cab", model}, {"zzabc", model}},
                  shared_table,
                  {"ships/abc"},
                  {1, 0},
                  {"cab", "abc"}},
        ModelCase{"APrefixAfterAPathIsCutButItsFileLoaded",
                  {{"x/zzparts", model}},
                  shared_table,
                  {"ships/parts"},
                  {2},
                  {"parts"}},
        ModelCase{"ANameOfNoEntryTakesTheTerminatorsKind",
                  {{"gap", model}},
                  {{"ships/abc", "abc"}, {"ships/abc", "cab"}, {"ships/abc", terminator}},
                  {"ships/abc"},
                  {2},
                  {"gap"}},
        ModelCase{"TwoActorsOfAKindShareOneAnimationFile",
                  {{"gap", model}, {"cab", model}, {"zzgap", model}},
                  shared_table,
                  {"ships/abc"},
                  {3, 1, 3},
                  {"gap", "cab", "gap"},
                  1},
        ModelCase{"CapitalsAtTheLoweredPositionsMatch",
                  {{"CaB", model}, {"zzAbc", model}},
                  shared_table,
                  {"ships/abc"},
                  {1, 0},
                  {"cab", "abc"}},
        ModelCase{"AnActorWithoutTheModelBitKeepsKindZero",
                  {{"parts", A::no_parent}, {"cab", model}},
                  shared_table,
                  {"ships/abc"},
                  {0, 1},
                  {"cab"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The game's own lowering: 'A'..'Z' at start, start + 2, ... while the
// position is below the looked-up part's length counted from start.
struct LookUp {
    const char* name;
    const char* actor;
    const char* looked_up;
};

class LookedUpNames : public ModelsTest, public ::testing::WithParamInterface<LookUp> {};

TEST_P(LookedUpNames, LowerTheGamesPositionsOnly) {
    const LookUp& c = GetParam();
    std::vector<RecordedCall> calls;
    run_with_files([&] {
        // "qqq" matches none of the cases' names, so the search runs on to the terminator and
        // takes that entry.
        plant_table({{"ships/abc", "qqq"}, {"ships/abc", terminator}});
        plant_actors({{c.actor, model}});
        calls = pass(5, 0);
    });
    std::vector<std::string> compared;
    // Comparisons with the terminator string are left out by its address in a1, which keeps the
    // one that carries the actor's looked-up name there.
    for (const RecordedCall& r : calls)
        if (r.name == "func_80007E08" && r.a[1] != M::terminator) compared.push_back(r.text_a1);
    EXPECT_EQ(compared, std::vector<std::string>{c.looked_up}) << "the terminator's entry, compared with the looked-up name";
}

// With the part starting at s and n characters long, the positions s, s + 2 and so on below n are
// lowered. "ABCD" has s 0 and n 4, so 0 and 2 give "aBcD". "x/AbC" has s 2 and n 3, so only 2 is
// lowered and the C at 4 stays: "abC". "ab/zzAbCd" has s 5 and n 4, so none is.
INSTANTIATE_TEST_SUITE_P(Cases, LookedUpNames,
                         ::testing::Values(LookUp{"EveryOtherFromTheStart", "AbCdEfG", "abcdefg"},
                                           LookUp{"TheOthersKept", "ABCD", "aBcD"},
                                           LookUp{"AfterAPathByItsLength", "x/AbC", "abC"},
                                           LookUp{"AfterThePrefix", "zzABC", "aBC"},
                                           LookUp{"PastTheLengthNone", "ab/zzAbCd", "AbCd"},
                                           LookUp{"ATrailingSlashLooksUpNothing", "abc/", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a kind's flags add in pass 1, and the load options they give pass
// 0: the calls on the one actor's instance in order (I the instance, T its
// effect tree's address), and the drawable's values.
struct FlagCase {
    const char* name;
    std::uint8_t flags;
    bool hires;
    std::array<std::uint32_t, 2> load_options;  // pass 0's a2, a3
    // An inner list holds only the registers to compare, from a0 on: {T, I} checks a0 and a1,
    // while {} checks the routine's name alone.
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> calls;
};
// Heap addresses are known only once the load has run, so a case writes these two marks and the
// comparison loop puts the real addresses in their place.
constexpr std::uint32_t I = 0xFFFF0001u, T = 0xFFFF0002u;

class KindFlags : public ModelsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(KindFlags, AddTheirPartsToTheInstance) {
    const FlagCase& c = GetParam();
    // Four different numbers, so that two fields filled the wrong way round would show.
    constexpr float first = 3.0f, second = 4.0f, fade = 7.0f, light = 0.25f;
    std::vector<RecordedCall> first_pass, second_pass;
    std::uint32_t instance = 0, drawable = 0;
    std::array<float, 4> drawn{};
    std::uint32_t mesh_flags = 0, copy_flags = 0;
    run_with_files([&] {
        plant_table({{"ships/abc", "cab", "", c.flags}, {"ships/abc", terminator}});
        write_u16(CutsceneDrawableEntry::at(0) + CutsceneDrawableEntry::type, 0);
        write_float(CutsceneDrawableEntry::at(0) + CutsceneDrawableEntry::first, first);
        write_float(CutsceneDrawableEntry::at(0) + CutsceneDrawableEntry::second, second);
        write_float(M::drawable_fade, fade);
        write_float(M::drawable_light, light);
        const std::uint32_t display = GameProgress::address + GameProgress::flags;
        // One bit is set or cleared and the rest of the word stays as it was. It decides between
        // the two unseen-nodes cases, which have the same kind flags.
        write_u32(display, c.hires ? read_u32(display) | progress_hires : read_u32(display) & ~progress_hires);
        plant_actors({{"cab", model}});
        first_pass = pass(5, 0);
        second_pass = pass(5, 1);
        instance = read_u32(state(0) + S::instance);
        drawable = read_u32(state(0) + S::drawable);
        if (drawable != 0) {
            for (std::uint32_t i = 0; i < 4; ++i)
                drawn[i] = read_float(drawable + std::array<std::uint32_t, 4>{GroundSprite::half_width, GroundSprite::half_length,
                                                                              GroundSprite::fade_divisor, GroundSprite::light_shift}[i]);
        }
        // A single-block instance carries a mesh of its own, so two places are read: the model's
        // first mesh, reached through root and meshes, and the copy at one_part_mesh inside the
        // instance. Both are read during the run, while the pointers are at hand.
        if (c.flags & M::single_block) {
            const std::uint32_t root = read_u32(read_u32(instance + ModelInstance::model) + ModelRecord::root);
            mesh_flags = read_u32(read_u32(root + ModelNode::meshes) + ModelMesh::flags);
            copy_flags = read_u32(instance + ModelInstance::one_part_mesh + ModelMesh::flags);
        }
    });
    const auto loads = [&] {
        std::vector<RecordedCall> out;
        for (const RecordedCall& r : first_pass)
            if (r.name == "func_8004DCEC") out.push_back(r);
        return out;
    }();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].a[1], 0u);
    EXPECT_EQ(loads[0].a[2], c.load_options[0]);
    EXPECT_EQ(loads[0].a[3], c.load_options[1]);

    ASSERT_NE(instance, 0u);
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> seen;
    for (const RecordedCall& r : second_pass) {
        // The string helpers of the name look-up are dropped, as their number varies with the
        // names and the table; what is left are the calls that build the instance, in order.
        if (r.name.starts_with("func_80007") || r.name == "strlen_vantor") continue;
        seen.push_back({r.name, {r.a[0], r.a[1], r.a[2], r.a[3]}});
    }
    ASSERT_EQ(seen.size(), c.calls.size()) << ::testing::PrintToString(second_pass);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, c.calls[i].first) << i;
        for (std::size_t r = 0; r < c.calls[i].second.size(); ++r) {
            std::uint32_t v = c.calls[i].second[r];
            if (v == I) v = instance;
            if (v == T) v = state(0) + S::effect_tree;
            EXPECT_EQ(seen[i].second[r], v) << c.calls[i].first << " a" << r;
        }
    }
    EXPECT_EQ(read_u8(state(0) + S::kind_flags), c.flags);
    // single_instance is filled for the single-block flag alone and then equals instance; with the
    // other flags it stays 0.
    EXPECT_EQ(read_u32(state(0) + S::single_instance), (c.flags & M::single_block) ? instance : 0u);
    if (c.flags & M::single_block) {
        EXPECT_EQ(mesh_flags & ModelMesh::keep_lists, 0u) << "the model's first mesh keeps no lists";
        EXPECT_EQ(copy_flags & ModelMesh::keep_lists, 0u) << "nor the instance's copy";
    }
    if (c.flags & S::with_drawable) {
        ASSERT_NE(drawable, 0u);
        EXPECT_EQ(drawn, (std::array<float, 4>{first, second, fade, light}));
    } else {
        EXPECT_EQ(drawable, 0u);
    }
}

const std::string made = "func_8004E714", tree = "func_80065E08", nodes = "func_80050DC0";

// No-mesh mode shows in both passes: as a3 of pass 0's load and as a node setting made before the
// tree. The unseen nodes come after the tree, and only with the high-resolution bit clear. A
// single-block kind has func_8004EB9C in place of func_8004E714 and no tree call, while a
// companion or a drawable is one more call at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, KindFlags,
    ::testing::Values(
        FlagCase{"NoneAddNothing", 0, false, {0, 0}, {{made, {}}, {tree, {T, I}}}},
        FlagCase{"NoMeshModeOnTheUsualKind", M::no_mesh_mode, false, {0, ModelMesh::no_mesh_mode},
                 {{made, {}}, {nodes, {I, 0, ModelMesh::no_mesh_mode, 0}}, {tree, {T, I}}}},
        FlagCase{"ASingleBlockInstanceHasNoTree", M::single_block, false, {0, 0}, {{"func_8004EB9C", {}}}},
        FlagCase{"UnseenNodesAtLowResolution", M::unseen_nodes, false, {0, 0},
                 {{made, {}}, {tree, {T, I}}, {nodes, {I, 0, M::unseen_setting, 0}}, {"func_80050E78", {I}}}},
        FlagCase{"NoUnseenNodesAtHighResolution", M::unseen_nodes, true, {0, 0}, {{made, {}}, {tree, {T, I}}}},
        FlagCase{"ACompanion", S::with_companion, false, {0, 0}, {{made, {}}, {tree, {T, I}}, {"func_8004BD04", {I}}}},
        FlagCase{"ADrawable", S::with_drawable, false, {0, 0}, {{made, {}}, {tree, {T, I}}, {"func_80060798", {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The resident bit's load, of a file this cartridge does not hold (a
// resident load needs the display's pools); pass 1 would keep the mesh mode.
TEST_F(ModelsTest, TheResidentBitLoadsResidentAndKeepsTheMeshMode) {
    std::vector<RecordedCall> calls;
    run_with_files([&] {
        // Two flags at once must not disturb each other: the resident one shows in a2 and the mesh
        // mode in a3 of the same load call.
        plant_table({{"ships/none", "cab", "", M::no_mesh_mode | M::resident}, {"ships/abc", terminator}});
        plant_actors({{"cab", model}});
        calls = pass(5, 0);
    });
    std::vector<std::array<std::uint32_t, 4>> loads;
    for (const RecordedCall& r : calls)
        if (r.name == "func_8004DCEC") loads.push_back({r.a[0], r.a[1], r.a[2], r.a[3]});
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0][1], 0u);
    EXPECT_EQ(loads[0][2], M::resident_option);
    EXPECT_EQ(loads[0][3], ModelMesh::no_mesh_mode);
}

// Cutscene 19 with the opening's progress bit loads the opening's file in
// place of the replaced name's; other cutscenes, or without the bit, load
// the name as the table gives it.
struct OpeningFile {
    const char* name;
    std::uint32_t id;
    bool bit;
    const char* loaded;
};

class OpeningFiles : public ModelsTest, public ::testing::WithParamInterface<OpeningFile> {};

TEST_P(OpeningFiles, ReplaceTheOpeningsName) {
    const OpeningFile& c = GetParam();
    std::vector<RecordedCall> calls;
    run_with_files([&] {
        // The actor is called "cab", so opening_name reaches the routine through the entry's file
        // alone. With cutscene 19 and the bit, the load gets "ships/abc" from M::opening_file
        // instead.
        plant_table({{opening_name, "cab"}, {"ships/abc", terminator}});
        write_cstring(M::opening_file, "ships/abc");
        const std::uint32_t flags = GameProgress::address + GameProgress::second_flags;
        write_u32(flags, c.bit ? read_u32(flags) | progress_opening_names : read_u32(flags) & ~progress_opening_names);
        plant_actors({{"cab", model}});
        calls = pass(c.id, 0);
    });
    EXPECT_EQ(texts(calls, "func_8004DCEC"), std::vector<std::string>{c.loaded});
}

INSTANTIATE_TEST_SUITE_P(Cases, OpeningFiles,
                         ::testing::Values(OpeningFile{"InTheOpeningWithTheBit", cutscene_opening, true, "ships/abc"},
                                           OpeningFile{"InTheOpeningWithoutTheBit", cutscene_opening, false, opening_name},
                                           OpeningFile{"InAnotherCutscene", 5, true, opening_name}),
                         [](const auto& info) { return std::string(info.param.name); });

// Names and tables a mod brings: each stops with a message naming the
// routine, before anything is written outside the name buffers, the list of
// loaded files or the tables.
struct BadInput {
    const char* name;
    std::vector<Actor> actors;
    std::vector<Entry> table;
    // Without the routine's name, which the test puts in front. Actor numbers and names are part
    // of the text, so changing a case's actors can change its message too.
    std::string message;
    // Runs after the table and the actors are planted and before pass 0, since it writes over what
    // the planting left.
    std::function<void(ModelsTest&)> spoil = {};
};

std::string padded(std::size_t n, char c) { return std::string(n, c); }

class BadModels : public ModelsTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadModels, StopWithAMessage) {
    const BadInput& c = GetParam();
    expect_stop(
        [&] {
            plant_table(c.table);
            plant_actors(c.actors);
            if (c.spoil) c.spoil(*this);
            // Both passes are called because the stop can come in either: "zzmissing" gets through
            // pass 0, which loads nothing for a prefixed name, and stops in pass 1 for want of a
            // loaded model.
            pass(5, 0);
            pass(5, 1);
        },
        "ovl2_func_80098C1C: " + c.message);
}

std::vector<Actor> sixty_one_files() {
    std::vector<Actor> out;
    // f100 to f160 are 61 different names, one more than the list's 60. The last belongs to actor
    // 60, the 0x3C of the message, and is also the one descriptor that plant_actors has to write
    // beyond the file's room.
    for (int i = 0; i <= 60; ++i) out.push_back({"f" + std::to_string(100 + i), model});
    return out;
}
std::vector<Entry> no_terminator() {
    std::vector<Entry> out;
    // The table is filled to its last entry with names that are neither the actor's nor the
    // terminator, e0 to e31, so the search reaches the end of the table, the 0x20 of the message.
    for (std::uint32_t k = 0; k < K::kinds; ++k) out.push_back({"ships/abc", "e" + std::to_string(k)});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadModels,
    ::testing::Values(
        BadInput{"AModelNeverLoadedHasNoInstance", {{"cab", model}, {"zzmissing", model}}, shared_table,
                 "no instance of the model \"missing\" for actor 0x00000001"},
        BadInput{"ATableWithoutItsTerminator", {{"abc", model}}, no_terminator(),
                 "a model table without its terminator in its entries: 0x00000020"},
        BadInput{"MoreThanSixtyFiles", sixty_one_files(), {{"", terminator}},
                 "more model files than the list's 60, the next \"f160\" of actor 0x0000003C"},
        BadInput{"ANameWithoutItsEnd", {{"abc", model}, {"cab", model}}, shared_table,
                 "an actor's name longer than its 64-byte buffer, actor 0x00000001",
                 [](ModelsTest& t) {
                     const std::uint32_t d = t.descriptor(1);
                     // The fill leaves no zero byte in the descriptor, so nothing ends the name
                     // inside it. The flags byte keeps its value because an actor without the
                     // model bit would be passed over and its name not looked at.
                     for (std::uint32_t i = 0; i < A::size; ++i) t.write_u8(d + i, i == A::flags ? model : 'q');
                 }},
        BadInput{"AFileNameRunningIntoItsMatchName", {{"abc", model}}, {{padded(K::file_size, 'x'), "abc"}, {"", terminator}},
                 "a model file name longer than the list's 31 characters, \"" + padded(K::file_size, 'x') + "abc\" of actor 0x00000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty name's cut would fall past the buffer, on the fifth listed file:
// it is left out, and that file is still found listed.
TEST_F(ModelsTest, AnEmptyNamesCutStaysInsideItsBuffer) {
    std::vector<RecordedCall> calls;
    run_with_files([&] {
        plant_table({{"", terminator}});
        // The empty name has the end byte 0xFF from plant_actors. "a4" stands fifth and again
        // last: if a cut at that offset altered the fifth listed name, the second "a4" would not
        // be found in the list and its file would be loaded twice.
        plant_actors({{"a0", model}, {"a1", model}, {"a2", model}, {"a3", model}, {"a4", model}, {"", model}, {"a4", model}});
        calls = pass(5, 0);
    });
    EXPECT_EQ(texts(calls, "func_8004DCEC"), (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4", ""}));
}

// The frame's calls on the instances pass 1 made: a seen actor's animation
// list sought to its phase and posed, its companion run with the camera's
// record, its effect tree blinked and drawn when the instance is of the usual
// kind; a hidden or unseen actor none of them.
class ModelsInTheFrame : public ModelsTest {
protected:
    // The phase sought is progress times speed, taken modulo the period: 0.5 * 1.25 = 0.625, which
    // is below 100 and so stays as it is.
    static constexpr float progress = 0.5f, step = 1.0f / 30, speed = 1.25f, period = 100.0f;

    void plant_frame_data() {
        translated::testing::plant(rdram, assets_test::frame_game_data());
        plant_fitted_rotations(rdram);
        // Scales of 1 leave the distances as place() writes them, so that z decides which actors
        // are in view.
        write_float(CutsceneActorFrame::world_scale, 1.0f);
        write_float(CutsceneActorFrame::scale_factor, 1.0f);
        write_float(CutsceneActorFrame::plain_scale, 1.0f);
        write_float(CutsceneActorFrame::animation_period, period);
        // The block is zeroed before set_up_view writes to it, so that the frame meets no leftover
        // heap bytes in the fields the view does not fill.
        player_ = call_v0(func_800020C0, {0x200, cutscene_heap_option});
        for (std::uint32_t i = 0; i < 0x200; ++i) write_u8(player_ + i, 0);
        assets_test::set_up_view(rdram, player_);
        // The camera's record the companions take: its first floats the eye.
        eye_ = call_v0(func_800020C0, {16, cutscene_heap_option});
        for (std::uint32_t i = 0; i < 3; ++i) write_float(eye_ + 4 * i, 0.0f);
        // The word holds the record's address, and that same address is what the companion's call
        // must be given in a1.
        write_u32(G::camera_result, eye_);
    }
    // Actor k fixed at z on the view's axis, unturned.
    void place(std::uint32_t k, float z) {
        const std::uint32_t d = descriptor(k);
        for (std::uint32_t i = 0; i < 3; ++i) {
            write_float(d + A::position + 4 * i, i == 2 ? z : 0.0f);
            write_float(d + A::axis + 4 * i, i == 2 ? 1.0f : 0.0f);
            write_float(d + A::pivot + 4 * i, 0.0f);
        }
        write_float(d + A::scale, 1.0f);
        write_float(d + A::angle, 0.0f);
        // The planted states are zeroed, so without this line the speed would be 0 and the phase
        // sought would be 0 whatever the progress.
        write_float(state(k) + S::animation_speed, speed);
    }
    // An effect tree of one parent without children, which both tree
    // routines walk without a light to run.
    void plant_tree(std::uint32_t k) {
        write_u8(state(k) + S::effect_tree + GlowNode::type, GlowNode::parent);
        write_u8(state(k) + S::effect_tree + GlowNode::child_count, 0);
    }

    std::uint32_t player_ = 0, eye_ = 0;
};

TEST_F(ModelsInTheFrame, OnlySeenActorsAnimateAndRunTheirCompanionsAndTrees) {
    std::vector<RecordedCall> calls;
    std::vector<std::uint32_t> instance(5), list(5), companion(5);
    run_with_files([&] {
        plant_table({{"ships/abc", "gap", walk, S::with_companion},
                     {"ships/abc", "cab"},
                     {"ships/abc", "abc", "", M::single_block},
                     {"ships/abc", terminator}});
        // Each actor stands for one condition: 0 is a seen "gap" with list and companion, 1 a
        // "cab" of the usual kind with a tree, 2 a single-block "abc" whose tree must be passed
        // over, 3 a "gap" hidden by its flag, and 4 a "gap" placed at z = -20, out of view, where
        // the others are at 25.
        plant_actors({{"gap", model}, {"cab", model}, {"abc", model}, {"zzgap", model}, {"gap", model}});
        pass(5, 0);
        pass(5, 1);
        plant_frame_data();
        for (std::uint32_t k = 0; k < 5; ++k) {
            place(k, k == 4 ? -20.0f : 25.0f);
            instance[k] = read_u32(state(k) + S::instance);
            list[k] = read_u32(state(k) + S::animation_list);
            companion[k] = read_u32(state(k) + S::companion);
        }
        write_u8(state(3) + S::hidden, 1);
        // Actors 2, 3 and 4 get trees as well, so that their missing tree calls come from the
        // kind, the hidden flag and the view, not from the lack of a tree. Actor 0 is given none,
        // and no tree call is expected for it.
        for (std::uint32_t k : {1u, 2u, 3u, 4u}) plant_tree(k);
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        // The two floats travel as bit patterns in a2 and a3, since the call takes its arguments
        // as 32-bit words.
        call_v0(ovl2_func_800993F0, {player_, data_, std::bit_cast<std::uint32_t>(progress), std::bit_cast<std::uint32_t>(step)});
        recorder.trace(false);
        calls = recorder.named({"func_8007AA48", "func_8007AEA8", "func_8004B780", "func_800676E0", "func_80066428"});
    });
    // The hidden and the out-of-view "gap" have a list and a companion too, so the absence of
    // their calls below is the frame's choice and not a lack of something to run.
    for (std::uint32_t k : {0u, 3u, 4u}) {
        EXPECT_NE(list[k], S::no_handle) << k;
        EXPECT_NE(companion[k], 0u) << k;
    }
    EXPECT_EQ(list[1], S::no_handle);
    EXPECT_EQ(companion[1], 0u);
    EXPECT_NE(list[0], list[3]);
    const std::uint32_t tree = state(1) + S::effect_tree;
    const std::vector<RecordedCall> expected = {
        {"func_8007AA48", {list[0], std::bit_cast<std::uint32_t>(std::fmod(progress * speed, period)), 0, 0}, {}},
        {"func_8007AEA8", {list[0], 0, 0, 0}, {}},
        {"func_8004B780", {companion[0], eye_, std::bit_cast<std::uint32_t>(CutsceneActorFrame::companion_rate), 0}, {}},
        {"func_800676E0", {tree, instance[1], std::bit_cast<std::uint32_t>(step), 0}, {}},
        {"func_80066428", {tree, instance[1], CutsceneCamera::view_link, 0}, {}},
    };
    ASSERT_EQ(calls.size(), expected.size()) << ::testing::PrintToString(calls);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_EQ(calls[i].name, expected[i].name);
        // Only the registers that matter to each routine are compared: one for func_8007AEA8, two
        // for func_8007AA48 and three for the rest. The zeroes in the expected records beyond that
        // count are not looked at.
        const std::uint32_t used = expected[i].name == "func_8007AEA8" ? 1 : expected[i].name == "func_8007AA48" ? 2 : 3;
        for (std::uint32_t r = 0; r < used; ++r) EXPECT_EQ(calls[i].a[r], expected[i].a[r]) << "a" << r;
    }
}

}  // namespace
