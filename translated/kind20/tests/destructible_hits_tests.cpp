// The destructible object's hits and destruction: damage and the player's
// immunity, the impact point, the effects by weapon type and the rare
// spark, the sound; then the destruction's order, the debris count and
// its cap, the smoke, the score and notices outside cutscenes, and the
// object without a wreck. Launch values are held to gcc's under qemu.
#include <cmath>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "kind20/tests/kind20_fixture.h"
#include "records/effect_tasks.h"
#include "records/object_state_record.h"

namespace {

using namespace kind20_test;
using translated::testing::RandomDraws;
using V = Kind20Values;

// Recorded arguments are raw register words, so floats are compared by their exact bit patterns.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Shared setup for the hits: a known player task, and a helper that spawns, hits and records. A
// test must edit the placement before calling struck(), because that is where the object is
// spawned from it.
class DestructibleHits : public Kind20Test {
protected:
    static constexpr std::uint32_t player = 0x1234;
    void SetUp() override {
        Kind20Test::SetUp();
        // The player is whichever task is stored in object state 0. A hit with 0x1234 as shooter
        // thus counts as the player's, while the 9 used elsewhere is somebody else.
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, player);
    }
    // One hit on a fresh object, recorded; the object's handle.
    std::uint32_t struck(EntryRecorder& rec, std::uint32_t shot, std::uint32_t shooter, std::uint32_t type,
                         std::uint32_t damage, bool with_impact, float size = 1.0f) {
        const std::uint32_t h = spawn20();
        hit20(shot, shooter, type, damage, with_impact, size);
        // Drops the calls made while spawning, so that the tests see only what the hit itself
        // caused.
        rec.calls.clear();
        send(h, task_msg_hit, hit);
        return h;
    }
};

TEST_F(DestructibleHits, AnObjectWithoutHitPointsOnlyEndsTheShot) {
    write_u32(object + P::hit_points_per_setting, 0);
    const std::uint32_t shot = shot_task();
    EntryRecorder rec(rdram, ctx);
    const std::uint32_t h = struck(rec, shot, 7, 0, 30, true);
    // Of the four routines asked for, only the one that ends the shot may appear: no sound, no
    // flash and no puff.
    EXPECT_EQ(rec.names({"func_800864BC", "func_80058BA0", "func_8006894C", "func_80036144"}),
              std::vector<std::string>{"func_80036144"});
    EXPECT_FALSE(alive(shot));
    EXPECT_TRUE(alive(h));
    EXPECT_EQ(hp(), 0);
}

TEST_F(DestructibleHits, ThePlayersHitsOnAProofObjectDoNoDamageButShow) {
    struct Case {
        bool proof;
        std::uint32_t shooter;
        std::int32_t left;
    };
    // From 100 hit points a hit of 30 leaves 70, except when the object is proof and the shooter
    // is the player. The third case shows that the shooter alone does not protect it.
    for (const Case& c : {Case{true, player, 100}, Case{true, 9, 70}, Case{false, player, 70}}) {
        SCOPED_TRACE(::testing::Message() << "proof " << c.proof << " shooter " << c.shooter);
        place20(0.0f, 0.0f, 50.0f);
        write_u32(object + P::kind20_player_proof, c.proof ? 1 : 0);
        const std::uint32_t shot = shot_task();
        EntryRecorder rec(rdram, ctx);
        struck(rec, shot, c.shooter, 0, 30, true);
        EXPECT_EQ(hp(), c.left);
        const auto sound = rec.named({"func_800864BC"});
        ASSERT_EQ(sound.size(), 1u);
        EXPECT_EQ(sound[0].a[0], 0u);
        EXPECT_EQ(sound[0].a[3], bits(24.0f));
        EXPECT_EQ(sound[0].stack[0], bits(V::rolloff));
        EXPECT_EQ(sound[0].words[2], Kind20Data::hit_sound);
        EXPECT_EQ(sound[0].words[3], 127u);
        EXPECT_EQ(sound[0].words[4], 80u);
        EXPECT_EQ(rec.named({"func_80058BA0"}).size(), 1u);
        EXPECT_FALSE(alive(shot));
    }
}

// The effects are listed in the order of their first calls, with repeats in a row counted once.
struct TypeCase {
    std::uint32_t type;
    std::vector<std::string> effects;
    std::uint32_t flash_scale;  // a1 of the flash, 0 without one
};

TEST_F(DestructibleHits, EachWeaponTypeShowsItsEffectAtTheImpactPoint) {
    const TypeCase cases[] = {
        {0, {"func_80058BA0", "func_8006894C"}, bits(V::hit_flash)},
        {7, {"func_80058BA0", "func_8006894C"}, bits(V::hit_flash)},
        {8, {}, 0},
        {9, {}, 0},
        {10, {"func_80058BA0"}, bits(0.6f)},
        {13, {"func_80058BA0"}, bits(0.6f)},
        {12, {"func_8006C0A0"}, 0},
        {15, {"func_80058BA0", "func_8006894C"}, bits(V::hit_flash)},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        place20(0.0f, 0.0f, 50.0f);
        // A draw of 50 after the effects: no spark.
        EntryRecorder rec(rdram, ctx);
        // A damage of 1 keeps the object intact, so the effects seen belong to the hit and not to
        // a destruction.
        struck(rec, none, 9, c.type, 1, true);
        std::vector<std::string> seen;
        for (const Entered& e : rec.calls) {
            if (e.name == "func_80058BA0" || e.name == "func_8006894C" || e.name == "func_8006C0A0") {
                // Runs of the same routine are folded into one entry, since the table is about
                // which effects appear and in what order, not how often each is called.
                if (seen.empty() || seen.back() != e.name) seen.push_back(e.name);
                // The point on the impact's line, 0.2 back along it.
                EXPECT_FLOAT_EQ(e.at_a0[2], 50.0f - 0.2f) << e.name;
            }
        }
        // A random spark can add entries behind the expected ones: flash, puff, flash is cut to
        // flash, puff. Taking the smaller size keeps resize from padding a short list with empty
        // names, which would blur a failure.
        if (seen != c.effects) {
            // A spark spawns flashes of its own; the first ones are the hit's.
            seen.resize(std::min(seen.size(), c.effects.size()));
        }
        EXPECT_EQ(seen, c.effects);
        const auto flashes = rec.named({"func_80058BA0"});
        if (c.flash_scale != 0) {
            ASSERT_FALSE(flashes.empty());
            EXPECT_EQ(flashes[0].a[1], c.flash_scale);
        }
        const auto puffs = rec.named({"func_8006894C"});
        if (!puffs.empty()) {
            EXPECT_EQ(puffs[0].a[1], bits(0.05f));
            EXPECT_EQ(puffs[0].a[2], bits(V::hit_flash));
        }
        const auto spark = rec.named({"func_8006C0A0"});
        if (!spark.empty()) {
            EXPECT_EQ((std::vector<std::uint32_t>{spark[0].a[1], spark[0].a[2], spark[0].a[3]}),
                      (std::vector<std::uint32_t>{none, bits(0.4f), 0u}));
        }
        EXPECT_EQ(rec.named({"func_800864BC"}).size(), 1u) << "the sound follows every type";
    }
}

TEST_F(DestructibleHits, AtTheMissionsEndTheImpactsOwnPointIsTaken) {
    // With the code set, z stays at exactly 50.0 instead of the 49.8 that the step back along the
    // impact's line gives in the test above.
    write_u32(CameraGlobals::mission_end_code, 1);
    EntryRecorder rec(rdram, ctx);
    struck(rec, none, 9, 0, 1, true);
    const auto flashes = rec.named({"func_80058BA0"});
    ASSERT_FALSE(flashes.empty());
    EXPECT_EQ(flashes[0].at_a0[2], 50.0f) << "the mission's end also takes the point as it is";
}

// Adds reference values computed by a MIPS program run under qemu, so that launch values are
// compared bit for bit with MIPS arithmetic rather than with the host's.
class DestructibleLaunches : public aesk_testing::MipsReferenceTest<DestructibleHits> {
protected:
    DestructibleLaunches() : MipsReferenceTest(QEMU_MIPS, LAUNCH_REFERENCE_ELF, "the destructible object's launches") {}
    // Reference entries are named by the low seven bits of the draw: a draw of 300 leaves 44, so
    // spark_rate is looked up as spark_rate44.
    std::uint32_t at(const char* name, std::uint32_t draw) { return ref(name + std::to_string(draw & 0x7F)); }
};

TEST_F(DestructibleLaunches, OneHitInTwentyOrSoThrowsASparkOfGccsRateSizeAndLife) {
    std::uint32_t sparks = 0, hits = 0;
    // Tries seeds until three sparks have been seen, with 400 hits as the limit so that a broken
    // chance ends in a failure and not in an endless loop. The multiplier is odd, so different
    // counters give different seeds, and the run is the same every time.
    for (std::uint32_t seed = 1; sparks < 3 && hits < 400; ++seed, ++hits) {
        place20(0.0f, 0.0f, 50.0f);
        write_u32(random_seed, seed * 0x9E3779B9u);
        EntryRecorder rec(rdram, ctx);
        struck(rec, none, 9, 0, 1, true);
        for (std::size_t i = 0; i < rec.calls.size(); ++i) {
            if (rec.calls[i].name != "func_80066E84") continue;
            ++sparks;
            const Entered& e = rec.calls[i];
            // The last three draws before the launch belong to rate, size and life, in that order.
            // A change in the order of the draws fails here even if each formula is right.
            const auto r = rec.draws_before(i, 3);
            ASSERT_EQ(r.size(), 3u);
            EXPECT_EQ(e.a[2], at("spark_rate", r[0]));
            EXPECT_EQ(e.a[3], at("spark_size", r[1]));
            EXPECT_EQ(e.stack[0], at("spark_life", r[2]));
            EXPECT_FLOAT_EQ(e.at_a0[2], 50.0f - 0.2f) << "from the impact point";
            // The chance was the draw just before the direction's.
            std::size_t d = 0;
            while (rec.calls[d].name != "func_80069D30") ++d;
            // The search above stops at the first direction call, and the draw just before it
            // decided on the spark: 204 leaves 4 and passes, 205 leaves 5 and would not.
            const auto chance = rec.draws_before(d, 1);
            EXPECT_LT(static_cast<std::int16_t>(chance[0]) % 100, 5);
            // One spark is counted per hit; later launches in the same recording are not looked
            // at.
            break;
        }
    }
    EXPECT_EQ(sparks, 3u);
    EXPECT_GT(hits, 10u) << "sparks are rare";
}

// ---- the destruction ----

TEST_F(DestructibleHits, TheDestructionRunsInItsOrder) {
    // Ten hit points against ten damage: reaching exactly zero is enough to destroy the object.
    write_u32(object + P::hit_points_per_setting, 10);
    write_u32(object + P::kind20_wreck_state, 1);
    const std::uint32_t shot = shot_task();
    EntryRecorder rec(rdram, ctx);
    const std::uint32_t h = struck(rec, shot, 9, 0, 10, true, 3.0f);
    const auto order = rec.names({"func_800864BC", "func_8005F6BC", "func_80069674", "func_800672C0", "func_80066B2C",
                                  "func_8005C7E0", "func_80068250", "func_80035BA0", "func_8005A334", "ovl0_func_800E4D4C",
                                  "ovl0_func_800E4590", "func_800613F0", "func_800675F8", "func_80036144"});
    std::vector<std::string> steps;
    for (const std::string& n : order)
        if (steps.empty() || steps.back() != n) steps.push_back(n);
    // Repeated calls are folded, so the debris pieces and the four list removals each count as one
    // step. The hit's sound comes first, the explosion's only after the smoke, and the shot is
    // ended last of all.
    EXPECT_EQ(steps, (std::vector<std::string>{"func_800864BC", "func_8005F6BC", "func_80069674", "func_800672C0",
                                               "func_80066B2C", "func_8005C7E0", "func_80068250", "func_800864BC",
                                               "func_80035BA0", "func_8005A334", "ovl0_func_800E4D4C",
                                               "ovl0_func_800E4590", "func_800613F0", "func_800675F8", "func_80036144"}));
    EXPECT_EQ(rec.named({"func_80035BA0"}).size(), 4u) << "four lists left";
    // The object keeps its handle through the destruction and merely changes lists: the four
    // removals are followed by membership in the wreck list alone.
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{Kind20Lists::wreck});
    EXPECT_FALSE(alive(shot));
    EXPECT_TRUE(alive(h)) << "the wreck stays";
    // The blast's basis is the object's frame with its box's size.
    const auto blast = rec.named({"func_800672C0"});
    EXPECT_EQ(blast[0].a[0], Kind20Data::blast_model);
    EXPECT_EQ(blast[0].a[2], 0u);
    EXPECT_EQ(blast[0].a[3], bits(V::rolloff));
    EXPECT_EQ(blast[0].stack[0], bits(V::blast_end));
    EXPECT_EQ(blast[0].stack[1], bits(V::blast_duration));
    EXPECT_EQ(blast[0].at_a1[2], 50.0f);
    EXPECT_EQ(rec.named({"func_80069674"})[0].a[0], h);
    // The explosion's sound: sound 33 with the smoke's size.
    const auto sounds = rec.named({"func_800864BC"});
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].words[2], Kind20Data::explosion_sound);
    // This equality holds only while the smoke is not halved for the larger screen, because the
    // sound takes the size undivided.
    EXPECT_EQ(sounds[1].stack[0], rec.named({"func_80068250"})[0].a[2]);
}

TEST_F(DestructibleHits, TheScoreGoesToTheVariablesOutsideCutscenes) {
    write_u32(object + P::hit_points_per_setting, 5);
    const std::uint32_t words[6] = {3, 40, 7, 9, 11, 12};
    // Six different numbers make a swapped argument visible. The call takes them in another order
    // than the placement stores them: words 2 and 3 first, then 0 and 1, and words 4 and 5 on the
    // stack.
    for (std::uint32_t i = 0; i < 6; ++i) write_u32(object + P::destroy_effects + 4 * i, words[i]);
    EntryRecorder rec(rdram, ctx);
    const std::uint32_t h = struck(rec, none, 9, 0, 5, false);
    const auto score = rec.named({"func_8005A334"});
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ((std::vector<std::uint32_t>{score[0].a[0], score[0].a[1], score[0].a[2], score[0].a[3], score[0].stack[0],
                                          score[0].stack[1]}),
              (std::vector<std::uint32_t>{7, 9, 3, 40, 11, 12}));
    EXPECT_EQ(rec.named({"ovl0_func_800E4D4C"})[0].a[0], record_of(h));
    EXPECT_EQ(rec.named({"ovl0_func_800E4590"})[0].a[0], record_of(h));
}

TEST_F(DestructibleHits, StateFiveLeavesNoWreckAndKeepsThePlacementOutOfTheGrid) {
    write_u32(object + P::hit_points_per_setting, 5);
    write_u32(object + P::kind20_wreck_state, Kind20Data::no_wreck);
    const std::uint32_t shot = shot_task();
    EntryRecorder rec(rdram, ctx);
    // Damage of 9 against 5 hit points also covers a hit that goes past zero.
    const std::uint32_t h = struck(rec, shot, 9, 0, 9, false);
    EXPECT_FALSE(alive(h));
    EXPECT_FALSE(alive(shot));
    EXPECT_FALSE(object_in_grid());
    EXPECT_EQ(read_u16(object + P::task), none);
    EXPECT_EQ(rec.named({"func_800675F8"}).size(), 1u) << "released once, at the end";
}

TEST_F(DestructibleHits, AWreckTakesItsOverridesOrTheObjectsScaleAtThePlacement) {
    write_u32(object + P::hit_points_per_setting, 5);
    write_u32(object + P::kind20_wreck_state, 2);
    write_float(object + P::scale, 1.5f);
    write_float(object + P::scale + 4, 2.5f);
    write_float(object + P::scale + 8, 3.0f);
    // Only the y override is set, so y must take 4.0 while x and z fall back to the object's own
    // 1.5 and 3.0.
    write_float(object + P::kind20_wreck_scale + 4, 4.0f);
    write_float(object + P::x, 7.0f);
    write_float(object + P::y, -2.0f);
    write_float(object + P::z, 60.0f);
    EntryRecorder rec(rdram, ctx);
    const std::uint32_t h = struck(rec, none, 9, 0, 5, false);
    const std::uint32_t instance = read_u32(block(h) + B::instance);
    ASSERT_NE(instance, 0u);
    // Wreck states count from 1 and the names from 0, so state 2 uses the second name.
    EXPECT_EQ(rec.named({"func_8004E714"}).back().a[0], Kind20Data::wreck_names[1]);
    const float unit = lit_objects_test::ObjectValues::extent;
    // Words 0, 4 and 8 are the scale on the three axes, and words 9 to 11 the position. The
    // object's scales are multiplied by the extent, the override by the wreck scale instead.
    const float expected[12] = {unit * 1.5f, 0, 0, 0, 4.0f * V::wreck_scale, 0, 0, 0, unit * 3.0f, 7.0f, -2.0f, 60.0f};
    for (std::uint32_t w = 0; w < 12; ++w) {
        // The game's rotations by 0 keep the axes within a few units of the last place.
        EXPECT_NEAR(read_float(instance + ModelInstance::matrix + 4 * w), expected[w], 1e-4f) << "matrix word " << w;
    }
    // The wreck's instance is held in the task's block; the one in the task record must be cleared
    // by then.
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::instance), 0u);
}

struct DebrisCase {
    const char* name;
    float size;
    std::uint32_t mission;
    bool expanded;
    float effective;  // the size that makes the count
    bool capped;
};

TEST_F(DestructibleHits, TheDebrisCountComesFromTheCappedSizeAndIsCappedInFourMissions) {
    // The size is held between 1 and 4 before it is used. The cap on the count needs both a listed
    // mission and missing expanded memory, so mission 3 appears with and without the expansion and
    // mission 4 stays free of it.
    const DebrisCase cases[] = {
        {"middling", 1.5f, 1, false, 1.5f, false},
        {"below_the_floor", 0.5f, 1, false, 1.0f, false},
        {"above_the_cap", 9.0f, 1, false, 4.0f, false},
        {"mission_3", 9.0f, 3, false, 4.0f, true},
        {"mission_13", 9.0f, 13, false, 4.0f, true},
        {"mission_3_expanded", 9.0f, 3, true, 4.0f, false},
        {"mission_4", 9.0f, 4, false, 4.0f, false},
    };
    for (const DebrisCase& c : cases) {
        SCOPED_TRACE(c.name);
        place20(0.0f, 0.0f, 50.0f);
        write_u32(object + P::hit_points_per_setting, 5);
        write_u32(mission_number, c.mission);
        write_u8(expanded_memory_flag, c.expanded ? 1 : 0);
        EntryRecorder rec(rdram, ctx);
        struck(rec, none, 9, 8, 5, true, c.size);
        std::size_t first = 0;
        while (first < rec.calls.size() && rec.calls[first].name != "func_80066B2C") ++first;
        ASSERT_LT(first, rec.calls.size());
        // The last draw before the first piece picks 4, 5 or 6 pieces per unit of size. With a
        // draw of 7 the choice is 1, and size 1.5 gives 5 times 1.5, or 7.5, cut to 7.
        const std::int32_t choice = static_cast<std::int16_t>(rec.draws_before(first, 1)[0]) % 3;
        std::uint32_t count = static_cast<std::uint32_t>(std::trunc(static_cast<float>(choice + 4) * c.effective));
        if (c.capped && count > Kind20Data::debris_cap) count = Kind20Data::debris_cap;
        EXPECT_EQ(rec.named({"func_80066B2C"}).size(), count);
        for (const Entered& e : rec.named({"func_80066B2C"})) {
            EXPECT_EQ(e.a[2], bits(lit_objects_test::ObjectValues::radius_scale * V::offset_scale));
            EXPECT_EQ(e.a[3], 60u);
        }
    }
}

TEST_F(DestructibleLaunches, DebrisPiecesAndTheSmokeTakeGccsValues) {
    write_u32(object + P::hit_points_per_setting, 5);
    EntryRecorder rec(rdram, ctx);
    struck(rec, none, 9, 8, 5, true, 1.5f);
    std::uint32_t pieces = 0;
    for (std::size_t i = 0; i < rec.calls.size(); ++i) {
        const Entered& e = rec.calls[i];
        if (e.name == "func_80066E84") {
            const auto r = rec.draws_before(i, 3);
            EXPECT_EQ(e.a[2], at("debris_rate", r[0])) << "piece " << pieces;
            EXPECT_EQ(e.a[3], at("debris_size", r[1])) << "piece " << pieces;
            EXPECT_EQ(e.stack[0], at("debris_life", r[2])) << "piece " << pieces;
            // Within half the radius of the object.
            EXPECT_LE(std::hypot(e.at_a0[0], e.at_a0[1], e.at_a0[2] - 50.0f), 1.5f + 1e-4f);
            ++pieces;
        }
        if (e.name == "func_80068250") {
            EXPECT_EQ(e.a[1], none);
            EXPECT_EQ(e.a[2], bits(1.5f * V::speed_scale * V::smoke_scale)) << "within its bounds";
            EXPECT_EQ(e.a[3], bits(1.5f * V::smoke_spread));
            EXPECT_EQ(e.stack[0], e.a[3]);
            // The smoke's life is made from the single draw just before its call, so it must be
            // drawn after the last piece of debris.
            EXPECT_EQ(e.stack[1], at("smoke_life", rec.draws_before(i, 1)[0]));
        }
    }
    // The smallest choice gives 4 times 1.5, or 6 pieces, so fewer would mean that some were not
    // launched.
    EXPECT_GE(pieces, 6u);
}

TEST_F(DestructibleHits, TheSmokeIsKeptInItsBoundsAndHalvedOnTheLargerScreen) {
    struct Case {
        float size;
        bool high;
        float smoke;
    };
    // The bounds are applied before the halving: size 9 on the larger screen gives half of the
    // upper bound, not the bound itself. Size 0.1 is raised to the lower one.
    for (const Case& c : {Case{1.5f, false, 2.25f}, Case{1.5f, true, 1.125f}, Case{9.0f, false, V::smoke_most},
                          Case{9.0f, true, V::smoke_most / 2}, Case{0.1f, false, V::smoke_least}}) {
        SCOPED_TRACE(::testing::Message() << c.size << " high " << c.high);
        place20(0.0f, 0.0f, 50.0f);
        write_u32(object + P::hit_points_per_setting, 5);
        write_u32(GlowLightData::display_mode, c.high ? 1 : 0);
        EntryRecorder rec(rdram, ctx);
        struck(rec, none, 9, 8, 5, true, c.size);
        const auto smoke = rec.named({"func_80068250"});
        ASSERT_EQ(smoke.size(), 1u);
        EXPECT_EQ(smoke[0].a[2], bits(c.smoke));
        // The explosion's sound is the last one recorded, after the hit's own, so back() picks it.
        const auto sounds = rec.named({"func_800864BC"});
        EXPECT_EQ(sounds.back().stack[0], bits(c.high ? c.smoke * 2 : c.smoke)) << "the sound takes it undivided";
    }
}

}  // namespace

namespace {

using namespace kind20_test;

class DestructibleWrecks : public Kind20Test {};

TEST_F(DestructibleWrecks, AWreckModelThatCannotBeMadeLeavesNoneAsStateFiveDoes) {
    write_u32(object + P::hit_points_per_setting, 5);
    write_u32(object + P::kind20_wreck_state, 4);
    // State 4 uses the fourth name. Overwriting it with one that has no model makes the creation
    // fail, and the outcome must equal that of the state without a wreck.
    write_cstring(Kind20Data::wreck_names[3], "nothing");
    const std::uint32_t h = spawn20();
    hit20(none, 9, 8, 5, false);
    send(h, task_msg_hit, hit);
    EXPECT_FALSE(alive(h));
    EXPECT_FALSE(object_in_grid());
}

TEST_F(DestructibleWrecks, AnObjectMadeAsAWreckWithoutModelEndsAtOnce) {
    // With no hit points the object starts out as a wreck, and with no wreck model there is
    // nothing to keep, so it ends while being spawned and no hit is sent.
    write_u32(object + P::hit_points_per_setting, 0);
    write_u32(object + P::kind20_wreck_state, Kind20Data::no_wreck);
    const std::uint32_t h = spawn20();
    EXPECT_FALSE(alive(h));
    EXPECT_FALSE(object_in_grid()) << "as after a destruction without a wreck";
    // Follows the wreck list from its head; a real handle found there would be an ended task left
    // in the list.
    for (std::uint32_t t : tasks_along(read_u16(Kind20Lists::wreck))) EXPECT_EQ(t, none);
}

}  // namespace
