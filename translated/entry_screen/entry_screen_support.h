#pragma once
// What the entry screen's frame step and its animation share: the state's
// bytes, words and floats by address, and the models the set-up made.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"
#include "records/entry_screen.h"

namespace translated::entry_screen {

inline std::uint32_t byte(std::uint8_t* rdram, std::uint32_t at) { return mips::lo32(mips::lbu(rdram, mips::addr(at))); }
inline void set8(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::sb(rdram, mips::addr(at), v); }
inline std::uint32_t word(std::uint8_t* rdram, std::uint32_t at) { return mips::lo32(mips::lw(rdram, mips::addr(at))); }
inline void set32(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::sw(rdram, mips::addr(at), mips::sx32(v)); }
inline float get(std::uint8_t* rdram, std::uint32_t at) { return support::load_float(rdram, mips::addr(at)); }
inline void put(std::uint8_t* rdram, std::uint32_t at, float v) { support::store_float(rdram, mips::addr(at), v); }
// A constant of the overlay image.
inline float k(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }
// The low byte of v made unsigned, values at or above the threshold
// constant reduced by it with the top bit set.
inline std::uint32_t level_byte(std::uint8_t* rdram, float v, std::uint32_t threshold) {
    return mips::trunc_u_s(v, k(rdram, threshold)) & 0xFF;
}

// Model i's instance, 0 when the set-up could not make it.
inline mips::gpr model_instance(std::uint8_t* rdram, std::uint32_t i) {
    using records::SceneModelEntry;
    return mips::lw(rdram, mips::addr(records::EntryScreen::models + SceneModelEntry::size * i + SceneModelEntry::instance));
}

}  // namespace translated::entry_screen
