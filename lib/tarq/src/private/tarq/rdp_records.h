#pragma once
// Small records of the RDP model that the workload also keeps copies of: the
// texture image and tile descriptors a TMEM load or a draw call used, and the
// framebuffer region a tile copy is taken from.
#include <cstdint>

namespace Tarq {

struct TextureImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;
};

struct TileDescriptor {
    uint8_t fmt = 0, siz = 0;
    uint16_t line = 0, tmem = 0;
    uint8_t palette = 0, cms = 0, cmt = 0, masks = 0, maskt = 0, shifts = 0, shiftt = 0;
    uint16_t uls = 0, ult = 0, lrs = 0, lrt = 0;
};

// A pixel rectangle inside a framebuffer (right and bottom exclusive) and
// how the texture that reads it sees it. Hashed as its 32 bytes, so it has
// no padding and its spare bytes stay zero.
struct FramebufferTile {
    uint32_t address = 0;
    uint8_t siz = 0;
    uint8_t fmt = 0;
    uint8_t zero[2] = {};
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t lineWidth = 0;
    uint32_t ditherPattern = 0;

    bool isValid() const { return left < right && top < bottom; }
    uint64_t hash() const;
};
static_assert(sizeof(FramebufferTile) == 32);

} // namespace Tarq
