// Recording 10,000 draws with state changes between them: CPU time per draw,
// heap calls (malloc, calloc, realloc, free, the driver's included) per draw
// once warm (expected 0) and render passes begun per frame.
#include <benchmark/benchmark.h>

#include "aesk_testing/allocation_count.h"
#include "strov_bench_support.h"

using namespace strov;

static void RecordDraws(benchmark::State &state) {
    bench::BenchDevice setup;
    if (!setup.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    RenderDevice &device = *setup.device;
    auto pipelineA = setup.solidPipeline();
    auto pipelineB = setup.solidPipeline(RenderBlend::SRC_ALPHA);
    auto target = device.createTexture(RenderTextureDesc::Texture2D(64, 64, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    const RenderTexture *colors[] = {target.get()};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = colors;
    framebufferDesc.colorAttachmentsCount = 1;
    auto framebuffer = device.createFramebuffer(framebufferDesc);
    auto vertices = device.createBuffer(RenderBufferDesc::UploadBuffer(64, RenderBufferFlag::VERTEX));
    auto queue = device.createCommandQueue(RenderCommandListType::DIRECT);
    auto list = queue->createCommandList();
    auto *vulkanList = static_cast<VulkanCommandList *>(list.get());
    constexpr int drawCount = 10000;
    const RenderVertexBufferView view = {{vertices.get(), 0}, 24};
    const RenderRect scissor = {0, 0, 64, 64};

    auto record = [&] {
        list->begin();
        const RenderTextureBarrier barrier = {target.get(), RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->setFramebuffer(framebuffer.get());
        list->setGraphicsPipelineLayout(setup.layout.get());
        list->setVertexBuffers(0, &view, 1, &setup.inputSlot);
        list->setScissors(&scissor, 1);
        for (int i = 0; i < drawCount; i++) {
            const float color[4] = {float(i & 255) / 255.0f, 0.5f, 0.25f, 1.0f};
            const RenderViewport viewport = {float(i & 7), 0.0f, 32.0f, 32.0f, 0.0f, 1.0f};
            list->setPipeline((i & 1) ? pipelineB.get() : pipelineA.get());
            list->setViewports(&viewport, 1);
            list->setGraphicsPushConstants(0, color);
            list->drawInstanced(3, 1, 0, 0);
        }
        list->end();
    };
    record(); // warm the per-thread scratch lists
    uint64_t allocations = 0;
    uint64_t passes = 0;
    for (auto _ : state) {
        const uint64_t before = aesk::testing::allocation_calls();
        record();
        allocations += aesk::testing::allocation_calls() - before;
        passes += vulkanList->renderPassesBegun;
    }
    state.SetItemsProcessed(state.iterations() * drawCount);
    state.counters["ns_per_draw"] = benchmark::Counter(double(state.iterations() * drawCount), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_calls_per_draw"] = double(allocations) / double(state.iterations() * drawCount);
    if (!aesk::testing::allocation_calls_counted()) {
        state.SetLabel("heap calls not counted in this build");
    }
    state.counters["render_passes_per_frame"] = double(passes) / double(state.iterations());
}
BENCHMARK(RecordDraws)->Unit(benchmark::kMillisecond);
