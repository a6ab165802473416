/*
 * Turns the renderer's API-neutral descriptions into Direct3D 12 objects: descriptor heap slots
 * with views written into them, shader bytecode, root signatures, pipeline states and framebuffer
 * targets. Descriptor sets and pipeline layouts walk the same range lists under the same
 * numbering, so the heap offset a set gives a descriptor is the offset the root signature's tables
 * expect. A layout and its shaders have to exist before a pipeline, which reads the root signature
 * and bytecode straight out of them. Constructors report trouble on stderr or by leaving a null
 * state instead of throwing, so a returned object may lack its D3D12 counterpart. Heap slots come
 * from allocators owned by the device and go back to them in destructors, so the device must
 * outlive these objects.
 */
#include "d3d12/d3d12_objects.h"

#include <cstdio>
#include <cstring>

namespace strov {

// ---------------------------------------------------------------------------
// Descriptor sets

D3D12DescriptorSet::D3D12DescriptorSet(D3D12Device *device, const RenderDescriptorSetDesc &desc) : device(device) {
    // Views and samplers are counted apart because D3D12 keeps samplers in a heap of their own;
    // each counter doubles as the next free offset within its heap range. For two textures, one
    // sampler and one constant buffer, the recorded offsets are 0, 1, 0, 2, with three view slots
    // and one sampler slot to allocate.
    uint32_t views = 0;
    uint32_t samplers = 0;
    // The boundless range is held back from the per-descriptor loop because it gets a single entry
    // whatever its size. The count test keeps an empty list flagged as boundless from wrapping 0 -
    // 1 to a huge loop bound.
    const uint32_t fixedRanges = desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0 ? desc.descriptorRangesCount - 1
                                                                                             : desc.descriptorRangesCount;
    for (uint32_t r = 0; r < fixedRanges; r++) {
        const RenderDescriptorRange &range = desc.descriptorRanges[r];
        const bool sampler = range.type == RenderDescriptorRangeType::SAMPLER;
        for (uint32_t i = 0; i < range.count; i++) {
            if (sampler && range.immutableSampler != nullptr) {
                // Static samplers of the layout: no heap slot, never written.
                descriptorTypes.push_back(ImmutableSampler);
                // The offset is only a placeholder that keeps both vectors indexed by descriptor
                // number; samplers is not advanced, so the next heap sampler still takes this
                // slot, and slotFor rejects the entry before the offset is used.
                descriptorOffsets.push_back(samplers);
            } else {
                descriptorTypes.push_back(uint32_t(range.type));
                descriptorOffsets.push_back(sampler ? samplers++ : views++);
            }
        }
    }
    // One entry stands for the entire boundless range, and heapOffset extrapolates from it. Its
    // room in the heap comes from desc.boundlessRangeSize, not from range.count, and it has to be
    // the last entry for the extrapolation to work.
    if (fixedRanges < desc.descriptorRangesCount) {
        const RenderDescriptorRange &range = desc.descriptorRanges[fixedRanges];
        const bool sampler = range.type == RenderDescriptorRangeType::SAMPLER;
        descriptorTypes.push_back(uint32_t(range.type));
        descriptorOffsets.push_back(sampler ? samplers : views);
        (sampler ? samplers : views) += desc.boundlessRangeSize;
    }
    // An empty set stores 0 here to avoid wrapping size() - 1, so this value alone cannot tell an
    // empty set from one with a single descriptor. slotFor therefore tests the vector itself
    // before indexing it.
    lastDescriptorIndex = descriptorTypes.empty() ? 0 : uint32_t(descriptorTypes.size() - 1);

    // Nothing is requested when a kind has no descriptors, so a set without samplers takes no
    // space in the sampler heap.
    if (views > 0) {
        viewFirstIndex = device->viewHeapAllocator->allocate(views);
        if (viewFirstIndex == InvalidIndex) {
            fprintf(stderr, "Allocator was unable to find free space for the set.");
        } else {
            // The count is stored only after a successful allocation. The destructor frees by
            // count and slotFor bounds by it, so a failed set neither returns a range it never had
            // nor accepts writes.
            viewCount = views;
        }
    }
    if (samplers > 0) {
        samplerFirstIndex = device->samplerHeapAllocator->allocate(samplers);
        if (samplerFirstIndex == InvalidIndex) {
            fprintf(stderr, "Allocator was unable to find free space for the set.");
        } else {
            samplerCount = samplers;
        }
    }
}

// The slots become reusable at once, with no wait for the GPU here, so the set must not be
// destroyed while submitted work still reads its descriptors.
D3D12DescriptorSet::~D3D12DescriptorSet() {
    if (viewCount > 0) device->viewHeapAllocator->free(viewFirstIndex, viewCount);
    if (samplerCount > 0) device->samplerHeapAllocator->free(samplerFirstIndex, samplerCount);
}

// Translates a descriptor number into an offset within the set's own view or sampler range.
// Indices up to the last entry are looked up directly; higher ones count on from the last entry.
// With two textures, one sampler and a boundless texture range, the offsets are 0, 1, 0, 2 and the
// last entry is 3, so index 10 gives 10 - 3 + 2 = 9. The set must not be empty, since
// descriptorOffsets[e] is read unchecked.
uint32_t D3D12DescriptorSet::heapOffset(uint32_t descriptorIndex) const {
    const uint32_t e = std::min(descriptorIndex, lastDescriptorIndex);
    return descriptorIndex - e + descriptorOffsets[e];
}

// Common gate for the three setters: finds the CPU handle to write to and the type declared for
// the descriptor. The sampler flag states what the caller is about to write, not what the
// descriptor was declared as, so a true result still obliges the caller to compare type with its
// own kind. On false the handle is left unset and must not be used.
bool D3D12DescriptorSet::slotFor(uint32_t descriptorIndex, bool sampler, D3D12_CPU_DESCRIPTOR_HANDLE &handle, uint32_t &type) const {
    if (descriptorTypes.empty()) {
        fprintf(stderr, "(AESK) descriptor %u written into a set without descriptors\n", descriptorIndex);
        return false;
    }
    // Indices past the last entry take the last entry's type, which is how every element of a
    // boundless range shares one recorded type.
    type = descriptorTypes[std::min(descriptorIndex, lastDescriptorIndex)];
    if (type == ImmutableSampler) {
        fprintf(stderr, "(AESK) descriptor %u is an immutable sampler of the layout\n", descriptorIndex);
        return false;
    }
    // The offset is relative to the set. Comparing it with count keeps an index past the end from
    // landing in heap slots that belong to another set, and also caps a boundless range at the
    // size allocated for it.
    const uint32_t offset = heapOffset(descriptorIndex);
    // A set whose heap range could not be had keeps no slot to write into.
    const uint32_t first = sampler ? samplerFirstIndex : viewFirstIndex;
    const uint32_t count = sampler ? samplerCount : viewCount;
    if (first == InvalidIndex || offset >= count) {
        fprintf(stderr, "(AESK) descriptor %u is outside the set's %u heap slots\n", descriptorIndex, count);
        return false;
    }
    const D3D12DescriptorHeapAllocator &heap = sampler ? *device->samplerHeapAllocator : *device->viewHeapAllocator;
    handle = heap.getCPUHandleAt(first + offset);
    return true;
}

// The view written depends on the type declared in the set, not on how the buffer was created. A
// null buffer returns before anything is touched, so the slot keeps its earlier contents. The
// descriptor records the resource's location without holding a reference to it, so the buffer must
// stay alive as long as shaders may read the slot.
void D3D12DescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize,
                                   const RenderBufferStructuredView *structuredView, const RenderBufferFormattedView *formattedView) {
    if (buffer == nullptr) return;
    D3D12_CPU_DESCRIPTOR_HANDLE handle;
    uint32_t type = 0;
    if (!slotFor(descriptorIndex, false, handle, type)) return;
    const auto *d3dBuffer = static_cast<const D3D12Buffer *>(buffer);
    ID3D12Resource *resource = d3dBuffer->resource;
    // A size of 0 means the whole buffer, taken from its creation description.
    const uint64_t size = bufferSize != 0 ? bufferSize : d3dBuffer->desc.size;
    switch (RenderDescriptorRangeType(type)) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: {
        D3D12_CONSTANT_BUFFER_VIEW_DESC cbv = {};
        cbv.BufferLocation = resource != nullptr ? resource->GetGPUVirtualAddress() : 0;
        // D3D12 requires constant buffer view sizes in multiples of 256, so the size is rounded
        // up: 100 becomes 256, 256 stays 256 and 300 becomes 512.
        cbv.SizeInBytes = UINT((size + 255) & ~uint64_t(255));
        device->d3d->CreateConstantBufferView(&cbv, handle);
        break;
    }
    case RenderDescriptorRangeType::FORMATTED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER: {
        // The element format comes only from the formatted view, so without one there is nothing
        // to build the descriptor from and the slot is left as it was.
        if (formattedView == nullptr) {
            fprintf(stderr, "(AESK) formatted buffer written without a formatted view\n");
            return;
        }
        const RenderFormat format = static_cast<const D3D12BufferFormattedView *>(formattedView)->format;
        // The lower bound of 1 guards the divisions below against a format whose element size is
        // reported as 0. With 4-byte elements, 64 bytes give 16 elements.
        const uint32_t elementSize = std::max(1u, formatElementSize(format));
        if (RenderDescriptorRangeType(type) == RenderDescriptorRangeType::FORMATTED_BUFFER) {
            D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
            srv.Format = DXGI_FORMAT(toDXGIFormat(format));
            srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
            srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
            srv.Buffer.NumElements = UINT(size / elementSize);
            device->d3d->CreateShaderResourceView(resource, &srv, handle);
        } else {
            D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
            uav.Format = DXGI_FORMAT(toDXGIFormat(format));
            uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
            uav.Buffer.NumElements = UINT(size / elementSize);
            device->d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        }
        break;
    }
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER: {
        // A zero stride is refused along with a missing view because the element count is computed
        // by dividing by it.
        if (structuredView == nullptr || structuredView->structureByteStride == 0) {
            fprintf(stderr, "(AESK) structured buffer written without a structured view\n");
            return;
        }
        const UINT stride = structuredView->structureByteStride;
        if (RenderDescriptorRangeType(type) == RenderDescriptorRangeType::STRUCTURED_BUFFER) {
            // Format stays at its zero value, DXGI_FORMAT_UNKNOWN, which D3D12 demands when
            // StructureByteStride is set; the stride alone describes the element.
            D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
            srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
            srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
            srv.Buffer.FirstElement = structuredView->firstElement;
            srv.Buffer.NumElements = UINT(size / stride);
            srv.Buffer.StructureByteStride = stride;
            device->d3d->CreateShaderResourceView(resource, &srv, handle);
        } else {
            D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
            uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
            uav.Buffer.FirstElement = structuredView->firstElement;
            uav.Buffer.NumElements = UINT(size / stride);
            uav.Buffer.StructureByteStride = stride;
            device->d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        }
        break;
    }
    // Raw views have to pair R32_TYPELESS with the RAW flag and count in 32-bit words, hence the
    // division by 4. A size of 10 gives 2 words, which leaves the last two bytes outside the view.
    // The read-write case below follows the same rule.
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER: {
        D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
        srv.Format = DXGI_FORMAT_R32_TYPELESS;
        srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
        srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        srv.Buffer.NumElements = UINT(size / 4);
        srv.Buffer.Flags = D3D12_BUFFER_SRV_FLAG_RAW;
        device->d3d->CreateShaderResourceView(resource, &srv, handle);
        break;
    }
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: {
        D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
        uav.Format = DXGI_FORMAT_R32_TYPELESS;
        uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
        uav.Buffer.NumElements = UINT(size / 4);
        uav.Buffer.Flags = D3D12_BUFFER_UAV_FLAG_RAW;
        device->d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        break;
    }
    // Reached for texture types, and also for a sampler descriptor whose offset happened to fit
    // the view range in slotFor. The slot is left unchanged.
    default: fprintf(stderr, "(AESK) buffer written into a descriptor of type %u\n", type); break;
    }
}

// Writes a shader resource or unordered access view according to the type declared in the set. The
// layout argument is unnamed because a D3D12 descriptor carries no resource state; transitions
// have to be dealt with elsewhere. Without a view object the descriptor covers the texture as it
// was created, otherwise the view's format, mips and slices narrow it.
void D3D12DescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout,
                                    const RenderTextureView *textureView) {
    D3D12_CPU_DESCRIPTOR_HANDLE handle;
    uint32_t type = 0;
    if (!slotFor(descriptorIndex, false, handle, type)) return;
    const auto *d3dTexture = static_cast<const D3D12Texture *>(texture);
    const auto *view = static_cast<const D3D12TextureView *>(textureView);
    if (RenderDescriptorRangeType(type) == RenderDescriptorRangeType::TEXTURE) {
        // A null texture writes a null descriptor, so the slot is defined and shader reads from it
        // return zeros. D3D12 cannot infer format and dimension without a resource, so both must
        // be spelled out even though no data stands behind them.
        if (d3dTexture == nullptr) {
            D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
            srv.Format = DXGI_FORMAT_R32_FLOAT;
            srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
            srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
            device->d3d->CreateShaderResourceView(nullptr, &srv, handle);
            return;
        }
        if (view == nullptr) {
            // A null description asks D3D12 for its default view, which uses the resource's own
            // format and covers all its mips and slices.
            device->d3d->CreateShaderResourceView(d3dTexture->resource, nullptr, handle);
            return;
        }
        D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
        srv.Format = DXGI_FORMAT(view->format);
        srv.Shader4ComponentMapping = view->shader4ComponentMapping;
        const bool multisampled = d3dTexture->desc.multisampling.sampleCount > 1;
        // The aggregates below are filled by position in the D3D12 structures' member order, for
        // example first mip, mip count, first slice, slice count, minimum LOD clamp. Many
        // neighbouring members are unsigned integers, so a swapped pair would compile without
        // complaint.
        switch (view->dimension) {
        case RenderTextureViewDimension::TEXTURE_1D:
            if (view->arraySize > 1) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1DARRAY;
                srv.Texture1DArray = {view->mipSlice, view->mipLevels, view->arrayIndex, view->arraySize, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1D;
                srv.Texture1D = {view->mipSlice, view->mipLevels, 0.0f};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            // Multisampling is decided by the texture rather than the view, because D3D12 needs
            // the MS dimensions for such resources. Multisampled textures have no mip chain, so
            // the mip fields of the view are not used here.
            if (multisampled) {
                if (view->arraySize > 1) {
                    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY;
                    srv.Texture2DMSArray = {view->arrayIndex, view->arraySize};
                } else {
                    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMS;
                }
            } else if (view->arraySize > 1) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
                srv.Texture2DArray = {view->mipSlice, view->mipLevels, view->arrayIndex, view->arraySize, 0, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
                srv.Texture2D = {view->mipSlice, view->mipLevels, 0, 0.0f};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
            srv.Texture3D = {view->mipSlice, view->mipLevels, 0.0f};
            break;
        case RenderTextureViewDimension::TEXTURE_CUBE:
            // arraySize counts faces while NumCubes counts whole cubes. Six faces are one plain
            // cube; 12 faces become an array of 12 / 6 = 2 cubes. A cube array also needs a shader
            // that declares one, so the choice between the two dimensions has to match the
            // shader's declaration.
            if (view->arraySize >= 7) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBEARRAY;
                srv.TextureCubeArray = {view->mipSlice, view->mipLevels, view->arrayIndex, view->arraySize / 6, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
                srv.TextureCube = {view->mipSlice, view->mipLevels, 0.0f};
            }
            break;
        default: fprintf(stderr, "(AESK) texture view of unknown dimension %u\n", uint32_t(view->dimension)); return;
        }
        device->d3d->CreateShaderResourceView(d3dTexture->resource, &srv, handle);
    } else if (RenderDescriptorRangeType(type) == RenderDescriptorRangeType::READ_WRITE_TEXTURE) {
        // Unlike the read-only branch, a null texture writes nothing here and the slot keeps its
        // previous contents.
        if (d3dTexture == nullptr) return;
        if (view == nullptr) {
            device->d3d->CreateUnorderedAccessView(d3dTexture->resource, nullptr, nullptr, handle);
            return;
        }
        D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
        uav.Format = DXGI_FORMAT(view->format);
        // An unordered access view addresses exactly one mip level, so mipLevels plays no part in
        // this switch. D3D12 has no cube dimension for such views, so a cube view ends in the
        // default case and writes nothing.
        switch (view->dimension) {
        case RenderTextureViewDimension::TEXTURE_1D:
            if (view->arraySize > 1) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1DARRAY;
                uav.Texture1DArray = {view->mipSlice, view->arrayIndex, view->arraySize};
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1D;
                uav.Texture1D = {view->mipSlice};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            if (view->arraySize > 1) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
                uav.Texture2DArray = {view->mipSlice, view->arrayIndex, view->arraySize, 0};
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
                uav.Texture2D = {view->mipSlice, 0};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
            // A W size of -1 selects every depth slice from the first one onwards, so the depth of
            // the chosen mip need not be computed.
            uav.Texture3D = {view->mipSlice, 0, UINT(-1)};
            break;
        default: fprintf(stderr, "(AESK) read-write texture view of dimension %u\n", uint32_t(view->dimension)); return;
        }
        device->d3d->CreateUnorderedAccessView(d3dTexture->resource, nullptr, &uav, handle);
    } else {
        fprintf(stderr, "(AESK) texture written into a descriptor of type %u\n", type);
    }
}

// The sampler's settings are written into the heap slot itself, so later changes to the sampler
// object do not reach the set. A null sampler leaves the slot untouched.
void D3D12DescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) {
    if (sampler == nullptr) return;
    D3D12_CPU_DESCRIPTOR_HANDLE handle;
    uint32_t type = 0;
    if (!slotFor(descriptorIndex, true, handle, type)) return;
    // slotFor only checks that the offset fits the sampler range, so a view descriptor with a
    // small offset can get this far. Without this test the write would overwrite a different
    // sampler that owns the same offset.
    if (RenderDescriptorRangeType(type) != RenderDescriptorRangeType::SAMPLER) {
        fprintf(stderr, "(AESK) sampler written into a descriptor of type %u\n", type);
        return;
    }
    device->d3d->CreateSampler(&static_cast<const D3D12Sampler *>(sampler)->samplerDesc, handle);
}

std::unique_ptr<RenderDescriptorSet> D3D12Device::createDescriptorSet(const RenderDescriptorSetDesc &desc) {
    return std::make_unique<D3D12DescriptorSet>(this, desc);
}

// ---------------------------------------------------------------------------
// Shaders and pipeline layouts

D3D12Shader::D3D12Shader(D3D12Device *device, const void *data, uint64_t size, const char *entryPointName, RenderShaderFormat format)
    : entryPointName(entryPointName != nullptr ? entryPointName : ""), device(device), format(format) {
    // The bytecode is copied, so the caller may release its buffer after construction. Pipelines
    // later point into this vector instead of copying it, so the shader must live until the
    // pipeline constructor returns.
    byteCode.assign(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
}

std::unique_ptr<RenderShader> D3D12Device::createShader(const void *data, uint64_t size, const char *entryPointName,
                                                        RenderShaderFormat format) {
    return std::make_unique<D3D12Shader>(this, data, size, entryPointName, format);
}

namespace {
// Maps a view range type to the D3D12 class of its registers: writable kinds use u registers,
// constant buffers b, and everything else falls through to t. SAMPLER would also be answered with
// SRV, so the caller has to sort samplers out first.
D3D12_DESCRIPTOR_RANGE_TYPE viewRangeType(RenderDescriptorRangeType type) {
    switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: return D3D12_DESCRIPTOR_RANGE_TYPE_CBV;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: return D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
    default: return D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
    }
}

// Stages without a case of their own, compute among them, become visible to all stages, which is
// wider but still valid.
D3D12_SHADER_VISIBILITY staticSamplerVisibility(RenderShaderVisibility visibility) {
    switch (visibility) {
    case RenderShaderVisibility::VERTEX: return D3D12_SHADER_VISIBILITY_VERTEX;
    case RenderShaderVisibility::GEOMETRY: return D3D12_SHADER_VISIBILITY_GEOMETRY;
    case RenderShaderVisibility::PIXEL: return D3D12_SHADER_VISIBILITY_PIXEL;
    default: return D3D12_SHADER_VISIBILITY_ALL;
    }
}
} // namespace

// Builds the root signature in a fixed parameter order: push constants, then for each set a view
// table and a sampler table where needed, then root descriptors. The index members record where
// each landed, since a parameter's position is the number command lists bind it by. The order of
// ranges within a set has to match the D3D12DescriptorSet constructor, or shaders would read the
// wrong slots.
D3D12PipelineLayout::D3D12PipelineLayout(D3D12Device *device, const RenderPipelineLayoutDesc &desc) : device(device) {
    // Scratch storage that keeps its capacity between layouts built on the same thread, while
    // separate threads never share it. The contents of the previous layout survive too, so all
    // four vectors must be cleared first. The root signature description points into them only
    // until serialization is done.
    thread_local std::vector<D3D12_ROOT_PARAMETER> parameters;
    thread_local std::vector<D3D12_STATIC_SAMPLER_DESC> staticSamplers;
    thread_local std::vector<D3D12_DESCRIPTOR_RANGE> viewRanges;
    thread_local std::vector<D3D12_DESCRIPTOR_RANGE> samplerRanges;
    parameters.clear();
    staticSamplers.clear();
    viewRanges.clear();
    samplerRanges.clear();

    // Push constants come first, so range i is root parameter i and needs no index table of its
    // own.
    for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
        const RenderPushConstantRange &range = desc.pushConstantRanges[i];
        D3D12_ROOT_PARAMETER parameter = {};
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        // The members are register, space and number of 32-bit values. The byte size is rounded up
        // to whole values, so 12 bytes give 3 and 13 bytes give 4.
        parameter.Constants = {range.binding, range.set, (range.size + 3) / 4};
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        parameters.push_back(parameter);
        pushConstantRanges.push_back(range);
    }

    // Sized once, so tables may point into them while they fill.
    size_t viewTotal = 0;
    size_t samplerTotal = 0;
    for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDesc &set = desc.descriptorSetDescs[s];
        for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
            const RenderDescriptorRange &range = set.descriptorRanges[r];
            // This has to skip exactly the ranges that the filling loop skips. If the count came
            // out too low, push_back could reallocate and leave earlier tables pointing at freed
            // memory.
            if (range.immutableSampler != nullptr) continue;
            (range.type == RenderDescriptorRangeType::SAMPLER ? samplerTotal : viewTotal)++;
        }
    }
    viewRanges.reserve(viewTotal);
    samplerRanges.reserve(samplerTotal);

    for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDesc &set = desc.descriptorSetDescs[s];
        // The ranges of all sets share two vectors; these start positions mark where this set's
        // part begins, and the table is later cut from there to the current end.
        const size_t firstView = viewRanges.size();
        const size_t firstSampler = samplerRanges.size();
        // Offsets restart at 0 for each set because every set is bound as its own table. They
        // advance separately for views and samplers, in step with the two counters in the
        // descriptor set.
        uint32_t viewOffset = 0;
        uint32_t samplerOffset = 0;
        for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
            const RenderDescriptorRange &range = set.descriptorRanges[r];
            const bool boundless = set.lastRangeIsBoundless && r + 1 == set.descriptorRangesCount;
            if (range.immutableSampler != nullptr) {
                for (uint32_t k = 0; k < range.count; k++) {
                    const auto *sampler = static_cast<const D3D12Sampler *>(range.immutableSampler[k]);
                    const D3D12_SAMPLER_DESC &sd = sampler->samplerDesc;
                    D3D12_STATIC_SAMPLER_DESC st = {};
                    st.Filter = sd.Filter;
                    st.AddressU = sd.AddressU;
                    st.AddressV = sd.AddressV;
                    st.AddressW = sd.AddressW;
                    st.MipLODBias = sd.MipLODBias;
                    st.MaxAnisotropy = sd.MaxAnisotropy;
                    st.ComparisonFunc = sd.ComparisonFunc;
                    // Static samplers can take only three predefined border colours, so the enum
                    // is used instead of the sampler description's free colour. Any value other
                    // than the two opaque ones becomes transparent black.
                    st.BorderColor = sampler->borderColor == RenderBorderColor::OPAQUE_BLACK   ? D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK
                                     : sampler->borderColor == RenderBorderColor::OPAQUE_WHITE ? D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE
                                                                                               : D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
                    st.MinLOD = sd.MinLOD;
                    st.MaxLOD = sd.MaxLOD;
                    st.ShaderRegister = range.binding;
                    st.RegisterSpace = s;
                    st.ShaderVisibility = staticSamplerVisibility(sampler->shaderVisibility);
                    staticSamplers.push_back(st);
                }
                // Immutable samplers live in the root signature itself, so they take up no table
                // range and no heap offset.
                continue;
            }
            D3D12_DESCRIPTOR_RANGE d3dRange = {};
            // D3D12 reads -1 as an unbounded range, so the root signature does not depend on how
            // many slots a particular set allocates. Nothing may follow such a range in its table,
            // and only the last range of a set can be boundless.
            d3dRange.NumDescriptors = boundless ? UINT(-1) : range.count;
            d3dRange.BaseShaderRegister = range.binding;
            // The set index serves as the register space, so equal bindings in different sets do
            // not collide. Binding 0 of set 2 is found by shaders in space2.
            d3dRange.RegisterSpace = s;
            if (range.type == RenderDescriptorRangeType::SAMPLER) {
                d3dRange.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
                d3dRange.OffsetInDescriptorsFromTableStart = samplerOffset;
                samplerOffset += range.count;
                samplerRanges.push_back(d3dRange);
            } else {
                d3dRange.RangeType = viewRangeType(range.type);
                d3dRange.OffsetInDescriptorsFromTableStart = viewOffset;
                viewOffset += range.count;
                viewRanges.push_back(d3dRange);
            }
        }
        // The index is stored even if no table follows, which keeps both vectors indexed by set
        // number. It then names whatever parameter comes next, so equal view and sampler indices
        // mean the set has no view table. With one push constant range, a set 0 of views only and
        // a set 1 of both kinds, the view indices are 1, 2 and the sampler indices 2, 3.
        setViewTableIndices.push_back(uint32_t(parameters.size()));
        if (viewRanges.size() > firstView) {
            D3D12_ROOT_PARAMETER parameter = {};
            parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
            parameter.DescriptorTable = {UINT(viewRanges.size() - firstView), viewRanges.data() + firstView};
            parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
            parameters.push_back(parameter);
        }
        setSamplerTableIndices.push_back(uint32_t(parameters.size()));
        // Samplers need a second table because D3D12 does not allow sampler ranges to share a
        // table with other descriptor types.
        if (samplerRanges.size() > firstSampler) {
            D3D12_ROOT_PARAMETER parameter = {};
            parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
            parameter.DescriptorTable = {UINT(samplerRanges.size() - firstSampler), samplerRanges.data() + firstSampler};
            parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
            parameters.push_back(parameter);
        }
    }

    for (uint32_t i = 0; i < desc.rootDescriptorDescsCount; i++) {
        const RenderRootDescriptorDesc &root = desc.rootDescriptorDescs[i];
        // Recorded before the push, while size() still equals the index the parameter is about to
        // get. The type is kept along with it, because a command list has a different call for
        // each kind of root descriptor.
        rootDescriptorIndices.push_back({uint32_t(parameters.size()), root.type});
        D3D12_ROOT_PARAMETER parameter = {};
        switch (root.type) {
        case RenderRootDescriptorType::SHADER_RESOURCE: parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_SRV; break;
        case RenderRootDescriptorType::UNORDERED_ACCESS: parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_UAV; break;
        default: parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV; break;
        }
        parameter.Descriptor = {root.shaderRegister, root.registerSpace};
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        parameters.push_back(parameter);
    }
    rootCount = uint32_t(parameters.size());
    setCount = desc.descriptorSetDescsCount;

    D3D12_ROOT_SIGNATURE_DESC rootDesc = {};
    rootDesc.NumParameters = UINT(parameters.size());
    rootDesc.pParameters = parameters.empty() ? nullptr : parameters.data();
    rootDesc.NumStaticSamplers = UINT(staticSamplers.size());
    rootDesc.pStaticSamplers = staticSamplers.empty() ? nullptr : staticSamplers.data();
    uint32_t flags = D3D12_ROOT_SIGNATURE_FLAG_NONE;
    if (desc.isLocal) flags |= 0x80u; // LOCAL_ROOT_SIGNATURE
    if (desc.allowInputLayout) flags |= D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    rootDesc.Flags = D3D12_ROOT_SIGNATURE_FLAGS(flags);

    ID3DBlob *blob = nullptr;
    ID3DBlob *errors = nullptr;
    HRESULT hr = D3D12SerializeRootSignature(&rootDesc, D3D_ROOT_SIGNATURE_VERSION_1_0, &blob, &errors);
    if (FAILED(hr)) {
        // The serializer's message names the offending parameter or range, which makes it the most
        // useful hint when a layout is rejected. Returning here skips creation, so no pipeline can
        // be built properly on this layout.
        fprintf(stderr, "%s\n", errors != nullptr ? static_cast<const char *>(errors->GetBufferPointer()) : "");
        releaseCom(errors);
        releaseCom(blob);
        return;
    }
    // Released on success too, since the serializer hands the blob over to the caller whenever it
    // fills it in.
    releaseCom(errors);
    hr = device->d3d->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), __uuidof(ID3D12RootSignature),
                                          reinterpret_cast<void **>(&rootSignature));
    releaseCom(blob);
    if (FAILED(hr)) {
        rootSignature = nullptr;
        fprintf(stderr, "CreateRootSignature failed with error code 0x%lX.\n", hr);
    }
}

D3D12PipelineLayout::~D3D12PipelineLayout() { releaseCom(rootSignature); }

// The caller gets a non-null object even when the root signature could not be created; the failure
// shows only on stderr and in rootSignature.
std::unique_ptr<RenderPipelineLayout> D3D12Device::createPipelineLayout(const RenderPipelineLayoutDesc &desc) {
    return std::make_unique<D3D12PipelineLayout>(this, desc);
}

// ---------------------------------------------------------------------------
// Pipelines

D3D12Pipeline::~D3D12Pipeline() { releaseCom(state); }

// Does nothing for a pipeline whose creation failed, so callers can name one without checking it
// first. D3D12 object names are UTF-16, hence the conversion.
void D3D12Pipeline::setName(const std::string &name) const {
    if (state != nullptr) state->SetName(utf8ToUtf16(name).c_str());
}

RenderPipelineProgram D3D12Pipeline::getProgram(const std::string &) const { return {}; }

// Both the layout and the shader are required and are dereferenced unchecked. The description only
// borrows the bytecode, so the shader has to stay alive until the create call returns.
D3D12ComputePipeline::D3D12ComputePipeline(D3D12Device *device, const RenderComputePipelineDesc &desc)
    : D3D12Pipeline(device, Type::COMPUTE) {
    const auto *layout = static_cast<const D3D12PipelineLayout *>(desc.pipelineLayout);
    const auto *shader = static_cast<const D3D12Shader *>(desc.computeShader);
    D3D12_COMPUTE_PIPELINE_STATE_DESC d = {};
    d.pRootSignature = layout->rootSignature;
    d.CS = {shader->byteCode.data(), shader->byteCode.size()};
    // A failure is not printed here; a null state is the only sign of it.
    if (FAILED(device->d3d->CreateComputePipelineState(&d, __uuidof(ID3D12PipelineState), reinterpret_cast<void **>(&state)))) state = nullptr;
}

std::unique_ptr<RenderPipeline> D3D12Device::createComputePipeline(const RenderComputePipelineDesc &desc) {
    return std::make_unique<D3D12ComputePipeline>(this, desc);
}

D3D12GraphicsPipeline::D3D12GraphicsPipeline(D3D12Device *device, const RenderGraphicsPipelineDesc &desc)
    : D3D12Pipeline(device, Type::GRAPHICS) {
    const uint32_t topologyValue = uint32_t(desc.primitiveTopology);
    // The pipeline state stores just the broad topology class, such as triangles, so the exact
    // topology is kept for the command list to set. The stencil reference is kept for the same
    // reason, as D3D12 sets it on the command list and has no field for it in the pipeline
    // description.
    topology = d3d12PrimitiveTopology(desc.primitiveTopology);
    stencilReference = desc.stencilReference;

    D3D12_GRAPHICS_PIPELINE_STATE_DESC d = {};
    d.pRootSignature = static_cast<const D3D12PipelineLayout *>(desc.pipelineLayout)->rootSignature;
    // A stage without a shader gets a null pointer and zero length, which D3D12 takes as the stage
    // being absent. That is the normal case for the geometry shader.
    auto bytecode = [](const RenderShader *shader) -> D3D12_SHADER_BYTECODE {
        if (shader == nullptr) return {nullptr, 0};
        const auto *s = static_cast<const D3D12Shader *>(shader);
        return {s->byteCode.data(), s->byteCode.size()};
    };
    d.VS = bytecode(desc.vertexShader);
    d.GS = bytecode(desc.geometryShader);
    d.PS = bytecode(desc.pixelShader);
    // The description starts zeroed, and a zero mask would discard every sample, so all bits have
    // to be set explicitly.
    d.SampleMask = 0xFFFFFFFFu;
    d.SampleDesc = {desc.multisampling.sampleCount, 0};
    d.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE(d3d12PrimitiveTopologyType(desc.primitiveTopology));
    // Two topology values turn on the strip cut. With them an index of 0xFFFF ends the current
    // strip and starts a new one instead of naming a vertex; with the others it is an ordinary
    // index.
    d.IBStripCutValue = (topologyValue == 3 || topologyValue == 5) ? D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF
                                                                    : D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
    d.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    // This cast, like those for comparison, stencil and blend values below, does no translation.
    // It relies on the renderer's enums having the same numeric values as D3D12's, so renumbering
    // one of them would silently change the pipeline state.
    d.RasterizerState.CullMode = D3D12_CULL_MODE(uint32_t(desc.cullMode));
    d.RasterizerState.FrontCounterClockwise = desc.frontFace == RenderFrontFace::COUNTER_CLOCKWISE;
    d.RasterizerState.DepthBias = desc.depthBias;
    d.RasterizerState.DepthBiasClamp = desc.depthBiasClamp;
    d.RasterizerState.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
    d.RasterizerState.DepthClipEnable = desc.depthClipEnabled;
    d.DepthStencilState.DepthEnable = desc.depthEnabled;
    d.DepthStencilState.DepthWriteMask = desc.depthWriteEnabled ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
    d.DepthStencilState.DepthFunc = D3D12_COMPARISON_FUNC(uint32_t(desc.depthFunction));
    d.DepthStencilState.StencilEnable = desc.stencilEnabled;
    // D3D12 stencil masks are 8 bits wide, so only the low byte survives: 0x1FF becomes 0xFF.
    d.DepthStencilState.StencilReadMask = UINT8(desc.stencilReadMask);
    d.DepthStencilState.StencilWriteMask = UINT8(desc.stencilWriteMask);
    auto face = [](const RenderStencilOpDesc &f) -> D3D12_DEPTH_STENCILOP_DESC {
        return {D3D12_STENCIL_OP(uint32_t(f.failOp)), D3D12_STENCIL_OP(uint32_t(f.depthFailOp)), D3D12_STENCIL_OP(uint32_t(f.passOp)),
                D3D12_COMPARISON_FUNC(uint32_t(f.compareFunction))};
    };
    d.DepthStencilState.FrontFace = face(desc.stencilFrontFace);
    d.DepthStencilState.BackFace = face(desc.stencilBackFace);
    d.BlendState.AlphaToCoverageEnable = desc.alphaToCoverageEnabled;
    // Clamped because the loop writes into fixed-size arrays of the description; NumRenderTargets
    // uses the clamped value as well, so the count never exceeds the formats filled in.
    const uint32_t targets = std::min(desc.renderTargetCount, RenderGraphicsPipelineDesc::MaxRenderTargets);
    for (uint32_t i = 0; i < targets; i++) {
        const RenderBlendDesc &b = desc.renderTargetBlend[i];
        D3D12_RENDER_TARGET_BLEND_DESC &t = d.BlendState.RenderTarget[i];
        t.BlendEnable = b.blendEnabled;
        t.LogicOpEnable = desc.logicOpEnabled;
        t.SrcBlend = D3D12_BLEND(uint32_t(b.srcBlend));
        t.DestBlend = D3D12_BLEND(uint32_t(b.dstBlend));
        t.BlendOp = D3D12_BLEND_OP(uint32_t(b.blendOp));
        t.SrcBlendAlpha = D3D12_BLEND(uint32_t(b.srcBlendAlpha));
        t.DestBlendAlpha = D3D12_BLEND(uint32_t(b.dstBlendAlpha));
        t.BlendOpAlpha = D3D12_BLEND_OP(uint32_t(b.blendOpAlpha));
        // Here the numbering differs from D3D12 by one, so the value is shifted down: 5 becomes 4,
        // while 0 and 1 both become 0. The test keeps 0 from wrapping around.
        t.LogicOp = D3D12_LOGIC_OP(uint32_t(desc.logicOp) > 0 ? uint32_t(desc.logicOp) - 1 : 0);
        t.RenderTargetWriteMask = b.renderTargetWriteMask;
        d.RTVFormats[i] = DXGI_FORMAT(toDXGIFormat(desc.renderTargetFormat[i]));
    }
    d.NumRenderTargets = targets;
    d.DSVFormat = DXGI_FORMAT(toDXGIDepthTargetFormat(desc.depthTargetFormat));

    // Each element keeps a raw pointer into a string of this vector. Without the reservation a
    // growing vector would move its strings, and the pointers of short names stored inside the
    // string objects would dangle.
    semanticNames.reserve(desc.inputElementsCount);
    for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
        const RenderInputElement &e = desc.inputElements[i];
        semanticNames.emplace_back(e.semanticName != nullptr ? e.semanticName : "");
        D3D12_INPUT_ELEMENT_DESC element = {};
        element.SemanticName = semanticNames.back().c_str();
        element.SemanticIndex = e.semanticIndex;
        element.Format = DXGI_FORMAT(toDXGIFormat(e.format));
        element.InputSlot = e.slotIndex;
        element.AlignedByteOffset = e.alignedByteOffset;
        element.InputSlotClass = D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA;
        // Finds the slot that feeds this element to learn its step rate; the first match wins. An
        // element whose slot is not listed stays per vertex with a step rate of 0, as D3D12
        // requires for per-vertex data. Per-instance data advances by one element for every
        // instance.
        for (uint32_t j = 0; j < desc.inputSlotsCount; j++) {
            if (desc.inputSlots[j].index == e.slotIndex) {
                if (desc.inputSlots[j].classification == RenderInputSlotClassification::PER_INSTANCE_DATA) {
                    element.InputSlotClass = D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA;
                    element.InstanceDataStepRate = 1;
                }
                break;
            }
        }
        inputElements.push_back(element);
    }
    // The pointer is taken only after the loop, when inputElements can no longer reallocate.
    d.InputLayout = {inputElements.empty() ? nullptr : inputElements.data(), UINT(inputElements.size())};
    if (FAILED(device->d3d->CreateGraphicsPipelineState(&d, __uuidof(ID3D12PipelineState), reinterpret_cast<void **>(&state)))) state = nullptr;
}

std::unique_ptr<RenderPipeline> D3D12Device::createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) {
    return std::make_unique<D3D12GraphicsPipeline>(this, desc);
}

// ---------------------------------------------------------------------------
// Framebuffers

D3D12Framebuffer::D3D12Framebuffer(D3D12Device *device, const RenderFramebufferDesc &desc) : device(device) {
    constexpr uint32_t Invalid = D3D12DescriptorHeapAllocator::InvalidIndex;
    for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
        const auto *texture = static_cast<const D3D12Texture *>(desc.colorAttachments[i]);
        const auto *view = desc.colorAttachmentViews != nullptr ? static_cast<const D3D12TextureView *>(desc.colorAttachmentViews[i]) : nullptr;
        // The framebuffer's size is that of the first colour attachment, or of the depth
        // attachment if there are no colours. It is read before the slot allocation, so it is
        // known even if that fails.
        if (i == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
        const uint32_t index = device->colorTargetHeapAllocator->allocate(1);
        if (index == Invalid) {
            fprintf(stderr, "Allocator was unable to find free space for the set.");
            // A skipped attachment is left out of all three vectors, so entry n of one still
            // belongs to entry n of the others.
            continue;
        }
        const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->colorTargetHeapAllocator->getCPUHandleAt(index);
        D3D12_RENDER_TARGET_VIEW_DESC rtv = {};
        rtv.Format = DXGI_FORMAT(view != nullptr ? toDXGIFormat(view->desc.format) : toDXGIFormat(texture->desc.format));
        const uint32_t layers = texture->desc.arraySize;
        if (texture->desc.multisampling.sampleCount > 1) {
            // The array form is chosen by the texture's layer count, not the view's, because only
            // an array view can name a slice other than the first. For a texture of 6 layers, a
            // view with arrayIndex 2 and arraySize 1 renders to slice 2 alone, and without a view
            // all 6 layers are covered.
            if (layers > 1) {
                rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY;
                rtv.Texture2DMSArray = {view != nullptr ? view->arrayIndex : 0, view != nullptr ? view->arraySize : layers};
            } else {
                rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMS;
            }
        } else if (layers > 1) {
            rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
            rtv.Texture2DArray = {view != nullptr ? view->mipSlice : 0, view != nullptr ? view->arrayIndex : 0,
                                  view != nullptr ? view->arraySize : layers, 0};
        } else {
            rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
            rtv.Texture2D.MipSlice = view != nullptr ? view->mipSlice : 0;
        }
        device->d3d->CreateRenderTargetView(texture->resource, &rtv, handle);
        colorTargets.push_back(texture);
        colorHandles.push_back(handle);
        colorHeapIndices.push_back(index);
    }
    if (desc.depthAttachment != nullptr) {
        const auto *texture = static_cast<const D3D12Texture *>(desc.depthAttachment);
        if (desc.colorAttachmentsCount == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
        // On failure the member holds InvalidIndex, which the destructor tests before freeing, so
        // returning early leaves nothing to undo.
        depthHeapIndex = device->depthTargetHeapAllocator->allocate(1);
        if (depthHeapIndex == Invalid) {
            fprintf(stderr, "Allocator was unable to find free space for the set.");
            return;
        }
        const auto *view = static_cast<const D3D12TextureView *>(desc.depthAttachmentView);
        depthHandle = device->depthTargetHeapAllocator->getCPUHandleAt(depthHeapIndex);
        D3D12_DEPTH_STENCIL_VIEW_DESC dsv = {};
        // Depth formats go through their own conversion because a depth view needs a D format,
        // also where the texture is sampled through a different one.
        dsv.Format = DXGI_FORMAT(toDXGIDepthTargetFormat(view != nullptr ? view->desc.format : texture->desc.format));
        dsv.ViewDimension = texture->desc.multisampling.sampleCount > 1 ? D3D12_DSV_DIMENSION_TEXTURE2DMS : D3D12_DSV_DIMENSION_TEXTURE2D;
        // With this flag D3D12 allows the depth to be tested here while shaders sample the same
        // texture; depth writes are then not permitted through this view.
        if (desc.depthAttachmentReadOnly) dsv.Flags = D3D12_DSV_FLAG_READ_ONLY_DEPTH;
        device->d3d->CreateDepthStencilView(texture->resource, &dsv, depthHandle);
        depthTarget = texture;
    }
}

// Only heap slots are given back; the textures belong to others. The GPU reads target descriptors
// while commands are recorded, not later, so the slots matter only up to recording.
D3D12Framebuffer::~D3D12Framebuffer() {
    for (uint32_t index : colorHeapIndices) device->colorTargetHeapAllocator->free(index, 1);
    if (depthHeapIndex != D3D12DescriptorHeapAllocator::InvalidIndex) device->depthTargetHeapAllocator->free(depthHeapIndex, 1);
}

std::unique_ptr<RenderFramebuffer> D3D12Device::createFramebuffer(const RenderFramebufferDesc &desc) {
    return std::make_unique<D3D12Framebuffer>(this, desc);
}

} // namespace strov
