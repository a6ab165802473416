#pragma once
// Animation-set files in their layout as loaded (offsets from the file's
// first byte, not yet relocated), from the keys of each track, and the game
// data that the animation routines and the quaternion math they call read:
// for the tests and the benchmark of the animation routines.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "records/animation.h"
#include "records/math_constants.h"

namespace translated::testing {

using Vec3 = std::array<std::int16_t, 3>;
using Quat = std::array<std::int16_t, 4>;  // x, y, z, w as a file holds them

struct TrackKeys {
    std::uint32_t channels = 0;
    std::vector<std::int16_t> times;
    std::vector<Vec3> pivots, scales, translations;
    std::vector<Quat> rotations;
    std::optional<std::int32_t> key_count;  // unset: as many as the times
};
struct AnimationKeys {
    std::vector<TrackKeys> tracks;
    bool tracks_absent = false;  // the entry's track offset is 0, its count kept
};
struct SetKeys {
    std::vector<AnimationKeys> animations;
    bool table_absent = false;  // the header's entry-table offset is 0
};

// A set's file bytes: the header, the entry table, each animation's track
// array, then each track's key arrays; every offset from the first byte.
class SetFile {
public:
    explicit SetFile(const SetKeys& keys) {
        const std::uint32_t n = static_cast<std::uint32_t>(keys.animations.size());
        bytes_.assign(records::AnimSet::header_size + records::AnimEntry::size * n, 0);
        word(records::AnimSet::animation_count, n);
        if (!keys.table_absent) word(records::AnimSet::entries, records::AnimSet::header_size);
        for (std::uint32_t k = 0; k < n; ++k) {
            const AnimationKeys& a = keys.animations[k];
            const std::uint32_t entry = records::AnimSet::header_size + records::AnimEntry::size * k;
            half(entry + records::AnimEntry::track_count, static_cast<std::uint16_t>(a.tracks.size()));
            if (a.tracks_absent) continue;
            const std::uint32_t tracks = grow(records::AnimTrack::size * static_cast<std::uint32_t>(a.tracks.size()));
            word(entry + records::AnimEntry::tracks, tracks);
            for (std::size_t j = 0; j < a.tracks.size(); ++j) track(tracks + records::AnimTrack::size * static_cast<std::uint32_t>(j), a.tracks[j]);
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Where the file's offsets are: the test compares them before and after.
    std::vector<std::uint32_t> offset_fields() const { return offsets_; }

private:
    void track(std::uint32_t at, const TrackKeys& t) {
        word(at + records::AnimTrack::key_count,
             static_cast<std::uint32_t>(t.key_count.value_or(static_cast<std::int32_t>(t.times.size()))));
        word(at + records::AnimTrack::channels, t.channels);
        array(at + records::AnimTrack::times, t.times.size(), 2, [&](std::uint32_t p, std::size_t i) { half(p, t.times[i]); });
        vectors(at + records::AnimTrack::pivots, t.pivots);
        vectors(at + records::AnimTrack::scales, t.scales);
        array(at + records::AnimTrack::rotations, t.rotations.size(), 8, [&](std::uint32_t p, std::size_t i) {
            for (int c = 0; c < 4; ++c) half(p + 2 * c, t.rotations[i][c]);
        });
        vectors(at + records::AnimTrack::translations, t.translations);
    }
    void vectors(std::uint32_t field, const std::vector<Vec3>& v) {
        array(field, v.size(), 6, [&](std::uint32_t p, std::size_t i) {
            for (int c = 0; c < 3; ++c) half(p + 2 * c, v[i][c]);
        });
    }
    template <typename Put>
    void array(std::uint32_t field, std::size_t count, std::uint32_t size, Put put) {
        if (count == 0) return;  // absent: offset 0
        const std::uint32_t at = grow(size * static_cast<std::uint32_t>(count));
        word(field, at);
        offsets_.push_back(field);
        for (std::size_t i = 0; i < count; ++i) put(at + size * static_cast<std::uint32_t>(i), i);
    }
    std::uint32_t grow(std::uint32_t size) {
        const std::uint32_t at = static_cast<std::uint32_t>((bytes_.size() + 3) & ~std::size_t{3});
        bytes_.resize(at + size, 0);
        return at;
    }
    void word(std::uint32_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) bytes_[at + b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
    }
    void half(std::uint32_t at, std::uint16_t v) {
        bytes_[at] = static_cast<std::uint8_t>(v >> 8);
        bytes_[at + 1] = static_cast<std::uint8_t>(v);
    }
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> offsets_;
};

// A track whose four channels all hold `keys` keys at times 0, 10, 20, ...
inline TrackKeys plain_track(std::size_t keys, std::uint32_t channels = 0) {
    TrackKeys t;
    t.channels = channels;
    for (std::size_t i = 0; i < keys; ++i) {
        const auto s = static_cast<std::int16_t>(i);
        t.times.push_back(static_cast<std::int16_t>(10 * i));
        t.pivots.push_back({static_cast<std::int16_t>(256 * s), 0, 0});
        t.scales.push_back({16384, 16384, 16384});
        t.rotations.push_back({0, 0, 0, 16384});
        t.translations.push_back({static_cast<std::int16_t>(512 + s), 256, static_cast<std::int16_t>(-256 * s)});
    }
    return t;
}

// The standard set of the animation tests: two animations of three tracks, then an entry
// whose track offset is 0.
inline SetKeys standard_set() {
    SetKeys s;
    for (int k = 0; k < 2; ++k) s.animations.push_back({{plain_track(3), plain_track(2), plain_track(1)}, false});
    s.animations.push_back({{plain_track(1), plain_track(1), plain_track(1)}, true});
    return s;
}

// Key times in 1/64 of the normalised unit (a power of two, so that a test
// seeks frame F exactly with F / 64), a first duration distinct from 1, the
// keys' fixed-point scales, and the blend's and the rotation matrix's
// constants (the arcsine they use comes with the missions bench's data).
struct AnimationData {
    static constexpr float frames_per_unit = 64.0f;
    static constexpr float first_duration = 2.5f;
};
inline std::vector<GameDatum> animation_game_data() {
    namespace r = translated::records;
    const float quarter_turn = static_cast<float>(M_PI / 2);
    return {
        float_datum(r::AnimationConstants::frames_per_unit, AnimationData::frames_per_unit, "key-time units per normalised unit"),
        float_datum(r::AnimationConstants::first_duration, AnimationData::first_duration, "distinct from 1: a seek divides by it"),
        float_datum(r::AnimationConstants::position_scale, 1.0f / 256, "pivot and translation keys in 1/256"),
        float_datum(r::AnimationConstants::unit_scale, 1.0f / 16384, "scale and rotation keys in 1/16384"),
        float_datum(r::AnimationConstants::weight_one, 1.0f, "the two keys' weights add up to one"),
        float_datum(r::set_quaternion_constants.numerator, 2.0f, "2 over the squared norm"),
        float_datum(r::set_quaternion_constants.diagonal_one, 1.0f, "the one the diagonal is subtracted from"),
        double_datum(r::slerp_constants::one, 1.0, "the blend's one"),
        double_datum(r::slerp_constants::threshold, 1e-4, "nearer than this: the straight blend"),
        float_datum(r::slerp_constants::quarter_turn, quarter_turn, "the angle from the arcsine of the cosine"),
        float_datum(r::slerp_constants::sine_one, 1.0f, "the one of sqrt(1 - c c)"),
        float_datum(r::slerp_constants::near_one, 1.0f, "the near case's one"),
        float_datum(r::slerp_constants::opposite_one, 1.0f, "the opposite case's one"),
        float_datum(r::slerp_constants::opposite_quarter_turn, quarter_turn, "the opposite case's quarter turn"),
    };
}

}  // namespace translated::testing
