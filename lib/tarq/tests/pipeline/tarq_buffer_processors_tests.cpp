// The per-frame buffer processors: widening, the free camera, interpolated
// tiles and world matrices, what they upload, and that bad input never puts
// a non-finite float into an upload. Uploads go through the device
// uploader and are read back from the workloads' device buffers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "aesk_testing/host_guards.h"

#include "aesk_testing/tarq/frame_test_support.h"
#include "tarq/buffer_processors.h"
#include "tarq/matrix.h"

using namespace Tarq;
using frametest::DeviceUploads;
using frametest::WorkloadBuilder;

namespace {

constexpr uint32_t Color = 0x100000;

// Runs the path from recorded workloads to displayed frames. A test fills slots[s] and calls
// take(s) for rising s, since matching needs the slot before to be grouped already; then it may
// call show() repeatedly with new weights. Slot s, matching[s] and results[s] belong together.
struct Pipeline {
    // First: the workloads' buffers go before the device.
    DeviceUploads uploads;
    std::array<Workload, 4> slots;
    std::array<FrameMatching, 4> matching;
    // Value-initialised, because slot 0 is never matched and its result is still passed to
    // processFrame.
    std::array<FrameMatching::Result, 4> results = {};
    BufferProcessors processors;

    Pipeline() {
        // Without a device nothing is uploaded; the tests that read uploads
        // back need one.
        uploads.open();
        processors.projection.setup(uploads.get());
        processors.transform.setup(uploads.get());
        processors.tile.setup(uploads.get());
        processors.lookAt.setup(uploads.get());
        processors.projection.log = nullptr;
    }

    // The uploader's thread may still copy into the workloads' buffers.
    ~Pipeline() {
        if (uploads.get() != nullptr) {
            uploads.get()->wait();
        }
    }

    // Groups slot `slot`, and matches it against the slot before when there
    // is one.
    void take(uint32_t slot) {
        // The second and third arguments form a list of slot indices, here with one element.
        matching[slot].groupProjections(slots, &slot, 1);
        if (slot > 0) {
            results[slot] = matching[slot].matchGroups(uploads.worker.get(), slots, matching[slot - 1], uploads.get());
        }
    }

    // The weight places the displayed frame between two game frames: 0 is the previous one and 1
    // the current. prevWeight is the place of the frame displayed before it. The context points
    // into this object, so it must not outlive it; slot 0 gets no previous matching.
    ProcessorContext context(uint32_t slot, float weight, float prevWeight, float aspectScale = 1.0f) {
        ProcessorContext c;
        c.worker = uploads.worker.get();
        c.slots = slots;
        c.current = &matching[slot];
        c.previous = slot > 0 ? &matching[slot - 1] : nullptr;
        c.curFrameWeight = weight;
        c.prevFrameWeight = prevWeight;
        c.aspectScale = aspectScale;
        return c;
    }

    void show(uint32_t slot, float weight, float prevWeight, float aspectScale = 1.0f) {
        processors.processFrame(context(slot, weight, prevWeight, aspectScale), results[slot]);
    }
};

// Matrices here act on row vectors, with the translation in elements 12 to 14, so elements 0, 4, 8
// and 12 together make up clip-space x. Scaling them by f squeezes the picture sideways and leaves
// the other axes alone. The argument is a copy, so the caller's matrix stays as it was.
float4x4 widened(float4x4 m, float f) {
    for (int row = 0; row < 4; row++) {
        m.m[row * 4] *= f;
    }
    return m;
}

// The tolerance is absolute and per element. A tolerance of 0 asks for equal values, and a NaN on
// either side fails.
void expectNear(const float4x4 &a, const float4x4 &b, float tolerance) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

}  // namespace

TEST(BufferProcessors, ProjectionProcessorRunsOnlyWhenSomethingChangesProjections) {
    AESK_NEEDS_VULKAN_DEVICE();
    struct Case {
        const char *name;
        float aspectScale;
        bool interpolating, freeCamera, runs;
    };
    // The second scale is not lost to rounding: floats just above 1 are about 1.19e-7 apart, so
    // 5e-7 is stored as four steps. It has to be treated as 1 all the same.
    const Case cases[] = {
        {"nothing to do", 1.0f, false, false, false},
        {"a scale within 1e-6 of 1", 1.0f + 5e-7f, false, false, false},
        {"a wider target", 1.5f, false, false, true},
        {"an interpolated frame", 1.0f, true, false, true},
        {"the free camera", 1.0f, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pipeline p;
        for (uint32_t s = 0; s < 2; s++) {
            WorkloadBuilder b(p.slots[s]);
            b.pair(Color);
            b.projection(b.viewProj(matrixTranslation({float(s), 0, 0}), frametest::frustum()));
            b.call(0, 0);
            p.slots[s].freeCameraEnabled = c.freeCamera;
        }
        p.take(0);
        if (c.interpolating) {
            p.take(1);
        } else {
            // Groups slot 1 without matching it, so results[1] stays at its default and offers
            // nothing to interpolate. The temporary array lives until the end of this call.
            p.matching[1].groupProjections(p.slots, std::array<uint32_t, 1>{1}.data(), 1);
        }
        ProcessorContext context = p.context(1, 0.5f, 0.0f, c.aspectScale);
        if (!c.interpolating) {
            // context() links slot 1 to slot 0 by itself, so the link is taken out again.
            context.previous = nullptr;
        }
        p.processors.processFrame(context, p.results[1]);
        EXPECT_EQ(DeviceUploads::sent(p.slots[1], UploadTarget::InterpViewProjTransforms), c.runs);
        EXPECT_EQ(!p.slots[1].drawData.interpViewProjTransforms.empty(), c.runs);
    }
}

// Aspect 0 decides by the viewport and the origin, 2 widens a square viewport too, and 1 or an
// unknown value leaves even a full-width projection alone.
TEST(BufferProcessors, ProjectionsWidenAsTheirAspectByteAndViewportSay) {
    AESK_NEEDS_VULKAN_DEVICE();
    struct Case {
        const char *name;
        uint8_t aspect;
        uint16_t origin;
        float viewportHalfWidth;  // the viewport's x scale; its height is 240
        float viewportCentre;     // in pixels; the image is 320 wide
        bool widened;
    };
    // The edges are the centre minus and plus the half width. With a half width of 160, a centre
    // of 159 puts the right edge at 319, one pixel short of 320 and still accepted; 158 gives 318,
    // and 162 puts the left edge at 2, both refused.
    const Case cases[] = {
        {"full width, centred", 0, 2048, 160.0f, 160.0f, true},
        {"full width, origin 2047", 0, 2047, 160.0f, 160.0f, false},
        {"full width, origin 2049", 0, 2049, 160.0f, 160.0f, false},
        {"square viewport", 0, 2048, 120.0f, 160.0f, false},
        {"square viewport, ASPECT 2", 2, 2048, 120.0f, 160.0f, true},
        {"full width, ASPECT 1", 1, 2048, 160.0f, 160.0f, false},
        {"full width, unknown ASPECT value", 9, 2048, 160.0f, 160.0f, false},
        {"one pixel short at the right", 0, 2048, 160.0f, 159.0f, true},
        {"two pixels short at the right", 0, 2048, 160.0f, 158.0f, false},
        {"two pixels short at the left", 0, 2048, 160.0f, 162.0f, false},
    };
    const float aspectScale = 4.0f / 3.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pipeline p;
        WorkloadBuilder b(p.slots[0]);
        TransformGroup g;
        g.aspect = c.aspect;
        const uint32_t vp = b.viewProj(matrixTranslation({0, 0, -5}), frametest::frustum(), b.group(g), c.origin);
        b.d.viewports[vp].scale.x = c.viewportHalfWidth;
        b.d.viewports[vp].translate.x = c.viewportCentre;
        // A transform that no projection uses keeps its recorded matrix.
        const uint32_t unused = b.viewProj(matrixTranslation({3, 0, 0}), frametest::frustum());
        b.pair(Color);
        b.projection(vp);
        b.call(0, 0);
        p.take(0);
        p.show(0, 1.0f, 1.0f, aspectScale);

        // Three matrices are expected: the two added above and one already at index 0.
        const std::vector<float> up = p.uploads.floats(p.slots[0], UploadTarget::InterpViewProjTransforms, 3 * 16);
        ASSERT_EQ(up.size(), 3u * 16);
        float4x4 got;
        std::memcpy(got.m, up.data() + vp * 16, sizeof(got.m));
        // With a scale of 4/3 the x elements are multiplied by 0.75, so more of the scene fits
        // across the wider target.
        const float f = c.widened ? 1.0f / aspectScale : 1.0f;
        expectNear(got, matrixMultiply(matrixTranslation({0, 0, -5}), widened(frametest::frustum(), f)), 1e-6f);
        std::memcpy(got.m, up.data() + unused * 16, sizeof(got.m));
        // Compared bit for bit, where the recomputed matrix above is allowed a tolerance.
        EXPECT_EQ(std::memcmp(got.m, b.d.viewProjTransforms[unused].m, sizeof(got.m)), 0);
    }
}

TEST(BufferProcessors, TheFreeCameraReplacesOnlyItsGroup) {
    Pipeline p;
    for (uint32_t s = 0; s < 2; s++) {
        WorkloadBuilder b(p.slots[s]);
        b.pair(Color);
        // Two cameras 10 apart make two perspective groups; adding s moves both by 1 from frame to
        // frame.
        for (float x : {0.0f, 10.0f}) {
            b.projection(b.viewProj(matrixTranslation({x + s, 0, 0}), frametest::frustum()));
            b.call(0, 0);
        }
    }
    float4x4 camera = matrixTranslation({0, 50, 0});
    p.slots[1].freeCameraEnabled = true;
    p.slots[1].freeCameraGroup = 1;
    p.slots[1].freeCameraView = camera;
    p.take(0);
    p.take(1);
    // Halfway between the frames, an interpolated group 0 would stand at x 0.5; the checks below
    // want the recorded 1.
    p.show(1, 0.5f, 0.0f);
    const DrawData &d = p.slots[1].drawData;
    ASSERT_EQ(p.matching[1].perspectiveGroups.size(), 2u);
    // Group 1 (view transform 2) looks through the free camera; group 0 is
    // shown as recorded, not interpolated: the free camera stops it.
    expectNear(d.interpViewTransforms[2], camera, 0.0f);
    expectNear(d.interpViewTransforms[1], d.viewTransforms[1], 0.0f);
    expectNear(d.interpViewProjTransforms[1], matrixMultiply(d.viewTransforms[1], d.projTransforms[1]), 1e-6f);
}

TEST(BufferProcessors, TilesShowThePreviousRectangleAtWeightZero) {
    AESK_NEEDS_VULKAN_DEVICE();
    Pipeline p;
    // A tile scrolling 12 quarter texels a frame; from the second matched
    // frame on it has a speed to interpolate with.
    for (uint32_t s = 0; s < 3; s++) {
        WorkloadBuilder b(p.slots[s]);
        const uint32_t vp = b.viewProj(matrixIdentity, frametest::frustum());
        b.pair(Color);
        b.projection(vp);
        DrawCall &call = b.call(0, 0);
        // The call covers one tile from index 0 on, which leaves the second tile unused.
        call.tileIndex = 0;
        call.tileCount = 1;
        RDPTile moving, still;
        moving.masks = moving.maskt = 32;
        moving.uls = 8.0f + 12.0f * s;
        moving.ult = 4.0f * s;
        moving.lrs = moving.uls + 124.0f;
        moving.lrt = 124.0f;
        // No call uses the second tile: it is not matched and keeps its
        // rectangle.
        still.uls = 100.0f + s;
        b.d.rdpTiles = {moving, still};
        b.d.callTiles.assign(2, {});
        b.d.callTiles[0].textureHash = 0x55;
        b.d.callTiles[1].textureHash = 0x66;
        p.take(s);
    }
    ASSERT_TRUE(p.results[2].tilesToInterpolate);
    const RDPTile &before = p.slots[1].drawData.rdpTiles[0];
    const RDPTile &now = p.slots[2].drawData.rdpTiles[0];
    for (float w : {0.0f, 0.5f, 1.0f}) {
        p.show(2, w, 0.0f);
        RDPTile tiles[2];
        const std::vector<float> up = p.uploads.floats(p.slots[2], UploadTarget::InterpRdpTiles, sizeof(tiles) / 4);
        ASSERT_EQ(up.size(), sizeof(tiles) / 4);
        std::memcpy(static_cast<void *>(tiles), up.data(), sizeof(tiles));
        // With uls at 20 in slot 1 and 32 in slot 2, weight 0.5 gives 26. Whole numbers blended at
        // 0, 0.5 and 1 have exact results here, so plain equality works.
        EXPECT_EQ(tiles[0].uls, before.uls + (now.uls - before.uls) * w);
        EXPECT_EQ(tiles[0].ult, before.ult + (now.ult - before.ult) * w);
        EXPECT_EQ(tiles[0].lrs, before.lrs + (now.lrs - before.lrs) * w);
        EXPECT_EQ(tiles[0].lrt, 124.0f);
        // This is slot 2's recorded value; blending would give 101 at weight 0.
        EXPECT_EQ(tiles[1].uls, 102.0f);
    }
}

TEST(BufferProcessors, NotWideProjectionsListTheirFirstEightCalls) {
    Pipeline p;
    char *text = nullptr;
    size_t size = 0;
    // open_memstream makes text and size valid when the stream is flushed or closed, so both are
    // read after fclose, and the buffer is the caller's to free.
    p.processors.projection.log = open_memstream(&text, &size);
    WorkloadBuilder b(p.slots[0]);
    b.pair(Color);
    b.projection(b.viewProj(matrixIdentity, frametest::frustum(), 0, 2047));
    for (int i = 0; i < 10; i++) {
        // Distinct triangle counts make the calls recognisable: call 7, the last one listed, has
        // 107.
        b.call(0, 0).triangleCount = 100 + i;
    }
    p.take(0);
    p.show(0, 1.0f, 1.0f, 1.5f);
    std::fclose(p.processors.projection.log);
    const std::string out(text, size);
    std::free(text);
    // The heading must open the output, and it gives the full count of 10 although eight calls are
    // listed.
    EXPECT_EQ(out.find("[proj] not wide: workload 0 proj 0 calls 10 origin 2047 isect 0,0-1280,960 "
                       "fbScissor 0,0-1280,960 projScissor 0,0-1280,960\n"),
              0u)
        << out;
    size_t calls = 0;
    for (size_t at = out.find("[proj]   call "); at != std::string::npos; at = out.find("[proj]   call ", at + 1)) {
        calls++;
    }
    EXPECT_EQ(calls, 8u);
    EXPECT_NE(out.find("[proj]   call 7 tris 107 L 0x00000000 H 0x00000000 geo 0x00000000 tex 0\n"), std::string::npos);
}

// A game hides an object by scaling it to nothing: its normals must stay
// finite, taking the previous frame's when it was matched.
TEST(BufferProcessors, AZeroScaleKeepsFiniteNormals) {
    Pipeline p;
    // The two matrices differ in scale alone. With a scale of 0 the upper 3x3 part is zero, so the
    // hidden matrix has no inverse to make normals from.
    const float4x4 visible = frametest::scaleRotateTranslate({1, 1, 1, 0}, 0.4f, {1, 2, 3, 0});
    const float4x4 hidden = frametest::scaleRotateTranslate({0, 0, 0, 0}, 0.4f, {1, 2, 3, 0});
    for (uint32_t s = 0; s < 2; s++) {
        WorkloadBuilder b(p.slots[s]);
        const uint32_t vp = b.viewProj(matrixIdentity, frametest::frustum());
        const uint16_t t = static_cast<uint16_t>(b.world(s == 0 ? visible : hidden));
        b.world(hidden);  // never matched
        b.pair(Color);
        b.projection(vp);
        b.call(t, t);
    }
    p.take(0);
    p.take(1);
    // Weight 1 shows the current frame's matrix itself, the one without an inverse.
    p.show(1, 1.0f, 0.5f);
    const std::vector<float4x4> &normals = p.slots[1].drawData.invTWorldMats;
    ASSERT_EQ(normals.size(), 3u);
    ASSERT_TRUE(p.matching[1].matches[1].worldInterpolations[1].interpolating);
    float4x4 expected;
    ASSERT_TRUE(matrixInverseTranspose(visible, expected));
    // The matched object takes over the normals of the visible matrix; the unmatched one has no
    // earlier frame to take them from and gets the identity.
    expectNear(normals[1], expected, 1e-6f);
    expectNear(normals[2], matrixIdentity, 0.0f);
}

TEST(BufferProcessors, BadInputUploadsOnlyFiniteFloats) {
    AESK_NEEDS_VULKAN_DEVICE();
    float4x4 nan = matrixIdentity, inf = matrixIdentity, mirrored = matrixIdentity, huge = matrixIdentity;
    nan.m[5] = NAN;
    inf.m[12] = INFINITY;
    mirrored.m[0] = -1.0f;
    // 3e38 is still finite, but a float ends near 3.4e38, so adding or multiplying two such values
    // overflows to infinity.
    huge.m[0] = huge.m[5] = huge.m[10] = 3e38f;
    float4x4 notProjective = frametest::frustum();
    // Element 11 carries z into w for row vectors; at 0 the projection no longer divides by depth.
    notProjective.m[11] = 0.0f;
    TransformGroup odd;
    odd.groupId = 0xFFFFFFFF;
    odd.interpolation = 9;
    odd.pos = odd.rot = odd.sca = odd.skew = odd.persp = 7;
    odd.vert = odd.tc = 5;
    odd.aspect = 200;
    struct Frame {
        float4x4 world, view, proj;
        float viewportScale;
        uint32_t worlds;  // how many copies of the world transform
    };
    struct Case {
        const char *name;
        std::array<Frame, 3> frames;
        TransformGroup group;
        float aspectScale;
    };
    const float4x4 id = matrixIdentity, fr = frametest::frustum();
    // Three frames run in sequence, so a bad matrix can be the previous frame, the current one, or
    // both. The counts 1, 40 and 3 in one case also give the frames world arrays of different
    // lengths.
    const Case cases[] = {
        {"zero matrices", {{{id, id, fr, 160, 1}, {float4x4{}, float4x4{}, float4x4{}, 160, 1}, {id, id, fr, 160, 1}}},
         {}, 1.5f},
        {"NaN", {{{id, id, fr, 160, 1}, {nan, nan, nan, 160, 1}, {nan, id, fr, 160, 1}}}, {}, 1.5f},
        {"infinity", {{{inf, id, fr, 160, 1}, {id, inf, fr, 160, 1}, {inf, id, inf, 160, 1}}}, {}, 1.5f},
        {"mirrored", {{{id, id, fr, 160, 1}, {mirrored, mirrored, fr, 160, 1}, {id, id, fr, 160, 1}}}, {}, 1.5f},
        {"huge", {{{id, id, fr, 160, 1}, {huge, huge, fr, 160, 1}, {id, huge, fr, 160, 1}}}, {}, 1.5f},
        {"not projective", {{{id, id, notProjective, 160, 1}, {id, id, notProjective, 160, 1}, {id, id, fr, 160, 1}}},
         {}, 1.5f},
        {"zero-size viewports", {{{id, id, fr, 0, 1}, {id, id, fr, 0, 1}, {id, id, fr, 0, 1}}}, {}, 1.5f},
        {"unknown group bytes", {{{id, id, fr, 160, 1}, {nan, id, fr, 160, 1}, {id, id, fr, 160, 1}}}, odd, 1.5f},
        {"wildly different workloads", {{{id, id, fr, 160, 1}, {mirrored, id, fr, 160, 40}, {nan, nan, fr, 160, 3}}},
         {}, 1.5f},
        {"a zero aspect scale", {{{id, id, fr, 160, 1}, {id, id, fr, 160, 1}, {id, id, fr, 160, 1}}}, {}, 0.0f},
        {"a NaN aspect scale", {{{id, id, fr, 160, 1}, {id, id, fr, 160, 1}, {id, id, fr, 160, 1}}}, {}, NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pipeline p;
        for (uint32_t s = 0; s < 3; s++) {
            const Frame &f = c.frames[s];
            WorkloadBuilder b(p.slots[s]);
            const uint32_t g = b.group(c.group);
            const uint32_t vp = b.viewProj(f.view, f.proj, g);
            b.d.viewports[vp].scale = {f.viewportScale, f.viewportScale, 1.0f};
            b.pair(Color);
            b.projection(vp);
            for (uint32_t k = 0; k < f.worlds; k++) {
                const uint16_t t =
                    static_cast<uint16_t>(b.world(f.world, g, {0, 0, 0, float(s), 1, 2}, {0, float(s) * 9000.0f}));
                b.call(t, t);
            }
            p.take(s);
        }
        // Slot 1 is shown against slot 0 and slot 2 against slot 1, so a bad middle frame is met
        // as the current and as the previous one. previousWeight follows the weight shown last, as
        // in a running display.
        for (uint32_t s = 1; s < 3; s++) {
            float previousWeight = 0.0f;
            for (float w : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}) {
                p.show(s, w, previousWeight, c.aspectScale);
                previousWeight = w;
            }
        }
        // Every element of the workload's array goes up, finite.
        size_t checked = 0;
        for (uint32_t s = 1; s < 3; s++) {
            const DrawData &d = p.slots[s].drawData;
            const std::pair<UploadTarget, size_t> arrays[] = {
                {UploadTarget::WorldMats, d.worldTransforms.size()},
                {UploadTarget::PrevWorldMats, d.worldTransforms.size()},
                {UploadTarget::InvTWorldMats, d.worldTransforms.size()},
                {UploadTarget::InterpViewProjTransforms, d.viewProjTransforms.size()},
            };
            for (const auto &[target, count] : arrays) {
                // A target that was not sent is passed over; the count checked at the end makes
                // sure that at least one array was looked at.
                if (!DeviceUploads::sent(p.slots[s], target)) {
                    continue;
                }
                const std::vector<float> up = p.uploads.floats(p.slots[s], target, count * 16);
                ASSERT_EQ(up.size(), count * 16) << "upload target " << int(target);
                for (float v : up) {
                    ASSERT_TRUE(std::isfinite(v)) << "upload target " << int(target);
                }
                checked++;
            }
        }
        EXPECT_GT(checked, 0u);
    }
}

// An object turning and moving at 20 Hz, shown at 60 Hz: three displayed
// frames per game frame, at weights 1/3, 2/3 and 1. From its second matched
// game frame on, the object's matrix is interpolated through its
// decompositions, which Eigen's slerp of the rotation and a linear blend of
// scale and position must reproduce.
TEST(BufferProcessors, A20HzObjectShownAt60HzFollowsTheReference) {
    AESK_NEEDS_VULKAN_DEVICE();
    const Eigen::Vector3f axis = Eigen::Vector3f(1, 2, 0.5f).normalized();
    // The angle grows by 0.7 a frame from 0.2: frame 1 stands at 0.9 and frame 2 at 1.6, so weight
    // 1/3 means about 1.13.
    auto rotation = [&](int frame) { return Eigen::Quaternionf(Eigen::AngleAxisf(0.7f * frame + 0.2f, axis)); };
    auto position = [](int frame) { return Eigen::Vector3f(3.0f * frame, 1.0f - 0.5f * frame, -10.0f); };
    const Eigen::Vector3f scale(1.5f, 1.5f, 1.5f);
    // Eigen's rotation acts on column vectors and these matrices on row vectors, so it is written
    // transposed, as r(col, row). The scale multiplies whole rows and is thus applied before the
    // rotation; the translation fills the last row.
    auto world = [&](int frame) {
        const Eigen::Matrix3f r = rotation(frame).toRotationMatrix();
        float4x4 m = matrixIdentity;
        for (int row = 0; row < 3; row++) {
            for (int col = 0; col < 3; col++) {
                m.m[row * 4 + col] = scale[row] * r(col, row);
            }
        }
        const Eigen::Vector3f t = position(frame);
        m.m[12] = t.x();
        m.m[13] = t.y();
        m.m[14] = t.z();
        return m;
    };

    Pipeline p;
    for (uint32_t s = 0; s < 3; s++) {
        WorkloadBuilder b(p.slots[s]);
        // The camera moves back by 1 a frame, from z -6 in slot 1 to -7 in slot 2.
        const uint32_t vp = b.viewProj(matrixTranslation({0, 0, -5.0f - s}), frametest::frustum());
        const uint16_t t = static_cast<uint16_t>(b.world(world(int(s))));
        b.pair(Color);
        b.projection(vp);
        b.call(t, t);
        p.take(s);
    }
    float previousWeight = 0.0f;
    for (float w : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}) {
        p.show(2, w, previousWeight);
        // One show uploads two matrices for the object: one at this weight and one at that of the
        // frame displayed before. In the first pass the latter is 0, which is game frame 1 itself.
        for (const auto &[weight, target] :
             {std::pair{w, UploadTarget::WorldMats}, std::pair{previousWeight, UploadTarget::PrevWorldMats}}) {
            const Eigen::Matrix3f r = rotation(1).slerp(weight, rotation(2)).toRotationMatrix();
            const Eigen::Vector3f t = position(1) + (position(2) - position(1)) * weight;
            const std::vector<float> up = p.uploads.floats(p.slots[2], target, 2 * 16);
            ASSERT_EQ(up.size(), 2u * 16);
            for (int row = 0; row < 3; row++) {
                for (int col = 0; col < 3; col++) {
                    // The object is matrix 1, so its elements begin at 16; 28 to 30 below are 16
                    // plus 12 to 14, the translation.
                    EXPECT_NEAR(up[16 + row * 4 + col], scale[row] * r(col, row), 1e-5f)
                        << "weight " << weight;
                }
            }
            EXPECT_NEAR(up[28], t.x(), 1e-5f);
            EXPECT_NEAR(up[29], t.y(), 1e-5f);
            EXPECT_NEAR(up[30], t.z(), 1e-5f);
        }
        // The normals are those of the shown matrix, as Eigen inverts it.
        const Eigen::Matrix4f shown =
            Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(p.slots[2].drawData.worldMats[1].m);
        // The row-major map above gives Eigen the same rows and columns, so element i is row i /
        // 4, column i % 4.
        const Eigen::Matrix4f normals = shown.inverse().transpose();
        for (int i = 0; i < 16; i++) {
            EXPECT_NEAR(p.slots[2].drawData.invTWorldMats[1].m[i], normals(i / 4, i % 4), 1e-5f);
        }
        // The camera moves linearly from the previous game frame's place.
        const float4x4 &viewProj = p.slots[2].drawData.interpViewProjTransforms[1];
        // Between z -6 and -7, the camera stands at -6 - w; for example -6.5 would be halfway.
        expectNear(viewProj, matrixMultiply(matrixTranslation({0, 0, -6.0f - w}), frametest::frustum()), 1e-5f);
        previousWeight = w;
    }
}
