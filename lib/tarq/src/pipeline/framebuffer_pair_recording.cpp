// One framebuffer pair as a pass of the framebuffer renderer, with the
// adaptation of the console's 4:3 image to a wider target: 3D scenes cover
// the whole width, HUD elements and rectangles keep the console's
// proportions, anchored at the centre or at the extended origin the display
// list gave their viewport, scissor or rectangle.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostos/environment.h"
#include "tarq/buffer_uploader.h"
#include "tarq/framebuffer_renderer.h"
#include "tarq/pixel_conversions.h"
#include "tarq/raster_shader_cache.h"

namespace Tarq {

namespace {

// Origins from 0 to 2047 are real anchor positions, so both sentinels sit just above that range.
// anchorOf answers either with the centre. FullWidthOrigin differs in that a viewport carrying it
// keeps a horizontal scale of 1.
constexpr uint16_t NoOrigin = 2048;
constexpr uint16_t FullWidthOrigin = 2049;

// Halves away from zero.
int32_t nearest(double x) { return int32_t(std::round(x)); }

// An origin anchors an edge at o x W / 1024 console pixels, pulled toward
// the centre as the extended aspect shrinks.
double anchorOf(uint16_t origin, uint32_t nativeWidth, double centre, double h) {
    if (origin > 2047) {
        return centre;
    }
    // The division is done on 64-bit integers and drops the fraction, so the anchor is a whole
    // console pixel before the blend. With a native width of 320, origin 512 gives 160, 1024 gives
    // 320 and 2047 gives 639.
    const double anchored = double((int64_t(origin) * int64_t(nativeWidth)) / 1024);
    // At h = 1 the edge hangs on its own anchor, at h = 0 it hangs on the centre, and values
    // between move it linearly.
    return anchored * h + centre * (1.0 - h);
}

// Scales the distance from the anchor and leaves the anchor itself in place, then converts to
// target pixels. With anchor 160, ratio 0.75 and scale 4, edge 0 gives (-120 + 160) x 4 = 160 and
// edge 320 gives 1120.
double edgeX(int32_t edge, double anchor, double ratio, double scaleX) {
    return ((double(edge) - anchor) * ratio + anchor) * scaleX;
}

// The rectangle and viewport transform of one horizontal edge.
double unroundedEdge(int32_t edge, uint16_t origin, const PairRenderRequest &request, double ratio, double offset) {
    // The edge is rounded to a whole pixel first, whatever its origin. An edge with a real origin
    // is then cut back toward zero to a multiple of the vertical scale and shifted by the offset,
    // while a centred edge ignores the offset. The result can therefore be fractional when the
    // scale is.
    const uint32_t w = request.nativeWidth;
    const double anchor = anchorOf(origin, w, double(w) * 0.5, request.extAspectPercentage);
    double x = double(nearest(edgeX(edge, anchor, ratio, request.resolutionScale.x)));
    if (origin <= 2047) {
        x -= std::fmod(x, double(request.resolutionScale.y));
        x -= offset;
    }
    return x;
}

bool isFillMode(uint32_t otherModeH) { return ((otherModeH >> 20) & 3u) == 3u; }

bool callSamplesTileCopy(const Workload &workload, const DrawCall &call) {
    const std::vector<CallTile> &tiles = workload.drawData.callTiles;
    for (uint32_t t = 0; t < call.tileCount; t++) {
        // The sum is made in 64 bits so that a large tile index cannot wrap back into the array.
        // Tiles past the end are skipped and count as not being copies.
        const uint64_t index = uint64_t(call.tileIndex) + t;
        if (index < tiles.size() && tiles[index].tileCopy != 0) {
            return true;
        }
    }
    return false;
}

// Prefers the pipeline built for this exact key and falls back to the ubershader while that one is
// absent, or when only ubershaders are wanted. The result is null when there is no cache or no
// ubershader, and the draw is still recorded with that null pipeline.
strov::RenderPipeline *pipelineFor(const PairRenderRequest &request, const RenderParams &key) {
    RasterShaderCache *cache = request.shaderCache;
    if (cache == nullptr) {
        return nullptr;
    }
    if (!request.ubershadersOnly) {
        const ShaderDescription description = {key.ccL, key.ccH, key.omL, key.omH, key.flags};
        if (RasterShader *shader = cache->getGPUShader(description); shader != nullptr && shader->pipeline != nullptr) {
            return shader->pipeline.get();
        }
    }
    RasterShaderUber *uber = cache->getUberShaders();
    if (uber == nullptr) {
        return nullptr;
    }
    bool depthCompare = false;
    bool depthUpdate = false;
    // Copy mode draws neither compare nor update depth.
    if (((key.omH >> 20) & 3u) != 2u) {
        // Bit 4 asks for the depth test, but it is dropped when bits 10 and 11 are both set. The
        // update bit below has no such exception.
        depthCompare = (key.omL & (1u << 4)) != 0 && ((key.omL >> 10) & 3u) != 3u;
        depthUpdate = (key.omL & (1u << 5)) != 0;
    }
    return uber->getPipeline(depthCompare, depthUpdate, (key.omL & (1u << 8)) != 0);
}

template <typename T> uint32_t viewBytes(const std::vector<T> &array, const BufferSlot &slot) {
    // The view covers the CPU array's size but never more than the device slot holds. The second
    // limit keeps the result within the 32-bit size of a view.
    const uint64_t bytes = std::min<uint64_t>(uint64_t(array.size()) * sizeof(T), slot.capacity);
    return uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

bool clearLogEnabled() { return hostos::env_switch("AESK_CLEAR_LOG"); }

} // namespace

// Maps a console scissor to target pixels. The ratio acts on the horizontal edges alone; top and
// bottom are just scaled and rounded. renderFramebufferPair passes the ratio it used for the
// geometry, so that the clip follows a narrowed or anchored element.
strov::RenderRect FramebufferRenderer::adjustScissor(const FixedRect &rect, float2 resolutionScale, uint32_t nativeWidth,
                                                     float ratio, float extAspectPercentage, int32_t offset,
                                                     uint16_t leftOrigin, uint16_t rightOrigin) {
    if (rect.isEmpty()) {
        return {0, 0, 0, 0};
    }
    const double centre = double(nativeWidth / 2);
    // The step is at least 1 because it is the divisor of the remainder below, and a scale under
    // 0.5 would round to zero.
    const int32_t gridStep = std::max(nearest(resolutionScale.y), 1);
    auto horizontal = [&](int32_t edge, uint16_t origin, bool right) {
        // A real anchor is rounded to a whole console pixel here, which unroundedEdge does not do,
        // so the two can differ slightly when h is between 0 and 1.
        const double anchor =
            origin > 2047 ? centre : double(nearest(anchorOf(origin, nativeWidth, centre, extAspectPercentage)));
        const double x = edgeX(edge, anchor, ratio, resolutionScale.x);
        // The left edge rounds down and the right edge up, so pixels touched in part stay inside
        // the scissor.
        int32_t pixel = int32_t(right ? std::ceil(x) : std::floor(x));
        if (origin <= 2047) {
            // Anchored edges snap to the pixel grid after the rounding above, so a right edge can
            // move back again: with a step of 3, pixel 841 becomes 840. The remainder keeps its
            // sign, so negative edges move toward zero.
            pixel -= pixel % gridStep;
            pixel -= offset;
        }
        return pixel;
    };
    strov::RenderRect out;
    out.left = horizontal(rect.left(true), leftOrigin, false);
    out.right = horizontal(rect.right(true), rightOrigin, true);
    out.top = nearest(double(rect.top(true)) * resolutionScale.y);
    out.bottom = nearest(double(rect.bottom(true)) * resolutionScale.y);
    return out;
}

// Turns one pair into a pass: it fills the pass's constants and descriptors, points the shared
// buffer views at the workload, then appends one instance per draw call and lists their indices in
// the pass. Nothing is drawn here. An invalid request returns before a pass is counted.
void FramebufferRenderer::renderFramebufferPair(const PairRenderRequest &request) {
    if (request.workload == nullptr || request.pairIndex >= request.workload->framebufferPairs.size()) {
        return;
    }
    const Workload &workload = *request.workload;
    const DrawData &drawData = workload.drawData;
    const FramebufferPair &pair = workload.framebufferPairs[request.pairIndex];
    const float2 rs = request.resolutionScale;
    const uint32_t w = request.nativeWidth;
    const double h = request.extAspectPercentage;

    // Pass preparation.
    passCount_++;
    // Pass objects are created when the count outgrows the list, so an existing entry keeps its
    // buffer and descriptor sets. Without a device these stay null, and the steps below that use
    // them are skipped.
    while (passes.size() < passCount_) {
        auto pass = std::make_unique<FramebufferPass>();
        if (device != nullptr) {
            pass->paramsBuffer = device->createBuffer(strov::RenderBufferDesc::UploadBuffer(256, strov::RenderBufferFlag::CONSTANT));
            pass->framebufferSetA = std::make_unique<FramebufferRendererDescriptorFramebufferSet>(device);
            pass->framebufferSetB = std::make_unique<FramebufferRendererDescriptorFramebufferSet>(device);
        }
        passes.push_back(std::move(pass));
    }
    FramebufferPass &pass = *passes[passCount_ - 1];
    pass.viewport = {0.0f, 0.0f, rs.x * float(w), float(request.scaledHeight), 0.0f, 1.0f};
    // The clip-space size of one console pixel, since clip space is 2 units wide: for a native
    // width of 320 it is 2 / 320 = 0.00625. An empty viewport gives 0 instead of dividing by zero.
    pass.pixelScale = {pass.viewport.width > 0.0f ? 2.0f * rs.x / pass.viewport.width : 0.0f,
                       pass.viewport.height > 0.0f ? 2.0f * rs.y / pass.viewport.height : 0.0f};

    FramebufferParams params;
    params.resolution = {float(request.scaledWidth) / rs.x, float(request.scaledHeight) / rs.y};
    params.resolutionScale = rs;
    params.horizontalMisalignment = request.misalignment;
    if (request.targets.colorTarget != nullptr) {
        params.colorSize = rasterDitherColorSize(pair.colorFormat, pair.colorSize);
    }
    if (pass.paramsBuffer != nullptr) {
        if (void *mapped = pass.paramsBuffer->map(); mapped != nullptr) {
            // The parameters must fit the 256 bytes the constant buffer was created with.
            std::memcpy(mapped, &params, sizeof(params));
            pass.paramsBuffer->unmap();
        }
    }
    if (pass.framebufferSetA != nullptr) {
        RenderTarget *color = request.targets.colorTarget;
        strov::RenderTexture *colorTexture = color != nullptr ? color->getResolvedTexture() : colorDummy_.get();
        strov::RenderTextureView *colorView = color != nullptr ? color->getResolvedTextureView() : colorDummyView.get();
        RenderTarget *depth = request.targets.depthTarget;
        strov::RenderTexture *depthTexture = depth != nullptr ? depth->texture.get() : nullptr;
        strov::RenderTextureView *depthView = depth != nullptr ? depth->textureView.get() : nullptr;
        // This covers both a missing depth target and one without a texture. Texture and view are
        // replaced together so that they always belong to each other.
        if (depthTexture == nullptr) {
            depthTexture = depthDummy_.get();
            depthView = depthDummyView.get();
        }
        for (FramebufferRendererDescriptorFramebufferSet *set : {pass.framebufferSetA.get(), pass.framebufferSetB.get()}) {
            set->descriptorSet->setBuffer(set->FbParams, pass.paramsBuffer.get(), sizeof(FramebufferParams));
            set->descriptorSet->setTexture(set->gTexture1, colorTexture, strov::RenderTextureLayout::SHADER_READ, colorView);
        }
        // The two sets differ in this binding alone: A sees the pair's depth image, B the dummy.
        pass.framebufferSetA->descriptorSet->setTexture(pass.framebufferSetA->gBackgroundDepth, depthTexture,
                                                        strov::RenderTextureLayout::DEPTH_READ, depthView);
        pass.framebufferSetB->descriptorSet->setTexture(pass.framebufferSetB->gBackgroundDepth, depthDummy_.get(),
                                                        strov::RenderTextureLayout::DEPTH_READ, depthDummyView.get());
    }

    if (request.shaderCache != nullptr) {
        if (RasterShaderUber *uber = request.shaderCache->getUberShaders(); uber != nullptr) {
            // These are non-owning pointers held by the renderer, so the ubershaders must outlive
            // their use. Without a cache or ubershaders the earlier values remain.
            rasterLayout = uber->pipelineLayout.get();
            postBlendA = uber->postBlendNoiseAddPipeline.get();
            postBlendB = uber->postBlendNoiseSubPipeline.get();
            postBlendC = uber->postBlendNoiseNegativePipeline.get();
        }
    }
    inputSlots[0] = {0, 16};
    inputSlots[1] = {1, 8};
    inputSlots[2] = {2, 16};
    {
        const auto &outputs = workload.outputBuffers;
        const uint64_t vertices = drawData.srcWorldIndices.size();
        // These must agree with the strides given to inputSlots above. 1000 vertices make views of
        // 16000, 8000 and 16000 bytes unless an output buffer is smaller.
        const uint64_t strides[3] = {16, 8, 16};
        for (uint32_t i = 0; i < 3; i++) {
            // The views belong to the renderer, not to the pass, so the next call replaces them
            // with those of its own workload.
            rspViews[i].buffer = outputs[i].buffer.get();
            rspViews[i].size = uint32_t(std::min<uint64_t>(vertices * strides[i], outputs[i].capacity));
        }
        const auto &buffers = workload.drawBuffers;
        rdpViews[0] = {buffers[DrawBufferSlot::TriPos].deviceBuffer.get(), viewBytes(drawData.triPos, buffers[DrawBufferSlot::TriPos])};
        rdpViews[1] = {buffers[DrawBufferSlot::TriTc].deviceBuffer.get(), viewBytes(drawData.triTc, buffers[DrawBufferSlot::TriTc])};
        rdpViews[2] = {buffers[DrawBufferSlot::TriCol].deviceBuffer.get(), viewBytes(drawData.triCol, buffers[DrawBufferSlot::TriCol])};
        const BufferSlot &faces = buffers[DrawBufferSlot::SrcFaceIndices];
        faceIndexView = {faces.deviceBuffer.get(), viewBytes(drawData.srcFaceIndices, faces), strov::RenderFormat::R32_UINT};
        const Workload::OutputBuffer &test = outputs[OutputBufferIndex::TestZIndices];
        // The view spans the whole buffer because the number of test indices in use is not known
        // yet: testIndexCursor grows while the draws below are recorded.
        testIndexView = {test.buffer.get(), uint32_t(std::min<uint64_t>(test.capacity, 0xFFFFFFFFu)),
                         strov::RenderFormat::R32_UINT};
        testIndexBuffer = test.buffer.get();
    }

    // A pass entry may hold the lists of an earlier use. They are emptied before the early return
    // below, so a pair with nowhere to draw leaves a counted pass with nothing to replay.
    pass.indexListCount = 0;
    pass.replayOrder.clear();
    pass.sampledTextures.clear();
    pass.targets = request.targets;
    if (pass.indexLists.empty()) {
        pass.indexLists.emplace_back();
    }
    std::vector<uint32_t> &indexList = pass.indexLists[0];
    indexList.clear();
    // Triangles sent before any colour image was set leave a pair with no
    // width: it has nowhere to draw, and an empty viewport is invalid.
    if (!(pass.viewport.width > 0.0f && pass.viewport.height > 0.0f)) {
        return;
    }

    // Values of the pair.
    const FixedRect &fb = pair.fbScissor;
    const int32_t fbWidth = fb.width(true, true);
    const int32_t fbHeight = fb.height(true, true);
    const double vi = request.viAspectRatio;
    // The pair counts as the displayed picture when its shape is within 10% of the video output's.
    // A 320 x 240 buffer matches 4:3 and, for a 16:9 target, gets invRatio = (4/3) / (16/9) =
    // 0.75. A 64 x 64 buffer is 25% off and keeps 1.
    const bool fbMatchesVI = fbHeight > 0 && vi > 0.0 && std::abs(double(fbWidth) / double(fbHeight) / vi - 1.0) < 0.1;
    const float invRatio = fbMatchesVI ? request.sourceAspectRatio / request.targetAspectRatio : 1.0f;
    const double wideTest = vi > 0.0 ? request.sourceAspectRatio / vi : 1.0;
    const double vw = double(rs.x) * double(w);
    const double vh = double(request.scaledHeight);
    // The width the image would have if the horizontal scale equalled the vertical one. For width
    // 320 and scales 4 and 3, vw is 1280 and this is 960, so squeeze is 0.75 and extra, the margin
    // on each side, is 160 pixels.
    const double nativeScaled = double(rs.y) * double(w);
    const float squeeze = vw > 0.0 ? float(nativeScaled / vw) : 1.0f;
    const double extra = (vw - nativeScaled) / 2.0;
    // Clip space spans 2 units, so 1 / vw is half a pixel. It is added to horizontal offsets and
    // its vertical twin is subtracted.
    const double stepX = vw > 0.0 ? 1.0 / vw : 0.0;
    const double stepY = vh > 0.0 ? 1.0 / vh : 0.0;
    const bool hasColor = request.targets.colorTarget != nullptr;
    const uint32_t ditherColorSize = hasColor ? rasterDitherColorSize(pair.colorFormat, pair.colorSize) : 0;

    uint32_t added = 0;
    // The budget limits the instances added by this call. When it runs out, both loops stop and
    // the remaining draws are not recorded.
    const uint32_t budget = request.instanceBudget;
    const uint32_t projectionCount = std::min<uint32_t>(pair.projectionCount, uint32_t(pair.projections.size()));
    for (uint32_t p = 0; p < projectionCount && added < budget; p++) {
        const Projection &projection = pair.projections[p];
        // None of the draw calls of such a projection get an instance or a renderIndices_ entry.
        if (projection.scissor.isEmpty()) {
            continue;
        }
        const uint32_t t = projection.transformIndex;
        const uint16_t origin = t < drawData.viewportOrigins.size() ? drawData.viewportOrigins[t] : NoOrigin;
        float2 projScale = {1.0f, 1.0f};
        float2 projOffset = {float(stepX), float(-stepY)};
        float ratio = invRatio;
        strov::RenderRect vpBounds;
        bool anchored = false;
        if (projection.type == Projection::Perspective || projection.type == Projection::Orthographic) {
            RSPViewport viewport;
            if (t < drawData.viewports.size()) {
                viewport = drawData.viewports[t];
            }
            std::array<int16_t, 4> clip = {0, 0, 0, 0};
            if (t < drawData.viewportClipRatios.size()) {
                clip = drawData.viewportClipRatios[t];
            }
            // The clip ratios give the sides of the viewport's box, and the factor 4 converts to
            // the quarter pixels of FixedRect. Translate 160, scale 160 and ratios 1 and -1 give 0
            // and 1280. The minimum and maximum below put the sides in order whatever the signs.
            const int32_t x0 = nearest((double(viewport.translate.x) - clip[0] * double(viewport.scale.x)) * 4.0);
            const int32_t y0 = nearest((double(viewport.translate.y) - clip[1] * double(viewport.scale.y)) * 4.0);
            const int32_t x1 = nearest((double(viewport.translate.x) - clip[2] * double(viewport.scale.x)) * 4.0);
            const int32_t y1 = nearest((double(viewport.translate.y) - clip[3] * double(viewport.scale.y)) * 4.0);
            const FixedRect v(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
            const FixedRect r = v.intersection(projection.scissor);
            float sx = squeeze;
            ratio = invRatio;
            if (origin == FullWidthOrigin) {
                sx = 1.0f;
            } else if (!r.isEmpty() && origin == NoOrigin) {
                // The margin of 4 is one console pixel. In a 320-pixel framebuffer, a half-width
                // viewport ending at 640 is narrower than 1280 - 4 and stays squeezed, while a
                // full 1280 x 960 one passes the shape test and covers the whole width.
                const bool narrower = r.ulx > fb.ulx + 4 || r.lrx < fb.lrx - 4;
                if (!narrower && wideTest * double(r.lrx - r.ulx) > double(r.lry - r.uly)) {
                    // A full-width scene is not narrowed.
                    sx = 1.0f;
                    ratio = 1.0f;
                }
            }
            double offsetX = stepX;
            if (origin <= 2047 && vw > 0.0) {
                // Moves the squeezed image from the centre toward its origin. With extra 160, vw
                // 1280 and h = 1, origin 0 gives -160 / 640 = -0.25, origin 512 gives 0 and origin
                // 1024 gives +0.25, each plus the half pixel. At h = 0 the shift vanishes.
                offsetX = (double(origin) * extra / 512.0 * h + extra * (1.0 - h) - extra) / (vw / 2.0) + stepX;
            }
            projScale = {sx, 1.0f};
            projOffset = {float(offsetX), float(-stepY)};
            vpBounds.left = int32_t(std::floor(unroundedEdge(v.left(true), origin, request, ratio, 0.0)));
            vpBounds.right = int32_t(std::ceil(unroundedEdge(v.right(true), origin, request, ratio, 0.0)));
            vpBounds.top = int32_t(std::floor(double(nearest(double(v.top(true)) * rs.y))));
            vpBounds.bottom = int32_t(std::ceil(double(nearest(double(v.bottom(true)) * rs.y))));
            anchored = origin < NoOrigin || origin == FullWidthOrigin;
        }
        const bool usesViewport = projection.type == Projection::Perspective || projection.type == Projection::Orthographic;

        // Index of the vertex test that later draws of this projection belong to, or -1. It is an
        // index rather than a pointer because instances_ can reallocate as it grows.
        int64_t openTest = -1;
        const uint32_t callCount = std::min<uint32_t>(projection.drawCallCount, uint32_t(projection.drawCalls.size()));
        for (uint32_t c = 0; c < callCount && added < budget; c++) {
            const DrawCall &call = projection.drawCalls[c];
            // Each pass through this loop adds one entry here and one to instances_, even for
            // clears and vertex tests, so the two lists grow in step.
            renderIndices_.push_back(
                {call.callIndex, call.faceIndicesStart, call.tileIndex, call.tileCount, call.highlightColor});
            RenderInstance instance;
            if (!isFillMode(call.otherModeH)) {
                if (call.vertexTestMode == 1) {
                    instance.kind = RenderInstance::VertexTest;
                    // The count starts at zero and is raised by each draw that follows while the
                    // test is open. Its output begins at the present cursor.
                    instance.vertexTest = {rs, call.vertexTestIndex, call.faceIndicesStart + 3, testIndexCursor, 0};
                    openTest = int64_t(instances_.size());
                } else if (call.vertexTestMode == 2) {
                    // The call that closes the test still takes an instance, which keeps the
                    // numbering in step with renderIndices_.
                    instance.kind = RenderInstance::Empty;
                    openTest = -1;
                } else {
                    const RenderParams &key = call.shaderKey;
                    instance.shaderKey = key;
                    instance.pipeline = pipelineFor(request, key);
                    instance.triangleCount = call.triangleCount;
                    const bool testOpen = openTest >= 0;
                    if (testOpen) {
                        instance.flags |= RenderInstance::FromTestIndices;
                    }
                    float callRatio = invRatio;
                    int32_t scissorOffset = 0;
                    instance.screenScale = projScale;
                    instance.screenOffset = projOffset;
                    bool originalRect = false;
                    if (usesViewport) {
                        instance.kind = RenderInstance::IndexedDraw;
                        // A tested draw reads the indices its vertex test writes, not the
                        // workload's own. If the cursor is 30 and the call has 4 triangles, it
                        // starts at 30, and the cursor then moves to 42.
                        instance.first = testOpen ? testIndexCursor : call.faceIndicesStart;
                        callRatio = ratio;
                    } else if (projection.type == Projection::Triangle) {
                        instance.kind = RenderInstance::TriangleDraw;
                        instance.first = call.triangleVertexStart;
                        callRatio = invRatio;
                    } else {
                        instance.kind = RenderInstance::RectangleDraw;
                        instance.first = call.triangleVertexStart;
                        const uint16_t leftOrigin = call.rectOrigins[2];
                        const uint16_t rightOrigin = call.rectOrigins[3];
                        const bool fullWidth = leftOrigin == NoOrigin && rightOrigin == NoOrigin &&
                                               call.rect.ulx <= fb.ulx && call.rect.lrx >= fb.lrx;
                        // Mode 2 forces the console's proportions and mode 1 forbids them. In
                        // other modes a rectangle is narrowed unless it samples a tile copy or
                        // spans the framebuffer without an origin.
                        const bool narrowed = call.rectMode == 2 ||
                                              (call.rectMode != 1 && !callSamplesTileCopy(workload, call) && !fullWidth);
                        const double offset = narrowed ? request.misalignment : 0.0;
                        callRatio = narrowed ? invRatio : 1.0f;
                        scissorOffset = int32_t(offset);
                        const double xl = unroundedEdge(call.rect.left(true), leftOrigin, request, callRatio, offset);
                        const double xr = unroundedEdge(call.rect.right(true), rightOrigin, request, callRatio, offset);
                        const double yt = nearest(double(call.rect.top(true)) * rs.y);
                        const double yb = nearest(double(call.rect.bottom(true)) * rs.y);
                        if (vw > 0.0 && vh > 0.0) {
                            // Scale and centre of the rectangle in clip space, with y pointing up.
                            // For vw 1280, edges at 160 and 1120 give a scale of 960 / 1280 = 0.75
                            // and an offset of 1280 / 2 / 640 - 1 = 0, plus the half pixel.
                            instance.screenScale = {float((xr - xl) / vw), float((yb - yt) / vh)};
                            instance.screenOffset = {float((xl + xr) / 2.0 / (vw / 2.0) - 1.0 + stepX),
                                                     float(1.0 - (yt + yb) / 2.0 / (vh / 2.0) - stepY)};
                        }
                        if (request.postBlendNoise != 0) {
                            // Copy mode writes texels as they are: it never
                            // dithers. A draw the raster program dithered
                            // has its noise already.
                            const bool dithers = ((key.omH >> 20) & 3u) < 2u &&
                                                 !ditheredByRasterProgram(key.omL, key.omH, ditherColorSize);
                            // The mask 0x30 holds the depth compare and depth update bits, so a
                            // rectangle that uses depth gets no noise here.
                            const bool noise = dithers && ((key.omH >> 6) & 3u) == 2u && (key.omL & 0x30u) == 0;
                            if (noise) {
                                instance.flags |= RenderInstance::PostBlendNoise;
                            }
                            // This flag depends on the request alone and is set even when the
                            // rectangle gets no noise flag.
                            if (request.postBlendNoiseNegative != 0) {
                                instance.flags |= RenderInstance::PostBlendNoiseNegative;
                            }
                        }
                        originalRect = leftOrigin != NoOrigin || rightOrigin != NoOrigin;
                    }
                    float scissorRatio = callRatio;
                    const bool reachesEdges =
                        std::abs(call.scissor.ulx - fb.ulx) <= 4 && std::abs(call.scissor.lrx - fb.lrx) <= 4;
                    if (reachesEdges) {
                        scissorRatio = 1.0f;
                    }
                    // The full-width ratio chosen above survives just for viewports or rectangles
                    // with an origin of their own. Other draws take the ratio of their geometry,
                    // even when their scissor reaches both edges.
                    if (!((usesViewport && anchored) || originalRect)) {
                        scissorRatio = callRatio;
                    }
                    instance.scissor = adjustScissor(call.scissor, rs, w, scissorRatio, float(h), scissorOffset,
                                                     call.scissorLeftOrigin, call.scissorRightOrigin);
                    if (usesViewport) {
                        strov::RenderRect &s = instance.scissor;
                        // The draw may not leave its viewport's box. The upper limit is raised to
                        // the lower one where needed because std::clamp requires ordered limits. A
                        // scissor that lies outside the box collapses onto its border.
                        s.left = std::clamp(s.left, vpBounds.left, std::max(vpBounds.left, vpBounds.right));
                        s.right = std::clamp(s.right, vpBounds.left, std::max(vpBounds.left, vpBounds.right));
                        s.top = std::clamp(s.top, vpBounds.top, std::max(vpBounds.top, vpBounds.bottom));
                        s.bottom = std::clamp(s.bottom, vpBounds.top, std::max(vpBounds.top, vpBounds.bottom));
                    }
                    if (testOpen) {
                        const uint32_t indices = call.triangleCount * 3;
                        // The test must process the indices of every draw it governs, so its count
                        // and the cursor advance together, three per triangle.
                        instances_[size_t(openTest)].vertexTest.indexCount += indices;
                        testIndexCursor += indices;
                    }
                }
            } else {
                instance.kind = RenderInstance::Clear;
                float4 color = {0.0f, 0.0f, 0.0f, 0.0f};
                // A nonzero highlight colour takes precedence over the fill colour.
                if (call.highlightColor != 0) {
                    color = rgba8ToFloat4(call.highlightColor);
                } else if (hasColor) {
                    // Size 3 reads the whole fill word as one 32-bit colour. Other sizes take the
                    // low 16 bits as a 5551 colour, and a depth fill below uses the same low half.
                    color = pair.colorSize == 3 ? rgba8ToFloat4(call.fillColor)
                                                : rgba5551ToFloat4(uint16_t(call.fillColor & 0xFFFFu));
                } else {
                    instance.clearDepth = depthToFloat(uint16_t(call.fillColor & 0xFFFFu));
                }
                instance.clearColor[0] = color.x;
                instance.clearColor[1] = color.y;
                instance.clearColor[2] = color.z;
                instance.clearColor[3] = color.w;
                const bool coversWidth = call.rect.ulx <= fb.ulx && call.rect.lrx >= fb.lrx;
                // A clear across the framebuffer fills the whole target, while a partial one
                // shrinks with the HUD. At vw 1280 and ratio 0.75, a centred clear from 80 to 240
                // covers pixels 400 to 880.
                const float clearRatio = coversWidth ? 1.0f : invRatio;
                const int32_t clearOffset = coversWidth ? 0 : int32_t(request.misalignment);
                strov::RenderRect rect = adjustScissor(call.rect, rs, w, clearRatio, float(h), clearOffset,
                                                       call.rectOrigins[2], call.rectOrigins[3]);
                // These rectangles are narrowed as a rule, but a side that touches the
                // framebuffer's edge is stretched to the target's edge. One that touches a side
                // and comes within a pixel of the bottom is also cut at the framebuffer's bottom.
                if (clearRatio != 1.0f && call.customMicrocodeRects != 0) {
                    if (call.rect.ulx <= fb.ulx) {
                        rect.left = 0;
                    }
                    if (call.rect.lrx >= fb.lrx) {
                        rect.right = nearest(vw);
                    }
                    const bool inside = call.rect.ulx > fb.ulx && call.rect.lrx < fb.lrx;
                    if (!inside && call.rect.lry + 4 >= fb.lry) {
                        rect.bottom = std::min(rect.bottom, nearest(double(fb.bottom(true)) * rs.y));
                    }
                }
                // The console clips a fill like any other primitive. A
                // scissor that reaches the framebuffer's edges spans the
                // whole target, so clears widened to it above stay wide.
                const bool scissorReachesEdges =
                    std::abs(call.scissor.ulx - fb.ulx) <= 4 && std::abs(call.scissor.lrx - fb.lrx) <= 4;
                const strov::RenderRect scissor = adjustScissor(
                    call.scissor, rs, w, scissorReachesEdges ? 1.0f : clearRatio, float(h),
                    scissorReachesEdges ? 0 : clearOffset, call.scissorLeftOrigin, call.scissorRightOrigin);
                rect.left = std::max(rect.left, scissor.left);
                rect.top = std::max(rect.top, scissor.top);
                rect.right = std::min(rect.right, scissor.right);
                rect.bottom = std::min(rect.bottom, scissor.bottom);
                // The intersection can come out inverted when the two do not overlap. It becomes
                // an all-zero rectangle, and the instance is still recorded.
                if (rect.left >= rect.right || rect.top >= rect.bottom) {
                    rect = {0, 0, 0, 0};
                }
                instance.clearRect = rect;
                // In the log, rect and scissor are in quarter console pixels and the scissor is
                // the pair's, not the call's. The last rectangle is in target pixels.
                if (clearLogEnabled() && rs.x > 1.5f) {
                    std::fprintf(stderr,
                                 "[clear] %s fb 0x%08X rect %d,%d-%d,%d scissor %d,%d-%d,%d -> %d,%d-%d,%d (wide %.1f, "
                                 "invRatio %.4f, res %.3f,%.3f)\n",
                                 hasColor ? "color" : "depth", pair.colorAddress, call.rect.ulx, call.rect.uly,
                                 call.rect.lrx, call.rect.lry, fb.ulx, fb.uly, fb.lrx, fb.lry, rect.left, rect.top,
                                 rect.right, rect.bottom, vw, double(clearRatio), double(rs.x), double(rs.y));
                }
            }
            // The size is taken before the push, so it is the index of the instance added next.
            indexList.push_back(uint32_t(instances_.size()));
            instances_.push_back(instance);
            added++;
        }
    }
    // A pair that recorded nothing keeps a list count of zero and an empty replay order.
    if (!indexList.empty()) {
        pass.indexListCount = 1;
        pass.replayOrder.push_back(0);
    }
}

} // namespace Tarq
