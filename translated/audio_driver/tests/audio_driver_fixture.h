#pragma once
// What the audio driver's tests share: the engine's callbacks and the
// routines game data names by address bound as stand-ins.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "halden/context.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/addresses.h"

namespace audio_driver_test {

// Where the stand-ins of the eight callbacks are bound: slot k at + 0x100·k.
inline constexpr std::uint32_t callback_code = 0x80710000u;

// Binds each given slot's stand-in and names it in the callback table; a
// null slot stays unset.
inline void bind_callbacks(std::uint8_t* rdram, GeneratedFunction* const (&slots)[8]) {
    for (std::uint32_t k = 0; k < 8; ++k) {
        if (slots[k] == nullptr) continue;
        vantor::bind_function_address(callback_code + 0x100 * k, slots[k]);
        mips::store_u32(rdram, mips::addr(translated::records::AudioDriver::callbacks + 4 * k), callback_code + 0x100 * k);
    }
}

inline void bind_routines(std::initializer_list<std::pair<std::uint32_t, GeneratedFunction*>> routines) {
    for (const auto& [at, fn] : routines) vantor::bind_function_address(at, fn);
}

}  // namespace audio_driver_test
