// Frame matching: grouping, pairing of groups, and pairing of transforms,
// tiles and look-ats between two workloads, case by case.
#include <gtest/gtest.h>

#include <array>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/tarq/frame_test_support.h"
#include "tarq/draw_data.h"
#include "tarq/frame_matching.h"
#include "tarq/matrix.h"

using namespace Tarq;
using frametest::DeviceUploads;
using frametest::WorkloadBuilder;

namespace {

// Two distinct colour image addresses. An object drawn to another colour than the current pair's
// makes buildObjects open a new framebuffer pair.
constexpr uint32_t ColorA = 0x100000, ColorB = 0x200000;

// Four workload slots, each with a matching of its own. A test fills the slots, calls group(0) and
// then match(1), match(2) in order, because each match reads the groups and results left in the
// matching of the slot before.
struct Frames {
    std::array<Workload, 4> slots;
    std::array<FrameMatching, 4> matching;

    void group(uint32_t slot) { matching[slot].groupProjections(slots, &slot, 1); }
    // Matches slot `slot` against the one before it, both grouped.
    FrameMatching::Result match(uint32_t slot, DeviceUploads *uploads = nullptr) {
        // The current slot is grouped here, so callers group only the first one themselves. The
        // slot must be at least 1, since slot - 1 would wrap below zero.
        group(slot);
        return matching[slot].matchGroups(uploads != nullptr ? uploads->worker.get() : nullptr, slots,
                                          matching[slot - 1], uploads != nullptr ? uploads->get() : nullptr);
    }
    // The matches array is indexed by workload slot, so a matching keeps its own slot's result
    // under the same number.
    WorkloadMatch &result(uint32_t slot) { return matching[slot].matches[slot]; }
};

// One object: a world transform under a camera, drawn by one call.
struct Object {
    float4x4 world = matrixIdentity;
    TransformGroup group;
    // Objects with equal viewX and colour fall into one projection group, and a different viewX
    // puts them in another.
    float viewX = 0.0f;
    uint32_t color = ColorA;
};

// Each object adds its own transform group, view-projection, world transform, projection and call.
// It appends to the workload, so calling it twice on one slot adds further objects with higher
// transform indices.
void buildObjects(Workload &w, std::initializer_list<Object> objects) {
    WorkloadBuilder b(w);
    for (const Object &o : objects) {
        const uint32_t g = b.group(o.group);
        const uint32_t vp = b.viewProj(matrixTranslation({o.viewX, 0, -5}), frametest::frustum());
        const uint16_t t = static_cast<uint16_t>(b.world(o.world, g));
        // The count is tested first because an empty workload has no current pair to ask for its
        // colour.
        if (w.framebufferPairCount == 0 || w.currentFramebufferPair().colorAddress != o.color) {
            b.pair(o.color);
        }
        b.projection(vp);
        // The same index is passed twice, so the call refers to this object's transform alone.
        b.call(t, t);
    }
}

}  // namespace

// Both projections start out alike and each case changes how the second one is drawn, so a count
// of 2 shows that the change is part of the grouping key and a count of 1 that it is not.
TEST(FrameMatching, ProjectionsGroupByImageAndMatrices) {
    struct Case {
        const char *name;
        uint32_t color2, depth1, depth2;
        uint32_t otherModeL;  // bit 4 depth read, bit 5 depth write
        float viewX2;
        uint32_t groups;
    };
    // The two rows with depth addresses differ only in otherModeL: 0x30 sets both depth bits and
    // splits the groups, 0 leaves the differing addresses without effect.
    const Case cases[] = {
        {"one colour image, no depth", ColorA, 0, 0, 0, 0.0f, 1},
        {"two colour images", ColorB, 0, 0, 0, 0.0f, 2},
        {"one colour image, two depth images in use", ColorA, 0x300000, 0x400000, 0x30, 0.0f, 2},
        {"one colour image, two depth images unused", ColorA, 0x300000, 0x400000, 0, 0.0f, 1},
        {"one colour image, other view", ColorA, 0, 0, 0, 1.0f, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Workload, 4> slots;
        WorkloadBuilder b(slots[0]);
        const uint32_t vp1 = b.viewProj(matrixIdentity, frametest::frustum());
        // With viewX2 at 0 this matrix equals the first one but is added separately, so the
        // one-group rows need equal values to be enough, not equal indices.
        const uint32_t vp2 = b.viewProj(matrixTranslation({c.viewX2, 0, 0}), frametest::frustum());
        b.pair(ColorA, c.depth1);
        b.projection(vp1);
        b.call(0, 0, c.otherModeL);
        // The second projection gets a pair of its own even when the colour stays the same, so one
        // group can span several framebuffer pairs.
        b.pair(c.color2, c.depth2);
        b.projection(vp2);
        b.call(0, 0, c.otherModeL);
        FrameMatching m;
        const uint32_t slot = 0;
        m.groupProjections(slots, &slot, 1);
        EXPECT_EQ(m.perspectiveGroups.size(), c.groups);
        EXPECT_EQ(m.otherGroups.size(), 0u);
        // There is one match entry for each workload slot, although only one slot was grouped.
        EXPECT_EQ(m.matches.size(), 4u);
    }
}

TEST(FrameMatching, GroupsPairByDistanceWithTiesToLowerIndices) {
    struct Case {
        const char *name;
        std::vector<float> previousViews, currentViews;
        // For each current group, the previous group it continues (-1: none).
        std::vector<int> expected;
    };
    // In the first row the view at 9 lies 1 away from 10 and the view at 1 lies 1 away from 0,
    // giving {1, 0}, where pairing by position would give {0, 1}. In the second row only the view
    // at 0.5 wins the single previous group, as 5 and 7 are farther off.
    const Case cases[] = {
        {"closest pairs", {0.0f, 10.0f}, {9.0f, 1.0f}, {1, 0}},
        {"surplus current groups stay unmatched", {0.0f}, {5.0f, 0.5f, 7.0f}, {-1, 0, -1}},
        {"equal scores go to the lower current group", {0.0f}, {1.0f, -1.0f}, {0, -1}},
        {"then to the lower previous group", {1.0f, -1.0f}, {0.0f}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frames f;
        auto build = [](Workload &w, const std::vector<float> &views) {
            WorkloadBuilder b(w);
            // All views share one pair, so the camera alone tells the groups apart.
            b.pair(ColorA);
            for (float x : views) {
                b.projection(b.viewProj(matrixTranslation({x, 0, 0}), frametest::frustum()));
                b.call(0, 0);
            }
        };
        build(f.slots[0], c.previousViews);
        build(f.slots[1], c.currentViews);
        f.group(0);
        f.match(1);
        const WorkloadMatch &m = f.result(1);
        ASSERT_TRUE(m.matched);
        for (size_t g = 0; g < c.expected.size(); g++) {
            // View-projection transform g + 1 belongs to group g.
            const TransformInterpolation &r = m.viewProjInterpolations[g + 1];
            if (c.expected[g] < 0) {
                EXPECT_FALSE(r.interpolating) << "group " << g;
            } else {
                EXPECT_TRUE(r.interpolating) << "group " << g;
                // Both sides carry the offset of one: an expected previous group 1 means previous
                // transform 2.
                EXPECT_EQ(r.previousIndex, uint32_t(c.expected[g] + 1)) << "group " << g;
            }
        }
    }
}

TEST(FrameMatching, PresetLightsJoinPerspectiveProjectionsOnceAcrossRegrouping) {
    // A paused game repeats its last workload, which is grouped again each
    // time it is shown: its projections must not gain the preset lights anew.
    Frames f;
    buildObjects(f.slots[0], {Object{}});
    Projection &projection = f.slots[0].framebufferPairs[0].projections[0];
    ProjectionLight own;
    own.position = {1, 2, 3};
    // The projection's own light goes in before any grouping, so it holds index 0 and the two
    // presets follow at 1 and 2.
    projection.addLight(own);
    ProjectionLight preset;
    preset.position = {7, 8, 9};
    f.slots[0].presetRecords = {preset, preset};
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        f.group(0);
        // One own light plus two presets make 3 in every round. Appending the presets anew would
        // give 5 in the second round and 7 in the third.
        ASSERT_EQ(projection.lightCount, 3u);
        EXPECT_EQ(projection.lights[0].position.x, 1.0f);
        EXPECT_EQ(projection.lights[2].position.z, 9.0f);
    }
}

TEST(FrameMatching, WorldTransformsPairByGroupIdsAndScores) {
    auto group = [](uint32_t id, uint8_t order) {
        TransformGroup g;
        g.groupId = id;
        g.order = order;
        return g;
    };
    float4x4 mirrored = matrixTranslation({1, 0, 0});
    // Negating one diagonal element flips the x axis and turns the determinant from 1 to -1, which
    // makes the transform a mirror image of the previous identity.
    mirrored.m[0] = -1.0f;
    struct Case {
        const char *name;
        TransformGroup previous, current;
        float4x4 currentWorld;
        bool interpolates;
    };
    // Every row moves the object by 1 along x, so the ids and the order decide the outcome, except
    // in the last row, where only the mirroring differs from the first. Order 1 stands for pairing
    // by call key and order 0 for the id map, and id 0 is refused by both.
    const Case cases[] = {
        {"always-match id by call key", group(0xFFFFFFFF, 1), group(0xFFFFFFFF, 1), matrixTranslation({1, 0, 0}),
         true},
        {"id 0 never, although the call keys match", group(0, 1), group(0, 1), matrixTranslation({1, 0, 0}), false},
        {"equal ids in order by call key", group(7, 1), group(7, 1), matrixTranslation({1, 0, 0}), true},
        {"equal ids by the id map", group(7, 0), group(7, 0), matrixTranslation({1, 0, 0}), true},
        {"id 0 by the id map neither", group(0, 0), group(0, 0), matrixTranslation({1, 0, 0}), false},
        {"different ids", group(7, 0), group(8, 0), matrixTranslation({1, 0, 0}), false},
        {"mirrored is never matched by score", group(0xFFFFFFFF, 1), group(0xFFFFFFFF, 1), mirrored, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frames f;
        buildObjects(f.slots[0], {{matrixIdentity, c.previous}});
        buildObjects(f.slots[1], {{c.currentWorld, c.current}});
        f.group(0);
        f.match(1);
        // The first world transform buildObjects adds has index 1. Index 0 is what calls use in
        // the tests that add no world transform.
        const TransformInterpolation &r = f.result(1).worldInterpolations[1];
        EXPECT_EQ(bool(r.interpolating), c.interpolates);
        if (c.interpolates) {
            EXPECT_EQ(r.previousIndex, 1u);
        }
    }
}

TEST(FrameMatching, ClosestWorldTransformsPairFirst) {
    Frames f;
    // Under each of two cameras the previous frame's three objects lie 0, 10
    // and 20 along x; the current frame draws them in the opposite order,
    // each moved by one.
    for (float camera : {0.0f, 50.0f}) {
        // The first pass makes transforms 1 to 3 for camera 0 and the second makes 4 to 6 for
        // camera 50.
        buildObjects(f.slots[0], {{matrixTranslation({camera, 0, 0}), {}, camera},
                                  {matrixTranslation({camera + 10, 0, 0}), {}, camera},
                                  {matrixTranslation({camera + 20, 0, 0}), {}, camera}});
        buildObjects(f.slots[1], {{matrixTranslation({camera + 21, 0, 0}), {}, camera},
                                  {matrixTranslation({camera + 11, 0, 0}), {}, camera},
                                  {matrixTranslation({camera + 1, 0, 0}), {}, camera}});
    }
    f.group(0);
    f.match(1);
    // One group per camera; the calls of a group share their key.
    const WorkloadMatch &m = f.result(1);
    ASSERT_EQ(f.matching[1].perspectiveGroups.size(), 2u);
    for (uint32_t first : {1u, 4u}) {
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_TRUE(m.worldInterpolations[first + k].interpolating) << first + k;
            // For first = 1 and k = 0 the object at 21 must pair with the one at 20, which is
            // transform 3 = 1 + 2 - 0, at distance 1. Pairing in draw order would choose transform
            // 1 at distance 21.
            EXPECT_EQ(m.worldInterpolations[first + k].previousIndex, first + 2 - k) << first + k;
        }
    }
}

TEST(FrameMatching, TileDeltasKeepTheirSpeedAcrossWraps) {
    struct Case {
        const char *name;
        int32_t mask;
        float thirdStep;  // uls moves 4, 4 again... then by this
        float delta;      // the delta after the third frame
    };
    // Mask 32: the wrap period is 128 quarter texels.
    const Case cases[] = {
        {"a steady step", 32, 4.0f, 4.0f},
        {"a new speed", 32, 8.0f, 8.0f},
        {"a whole period", 32, 128.0f, 4.0f},
        {"half a period", 32, 64.0f, 4.0f},
        {"a step and a period", 32, 132.0f, 4.0f},
        {"a zero mask never moves", 0, 4.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frames f;
        const float uls[3] = {0.0f, 4.0f, 4.0f + c.thirdStep};
        for (uint32_t s = 0; s < 3; s++) {
            buildObjects(f.slots[s], {{}});
            RDPTile tile;
            tile.masks = c.mask;
            tile.maskt = c.mask;
            tile.uls = uls[s];
            // The lower edge moves along with uls, so the extent stays 124 quarter texels and the
            // tile shifts without resizing.
            tile.lrs = uls[s] + 124.0f;
            f.slots[s].drawData.rdpTiles.push_back(tile);
            CallTile callTile;
            // The hash is the same in all three frames, which leaves the position as the only
            // difference between the tiles.
            callTile.textureHash = 0x1234;
            f.slots[s].drawData.callTiles.push_back(callTile);
            DrawCall &call = f.slots[s].framebufferPairs[0].projections[0].drawCalls[0];
            // This ties the call to the single call tile pushed above; the tiles are reached
            // through the calls.
            call.tileIndex = 0;
            call.tileCount = 1;
        }
        f.group(0);
        const FrameMatching::Result second = f.match(1);
        EXPECT_TRUE(second.tilesToInterpolate);
        // This must follow match(1), whose result holds the speed of the first step that the third
        // frame is compared with.
        const FrameMatching::Result third = f.match(2);
        EXPECT_TRUE(third.tilesToInterpolate);
        const TileMatch &t = f.result(2).tileMatches[0];
        // This holds for the zero mask too: the tile counts as interpolating, only with a delta of
        // 0.
        EXPECT_TRUE(t.interpolate);
        EXPECT_EQ(t.delta.x, c.delta);
        // Shown at weight 0, the tile sits one step back from where it is.
        EXPECT_EQ(t.previous.x, uls[2] - (c.mask == 0 ? 0.0f : 4.0f));
    }
}

TEST(FrameMatching, LookAtsPairThroughTheirCalls) {
    Frames f;
    for (uint32_t s = 0; s < 2; s++) {
        buildObjects(f.slots[s], {{}});
        DrawData &d = f.slots[s].drawData;
        d.lookAts.push_back({{1, 0, 0}, {0, 1, 0}});
        // The second look-at's x is 0 in the first frame and 0.5 in the second, which is the
        // deltaX expected below.
        d.lookAts.push_back({{s * 0.5f, 1, 0}, {0, 0, 1}});
        // Index 1 sits above the two low bits, so the vertex refers to the second look-at.
        d.srcLookAtIndices = {uint16_t(1 << 2)};
        // All three corners use vertex 0, so a single look-at index serves the whole triangle.
        d.srcFaceIndices = {0, 0, 0};
        f.slots[s].framebufferPairs[0].projections[0].drawCalls[0].geometryMode = (1u << 17) | (1u << 18);
    }
    f.group(0);
    const FrameMatching::Result r = f.match(1);
    EXPECT_TRUE(r.lookAtsToInterpolate);
    const LookAtMatch &l = f.result(1).lookAtMatches[1];
    EXPECT_TRUE(l.interpolate);
    EXPECT_EQ(l.deltaX.x, 0.5f);
    // The first look-at is equal in both frames but no call refers to it, so it stays unpaired.
    EXPECT_FALSE(f.result(1).lookAtMatches[0].interpolate);
}

TEST(FrameMatching, ChangedVerticesUploadTheirVelocities) {
    AESK_NEEDS_VULKAN_DEVICE();
    // Before the workloads, whose buffers go first.
    DeviceUploads uploads;
    ASSERT_TRUE(uploads.open());
    Frames f;
    TransformGroup g;
    g.vert = 1;
    g.tc = 1;
    for (uint32_t s = 0; s < 2; s++) {
        WorkloadBuilder b(f.slots[s]);
        const uint32_t gi = b.group(g);
        const uint32_t vp = b.viewProj(matrixIdentity, frametest::frustum());
        // Only the second vertex changes between the frames: its y and its second texture
        // coordinate go from 0 to 1.
        b.world(matrixIdentity, gi, {0, 0, 0, 1, float(s), 0}, {0, 0, 4, float(s)});
        b.pair(ColorA);
        b.projection(vp);
        b.call(1, 1);
    }
    f.group(0);
    const FrameMatching::Result r = f.match(1, &uploads);
    EXPECT_TRUE(r.velocitiesUploaded);
    // Velocities are current minus previous, three floats per vertex. The second vertex's constant
    // x of 1 therefore gives 0 and its y gives 1 - 0 = 1.
    EXPECT_EQ(uploads.floats(f.slots[1], UploadTarget::SrcVel, 6), (std::vector<float>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(uploads.floats(f.slots[1], UploadTarget::SrcTcVel, 4), (std::vector<float>{0, 0, 0, 1}));
    // The velocities' buffers are the draw data's, with its one float view.
    EXPECT_EQ(&uploadSlot(f.slots[1], UploadTarget::SrcVel), &f.slots[1].drawBuffers[DrawBufferSlot::SrcVel]);
    EXPECT_EQ(uploadSlot(f.slots[1], UploadTarget::SrcVel).views.size(), 1u);
    EXPECT_FALSE(DeviceUploads::sent(f.slots[0], UploadTarget::SrcVel)) << "the previous frame keeps its buffers";

    // Nothing changed: nothing to upload.
    Frames still;
    for (uint32_t s = 0; s < 2; s++) {
        buildObjects(still.slots[s], {{}});
    }
    still.group(0);
    EXPECT_FALSE(still.match(1, &uploads).velocitiesUploaded);
    EXPECT_FALSE(DeviceUploads::sent(still.slots[1], UploadTarget::SrcVel));
    EXPECT_FALSE(DeviceUploads::sent(still.slots[1], UploadTarget::SrcTcVel));
}
