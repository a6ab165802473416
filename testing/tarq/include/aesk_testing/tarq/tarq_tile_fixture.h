#pragma once
// A tile descriptor with only the fields that say where a texture lies in
// TMEM and how its texels read, for tests that hash or upload tiles.
#include <cstdint>

#include "tarq/texture_cache.h"

namespace tarq_test {

inline Tarq::TileDescriptor tileOf(std::uint8_t fmt, std::uint8_t siz, std::uint16_t line, std::uint16_t tmem,
                                   std::uint8_t palette = 0) {
    Tarq::TileDescriptor t;
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmem;
    t.palette = palette;
    return t;
}

} // namespace tarq_test
