// Rules of the Vulkan back end that a single device cannot show: checked as
// tables against the values of the Vulkan headers.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>
#include <vulkan/vulkan_format_traits.hpp>
#include <vulkan/vulkan_to_string.hpp>

#include "aesk_testing/strov/format_names.h"
#include "strov/descriptor_builders.h"
#include "vulkan/vulkan_tables.h"

using namespace strov;
using namespace strov::vktables;

// The registry lists what this build compiled, the Vulkan back end alone; an
// API it lacks gives no interface, and nothing is made to say so.
TEST(StrovBackEnds, ListsOnlyTheBackEndsThisBuildContains) {
    const std::span<const Api> apis = availableInterfaces();
    // Fatal on a wrong size, because the next line reads the first element.
    ASSERT_EQ(apis.size(), 1u);
    EXPECT_EQ(apis[0], Api::Vulkan);
    EXPECT_EQ(createInterface(Api::D3D12), nullptr);
}

namespace {

// The Vulkan registry's name for the numeric format a format's name states;
// empty for a typeless one, which may map to any.
std::string registryNumeric(const std::string &numeric) {
    if (numeric == "TYPELESS") return "";
    // SF16 and UF16 are the endings of the BC6H names, which Vulkan spells as signed and unsigned
    // float. Names that are the same on both sides, such as UNORM or SINT, fall through to the
    // last return unchanged.
    if (numeric == "FLOAT" || numeric == "SF16") return "SFLOAT";
    if (numeric == "UF16") return "UFLOAT";
    if (numeric == "UNORM_SRGB") return "SRGB";
    return numeric;
}

} // namespace

// Every format maps to the Vulkan format the registry describes with the same
// components, bits and numeric format (any for a typeless one); a block
// format to the BC format of its number and numeric format. The registry's
// format traits are the reference, not a second copy of the table.
TEST(StrovTables, FormatsMapToTheRegistrysFormatOfTheSameName) {
    // Checked apart from the loop, which demands a defined format for each value it visits.
    EXPECT_EQ(toVk(RenderFormat::UNKNOWN), VK_FORMAT_UNDEFINED);
    // Format values start at 1 after UNKNOWN while the name table starts at 0, so value 1 reads
    // entry 0. The name table therefore has to keep the order of the enum without gaps.
    for (uint32_t f = 1; f <= std::size(aesk_testing::FormatNames); f++) {
        const std::string name = aesk_testing::FormatNames[f - 1];
        SCOPED_TRACE(name);
        const vk::Format format = vk::Format(toVk(RenderFormat(f)));
        ASSERT_NE(format, vk::Format::eUndefined);
        if (aesk_testing::isBlockFormatName(name)) {
            // For BC7_UNORM_SRGB the underscore is at 3, so the number is "7" and the rest,
            // UNORM_SRGB, becomes SRGB. For BC6H_UF16 the number is "6H" and the numeric format
            // UFLOAT.
            const std::string number = name.substr(2, name.find('_') - 2);
            const std::string numeric = registryNumeric(name.substr(name.find('_') + 1));
            EXPECT_EQ(std::string(vk::compressionScheme(format)), "BC");
            // The format's own name says its numeric format ("Bc4SnormBlock"):
            // these headers' traits give SRGB for the SNORM BC4 and BC5.
            const std::string vkName = vk::to_string(format);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(vkName.rfind("Bc" + number, 0), 0u) << vkName;
            if (!numeric.empty()) {
                std::string camel = numeric;
                // Only the first letter stays upper case, so SFLOAT becomes Sfloat, the spelling
                // inside names like Bc6HSfloatBlock. The cast is needed because tolower is
                // undefined for negative char values.
                for (std::size_t i = 1; i < camel.size(); i++) camel[i] = char(std::tolower(static_cast<unsigned char>(camel[i])));
                EXPECT_NE(vkName.find(camel), std::string::npos) << vkName;
            }
            // BC1 and BC4 keep a 4x4 block in 8 bytes, the others in 16.
            EXPECT_EQ(vk::blockSize(format), (number == "1" || number == "4") ? 8 : 16);
            EXPECT_EQ(isBlockCompressed(RenderFormat(f)), true);
            continue;
        }
        const std::vector<aesk_testing::FormatChannel> channels = aesk_testing::formatChannels(name);
        EXPECT_FALSE(vk::isCompressed(format));
        EXPECT_FALSE(isBlockCompressed(RenderFormat(f)));
        // Fatal, because the loop below uses one index for both the channel list and the traits,
        // and unequal counts would run past one of them.
        ASSERT_EQ(vk::componentCount(format), channels.size()) << vk::to_string(format);
        for (uint8_t c = 0; c < channels.size(); c++) {
            EXPECT_EQ(vk::componentName(format, c), channels[c].name) << vk::to_string(format);
            EXPECT_EQ(vk::componentBits(format, c), channels[c].bits) << vk::to_string(format);
            // A typeless channel gives an empty string here, so its name and bit count are still
            // checked but its numeric format is left open.
            const std::string numeric = registryNumeric(channels[c].numeric);
            if (!numeric.empty()) {
                EXPECT_EQ(vk::componentNumericFormat(format, c), numeric) << vk::to_string(format);
            }
        }
        // Depth formats are recognised by their first channel, so a format with stencil behind the
        // depth counts as well.
        EXPECT_EQ(isDepthFormat(RenderFormat(f)), channels[0].name == "D");
    }
    // A value that names no format has to fall back to undefined. The second one would land far
    // outside a table if it were used as an index unchecked.
    for (RenderFormat outside : {RenderFormat(75), RenderFormat(0xFFFFFFFF)}) {
        EXPECT_EQ(toVk(outside), VK_FORMAT_UNDEFINED) << uint32_t(outside);
    }
}

TEST(StrovTables, TextureLayouts) {
    // The resolve layouts become the transfer layouts because vkCmdResolveImage reads and writes
    // images in those. The last row is a number cast to the enum, and it gets the same answer as
    // UNKNOWN.
    const std::pair<RenderTextureLayout, VkImageLayout> cases[] = {
        {RenderTextureLayout::UNKNOWN, VK_IMAGE_LAYOUT_UNDEFINED},
        {RenderTextureLayout::SHADER_READ, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {RenderTextureLayout::DEPTH_READ, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL},
        {RenderTextureLayout::RESOLVE_SOURCE, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL},
        {RenderTextureLayout::RESOLVE_DEST, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL},
        {RenderTextureLayout::PRESENT, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR},
        {RenderTextureLayout(11), VK_IMAGE_LAYOUT_UNDEFINED},
    };
    for (const auto &[layout, expected] : cases) {
        EXPECT_EQ(toVk(layout), expected) << "layout " << uint32_t(layout);
    }
}

TEST(StrovTables, SamplerTables) {
    EXPECT_EQ(toVk(RenderFilter::NEAREST), VK_FILTER_NEAREST);
    EXPECT_EQ(toVk(RenderFilter::LINEAR), VK_FILTER_LINEAR);
    EXPECT_EQ(toVk(RenderMipmapMode::LINEAR), VK_SAMPLER_MIPMAP_MODE_LINEAR);
    // MIRROR_ONCE is the pair whose names differ most: Vulkan describes it as one mirrored repeat
    // followed by clamping to the edge.
    const std::pair<RenderTextureAddressMode, VkSamplerAddressMode> address[] = {
        {RenderTextureAddressMode::WRAP, VK_SAMPLER_ADDRESS_MODE_REPEAT},
        {RenderTextureAddressMode::MIRROR, VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT},
        {RenderTextureAddressMode::CLAMP, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE},
        {RenderTextureAddressMode::BORDER, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER},
        {RenderTextureAddressMode::MIRROR_ONCE, VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE},
    };
    for (const auto &[mode, expected] : address) {
        EXPECT_EQ(toVk(mode), expected);
    }
    EXPECT_EQ(toVk(RenderBorderColor::TRANSPARENT_BLACK), VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK);
    EXPECT_EQ(toVk(RenderBorderColor::OPAQUE_WHITE), VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE);
}

TEST(StrovTables, CompareStencilBlendLogicTopology) {
    EXPECT_EQ(toVk(RenderComparisonFunction::NEVER), VK_COMPARE_OP_NEVER);
    EXPECT_EQ(toVk(RenderComparisonFunction::LESS_EQUAL), VK_COMPARE_OP_LESS_OR_EQUAL);
    EXPECT_EQ(toVk(RenderComparisonFunction::GREATER_EQUAL), VK_COMPARE_OP_GREATER_OR_EQUAL);
    EXPECT_EQ(toVk(RenderComparisonFunction::ALWAYS), VK_COMPARE_OP_ALWAYS);
    EXPECT_EQ(toVk(RenderStencilOp::KEEP), VK_STENCIL_OP_KEEP);
    EXPECT_EQ(toVk(RenderStencilOp::INCREMENT_AND_CLAMP), VK_STENCIL_OP_INCREMENT_AND_CLAMP);
    EXPECT_EQ(toVk(RenderStencilOp::DECREMENT_AND_WRAP), VK_STENCIL_OP_DECREMENT_AND_WRAP);

    // These rows are the ones where the two vocabularies part: INV becomes ONE_MINUS, DEST becomes
    // DST, and BLEND_FACTOR means the constant blend colour. The SRC1 row refers to the second
    // colour output of dual-source blending.
    const std::pair<RenderBlend, VkBlendFactor> blends[] = {
        {RenderBlend::ZERO, VK_BLEND_FACTOR_ZERO},
        {RenderBlend::INV_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
        {RenderBlend::DEST_ALPHA, VK_BLEND_FACTOR_DST_ALPHA},
        {RenderBlend::SRC_ALPHA_SAT, VK_BLEND_FACTOR_SRC_ALPHA_SATURATE},
        {RenderBlend::BLEND_FACTOR, VK_BLEND_FACTOR_CONSTANT_COLOR},
        {RenderBlend::INV_SRC1_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA},
    };
    for (const auto &[blend, expected] : blends) {
        EXPECT_EQ(toVk(blend), expected) << uint32_t(blend);
    }
    EXPECT_EQ(toVk(RenderBlendOperation::REV_SUBTRACT), VK_BLEND_OP_REVERSE_SUBTRACT);
    EXPECT_EQ(toVk(RenderBlendOperation::MAX), VK_BLEND_OP_MAX);

    const std::pair<RenderLogicOperation, VkLogicOp> logic[] = {
        {RenderLogicOperation::CLEAR, VK_LOGIC_OP_CLEAR}, {RenderLogicOperation::SET, VK_LOGIC_OP_SET},
        {RenderLogicOperation::NOOP, VK_LOGIC_OP_NO_OP},  {RenderLogicOperation::EQUIV, VK_LOGIC_OP_EQUIVALENT},
        {RenderLogicOperation::OR_INVERTED, VK_LOGIC_OP_OR_INVERTED},
    };
    for (const auto &[op, expected] : logic) {
        EXPECT_EQ(toVk(op), expected) << uint32_t(op);
    }

    // Primitive restart lets a special index value end one strip and begin the next. It is
    // expected for the two strip topologies and off for the lists and the fan.
    struct Topology {
        RenderPrimitiveTopology topology;
        VkPrimitiveTopology vulkan;
        bool restart;
    };
    const Topology topologies[] = {
        {RenderPrimitiveTopology::POINT_LIST, VK_PRIMITIVE_TOPOLOGY_POINT_LIST, false},
        {RenderPrimitiveTopology::LINE_STRIP, VK_PRIMITIVE_TOPOLOGY_LINE_STRIP, true},
        {RenderPrimitiveTopology::TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, false},
        {RenderPrimitiveTopology::TRIANGLE_STRIP, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP, true},
        {RenderPrimitiveTopology::TRIANGLE_FAN, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN, false},
    };
    for (const Topology &t : topologies) {
        EXPECT_EQ(toVk(t.topology), t.vulkan);
        EXPECT_EQ(primitiveRestart(t.topology), t.restart);
    }
    EXPECT_EQ(toVk(RenderFrontFace::COUNTER_CLOCKWISE), VK_FRONT_FACE_COUNTER_CLOCKWISE);
    // An unset front face falls back to clockwise instead of failing.
    EXPECT_EQ(toVk(RenderFrontFace::UNKNOWN), VK_FRONT_FACE_CLOCKWISE);
    EXPECT_EQ(toVk(RenderCullMode::BACK), VkCullModeFlags(VK_CULL_MODE_BACK_BIT));
}

TEST(StrovTables, ShaderStageBits) {
    // The argument is a mask, so each bit in it has to be translated and the results combined.
    // PIXEL is what Vulkan calls the fragment stage.
    EXPECT_EQ(toVkStages(RenderShaderStageFlag::VERTEX | RenderShaderStageFlag::PIXEL),
              VkShaderStageFlags(VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT));
    EXPECT_EQ(toVkStages(RenderShaderStageFlag::COMPUTE), VkShaderStageFlags(VK_SHADER_STAGE_COMPUTE_BIT));
    EXPECT_EQ(toVkStages(RenderShaderStageFlag::GEOMETRY), VkShaderStageFlags(VK_SHADER_STAGE_GEOMETRY_BIT));
    // From RAYGEN upwards the strov bits are the Vulkan bits shifted right by four.
    for (uint32_t bit = RenderShaderStageFlag::RAYGEN; bit <= RenderShaderStageFlag::CALLABLE; bit <<= 1) {
        // Vulkan's raygen bit is 0x100, so RAYGEN has to be 0x10, and doubling it reaches CALLABLE
        // at 0x200 for Vulkan's 0x2000. Renumbering the strov flags would break this shift.
        EXPECT_EQ(toVkStages(bit), VkShaderStageFlags(bit << 4));
    }
}

TEST(StrovTables, QueueFamilySelection) {
    constexpr VkQueueFlags G = VK_QUEUE_GRAPHICS_BIT, C = VK_QUEUE_COMPUTE_BIT, T = VK_QUEUE_TRANSFER_BIT,
                           S = VK_QUEUE_SPARSE_BINDING_BIT;
    // Fills in only the flags and the queue count and leaves the other properties zero.
    auto families = [](std::initializer_list<std::pair<VkQueueFlags, uint32_t>> list) {
        std::vector<VkQueueFamilyProperties> result;
        for (auto [flags, count] : list) {
            VkQueueFamilyProperties properties = {};
            properties.queueFlags = flags;
            properties.queueCount = count;
            result.push_back(properties);
        }
        return result;
    };
    struct Case {
        std::vector<VkQueueFamilyProperties> families;
        // Family indices for the graphics, compute and copy queues, in that order.
        std::array<uint32_t, 3> expected;
    };
    // With a choice, the more specialised family wins: in the second case compute takes family 1,
    // which lacks graphics, and copy takes family 2, which lacks compute too. In the third,
    // families 1 and 2 suit both uses equally, so copy moves on to the one compute left free.
    // Index 0 is also the fallback, so the result alone does not prove that a family has the
    // wanted capability.
    const Case cases[] = {
        // One family for everything (lavapipe).
        {families({{G | C | T, 1}}), {0, 0, 0}},
        // Dedicated compute and transfer families.
        {families({{G | C | T | S, 16}, {C | T | S, 8}, {T | S, 2}}), {0, 1, 2}},
        // Compute pass prefers the unused family of equal flag count.
        {families({{G | C | T, 1}, {C | T, 2}, {C | T, 1}}), {0, 1, 2}},
        // No transfer-only family: copy takes the unused compute family.
        {families({{G | C | T, 1}, {C | T, 2}}), {0, 1, 1}},
        // Nothing qualifies: index 0.
        {families({{T, 1}}), {0, 0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chooseQueueFamilies(c.families), c.expected);
    }
}

TEST(StrovTables, GpuChoice) {
    using GC = GpuCandidate;
    const GC integrated = {"iGPU", VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU};
    const GC discrete = {"dGPU", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU};
    const GC discrete2 = {"dGPU2", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU};
    const GC other = {"other", VK_PHYSICAL_DEVICE_TYPE_OTHER};
    const GC cpu = {"llvmpipe", VK_PHYSICAL_DEVICE_TYPE_CPU};
    // Vulkan's device types end at 4, the CPU type, so 5 stands for one this code does not know.
    // Such a device is refused with -1 even when it is asked for by name.
    const GC unknownType = {"future", VkPhysicalDeviceType(5)};
    const GC unnamed = {"", VK_PHYSICAL_DEVICE_TYPE_CPU};
    struct Case {
        std::vector<GC> gpus;
        std::string preferred;
        // Index into gpus, or -1 when none of them is acceptable.
        int expected;
    };
    // A discrete GPU ranks above an integrated one, and the first of two equals wins. Naming a GPU
    // overrides the rank: "iGPU" picks index 1 although a discrete one stands at 0. A name that
    // matches nothing falls back to the ranking. A device of type OTHER is accepted only when it
    // is named.
    const Case cases[] = {
        {{integrated, discrete}, "", 1},
        {{discrete, discrete2}, "", 0},
        {{other}, "", -1},
        {{other}, "other", 0},
        {{cpu}, "", 0},
        {{discrete, integrated}, "iGPU", 1},
        {{discrete, integrated}, "no such GPU", 0},
        {{discrete, unnamed}, "", 1},
        {{unknownType}, "future", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chooseGpu(c.gpus, c.preferred), c.expected) << "preferred '" << c.preferred << "'";
    }
}

TEST(StrovTables, HardwareQueueBinding) {
    // Five queues on four hardware queues: 0, 1, 2, 3, then 0 again.
    std::vector<size_t> counts(4, 0);
    std::vector<uint32_t> bound;
    for (int i = 0; i < 5; i++) {
        const uint32_t q = pickHardwareQueue(counts);
        // Picking does not record the use, so the caller has to count it. Without this line the
        // counts would stay equal and queue 0 would be returned five times.
        counts[q]++;
        bound.push_back(q);
    }
    EXPECT_EQ(bound, (std::vector<uint32_t>{0, 1, 2, 3, 0}));
    // Queues 1 and 2 tie for the fewest users, and the lower index wins.
    EXPECT_EQ(pickHardwareQueue({2, 1, 1}), 1u);
}

TEST(StrovTables, SampleLocationMapping) {
    // The sixteen grid steps from -8 to 7 are spread evenly over the given coordinate range, so a
    // step x lands at (x + 8) / 15 of it. Step 0 gives 0.9375 * 8 / 15 = 0.5, the middle of the
    // pixel.
    EXPECT_FLOAT_EQ(sampleLocationCoordinate(-8, 0.0f, 0.9375f), 0.0f);
    EXPECT_FLOAT_EQ(sampleLocationCoordinate(7, 0.0f, 0.9375f), 0.9375f);
    EXPECT_FLOAT_EQ(sampleLocationCoordinate(0, 0.0f, 0.9375f), 0.9375f * 8.0f / 15.0f);
}

TEST(StrovTables, ViewportCounts) {
    // A count above zero is kept. Zero becomes 1 when there is a depth format, since a depth-only
    // pass still needs a viewport to rasterise into, and stays 0 when there is none.
    EXPECT_EQ(viewportCount(3, RenderFormat::D32_FLOAT), 3u);
    EXPECT_EQ(viewportCount(0, RenderFormat::D32_FLOAT), 1u);
    EXPECT_EQ(viewportCount(0, RenderFormat::UNKNOWN), 0u);
}

TEST(StrovTables, SpecConstantEntries) {
    // The ids are deliberately out of order: entries keep the order of the input and are not
    // sorted. Each value takes four bytes, so entry i starts at 4 * i, and the data handed to
    // Vulkan must be packed in the same order.
    const RenderSpecConstant constants[] = {{7, 1}, {3, 5}};
    const auto entries = specializationEntries(constants, 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].constantID, 7u);
    EXPECT_EQ(entries[0].offset, 0u);
    EXPECT_EQ(entries[1].constantID, 3u);
    EXPECT_EQ(entries[1].offset, 4u);
    EXPECT_EQ(entries[1].size, 4u);
}

TEST(StrovTables, BarrierStageMasks) {
    // 0x78E is the sum of draw indirect 0x2, vertex input 0x4, vertex shader 0x8, fragment shader
    // 0x80, the early and late fragment tests 0x100 and 0x200, and colour output 0x400. The first
    // flag adds the geometry stage, which Vulkan allows in a barrier only when that feature is
    // enabled.
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::GRAPHICS, false, false), 0x78Eu);
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::GRAPHICS, true, false), 0x78Eu | VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT);
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::COMPUTE, false, false), 0x800u);
    // The second flag adds the ray tracing shader stage, 0x200000, and the acceleration structure
    // build stage, 0x2000000, to the compute shader stage.
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::COMPUTE, false, true), 0x800u | 0x200000u | 0x2000000u);
    // Transfer 0x1000 and host 0x4000. Neither flag changes the copy or the empty mask.
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::COPY, true, true), 0x5000u);
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::NONE, true, true), 0u);
    // A transfer-only queue may name neither graphics nor compute stages.
    const VkPipelineStageFlags transferOnly = queueSupportedStages(VK_QUEUE_TRANSFER_BIT);
    // ALL names more stages than the queue has, so it is cut down by the supported mask. The host
    // stage survives along with transfer, because it is not tied to a queue capability.
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::ALL, true, false) & transferOnly, 0x5000u);
    const VkPipelineStageFlags computeOnly = queueSupportedStages(VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT);
    // Draw indirect stays on a compute queue because Vulkan uses that stage for indirect
    // dispatches too.
    EXPECT_EQ(barrierStageMask(RenderBarrierStage::ALL, true, false) & computeOnly,
              0x5000u | 0x800u | VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT);
}

TEST(StrovTables, DescriptorSetBuilderIndices) {
    DescriptorSetBuilder builder;
    builder.begin();
    // Each call returns the index of the range's first descriptor, and a range takes as many
    // indices as it has descriptors: 0, then 1 to 4, then 5 and 6, then 7 onwards.
    EXPECT_EQ(builder.addConstantBuffer(0), 0u);
    EXPECT_EQ(builder.addTexture(1, 4), 1u);
    EXPECT_EQ(builder.addSampler(5, 2), 5u);
    EXPECT_EQ(builder.addTexture(7, 8192), 7u);
    // The 8192 given above is only the declared upper bound of the last range. The size passed
    // here, 3, is the one that the lookup counts with.
    builder.end(true, 3);
    const RenderDescriptorSetDesc &desc = builder.descriptorSetDesc;
    EXPECT_EQ(desc.descriptorRangesCount, 4u);
    EXPECT_TRUE(desc.lastRangeIsBoundless);
    EXPECT_EQ(desc.boundlessRangeSize, 3u);

    DescriptorLookup lookup;
    buildDescriptorLookup(desc, lookup);
    EXPECT_EQ(lookup.bindingCounts, (std::vector<uint32_t>{1, 4, 2, 3}));
    struct Case {
        uint32_t index;
        bool valid;
        uint32_t binding;
        uint32_t element;
    };
    // The element is the index minus the start of its range: index 6 lies in the range from 5, so
    // it is binding 2, element 1. An index past the end still reports where it would have been, so
    // 9000 gives 9000 - 7 = 8993, and only the return value tells that it must not be used.
    const Case cases[] = {
        {0, true, 0, 0}, {3, true, 1, 2}, {6, true, 2, 1}, {7, true, 3, 0},
        {9, true, 3, 2},  // the boundless range's last real slot
        {10, false, 3, 3}, // past its real size: dropped, not read past the lookup
        {9000, false, 3, 8993},
    };
    for (const Case &c : cases) {
        // Starting from 99, which no case expects, shows that both outputs are written even when
        // the index is rejected.
        uint32_t binding = 99, element = 99;
        EXPECT_EQ(locateDescriptor(lookup, c.index, binding, element), c.valid) << c.index;
        EXPECT_EQ(binding, c.binding) << c.index;
        EXPECT_EQ(element, c.element) << c.index;
    }

    // Without a boundless range, an index past the ranges is dropped.
    builder.begin();
    // Builder and lookup are both reused, so begin and buildDescriptorLookup have to discard the
    // earlier ranges. If the old ones remained, index 2 would still be found below.
    builder.addTexture(0, 2);
    builder.end();
    buildDescriptorLookup(builder.descriptorSetDesc, lookup);
    uint32_t binding = 0, element = 0;
    EXPECT_TRUE(locateDescriptor(lookup, 1, binding, element));
    EXPECT_FALSE(locateDescriptor(lookup, 2, binding, element));

    // A boundless range of size 0 still gets one descriptor.
    builder.begin();
    builder.addTexture(0, 8192);
    builder.end(true, 0);
    buildDescriptorLookup(builder.descriptorSetDesc, lookup);
    EXPECT_EQ(lookup.bindingCounts, (std::vector<uint32_t>{1}));
}

TEST(StrovTables, PipelineLayoutBuilderCopiesRanges) {
    DescriptorSetBuilder first;
    first.begin();
    first.addTexture(0, 2);
    // An invented address that is only compared and never dereferenced, so no real sampler is
    // needed.
    const RenderSampler *samplers[1] = {reinterpret_cast<const RenderSampler *>(0x1000)};
    first.addImmutableSampler(3, samplers);
    first.end();
    DescriptorSetBuilder second;
    second.begin();
    second.addConstantBuffer(1);
    second.end();

    PipelineLayoutBuilder layout;
    layout.begin();
    layout.addPushConstant(0, 0, 16, RenderShaderStageFlag::VERTEX);
    // The returned number is the set's position in the layout, counted in the order of the calls.
    EXPECT_EQ(layout.addDescriptorSet(first), 0u);
    EXPECT_EQ(layout.addDescriptorSet(second), 1u);
    layout.end();
    const RenderPipelineLayoutDesc &desc = layout.layoutDesc;
    ASSERT_EQ(desc.descriptorSetDescsCount, 2u);
    EXPECT_EQ(desc.pushConstantRangesCount, 1u);
    // Each set description has to point at its own ranges. If the sets were mixed up, the first
    // set's texture range would turn up here.
    EXPECT_EQ(desc.descriptorSetDescs[1].descriptorRanges[0].type, RenderDescriptorRangeType::CONSTANT_BUFFER);
    // The immutable sampler array is the layout builder's own copy.
    const RenderDescriptorRange &samplerRange = desc.descriptorSetDescs[0].descriptorRanges[1];
    EXPECT_NE(samplerRange.immutableSampler, first.descriptorRanges[1].immutableSampler);
    // Only the array of pointers is copied. The sampler objects are shared with the caller.
    EXPECT_EQ(samplerRange.immutableSampler[0], samplers[0]);
}

TEST(StrovTables, TextureViewClamping) {
    struct Case {
        uint32_t total, first, count;
        ViewRange expected;
    };
    // The first index is limited to the last valid one, and the count then to what remains, but
    // never below 1. With 5 in total and a start of 2, the "all" value becomes 3. With 3 in total
    // and a start of 7, the start becomes 2 and one slice remains. A count of 0 becomes 1.
    const Case cases[] = {
        {5, 2, 0xFFFFFFFF, {2, 3}}, // all remaining levels from mip 2
        {5, 0, 2, {0, 2}},
        {3, 7, 0xFFFFFFFF, {2, 1}}, // a slice past the end no longer underflows
        {1, 0, 0, {0, 1}},
    };
    for (const Case &c : cases) {
        const ViewRange range = clampViewRange(c.total, c.first, c.count);
        EXPECT_EQ(range.first, c.expected.first);
        EXPECT_EQ(range.count, c.expected.count);
    }
}

TEST(StrovTables, TimestampConversion) {
    // The period is held in fixed point with 16 fraction bits, so one nanosecond per tick is
    // 65536.
    const uint64_t unit = timestampPeriodFactor(1.0f);
    EXPECT_EQ(unit, 65536u);
    EXPECT_EQ(ticksToNanoseconds(123456789, unit), 123456789u);
    const uint64_t factor = timestampPeriodFactor(52.08f);
    // 52.08 * 65536 is about 3413114.9, which is rounded to the nearest integer. For 1000 ticks,
    // 3413115000 / 65536 is just above 52080.
    EXPECT_EQ(factor, 3413115u);
    EXPECT_EQ(ticksToNanoseconds(1000, factor), 52080u);
    // The product is taken at 128 bits.
    EXPECT_EQ(ticksToNanoseconds(uint64_t(1) << 62, unit), uint64_t(1) << 62);
}

TEST(StrovTables, FootprintRowsAndIndexTypes) {
    // Block formats are rounded up to whole 4x4 blocks, so 10 texels take three blocks, or 12. A
    // multiple of four stays as it is, and so does a format without blocks.
    EXPECT_EQ(footprintTexels(10, RenderFormat::BC1_UNORM), 12u);
    EXPECT_EQ(footprintTexels(10, RenderFormat::R8G8B8A8_UNORM), 10u);
    EXPECT_EQ(footprintTexels(8, RenderFormat::BC7_UNORM), 8u);
    // The second argument says whether 8-bit indices are supported, which Vulkan offers through an
    // extension. Without it the type becomes 16 bits and widenTo16 is set, which means the index
    // data has to be converted before it is bound.
    EXPECT_EQ(indexType(RenderFormat::R8_UINT, true).type, VK_INDEX_TYPE_UINT8_EXT);
    EXPECT_EQ(indexType(RenderFormat::R8_UINT, false).type, VK_INDEX_TYPE_UINT16);
    EXPECT_TRUE(indexType(RenderFormat::R8_UINT, false).widenTo16);
    EXPECT_EQ(indexType(RenderFormat::R16_UINT, false).type, VK_INDEX_TYPE_UINT16);
    EXPECT_EQ(indexType(RenderFormat::R32_UINT, false).type, VK_INDEX_TYPE_UINT32);
}

TEST(StrovTables, NonCoherentRanges) {
    // Aligned outward to the atom, never past the memory's end.
    const MappedRange inner = nonCoherentRange(100, 10, 64, 4096);
    EXPECT_EQ(inner.offset, 64u);
    EXPECT_EQ(inner.size, 64u);
    // The start goes down to 62 * 64 = 3968. The end, 4090, would go up to 4096 but is cut back to
    // the memory size, which leaves 122 bytes. Vulkan accepts a size that is no multiple of the
    // atom when the range ends with the memory.
    const MappedRange tail = nonCoherentRange(4000, 90, 64, 4090);
    EXPECT_EQ(tail.offset, 3968u);
    EXPECT_EQ(tail.size, 4090u - 3968u);
    // A range that is already aligned must not grow by another atom.
    const MappedRange exact = nonCoherentRange(128, 64, 64, 4096);
    EXPECT_EQ(exact.offset, 128u);
    EXPECT_EQ(exact.size, 64u);
}

TEST(StrovTables, SwapChainImageCount) {
    struct Case {
        uint32_t requested, minimum, maximum, expected;
    };
    // The request is raised to the minimum and then limited by the maximum: 2 within 3..8 gives 3,
    // and 5 within 2..3 gives 3.
    const Case cases[] = {
        {3, 2, 0, 3}, // a maximum of 0 is no limit: the request stands
        {2, 3, 8, 3},
        {3, 2, 8, 3},
        {5, 2, 3, 3},
        {2, 3, 0, 3},
        {0, 1, 0, 1},
        {4, 4, 2, 4}, // a maximum below the minimum never undercuts it
    };
    for (const Case &c : cases) {
        EXPECT_EQ(swapChainImageCount(c.requested, c.minimum, c.maximum), c.expected)
            << c.requested << " within " << c.minimum << ".." << c.maximum;
    }
}

TEST(StrovTables, SwapChainExtent) {
    VkSurfaceCapabilitiesKHR capabilities = {};
    capabilities.currentExtent = {640, 480};
    capabilities.minImageExtent = {100, 100};
    capabilities.maxImageExtent = {800, 600};
    EXPECT_EQ(surfaceClientExtent(capabilities).width, 640u);
    EXPECT_EQ(surfaceClientExtent(capabilities).height, 480u);
    // Vulkan reports this value when the surface has no size of its own and follows the swap
    // chain. It is treated as an empty window instead of a huge one.
    capabilities.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(surfaceClientExtent(capabilities).width, 0u);
    EXPECT_EQ(surfaceClientExtent(capabilities).height, 0u);

    // Width and height are clamped separately, so 50 by 700 is raised to 100 in one direction and
    // cut to 600 in the other.
    const std::pair<VkExtent2D, VkExtent2D> cases[] = {
        {{640, 480}, {640, 480}},
        {{50, 700}, {100, 600}},
        {{900, 10}, {800, 100}},
    };
    for (const auto &[client, expected] : cases) {
        const VkExtent2D extent = clampSwapChainExtent(client, capabilities);
        EXPECT_EQ(extent.width, expected.width) << client.width;
        EXPECT_EQ(extent.height, expected.height) << client.height;
    }
}

TEST(StrovTables, PresentModeAndPacing) {
    // The arguments are the wanted vsync state and whether IMMEDIATE is supported. FIFO is the
    // fallback because it is the one mode Vulkan guarantees.
    EXPECT_EQ(requiredPresentMode(true, true), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(requiredPresentMode(false, true), VK_PRESENT_MODE_IMMEDIATE_KHR);
    EXPECT_EQ(requiredPresentMode(false, false), VK_PRESENT_MODE_FIFO_KHR);

    struct Case {
        uint64_t presents;
        uint32_t latency;
        uint64_t waitFor;
    };
    // The id to wait for is presents - latency + 1: after 3 presents with a latency of 2 it is 2,
    // so only the third may still be pending when the next frame starts. 0 means no wait, either
    // because too few frames have been presented or because the latency is 0.
    const Case cases[] = {
        {0, 2, 0}, {1, 2, 0}, {2, 2, 1}, {3, 2, 2}, {1, 1, 1}, {5, 1, 5}, {7, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(presentWaitId(c.presents, c.latency), c.waitFor) << c.presents << " presents, latency " << c.latency;
    }

    // The cycle is in nanoseconds and rarely divides a second evenly, so the rate is rounded:
    // 1000000000 / 16666667 is just under 60, and truncating it would give 59. An unknown cycle of
    // 0 gives a rate of 0 instead of a division by zero.
    const std::pair<uint64_t, uint32_t> rates[] = {{16666667, 60}, {6944444, 144}, {8333333, 120}, {20000000, 50}, {0, 0}};
    for (const auto &[duration, rate] : rates) {
        EXPECT_EQ(refreshRateFromCycle(duration), rate) << duration;
    }
}
