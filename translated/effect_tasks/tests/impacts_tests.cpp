// The impacts over a planted ground grid, seen through the create messages
// of the handlers they start and the routines they call: the answer by
// tile, the random draws only for the player's shots on ordinary tiles,
// the ground sprite's strict clock test, the pick among debris, burst and
// nothing, the flagged tile's ring; the spray's count by distance and its
// sizes from the seeded draws; the explosion's light below the point; and,
// with the asset writer's model loaded, the spray's and the explosion's
// model effects as their real handler holds them.
#include <cmath>

#include "records/ground.h"

#include "effect_tasks/tests/impacts_fixture.h"

namespace {

using namespace effect_tasks_test;
using I = ImpactData;
using V = ImpactValues;

// Runs single hits through func_8006933C. Both point helpers write vector slot 0, so only the
// point planted last is valid; the aim point has slot 1 and the draw count slot 2, which lets a
// count run without moving either of them.
class Impacts : public ImpactsTest {
protected:
    // A flagged point (cell 1, 1) and an ordinary one.
    std::uint32_t flagged_point(float y = 2.0f) { return vec(0, 3.0f, y, 3.0f); }
    // With tiles two units wide, x = 9 and z = 11 fall in cell (4, 5), well inside the 8 by 8 grid
    // and away from the flagged cell.
    std::uint32_t ordinary_point(float y = 2.0f) { return vec(0, 9.0f, y, 11.0f); }
    std::uint32_t aim() { return vec(1, -4.0f, 100.0f, 6.0f); }
    // The causer is compared with the task that SetUp plants as object 0's own, so passing
    // player_task makes this the player's hit and other_task anyone else's. The result is the
    // routine's v0: 1 for a flagged tile, 0 for an ordinary one.
    std::uint32_t hit(std::uint32_t P, std::uint32_t causer) { return run(func_8006933C, {P, aim(), causer, 0}); }
    // The draws the hit's own sprite takes, counted on the sprite alone.
    int sprite_draws() {
        // Counts by running the sprite routine for real and measuring how far the seed moved. The
        // seed is put back afterwards, but forget() also drops every recorded message and trace,
        // so this has to run before the hit under test, never between the hit and its checks.
        const std::uint32_t before = read_u32(random_seed);
        run(func_80058C7C, {vec(2, 9.0f, 2.0f, 11.0f), bits(1.0f), SpriteParticleData::ramp_a});
        const int n = translated::testing::RandomDraws::draws_between(before, read_u32(random_seed));
        write_u32(random_seed, before);
        forget();
        return n;
    }
    // A seed whose draw after the sprite's gives the pick (as the game
    // takes it: a signed 16-bit value, remainder 100).
    std::uint32_t seed_picking(std::uint32_t pick) {
        // The draw count is taken once, at whatever seed is current, and then used for every
        // candidate seed. The search therefore relies on the sprite taking the same number of
        // draws for each seed.
        const auto at = static_cast<std::uint32_t>(sprite_draws() + 1);
        // The loop has no bound, so the pick must lie in 0 to 99; a larger one would never match.
        for (std::uint32_t seed = 1;; seed += 2) {
            // The sign matters: a draw of 0xFFCE is -50, its remainder is -50, and as an unsigned
            // value that does not equal 50. Dropping the signed cast would accept seeds that the
            // game's own pick reads differently.
            const auto r = static_cast<std::int16_t>(translated::testing::RandomDraws::draw(seed, at) & 0xFFFF);
            if (static_cast<std::uint32_t>(r % 100) == pick) return seed;
        }
    }
};

// Walks the tile, mission and causer combinations and checks the answer, the routines started and
// the random draws taken. A draws value of -1 marks a row whose draws are not compared.
TEST_F(Impacts, TheTileDecidesTheAnswerAndOnlyThePlayersOrdinaryHitsDraw) {
    struct Case {
        const char* name;
        std::uint32_t mission;
        bool flagged, player;
        std::uint32_t answer;
        int draws;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"flagged, mission 13, other: nothing at all", 13, true, false, 1, 0, {"func_8006933C"}},
        {"flagged, mission 13, player: the spray", 13, true, true, 1, -1, {"func_8006933C", "func_80069100"}},
        {"flagged, mission 3, other: emitter and sprite", 3, true, false, 1, 0,
         {"func_8006933C", "func_800684A4", "func_8003908C", "func_80058C7C"}},
        {"ordinary, mission 3, other: the sprite", 3, false, false, 0, 0, {"func_8006933C", "func_80058C7C"}},
        {"ordinary, mission 13, other: the sprite", 13, false, false, 0, 0, {"func_8006933C", "func_80058C7C"}},
        {"ordinary, mission 3, player: one draw", 3, false, true, 0, 1, {"func_8006933C", "func_80058C7C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        // The mission and seed are written afresh for each row, because the hit before has moved
        // the seed on.
        write_u32(mission_number, c.mission);
        // The pick of 50 throws nothing.
        const std::uint32_t seed = seed_picking(50);
        write_u32(random_seed, seed);
        // This second count also clears the trace, so the list compared below starts with the hit
        // itself. On a flagged tile no sprite draws are added to the expected total.
        const int sprite = c.flagged ? 0 : sprite_draws();
        const std::uint32_t P = c.flagged ? flagged_point() : ordinary_point();
        EXPECT_EQ(hit(P, c.player ? player_task : other_task), c.answer);
        // On a flagged tile outside mission 13 the hit also starts other routines and its sprite,
        // so that row's draws are left out of the comparison even though its draws value is 0.
        const int flagged_sprite = c.flagged && c.mission != 13 ? -1 : 0;
        if (c.draws >= 0 && flagged_sprite == 0) {
            // For the player's ordinary hit this is the sprite's draws plus one for the pick. For
            // the flagged hit in mission 13 by another task it is 0, so the seed must not have
            // moved at all.
            EXPECT_EQ(translated::testing::RandomDraws::draws_between(seed, read_u32(random_seed)), sprite + c.draws);
        }
        // The spray starts further traced routines of its own, func_8006894C among them, so an
        // exact list would not match here; this row only asks that the spray ran once.
        if (c.calls.size() == 2 && c.calls[1] == "func_80069100") {
            EXPECT_EQ(traced_count("func_80069100"), 1u);
        } else {
            EXPECT_EQ(traced, c.calls);
        }
        EXPECT_TRUE(made_by("ring").empty()) << "the switch byte is 0";
        EXPECT_TRUE(made_by("debris").empty());
    }
}

TEST_F(Impacts, TheGroundSpriteComesOnlyWhenTheClockIsStrictlyPastTheInterval) {
    const float mark = 1.0f;
    // 1.0 + 0.5 is exact in floating point, so the first clock sits precisely on the limit and the
    // next one is the smallest float above it.
    const float exact = mark + V::interval;
    for (const float clock : {exact, std::nextafter(exact, 10.0f), 3.0f}) {
        SCOPED_TRACE(clock);
        forget();
        // Planted again in each round, since a hit that leaves a ground sprite moves the mark up
        // to the clock.
        write_float(EffectClockMarks::ground_sprite, mark);
        write_float(game_clock, clock);
        // A pick of 50 keeps debris and the burst out of the round. The search forgets earlier
        // records as it runs, so only this hit's messages are read.
        write_u32(random_seed, seed_picking(50));
        EXPECT_EQ(hit(ordinary_point(), player_task), 0u);
        const auto marks = made_by("mark");
        // At the limit itself nothing is made and the mark stays at 1.0, so a refused sprite does
        // not restart the interval.
        if (clock == exact) {
            EXPECT_TRUE(marks.empty());
            EXPECT_EQ(read_float(EffectClockMarks::ground_sprite), mark);
            continue;
        }
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(read_float(EffectClockMarks::ground_sprite), clock);
        EXPECT_EQ(fword(marks[0].block, FadingSpriteArgs::x), 9.0f);
        EXPECT_EQ(fword(marks[0].block, FadingSpriteArgs::z), 11.0f);
        EXPECT_EQ(fword(marks[0].block, FadingSpriteArgs::half_width), V::half);
        EXPECT_EQ(fword(marks[0].block, FadingSpriteArgs::half_length), V::half);
        EXPECT_EQ(half(marks[0].block, FadingSpriteArgs::kind), I::ground_sprite_kind);
    }
    forget();
    write_float(EffectClockMarks::ground_sprite, 0.0f);
    write_float(game_clock, 3.0f);
    // The clock is 3.0 past the mark, far beyond the interval of 0.5, so only the causer can be
    // what holds the sprite back.
    EXPECT_EQ(hit(ordinary_point(), other_task), 0u);
    EXPECT_TRUE(made_by("mark").empty()) << "only the player's hits leave a ground sprite";
}

// The picks stand on both sides of each boundary: 1 and 2 between debris and burst, 9 and 10
// between burst and nothing, with 0 and 99 as the ends of the range.
TEST_F(Impacts, ThePlayersPickThrowsDebrisForZeroAndOneABurstForTwoToNine) {
    for (const std::uint32_t pick : {0u, 1u, 2u, 9u, 10u, 99u}) {
        SCOPED_TRACE(pick);
        forget();
        write_u32(random_seed, seed_picking(pick));
        const std::uint32_t P = ordinary_point(1.0f);
        EXPECT_EQ(hit(P, player_task), 0u);
        const auto pieces = made_by("debris");
        ASSERT_EQ(pieces.size(), pick <= 1 ? 1u : 0u);
        EXPECT_EQ(traced_count("func_80068250"), pick >= 2 && pick <= 9 ? 1u : 0u);
        if (pick > 1) continue;
        const Made& d = pieces[0];
        // The position word is the address of the hit point itself. The second word points at a
        // separate triple made of the aim point's x and z with the planted -3.0 between them; the
        // aim point's own height of 100 does not appear.
        EXPECT_EQ(word(d.block, DebrisArgs::position), P);
        EXPECT_EQ(d.next[0], -4.0f) << "the aim point's x";
        EXPECT_EQ(d.next[1], V::debris_up);
        EXPECT_EQ(d.next[2], 6.0f) << "the aim point's z";
        EXPECT_EQ(fword(d.block, DebrisArgs::rate), 20.0f);
        // Size and life are expected to match the words planted for the hit sprite's scale, 0.75,
        // and the ground sprite's interval, 0.5, so changing either constant affects the debris as
        // well.
        EXPECT_EQ(fword(d.block, DebrisArgs::piece_size), V::hit_sprite);
        EXPECT_EQ(fword(d.block, DebrisArgs::life), V::interval);
    }
}

TEST_F(Impacts, InMissionThirteenAnOrdinaryHitHighEnoughAddsTheSpray) {
    write_u32(mission_number, 13);
    // Unlike the clock test, this limit is inclusive: a height of exactly 5.0 adds the spray, and
    // the nearest float below it does not.
    for (const float y : {V::spray_height, V::spray_height + 1.0f, std::nextafter(V::spray_height, 0.0f)}) {
        SCOPED_TRACE(y);
        forget();
        write_u32(random_seed, seed_picking(50));
        EXPECT_EQ(hit(ordinary_point(y), player_task), 0u);
        EXPECT_EQ(traced_count("func_80069100"), y >= V::spray_height ? 1u : 0u);
    }
}

// The ring's height comes from the ground and not from the hit point: 7.0 - 0.125 = 6.875,
// although the point is at 2.0.
TEST_F(Impacts, AFlaggedTileRaisesARingBelowTheGroundWhileTheSwitchIsOn) {
    write_u8(EffectSceneData::effect_switch_byte, 1);
    EXPECT_EQ(hit(flagged_point(), other_task), 1u);
    const auto rings = made_by("ring");
    ASSERT_EQ(rings.size(), 1u);
    const Made& r = rings[0];
    // The ring's block is recorded with 12 bytes beyond its arguments, and its scale word must
    // point exactly there. The triple is therefore read back through the first word, as r.at, and
    // the position through the second, as r.next.
    EXPECT_EQ(word(r.block, RingEffectArgs::scale), r.address + RingEffectArgs::size) << "its own scale triple";
    EXPECT_EQ(r.next[0], 3.0f);
    EXPECT_EQ(r.next[1], ground - V::flagged_depth);
    EXPECT_EQ(r.next[2], 3.0f);
    EXPECT_EQ(r.at[0], V::ring_side);
    EXPECT_EQ(r.at[1], V::ring_up);
    EXPECT_EQ(r.at[2], V::ring_side);
    EXPECT_EQ(fword(r.block, RingEffectArgs::widening), V::ring_widening);
    EXPECT_EQ(fword(r.block, RingEffectArgs::age_rate), V::ring_age);
    EXPECT_EQ(fword(r.block, RingEffectArgs::amplitude), V::ring_up);
    EXPECT_EQ(half(r.block, RingEffectArgs::follow), no_task);
    // Reading from one byte before the mode takes both bytes as a big-endian halfword, so the byte
    // in front is checked together with the mode.
    EXPECT_EQ(half(r.block, RingEffectArgs::mode - 1), I::ring_mode);
    EXPECT_EQ(traced, (std::vector<std::string>{"func_8006933C", "func_800684A4", "func_8003908C", "func_80058C7C"}));
}

// Off the grid the tile query folds the point back onto the grid (the
// fixture's words: a tile's span of two units, the offset of one tile)
// and the hit takes the tile it lands on: x = -50 folds to 2 + (-50 + 50),
// cell (1, 1), the flagged one, which raises the ring; x = 500 folds to
// 500 - 500, cell (0, 1), an ordinary tile. A point the fold leaves off the
// grid (the far fold's word 0) is ordinary.
TEST_F(Impacts, APointOffTheGridIsHitAsTheTileItFoldsOnto) {
    write_u8(EffectSceneData::effect_switch_byte, 1);
    struct Case {
        float x;
        bool unfolded_beyond;
        std::uint32_t answer;
    } cases[] = {{-50.0f, false, 1}, {500.0f, false, 0}, {500.0f, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << (c.unfolded_beyond ? ", not folded" : ""));
        forget();
        // Written in every round, so that no case depends on the fold word left by the one before.
        write_float(GroundData::flag_fold_x.beyond_scale, c.unfolded_beyond ? 0.0f : 0.5f);
        EXPECT_EQ(hit(vec(0, c.x, 2.0f, 3.0f), other_task), c.answer);
        EXPECT_EQ(made_by("ring").size(), c.answer == 1 ? 1u : 0u);
        // The hit's sprite comes in all three cases; only the ring depends on the tile.
        EXPECT_EQ(traced_count("func_80058C7C"), 1u);
    }
}

class Sprays : public ImpactsTest {
protected:
    // The viewer stands at the origin, so with x = 0 the z given is the distance. The point's
    // height is 0, which lets the tests tell it from the ground at 7.
    std::uint32_t spray(float x, float z, float s) { return run(func_80069100, {vec(0, x, 0.0f, z), bits(s)}); }
};

// The distances probe the truncation and the cap: 25 gives exactly 8 and is thrown as 7, 28 gives
// 7.14 and so 7 without the cap, 199 still gives 1, and 250 gives 0.8 and so none. Distance 0,
// where the quotient has no value, is expected to give one sprite.
TEST_F(Sprays, TheCountFallsWithDistanceFromOneAtTheViewerToNoneFarAway) {
    // c = d / 10, n = trunc(20 / c) = trunc(200 / d), 8 or more thrown as 7.
    const std::pair<float, std::uint32_t> cases[] = {{0.0f, 1}, {20.0f, 7}, {25.0f, 7}, {28.0f, 7}, {40.0f, 5},
                                                     {100.0f, 2}, {199.0f, 1}, {250.0f, 0}};
    for (const auto& [d, n] : cases) {
        SCOPED_TRACE(d);
        forget();
        spray(0.0f, d, 0.5f);
        const auto sprites = made_by("sprite");
        ASSERT_EQ(sprites.size(), n);
        for (const Made& m : sprites) {
            EXPECT_EQ(m.at[0], 0.0f);
            EXPECT_EQ(m.at[1], ground) << "thrown from the ground under the point";
            EXPECT_EQ(m.at[2], d);
            EXPECT_EQ(half(m.block, ThrownSpriteArgs::unused), no_task);
        }
        // Holds at 250 too, where no sprite is thrown: this routine does not depend on the count.
        EXPECT_EQ(traced_count("func_8006894C"), 1u);
    }
}

TEST_F(Sprays, EachSizeComesFromItsDrawAndIsNeverZeroOrBelow) {
    for (const auto& [d, s] : {std::pair{0.0f, 0.5f}, std::pair{20.0f, 0.001f}, std::pair{20.0f, 0.05f}}) {
        SCOPED_TRACE(d);
        forget();
        // Both cases at distance 20 get the same seed and hence the same draws, so they differ
        // only in the base size, 0.002 against 0.1.
        const std::uint32_t seed = 0x13579BDFu + static_cast<std::uint32_t>(d);
        write_u32(random_seed, seed);
        spray(0.0f, d, s);
        const auto sprites = made_by("sprite");
        const float c = d / V::spray_distance;
        const float base = s * c;
        std::size_t least = 0;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            // Sprite i takes draw i + 1, and the low seven bits give 0 to 127, which the next line
            // maps to -1 up to just under 1 before the base is added.
            const std::uint32_t r = translated::testing::RandomDraws::draw(seed, static_cast<std::uint32_t>(i + 1)) & 127;
            float size = (static_cast<float>(r) - V::spray_centre) / V::spray_divisor + base;
            // The least size replaces only results that are not above zero; it is no general
            // minimum. With a base of 0.1, r = 57 gives about -0.009 and becomes 0.03125, while r
            // = 58 gives about 0.006 and is kept although it is smaller.
            if (!(size > 0.0f)) size = V::spray_least;
            least += size == V::spray_least;
            const float got = fword(sprites[i].block, ThrownSpriteArgs::size_);
            EXPECT_EQ(got, size) << i;
            EXPECT_GT(got, 0.0f);
        }
        // One draw for each sprite and no others; an extra draw anywhere in the spray would shift
        // the sizes of the sprites after it.
        EXPECT_EQ(translated::testing::RandomDraws::draws_between(seed, read_u32(random_seed)), static_cast<int>(sprites.size()));
        if (d > 0.0f) { EXPECT_GT(least, 0u) << "the seed gives some sizes at or below 0"; }
    }
}

TEST_F(Sprays, TheColoursAreTheImagesCopiedByteByByte) {
    spray(0.0f, 40.0f, 0.5f);
    const auto sprites = made_by("sprite");
    // Without this an empty list would let the loop pass without checking a colour.
    ASSERT_FALSE(sprites.empty());
    for (const Made& m : sprites) {
        EXPECT_EQ(m.bytes[0], 0x11121314u);
        EXPECT_EQ(m.bytes[1], 0x21222324u);
    }
}

class Explosions : public ImpactsTest {};

TEST_F(Explosions, TheLightComesOnlyWhenTheGroundLiesFarEnoughBelow) {
    // g = ground - mark_depth = 6: the light only for a point above it.
    const float g = ground - V::mark_depth;
    // The comparison is strict: the nearest float above 6 gets a light, 6 itself does not.
    for (const float y : {g + 0.5f, std::nextafter(g, 100.0f), g, g - 1.0f}) {
        SCOPED_TRACE(y);
        forget();
        run(func_8006A0B4, {vec(0, 10.0f, y, 12.0f), bits(2.0f)});
        const auto lights = made_by("light");
        if (!(g < y)) {
            EXPECT_TRUE(lights.empty());
            continue;
        }
        ASSERT_EQ(lights.size(), 1u);
        const auto& b = lights[0].block;
        EXPECT_EQ(fword(b, LightParameters::x), 10.0f);
        // The light is placed at g, one unit under the ground, and not at the height of the
        // explosion. Its radius is the planted 6.0 even though the explosion's size here is 2.0.
        EXPECT_EQ(fword(b, LightParameters::y), g);
        EXPECT_EQ(fword(b, LightParameters::z), 12.0f);
        EXPECT_EQ(fword(b, LightParameters::radius), V::mark_radius);
        EXPECT_EQ(half(b, LightParameters::flags), LightParameters::animated | LightParameters::one_shot);
        // This word is the address planted at mark_colours, passed on as a pointer rather than as
        // colour bytes.
        EXPECT_EQ(word(b, LightParameters::colour), 0x80598A00u);
        EXPECT_EQ(b[LightParameters::first], I::mark_first);
        EXPECT_EQ(b[LightParameters::end], I::mark_end);
        EXPECT_EQ(fword(b, LightParameters::speed), V::mark_speed);
    }
}



// The bundles' model effects, made by their real handler over the asset
// writer's model: each on the particle list with its own instance, its
// basis at the bundle's point, its colour copied and its scales and rate
// from the bundle's words.
class LoadedImpacts : public LoadedImpactsTest {
protected:
    // The effect holds its growth and rate, not its end and duration: 0.5 to 1.5 over 0.25 becomes
    // a growth of 1.0 and a rate of 4.0. The remaining life must still be whole, so effects have
    // to be read before they are advanced. Comparing bits allows no rounding difference.
    static void expect_scales(const Effect& e, float initial, float end, float duration) {
        EXPECT_EQ(bits(e.initial), bits(initial));
        EXPECT_EQ(bits(e.growth), bits(end - initial));
        EXPECT_EQ(bits(e.rate), bits(life / duration));
        EXPECT_EQ(bits(e.remaining), bits(life));
    }
};

TEST_F(LoadedImpacts, TheSprayLeavesOneModelEffectOnTheGroundUnderThePointInItsColour) {
    std::vector<std::pair<float, std::vector<Effect>>> sprays;
    on_game_thread([&] {
        for (const float d : {0.0f, 40.0f, 250.0f}) {
            run(func_80069100, {vec(0, 1.5f, 0.0f, d), bits(0.5f)});
            // Collected after each run, because new_effects() returns only handles it has not
            // returned before; a single call at the end would mix the three sprays together.
            sprays.push_back({d, new_effects()});
        }
    });
    // The checks run after the game thread's body, and this first makes sure the body got through
    // all three distances.
    ASSERT_EQ(sprays.size(), 3u);
    std::set<std::uint32_t> instances;
    for (const auto& [d, effects] : sprays) {
        SCOPED_TRACE(d);
        ASSERT_EQ(effects.size(), 1u) << "one model effect, however many sprites";
        const Effect& e = effects[0];
        EXPECT_EQ(e.model, I::spray_model);
        EXPECT_EQ(e.at[0], 1.5f);
        EXPECT_EQ(e.at[1], ground) << "on the ground under the point";
        EXPECT_EQ(e.at[2], d);
        EXPECT_EQ(e.colour, 0x11121314u) << "the spray's first colour";
        expect_scales(e, 0.5f, 1.5f, 0.25f);
        EXPECT_NE(e.instance, 0u);
        EXPECT_TRUE(instances.insert(e.instance).second) << "each its own instance";
    }
}

TEST_F(LoadedImpacts, TheExplosionLeavesItsTwoModelEffectsAtThePointScaledByItsSize) {
    struct Blast {
        float y, s;
        std::vector<Effect> effects;
    };
    // One point lies above the ground and one below it, with different sizes, so neither a height
    // snapped to the ground nor an unscaled effect could pass.
    std::vector<Blast> blasts = {{ground + 3.0f, 2.0f, {}}, {ground - 2.0f, 0.5f, {}}};
    on_game_thread([&] {
        for (Blast& b : blasts) {
            run(func_8006A0B4, {vec(0, 10.0f, b.y, 12.0f), bits(b.s)});
            b.effects = new_effects();
        }
    });
    for (const Blast& b : blasts) {
        SCOPED_TRACE(b.y);
        ASSERT_EQ(b.effects.size(), 2u);
        // Looks the effect up by model, so the order on the particle list does not matter.
        // ADD_FAILURE does not leave the test, so a default effect is returned and the checks that
        // follow still run.
        const auto of = [&](std::uint32_t model) {
            for (const Effect& e : b.effects)
                if (e.model == model) return e;
            ADD_FAILURE() << "no model effect of model " << model;
            return Effect{};
        };
        const Effect a = of(I::explosion_model_a), c = of(I::explosion_model_b);
        // For size 2.0 this is a scale from 2.5 to 4.5 over 0.75; the size stretches the duration
        // as well as the scales.
        expect_scales(a, b.s * 1.25f, b.s * 2.25f, b.s * 0.375f);
        // The second lasts as long as the first grows: its duration is the
        // first's end scale.
        expect_scales(c, b.s * 3.25f, b.s * 4.25f, b.s * 2.25f);
        for (const Effect& e : {a, c}) {
            EXPECT_EQ(e.at[0], 10.0f);
            EXPECT_EQ(e.at[1], b.y) << "at the point itself, not on the ground";
            EXPECT_EQ(e.at[2], 12.0f);
            EXPECT_EQ(e.colour, 0x31323334u) << "the explosion's colour";
            EXPECT_NE(e.instance, 0u);
        }
        EXPECT_NE(a.instance, c.instance);
    }
}
}  // namespace
