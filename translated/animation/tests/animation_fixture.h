#pragma once
// Animation sets in their file layout (offsets from the file's first byte,
// not yet relocated), part trees of ModelNode records, the game data the
// routines read, and the calls of the slot and sampling routines on the
// missions bench (heap checked after every test, scratch poisoned).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "animation/animation.h"
#include "records/addresses.h"
#include "records/animation.h"
#include "records/math_constants.h"
#include "records/model_mesh.h"

namespace animation_test {

using namespace translated::records;
using translated::testing::double_datum;
using translated::testing::float_datum;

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
        bytes_.assign(AnimSet::header_size + AnimEntry::size * n, 0);
        word(AnimSet::animation_count, n);
        if (!keys.table_absent) word(AnimSet::entries, AnimSet::header_size);
        for (std::uint32_t k = 0; k < n; ++k) {
            const AnimationKeys& a = keys.animations[k];
            const std::uint32_t entry = AnimSet::header_size + AnimEntry::size * k;
            half(entry + AnimEntry::track_count, static_cast<std::uint16_t>(a.tracks.size()));
            if (a.tracks_absent) continue;
            const std::uint32_t tracks = grow(AnimTrack::size * static_cast<std::uint32_t>(a.tracks.size()));
            word(entry + AnimEntry::tracks, tracks);
            for (std::size_t j = 0; j < a.tracks.size(); ++j) track(tracks + AnimTrack::size * static_cast<std::uint32_t>(j), a.tracks[j]);
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Where the file's offsets are: the test compares them before and after.
    std::vector<std::uint32_t> offset_fields() const { return offsets_; }

private:
    void track(std::uint32_t at, const TrackKeys& t) {
        word(at + AnimTrack::key_count,
             static_cast<std::uint32_t>(t.key_count.value_or(static_cast<std::int32_t>(t.times.size()))));
        word(at + AnimTrack::channels, t.channels);
        array(at + AnimTrack::times, t.times.size(), 2, [&](std::uint32_t p, std::size_t i) { half(p, t.times[i]); });
        vectors(at + AnimTrack::pivots, t.pivots);
        vectors(at + AnimTrack::scales, t.scales);
        array(at + AnimTrack::rotations, t.rotations.size(), 8, [&](std::uint32_t p, std::size_t i) {
            for (int c = 0; c < 4; ++c) half(p + 2 * c, t.rotations[i][c]);
        });
        vectors(at + AnimTrack::translations, t.translations);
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

// The group's standard set: two animations of three tracks, then an entry
// whose track offset is 0.
inline SetKeys standard_set() {
    SetKeys s;
    for (int k = 0; k < 2; ++k) s.animations.push_back({{plain_track(3), plain_track(2), plain_track(1)}, false});
    s.animations.push_back({{plain_track(1), plain_track(1), plain_track(1)}, true});
    return s;
}

class AnimationTest : public translated::testing::MissionTest {
public:
    static constexpr float frames_per_unit = 64.0f;  // a power of two: F / 64 seeks to frame F exactly
    static constexpr float first_duration = 2.5f;
    static constexpr std::uint32_t set_at = 0x80600000u;
    static constexpr std::uint32_t second_set_at = 0x80620000u;
    static constexpr std::uint32_t parts_at = 0x80640000u;  // ModelNode records
    static constexpr std::uint32_t matrices_at = 0x80660000u;

protected:
    void SetUp() override {
        MissionTest::SetUp();
        using namespace translated::records;
        const float quarter_turn = static_cast<float>(M_PI / 2);
        translated::testing::plant(
            rdram,
            {float_datum(AnimationConstants::frames_per_unit, frames_per_unit, "key-time units per normalised unit"),
             float_datum(AnimationConstants::first_duration, first_duration, "distinct from 1: a seek divides by it"),
             float_datum(AnimationConstants::position_scale, 1.0f / 256, "pivot and translation keys in 1/256"),
             float_datum(AnimationConstants::unit_scale, 1.0f / 16384, "scale and rotation keys in 1/16384"),
             float_datum(AnimationConstants::weight_one, 1.0f, "the two keys' weights add up to one"),
             float_datum(set_quaternion_constants.numerator, 2.0f, "2 over the squared norm"),
             float_datum(set_quaternion_constants.diagonal_one, 1.0f, "the one the diagonal is subtracted from"),
             double_datum(slerp_constants::one, 1.0, "the blend's one"),
             double_datum(slerp_constants::threshold, 1e-4, "nearer than this: the straight blend"),
             float_datum(slerp_constants::quarter_turn, quarter_turn, "the angle from the arcsine of the cosine"),
             float_datum(slerp_constants::sine_one, 1.0f, "the one of sqrt(1 - c c)"),
             float_datum(slerp_constants::near_one, 1.0f, "the near case's one"),
             float_datum(slerp_constants::opposite_one, 1.0f, "the opposite case's one"),
             float_datum(slerp_constants::opposite_quarter_turn, quarter_turn, "the opposite case's quarter turn")});
        reset();
    }
    void TearDown() override {
        // What a test left in use goes back before the heap is checked.
        for (std::uint32_t h = 1; h <= AnimSlot::count; ++h)
            if (read_u8(AnimSlot::at(h) + AnimSlot::in_use) != 0) free_slot(h);
        MissionTest::TearDown();
    }

    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    void reset() { run(func_8007A2B0, {}); }
    // Writes the set's file at `at` and relocates it.
    std::uint32_t load_set(const SetKeys& keys, std::uint32_t at = set_at, bool relocate = true) {
        write_bytes(at, SetFile(keys).bytes());
        if (relocate) run(func_8007A610, {at});
        return at;
    }
    std::uint32_t create_from_tree(std::uint32_t root, std::uint32_t set) { return run(func_8007A540, {root, set}); }
    std::uint32_t create_from_array(std::uint32_t array, std::uint32_t set, std::uint32_t parts) {
        return run(func_8007A310, {array, set, parts});
    }
    void free_slot(std::uint32_t h) { run(func_8007A73C, {h}); }
    std::uint32_t enable(std::uint32_t h, std::uint32_t k) { return run(func_8007A858, {h, k}); }
    void disable(std::uint32_t handle) { run(func_8007A8E0, {handle}); }
    void set_duration(std::uint32_t h, float d) { run(func_8007AC98, {h, std::bit_cast<std::uint32_t>(d)}); }
    void seek(std::uint32_t h, std::uint32_t k, float u) { run(rspbootTextEnd, {h, k, std::bit_cast<std::uint32_t>(u)}); }
    void seek_clamped(std::uint32_t handle, float t) { run(func_8007A958, {handle, std::bit_cast<std::uint32_t>(t)}); }
    void seek_slot(std::uint32_t h, float t) { run(func_8007AA48, {h, std::bit_cast<std::uint32_t>(t)}); }
    void evaluate(std::uint32_t h) { run(func_8007AEA8, {h}); }

    // A part array of `count` matrices for slots made from an array.
    std::uint32_t matrix_array(std::uint32_t count, std::uint32_t at = matrices_at) {
        const std::uint32_t array = at + 48 * count;
        for (std::uint32_t j = 0; j < count; ++j) write_u32(array + 4 * j, at + 48 * j);
        return array;
    }
    // Part i of a tree at parts_at, with its links (indexes, -1 = none).
    std::uint32_t part(int i) const { return parts_at + ModelNode::size * static_cast<std::uint32_t>(i); }
    void link(int i, int child, int next) {
        write_u32(part(i) + ModelNode::first_child, child < 0 ? 0 : part(child));
        write_u32(part(i) + ModelNode::next, next < 0 ? 0 : part(next));
    }

    std::uint32_t slot_field(std::uint32_t h, std::uint32_t field) const { return read_u32(AnimSlot::at(h) + field); }
    std::uint32_t state(std::uint32_t h, std::uint32_t k) const { return slot_field(h, AnimSlot::states) + AnimState::size * k; }
    std::uint8_t flags(std::uint32_t h, std::uint32_t k) const { return read_u8(state(h, k) + AnimState::flags); }
    struct Sampled {
        std::int32_t key;
        float fraction;
    };
    Sampled track_state(std::uint32_t h, std::uint32_t k, std::uint32_t j) const {
        const std::uint32_t at = read_u32(state(h, k) + AnimState::tracks) + TrackState::size * j;
        return {static_cast<std::int32_t>(read_u32(at)), read_float(at + 4)};
    }
    std::array<float, 12> matrix(std::uint32_t at) const {
        std::array<float, 12> m;
        for (int i = 0; i < 12; ++i) m[i] = read_float(at + 4 * i);
        return m;
    }
};

}  // namespace animation_test
