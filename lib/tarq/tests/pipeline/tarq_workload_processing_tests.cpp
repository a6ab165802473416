// Workload processing on lavapipe with the validation layer: what a pair's
// colour target holds after "Tarq Workload" rendered a frame, read back
// through the framebuffer read-back path into the image's own 16-bit pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "strov_validation.h"
#include "tarq/buffer_uploader.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/workload_queue.h"

using namespace Tarq;

namespace {

constexpr uint32_t Address = 0x100000;
constexpr uint32_t Width = 64, Height = 16;
constexpr uint32_t RdramSize = 0x200000;

class WorkloadProcessing : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        shaders = std::make_unique<ShaderLibrary>(false, false);
        shaders->setupCommonShaders(renderInterface.get(), device.get());
        strov::RenderMultisampling single;
        single.sampleCount = 1;
        shaders->setupMultisamplingShaders(renderInterface.get(), device.get(), single);
        worker = std::make_unique<RenderWorker>(device.get(), "Workload Graphics", strov::RenderCommandListType::DIRECT);
        readbackWorker = std::make_unique<RenderWorker>(device.get(), "Read-back", strov::RenderCommandListType::DIRECT);
        for (auto &uploader : uploaders) {
            uploader = std::make_unique<BufferUploader>(device.get());
        }
        shared = std::make_unique<SharedQueueResources>();
        shared->userConfig.refreshRate = UserConfiguration::RefreshRate::Original;
        shared->userConfigChanged = true;
        shared->resetRenderTargets = false;
        shared->renderTargetManager.setMultisampling(single);
        queue = std::make_unique<WorkloadQueue>();
        queue->setup({.device = device.get(),
                      .workerGraphics = worker.get(),
                      .bufferUploaders = {uploaders[0].get(), uploaders[1].get(), uploaders[2].get()},
                      .sharedResources = shared.get(),
                      .shaderLibrary = shaders.get()});
    }

    void TearDown() override {
        // Everything holding GPU objects goes before the device.
        queue.reset();
        shared.reset();
        for (auto &uploader : uploaders) {
            uploader.reset();
        }
        readbackWorker.reset();
        worker.reset();
        shaders.reset();
        ValidatedDeviceTest::TearDown();
    }

    // One workload of a pair that covers the whole image; the snapshot,
    // when given, is RDRAM at the pair's start: every pixel `pixel`.
    void render(uint64_t id, bool colorReset, std::optional<uint16_t> pixel) {
        Workload &workload = queue->currentWorkload();
        workload.reset();
        workload.workloadId = id;
        workload.viWidth = 320;
        workload.viHeight = 240;
        workload.addFramebufferPair(Address, 0, 2, Width, 0);
        FramebufferPair &pair = workload.currentFramebufferPair();
        pair.colorArea = FixedRect(0, 0, Width * 4, Height * 4);
        pair.colorReset = colorReset ? 1 : 0;
        if (pixel.has_value()) {
            // Host-order words of two console pixels each.
            const std::vector<uint32_t> words(Width * Height / 2, uint32_t(*pixel) << 16 | *pixel);
            workload.ramSnapshots.append(0, Address, words.data(), uint32_t(words.size() * 4));
        }
        queue->advanceToNextWorkload();
        queue->waitForWorkloadId(id);
        queue->waitForIdle();
    }

    // The colour target read back as the image's console pixels.
    std::vector<uint16_t> pixels() {
        RenderTarget *target = shared->renderTargetManager.get({Address, Width, 2, RenderTarget::ColorUsage}, true);
        EXPECT_FALSE(target->isEmpty());
        Framebuffer image;
        image.address = Address;
        image.siz = 2;
        image.width = Width;
        image.height = Height;
        {
            RenderWorkerExecution execution(readbackWorker.get());
            image.readbackTarget(readbackWorker.get(), target, Width, 0, Height, 0, 0, shaders.get());
        }
        std::vector<uint8_t> rdram(RdramSize, 0xEE);
        image.writeReadbackToRAM(rdram.data(), RdramSize, Width, 0, Height);
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < Width * Height; i++) {
            const uint32_t at = (Address + i * 2) ^ 2;
            uint16_t value = 0;
            std::memcpy(&value, &rdram[at], 2);
            out.push_back(value);
        }
        return out;
    }

    std::unique_ptr<ShaderLibrary> shaders;
    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<RenderWorker> readbackWorker;
    std::unique_ptr<BufferUploader> uploaders[3];
    std::unique_ptr<SharedQueueResources> shared;
    std::unique_ptr<WorkloadQueue> queue;
};

} // namespace

// Rows come from RDRAM once; a colour reset clears the target to opaque
// black and takes every row from RDRAM again.
TEST_F(WorkloadProcessing, AColourResetClearsToOpaqueBlackAndUploadsEveryRowAgain) {
    constexpr uint16_t Red = 0xF801, Green = 0x07C1, OpaqueBlack = 0x0001;
    struct Case {
        bool colorReset;
        std::optional<uint16_t> snapshot;
        uint16_t expected;
    };
    const Case cases[] = {
        {false, Red, Red},                 // a new target: cleared, then every row uploaded
        {false, Green, Red},               // the rows are there already
        {true, Green, Green},              // the reset takes them again
        {true, std::nullopt, OpaqueBlack}, // nothing to take: the clear shows
        {false, Red, OpaqueBlack},         // and the rows count as taken
    };
    uint64_t id = 0;
    for (const Case &entry : cases) {
        SCOPED_TRACE(id);
        render(++id, entry.colorReset, entry.snapshot);
        const std::vector<uint16_t> seen = pixels();
        ASSERT_EQ(seen.size(), size_t(Width * Height));
        for (uint32_t i = 0; i < seen.size(); i++) {
            ASSERT_EQ(seen[i], entry.expected) << "pixel " << i;
        }
    }
}
