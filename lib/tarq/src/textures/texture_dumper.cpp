/*
 * Hashes the TMEM contents a draw call uses, queues one upload for each hash not seen before and,
 * when a dump folder is set, writes the data behind the texture to files. The hashing calls go
 * through uploadedHashes and queue() to the cache, then on to dumpTexture, which keeps a set of
 * its own. The upload set mirrors what the cache holds, so hashes the cache evicts must be passed
 * to forgetHashes before those textures can be uploaded again. Neither set is locked here, so
 * calls on one dumper must not overlap.
 */
#include "tarq/texture_dumper.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "tarq/rdp_json.h"
#include "tarq/state.h"
#include "tarq/texture_cache.h"

namespace Tarq {

namespace {

RDPTileDescriptor jsonTile(const TileDescriptor &t) {
    RDPTileDescriptor d;
    d.fmt = t.fmt;
    d.siz = t.siz;
    d.line = t.line;
    d.tmem = t.tmem;
    d.palette = t.palette;
    d.cms = t.cms;
    d.cmt = t.cmt;
    d.masks = t.masks;
    d.maskt = t.maskt;
    d.shifts = t.shifts;
    d.shiftt = t.shiftt;
    d.uls = t.uls;
    d.ult = t.ult;
    d.lrs = t.lrs;
    d.lrt = t.lrt;
    return d;
}

// Any type other than Block and Palette is written as "Tile".
const char *loadTypeToJson(uint32_t type) {
    switch (type) {
    case LoadOperation::Block:
        return "Block";
    case LoadOperation::Palette:
        return "TLUT";
    default:
        return "Tile";
    }
}

// Compares the whole value, so 0 and any other number become "None".
const char *tlutTypeToJson(uint32_t tlut) {
    switch (tlut) {
    case 0xC000:
        return "IA16";
    case 0x8000:
        return "RGBA16";
    default:
        return "None";
    }
}

nlohmann::json loadOperationToJson(const LoadOperation &op) {
    nlohmann::json json = nlohmann::json::object();
    // Indexing a missing key creates it as null, and tileToJson then fills it in place.
    tileToJson(json["tile"], jsonTile(op.tile));
    json["type"] = loadTypeToJson(op.type);
    RDPTextureImage image;
    image.address = op.textureImage.address;
    image.fmt = op.textureImage.fmt;
    image.siz = op.textureImage.siz;
    image.width = op.textureImage.width;
    textureImageToJson(json["texture"], image);
    return json;
}

// A file that cannot be opened is skipped; the others are still written.
void writeBytes(const std::filesystem::path &path, const uint8_t *bytes, uint64_t length) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char *>(bytes), std::streamsize(length));
    }
}

void writeJson(const std::filesystem::path &path, const nlohmann::json &json) {
    std::ofstream out(path, std::ios::trunc);
    if (out) {
        out << json.dump(4) << "\n";
    }
}

// RDRAM from `address` for `length` bytes, cut to the committed RDRAM: the
// load records come from the display list and may point anywhere.
void writeRDRAM(const std::filesystem::path &path, const State &state, uint64_t address, uint64_t length) {
    // Testing the address first keeps the subtraction below from wrapping. With 0x400000 bytes of
    // RDRAM, address 0x3FFF00 and length 0x1000 are cut to 0x100 bytes.
    if (state.rdram == nullptr || address >= state.rdramSize) {
        return;
    }
    length = std::min<uint64_t>(length, state.rdramSize - address);
    if (length != 0) {
        writeBytes(path, state.rdram + address, length);
    }
}

// (b >> 2) - (a >> 2) + extra rows, 0 for a reversed range instead of an
// unsigned wrap to about 4 GiB.
uint64_t rowSpan(uint16_t a, uint16_t b) { return b >= a ? uint64_t(b >> 2) - (a >> 2) : 0; }

} // namespace

// The hash is padded to 16 hex digits, so 0xab starts the name with 00000000000000ab. The longest
// result is 16 digits, ".v", 10 digits and the terminator, 29 of the 32 bytes.
std::string TextureDumper::dumpName(uint64_t hash) {
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.v%u", static_cast<unsigned long long>(hash),
                  TextureCache::HashVersion);
    return name;
}

void TextureDumper::queue(TextureCache *cache, uint64_t hash, uint64_t creationFrame, const uint8_t *bytes,
                          uint32_t byteCount, uint16_t width, uint16_t height, uint32_t tlut,
                          const TileDescriptor &tile, bool decode) {
    // Callers have already put the hash into uploadedHashes, so without a cache it still counts as
    // uploaded.
    if (cache == nullptr) {
        return;
    }
    if (!cache->queueGPUUploadTMEM(hash, creationFrame, bytes, byteCount, width, height, tlut, tile, decode)) {
        // Counts uploads that were clamped as well as those refused for a zero size.
        resizedUploads++;
    }
}

uint64_t TextureDumper::hashAndUploadTile(const State &state, const TileDescriptor &tile, TextureCache *cache,
                                          uint64_t creationFrame, uint16_t width, uint16_t height, uint32_t tlut) {
    const uint8_t *tmem = state.rdp->tmemData.data();
    const uint64_t hash = TextureCache::hashTMEM(tmem, tile, width, height, tlut, TextureCache::HashVersion);
    if (uploadedHashes.insert(hash).second) {
        // All of TMEM is passed, not just the tile's part, because decoding may read any of it,
        // the palette half included.
        queue(cache, hash, creationFrame, tmem, 4096, width, height, tlut, tile, true);
    }
    if (!state.textureDumpFolder.empty()) {
        dumpTexture(hash, state, tile, width, height, tlut);
    }
    return hash;
}

// Hashes a byte range of TMEM followed by the offset and length as given, so equal bytes at two
// offsets get different hashes. The upload is raw, without decoding, tile or TLUT.
uint64_t TextureDumper::hashAndUploadRange(const State &state, const TileDescriptor &tile, TextureCache *cache,
                                           uint64_t creationFrame, uint16_t offset, uint16_t length, uint16_t width,
                                           uint16_t height, uint32_t tlut) {
    const uint8_t *tmem = state.rdp->tmemData.data();
    // The numbers are hashed as given; the bytes read stay inside TMEM.
    const uint32_t start = std::min<uint32_t>(offset, 4096);
    // Offset 4000 with length 200 reads 96 bytes, while the trailer still holds 4000 and 200.
    const uint32_t count = std::min<uint32_t>(length, 4096 - start);
    XXH3_state_t stream;
    XXH3_64bits_reset(&stream);
    XXH3_64bits_update(&stream, tmem + start, count);
    // Low byte first whatever the host's byte order: offset 4000 becomes A0 0F.
    const uint8_t trailer[4] = {uint8_t(offset), uint8_t(offset >> 8), uint8_t(length), uint8_t(length >> 8)};
    XXH3_64bits_update(&stream, trailer, sizeof(trailer));
    const uint64_t hash = XXH3_64bits_digest(&stream);
    if (uploadedHashes.insert(hash).second) {
        queue(cache, hash, creationFrame, tmem, 4096, width, height, 0, TileDescriptor{}, false);
    }
    if (!state.textureDumpFolder.empty() && width >= 1 && width <= 4096 && height >= 1 && height <= 4096) {
        dumpTexture(hash, state, tile, width, height, tlut);
    }
    return hash;
}

// Queues an entry under a hash the caller supplies, with a size but no bytes.
void TextureDumper::uploadWithHash(TextureCache *cache, uint64_t creationFrame, uint16_t width, uint16_t height,
                                   uint64_t hash) {
    if (uploadedHashes.insert(hash).second) {
        queue(cache, hash, creationFrame, nullptr, 0, width, height, 0, TileDescriptor{}, false);
    }
}

// dumpedHashes is left alone: a texture that returns after eviction is uploaded again but not
// dumped again.
void TextureDumper::forgetHashes(const std::vector<uint64_t> &hashes) {
    for (uint64_t hash : hashes) {
        uploadedHashes.erase(hash);
    }
}

void TextureDumper::dumpTexture(uint64_t hash, const State &state, const TileDescriptor &tile, uint16_t width,
                                uint16_t height, uint32_t tlut) {
    // Counted before any file is written: a file that fails is not retried.
    if (!dumpedHashes.insert(hash).second) {
        return;
    }
    const std::filesystem::path &folder = state.textureDumpFolder;
    const std::string name = dumpName(hash);
    const RDP &rdp = *state.rdp;
    writeBytes(folder / (name + ".tmem"), rdp.tmemData.data(), rdp.tmemData.size());

    // TMEM is 512 words of 8 bytes; the mask keeps the index inside the table of the load that
    // last covered each word.
    const LoadOperation &op = rdp.loadsByTMEMWord[tile.tmem & 511];
    const uint32_t imageSiz = op.textureImage.siz & 3;
    // A size code of 0 to 3 means 4, 8, 16 or 32 bits a texel, so shifting left by it and halving
    // gives bytes: 64 texels at code 2 make 128, at code 0 make 32.
    uint64_t rowBytes = (uint64_t(op.textureImage.width) << imageSiz) >> 1;
    const uint64_t column = ((uint64_t(op.tile.uls >> 2)) << imageSiz) >> 1;
    uint64_t address = op.textureImage.address;
    uint64_t loaded = 0;
    if (op.type == LoadOperation::Tile) {
        address += column + uint64_t(op.tile.ult >> 2) * rowBytes;
        // Tile coordinates carry two fraction bits and the last row is included: ult 0 and lrt 124
        // give 31 + 1 = 32 rows.
        loaded = op.tile.lrt >= op.tile.ult ? (rowSpan(op.tile.ult, op.tile.lrt) + 1) * rowBytes : 0;
    } else if (op.type == LoadOperation::Block) {
        address += column + uint64_t(op.tile.ult) * rowBytes;
        // Counts 8-byte words, the last one included. At 16 bits a word holds 4 texels, so texels
        // 0 to 1023 give (1023 >> 2) * 8 + 8 = 2048 bytes.
        loaded = op.tile.lrs >= op.tile.uls
                     ? (uint64_t(op.tile.lrs - op.tile.uls) >> (4 - (op.tile.siz & 3))) * 8 + 8
                     : 0;
        rowBytes = std::max<uint64_t>(rowBytes, uint64_t(tile.line) * 8);
    }
    const uint64_t drawnRow = (uint64_t(width) << (tile.siz & 3)) >> 1;
    // Covers both what the draw reads and what was loaded. A 32 x 32 draw at 16 bits needs 64
    // bytes a row, but from an image with 128-byte rows it takes 128 * 32 = 4096 bytes.
    const uint64_t length = std::max(std::max(drawnRow, rowBytes) * height, loaded);
    if (length > 0) {
        writeRDRAM(folder / (name + ".rice.rdram"), state, address, length);
        writeJson(folder / (name + ".rice.json"), loadOperationToJson(op));
    }

    if (tlut != 0) {
        // 8-bit indices: the palette at TMEM byte 2048; 4-bit: palette p at
        // 2048 + 128 p.
        const uint32_t paletteWord = (tile.siz & 3) != 0 ? 256 : 256 + 16 * (tile.palette & 15);
        const LoadOperation &pal = rdp.loadsByTMEMWord[paletteWord];
        const uint32_t palSiz = pal.textureImage.siz & 3;
        const uint64_t palRow = (uint64_t(pal.textureImage.width) << palSiz) >> 1;
        const uint64_t palAddress = pal.textureImage.address + ((uint64_t(pal.tile.uls >> 2) << palSiz) >> 1) +
                                    uint64_t(pal.tile.ult >> 2) * palRow;
        const uint64_t palLength = palRow * rowSpan(pal.tile.ult, pal.tile.lrt) +
                                   (pal.tile.lrs >= pal.tile.uls ? rowSpan(pal.tile.uls, pal.tile.lrs) * 8 + 8 : 0);
        if (palLength > 0) {
            writeRDRAM(folder / (name + ".rice.palette.rdram"), state, palAddress, palLength);
        }
        // Written even when the palette has no bytes to dump, so the load record is there whenever
        // a TLUT was in use.
        writeJson(folder / (name + ".rice.palette.json"), loadOperationToJson(pal));
    }

    nlohmann::json drawn = nlohmann::json::object();
    tileToJson(drawn["tile"], jsonTile(tile));
    drawn["width"] = uint32_t{width};
    drawn["height"] = uint32_t{height};
    drawn["tlut"] = tlutTypeToJson(tlut);
    writeJson(folder / (name + ".tile.json"), drawn);
}

} // namespace Tarq
