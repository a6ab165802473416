// The end of a frame's drawing: the RDP full sync finishes the current
// workload (texture checks, shader keys, uploads, textures, materials and
// lights, ids) and hands it to the workload ring.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

#include "tarq/combiner.h"
#include "tarq/draw_data.h"
#include "tarq/interpreter.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/state.h"
#include "tarq/texture_cache.h"
#include "tile_shift.h"

namespace Tarq {

namespace {

// Warnings kept per workload; a list that repeats a fault thousands of
// times says nothing more with the rest.
constexpr size_t MaxWarnings = 64;

// The bounds go in before the cast because converting a double outside the int32_t range is
// undefined in C++. Both limits are exactly representable as doubles, so the clamp itself loses
// nothing.
int32_t clampToInt(double value) { return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX))); }

// The texel range [first, last] one direction of a tile is sampled over,
// from the coordinates its primitives reached.
struct TexelRange {
    // The full int range stands for "not known". sampledTexels always narrows last afterwards,
    // since either its clamp branch or its mask branch runs for every mask value.
    int32_t first = INT32_MIN, last = INT32_MAX;
};

// Starts from the coordinates the primitives reached, then cuts the range down by the tile's own
// clamp and mask, in that order. The result is relative to the tile's upper-left corner; its last
// value serves checkCallTiles as the width or height in use.
TexelRange sampledTexels(int32_t minCoord, int32_t maxCoord, uint8_t shift, uint16_t ul, uint16_t lr, uint8_t mode,
                         uint8_t mask) {
    TexelRange range;
    // A minimum above the maximum means no coordinate was recorded, so the range stays unbounded
    // and only the clamp and the mask limit it.
    if (minCoord <= maxCoord) {
        const double scale = tileShiftScale(shift);
        // The tile corners carry two fractional bits, so the shift yields whole texels. With a
        // scale of 1, coordinates 8 to 40 and ul 16 give an origin of 4 and a range of 4 to 36.
        const int64_t origin = int64_t(ul >> 2);
        range.first = clampToInt(std::trunc(double(minCoord) * scale) - double(origin));
        range.last = clampToInt(std::ceil(double(maxCoord) * scale) - double(origin));
    }
    // A mask of 0 clamps even when the mode's clamp bit is clear. The added 3 rounds the extent up
    // to whole texels: ul 0 with lr 124 gives 31, lr 125 gives 32. When lr lies below ul, last can
    // turn negative, which checkCallTiles raises to 0 before storing it as a size.
    if ((mode & 2) || mask == 0) {
        range.first = std::max(range.first, 0);
        range.last = std::min(range.last, (int32_t(lr) - int32_t(ul) + 3) >> 2);
    }
    // A mask of 5 repeats every 32 texels, so nothing past 32 is reached whatever the coordinates
    // say. The exponent stops at 15, which keeps the size at 32768 or less.
    if (mask != 0) {
        const int32_t size = int32_t(1) << std::min<uint8_t>(mask, 15);
        // Negative texels wrap to the far end of the repeat, so the whole size counts as sampled.
        // A clamped direction never gets here, because first was already raised to 0.
        if (range.first < 0) {
            range.last = size;
        }
        range.last = std::min(range.last, size);
    }
    return range;
}

// The blender's fast path (0, 1 or 2) and whether its setting is one the
// fast paths do not cover although it reads memory.
struct BlenderAnalysis {
    // Stays 0 when no fast path applies, which is also the result for any setting with fewer than
    // two effective cycles.
    uint32_t path = 0;
    bool nonStandard = false;
};

// Decodes the blender's inputs per cycle and sorts the setting into fast path 1, fast path 2,
// non-standard, or none of these. In two-cycle mode 0x00504000 has input 1 as m in both cycles and
// zeros elsewhere, giving path 1; 0x04504000 changes only the first cycle's a to 1 and gives path
// 2.
BlenderAnalysis analyseBlender(uint32_t omL, uint32_t omH) {
    const uint32_t cycleType = (omH >> 20) & 3;
    // Copy and fill modes do not blend, so they count as 0 cycles and get the default result.
    int32_t cycles = cycleType == 0 ? 1 : cycleType == 1 ? 2 : 0;
    // Bit 14 forces blending. Without it the final cycle is left out: two-cycle mode is judged on
    // its first cycle alone, and one-cycle mode has nothing left to judge.
    if (((omL >> 14) & 1) == 0) {
        cycles = std::max(cycles - 1, 0);
    }
    // The four selectors of one cycle, which mixes p weighted by a with m weighted by b. Value 1
    // for p or m is the colour in memory; value 3 for a or b is a zero weight. With b at 0 the
    // weight is one minus a, so equal p and m come out unchanged.
    struct Cycle {
        uint32_t p, a, m, b;
        bool readsMemory() const { return p == 1 || m == 1; }
        bool passThrough() const { return a == 3 || b == 3 || (b == 0 && p == m); }
        bool oddWeight() const { return (b == 1 || b == 2) && a != 3; }
    };
    // The two cycles' selectors are interleaved in the upper half of the word: each field of the
    // second cycle sits two bits below the same field of the first.
    const Cycle first = {(omL >> 30) & 3, (omL >> 26) & 3, (omL >> 22) & 3, (omL >> 18) & 3};
    const Cycle second = {(omL >> 28) & 3, (omL >> 24) & 3, (omL >> 20) & 3, (omL >> 16) & 3};
    BlenderAnalysis result;
    if (cycles == 1) {
        result.nonStandard = first.readsMemory() && first.a != 3 && (first.b == 1 || first.b == 2);
    } else if (cycles == 2) {
        // The setting matters only if the first cycle really mixes with memory or the second reads
        // it with an unusual weight. A first cycle that passes its input through and an ordinary
        // second one leave path 0 without a warning.
        const bool tested = (first.readsMemory() && !first.passThrough()) ||
                            (second.oddWeight() && second.readsMemory());
        if (tested) {
            const bool overMemory = first.m == 1 && second.m == 1 && first.b == 0 && second.b == 0;
            if (overMemory && first.a == 0 && second.a == 0 && first.p == 0 && second.p == 0) {
                result.path = 1;
            } else if (overMemory && second.p == 0 && first.p != 1) {
                result.path = 2;
            } else {
                result.nonStandard = true;
            }
        }
    }
    return result;
}

// Packs two bits of each wrap mode and four bits of the sampler into the places the caller names,
// so the same code fills the fields of tile 0 and tile 1. The masks keep a wide value from
// spilling into neighbouring flags.
uint32_t tileModeBits(const RDPTile &tile, uint32_t cmsShift, uint32_t cmtShift, uint32_t samplerShift) {
    return (uint32_t(tile.cms) & 3) << cmsShift | (uint32_t(tile.cmt) & 3) << cmtShift |
           (tile.nativeSampler & 15) << samplerShift;
}

} // namespace

// Later messages are dropped silently once the list is full. The limit is shared with
// State::appendWarning, as both fill the same list.
void addTileWarning(Workload &workload, const std::string &message, uint32_t tileIndex) {
    if (workload.warnings.size() < MaxWarnings) {
        workload.warnings.push_back({TileWarning, message, {tileIndex, 0, 0}});
    }
}

void State::appendWarning(Workload &workload, Workload::Warning warning) {
    if (workload.warnings.size() < MaxWarnings) {
        workload.warnings.push_back(std::move(warning));
    }
}

// Runs the steps in a fixed order, since each relies on the one before: pairs are closed before
// they are walked, tiles are checked before their flags enter the shader keys, and the arrays are
// filled before they are uploaded. The workload reference must not be used after handOverWorkload,
// when another thread may own it.
void State::fullSync() {
    Workload &workload = currentWorkload();
    closeWorkloadPairs(workload);
    const FullSyncSettings settings = readFullSyncSettings();
    checkCallTiles(workload, settings);
    prepareDrawCalls(workload, settings);
    // The texture replay starts where the GPU copy of the draw data ended.
    const uint32_t loadCursor =
        uint32_t(workload.drawDataCounts[size_t(CountedArray::LoadOperations)].committed);
    // Both cursors are read ahead of uploadDrawData because that call commits the counts. Read
    // afterwards, they would no longer mark where this frame's new records begin.
    const uint32_t tileCursor = uint32_t(workload.drawDataCounts[size_t(CountedArray::CallTiles)].committed);
    // The setting alone is not enough: renderWorkloadToRAM uses the device objects without
    // checking them, so their presence is settled here once for all later steps.
    const bool renderNow = settings.renderToRAM && canRenderToRAM();
    if (!uploadDrawData(workload, renderNow)) {
        // The program quits before anything could draw it: the frame goes,
        // and the walk ends as at any quit. The upload threads still read
        // its arrays and slots, so they finish before the workload begins
        // again.
        for (BufferUploader *uploader : {core.bufferUploaders[0], core.bufferUploaders[1]}) {
            if (uploader != nullptr) {
                uploader->wait();
            }
        }
        beginNextWorkload();
        return;
    }
    if (renderNow) {
        renderWorkloadToRAM(workload, loadCursor, tileCursor);
    } else {
        // Without a device to render on, the pairs are drawn later by the
        // workload thread only; the draw data goes on as it is.
        resolveWorkloadTextures(workload, loadCursor, tileCursor);
        flushDrawDataUploads();
    }
    evictTextures(workload, settings, renderNow);
    stampWorkload(workload, settings);
    addSceneLights(workload);
    applyMaterials(workload);
    // The workload is the render thread's once handed over: the picture to
    // present is found before.
    std::optional<VI> early;
    if (settings.presentEarly && core.presentQueue != nullptr && !core.presentQueue->presentFromRAM) {
        early = findEarlyPresent(workload);
    }
    handOverWorkload();
    // The picture was chosen before the hand-over, but it is shown only after it, when the
    // workload that draws it is already in the queue.
    if (early) {
        updateScreen(*early, true);
    }
    beginNextWorkload();
}

// Flushes the open draw group before ending the pair, so that its calls still land in that pair.
// Afterwards the pair list is complete and the later steps can walk it.
void State::closeWorkloadPairs(Workload &workload) {
    flushDrawGroup();
    endFramebufferPair(5);
    if (!pendingFramebufferOperations.empty() || !pendingDiscardAddresses.empty()) {
        // Work that arrived after the last pair closed still belongs to
        // this frame.
        if (workload.framebufferPairCount == 0) {
            // A frame that drew nothing has no pair to carry the operations, so one is made from
            // the colour and depth images currently set.
            workload.addFramebufferPair(rdp->colorImage.address, rdp->colorImage.fmt, rdp->colorImage.siz,
                                        rdp->colorImage.width, rdp->depthImageAddress);
        }
        FramebufferPair &pair = workload.currentFramebufferPair();
        movePendingOperations(pair);
    }
    // The whole frame takes the values in force at its end. They have to be copied now, because
    // beginNextWorkload puts both back to their defaults.
    workload.ditherNoiseStrength = ditherNoiseStrength;
    workload.texCoordWrap = texCoordWrap;
}

// Collects the settings into one copy, so every step of this full sync sees the same values. Where
// a configuration object is absent, the defaults of FullSyncSettings stay.
State::FullSyncSettings State::readFullSyncSettings() const {
    FullSyncSettings settings;
    // 0xFF means that the frame set no override. Any other value wins over the emulator
    // configuration, and without either one rendering to RAM is on.
    if (renderToRAMOverride != 0xFF) {
        settings.renderToRAM = renderToRAMOverride != 0;
    } else {
        settings.renderToRAM = core.emulatorConfig == nullptr || core.emulatorConfig->renderToRAM;
    }
    if (core.userConfig != nullptr) {
        settings.developerMode = core.userConfig->developerMode;
        settings.threePointFiltering = core.userConfig->threePointFiltering;
        settings.upscale2D = core.userConfig->upscale2D;
    }
    if (core.enhancementConfig != nullptr) {
        settings.scaleLOD = core.enhancementConfig->scaleLOD;
        settings.presentEarly =
            core.enhancementConfig->presentationMode == EnhancementConfiguration::PresentationMode::PresentEarly;
    }
    settings.usesHDR = core.shaderLibrary != nullptr && core.shaderLibrary->usesHDR;
    return settings;
}

// Decides for each recorded tile whether its framebuffer copy can serve it and whether it reads
// beyond TMEM. It must run before prepareDrawCalls, which turns tileCopy and tmemOverflow into
// shader flags and batch order.
void State::checkCallTiles(Workload &workload, const FullSyncSettings &settings) {
    std::vector<CallTile> &tiles = workload.drawData.callTiles;
    for (uint32_t i = 0; i < uint32_t(tiles.size()); i++) {
        CallTile &T = tiles[i];
        if (!T.valid) {
            continue;
        }
        const TileDescriptor &d = T.tile;
        char text[256];
        if (settings.developerMode) {
            if (((d.cms & 2) || d.masks == 0) && d.uls > d.lrs) {
                std::snprintf(text, sizeof(text),
                              "Texture tile #%u: The tile uses horizontal clamp, but the left coordinate is a higher "
                              "value than the right coordinate. Only one column of pixels can be used.",
                              i);
                addTileWarning(workload, text, i);
            }
            if (((d.cmt & 2) || d.maskt == 0) && d.ult > d.lrt) {
                std::snprintf(text, sizeof(text),
                              "Texture tile #%u: The tile uses vertical clamp, but the top coordinate is a higher "
                              "value than the bottom coordinate. Only one row of pixels can be used.",
                              i);
                addTileWarning(workload, text, i);
            }
        }
        // The sampled range is needed only to confirm a copy or an overflow; other tiles keep what
        // was recorded for them.
        if (!T.tileCopy && !T.tmemOverflow) {
            continue;
        }
        const TexelRange s = sampledTexels(T.minS, T.maxS, d.shifts, d.uls, d.lrs, d.cms, d.masks);
        const TexelRange t = sampledTexels(T.minT, T.maxT, d.shiftt, d.ult, d.lrt, d.cmt, d.maskt);
        if (T.tileCopy) {
            // A copy that covers everything sampled replaces TMEM altogether, so an overflow noted
            // for the tile no longer matters.
            if (s.last <= int32_t(T.tileCopyWidth) && t.last <= int32_t(T.tileCopyHeight)) {
                T.tmemOverflow = 0;
            } else {
                // The copy is smaller than what the tile samples: TMEM
                // serves it, hashed like any other tile.
                T.tileCopy = 0;
                T.textureHash = 0;
            }
        }
        // Sizes this large come from big masks or clamp corners rather than from what is drawn.
        // The tile shrinks to the texels it reaches, and the overflow is then judged again on that
        // smaller area.
        if (T.tmemOverflow && (T.width > 4096 || T.height > 4096)) {
            // Clamped to 16 bits because the fields are that wide; a negative range becomes 0
            // instead of wrapping to a huge size.
            const int64_t width = std::clamp<int64_t>(s.last, 0, 0xFFFF);
            const int64_t height = std::clamp<int64_t>(t.last, 0, 0xFFFF);
            T.width = uint16_t(width);
            T.height = uint16_t(height);
            const bool rgba32 = d.fmt == 0 && d.siz == 3;
            // TMEM holds 4096 bytes. A palette occupies the upper half, and 32-bit texels are
            // split across both halves, so these tiles have 2048 bytes to work with.
            const int64_t limit = (T.tlut != 0 || rgba32) ? 2048 : 4096;
            const int64_t sampled = ((width << std::min<uint8_t>(d.siz, 2)) >> 1) + (height * 8 - 8) * d.line;
            T.tmemOverflow = sampled > limit ? 1 : 0;
        }
        if (settings.developerMode && T.tmemOverflow) {
            std::snprintf(text, sizeof(text),
                          "Texture tile #%u: The tile can sample more bytes than what TMEM can hold due to using a "
                          "big mask or big clamp coordinates. Unable to provide a fast path for texture sampling.",
                          i);
            addTileWarning(workload, text, i);
        }
    }
}

// Walks every call in drawing order, builds its shader key, and appends one rdpParams and one
// renderParams entry for it. Calls and entries are matched by position alone, so no call may be
// skipped, not even one without triangles or tiles.
void State::prepareDrawCalls(Workload &workload, const FullSyncSettings &settings) {
    DrawData &data = workload.drawData;
    // The running positions continue from what earlier uploads committed, not from 0. TriPos is
    // counted in single floats, four to a vertex, so a committed count of 48 makes the next call
    // start at vertex 12.
    uint64_t faceIndex = workload.drawDataCounts[size_t(CountedArray::SrcFaceIndices)].committed;
    uint64_t triangleVertex = workload.drawDataCounts[size_t(CountedArray::TriPos)].committed / 4;
    for (uint32_t p = 0; p < workload.framebufferPairCount; p++) {
        FramebufferPair &pair = workload.framebufferPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection &projection = pair.projections[j];
            const bool rsp = projection.type == Projection::Perspective || projection.type == Projection::Orthographic;
            for (uint32_t c = 0; c < projection.drawCallCount; c++) {
                DrawCall &C = projection.drawCalls[c];
                C.presetApplied = 1;
                C.highlightColor = 0;
                // Transformed calls consume three indices per triangle and the others three
                // ready-made vertices. Each kind advances only its own counter, so the two may be
                // mixed freely within a frame.
                if (projection.usesTransform()) {
                    C.faceIndicesStart = uint32_t(faceIndex);
                    faceIndex += 3 * uint64_t(C.triangleCount);
                } else {
                    C.triangleVertexStart = uint32_t(triangleVertex);
                    triangleVertex += 3 * uint64_t(C.triangleCount);
                }

                RenderParams &key = C.shaderKey;
                key.ccL = C.combine.word0;
                key.ccH = C.combine.word1;
                key.omL = C.otherModeL;
                key.omH = C.otherModeH;
                const uint32_t omH = C.otherModeH;
                const uint32_t cycleType = (omH >> 20) & 3;
                const bool textureLOD = (omH >> 16) & 1;
                const uint32_t filterFlags = (C.extendedFlags >> 1) & 3;
                uint32_t flags = 0;
                if (projection.type == Projection::Rectangle) {
                    flags |= RenderFlags::RectProjection;
                }
                // Filter setting 2 forces bilinear filtering, while 1 allows it only where the
                // game's own filter field asks for it. With three-point filtering turned off,
                // every call is bilinear.
                if (!settings.threePointFiltering || filterFlags == 2 || (filterFlags == 1 && ((omH >> 12) & 3) == 2)) {
                    flags |= RenderFlags::BilinearFiltering;
                }
                const uint64_t otherModes = uint64_t(omH) << 32 | C.otherModeL;
                if (combinerUsesTexel(C.combine, otherModes, 0, cycleType == 0)) {
                    flags |= RenderFlags::UsesTexel0;
                }
                if (combinerUsesTexel(C.combine, otherModes, 1, cycleType == 0)) {
                    flags |= RenderFlags::UsesTexel1;
                }
                const BlenderAnalysis blender = analyseBlender(C.otherModeL, omH);
                flags |= blender.path << RenderFlags::BlenderFastPathShift;
                if (blender.nonStandard && settings.developerMode) {
                    appendWarning(workload, {BlenderWarning,
                                             "Unable to provide a fast rendering path for blender with non-standard "
                                             "behavior. The render mode might not be intentional.",
                                             {p, j, c}});
                }
                if (settings.usesHDR) {
                    flags |= RenderFlags::HighPrecision;
                }
                flags |= (sampleCountIndex & 3) << RenderFlags::SampleCountShift;
                // The mode bit is required in both cases: the user setting or the call's own flag
                // can only extend LOD to calls that already use it.
                if (textureLOD && (settings.scaleLOD || ((C.extendedFlags >> 3) & 1))) {
                    flags |= RenderFlags::TextureLOD;
                }
                // Only rectangles can lose this flag. They keep it when everything is upscaled,
                // when the call asks for it, or under ScaledOnly when their texture steps are not
                // one texel per pixel.
                bool upscale = true;
                if (projection.type == Projection::Rectangle) {
                    using Upscale2D = UserConfiguration::Upscale2D;
                    upscale = settings.upscale2D == Upscale2D::All || (C.extendedFlags & 1) != 0 ||
                              (settings.upscale2D == Upscale2D::ScaledOnly && !hasUnitTextureSteps(C));
                }
                if (upscale) {
                    flags |= RenderFlags::Upscale;
                }
                if (!rsp || C.noNearClipping) {
                    flags |= RenderFlags::NoDepthClip;
                }
                // Culling and flat shading come from the geometry mode, which counts only for
                // projections of the RSP. Other calls are never culled and always shade smoothly.
                if (rsp && (C.geometryMode & C.cullBothMask) != 0) {
                    flags |= RenderFlags::CullFront;
                }
                if (!rsp || (C.geometryMode & C.smoothShadingMask) != 0) {
                    flags |= RenderFlags::SmoothShade;
                }

                // The call's tiles; a record past the arrays (it cannot
                // happen for recorded calls) counts as no tile.
                const uint64_t tileEnd = std::min<uint64_t>(uint64_t(C.tileIndex) + C.tileCount,
                                                            std::min(data.callTiles.size(), data.rdpTiles.size()));
                // The 64-bit sum above cannot wrap, and the range is cut at the shorter of the two
                // arrays. Index 10 with 4 tiles and 12 records leaves 2 tiles; an index at or past
                // the end leaves 0.
                const uint32_t tileCount = C.tileIndex < tileEnd ? uint32_t(tileEnd - C.tileIndex) : 0;
                for (uint32_t e = 0; e < tileCount; e++) {
                    const CallTile &T = data.callTiles[C.tileIndex + e];
                    if (T.tmemOverflow) {
                        flags |= RenderFlags::TMEMOverflow;
                    }
                    // Without a copy on the GPU, this tile has to read the framebuffer's contents
                    // from RDRAM. The mark makes renderWorkloadToRAM draw the earlier pairs before
                    // it resolves this one's textures.
                    if (T.fromFramebuffer && !T.tileCopy) {
                        pair.earlierPairsFirst = 1;
                    }
                }
                uint32_t texel0Format = 0, texel1Format = 0;
                if (tileCount >= 1) {
                    const RDPTile &first = data.rdpTiles[C.tileIndex];
                    bool levelsDiffer = false;
                    if (textureLOD && tileCount >= 2) {
                        for (uint32_t e = 1; e < tileCount; e++) {
                            const RDPTile &level = data.rdpTiles[C.tileIndex + e];
                            levelsDiffer = levelsDiffer || level.cms != first.cms || level.cmt != first.cmt ||
                                           level.fmt != first.fmt || level.siz != first.siz;
                        }
                    }
                    // Levels with different modes or formats cannot be described by one set of key
                    // bits. The mode fields and both format codes then stay 0, and the flag alone
                    // marks the case.
                    if (levelsDiffer) {
                        flags |= RenderFlags::DynamicTiles;
                    } else {
                        // With texture LOD every level samples with the
                        // first tile's modes.
                        const RDPTile &second =
                            (!textureLOD && tileCount == 2) ? data.rdpTiles[C.tileIndex + 1] : first;
                        flags |= tileModeBits(first, RenderFlags::Tile0CmsShift, RenderFlags::Tile0CmtShift,
                                              RenderFlags::Tile0NativeSamplerShift);
                        flags |= tileModeBits(second, RenderFlags::Tile1CmsShift, RenderFlags::Tile1CmtShift,
                                              RenderFlags::Tile1NativeSamplerShift);
                        // Texel 1 reads the second tile (the first when it
                        // is the only one); with texture LOD every level
                        // has the first's format.
                        const RDPTile &next = (!textureLOD && tileCount >= 2) ? data.rdpTiles[C.tileIndex + 1] : first;
                        texel0Format = keyTileFormatCode(uint32_t(first.fmt), uint32_t(first.siz));
                        texel1Format = keyTileFormatCode(uint32_t(next.fmt), uint32_t(next.siz));
                    }
                }
                key.omH = keyOtherModeH(C.otherModeH, texel0Format, texel1Format);
                key.flags = flags;
                // Fill mode runs neither combiner nor texturing, so no shader is requested for it.
                // The key must be complete at this point, since all five words are passed to the
                // cache.
                if (cycleType != 3 && core.rasterShaderCache != nullptr) {
                    core.rasterShaderCache->submit({key.ccL, key.ccH, key.omL, key.omH, key.flags});
                }

                RDPParams params;
                params.primColor = C.primColor;
                params.primLOD = C.primLOD;
                params.primDepth = C.primDepth;
                params.envColor = C.envColor;
                params.fogColor = C.fogColor;
                params.blendColor = C.blendColor;
                params.keyCenter = C.keyCenter;
                params.keyScale = C.keyScale;
                params.keyWidth = C.keyWidth;
                std::copy(std::begin(C.convertK), std::end(C.convertK), params.convertK);
                data.rdpParams.push_back(params);
                data.renderParams.push_back(key);
            }
        }
    }
    // One slot per call tile, so both arrays share their indices. The size has to be settled
    // before uploadDrawData computes the counts.
    data.gpuTiles.resize(data.callTiles.size());
}

// Lists the objects that renderWorkloadToRAM and its helpers use unchecked. A new dependency in
// that path belongs in this test too.
bool State::canRenderToRAM() const {
    return core.device != nullptr && core.framebufferGraphicsWorker != nullptr && core.shaderLibrary != nullptr &&
           core.bufferUploaders[0] != nullptr && core.bufferUploaders[1] != nullptr && framebufferRenderer != nullptr &&
           renderFramebufferManager != nullptr && drawBufferViews != nullptr;
}

// Computes the new counts, uploads the data, then commits the counts. It returns false only when
// the wait for the uber pipelines ended early and a quit was requested; with no quit callback the
// result is always true.
bool State::uploadDrawData(Workload &workload, bool renderNow) {
    DrawDataUpload::computeCounts(workload);
    RenderWorker *worker = core.framebufferGraphicsWorker;
    if (core.device != nullptr && worker != nullptr && core.bufferUploaders[0] != nullptr &&
        core.bufferUploaders[1] != nullptr) {
        DrawDataUpload::updateBuffers(workload, core.device, worker, *core.bufferUploaders[0]);
        DrawDataUpload::updateOutputBuffers(workload, core.device);
        DrawData &d = workload.drawData;
        // The transforms go whole: frame matching rewrites them in place.
        const BufferUploadEntry viewProj = {d.viewProjTransforms.data(), 0, d.viewProjTransforms.size(), 64,
                                            strov::RenderBufferFlag::STORAGE, {},
                                            &workload.drawBuffers[DrawBufferSlot::ViewProjTransforms]};
        const BufferUploadEntry world = {d.worldTransforms.data(), 0, d.worldTransforms.size(), 64,
                                         strov::RenderBufferFlag::STORAGE, {},
                                         &workload.drawBuffers[DrawBufferSlot::WorldMats]};
        // The two transform arrays go to the second uploader while the first handles the rest. The
        // entries point straight into the workload's arrays, so these must not change or be freed
        // until the uploader is done.
        core.bufferUploaders[1]->submit(worker, {viewProj, world});
        if (renderNow) {
            // The vertices are processed once, as the current frame.
            drawBufferViews->update({&workload, 0.0f, 1.0f});
        }
    }
    // Runs without a device as well, so the counts advance in the same way whether or not anything
    // was uploaded.
    DrawDataUpload::commitCounts(workload);
    if (core.rasterShaderCache != nullptr && core.rasterShaderCache->getUberShaders() != nullptr) {
        // Nothing may draw before the uber pipelines exist; a quit meanwhile
        // must not wait for the driver's compiler.
        return core.rasterShaderCache->getUberShaders()->waitForPipelineCreation(core.quitRequested) ||
               core.quitRequested == nullptr || !core.quitRequested();
    }
    return true;
}

void State::resolveWorkloadTextures(Workload &workload, uint32_t loadCursor, uint32_t tileCursor) {
    for (uint32_t i = 0; i < workload.framebufferPairCount; i++) {
        resolvePairTextures(workload, i, loadCursor, tileCursor);
    }
}

// Opens the command list for the next group of pairs and resets what belongs to one batch. The
// worker and the renderer must exist, which canRenderToRAM has established.
void State::beginRenderBatch(Workload &workload) {
    RenderWorker *worker = core.framebufferGraphicsWorker;
    framebufferManager.pool.releaseAll();
    worker->commandList->begin();
    framebufferManager.resetOperationCount();
    framebufferRenderer->resetFramebuffers(worker, false, workload.ditherNoiseStrength,
                                           renderTargetManager.multisampling);
}

// Prepares the targets of all pairs, then resolves textures pair by pair and draws in as few
// batches as the dependencies allow. If only the last of three pairs needs earlier results, the
// first two are drawn together and the third gets a batch of its own.
void State::renderWorkloadToRAM(Workload &workload, uint32_t loadCursor, uint32_t tileCursor) {
    renderContext.workload = &workload;
    renderContext.startCursor = 0;
    renderContext.drawDataRecorded = false;
    renderContext.targets.assign(workload.framebufferPairCount, {});
    renderContext.grownTargets.clear();
    for (uint32_t i = 0; i < workload.framebufferPairCount; i++) {
        prepareFramebufferPairTargets(i);
    }
    resizeFramebufferTargets(true);
    // Held while the batches use the cached textures. The matching decrement is in evictTextures,
    // which runs it only when told that the workload was rendered here.
    if (core.textureCache != nullptr) {
        core.textureCache->incrementLock();
    }
    beginRenderBatch(workload);
    for (uint32_t i = 0; i < workload.framebufferPairCount; i++) {
        // A pair that samples what earlier pairs drew, or any pair after the
        // first when the GPU cannot copy between them, reads RDRAM: the
        // earlier pairs must be there first.
        const bool earlierFirst = copyWithGPU() ? workload.framebufferPairs[i].earlierPairsFirst != 0 : i > 0;
        // The second condition avoids flushing a batch that holds no pairs yet, as would happen if
        // the very first pair carried the mark.
        if (earlierFirst && i > renderContext.startCursor) {
            renderFramebufferPairs(i);
            beginRenderBatch(workload);
        }
        resolvePairTextures(workload, i, loadCursor, tileCursor);
    }
    // The loop always leaves one batch open, so this last call needs no condition.
    renderFramebufferPairs(workload.framebufferPairCount);
}

// Records the copies that would otherwise go along with the drawing. The device part is skipped
// when an object is missing, while the texture cache is waited for either way.
void State::flushDrawDataUploads() {
    RenderWorker *worker = core.framebufferGraphicsWorker;
    BufferUploader *first = core.bufferUploaders[0];
    BufferUploader *second = core.bufferUploaders[1];
    if (core.device != nullptr && worker != nullptr && first != nullptr && second != nullptr) {
        // The recording steps read the upload buffers the threads filled.
        first->wait();
        second->wait();
        RenderWorkerExecution execution(worker);
        // Each stage covers both uploaders before the next begins, so the barriers of the two are
        // grouped around the copies.
        for (BufferUploader *uploader : {first, second}) {
            uploader->commandListBeforeBarriers(worker);
        }
        for (BufferUploader *uploader : {first, second}) {
            uploader->commandListCopyBuffers(worker);
        }
        for (BufferUploader *uploader : {first, second}) {
            uploader->commandListAfterBarriers(worker);
        }
    }
    if (core.textureCache != nullptr) {
        core.textureCache->waitForGPUUploads();
    }
}

// Must run before stampWorkload, which increases lastWorkloadId. The number used here is then the
// same one the workload receives.
void State::evictTextures(Workload &workload, const FullSyncSettings &settings, bool rendered) {
    // The workload being closed: its number is handed out once it is.
    const uint64_t frame = lastWorkloadId + 1;
    if (core.textureCache != nullptr && core.textureCache->evict(frame, evictedTextureHashes)) {
        textureDumper.forgetHashes(evictedTextureHashes);
    }
    // Only the growth since the last report is mentioned: a total of 7 after 4 already reported
    // gives 3. The mark moves on without developer mode too, so switching it on later does not
    // bring up old uploads.
    if (textureDumper.resizedUploads != resizedUploadsWarned) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "%u texture uploads had a width or height of 0 or past the device's largest texture; they "
                      "were dropped or clamped.",
                      textureDumper.resizedUploads - resizedUploadsWarned);
        if (settings.developerMode) {
            appendWarning(workload, {0, text, {}});
        }
        resizedUploadsWarned = textureDumper.resizedUploads;
    }
    if (rendered) {
        if (core.textureCache != nullptr) {
            core.textureCache->decrementLock();
        }
        framebufferRenderer->advanceFrame();
    }
    // RDRAM as the frame leaves it is what later CPU writes are told from:
    // without the write-back it still holds what was there before, which
    // the screen update must not take for a CPU picture over the drawn one.
    framebufferManager.updateRAMHashes(rdram, rdramSize);
    // Follows the setting rather than the rendered argument, so the check is also requested when
    // no device was there to draw.
    if (settings.renderToRAM) {
        // The next walk checks RDRAM for what the CPU changed meanwhile.
        framebufferCheckPending = 1;
    }
}

// Writes the frame's number, rate and screen size into the workload. When no visible VI state is
// current, the size and aspect ratio are left untouched.
void State::stampWorkload(Workload &workload, const FullSyncSettings &settings) {
    // Without an extended rate the game's rate follows from the VI updates,
    // which the screen update measures.
    workload.gameRate = extendedRefreshRate != 0xFFFF ? extendedRefreshRate : viHistory.refreshRate();
    const VI &shown = viHistory.current().vi;
    if (shown.visible()) {
        const VISize size = shown.fbSize();
        workload.viWidth = size.width;
        workload.viHeight = size.height;
        const int32_t hSpan = shown.hSpan();
        const int32_t vSpan = shown.vSpan();
        // An empty or inverted span gives a ratio of 0 instead of a division by zero.
        workload.visibleAspectRatio = hSpan > 0 && vSpan > 0 ? float(hSpan) / float(vSpan) : 0.0f;
    }
    // Comes ahead of copyDebuggerRecord, so debugger values changed during the inspection apply to
    // this very workload.
    if (settings.developerMode) {
        inspect();
    }
    workload.workloadId = ++lastWorkloadId;
    workload.presentId = lastPresentId;
    copyDebuggerRecord(workload);
    workload.repeat = 0;
}

// The workload carries its own copy because the thread that draws it must not read the live fields
// while this one changes them.
void State::copyDebuggerRecord(Workload &workload) const {
    workload.pausedDisplayWeight = debugDisplayWeight;
    workload.freeCameraEnabled = freeCameraEnabled;
    workload.freeCameraGroup = freeCameraGroup;
    workload.freeCameraView = freeCameraView;
    workload.freeCameraProjection = freeCameraProjection;
}

// A light needs both its own switch and that of its preset. These records come first in the list;
// applyMaterials appends the lights attached to materials after them.
void State::addSceneLights(Workload &workload) {
    for (const auto &[name, preset] : lightsPresets) {
        if (!preset.enabled) {
            continue;
        }
        for (const auto &[lightName, light] : preset.lights) {
            if (light.enabled) {
                workload.presetRecords.push_back(light.description);
            }
        }
    }
}

// Gives every call a default material, lays the matching presets over it, and appends one record
// per call in drawing order, the order prepareDrawCalls uses for its own arrays.
void State::applyMaterials(Workload &workload) {
    DrawData &data = workload.drawData;
    // Rebuilt with one entry per call tile, so a call's tileIndex and tileCount can be used on it
    // directly when the presets are matched.
    callTextureRecords.clear();
    for (const CallTile &tile : data.callTiles) {
        callTextureRecords.push_back({tile.textureHash, tile.tileCopy != 0});
    }
    // A call whose world transform is missing (a frame of rectangles only
    // has none past the identity) places its lights at the origin.
    static const float4x4 noTranslation = {};
    for (uint32_t p = 0; p < workload.framebufferPairCount; p++) {
        FramebufferPair &pair = workload.framebufferPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection &projection = pair.projections[j];
            for (uint32_t c = 0; c < projection.drawCallCount; c++) {
                DrawCall &C = projection.drawCalls[c];
                MaterialDescription &m = C.material;
                // Resets the whole description first, so that nothing from an earlier use of this
                // call slot survives in fields the defaults below do not set.
                m = {};
                m.uvDetailScale = 1.0f;
                m.reflectionFresnelFactor = 1.0f;
                m.specularColor = {0.5f, 0.5f, 0.5f};
                m.specularExponent = 5.0f;
                m.solidAlphaMultiplier = 1.0f;
                m.shadowAlphaMultiplier = 1.0f;
                m.shadowRayBias = 1.0f;
                m.lightGroupMaskBits = 0xFFFFFFFFu;
                m.rspLightDiffuseMix = ambientScaleEnabled ? ambientScale : 0.0f;
                // Depth mode 3 is the decal mode, for surfaces laid on top of others at the same
                // depth; the two biases set them apart from what lies beneath.
                if (((C.otherModeL >> 10) & 3) == 3) {
                    m.depthOrderBias = 0.02f;
                    m.depthDecalBias = 0.02f;
                } else if (((C.otherModeL >> 4) & 3) == 0) {
                    // Drawn without depth: it lights itself and takes no
                    // light group.
                    m.selfLight = {1.0f, 1.0f, 1.0f};
                    m.lightGroupMaskBits = 0;
                }
                DrawCallRecord record;
                record.textureIndex = C.tileIndex;
                record.textureCount = C.tileCount;
                record.combineL = C.combine.word0;
                record.combineH = C.combine.word1;
                record.otherModeL = C.otherModeL;
                record.otherModeH = C.otherModeH;
                record.geometryMode = C.geometryMode;
                record.primColor = C.primColor;
                record.envColor = C.envColor;
                record.transformIndex = C.maxIndex;
                const DrawCallKey key = drawCallFilterFromCall(record, callTextureRecords);
                // Several presets may match one call. They are applied in the order found, so
                // presetApplied keeps the choice of the last match.
                for (const uint32_t index : drawCallPresetMatcher.findPreset(key, materialPresets)) {
                    const PresetMaterial &material = drawCallPresetMatcher.materials[index];
                    applyMaterialDescription(m, material.description);
                    C.presetApplied = material.interpolationEnabled ? 1 : 0;
                    const auto lights = lightsPresets.find(material.lightPresetName);
                    // An unknown or empty light preset name is no error: the material stays
                    // applied and only the lights are skipped.
                    if (lights == lightsPresets.end()) {
                        continue;
                    }
                    const float4x4 &transform =
                        C.maxIndex < data.worldTransforms.size() ? data.worldTransforms[C.maxIndex] : noTranslation;
                    for (const auto &[lightName, light] : lights->second.lights) {
                        if (light.enabled) {
                            workload.presetRecords.push_back(adjustAttachedLight(
                                light.description, material, C.primColor, C.envColor, transform));
                        }
                    }
                }
                data.callPresetRecords.push_back(m);
            }
            if (projection.type == Projection::Perspective && lightEstimateEnabled == 1) {
                projection.addLight(projection.lightList.estimate(lightEstimateScale, lightEstimateDistance));
            }
        }
    }
}

// Looks through the frame's pairs from last to first for one that a recorded VI state displays,
// and returns that state. Nothing is returned if no pair with blended rectangles matches.
std::optional<VI> State::findEarlyPresent(const Workload &workload) {
    earlyPresentSeenAddresses.clear();
    // Only the last pair drawn into each colour image can be on screen.
    for (uint32_t i = workload.framebufferPairCount; i-- > 0;) {
        const FramebufferPair &pair = workload.framebufferPairs[i];
        // The address is noted before the rectangles are tested. If the last pair of an image has
        // none, earlier pairs of the same image are therefore passed over as well.
        if (!earlyPresentSeenAddresses.insert(pair.colorAddress).second || !pair.hasBlendedRectangles()) {
            continue;
        }
        for (const VIHistory::Entry &entry : viHistory.entries) {
            // Only visible states are kept: an invisible slot was never
            // filled.
            const VI &vi = entry.vi;
            if (!vi.visible() || vi.fbSize().width != pair.colorWidth || vi.fbSiz() != pair.colorSize) {
                continue;
            }
            if (vi.fbAddress() == pair.colorAddress) {
                return vi;
            }
            // A mode whose origin offset is 0 (a picture without a top
            // margin) points the origin at the image's first row itself,
            // not one row in: the present is handed the origin one row on,
            // so that every later look-up by fbAddress() finds the image.
            if (vi.origin == pair.colorAddress && (vi.status & VI::StatusSerrate) == 0) {
                VI shown = vi;
                // Moves the origin on by one row in bytes: a width of 320 at pixel type 2 adds
                // 640, at type 3 it adds 1280. The result is used only if fbAddress() then really
                // yields the pair's image.
                shown.origin += vi.width << (vi.pixelType() - 1);
                if (shown.fbAddress() == pair.colorAddress) {
                    return shown;
                }
            }
        }
    }
    return std::nullopt;
}

// Notes the drawn colour images while the workload can still be read, then advances the queue.
// From then on currentWorkload() can refer to a different slot, so the order matters.
void State::handOverWorkload() {
    const Workload &workload = currentWorkload();
    for (uint32_t i = 0; i < workload.framebufferPairCount; i++) {
        const FramebufferPair &pair = workload.framebufferPairs[i];
        if (!pair.isEmpty()) {
            drawnSincePresent.insert(pair.colorAddress);
        }
    }
    if (core.workloadQueue != nullptr) {
        core.workloadQueue->advanceToNextWorkload();
        lastWorkloadIndex = core.workloadQueue->lastWorkloadIndex();
    }
}

// Prepares the slot that is current now, and clears the tracking tied to the finished frame. On
// the quit path no hand-over took place, so the same workload is started afresh.
void State::beginNextWorkload() {
    currentWorkload().begin(displayListCounter);
    loadCountAtTextureStep = 0;
    framebufferManager.resetOperations();
    framebufferManager.resetTracking();
    // The slots' workload indices belong to the workload just handed over.
    rsp->invalidateVertices();
    resetExtendedState();
}

// Extended settings last for one frame and must be set again by the next. 0xFFFF and 0xFF are the
// "not set" values that stampWorkload and readFullSyncSettings test for, so they have to change
// together with those checks.
void State::resetExtendedState() {
    setExtendedOpcode(0);
    texCoordWrap = {8092.0f, 8092.0f};
    extendedRefreshRate = 0xFFFF;
    renderToRAMOverride = 0xFF;
    vertexTestActive = 0;
    ditherNoiseStrength = 1.0f;
    extendedAddressing = 0;
    rsp->resetExtended();
    rdp->resetExtendedState();
}

} // namespace Tarq
