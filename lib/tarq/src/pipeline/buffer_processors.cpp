/*
 * Prepares the matrices, tiles and look-at vectors that a frame draws with, blending a matched
 * earlier workload with the current one by the context's weights, and hands the results to
 * uploaders. processFrame is the entry point: it decides which processors run, calls process
 * before upload for each, and reports the uploaders involved. Recorded arrays in DrawData are left
 * untouched; results go into parallel arrays under the same indices. Upload steps pass pointers
 * into those arrays, so they must not be resized before the uploader has copied them. Records
 * without a usable match keep their current values, and results that are not finite are replaced.
 */
#include "tarq/buffer_processors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hostos/environment.h"
#include "tarq/matrix.h"
#include "tarq/transform_interpolation.h"

namespace Tarq {

namespace {

constexpr uint16_t CentredOrigin = 2048;
// Returned by reference from viewProjGroup, so it needs static lifetime; a local default would
// leave the caller with a dangling reference.
const TransformGroup defaultGroup{};
const float4x4 zeroMatrix{};

// Returns null unless the slot was matched and its previous workload is a valid slot index.
// Callers rely on that second check when they index context.slots with previousWorkload without
// testing it again.
const WorkloadMatch *matchOf(const ProcessorContext &context, uint32_t slot) {
    if (context.current == nullptr || slot >= context.current->matches.size()) {
        return nullptr;
    }
    const WorkloadMatch &m = context.current->matches[slot];
    return m.matched && m.previousWorkload < context.slots.size() ? &m : nullptr;
}

// Weight 0 gives `from` and weight 1 gives `to`: from 10 to 20 at weight 0.25 is 12.5. A NaN or
// infinite result, whether from the inputs or from overflow, yields the fallback.
float blend(float from, float to, float weight, float fallback) {
    const float r = (to - from) * weight + from;
    return std::isfinite(r) ? r : fallback;
}

// A non-finite matrix would poison every vertex it moves; the zero matrix
// collapses them instead, which is what the device does with NaN positions.
void replaceNonFinite(std::vector<float4x4> &matrices) {
    for (float4x4 &m : matrices) {
        if (!matrixIsFinite(m)) {
            m = zeroMatrix;
        }
    }
}

bool allFinite(const std::vector<float4x4> &matrices) {
    return std::all_of(matrices.begin(), matrices.end(), matrixIsFinite);
}

// The inverse transpose, or, for a matrix without one, that of `fallback`
// (the previous game frame's matrix), or else the identity.
float4x4 normalMatrix(const float4x4 &m, const float4x4 *fallback) {
    float4x4 out = matrixIdentity;
    if (!matrixInverseTranspose(m, out) && fallback != nullptr) {
        matrixInverseTranspose(*fallback, out);
    }
    return out;
}

// Scales the elements at indices 0, 4, 8 and 12. Despite the name, a factor below 1 shrinks them,
// which is how a projection comes to take in more of the scene horizontally.
void widen(float4x4 &m, float f) {
    for (int row = 0; row < 4; row++) {
        m.m[row * 4] *= f;
    }
}

// Converts pixels to quarter-pixel units, rounding to the nearest: 10.3 becomes 41.2 and then 41.
// The clamp comes before the cast because converting a double outside the int32 range is
// undefined; infinities end up at the range's limits. NaN would pass through the clamp, so it is
// turned into 0 first.
int32_t quarterPixels(float value) {
    const double v = std::round(static_cast<double>(value) * 4.0);
    if (!(v == v)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Goes from transform index to group index to group, checking both steps. A transform whose index
// is missing or out of range gets the default group rather than a read past the end.
const TransformGroup &viewProjGroup(const DrawData &d, uint32_t t) {
    if (t >= d.viewProjGroupIndices.size() || d.viewProjGroupIndices[t] >= d.transformGroups.size()) {
        return defaultGroup;
    }
    return d.transformGroups[d.viewProjGroupIndices[t]];
}

// Visits the workload slots listed by the current frame, skipping indices beyond the slot array,
// and does nothing without a current frame. The callback gets a mutable Workload, so changes made
// there stay in the slot.
template <typename Fn>
void forEachListedSlot(const ProcessorContext &context, Fn fn) {
    if (context.current == nullptr) {
        return;
    }
    for (uint32_t slot : context.current->workloads) {
        if (slot < context.slots.size()) {
            fn(slot, context.slots[slot]);
        }
    }
}

}  // namespace

// Without an uploader the prepared list is simply not sent. Otherwise even an empty list is
// submitted as a job, so callers that want to avoid this test the list first, as uploadMatched
// does.
void BufferProcessor::submit(const ProcessorContext &context) {
    if (uploader != nullptr) {
        uploader->submit(context.worker, uploads);
    }
}

// Sends an interpolated array for matched workloads, with the element count taken from the
// original array. That is valid because process resized the interpolated array to the original's
// size for exactly the same matched slots; calling this without that process step would pair the
// count with an array of another size.
template <typename Record>
void BufferProcessor::uploadMatched(const ProcessorContext &context, std::vector<Record> DrawData::*interpolated,
                                    std::vector<Record> DrawData::*original, UploadTarget target) {
    uploads.clear();
    if (!context.interpolating()) {
        return;
    }
    forEachListedSlot(context, [&](uint32_t slot, Workload &w) {
        if (matchOf(context, slot) == nullptr) {
            return;
        }
        addUpload(uploads, w, target, (w.drawData.*interpolated).data(), (w.drawData.*original).size(),
                  sizeof(Record));
    });
    if (!uploads.empty()) {
        submit(context);
    }
}

void TileProcessor::process(const ProcessorContext &context) {
    if (!context.interpolating()) {
        return;
    }
    forEachListedSlot(context, [&](uint32_t slot, Workload &w) {
        const WorkloadMatch *m = matchOf(context, slot);
        if (m == nullptr) {
            return;
        }
        DrawData &d = w.drawData;
        // The whole array is copied first, so tiles that have no match entry or are not marked for
        // interpolation go up with their current values.
        d.interpRdpTiles.assign(d.rdpTiles.begin(), d.rdpTiles.end());
        const size_t count = std::min(d.rdpTiles.size(), m->tileMatches.size());
        for (size_t i = 0; i < count; i++) {
            const TileMatch &t = m->tileMatches[i];
            if (t.interpolate != 1) {
                continue;
            }
            const RDPTile &c = d.rdpTiles[i];
            RDPTile &r = d.interpRdpTiles[i];
            const float weight = context.curFrameWeight;
            // The current value is also the fallback, so a broken previous coordinate shows the
            // tile as recorded. The four edges are checked separately, and one may fall back while
            // the others blend.
            r.uls = blend(t.previous.x, c.uls, weight, c.uls);
            r.ult = blend(t.previous.y, c.ult, weight, c.ult);
            r.lrs = blend(t.previous.z, c.lrs, weight, c.lrs);
            r.lrt = blend(t.previous.w, c.lrt, weight, c.lrt);
        }
    });
}

void TileProcessor::upload(const ProcessorContext &context) {
    uploadMatched(context, &DrawData::interpRdpTiles, &DrawData::rdpTiles, UploadTarget::InterpRdpTiles);
}

void LookAtProcessor::process(const ProcessorContext &context) {
    if (!context.interpolating()) {
        return;
    }
    forEachListedSlot(context, [&](uint32_t slot, Workload &w) {
        const WorkloadMatch *m = matchOf(context, slot);
        if (m == nullptr) {
            return;
        }
        DrawData &d = w.drawData;
        d.interpLookAts.assign(d.lookAts.begin(), d.lookAts.end());
        // Look-at matches store a delta instead of a previous value, so the blend steps back from
        // the current one. With current 0.8, delta 0.4 and weight 0.25, back is 0.75 and the
        // result is 0.8 - 0.3 = 0.5. At weight 1 nothing is subtracted.
        const float back = 1.0f - context.curFrameWeight;
        const size_t count = std::min(d.lookAts.size(), m->lookAtMatches.size());
        for (size_t i = 0; i < count; i++) {
            const LookAtMatch &l = m->lookAtMatches[i];
            if (l.interpolate != 1) {
                continue;
            }
            const RSPLookAt &c = d.lookAts[i];
            RSPLookAt &r = d.interpLookAts[i];
            auto step = [back](float current, float delta) {
                const float v = current - back * delta;
                return std::isfinite(v) ? v : current;
            };
            r.x = {step(c.x.x, l.deltaX.x), step(c.x.y, l.deltaX.y), step(c.x.z, l.deltaX.z)};
            r.y = {step(c.y.x, l.deltaY.x), step(c.y.y, l.deltaY.y), step(c.y.z, l.deltaY.z)};
        }
    });
}

void LookAtProcessor::upload(const ProcessorContext &context) {
    uploadMatched(context, &DrawData::interpLookAts, &DrawData::lookAts, UploadTarget::InterpLookAts);
}

void TransformProcessor::process(const ProcessorContext &context) {
    forEachListedSlot(context, [&](uint32_t slot, Workload &w) {
        DrawData &d = w.drawData;
        // Emptying the arrays matters even where they are not refilled: upload compares their
        // sizes with the recorded count to choose its source, and leftovers from an earlier use of
        // the slot could be taken for current results.
        d.worldMats.clear();
        d.invTWorldMats.clear();
        d.prevWorldMats.clear();
        const WorkloadMatch *m = context.interpolating() ? matchOf(context, slot) : nullptr;
        if (m == nullptr) {
            for (const float4x4 &world : d.worldTransforms) {
                d.invTWorldMats.push_back(normalMatrix(world, nullptr));
            }
            // The recorded matrices go up as they are, unless one of them is
            // not finite: then cleaned copies go in their place.
            if (!allFinite(d.worldTransforms)) {
                d.worldMats.assign(d.worldTransforms.begin(), d.worldTransforms.end());
                replaceNonFinite(d.worldMats);
                d.prevWorldMats.assign(d.worldMats.begin(), d.worldMats.end());
            }
            return;
        }
        const std::vector<float4x4> &previousWorlds = context.slots[m->previousWorkload].drawData.worldTransforms;
        for (size_t i = 0; i < d.worldTransforms.size(); i++) {
            const float4x4 &current = d.worldTransforms[i];
            const TransformInterpolation *r = i < m->worldInterpolations.size() ? &m->worldInterpolations[i] : nullptr;
            // A transform without an interpolation record, not marked for it, or pointing past the
            // previous workload's matrices is pushed unchanged as both current and previous, so it
            // shows no motion. Both branches push once to each array, which keeps indices aligned
            // with worldTransforms.
            if (r != nullptr && r->interpolating == 1 && r->previousIndex < previousWorlds.size()) {
                const float4x4 &before = previousWorlds[r->previousIndex];
                // Both poses lie between the same two recorded matrices: `a` is the one at the
                // previous displayed frame's weight, `b` the one at this frame's. If blending
                // makes `b` singular, its normal matrix is derived from `before` instead.
                const float4x4 a = r->interpolate(context.prevFrameWeight, before, current, true);
                const float4x4 b = r->interpolate(context.curFrameWeight, before, current, true);
                d.worldMats.push_back(b);
                d.invTWorldMats.push_back(normalMatrix(b, &before));
                d.prevWorldMats.push_back(a);
            } else {
                d.worldMats.push_back(current);
                d.invTWorldMats.push_back(normalMatrix(current, nullptr));
                d.prevWorldMats.push_back(current);
            }
        }
        replaceNonFinite(d.worldMats);
        replaceNonFinite(d.prevWorldMats);
    });
}

void TransformProcessor::upload(const ProcessorContext &context) {
    uploads.clear();
    forEachListedSlot(context, [&](uint32_t, Workload &w) {
        DrawData &d = w.drawData;
        const uint64_t count = d.worldTransforms.size();
        // Derived matrices are used when both arrays match the recorded count. For an unmatched
        // workload whose matrices are all finite they were left empty, so the recorded matrices
        // serve as both current and previous.
        const bool derived = d.worldMats.size() == count && d.prevWorldMats.size() == count;
        const float4x4 *worlds = derived ? d.worldMats.data() : d.worldTransforms.data();
        const float4x4 *prevWorlds = derived ? d.prevWorldMats.data() : d.worldTransforms.data();
        addUpload(uploads, w, UploadTarget::WorldMats, worlds, count, sizeof(float4x4));
        addUpload(uploads, w, UploadTarget::PrevWorldMats, prevWorlds, count, sizeof(float4x4));
        addUpload(uploads, w, UploadTarget::InvTWorldMats, d.invTWorldMats.data(),
                  std::min<uint64_t>(count, d.invTWorldMats.size()), sizeof(float4x4));
    });
    submit(context);
}

bool ProjectionProcessor::projectionLogRequested() {
    return hostos::env_switch("AESK_PROJ_LOG");
}

// Seeds the results with the recorded matrices before any group is processed, because process
// skips projections with bad indices or an inverted scissor and those transforms must still hold
// valid contents. The cleanup of non-finite matrices comes last, since it has to see the finished
// products.
void ProjectionProcessor::processAll(const ProcessorContext &context) {
    forEachListedSlot(context, [&](uint32_t, Workload &w) {
        DrawData &d = w.drawData;
        d.interpViewTransforms.assign(d.viewTransforms.begin(), d.viewTransforms.end());
        d.interpProjTransforms.assign(d.projTransforms.begin(), d.projTransforms.end());
        d.interpViewProjTransforms.assign(d.viewProjTransforms.begin(), d.viewProjTransforms.end());
        d.prevViewTransforms.assign(d.viewTransforms.begin(), d.viewTransforms.end());
        d.prevProjTransforms.assign(d.projTransforms.begin(), d.projTransforms.end());
        d.prevViewProjTransforms.assign(d.viewProjTransforms.begin(), d.viewProjTransforms.end());
    });
    if (context.current == nullptr) {
        return;
    }
    for (uint32_t g = 0; g < context.current->perspectiveGroups.size(); g++) {
        process(context, context.current->perspectiveGroups[g], g);
    }
    // Numbering restarts at 0 for these groups, so an index alone does not identify a group. The
    // free camera test in process therefore checks the projection type as well as the index.
    for (uint32_t g = 0; g < context.current->otherGroups.size(); g++) {
        process(context, context.current->otherGroups[g], g);
    }
    forEachListedSlot(context, [&](uint32_t, Workload &w) {
        replaceNonFinite(w.drawData.interpViewProjTransforms);
        replaceNonFinite(w.drawData.prevViewProjTransforms);
    });
}

void ProjectionProcessor::process(const ProcessorContext &context, const ProjectionGroup &group, uint32_t index) {
    // A scale the targets cannot have (zero, negative, not finite) widens
    // nothing.
    const bool scaleUsable = std::isfinite(context.aspectScale) && context.aspectScale > 0.0f;
    // An aspect scale of 1.25 gives a factor of 0.8, applied to the projection's horizontal terms.
    const float widening = scaleUsable ? 1.0f / context.aspectScale : 1.0f;
    const bool aspectChanged = std::fabs(context.aspectScale - 1.0f) > 1e-6f;

    for (size_t e = 0; e < group.size(); e++) {
        const ProjectionRef &ref = group[e];
        if (ref.workload >= context.slots.size()) {
            continue;
        }
        Workload &w = context.slots[ref.workload];
        if (ref.pair >= w.framebufferPairCount || ref.pair >= w.framebufferPairs.size()) {
            continue;
        }
        const FramebufferPair &pair = w.framebufferPairs[ref.pair];
        if (ref.projection >= pair.projectionCount || ref.projection >= pair.projections.size()) {
            continue;
        }
        const Projection &p = pair.projections[ref.projection];
        DrawData &d = w.drawData;
        const uint32_t t = p.transformIndex;
        if (t >= d.viewProjTransforms.size() || t >= d.viewTransforms.size() || t >= d.projTransforms.size() ||
            t >= d.interpViewProjTransforms.size()) {
            continue;
        }
        // A transform without a recorded origin gets 0, which differs from CentredOrigin, so the
        // automatic aspect choice below will not widen it.
        const uint16_t origin = t < d.viewportOrigins.size() ? d.viewportOrigins[t] : 0;
        if (p.scissor.lrx < p.scissor.ulx || p.scissor.lry < p.scissor.uly) {
            continue;
        }

        // Interpolation source.
        const TransformInterpolation *r = nullptr;
        const float4x4 *prevView = nullptr, *prevProj = nullptr;
        const WorkloadMatch *m = context.interpolating() ? matchOf(context, ref.workload) : nullptr;
        // A workload under the free camera takes no interpolation source, as its recorded previous
        // view has nothing to do with the camera that replaces the current one.
        if (m != nullptr && !w.freeCameraEnabled && t < m->viewProjInterpolations.size() &&
            m->viewProjInterpolations[t].interpolating == 1) {
            const DrawData &pd = context.slots[m->previousWorkload].drawData;
            const uint32_t pt = m->viewProjInterpolations[t].previousIndex;
            if (pt < pd.viewTransforms.size() && pt < pd.projTransforms.size()) {
                r = &m->viewProjInterpolations[t];
                prevView = &pd.viewTransforms[pt];
                prevProj = &pd.projTransforms[pt];
            }
        }

        float f = 1.0f;
        const uint8_t aspect = viewProjGroup(d, t).aspect;
        // Aspect 2 widens unconditionally, 0 decides from the area covered on screen, and other
        // values leave the projection at its recorded width.
        if (aspect == 2) {
            f = widening;
        } else if (aspect == 0) {
            FixedRect isect = p.scissor;
            if (p.usesTransform() && t < d.viewports.size() && t < d.viewportClipRatios.size()) {
                const RSPViewport &v = d.viewports[t];
                const std::array<int16_t, 4> &c = d.viewportClipRatios[t];
                // Each edge is translate minus ratio times scale. With translate 160 and scale
                // 160, a ratio of 1 gives pixel 0 and -1 gives pixel 320, or 1280 quarter pixels.
                // The signs of ratio and scale decide which edge is smaller, hence the min and max
                // when the rectangle is built.
                const int32_t x0 = quarterPixels(v.translate.x - c[0] * v.scale.x);
                const int32_t y0 = quarterPixels(v.translate.y - c[1] * v.scale.y);
                const int32_t x1 = quarterPixels(v.translate.x - c[2] * v.scale.x);
                const int32_t y1 = quarterPixels(v.translate.y - c[3] * v.scale.y);
                isect = isect.intersection(
                    FixedRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)));
            }
            bool wide = false;
            const FixedRect &fb = pair.fbScissor;
            if (!isect.isEmpty() && origin == CentredOrigin) {
                const float width = static_cast<float>(isect.width(true, true));
                // To count as wide, the visible area must have a centred origin, be wider than
                // high after aspect correction, and reach both sides of the framebuffer scissor.
                // With a left edge of 0, an area starting at 4 passes and one starting at 5 does
                // not. The 64-bit sums keep the slack from overflowing at extreme coordinates.
                const float height = static_cast<float>(isect.height(true, true));
                // One pixel (4 quarter pixels) of slack at each side.
                wide = context.aspectCorrection * width > height &&
                       int64_t{isect.ulx} <= int64_t{fb.ulx} + 4 && int64_t{isect.lrx} + 4 >= int64_t{fb.lrx};
            }
            if (!wide && log != nullptr && p.type == Projection::Perspective && aspectChanged) {
                std::fprintf(log,
                             "[proj] not wide: workload %u proj %zu calls %u origin %u isect %d,%d-%d,%d "
                             "fbScissor %d,%d-%d,%d projScissor %d,%d-%d,%d\n",
                             ref.workload, e, p.drawCallCount, unsigned{origin}, isect.ulx, isect.uly, isect.lrx,
                             isect.lry, fb.ulx, fb.uly, fb.lrx, fb.lry, p.scissor.ulx, p.scissor.uly, p.scissor.lrx,
                             p.scissor.lry);
                // Limits the listing to eight calls and to what the vector really holds, as
                // drawCallCount is kept separately from its size.
                const uint32_t shown = std::min<uint32_t>({p.drawCallCount, 8u, uint32_t(p.drawCalls.size())});
                for (uint32_t k = 0; k < shown; k++) {
                    const DrawCall &call = p.drawCalls[k];
                    std::fprintf(log, "[proj]   call %u tris %u L 0x%08X H 0x%08X geo 0x%08X tex %u\n", k,
                                 call.triangleCount, call.otherModeL, call.otherModeH, call.geometryMode,
                                 unsigned{call.textureOn});
                }
            }
            f = wide ? widening : 1.0f;
        }

        float4x4 &view = d.interpViewTransforms[t];
        float4x4 &proj = d.interpProjTransforms[t];
        // Starting again from the recorded matrices keeps the widening from being applied twice
        // when several projections refer to the same transform.
        view = d.viewTransforms[t];
        proj = d.projTransforms[t];
        d.interpViewProjTransforms[t] = d.viewProjTransforms[t];

        // The replacement happens before the widening, so the free camera's projection gets the
        // same aspect factor as the recorded one would.
        if (w.freeCameraEnabled && p.type == Projection::Perspective && w.freeCameraGroup == index) {
            view = w.freeCameraView;
            proj = w.freeCameraProjection;
        }
        widen(proj, f);

        if (r != nullptr) {
            const float4x4 &currentView = d.viewTransforms[t];
            view = r->interpolate(context.curFrameWeight, *prevView, currentView, true);
            d.prevViewTransforms[t] = r->interpolate(context.prevFrameWeight, *prevView, currentView, true);
            // The projection is blended when position or rotation is interpolated; otherwise the
            // current one serves both frames and just the view moves.
            if (r->interpolatePosition != 0 || r->interpolateRotation == 1) {
                float4x4 before = *prevProj;
                // The previous projection gets the same factor as the current one. Blending an
                // unwidened matrix with a widened one would make the picture's width change with
                // the weight.
                widen(before, f);
                const float4x4 widened = proj;
                proj = matrixLerp(before, widened, context.curFrameWeight);
                d.prevProjTransforms[t] = matrixLerp(before, widened, context.prevFrameWeight);
                // A blend through a broken previous projection shows the
                // current one.
                if (!matrixIsFinite(proj) || !matrixIsFinite(d.prevProjTransforms[t])) {
                    proj = widened;
                    d.prevProjTransforms[t] = widened;
                }
            } else {
                d.prevProjTransforms[t] = proj;
            }
        } else {
            // Without a source the previous frame's matrices equal the current ones, the free
            // camera and the widening included, so no motion appears between them.
            d.prevViewTransforms[t] = view;
            d.prevProjTransforms[t] = proj;
        }
        // The product is rebuilt from its parts, because widening, free camera and interpolation
        // act on view and projection separately. The recorded combined matrix would contain none
        // of them.
        d.interpViewProjTransforms[t] = matrixMultiply(view, proj);
        d.prevViewProjTransforms[t] = matrixMultiply(d.prevViewTransforms[t], d.prevProjTransforms[t]);
    }
}

void ProjectionProcessor::upload(const ProcessorContext &context) {
    uploads.clear();
    forEachListedSlot(context, [&](uint32_t, Workload &w) {
        addUpload(uploads, w, UploadTarget::InterpViewProjTransforms, w.drawData.interpViewProjTransforms.data(),
                  std::min(w.drawData.viewProjTransforms.size(), w.drawData.interpViewProjTransforms.size()),
                  sizeof(float4x4));
    });
    submit(context);
}

// Projections are also needed without interpolation, when the aspect scale differs from 1 or a
// free camera is active; world transforms are handled here just while interpolating. `ran` may be
// null; otherwise it is appended to, not cleared, with the uploader of each processor that ran.
void BufferProcessors::processFrame(const ProcessorContext &context, const FrameMatching::Result &matching,
                                   std::vector<BufferUploader *> *ran) {
    const bool aspectChanged = std::fabs(context.aspectScale - 1.0f) > 1e-6f;
    const bool freeCamera = context.current != nullptr && context.current->hasFreeCamera(context.slots);
    auto note = [&](const BufferProcessor &processor) {
        if (ran != nullptr && processor.getUploader() != nullptr) {
            ran->push_back(processor.getUploader());
        }
    };
    if (aspectChanged || context.interpolating() || freeCamera) {
        projection.processAll(context);
        projection.upload(context);
        note(projection);
    }
    if (context.interpolating()) {
        transform.process(context);
        transform.upload(context);
        note(transform);
    }
    if (matching.tilesToInterpolate) {
        tile.process(context);
        tile.upload(context);
        note(tile);
    }
    if (matching.lookAtsToInterpolate) {
        lookAt.process(context);
        lookAt.upload(context);
        note(lookAt);
    }
}

}  // namespace Tarq
