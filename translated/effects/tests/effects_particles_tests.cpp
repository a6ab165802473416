// One particle's spawn with the generator's draws replayed: its velocity
// against GLM's rotation of the base velocity by the two quaternions times
// the speed, its place in the spread, its life and its counters' rates; the
// pool's limit and the task particles' needs. The step of a group's
// particles: forces against the terms in double precision, drag, the frame
// and colour counters, the size's floor and the draw list.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "effects/tests/effects_fixture.h"

namespace {

using namespace effects_test;
using E_ = ParticleEmitterBlock;
using P_ = ParticleRecord;

// The first four slots lie 16 bytes apart, enough for three floats or a queue head without
// touching the next one. The force records start further on and are spaced separately.
constexpr std::uint32_t point = 0x80580000u, added = 0x80580010u, shift = 0x80580020u, queue = 0x80580030u;
constexpr std::uint32_t forces = 0x80580100u;

// glm takes the angle in radians and expects a unit axis, so both are converted here and callers
// can pass whole degrees and an unscaled axis. A zero axis has no direction and must not be
// passed.
glm::dquat about(double degrees, glm::dvec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

// The tolerance is relative to the length of the wanted vector once that exceeds 1, and absolute
// below it. For a vector of length 4.7 and a tolerance of 2e-5, a component may differ by about
// 9.4e-5. A tolerance of 0 asks for equal components.
void expect_vec(glm::dvec3 got, glm::dvec3 want, double tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance * std::max(1.0, glm::length(want))) << what << " " << i;
}

// Gives the particle tests one default emitter and a fixed emission point. SetUp leaves the shift
// slot unwritten: tests that do not fill it expect the step to add no shift to a position.
class Particles : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        default_emitter();
        put(point, {0.5, -1.0, 2.0});
    }
    // The group keeps its particles as a list of 16-bit indices, with 0xFFFF for an empty list. A
    // spawn puts the new particle at the head, so first() after a spawn gives the newest one; it
    // has no meaning for an empty group.
    std::uint32_t head() const { return read_u16(emitter + ParticleGroup::particles); }
    std::uint32_t first() const { return particle(head()); }
    // A force record k: kind 0 uniform, else point.
    std::uint32_t force(std::uint32_t k, std::uint8_t kind, glm::dvec3 at, glm::dvec3 v, float range, float strength) {
        // The group's force pointers end at a zero, which is rewritten behind the record just
        // added. Forces must therefore be added in rising order of k: adding 0 after 1 would cut
        // off 1.
        const std::uint32_t F = forces + 0x40 * k;
        put(F + ParticleForce::position, at);
        put(F + ParticleForce::vector, v);
        write_float(F + ParticleForce::range, range);
        write_float(F + ParticleForce::strength, strength);
        write_u8(F + ParticleForce::kind, kind);
        write_u32(emitter + ParticleGroup::forces + 4 * k, F);
        write_u32(emitter + ParticleGroup::forces + 4 * (k + 1), 0);
        return F;
    }
    // A live particle at p with velocity v, the only one of the group.
    std::uint32_t live(glm::dvec3 p, glm::dvec3 v, float life = 100.0f) {
        // The ordinary spawn links the record and fills its counters, then the motion and life are
        // overwritten so that the random draws do not matter. The group must be empty beforehand
        // for the particle to be alone, and the default life of 100 outlasts the short steps used
        // by the tests.
        spawn(emitter, point);
        const std::uint32_t P = first();
        put(P + P_::position, p);
        put(P + P_::velocity, v);
        write_float(P + P_::life, life);
        return P;
    }
};

// Ranges are whole degrees and may be negative. A zero range or a zero speed spread means that the
// generator is not asked for that value at all, which shifts the draws that follow.
struct Rotation {
    const char* name;
    std::int16_t range_a, range_b;
    float speed_spread;
    bool add;
};

class SpawnRotations : public Particles, public ::testing::WithParamInterface<Rotation> {};

TEST_P(SpawnRotations, VelocityIsTheBaseTurnedByBothRotationsTimesTheSpeed) {
    const Rotation& c = GetParam();
    // B is made perpendicular to A by the cross product, so the two turns are about independent
    // axes.
    const glm::dvec3 A = glm::normalize(glm::dvec3(0.3, 0.9, 0.1)), B = glm::normalize(glm::cross(A, glm::dvec3(0, 0, 1)));
    const glm::dvec3 base(1.5, 2.0, -4.0), extra(0.25, -0.5, 1.0);
    put(emitter + E_::axis_a, A);
    put(emitter + E_::axis_b, B);
    put(emitter + E_::velocity, base);
    write_u16(emitter + E_::range_a, static_cast<std::uint16_t>(c.range_a));
    write_u16(emitter + E_::range_b, static_cast<std::uint16_t>(c.range_b));
    write_float(emitter + E_::speed_spread, c.speed_spread);
    write_float(emitter + E_::life_extra, 3.0f);
    put(added, extra);
    // The expected values replay the generator in the order of the spawn: turn about A, turn about
    // B, speed, life. Taking one draw too many or too few would spoil the later values and the
    // seed compared at the end of the pass.
    for (int n = 0; n < 6; ++n) {
        glm::dquat q(1, 0, 0, 0);
        // A range of 90 gives whole degrees from -45 to 44. With -50 the remainder of a
        // non-negative draw is still 0 to 49, and subtracting -25 gives 25 to 74, so a negative
        // range is not centred on zero.
        if (c.range_a != 0) q = about(draw() % c.range_a - c.range_a / 2, A);
        glm::dquat qb(1, 0, 0, 0);
        if (c.range_b != 0) qb = about(draw() % c.range_b - c.range_b / 2, B);
        // The product turns a vector about B first and about A second. Swapping the factors gives
        // another velocity whenever both angles are nonzero.
        q = q * qb;
        double speed = 1.0;
        if (c.speed_spread != 0.0f) {
            const int r = draw() % 100;
            // The spread is the full width around 1. With 0.8 the speed runs from 0.6 at r = 0 to
            // 1.392 at r = 99.
            speed = (1.0 + r * double(c.speed_spread) / 100.0) - 0.5 * double(c.speed_spread);
        }
        const int life_draw = draw() % 100;
        // A zero address stands for no added velocity.
        spawn(emitter, point, c.add ? added : 0);
        const std::uint32_t P = first();
        // The added velocity joins after the turn and the scaling, so it is neither rotated nor
        // multiplied by the speed.
        expect_vec(vec(P + P_::velocity), q * base * speed + (c.add ? extra : glm::dvec3(0)), 2e-5, c.name);
        // Without a position spread the emission point is copied exactly, and no draws are spent
        // on a place.
        EXPECT_EQ(vec(P + P_::position), vec(point)) << c.name;
        // The extra life comes in hundredths of life_extra: a draw of 50 adds 1.5, and the
        // largest, 99, adds 2.97.
        EXPECT_FLOAT_EQ(read_float(P + P_::life), Values::default_life + 3.0f * life_draw / 100.0f) << c.name;
        EXPECT_EQ(read_u32(random_seed), seed) << c.name << ": the draws taken";
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SpawnRotations,
                         ::testing::Values(Rotation{"none", 0, 0, 0.0f, false}, Rotation{"about_a", 90, 0, 0.0f, false},
                                           Rotation{"about_b", 0, 45, 0.0f, true}, Rotation{"both", 360, 31, 0.0f, false},
                                           Rotation{"both_speed", 120, 60, 0.8f, true},
                                           Rotation{"negative_ranges", -50, -7, 0.25f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The place is found by turning A about the normal of the plane of A and B, then going out along
// that direction by a random part of the spread. With a spread of 12 the distance runs from 0 to
// 11.88 in steps of 0.12.
TEST_F(Particles, SpreadPlacesTheParticleAroundTheEmissionPoint) {
    const glm::dvec3 A = glm::normalize(glm::dvec3(0.0, 1.0, 0.2)), B = glm::normalize(glm::dvec3(1.0, 0.0, 0.0));
    put(emitter + E_::axis_a, A);
    put(emitter + E_::axis_b, B);
    write_float(emitter + E_::position_spread, 12.0f);
    for (int n = 0; n < 8; ++n) {
        // The spread's two draws, angle and then distance, come before the life's draw. The life
        // is not checked here, but its draw must still be taken to keep the next pass in step.
        const double turn = draw() % 360;
        const int r = draw() % 100;
        draw();  // the life
        spawn(emitter, point);
        const glm::dvec3 d = about(turn, glm::cross(A, B)) * A;
        expect_vec(vec(first() + P_::position), vec(point) + d * (r * 12.0 / 100.0), 2e-5, "spread");
    }
}

// Inputs first, then the expected counters. Counters are 8.8 fixed point: the high byte is the
// table entry and the low byte the fraction, so six frames end at 0x600. A count of 0 still ends
// at 0x100, as for one entry.
struct Rates {
    const char* name;
    std::uint8_t frames, colours;
    std::uint16_t flags, frame_rate, birth, death;
    float life;
    std::uint32_t frame_end, frame_rate_got, colour_end, colour_rate;
    std::int16_t size_rate;
};

class SpawnRates : public Particles, public ::testing::WithParamInterface<Rates> {};

// Without a rate of its own, a counter runs through its table once in the particle's life,
// truncated: 3 frames over 7 give 768 / 7 = 109, and 5 colours over 3 give 1280 / 3 = 426. Flag
// bits 0x10 and 0x20 take the emitter's frame rate instead. With fewer than two frames the rate is
// 0, whatever the emitter holds.
TEST_P(SpawnRates, CountersAndSizeFollowTheLife) {
    const Rates& c = GetParam();
    write_u8(emitter + E_::frame_count, c.frames);
    write_u8(emitter + E_::colour_count, c.colours);
    write_u16(emitter + E_::flags, c.flags);
    write_u16(emitter + E_::frame_rate, c.frame_rate);
    write_u16(emitter + E_::size_birth, c.birth);
    write_u16(emitter + E_::size_death, c.death);
    write_float(emitter + E_::life, c.life);
    // An unaligned colour table.
    write_u32(emitter + E_::colours, colours + 1);
    spawn(emitter, point);
    const std::uint32_t P = first();
    EXPECT_EQ(read_u16(P + P_::frame_end), c.frame_end);
    EXPECT_EQ(read_u16(P + P_::frame_rate), c.frame_rate_got);
    EXPECT_EQ(read_u16(P + P_::frame), 0u);
    EXPECT_EQ(read_u16(P + P_::texture), read_u16(frames));
    EXPECT_EQ(read_u16(P + P_::colour_end), c.colour_end);
    EXPECT_EQ(read_u16(P + P_::colour_rate), c.colour_rate);
    EXPECT_EQ(read_u16(P + P_::colour), 0u);
    // The size rate is (death - birth) / life, truncated toward zero: (3 - 10) / 2 gives -3 and
    // (40 - 4) / 5 gives 7. A death size of 0 means no change: the "still" case expects 0, not -6.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(P + P_::size_rate)), c.size_rate);
    EXPECT_EQ(read_float(P + P_::size_now), c.birth * Values::size_scale);
    EXPECT_EQ(read_float(P + P_::size_copy), c.birth * Values::size_scale);
    const std::uint32_t draw_flags = read_u16(P + P_::draw_flags);
    EXPECT_EQ((draw_flags & P_::draw_flag) != 0, (c.flags & E_::flag_draw) != 0);
    EXPECT_EQ((draw_flags & P_::draw_colours) != 0, c.colours != 0);
    if (c.colours != 0) {
        // Compared as bytes because the table starts at an odd address, where a whole word cannot
        // be assumed readable.
        EXPECT_EQ(read_bytes(P + P_::rgba, 4), read_bytes(colours + 1, 4));
    }
    // The particle carries its own copy of the flags and both table addresses.
    EXPECT_EQ(read_u16(P + P_::flags), c.flags);
    EXPECT_EQ(read_u32(P + P_::frame_table), frames);
    EXPECT_EQ(read_u32(P + P_::colour_table), colours + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnRates,
    ::testing::Values(
        Rates{"still", 0, 0, 1, 0, 12, 0, 2.0f, 0x100, 0, 0x100, 0, 0},
        Rates{"one_frame", 1, 0, 0, 99, 12, 12, 2.0f, 0x100, 0, 0x100, 0, 0},
        Rates{"frames_over_life", 6, 0, 1, 0, 8, 0, 2.0f, 0x600, 768, 0x100, 0, 0},
        Rates{"frames_truncated", 3, 0, 0, 0, 8, 0, 7.0f, 0x300, 109, 0x100, 0, 0},
        Rates{"frames_once_rate", 6, 0, 0x11, 300, 8, 0, 2.0f, 0x600, 300, 0x100, 0, 0},
        Rates{"frame_rate_flag", 4, 0, 0x20, 77, 8, 0, 2.0f, 0x400, 77, 0x100, 0, 0},
        Rates{"colours", 0, 5, 1, 0, 8, 0, 3.0f, 0x100, 0, 0x500, 426, 0},
        Rates{"shrinking_toward_zero", 0, 0, 1, 0, 10, 3, 2.0f, 0x100, 0, 0x100, 0, -3},
        Rates{"growing", 0, 0, 1, 0, 4, 40, 5.0f, 0x100, 0, 0x100, 0, 7},
        Rates{"constant_size", 0, 0, 1, 0, 20, 20, 0.5f, 0x100, 0, 0x100, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Particles, RandomDrawingBitsComeFromTheirOwnDraw) {
    write_u16(emitter + E_::flags, E_::flag_random_bits);
    for (int n = 0; n < 5; ++n) {
        draw();  // the life
        // The drawing bits take a second draw after the life's. The comparison covers the whole
        // field, so a bit outside the mask would fail it.
        const std::uint32_t bits = static_cast<std::uint32_t>(draw()) & P_::draw_random;
        spawn(emitter, point);
        EXPECT_EQ(read_u16(first() + P_::draw_flags), bits);
    }
}

TEST_F(Particles, TheHundredTwentyNinthParticleIsRefusedAndThePoolStaysWhole) {
    for (int n = 0; n < 128; ++n) spawn(emitter, point);
    EXPECT_EQ(list(head()).size(), 128u);
    EXPECT_EQ(read_u16(ParticleGlobals::free_head), 0xFFFFu);
    // The seed is noted once the pool is exhausted, to show that the limit is tested before any
    // random value is taken.
    const std::uint32_t seed_before = read_u32(random_seed);
    spawn(emitter, point);
    EXPECT_EQ(list(head()).size(), 128u);
    EXPECT_EQ(read_u32(random_seed), seed_before) << "a refused spawn draws nothing";
    // Back links agree with the chain.
    std::uint32_t previous = 0xFFFF;
    for (std::uint32_t i : list(head())) {
        EXPECT_EQ(read_u16(particle(i) + P_::previous), previous);
        previous = i;
    }
    // A step far longer than any life here expires the whole group at once. Other tests use the
    // same call to empty the group between passes.
    step_particles(emitter, 10000.0f, shift);
    EXPECT_EQ(head(), 0xFFFFu);
    std::vector<std::uint32_t> all = free_chain();
    // Records return in an order that does not matter, so the indices are sorted. Finding 0 to 127
    // exactly once shows that no record was lost or freed twice; the size is asserted first so
    // that the loop cannot read past the end.
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 128u);
    for (std::uint32_t i = 0; i < 128; ++i) EXPECT_EQ(all[i], i);
}

TEST_F(Particles, TaskParticlesNeedFiveFreeRecordsAndLiveWithTheirTask) {
    write_u16(emitter + E_::flags, E_::flag_task);
    write_u32(emitter + E_::task_handler, handler_vram);
    // Tasks are created until the top of the free records reads 4, which leaves five free, the
    // least number that lets a task particle spawn.
    std::vector<std::uint32_t> created;
    while (free_record_top() > 4) created.push_back(create(5));
    std::vector<std::uint32_t> argument;
    // The four argument words are copied while the message is being handled, so the checks do not
    // depend on what that memory holds afterwards. The captured locals must outlive the last
    // spawn, step or end of a task in this test.
    on_message = [&](std::uint32_t, std::uint32_t message, std::uint32_t a) {
        if (message == task_msg_create || message == task_msg_draw) {
            argument = {read_u32(a), read_u32(a + 4), read_u32(a + 8), read_u32(a + 12)};
        }
        return 1u;
    };
    // Five free: one task particle.
    spawn(emitter, point);
    ASSERT_EQ(list(head()).size(), 1u);
    const std::uint32_t P = first();
    // A task particle uses the counter fields for other things: frame_end holds its task, frame
    // leads to the chain the task is in, and frame_rate is read as a float holding the life.
    const std::uint32_t task = read_u16(P + P_::frame_end);
    EXPECT_EQ(argument, (std::vector<std::uint32_t>{emitter, P, 0, 0}));
    EXPECT_EQ(flags_of(record_of(task)), ParticleGlobals::particle_task_flags);
    EXPECT_EQ(tasks_along(read_u16(P + P_::frame)), (std::vector<std::uint32_t>{none, task}));
    EXPECT_EQ(read_float(P + P_::frame_rate), read_float(P + P_::life));
    // Four free: none.
    spawn(emitter, point);
    EXPECT_EQ(list(head()).size(), 1u);

    step_particles(emitter, 0.25f, shift, 0, context);
    // The draw message carries the step as raw float bits and the context in the words that were
    // zero at creation.
    EXPECT_EQ(argument, (std::vector<std::uint32_t>{emitter, P, std::bit_cast<std::uint32_t>(0.25f), context}));
    // The task ends by itself: the particle goes at the next step.
    end(task);
    // The particle is released although its life has not run out, because its task is gone. Its
    // record must be back in the pool.
    step_particles(emitter, 0.25f, shift);
    EXPECT_EQ(head(), 0xFFFFu);
    EXPECT_EQ(free_chain().size(), 128u);
}

TEST_F(Particles, UniformForcesScaleWithTheStep) {
    force(0, 0, {}, {1.0, -2.0, 0.5}, 0, 0);
    force(1, 0, {}, {0.0, 4.0, 1.5}, 0, 0);
    put(shift, {0.1, 0.2, 0.3});
    const glm::dvec3 v0(2.0, 0.0, -1.0), p0(5.0, 6.0, 7.0);
    // The two forces sum to (1, 2, 2). The velocity changes first and the new one moves the
    // particle; the shift is then added once, not scaled by the step. For a step of 0.5, x goes
    // from 5 to 5 + 2.5 * 0.5 + 0.1 = 6.35.
    for (float dt : {0.5f, 1.0f / 60, 2.0f}) {
        const std::uint32_t P = live(p0, v0);
        step_particles(emitter, dt, shift);
        const glm::dvec3 v = v0 + glm::dvec3(1.0, 2.0, 2.0) * double(dt);
        expect_vec(vec(P + P_::velocity), v, 1e-6, "velocity");
        expect_vec(vec(P + P_::position), p0 + v * double(dt) + vec(shift), 1e-6, "position");
        // Empties the group, so that the next pass again has a single particle.
        step_particles(emitter, 10000.0f, shift);
    }
}

// The range is compared with the squared distance: a particle 5 units away is already out of a
// range of 25. The flag acts says whether the force should change the velocity.
struct PointForce {
    const char* name;
    glm::dvec3 particle, group, at, vector;
    float range, strength, dt;
    bool acts;
};

class PointForces : public Particles, public ::testing::WithParamInterface<PointForce> {};

TEST_P(PointForces, AddTheirTermOnlyWithinRange) {
    const PointForce& c = GetParam();
    force(0, 1, c.at, c.vector, c.range, c.strength);
    put(emitter + E_::position, c.group);
    const glm::dvec3 v0(0.5, -0.25, 1.0);
    const std::uint32_t P = live(c.particle, v0);
    step_particles(emitter, c.dt, shift);
    glm::dvec3 a(0.0);
    // Particle positions are relative to the group, while the force's point is not, so the group's
    // position is subtracted too. In "with_vector" the offset is (12 - 1 - 10, 2 - 2, 4 - 3) = (1,
    // 0, 1), with D = 2.
    const glm::dvec3 to = c.at - c.particle - c.group;
    const double D = glm::dot(to, to);
    if (c.acts) {
        // The factor e falls linearly with the squared distance and already includes the step. It
        // scales both the pull along the unit offset and the force's constant vector; a negative
        // strength pushes away from the point.
        const double e = (Values::force_one - D / c.range) * c.dt;
        a = to * (c.strength * e / std::sqrt(D)) + c.vector * e;
    }
    expect_vec(vec(P + P_::velocity), v0 + a, 1e-5, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointForces,
    ::testing::Values(
        PointForce{"near", {1, 2, 3}, {0, 0, 0}, {4, 6, 3}, {0, 0, 0}, 100.0f, 8.0f, 0.5f, true},
        PointForce{"with_vector", {1, 2, 3}, {10, 0, 0}, {12, 2, 4}, {1, 2, 3}, 50.0f, -3.0f, 0.25f, true},
        PointForce{"no_strength", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 5, 0}, 10.0f, 0.0f, 1.0f, true},
        PointForce{"at_the_range", {0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {7, 7, 7}, 25.0f, 9.0f, 1.0f, false},
        PointForce{"beyond", {0, 0, 0}, {100, 0, 0}, {0, 0, 0}, {7, 7, 7}, 25.0f, 9.0f, 1.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// On the force's point the distance is 0: the term divides by it and the
// particle's velocity becomes NaN, as on the console.
TEST_F(Particles, AParticleOnAPointForceGoesNaN) {
    force(0, 1, {1, 2, 3}, {0, 0, 0}, 10.0f, 2.0f);
    const std::uint32_t P = live({1, 2, 3}, {0, 0, 0});
    step_particles(emitter, 0.5f, shift);
    EXPECT_TRUE(std::isnan(read_float(P + P_::velocity)));
}

// Drag shortens the movement and leaves the velocity alone: x moves by 4 * 0.5 * 0.75 = 1.5, from
// 1 to 2.5. The zero tolerance on the velocity makes that comparison exact.
TEST_F(Particles, DragRemovesItsFractionOfEachDisplacement) {
    write_float(emitter + E_::drag, 0.25f);
    const glm::dvec3 v0(4.0, -8.0, 2.0), p0(1.0, 1.0, 1.0);
    const std::uint32_t P = live(p0, v0);
    step_particles(emitter, 0.5f, shift);
    expect_vec(vec(P + P_::position), p0 + v0 * 0.5 * 0.75, 1e-6, "dragged");
    expect_vec(vec(P + P_::velocity), v0, 0, "the velocity keeps");
}

TEST_F(Particles, FixedPointPositionsAreTruncatedScaledPositions) {
    const std::uint32_t P = live({10.3, -7.9, 0.06}, {0, 0, 0});
    step_particles(emitter, 0.01f, shift);
    // The three 16-bit values are the position times 8, truncated toward zero: 82.4 gives 82,
    // -63.2 gives -63 where rounding down would give -64, and 0.48 gives 0.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(P + P_::fixed)), 82);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(P + P_::fixed + 2)), -63);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(P + P_::fixed + 4)), 0);
}

TEST_F(Particles, FramesPlayedOnceStopOnTheLastOthersWrap) {
    for (std::uint16_t flags : {std::uint16_t(1), std::uint16_t(0x11)}) {
        write_u16(emitter + E_::flags, flags);
        write_u8(emitter + E_::frame_count, 4);
        // A rate of 0x100 with steps of 1 moves on by exactly one frame a step. With four frames
        // the fourth step reaches the end, 0x400: a wrapping counter returns to 0, while one
        // played once stays at 0x300 and has its rate cleared.
        write_u16(emitter + E_::frame_rate, 0x100);
        write_u16(emitter + E_::flags, flags | E_::flag_frame_rate);
        const std::uint32_t P = live({}, {});
        std::vector<std::uint32_t> textures, counters;
        for (int n = 0; n < 6; ++n) {
            step_particles(emitter, 1.0f, shift);
            textures.push_back(read_u16(P + P_::texture));
            counters.push_back(read_u16(P + P_::frame));
        }
        if ((flags & E_::flag_frames_once) != 0) {
            EXPECT_EQ(textures, (std::vector<std::uint32_t>{0x101, 0x102, 0x103, 0x103, 0x103, 0x103}));
            EXPECT_EQ(counters, (std::vector<std::uint32_t>{0x100, 0x200, 0x300, 0x300, 0x300, 0x300}));
            EXPECT_EQ(read_u16(P + P_::frame_rate), 0u);
        } else {
            EXPECT_EQ(textures, (std::vector<std::uint32_t>{0x101, 0x102, 0x103, 0x100, 0x101, 0x102}));
            EXPECT_EQ(counters, (std::vector<std::uint32_t>{0x100, 0x200, 0x300, 0, 0x100, 0x200}));
            EXPECT_EQ(read_u16(P + P_::frame_rate), 0x100u);
        }
        step_particles(emitter, 10000.0f, shift);
    }
}

TEST_F(Particles, ASingleFrameKeepsTheFirstEntry) {
    write_u8(emitter + E_::frame_count, 1);
    write_u16(emitter + E_::frame_rate, 500);
    // The flag asks for the emitter's rate of 500, yet with a single frame the counter must stay
    // at 0.
    write_u16(emitter + E_::flags, E_::flag_frame_rate);
    const std::uint32_t P = live({}, {});
    // The entry is read at the spawn only: a changed table is not read again.
    write_u16(frames, 0x999);
    for (int n = 0; n < 10; ++n) {
        step_particles(emitter, 3.0f, shift);
        EXPECT_EQ(read_u16(P + P_::texture), 0x100u);
        EXPECT_EQ(read_u16(P + P_::frame), 0u);
    }
}

TEST_F(Particles, ColoursChangeOnlyWithTheCountersHighByte) {
    write_u8(emitter + E_::colour_count, 8);
    write_u32(emitter + E_::colours, colours);
    write_float(emitter + E_::life, 8.0f);  // 256 a time unit
    spawn(emitter, point);
    const std::uint32_t P = first();
    // The rate was fixed at the spawn from the life of 8, as 8 * 256 / 8, so changing the life now
    // does not alter it.
    write_float(P + P_::life, 100.0f);
    ASSERT_EQ(read_u16(P + P_::colour_rate), 256u);
    // A value that is not taken from the table shows whether the step wrote the colour at all.
    write_u32(P + P_::rgba, 0xDEADBEEFu);
    step_particles(emitter, 0.5f, shift);
    EXPECT_EQ(read_u16(P + P_::colour), 128u);
    EXPECT_EQ(read_u32(P + P_::rgba), 0xDEADBEEFu) << "the low byte alone changed";
    step_particles(emitter, 0.5f, shift);
    EXPECT_EQ(read_u16(P + P_::colour), 256u);
    EXPECT_EQ(read_u32(P + P_::rgba), read_u32(colours + 4));
    // 2.25 * 256 adds 576, giving 832 = 3 * 256 + 64. The step goes straight to entry 3, 12 bytes
    // into the table, and entry 2 is passed over.
    step_particles(emitter, 2.25f, shift);
    EXPECT_EQ(read_u16(P + P_::colour), 832u);
    EXPECT_EQ(read_u32(P + P_::rgba), read_u32(colours + 12));
}

TEST_F(Particles, SizeFollowsItsRateButNeverBelowTheFloor) {
    write_u16(emitter + E_::size_birth, 16);
    write_u16(emitter + E_::size_death, 4);
    write_float(emitter + E_::life, 4.0f);
    spawn(emitter, point);
    const std::uint32_t P = first();
    // (4 - 16) / 4 = -3 a time unit. The size starts at 2, falls to 1.25 after 0.25, and would
    // reach -0.25 after a further 0.5, so the floor takes over and the copy follows it.
    ASSERT_EQ(static_cast<std::int16_t>(read_u16(P + P_::size_rate)), -3);
    step_particles(emitter, 0.25f, shift);
    EXPECT_FLOAT_EQ(read_float(P + P_::size_now), 2.0f - 0.75f);
    EXPECT_EQ(read_float(P + P_::size_copy), read_float(P + P_::size_now));
    step_particles(emitter, 0.5f, shift);
    EXPECT_EQ(read_float(P + P_::size_now), Values::size_floor);
    EXPECT_EQ(read_float(P + P_::size_copy), Values::size_floor);
}

TEST_F(Particles, StepQueuesEveryLiveParticleAtTheDrawListsHead) {
    for (int n = 0; n < 3; ++n) spawn(emitter, point);
    // A zero word is an empty queue, and it must be set before the step because the step links in
    // front of whatever is there.
    write_u32(queue, 0);
    step_particles(emitter, 0.1f, shift, queue);
    std::vector<std::uint32_t> order;
    std::uint32_t back = 0;
    // The queue links point at the draw_next field inside a particle, not at its start, so the
    // field's offset is taken off to find the record. The word after the next link points back to
    // the entry before, and is 0 for the first.
    for (std::uint32_t at = read_u32(queue); at != 0; at = read_u32(at)) {
        order.push_back(index_of(at - P_::draw_next));
        if (back != 0) {
            EXPECT_EQ(read_u32(at + 4), back);
        }
        back = at;
    }
    // The list's last particle was queued last, so it heads the queue.
    std::vector<std::uint32_t> expected = list(head());
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(order, expected);
    EXPECT_EQ(read_u32(read_u32(queue) + 4), 0u);
}

}  // namespace
