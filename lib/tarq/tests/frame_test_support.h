#pragma once
// Builders of small workloads for the frame-matching and buffer-processor
// tests, and an uploader that records what it was handed.
#include <array>
#include <cstring>
#include <vector>

#include "tarq/buffer_upload.h"
#include "tarq/math.h"
#include "tarq/workload.h"

namespace Tarq::frametest {

// Stands in for the device uploader, which does not take upload lists yet;
// it goes when the real one does. Keeps a copy of every submitted range, as
// the device would see it at submission.
class RecordingUploader : public BufferUploadSubmitter {
public:
    struct Range {
        BufferUpload upload;
        std::vector<float> floats;
    };

    std::vector<std::vector<Range>> lists;

    void submit(RenderWorker *, const std::vector<BufferUpload> &uploads) override {
        std::vector<Range> &list = lists.emplace_back();
        for (const BufferUpload &u : uploads) {
            Range r{u, {}};
            const size_t bytes = u.elementCount * u.elementStride;
            r.floats.resize(bytes / sizeof(float));
            if (bytes != 0) {
                std::memcpy(r.floats.data(), u.data, bytes);
            }
            list.push_back(std::move(r));
        }
    }

    const Range *find(UploadTarget target, uint32_t slot) const {
        for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
            for (const Range &r : *it) {
                if (r.upload.target == target && r.upload.workloadSlot == slot) {
                    return &r;
                }
            }
        }
        return nullptr;
    }
};

inline float4x4 scaleRotateTranslate(float4 scale, float angleY, float4 translation) {
    float4x4 m = matrixMultiply(matrixIdentity, matrixRotationY(angleY));
    for (int row = 0; row < 3; row++) {
        const float s = row == 0 ? scale.x : row == 1 ? scale.y : scale.z;
        for (int c = 0; c < 3; c++) {
            m.m[row * 4 + c] *= s;
        }
    }
    m.m[12] = translation.x;
    m.m[13] = translation.y;
    m.m[14] = translation.z;
    return m;
}

// A 320x240 perspective-like projection (an ordinary frustum, w = -z).
inline float4x4 frustum() {
    float4x4 p{};
    p.m[0] = 1.0f;
    p.m[5] = 1.333f;
    p.m[10] = -1.01f;
    p.m[11] = -1.0f;
    p.m[14] = -2.0f;
    return p;
}

// Appends to one workload: transforms, groups, vertices, a pair, its
// projections and their draw calls.
class WorkloadBuilder {
public:
    explicit WorkloadBuilder(Workload &workload) : w(workload), d(workload.drawData) {}

    uint32_t group(const TransformGroup &g) {
        d.transformGroups.push_back(g);
        return static_cast<uint32_t>(d.transformGroups.size() - 1);
    }

    // A view-projection transform with a viewport of the whole 320x240 image.
    uint32_t viewProj(const float4x4 &view, const float4x4 &proj, uint32_t groupIndex = 0,
                      uint16_t origin = 2048) {
        d.viewTransforms.push_back(view);
        d.projTransforms.push_back(proj);
        d.viewProjTransforms.push_back(matrixMultiply(view, proj));
        d.viewports.push_back({{160.0f, 120.0f, 1.0f}, {160.0f, 120.0f, 0.0f}});
        d.viewportClipRatios.push_back({1, 1, -1, -1});
        d.viewportOrigins.push_back(origin);
        d.viewProjGroupIndices.push_back(groupIndex);
        return static_cast<uint32_t>(d.viewProjTransforms.size() - 1);
    }

    // A world transform moving `vertices` new vertices at the given
    // positions (three floats each) and texture coordinates (two each).
    uint32_t world(const float4x4 &m, uint32_t groupIndex = 0, const std::vector<float> &positions = {},
                   const std::vector<float> &texCoords = {}) {
        d.worldTransforms.push_back(m);
        d.transformGroupIndices.push_back(groupIndex);
        d.worldTransformVertexStarts.push_back(static_cast<uint32_t>(d.srcWorldIndices.size()));
        d.worldTransformSegmentedAddresses.push_back(0);
        d.worldTransformPhysicalAddresses.push_back(0);
        const uint32_t index = static_cast<uint32_t>(d.worldTransforms.size() - 1);
        const size_t count = positions.size() / 3;
        for (size_t v = 0; v < count; v++) {
            d.srcPos.insert(d.srcPos.end(), positions.begin() + v * 3, positions.begin() + v * 3 + 3);
            d.srcTc.push_back(v * 2 < texCoords.size() ? texCoords[v * 2] : 0.0f);
            d.srcTc.push_back(v * 2 + 1 < texCoords.size() ? texCoords[v * 2 + 1] : 0.0f);
            d.srcWorldIndices.push_back(static_cast<uint16_t>(index));
            d.srcVel.insert(d.srcVel.end(), {0.0f, 0.0f, 0.0f});
            d.srcTcVel.insert(d.srcTcVel.end(), {0.0f, 0.0f});
        }
        return index;
    }

    // A new pair drawing into `colorAddress` (320 wide, 16-bit), scissor the
    // whole image.
    void pair(uint32_t colorAddress, uint32_t depthAddress = 0) {
        w.addFramebufferPair(colorAddress, 0, 2, 320, depthAddress);
        w.currentFramebufferPair().fbScissor = FixedRect(0, 0, 320 * 4, 240 * 4);
    }

    void projection(uint32_t viewProjIndex, uint32_t type = Projection::Perspective) {
        w.currentFramebufferPair().addProjection(viewProjIndex, type);
    }

    // A call of the last projection over world transforms [first, last].
    DrawCall &call(uint16_t first, uint16_t last, uint32_t otherModeL = 0, uint32_t combine = 0x11111111u) {
        DrawCall c;
        c.minIndex = first;
        c.maxIndex = last;
        c.triangleCount = 2;
        c.combine.word0 = combine;
        c.combine.word1 = ~combine;
        c.otherModeL = otherModeL;
        c.scissor = FixedRect(0, 0, 320 * 4, 240 * 4);
        w.currentFramebufferPair().addDrawCall(c);
        Projection &p = w.currentFramebufferPair().projections[w.currentFramebufferPair().projectionCount - 1];
        return p.drawCalls[p.drawCallCount - 1];
    }

    Workload &w;
    DrawData &d;
};

}  // namespace Tarq::frametest
