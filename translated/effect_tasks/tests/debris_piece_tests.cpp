// The debris piece on the real task system over a planted ground: the
// creation's forward and tumble rules, the model on three pieces in four,
// the plain piece of a negative size and its emitter; the two lifetime
// modes; the flagged tile's impact; and the flight against an independent
// integration in double precision over 200 frames on a slope, with its
// bounces, short hops and rest.
#include <bit>
#include <cmath>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "effect_tasks/tests/impacts_fixture.h"
#include "ground/ground.h"
#include "records/assets.h"
#include "records/ground.h"

namespace {

using namespace effect_tasks_test;
using S = DebrisState;
using K = DebrisData;
using A = DebrisArgs;
using Eigen::Vector3d;

constexpr std::uint32_t args = 0x80598C00u, step_word = 0x80598C40u, sample = 0x80598C60u;

// The piece's constants: distinct.
struct Values {
    static constexpr float vertical_forward = 0.75f, vertical_tumble = 300.0f, tumble_per_speed = 40.0f, axis_one = 2.0f;
    static constexpr float gravity = 9.0f, restitution = 0.5f, lifetime = 4.0f, scale_per_size = 0.125f;
    static constexpr float plain_drag = 0.25f, short_hop_time = 0.05f, short_hop_speed = 0.04f, rest_speed = 0.3f;
    static constexpr float bounce_lifetime = 0.375f;
};

class Debris : public ImpactsTest {
protected:
    std::set<std::string> isolated() const override { return {"sprite", "ring", "light", "pair", "mark"}; }

    void SetUp() override {
        ImpactsTest::SetUp();
        using V = Values;
        const std::pair<std::uint32_t, float> values[] = {
            {K::vertical_forward, V::vertical_forward}, {K::vertical_tumble, V::vertical_tumble},
            {K::tumble_per_speed, V::tumble_per_speed}, {K::axis_one, V::axis_one}, {K::gravity, V::gravity},
            {K::restitution, V::restitution}, {K::lifetime, V::lifetime}, {K::scale_per_size, V::scale_per_size},
            {K::plain_drag, V::plain_drag}, {K::short_hop_time, V::short_hop_time},
            {K::short_hop_speed, V::short_hop_speed}, {K::rest_speed, V::rest_speed},
            {K::bounce_lifetime, V::bounce_lifetime}};
        for (const auto& [at, v] : values) write_float(at, v);
        // No model is loaded (the scene's registry is empty): the pieces
        // that ask for one get none.
        translated::testing::plant_name(rdram, K::model_name, "chip");
    }

    // A piece made as the spawner makes it: flags 1, priority 15.
    std::uint32_t piece(Vector3d at, Vector3d v, float size, float life = 0.5f, float rate = 3.0f) {
        write_u32(args + A::position, vec(4, float(at.x()), float(at.y()), float(at.z())));
        write_u32(args + A::velocity, vec(5, float(v.x()), float(v.y()), float(v.z())));
        write_float(args + A::life, life);
        write_float(args + A::rate, rate);
        write_float(args + A::piece_size, size);
        return call_v0(func_800373BC, {K::handler, args, 1, 15});
    }
    // A seed whose first draw has these low two bits.
    static std::uint32_t seed_with(std::uint32_t low_bits) {
        for (std::uint32_t s = 1;; s += 2) {
            if ((translated::testing::RandomDraws::draw(s, 1) & 3) == low_bits) return s;
        }
    }
    std::uint32_t data(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    Vector3d v3(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void put(std::uint32_t a, Vector3d v) {
        write_float(a, float(v.x()));
        write_float(a + 4, float(v.y()));
        write_float(a + 8, float(v.z()));
    }
    void step(std::uint32_t h, float dt) {
        write_float(step_word, dt);
        send(h, task_msg_step, step_word);
    }
    bool alive(std::uint32_t h) const {
        for (std::uint32_t t : tasks_along(read_u16(K::list_head))) {
            if (t == h) return true;
        }
        return false;
    }
    // The ground's own answer at (x, z): its height and the sample's normal.
    std::pair<float, Vector3d> ground_at(float x, float z) {
        set_args({0, 0, CameraGlobals::terrain_query, sample});
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        call(func_8005C7E0);
        return {mips::fpr_s(&ctx, 0), v3(sample + GroundSample::normal)};
    }
};

TEST_F(Debris, TheForwardAndTumbleAxesFollowTheThrow) {
    using V = Values;
    struct Case {
        const char* name;
        Vector3d v, forward, axis;
        float tumble;
    };
    const Case cases[] = {
        {"straight up", {0, 5, 0}, {0, 0, V::vertical_forward}, {1, 0, 0}, V::vertical_tumble},
        {"along x", {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, V::tumble_per_speed * 1.0f},
        {"up and across", {3, 4, 5}, {0.6, 0.8, 0}, Vector3d(-5, 0, 3).normalized(), V::tumble_per_speed * 5.0f},
        {"no x, some z", {0, 2, -1}, {0, 0, V::vertical_forward}, {1, 0, 0}, V::vertical_tumble},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t h = piece({8, 1, 12}, c.v, 2.0f);
        const std::uint32_t D = data(h);
        EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::object), D) << "the block is the task's object";
        EXPECT_LT((v3(D + S::forward) - c.forward).norm(), 1e-6);
        EXPECT_LT((v3(D + S::tumble_axis) - c.axis).norm(), 1e-6);
        EXPECT_FLOAT_EQ(read_float(D + S::tumble_rate), c.tumble);
        EXPECT_EQ(v3(D + S::up), Vector3d(0, V::axis_one, 0));
        EXPECT_EQ(v3(D + S::position), Vector3d(8, 1, 12));
        EXPECT_LT((v3(D + S::velocity) - c.v).norm(), 1e-6);
        EXPECT_EQ(read_float(D + S::since_bounce), 0.0f);
        EXPECT_EQ(read_float(D + S::scale), 2.0f * V::scale_per_size);
        EXPECT_TRUE(alive(h));
        end(h);
    }
}

TEST_F(Debris, ThreePiecesInFourCarryTheModelAndThePlainOnesDriftWithoutGravity) {
    using V = Values;
    for (std::uint32_t low = 0; low < 4; ++low) {
        SCOPED_TRACE(low);
        write_u32(random_seed, seed_with(low));
        traced.clear();
        const std::uint32_t h = piece({8, 1, 12}, {1, -2, 0}, 2.0f, 0.5f);
        const std::uint32_t D = data(h);
        const bool model = low != 0;
        EXPECT_EQ(read_float(D + S::gravity), model ? V::gravity : 0.0f);
        EXPECT_EQ(read_float(D + S::drag), model ? 0.0f : V::plain_drag);
        EXPECT_EQ(read_float(D + S::lifetime), model ? V::lifetime : V::lifetime * V::restitution);
        EXPECT_EQ(read_float(D + S::restitution), V::restitution);
        EXPECT_EQ(traced_count("func_8004E714"), model ? 1u : 0u) << "the model asked for by name";
        EXPECT_EQ(read_u32(D + S::instance), 0u);
        // The emitter follows the piece: its life is the argument's, its
        // plain form (20 frames) for a piece without model.
        const std::uint32_t e = read_u16(D + S::emitter);
        ASSERT_NE(e, no_task);
        const std::uint32_t E = read_u32(record_of(e) + GameTaskRecord::data);
        EXPECT_EQ(read_float(E + ParticleEmitterBlock::life), 0.5f);
        EXPECT_EQ(read_u8(E + ParticleEmitterBlock::frame_count), model ? EffectSpawnerData::frame_count : EffectSpawnerData::plain_frame_count);
        EXPECT_EQ(read_float(E + ParticleEmitterBlock::rate), 3.0f);
        end(h);
        end(e);
    }
}

TEST_F(Debris, ANegativeSizeDrawsNothingAndHandsItsEmitterThePositiveSize) {
    using V = Values;
    const std::uint32_t seed = seed_with(1);
    write_u32(random_seed, seed);
    const std::uint32_t h = piece({8, 1, 12}, {0, -1, 0}, -3.0f, 0.5f);
    const std::uint32_t D = data(h);
    EXPECT_EQ(read_float(args + A::piece_size), 3.0f) << "the caller's block made positive";
    EXPECT_EQ(read_float(D + S::scale), -3.0f * V::scale_per_size);
    EXPECT_EQ(read_u32(D + S::instance), 0u);
    EXPECT_EQ(read_float(D + S::gravity), 0.0f);
    EXPECT_EQ(read_float(D + S::drag), V::plain_drag);
    const std::uint32_t e = read_u16(D + S::emitter);
    const std::uint32_t E = read_u32(record_of(e) + GameTaskRecord::data);
    EXPECT_EQ(read_u8(E + ParticleEmitterBlock::frame_count), EffectSpawnerData::plain_frame_count);
    // The same piece of a positive size with the plain draw (low bits 0)
    // draws one number more before its emitter.
    const int negative = translated::testing::RandomDraws::draws_between(seed, read_u32(random_seed));
    const std::uint32_t seed0 = seed_with(0);
    write_u32(random_seed, seed0);
    piece({8, 1, 12}, {0, -1, 0}, 3.0f, 0.5f);
    EXPECT_EQ(translated::testing::RandomDraws::draws_between(seed0, read_u32(random_seed)), negative + 1);
}

TEST_F(Debris, ALifetimeOfExactlyZeroLivesOnAndBelowZeroEnds) {
    const std::uint32_t h = piece({8, 1, 12}, {0, -1, 0}, -1.0f);
    const std::uint32_t D = data(h);
    write_float(D + S::lifetime, 0.5f);
    step(h, 0.25f);
    step(h, 0.25f);
    EXPECT_EQ(read_float(D + S::lifetime), 0.0f);
    EXPECT_TRUE(alive(h));
    const Vector3d before = v3(D + S::position);
    step(h, 0.25f);
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(read_float(D + S::lifetime), -0.25f);
    EXPECT_EQ(v3(D + S::position), before) << "nothing else happens in the ending frame";
}

TEST_F(Debris, ANegativeLifetimeCountsBouncesAndTheLastBounceEndsTheFrame) {
    using V = Values;
    write_u32(random_seed, seed_with(1));
    // Falling fast onto the flat ground at 7, below it by a little.
    const std::uint32_t h = piece({8, 7.5, 12}, {0, 10, 0}, 2.0f);
    const std::uint32_t D = data(h);
    write_float(D + S::lifetime, -0.5f);
    // Long after the last bounce: no short hop.
    write_float(D + S::since_bounce, 1.0f);
    step(h, 0.01f);
    EXPECT_EQ(read_float(D + S::lifetime), -0.5f + V::bounce_lifetime) << "one bounce";
    EXPECT_LT(read_float(D + S::velocity + 4), 0.0f) << "reflected up";
    // Back into the ground: the next bounce lifts it to 0 or more.
    put(D + S::position, {8, 7.5, 12});
    put(D + S::velocity, {0, 10, 0});
    write_float(D + S::since_bounce, 1.0f);
    const Vector3d at = v3(D + S::position);
    step(h, 0.01f);
    EXPECT_EQ(read_float(D + S::lifetime), 0.0f);
    EXPECT_EQ(v3(D + S::position), at) << "no motion step after the last bounce";
    EXPECT_TRUE(alive(h));
    step(h, 0.01f);
    EXPECT_FALSE(alive(h));
}

TEST_F(Debris, AFlaggedTileCallsTheImpactAndTheLifetimeEndsNextFrame) {
    write_u32(random_seed, seed_with(2));
    const std::uint32_t h = piece({3, 7.5, 3}, {0, 1, 0}, 2.0f);
    const std::uint32_t D = data(h);
    const Vector3d at = v3(D + S::position), v = v3(D + S::velocity);
    traced.clear();
    step(h, 0.1f);
    EXPECT_EQ(traced_count("func_8006933C"), 1u);
    EXPECT_EQ(read_float(D + S::lifetime), 0.0f);
    EXPECT_EQ(v3(D + S::position), at);
    EXPECT_EQ(v3(D + S::velocity), v);
    EXPECT_TRUE(alive(h));
    step(h, 0.1f);
    EXPECT_FALSE(alive(h));
}

TEST_F(Debris, ABounceBelowTheRestSpeedStopsThePieceAndTheMotionStepStillRuns) {
    using V = Values;
    write_u32(random_seed, seed_with(1));
    // b = 0.5 x 0.5 = 0.25, below the rest speed of 0.3.
    const std::uint32_t h = piece({8, 7.25, 12}, {0, 0.5, 0}, 2.0f);
    const std::uint32_t D = data(h);
    write_float(D + S::since_bounce, 1.0f);
    const Vector3d at = v3(D + S::position);
    step(h, 0.1f);
    EXPECT_EQ(v3(D + S::position), at) << "moved by a zero velocity";
    EXPECT_EQ(v3(D + S::velocity), Vector3d(0, V::gravity * 0.1f, 0)) << "then gravity";
    EXPECT_EQ(read_float(D + S::since_bounce), 0.0f);
}

// A hop soon after the last bounce with little horizontal speed ends the
// bouncing: both conditions are needed.
TEST_F(Debris, AShortHopEndsTheBouncingOnlyWhenSoonAndSlow) {
    using V = Values;
    struct Case {
        const char* name;
        float since, vx;
        bool stops;
    };
    // vx² against the short hop's 0.04; the bounce's own speed is high.
    for (const Case& c : {Case{"soon and slow", 0.01f, 0.1f, true}, Case{"soon but fast", 0.01f, 0.5f, false},
                          Case{"slow but late", 1.0f, 0.1f, false}}) {
        SCOPED_TRACE(c.name);
        write_u32(random_seed, seed_with(1));
        const std::uint32_t h = piece({8, 7.25, 12}, {c.vx, 4.0, 0}, 2.0f);
        const std::uint32_t D = data(h);
        write_float(D + S::since_bounce, c.since);
        step(h, 0.01f);
        const float vy = read_float(D + S::velocity + 4);
        if (c.stops) {
            EXPECT_EQ(read_float(D + S::velocity), 0.0f);
            EXPECT_EQ(vy, V::gravity * 0.01f);
        } else {
            EXPECT_LT(vy, 0.0f) << "reflected";
        }
        end(h);
    }
}

TEST_F(Debris, APieceAtRestStaysPutAndStoresNoNumberThatIsNone) {
    write_u32(random_seed, seed_with(1));
    const std::uint32_t h = piece({8, 7.25, 12}, {0, 0, 0}, 2.0f);
    const std::uint32_t D = data(h);
    const Vector3d at = v3(D + S::position);
    for (int t = 0; t < 50; ++t) step(h, 0.02f);
    EXPECT_LT((v3(D + S::position) - at).norm(), 1e-6);
    for (std::uint32_t w = 0; w < S::emitter; w += 4) EXPECT_FALSE(std::isnan(read_float(D + w))) << "word +0x" << std::hex << w;
    EXPECT_TRUE(alive(h));
}

// In the air the axes turn about the tumble axis by rate x dt (angles in
// 1/32768 of a turn), then are made orthonormal.
TEST_F(Debris, TheAxesTumbleAboutTheTumbleAxisByRateTimesTheStep) {
    using V = Values;
    write_u32(random_seed, seed_with(1));
    const std::uint32_t h = piece({8, 1, 12}, {1, 0, 0}, 2.0f);
    const std::uint32_t D = data(h);
    Vector3d forward(1, 0, 0), up(0, 1, 0);
    const Vector3d axis(0, 0, 1);
    for (int t = 1; t <= 4; ++t) {
        SCOPED_TRACE(t);
        step(h, 0.5f);
        const Eigen::AngleAxisd turn(V::tumble_per_speed * 0.5 * radians_per_unit, axis);
        forward = turn * forward;
        up = turn * up;
        EXPECT_LT((v3(D + S::forward) - forward).norm(), 1e-4);
        EXPECT_LT((v3(D + S::up) - up).norm(), 1e-4);
    }
}

// The flight and its bounces on a slope (the ground rising 0.1 a unit of x)
// against the same rules integrated in double precision from the ground's
// own height plane and normal.
TEST_F(Debris, TheFlightFollowsTheDoublePrecisionIntegrationOnASlope) {
    using V = Values;
    translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(8, 8);
    g.height_base = ground;
    g.height_step = 0.05f;
    for (int i = 0; i <= 32; ++i) {
        for (int k = 0; k <= 32; ++k) g.set_vertex(i, k, static_cast<std::int8_t>(i));
    }
    translated::testing::plant_ground_grid(rdram, g);
    // The plane through three answers of the ground, and its normal.
    const auto [h0, n] = ground_at(8.0f, 12.0f);
    const double hx = (ground_at(9.0f, 12.0f).first - h0), hz = (ground_at(8.0f, 13.0f).first - h0);
    ASSERT_NEAR(hx, 0.1, 1e-6);
    ASSERT_NEAR(hz, 0.0, 1e-6);
    const auto plane = [&](const Vector3d& p) { return h0 + hx * (p.x() - 8.0) + hz * (p.z() - 12.0); };

    write_u32(random_seed, seed_with(1));
    const Vector3d start(2.0, 6.0, 12.0), v0(0.6, -2.0, 0.3);
    const std::uint32_t h = piece(start, v0, 2.0f);
    const std::uint32_t D = data(h);
    const double drag = 0.3;
    write_float(D + S::drag, float(drag));
    write_float(D + S::lifetime, 1000.0f);

    Vector3d p = start, v = v0;
    double since = 0.0;
    const double dt = 1.0 / 30.0;
    int bounces = 0, rest_at = -1;
    for (int t = 0; t < 200; ++t) {
        SCOPED_TRACE(t);
        // The model.
        since += dt;
        if (p.y() > plane(p)) {
            const double s0 = v.norm();
            const Vector3d u = v / s0;
            const double k = 2.0 * u.dot(n);
            if (k > 0.0) {
                double s = s0;
                if (since < V::short_hop_time && v.x() * v.x() + v.z() * v.z() < V::short_hop_speed) s = 0.0;
                const double b = V::restitution * s;
                since = 0.0;
                if (b < V::rest_speed) {
                    v = Vector3d::Zero();
                    if (rest_at < 0) rest_at = t;
                } else {
                    v = (u - k * n) * b;
                    ++bounces;
                }
            }
        }
        p += v * dt;
        v.y() += V::gravity * dt;
        v -= v * drag * dt;
        // The piece.
        step(h, float(dt));
        ASSERT_TRUE(alive(h));
        const Vector3d got = v3(D + S::position);
        EXPECT_LT((got - p).norm(), 1e-5 * std::max(1.0, p.norm()));
    }
    EXPECT_GE(bounces, 2) << "the test throws a piece that bounces";
    EXPECT_GE(rest_at, 0) << "and comes to rest within 200 frames";
    EXPECT_LT((v3(D + S::position) - p).norm(), 1e-5 * p.norm()) << "and stays there";
}

}  // namespace
