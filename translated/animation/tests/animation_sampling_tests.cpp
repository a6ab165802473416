// Seeking against libstdc++'s upper_bound and host float division, the
// clamped seeks, and the evaluation against GLM in double precision:
// translate(C + A) * R * S * translate(-A) in the game's row layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animation/tests/animation_fixture.h"

using namespace animation_test;

namespace {

// One animation, one track per key-time array, each driving its own part.
SetKeys timed_set(const std::vector<std::vector<std::int16_t>>& times) {
    SetKeys s;
    AnimationKeys a;
    for (const auto& t : times) {
        // plain_track fills the other channels for as many keys as there are times, so replacing
        // its times by an array of the same length keeps the track consistent.
        TrackKeys track = plain_track(t.size());
        track.times = t;
        a.tracks.push_back(track);
    }
    s.animations.push_back(a);
    return s;
}

class AnimationSeek : public AnimationTest {
protected:
    // Set, matrices and pointer array go to the default addresses, so a further call in the same
    // test reuses the memory of the earlier slot.
    std::uint32_t slot_for(const SetKeys& keys, std::uint32_t parts) {
        const std::uint32_t set = load_set(keys);
        return create_from_array(matrix_array(parts), set, parts);
    }
};

// The key is the last one at or before the frame, and the fraction is the way from it to the next:
// frame 15 lies between 10 and 20, so key 1 and (15 - 10) / (20 - 10) = 0.5. From the last key on
// there is no next one and the fraction is 0.
TEST_F(AnimationSeek, FramesBetweenOnAndPastTheKeys) {
    const std::uint32_t h = slot_for(timed_set({{0, 10, 20}}), 1);
    struct Case {
        std::int32_t frame, key;
        float fraction;
    } cases[] = {{15, 1, 0.5f}, {10, 1, 0.0f}, {25, 2, 0.0f}, {20, 2, 0.0f}, {0, 0, 0.0f}, {5, 0, 0.5f}, {19, 1, 0.9f},
                 // before the first key the first holds (the game reads key -1)
                 {-3, 0, 0.0f}};
    for (const Case& c : cases) {
        seek(h, 0, static_cast<float>(c.frame) / frames_per_unit);
        EXPECT_EQ(track_state(h, 0, 0).key, c.key) << "frame " << c.frame;
        EXPECT_EQ(track_state(h, 0, 0).fraction, c.fraction) << "frame " << c.frame;
        // The plain seek stores the time as given, even for frames -3 and 25 outside the keys;
        // clamping belongs to seek_slot and seek_clamped.
        EXPECT_EQ(read_float(state(h, 0) + AnimState::time), static_cast<float>(c.frame) / frames_per_unit);
    }
}

TEST_F(AnimationSeek, OneKeyAndNoKeysHoldTheFirst) {
    SetKeys keys = timed_set({{4}, {}});
    keys.animations[0].tracks[1].key_count = 0;
    const std::uint32_t h = slot_for(keys, 2);
    // The frames lie on, just after, far after and before the single key at 4; neither track has a
    // second key to measure a fraction against.
    for (std::int32_t frame : {4, 5, 300, 0}) {
        seek(h, 0, static_cast<float>(frame) / frames_per_unit);
        for (std::uint32_t j = 0; j < 2; ++j) {
            EXPECT_EQ(track_state(h, 0, j).key, 0) << frame;
            EXPECT_EQ(track_state(h, 0, j).fraction, 0.0f) << frame;
        }
    }
}

// Frame 10 has to settle on the later of the two keys at 10, where the fraction is 0 / (20 - 10).
// The earlier one would give 0 / 0, a NaN that would spread into the matrix. Frame 0 in the second
// track is the same case at the start of the keys: 0 / (5 - 0).
TEST_F(AnimationSeek, EqualKeyTimesGiveAFractionOfZero) {
    const std::uint32_t h = slot_for(timed_set({{0, 10, 10, 20}, {0, 0, 5}}), 2);
    seek(h, 0, 10.0f / frames_per_unit);
    for (std::uint32_t j = 0; j < 2; ++j) EXPECT_FALSE(std::isnan(track_state(h, 0, j).fraction)) << j;
    seek(h, 0, 0.0f);
    EXPECT_EQ(track_state(h, 0, 1).fraction, 0.0f);
}

TEST_F(AnimationSeek, TheFrameIsTheTruncatedProductTakenAsSixteenBits) {
    // The first and last keys are the limits of a 16-bit time, so a wrapped frame still falls on
    // or between keys. Rounding down would show too: -0.5 would become frame -1, which gives key 0
    // and 32767 / 32768 where key 1 and 0 are expected.
    const std::uint32_t h = slot_for(timed_set({{-32768, 0, 100, 32767}}), 1);
    struct Case {
        float u;
        std::int32_t key;
        float fraction;
    } cases[] = {
        {99.9f / frames_per_unit, 1, 99.0f / 100.0f},          // truncated towards zero
        {-0.5f / frames_per_unit, 1, 0.0f},                    // -0.5 truncates to 0
        {65536.0f / frames_per_unit, 1, 0.0f},                 // 65536 keeps 0 in its low 16 bits
        {(65536.0f + 50.0f) / frames_per_unit, 1, 0.5f},
        {32768.0f / frames_per_unit, 0, 0.0f},                 // 32768 is -32768 as 16 bits
    };
    for (const Case& c : cases) {
        seek(h, 0, c.u);
        EXPECT_EQ(track_state(h, 0, 0).key, c.key) << c.u * frames_per_unit;
        EXPECT_EQ(track_state(h, 0, 0).fraction, c.fraction) << c.u * frames_per_unit;
    }
}

TEST_F(AnimationSeek, RandomKeysAgreeWithUpperBound) {
    std::mt19937 random(148);
    for (int round = 0; round < 8; ++round) {
        std::vector<std::vector<std::int16_t>> times;
        for (int j = 0; j < 12; ++j) {
            // 2 to 41 keys, starting between -1999 and 0 and rising by 1 to 900. Times are
            // strictly ascending, so the expected fraction below is never divided by zero.
            const int n = 2 + static_cast<int>(random() % 40);
            std::vector<std::int16_t> t;
            int at = -static_cast<int>(random() % 2000);
            // Forty steps of up to 900 can pass 32767, where the cast to 16 bits would wrap and
            // break the ascending order upper_bound relies on; the track then ends with fewer than
            // n keys.
            for (int i = 0; i < n && at < 32767; ++i) {
                t.push_back(static_cast<std::int16_t>(at));
                at += 1 + static_cast<int>(random() % 900);
            }
            times.push_back(t);
        }
        const std::uint32_t h = slot_for(timed_set(times), 12);
        for (int draw = 0; draw < 40; ++draw) {
            // Covers the whole signed 16-bit range, -32768 to 32767, so many draws fall before the
            // first key or after the last.
            const std::int32_t f = static_cast<std::int32_t>(random() % 65536) - 32768;
            seek(h, 0, static_cast<float>(f) / frames_per_unit);
            for (std::uint32_t j = 0; j < 12; ++j) {
                const auto& k = times[j];
                // upper_bound finds the first key later than f, so one less is the last key at or
                // before it; -1 means that f comes before all keys.
                const std::int32_t i =
                    static_cast<std::int32_t>(std::upper_bound(k.begin(), k.end(), f) - k.begin()) - 1;
                const std::string what = "track " + std::to_string(j) + " frame " + std::to_string(f);
                if (i < 0) {
                    EXPECT_EQ(track_state(h, 0, j).key, 0) << what;
                    EXPECT_EQ(track_state(h, 0, j).fraction, 0.0f) << what;
                    continue;
                }
                EXPECT_EQ(track_state(h, 0, j).key, i) << what;
                const std::int32_t last = static_cast<std::int32_t>(k.size()) - 1;
                // Whole-number differences divided once in float, so the comparison can ask for
                // the very same bits and needs no tolerance.
                const float want = i == last ? 0.0f
                                             : static_cast<float>(f - k[i]) / static_cast<float>(k[i + 1] - k[i]);
                EXPECT_EQ(track_state(h, 0, j).fraction, want) << what;
            }
        }
        // The next round writes its set over this one at the same address, so the slot that reads
        // it goes first.
        free_slot(h);
    }
}

TEST_F(AnimationSeek, ClampedSeeksHoldTimesToTheDuration) {
    SetKeys keys = timed_set({{0, 32, 64}});
    // push_back has to cope with a reference into its own vector, so the copy is sound even if the
    // storage moves.
    keys.animations.push_back(keys.animations[0]);
    const std::uint32_t h = slot_for(keys, 1);
    set_duration(h, 2.0f);
    // set_duration takes no animation index, so the second duration is written straight into its
    // state. With 2 and 4 the same t gives different stored times: t = 3 becomes 3 / 2, held to 1,
    // and 3 / 4 = 0.75.
    write_float(state(h, 1) + AnimState::duration, 4.0f);
    struct Case {
        float t, first, second;
    } cases[] = {{1.0f, 0.5f, 0.25f}, {3.0f, 1.0f, 0.75f}, {9.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        // The whole slot: every animation, enabled or not, by its own duration.
        seek_slot(h, c.t);
        EXPECT_EQ(read_float(state(h, 0) + AnimState::time), c.first) << c.t;
        EXPECT_EQ(read_float(state(h, 1) + AnimState::time), c.second) << c.t;
        // Seeking to 0 first clears what seek_slot left, so the next check can't pass on an old
        // value.
        seek_clamped(AnimStateHandle::of(h, 1).value, -5.0f);
        EXPECT_EQ(read_float(state(h, 1) + AnimState::time), 0.0f) << c.t;
        seek_clamped(AnimStateHandle::of(h, 1).value, c.t);
        EXPECT_EQ(read_float(state(h, 1) + AnimState::time), c.second) << c.t;
    }
    seek_slot(h, 9.0f);
    EXPECT_EQ(track_state(h, 0, 0).key, 2);
    EXPECT_EQ(track_state(h, 1, 0).key, 2);
}

TEST_F(AnimationSeek, ADurationOfZeroSeeksToTheStart) {
    const std::uint32_t h = slot_for(timed_set({{0, 32, 64}}), 1);
    set_duration(h, 0.0f);
    for (float t : {0.0f, 1.0f, -1.0f}) {
        // A nonzero time is set before each clamped seek, so that the 0 read afterwards has to
        // come from that seek. A bare division by the duration would give 0 / 0 or an infinity for
        // these three times.
        seek(h, 0, 0.75f);
        seek_slot(h, t);
        EXPECT_EQ(read_float(state(h, 0) + AnimState::time), 0.0f) << t;
        EXPECT_EQ(track_state(h, 0, 0).key, 0) << t;
        seek(h, 0, 0.75f);
        seek_clamped(AnimStateHandle::of(h, 0).value, t);
        EXPECT_EQ(read_float(state(h, 0) + AnimState::time), 0.0f) << t;
    }
}

TEST_F(AnimationSeek, BadHandlesSeekNothing) {
    const std::uint32_t h = slot_for(timed_set({{0, 32, 64}}), 1);
    seek(h, 0, 0.5f);
    // This snapshot holds the animation's state alone. The track states lie behind a pointer in
    // it, which is why the key is checked separately at the end.
    const std::vector<std::uint8_t> states = read_bytes(slot_field(h, AnimSlot::states), AnimState::size);
    for (std::uint32_t bad : {0u, 2u, 33u}) {
        seek_slot(bad, 1.0f);
        seek_clamped(AnimStateHandle::of(bad, 0).value, 1.0f);
    }
    seek_clamped(AnimStateHandle::of(h, 1).value, 1.0f);  // past the set's animations
    EXPECT_EQ(read_bytes(slot_field(h, AnimSlot::states), AnimState::size), states);
    EXPECT_EQ(track_state(h, 0, 0).key, 1);
}

// ---- evaluation -----------------------------------------------------------------------------

glm::dvec3 scaled(const Vec3& v, double s) { return {v[0] * s, v[1] * s, v[2] * s}; }
// The game stores x, y, z, w with 16384 as one, while GLM's constructor takes w first. {0, 0,
// 11585, 11585} becomes about 0.7071 for z and w, a quarter turn about z.
glm::dquat quaternion(const Quat& q) { return {q[3] / 16384.0, q[0] / 16384.0, q[1] / 16384.0, q[2] / 16384.0}; }

// The game's 4x3 layout of translate(C + A) * R * S * translate(-A): row r,
// column c of the rotation rows is GLM's column c, row r; the translation
// row is GLM's fourth column.
std::array<double, 12> reference(glm::dvec3 a, glm::dvec3 b, glm::dquat q, glm::dvec3 c) {
    // Read from right to left: the pivot a moves to the origin, b scales, q turns, and c + a puts
    // the pivot back and adds the translation. Sixteen-bit components are rarely of exact unit
    // length, so q is normalized before it becomes a matrix.
    const glm::dmat4 m = glm::translate(glm::dmat4(1.0), c + a) * glm::dmat4(glm::mat3_cast(glm::normalize(q))) *
                         glm::scale(glm::dmat4(1.0), b) * glm::translate(glm::dmat4(1.0), -a);
    std::array<double, 12> out;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) out[3 * r + col] = m[col][r];
    for (int r = 0; r < 3; ++r) out[9 + r] = m[3][r];
    return out;
}

class AnimationEvaluation : public AnimationTest {
protected:
    // The tolerance is absolute up to a magnitude of 1 and relative above it: at 1e-5 an expected
    // 10 may be off by 1e-4, while an expected 0 may still be off by 1e-5.
    void expect_matrix(std::uint32_t at, const std::array<double, 12>& want, double tolerance, const std::string& what) {
        const std::array<float, 12> got = matrix(at);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(got[i], want[i], tolerance * std::max(1.0, std::fabs(want[i]))) << what << " m[" << i << "]";
    }
};

TEST_F(AnimationEvaluation, ClearChannelBitsPoseFromTheFirstKeys) {
    SetKeys keys;
    TrackKeys t;
    t.times = {0, 10, 20};
    // Later keys differ widely from the first in each channel, so a pose that reads or blends in
    // any of them misses the expected matrix.
    t.pivots = {{256, -512, 128}, {900, 900, 900}, {-900, 0, 0}};
    t.scales = {{16384, 8192, 32767}, {1, 2, 3}, {4, 5, 6}};
    t.rotations = {{0, 0, 11585, 11585}, {16384, 0, 0, 0}, {0, 16384, 0, 0}};  // a quarter turn about z first
    t.translations = {{2560, 0, -1280}, {7, 7, 7}, {9, 9, 9}};
    keys.animations.push_back({{t}, false});
    const std::uint32_t h = create_from_array(matrix_array(1), load_set(keys), 1);
    enable(h, 0);
    const std::array<double, 12> want =
        reference(scaled(t.pivots[0], 1.0 / 256), scaled(t.scales[0], 1.0 / 16384), quaternion(t.rotations[0]),
                  scaled(t.translations[0], 1.0 / 256));
    // On the first key, between two pairs of keys and at the end of the unit range: the key and
    // fraction change, the pose must not.
    for (float u : {0.0f, 5.0f / frames_per_unit, 15.0f / frames_per_unit, 1.0f}) {
        seek(h, 0, u);
        evaluate(h);
        expect_matrix(matrices_at, want, 1e-5, "u " + std::to_string(u));
    }
}

TEST_F(AnimationEvaluation, AZeroPivotLeavesTheTranslationAndUnitScaleTheRotation) {
    SetKeys keys;
    TrackKeys t = plain_track(2, AnimTrack::translation_keyed);
    t.pivots = {{0, 0, 0}, {0, 0, 0}};
    t.translations = {{300, -700, 1234}, {-1000, 20, 64}};
    keys.animations.push_back({{t}, false});
    const std::uint32_t h = create_from_array(matrix_array(1), load_set(keys), 1);
    enable(h, 0);
    seek(h, 0, 3.0f / frames_per_unit);
    evaluate(h);
    const std::array<float, 12> m = matrix(matrices_at);
    // Frame 3 between keys at 0 and 10. For x this is -1000 * 0.3 + 300 * 0.7 = -90, and -90 / 256
    // is about -0.35. The match is exact, so the weights, the order of the products and the final
    // scaling have to stay as written; regrouping them can change the last bit.
    const float w2 = 3.0f / 10.0f, w1 = 1.0f - w2;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m[3 * r + c], r == c ? 1.0f : 0.0f) << r << c;
        const float want = (static_cast<float>(t.translations[1][r]) * w2 + static_cast<float>(t.translations[0][r]) * w1) *
                           (1.0f / 256);
        EXPECT_EQ(m[9 + r], want) << r;
    }
}

TEST_F(AnimationEvaluation, RandomKeysAgreeWithGlm) {
    // A fixed seed repeats the run with the same standard library. Unlike the generator itself,
    // uniform_int_distribution may turn the same seed into other numbers elsewhere.
    std::mt19937 random(211);
    // In game units this means positions from -10 to 10 and scales from 0.5 to 1.5; scales stay
    // clear of zero.
    std::uniform_int_distribution<int> position(-2560, 2560), scale(8192, 24576), angle(-1800, 1800);
    const auto vec = [&](std::uniform_int_distribution<int>& d) {
        return Vec3{static_cast<std::int16_t>(d(random)), static_cast<std::int16_t>(d(random)),
                    static_cast<std::int16_t>(d(random))};
    };
    // Neighbouring keys within 20 degrees of each other: the game's arcsine
    // series is then exact to a float.
    const auto near_turn = [&](const glm::dquat& from) {
        // The small offset keeps the axis from having length zero when all three draws are 0,
        // which normalize would turn into NaN.
        const glm::dvec3 axis = glm::normalize(glm::dvec3(angle(random), angle(random), angle(random)) + 1e-3);
        // The largest draw, 1800, turns by 0.35 radians, about 20 degrees; a draw of 900 turns by
        // half that.
        const glm::dquat q = glm::normalize(glm::angleAxis(angle(random) * (0.35 / 1800.0), axis) * from);
        return Quat{static_cast<std::int16_t>(std::lround(q.x * 16384)), static_cast<std::int16_t>(std::lround(q.y * 16384)),
                    static_cast<std::int16_t>(std::lround(q.z * 16384)), static_cast<std::int16_t>(std::lround(q.w * 16384))};
    };
    constexpr int tracks = 16;
    SetKeys keys;
    AnimationKeys a;
    for (int j = 0; j < tracks; ++j) {
        TrackKeys t;
        // Sixteen tracks take the values 0 to 15, so each mix of keyed and unkeyed channels in the
        // low four bits occurs once.
        t.channels = static_cast<std::uint32_t>(j) & 0xF;
        glm::dquat q = glm::normalize(glm::dquat(1.0, angle(random) / 1800.0, angle(random) / 1800.0, angle(random) / 1800.0));
        for (int i = 0; i < 4; ++i) {
            t.times.push_back(static_cast<std::int16_t>(16 * i));
            t.pivots.push_back(vec(position));
            t.scales.push_back(vec(scale));
            t.translations.push_back(vec(position));
            t.rotations.push_back(near_turn(q));
            // The next key turns on from the rounded key just stored, not from the exact
            // quaternion, so the limit on the angle holds between the values the game reads.
            q = quaternion(t.rotations.back());
        }
        a.tracks.push_back(t);
    }
    keys.animations.push_back(a);
    const std::uint32_t h = create_from_array(matrix_array(tracks), load_set(keys), tracks);
    enable(h, 0);
    for (int draw = 0; draw < 12; ++draw) {
        // Frames 0 to 63 against keys at 0, 16, 32 and 48: draws from 48 on hold the last key.
        const float u = static_cast<float>(random() % 64) / frames_per_unit;
        seek(h, 0, u);
        evaluate(h);
        for (int j = 0; j < tracks; ++j) {
            const TrackKeys& t = a.tracks[j];
            // Key and fraction come from the game's own seek, so a mismatch here points at the
            // evaluation; the seek has its tests above.
            const auto [i, r] = track_state(h, 0, j);
            // The last key, 3, is paired with itself to keep the index inside the vectors; its
            // fraction is 0, so the pair changes nothing.
            const int i2 = i == 3 ? i : i + 1;
            const auto blend = [&](const std::vector<Vec3>& v, std::uint32_t bit, double s) {
                if ((t.channels & bit) == 0) return scaled(v[0], s);
                return glm::mix(scaled(v[i], s), scaled(v[i2], s), static_cast<double>(r));
            };
            // mix on quaternions follows the arc and does not flip signs. A mix of the components,
            // or slerp with its choice of the shorter way, would be a different reference.
            const glm::dquat q = (t.channels & AnimTrack::rotation_keyed) == 0
                                     ? quaternion(t.rotations[0])
                                     : glm::mix(quaternion(t.rotations[i]), quaternion(t.rotations[i2]), static_cast<double>(r));
            const std::array<double, 12> want =
                reference(blend(t.pivots, AnimTrack::pivot_keyed, 1.0 / 256), blend(t.scales, AnimTrack::scale_keyed, 1.0 / 16384),
                          q, blend(t.translations, AnimTrack::translation_keyed, 1.0 / 256));
            expect_matrix(matrices_at + 48 * j, want, 1e-5,
                          "track " + std::to_string(j) + " frame " + std::to_string(static_cast<int>(u * frames_per_unit)));
        }
    }
}

// The blend's three ways between two rotation keys, 0.3 of the way: keys
// nearly equal blend straight (the key's own quarter turn about z); keys of
// opposite sign blend towards the game's perpendicular quaternion (here
// (0, 0, 0, -sin 27 deg): a half turn about z); keys with a negative dot
// product are not flipped and go the long way, as GLM's mix does.
TEST_F(AnimationEvaluation, RotationKeysBlendNearOppositeAndTheLongWay) {
    // Against the first key (0, 0, 0, 1) this gives a dot product of about -0.97: negative enough
    // to tell the long way from the short one, yet not close enough to -1 to count as opposite. s
    // is the sine that belongs to it, so the key has unit length but for rounding.
    const std::int16_t c = static_cast<std::int16_t>(std::lround(-0.97 * 16384));
    const std::int16_t s = static_cast<std::int16_t>(std::lround(std::sqrt(1 - 0.97 * 0.97) * 16384));
    struct Case {
        const char* name;
        Quat first, second;
        std::array<double, 9> rows;  // unless by GLM
        bool by_glm;
    } cases[] = {
        {"nearly equal", {0, 0, 11585, 11585}, {0, 0, 11585, 11585}, {0, -1, 0, 1, 0, 0, 0, 0, 1}, false},
        {"opposite", {0, 0, 0, 16384}, {0, 0, 0, -16384}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, false},
        {"long way", {0, 0, 0, 16384}, {s, 0, 0, c}, {}, true},
    };
    for (const Case& k : cases) {
        SetKeys keys;
        TrackKeys t = plain_track(2, AnimTrack::rotation_keyed);
        t.rotations = {k.first, k.second};
        keys.animations.push_back({{t}, false});
        const std::uint32_t h = create_from_array(matrix_array(1), load_set(keys), 1);
        enable(h, 0);
        seek(h, 0, 3.0f / frames_per_unit);
        // Stops here if the fraction is off, since the expected matrices hold for 0.3 alone.
        ASSERT_EQ(track_state(h, 0, 0).fraction, 0.3f);
        evaluate(h);
        // Only the rotation is keyed: pivot 0 and translation (512, 256, 0) / 256 from the first keys.
        const glm::dvec3 translation(2, 1, 0);
        std::array<double, 12> want{};
        if (k.by_glm) {
            // double{0.3f} widens the float the game works with; the literal 0.3 would be a
            // slightly different fraction.
            want = reference(glm::dvec3(0), glm::dvec3(1), glm::mix(quaternion(k.first), quaternion(k.second), double{0.3f}), translation);
        } else {
            for (int i = 0; i < 9; ++i) want[i] = k.rows[i];
            for (int i = 0; i < 3; ++i) want[9 + i] = translation[i];
        }
        expect_matrix(matrices_at, want, 1e-5, k.name);
        // The next case loads its set at the same address and poses the same matrix.
        free_slot(h);
    }
}

TEST_F(AnimationEvaluation, OnlyAFlagByteOfExactlyOneIsEvaluated) {
    SetKeys keys;
    keys.animations.push_back({{plain_track(2)}, false});
    const std::uint32_t h = create_from_array(matrix_array(1), load_set(keys), 1);
    const std::vector<std::uint8_t> poisoned = read_bytes(matrices_at, 48);
    // 3 and 0x81 have the lowest bit set, 0 and 2 do not, and none of them may pose the part: the
    // whole byte is compared with 1, not a single bit.
    for (std::uint8_t byte : {0, 3, 2, 0x81}) {
        write_u8(state(h, 0) + AnimState::flags, byte);
        seek(h, 0, 0.0f);
        evaluate(h);
        EXPECT_EQ(read_bytes(matrices_at, 48), poisoned) << int{byte};
    }
    write_u8(state(h, 0) + AnimState::flags, 1);
    evaluate(h);
    EXPECT_NE(read_bytes(matrices_at, 48), poisoned);
    // Nothing is compared after these calls; they only have to return and leave the heap intact
    // for the check after the test.
    for (std::uint32_t bad : {0u, 2u, 33u}) evaluate(bad);
}

// Animations are posed in index order and write whole matrices, with no blend between them. Part 0
// ends with the later x, -512 / 256 = -2, while part 1, which the later animation does not drive,
// keeps 256 / 256 = 1.
TEST_F(AnimationEvaluation, ALaterAnimationOverwritesAnEarlierOnesParts) {
    SetKeys keys;
    TrackKeys first = plain_track(1), later = plain_track(1);
    first.translations = {{256, 256, 256}};
    later.translations = {{-512, 0, 768}};
    keys.animations.push_back({{first, first}, false});
    keys.animations.push_back({{later}, false});  // drives part 0 only
    const std::uint32_t h = create_from_array(matrix_array(2), load_set(keys), 2);
    enable(h, 0);
    enable(h, 1);
    seek_slot(h, 0.0f);
    evaluate(h);
    EXPECT_EQ(matrix(matrices_at)[9], -2.0f);
    EXPECT_EQ(matrix(matrices_at)[11], 3.0f);
    EXPECT_EQ(matrix(matrices_at + 48)[9], 1.0f);
    // With the later animation off, the next evaluation writes the earlier pose back into part 0,
    // so nothing of the overwritten pose had to be kept.
    disable(AnimStateHandle::of(h, 1).value);
    evaluate(h);
    EXPECT_EQ(matrix(matrices_at)[9], 1.0f);
}

TEST_F(AnimationEvaluation, TracksPastTheSlotsPartsAreNeitherSoughtNorEvaluated) {
    SetKeys keys;
    keys.animations.push_back({{plain_track(2), plain_track(2), plain_track(2)}, false});
    const std::uint32_t set = load_set(keys);
    const std::uint32_t array = matrix_array(2);
    // The pointer is valid and its target lies clear of the two matrices and the array, so an
    // evaluation that ran over all three tracks would change bytes compared below and not go
    // astray unseen.
    write_u32(array + 8, matrices_at + 0x200);  // a third pointer the slot does not hold
    const std::uint32_t h = create_from_array(array, set, 2);
    enable(h, 0);
    const std::uint32_t states = read_u32(state(h, 0) + AnimState::tracks);
    // Bytes just behind the two track states, where the seek would put a third key and fraction if
    // it counted the set's tracks and not the slot's parts.
    const std::vector<std::uint8_t> after_states = read_bytes(states + 2 * TrackState::size, 16);
    const std::vector<std::uint8_t> third = read_bytes(matrices_at + 0x200, 48);
    seek(h, 0, 15.0f / frames_per_unit);
    evaluate(h);
    EXPECT_EQ(read_bytes(states + 2 * TrackState::size, 16), after_states);
    EXPECT_EQ(read_bytes(matrices_at + 0x200, 48), third);
    // Shows that the seek did run: frame 15 lies past the second key at 10, so the last track
    // within the slot holds key 1.
    EXPECT_EQ(track_state(h, 0, 1).key, 1);
}

TEST_F(AnimationEvaluation, AnUnsoughtSlotPosesEveryPartFromItsFirstKey) {
    SetKeys keys;
    // All four low channel bits are set, so the pose depends on the key and fraction in the track
    // states. With clear bits the first keys would be used anyway, and nothing would be learned
    // about the states a new slot starts with.
    keys.animations.push_back({{plain_track(3, 0xF), plain_track(3, 0xF)}, false});
    const std::uint32_t h = create_from_array(matrix_array(2), load_set(keys), 2);
    enable(h, 0);
    evaluate(h);
    EXPECT_EQ(matrix(matrices_at + 48)[9], 2.0f);  // translation x of key 0: 512 / 256
}

}  // namespace
