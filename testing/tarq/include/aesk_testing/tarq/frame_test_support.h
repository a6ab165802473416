#pragma once
// Builders of small workloads for the frame-matching and buffer-processor
// tests, and the device uploader they send to.
#include <array>
#include <memory>
#include <cstring>
#include <vector>

#include "strov_validation.h"
#include "tarq/buffer_uploader.h"
#include "tarq/frame_matching.h"
#include "tarq/matrix.h"
#include "tarq/render_worker.h"
#include "tarq/workload.h"

namespace Tarq::frametest {

// The device uploader on the first Vulkan device, with the validation
// layer: what frame matching and the buffer processors hand it is copied by
// its thread, recorded on a worker as workload processing records it, and
// read back from the workloads' device buffers. Declare it before the
// workloads, whose buffers go before the device.
class DeviceUploads {
public:
    std::unique_ptr<strov::RenderInterface> renderInterface;
    std::unique_ptr<strov::RenderDevice> device;
    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<BufferUploader> uploader;

    // False without a device.
    bool open() {
        strov::test::startValidation();
        renderInterface = strov::createInterface(strov::Api::Vulkan);
        if (renderInterface == nullptr) {
            return false;
        }
        device = renderInterface->createDevice("");
        if (device == nullptr) {
            return false;
        }
        worker = std::make_unique<RenderWorker>(device.get(), "Uploads", strov::RenderCommandListType::DIRECT);
        uploader = std::make_unique<BufferUploader>(device.get());
        return true;
    }

    ~DeviceUploads() {
        const bool opened = renderInterface != nullptr;
        uploader.reset();
        worker.reset();
        device.reset();
        renderInterface.reset();
        if (opened) {
            strov::test::expectNoValidationErrors();
        }
    }

    BufferUploader *get() const { return uploader.get(); }

    // Waits for what was submitted and copies it into the device buffers.
    void flush() {
        uploader->wait();
        RenderWorkerExecution execution(worker.get());
        uploader->commandListBeforeBarriers(worker.get());
        uploader->commandListCopyBuffers(worker.get());
        uploader->commandListAfterBarriers(worker.get());
    }

    // Whether anything was ever sent to the workload's buffer of `target`.
    static bool sent(Workload &workload, UploadTarget target) {
        return uploadSlot(workload, target).deviceBuffer != nullptr;
    }

    // The first `count` floats of the workload's device buffer of `target`
    // (empty when it has none or a smaller one), after a flush.
    std::vector<float> floats(Workload &workload, UploadTarget target, size_t count) {
        flush();
        const BufferSlot &slot = uploadSlot(workload, target);
        const uint64_t size = count * sizeof(float);
        if (slot.deviceBuffer == nullptr || slot.capacity < size || size == 0) {
            return {};
        }
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(size));
        {
            RenderWorkerExecution execution(worker.get());
            worker->commandList->copyBufferRegion(readback.get(), slot.deviceBuffer.get(), size);
        }
        std::vector<float> result(count);
        std::memcpy(result.data(), readback->map(), size);
        readback->unmap();
        return result;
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
