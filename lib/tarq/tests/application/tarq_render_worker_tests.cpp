// Render workers on the real device (lavapipe here), with strov's validation
// layer check: any validation error fails the test.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/render_worker.h"
#include "vulkan/vulkan_objects.h"

using namespace Tarq;
using strov::RenderCommandListType;

class TarqRenderWorker : public strov::test::ValidatedDeviceTest {};

TEST_F(TarqRenderWorker, AnEmptyScopeReturnsOnceTheFenceIsReached) {
    RenderWorker worker(device.get(), "Workload Graphics", RenderCommandListType::DIRECT);
    EXPECT_EQ(worker.name, "Workload Graphics");
    EXPECT_EQ(worker.device, device.get());
    // Reused for every submission: each scope must find the fence reset.
    for (int i = 0; i < 3; i++) {
        RenderWorkerExecution execution(&worker);
    }
    EXPECT_EQ(static_cast<strov::VulkanCommandQueue *>(worker.commandQueue.get())->type, RenderCommandListType::DIRECT);
}

TEST_F(TarqRenderWorker, RecordedWorkIsCompleteWhenTheScopeCloses) {
    const std::pair<const char *, RenderCommandListType> workers[] = {
        {"Texture Direct", RenderCommandListType::DIRECT},
        {"Texture Copy", RenderCommandListType::COPY},
    };
    for (const auto &[name, type] : workers) {
        SCOPED_TRACE(name);
        RenderWorker worker(device.get(), name, type);
        // The copy worker's queue is a copy queue; copies are what it records.
        EXPECT_EQ(static_cast<strov::VulkanCommandQueue *>(worker.commandQueue.get())->type, type);
        std::vector<uint32_t> values(1024);
        std::iota(values.begin(), values.end(), uint32_t(type) << 16);
        const uint64_t size = values.size() * sizeof(uint32_t);
        auto upload = device->createBuffer(strov::RenderBufferDesc::UploadBuffer(size));
        memcpy(upload->map(), values.data(), size);
        upload->unmap();
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(size));
        {
            RenderWorkerExecution execution(&worker);
            worker.commandList->copyBufferRegion(readback.get(), upload.get(), size);
        }
        std::vector<uint32_t> copied(values.size());
        memcpy(copied.data(), readback->map(), size);
        readback->unmap();
        EXPECT_EQ(copied, values);
    }
}

TEST_F(TarqRenderWorker, ExplicitRecordingSubmitsAndWaits) {
    RenderWorker worker(device.get(), "Present Graphics", RenderCommandListType::DIRECT);
    const uint32_t value = 0x5EED1234u;
    auto upload = device->createBuffer(strov::RenderBufferDesc::UploadBuffer(sizeof(value)));
    memcpy(upload->map(), &value, sizeof(value));
    upload->unmap();
    auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(sizeof(value)));
    worker.commandList->begin();
    worker.commandList->copyBufferRegion(readback.get(), upload.get(), sizeof(value));
    worker.commandList->end();
    worker.execute();
    worker.wait();
    uint32_t copied = 0;
    memcpy(&copied, readback->map(), sizeof(copied));
    readback->unmap();
    EXPECT_EQ(copied, value);
}
