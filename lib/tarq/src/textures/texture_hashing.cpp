#include "tarq/texture_hashing.h"

#include <algorithm>

// The streaming state lives on the stack.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace Tarq {

uint64_t TMEMHashesOnly::hashTMEM(const TileDescriptor &tile, const uint8_t *tmem, uint16_t width, uint16_t height,
                                  uint32_t tlut) {
    // The bytes the tile can reach from its start, wrapped into TMEM, then
    // the parameters that change how they are read.
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    const uint32_t start = uint32_t(tile.tmem & 0x1FF) * 8;
    const uint64_t rows = height == 0 ? 0 : height - 1;
    const uint64_t wanted = rows * tile.line * 8 + ((uint64_t(width) << std::min<uint8_t>(tile.siz, 2)) / 2);
    const uint32_t length = uint32_t(std::min<uint64_t>(wanted, 4096));
    const uint32_t first = std::min(length, 4096 - start);
    XXH3_64bits_update(&state, tmem + start, first);
    XXH3_64bits_update(&state, tmem, length - first);
    const uint32_t parameters[6] = {HashVersion, tile.fmt, tile.siz, tile.line, uint32_t(width) << 16 | height, tlut};
    XXH3_64bits_update(&state, parameters, sizeof(parameters));
    return XXH3_64bits_digest(&state);
}

uint64_t TMEMHashesOnly::hashTMEMBytes(const uint8_t *tmem, uint32_t offset, uint32_t length, uint16_t a,
                                       uint16_t b) {
    offset = std::min<uint32_t>(offset, 4096);
    length = std::min<uint32_t>(length, 4096 - offset);
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, tmem + offset, length);
    const uint16_t trailer[2] = {a, b};
    XXH3_64bits_update(&state, trailer, sizeof(trailer));
    return XXH3_64bits_digest(&state);
}

} // namespace Tarq
