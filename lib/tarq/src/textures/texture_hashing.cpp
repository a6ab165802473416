/*
 * Computes TMEM hashes without queueing an upload: one call forwards to the cache's hash at its
 * current version, the other hashes a byte range and two trailing numbers.
 */
#include "tarq/texture_hashing.h"

#include "tarq/texture_cache.h"

#include <algorithm>

// The streaming state lives on the stack.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace Tarq {

uint64_t TMEMHashesOnly::hashTMEM(const TileDescriptor &tile, const uint8_t *tmem, uint16_t width, uint16_t height,
                                  uint32_t tlut) {
    return TextureCache::hashTMEM(tmem, tile, width, height, tlut, TextureCache::HashVersion);
}

uint64_t TMEMHashesOnly::hashTMEMBytes(const uint8_t *tmem, uint32_t offset, uint32_t length, uint16_t a,
                                       uint16_t b) {
    // Offset 4090 with length 16 hashes 6 bytes; an offset past the end hashes the trailer alone.
    offset = std::min<uint32_t>(offset, 4096);
    length = std::min<uint32_t>(length, 4096 - offset);
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, tmem + offset, length);
    // Laid out in host byte order; on a little-endian host, passing offset and length gives the
    // same trailer as hashAndUploadRange.
    const uint16_t trailer[2] = {a, b};
    XXH3_64bits_update(&state, trailer, sizeof(trailer));
    return XXH3_64bits_digest(&state);
}

} // namespace Tarq
