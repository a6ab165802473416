// Seeking an animation's tracks to a time and writing the part matrices of
// a slot's enabled animations from their keys.
#include <cmath>
#include <cstdio>

#include "animation/animation.h"
#include "animation/animation_support.h"

#include "common/routine_support.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/animation.h"
#include "halden/fatal.h"

using mips::gpr;
using namespace translated::records;
using namespace translated::animation;
namespace support = translated::support;

namespace {

// Takes the slot's address as returned by AnimSlot::at, not the slot handle.
std::uint32_t slot_word(std::uint8_t* rdram, std::uint32_t slot, std::uint32_t field) {
    return mips::load_u32(rdram, mips::addr(slot + field));
}

// A track's key count, never negative in a set that loads.
std::int32_t key_count(std::uint8_t* rdram, const char* routine, std::uint32_t set, gpr track) {
    const std::int32_t n = static_cast<std::int32_t>(mips::load_u32(rdram, track + AnimTrack::key_count));
    if (n < 0) {
        std::printf("[aesk] %s: animation set at 0x%08X: the track at 0x%08X has a key count of %d\n", routine, set,
                    mips::lo32(track), n);
        // Flushed before ending the run, so that buffered output with the reason is not lost.
        std::fflush(stdout);
        vantor::fatal_end(1);
    }
    return n;
}

// The offset is added in 64 bits, so a large index or a bad base gives set_record an address
// beyond 32 bits instead of one that has wrapped round to a low value.
gpr track_of(std::uint8_t* rdram, const char* routine, std::uint32_t set, gpr entry, std::uint32_t j) {
    const std::uint32_t tracks = mips::load_u32(rdram, entry + AnimEntry::tracks);
    return set_record(routine, set, "a track", std::uint64_t{tracks} + std::uint64_t{j} * AnimTrack::size, AnimTrack::size);
}

// States belong to the slot, not to the set, so two slots playing one set can hold different
// times. The set is passed along only as an argument of set_record.
gpr state_at(std::uint8_t* rdram, const char* routine, std::uint32_t slot, std::uint32_t k) {
    const std::uint64_t at = std::uint64_t{slot_word(rdram, slot, AnimSlot::states)} + std::uint64_t{k} * AnimState::size;
    return set_record(routine, slot_word(rdram, slot, AnimSlot::set), "an animation state", at, AnimState::size);
}

// Track states run parallel to the tracks of the animation: index j here goes with index j in
// track_of.
gpr track_state_at(std::uint8_t* rdram, const char* routine, std::uint32_t slot, gpr state, std::uint32_t j) {
    const std::uint64_t at = std::uint64_t{mips::load_u32(rdram, state + AnimState::tracks)} + std::uint64_t{j} * TrackState::size;
    return set_record(routine, slot_word(rdram, slot, AnimSlot::set), "a track state", at, TrackState::size);
}

// Key index and fraction of frame f among the n ascending key times at k.
struct Sample {
    // The key is a zero-based index; the fraction is the way from that key to the next, and 0
    // where there is no next key to blend with.
    std::int32_t key;
    float fraction;
};
// A binary search with one-based positions, so time(mid - 1) is the key at position mid. For times
// 0, 10, 20 and frame 15, mid is 2 and lo becomes 3; 15 is below 20, so p is 2 and the result is
// key 1 with fraction 0.5.
Sample sample(std::uint8_t* rdram, gpr times, std::int32_t n, std::int32_t f) {
    if (n <= 1) return {0, 0.0f};
    const auto time = [&](std::int32_t i) { return static_cast<std::int32_t>(static_cast<std::int16_t>(mips::load_u16(rdram, times + 2 * i))); };
    std::int32_t lo = 1, hi = n, mid = (n + 1) >> 1, p;
    for (;;) {
        const std::int32_t t = time(mid - 1);
        // An exact hit ends the search; its fraction then comes out as 0.
        if (f == t) {
            p = mid;
            break;
        }
        if (f < t) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
        // The search stops as soon as the range has one position or none. While it runs, mid stays
        // below hi, so lo cannot pass n and the read at lo - 1 stays inside the array.
        if (lo >= hi) {
            p = f < time(lo - 1) ? lo - 1 : lo;
            break;
        }
        mid = (lo + hi) >> 1;
    }
    // A frame before the first key would select key -1: it holds the first.
    const std::int32_t i = p - 1;
    if (i < 0) return {0, 0.0f};
    // The last key has no successor, so a frame at or after it holds that key, and the read of
    // time(i + 1) below is not reached.
    if (i == n - 1) return {i, 0.0f};
    const std::int32_t span = time(i + 1) - time(i);
    // Equal key times would divide 0 by 0.
    if (span == 0) return {i, 0.0f};
    return {i, static_cast<float>(f - time(i)) / static_cast<float>(span)};
}

// The normalised time of a clamped seek; a duration of 0 seeks to 0.
float clamped(float t, float duration) {
    float v = t;
    if (t < 0.0f) {
        v = 0.0f;
    } else if (t > duration) {
        v = duration;
    }
    const float u = v / duration;
    // Dividing 0 by 0 gives NaN, which is what a zero duration leads to after the clamp. A NaN
    // time passes both comparisons above and is caught here as well.
    return std::isfinite(u) ? u : 0.0f;
}

}  // namespace

// The seek itself: stores a key and a fraction for each driven track, which func_8007AEA8 later
// turns into matrices. No matrix is touched here. An unused slot or an index past the last
// animation returns without a store.
[[gnu::noinline]] void rspbootTextEnd(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "rspbootTextEnd";
    mips::prologue(routine);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t k = mips::lo32(ctx->r[mips::a1]);
    const float u = support::gpr_float(ctx->r[mips::a2]);
    if (!slot_in_use(rdram, h)) return;
    const std::uint32_t slot = AnimSlot::at(h);
    const std::uint32_t set = slot_word(rdram, slot, AnimSlot::set);
    if (k >= animation_count(rdram, routine, set)) return;

    const float frames = u * support::image_float(rdram, AnimationConstants::frames_per_unit);
    // Truncated toward zero, then cut to a signed 16-bit value, the same width as the key times it
    // is compared with.
    const std::int32_t f = static_cast<std::int16_t>(mips::trunc_w_s(frames));
    const gpr entry = entry_of(rdram, routine, set, k);
    const gpr state = state_at(rdram, routine, slot, k);
    const std::uint32_t tracks = driven_tracks(rdram, routine, slot, k);
    for (std::uint32_t j = 0; j < tracks; ++j) {
        const gpr track = track_of(rdram, routine, set, entry, j);
        const std::int32_t n = key_count(rdram, routine, set, track);
        // A track without keys still gets key 0 and fraction 0 stored, so no result of an earlier
        // seek remains in it.
        Sample s{0, 0.0f};
        if (n > 0) {
            // The whole array, two bytes per key, goes through set_record before the search, since
            // the search jumps about in it.
            const gpr times = set_record(routine, set, "the key times", mips::load_u32(rdram, track + AnimTrack::times),
                                         2ull * static_cast<std::uint64_t>(n));
            s = sample(rdram, times, n, f);
        }
        const gpr out = track_state_at(rdram, routine, slot, state, j);
        mips::store_u32(rdram, out + TrackState::key, static_cast<std::uint32_t>(s.key));
        support::store_float(rdram, out + TrackState::fraction, s.fraction);
    }
    // The time is kept in normalised form, not in frames or in the units of the duration.
    support::store_float(rdram, state + AnimState::time, u);
}

// The state handle carries both the slot and the animation index. Both are checked before the
// duration is read, because the state's address is computed from them.
[[gnu::noinline]] void func_8007A958(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007A958";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const AnimStateHandle handle{mips::lo32(ctx->r[mips::a0])};
    const float t = support::gpr_float(ctx->r[mips::a1]);
    if (!slot_in_use(rdram, handle.slot())) return;
    const std::uint32_t slot = AnimSlot::at(handle.slot());
    if (handle.animation() >= animation_count(rdram, routine, slot_word(rdram, slot, AnimSlot::set))) return;
    const float duration = support::load_float(rdram, state_at(rdram, routine, slot, handle.animation()) + AnimState::duration);
    // The seek reads its third argument as float bits in an integer register, so the value is
    // converted to that form for the call.
    support::call(rdram, ctx, rspbootTextEnd,
                  {handle.slot(), handle.animation(), support::float_gpr(clamped(t, duration))});
}

[[gnu::noinline]] void func_8007AA48(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007AA48";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    const float t = support::gpr_float(ctx->r[mips::a1]);
    if (!slot_in_use(rdram, h)) return;
    const std::uint32_t slot = AnimSlot::at(h);
    // The same time is clamped against each animation's own duration: a time of 3 gives 1 for a
    // duration of 2 and 0.5 for a duration of 6. The set and its count are read again on each
    // round, after the seek has run.
    for (std::uint32_t k = 0; k < animation_count(rdram, routine, slot_word(rdram, slot, AnimSlot::set)); ++k) {
        const float duration = support::load_float(rdram, state_at(rdram, routine, slot, k) + AnimState::duration);
        support::call(rdram, ctx, rspbootTextEnd, {h, k, support::float_gpr(clamped(t, duration))});
    }
}

namespace {

// One evaluation's reads of a track: its keys and the weights of the two
// keys the seek left it between.
struct TrackKeys {
    std::uint8_t* rdram;
    const char* routine;
    std::uint32_t set;
    gpr track;
    std::uint32_t channels;
    std::int32_t i, i2;
    float w1, w2;

    // Passes the full extent of the array to set_record, so the caller must give a count that
    // covers the highest key it will read.
    gpr keys(std::uint32_t field, std::uint32_t key_size, std::int32_t count) const {
        return set_record(routine, set, "a key array", mips::load_u32(rdram, track + field),
                          std::uint64_t(count) * key_size);
    }
    // Components are signed 16-bit integers; the caller applies the scale.
    float component(gpr at, std::int32_t key, std::uint32_t key_size, int c) const {
        return static_cast<float>(static_cast<std::int16_t>(mips::load_u16(rdram, at + key * key_size + 2 * c)));
    }
    // A three-component channel: the first key when its bit is clear.
    void vector(std::uint32_t field, std::uint32_t bit, std::int32_t n, float s, float out[3]) const {
        constexpr std::uint32_t size = AnimTrack::vector_key_size;
        if ((channels & bit) == 0) {
            const gpr at = keys(field, size, 1);
            for (int c = 0; c < 3; ++c) out[c] = component(at, 0, size, c) * s;
            return;
        }
        // With no keys counted, one is still taken as present; both indexes are 0 in that case, so
        // the first key is read.
        const gpr at = keys(field, size, n > 0 ? n : 1);
        // The keys are blended before scaling. For components 100 and 200 with a fraction of 0.25,
        // this is 200 * 0.25 + 100 * 0.75 = 125, times the scale.
        for (int c = 0; c < 3; ++c) out[c] = (component(at, i2, size, c) * w2 + component(at, i, size, c) * w1) * s;
    }
    // A rotation key, stored x, y, z, w, as the quaternion (w, x, y, z).
    void quaternion(gpr at, std::int32_t key, float s, std::uint8_t* rd, gpr out) const {
        constexpr std::uint32_t size = AnimTrack::rotation_key_size;
        support::store_float(rd, out, component(at, key, size, 3) * s);
        for (int c = 0; c < 3; ++c) support::store_float(rd, out + 4 + 4 * c, component(at, key, size, c) * s);
    }
};

}  // namespace

// For each driven track of an enabled animation, reads the keys chosen by the last seek, builds a
// scaled rotation and an offset, and stores them in the matrix of the part with the same index.
// Matrices are overwritten, not blended: if two enabled animations drive one part, the later index
// wins.
[[gnu::noinline]] void func_8007AEA8(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_8007AEA8";
    mips::prologue(routine);
    // The frame holds the two keys' quaternions, the blend and its matrix.
    support::Frame frame(rdram, ctx, 0x90, 0x8C);
    const gpr q1 = frame.slot(0x10), q2 = frame.slot(0x20), q = frame.slot(0x30), r = frame.slot(0x40);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]);
    if (!slot_in_use(rdram, h)) return;
    const std::uint32_t slot = AnimSlot::at(h);
    const std::uint32_t set = slot_word(rdram, slot, AnimSlot::set);
    const float position_scale = support::image_float(rdram, AnimationConstants::position_scale);
    const float unit_scale = support::image_float(rdram, AnimationConstants::unit_scale);
    const float one = support::image_float(rdram, AnimationConstants::weight_one);

    for (std::uint32_t k = 0; k < animation_count(rdram, routine, set); ++k) {
        const gpr state = state_at(rdram, routine, slot, k);
        // The whole flag byte must equal the enabled value, so an additional bit set in it would
        // also skip the animation.
        if (mips::lbu(rdram, state + AnimState::flags) != AnimState::enabled) continue;
        const gpr entry = entry_of(rdram, routine, set, k);
        for (std::uint32_t j = 0; j < driven_tracks(rdram, routine, slot, k); ++j) {
            const gpr track = track_of(rdram, routine, set, entry, j);
            const std::int32_t n = key_count(rdram, routine, set, track);
            const gpr ts = track_state_at(rdram, routine, slot, state, j);
            // The state of a track is in range only as far as the last seek
            // left it; the keys it names are kept inside the track.
            std::int32_t i = static_cast<std::int32_t>(mips::load_u32(rdram, ts + TrackState::key));
            // With four keys, a stored key of 9 becomes 3 and a negative one becomes 0.
            if (i < 0 || n == 0) i = 0;
            if (n > 0 && i > n - 1) i = n - 1;
            const float fraction = support::load_float(rdram, ts + TrackState::fraction);
            // The second key is the next one, except at the last key or in an empty track, where
            // it is the same key.
            TrackKeys t{rdram, routine, set, track, mips::load_u32(rdram, track + AnimTrack::channels),
                        i, (n > 0 && i != n - 1) ? i + 1 : i, one - fraction, fraction};

            // In order: the pivot, the scale and the translation. Pivot and translation share one
            // scale factor; the scale channel uses the unit factor, as the rotations do.
            float a[3], b[3], c[3];
            t.vector(AnimTrack::pivots, AnimTrack::pivot_keyed, n, position_scale, a);
            t.vector(AnimTrack::scales, AnimTrack::scale_keyed, n, unit_scale, b);
            t.vector(AnimTrack::translations, AnimTrack::translation_keyed, n, position_scale, c);

            constexpr std::uint32_t rsize = AnimTrack::rotation_key_size;
            // An unkeyed rotation has a single key, which goes straight to the blend's place, so
            // both branches leave their quaternion in q.
            if ((t.channels & AnimTrack::rotation_keyed) == 0) {
                t.quaternion(t.keys(AnimTrack::rotations, rsize, 1), 0, unit_scale, rdram, q);
            } else {
                const gpr at = t.keys(AnimTrack::rotations, rsize, n > 0 ? n : 1);
                t.quaternion(at, t.i, unit_scale, rdram, q1);
                t.quaternion(at, t.i2, unit_scale, rdram, q2);
                // Vectors are blended in place with two weights, but quaternions go through this
                // routine with the fraction alone.
                support::call(rdram, ctx, func_80017578, {q1, q2, support::float_gpr(fraction), q});
            }
            support::call(rdram, ctx, func_8001863C, {q, r});

            const gpr parts = mips::addr(slot_word(rdram, slot, AnimSlot::parts));
            const gpr pointer = support::checked(routine, parts + 4 * j, 4);
            // A part matrix is 48 bytes: nine floats in three rows, then three floats of offset
            // from 0x24. The pointer is checked before it is read, and the matrix before it is
            // written.
            const gpr m = support::checked(routine, mips::lw(rdram, pointer), 48);
            float rows[3][3];
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    // Each column is multiplied by its own scale component, so scaling acts along
                    // the part's own axes before the rotation. The products are kept because the
                    // offset below needs them.
                    rows[row][col] = b[col] * support::load_float(rdram, r + 4 * (3 * row + col));
                    support::store_float(rdram, m + 4 * (3 * row + col), rows[row][col]);
                }
            // The offset is translation plus pivot minus the matrix times the pivot, so the pivot
            // point moves only by the translation. For a half turn about z with pivot (1, 0, 0)
            // and no translation, x is 0 + 1 - 1 * -1 = 2, and the pivot maps to -1 + 2 = 1, its
            // old place. Regrouping the terms can change the rounding.
            for (int row = 0; row < 3; ++row)
                support::store_float(rdram, m + 0x24 + 4 * row,
                                     (((c[row] + a[row]) - a[0] * rows[row][0]) - a[1] * rows[row][1]) - a[2] * rows[row][2]);
        }
    }
}
