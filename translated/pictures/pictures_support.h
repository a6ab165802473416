#pragma once
// What the group's routines share: fields of their records, and the heap
// blocks a routine takes, given back together when a later one fails so that
// a refused picture leaves the heap as it found it.
#include <cstdint>
#include <vector>

#include "common/routine_support.h"
#include "halden/translated.h"

namespace translated::pictures {

inline std::uint32_t u8(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return mips::lo32(mips::lbu(rdram, at + field));
}
inline std::uint32_t u16(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return mips::lo32(mips::lhu(rdram, at + field));
}
inline std::uint32_t u32(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return mips::lo32(mips::lw(rdram, at + field));
}
inline void set8(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, std::uint32_t v) { mips::sb(rdram, at + field, v); }
inline void set16(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, std::uint32_t v) { mips::sh(rdram, at + field, v); }
inline void set32(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, std::uint32_t v) {
    mips::sw(rdram, at + field, mips::sx32(v));
}
inline float f32(std::uint8_t* rdram, mips::gpr at, std::uint32_t field) {
    return translated::support::load_float(rdram, at + field);
}
inline void setf(std::uint8_t* rdram, mips::gpr at, std::uint32_t field, float v) {
    translated::support::store_float(rdram, at + field, v);
}

// A float level as an unsigned byte: the compiler's unsigned conversion
// (its threshold the 2^31 of the literal pool), then the low 8 bits.
inline std::uint32_t unsigned_byte(float v) { return mips::trunc_u_s(v, 2147483648.0f) & 0xFF; }

// Nibbles per pixel of a pixel format code; 0 for a code no tile uses.
std::uint32_t nibbles_of_format(std::uint32_t format);

// The next tile of an opened picture (a0 descriptor, a1 build record):
// decoded, made a texture or reloaded into its own, its id in both arrays.
// False, building nothing, when the picture was not opened, every tile is
// built, or a tile's name does not fit.
bool build_next_tile(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr descriptor, mips::gpr record);

// The blocks one routine takes from the game heap (option 0).
class Blocks {
public:
    Blocks(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) : rdram_(rdram), ctx_(ctx), routine_(routine) {}
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    // A block of `size` bytes, cleared when asked; 0 when the heap cannot
    // serve it, after the allocation rule's line.
    mips::gpr take(std::uint32_t size, bool clear = true);
    // Gives every block taken so far back.
    void give_back();
    // Gives one block back.
    void free(mips::gpr block);

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const char* routine_;
    std::vector<mips::gpr> taken_;
};

}  // namespace translated::pictures
