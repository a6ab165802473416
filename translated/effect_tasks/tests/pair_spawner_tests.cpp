// The mirrored pair's spawners and its emitter, over the planted ground:
// the emitter's 128 bytes as the real emitter task copied them (the block
// cleared first, every constant distinct); the throttled spawner's switch,
// clock and due time, its colour by the tile, the spawn record, the still
// source and the mission-13 sprites (at most 7, even without a pair); the
// plain spawner without clock, ground query or sprites.
#include <bit>
#include <cmath>
#include <string>

#include "effect_tasks/tests/impacts_fixture.h"
#include "records/effects.h"

namespace {

using namespace effect_tasks_test;
using P = MirroredPairData;
using Rec = PairSpawnRecord;
using E_ = ParticleEmitterBlock;
using G = ParticleGroup;

// Scratch blocks 0x100 bytes apart: source() fills 48 bytes at frame, and the wanted emitter of
// 128 bytes is built at expect, so neither runs into the next.
constexpr std::uint32_t frame = 0x80598C00u, offset_record = 0x80598D00u, expect = 0x80598E00u;
constexpr float two31 = 2147483648.0f;

// The spawners' constants: distinct.
constexpr float interval = 0.75f, spacing_scale = 1.5f, parameter = 2.5f, rate_numerator = 3.0f;
// With g = distance / 10 the sprite count is trunc(20 / g), and a sprite's size is (r - 64) / 64
// plus half of g. Each value is an exact binary fraction, which lets the tests compare many
// results with plain equality.
constexpr float sprite_distance = 10.0f, sprite_size_scale = 0.5f, sprite_count = 20.0f, sprite_centre = 64.0f,
                sprite_divisor = 64.0f, sprite_least = 0.0625f;
// These differ from the throttled spawner's spacing, parameter and rate, so a spawner that reads
// the other one's word fails its comparison.
constexpr float plain_spacing = 4.5f, plain_parameter = 5.5f, plain_rate = 6.5f;

// Plants the constants both spawners and the emitter read, then leaves a state in which the
// throttled spawner is free to fire: switch on, clock past the due time, source moving.
class PairSpawners : public ImpactsTest {
protected:
    // The base set-up runs first, and the ramp of emitter words comes before the two bounds,
    // because the ramp's range covers the bounds and would overwrite them.
    void SetUp() override {
        ImpactsTest::SetUp();
        // The emitter's words from 0x80034048 to 0x80034078, bounds 2^31.
        for (std::uint32_t a = P::emitter_radius; a <= P::death_bound; a += 4) {
            // Neighbouring words differ by 0.125, starting at 1.0, so a field filled from the
            // wrong word shows up. The steps are exact in single precision.
            write_float(a, 1.0f + 0.125f * static_cast<float>((a - P::emitter_radius) / 4));
        }
        write_float(P::birth_bound, two31);
        write_float(P::death_bound, two31);
        const std::pair<std::uint32_t, float> values[] = {
            {P::interval, interval}, {P::spacing_scale, spacing_scale}, {P::parameter, parameter},
            {P::rate_numerator, rate_numerator}, {P::sprite_distance, sprite_distance},
            {P::sprite_size_scale, sprite_size_scale}, {P::sprite_count, sprite_count},
            {P::sprite_centre, sprite_centre}, {P::sprite_divisor, sprite_divisor}, {P::sprite_least, sprite_least},
            {P::plain_spacing_scale, plain_spacing}, {P::plain_parameter, plain_parameter},
            {P::plain_rate_numerator, plain_rate}};
        for (const auto& [at, v] : values) write_float(at, v);
        // The bytes ascend so that their order shows too: read as one big-endian word the two
        // colours are 0x61626364 and 0x71727374, which the sprite test expects.
        for (std::uint32_t k = 0; k < 4; ++k) {
            write_u8(P::sprite_colour_1 + k, static_cast<std::uint8_t>(0x61 + k));
            write_u8(P::sprite_colour_2 + k, static_cast<std::uint8_t>(0x71 + k));
        }
        write_u8(EffectSceneData::effect_switch_byte, 1);
        // Clock 20 against a due time of 10 lets the first spawn through. That spawn moves the due
        // time to 20.75, so a test that spawns again at the same clock must write the mark back to
        // 10 first.
        write_float(game_clock, 20.0f);
        write_float(EffectClockMarks::mirrored_pair, 10.0f);
        source(9.0f, 11.0f, {0.0f, 0.0f, 2.0f});
    }
    // The moving object's frame: position at the viewer's height, forward
    // +z, up -y, velocity.
    void source(float x, float z, std::array<float, 3> v) {
        // Twelve consecutive floats in the order position, forward, up, velocity. The y of the
        // position stays 0, which lets a test tell the source's height from the ground's.
        const float f[12] = {x, 0.0f, z, 0, 0, 1, 0, -1, 0, v[0], v[1], v[2]};
        for (int k = 0; k < 12; ++k) write_float(frame + 4 * k, f[k]);
    }
    // The defaults make a valid, moving spawn. They are all different, so two swapped arguments
    // cannot both match the record.
    struct Args {
        std::uint32_t follow = 0x0031;
        float spacing = 2.0f, turn_up = 0.25f, turn_forward = -0.5f, size_base = 1.25f, divisor = 4.0f;
        std::uint32_t offset = offset_record;
        float emitter_size = 0.75f;
    };
    // Passes nine words: four in the first list and five in the second, with the frame's address
    // after follow. Floats travel as their raw bits, so the order here has to match the routine's
    // signature.
    void spawn(GeneratedFunction* fn, const Args& a) {
        run(fn, {a.follow, frame, bits(a.spacing), bits(a.turn_up)},
            {bits(a.turn_forward), bits(a.size_base), bits(a.divisor), a.offset, bits(a.emitter_size)});
    }
    // Fills the 0x800 bytes below the stack top with a pattern that is not zero. A byte that the
    // emitter routine forgets to clear in a block built there then reads 0xA5 and not a lucky 0.
    void dirty_stack() {
        for (std::uint32_t a = default_stack_top - 0x800; a < default_stack_top; a += 4) write_u32(a, 0xA5A5A5A5u);
    }
    // Truncates toward zero and keeps the low 16 bits, as a halfword store would: 70000.5 gives
    // 70000, then 4464. The argument must be neither negative nor 2^32 or more, since the cast is
    // undefined there.
    static std::uint32_t U(float x) { return static_cast<std::uint32_t>(std::trunc(x)) & 0xFFFF; }
    float K(std::uint32_t a) const { return read_float(a); }
};

// Builds the wanted block by hand in emulated memory, then compares it with the task's block byte
// by byte, so padding and untouched fields are checked along with the named ones.
TEST_F(PairSpawners, TheEmitterBlockIsClearedThenFilledFieldByField) {
    struct Case {
        const char* name;
        std::uint32_t mission, resource;
    };
    // The third case keeps mission 4 while giving a resource, which proves that given colours win
    // over the mission's own table.
    for (const Case& c : {Case{"default colours", 3, 0}, Case{"mission 4's", 4, 0}, Case{"given colours", 4, 0x80598F00u}}) {
        SCOPED_TRACE(c.name);
        write_u32(mission_number, c.mission);
        const std::uint32_t at = vec(0, 1.0f, 2.0f, 3.0f);
        const float size = 1.75f, param = 0.625f;
        // Must come straight before the call, so that nothing else has rewritten the stack in
        // between.
        dirty_stack();
        const std::uint32_t h = run(func_8006B4C8, {no_task, at, 0, bits(size)}, {bits(param), c.resource}) & 0xFFFF;
        ASSERT_NE(h, no_task);
        // Starting from zero states the rule for the rest: a field not written below has to be
        // zero in the real block.
        for (std::uint32_t w = 0; w < E_::size; w += 4) write_u32(expect + w, 0);
        const float axis = K(P::emitter_axis), life = K(P::emitter_life);
        write_float(expect + E_::radius, K(P::emitter_radius));
        for (std::uint32_t k = 0; k < 12; k += 4) write_u32(expect + E_::position + k, read_u32(at + k));
        // The parameter becomes a velocity along -y, which is up in these frames: 0.625 is stored
        // as -0.625.
        write_float(expect + E_::velocity + 4, -param);
        // One planted word serves both axes: it goes to the z of the first and the x of the
        // second, and their other components stay 0.
        write_float(expect + E_::axis_a + 8, axis);
        write_float(expect + E_::axis_b, axis);
        write_float(expect + E_::position_spread, K(P::emitter_spread));
        write_u16(expect + E_::range_a, 30);
        write_u16(expect + E_::range_b, 30);
        write_float(expect + E_::rate, K(P::emitter_rate));
        write_float(expect + E_::life, life);
        write_float(expect + E_::drag, K(P::emitter_drag));
        write_float(expect + E_::draw_a, axis);
        write_u32(expect + E_::frames, texture_indexes + 28);
        // A given resource is used as it is. Without one the address is the colour table plus 128,
        // and mission 4 moves it another 64 bytes on, to 192.
        const std::uint32_t colours = c.resource != 0 ? c.resource : colour_table + 128 + (c.mission == 4 ? 64 : 0);
        write_u32(expect + E_::colours, colours);
        write_u8(expect + E_::frame_count, 1);
        write_u8(expect + E_::colour_count, 16);
        // The grouping follows the routine's order of float operations. Regrouping the products
        // could round differently and, after truncation, change the stored halfword.
        write_u16(expect + E_::size_birth, U(K(P::birth_a) + (size * life) * K(P::birth_b)));
        write_u16(expect + E_::size_death, U(K(P::death_a) + (K(P::death_factor) * size * life) * K(P::death_b)));
        write_u16(expect + E_::budget, 5);
        write_u32(expect + E_::mesh_flags, 0x09000000u);
        write_u16(expect + E_::flags, 3);
        const std::uint32_t E = read_u32(record_of(h) + GameTaskRecord::data);
        // No assertion stops the loop, so a wrong layout lists all its differing offsets at once.
        for (std::uint32_t b = 0; b < E_::size; ++b) EXPECT_EQ(read_u8(E + b), read_u8(expect + b)) << "byte +0x" << std::hex << b;
        EXPECT_EQ(read_u32(E + G::forces), EmitterRecipeData::force_1);
        end(h);
    }
}

TEST_F(PairSpawners, NothingAtAllWhileTheSwitchIsOffOrBeforeTheDueTime) {
    // Mission 13 would throw sprites as well as the pair, so an empty list here rules out both.
    write_u32(mission_number, 13);
    struct Case {
        const char* name;
        std::uint32_t on;
        float clock;
    };
    // The second clock is the largest float below 10, the tightest value that must still be
    // refused.
    for (const Case& c : {Case{"switch off", 0, 20.0f}, Case{"before the due time", 1, std::nextafter(10.0f, 0.0f)}}) {
        SCOPED_TRACE(c.name);
        forget();
        write_u8(EffectSceneData::effect_switch_byte, static_cast<std::uint8_t>(c.on));
        write_float(game_clock, c.clock);
        // An unchanged seed shows that the routine returned before drawing a random number.
        const std::uint32_t seed = read_u32(random_seed);
        spawn(func_8006BD80, {});
        EXPECT_TRUE(made.empty());
        EXPECT_TRUE(traced.empty());
        EXPECT_EQ(read_u32(random_seed), seed);
        EXPECT_EQ(read_float(EffectClockMarks::mirrored_pair), 10.0f);
    }
    // At the due time exactly it spawns, and moves the due time on.
    forget();
    // A clock equal to the due time passes, so the comparison refuses strictly earlier clocks. The
    // mark then becomes 10.75.
    write_u8(EffectSceneData::effect_switch_byte, 1);
    write_float(game_clock, 10.0f);
    spawn(func_8006BD80, {});
    EXPECT_EQ(made_by("pair").size(), 1u);
    EXPECT_EQ(read_float(EffectClockMarks::mirrored_pair), 10.0f + interval);
}

TEST_F(PairSpawners, TheSpawnRecordCarriesTheArgumentsAndTheTilesColour) {
    for (const bool flagged : {true, false}) {
        SCOPED_TRACE(flagged);
        forget();
        // The first pass leaves the mark at 20.75 while the clock stays at 20, so without this
        // reset the second pass would spawn nothing.
        write_float(EffectClockMarks::mirrored_pair, 10.0f);
        // The point (3, 3) lies on a flagged tile of the planted ground and (9, 11) on an
        // unflagged one.
        source(flagged ? 3.0f : 9.0f, flagged ? 3.0f : 11.0f, {1.0f, 0.0f, 2.0f});
        const Args a;
        spawn(func_8006BD80, a);
        const auto pairs = made_by("pair");
        ASSERT_EQ(pairs.size(), 1u);
        const auto& b = pairs[0].block;
        EXPECT_EQ(word(b, Rec::frame), frame);
        EXPECT_EQ(word(b, Rec::offset), offset_record);
        // On a flagged tile the record gets the fixed colour and no resource; elsewhere both words
        // hold the same ramp address.
        EXPECT_EQ(word(b, Rec::colour), flagged ? P::flagged_colour : SpriteParticleData::ramp_a);
        EXPECT_EQ(word(b, Rec::resource), flagged ? 0u : SpriteParticleData::ramp_a);
        // The spacing is scaled on the way in, 2 x 1.5 = 3, while the rate below is a quotient, 3
        // / 4 = 0.75.
        EXPECT_EQ(fword(b, Rec::spacing), a.spacing * spacing_scale);
        EXPECT_EQ(fword(b, Rec::size_base), a.size_base);
        EXPECT_EQ(fword(b, Rec::turn_up), a.turn_up);
        EXPECT_EQ(fword(b, Rec::turn_forward), a.turn_forward);
        EXPECT_EQ(fword(b, Rec::rate), rate_numerator / a.divisor);
        EXPECT_EQ(fword(b, Rec::emitter_size), a.emitter_size);
        EXPECT_EQ(fword(b, Rec::emitter_parameter), parameter);
        EXPECT_EQ(half(b, Rec::follow), a.follow);
        EXPECT_TRUE(made_by("sprite").empty()) << "mission 3 throws no sprites";
    }
}

// Crosses four sources with two missions to show that the pair and the sprites are decided
// independently of each other.
TEST_F(PairSpawners, AStillSourceOrNoSizeSpawnsNoPairButMissionThirteenStillThrowsSprites) {
    struct Case {
        const char* name;
        std::array<float, 3> v;
        float size_base;
    };
    for (const Case& c : {Case{"still", {0, 0, 0}, 1.0f}, Case{"size 0", {0, 0, 1}, 0.0f}, Case{"size below 0", {0, 0, 1}, -1.0f},
                          Case{"moving", {0, 0, 1}, 1.0f}}) {
        SCOPED_TRACE(c.name);
        for (const std::uint32_t mission : {3u, 13u}) {
            forget();
            write_u32(mission_number, mission);
            write_float(EffectClockMarks::mirrored_pair, 10.0f);
            source(0.0f, 40.0f, c.v);
            Args a;
            a.size_base = c.size_base;
            spawn(func_8006BD80, a);
            // Looking at z alone is enough because no case moves along x or y. A size of exactly 0
            // counts as no size.
            const bool pair = c.size_base > 0.0f && c.v[2] != 0.0f;
            EXPECT_EQ(made_by("pair").size(), pair ? 1u : 0u);
            // 40 from the viewer: g = 4, c = trunc(20 / 4) = 5.
            EXPECT_EQ(made_by("sprite").size(), mission == 13 ? 5u : 0u);
            // One call serves all five sprites, and it happens even when no pair is made.
            EXPECT_EQ(traced_count("func_8006894C"), mission == 13 ? 1u : 0u);
            // The due time moves on even for a refused pair, and it counts from the clock: 20 +
            // 0.75 = 20.75, not 10.75 from the old mark.
            EXPECT_EQ(read_float(EffectClockMarks::mirrored_pair), 20.0f + interval);
        }
    }
}

TEST_F(PairSpawners, TheMissionThirteenSpritesAreAtMostSevenFromTheGroundUnderTheSource) {
    write_u32(mission_number, 13);
    // At 25 the quotient is 20 / 2.5 = 8, cut to 7; at 28 it is 7.14, already 7 by truncation; at
    // 250 it is 0.8, so none. Distance 0 has no usable quotient and expects one sprite, not the
    // cap.
    const std::pair<float, std::uint32_t> cases[] = {{0.0f, 1}, {10.0f, 7}, {25.0f, 7}, {28.0f, 7}, {40.0f, 5},
                                                     {100.0f, 2}, {250.0f, 0}};
    for (const auto& [d, n] : cases) {
        SCOPED_TRACE(d);
        forget();
        write_float(EffectClockMarks::mirrored_pair, 10.0f);
        source(0.0f, d, {0, 0, 1});
        // A known seed lets the test replay the draws that the spawner makes.
        const std::uint32_t seed = 0x0BADCAFEu | 1;
        write_u32(random_seed, seed);
        spawn(func_8006BD80, {});
        const auto sprites = made_by("sprite");
        ASSERT_EQ(sprites.size(), n);
        // The size grows with distance: 40 away gives 0.5 x 4 = 2, and at the viewer it is 0.
        const float S = sprite_size_scale * (d / sprite_distance);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const Made& m = sprites[i];
            EXPECT_EQ(m.at[0], 0.0f);
            // The height is the ground's, not the 0 that source() wrote.
            EXPECT_EQ(m.at[1], ground);
            EXPECT_EQ(m.at[2], d);
            EXPECT_EQ(m.bytes[0], 0x61626364u);
            EXPECT_EQ(m.bytes[1], 0x71727374u);
            // Sprite i uses draw i + 1, so there is one draw for each sprite and none before the
            // first.
            const std::uint32_t r = translated::testing::RandomDraws::draw(seed, static_cast<std::uint32_t>(i + 1)) & 0x7F;
            // The low seven bits give 0 to 127, hence an offset from -1 to 0.984. At distance 10
            // the base is 0.5, so r = 32 gives exactly 0 and takes the least size.
            float size = (static_cast<float>(r) - sprite_centre) / sprite_divisor + S;
            if (!(size > 0.0f)) size = sprite_least;
            EXPECT_EQ(fword(m.block, ThrownSpriteArgs::size_), size);
        }
    }
}

TEST_F(PairSpawners, ThePlainSpawnerHasNoClockNoGroundQueryAndNoSprites) {
    // Mission 13 and a clock of 0, before the due time of 10, would bring sprites or a refusal
    // from the throttled spawner; neither may matter here.
    write_u32(mission_number, 13);
    write_float(game_clock, 0.0f);
    for (const bool flagged : {true, false}) {
        SCOPED_TRACE(flagged);
        forget();
        // Motion along y alone already counts as moving.
        source(flagged ? 3.0f : 9.0f, flagged ? 3.0f : 11.0f, {0.0f, 1.0f, 0.0f});
        const Args a;
        spawn(func_8006C4E4, a);
        const auto pairs = made_by("pair");
        ASSERT_EQ(pairs.size(), 1u);
        const auto& b = pairs[0].block;
        // The colour is the same on both tiles, which is how the absence of a ground query shows.
        EXPECT_EQ(word(b, Rec::colour), P::flagged_colour);
        EXPECT_EQ(word(b, Rec::resource), 0u);
        // Here 2 x 4.5 = 9, and the rate is 6.5 / 4 = 1.625.
        EXPECT_EQ(fword(b, Rec::spacing), a.spacing * plain_spacing);
        EXPECT_EQ(fword(b, Rec::rate), plain_rate / a.divisor);
        EXPECT_EQ(fword(b, Rec::emitter_parameter), plain_parameter);
        EXPECT_EQ(half(b, Rec::follow), a.follow);
        EXPECT_TRUE(made_by("sprite").empty());
        EXPECT_EQ(read_float(EffectClockMarks::mirrored_pair), 10.0f);
    }
    // Clearing the records of the loop's spawns is needed once; the two refusals that follow must
    // add nothing.
    forget();
    source(9.0f, 11.0f, {0.0f, 0.0f, 0.0f});
    spawn(func_8006C4E4, {});
    EXPECT_TRUE(made.empty()) << "a still source";
    write_u8(EffectSceneData::effect_switch_byte, 0);
    // The source moves again, so that the switch is the sole reason for the refusal.
    source(9.0f, 11.0f, {0.0f, 0.0f, 1.0f});
    spawn(func_8006C4E4, {});
    EXPECT_TRUE(made.empty()) << "the switch off";
}

}  // namespace
