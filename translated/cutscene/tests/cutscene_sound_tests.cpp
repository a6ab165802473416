// The actors' looping sounds and the listener: each kind's start with its
// stack values and level, the listener laid on the camera, and the frame's
// velocities against double precision, the listener's limited, a hidden
// actor's sound at level 0 until it is shown again.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "records/math_records.h"

namespace {

using namespace cutscene_test;
using G = CutsceneAddresses;
using S = CutsceneActorState;
using V = CutsceneSounds;
using translated::testing::RecordedCall;

// A reference to the whole array and not a pointer, so the length of six stays part of its type.
constexpr const float (&roll_offs)[6] = sound_roll_offs;
constexpr float roll_off_14 = sound_roll_off_14, sound_speed = sound_speed_of_sound, hearing = sound_hearing,
                speed_limit = sound_speed_limit, limit_divisor = sound_limit_divisor, velocity_scale = sound_velocity_scale;

// What a call saw at its a2: the velocity vector.
struct Seen {
    // The vectors are copied while the call is being entered. Their addresses may belong to a
    // stack frame that is reused before the test looks at them, so the recorded pointers alone
    // would not be enough.
    RecordedCall call;
    float a2[3];
    float up[3];
};

// Actor k has kind k for k < 20 and the looping-sound bit; actor 20 has
// kind 0 without it.
class ActorSounds : public CutsceneRdramTest {
protected:
    static constexpr std::uint32_t states = 0x80450000u, matrix = 0x80470000u;
    static constexpr std::uint32_t kinds = 20, actors = kinds + 1;

    // Lays out the sound data, the actor count, the states and the camera that both the start and
    // the frame routine read. A test changes single fields of it afterwards.
    void SetUp() override {
        CutsceneRdramTest::SetUp();
        plant_sound_data(rdram);
        write_u16(data + CutsceneData::actor_count, actors);
        write_u32(G::actor_states, states);
        for (std::uint32_t k = 0; k < actors; ++k) {
            write_u8(state(k) + S::kind, static_cast<std::uint8_t>(k < kinds ? k : 0));
            write_u8(state(k) + S::kind_flags, k < kinds ? S::with_sound | S::with_drawable : S::with_drawable);
            // No kind's level is 33, so a level left unwritten is told from one set to 0.
            write_u8(state(k) + S::sound_level, 33);
            // Actor k stands at (10k, 10k + 1, 10k + 2), so a swapped axis or a wrong actor shows
            // in the numbers.
            for (int i = 0; i < 3; ++i) write_float(state(k) + S::world_position + 4 * i, 10.0f * k + i);
        }
        // A turned camera: rows of an orthonormal frame and a position.
        const float m[12] = {0.0f, 0.6f, 0.8f, 1.0f, 0.0f, 0.0f, 0.0f, 0.8f, -0.6f, 5.0f, -7.0f, 9.0f};
        for (int k = 0; k < 12; ++k) write_float(matrix + mtx43::element(k), m[k]);
    }
    static std::uint32_t state(std::uint32_t k) { return states + S::size * k; }

    // Runs fn, recording the sound routines' calls with the vectors at a2
    // and at the first stack word as they were at the call.
    std::vector<Seen> sounds(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        // The recorder lives for one run only, so calls of an earlier start or frame never mix
        // with the ones returned here.
        translated::testing::CallRecorder recorder(rdram, ctx);
        std::vector<Seen> seen;
        const auto floats = [&](std::uint32_t at, float out[3]) {
            // A register or stack word may hold a plain number and not an address. The roll-off of
            // a start, for instance, is a float whose bits lie below 0x80000000, and reading there
            // would leave the game's memory, so such a word gives zeros.
            for (int i = 0; i < 3; ++i) out[i] = at >= 0x80000000u ? read_float(at + 4 * i) : 0.0f;
        };
        recorder.entered = [&](std::string_view name) {
            // Nine characters are compared, which keeps the routines whose names place them at
            // 0x80080000 to 0x8008FFFF and drops whatever else the traced code calls.
            if (name.substr(0, 9) != "func_8008") return;
            // The hook runs at the entry of a routine, so the last recorded call is the one being
            // entered.
            Seen s{recorder.calls.back(), {}, {}};
            floats(s.call.a[2], s.a2);
            floats(s.call.words[0], s.up);
            seen.push_back(s);
        };
        recorder.trace(true);
        set_args(args);
        call(fn);
        recorder.trace(false);
        return seen;
    }
    std::vector<Seen> start() { return sounds(ovl2_func_8009AD4C, {data, matrix}); }
    // The time step goes over as its bit pattern in an integer register, as the third argument.
    std::vector<Seen> frame(float dt) { return sounds(ovl2_func_8009B184, {data, matrix, std::bit_cast<std::uint32_t>(dt)}); }
    // Keeps the order of the calls, so with one call for each sounding actor the index in the
    // result is the actor's number.
    static std::vector<Seen> named(const std::vector<Seen>& all, std::string_view name) {
        std::vector<Seen> out;
        for (const Seen& s : all)
            if (s.call.name == name) out.push_back(s);
        return out;
    }
};

TEST_F(ActorSounds, EachKindStartsItsSoundWithTheTablesStackValuesAndLevel) {
    // One row for each kind. The roll-off is the first stack word and is held as a float; the
    // array holds the words after it, and the level is what the actor's state must contain after
    // the start.
    struct Expect {
        const char* routine;  // nullptr: none
        float range, roll_off;
        std::uint32_t words[5];
        std::uint32_t level;
    };
    // Fills the fifth place in the rows of func_800864BC, which is not compared: those calls are
    // checked for four words after the roll-off, those of func_800866C0 for five.
    constexpr std::uint32_t words = 0;
    const Expect plain[7] = {{"func_800864BC", 10.0f, roll_offs[0], {15, 14, 120, 0, words}, 90},
                             {"func_800864BC", 10.0f, roll_offs[0], {15, 17, 120, 0, words}, 100},
                             {"func_800864BC", 10.0f, roll_offs[1], {15, 13, 120, 0, words}, 100},
                             {"func_800864BC", 10.0f, roll_offs[0], {15, 16, 120, 0, words}, 100},
                             {"func_800864BC", 10.0f, 0.0f, {15, 18, 120, 0, words}, 90},
                             {"func_800864BC", 12.0f, roll_offs[2], {15, 45, 120, 0, words}, 120},
                             {"func_800864BC", 10.0f, roll_offs[3], {15, 110, 90, 0, words}, 110}};
    const Expect lights{"func_800866C0", 21.0f, roll_offs[4], {15, 6, 1, 127, 40}, 127};
    const Expect none{nullptr, 0.0f, 0.0f, {}, 0};
    const Expect big{"func_800866C0", 34.0f, roll_off_14, {15, 55, 1, 127, 80}, 127};
    const Expect engines{"func_800866C0", 10.0f, roll_offs[5], {15, 56, 1, 90, 40}, 120};
    // The index is the kind: 0 to 6 plain, 7 to 10 lights, 11 to 13 none, 14 the big one, 15 to 17
    // engines, 18 and 19 none. That makes 20 rows and 15 starts.
    std::vector<Expect> table(plain, plain + 7);
    for (int k = 7; k <= 10; ++k) table.push_back(lights);
    for (int k = 11; k <= 13; ++k) table.push_back(none);
    table.push_back(big);
    for (int k = 15; k <= 17; ++k) table.push_back(engines);
    table.push_back(none);
    table.push_back(none);

    const std::vector<Seen> seen = start();
    // The start also adds the listener, so the two starting routines are picked out and their
    // order is kept.
    const std::vector<Seen> starts = [&] {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.call.name == "func_800864BC" || s.call.name == "func_800866C0") out.push_back(s);
        return out;
    }();
    // Steps on only for kinds that have a sound, so the starts must come in the order of the
    // actors and the count must come out even at the end.
    std::size_t next = 0;
    for (std::uint32_t k = 0; k < kinds; ++k) {
        SCOPED_TRACE(k);
        const Expect& e = table[k];
        // Checked before the kinds without a sound are skipped: their planted 33 has to become 0
        // although no routine is called for them.
        EXPECT_EQ(read_u8(state(k) + S::sound_level), e.level);
        if (e.routine == nullptr) continue;
        ASSERT_LT(next, starts.size());
        const Seen& s = starts[next++];
        EXPECT_EQ(s.call.name, e.routine);
        EXPECT_EQ(s.call.a[0], state(k) + S::sound_emitter);
        EXPECT_EQ(s.call.a[1], state(k) + S::world_position);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.a2[i], 0.0f) << "a still start";
        EXPECT_EQ(std::bit_cast<float>(s.call.a[3]), e.range);
        EXPECT_EQ(std::bit_cast<float>(s.call.words[0]), e.roll_off);
        // A call of func_800866C0 carries one word more than one of func_800864BC.
        const int count = e.routine == std::string_view("func_800866C0") ? 5 : 4;
        for (int w = 0; w < count; ++w) EXPECT_EQ(s.call.words[1 + w], e.words[w]) << "word " << w;
    }
    EXPECT_EQ(next, starts.size()) << "no other start";
    EXPECT_EQ(read_u8(state(kinds) + S::sound_level), 33u) << "an actor without the bit is left alone";
}

TEST_F(ActorSounds, TheListenerIsLaidOnTheCamera) {
    const std::vector<Seen> added = named(start(), "func_80086074");
    ASSERT_EQ(added.size(), 1u);
    const Seen& s = added[0];
    EXPECT_EQ(s.call.a[0], V::listener);
    EXPECT_EQ((std::vector<float>{s.call.at_a1[0], s.call.at_a1[1], s.call.at_a1[2]}), (std::vector<float>{5.0f, -7.0f, 9.0f}));
    // The axes are the columns of the planted rows. The third column, (0.8, 0, -0.6), is the
    // forward axis as it stands, and up is the second column, (0.6, 0, 0.8), negated. The sign of
    // the middle zero does not matter, as -0 and 0 compare equal.
    const std::vector<float> forward{0.8f, 0.0f, -0.6f}, up{-0.6f, -0.0f, -0.8f};
    EXPECT_EQ((std::vector<float>{s.a2[0], s.a2[1], s.a2[2]}), forward) << "the forward axis as the first velocity";
    // The same vector's address is handed over twice, once in a2 and once in a3.
    EXPECT_EQ(s.call.a[3], s.call.a[2]);
    EXPECT_EQ((std::vector<float>{s.up[0], s.up[1], s.up[2]}), up);
    EXPECT_EQ(std::bit_cast<float>(s.call.words[1]), hearing);
    EXPECT_EQ(std::bit_cast<float>(s.call.words[2]), hearing);
    EXPECT_EQ(std::bit_cast<float>(s.call.words[3]), sound_speed);
    EXPECT_EQ(s.call.words[4], 1u);
    EXPECT_EQ(s.call.words[5], 127u);
    // The start also stores the camera's place as the previous one; otherwise the first frame
    // would measure a jump from whatever was there.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_float(V::previous_camera + 4 * i), s.call.at_a1[i]);
}

TEST_F(ActorSounds, AStepOfZeroGivesAStillListenerAndRawActorDifferences) {
    // Away from the camera at (5, -7, 9), so a velocity of zero shows that the step was tested and
    // not that the listener stood still.
    for (int i = 0; i < 3; ++i) write_float(V::previous_camera + 4 * i, 1.0f);
    for (std::uint32_t k = 0; k < actors; ++k)
        for (int i = 0; i < 3; ++i) write_float(state(k) + S::previous_position + 4 * i, 3.0f * k);
    // The order matters: the pass with 0 starts from the planted places, and the pass with -1
    // starts from those the first pass stored.
    for (const float dt : {0.0f, -1.0f}) {
        SCOPED_TRACE(dt);
        const std::vector<Seen> seen = frame(dt);
        const std::vector<Seen> listener = named(seen, "func_80086234");
        ASSERT_EQ(listener.size(), 1u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(listener[0].a2[i], 0.0f);
        EXPECT_EQ(listener[0].call.words[1], 127u);
        const std::vector<Seen> moved = named(seen, "func_80086958");
        // One call for each actor with the sound bit, also for the kinds that started nothing;
        // actor 20 gets none.
        ASSERT_EQ(moved.size(), kinds);
        for (std::uint32_t k = 0; k < kinds; ++k) {
            for (int i = 0; i < 3; ++i) {
                const float now = 10.0f * k + i;
                // With a step of 0 the bare difference is handed over, undivided and unscaled:
                // actor 4 on axis 1 gives 41 - 12 = 29. In the second pass the previous place
                // already equals the present one, so the difference is 0.
                EXPECT_EQ(moved[k].a2[i], dt == 0.0f ? now - 3.0f * k : 0.0f) << k << ", " << i;
                EXPECT_EQ(read_float(state(k) + S::previous_position + 4 * i), now);
            }
        }
        // The camera's place is stored even when the step is not positive, so the next frame
        // measures from here.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(read_float(V::previous_camera + 4 * i), listener[0].call.at_a1[i]);
    }
}

TEST_F(ActorSounds, TheVelocitiesFollowTheStepAndTheListenersIsLimited) {
    // The velocities come to (2, 2, -2), (180, -40, -2), about (-6, 12, 18), and zero for a camera
    // that did not move.
    const struct {
        float dt;
        float from[3];
    } cases[] = {{0.5f, {4.0f, -8.0f, 10.0f}}, {0.25f, {-40.0f, 3.0f, 9.5f}}, {1.0f / 60.0f, {5.1f, -7.2f, 8.7f}},
                 {2.0f, {5.0f, -7.0f, 9.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        for (int i = 0; i < 3; ++i) write_float(V::previous_camera + 4 * i, c.from[i]);
        // Actor 3 on axis 2 was at 2.5 * 3 - 2 = 5.5 and is now at 32, a way of 26.5.
        for (std::uint32_t k = 0; k < actors; ++k)
            for (int i = 0; i < 3; ++i) write_float(state(k) + S::previous_position + 4 * i, 2.5f * k - i);
        const std::vector<Seen> seen = frame(c.dt);
        const double to[3] = {5.0, -7.0, 9.0};
        double v[3], length = 0.0;
        for (int i = 0; i < 3; ++i) {
            v[i] = (to[i] - double{c.from[i]}) / double{c.dt};
            length += v[i] * v[i];
        }
        length = std::sqrt(length);
        // Above the limit the direction is kept and the length becomes speed_limit /
        // limit_divisor, not speed_limit itself. The compare is strict, and a length of 0 takes
        // the factor 1, so nothing is divided by zero.
        const double factor = length > speed_limit ? speed_limit / (length * limit_divisor) : 1.0;
        const std::vector<Seen> listener = named(seen, "func_80086234");
        ASSERT_EQ(listener.size(), 1u);
        // The relative part allows for float rounding, and the fixed 1e-6 keeps the bound usable
        // where the expected value is 0.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(listener[0].a2[i], v[i] * factor, 2e-6 * std::fabs(v[i] * factor) + 1e-6) << i;
        const std::vector<Seen> moved = named(seen, "func_80086958");
        ASSERT_EQ(moved.size(), kinds);
        for (std::uint32_t k = 0; k < kinds; ++k)
            for (int i = 0; i < 3; ++i) {
                // An actor's velocity is scaled by velocity_scale and is not limited, unlike the
                // listener's.
                const double w = (double{10.0f * k + i} - double{2.5f * k - i}) * velocity_scale / c.dt;
                EXPECT_NEAR(moved[k].a2[i], w, 2e-6 * std::fabs(w) + 1e-6) << k << ", " << i;
            }
    }
}

TEST_F(ActorSounds, AHiddenActorSoundsAtLevelZeroAndGetsItsKindsLevelBackWhenShown) {
    // The levels sent by the frame are those the start writes into the states; without it each
    // actor would still have the planted 33.
    start();
    write_u8(state(5) + S::hidden, 1);
    // A flag of 2 is not 1, so actor 15 must go on sounding at its 120.
    write_u8(state(15) + S::hidden, 2);
    const auto levels = [&] {
        std::vector<std::uint32_t> out;
        for (const Seen& s : named(frame(0.5f), "func_80086958")) out.push_back(s.call.a[3]);
        return out;
    };
    // The index is the kind, and the values are the levels of the start. The twenty entries also
    // fix that the silent kinds still get their call each frame.
    std::vector<std::uint32_t> want{90, 100, 100, 100, 90, 120, 110, 127, 127, 127, 127, 0, 0, 0, 127, 120, 120, 120, 0, 0};
    std::vector<std::uint32_t> hidden = want;
    hidden[5] = 0;
    EXPECT_EQ(levels(), hidden) << "only a hidden flag of 1 silences; kinds 11 to 13 and past 17 have level 0";
    write_u8(state(5) + S::hidden, 0);
    EXPECT_EQ(levels(), want);
    // Hiding changes only the level handed to the call. The stored one stays, which is how the
    // next frame can bring it back.
    EXPECT_EQ(read_u8(state(5) + S::sound_level), 120u) << "the level is kept while hidden";
}

}  // namespace
