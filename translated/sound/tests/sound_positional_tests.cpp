// Listeners and the 3D model: a source's volume, doppler ratio, side,
// height and front value against a double-precision evaluation with Eigen's
// inverse of each listener's axes; the listeners' transforms against
// Eigen's affine inverse; the controllers the values become.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "sound/tests/sound_positional_fixture.h"

using namespace sound_test;

namespace {

constexpr std::uint32_t listener_a = 0x80470000u, listener_b = 0x80470100u, emitter = 0x80470200u;

// Within 1e-5 of the reference, relative, or absolute for references
// below 1 in size.
::testing::AssertionResult close(double got, double want, const char* what) {
    // For a reference of 0.2 the allowed gap is 1e-5, for one of 400 it is 0.004. A NaN result
    // makes the comparison false and so counts as a failure.
    if (std::abs(got - want) <= 1e-5 * std::max(1.0, std::abs(want))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << got << " against " << want;
}

// The model in double precision from the inputs.
struct Reference {
    double volume = 0, doppler = 1, side = 0, height = 0, front = 0;
    bool doppler_sure = true;  // false when the approach test is too close to call
};
Eigen::Vector3d d(Vec v) { return {v.x, v.y, v.z}; }

// Walks the listeners in list order. Volumes add up over those in reach, while doppler, side,
// height and front are overwritten, so a later listener replaces an earlier one and the order of
// the list is part of the input. look_ahead is the time both ends are moved on to tell approach
// from retreat.
Reference reference(const std::vector<ListenerSetup>& list, const EmitterSetup& e, double look_ahead) {
    Reference r;
    for (const ListenerSetup& l : list) {
        const Eigen::Vector3d rel = d(e.position) - d(l.position);
        const double dist = rel.norm();
        // A source at exactly the maximum distance passes: t is 1, the gain 0, and the quiet level
        // is still heard. Past it the listener adds nothing, and the direction found for an
        // earlier one stays.
        if (dist > e.max) continue;
        const double t = dist / e.max;
        // Mixes a linear and a squared fall by the roll-off. With t = 0.5 and roll 0.3 the fall is
        // 0.3 * 0.25 + 0.7 * 0.5 = 0.425, which leaves a gain of 0.575.
        const double g = 1.0 - (t * e.roll * t + (1.0 - e.roll) * t);
        r.volume += (g * (double(e.loud) - e.quiet) + e.quiet) * (l.volume / 127.0);
        // A flag on either end is enough. When neither has one, or the two move alike, the ratio
        // from an earlier listener stays instead of going back to 1.
        if ((e.flags & SoundEmitter::flag_doppler) != 0 || (l.flags & SoundListener::flag_doppler) != 0) {
            const double s = (d(l.velocity) - d(e.velocity)).norm();
            if (s > 0) {
                // Approach is judged by the distance after look_ahead, while s is the whole
                // relative speed and not the part along the line between the two, so a source
                // passing by still gets a full shift.
                const Eigen::Vector3d later = (d(e.position) + d(e.velocity) * look_ahead) -
                                              (d(l.position) + d(l.velocity) * look_ahead);
                // Near a tie single and double precision can land on different sides, and the
                // ratio would jump between its approaching and receding forms. At a distance of 12
                // the change has to exceed 0.0012 to count as sure.
                r.doppler_sure = std::abs(later.norm() - dist) > 1e-4 * std::max(1.0, dist);
                // With a speed of 330 and a relative speed of 2, approaching gives 330 / 328,
                // about 1.0061, and receding 330 / 332, about 0.9940.
                r.doppler = l.speed / ((later.norm() < dist ? -s : s) + l.speed);
            }
        }
        // Forward along up would make the side column zero and leave the matrix without an
        // inverse, so the setups passed in must keep the two apart.
        const Eigen::Vector3d f = d(l.forward), down = -d(l.up), side = down.cross(f);
        Eigen::Matrix3d axes;
        axes.col(0) = side, axes.col(1) = down, axes.col(2) = f;
        // The inverse turns the offset into amounts along side, down and forward. The second axis
        // points down, so a source above the listener gets a negative height.
        Eigen::Vector3d p = axes.inverse() * rel;
        // Has to come before the normalising below, because front is a distance along the forward
        // axis and not a direction. With front 8 and back 4, 2.5 ahead gives 0.3125, 2 behind
        // gives -0.5 and 6 behind stops at -1.
        if (p.z() >= 0)
            r.front = p.z() < l.front ? p.z() / l.front : 1.0;
        else
            r.front = p.z() > -l.back ? p.z() / l.back : -1.0;
        if (p.norm() != 0) p.normalize();
        r.side = p.x(), r.height = p.y();
    }
    return r;
}

class Listeners : public PositionalTest {};

TEST_F(Listeners, TheModelMatchesItsDoublePrecisionEvaluation) {
    // B is added first, so the list runs A (facing +z) then B (facing +x).
    ListenerSetup a;
    // A carries the doppler flag and B does not, so with the emitter's flag clear the ratio comes
    // from A alone; with it set, B can replace it.
    a.flags = SoundListener::flag_doppler;
    ListenerSetup b;
    b.position = {2, 1, -3}, b.velocity = {0, 0, 2}, b.forward = {1, 0, 0};
    b.front = 8, b.back = 4, b.speed = 330, b.volume = 64;
    std::vector<std::string> failures;
    std::size_t cases = 0;
    run([&] {
        ASSERT_EQ(add_listener(listener_b, b), 1u);
        ASSERT_EQ(add_listener(listener_a, a), 1u);
        for (const float x : {-6.0f, -1.5f, 0.5f, 4.0f})
            for (const float y : {-2.0f, 0.7f, 3.0f})
                for (const float z : {-7.0f, -0.5f, 2.5f, 9.0f})
                    for (const Vec v : {Vec{0, 0, 0}, Vec{3, -1, 2}, Vec{-20, 5, 0}})
                        for (const float roll : {0.0f, 0.3f, 1.0f})
                            for (const std::uint32_t flags : {0u, SoundEmitter::flag_doppler}) {
                                EmitterSetup e;
                                e.position = {x, y, z}, e.velocity = v, e.roll = roll, e.flags = flags;
                                e.loud = 0.9f, e.quiet = 0.2f;
                                write_emitter(emitter, e);
                                const Values got = model(emitter, {0, 0, 0, 0, 0});
                                const Reference want = reference({a, b}, e, 0.5);
                                ++cases;
                                // A doppler marked unsure is compared with itself, so rounding
                                // near a tie cannot fail the case while its other four values are
                                // still checked.
                                for (const auto& [g, w, what] :
                                     {std::tuple{got.volume, want.volume, "volume"},
                                      std::tuple{got.side, want.side, "side"},
                                      std::tuple{got.height, want.height, "height"},
                                      std::tuple{got.front, want.front, "front"},
                                      std::tuple{got.doppler, want.doppler_sure ? want.doppler : got.doppler, "doppler"}}) {
                                    const auto r = close(g, w, what);
                                    if (!r) failures.push_back(std::string(r.message()) + " at " + std::to_string(x) +
                                                               "," + std::to_string(y) + "," + std::to_string(z));
                                }
                            }
    });
    EXPECT_EQ(cases, 864u);
    // The streamed part is evaluated only on failure, so front() is not reached with an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " values off, first: " << failures.front();
}

TEST_F(Listeners, RollOffShapesTheFallBetweenTheLevels) {
    struct Case {
        float roll, t;
        double want;
    };
    // Roll-off 0: C - C t; roll-off C: C - C t^2; between, the mix.
    const Case cases[] = {{0, 0, 1}, {0, 0.25f, 0.75}, {0, 0.5f, 0.5}, {0, 1, 0},
                          {1, 0.25f, 1 - 0.0625}, {1, 0.5f, 0.75}, {1, 0.9f, 1 - 0.81},
                          {0.5f, 0.5f, 1 - (0.125 + 0.25)}};
    run([&] {
        add_listener(listener_a, {});
        for (const Case& c : cases) {
            EmitterSetup e;
            // The reach is 12 and the listener stands at the origin, so c.t is the share of the
            // reach: 0.25 puts the source at 3. With levels 1 and 0 the volume equals the gain.
            e.position = {0, 0, 12 * c.t}, e.roll = c.roll;
            write_emitter(emitter, e);
            EXPECT_NEAR(model(emitter).volume, c.want, 1e-6) << "roll " << c.roll << " t " << c.t;
        }
    });
}

TEST_F(Listeners, EdgesOfTheModel) {
    run([&] {
        // No listener: volume 0, doppler C; the rest as the caller left it.
        EmitterSetup e;
        e.position = {1, 2, 3}, e.quiet = 0.25f, e.flags = SoundEmitter::flag_doppler;
        write_emitter(emitter, e);
        const Values none = model(emitter, {5, 5, 0.25f, -0.5f, 0.75f});
        EXPECT_EQ(none.volume, 0.0f);
        EXPECT_EQ(none.doppler, 1.0f);
        EXPECT_EQ(none.side, 0.25f);
        EXPECT_EQ(none.height, -0.5f);
        EXPECT_EQ(none.front, 0.75f);
        add_listener(listener_a, {});
        // Exactly at the maximum distance: the quiet level; just beyond: nothing.
        e.position = {0, 0, 12};
        write_emitter(emitter, e);
        EXPECT_EQ(model(emitter).volume, 0.25f);
        // Lowers the reach by one float step instead of moving the source, which leaves the source
        // at 12 just outside.
        e.max = std::nextafter(12.0f, 0.0f);
        write_emitter(emitter, e);
        EXPECT_EQ(model(emitter).volume, 0.0f);
        // At the listener: no direction.
        e.position = {0, 0, 0}, e.max = 12;
        write_emitter(emitter, e);
        const Values at = model(emitter);
        EXPECT_EQ(at.volume, 1.0f);
        EXPECT_EQ(at.side, 0.0f);
        EXPECT_EQ(at.height, 0.0f);
        EXPECT_EQ(at.front, 0.0f);
        // A silent source counts in the volume but gets no direction or doppler.
        e.position = {3, 0, 0}, e.velocity = {-50, 0, 0}, e.flags |= SoundEmitter::flag_silent;
        write_emitter(emitter, e);
        // The source closes in at 50 with the doppler flag still set, so the ratio of 1 is due to
        // the silent flag. The volume is 0.75 * (1 - 0.25) + 0.25 = 0.8125.
        const Values silent = model(emitter, {0, 0, 0.5f, 0.5f, 0.5f});
        EXPECT_NEAR(silent.volume, 0.8125f, 1e-6);  // t = 0.25 between 1 and 0.25
        EXPECT_EQ(silent.doppler, 1.0f);
        EXPECT_EQ(silent.side, 0.5f);
    });
}

TEST_F(Listeners, ListsLinkAtTheHeadAndUnlinkFromAnywhere) {
    constexpr std::uint32_t c = 0x80470300u;
    std::vector<std::uint32_t> order;
    run([&] {
        // The adds leave the list as c, listener_b, listener_a. Taking out the middle and then the
        // head covers both ways the links are mended: between two neighbours, and at the list head
        // with the new first record's previous cleared.
        for (const std::uint32_t l : {listener_a, listener_b, c}) add_listener(l, {});
        EXPECT_EQ(read_u32(PositionalSound::listeners), c);
        EXPECT_EQ(read_u32(c + SoundListener::next), listener_b);
        EXPECT_EQ(read_u32(listener_b + SoundListener::previous), c);
        EXPECT_EQ(read_u32(c + SoundListener::previous), 0u);
        EXPECT_EQ(v0_of(func_800863B8, {listener_b}), 1u);
        EXPECT_EQ(read_u32(c + SoundListener::next), listener_a);
        EXPECT_EQ(read_u32(listener_a + SoundListener::previous), c);
        EXPECT_EQ(v0_of(func_800863B8, {c}), 1u);
        EXPECT_EQ(read_u32(PositionalSound::listeners), listener_a);
        EXPECT_EQ(read_u32(listener_a + SoundListener::previous), 0u);
        // Without the audio running nothing changes.
        write_u8(AudioDriver::initialised, 0);
        EXPECT_EQ(add_listener(c, {}), 0u);
        EXPECT_EQ(v0_of(func_800863B8, {listener_a}), 0u);
        EXPECT_EQ(read_u32(PositionalSound::listeners), listener_a);
    });
}

TEST_F(Listeners, AddAndUpdateStoreTheAxesAndTheVolumeScale) {
    run([&] {
        ListenerSetup s;
        s.position = {1, 2, 3}, s.velocity = {4, 5, 6}, s.forward = {0, 0, 1}, s.up = {0, 1, 0};
        s.front = 9, s.back = 3, s.speed = 300, s.flags = 0x41, s.volume = 254;
        add_listener(listener_a, s);
        const Vec side = vec_at(listener_a + SoundListener::side), down = vec_at(listener_a + SoundListener::down);
        // R = (-U) x F = (0, -1, 0) x (0, 0, 1) = (-1, 0, 0).
        EXPECT_EQ(side.x, -1.0f);
        EXPECT_EQ(down.y, -1.0f);
        EXPECT_EQ(read_float(listener_a + SoundListener::volume_scale), 2.0f);
        EXPECT_EQ(read_u32(listener_a + SoundListener::flags), 0x41u);
        EXPECT_EQ(read_float(listener_a + SoundListener::front_distance), 9.0f);
        // The transform takes the listener's own position to the origin.
        vec(scratch + 64, s.position);
        set_args({listener_a + SoundListener::to_listener, scratch + 64, scratch + 80});
        call(func_80086D20);
        const Vec origin = vec_at(scratch + 80);
        EXPECT_EQ(origin.x, 0.0f); EXPECT_EQ(origin.y, 0.0f); EXPECT_EQ(origin.z, 0.0f);
        // The update moves and turns it; distances, speed and flags stay.
        s.position = {0, 0, 0}, s.forward = {1, 0, 0}, s.volume = 127, s.front = 1;
        // The setup now asks for a front distance of 1, so reading 9 afterwards shows that the
        // update ignores it, while the volume scale does follow.
        EXPECT_EQ(update_listener(listener_a, s), 1u);
        EXPECT_EQ(read_float(listener_a + SoundListener::volume_scale), 1.0f);
        EXPECT_EQ(read_float(listener_a + SoundListener::front_distance), 9.0f);
        EXPECT_EQ(read_u32(listener_a + SoundListener::flags), 0x41u);
        // Going through the model checks that the transform was rebuilt: with the old one, at (1,
        // 2, 3) facing +z, this source would lie behind the listener.
        EmitterSetup e;
        e.position = {4.5f, 0, 0};
        write_emitter(emitter, e);
        EXPECT_NEAR(model(emitter).front, 0.5f, 1e-6);  // 4.5 ahead of a front distance of 9
    });
}

TEST_F(Listeners, TheInverseMatchesEigensAffineInverse) {
    std::mt19937 random(71);
    std::uniform_real_distribution<double> unit(-1, 1), scale(0.25, 4), shift(-100, 100);
    std::size_t off = 0;
    std::string first;
    for (int n = 0; n < 1000; ++n) {
        Eigen::Quaterniond q(unit(random), unit(random), unit(random), unit(random));
        q.normalize();
        Eigen::Matrix3d m = q.toRotationMatrix();
        // Odd rounds stretch the axes, where the inverse is no longer the transpose; a routine
        // that merely transposed would pass the even rounds and fail these.
        if (n % 2 == 1) m = m * Eigen::DiagonalMatrix<double, 3>(scale(random), scale(random), scale(random));
        Eigen::Affine3d a = Eigen::Affine3d::Identity();
        Eigen::Vector3d t(shift(random), shift(random), shift(random));
        // What the routine sees is single precision: the reference starts there.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const float f = static_cast<float>(m(r, c));
                // Three rows of three floats, 12 bytes a row, with the translation after them at
                // 36: element (1, 2) sits at 12 + 8 = 20. The whole takes 48 bytes, so the result
                // at 64 does not overlap it.
                write_float(scratch + 12 * r + 4 * c, f);
                a.linear()(r, c) = f;
            }
            const float f = static_cast<float>(t(r));
            write_float(scratch + 36 + 4 * r, f);
            a.translation()(r) = f;
        }
        set_args({scratch + 64, scratch});
        call(func_80086B10);
        const Eigen::Affine3d inv = a.inverse(Eigen::Affine);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                if (!close(read_float(scratch + 64 + 12 * r + 4 * c), inv.linear()(r, c), "m")) ++off;
            // A shift of 100 along an axis scaled by 0.25 comes back as 400, so the relative part
            // of close matters here.
            if (!close(read_float(scratch + 100 + 4 * r), inv.translation()(r), "t")) {
                ++off;
                if (first.empty()) first = std::to_string(n);
            }
        }
    }
    EXPECT_EQ(off, 0u) << "first in transform " << first;
}

TEST_F(Listeners, DegenerateAxesKeepTheLastTransform) {
    run([&] {
        // Forward along up: no side axis. A new listener hears in world axes.
        ListenerSetup bad;
        // The offset to the source below is (0, 0, 2). In world axes that is 2 ahead against a
        // front distance of 10, hence 0.2, with nothing in side or height.
        bad.position = {1, 0, 0}, bad.forward = {0, 1, 0}, bad.up = {0, 1, 0};
        add_listener(listener_a, bad);
        EmitterSetup e;
        e.position = {1, 0, 2};
        write_emitter(emitter, e);
        const Values world = model(emitter);
        EXPECT_EQ(world.side, 0.0f);
        EXPECT_EQ(world.front, 0.2f);
        EXPECT_EQ(world.height, 0.0f);
        EXPECT_TRUE(std::isfinite(world.volume));
        // A good update, then a zero up vector: the good transform stays.
        ListenerSetup good;
        good.forward = {1, 0, 0};
        update_listener(listener_a, good);
        std::uint32_t before[12];
        // Twelve words hold the axes and the translation. They are compared as bits, so even a
        // slightly different rounding would show.
        for (std::uint32_t k = 0; k < 12; ++k) before[k] = read_u32(listener_a + SoundListener::to_listener + 4 * k);
        ListenerSetup zero = good;
        zero.up = {0, 0, 0};
        update_listener(listener_a, zero);
        for (std::uint32_t k = 0; k < 12; ++k)
            EXPECT_EQ(read_u32(listener_a + SoundListener::to_listener + 4 * k), before[k]) << k;
    });
}

TEST_F(Listeners, NormalisingKeepsAZeroVector) {
    struct Case {
        Vec in, want;
    };
    const Case cases[] = {{{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, -2, 0}, {0, -1, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        vec(scratch, c.in);
        // The routine works in place, so the result is read from the address it was given.
        // Dividing the zero vector by its length would leave NaN, which EXPECT_NEAR rejects.
        set_args({scratch});
        call(func_80086DCC);
        const Vec got = vec_at(scratch);
        EXPECT_NEAR(got.x, c.want.x, 1e-7); EXPECT_NEAR(got.y, c.want.y, 1e-7); EXPECT_NEAR(got.z, c.want.z, 1e-7);
    }
}

TEST_F(Listeners, ValuesBecomeTheFourControllers) {
    struct Case {
        const char* what;
        float volume, side, front, doppler;
        std::uint32_t level, pan, depth, pitch;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Levels are truncated: 0.5 * 127 = 63.5 gives 63. Pan runs from 0 at side -1 to 127 at side
    // 1, depth the other way, from 127 behind to 0 in front. A doppler of 1 is 0x2000 and 1.5 is
    // 0x3000; 2.5 would be 0x5000 and stops at 0x3FFF. Volume 1.5 gives 190, whose bit 7 is set,
    // so it becomes 127.
    const Case cases[] = {
        {"centre", 0.5f, 0, 0, 1, 63, 63, 63, 0x2000},
        {"full right, in front", 1, 1, 1, 1.5f, 127, 127, 0, 0x3000},
        {"over full: bit 7 makes it full", 1.5f, -1, -1, 0.5f, 127, 0, 127, 0x1000},
        {"a doppler beyond the pitch range", 0.25f, 0, 0, 2.5f, 31, 63, 63, 0x3FFF},
        {"a doppler at the conversion bound", 0.25f, 0, 0, 262144.0f, 31, 63, 63, 0x3FFF},
        {"no numbers: silence, centre, no shift", nan, nan, nan, nan, 0, 63, 63, 0x2000},
        {"infinities: the same", inf, -inf, inf, inf, 0, 63, 63, 0x2000},
    };
    run([&] {
        plant_effect();
        const std::uint32_t handle = v0_of(func_80083FBC, {effect, 127, 64});
        ASSERT_NE(handle, 0xFFFFFFFFu);
        write_u32(emitter + SoundEmitter::handle, handle);
        for (const Case& c : cases) {
            write_u32(emitter + SoundEmitter::flags, 0);
            // The floats travel as their bit patterns in integer arguments; front and doppler
            // follow in the second list, after the first four.
            v0_of(func_80085634, {emitter, bits(c.volume), bits(c.side), 0}, {bits(c.front), bits(c.doppler)});
            EXPECT_EQ(controller(handle, 7), c.level) << c.what;
            EXPECT_EQ(controller(handle, 10), c.pan) << c.what;
            EXPECT_EQ(controller(handle, 0x83), c.depth) << c.what;
            EXPECT_EQ(pitch_pair(handle), c.pitch) << c.what;
        }
        // Fading in: the level scaled by the fade.
        write_u32(emitter + SoundEmitter::flags, SoundEmitter::flag_fading_in);
        write_float(emitter + SoundEmitter::fade_level, 0.5f);
        v0_of(func_80085634, {emitter, bits(1.0f), 0, 0}, {0, bits(1.0f)});
        EXPECT_EQ(controller(handle, 7), 63u);
    });
}

}  // namespace
