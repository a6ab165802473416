#pragma once
// A microcode whose text and data segments start with eight zero bytes, as
// in a fresh test RDRAM: tests that walk F3D-numbered lists without caring
// which microcode loads them register it before they load one.
#include <cstdint>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "tarq/gbi_database.h"

namespace tarq_test {

inline void registerBlankMicrocode() {
    static const Tarq::GBIDescriptor blank{"Blank test microcode", 2, 0, 0};
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    const std::uint8_t zeros[8] = {};
    const std::uint64_t hash = XXH3_64bits(zeros, sizeof(zeros));
    Tarq::GBIDatabase::addTextSegment({sizeof(zeros), hash, {&blank}});
    Tarq::GBIDatabase::addDataSegment({sizeof(zeros), hash, {&blank}});
}

}  // namespace tarq_test
