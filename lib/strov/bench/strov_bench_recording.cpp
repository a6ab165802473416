// Recording 10,000 draws with state changes between them, each frame once
// through the command list and once more as the same Vulkan calls made
// straight on the list's command buffer, in turn: the command list's time
// per draw, the raw calls' time per draw and their ratio come from one run
// (an iteration times both).
// Also heap calls (malloc, calloc, realloc, free, the driver's included) per
// draw once warm (expected 0) and render passes begun per frame.
#include <benchmark/benchmark.h>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/bench/same_run.h"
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

    // The same frame as plain Vulkan calls on the same command buffer and
    // driver entry points. The list's begin() resets the buffer and its pool
    // memory as any frame must; the image is already in its attachment
    // layout, so the barrier is recorded as it stands.
    const VulkanDeviceDispatch &vkd = *vulkanList->vkd;
    const VkCommandBuffer commandBuffer = vulkanList->vk;
    const VkPipeline rawPipelines[2] = {static_cast<const VulkanGraphicsPipeline *>(pipelineA.get())->vk,
                                        static_cast<const VulkanGraphicsPipeline *>(pipelineB.get())->vk};
    const auto *vulkanLayout = static_cast<const VulkanPipelineLayout *>(setup.layout.get());
    const auto *vulkanFramebuffer = static_cast<const VulkanFramebuffer *>(framebuffer.get());
    const auto *vulkanTarget = static_cast<const VulkanTexture *>(target.get());
    const VkBuffer vertexBuffer = static_cast<const VulkanBuffer *>(vertices.get())->vk;
    auto recordRaw = [&] {
        list->begin();
        VkImageMemoryBarrier barrier = {};
        barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        barrier.srcAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        barrier.oldLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = vulkanTarget->vk;
        barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkd.vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT, 0, 0,
                                 nullptr, 0, nullptr, 1, &barrier);
        const VkDeviceSize offset = 0;
        vkd.vkCmdBindVertexBuffers(commandBuffer, 0, 1, &vertexBuffer, &offset);
        const VkRect2D rect = {{0, 0}, {64, 64}};
        vkd.vkCmdSetScissor(commandBuffer, 0, 1, &rect);
        VkRenderPassBeginInfo pass = {};
        pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        pass.renderPass = vulkanFramebuffer->renderPass;
        pass.framebuffer = vulkanFramebuffer->vk;
        pass.renderArea.extent = {vulkanFramebuffer->width, vulkanFramebuffer->height};
        bool passBegun = false;
        for (int i = 0; i < drawCount; i++) {
            const float color[4] = {float(i & 255) / 255.0f, 0.5f, 0.25f, 1.0f};
            const VkViewport viewport = {float(i & 7), 0.0f, 32.0f, 32.0f, 0.0f, 1.0f};
            vkd.vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, rawPipelines[i & 1]);
            vkd.vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
            vkd.vkCmdPushConstants(commandBuffer, vulkanLayout->vk, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(color), color);
            if (!passBegun) {
                vkd.vkCmdBeginRenderPass(commandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
                passBegun = true;
            }
            vkd.vkCmdDraw(commandBuffer, 3, 1, 0, 0);
        }
        vkd.vkCmdEndRenderPass(commandBuffer);
        vkd.vkEndCommandBuffer(commandBuffer);
    };

    record(); // warm the per-thread scratch lists
    recordRaw();
    uint64_t allocations = 0;
    uint64_t passes = 0;
    aesk_bench::compare_with_reference(
        state, "draws_per_s", drawCount,
        [&] {
            const uint64_t before = aesk::testing::allocation_calls();
            record();
            allocations += aesk::testing::allocation_calls() - before;
            passes += vulkanList->renderPassesBegun;
        },
        recordRaw);
    const double draws = double(state.iterations()) * drawCount;
    // Plain numbers: a benchmark counter would print nanoseconds as seconds.
    state.counters["ns_per_draw"] = 1e9 / state.counters["draws_per_s"];
    state.counters["raw_vulkan_ns_per_draw"] = 1e9 / state.counters["draws_per_s_reference"];
    // The goal's form: the list's time over the raw calls' (1.3 at most).
    state.counters["time_over_raw_vulkan"] = 1.0 / state.counters["ratio"];
    state.counters["heap_calls_per_draw"] = double(allocations) / draws;
    if (!aesk::testing::allocation_calls_counted()) {
        state.SetLabel("heap calls not counted in this build");
    }
    state.counters["render_passes_per_frame"] = double(passes) / double(state.iterations());
}
BENCHMARK(RecordDraws)->Unit(benchmark::kMillisecond);
