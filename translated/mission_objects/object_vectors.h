#pragma once
// What the targeting, aiming and weapon routines share: floats of records,
// of the overlay's data and of argument registers, and the vectors of an
// object's frame.
#include <cstdint>
#include <functional>

#include "common/routine_support.h"
#include "halden/context.h"
#include "halden/translated.h"

namespace translated::mission_objects {

inline float lf(std::uint8_t* rdram, mips::gpr at) { return support::load_float(rdram, at); }
inline void sf(std::uint8_t* rdram, mips::gpr at, float v) { support::store_float(rdram, at, v); }
inline float image(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }
inline mips::gpr fb(float v) { return support::float_gpr(v); }
inline float bits(mips::gpr v) { return support::gpr_float(v); }
inline float f0(RegisterContext* ctx) { return mips::fpr_s(ctx, 0); }

struct Vec {
    float x, y, z;
};
inline Vec load_vec(std::uint8_t* rdram, mips::gpr at) { return {lf(rdram, at), lf(rdram, at + 4), lf(rdram, at + 8)}; }
inline void store_vec(std::uint8_t* rdram, mips::gpr at, const Vec& v) {
    sf(rdram, at, v.x);
    sf(rdram, at + 4, v.y);
    sf(rdram, at + 8, v.z);
}
inline Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float squared(const Vec& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline void copy_words(std::uint8_t* rdram, mips::gpr to, mips::gpr from, std::uint32_t words) {
    for (std::uint32_t i = 0; i < words; ++i) mips::sw(rdram, to + 4 * i, mips::lw(rdram, from + 4 * i));
}

// The cosine between a forward axis and d, both vectors in RDRAM, by the
// game's dot product and lengths; 0 / 0 gives a NaN, which every cone test
// lets pass.
float cone_cosine(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr forward, mips::gpr d);

// The game's random number, 0..0x7FFF.
std::int32_t random_draw(std::uint8_t* rdram, RegisterContext* ctx);

// Visits the tasks of the list that begins at head with the cursor at
// cursor (6 bytes in RDRAM) until visit answers false; a list longer than
// the slot table has a loop, and its walk ends with one line.
void walk_group(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr head, mips::gpr cursor,
                const std::function<bool(mips::gpr handle, mips::gpr record)>& visit);

}  // namespace translated::mission_objects
