// Builders for descriptor-set and pipeline-layout descriptions. They own the
// arrays the descriptions point at, so a finished description stays valid
// until the builder is begun again or destroyed.
#pragma once

#include <cassert>
#include <list>
#include <vector>

#include "strov/render_interface.h"

namespace strov {

// Collects descriptor ranges into sets, and sets, push constants and root descriptors into a
// pipeline layout. A set builder runs through begin, the add calls and end; the closed builder
// then goes to addDescriptorSet, which copies its ranges and immutable sampler pointers, so it can
// be begun again for the next set. The vectors may reallocate while they grow, so the descriptions
// get their final array pointers only in end. An open flag asserts this order in both builders,
// but asserts compile to nothing under NDEBUG.
struct DescriptorSetBuilder {
    // One inner vector per immutable sampler range. List nodes stay where they are as more are
    // added, so the data pointers already stored in ranges remain valid.
    std::list<std::vector<const RenderSampler *>> samplerPointerVectorList;
    std::vector<RenderDescriptorRange> descriptorRanges;
    RenderDescriptorSetDesc descriptorSetDesc;
    bool open = false;
    // Counts descriptors, not ranges: adding ranges of 1, 4 and 2 descriptors returns 0, 1 and 5
    // and leaves 7 here.
    uint32_t rangeIndex = 0;

    void begin() {
        assert(!open && "begin called twice");
        descriptorRanges.clear();
        samplerPointerVectorList.clear();
        descriptorSetDesc = RenderDescriptorSetDesc();
        open = true;
        rangeIndex = 0;
    }

    // Returns the first descriptor index of the new range.
    uint32_t addRange(RenderDescriptorRangeType type, uint32_t binding, uint32_t count) {
        assert(open);
        RenderDescriptorRange range;
        range.type = type;
        range.count = count;
        range.binding = binding;
        descriptorRanges.push_back(range);
        const uint32_t first = rangeIndex;
        rangeIndex += count;
        return first;
    }

    uint32_t addConstantBuffer(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::CONSTANT_BUFFER, binding, count); }
    uint32_t addFormattedBuffer(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::FORMATTED_BUFFER, binding, count); }
    uint32_t addReadWriteFormattedBuffer(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER, binding, count); }
    uint32_t addTexture(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::TEXTURE, binding, count); }
    uint32_t addReadWriteTexture(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::READ_WRITE_TEXTURE, binding, count); }
    uint32_t addSampler(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::SAMPLER, binding, count); }
    uint32_t addStructuredBuffer(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::STRUCTURED_BUFFER, binding, count); }
    uint32_t addReadWriteStructuredBuffer(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, binding, count); }
    uint32_t addByteAddressBuffer(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER, binding, count); }
    uint32_t addReadWriteByteAddressBuffer(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER, binding, count); }
    uint32_t addAccelerationStructure(uint32_t binding, uint32_t count = 1) { return addRange(RenderDescriptorRangeType::ACCELERATION_STRUCTURE, binding, count); }

    uint32_t addImmutableSampler(uint32_t binding, const RenderSampler *const *samplers, uint32_t count = 1) {
        assert(open);
        assert(samplers != nullptr);
        // Copies the array of pointers, so the caller's array may be temporary; the samplers
        // themselves are not copied or owned.
        samplerPointerVectorList.emplace_back(samplers, samplers + count);
        const uint32_t first = addRange(RenderDescriptorRangeType::SAMPLER, binding, count);
        // addRange has just appended this range, so back() is the one to patch. The pointer leads
        // to our copy, not to the caller's array.
        descriptorRanges.back().immutableSampler = samplerPointerVectorList.back().data();
        return first;
    }

    void end(bool lastRangeIsBoundless = false, uint32_t boundlessRangeSize = 0) {
        assert(open);
        // Taken last because an earlier push_back could have moved the array. Adding a range after
        // this point would leave the description with a stale pointer or count.
        descriptorSetDesc.descriptorRanges = descriptorRanges.data();
        descriptorSetDesc.descriptorRangesCount = uint32_t(descriptorRanges.size());
        // Both values are only recorded: the last range keeps the count it was added with, and the
        // indices already returned do not change.
        descriptorSetDesc.lastRangeIsBoundless = lastRangeIsBoundless;
        descriptorSetDesc.boundlessRangeSize = boundlessRangeSize;
        open = false;
    }
};

// Flattens the ranges of all its sets into one array and remembers where each set starts, turning
// those starts into pointers in end.
struct PipelineLayoutBuilder {
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::list<std::vector<const RenderSampler *>> samplerPointerVectorList;
    std::vector<RenderDescriptorRange> descriptorRanges;
    std::vector<RenderDescriptorSetDesc> descriptorSetDescs;
    // Parallel to descriptorSetDescs: entry i is the position in descriptorRanges of the first
    // range of set i.
    std::vector<uint32_t> descriptorRangeIndexPerSet;
    std::vector<RenderRootDescriptorDesc> rootDescriptorDescs;
    RenderPipelineLayoutDesc layoutDesc;
    bool open = false;
    uint32_t setCount = 0;

    void begin(bool isLocal = false, bool allowInputLayout = false) {
        assert(!open && "begin called twice");
        pushConstantRanges.clear();
        samplerPointerVectorList.clear();
        descriptorRanges.clear();
        descriptorSetDescs.clear();
        descriptorRangeIndexPerSet.clear();
        rootDescriptorDescs.clear();
        layoutDesc = RenderPipelineLayoutDesc();
        layoutDesc.isLocal = isLocal;
        layoutDesc.allowInputLayout = allowInputLayout;
        open = true;
        setCount = 0;
    }

    void addPushConstant(uint32_t binding, uint32_t set, uint32_t size, uint32_t stageFlags, uint32_t offset = 0) {
        assert(open);
        // The struct's field order puts offset before size, unlike the parameters above. All five
        // are uint32_t, so a swapped pair would still compile.
        pushConstantRanges.push_back({binding, set, offset, size, stageFlags});
    }

    void addRootDescriptor(uint32_t shaderRegister, uint32_t registerSpace, RenderRootDescriptorType type) {
        assert(open);
        rootDescriptorDescs.push_back({shaderRegister, registerSpace, type});
    }

    // Returns the set index.
    uint32_t addDescriptorSet(const DescriptorSetBuilder &setBuilder) {
        assert(open);
        assert(!setBuilder.open && "the set builder must be ended first");
        const RenderDescriptorSetDesc &setDesc = setBuilder.descriptorSetDesc;
        // Must be read before this set's ranges are appended. Sets with 3 and 2 ranges record
        // starts 0 and 3.
        descriptorRangeIndexPerSet.push_back(uint32_t(descriptorRanges.size()));
        // The copied description still points at the set builder's ranges; end replaces that
        // pointer.
        descriptorSetDescs.push_back(setDesc);
        for (uint32_t i = 0; i < setDesc.descriptorRangesCount; i++) {
            RenderDescriptorRange range = setDesc.descriptorRanges[i];
            if (range.immutableSampler != nullptr) {
                // Reads range.count pointers and keeps a copy here, since the set builder drops
                // its own at its next begin.
                samplerPointerVectorList.emplace_back(range.immutableSampler, range.immutableSampler + range.count);
                range.immutableSampler = samplerPointerVectorList.back().data();
            }
            descriptorRanges.push_back(range);
        }
        return setCount++;
    }

    void end() {
        assert(open);
        // An empty list leaves the null pointer and zero count that begin put into layoutDesc; the
        // same goes for the two lists below.
        if (!pushConstantRanges.empty()) {
            layoutDesc.pushConstantRanges = pushConstantRanges.data();
            layoutDesc.pushConstantRangesCount = uint32_t(pushConstantRanges.size());
        }
        for (size_t i = 0; i < descriptorSetDescs.size(); i++) {
            // The range array has stopped growing, so addresses into it hold from here on. With
            // starts 0 and 3, set 1 points at the fourth range.
            descriptorSetDescs[i].descriptorRanges = descriptorRanges.data() + descriptorRangeIndexPerSet[i];
        }
        if (!descriptorSetDescs.empty()) {
            layoutDesc.descriptorSetDescs = descriptorSetDescs.data();
            layoutDesc.descriptorSetDescsCount = uint32_t(descriptorSetDescs.size());
        }
        if (!rootDescriptorDescs.empty()) {
            layoutDesc.rootDescriptorDescs = rootDescriptorDescs.data();
            layoutDesc.rootDescriptorDescsCount = uint32_t(rootDescriptorDescs.size());
        }
        open = false;
    }
};

} // namespace strov
