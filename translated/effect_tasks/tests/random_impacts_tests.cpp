// The random impacts of mission 13 over a planted level of named points
// and the ground grid, seen through the create messages of the handlers
// they start: the gate (mission, clock) that reads and writes nothing, the
// candidates in front of the view within range, the choice by the seeded
// draw, the sprite count by distance, the debris piece with its share of
// draws, and the due time against gcc's double computation under qemu; the
// candidate list's bounds. With the asset writer's model loaded, the model
// effect as its real handler holds it, which also tells the chosen point.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <array>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/write_set.h"
#include "effect_tasks/tests/impacts_fixture.h"
#include "effect_tasks/tests/mips/effect_tasks_reference_cases.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "records/sound.h"

namespace {

using namespace effect_tasks_test;
using R = RandomImpactData;

constexpr std::uint32_t level = 0x80599000u, entries = 0x8059A000u, points = 0x8059C000u;
constexpr std::uint32_t most_entries = 0x800;

// The routine's constants: a range of 300 (squared 90000), the distance
// capped at 300 and divided by 10, 20 for the count (200 / distance).
struct Values {
    static constexpr float range = 90000.0f, size_scale = 0.5f, cap = 300.0f, divisor = 10.0f, count = 20.0f;
    static constexpr float spread_centre = 64.0f, spread_divisor = 32.0f, size_divisor = 64.0f, least = 0.03f;
    static constexpr float model_initial = 0.2f, model_end = 0.9f, model_duration = 0.4f, drop = 0.5f;
    static constexpr float draw_centre = 64.0f, size_spread = 0.01f, piece_size = 2.0f, life_divisor = 128.0f, life_base = 1.0f;
    static constexpr float due_centre = 64.0f, due_scale = 0.125f, due_divisor = 3.0f;
    static constexpr double due_base = 1.5;
};

// The scene on either world.
template <class World>
class RandomImpactsOn : public World {
protected:
    void SetUp() override {
        World::SetUp();
        using V = Values;
        const std::pair<std::uint32_t, float> values[] = {
            {R::range, V::range}, {R::size_scale, V::size_scale}, {R::distance_cap, V::cap},
            {R::distance_divisor, V::divisor}, {R::count_scale, V::count}, {R::spread_centre, V::spread_centre},
            {R::spread_divisor, V::spread_divisor}, {R::size_divisor, V::size_divisor}, {R::least_size, V::least},
            {R::model_initial, V::model_initial}, {R::model_end, V::model_end},
            {R::model_duration, V::model_duration}, {R::drop, V::drop}, {R::draw_centre, V::draw_centre},
            {R::piece_size_spread, V::size_spread}, {R::piece_size_base, V::piece_size},
            {R::piece_life_divisor, V::life_divisor}, {R::piece_life_base, V::life_base},
            {R::due_centre, V::due_centre}, {R::due_scale, V::due_scale}, {R::due_divisor, V::due_divisor}};
        for (const auto& [at, v] : values) this->write_float(at, v);
        this->write_double(R::due_base, V::due_base);
        for (std::uint32_t k = 0; k < 4; ++k) {
            this->write_u8(R::colour_1 + k, static_cast<std::uint8_t>(0x41 + k));
            this->write_u8(R::colour_2 + k, static_cast<std::uint8_t>(0x51 + k));
        }
        this->write_u32(mission_number, 13);
        this->write_float(game_clock, 50.0f);
        this->write_float(EffectClockMarks::random_impact, 10.0f);
        this->write_u32(ObjectGrid::address + ObjectGrid::level, level);
        set_points({});
    }
    // The level's named points, at these positions.
    void set_points(const std::vector<std::array<float, 3>>& at) {
        ASSERT_LE(at.size(), most_entries);
        this->write_u32(level + LevelFile::section_count(LevelFile::points), static_cast<std::uint32_t>(at.size()));
        this->write_u32(level + LevelFile::section_table(LevelFile::points), entries);
        for (std::uint32_t i = 0; i < at.size(); ++i) {
            const std::uint32_t e = points + 0x20 * i;
            this->write_u32(entries + 4 * i, e);
            for (int k = 0; k < 3; ++k) this->write_float(e + LevelPointRecord::position + 4 * k, at[i][k]);
        }
    }
    void impact() {
        this->set_args({0x11111111u, 0x22222222u, 0x33333333u});
        this->call(func_8006AE84);
    }
    float due() const { return this->read_float(EffectClockMarks::random_impact); }
};

class RandomImpacts : public RandomImpactsOn<ImpactsTest> {};
class LoadedRandomImpacts : public RandomImpactsOn<LoadedImpactsTest> {};

TEST_F(RandomImpacts, OutsideMissionThirteenOrBeforeTheDueTimeNothingIsReadOrWritten) {
    set_points({{0.0f, 0.0f, 50.0f}});
    // A level word that would stop any read of it.
    write_u32(ObjectGrid::address + ObjectGrid::level, 0);
    struct Case {
        const char* name;
        std::uint32_t mission;
        float clock, due;
    };
    for (const Case& c : {Case{"mission 12", 12, 50.0f, 10.0f}, Case{"mission 14", 14, 50.0f, 10.0f},
                          Case{"clock at the due time", 13, 10.0f, 10.0f}, Case{"clock before it", 13, 9.0f, 10.0f}}) {
        SCOPED_TRACE(c.name);
        write_u32(mission_number, c.mission);
        write_float(game_clock, c.clock);
        write_float(EffectClockMarks::random_impact, c.due);
        const std::uint32_t seed = read_u32(random_seed);
        const translated::testing::RdramSnapshot before(rdram);
        impact();
        EXPECT_EQ(before.changed_outside(rdram, {}), std::vector<std::uint32_t>{});
        EXPECT_EQ(read_u32(random_seed), seed);
        EXPECT_TRUE(made.empty());
    }
}

TEST_F(RandomImpacts, WithoutACandidateTheDueTimeBecomesTheClock) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> at;
    };
    const Case cases[] = {
        {"no points", {}},
        {"behind the view", {{0.0f, 0.0f, -50.0f}, {10.0f, 3.0f, -0.5f}}},
        {"beyond the range", {{0.0f, 0.0f, 300.0f}, {200.0f, 0.0f, 250.0f}}},
        {"at the view position", {{0.0f, 0.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        set_points(c.at);
        write_float(EffectClockMarks::random_impact, 10.0f);
        const std::uint32_t seed = read_u32(random_seed);
        impact();
        EXPECT_EQ(due(), 50.0f);
        EXPECT_EQ(read_u32(random_seed), seed);
        EXPECT_TRUE(made.empty());
        EXPECT_TRUE(traced.empty());
    }
}

TEST_F(RandomImpacts, TheSpriteCountFollowsTheDistanceWithEightOrMoreThrownAsTwelve) {
    // One candidate at distance L ahead: g = L / 10, c = trunc(200 / L).
    const std::pair<float, std::uint32_t> cases[] = {{10.0f, 12}, {20.0f, 12}, {25.0f, 12}, {28.0f, 7},  {40.0f, 5},
                                                     {66.0f, 3},  {99.0f, 2},  {150.0f, 1}, {250.0f, 0}};
    for (const auto& [L, n] : cases) {
        SCOPED_TRACE(L);
        forget();
        set_points({{0.0f, 0.0f, L}});
        write_float(EffectClockMarks::random_impact, 10.0f);
        impact();
        const auto sprites = made_by("sprite");
        ASSERT_EQ(sprites.size(), n);
        const float S = Values::size_scale * (L / Values::divisor);
        for (const Made& m : sprites) {
            EXPECT_EQ(m.at[1], ground) << "the sprites start on the ground under the point";
            EXPECT_LE(std::fabs(m.at[0]), 2.0f);
            EXPECT_LE(std::fabs(m.at[2] - L), 2.0f);
            const float size = fword(m.block, ThrownSpriteArgs::size_);
            EXPECT_TRUE(size == Values::least || (size > 0.0f && std::fabs(size - S) <= 1.0f)) << size;
            EXPECT_EQ(m.bytes[0], 0x41424344u);
            EXPECT_EQ(m.bytes[1], 0x51525354u);
        }
        EXPECT_EQ(traced_count("func_8006894C"), 1u);
        EXPECT_EQ(traced_count("func_80058C7C"), 1u);
        EXPECT_EQ(traced_count("func_800864BC"), 1u);
        EXPECT_GT(due(), 50.0f);
    }
}

// The model effect, made by its real handler over the asset writer's
// model: one an event, on the ground under the chosen point, in the first
// colour, with the routine's scales and duration.
TEST_F(LoadedRandomImpacts, TheModelEffectStandsOnTheGroundUnderThePoint) {
    std::vector<std::pair<float, std::vector<Effect>>> events;
    on_game_thread([&] {
        for (const float L : {10.0f, 40.0f, 250.0f}) {
            set_points({{0.0f, 0.0f, L}});
            write_float(EffectClockMarks::random_impact, 10.0f);
            impact();
            events.push_back({L, new_effects()});
        }
    });
    ASSERT_EQ(events.size(), 3u);
    for (const auto& [L, effects] : events) {
        SCOPED_TRACE(L);
        ASSERT_EQ(effects.size(), 1u);
        const Effect& e = effects[0];
        EXPECT_EQ(e.model, R::model);
        EXPECT_EQ(e.at[0], 0.0f);
        EXPECT_EQ(e.at[1], ground) << "before the point is lowered";
        EXPECT_EQ(e.at[2], L);
        EXPECT_EQ(e.colour, 0x41424344u);
        EXPECT_EQ(bits(e.initial), bits(Values::model_initial));
        EXPECT_EQ(bits(e.growth), bits(Values::model_end - Values::model_initial));
        EXPECT_EQ(bits(e.rate), bits(life / Values::model_duration));
        EXPECT_NE(e.instance, 0u);
    }
}

// The chosen point, told by the z of the model effect made there: the
// candidate the draw names among those in front and in range, and, the
// game's list holding 104 bytes, of 300 candidates ahead one of the first
// 104, candidate k being entry k.
TEST_F(LoadedRandomImpacts, TheChosenPointIsTheCandidateTheDrawNames) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> at;
        std::uint32_t candidates;
        std::vector<std::pair<std::uint32_t, float>> picks;  // candidate, its z
    };
    std::vector<std::array<float, 3>> many;
    for (std::uint32_t i = 0; i < 300; ++i) many.push_back({0.0f, 0.0f, 20.0f + 0.25f * static_cast<float>(i)});
    const Case cases[] = {
        // The second behind, the fourth out of range: the candidates are 0, 2 and 4.
        {"five points", {{0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, -30.0f}, {0.0f, 0.0f, 45.0f}, {0.0f, 0.0f, 400.0f}, {0.0f, 0.0f, 60.0f}},
         3, {{0, 30.0f}, {1, 45.0f}, {2, 60.0f}}},
        {"300 ahead", many, 104, {{0, many[0][2]}, {50, many[50][2]}, {103, many[103][2]}}},
    };
    std::vector<std::vector<std::vector<Effect>>> made_in(std::size(cases));
    on_game_thread([&] {
        for (std::size_t n = 0; n < std::size(cases); ++n) {
            set_points(cases[n].at);
            for (const auto& [k, z] : cases[n].picks) {
                write_float(EffectClockMarks::random_impact, 10.0f);
                write_u32(random_seed, translated::testing::RandomDraws::seed_for({k}, cases[n].candidates));
                impact();
                made_in[n].push_back(new_effects());
            }
        }
    });
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        const auto& events = made_in[n];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(events.size(), c.picks.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(c.picks[i].first);
            ASSERT_EQ(events[i].size(), 1u);
            EXPECT_EQ(events[i][0].at[2], c.picks[i].second);
        }
    }
}

TEST_F(RandomImpacts, ThreeInFourEventsThrowADebrisPieceFromTheRaisedPoint) {
    set_points({{0.0f, 0.0f, 40.0f}});
    std::size_t pieces = 0, events = 0;
    for (std::uint32_t s = 0; s < 64; ++s) {
        forget();
        write_float(EffectClockMarks::random_impact, 10.0f);
        write_u32(random_seed, 0x1000u + 2 * s + 1);
        impact();
        ++events;
        const auto d = made_by("debris");
        ASSERT_LE(d.size(), 1u);
        if (d.empty()) continue;
        ++pieces;
        EXPECT_EQ(fword(d[0].block, DebrisArgs::rate), 10.0f);
        const float size = fword(d[0].block, DebrisArgs::piece_size);
        EXPECT_LT(size, 0.0f) << "a piece without model";
        EXPECT_LE(std::fabs(-size - Values::piece_size), 64 * Values::size_spread + 1e-4f);
        const float life = fword(d[0].block, DebrisArgs::life);
        EXPECT_LE(std::fabs(life - Values::life_base), 64 / Values::life_divisor + 1e-4f);
        // The piece starts at the lowered ground point moved by the offset.
        const float dy = d[0].at[1] - (ground - Values::drop);
        EXPECT_LE(std::fabs(d[0].at[0]) + std::fabs(dy) + std::fabs(d[0].at[2] - 40.0f), 3 * 0.6f + 1e-4f);
    }
    EXPECT_GT(pieces, events / 2);
    EXPECT_LT(pieces, events);
}

TEST_F(RandomImpacts, TheMoreCandidatesTheSoonerTheNextImpact) {
    double last = 1e30;
    for (const std::uint32_t n : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(n);
        std::vector<std::array<float, 3>> at;
        for (std::uint32_t i = 0; i < n; ++i) at.push_back({0.0f, 0.0f, 40.0f});
        set_points(at);
        forget();
        write_float(EffectClockMarks::random_impact, 10.0f);
        write_u32(random_seed, 0x2468ACE1u);
        impact();
        const double wait = due() - 50.0;
        EXPECT_GT(wait, 0.0);
        EXPECT_LT(wait, last);
        last = wait;
    }
}

// The game's list holds 104 bytes; a scene with more candidates writes
// nothing past the routine's frame, and one with candidates only past index
// 255 has none it could name.
TEST_F(RandomImpacts, TheCandidateListStaysInItsFrameAndNamesNoEntryPast255) {
    // 300 points ahead; only z tells which one was chosen.
    std::vector<std::array<float, 3>> at;
    for (std::uint32_t i = 0; i < 300; ++i) at.push_back({0.0f, 0.0f, 20.0f + 0.25f * static_cast<float>(i)});
    set_points(at);
    // The caller's frame above the routine's.
    const std::uint32_t caller = default_stack_top, caller_end = default_stack_top + 0x200;
    for (const std::uint32_t k : {0u, 50u, 103u}) {
        SCOPED_TRACE(k);
        forget();
        write_float(EffectClockMarks::random_impact, 10.0f);
        write_u32(random_seed, translated::testing::RandomDraws::seed_for({k}, 104));
        const translated::testing::RdramSnapshot before(rdram);
        impact();
        EXPECT_EQ(traced_count("func_8006894C"), 1u) << "an event";
        EXPECT_EQ(before.changed_outside(rdram, {{0x80000000u, caller - 0x80000000u}, {caller_end, 0x80800000u - caller_end}}),
                  std::vector<std::uint32_t>{});
    }
    // Only the points past index 255 ahead: none can be named.
    for (std::uint32_t i = 0; i < 256; ++i) at[i] = {0.0f, 0.0f, -40.0f};
    set_points(at);
    forget();
    write_float(EffectClockMarks::random_impact, 10.0f);
    impact();
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(due(), 50.0f);
}

// The sound, on the real positional sound: the event's one-shot at the
// lowered point, as loud as the routine asks.
TEST_F(RandomImpacts, TheImpactSoundsAtItsPoint) {
    translated::testing::plant_positional_sound_data(rdram);
    write_u32(PositionalSound::emitters, 0);
    write_u32(PositionalSound::listeners, 0);
    write_u8(AudioDriver::initialised, 1);
    set_points({{0.0f, 0.0f, 40.0f}});
    // A draw that throws no debris keeps the point where it is.
    for (std::uint32_t seed = 1;; seed += 2) {
        forget();
        write_float(EffectClockMarks::random_impact, 10.0f);
        write_u32(random_seed, seed);
        impact();
        if (made_by("debris").empty()) break;
    }
    const std::uint32_t e = SoundEmitter::one_shot;
    EXPECT_EQ(read_u16(e + SoundEmitter::effect_id), R::sound);
    EXPECT_EQ(read_float(e + SoundEmitter::max_distance), R::sound_distance);
    EXPECT_EQ(read_float(e + SoundEmitter::roll_off), Values::model_duration);
    EXPECT_EQ(read_float(e + SoundEmitter::position), 0.0f);
    EXPECT_EQ(read_float(e + SoundEmitter::position + 4), ground - Values::drop);
    EXPECT_EQ(read_float(e + SoundEmitter::position + 8), 40.0f);
}

class RandomImpactReference : public aesk_testing::MipsReferenceTest<RandomImpacts> {
protected:
    RandomImpactReference() : MipsReferenceTest(QEMU_MIPS, EFFECT_TASKS_REFERENCE_ELF, "the effect tasks'") {}
};

// Each case's scene is replayed from a saved RDRAM with seeds in turn until
// the due time's own draw has the case's byte.
TEST_F(RandomImpactReference, TheDueTimeIsGccsDoubleComputation) {
    for (int i = 0; i < DUE_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const unsigned int* c = due_cases[i];
        write_u32(R::due_centre, c[1]);
        write_u32(R::due_scale, c[2]);
        write_u32(R::due_divisor, c[4]);
        write_u32(R::due_base, c[5]);
        write_u32(R::due_base + 4, c[6]);
        std::vector<std::array<float, 3>> at;
        for (std::uint32_t j = 0; j < c[3]; ++j) at.push_back({0.0f, 0.0f, 30.0f + static_cast<float>(j)});
        set_points(at);
        const float clock = std::bit_cast<float>(c[7]);
        write_float(game_clock, clock);
        const std::vector<std::uint8_t> saved(rdram, rdram + 0x800000);
        bool found = false;
        for (std::uint32_t seed = 1; seed < 20000 && !found; seed += 2) {
            std::memcpy(rdram, saved.data(), saved.size());
            forget();
            write_float(EffectClockMarks::random_impact, clock - 1.0f);
            write_u32(random_seed, seed);
            impact();
            const int draws = translated::testing::RandomDraws::draws_between(seed, read_u32(random_seed));
            ASSERT_GT(draws, 0);
            const std::uint32_t last = translated::testing::RandomDraws::draw(seed, static_cast<std::uint32_t>(draws));
            if ((last & 0x7F) != c[0]) continue;
            found = true;
            EXPECT_EQ(read_u32(EffectClockMarks::random_impact), ref("due" + std::to_string(i)));
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace
