// The level's preloading, through the file system: each kind present
// loads once, by the names its table gives, formatted as the host's
// snprintf formats them; kind 39 per record with the registry's answer; the
// records kept for the extra memory; the levels' extra and the colour
// templates; the picture sets of four kinds with their rates; and kinds
// past the flags, which set none.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "assets/tests/assets_fixture.h"
#include "kind20/kind20.h"
#include "kind20/tests/entry_recorder.h"
#include "kind20/tests/kind_assets_data.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/kind_assets.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/mission_core.h"

namespace {

using namespace translated::records;
using namespace kind_assets_test;
using kind20_test::Entered;
using kind20_test::EntryRecorder;
using A = KindAssets;

// Both texts are passed whatever the format holds; one with a single %s leaves the second unused,
// so "%sset59" with "ships/" gives "ships/set59". Results are cut at 95 characters, the buffer
// less its terminator.
std::string formatted(const char* format, const std::string& a, const std::string& b = "") {
    char out[96];
    std::snprintf(out, sizeof out, format, a.c_str(), b.c_str());
    return out;
}
// Builds the path expected for a prefix and a name given by their addresses in the game image. The
// texts come from the same helpers that plant them, so both sides agree. An address that is
// neither prefix_a nor prefix_b counts as prefix_c.
std::string prefixed(std::uint32_t prefix, std::uint32_t name) {
    const char* p = prefix == A::prefix_a ? prefix_texts[0] : prefix == A::prefix_b ? prefix_texts[1] : prefix_texts[2];
    return formatted(prefixed_format_text, p, name_text(name));
}

// Plants a small level, runs the preloading routine over it on a game thread and keeps the calls
// it entered. The tests then judge those calls, picked out by name, together with the flags and
// references left in memory.
class KindAssetsTest : public assets_test::AssetTest {
protected:
    // The pointer table has 0xF00 bytes before the records begin, room for 960 entries; a larger
    // level would have its table overrun its own records.
    static constexpr std::uint32_t level_file = 0x80380000u, record_table = 0x80380100u, records = 0x80381000u;
    static constexpr std::uint32_t record_size = 0xA8;

    // Every name gets a file in each of the three folders and one without a folder. A load with
    // the wrong prefix therefore still finds a file, and the mistake shows in the recorded path
    // and not as a failed load.
    std::vector<system_test::FixtureFile> files() override {
        auto f = AssetTest::files();
        const auto empty = assets_test::fixture_file("empty.txf");
        for (std::uint32_t a : asset_names()) {
            for (const char* p : prefix_texts) f.push_back({std::string(p) + name_text(a) + ".txf", empty});
            f.push_back({name_text(a) + ".txf", empty});
        }
        // Kind 39's model: the writer's small pair, whose model is "one".
        f.push_back({"ships/one.txf", assets_test::fixture_file("small.txf")});
        f.push_back({"ships/one.mdf", assets_test::fixture_file("small.mdf")});
        f.push_back({"ships/emp.txf", empty});
        return f;
    }

    void SetUp() override {
        AssetTest::SetUp();
        plant_asset_names(rdram);
        // Kind 39's names hold three letters at most: two lie four bytes apart.
        for (std::uint32_t v = 0; v < 8; ++v) write_cstring(A::kind39_names[v], v == 1 ? "one" : "emp");
        write_cstring(A::kind39_format, "ships/%s");
        // Every ground texture loaded: kind 39's and 19's textures ask no file.
        for (std::uint32_t t = 0; t < GroundSpriteData::texture_count; ++t) write_u16(GroundSpriteData::texture_table + 2 * t, t);
        // The expanded format differs from the plain one by a final "x", and the kind's number is
        // part of the text, so a recorded path shows both which set was asked for and which format
        // was chosen.
        for (std::uint32_t s = 0; s < 4; ++s) {
            const KindPictureSet& p = KindPictureSets::sets[s];
            write_cstring(p.format_expanded, "%sset" + std::to_string(p.kind) + "x");
            write_cstring(p.format, "%sset" + std::to_string(p.kind));
            write_cstring(p.name, "pic" + std::to_string(p.kind));
        }
        write_cstring(KindPictureSets::second_format, "%ssecond");
        write_cstring(KindPictureSets::second_name, "pic59b");
        // 7.5 differs from the 2.4 and 12.0 that the rate test expects elsewhere, so a rate read
        // from this word can't be mistaken for either.
        write_float(KindPictureSets::kind59_rate, 7.5f);
        // The defaults are a level that loads no extra and a machine without the extra memory.
        // Tests about either one overwrite these words in the hook that runs before each preload.
        write_u32(mission_number, 1);
        write_u8(expanded_memory_flag, 0);
        write_u32(ObjectGrid::at(ObjectGrid::level), level_file);
    }

    // The level's records, by kind (a second value: byte +3, word +0x8C).
    struct Placed {
        std::uint32_t kind;
        std::uint8_t needs_expansion = 0;
        std::uint32_t word = 0;
    };
    // Writes the level file's count, its table of pointers and the records themselves. It may be
    // called again for the next level at the same addresses, since the count and each used record
    // are written afresh.
    void level(const std::vector<Placed>& placed) {
        write_u32(level_file + LevelFile::object_count, static_cast<std::uint32_t>(placed.size()));
        write_u32(level_file + LevelFile::object_table, record_table);
        for (std::uint32_t i = 0; i < placed.size(); ++i) {
            const std::uint32_t R = records + record_size * i;
            // All 42 words are cleared before the fields are set, so nothing from an earlier
            // level's record at this address survives. The order matters: clearing later would
            // wipe the kind.
            for (std::uint32_t w = 0; w < record_size; w += 4) write_u32(R + w, 0);
            write_u16(R + LevelRecord::kind, placed[i].kind);
            write_u8(R + LevelObjectRecord::needs_expansion, placed[i].needs_expansion);
            write_u32(R + 0x8C, placed[i].word);
            // The same word goes to two offsets, so one member of Placed serves both kind 39's
            // choice of model and kind 50's choice of the lit name.
            write_u32(R + A::kind50_lit_word, placed[i].word);
            write_u32(record_table + 4 * i, R);
        }
    }
    // The preloading of each level on one game thread, recorded; before(i)
    // runs ahead of level i.
    std::vector<std::vector<Entered>> preloads(const std::vector<std::vector<Placed>>& levels,
                                               const std::function<void(std::size_t)>& before = {},
                                               const std::function<void(std::size_t)>& after = {}) {
        std::vector<std::vector<Entered>> out;
        // All levels share one run of the game thread, so what an earlier level leaves in memory
        // is still there when the next one starts. Tests with several levels depend on the
        // preloading clearing its own state.
        run([&] {
            start();
            for (std::size_t i = 0; i < levels.size(); ++i) {
                if (before) before(i);
                level(levels[i]);
                // The recorder is made after the before hook and the planting, so loads done by
                // the hook are not among the level's calls. Each level has its own recorder and
                // its list starts empty.
                EntryRecorder rec(rdram, ctx);
                EXPECT_EQ(call_v0(func_80059360, {}), 1u);
                out.push_back(rec.calls);
                // The after hook is the place to read flags and references, because the next
                // level's preload resets them.
                if (after) after(i);
            }
        });
        // Should the run stop early, the levels not reached get empty lists, so a test can index
        // any level it asked for and fails on the comparison.
        out.resize(levels.size());
        return out;
    }
    std::vector<Entered> preload(const std::vector<Placed>& placed) { return preloads({placed})[0]; }
    // Keeps the calls in the order they were entered, so a position in the result is the position
    // among calls to that one routine.
    static std::vector<Entered> named(const std::vector<Entered>& calls, const std::string& name) {
        std::vector<Entered> out;
        for (const Entered& e : calls)
            if (e.name == name) out.push_back(e);
        return out;
    }
    // The path is the text the first argument pointed to on entry, without the ".txf" ending that
    // the fixture's files carry.
    static std::vector<std::string> loads(const std::vector<Entered>& calls) {
        std::vector<std::string> out;
        for (const Entered& e : named(calls, "func_8004DCEC")) out.push_back(e.text_a0);
        return out;
    }
    // The kind is used as a plain offset with no bound, so it must lie below kind_count to mean a
    // flag.
    bool flag(std::uint32_t kind) const { return read_u8(A::loaded_flags + kind) != 0; }
};

TEST_F(KindAssetsTest, TenRecordsOfOneKindLoadItsAssetOnce) {
    const auto calls = preload(std::vector<Placed>(10, Placed{12}));
    EXPECT_EQ(loads(calls), std::vector<std::string>{prefixed(A::prefix_a, A::kind12)});
    const auto load = named(calls, "func_8004DCEC");
    // The arguments after the path are the colours, the resident option and the mesh bits: 0, 1, 0
    // for an ordinary asset.
    EXPECT_EQ((std::vector<std::uint32_t>{load[0].a[1], load[0].a[2], load[0].a[3]}), (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_TRUE(flag(12));
}

TEST_F(KindAssetsTest, StartsWithEveryClassEnabledAndNoFlagOrPictureSet) {
    // The state is first made the opposite of what is expected: flags set, classes off, references
    // 3. Values that merely happened to be right in fresh memory would otherwise pass.
    for (std::uint32_t k = 0; k < A::kind_count; ++k) write_u8(A::loaded_flags + k, 1);
    for (std::uint32_t i = 0; i < 6; ++i) write_u8(MissionScript::enabling_bytes + i, 0);
    for (std::uint32_t i = 0; i < AnimClockIds::size; i += 2) write_u16(AnimClockIds::address + i, 3);
    // Kind 16 has no asset to load but still marks its flag, so exactly one flag must be set
    // afterwards.
    preload({{16}});
    for (std::uint32_t k = 0; k < A::kind_count; ++k) EXPECT_EQ(flag(k), k == 16) << "kind " << k;
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(read_u8(MissionScript::enabling_bytes + i), 1u);
    for (std::uint32_t i = 0; i < AnimClockIds::size; i += 2) EXPECT_EQ(read_u16(AnimClockIds::address + i), AnimClockIds::none);
}

TEST_F(KindAssetsTest, AGroupOfKindsLoadsItsSharedAssetOnce) {
    // Kinds 47, 48 and 49 share one asset, and 52 and 53 another. Five records thus give two
    // loads, in the order their groups first appear, while all five flags are set. The 49 placed
    // ahead of 48 shows that the group needs no sorted order.
    const auto calls = preload({{47}, {49}, {48}, {52}, {53}});
    EXPECT_EQ(loads(calls), (std::vector<std::string>{prefixed(A::prefix_a, A::kind47), prefixed(A::prefix_c, A::kind52)}));
    for (std::uint32_t k : {47u, 48u, 49u, 52u, 53u}) EXPECT_TRUE(flag(k)) << k;
}

TEST_F(KindAssetsTest, EachKindAsksForItsNamesFormattedWithItsPrefix) {
    // The options are the third argument of each load, in the order of the asked names. Kind 55
    // has two loads: its direct name with 0, then the prefixed one with 1.
    struct Case {
        std::uint32_t kind;
        std::vector<std::string> asked;
        std::vector<std::uint32_t> options;
    };
    const Case cases[] = {
        {13, {prefixed(A::prefix_a, A::kind13)}, {1}},
        {20, {prefixed(A::prefix_b, A::kind20)}, {1}},
        {43, {prefixed(A::prefix_c, A::kind43)}, {1}},
        {41, {prefixed(A::prefix_a, A::kind41)}, {1}},
        {40, {prefixed(A::prefix_a, A::kind40)}, {1}},
        {76, {prefixed(A::prefix_b, A::kind76)}, {0}},
        {55, {name_text(A::kind55_direct), prefixed(A::prefix_a, A::kind55)}, {0, 1}},
        {68, {name_text(A::kind68)}, {1}},
        {80, {prefixed(A::prefix_a, A::kind80)}, {1}},
        {19, {prefixed(A::prefix_a, A::kind19)}, {1}},
        {42, {prefixed(A::prefix_b, A::kind42)}, {1}},
        {65, {prefixed(A::prefix_c, A::kind65)}, {1}},
        {74, {prefixed(A::prefix_a, A::kind74)}, {1}},
        {16, {}, {}},
        {81, {}, {}},
    };
    std::vector<std::vector<Placed>> levels;
    for (const Case& c : cases) levels.push_back({{c.kind}});
    std::vector<bool> flagged;
    // Each case is a level of its own. Its flag is taken right after its preload, as the following
    // level would have cleared it by the time the comparisons run.
    const auto runs = preloads(levels, {}, [&](std::size_t i) { flagged.push_back(flag(cases[i].kind)); });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto& calls = runs[i];
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
        EXPECT_EQ(loads(calls), c.asked);
        const auto load = named(calls, "func_8004DCEC");
        // This inner index counts loads and hides the case index; c and calls were bound before
        // it. Both sizes bound the loop, so a wrong number of loads is reported by the path
        // comparison above and not by reading past an end.
        for (std::size_t i = 0; i < load.size() && i < c.options.size(); ++i) EXPECT_EQ(load[i].a[2], c.options[i]);
        if (c.kind == 68) {
            EXPECT_EQ(load[0].a[3], A::extra_mesh_bits);
        }
        const auto textures = named(calls, "func_80060190");
        if (c.kind == 19) {
            ASSERT_EQ(textures.size(), 1u);
            EXPECT_EQ(textures[0].a[0], A::kind19_texture);
        } else {
            EXPECT_TRUE(textures.empty());
        }
        EXPECT_TRUE(flagged[i]) << "its flag set";
    }
}

TEST_F(KindAssetsTest, KindFiftyTakesTheLitNameByItsRecordAndNoResidentLoad) {
    // The two levels differ in the word alone: 1 selects the lit name, 0 the plain one.
    const auto runs = preloads({{{50, 0, 1}}, {{50, 0, 0}}});
    EXPECT_EQ(loads(runs[0]), std::vector<std::string>{prefixed(A::prefix_b, A::kind50_lit)});
    ASSERT_EQ(named(runs[0], "func_8004DCEC").size(), 1u);
    EXPECT_EQ(named(runs[0], "func_8004DCEC")[0].a[2], 0u);
    EXPECT_EQ(named(runs[0], "func_80070DBC").size(), 1u) << "the colour templates of a lit object";
    EXPECT_EQ(loads(runs[1]), std::vector<std::string>{prefixed(A::prefix_b, A::kind50)});
}

TEST_F(KindAssetsTest, KindThirtyNineLoadsPerRecordUnlessTheRegistryHasTheModel) {
    // The model "one" registered first (a load that builds no display
    // list): the records naming it find it; those naming a model the
    // registry lacks load it, each record again.
    const auto calls =
        preloads({{{39, 0, 1}, {39, 0, 0}, {39, 0, 1}, {39, 0, 9}}}, [&](std::size_t) { load("ships/one"); })[0];
    EXPECT_EQ(loads(calls), (std::vector<std::string>{"ships/emp", "ships/emp"})) << "a choice past 7 takes the first";
    const auto asked = named(calls, "func_8004E608");
    // The registry is asked for all four records, the repeated ones included; its answer decides
    // whether a load follows.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text_a0, "one");
    EXPECT_EQ(asked[1].a[0], A::kind39_names[0]);
    EXPECT_EQ(asked[3].a[0], A::kind39_names[0]);
    const auto textures = named(calls, "func_80060190");
    ASSERT_EQ(textures.size(), 4u);
    // The ground texture follows the choice too: 3 for the records that choose 1, and 2 for the
    // first choice, which the out-of-range 9 also gets. It is asked for even when the model is
    // already registered.
    EXPECT_EQ((std::vector<std::uint32_t>{textures[0].a[0], textures[1].a[0], textures[2].a[0], textures[3].a[0]}),
              (std::vector<std::uint32_t>{3, 2, 3, 2}));
    EXPECT_FALSE(flag(39)) << "kept clear, so that every record is seen";
}

TEST_F(KindAssetsTest, ARecordForTheExtraMemoryCountsOnlyWithIt) {
    std::vector<bool> flagged;
    // The same record is preloaded twice and the memory flag alone changes, so the difference in
    // result can come from nothing else.
    const auto runs = preloads(
        {{{14, 1}}, {{14, 1}}}, [&](std::size_t i) { write_u8(expanded_memory_flag, i == 1 ? 1 : 0); },
        [&](std::size_t) { flagged.push_back(flag(14)); });
    EXPECT_TRUE(loads(runs[0]).empty());
    EXPECT_FALSE(flagged[0]) << "neither marked";
    EXPECT_EQ(loads(runs[1]), std::vector<std::string>{prefixed(A::prefix_a, A::kind14)});
    EXPECT_TRUE(flagged[1]);
}

TEST_F(KindAssetsTest, SixLevelsLoadTheExtraAndLevelFifteenTheTemplates) {
    // The position in the list serves as the level number, 0 to 18. The single record is of kind
    // 16, which loads nothing, so a load seen here belongs to the level itself.
    const auto runs = preloads(std::vector<std::vector<Placed>>(19, {{16}}),
                               [&](std::size_t L) { write_u32(mission_number, static_cast<std::uint32_t>(L)); });
    for (std::uint32_t L = 0; L <= 18; ++L) {
        SCOPED_TRACE(::testing::Message() << "level " << L);
        const auto& calls = runs[L];
        const bool extra = L == 5 || L == 6 || L == 9 || L == 11 || L == 13 || L == 14;
        EXPECT_EQ(loads(calls), extra ? std::vector<std::string>{name_text(A::extra)} : std::vector<std::string>{});
        if (extra) {
            const auto load = named(calls, "func_8004DCEC");
            EXPECT_EQ((std::vector<std::uint32_t>{load[0].a[1], load[0].a[2], load[0].a[3]}),
                      (std::vector<std::uint32_t>{0, 1, A::extra_mesh_bits}));
        }
        // With no lit object placed, the one call at level 15 comes from the level number.
        EXPECT_EQ(named(calls, "func_80070DBC").size(), L == 15 ? 1u : 0u);
    }
}

TEST_F(KindAssetsTest, FourKindsFillTheirPictureSetsAtTheirRates) {
    std::vector<std::vector<std::uint32_t>> references;
    const std::vector<Placed> four = {{59}, {60}, {61}, {80}};
    const auto runs = preloads(
        {four, four}, [&](std::size_t i) { write_u8(expanded_memory_flag, i == 1 ? 1 : 0); },
        [&](std::size_t) {
            // The references are copied after each preload, eight halfwords in all, because the
            // second run writes the same addresses.
            std::vector<std::uint32_t> r;
            for (std::uint32_t a = 0; a < AnimClockIds::size; a += 2) r.push_back(read_u16(AnimClockIds::address + a));
            references.push_back(r);
        });
    for (const bool more : {false, true}) {
        SCOPED_TRACE(more ? "extra memory" : "without");
        const auto& calls = runs[more ? 1 : 0];
        const auto sets = named(calls, "func_8004BFC0");
        const auto rates = named(calls, "func_8004C30C");
        std::vector<std::string> asked;
        std::vector<std::uint32_t> names, rate_bits;
        for (const Entered& e : sets) {
            asked.push_back(e.text_a1);
            names.push_back(e.a[0]);
        }
        // Rates are compared as raw float bits, the form in which the recorder holds an argument
        // register, so the match is exact.
        for (const Entered& e : rates) rate_bits.push_back(e.a[1]);
        const auto x = more ? std::string("x") : std::string();
        // With the extra memory the format becomes "%sset59x" and the path "ships/set59x"; without
        // it the path is "ships/set59".
        std::vector<std::string> want = {formatted(("%sset59" + x).c_str(), prefix_texts[0])};
        std::vector<std::uint32_t> want_names = {KindPictureSets::sets[0].name};
        const float r = more ? 12.0f : 2.4f;
        // Kind 59 takes the planted 7.5 with the extra memory, where the other three take 12.0.
        // Without it all four run at 2.4.
        std::vector<std::uint32_t> want_rates = {std::bit_cast<std::uint32_t>(more ? 7.5f : 2.4f)};
        // Kind 59's second set is asked for with the extra memory alone and directly after its
        // first, so the calls number five with it and four without.
        if (more) {
            want.push_back(formatted("%ssecond", prefix_texts[0]));
            want_names.push_back(KindPictureSets::second_name);
            want_rates.push_back(std::bit_cast<std::uint32_t>(7.5f));
        }
        // Indexed by s - 1, for the sets after kind 59's: "craft/", "boats/", "ships/" in table
        // order.
        const char* prefixes[3] = {prefix_texts[2], prefix_texts[1], prefix_texts[0]};
        for (std::uint32_t s = 1; s < 4; ++s) {
            want.push_back(formatted(("%sset" + std::to_string(KindPictureSets::sets[s].kind) + x).c_str(), prefixes[s - 1]));
            want_names.push_back(KindPictureSets::sets[s].name);
            want_rates.push_back(std::bit_cast<std::uint32_t>(r));
        }
        EXPECT_EQ(asked, want);
        EXPECT_EQ(names, want_names);
        EXPECT_EQ(rate_bits, want_rates);
        // No texture of those names is loaded: every reference is none.
        EXPECT_EQ(references[more ? 1 : 0], std::vector<std::uint32_t>(8, AnimClockIds::none));
    }
}

TEST_F(KindAssetsTest, KindsPastTheFlagsSetNoFlagAndLoadNothing) {
    // What lies after the flags: the picture sets' references and the
    // game's other state.
    const std::uint32_t after = A::loaded_flags + A::kind_count;
    // The 0x200 bytes are cleared first so that any mark shows. Used as an offset from the flags,
    // kinds 83, 200 and 0x1C0 (448) would all land in this stretch.
    for (std::uint32_t a = after; a < after + 0x200; ++a) write_u8(a, 0);
    const auto calls = preload({{83}, {200}, {0x1C0}, {0xFFFE}});
    EXPECT_TRUE(loads(calls).empty());
    for (std::uint32_t a = after; a < after + 0x200; ++a) {
        // These two ranges are skipped because each preload writes them itself: the references are
        // set to none and the six enabling bytes to 1.
        if (a >= AnimClockIds::address && a < AnimClockIds::address + AnimClockIds::size) continue;
        if (a >= MissionScript::enabling_bytes && a < MissionScript::enabling_bytes + 6) continue;
        ASSERT_EQ(read_u8(a), 0u) << std::hex << a;
    }
}

}  // namespace

namespace {

using namespace translated::records;
using namespace kind_assets_test;

// Adds nothing to the fixture; it gives the tests on the choice of names a suite of their own.
class KindAssetChoices : public KindAssetsTest {};

TEST_F(KindAssetChoices, TheMissionsFlagsTheLevelAndTheExtraMemoryChooseTheNames) {
    using A = KindAssets;
    // The address is worked out once, from the mission index as the set-up left it, and the hook
    // writes each run's features word there.
    const std::uint32_t features = MissionDescriptor::at(read_u8(game_mission_index)) + MissionDescriptor::features;
    struct Run {
        std::uint32_t features, level;
        bool expanded;
        std::vector<Placed> kinds;
    };
    // The first two runs place the same kinds at the same level and differ in the features word
    // alone: bits 4, 3 and 1 (0x1A) against 0. The last two differ in the level, 4 against 17, for
    // kind 40.
    const Run runs[] = {
        {(1u << 4) | (1u << 3) | (1u << 1), 1, false, {{13}, {30}, {68}, {31}}},
        {0, 1, false, {{13}, {30}, {68}, {31}}},
        {0, 6, true, {{15}, {41}, {71}, {31}}},
        {0, 4, false, {{40}}},
        {0, 17, false, {{40}}},
    };
    std::vector<std::vector<Placed>> levels;
    for (const Run& r : runs) levels.push_back(r.kinds);
    // All three inputs are written for every run, so none carries over from the run before.
    const auto seen = preloads(levels, [&](std::size_t i) {
        write_u32(features, runs[i].features);
        write_u32(mission_number, runs[i].level);
        write_u8(expanded_memory_flag, runs[i].expanded ? 1 : 0);
    });
    // Paths follow the order of the placed kinds, and the level's extra comes last, as the third
    // run at level 6 shows. That run also takes kind 31's flagged name although its features word
    // is 0.
    const std::vector<std::vector<std::string>> want = {
        {prefixed(A::prefix_a, A::kind13_flagged), prefixed(A::prefix_a, A::kind30_flagged), name_text(A::kind68_flagged),
         prefixed(A::prefix_a, A::kind31_flagged)},
        {prefixed(A::prefix_a, A::kind13), prefixed(A::prefix_a, A::kind30), name_text(A::kind68),
         prefixed(A::prefix_a, A::kind31)},
        {prefixed(A::prefix_a, A::kind15_expanded), prefixed(A::prefix_a, A::kind41_expanded),
         prefixed(A::prefix_c, A::kind71_expanded), prefixed(A::prefix_a, A::kind31_flagged), name_text(A::extra)},
        {prefixed(A::prefix_a, A::kind40_level4)},
        {prefixed(A::prefix_a, A::kind40_level17)},
    };
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE(::testing::Message() << "run " << i);
        EXPECT_EQ(loads(seen[i]), want[i]);
    }
    // Level 6's colours for kinds 15 and 31 alone; the named sets first.
    const auto level6 = named(seen[2], "func_8004DCEC");
    // Four kinds and the level's extra make five loads; the indexing below relies on this check.
    ASSERT_EQ(level6.size(), 5u);
    EXPECT_EQ((std::vector<std::uint32_t>{level6[0].a[1], level6[1].a[1], level6[2].a[1], level6[3].a[1], level6[4].a[1]}),
              (std::vector<std::uint32_t>{A::level6_colours, 0, 0, A::level6_colours, 0}));
    EXPECT_EQ(named(seen[0], "func_8004DCEC")[3].a[1], 0u) << "kind 31 outside level 6";
    std::vector<std::uint32_t> sets;
    // Kind 15 brings two sets, 71 and 31 three each, and 41 none: eight calls.
    for (const Entered& e : named(seen[2], "ovl0_func_800EBA00")) sets.push_back(e.a[0]);
    EXPECT_EQ(sets, (std::vector<std::uint32_t>{A::kind15_sets[0], A::kind15_sets[1], A::kind71_sets[0], A::kind71_sets[1],
                                                A::kind71_sets[2], A::kind31_sets[0], A::kind31_sets[1], A::kind31_sets[2]}));
    // Each kind's sets come before its own load.
    std::vector<std::string> order;
    // Four letters are enough to tell the two routines apart: "ovl0" is a named set, "func" a
    // load.
    for (const Entered& e : seen[2])
        if (e.name == "ovl0_func_800EBA00" || e.name == "func_8004DCEC") order.push_back(e.name.substr(0, 4));
    // Read by kind: 15 has two sets and its load, 41 a load alone, 71 three sets and a load, 31
    // the same, then the extra's load. That is eight sets and five loads, thirteen entries.
    EXPECT_EQ(order, (std::vector<std::string>{"ovl0", "ovl0", "func", "func", "ovl0", "ovl0", "ovl0", "func", "ovl0",
                                               "ovl0", "ovl0", "func", "func"}));
}

}  // namespace
