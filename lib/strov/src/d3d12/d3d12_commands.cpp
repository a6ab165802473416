/*
 * Records strov's rendering calls onto a Direct3D 12 command list. Recording runs between begin(),
 * which resets the allocator and the list, and end(), which closes the list and forgets the state
 * cached for it. Layouts, pipelines and framebuffers are remembered as they are set, and the draws
 * read them to catch up on topology, stencil reference and sample positions. Resource states live
 * in the buffers and textures themselves and move forward while barriers() records, so lists that
 * share a resource must be submitted in the order they were recorded.
 */
#include "d3d12/d3d12_objects.h"

#include <cstdio>

namespace strov {

namespace {

// Per-thread scratch lists: recording allocates nothing once warm.
thread_local std::vector<D3D12_RESOURCE_BARRIER> barrierScratch;
// Direct3D reads these arrays during the recording call itself, so the lists recorded on one
// thread can share them. The contents mean nothing once the method that filled them returns.
thread_local std::vector<D3D12_VERTEX_BUFFER_VIEW> vertexViewScratch;
thread_local std::vector<D3D12_VIEWPORT> viewportScratch;
thread_local std::vector<D3D12_RECT> clearRectScratch;
thread_local std::vector<D3D12_SAMPLE_POSITION> samplePositionScratch;

// An unknown type comes back with valid set to false, and the DIRECT returned with it is only a
// filler. The owning constructor checks the flag before it creates anything.
D3D12_COMMAND_LIST_TYPE listType(RenderCommandListType type, bool &valid) {
    valid = true;
    switch (type) {
    case RenderCommandListType::DIRECT: return D3D12_COMMAND_LIST_TYPE_DIRECT;
    case RenderCommandListType::COMPUTE: return D3D12_COMMAND_LIST_TYPE_COMPUTE;
    case RenderCommandListType::COPY: return D3D12_COMMAND_LIST_TYPE_COPY;
    default: valid = false; return D3D12_COMMAND_LIST_TYPE_DIRECT;
    }
}

// One barrier covers all subresources, which fits the tracking here: a resource has a single
// state, not one per mip or layer. The two states must differ, so barriers() calls this only once
// it has seen a change.
D3D12_RESOURCE_BARRIER transition(ID3D12Resource *resource, uint32_t before, uint32_t after) {
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = resource;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = D3D12_RESOURCE_STATES(before);
    barrier.Transition.StateAfter = D3D12_RESOURCE_STATES(after);
    return barrier;
}

// Orders the unordered access work before the barrier against the work after it, without changing
// state. barriers() records it when a writable resource stays in the state it already has.
D3D12_RESOURCE_BARRIER unorderedAccess(ID3D12Resource *resource) {
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
    barrier.UAV.pResource = resource;
    return barrier;
}

// Null passes through as a null resource, so the helpers built on this can take an empty
// reference. A buffer whose creation failed gives null as well.
ID3D12Resource *resourceOf(const RenderBuffer *buffer) {
    return buffer != nullptr ? static_cast<const D3D12Buffer *>(buffer)->resource : nullptr;
}

// Without a resource the address is 0 and the offset is dropped, so an empty reference doesn't
// turn into a small bogus address.
D3D12_GPU_VIRTUAL_ADDRESS addressOf(const RenderBufferReference &reference) {
    ID3D12Resource *resource = resourceOf(reference.ref);
    return resource != nullptr ? resource->GetGPUVirtualAddress() + reference.offset : 0;
}

// Fills one side of a texture copy: either a subresource of a texture or a laid-out region of a
// buffer. Another type leaves the result zeroed, with a null resource.
D3D12_TEXTURE_COPY_LOCATION copyLocation(const RenderTextureCopyLocation &location) {
    D3D12_TEXTURE_COPY_LOCATION result = {};
    if (location.type == RenderTextureCopyType::SUBRESOURCE) {
        const auto *texture = static_cast<const D3D12Texture *>(location.texture);
        result.pResource = texture != nullptr ? texture->resource : nullptr;
        result.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        // Direct3D numbers subresources by mip first, then by layer. Mip 2 of layer 3 in a texture
        // with 10 mips is 2 + 3 * 10 = 32.
        result.SubresourceIndex =
            location.subresource.index + location.subresource.arrayIndex * (texture != nullptr ? texture->desc.mipLevels : 1);
    } else if (location.type == RenderTextureCopyType::PLACED_FOOTPRINT) {
        const auto &footprint = location.placedFootprint;
        const bool bc = isBlockCompressed(footprint.format);
        result.pResource = resourceOf(location.buffer);
        result.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        result.PlacedFootprint.Offset = footprint.offset;
        result.PlacedFootprint.Footprint.Format = DXGI_FORMAT(toDXGIFormat(footprint.format));
        // Block compressed footprints are stated in whole 4 x 4 blocks, so the size is rounded up
        // to a multiple of 4: a 10 x 5 mip gives 12 x 8. Other formats keep their size.
        result.PlacedFootprint.Footprint.Width = bc ? (footprint.width + 3) & ~3u : footprint.width;
        result.PlacedFootprint.Footprint.Height = bc ? (footprint.height + 3) & ~3u : footprint.height;
        result.PlacedFootprint.Footprint.Depth = footprint.depth;
        // The pitch counts blocks for compressed formats and texels for the rest. A rowWidth of
        // 256 is (256 + 3) / 4 = 64 blocks, or 512 bytes at 8 bytes an element; uncompressed, at 4
        // bytes a texel, it is 1024. Direct3D wants a multiple of 256 bytes and nothing is rounded
        // here, so the caller picks rowWidth to suit.
        result.PlacedFootprint.Footprint.RowPitch =
            (bc ? (footprint.rowWidth + 3) / 4 : footprint.rowWidth) * formatElementSize(footprint.format);
    }
    return result;
}

} // namespace

// Makes an allocator and a list of the same type. When either step fails the error is printed and
// the constructor returns early, leaving no list to record on.
D3D12CommandList::D3D12CommandList(D3D12Device *device, RenderCommandListType type) : device(device), queueType(type) {
    bool valid = false;
    const D3D12_COMMAND_LIST_TYPE d3dType = listType(type, valid);
    if (!valid) return;
    HRESULT hr = device->d3d->CreateCommandAllocator(d3dType, __uuidof(ID3D12CommandAllocator), reinterpret_cast<void **>(&commandAllocator));
    if (FAILED(hr)) {
        commandAllocator = nullptr;
        fprintf(stderr, "CreateCommandAllocator failed with error code 0x%lX.\n", hr);
        return;
    }
    hr = device->d3d->CreateCommandList(0, d3dType, commandAllocator, nullptr, __uuidof(ID3D12GraphicsCommandList),
                                        reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        d3d = nullptr;
        fprintf(stderr, "CreateCommandList failed with error code 0x%lX.\n", hr);
        return;
    }
    // SetSamplePositions and ResolveSubresourceRegion come with this interface. Where it is
    // missing, the methods that need them skip the call.
    if (FAILED(d3d->QueryInterface(__uuidof(ID3D12GraphicsCommandList1), reinterpret_cast<void **>(&d3d1)))) d3d1 = nullptr;
    // Asked for only on a device that offers ray tracing. setPipeline() ignores ray tracing
    // pipelines while this is null.
    if (device->capabilities.raytracing &&
        FAILED(d3d->QueryInterface(d3d12api::IID_ID3D12GraphicsCommandList4, reinterpret_cast<void **>(&d3d4)))) {
        d3d4 = nullptr;
    }
    // Direct3D creates a list open for recording, while begin() starts with a Reset that needs it
    // closed.
    d3d->Close();
}

D3D12CommandList::D3D12CommandList(D3D12Device *device, RenderCommandListType type, ID3D12GraphicsCommandList1 *list,
                                   d3d12api::ID3D12GraphicsCommandList4 *list4)
    : d3d(list), d3d1(list), d3d4(list4), device(device), queueType(type), ownsList_(false) {}

// A list wrapped around borrowed interfaces releases nothing. An owned one holds a reference per
// interface, as QueryInterface added one for d3d1 and d3d4. The allocator goes last because the
// list records into its memory.
D3D12CommandList::~D3D12CommandList() {
    if (!ownsList_) return;
    releaseCom(d3d4);
    releaseCom(d3d1);
    releaseCom(d3d);
    releaseCom(commandAllocator);
}

// The allocator's memory is reused from the start, so the GPU must have finished whatever was last
// recorded here; waiting on that submission's fence ensures it. The list then opens with no
// pipeline, root signature or heaps set, which is what the cached members say after end().
void D3D12CommandList::begin() {
    if (commandAllocator != nullptr) commandAllocator->Reset();
    d3d->Reset(commandAllocator, nullptr);
}

void D3D12CommandList::end() {
    // Sample positions go back to the default while the list is still open, since nothing can be
    // recorded after Close.
    if (samplePositionsSet) resetSamplePositions();
    d3d->Close();
    // A reset list starts from default state, so the cache has to return to the same defaults. A
    // topology kept from the last recording would make the first draw skip IASetPrimitiveTopology
    // on a list that has none. The stencil reference of a fresh list is 0, as set here.
    targetFramebuffer = nullptr;
    targetSamplePositionsApplied = false;
    activeComputePipelineLayout = nullptr;
    activeGraphicsPipelineLayout = nullptr;
    activeGraphicsPipeline = nullptr;
    descriptorHeapsSet = false;
    activeTopology = 0;
    activeStencilReference = 0;
}

// Binds the device's view and sampler heaps in one call, as a list holds one heap of each kind and
// a new call replaces both. The descriptor tables set in this class point into these two heaps, so
// one bind lasts until end() clears the flag.
void D3D12CommandList::setDescriptorHeaps() {
    if (descriptorHeapsSet) return;
    ID3D12DescriptorHeap *heaps[] = {device->viewHeapAllocator->heap, device->samplerHeapAllocator->heap};
    d3d->SetDescriptorHeaps(2, heaps);
    descriptorHeapsSet = true;
}

// Clearing targetSamplePositionsApplied makes the next draw or clear set the framebuffer's
// positions again, so a copy or barrier between draws doesn't leave the target on the defaults.
void D3D12CommandList::resetSamplePositions() {
    if (d3d1 != nullptr) d3d1->SetSamplePositions(0, 0, nullptr);
    samplePositionsSet = false;
    targetSamplePositionsApplied = false;
}

// A texture without positions of its own resets those left by an earlier one; otherwise they would
// carry over to work that expects the default pattern. If none are set either, nothing is
// recorded.
void D3D12CommandList::setSamplePositions(const D3D12Texture *texture) {
    const RenderMultisampling &ms = texture->desc.multisampling;
    if (ms.sampleLocationsEnabled) {
        samplePositionScratch.clear();
        // The positions describe a single pixel, hence the 1 passed with them, and Direct3D takes
        // at most 16 samples.
        for (uint32_t i = 0; i < ms.sampleCount && i < 16; i++) {
            samplePositionScratch.push_back({ms.sampleLocations[i].x, ms.sampleLocations[i].y});
        }
        if (d3d1 != nullptr) d3d1->SetSamplePositions(ms.sampleCount, 1, samplePositionScratch.data());
        samplePositionsSet = true;
    } else if (samplePositionsSet) {
        resetSamplePositions();
    }
}

// Runs before draws and clears, and does its work once per framebuffer until a reset clears the
// flag. The depth target decides, because depth samples are tied to the positions they were
// written with.
void D3D12CommandList::applyTargetSamplePositions() {
    if (targetSamplePositionsApplied || targetFramebuffer == nullptr) return;
    if (targetFramebuffer->depthTarget != nullptr) setSamplePositions(targetFramebuffer->depthTarget);
    targetSamplePositionsApplied = true;
}

// The size is in bytes and includes the terminator: a text of 4 characters gives (4 + 1) * 2 = 10.
// The appends stop at Capacity - 1, which leaves room for the terminator written here.
void D3D12CommandList::setMarker(D3D12MarkerText &marker) {
    marker.text[marker.length] = L'\0';
    d3d->SetMarker(0, marker.text, UINT((marker.length + 1) * 2));
}

// Widens through uint8_t, so a byte above 127 doesn't sign-extend into a wrong code. Text that
// doesn't fit is cut without notice.
D3D12MarkerText &D3D12MarkerText::operator<<(const char *part) {
    while (*part != '\0' && length < Capacity - 1) text[length++] = wchar_t(uint8_t(*part++));
    return *this;
}

D3D12MarkerText &D3D12MarkerText::operator<<(uint32_t value) {
    // Ten digits hold the largest value, 4294967295.
    wchar_t digits[10];
    int count = 0;
    // Digits come out lowest first and are copied back in reverse: 305 is stored as 5, 0, 3. The
    // body runs once even for 0, which therefore prints as one digit.
    do {
        digits[count++] = wchar_t(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && length < Capacity - 1) text[length++] = digits[--count];
    return *this;
}

void D3D12CommandList::appendTargetSize(D3D12MarkerText &marker) const {
    marker << " fb " << (targetFramebuffer ? targetFramebuffer->width : 0u) << "x"
           << (targetFramebuffer ? targetFramebuffer->height : 0u);
}

// Works from the state stored on the resource. A change becomes a transition; an unchanged state
// becomes an unordered access barrier if the resource allows such writes, or else nothing. The
// stored state moves at record time, not when the GPU reaches the barrier.
void D3D12CommandList::barriers(uint32_t stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount,
                                const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) {
    // A copy list records no barriers, yet both loops still run so that the stored states and
    // layouts follow the request.
    const bool record = queueType != RenderCommandListType::COPY;
    barrierScratch.clear();
    for (uint32_t i = 0; i < bufferBarriersCount; i++) {
        auto *buffer = static_cast<D3D12Buffer *>(bufferBarriers[i].buffer);
        const uint32_t state = d3d12BufferBarrierState(stages, bufferBarriers[i].accessBits, buffer->desc.flags);
        if (record) {
            // Two passes that write the same buffer need ordering even when its state stays put,
            // and acceleration structures are built through unordered access too.
            if (state == buffer->resourceState) {
                if (buffer->desc.flags & (RenderBufferFlag::ACCELERATION_STRUCTURE | RenderBufferFlag::UNORDERED_ACCESS)) {
                    barrierScratch.push_back(unorderedAccess(buffer->resource));
                }
            } else {
                barrierScratch.push_back(transition(buffer->resource, buffer->resourceState, state));
            }
        }
        buffer->resourceState = state;
    }
    bool ownPositions = false;
    for (uint32_t i = 0; i < textureBarriersCount; i++) {
        auto *texture = static_cast<D3D12Texture *>(textureBarriers[i].texture);
        const uint32_t state = d3d12TextureBarrierState(stages, textureBarriers[i].layout, texture->desc.flags);
        if (record) {
            D3D12_RESOURCE_BARRIER barrier = {};
            bool any = false;
            if (state == texture->resourceState) {
                if (texture->desc.flags & RenderTextureFlag::UNORDERED_ACCESS) {
                    barrier = unorderedAccess(texture->resource);
                    any = true;
                }
            } else {
                barrier = transition(texture->resource, texture->resourceState, state);
                any = true;
            }
            const RenderMultisampling &ms = texture->desc.multisampling;
            if (any && (texture->desc.flags & RenderTextureFlag::DEPTH_TARGET) && ms.sampleCount >= 2 && ms.sampleLocationsEnabled) {
                // Depth with programmable positions is transitioned under its
                // own positions, or its contents are reinterpreted.
                setSamplePositions(texture);
                // Recorded at once instead of batched, since the positions must be in force for
                // this barrier alone. These barriers therefore come ahead of the batch issued at
                // the end.
                d3d->ResourceBarrier(1, &barrier);
                ownPositions = true;
            } else if (any) {
                barrierScratch.push_back(barrier);
            }
        }
        texture->resourceState = state;
        texture->layout = textureBarriers[i].layout;
    }
    // The reset comes before the batch so that the remaining barriers run under the default
    // positions.
    if (ownPositions && samplePositionsSet) resetSamplePositions();
    if (!barrierScratch.empty()) d3d->ResourceBarrier(UINT(barrierScratch.size()), barrierScratch.data());
}

void D3D12CommandList::dispatch(uint32_t x, uint32_t y, uint32_t z) {
    // Multiplied in 64 bits so that large counts don't wrap at 32. 100 x 100 x 100 is exactly
    // 1000000 and stays silent, while 128 x 128 x 64 = 1048576 warns. The dispatch is recorded
    // either way.
    if (uint64_t(x) * y * z > 1000000) fprintf(stderr, "(AESK) huge dispatch %u x %u x %u\n", x, y, z);
    d3d->Dispatch(x, y, z);
}

void D3D12CommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                                     uint32_t startInstanceLocation) {
    // Topology and stencil reference belong to the list in Direct3D 12, not to the pipeline
    // object, so they are brought in line at the draw. Comparing with the cached values drops
    // repeated calls when pipelines share them.
    if (activeGraphicsPipeline != nullptr) {
        if (activeGraphicsPipeline->topology != activeTopology) {
            d3d->IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY(activeGraphicsPipeline->topology));
            activeTopology = activeGraphicsPipeline->topology;
        }
        if (activeGraphicsPipeline->stencilReference != activeStencilReference) {
            d3d->OMSetStencilRef(activeGraphicsPipeline->stencilReference);
            activeStencilReference = activeGraphicsPipeline->stencilReference;
        }
    }
    applyTargetSamplePositions();
    D3D12MarkerText marker;
    marker << "draw " << vertexCountPerInstance << " verts x " << instanceCount;
    appendTargetSize(marker);
    setMarker(marker);
    d3d->DrawInstanced(vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

void D3D12CommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                                            int32_t baseVertexLocation, uint32_t startInstanceLocation) {
    // The same catch-up as in drawInstanced(). The two must stay alike, because they share the
    // cached values.
    if (activeGraphicsPipeline != nullptr) {
        if (activeGraphicsPipeline->topology != activeTopology) {
            d3d->IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY(activeGraphicsPipeline->topology));
            activeTopology = activeGraphicsPipeline->topology;
        }
        if (activeGraphicsPipeline->stencilReference != activeStencilReference) {
            d3d->OMSetStencilRef(activeGraphicsPipeline->stencilReference);
            activeStencilReference = activeGraphicsPipeline->stencilReference;
        }
    }
    applyTargetSamplePositions();
    D3D12MarkerText marker;
    marker << "drawIndexed " << indexCountPerInstance << " idx x " << instanceCount;
    appendTargetSize(marker);
    setMarker(marker);
    d3d->DrawIndexedInstanced(indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation, startInstanceLocation);
}

// A list has one pipeline slot for compute and graphics, so after a compute pipeline the graphics
// one has to be set again before drawing. activeGraphicsPipeline isn't cleared by the other kinds;
// the draws use it only for topology and stencil reference.
void D3D12CommandList::setPipeline(const RenderPipeline *pipeline) {
    const auto *p = static_cast<const D3D12Pipeline *>(pipeline);
    switch (p->type) {
    case D3D12Pipeline::Type::COMPUTE: d3d->SetPipelineState(p->state); break;
    case D3D12Pipeline::Type::GRAPHICS:
        d3d->SetPipelineState(p->state);
        activeGraphicsPipeline = static_cast<const D3D12GraphicsPipeline *>(p);
        break;
    case D3D12Pipeline::Type::RAYTRACING:
        // A ray tracing pipeline is a state object and is set through SetPipelineState1, which
        // needs ID3D12GraphicsCommandList4.
        if (d3d4 != nullptr) d3d4->SetPipelineState1(static_cast<const D3D12RaytracingPipeline *>(p)->stateObject);
        break;
    default: break;
    }
}

// Push constants and descriptor sets look up their root slots in the layout kept here, without a
// null check, so it must be set before them. Changing to another root signature also drops the
// arguments bound so far.
void D3D12CommandList::setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeComputePipelineLayout = static_cast<const D3D12PipelineLayout *>(pipelineLayout);
    d3d->SetComputeRootSignature(activeComputePipelineLayout->rootSignature);
}

// rangeIndex is used as the root parameter index itself, so a layout has to place its push
// constant ranges first, in order. Size 0 stands for the whole range.
void D3D12CommandList::setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    if (size == 0) size = activeComputePipelineLayout->pushConstantRanges[rangeIndex].size;
    // Bytes become 32-bit values, rounded up: size 20 at offset 16 sets 5 values starting at value
    // 4. A size of 13 sends 4 values and so reads 16 bytes, which data must hold.
    d3d->SetComputeRoot32BitConstants(rangeIndex, (size + 3) / 4, data, (offset + 3) / 4);
}

namespace {

// The compute and graphics halves of a list set root tables through calls of
// the same form.
using SetRootDescriptorTable = void (STDMETHODCALLTYPE ID3D12GraphicsCommandList::*)(UINT,
                                                                                      D3D12_GPU_DESCRIPTOR_HANDLE);

// A set's view and sampler tables into the root slots its layout gave them.
void bindDescriptorTables(D3D12CommandList &list, const D3D12PipelineLayout *layout,
                          const D3D12DescriptorSet *set, uint32_t setIndex, SetRootDescriptorTable setTable) {
    // A root table can only point into a heap that is bound, so the heaps come first.
    list.setDescriptorHeaps();
    // Views and samplers live in separate heaps and need a table each. A set with none of one kind
    // leaves that table alone.
    if (set->viewCount > 0) {
        (list.d3d->*setTable)(layout->setViewTableIndices[setIndex],
                              list.device->viewHeapAllocator->getGPUHandleAt(set->viewFirstIndex));
    }
    if (set->samplerCount > 0) {
        (list.d3d->*setTable)(layout->setSamplerTableIndices[setIndex],
                              list.device->samplerHeapAllocator->getGPUHandleAt(set->samplerFirstIndex));
    }
}

} // namespace

void D3D12CommandList::setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorTables(*this, activeComputePipelineLayout, static_cast<const D3D12DescriptorSet *>(descriptorSet),
                         setIndex, &ID3D12GraphicsCommandList::SetComputeRootDescriptorTable);
}

// Graphics and compute have separate root signatures on a list, so setting this one leaves the
// compute bindings in place.
void D3D12CommandList::setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeGraphicsPipelineLayout = static_cast<const D3D12PipelineLayout *>(pipelineLayout);
    d3d->SetGraphicsRootSignature(activeGraphicsPipelineLayout->rootSignature);
}

void D3D12CommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    if (size == 0) size = activeGraphicsPipelineLayout->pushConstantRanges[rangeIndex].size;
    d3d->SetGraphicsRoot32BitConstants(rangeIndex, (size + 3) / 4, data, (offset + 3) / 4);
}

void D3D12CommandList::setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorTables(*this, activeGraphicsPipelineLayout, static_cast<const D3D12DescriptorSet *>(descriptorSet),
                         setIndex, &ID3D12GraphicsCommandList::SetGraphicsRootDescriptorTable);
}

void D3D12CommandList::setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) {
    // The layout keeps a root parameter index and a view kind for the descriptor, since Direct3D
    // has a different call for each kind. The buffer is bound by address alone, so no slot in a
    // descriptor heap is used.
    const auto &entry = activeGraphicsPipelineLayout->rootDescriptorIndices[rootDescriptorIndex];
    const D3D12_GPU_VIRTUAL_ADDRESS address = addressOf(bufferReference);
    switch (entry.second) {
    case RenderRootDescriptorType::CONSTANT_BUFFER: d3d->SetGraphicsRootConstantBufferView(entry.first, address); break;
    case RenderRootDescriptorType::SHADER_RESOURCE: d3d->SetGraphicsRootShaderResourceView(entry.first, address); break;
    case RenderRootDescriptorType::UNORDERED_ACCESS: d3d->SetGraphicsRootUnorderedAccessView(entry.first, address); break;
    default: break;
    }
}

// Direct3D 12 runs ray dispatches on the compute root signature, so the ray tracing setters share
// the compute bindings and overwrite them.
void D3D12CommandList::setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) { setComputePipelineLayout(pipelineLayout); }

void D3D12CommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    setComputePushConstants(rangeIndex, data, offset, size);
}

void D3D12CommandList::setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    setComputeDescriptorSet(descriptorSet, setIndex);
}

void D3D12CommandList::setIndexBuffer(const RenderIndexBufferView *view) {
    if (view == nullptr) {
        d3d->IASetIndexBuffer(nullptr);
        return;
    }
    D3D12_INDEX_BUFFER_VIEW indexView = {};
    indexView.BufferLocation = addressOf(view->buffer);
    indexView.SizeInBytes = view->size;
    indexView.Format = DXGI_FORMAT(toDXGIFormat(view->format));
    d3d->IASetIndexBuffer(&indexView);
}

void D3D12CommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                                        const RenderInputSlot *inputSlots) {
    // Null views unbind viewCount slots from startSlot on.
    if (views == nullptr) {
        d3d->IASetVertexBuffers(startSlot, viewCount, nullptr);
        return;
    }
    vertexViewScratch.clear();
    for (uint32_t i = 0; i < viewCount; i++) {
        D3D12_VERTEX_BUFFER_VIEW view = {};
        view.BufferLocation = addressOf(views[i].buffer);
        view.SizeInBytes = views[i].size;
        // The stride comes from the input slot whose index matches the bound slot: with startSlot
        // 2, view 1 looks for index 3. The slots may come in any order, but up to viewCount of
        // them are read, so the array must be that long. Without a match the stride stays 0 and
        // all vertices read the same data.
        for (uint32_t j = 0; inputSlots != nullptr && j < viewCount; j++) {
            if (inputSlots[j].index == startSlot + i) {
                view.StrideInBytes = inputSlots[j].stride;
                break;
            }
        }
        vertexViewScratch.push_back(view);
    }
    d3d->IASetVertexBuffers(startSlot, viewCount, vertexViewScratch.data());
}

void D3D12CommandList::setViewports(const RenderViewport *viewports, uint32_t count) {
    static_assert(sizeof(RenderViewport) == sizeof(D3D12_VIEWPORT), "viewports are laid out alike");
    // A single viewport is passed in place, which relies on both structs having the same field
    // order as well as the same size. Other counts are copied field by field.
    if (count == 1) {
        d3d->RSSetViewports(1, reinterpret_cast<const D3D12_VIEWPORT *>(viewports));
        return;
    }
    viewportScratch.clear();
    for (uint32_t i = 0; i < count; i++) {
        const RenderViewport &v = viewports[i];
        viewportScratch.push_back({v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth});
    }
    d3d->RSSetViewports(count, viewportScratch.data());
}

void D3D12CommandList::setScissors(const RenderRect *scissorRects, uint32_t count) {
    static_assert(sizeof(RenderRect) == sizeof(D3D12_RECT), "a strov rect is a D3D12 rect");
    d3d->RSSetScissorRects(count, reinterpret_cast<const D3D12_RECT *>(scissorRects));
}

// The pointer is kept until the next call or end(), so the framebuffer must live that long. Its
// sample positions wait for the first draw or clear.
void D3D12CommandList::setFramebuffer(const RenderFramebuffer *framebuffer) {
    if (framebuffer == nullptr) {
        d3d->OMSetRenderTargets(0, nullptr, FALSE, nullptr);
        targetFramebuffer = nullptr;
        return;
    }
    const auto *fb = static_cast<const D3D12Framebuffer *>(framebuffer);
    // FALSE says the colour handles are an array of separate handles, not the start of one
    // contiguous range. A depth-only framebuffer passes a null array.
    d3d->OMSetRenderTargets(UINT(fb->colorHandles.size()), fb->colorHandles.empty() ? nullptr : fb->colorHandles.data(), FALSE,
                            fb->depthTarget != nullptr ? &fb->depthHandle : nullptr);
    targetFramebuffer = fb;
    targetSamplePositionsApplied = false;
}

void D3D12CommandList::setDepthBias(float, float, float) {
    // Depth bias is pipeline state on Direct3D 12.
}

namespace {
// Copies the rects into the scratch list, warning about any outside the
// target; they are used all the same.
const D3D12_RECT *checkedClearRects(const RenderRect *rects, uint32_t count, const D3D12Framebuffer *fb) {
    // A null array with a count of 0 clears the whole target.
    if (count == 0) return nullptr;
    const int32_t width = fb != nullptr ? int32_t(fb->width) : 0;
    const int32_t height = fb != nullptr ? int32_t(fb->height) : 0;
    clearRectScratch.clear();
    for (uint32_t i = 0; i < count; i++) {
        const RenderRect &r = rects[i];
        // Right and bottom are exclusive, so (0,0)-(640,480) passes on a 640 x 480 target. Empty
        // and inverted rects are reported too.
        const bool valid = r.left < r.right && r.top < r.bottom && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
        if (!valid) {
            fprintf(stderr, "(AESK) bad clear rect (%d,%d)-(%d,%d) on fb %ux%u\n", r.left, r.top, r.right, r.bottom, unsigned(width),
                    unsigned(height));
        }
        clearRectScratch.push_back({r.left, r.top, r.right, r.bottom});
    }
    // The pointer holds until the next call on this thread refills the list.
    return clearRectScratch.data();
}
} // namespace

void D3D12CommandList::clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects,
                                  uint32_t clearRectsCount) {
    // The marker is recorded before the checks, so a clear that is refused still shows in a
    // capture.
    D3D12MarkerText marker;
    marker << "clearColor att " << attachmentIndex << " rects " << clearRectsCount;
    appendTargetSize(marker);
    setMarker(marker);
    applyTargetSamplePositions();
    if (targetFramebuffer == nullptr || attachmentIndex >= targetFramebuffer->colorHandles.size()) {
        fprintf(stderr, "(AESK) clearColor: no colour attachment %u\n", attachmentIndex);
        return;
    }
    const float color[4] = {colorValue.r, colorValue.g, colorValue.b, colorValue.a};
    const D3D12_RECT *rects = checkedClearRects(clearRects, clearRectsCount, targetFramebuffer);
    d3d->ClearRenderTargetView(targetFramebuffer->colorHandles[attachmentIndex], color, clearRectsCount, rects);
}

void D3D12CommandList::clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                  const RenderRect *clearRects, uint32_t clearRectsCount) {
    applyTargetSamplePositions();
    if (targetFramebuffer == nullptr || targetFramebuffer->depthTarget == nullptr) {
        fprintf(stderr, "(AESK) clearDepth: no depth attachment\n");
        return;
    }
    const D3D12_RECT *rects = checkedClearRects(clearRects, clearRectsCount, targetFramebuffer);
    // Depth and stencil are chosen apart, so a depth-only clear leaves stencil as it was. Stencil
    // has 8 bits: 0x1FF would clear to 0xFF.
    const D3D12_CLEAR_FLAGS flags = D3D12_CLEAR_FLAGS((clearDepth ? D3D12_CLEAR_FLAG_DEPTH : 0) | (clearStencil ? D3D12_CLEAR_FLAG_STENCIL : 0));
    d3d->ClearDepthStencilView(targetFramebuffer->depthHandle, flags, depthValue, UINT8(stencilValue & 0xFF), clearRectsCount, rects);
}

void D3D12CommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) {
    d3d->CopyBufferRegion(resourceOf(dstBuffer.ref), dstBuffer.offset, resourceOf(srcBuffer.ref), srcBuffer.offset, size);
}

void D3D12CommandList::copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,
                                         uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox *srcBox) {
    const D3D12_TEXTURE_COPY_LOCATION dst = copyLocation(dstLocation);
    const D3D12_TEXTURE_COPY_LOCATION src = copyLocation(srcLocation);
    // The copy runs under the destination's positions. A destination texture without any clears
    // those left by the framebuffer, and a buffer destination leaves the current ones alone.
    if (dstLocation.texture != nullptr) setSamplePositions(static_cast<const D3D12Texture *>(dstLocation.texture));
    D3D12_BOX box = {};
    if (srcBox != nullptr) {
        box = {UINT(srcBox->left), UINT(srcBox->top), UINT(srcBox->front), UINT(srcBox->right), UINT(srcBox->bottom), UINT(srcBox->back)};
    }
    d3d->CopyTextureRegion(&dst, dstX, dstY, dstZ, &src, srcBox != nullptr ? &box : nullptr);
    // The destination's positions mustn't stay on for later draws, which take theirs from the
    // framebuffer.
    if (samplePositionsSet) resetSamplePositions();
}

void D3D12CommandList::copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) {
    d3d->CopyResource(resourceOf(dstBuffer), resourceOf(srcBuffer));
}

void D3D12CommandList::copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    const auto *dst = static_cast<const D3D12Texture *>(dstTexture);
    setSamplePositions(dst);
    d3d->CopyResource(dst->resource, static_cast<const D3D12Texture *>(srcTexture)->resource);
    if (samplePositionsSet) resetSamplePositions();
}

void D3D12CommandList::resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    const auto *dst = static_cast<const D3D12Texture *>(dstTexture);
    setSamplePositions(dst);
    // Only subresource 0 is resolved, in the destination's format. Other mips and layers keep
    // their contents.
    d3d->ResolveSubresource(dst->resource, 0, static_cast<const D3D12Texture *>(srcTexture)->resource, 0,
                            DXGI_FORMAT(toDXGIFormat(dst->desc.format)));
    if (samplePositionsSet) resetSamplePositions();
}

void D3D12CommandList::resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY,
                                            const RenderTexture *srcTexture, const RenderRect *srcRect, RenderResolveMode resolveMode) {
    const auto *dst = static_cast<const D3D12Texture *>(dstTexture);
    setSamplePositions(dst);
    D3D12_RECT rect = {};
    if (srcRect != nullptr) rect = {srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    // Region resolves exist only on the newer interface. Without it nothing is recorded and the
    // destination keeps its contents.
    if (d3d1 != nullptr) {
        d3d1->ResolveSubresourceRegion(dst->resource, 0, dstX, dstY, static_cast<const D3D12Texture *>(srcTexture)->resource, 0,
                                       srcRect != nullptr ? &rect : nullptr, DXGI_FORMAT(toDXGIFormat(dst->desc.format)),
                                       D3D12_RESOLVE_MODE(d3d12ResolveMode(resolveMode)));
    }
    if (samplePositionsSet) resetSamplePositions();
}

// The null region discards the whole resource, whose contents are undefined until they are cleared
// or written again.
void D3D12CommandList::discardTexture(const RenderTexture *texture) {
    d3d->DiscardResource(static_cast<const D3D12Texture *>(texture)->resource, nullptr);
}

void D3D12CommandList::resetQueryPool(const RenderQueryPool *, uint32_t, uint32_t) {
    // Direct3D 12 timestamps need no reset.
}

// A timestamp takes EndQuery alone, without a BeginQuery. It is resolved straight away into the
// pool's readback buffer at 8 bytes a query, so query 3 lands at byte 24, where
// D3D12QueryPool::queryResults() finds it once the GPU has run the list.
void D3D12CommandList::writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) {
    const auto *pool = static_cast<const D3D12QueryPool *>(queryPool);
    d3d->EndQuery(pool->queryHeap, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex);
    d3d->ResolveQueryData(pool->queryHeap, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex, 1, resourceOf(pool->readbackBuffer.get()),
                          uint64_t(queryIndex) * 8);
}

} // namespace strov
