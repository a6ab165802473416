/*
 * Records and submits Vulkan work behind the render interface: queues, fences, semaphores,
 * framebuffers and command lists. Most list calls go straight into the Vulkan command buffer,
 * while setting a framebuffer or a pipeline layout only stores a pointer for later calls. Render
 * passes open late: draws and clears begin one when needed, and barriers, copies, resolves and a
 * framebuffer change end it first. A texture's layout and a resource's last barrier stages are
 * kept on the resource and updated during recording, so lists that share resources must be
 * submitted in the order they were recorded.
 */
#include <cstdio>
#include <cstring>

#include "vulkan_objects.h"

namespace strov {

namespace {

// The device must fill queueFamilyIndices in this order: 1 for compute, 2 for copy, and 0 for
// every other type.
uint32_t familyFor(const VulkanDevice *device, RenderCommandListType type) {
    switch (type) {
    case RenderCommandListType::COMPUTE: return device->queueFamilyIndices[1];
    case RenderCommandListType::COPY: return device->queueFamilyIndices[2];
    default: return device->queueFamilyIndices[0];
    }
}

// A layout transition of a combined depth-stencil image has to name both aspects, unless the
// device enables separate depth and stencil layouts.
VkImageAspectFlags barrierAspect(const VulkanTexture *texture) {
    if (texture->desc.flags & RenderTextureFlag::DEPTH_TARGET) {
        return texture->desc.format == RenderFormat::D32_FLOAT_S8_UINT ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT
                                                                       : VK_IMAGE_ASPECT_DEPTH_BIT;
    }
    return VK_IMAGE_ASPECT_COLOR_BIT;
}

// The layout the last recorded barrier gave the texture. Copies and resolves pass it to Vulkan as
// it is and make no transition themselves, so the caller must first bring the texture into a
// layout that allows the transfer.
VkImageLayout currentLayout(const RenderTexture *texture) {
    return vktables::toVk(static_cast<const VulkanTexture *>(texture)->textureLayout);
}

} // namespace

// Fences and semaphores

VulkanCommandFence::VulkanCommandFence(VulkanDevice *device) : device(device) {
    // Without the signalled flag the fence starts unsignalled, so it can go into a submission at
    // once.
    VkFenceCreateInfo info = {VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    const VkResult res = vkf.vkCreateFence(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateFence", res);
        // The handle's value isn't defined after a failed create, so it is set to null for the
        // destructor's test.
        vk = VK_NULL_HANDLE;
    }
}

VulkanCommandFence::~VulkanCommandFence() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyFence(device->vk, vk, nullptr);
    }
}

VulkanCommandSemaphore::VulkanCommandSemaphore(VulkanDevice *device) : device(device) {
    // No type is chained to the info, so this is a binary semaphore: each wait uses up one signal.
    VkSemaphoreCreateInfo info = {VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    const VkResult res = vkf.vkCreateSemaphore(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateSemaphore", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanCommandSemaphore::~VulkanCommandSemaphore() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroySemaphore(device->vk, vk, nullptr);
    }
}

// VulkanCommandQueue

VulkanCommandQueue::VulkanCommandQueue(VulkanDevice *device, RenderCommandListType type)
    : device(device), familyIndex(familyFor(device, type)), type(type) {
    VulkanQueueFamily &family = device->queueFamilies[familyIndex];
    // Choosing a hardware queue and joining it happen under one lock, so two command queues
    // created at the same time see each other in the counts.
    std::lock_guard lock(device->queueBindingMutex);
    std::vector<size_t> counts;
    for (const VulkanQueue &hardwareQueue : family.queues) {
        counts.push_back(hardwareQueue.commandQueues.size());
    }
    queueIndex = vktables::pickHardwareQueue(counts);
    // This points into the family's container, whose elements must not move while the command
    // queue lives.
    queue = &family.queues[queueIndex];
    // Several command queues can share one hardware queue, and Vulkan wants submissions to a
    // VkQueue serialised. The mutex therefore belongs to the hardware queue: the first command
    // queue bound to it creates it and later ones find it there.
    if (queue->mutex == nullptr) {
        queue->mutex = std::make_unique<std::mutex>();
    }
    queue->commandQueues.insert(this);
}

VulkanCommandQueue::~VulkanCommandQueue() {
    std::lock_guard lock(device->queueBindingMutex);
    queue->commandQueues.erase(this);
}

// The list keeps this pointer and reaches the device through it even in its destructor, so the
// queue must outlive its lists.
std::unique_ptr<RenderCommandList> VulkanCommandQueue::createCommandList() { return std::make_unique<VulkanCommandList>(this); }

void VulkanCommandQueue::executeCommandLists(const RenderCommandList *const *commandLists, uint32_t commandListCount,
                                             RenderCommandSemaphore *const *waitSemaphores, uint32_t waitSemaphoreCount,
                                             RenderCommandSemaphore *const *signalSemaphores, uint32_t signalSemaphoreCount,
                                             RenderCommandFence *signalFence) {
    // Kept per thread so that their storage is reused from one submission to the next. They still
    // hold the previous call's handles on entry, hence the clearing.
    thread_local std::vector<VkSemaphore> waits;
    thread_local std::vector<VkPipelineStageFlags> waitStages;
    thread_local std::vector<VkSemaphore> signals;
    thread_local std::vector<VkCommandBuffer> buffers;
    waits.clear();
    waitStages.clear();
    signals.clear();
    buffers.clear();
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        waits.push_back(static_cast<VulkanCommandSemaphore *>(waitSemaphores[i])->vk);
        // Vulkan reads the stage masks as an array parallel to the semaphores, so one is pushed
        // for each wait.
        waitStages.push_back(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
    }
    for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
        signals.push_back(static_cast<VulkanCommandSemaphore *>(signalSemaphores[i])->vk);
    }
    for (uint32_t i = 0; i < commandListCount; i++) {
        buffers.push_back(static_cast<const VulkanCommandList *>(commandLists[i])->vk);
    }
    VkSubmitInfo submitInfo = {VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submitInfo.waitSemaphoreCount = uint32_t(waits.size());
    submitInfo.pWaitSemaphores = waits.empty() ? nullptr : waits.data();
    submitInfo.pWaitDstStageMask = waits.empty() ? nullptr : waitStages.data();
    submitInfo.commandBufferCount = uint32_t(buffers.size());
    submitInfo.pCommandBuffers = buffers.empty() ? nullptr : buffers.data();
    submitInfo.signalSemaphoreCount = uint32_t(signals.size());
    submitInfo.pSignalSemaphores = signals.empty() ? nullptr : signals.data();
    // A submission without command lists still goes out, which lets a caller signal a fence or
    // semaphores alone.
    const VkFence fence = signalFence != nullptr ? static_cast<VulkanCommandFence *>(signalFence)->vk : VK_NULL_HANDLE;
    VkResult res;
    {
        // Shared by all command queues on this hardware queue. The arrays above are per thread and
        // need no lock.
        std::lock_guard lock(*queue->mutex);
        res = vkf.vkQueueSubmit(queue->vk, 1, &submitInfo, fence);
    }
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkQueueSubmit", res);
    }
}

void VulkanCommandQueue::waitForCommandFence(RenderCommandFence *fence) {
    VkFence vulkanFence = static_cast<VulkanCommandFence *>(fence)->vk;
    // The timeout is in effect endless: waiting on a fence that no submission will signal blocks
    // the calling thread for good.
    const VkResult res = vkf.vkWaitForFences(device->vk, 1, &vulkanFence, VK_TRUE, UINT64_MAX);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkWaitForFences", res);
    }
    // Reset even after a failed wait: a fence left signalled or pending would
    // make the next submission with it invalid.
    vkf.vkResetFences(device->vk, 1, &vulkanFence);
}

// VulkanFramebuffer

VulkanFramebuffer::VulkanFramebuffer(VulkanDevice *device, const RenderFramebufferDesc &desc)
    : device(device), depthAttachmentReadOnly(desc.depthAttachmentReadOnly) {
    // Scratch arrays, read only until the framebuffer is created below; what must last is stored
    // in members.
    thread_local std::vector<VkImageView> views;
    thread_local std::vector<VkFormat> formats;
    views.clear();
    formats.clear();
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
        // A view takes precedence over the plain texture of the same index. A null entry in the
        // view array falls back to colorAttachments, so one framebuffer can mix both kinds.
        const auto *view = desc.colorAttachmentViews != nullptr ? static_cast<const VulkanTextureView *>(desc.colorAttachmentViews[i]) : nullptr;
        const VulkanTexture *texture = view != nullptr ? view->texture : static_cast<const VulkanTexture *>(desc.colorAttachments[i]);
        views.push_back(view != nullptr ? view->vk : texture->imageView);
        // The render pass must declare the format of the view, which may differ from that of the
        // texture underneath.
        formats.push_back(view != nullptr ? vktables::toVk(view->desc.format) : texture->imageFormat);
        colorAttachments.push_back(texture);
        // The first colour attachment sets the size and sample count for the whole framebuffer.
        // The others aren't compared with it, so the caller must pass attachments that cover this
        // size and have the same sample count.
        if (i == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
            // The cast works because Vulkan's sample bits equal the counts they stand for: 4
            // samples is the bit with value 4.
            samples = VkSampleCountFlagBits(texture->desc.multisampling.sampleCount);
        }
    }
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;
    if (desc.depthAttachment != nullptr || desc.depthAttachmentView != nullptr) {
        const auto *view = static_cast<const VulkanTextureView *>(desc.depthAttachmentView);
        // As with colour, a view wins over the texture, and the texture behind it is what gets
        // remembered.
        depthAttachment = view != nullptr ? view->texture : static_cast<const VulkanTexture *>(desc.depthAttachment);
        const RenderFormat format = view != nullptr ? view->desc.format : depthAttachment->desc.format;
        depthFormat = vktables::toVk(format);
        VkImageView depthImageView = view != nullptr ? view->vk : depthAttachment->imageView;
        if (format == RenderFormat::D32_FLOAT_S8_UINT) {
            RenderTextureViewDesc viewDesc;
            if (view != nullptr) {
                viewDesc = view->desc;
            } else {
                viewDesc.format = format;
                viewDesc.dimension = RenderTextureViewDimension(uint32_t(depthAttachment->desc.dimension));
            }
            // The attachment needs both aspects, or its stencil could be
            // neither cleared nor tested; sampled views keep depth alone.
            viewDesc.mipLevels = 1;
            // An attachment view may cover only one mip level, hence the override above. The new
            // view is held in a member because it must live as long as the framebuffer that refers
            // to it.
            depthView = std::make_unique<VulkanTextureView>(const_cast<VulkanTexture *>(depthAttachment), viewDesc,
                                                            VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT);
            depthImageView = depthView->vk;
        }
        // Depth comes after all colour views. The render pass has to number its attachments in the
        // same order, since Vulkan matches the two by index.
        views.push_back(depthImageView);
        // With colour attachments present their size has already been taken; a depth-only
        // framebuffer takes it from here.
        if (desc.colorAttachmentsCount == 0) {
            width = depthAttachment->desc.width;
            height = depthAttachment->desc.height;
            samples = VkSampleCountFlagBits(depthAttachment->desc.multisampling.sampleCount);
        }
    }
    renderPass = createAttachmentRenderPass(device, formats.data(), uint32_t(formats.size()), depthFormat, samples,
                                            desc.depthAttachmentReadOnly);
    if (renderPass == VK_NULL_HANDLE) {
        return;
    }
    VkFramebufferCreateInfo info = {VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = renderPass;
    info.attachmentCount = uint32_t(views.size());
    info.pAttachments = views.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    const VkResult res = vkf.vkCreateFramebuffer(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateFramebuffer", res);
        vk = VK_NULL_HANDLE;
    }
}

// Each handle is tested by itself, because construction can stop with a render pass but no
// framebuffer.
VulkanFramebuffer::~VulkanFramebuffer() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyFramebuffer(device->vk, vk, nullptr);
    }
    if (renderPass != VK_NULL_HANDLE) {
        vkf.vkDestroyRenderPass(device->vk, renderPass, nullptr);
    }
}

// VulkanCommandList

VulkanCommandList::VulkanCommandList(VulkanCommandQueue *queue)
    : commandQueue(queue), vkd(&queue->device->vkd), arena(std::make_unique<VulkanCommandArena>()) {
    VulkanDevice *device = queue->device;
    // What this queue's family can execute; barriers mask their stages with it.
    supportedStages = vktables::queueSupportedStages(device->queueFamilies[queue->familyIndex].flags);
    VkCommandPoolCreateInfo poolInfo = {VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Needed because begin resets the command buffer by itself and not through the pool.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = queue->familyIndex;
    // The callbacks carry a pointer to the arena, so the arena must stay at its address and
    // outlive the pool. Vulkan also requires matching callbacks when the pool is destroyed.
    VkResult res = vkd->vkCreateCommandPool(device->vk, &poolInfo, arena->callbacks(), &commandPool);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateCommandPool", res);
        commandPool = VK_NULL_HANDLE;
        return;
    }
    VkCommandBufferAllocateInfo allocateInfo = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocateInfo.commandPool = commandPool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    res = vkd->vkAllocateCommandBuffers(device->vk, &allocateInfo, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkAllocateCommandBuffers", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    // Reached only when both the pool and the buffer exist. After an early return the arena goes
    // on sending every request to the heap.
    arena->startServing();
}

// The buffer goes before its pool, and the pool is destroyed with the callbacks it was created
// with. The arena is a member and so is destroyed after this body, once the driver has returned
// its memory through onFree.
VulkanCommandList::~VulkanCommandList() {
    VulkanDevice *device = commandQueue->device;
    if (vk != VK_NULL_HANDLE) {
        vkd->vkFreeCommandBuffers(device->vk, commandPool, 1, &vk);
    }
    if (commandPool != VK_NULL_HANDLE) {
        vkd->vkDestroyCommandPool(device->vk, commandPool, arena->callbacks());
    }
}

void VulkanCommandList::begin() {
    // The reset must come before the rewind: it is where the driver can give back the memory of
    // the last recording, and the arena empties its blocks only when none is held. The GPU must
    // have finished with the list by now, since Vulkan forbids resetting a pending command buffer.
    vkd->vkResetCommandBuffer(vk, 0);
    if (arena->rewind()) {
        arenaRewinds++;
    }
    // Drops the 16-bit index copies made for the last recording. The GPU may read them for as long
    // as that recording runs, so they can't go any earlier.
    widenedIndexBuffers.clear();
    renderPassesBegun = 0;
    VkCommandBufferBeginInfo info = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // One-time use means that the list has to be recorded again before it is submitted again.
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    const VkResult res = vkd->vkBeginCommandBuffer(vk, &info);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkBeginCommandBuffer", res);
    }
}

void VulkanCommandList::end() {
    // Vulkan doesn't allow a command buffer to end inside a render pass.
    endActiveRenderPass();
    const VkResult res = vkd->vkEndCommandBuffer(vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkEndCommandBuffer", res);
        return;
    }
    // Nothing bound carries over into the next recording, so framebuffer and pipeline layouts have
    // to be set anew after begin.
    targetFramebuffer = nullptr;
    activeComputePipelineLayout = nullptr;
    activeGraphicsPipelineLayout = nullptr;
    activeRaytracingPipelineLayout = nullptr;
}

// Opens the render pass of the target framebuffer just before the first command that needs it.
// Repeated calls do nothing while a pass is open, so consecutive draws share one, and without a
// target framebuffer none is opened.
void VulkanCommandList::checkActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE || targetFramebuffer == nullptr) {
        return;
    }
    VkRenderPassBeginInfo info = {VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    info.renderPass = targetFramebuffer->renderPass;
    info.framebuffer = targetFramebuffer->vk;
    info.renderArea.extent = {targetFramebuffer->width, targetFramebuffer->height};
    // No clear values are passed, so the render pass must not use a clearing load operation;
    // clears are recorded as commands by clearAttachment.
    vkd->vkCmdBeginRenderPass(vk, &info, VK_SUBPASS_CONTENTS_INLINE);
    activeRenderPass = targetFramebuffer->renderPass;
    renderPassesBegun++;
}

// Has no effect when no pass is open. The target framebuffer stays set, so the next draw or clear
// opens a new pass on the same target.
void VulkanCommandList::endActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE) {
        vkd->vkCmdEndRenderPass(vk);
        activeRenderPass = VK_NULL_HANDLE;
    }
}

// Makes the given resources ready for use in `stages`. Each resource remembers the stages named by
// its previous barrier; those become the source of this one, and `stages` is stored for the next.
// A buffer first prepared for compute and then for graphics thus makes the graphics work wait for
// the compute work. All entries go into one Vulkan barrier, whose source is the union of what the
// resources remember.
void VulkanCommandList::barriers(uint32_t stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount,
                                 const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) {
    thread_local std::vector<VkBufferMemoryBarrier> vulkanBufferBarriers;
    thread_local std::vector<VkImageMemoryBarrier> vulkanImageBarriers;
    // Tested before the render pass is ended, so an empty call doesn't split a pass in two.
    if (bufferBarriersCount == 0 && textureBarriersCount == 0) {
        return;
    }
    endActiveRenderPass();
    vulkanBufferBarriers.clear();
    vulkanImageBarriers.clear();
    const RenderDeviceCapabilities &caps = commandQueue->device->capabilities;
    auto mask = [&](uint32_t renderStages) {
        // A queue without graphics (or compute) may not name those stages.
        return vktables::barrierStageMask(renderStages, caps.geometryShader, caps.raytracing) & supportedStages;
    };
    // Vulkan's original barrier command rejects an empty stage mask. Masking by the queue's stages
    // can leave nothing, so the bottom of the pipe is always added here and the top of the pipe to
    // the source.
    const VkPipelineStageFlags dstStageMask = mask(stages) | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
    VkPipelineStageFlags srcStageMask = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    for (uint32_t i = 0; i < bufferBarriersCount; i++) {
        auto *buffer = static_cast<VulkanBuffer *>(bufferBarriers[i].buffer);
        if (buffer == nullptr) {
            continue;
        }
        VkBufferMemoryBarrier barrier = {VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
        // Every earlier write is made available and visible to every later access, so callers
        // state only stages and never kinds of access.
        barrier.srcAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        // The ignored family indices mean that no queue family ownership is transferred.
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.buffer = buffer->vk;
        barrier.size = buffer->desc.size;
        vulkanBufferBarriers.push_back(barrier);
        srcStageMask |= mask(buffer->barrierStages);
        // Stored as given and not masked, because the next barrier may be recorded for a queue
        // that supports other stages.
        buffer->barrierStages = stages;
    }
    for (uint32_t i = 0; i < textureBarriersCount; i++) {
        auto *texture = static_cast<VulkanTexture *>(textureBarriers[i].texture);
        if (texture == nullptr) {
            continue;
        }
        VkImageMemoryBarrier barrier = {VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        barrier.srcAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        // The old layout must be the one the image really has when the command executes; naming a
        // wrong one is invalid. It comes from the tracked value, so every transition has to pass
        // through here or update that value.
        barrier.oldLayout = vktables::toVk(texture->textureLayout);
        barrier.newLayout = vktables::toVk(textureBarriers[i].layout);
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = texture->vk;
        // All mip levels and array layers change together, which is why one layout per texture is
        // enough.
        barrier.subresourceRange = {barrierAspect(texture), 0, texture->desc.mipLevels, 0, texture->desc.arraySize};
        vulkanImageBarriers.push_back(barrier);
        // Changed while recording, so copies recorded after this point already see the new layout.
        texture->textureLayout = textureBarriers[i].layout;
        srcStageMask |= mask(texture->barrierStages);
        texture->barrierStages = stages;
    }
    // Every entry may have been null, which leaves nothing to wait for.
    if (vulkanBufferBarriers.empty() && vulkanImageBarriers.empty()) {
        return;
    }
    vkd->vkCmdPipelineBarrier(vk, srcStageMask, dstStageMask, 0, 0, nullptr, uint32_t(vulkanBufferBarriers.size()),
                             vulkanBufferBarriers.data(), uint32_t(vulkanImageBarriers.size()), vulkanImageBarriers.data());
}

void VulkanCommandList::dispatch(uint32_t x, uint32_t y, uint32_t z) { vkd->vkCmdDispatch(vk, x, y, z); }

void VulkanCommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                                      uint32_t startInstanceLocation) {
    checkActiveRenderPass();
    vkd->vkCmdDraw(vk, vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

void VulkanCommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                                             int32_t baseVertexLocation, uint32_t startInstanceLocation) {
    checkActiveRenderPass();
    vkd->vkCmdDrawIndexed(vk, indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation, startInstanceLocation);
}

// The type tag selects the concrete class for the cast and the bind point. Bind points are
// independent in Vulkan, so binding a compute pipeline leaves the graphics one in place. The
// pipeline layout isn't taken from the pipeline; it has to be set through its own call.
void VulkanCommandList::setPipeline(const RenderPipeline *pipeline) {
    const auto *vulkanPipeline = static_cast<const VulkanPipeline *>(pipeline);
    switch (vulkanPipeline->type) {
    case VulkanPipeline::Type::Compute:
        vkd->vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_COMPUTE, static_cast<const VulkanComputePipeline *>(pipeline)->vk);
        break;
    case VulkanPipeline::Type::Graphics:
        vkd->vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_GRAPHICS, static_cast<const VulkanGraphicsPipeline *>(pipeline)->vk);
        break;
    case VulkanPipeline::Type::Raytracing:
        vkd->vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, static_cast<const VulkanRaytracingPipeline *>(pipeline)->vk);
        break;
    default:
        break;
    }
}

// Only remembered, as Vulkan has no command for binding a layout. It must be set before compute
// push constants or descriptor sets, which read through this pointer; the same goes for the
// graphics and ray-tracing setters below.
void VulkanCommandList::setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeComputePipelineLayout = static_cast<const VulkanPipelineLayout *>(pipelineLayout);
}

void VulkanCommandList::setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeGraphicsPipelineLayout = static_cast<const VulkanPipelineLayout *>(pipelineLayout);
}

void VulkanCommandList::setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeRaytracingPipelineLayout = static_cast<const VulkanPipelineLayout *>(pipelineLayout);
}

// The offset counts from the start of the range, and size 0 stands for the whole range, which
// therefore goes with offset 0. For a range at 16 with 32 bytes, offset 4 and size 8 write bytes
// 20 to 27 of the push constant block. The range and the bind point must share at least one stage,
// because Vulkan rejects an empty stage mask.
void VulkanCommandList::pushConstants(const VulkanPipelineLayout *layout, VkShaderStageFlags bindPointStages, uint32_t rangeIndex,
                                      const void *data, uint32_t offset, uint32_t size) {
    const VkPushConstantRange &range = layout->pushConstantRanges[rangeIndex];
    vkd->vkCmdPushConstants(vk, layout->vk, range.stageFlags & bindPointStages, range.offset + offset,
                           size == 0 ? range.size : size, data);
}

void VulkanCommandList::setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    pushConstants(activeComputePipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, rangeIndex, data, offset, size);
}

void VulkanCommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    pushConstants(activeGraphicsPipelineLayout, VK_SHADER_STAGE_ALL_GRAPHICS, rangeIndex, data, offset, size);
}

void VulkanCommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    pushConstants(activeRaytracingPipelineLayout, 0x3F00u, rangeIndex, data, offset, size);
}

// Binds a single set without dynamic offsets. The set stays usable only with pipelines whose
// layout is compatible with this one up to setIndex.
void VulkanCommandList::bindDescriptorSet(VkPipelineBindPoint bindPoint, const VulkanPipelineLayout *layout,
                                          RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    const VkDescriptorSet set = static_cast<VulkanDescriptorSet *>(descriptorSet)->vk;
    vkd->vkCmdBindDescriptorSets(vk, bindPoint, layout->vk, setIndex, 1, &set, 0, nullptr);
}

void VulkanCommandList::setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_COMPUTE, activeComputePipelineLayout, descriptorSet, setIndex);
}

void VulkanCommandList::setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_GRAPHICS, activeGraphicsPipelineLayout, descriptorSet, setIndex);
}

void VulkanCommandList::setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, activeRaytracingPipelineLayout, descriptorSet, setIndex);
}

void VulkanCommandList::setIndexBuffer(const RenderIndexBufferView *view) {
    // A null view leaves the earlier index buffer bound.
    if (view == nullptr) {
        return;
    }
    VulkanDevice *device = commandQueue->device;
    const auto *buffer = static_cast<const VulkanBuffer *>(view->buffer.ref);
    const vktables::IndexType indexType = vktables::indexType(view->format, device->indexTypeUint8);
    VkBuffer handle = buffer != nullptr ? buffer->vk : VK_NULL_HANDLE;
    VkDeviceSize offset = view->buffer.offset;
    if (indexType.widenTo16 && buffer != nullptr) {
        // No 8-bit index type here: widen the indices into a 16-bit copy,
        // which the CPU can only do for buffers it can read.
        if (buffer->allocation.mapped == nullptr) {
            fprintf(stderr, "8-bit index buffers must be host-visible on devices without 8-bit indices.\n");
            return;
        }
        // Two bytes for each 8-bit index, plus two so that an empty view still asks for a buffer
        // of nonzero size, which Vulkan requires. A view of 6 bytes gets 14. The size is widened
        // first so that doubling can't overflow 32 bits.
        auto widened = device->createBuffer(RenderBufferDesc::UploadBuffer(uint64_t(view->size) * 2 + 2, RenderBufferFlag::INDEX));
        auto *widenedBuffer = static_cast<VulkanBuffer *>(widened.get());
        const RenderRange readRange = {view->buffer.offset, view->buffer.offset + view->size};
        // The view's offset is added to the mapped pointer, so map has to return the start of the
        // buffer even when it is given a range. The indices are read now, during recording: later
        // changes to the source don't reach this copy.
        const auto *source = static_cast<const uint8_t *>(const_cast<VulkanBuffer *>(buffer)->map(0, &readRange)) + view->buffer.offset;
        auto *destination = static_cast<uint16_t *>(widenedBuffer->map(0, nullptr));
        for (uint32_t i = 0; i < view->size; i++) {
            // The highest value restarts a strip, and it depends on the index width: 0xFF has to
            // become 0xFFFF, or it would be drawn as vertex 255. Other values keep their number.
            destination[i] = source[i] == 0xFF ? 0xFFFF : source[i];
        }
        widenedBuffer->unmap(0, nullptr);
        handle = widenedBuffer->vk;
        // The copy begins with the view's first index, so the view's offset is already accounted
        // for.
        offset = 0;
        // Keeps the copy alive until the next begin, since the GPU reads it only once the list
        // executes.
        widenedIndexBuffers.push_back(std::move(widened));
    }
    vkd->vkCmdBindIndexBuffer(vk, handle, offset, indexType.type);
}

// Binds consecutive slots from startSlot. This Vulkan command takes no strides, so those must come
// from the pipeline's vertex input state.
void VulkanCommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                                         const RenderInputSlot *) {
    thread_local std::vector<VkBuffer> buffers;
    thread_local std::vector<VkDeviceSize> offsets;
    if (views == nullptr || viewCount == 0) {
        return;
    }
    buffers.clear();
    offsets.clear();
    const VulkanDevice *device = commandQueue->device;
    for (uint32_t i = 0; i < viewCount; i++) {
        const auto *buffer = static_cast<const VulkanBuffer *>(views[i].buffer.ref);
        if (buffer != nullptr) {
            buffers.push_back(buffer->vk);
        } else if (device->nullDescriptor) {
            buffers.push_back(VK_NULL_HANDLE);
        } else {
            buffers.push_back(static_cast<const VulkanBuffer *>(device->nullBuffer.get())->vk);
        }
        offsets.push_back(views[i].buffer.offset);
    }
    vkd->vkCmdBindVertexBuffers(vk, startSlot, viewCount, buffers.data(), offsets.data());
}

void VulkanCommandList::setViewports(const RenderViewport *viewports, uint32_t count) {
    // RenderViewport has VkViewport's layout.
    static_assert(sizeof(RenderViewport) == sizeof(VkViewport));
    // The assertion above compares only sizes. The cast also relies on the same order and types of
    // fields, so a change to RenderViewport has to keep both.
    vkd->vkCmdSetViewport(vk, 0, count, reinterpret_cast<const VkViewport *>(viewports));
}

void VulkanCommandList::setScissors(const RenderRect *scissorRects, uint32_t count) {
    thread_local std::vector<VkRect2D> rects;
    rects.clear();
    for (uint32_t i = 0; i < count; i++) {
        const RenderRect &rect = scissorRects[i];
        // Edges become an origin and a size: left 10 and right 110 give a width of 100. Right and
        // bottom must not be smaller than left and top, or the unsigned conversion would yield a
        // huge extent.
        rects.push_back({{rect.left, rect.top}, {uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top)}});
    }
    vkd->vkCmdSetScissor(vk, 0, count, rects.data());
}

void VulkanCommandList::setFramebuffer(const RenderFramebuffer *framebuffer) {
    // Ends the pass even when the same framebuffer is set again. The new pass isn't begun here but
    // by the next draw or clear.
    endActiveRenderPass();
    targetFramebuffer = static_cast<const VulkanFramebuffer *>(framebuffer);
}

void VulkanCommandList::setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) {
    // Counts only for pipelines created with depth bias as dynamic state.
    vkd->vkCmdSetDepthBias(vk, depthBias, depthBiasClamp, slopeScaledDepthBias);
}

// Clears inside the render pass, which vkCmdClearAttachments requires, so a framebuffer must have
// been set before. Without rectangles the whole framebuffer is cleared. Viewport and scissor don't
// limit this command; only the rectangles do.
void VulkanCommandList::clearAttachment(const VkClearAttachment &attachment, const RenderRect *clearRects, uint32_t clearRectsCount) {
    thread_local std::vector<VkClearRect> rects;
    checkActiveRenderPass();
    rects.clear();
    if (clearRectsCount == 0) {
        rects.push_back({{{0, 0}, {targetFramebuffer->width, targetFramebuffer->height}}, 0, 1});
    }
    for (uint32_t i = 0; i < clearRectsCount; i++) {
        const RenderRect &rect = clearRects[i];
        rects.push_back({{{rect.left, rect.top}, {uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top)}}, 0, 1});
    }
    vkd->vkCmdClearAttachments(vk, 1, &attachment, uint32_t(rects.size()), rects.data());
}

void VulkanCommandList::clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects,
                                   uint32_t clearRectsCount) {
    VkClearAttachment attachment = {};
    attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    attachment.colorAttachment = attachmentIndex;
    // Relies on RenderColor starting with four floats in red, green, blue, alpha order, as
    // Vulkan's clear value has them.
    memcpy(attachment.clearValue.color.float32, &colorValue, sizeof(float) * 4);
    clearAttachment(attachment, clearRects, clearRectsCount);
}

void VulkanCommandList::clearDepth(bool clearDepthValue, bool clearStencil, float depthValue, uint32_t stencilValue,
                                   const RenderRect *clearRects, uint32_t clearRectsCount) {
    VkClearAttachment attachment = {};
    if (clearDepthValue) attachment.aspectMask |= VK_IMAGE_ASPECT_DEPTH_BIT;
    // Has something to clear only if the attachment has a stencil aspect; for D32_FLOAT_S8_UINT
    // the framebuffer makes a view with both aspects for this.
    if (clearStencil) attachment.aspectMask |= VK_IMAGE_ASPECT_STENCIL_BIT;
    attachment.clearValue.depthStencil = {depthValue, stencilValue};
    clearAttachment(attachment, clearRects, clearRectsCount);
}

void VulkanCommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) {
    // Vulkan forbids transfer commands inside a render pass, so this and the other copies and
    // resolves close it first.
    endActiveRenderPass();
    // VkBufferCopy names the source offset first, the reverse of this method's parameter order.
    const VkBufferCopy region = {srcBuffer.offset, dstBuffer.offset, size};
    vkd->vkCmdCopyBuffer(vk, static_cast<const VulkanBuffer *>(srcBuffer.ref)->vk, static_cast<const VulkanBuffer *>(dstBuffer.ref)->vk,
                        1, &region);
}

void VulkanCommandList::copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) {
    const auto *destination = static_cast<const VulkanBuffer *>(dstBuffer);
    // The destination decides the size, so the source must be at least as large.
    copyBufferRegion({dstBuffer, 0}, {srcBuffer, 0}, destination->desc.size);
}

// The location types choose one of three commands: footprint to subresource uploads from a buffer,
// subresource to footprint reads back into one, and everything else is taken as an image-to-image
// copy. The texture pointers are used only on the paths where the location names a texture.
void VulkanCommandList::copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,
                                          uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox *srcBox) {
    endActiveRenderPass();
    const auto *destination = static_cast<const VulkanTexture *>(dstLocation.texture);
    if (dstLocation.type == RenderTextureCopyType::SUBRESOURCE && srcLocation.type == RenderTextureCopyType::PLACED_FOOTPRINT) {
        const auto &footprint = srcLocation.placedFootprint;
        VkBufferImageCopy region = {};
        region.bufferOffset = footprint.offset;
        // Vulkan counts both buffer dimensions in texels and not in bytes or blocks, so they are
        // converted using the image's format.
        region.bufferRowLength = vktables::footprintTexels(footprint.rowWidth, destination->desc.format);
        region.bufferImageHeight = vktables::footprintTexels(footprint.height, destination->desc.format);
        // The subresource index serves as the mip level, and one array layer is copied per call.
        region.imageSubresource = {barrierAspect(destination), dstLocation.subresource.index, dstLocation.subresource.arrayIndex, 1};
        region.imageOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
        // On this path the footprint alone gives the size; srcBox isn't read.
        region.imageExtent = {footprint.width, footprint.height, footprint.depth};
        vkd->vkCmdCopyBufferToImage(vk, static_cast<const VulkanBuffer *>(srcLocation.buffer)->vk, destination->vk,
                                   currentLayout(destination), 1, &region);
        return;
    }
    const auto *source = static_cast<const VulkanTexture *>(srcLocation.texture);
    if (dstLocation.type == RenderTextureCopyType::PLACED_FOOTPRINT && srcLocation.type == RenderTextureCopyType::SUBRESOURCE) {
        // A footprint destination names a buffer, not a texture: taking it as
        // a texture copy would use a null image.
        const auto &footprint = dstLocation.placedFootprint;
        VkBufferImageCopy region = {};
        region.bufferOffset = footprint.offset;
        region.bufferRowLength = vktables::footprintTexels(footprint.rowWidth, source->desc.format);
        region.bufferImageHeight = vktables::footprintTexels(footprint.height, source->desc.format);
        region.imageSubresource = {barrierAspect(source), srcLocation.subresource.index, srcLocation.subresource.arrayIndex, 1};
        // The box supplies only the origin within the image, as the size again comes from the
        // footprint. Without a box the copy starts at the origin.
        if (srcBox != nullptr) {
            region.imageOffset = {srcBox->left, srcBox->top, srcBox->front};
        }
        region.imageExtent = {footprint.width, footprint.height, footprint.depth};
        vkd->vkCmdCopyImageToBuffer(vk, source->vk, currentLayout(source), static_cast<const VulkanBuffer *>(dstLocation.buffer)->vk,
                                   1, &region);
        return;
    }
    VkImageCopy region = {};
    region.srcSubresource = {barrierAspect(source), srcLocation.subresource.index, srcLocation.subresource.arrayIndex, 1};
    region.dstSubresource = {barrierAspect(destination), dstLocation.subresource.index, dstLocation.subresource.arrayIndex, 1};
    region.dstOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
    if (srcBox != nullptr) {
        region.srcOffset = {srcBox->left, srcBox->top, srcBox->front};
        // The far edges are exclusive: left 4 and right 12 copy 8 texels, from x 4 to 11.
        region.extent = {uint32_t(srcBox->right - srcBox->left), uint32_t(srcBox->bottom - srcBox->top),
                         uint32_t(srcBox->back - srcBox->front)};
    } else {
        region.extent = {source->desc.width, source->desc.height, source->desc.depth};
    }
    vkd->vkCmdCopyImage(vk, source->vk, currentLayout(source), destination->vk, currentLayout(destination), 1, &region);
}

void VulkanCommandList::copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    thread_local std::vector<VkImageCopy> regions;
    endActiveRenderPass();
    regions.clear();
    const auto *destination = static_cast<const VulkanTexture *>(dstTexture);
    const auto *source = static_cast<const VulkanTexture *>(srcTexture);
    // Walks the destination's mip levels, so the source needs at least as many. One array layer is
    // copied, the first.
    for (uint32_t level = 0; level < destination->desc.mipLevels; level++) {
        VkImageCopy region = {};
        region.srcSubresource = {barrierAspect(source), level, 0, 1};
        region.dstSubresource = {barrierAspect(destination), level, 0, 1};
        // Each level halves the size, but no side falls below 1. At level 7 a 256 by 64 texture
        // gives 2 by 1, where the plain shift would make the height 0.
        region.extent = {std::max(1u, destination->desc.width >> level), std::max(1u, destination->desc.height >> level),
                         std::max(1u, destination->desc.depth >> level)};
        regions.push_back(region);
    }
    vkd->vkCmdCopyImage(vk, source->vk, currentLayout(source), destination->vk, currentLayout(destination), uint32_t(regions.size()),
                       regions.data());
}

void VulkanCommandList::resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    // A null rectangle at offset 0, 0 resolves the full destination size.
    resolveTextureRegion(dstTexture, 0, 0, srcTexture, nullptr, RenderResolveMode::AVERAGE);
}

void VulkanCommandList::resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY,
                                             const RenderTexture *srcTexture, const RenderRect *srcRect, RenderResolveMode) {
    thread_local std::vector<VkImageResolve> regions;
    endActiveRenderPass();
    regions.clear();
    const auto *destination = static_cast<const VulkanTexture *>(dstTexture);
    const auto *source = static_cast<const VulkanTexture *>(srcTexture);
    // Multisampled images have a single mip level in Vulkan, so the destination is expected to
    // have just one as well.
    for (uint32_t level = 0; level < destination->desc.mipLevels; level++) {
        VkImageResolve region = {};
        region.srcSubresource = {barrierAspect(source), level, 0, 1};
        region.dstSubresource = {barrierAspect(destination), level, 0, 1};
        region.dstOffset = {int32_t(dstX), int32_t(dstY), 0};
        if (srcRect != nullptr) {
            region.srcOffset = {srcRect->left, srcRect->top, 0};
            // The rectangle sets the origin in the source and the size; dstX and dstY move only
            // where the result lands.
            region.extent = {uint32_t(srcRect->right - srcRect->left), uint32_t(srcRect->bottom - srcRect->top), destination->desc.depth};
        } else {
            // The size is the destination's, so the source must be at least as large.
            region.extent = {destination->desc.width, destination->desc.height, destination->desc.depth};
        }
        regions.push_back(region);
    }
    vkd->vkCmdResolveImage(vk, source->vk, currentLayout(source), destination->vk, currentLayout(destination),
                          uint32_t(regions.size()), regions.data());
}

void VulkanCommandList::resetQueryPool(const RenderQueryPool *queryPool, uint32_t queryFirstIndex, uint32_t queryCount) {
    vkd->vkCmdResetQueryPool(vk, static_cast<const VulkanQueryPool *>(queryPool)->vk, queryFirstIndex, queryCount);
}

void VulkanCommandList::writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) {
    // At the bottom of the pipe the time is taken once all earlier commands have completed, so two
    // timestamps enclose the work recorded between them. The query must have been reset since it
    // was last written.
    vkd->vkCmdWriteTimestamp(vk, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, static_cast<const VulkanQueryPool *>(queryPool)->vk, queryIndex);
}

} // namespace strov
