#pragma once
// What the effect routines share: floats and vectors by address, records
// bounded before they are touched (an emitter, table or frame that leaves
// RDRAM stops naming the routine), the messages to one task, and the pool's
// records by index.
#include <cstdint>

#include "common/routine_support.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "halden/translated.h"

namespace translated::effects {

using mips::gpr;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
inline void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
inline float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
inline gpr fb(float v) { return support::float_gpr(v); }

inline Vec3 load_vec(std::uint8_t* rdram, gpr a) { return {lf(rdram, a), lf(rdram, a + 4), lf(rdram, a + 8)}; }
inline void store_vec(std::uint8_t* rdram, gpr a, const Vec3& v) {
    sf(rdram, a, v.x);
    sf(rdram, a + 4, v.y);
    sf(rdram, a + 8, v.z);
}

inline std::uint32_t u16_at(std::uint8_t* rdram, gpr a) { return mips::load_u16(rdram, a); }
inline std::int32_t s16_at(std::uint8_t* rdram, gpr a) { return static_cast<std::int16_t>(mips::load_u16(rdram, a)); }
inline void set_u16(std::uint8_t* rdram, gpr a, std::uint32_t v) { mips::sh(rdram, a, v); }
inline std::uint32_t u8_at(std::uint8_t* rdram, gpr a) { return static_cast<std::uint32_t>(mips::lbu(rdram, a)); }
inline gpr word_at(std::uint8_t* rdram, gpr a) { return mips::lw(rdram, a); }

// Copies n words, as the game copies frames and blocks.
inline void copy_words(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) mips::sw(rdram, to + 4 * i, mips::lw(rdram, from + 4 * i));
}

// A 4-byte colour of a table that need not be aligned: byte by byte.
inline void copy_colour(std::uint8_t* rdram, gpr to, gpr from) {
    for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, to + i, mips::lbu(rdram, from + i));
}

// Sends one message to the task with this own handle.
void send(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t task, std::uint32_t message, gpr argument);

// The object a task answers task_msg_get_object with, through a word in the
// caller's frame at slot; 0 when it gives none or the handle is no_task.
gpr object_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t task, gpr slot);

// The pool's record of index i, bounded: an index beyond the pool, or a pool
// outside RDRAM, stops naming the routine.
gpr particle_at(std::uint8_t* rdram, const char* routine, std::uint32_t i);

// A group's object, bounded.
inline gpr group_at(const char* routine, gpr E) { return support::checked(routine, E, records::ParticleGroup::size); }

// The game's unsigned conversion of a float to a 16-bit counter: from the
// threshold T up, (int)(x - S) with bit 31 set; otherwise (int)x.
inline std::uint32_t unsigned_counter(float x, float T, float S) {
    const std::uint32_t w = T <= x ? (mips::trunc_w_s(x - S) | 0x80000000u) : mips::trunc_w_s(x);
    return w & 0xFFFF;
}

// The handle argument in a register's low 16 bits.
inline std::uint32_t handle_arg(RegisterContext* ctx, int reg) { return mips::lo32(ctx->r[reg]) & 0xFFFF; }

}  // namespace translated::effects
