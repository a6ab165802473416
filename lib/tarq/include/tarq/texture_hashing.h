#pragma once
// What the display-list side asks of the texture cache and its dumper when
// it resolves the textures of a workload: hashes of replayed TMEM, whether a
// texture pack replaces a hash, and registering the hashes it found.
//
// The texture cache provides these once it loads textures; until then the
// State uses `TMEMHashesOnly`, which hashes and knows no replacements.
#include <cstdint>

#include "tarq/rdp_records.h"

namespace Tarq {

class TextureHashing {
public:
    static constexpr uint32_t HashVersion = 5;

    virtual ~TextureHashing() = default;
    // The hash of the TMEM bytes `tile` samples over `width` x `height`
    // texels with palette mode `tlut`.
    virtual uint64_t hashTMEM(const TileDescriptor &tile, const uint8_t *tmem, uint16_t width, uint16_t height,
                              uint32_t tlut) = 0;
    virtual bool hasReplacement(uint64_t hash) = 0;
    // The dumper: register a known (replacement) hash for a size.
    virtual void trackHash(uint64_t hash, uint16_t width, uint16_t height) = 0;
    // The dumper: hash a tile (through `hashTMEM`), or a TMEM byte range
    // followed by two 16-bit values; a hash not seen before is handed to the
    // cache for upload from `tmem`.
    virtual uint64_t hashTile(const TileDescriptor &tile, const uint8_t *tmem, uint16_t width, uint16_t height,
                              uint32_t tlut) = 0;
    virtual uint64_t hashTMEMBytes(const uint8_t *tmem, uint32_t offset, uint32_t length, uint16_t a,
                                   uint16_t b) = 0;
};

class TMEMHashesOnly final : public TextureHashing {
public:
    uint64_t hashTMEM(const TileDescriptor &tile, const uint8_t *tmem, uint16_t width, uint16_t height,
                      uint32_t tlut) override;
    bool hasReplacement(uint64_t) override { return false; }
    void trackHash(uint64_t, uint16_t, uint16_t) override {}
    uint64_t hashTile(const TileDescriptor &tile, const uint8_t *tmem, uint16_t width, uint16_t height,
                      uint32_t tlut) override {
        return hashTMEM(tile, tmem, width, height, tlut);
    }
    uint64_t hashTMEMBytes(const uint8_t *tmem, uint32_t offset, uint32_t length, uint16_t a, uint16_t b) override;
};

} // namespace Tarq
