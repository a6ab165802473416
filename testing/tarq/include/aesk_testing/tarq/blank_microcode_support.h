#pragma once
// A microcode whose text and data segments start with eight zero bytes, as
// in a fresh test RDRAM: tests that walk F3D-numbered lists without caring
// which microcode loads them register it before they load one.
#include <cstdint>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "aesk_testing/tarq/microcode_rows.h"

namespace tarq_test {

inline void registerBlankMicrocode() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    const std::uint8_t zeros[8] = {};
    const std::uint64_t hash = XXH3_64bits(zeros, sizeof(zeros));
    addMicrocode({"Blank test microcode", 2, sizeof(zeros), hash, sizeof(zeros), hash});
}

}  // namespace tarq_test
