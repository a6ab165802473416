// The tiles a draw-call group samples, whether each comes from TMEM or from
// a GPU copy of a framebuffer, and, at full sync, their texture hashes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <xxhash.h>

#include "hostos/environment.h"
#include "tarq/combiner.h"
#include "tarq/rdp.h"
#include "tarq/state.h"
#include "tarq/texture_cache.h"
#include "tile_shift.h"

namespace Tarq {

namespace {

// Texels the tile can address in one direction.
uint16_t addressableTexels(uint8_t mask, uint8_t mode, uint16_t ul, uint16_t lr) {
    // A mask of 5 repeats after 32 texels, and a mask of 0 does not repeat, so it starts at the
    // largest 16-bit size.
    uint32_t size = mask != 0 ? 1u << std::min<uint8_t>(mask, 15) : 0xFFFFu;
    if ((mode & 2) || mask == 0) {
        // The bounds are in quarter texels and inclusive: 0 to 60 gives 60 / 4 + 1 = 16 texels.
        // Reversed bounds still give 1.
        const int32_t extent = std::max(1, (int32_t(lr) - int32_t(ul)) / 4 + 1);
        size = std::min<uint32_t>(size, uint32_t(extent));
    }
    return uint16_t(std::min<uint32_t>(size, 0xFFFF));
}

uint32_t samplerKind(uint8_t mode, uint8_t mask) {
    // Without a mask there is no repeat, so the direction counts as clamped. The result is 0 for
    // wrap, 1 for mirror and 2 for clamp, with clamp winning over mirror.
    const uint32_t effective = mode | (mask == 0 ? 2 : 0);
    if (effective & 2) {
        return 2;
    }
    return effective & 1;
}

bool clampMatchesMask(uint8_t mode, uint8_t mask, uint16_t ul, uint16_t lr) {
    if (mask == 0 || !(mode & 2)) {
        return true;
    }
    // A plain clamping sampler does the job only if the clamped extent equals the mask's period.
    // With mask 5, bounds 0 to 124 give 32 and match; 0 to 60 give 16 and do not.
    return ((int32_t(lr) + 4) >> 2) - (int32_t(ul) >> 2) == (int32_t(1) << std::min<uint8_t>(mask, 15));
}

} // namespace

// Widens the recorded coordinate range of the current call's tiles. updateCallTextures must have
// set the call's tile range first, as the loop relies on it.
void RDP::extendTileBounds(float s, float t) {
    const DrawCall &current = state->call;
    if (current.tileCount == 0) {
        return;
    }
    std::vector<CallTile> &tiles = state->currentWorkload().drawData.callTiles;
    // The clamp is done in double because converting an out-of-range floating-point value to an
    // integer is undefined.
    auto toInt = [](double v) { return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); };
    if (!std::isfinite(s) || !std::isfinite(t)) {
        return;
    }
    const int32_t s0 = toInt(std::trunc(s)), t0 = toInt(std::trunc(t));
    const int32_t s1 = toInt(std::ceil(s)), t1 = toInt(std::ceil(t));
    const size_t end = std::min<size_t>(tiles.size(), size_t(current.tileIndex) + current.tileCount);
    for (size_t i = current.tileIndex; i < end; i++) {
        CallTile &tile = tiles[i];
        tile.minS = std::min(tile.minS, s0);
        tile.minT = std::min(tile.minT, t0);
        tile.maxS = std::max(tile.maxS, s1);
        tile.maxT = std::max(tile.maxT, t1);
    }
}

void State::updateCallTextures() {
    // The environment is read on the first call; later changes to the variable have no effect.
    static const bool tileCopyLog = hostos::env_switch("AESK_TILECOPY_LOG");
    Workload &workload = currentWorkload();
    DrawData &data = workload.drawData;
    RDP &r = *rdp;
    const uint64_t otherModes = uint64_t(call.otherModeH) << 32 | call.otherModeL;
    uint32_t n = 0;
    // With this bit set the call samples textureLevels tiles in a row; without it the combiner
    // decides how many are needed.
    if (call.otherModeH & (1u << 16)) {
        n = call.textureLevels;
    } else {
        const bool t0 = combinerUsesTexel(call.combine, otherModes, 0, false);
        const bool t1 = combinerUsesTexel(call.combine, otherModes, 1, false);
        // Texel 1 lives in the tile after the base tile, so using it requires two entries even if
        // texel 0 is not read.
        n = t1 ? 2 : (t0 ? 1 : 0);
    }
    call.tileCount = n;
    // Both lists grow by the same amount, so one index finds a tile's record in each. They must
    // not be resized inside the loop, because the references T and gpu would dangle.
    call.tileIndex = uint32_t(data.rdpTiles.size());
    data.rdpTiles.resize(data.rdpTiles.size() + n);
    data.callTiles.resize(data.callTiles.size() + n);
    const uint32_t tlut = (r.otherModeH >> 14) & 3;
    for (uint32_t e = 0; e < n; e++) {
        // There are eight descriptors and the number wraps: base tile 7 is followed by tile 0.
        const uint32_t m = (call.textureTile + e) & 7;
        const TileDescriptor &d = r.tiles[m];
        CallTile &T = data.callTiles[call.tileIndex + e];
        RDPTile &gpu = data.rdpTiles[call.tileIndex + e];
        T = {};
        // The entry stays in the list, marked invalid, so that the tiles after it keep their
        // positions.
        if (d.line == 0) {
            T.valid = 0;
            continue;
        }
        T.valid = 1;
        T.tile = d;
        T.tlut = tlut;
        const bool rgba32 = d.siz == 3 && d.fmt == 0;
        // The line length counts 64-bit words. A line of 4 holds 4 << 2 = 16 texels at 16 bits, or
        // 64 at 4 bits. RGBA32 splits its texels over the two halves of TMEM, so it is counted as
        // four texels per word.
        T.lineTexels = uint16_t(uint32_t(d.line) << ((rgba32 ? 5 : 4) - (d.siz & 3)));
        T.width = addressableTexels(d.masks, d.cms, d.uls, d.lrs);
        T.height = addressableTexels(d.maskt, d.cmt, d.ult, d.lrt);
        const uint32_t sizeShift = std::min<uint8_t>(d.siz, 2);
        // A palette occupies the upper half of TMEM and RGBA32 uses both halves in parallel, which
        // leaves 2048 bytes per tile in either case.
        const uint64_t limit = (tlut != 0 || rgba32) ? 2048 : 4096;
        const uint64_t rowBytes = (uint64_t(T.width) << sizeShift) / 2;
        // The last row counts only its used bytes. For 32 x 32 texels at 16 bits with a line of 8
        // this is 64 + 248 * 8 = 2048, which just fits the smaller limit.
        const uint64_t sampled = rowBytes + (uint64_t(T.height) * 8 - 8) * d.line;
        T.tmemOverflow = limit < sampled ? 1 : 0;

        gpu = {};
        gpu.fmt = d.fmt;
        gpu.siz = d.siz;
        // Line and address are in 64-bit words, and the factor of 8 makes them bytes.
        gpu.stride = int32_t(d.line) * 8;
        gpu.address = int32_t(d.tmem) * 8;
        gpu.palette = d.palette;
        gpu.masks = d.masks != 0 ? int32_t(1) << std::min<uint8_t>(d.masks, 15) : 0;
        gpu.maskt = d.maskt != 0 ? int32_t(1) << std::min<uint8_t>(d.maskt, 15) : 0;
        gpu.shifts = tileShiftScale(d.shifts);
        gpu.shiftt = tileShiftScale(d.shiftt);
        gpu.uls = float(d.uls);
        gpu.ult = float(d.ult);
        // With texturing off, the tile shrinks to its upper-left corner, and the clamp bits set
        // below pin the coordinates to it.
        gpu.lrs = call.textureOn ? float(d.lrs) : float(d.uls);
        gpu.lrt = call.textureOn ? float(d.lrt) : float(d.ult);
        gpu.cms = d.cms | (d.masks == 0 || !call.textureOn ? 2 : 0);
        gpu.cmt = d.cmt | (d.maskt == 0 || !call.textureOn ? 2 : 0);
        if (clampMatchesMask(d.cms, d.masks, d.uls, d.lrs) && clampMatchesMask(d.cmt, d.maskt, d.ult, d.lrt)) {
            // Encodes the pair of modes as 1 to 9: wrap in s with clamp in t gives 1 + 0 + 2 = 3.
            // The value 0 is kept for tiles that no such pair describes.
            gpu.nativeSampler = 1 + 3 * samplerKind(d.cms, d.masks) + samplerKind(d.cmt, d.maskt);
        } else {
            gpu.nativeSampler = 0;
        }

        // The range is in 64-bit words. With a palette or RGBA32 the start is reduced to the lower
        // half, which has 256 words.
        uint32_t start = (tlut != 0 || rgba32) ? (d.tmem & 0xFF) : d.tmem;
        const uint32_t maximum = rgba32 ? 256 : 512;
        uint64_t end =
            start + ((uint64_t(T.height) - 1) * d.line * 8 + ((uint64_t(T.width) << sizeShift) / 2)) / 8;
        // A range running past the end is replaced by the whole of the memory considered, so the
        // lookup covers it without having to handle a wrap.
        if (end > maximum) {
            start = 0;
            end = maximum;
        }
        const FramebufferManager::TileCopyResult found = framebufferManager.findTMEMTileCopy(
            start, uint32_t(end), T.lineTexels, d.siz, d.fmt, tlut != 0, d.palette);
        T.fromFramebuffer = found.fromFramebuffer ? 1 : 0;
        // A copy is used only if the lookup found one and GPU copying is on. In that case
        // textureHash carries the ID of the copy instead of a content hash, and tileCopy tells the
        // two apart.
        if (found.width != 0 && copyWithGPU()) {
            T.tileCopy = 1;
            T.textureHash = found.tileCopyId;
            T.tileCopyWidth = uint16_t(std::min<uint32_t>(found.width, 0xFFFF));
            T.tileCopyHeight = uint16_t(std::min<uint32_t>(found.height, 0xFFFF));
            T.reinterpret = (found.reinterpret || tlut != 0) ? 1 : 0;
            T.sourceSiz = found.siz;
            T.sourceFmt = found.fmt;
            gpu.nativeSampler = 0;
            if (tileCopyLog && r.colorImage.width == 512) {
                std::fprintf(stderr, "[wipe] dl %llu tile copy tmem %u..%u id %llu size %ux%u\n",
                             static_cast<unsigned long long>(displayListCounter), start, uint32_t(end),
                             static_cast<unsigned long long>(found.tileCopyId), found.width, found.height);
            }
        } else {
            T.tileCopy = 0;
            // A replacement hash of 0 means that none is known yet, and resolvePairTextures then
            // computes the hash.
            T.textureHash = r.tileReplacementHashes[m];
            // The texels came from a framebuffer but are read through TMEM, so the pair is marked
            // as depending on the pairs before it.
            if (T.fromFramebuffer && workload.framebufferPairCount != 0) {
                workload.currentFramebufferPair().earlierPairsFirst = 1;
            }
        }
    }
    const uint32_t loads = uint32_t(data.loadOperations.size());
    // Adds the loads recorded since the previous step and then counts back from the end. With 10
    // loads now, 7 at the last step and a count of 0, the call gets 3 loads from index 7. The
    // std::min calls keep the unsigned subtractions from wrapping.
    call.loadCount += loads - std::min(loadCountAtTextureStep, loads);
    call.loadIndex = loads - std::min(call.loadCount, loads);
    loadCountAtTextureStep = loads;
}

// Walks the draw calls of one pair in recorded order and fills in the texture hashes left open.
// The two cursors belong to the caller and carry on from pair to pair, so pairs must be visited in
// order; otherwise loads would be skipped or seen too late.
void State::resolvePairTextures(Workload &workload, uint32_t pairIndex, uint32_t &loadCursor,
                                uint32_t &tileCursor) {
    if (pairIndex >= workload.framebufferPairCount) {
        return;
    }
    DrawData &data = workload.drawData;
    FramebufferPair &pair = workload.framebufferPairs[pairIndex];
    TextureCache *cache = core.textureCache;
    // The workload being closed: its number is handed out once it is.
    const uint64_t frame = lastWorkloadId + 1;
    for (uint32_t p = 0; p < pair.projectionCount; p++) {
        const Projection &projection = pair.projections[p];
        for (uint32_t c = 0; c < projection.drawCallCount; c++) {
            const DrawCall &C = projection.drawCalls[c];
            // The sum is made in 64 bits so that it cannot wrap, then cut to the number of
            // recorded loads.
            const uint64_t loadEnd = std::min<uint64_t>(uint64_t(C.loadIndex) + C.loadCount,
                                                        data.loadOperations.size());
            // The loads of a call are replayed before its tiles are hashed, so that the hash sees
            // the texture memory the call drew with.
            while (loadCursor < loadEnd) {
                rdp->replayLoad(data.loadOperations[loadCursor]);
                loadCursor++;
            }
            const uint64_t tileEnd = std::min<uint64_t>(uint64_t(C.tileIndex) + C.tileCount, data.callTiles.size());
            while (tileCursor < tileEnd) {
                CallTile &T = data.callTiles[tileCursor];
                tileCursor++;
                if (!T.valid) {
                    continue;
                }
                // The tile keeps the TLUT field; hashes, uploads and dumps
                // take the mode as the other-mode word holds it (0x8000
                // RGBA16, 0xC000 IA16).
                const uint32_t tlutMode = uint32_t(T.tlut & 3) << 14;
                if (!T.tileCopy) {
                    // A known hash needs only the upload. A tile that overflowed is hashed over
                    // all 4096 bytes, because its own extent does not fit the memory available to
                    // it.
                    if (T.textureHash != 0) {
                        textureDumper.uploadWithHash(cache, frame, T.width, T.height, T.textureHash);
                    } else if (T.tmemOverflow) {
                        T.textureHash = textureDumper.hashAndUploadRange(*this, T.tile, cache, frame, 0, 4096,
                                                                         T.width, T.height, tlutMode);
                    } else {
                        T.textureHash =
                            textureDumper.hashAndUploadTile(*this, T.tile, cache, frame, T.width, T.height, tlutMode);
                    }
                    continue;
                }
                if (!T.reinterpret) {
                    continue;
                }
                // A tile copy read in another pixel size or format: ask the
                // GPU side for a converted copy, once per identical request.
                struct Request {
                    uint64_t source, tlutHash, adjust0, adjust1;
                    uint32_t tlutIndex;
                    uint8_t srcSiz, srcFmt, dstSiz, dstFmt, scaleS, pad[3];
                } request = {};
                request.source = T.textureHash;
                request.srcSiz = T.sourceSiz;
                request.srcFmt = T.sourceFmt;
                request.dstSiz = T.tile.siz;
                request.dstFmt = T.tile.fmt;
                request.scaleS = 1;
                request.adjust0 = 0;
                // All ones is the neutral mask; its low half may be replaced below.
                request.adjust1 = ~uint64_t{0};
                if (T.tlut != 0) {
                    // The palette is part of the request, as the same source looks different
                    // through another one. A 4-bit tile selects a palette by number, 128 bytes
                    // apart: palette 3 starts at 2048 + 384 = 2432. Other sizes hash the whole
                    // upper half.
                    request.tlutHash =
                        T.tile.siz == 0
                            ? textureDumper.hashAndUploadRange(*this, T.tile, cache, frame,
                                                               uint16_t(2048 + uint32_t(T.tile.palette & 15) * 128),
                                                               256, 0, 0, tlutMode)
                            : textureDumper.hashAndUploadRange(*this, T.tile, cache, frame, 2048, 2048, 0, 0,
                                                               tlutMode);
                }
                request.tlutIndex = T.tlut;
                const uint32_t dsdx = C.rectOrigins[0];
                // The step has ten fraction bits, so 0x1000 means 4 texels per pixel. The
                // adjustment applies when narrower texels are read from a wider source with a
                // whole, positive, power-of-two step and the tile starts on a whole texel.
                const uint32_t k = dsdx >> 10;
                if (request.dstSiz < request.srcSiz && (dsdx & 0x3FF) == 0 && dsdx < 0x8000 && k >= 2 &&
                    (k & (k - 1)) == 0 && (T.tile.uls & 3) == 0) {
                    const uint32_t texel = T.tile.uls / 4;
                    // Negating a power of two gives a mask that rounds down to its multiples: k =
                    // 4 gives 0xFFFFFFFC. The offset keeps the phase of the tile's start, so texel
                    // 5 gives 5 % 4 = 1.
                    request.adjust1 = (request.adjust1 & 0xFFFFFFFF00000000ull) | uint32_t(-int32_t(k));
                    request.adjust0 = (request.adjust0 & 0xFFFFFFFF00000000ull) | (texel % k);
                    const bool fixULS = core.enhancementConfig == nullptr || core.enhancementConfig->reinterpretFixULS;
                    // Without an enhancement configuration the fix counts as switched on.
                    if (fixULS && (1u << (request.srcSiz - request.dstSiz)) >= texel) {
                        request.scaleS = 0;
                    }
                }
                // The key covers the whole request. A new setting that affects the conversion must
                // become a field of it, or two different conversions would share one copy.
                const uint64_t key = XXH3_64bits(&request, sizeof(request));
                auto cached = framebufferManager.reinterpretCache.find(key);
                if (cached != framebufferManager.reinterpretCache.end()) {
                    T.textureHash = cached->second;
                    continue;
                }
                const uint64_t id = framebufferManager.findTileCopyId(T.tileCopyWidth, T.tileCopyHeight);
                // An ID of 0 means that no copy is available. The tile then keeps the ID of its
                // unconverted source, and nothing is cached, so a later request can try again.
                if (id == 0) {
                    continue;
                }
                FramebufferOperation operation;
                FramebufferManager::makeReinterpretOperation(operation, request.source, request.srcSiz,
                                                             request.srcFmt, id, request.dstSiz, request.dstFmt,
                                                             request.scaleS, request.adjust0, request.adjust1,
                                                             request.tlutHash, int32_t(request.tlutIndex));
                pair.startOperations.push_back(operation);
                // Recorded only once the operation is queued, so that a later tile with the same
                // request finds a copy that will be filled.
                framebufferManager.reinterpretCache[key] = id;
                T.textureHash = id;
            }
        }
    }
}

} // namespace Tarq
