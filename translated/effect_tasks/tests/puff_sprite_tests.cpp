// The puff's task on the real task system: its block as the create message
// fills it, the one-minus-cosine growth against the host's cosine in
// double, the drawn size's floor, the fade after its onset (an onset of
// either zero takes the default), the end at the end of life (never with an
// age rate of 0), the drift toward the viewer and the draw onto the sprite
// chain.
#include <bit>
#include <cmath>
#include <vector>

#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/effects.h"

namespace {

using namespace effect_tasks_test;
using K = PuffSpriteData;
using D = PuffSpriteBlock;
using A = PuffSpriteArgs;
using N = MeshSprite;

// The argument block and the position it points to are reused for each puff, while viewer and
// indexes stay fixed after the set-up.
constexpr std::uint32_t args_at = 0x80598000u, where = 0x80598100u, viewer = 0x80598200u, indexes = 0x80598400u;

// The image's words: a life of 1, the curve's angle pi t, so that the
// growth reaches its end size at the end of the life.
constexpr float drawn = 0.0625f, computed = 0.125f, default_onset = 0.5f, life_end = 1.0f, angle_a = 3.14159265f,
                angle_b = 1.0f, width_scale = 0.5f, height_scale = 0.25f, least = 0.375f, alpha_scale = 255.0f,
                coordinates = 4.0f;

// Plants the curve, size and fade constants plus a viewer, and creates puffs through the real
// create call, so the tests read what the task itself wrote.
class Puffs : public EffectTasksTest {
protected:
    void SetUp() override {
        EffectTasksTest::SetUp();
        const std::pair<std::uint32_t, float> values[] = {
            {K::drawn, drawn}, {K::computed, computed}, {K::default_onset, default_onset}, {K::end, life_end},
            {K::angle_a, angle_a}, {K::angle_b, angle_b}, {K::width_scale, width_scale},
            {K::height_scale, height_scale}, {K::least, least}, {K::alpha_scale, alpha_scale},
            {K::two31, 2147483648.0f}, {K::coordinates, coordinates}};
        for (const auto& [at, v] : values) write_float(at, v);
        write_u32(ParticleGlobals::effect_texture_indexes, indexes);
        // An arbitrary texture index that the create test looks for in the sprite's material.
        write_u16(indexes + K::texture_entry, 0x0777);
        write_u32(AimPointData::current_viewer, viewer);
        // Puts the viewer at (0, 100, 200), a different distance on each axis, so the drift test
        // notices mixed components.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(viewer + AimPointData::viewer_position + 4 * k, float(100 * k));
    }
    // By default a puff grows from 1 to 3 and ages 0.125 per unit of time, so it lives eight ticks
    // of 1. Its onset of 0 asks for the default of 0.5.
    struct Make {
        float x = 1.0f, y = 2.0f, z = 50.0f;
        float initial = 1.0f, end_size = 3.0f, age_rate = 0.125f, growth = 2.0f, width_growth = 1.0f, height_growth = 0.5f;
        float drift = 0.0f, onset = 0.0f;
    };
    // Returns the new task's handle. Both scratch blocks are overwritten by the next call, so an
    // earlier puff keeps its place only because its block holds its own copy.
    std::uint32_t puff(const Make& m) {
        write_float(where, m.x);
        write_float(where + 4, m.y);
        write_float(where + 8, m.z);
        write_u32(args_at + A::position, where);
        // The eight floats are written consecutively from the initial size, so this order is the
        // layout of the arguments and must not be changed alone.
        const float f[] = {m.initial, m.end_size, m.age_rate, m.growth, m.width_growth, m.height_growth, m.drift, m.onset};
        for (std::uint32_t k = 0; k < 8; ++k) write_float(args_at + A::initial_size + 4 * k, f[k]);
        write_u16(args_at + A::handle, 0xBEEF);
        return call_v0(func_800373BC, {K::handler, args_at, K::task_flags, K::priority});
    }
    // Looks the block up through the handle each time, so the task must still be alive.
    float f(std::uint32_t h, std::uint32_t at) const { return read_float(block(h) + at); }
};

TEST_F(Puffs, TheCreateMessageFillsTheSpriteAndItsState) {
    Make m;
    // Differs from the default of 0.5, so a create that ignored the argument would be caught.
    m.onset = 0.75f;
    const std::uint32_t h = puff(m);
    ASSERT_TRUE(alive(h)) << "on the particle list";
    const std::uint32_t B = block(h);
    EXPECT_EQ(read_u16(B + N::flags), K::sprite_flags);
    EXPECT_EQ(read_u32(B + N::colour), 0xFFFFFFFFu);
    EXPECT_EQ(read_u16(B + N::material), 0x0777u);
    // Before the first update the sizes are placeholders, 0.0625 drawn and 0.125 computed, not yet
    // the initial size of 1.
    EXPECT_EQ(read_float(B + N::width), drawn);
    EXPECT_EQ(read_float(B + N::height), drawn);
    EXPECT_EQ(read_u32(B + N::angle), 0u);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_u16(B + N::vertex + 2 * k), 0u);
    EXPECT_EQ(f(h, D::width), computed);
    EXPECT_EQ(f(h, D::height), computed);
    EXPECT_EQ(f(h, D::age), 0.0f);
    // The block keeps the difference of the two sizes, 3 - 1 = 2, and not the end size itself.
    EXPECT_EQ(f(h, D::span), 2.0f);
    EXPECT_EQ(f(h, D::fade_onset), 0.75f);
    EXPECT_EQ(f(h, D::position + 8), 50.0f);
    EXPECT_EQ(f(h, D::age_rate), 0.125f);
}

TEST_F(Puffs, AFadeOnsetOfEitherZeroTakesTheDefault) {
    // The two zeros compare equal, so both take 0.5. The test for zero has no tolerance and no
    // sign rule: 1e-30 and -0.25 are kept as given.
    for (const float onset : {0.0f, -0.0f, 0.25f, -0.25f, 1e-30f}) {
        SCOPED_TRACE(onset);
        Make m;
        m.onset = onset;
        const std::uint32_t h = puff(m);
        // Comparing bits tells -0 from 0, which a float comparison would let pass.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f(h, D::fade_onset)), std::bit_cast<std::uint32_t>(onset == 0.0f ? default_onset : onset));
        end(h);
    }
}

// Width and height against 1 - cos in double over the whole life, the alpha
// after the onset, and the end when the age reaches the end of life.
TEST_F(Puffs, TheGrowthFollowsOneMinusCosineAndTheAlphaFallsAfterTheOnset) {
    Make m;
    const std::uint32_t h = puff(m);
    int ticks = 0;
    // The limit of 20 keeps a puff that never ends from hanging the run; the count checked at the
    // end then fails.
    while (alive(h) && ticks < 20) {
        update(1.0f);
        ++ticks;
        // The last update ends the task, and its block may not be read afterwards.
        if (!alive(h)) break;
        const float t = f(h, D::age);
        EXPECT_EQ(t, 0.125f * float(ticks));
        // Growth and span are both 2 here. At t = 0.5 the cosine is about 0, so g = 2, the width
        // is 1 + 0.5 x 2 x 2 = 3 and the height 1 + 0.5 x 0.25 x 2 x 2 = 1.5.
        const double g = 2.0 * (1.0 - std::cos(double(angle_b * (angle_a * t))));
        const double w = 1.0 + 1.0 * (width_scale * 2.0 * g), hh = 1.0 + 0.5 * (height_scale * 2.0 * g);
        EXPECT_NEAR(f(h, D::width), w, 1e-5 * w) << t;
        EXPECT_NEAR(f(h, D::height), hh, 1e-5 * hh) << t;
        const std::uint32_t alpha = read_u8(block(h) + N::colour + 3);
        // The onset itself still draws at full alpha. The ramp starts from the same value there, 2
        // x 0.5 x 255 = 255, so the fade has no jump.
        if (t > default_onset) {
            // At t = 0.625 this is 255 x 2 x 0.375 = 191.25, stored as 191; at 0.875 it is 63.75,
            // stored as 63.
            EXPECT_EQ(alpha, std::uint32_t(alpha_scale * ((life_end / default_onset) * (life_end - t))) & 0xFF) << t;
        } else {
            EXPECT_EQ(alpha, 255u) << t;
        }
    }
    EXPECT_EQ(ticks, 8) << "the eighth tick takes the age to the end of life";
}

TEST_F(Puffs, AnAgeRateOfZeroNeverEnds) {
    Make m;
    m.age_rate = 0.0f;
    const std::uint32_t h = puff(m);
    // Far more ticks than the eight of a default puff, with an age that has to stay exactly 0.
    for (int t = 0; t < 200; ++t) update(1.0f);
    EXPECT_TRUE(alive(h));
    EXPECT_EQ(f(h, D::age), 0.0f);
}

TEST_F(Puffs, TheDrawnSizeNeverFallsBelowItsFloorWhileTheComputedSizeMay) {
    Make m;
    // After one tick the width is about 0.108 and the height about 0.102, both under the floor of
    // 0.375.
    m.initial = 0.1f;
    m.end_size = 0.2f;
    const std::uint32_t h = puff(m);
    update(1.0f);
    // The block holds both pairs of sizes, and the floor applies to the sprite's pair alone, so
    // the growth goes on from unclamped numbers.
    EXPECT_LT(f(h, D::width), least);
    EXPECT_LT(f(h, D::height), least);
    EXPECT_EQ(f(h, N::width), least);
    EXPECT_EQ(f(h, N::height), least);
    // A puff above the floor is drawn at its computed size exactly, so the floor is a lower limit
    // and not a replacement.
    Make big;
    big.initial = 2.0f;
    const std::uint32_t b = puff(big);
    update(1.0f);
    EXPECT_EQ(f(b, N::width), f(b, D::width));
    EXPECT_EQ(f(b, N::height), f(b, D::height));
}

TEST_F(Puffs, ADriftClosesAFixedFractionOfTheDistanceToTheViewerEachTick) {
    Make m;
    // Without ageing the puff outlives the five ticks, leaving the drift as the motion under test.
    m.age_rate = 0.0f;
    m.drift = 0.25f;
    const std::uint32_t h = puff(m);
    // A second puff without drift shows that the movement comes from the rate and not from the
    // update itself.
    Make still;
    still.age_rate = 0.0f;
    const std::uint32_t s = puff(still);
    double before[3] = {1.0, 2.0, 50.0};
    for (int t = 0; t < 5; ++t) {
        float p[3];
        // The position has to be read before the update, since the new one is computed from it.
        for (std::uint32_t k = 0; k < 3; ++k) p[k] = f(h, D::position + 4 * k);
        const float dt = 0.5f;
        update(dt);
        for (std::uint32_t k = 0; k < 3; ++k) {
            const float v = float(100 * k);
            // Repeats the float arithmetic in the task's order, hence the exact comparison. In the
            // first tick z goes from 50 to 50 + 0.25 x 150 x 0.5 = 68.75.
            EXPECT_EQ(f(h, D::position + 4 * k), p[k] + (0.25f * (v - p[k])) * dt) << k;
            // In exact arithmetic the remaining distance shrinks by 1 - rate x dt.
            const double left = (v - before[k]) * (1.0 - 0.25 * 0.5);
            // The second check follows its own track in double from the start, so an error that
            // built up from tick to tick would show.
            before[k] = v - left;
            EXPECT_NEAR(f(h, D::position + 4 * k), before[k], 1e-4) << k;
        }
    }
    EXPECT_EQ(f(s, D::position), 1.0f);
    EXPECT_EQ(f(s, D::position + 4), 2.0f);
    EXPECT_EQ(f(s, D::position + 8), 50.0f);
}

TEST_F(Puffs, TheDrawPushesTheSpriteWithCoordinatesFromTheOrigin) {
    Make m;
    const std::uint32_t h = puff(m);
    // Lies behind the view and must stay off the chain, although its task is alive and updated.
    Make behind;
    behind.z = -500.0f;
    const std::uint32_t hidden = puff(behind);
    update(1.0f);
    // Starts an empty chain, so the entries counted below come from this draw alone.
    new_chain();
    draw();
    const std::vector<std::uint32_t> c = sprite_chain();
    ASSERT_EQ(c.size(), 1u) << "only the puff the view sees";
    EXPECT_EQ(c[0], block(h));
    EXPECT_NE(c[0], block(hidden));
    const float p[3] = {1.0f, 2.0f, 50.0f};
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Vertices are whole numbers of quarter units from the origin, truncated toward zero: an
        // offset of 2.3 gives 9.2, stored as 9.
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(block(h) + N::vertex + 2 * k)), std::int16_t(std::trunc(coordinates * (p[k] - origin[k]))));
    }
    // A previous link of 0 marks the end of the chain, as this sprite is the sole entry.
    EXPECT_EQ(read_u32(block(h) + SpriteParticle::previous), 0u);
}

}  // namespace
