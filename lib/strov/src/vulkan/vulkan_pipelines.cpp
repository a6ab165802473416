/*
 * Builds Vulkan shader modules, pipeline layouts, and compute and graphics pipelines from the
 * renderer's own description structs, and destroys them again. Shaders and the layout come first,
 * because a pipeline constructor reads their handles and refuses null ones. A constructor that
 * fails reports it and returns normally, so callers learn of the failure by comparing vk with
 * VK_NULL_HANDLE. Destructors make the same test before releasing a handle, and they go through
 * the stored device, which therefore has to outlive these objects. Render pass creation sits in a
 * free function with a flag for read-only depth, and graphics pipelines use it with that flag off.
 */
#include "vulkan_objects.h"

#include <cstdio>

namespace strov {

namespace {

// Owns the arrays that a VkSpecializationInfo points to. The struct holds pointers into its own
// vectors, so an instance has to stay alive, unchanged, until the pipeline creation call has
// returned. A copy would still point at the vectors of its source.
struct SpecializationData {
    std::vector<VkSpecializationMapEntry> entries;
    std::vector<uint32_t> values;
    VkSpecializationInfo info = {};

    // With no constants, all members stay empty and get() yields null. Otherwise values are packed
    // as consecutive 32-bit words in the order of the input, and the offsets in the map entries
    // have to agree with that packing.
    SpecializationData(const RenderSpecConstant *constants, uint32_t count) {
        if (count == 0) {
            return;
        }
        entries = vktables::specializationEntries(constants, count);
        for (uint32_t k = 0; k < count; k++) {
            values.push_back(constants[k].value);
        }
        // The pointers are taken after both vectors are filled, since a later push_back could move
        // their storage. Three constants give mapEntryCount 3 and dataSize 3 * 4 = 12 bytes.
        info.mapEntryCount = count;
        info.pMapEntries = entries.data();
        info.dataSize = values.size() * sizeof(uint32_t);
        info.pData = values.data();
    }

    // Null tells Vulkan that the stage has no specialization, so callers can pass the result on
    // without testing for an empty set.
    const VkSpecializationInfo *get() const { return entries.empty() ? nullptr : &info; }
};

// Fills one stage entry without copying anything: the entry point name is borrowed from the shader
// and the constants from the caller. Both have to live until the pipeline is created. The shader
// is dereferenced without a test, so it must not be null.
VkPipelineShaderStageCreateInfo stageInfo(VkShaderStageFlagBits stage, const RenderShader *shader,
                                          const VkSpecializationInfo *specialization) {
    const auto *vulkanShader = static_cast<const VulkanShader *>(shader);
    VkPipelineShaderStageCreateInfo info = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage = stage;
    info.module = vulkanShader->vk;
    info.pName = vulkanShader->entryPointName.c_str();
    info.pSpecializationInfo = specialization;
    return info;
}

} // namespace

// VulkanShader

VulkanShader::VulkanShader(VulkanDevice *device, const void *data, uint64_t size, const char *entryPointName,
                           RenderShaderFormat format)
    : entryPointName(entryPointName != nullptr ? entryPointName : ""), device(device), format(format) {
    // Only whole SPIR-V words make a module here; anything else would be
    // invalid use of Vulkan, so it is refused before the driver sees it.
    if (format != RenderShaderFormat::SPIRV || data == nullptr || size == 0 || size % 4 != 0) {
        // A size of 10 is refused, for instance, because 10 % 4 leaves 2 bytes over. The message
        // reads the member rather than the parameter of the same name, as the parameter may be
        // null while the member is then an empty string.
        fprintf(stderr, "The Vulkan back end was given no SPIR-V program for %s.\n", this->entryPointName.c_str());
        return;
    }
    VkShaderModuleCreateInfo info = {VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    // Vulkan counts codeSize in bytes although pCode points to 32-bit words, so the size is passed
    // undivided.
    info.codeSize = size;
    info.pCode = static_cast<const uint32_t *>(data);
    const VkResult res = vkf.vkCreateShaderModule(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateShaderModule", res);
        // The destructor and the pipeline constructors judge the shader by this handle alone, so a
        // failed call must leave it null.
        vk = VK_NULL_HANDLE;
    }
}

VulkanShader::~VulkanShader() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyShaderModule(device->vk, vk, nullptr);
    }
}

// VulkanPipelineLayout

VulkanPipelineLayout::VulkanPipelineLayout(VulkanDevice *device, const RenderPipelineLayoutDesc &desc) : device(device) {
    // The handle array is needed just for the creation call. Being thread_local, it keeps its
    // capacity between layouts and is not shared between threads, but it also keeps its old
    // contents, so it has to be cleared first.
    thread_local std::vector<VkDescriptorSetLayout> setLayoutHandles;
    setLayoutHandles.clear();
    bool setsMade = true;
    for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
        const RenderPushConstantRange &range = desc.pushConstantRanges[i];
        pushConstantRanges.push_back({vktables::toVkStages(range.stageFlags), range.offset, range.size});
    }
    for (uint32_t i = 0; i < desc.descriptorSetDescsCount; i++) {
        // The position in the array is the set number that shaders use. The loop goes on after a
        // failed set, so the stored layouts still line up with the descriptions: set 2 is at index
        // 2 even if set 1 could not be made.
        descriptorSetLayouts.push_back(std::make_unique<VulkanDescriptorSetLayout>(device, desc.descriptorSetDescs[i]));
        setLayoutHandles.push_back(descriptorSetLayouts.back()->vk);
        setsMade = setsMade && descriptorSetLayouts.back()->vk != VK_NULL_HANDLE;
    }
    // One missing set layout spoils the whole pipeline layout, since its null handle would be
    // passed to the driver. The set layouts that were made stay owned here and are released with
    // this object.
    if (!setsMade) {
        return;
    }
    VkPipelineLayoutCreateInfo info = {VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = uint32_t(setLayoutHandles.size());
    info.pSetLayouts = setLayoutHandles.data();
    info.pushConstantRangeCount = uint32_t(pushConstantRanges.size());
    info.pPushConstantRanges = pushConstantRanges.data();
    const VkResult res = vkf.vkCreatePipelineLayout(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreatePipelineLayout", res);
        vk = VK_NULL_HANDLE;
    }
}

// The body runs before the members are destroyed, so the pipeline layout goes first and the set
// layouts it was built from follow.
VulkanPipelineLayout::~VulkanPipelineLayout() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyPipelineLayout(device->vk, vk, nullptr);
    }
}

// VulkanComputePipeline

VulkanComputePipeline::VulkanComputePipeline(VulkanDevice *device, const RenderComputePipelineDesc &desc)
    : VulkanPipeline(device, Type::Compute) {
    const auto *layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout);
    const auto *shader = static_cast<const VulkanShader *>(desc.computeShader);
    // Both pointers are tested before their handles are read, so a null layout or shader ends here
    // just like one whose creation failed.
    if (layout == nullptr || layout->vk == VK_NULL_HANDLE || shader == nullptr || shader->vk == VK_NULL_HANDLE) {
        fprintf(stderr, "A compute pipeline needs a created layout and program.\n");
        return;
    }
    // Kept as a named local because the stage info points into it until vkCreateComputePipelines
    // returns.
    const SpecializationData specialization(desc.specConstants, desc.specConstantsCount);
    VkComputePipelineCreateInfo info = {VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage = stageInfo(VK_SHADER_STAGE_COMPUTE_BIT, desc.computeShader, specialization.get());
    info.layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout)->vk;
    const VkResult res = vkf.vkCreateComputePipelines(device->vk, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateComputePipelines", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanComputePipeline::~VulkanComputePipeline() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyPipeline(device->vk, vk, nullptr);
    }
}

// VulkanGraphicsPipeline

VulkanGraphicsPipeline::VulkanGraphicsPipeline(VulkanDevice *device, const RenderGraphicsPipelineDesc &desc)
    : VulkanPipeline(device, Type::Graphics) {
    // These arrays back the pointers in the create infos below. They are thread_local so that
    // their capacity is reused from one pipeline to the next, which makes clearing all of them
    // necessary: a leftover entry would become part of this pipeline.
    thread_local std::vector<VkPipelineShaderStageCreateInfo> stages;
    thread_local std::vector<VkVertexInputBindingDescription> bindings;
    thread_local std::vector<VkVertexInputAttributeDescription> attributes;
    thread_local std::vector<VkSampleLocationEXT> sampleLocations;
    thread_local std::vector<VkPipelineColorBlendAttachmentState> blendAttachments;
    thread_local std::vector<VkDynamicState> dynamicStates;
    thread_local std::vector<VkFormat> colorFormats;
    stages.clear();
    bindings.clear();
    attributes.clear();
    sampleLocations.clear();
    blendAttachments.clear();
    dynamicStates.clear();
    colorFormats.clear();

    // A stage whose program was not made, or a layout that was not, would
    // hand the driver null handles.
    const auto made = [](const RenderShader *shader) {
        // Null counts as made because the geometry and pixel stages are optional. The vertex
        // shader is required, so the condition below tests it for null separately. A pipeline with
        // a vertex shader alone passes.
        return shader == nullptr || static_cast<const VulkanShader *>(shader)->vk != VK_NULL_HANDLE;
    };
    const auto *layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout);
    if (layout == nullptr || layout->vk == VK_NULL_HANDLE || desc.vertexShader == nullptr || !made(desc.vertexShader) ||
        !made(desc.geometryShader) || !made(desc.pixelShader)) {
        fprintf(stderr, "A graphics pipeline needs a created layout and programs.\n");
        return;
    }

    // One set of constants serves all stages. Vulkan ignores a map entry whose id the stage's
    // shader does not use, so the list need not be split by stage.
    const SpecializationData specialization(desc.specConstants, desc.specConstantsCount);
    if (desc.vertexShader != nullptr) stages.push_back(stageInfo(VK_SHADER_STAGE_VERTEX_BIT, desc.vertexShader, specialization.get()));
    if (desc.geometryShader != nullptr) stages.push_back(stageInfo(VK_SHADER_STAGE_GEOMETRY_BIT, desc.geometryShader, specialization.get()));
    if (desc.pixelShader != nullptr) stages.push_back(stageInfo(VK_SHADER_STAGE_FRAGMENT_BIT, desc.pixelShader, specialization.get()));

    for (uint32_t i = 0; i < desc.inputSlotsCount; i++) {
        const RenderInputSlot &slot = desc.inputSlots[i];
        // The slot's own index becomes the binding number, not its place in the array. An element
        // refers to it through slotIndex, so slots may be listed in any order or with gaps.
        bindings.push_back({slot.index, slot.stride,
                            slot.classification == RenderInputSlotClassification::PER_INSTANCE_DATA ? VK_VERTEX_INPUT_RATE_INSTANCE
                                                                                                    : VK_VERTEX_INPUT_RATE_VERTEX});
    }
    for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
        const RenderInputElement &element = desc.inputElements[i];
        attributes.push_back({element.location, element.slotIndex, vktables::toVk(element.format), element.alignedByteOffset});
    }
    VkPipelineVertexInputStateCreateInfo vertexInput = {VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo inputAssembly = {VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    inputAssembly.topology = vktables::toVk(desc.primitiveTopology);
    inputAssembly.primitiveRestartEnable = vktables::primitiveRestart(desc.primitiveTopology);

    VkPipelineViewportStateCreateInfo viewportState = {VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Just the counts are given and the viewport and scissor pointers stay null, because both are
    // dynamic states here. Vulkan wants the two counts to be equal, hence the copy.
    viewportState.viewportCount = vktables::viewportCount(desc.renderTargetCount, desc.depthTargetFormat);
    viewportState.scissorCount = viewportState.viewportCount;

    VkPipelineRasterizationStateCreateInfo rasterization = {VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    // The sense is inverted: Vulkan clamps depth where the description speaks of clipping. With
    // depthClipEnabled false, clamping is turned on and geometry beyond the near and far planes is
    // kept.
    rasterization.depthClampEnable = !desc.depthClipEnabled;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    rasterization.cullMode = vktables::toVk(desc.cullMode);
    rasterization.frontFace = vktables::toVk(desc.frontFace);
    rasterization.lineWidth = 1.0f;
    // With dynamic bias the three factors stay zero, since Vulkan ignores them here and takes the
    // values set while recording commands. With static bias, any one nonzero value turns it on:
    // depthBias 0 with a slope factor of 1.5 still enables it, while three zeros leave it off.
    if (desc.dynamicDepthBiasEnabled) {
        rasterization.depthBiasEnable = VK_TRUE;
    } else if (desc.depthBias != 0 || desc.depthBiasClamp != 0.0f || desc.slopeScaledDepthBias != 0.0f) {
        rasterization.depthBiasEnable = VK_TRUE;
        rasterization.depthBiasConstantFactor = float(desc.depthBias);
        rasterization.depthBiasClamp = desc.depthBiasClamp;
        rasterization.depthBiasSlopeFactor = desc.slopeScaledDepthBias;
    }

    VkPipelineMultisampleStateCreateInfo multisample = {VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    // The cast works because Vulkan's sample count bits have the value of the count itself, so 4
    // becomes VK_SAMPLE_COUNT_4_BIT. The count therefore has to be a power of two that Vulkan
    // defines.
    multisample.rasterizationSamples = VkSampleCountFlagBits(desc.multisampling.sampleCount);
    multisample.alphaToCoverageEnable = desc.alphaToCoverageEnabled;
    // Declared outside the branch because multisample.pNext may point to it until the pipeline is
    // created. It is chained in only when custom locations are asked for, so other pipelines do
    // not depend on the extension.
    VkPipelineSampleLocationsStateCreateInfoEXT sampleLocationsState = {VK_STRUCTURE_TYPE_PIPELINE_SAMPLE_LOCATIONS_STATE_CREATE_INFO_EXT};
    if (desc.multisampling.sampleLocationsEnabled) {
        // The device reports one coordinate range, which applies to x and y alike, so both axes
        // are converted with the same two bounds.
        const float *range = device->sampleLocationProperties.sampleLocationCoordinateRange;
        for (uint32_t k = 0; k < desc.multisampling.sampleCount && k < 16; k++) {
            const RenderMultisampling::Location &location = desc.multisampling.sampleLocations[k];
            sampleLocations.push_back({vktables::sampleLocationCoordinate(location.x, range[0], range[1]),
                                       vktables::sampleLocationCoordinate(location.y, range[0], range[1])});
        }
        sampleLocationsState.sampleLocationsEnable = VK_TRUE;
        sampleLocationsState.sampleLocationsInfo.sType = VK_STRUCTURE_TYPE_SAMPLE_LOCATIONS_INFO_EXT;
        sampleLocationsState.sampleLocationsInfo.sampleLocationsPerPixel = VkSampleCountFlagBits(desc.multisampling.sampleCount);
        // A grid of one pixel means that the same pattern repeats in all pixels. Vulkan expects
        // samples per pixel times grid area as the number of locations, so 4 samples need 4 * 1 *
        // 1 = 4 entries.
        sampleLocationsState.sampleLocationsInfo.sampleLocationGridSize = {1, 1};
        sampleLocationsState.sampleLocationsInfo.sampleLocationsCount = uint32_t(sampleLocations.size());
        sampleLocationsState.sampleLocationsInfo.pSampleLocations = sampleLocations.data();
        multisample.pNext = &sampleLocationsState;
    }

    VkPipelineDepthStencilStateCreateInfo depthStencil = {VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    depthStencil.depthTestEnable = desc.depthEnabled;
    depthStencil.depthWriteEnable = desc.depthWriteEnabled;
    depthStencil.depthCompareOp = vktables::toVk(desc.depthFunction);
    // The bounds test itself stays off through zero initialization, so these limits reject
    // nothing.
    depthStencil.minDepthBounds = 0.0f;
    depthStencil.maxDepthBounds = 1.0f;
    depthStencil.stencilTestEnable = desc.stencilEnabled;
    // Operations and comparison differ by face, but the masks and the reference value are shared
    // by both. The initializer is positional, so its order has to follow VkStencilOpState, where
    // passOp comes before depthFailOp.
    auto stencilState = [&desc](const RenderStencilOpDesc &face) {
        return VkStencilOpState{vktables::toVk(face.failOp), vktables::toVk(face.passOp), vktables::toVk(face.depthFailOp),
                                vktables::toVk(face.compareFunction), desc.stencilReadMask, desc.stencilWriteMask,
                                desc.stencilReference};
    };
    depthStencil.front = stencilState(desc.stencilFrontFace);
    depthStencil.back = stencilState(desc.stencilBackFace);

    // Blend states and colour formats grow together, one of each per target. Vulkan requires the
    // blend attachment count to equal the colour attachment count of the subpass, so an entry must
    // not be skipped in one list alone.
    for (uint32_t i = 0; i < desc.renderTargetCount && i < RenderGraphicsPipelineDesc::MaxRenderTargets; i++) {
        const RenderBlendDesc &blend = desc.renderTargetBlend[i];
        VkPipelineColorBlendAttachmentState attachment = {};
        attachment.blendEnable = blend.blendEnabled;
        attachment.srcColorBlendFactor = vktables::toVk(blend.srcBlend);
        attachment.dstColorBlendFactor = vktables::toVk(blend.dstBlend);
        attachment.colorBlendOp = vktables::toVk(blend.blendOp);
        attachment.srcAlphaBlendFactor = vktables::toVk(blend.srcBlendAlpha);
        attachment.dstAlphaBlendFactor = vktables::toVk(blend.dstBlendAlpha);
        attachment.alphaBlendOp = vktables::toVk(blend.blendOpAlpha);
        // The mask is passed on without translation, so its bits have to match Vulkan's: 1, 2, 4
        // and 8 for red, green, blue and alpha. A mask of 15 writes all four channels.
        attachment.colorWriteMask = blend.renderTargetWriteMask;
        blendAttachments.push_back(attachment);
        colorFormats.push_back(vktables::toVk(desc.renderTargetFormat[i]));
    }
    VkPipelineColorBlendStateCreateInfo colorBlend = {VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    colorBlend.logicOpEnable = desc.logicOpEnabled;
    // The operation is translated only when it is in use. Otherwise Vulkan ignores the field, and
    // VK_LOGIC_OP_CLEAR merely fills it with a valid value.
    colorBlend.logicOp = desc.logicOpEnabled ? vktables::toVk(desc.logicOp) : VK_LOGIC_OP_CLEAR;
    colorBlend.attachmentCount = uint32_t(blendAttachments.size());
    colorBlend.pAttachments = blendAttachments.data();

    // Viewport and scissor are left out of the pipeline, so they have to be set on the command
    // buffer before a draw. The same holds for the depth bias when it is dynamic.
    dynamicStates.push_back(VK_DYNAMIC_STATE_VIEWPORT);
    dynamicStates.push_back(VK_DYNAMIC_STATE_SCISSOR);
    if (desc.dynamicDepthBiasEnabled) {
        dynamicStates.push_back(VK_DYNAMIC_STATE_DEPTH_BIAS);
    }
    VkPipelineDynamicStateCreateInfo dynamicState = {VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamicState.dynamicStateCount = uint32_t(dynamicStates.size());
    dynamicState.pDynamicStates = dynamicStates.data();

    // The pipeline needs a render pass to be compiled against. Compatibility depends on formats
    // and sample counts, not on load operations or layouts, so the pipeline can also be used
    // within another pass that has the same attachments.
    renderPass = createRenderPass(device, colorFormats.data(), uint32_t(colorFormats.size()), vktables::toVk(desc.depthTargetFormat),
                                  VkSampleCountFlagBits(desc.multisampling.sampleCount));
    if (renderPass == VK_NULL_HANDLE) {
        return;
    }

    VkGraphicsPipelineCreateInfo info = {VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.stageCount = uint32_t(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depthStencil;
    info.pColorBlendState = &colorBlend;
    info.pDynamicState = &dynamicState;
    // The layout was checked for null at the top, and its handle too, so it can be read directly
    // here.
    info.layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout)->vk;
    info.renderPass = renderPass;
    info.subpass = 0;
    const VkResult res = vkf.vkCreateGraphicsPipelines(device->vk, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    // The render pass already made is kept when this fails. It belongs to the object and is
    // released by the destructor.
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateGraphicsPipelines", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanGraphicsPipeline::~VulkanGraphicsPipeline() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyPipeline(device->vk, vk, nullptr);
    }
    // Tested apart from the pipeline, because a failed pipeline creation leaves a render pass with
    // no pipeline beside it.
    if (renderPass != VK_NULL_HANDLE) {
        vkf.vkDestroyRenderPass(device->vk, renderPass, nullptr);
    }
}

// Fixes the depth attachment as writable. Passes with read-only depth come from calling
// createAttachmentRenderPass directly.
VkRenderPass VulkanGraphicsPipeline::createRenderPass(VulkanDevice *device, const VkFormat *colorFormats, uint32_t colorFormatCount,
                                                      VkFormat depthFormat, VkSampleCountFlagBits sampleCount) {
    return createAttachmentRenderPass(device, colorFormats, colorFormatCount, depthFormat, sampleCount, false);
}

// Describes a pass with one subpass, the colour attachments first and an optional depth attachment
// last. The caller owns the returned handle and has to destroy it. Null means that creation failed
// and was reported.
VkRenderPass createAttachmentRenderPass(VulkanDevice *device, const VkFormat *colorFormats, uint32_t colorFormatCount,
                                        VkFormat depthFormat, VkSampleCountFlagBits sampleCount, bool depthReadOnly) {
    thread_local std::vector<VkAttachmentDescription> attachments;
    thread_local std::vector<VkAttachmentReference> colorReferences;
    attachments.clear();
    colorReferences.clear();
    for (uint32_t i = 0; i < colorFormatCount; i++) {
        VkAttachmentDescription attachment = {};
        attachment.format = colorFormats[i];
        attachment.samples = sampleCount;
        // Existing contents are loaded and kept, so this pass clears nothing. The stencil
        // operations do not matter for a colour format.
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // Initial and final layouts are equal, so the pass leaves the image's layout as it found
        // it. The image has to be in this layout before the pass begins.
        attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        attachments.push_back(attachment);
        colorReferences.push_back({i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
    }
    // The same layout serves the reference in the subpass and both ends of the pass. The depth
    // image must already be in the read-only or the writable layout, according to the flag.
    const VkImageLayout depthLayout =
        depthReadOnly ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    // A read-only depth attachment neither needs loading nor storing when
    // the device can say so.
    const bool noneOps = depthReadOnly && device->loadStoreOpNone;
    // Colours take indices 0 to colorFormatCount - 1, so depth gets the next one: with two colour
    // targets it is attachment 2. Pushing it after the colour loop is what makes this index right.
    VkAttachmentReference depthReference = {colorFormatCount, depthLayout};
    const bool hasDepth = depthFormat != VK_FORMAT_UNDEFINED;
    if (hasDepth) {
        VkAttachmentDescription attachment = {};
        attachment.format = depthFormat;
        attachment.samples = sampleCount;
        attachment.loadOp = noneOps ? VK_ATTACHMENT_LOAD_OP_NONE_EXT : VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = noneOps ? VK_ATTACHMENT_STORE_OP_NONE : VK_ATTACHMENT_STORE_OP_STORE;
        // Stencil follows depth, so a combined format keeps its stencil contents through the pass
        // as well.
        attachment.stencilLoadOp = attachment.loadOp;
        attachment.stencilStoreOp = attachment.storeOp;
        attachment.initialLayout = depthLayout;
        attachment.finalLayout = depthLayout;
        attachments.push_back(attachment);
    }
    VkSubpassDescription subpass = {};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(colorReferences.size());
    subpass.pColorAttachments = colorReferences.empty() ? nullptr : colorReferences.data();
    // VK_FORMAT_UNDEFINED stands for no depth target. The reference is then left out, since its
    // index would lie past the end of the attachment array.
    subpass.pDepthStencilAttachment = hasDepth ? &depthReference : nullptr;
    VkRenderPassCreateInfo info = {VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.data();
    // No subpass dependencies are listed, so explicit ordering against work outside the pass has
    // to come from the commands around it.
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    const VkResult res = vkf.vkCreateRenderPass(device->vk, &info, nullptr, &renderPass);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateRenderPass", res);
        return VK_NULL_HANDLE;
    }
    return renderPass;
}

} // namespace strov
