#pragma once
// The keyframe animations of model part trees: the table of 32 animation
// slots, the animation-set file an object loads, the per-animation and
// per-track playback state, and the game data that scales keys and times.
// The parts themselves are ModelNode records (records/model_mesh.h): their
// next and first_child links and their matrix.
#include <cstdint>

#include "records/addresses.h"

namespace translated::records {

// AnimSlot: one model's part tree bound to one animation set. The handle of
// record i is i + 1; 0 is no slot.
struct AnimSlot {
    static constexpr std::uint32_t parts = 0x00;       // u32, array of part-matrix addresses
    static constexpr std::uint32_t part_count = 0x04;  // s32
    static constexpr std::uint32_t set = 0x08;         // u32, the AnimSet
    static constexpr std::uint32_t states = 0x0C;      // u32, AnimState array, one per animation
    static constexpr std::uint32_t in_use = 0x10;      // byte
    static constexpr std::uint32_t owns_parts = 0x11;  // byte, 1 when made from a part tree
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t count = 32;
    static constexpr std::uint32_t at(std::uint32_t handle) { return anim_slot_table + size * (handle - 1); }
};

// AnimSet: the file's header; offsets count from its first byte until the
// set is relocated, then they are addresses.
struct AnimSet {
    static constexpr std::uint32_t animation_count = 0x00;  // u32
    static constexpr std::uint32_t entries = 0x04;          // u32, AnimEntry table
    static constexpr std::uint32_t header_size = 8;
};

// AnimEntry: one animation of a set.
struct AnimEntry {
    static constexpr std::uint32_t tracks = 0x00;       // u32, AnimTrack array
    static constexpr std::uint32_t track_count = 0x0E;  // u16
    static constexpr std::uint32_t size = 16;
};

// AnimTrack: the keys that drive part j of the model. Each array field is
// 0 when absent.
struct AnimTrack {
    static constexpr std::uint32_t key_count = 0x00;     // s32
    static constexpr std::uint32_t channels = 0x04;      // u32, bits below
    static constexpr std::uint32_t times = 0x08;         // s16 per key, ascending
    static constexpr std::uint32_t pivots = 0x0C;        // 3 x s16 per key
    static constexpr std::uint32_t scales = 0x10;        // 3 x s16 per key
    static constexpr std::uint32_t rotations = 0x14;     // 4 x s16 per key: x, y, z, w
    static constexpr std::uint32_t translations = 0x18;  // 3 x s16 per key
    static constexpr std::uint32_t size = 28;
    // The channels whose keys are interpolated; a clear bit poses from the first key.
    static constexpr std::uint32_t pivot_keyed = 1u << 0;
    static constexpr std::uint32_t scale_keyed = 1u << 1;
    static constexpr std::uint32_t rotation_keyed = 1u << 2;
    static constexpr std::uint32_t translation_keyed = 1u << 3;
    static constexpr std::uint32_t vector_key_size = 6;
    static constexpr std::uint32_t rotation_key_size = 8;
};

// AnimState: one animation of a slot.
struct AnimState {
    static constexpr std::uint32_t time = 0x00;      // float, normalised time last sought
    static constexpr std::uint32_t duration = 0x04;  // float, the time that maps to 1
    static constexpr std::uint32_t flags = 0x08;     // byte; evaluated only when exactly 1
    static constexpr std::uint32_t tracks = 0x0C;    // u32, TrackState array, one per part
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint8_t enabled = 1;
};

// TrackState: where the last seek left one track.
struct TrackState {
    static constexpr std::uint32_t key = 0x00;       // s32
    static constexpr std::uint32_t fraction = 0x04;  // float, towards the next key
    static constexpr std::uint32_t size = 8;
};

// An enabled animation as its object keeps it: the slot handle in the upper
// half, the animation index in the lower.
struct AnimStateHandle {
    std::uint32_t value = 0;
    static constexpr AnimStateHandle of(std::uint32_t slot, std::uint32_t animation) {
        return {(slot << 16) + animation};
    }
    constexpr std::uint32_t slot() const { return value >> 16; }
    constexpr std::uint32_t animation() const { return value & 0xFFFFu; }
    bool operator==(const AnimStateHandle&) const = default;
};

// Floats of the game image the routines read at run time.
struct AnimationConstants {
    static constexpr std::uint32_t frames_per_unit = 0x80034D84u;    // key-time units per normalised unit
    static constexpr std::uint32_t first_duration = 0x80034D88u;     // of every animation of a new slot
    static constexpr std::uint32_t position_scale = 0x80034D94u;     // of pivot and translation keys
    static constexpr std::uint32_t unit_scale = 0x80034D98u;         // of scale and rotation keys
    static constexpr std::uint32_t weight_one = 0x80034D9Cu;         // the current key weighs this minus the fraction
};

}  // namespace translated::records
