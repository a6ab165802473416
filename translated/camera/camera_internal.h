#pragma once
// What the camera routines share: their records found and bounded (a camera,
// view or matrix that leaves RDRAM stops naming the routine), vectors of
// three floats, and the calls into the routines they lean on.
#include <cstdint>
#include <initializer_list>

#include "common/routine_support.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/object_state_record.h"
#include "halden/translated.h"

namespace translated::camera {

using mips::gpr;
using records::CameraRecord;
using records::CameraViewRecord;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline float f32(std::uint8_t* rdram, gpr address) { return support::load_float(rdram, address); }
inline void set_f32(std::uint8_t* rdram, gpr address, float v) { support::store_float(rdram, address, v); }
inline float image(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }

inline Vec3 load_vec(std::uint8_t* rdram, gpr a) { return {f32(rdram, a), f32(rdram, a + 4), f32(rdram, a + 8)}; }
inline void store_vec(std::uint8_t* rdram, gpr a, const Vec3& v) {
    set_f32(rdram, a, v.x);
    set_f32(rdram, a + 4, v.y);
    set_f32(rdram, a + 8, v.z);
}
inline Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// c.eq.s against 0: -0 is zero, a NaN is not.
inline bool nonzero(const Vec3& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

// Copies n words, as the game's copies of matrices and vectors go.
inline void copy_words(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) mips::sw(rdram, to + 4 * i, mips::lw(rdram, from + 4 * i));
}

inline std::uint32_t u16_at(std::uint8_t* rdram, gpr a) { return mips::load_u16(rdram, a); }
inline std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t a) { return static_cast<std::uint32_t>(mips::lbu(rdram, mips::addr(a))); }
inline std::uint32_t word_at(std::uint8_t* rdram, std::uint32_t a) { return support::load(rdram, a); }

// Records by the addresses and indexes that camera records and callers hold.
inline gpr camera_at(const char* routine, gpr address) { return support::checked(routine, address, CameraRecord::size); }
inline gpr camera_word(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t field) {
    return camera_at(routine, mips::lw(rdram, record + field));
}
inline gpr matrix_word(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t field) {
    return support::checked(routine, mips::lw(rdram, record + field), records::mtx43::size);
}
inline gpr view_at(const char* routine, gpr index) {
    return support::checked(routine, mips::addr(CameraViewRecord::address + CameraViewRecord::size * mips::lo32(index)),
                            CameraViewRecord::size);
}
// The view record of a camera's own view index.
inline gpr view_of(std::uint8_t* rdram, const char* routine, gpr camera) {
    return view_at(routine, mips::lw(rdram, camera + CameraRecord::view));
}
// The player of a camera's view.
inline gpr player_of(std::uint8_t* rdram, const char* routine, gpr camera) {
    const std::uint32_t index = mips::lo32(mips::lw(rdram, camera + CameraRecord::view));
    return support::checked(routine, mips::addr(records::ObjectStateRecord::address + records::ObjectStateRecord::size * index),
                            records::ObjectStateRecord::size);
}

// Player i's buttons against one mask of its camera bindings; its option word.
inline bool mask_held(std::uint8_t* rdram, std::uint32_t player, std::uint32_t mask_field) {
    const std::uint32_t buttons =
        u16_at(rdram, mips::addr(records::CameraGlobals::player_buttons_table + records::PadCopy::size * player + records::PadCopy::buttons));
    const std::uint32_t mask = u16_at(
        rdram, mips::addr(records::CameraGlobals::camera_button_bindings + records::CameraGlobals::binding_size * player + mask_field));
    return (buttons & mask) != 0;
}
inline std::uint32_t option_word(std::uint8_t* rdram, std::uint32_t player) {
    return word_at(rdram, records::CameraGlobals::option_words + 4 * player);
}

// Calls with float arguments in f12 and f14.
inline void set_f12(RegisterContext* ctx, float v) { mips::set_fpr_s(ctx, 12, v); }
inline void set_f14(RegisterContext* ctx, float v) { mips::set_fpr_s(ctx, 14, v); }
inline float f0(RegisterContext* ctx) { return mips::fpr_s(ctx, 0); }

// A watch list whose handle names a slot, or no_task.
inline std::uint32_t watch_list_of(std::uint8_t* rdram, const char* routine, gpr camera) {
    const std::uint32_t h = u16_at(rdram, camera + CameraRecord::watch_list);
    if (h != records::no_task && h >= records::GameTaskSlotTable::slot_count) {
        support::stop(routine, "camera watch list names no task slot:", h);
    }
    return h;
}

// Frees the camera's watch list, if it has one, and forgets it.
void drop_watch_list(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr camera);

// The missions overlay's routines, reached by address.
void matrix_from_angles(std::uint8_t* rdram, RegisterContext* ctx, gpr matrix, gpr position, gpr angles);
void matrix_to_angles(std::uint8_t* rdram, RegisterContext* ctx, gpr matrix, gpr position, gpr angles);
void normalise(std::uint8_t* rdram, RegisterContext* ctx, gpr vector);
void point_along(std::uint8_t* rdram, RegisterContext* ctx, gpr out, gpr point, float scale, gpr direction);

// Engine part B's publisher of view 0's current camera position.
void publish_position(std::uint8_t* rdram, RegisterContext* ctx);

// The direction d (in RDRAM) as two angles, when it is longer than the
// constant set's smallest distance: scaled to its length, the arcsine of y
// into out+4 and the angle of (-x, z) into out+0, each times its scale.
// False, and out untouched, otherwise.
bool direction_angles(std::uint8_t* rdram, RegisterContext* ctx, gpr d, std::uint32_t look_constants, gpr out);

// The start of a blend on view i's blend camera from source to destination:
// target_word for the blend's +0x74, the duration and the delay. Nothing
// happens when source and destination are one record.
void start_blend(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr view_index, gpr source, gpr destination,
                 gpr target_word, float duration, float delay);

// The player of view i.
inline gpr player_at(const char* routine, std::uint32_t view_index) {
    return support::checked(routine, mips::addr(records::ObjectStateRecord::address + records::ObjectStateRecord::size * view_index),
                            records::ObjectStateRecord::size);
}

// Sets or clears bits of a u16 field.
inline void set_bits16(std::uint8_t* rdram, gpr a, std::uint32_t bits) { mips::sh(rdram, a, u16_at(rdram, a) | bits); }
inline void clear_bits16(std::uint8_t* rdram, gpr a, std::uint32_t bits) { mips::sh(rdram, a, u16_at(rdram, a) & ~bits); }
inline void set_word_bits(std::uint8_t* rdram, std::uint32_t a, std::uint32_t bits) { support::store(rdram, a, word_at(rdram, a) | bits); }
inline void clear_word_bits(std::uint8_t* rdram, std::uint32_t a, std::uint32_t bits) { support::store(rdram, a, word_at(rdram, a) & ~bits); }

// The stack frames of the camera routines: ra, then the routine's own vectors.
inline constexpr std::int32_t frame_size = 0xE0;
inline constexpr std::int32_t ra_slot = 0xDC;

}  // namespace translated::camera
