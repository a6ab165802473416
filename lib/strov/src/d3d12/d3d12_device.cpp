/*
 * Sets up Direct3D 12, picks an adapter and creates the objects that hold memory, submit work and
 * show frames. The interface turns on diagnostics and opens the DXGI factory; the device then
 * probes the adapters, keeps one and hands out buffers, textures, pools, queues and fences.
 * Buffers and textures are placed in shared or pool-owned heap blocks, or get memory of their own
 * when a block can't serve them. They give their range back on destruction, so they must go before
 * the pool or device that owns the blocks. A constructor that fails prints or leaves a null
 * interface for callers to test.
 */
#include "back_ends.h"
#include "d3d12/d3d12_objects.h"
#include "d3d12/d3d12_removal_report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "hostos/environment.h"

namespace strov {

std::wstring utf8ToUtf16(const std::string &text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The first call only measures and the second converts. The length is passed explicitly, so no
    // terminator is counted and the string has exactly the converted characters.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// The -1 makes the length include the terminator, which is cut off at the end: a three-letter
// ASCII name measures 4 and returns 3 characters. A length of 1 is empty text and 0 is a failed
// conversion; both return an empty string.
std::string utf16ToUtf8(const wchar_t *text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(size_t(length - 1));
    return narrow;
}

namespace {

void STDMETHODCALLTYPE infoQueueMessageCallback(D3D12_MESSAGE_CATEGORY, D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id,
                                                LPCSTR description, void *) {
    d3d12PrintMessage(int(severity), int(id), description);
}

D3D12DebugSettings environmentDebugSettings() {
    // Both values stay in locals because the settings are worked out from pointers into them. A
    // variable that isn't set is passed as null.
    const std::optional<std::string> debug = hostos::environment_value("AESK_D3D12_DEBUG");
    const std::optional<std::string> gbv = hostos::environment_value("AESK_D3D12_GBV");
    return d3d12DebugSettings(debug ? debug->c_str() : nullptr, gbv ? gbv->c_str() : nullptr);
}

// Heaps on the lowest resource heap tier may hold just one of these categories, so a block is
// limited to one whatever the hardware. Categories other than the first two count as ordinary
// textures.
D3D12_HEAP_FLAGS categoryHeapFlags(D3D12ResourceCategory category) {
    switch (category) {
    case D3D12ResourceCategory::BUFFER: return D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS;
    case D3D12ResourceCategory::TARGET_TEXTURE: return D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES;
    default: return D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES;
    }
}

// A texture that can be a render target or a depth target must go in a target heap, even if it is
// sampled as well.
D3D12ResourceCategory textureCategory(const RenderTextureDesc &desc) {
    return (desc.flags & (RenderTextureFlag::RENDER_TARGET | RenderTextureFlag::DEPTH_TARGET))
               ? D3D12ResourceCategory::TARGET_TEXTURE
               : D3D12ResourceCategory::OTHER_TEXTURE;
}

// Gives the heap type's row in the device's sharedBlocks_ table. Types not listed share row 0 with
// DEFAULT, so a new heap type needs a row of its own here and room in the table.
uint32_t heapTypeIndex(RenderHeapType heapType) {
    switch (heapType) {
    case RenderHeapType::UPLOAD: return 1;
    case RenderHeapType::READBACK: return 2;
    case RenderHeapType::GPU_UPLOAD: return 3;
    default: return 0;
    }
}

// Creates a resource in memory of its own when `blocks` is null or the
// resource does not fit a block, else placed in one of the blocks.
HRESULT createResource(ID3D12Device *d3d, D3D12HeapBlocks *blocks, const D3D12_HEAP_PROPERTIES &properties,
                       const D3D12_RESOURCE_DESC &resourceDesc, uint32_t state, const D3D12_CLEAR_VALUE *clearValue,
                       ID3D12Resource **resource, D3D12Allocation &allocation) {
    if (blocks != nullptr) {
        D3D12_RESOURCE_ALLOCATION_INFO info = {};
        d3d->GetResourceAllocationInfo(&info, 0, 1, &resourceDesc);
        ID3D12Heap *heap = nullptr;
        // Direct3D reports a size of UINT64_MAX for a description it rejects. Such a resource, one
        // larger than a block, and one for which no block has room or can be added all fall
        // through to the committed path, whose result then tells the caller about a bad
        // description.
        if (info.SizeInBytes != UINT64_MAX && info.SizeInBytes <= D3D12HeapBlocks::DefaultBlockSize &&
            blocks->allocate(info.SizeInBytes, info.Alignment, allocation, &heap)) {
            const HRESULT hr = d3d->CreatePlacedResource(heap, allocation.offset, &resourceDesc, D3D12_RESOURCE_STATES(state),
                                                         clearValue, __uuidof(ID3D12Resource), reinterpret_cast<void **>(resource));
            // The range is given back and the allocation cleared, so a later releaseResource()
            // sees no owner and doesn't free it twice.
            if (FAILED(hr)) {
                blocks->free(allocation);
                allocation = {};
            }
            return hr;
        }
    }
    // A committed resource leaves the allocation untouched. With no owner in it, the destructor
    // just releases the resource.
    return d3d->CreateCommittedResource(&properties, D3D12_HEAP_FLAG_NONE, &resourceDesc, D3D12_RESOURCE_STATES(state),
                                        clearValue, __uuidof(ID3D12Resource), reinterpret_cast<void **>(resource));
}

// The removal diagnostics of a removed device, on standard error.
void printRemovalReport(ID3D12Device *d3d) {
    d3d12api::ID3D12DeviceRemovedExtendedData1 *dred = nullptr;
    if (FAILED(d3d->QueryInterface(d3d12api::IID_ID3D12DeviceRemovedExtendedData1, reinterpret_cast<void **>(&dred)))) {
        fprintf(stderr, "(AESK) DRED not available\n");
        return;
    }
    // nodes[i] and contexts[i] describe the same breadcrumb node, so an entry is added to both on
    // each turn.
    std::vector<d3d12dred::BreadcrumbNode> nodes;
    std::vector<std::vector<d3d12dred::BreadcrumbContext>> contexts;
    d3d12api::DRED_AUTO_BREADCRUMBS_OUTPUT1 breadcrumbs = {};
    if (SUCCEEDED(dred->GetAutoBreadcrumbsOutput1(&breadcrumbs))) {
        for (const auto *node = breadcrumbs.pHeadAutoBreadcrumbNode; node != nullptr; node = node->pNext) {
            d3d12dred::BreadcrumbNode entry;
            entry.listName = node->pCommandListDebugNameW;
            entry.queueName = node->pCommandQueueDebugNameW;
            entry.count = node->BreadcrumbCount;
            // A node without a breadcrumb value counts as having completed nothing.
            entry.completed = node->pLastBreadcrumbValue != nullptr ? *node->pLastBreadcrumbValue : 0;
            entry.operations = reinterpret_cast<const int32_t *>(node->pCommandHistory);
            auto &nodeContexts = contexts.emplace_back();
            for (UINT i = 0; i < node->BreadcrumbContextsCount; i++) {
                nodeContexts.push_back({node->pBreadcrumbContexts[i].BreadcrumbIndex, node->pBreadcrumbContexts[i].pContextString});
            }
            nodes.push_back(entry);
        }
        // Pointers into the context vectors are taken in a second pass, when nothing grows any
        // more. Taken while filling them, they could be left dangling by a push_back.
        for (size_t i = 0; i < nodes.size(); i++) {
            nodes[i].contexts = contexts[i].data();
            nodes[i].contextCount = uint32_t(contexts[i].size());
        }
    }
    d3d12api::DRED_PAGE_FAULT_OUTPUT1 pageFault = {};
    // The address is passed on only when the query succeeded; a null pointer tells the report that
    // there is no fault to show.
    const bool faulted = SUCCEEDED(dred->GetPageFaultAllocationOutput1(&pageFault));
    const uint64_t faultAddress = pageFault.PageFaultVA;
    fputs(d3d12dred::formatReport(nodes.data(), uint32_t(nodes.size()), faulted ? &faultAddress : nullptr).c_str(), stderr);
    // The operations still point into DRED's own data, so the interface is released only after the
    // report is formatted.
    releaseCom(dred);
}

// The resource is let go before its range is returned, so another thread can't be given that range
// while this reference is still held. The GPU must have finished with the resource by then.
void releaseResource(ID3D12Resource *&resource, D3D12Allocation &allocation) {
    releaseCom(resource);
    if (allocation.owner != nullptr) {
        allocation.owner->free(allocation);
        allocation = {};
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Heap blocks

D3D12HeapBlocks::D3D12HeapBlocks(ID3D12Device *device, const D3D12_HEAP_PROPERTIES &properties, D3D12ResourceCategory category,
                                 uint32_t minBlockCount, uint32_t maxBlockCount, bool linear)
    : device_(device), properties_(properties), flags_(categoryHeapFlags(category)), maxBlockCount_(maxBlockCount), linear_(linear) {
    // addBlock() expects the mutex to be held by its caller, here as well as in allocate().
    std::lock_guard<std::mutex> lock(mutex_);
    // Creates the minimum number of blocks up front. A failure ends the loop but not the
    // construction, and allocate() tries again when it needs room.
    for (uint32_t i = 0; i < minBlockCount; i++) {
        if (!addBlock()) break;
    }
}

// Allocations point back to this object as their owner, so resources placed in the blocks must be
// destroyed first.
D3D12HeapBlocks::~D3D12HeapBlocks() {
    for (auto &block : blocks_) releaseCom(block->heap);
}

// Appends one empty block of DefaultBlockSize. A maxBlockCount_ of 0 means no limit, and on
// failure blocks_ is left as it was.
bool D3D12HeapBlocks::addBlock() {
    if (maxBlockCount_ != 0 && blocks_.size() >= maxBlockCount_) return false;
    D3D12_HEAP_DESC desc = {};
    desc.SizeInBytes = DefaultBlockSize;
    desc.Properties = properties_;
    desc.Alignment = D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT;
    desc.Flags = flags_;
    auto block = std::make_unique<Block>();
    const HRESULT hr = device_->CreateHeap(&desc, __uuidof(ID3D12Heap), reinterpret_cast<void **>(&block->heap));
    if (FAILED(hr)) {
        fprintf(stderr, "CreateHeap failed with error code 0x%lX.\n", hr);
        return false;
    }
    // The choice between the linear and the free-range allocator holds for the object's lifetime;
    // allocate() and free() test the same flag to reach the allocator that was set up here.
    if (linear_) {
        block->linear.reset(DefaultBlockSize);
    } else {
        block->ranges.reset(DefaultBlockSize);
    }
    blocks_.push_back(std::move(block));
    return true;
}

// Takes the first block with room. If none has any, one block is added and the search runs once
// more, so a call creates at most one heap. createResource() turns away sizes above
// DefaultBlockSize beforehand; here they would add a block and still fail.
bool D3D12HeapBlocks::allocate(uint64_t size, uint64_t alignment, D3D12Allocation &allocation, ID3D12Heap **heap) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t attempt = 0; attempt < 2; attempt++) {
        for (size_t i = 0; i < blocks_.size(); i++) {
            const uint64_t offset =
                linear_ ? blocks_[i]->linear.allocate(size, alignment) : blocks_[i]->ranges.allocate(size, alignment);
            if (offset != FreeRangeAllocator::InvalidOffset) {
                // The block is recorded by index, which stays valid because blocks are appended
                // and not removed before the destructor.
                allocation = {this, uint32_t(i), offset, size};
                *heap = blocks_[i]->heap;
                return true;
            }
        }
        // Fails here when the block limit is reached or the heap can't be created, and
        // createResource() then falls back to a committed resource.
        if (attempt == 0 && !addBlock()) return false;
    }
    return false;
}

void D3D12HeapBlocks::free(const D3D12Allocation &allocation) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block &block = *blocks_[allocation.block];
    if (linear_) {
        block.linear.free(allocation.offset, allocation.size);
    } else {
        block.ranges.free(allocation.offset, allocation.size);
    }
}

size_t D3D12HeapBlocks::blockCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
}

// ---------------------------------------------------------------------------
// Descriptor heaps

D3D12DescriptorHeapAllocator::D3D12DescriptorHeapAllocator(D3D12Device *device, uint32_t count, D3D12_DESCRIPTOR_HEAP_TYPE type)
    : capacity(count) {
    D3D12_DESCRIPTOR_HEAP_DESC desc = {};
    desc.Type = type;
    desc.NumDescriptors = count;
    // Shaders can read only view and sampler heaps. Direct3D rejects the shader visible flag on
    // render target and depth heaps, whose descriptors are used through CPU handles.
    const bool shaderVisible = type == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV || type == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
    desc.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    incrementSize = device->d3d->GetDescriptorHandleIncrementSize(type);
    const HRESULT hr = device->d3d->CreateDescriptorHeap(&desc, __uuidof(ID3D12DescriptorHeap), reinterpret_cast<void **>(&heap));
    if (FAILED(hr)) {
        fprintf(stderr, "CreateDescriptorHeap failed with error code 0x%lX.\n", hr);
        // A capacity of 0 marks the failed heap. The range list is not filled either, as there are
        // no descriptors to hand out.
        capacity = 0;
        return;
    }
    heap->GetCPUDescriptorHandleForHeapStart(&cpuBase);
    // Heaps that aren't shader visible have no GPU handles, so gpuBase keeps its initial value for
    // them.
    if (shaderVisible) heap->GetGPUDescriptorHandleForHeapStart(&gpuBase);
    ranges_.reset(count);
}

D3D12DescriptorHeapAllocator::~D3D12DescriptorHeapAllocator() { releaseCom(heap); }

// Returns the first index of count neighbouring descriptors, since a descriptor table needs them
// in one run. InvalidIndex means no run is long enough, which can happen even when freeCount() is
// larger than count.
uint32_t D3D12DescriptorHeapAllocator::allocate(uint32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t offset = ranges_.allocate(count);
    return offset == FreeRangeAllocator::InvalidOffset ? InvalidIndex : uint32_t(offset);
}

// Offset and count must be those of the matching allocate(). The descriptors may be reused at
// once, so the GPU must have finished reading them.
void D3D12DescriptorHeapAllocator::free(uint32_t offset, uint32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    ranges_.free(offset, count);
}

uint32_t D3D12DescriptorHeapAllocator::freeCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return uint32_t(ranges_.freeSize());
}

// ---------------------------------------------------------------------------
// Interface

D3D12Interface::D3D12Interface() {
    using namespace d3d12api;
    // Breadcrumb and page fault recording applies to devices created afterwards, so it is turned
    // on before any adapter is tried. printRemovalReport() reads the result. A system without the
    // interface just goes on without it.
    ID3D12DeviceRemovedExtendedDataSettings1 *dred = nullptr;
    if (SUCCEEDED(D3D12GetDebugInterface(IID_ID3D12DeviceRemovedExtendedDataSettings1, reinterpret_cast<void **>(&dred)))) {
        dred->SetAutoBreadcrumbsEnablement(DRED_ENABLEMENT_FORCED_ON);
        dred->SetPageFaultEnablement(DRED_ENABLEMENT_FORCED_ON);
        dred->SetBreadcrumbContextEnablement(DRED_ENABLEMENT_FORCED_ON);
        releaseCom(dred);
        fprintf(stderr, "(AESK) DRED enabled\n");
    }

    const D3D12DebugSettings debug = environmentDebugSettings();
    // The debug layer must also be on before a device exists; turning it on later would remove the
    // device. GPU based validation works through the layer and is skipped without it.
    if (debug.debugLayer) {
        ID3D12Debug1 *debugInterface = nullptr;
        if (SUCCEEDED(D3D12GetDebugInterface(__uuidof(ID3D12Debug1), reinterpret_cast<void **>(&debugInterface)))) {
            debugInterface->EnableDebugLayer();
            if (debug.gpuBasedValidation) debugInterface->SetEnableGPUBasedValidation(TRUE);
            releaseCom(debugInterface);
            fprintf(stderr, "(AESK) D3D12 debug layer enabled\n");
        }
    }

    HRESULT hr = CreateDXGIFactory2(0, __uuidof(IDXGIFactory4), reinterpret_cast<void **>(&factory));
    if (FAILED(hr)) {
        fprintf(stderr, "CreateDXGIFactory2 failed with error code 0x%lX.\n", hr);
        // The null factory is how createD3D12Interface() learns of the failure, as the constructor
        // has no return value.
        factory = nullptr;
        return;
    }

    IDXGIFactory5 *factory5 = nullptr;
    if (SUCCEEDED(factory->QueryInterface(__uuidof(IDXGIFactory5), reinterpret_cast<void **>(&factory5)))) {
        BOOL tearing = FALSE;
        // Both the call and its answer must be positive. An old runtime fails the query and
        // tearing stays off.
        allowTearing = SUCCEEDED(factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &tearing, sizeof(tearing))) &&
                       tearing;
        releaseCom(factory5);
    }

    capabilities.shaderFormat = RenderShaderFormat::DXIL;

    std::vector<D3D12AdapterProbe> adapters;
    IDXGIAdapter1 *adapter = nullptr;
    // EnumAdapters1 adds a reference for each adapter, released at the end of the turn; only names
    // and flags are kept. Software and remote adapters are passed on too, with their flags, so
    // choosing among them is left to d3d12AdapterNames().
    for (UINT i = 0; factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; i++) {
        DXGI_ADAPTER_DESC1 desc = {};
        if (SUCCEEDED(adapter->GetDesc1(&desc))) {
            D3D12AdapterProbe probe;
            probe.name = utf16ToUtf8(desc.Description);
            probe.flags = desc.Flags;
            adapters.push_back(probe);
        }
        releaseCom(adapter);
    }
    deviceNames = d3d12AdapterNames(adapters);
}

D3D12Interface::~D3D12Interface() { releaseCom(factory); }

std::unique_ptr<RenderDevice> D3D12Interface::createDevice(const std::string &preferredDeviceName) {
    auto device = std::make_unique<D3D12Device>(this, preferredDeviceName);
    // A device that found no suitable adapter has a null d3d and is destroyed here, so callers get
    // either a usable device or null.
    if (device->d3d == nullptr) return nullptr;
    return device;
}

std::unique_ptr<RenderInterface> createD3D12Interface() {
    auto renderInterface = std::make_unique<D3D12Interface>();
    if (renderInterface->factory == nullptr) return nullptr;
    return renderInterface;
}

// ---------------------------------------------------------------------------
// Device

D3D12Device::D3D12Device(D3D12Interface *renderInterface, const std::string &preferredDeviceName)
    : renderInterface(renderInterface) {
    // Probe every adapter with a device of its own, then keep the chosen one.
    struct Candidate {
        // Both pointers own a reference until the loop over the candidates releases them or the
        // device takes them over.
        IDXGIAdapter1 *adapter = nullptr;
        ID3D12Device *device = nullptr;
    };
    // probes[i] and candidates[i] belong to the same adapter, so the index chosen from the probes
    // selects the candidate as well.
    std::vector<D3D12AdapterProbe> probes;
    std::vector<Candidate> candidates;
    IDXGIAdapter1 *walked = nullptr;
    for (UINT i = 0; renderInterface->factory->EnumAdapters1(i, &walked) != DXGI_ERROR_NOT_FOUND; i++) {
        D3D12AdapterProbe probe;
        DXGI_ADAPTER_DESC1 desc = {};
        // Skipped adapters enter neither list, so list positions can differ from the DXGI index i.
        if (FAILED(walked->GetDesc1(&desc)) || (desc.Flags & (DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE))) {
            releaseCom(walked);
            continue;
        }
        probe.name = utf16ToUtf8(desc.Description);
        probe.flags = desc.Flags;
        probe.vendorId = desc.VendorId;
        probe.dedicatedVideoMemory = desc.DedicatedVideoMemory;
        ID3D12Device *created = nullptr;
        // A failed creation is still recorded, with a null device, so that chooseD3D12Adapter()
        // can weigh it.
        probe.deviceCreated =
            SUCCEEDED(D3D12CreateDevice(walked, D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device), reinterpret_cast<void **>(&created)));
        if (probe.deviceCreated) {
            D3D12_FEATURE_DATA_SHADER_MODEL shaderModel = {D3D_SHADER_MODEL_6_0};
            probe.shaderModelResult = int32_t(created->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &shaderModel, sizeof(shaderModel)));
            // The option structs start zeroed, so a failed query leaves tier 0, and the success
            // flag is stored beside it to tell the two apart.
            D3D12_FEATURE_DATA_D3D12_OPTIONS2 options2 = {};
            probe.options2Succeeded = SUCCEEDED(created->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS2, &options2, sizeof(options2)));
            probe.programmableSamplePositionsTier = uint32_t(options2.ProgrammableSamplePositionsTier);
            D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5 = {};
            probe.options5Succeeded = SUCCEEDED(created->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options5, sizeof(options5)));
            probe.raytracingTier = uint32_t(options5.RaytracingTier);
            D3D12_FEATURE_DATA_ARCHITECTURE1 architecture = {};
            probe.architecture1Succeeded =
                SUCCEEDED(created->CheckFeatureSupport(D3D12_FEATURE_ARCHITECTURE1, &architecture, sizeof(architecture)));
            probe.uma = architecture.UMA;
        }
        probes.push_back(probe);
        // The candidate takes over the enumeration's reference, so walked is cleared instead of
        // released.
        candidates.push_back({walked, created});
        walked = nullptr;
    }

    const int chosen = chooseD3D12Adapter(probes, preferredDeviceName);
    // A negative choice matches no index, so in that case all the candidates are released.
    for (size_t i = 0; i < candidates.size(); i++) {
        if (int(i) == chosen) continue;
        releaseCom(candidates[i].device);
        releaseCom(candidates[i].adapter);
    }
    if (chosen < 0) {
        fprintf(stderr, "Unable to create a D3D12 device with the required features.\n");
        return;
    }
    const D3D12AdapterProbe &probe = probes[size_t(chosen)];
    adapter = candidates[size_t(chosen)].adapter;
    d3d = candidates[size_t(chosen)].device;
    capabilities = d3d12DeviceCapabilities(probe);
    // Set before the pools below are made, because heapProperties() reads it to decide what
    // GPU_UPLOAD means.
    uma = probe.architecture1Succeeded && probe.uma;
    description.name = probe.name;
    description.dedicatedVideoMemory = probe.dedicatedVideoMemory;
    description.vendorId = probe.vendorId;
    LARGE_INTEGER driverVersion = {};
    // DXGI returns the user-mode driver version packed into one 64-bit number, kept here as it is.
    if (SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &driverVersion))) {
        description.driverVersion = uint64_t(driverVersion.QuadPart);
    }

    // Ray tracing is offered only through ID3D12Device5; a runtime without
    // it has none, whatever the driver reports.
    if (capabilities.raytracing &&
        FAILED(d3d->QueryInterface(d3d12api::IID_ID3D12Device5, reinterpret_cast<void **>(&d3d5)))) {
        d3d5 = nullptr;
    }
    // Also reached when the adapter has no ray tracing, as d3d5 is then not asked for. The two
    // flags are cleared together so that neither is offered without the interface.
    if (d3d5 == nullptr) {
        capabilities.raytracing = false;
        capabilities.raytracingStateUpdate = false;
    } else if (FAILED(d3d->QueryInterface(d3d12api::IID_ID3D12Device7, reinterpret_cast<void **>(&d3d7)))) {
        d3d7 = nullptr;
    }
    // Ray tracing state objects need root signatures even when there is nothing to bind, so an
    // empty global and an empty local one are made here.
    if (capabilities.raytracing) {
        raytracingGlobalLayout = createPipelineLayout(RenderPipelineLayoutDesc());
        RenderPipelineLayoutDesc localDesc;
        localDesc.isLocal = true;
        raytracingLocalLayout = createPipelineLayout(localDesc);
    }

    // The environment is read again with the same function as in the interface, so the callback is
    // registered when the layer was asked for. The info queue exists only while the layer is
    // active, and a failed query skips this.
    if (environmentDebugSettings().debugLayer) {
        d3d12api::ID3D12InfoQueue1 *infoQueue = nullptr;
        if (SUCCEEDED(d3d->QueryInterface(d3d12api::IID_ID3D12InfoQueue1, reinterpret_cast<void **>(&infoQueue)))) {
            DWORD cookie = 0;
            infoQueue->RegisterMessageCallback(infoQueueMessageCallback, d3d12api::MESSAGE_CALLBACK_FLAG_NONE, nullptr, &cookie);
            releaseCom(infoQueue);
            fprintf(stderr, "(AESK) D3D12 info queue callback registered\n");
        }
    }

    // The device has one heap of each type. A command list can bind only one view heap and one
    // sampler heap, so all descriptor tables must fit in these first two; Direct3D allows at most
    // 2048 samplers in a shader visible heap.
    viewHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 65536, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    samplerHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 1024, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    colorTargetHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    depthTargetHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_DSV);

    // With shared memory, GPU_UPLOAD buffers from createBuffer() go through this pool, whose heap
    // properties are the custom ones from heapProperties().
    if (uma) {
        RenderPoolDesc poolDesc;
        poolDesc.heapType = RenderHeapType::GPU_UPLOAD;
        gpuUploadPool = createPool(poolDesc);
    }

    // A temporary direct queue, needed only because the tick rate is asked of a queue. It is
    // destroyed at the end of the constructor, and if this fails timestampFrequency keeps its
    // initial value.
    auto queue = std::make_unique<D3D12CommandQueue>(this, RenderCommandListType::DIRECT);
    if (queue->d3d != nullptr) {
        UINT64 frequency = 0;
        const HRESULT hr = queue->d3d->GetTimestampFrequency(&frequency);
        if (FAILED(hr)) {
            fprintf(stderr, "GetTimestampFrequency failed with error code 0x%lX. Timestamps will be inaccurate.\n", hr);
        } else {
            timestampFrequency = frequency;
        }
    }
}

// Member destructors run after this body, when d3d would already be released, so the owned objects
// are reset by hand first. Buffers and textures must be gone earlier still, since they return
// their ranges to these pools and blocks.
D3D12Device::~D3D12Device() {
    viewHeapAllocator.reset();
    samplerHeapAllocator.reset();
    raytracingGlobalLayout.reset();
    raytracingLocalLayout.reset();
    gpuUploadPool.reset();
    colorTargetHeapAllocator.reset();
    depthTargetHeapAllocator.reset();
    for (auto &blocks : sharedBlocks_) blocks.reset();
    releaseCom(d3d7);
    releaseCom(d3d5);
    releaseCom(d3d);
    releaseCom(adapter);
}

D3D12_HEAP_PROPERTIES D3D12Device::heapProperties(RenderHeapType heapType) const {
    D3D12_HEAP_PROPERTIES properties = {};
    switch (heapType) {
    case RenderHeapType::UPLOAD: properties.Type = D3D12_HEAP_TYPE_UPLOAD; break;
    case RenderHeapType::READBACK: properties.Type = D3D12_HEAP_TYPE_READBACK; break;
    case RenderHeapType::GPU_UPLOAD:
        // With memory shared by CPU and GPU, a custom heap with the properties of an upload heap
        // does the job on any such adapter. With separate memory the real GPU upload type is
        // needed, which the driver must support.
        if (uma) {
            d3d->GetCustomHeapProperties(&properties, 0, D3D12_HEAP_TYPE_UPLOAD);
        } else {
            properties.Type = d3d12api::HEAP_TYPE_GPU_UPLOAD;
        }
        break;
    default: properties.Type = D3D12_HEAP_TYPE_DEFAULT; break;
    }
    return properties;
}

// Blocks are made on first use, with no initial blocks and no limit, for each pair of heap type
// and category. The table is laid out by heap type, so READBACK starts at 2 *
// D3D12ResourceCategoryCount. An entry isn't replaced before the device is destroyed, so the
// returned pointer may be used after the lock is gone.
D3D12HeapBlocks *D3D12Device::sharedBlocks(RenderHeapType heapType, D3D12ResourceCategory category) {
    std::lock_guard<std::mutex> lock(blocksMutex_);
    auto &blocks = sharedBlocks_[heapTypeIndex(heapType) * D3D12ResourceCategoryCount + uint32_t(category)];
    if (!blocks) blocks = std::make_unique<D3D12HeapBlocks>(d3d, heapProperties(heapType), category, 0, 0);
    return blocks.get();
}

std::unique_ptr<RenderSampler> D3D12Device::createSampler(const RenderSamplerDesc &desc) {
    return std::make_unique<D3D12Sampler>(this, desc);
}

std::unique_ptr<RenderCommandQueue> D3D12Device::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<D3D12CommandQueue>(this, type);
}

std::unique_ptr<RenderBuffer> D3D12Device::createBuffer(const RenderBufferDesc &desc) {
    // Only GPU_UPLOAD on shared memory uses a pool. With a null pool the buffer takes the shared
    // blocks of its own heap type.
    D3D12Pool *pool = (desc.heapType == RenderHeapType::GPU_UPLOAD && uma) ? static_cast<D3D12Pool *>(gpuUploadPool.get()) : nullptr;
    return std::make_unique<D3D12Buffer>(this, pool, desc);
}

std::unique_ptr<RenderTexture> D3D12Device::createTexture(const RenderTextureDesc &desc) {
    // The cast picks the constructor that takes a pool. A plain nullptr would fit the one for
    // borrowed resources just as well and be ambiguous.
    return std::make_unique<D3D12Texture>(this, static_cast<D3D12Pool *>(nullptr), desc);
}

std::unique_ptr<RenderPool> D3D12Device::createPool(const RenderPoolDesc &desc) { return std::make_unique<D3D12Pool>(this, desc, uma); }

std::unique_ptr<RenderCommandFence> D3D12Device::createCommandFence() { return std::make_unique<D3D12CommandFence>(this); }

std::unique_ptr<RenderCommandSemaphore> D3D12Device::createCommandSemaphore() {
    return std::make_unique<D3D12CommandSemaphore>(this);
}

std::unique_ptr<RenderQueryPool> D3D12Device::createQueryPool(uint32_t queryCount) {
    return std::make_unique<D3D12QueryPool>(this, queryCount);
}

// A sample count is its own bit in the result, as the counts tried are powers of two from 1 to 64.
// A format that supports 1, 4 and 8 samples returns 1 + 4 + 8 = 13.
RenderSampleCounts D3D12Device::getSampleCountsSupported(RenderFormat format) const {
    RenderSampleCounts counts = 0;
    for (uint32_t n = 1; n <= 64; n *= 2) {
        D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS levels = {};
        levels.Format = DXGI_FORMAT(toDXGIFormat(format));
        levels.SampleCount = n;
        // The call can succeed and still report zero quality levels, which means the count isn't
        // supported.
        if (SUCCEEDED(d3d->CheckFeatureSupport(D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS, &levels, sizeof(levels))) &&
            levels.NumQualityLevels > 0) {
            counts |= n;
        }
    }
    return counts;
}

// ---------------------------------------------------------------------------
// Buffers

D3D12Buffer::D3D12Buffer(D3D12Device *device, D3D12Pool *pool, const RenderBufferDesc &desc) : device(device), pool(pool), desc(desc) {
    // Direct3D fixes these values for a buffer: one row, one layer, one mip, no format, row-major.
    // Only the width and the flags vary.
    D3D12_RESOURCE_DESC resourceDesc = {};
    resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    resourceDesc.Width = d3d12BufferWidth(desc);
    resourceDesc.Height = 1;
    resourceDesc.DepthOrArraySize = 1;
    resourceDesc.MipLevels = 1;
    resourceDesc.Format = DXGI_FORMAT_UNKNOWN;
    resourceDesc.SampleDesc.Count = 1;
    resourceDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    resourceDesc.Flags = D3D12_RESOURCE_FLAGS(d3d12BufferResourceFlags(desc.flags));
    // Stored as the tracked state and also used to create the resource, so the first barrier
    // starts from the true state.
    resourceState = d3d12BufferInitialState(desc);
    D3D12HeapBlocks *blocks = nullptr;
    if (!desc.committed) {
        blocks = pool != nullptr ? pool->blocksFor(D3D12ResourceCategory::BUFFER)
                                 : device->sharedBlocks(desc.heapType, D3D12ResourceCategory::BUFFER);
    }
    // The pool's heap type wins over the one in desc. The properties matter only for a committed
    // resource, as a placed one takes those of its block.
    const D3D12_HEAP_PROPERTIES properties = pool != nullptr ? pool->properties : device->heapProperties(desc.heapType);
    const HRESULT hr = createResource(device->d3d, blocks, properties, resourceDesc, resourceState, nullptr, &resource, allocation);
    if (FAILED(hr)) {
        // The object stays usable with a null resource: map() fails, unmap() and setName() do
        // nothing, and getDeviceAddress() returns 0.
        resource = nullptr;
        fprintf(stderr, "CreateResource failed with error code 0x%lX.\n", hr);
        fprintf(stderr, "  (AESK) buffer size %llu, device removed reason 0x%lX\n", (unsigned long long)desc.size,
                device->d3d->GetDeviceRemovedReason());
    }
}

D3D12Buffer::~D3D12Buffer() { releaseResource(resource, allocation); }

// A null readRange means the CPU may read the whole buffer, while a range whose begin equals its
// end says it reads nothing. Returns null on failure.
void *D3D12Buffer::map(uint32_t subresource, const RenderRange *readRange) {
    void *data = nullptr;
    D3D12_RANGE range = {};
    if (readRange != nullptr) range = {SIZE_T(readRange->begin), SIZE_T(readRange->end)};
    // A buffer that was never created reports E_POINTER and takes the same failure path as a
    // refused Map.
    const HRESULT hr = resource != nullptr ? resource->Map(subresource, readRange != nullptr ? &range : nullptr, &data) : E_POINTER;
    if (FAILED(hr)) {
        fprintf(stderr, "(AESK) Map failed with 0x%lX, buffer size %llu, device removed reason 0x%lX\n", hr,
                (unsigned long long)desc.size, device->d3d->GetDeviceRemovedReason());
        // The removal diagnostics are worth reading once per process.
        static std::atomic<bool> diagnosed{false};
        if (!diagnosed.exchange(true)) printRemovalReport(device->d3d);
        return nullptr;
    }
    return data;
}

// A null writtenRange says the whole buffer may have been written; an empty range says nothing
// was.
void D3D12Buffer::unmap(uint32_t subresource, const RenderRange *writtenRange) {
    if (resource == nullptr) return;
    D3D12_RANGE range = {};
    if (writtenRange != nullptr) range = {SIZE_T(writtenRange->begin), SIZE_T(writtenRange->end)};
    resource->Unmap(subresource, writtenRange != nullptr ? &range : nullptr);
}

std::unique_ptr<RenderBufferFormattedView> D3D12Buffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<D3D12BufferFormattedView>(this, format);
}

void D3D12Buffer::setName(const std::string &name) {
    if (resource != nullptr) resource->SetName(utf8ToUtf16(name).c_str());
}

uint64_t D3D12Buffer::getDeviceAddress() const { return resource != nullptr ? resource->GetGPUVirtualAddress() : 0; }

// ---------------------------------------------------------------------------
// Textures

D3D12Texture::D3D12Texture(D3D12Device *device, D3D12Pool *pool, const RenderTextureDesc &desc) : device(device), pool(pool), desc(desc) {
    D3D12_RESOURCE_DESC resourceDesc = {};
    switch (desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE1D; break;
    case RenderTextureDimension::TEXTURE_2D: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D; break;
    case RenderTextureDimension::TEXTURE_3D: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE3D; break;
    default: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_UNKNOWN; break;
    }
    resourceDesc.Width = desc.width;
    resourceDesc.Height = desc.height;
    // Direct3D keeps depth and layer count in one field, so a 3D texture gives its depth and its
    // arraySize is ignored.
    resourceDesc.DepthOrArraySize = UINT16(desc.dimension == RenderTextureDimension::TEXTURE_3D ? desc.depth : desc.arraySize);
    resourceDesc.MipLevels = UINT16(desc.mipLevels);
    resourceDesc.Format = DXGI_FORMAT(toDXGIFormat(desc.format));
    resourceDesc.SampleDesc.Count = desc.multisampling.sampleCount;
    resourceDesc.Layout = desc.textureArrangement == RenderTextureArrangement::ROW_MAJOR ? D3D12_TEXTURE_LAYOUT_ROW_MAJOR
                                                                                          : D3D12_TEXTURE_LAYOUT_UNKNOWN;
    resourceDesc.Flags = D3D12_RESOURCE_FLAGS(d3d12TextureResourceFlags(desc.flags));

    D3D12_CLEAR_VALUE clearValue = {};
    if (desc.optimizedClearValue != nullptr) {
        // The clear format must name a real depth format for a depth target, so it goes through a
        // mapping of its own.
        clearValue.Format = DXGI_FORMAT((desc.flags & RenderTextureFlag::DEPTH_TARGET)
                                            ? toDXGIDepthTargetFormat(desc.optimizedClearValue->format)
                                            : toDXGIFormat(desc.optimizedClearValue->format));
        // Color shares its bytes with the depth and stencil values in D3D12_CLEAR_VALUE, so a
        // depth target takes its clear depth from the first float.
        memcpy(clearValue.Color, desc.optimizedClearValue->color, sizeof(clearValue.Color));
    }
    // Multisampled textures get memory of their own, as their alignment is
    // larger than the blocks'.
    D3D12HeapBlocks *blocks = nullptr;
    if (!desc.committed && desc.multisampling.sampleCount <= 1) {
        blocks = pool != nullptr ? pool->blocksFor(textureCategory(desc)) : device->sharedBlocks(RenderHeapType::DEFAULT, textureCategory(desc));
    }
    const D3D12_HEAP_PROPERTIES properties = pool != nullptr ? pool->properties : device->heapProperties(RenderHeapType::DEFAULT);
    // Textures start in COMMON whatever their use, so the first barrier has to bring them to the
    // state they are needed in.
    resourceState = D3D12_RESOURCE_STATE_COMMON;
    const HRESULT hr = createResource(device->d3d, blocks, properties, resourceDesc, resourceState,
                                      desc.optimizedClearValue != nullptr ? &clearValue : nullptr, &resource, allocation);
    if (FAILED(hr)) {
        resource = nullptr;
        fprintf(stderr, "CreateResource failed with error code 0x%lX.\n", hr);
    }
}

D3D12Texture::D3D12Texture(D3D12Device *device, ID3D12Resource *borrowed, const RenderTextureDesc &desc)
    : resource(borrowed), device(device), desc(desc), ownsResource(false) {}

D3D12Texture::~D3D12Texture() {
    // A borrowed resource, such as a swap chain buffer, is left for its lender to release.
    if (ownsResource) releaseResource(resource, allocation);
}

std::unique_ptr<RenderTextureView> D3D12Texture::createTextureView(const RenderTextureViewDesc &viewDesc) {
    return std::make_unique<D3D12TextureView>(this, viewDesc);
}

void D3D12Texture::setName(const std::string &name) {
    if (resource != nullptr) resource->SetName(utf8ToUtf16(name).c_str());
}

D3D12TextureView::D3D12TextureView(D3D12Texture *texture, const RenderTextureViewDesc &desc)
    : format(toDXGIViewFormat(desc.format)), texture(texture), desc(desc), dimension(desc.dimension), mipSlice(desc.mipSlice),
      arrayIndex(desc.arrayIndex), shader4ComponentMapping(d3d12ComponentMapping(desc.componentMapping)) {
    const uint32_t textureMips = texture->desc.mipLevels;
    const uint32_t textureLayers = texture->desc.arraySize;
    // Limits the request to what lies past the first mip. With 10 mips and mipSlice 4 at most 6
    // remain; a mipSlice of 10 or more gives 0 instead of wrapping to a huge unsigned number.
    // Layers follow the same rule.
    mipLevels = std::min(textureMips > desc.mipSlice ? textureMips - desc.mipSlice : 0u, desc.mipLevels);
    arraySize = std::min(textureLayers > desc.arrayIndex ? textureLayers - desc.arrayIndex : 0u, desc.arraySize);
}

// ---------------------------------------------------------------------------
// Pools

D3D12Pool::D3D12Pool(D3D12Device *device, const RenderPoolDesc &desc, bool) : device(device), desc(desc) {
    // Worked out once, so the pool's blocks and its committed resources share the same heap
    // properties.
    properties = device->heapProperties(desc.heapType);
}

D3D12Pool::~D3D12Pool() = default;

D3D12HeapBlocks *D3D12Pool::blocksFor(D3D12ResourceCategory category) {
    // A buffers-only pool places its textures nowhere: they get memory of their own.
    if (desc.allowOnlyBuffers && category != D3D12ResourceCategory::BUFFER) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto &slot = blocks[uint32_t(category)];
    // A category gets its blocks when first asked for. minBlockCount and maxBlockCount thus apply
    // to each category on its own: a pool with a limit of 2 that holds buffers and both texture
    // kinds can reach 6 blocks.
    if (!slot) {
        slot = std::make_unique<D3D12HeapBlocks>(device->d3d, properties, category, desc.minBlockCount, desc.maxBlockCount,
                                                 desc.useLinearAlgorithm);
    }
    return slot.get();
}

std::unique_ptr<RenderBuffer> D3D12Pool::createBuffer(const RenderBufferDesc &bufferDesc) {
    return std::make_unique<D3D12Buffer>(device, this, bufferDesc);
}

std::unique_ptr<RenderTexture> D3D12Pool::createTexture(const RenderTextureDesc &textureDesc) {
    return std::make_unique<D3D12Texture>(device, this, textureDesc);
}

// ---------------------------------------------------------------------------
// Samplers and query pools

D3D12Sampler::D3D12Sampler(D3D12Device *device, const RenderSamplerDesc &desc)
    : device(device), borderColor(desc.borderColor), shaderVisibility(desc.shaderVisibility) {
    // The sampler is only a filled-in description here; no descriptor is taken from the heap.
    const D3D12SamplerValues v = d3d12SamplerValues(desc);
    samplerDesc.Filter = D3D12_FILTER(v.filter);
    samplerDesc.AddressU = D3D12_TEXTURE_ADDRESS_MODE(v.addressU);
    samplerDesc.AddressV = D3D12_TEXTURE_ADDRESS_MODE(v.addressV);
    samplerDesc.AddressW = D3D12_TEXTURE_ADDRESS_MODE(v.addressW);
    samplerDesc.MipLODBias = v.mipLODBias;
    samplerDesc.MaxAnisotropy = v.maxAnisotropy;
    samplerDesc.ComparisonFunc = D3D12_COMPARISON_FUNC(v.comparisonFunc);
    memcpy(samplerDesc.BorderColor, v.borderColor, sizeof(samplerDesc.BorderColor));
    samplerDesc.MinLOD = v.minLOD;
    samplerDesc.MaxLOD = v.maxLOD;
}

D3D12QueryPool::D3D12QueryPool(D3D12Device *device, uint32_t queryCount) : device(device) {
    D3D12_QUERY_HEAP_DESC desc = {};
    desc.Type = D3D12_QUERY_HEAP_TYPE_TIMESTAMP;
    desc.Count = queryCount;
    const HRESULT hr = device->d3d->CreateQueryHeap(&desc, __uuidof(ID3D12QueryHeap), reinterpret_cast<void **>(&queryHeap));
    if (FAILED(hr)) {
        queryHeap = nullptr;
        fprintf(stderr, "CreateQueryHeap failed with error code 0x%lX.\n", hr);
        return;
    }
    // Holds one 64-bit tick value per query, at the offset where writeTimestamp() resolves it. If
    // the query heap failed, neither this nor results is set up.
    readbackBuffer = device->createBuffer(RenderBufferDesc::ReadbackBuffer(8ull * queryCount));
    results.assign(queryCount, 0);
}

D3D12QueryPool::~D3D12QueryPool() {
    releaseCom(queryHeap);
    readbackBuffer.reset();
}

// Copies the raw ticks out and converts them to nanoseconds in place. The GPU must have finished
// the lists that wrote them, as nothing waits here. A failed map keeps the previous results.
void D3D12QueryPool::queryResults() {
    if (results.empty()) return;
    const void *data = readbackBuffer->map(0, nullptr);
    if (data == nullptr) return;
    memcpy(results.data(), data, 8 * results.size());
    readbackBuffer->unmap(0, nullptr);
    for (uint64_t &value : results) value = d3d12TicksToNanoseconds(value, device->timestampFrequency);
}

// ---------------------------------------------------------------------------
// Queues, fences, semaphores

D3D12CommandQueue::D3D12CommandQueue(D3D12Device *device, RenderCommandListType type) : device(device), type(type) {
    D3D12_COMMAND_QUEUE_DESC desc = {};
    switch (type) {
    case RenderCommandListType::DIRECT: desc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT; break;
    case RenderCommandListType::COMPUTE: desc.Type = D3D12_COMMAND_LIST_TYPE_COMPUTE; break;
    case RenderCommandListType::COPY: desc.Type = D3D12_COMMAND_LIST_TYPE_COPY; break;
    default: return;
    }
    const HRESULT hr = device->d3d->CreateCommandQueue(&desc, __uuidof(ID3D12CommandQueue), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        d3d = nullptr;
        fprintf(stderr, "CreateCommandQueue failed with error code 0x%lX.\n", hr);
    }
}

D3D12CommandQueue::~D3D12CommandQueue() { releaseCom(d3d); }

std::unique_ptr<RenderCommandList> D3D12CommandQueue::createCommandList() {
    return std::make_unique<D3D12CommandList>(device, type);
}

std::unique_ptr<RenderSwapChain> D3D12CommandQueue::createSwapChain(const RenderSwapChainDesc &desc) {
    return std::make_unique<D3D12SwapChain>(this, desc);
}

// ---------------------------------------------------------------------------
// Swap chains

D3D12SwapChain::D3D12SwapChain(D3D12CommandQueue *queue, const RenderSwapChainDesc &desc) : desc(desc), queue(queue) {
    D3D12Interface *renderInterface = queue->device->renderInterface;
    dxgiFormat = toDXGIFormat(desc.format);
    clientSize(width, height);
    // The flags are kept in a member because ResizeBuffers must be given the same tearing and
    // waitable settings as the creation.
    flags = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT;
    if (renderInterface->allowTearing) flags |= DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;

    DXGI_SWAP_CHAIN_DESC1 chainDesc = {};
    chainDesc.Width = width;
    chainDesc.Height = height;
    chainDesc.Format = DXGI_FORMAT(dxgiFormat);
    // Flip-model swap chains can't be multisampled, so such rendering has to be resolved into the
    // back buffer.
    chainDesc.SampleDesc = {1, 0};
    chainDesc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    chainDesc.BufferCount = desc.textureCount;
    chainDesc.Scaling = DXGI_SCALING_STRETCH;
    chainDesc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    chainDesc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
    chainDesc.Flags = flags;
    const HWND hwnd = static_cast<HWND>(desc.window.window);
    IDXGISwapChain1 *chain1 = nullptr;
    HRESULT hr = renderInterface->factory->CreateSwapChainForHwnd(queue->d3d, hwnd, &chainDesc, nullptr, nullptr, &chain1);
    if (FAILED(hr)) {
        fprintf(stderr, "CreateSwapChainForHwnd failed with error code 0x%lX.\n", hr);
        return;
    }
    // IDXGISwapChain3 is needed for GetCurrentBackBufferIndex. The query adds its own reference,
    // so the first interface is released whether or not it worked.
    hr = chain1->QueryInterface(__uuidof(IDXGISwapChain3), reinterpret_cast<void **>(&d3d));
    releaseCom(chain1);
    if (FAILED(hr)) {
        d3d = nullptr;
        return;
    }
    // Stops DXGI from switching to full screen by itself on Alt+Enter.
    hr = renderInterface->factory->MakeWindowAssociation(hwnd, DXGI_MWA_NO_ALT_ENTER);
    if (FAILED(hr)) {
        fprintf(stderr, "MakeWindowAssociation failed with error code 0x%lX.\n", hr);
        return;
    }
    d3d->SetMaximumFrameLatency(desc.maxFrameLatency);
    // The handle belongs to this object and is closed in the destructor. It exists because the
    // chain was created with the waitable flag.
    waitableObject = d3d->GetFrameLatencyWaitableObject();
    for (uint32_t i = 0; i < desc.textureCount; i++) {
        RenderTextureDesc textureDesc = RenderTextureDesc::Texture2D(width, height, 1, desc.format, RenderTextureFlag::RENDER_TARGET);
        // The cast picks the constructor for borrowed resources, so these textures don't release
        // their buffer. They start empty and wrapBuffers() fills them in.
        textures.push_back(std::make_unique<D3D12Texture>(queue->device, static_cast<ID3D12Resource *>(nullptr), textureDesc));
    }
    wrapBuffers();
}

D3D12SwapChain::~D3D12SwapChain() {
    // GetBuffer added a reference per buffer that the textures won't drop, so it is released here,
    // before the chain.
    for (auto &texture : textures) releaseCom(texture->resource);
    textures.clear();
    releaseCom(d3d);
    if (waitableObject != nullptr) CloseHandle(waitableObject);
}

// A failed GetClientRect leaves the rect zeroed and gives 0 x 0, the same as a minimised window.
void D3D12SwapChain::clientSize(uint32_t &w, uint32_t &h) const {
    RECT rect = {};
    GetClientRect(static_cast<HWND>(desc.window.window), &rect);
    w = uint32_t(rect.right - rect.left);
    h = uint32_t(rect.bottom - rect.top);
}

// Points the existing texture objects at the chain's current buffers, so pointers to them survive
// a resize. Size, state and layout are refreshed as well; COMMON is the same state value as
// PRESENT in Direct3D 12.
void D3D12SwapChain::wrapBuffers() {
    for (uint32_t i = 0; i < textures.size(); i++) {
        D3D12Texture &texture = *textures[i];
        if (FAILED(d3d->GetBuffer(i, __uuidof(ID3D12Resource), reinterpret_cast<void **>(&texture.resource)))) texture.resource = nullptr;
        texture.desc.width = width;
        texture.desc.height = height;
        texture.resourceState = D3D12_RESOURCE_STATE_COMMON;
        texture.layout = RenderTextureLayout::PRESENT;
    }
}

// The semaphores aren't used. Returns false without a chain or when Present fails; an occluded
// window gives a success code and counts as true.
bool D3D12SwapChain::present(uint32_t, RenderCommandSemaphore **, uint32_t) {
    if (d3d == nullptr) return false;
    const D3D12PresentParameters p =
        d3d12PresentParameters(vsyncEnabled, desc.enablePresentWait, (flags & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0);
    return SUCCEEDED(d3d->Present(p.syncInterval, p.flags));
}

// Blocks until the chain is ready to take another frame within maxFrameLatency. Call it once per
// frame, as a finished wait uses up one count of the handle.
void D3D12SwapChain::wait() {
    if (waitableObject != nullptr) WaitForSingleObject(waitableObject, INFINITE);
}

bool D3D12SwapChain::resize() {
    clientSize(width, height);
    if (width == 0 || height == 0 || d3d == nullptr) return false;
    // ResizeBuffers fails while any reference to a back buffer remains, so the textures let go
    // first. The GPU must also have finished with them.
    for (auto &texture : textures) releaseCom(texture->resource);
    // Zeros and UNKNOWN keep the buffer count and format and take the size from the window.
    const HRESULT hr = d3d->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, flags);
    if (FAILED(hr)) {
        fprintf(stderr, "ResizeBuffers failed with error code 0x%lX.\n", hr);
        return false;
    }
    wrapBuffers();
    return true;
}

// Without a chain this returns true. Otherwise it compares the window with the size seen by the
// last resize() or the constructor.
bool D3D12SwapChain::needsResize() const {
    if (d3d == nullptr) return true;
    uint32_t w = 0, h = 0;
    clientSize(w, h);
    return w != width || h != height;
}

bool D3D12SwapChain::acquireTexture(RenderCommandSemaphore *, uint32_t *textureIndex) {
    if (d3d == nullptr) return false;
    *textureIndex = d3d->GetCurrentBackBufferIndex();
    return true;
}

void D3D12CommandQueue::executeCommandLists(const RenderCommandList *const *commandLists, uint32_t commandListCount,
                                            RenderCommandSemaphore *const *waitSemaphores, uint32_t waitSemaphoreCount,
                                            RenderCommandSemaphore *const *signalSemaphores, uint32_t signalSemaphoreCount,
                                            RenderCommandFence *signalFence) {
    if (d3d == nullptr) return;
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        // A semaphore is a fence with a counter, and the wait is for the value last signalled. The
        // submission that signals must therefore be made before the one that waits, or the wait is
        // for an older value and passes at once.
        auto *semaphore = static_cast<D3D12CommandSemaphore *>(waitSemaphores[i]);
        d3d->Wait(semaphore->d3d, semaphore->semaphoreValue);
    }
    thread_local std::vector<ID3D12CommandList *> lists;
    lists.clear();
    for (uint32_t i = 0; i < commandListCount; i++) {
        lists.push_back(static_cast<const D3D12CommandList *>(commandLists[i])->d3d);
    }
    // The lists must have been closed by end(). This comes after the waits and before the signals,
    // because the queue runs the three in call order.
    if (!lists.empty()) d3d->ExecuteCommandLists(UINT(lists.size()), lists.data());
    for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
        auto *semaphore = static_cast<D3D12CommandSemaphore *>(signalSemaphores[i]);
        // The counter goes up before the signal, so a new semaphore at 1 signals 2 first, and a
        // later wait looks for 2.
        semaphore->semaphoreValue++;
        d3d->Signal(semaphore->d3d, semaphore->semaphoreValue);
    }
    if (signalFence != nullptr) {
        auto *fence = static_cast<D3D12CommandFence *>(signalFence);
        // Signals the current value, ties the event to it and then moves on, so the first
        // submission uses 1 and the second 2. The value must grow, or the event would fire at once
        // for a value already reached.
        d3d->Signal(fence->d3d, fence->fenceValue);
        fence->d3d->SetEventOnCompletion(fence->fenceValue, fence->event);
        fence->fenceValue++;
    }
}

// The event resets itself when a wait returns, so one submission allows one wait. A second wait
// without a new submission blocks for good.
void D3D12CommandQueue::waitForCommandFence(RenderCommandFence *fence) {
    WaitForSingleObjectEx(static_cast<D3D12CommandFence *>(fence)->event, INFINITE, FALSE);
}

D3D12CommandFence::D3D12CommandFence(D3D12Device *device) : device(device) {
    const HRESULT hr = device->d3d->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        d3d = nullptr;
        fprintf(stderr, "CreateFence failed with error code 0x%lX.\n", hr);
        return;
    }
    // The first FALSE makes the event reset itself and the second starts it unsignalled. The fence
    // starts at 0 and the first value is 1, so the event can't fire before the GPU gets there.
    event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    fenceValue = 1;
}

D3D12CommandFence::~D3D12CommandFence() {
    releaseCom(d3d);
    if (event != nullptr) CloseHandle(event);
}

D3D12CommandSemaphore::D3D12CommandSemaphore(D3D12Device *device) : device(device) {
    // Fence and counter both start at 1, so a wait on a semaphore that was not signalled yet
    // passes at once instead of hanging the queue.
    const HRESULT hr = device->d3d->CreateFence(1, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        d3d = nullptr;
        fprintf(stderr, "CreateFence failed with error code 0x%lX.\n", hr);
        return;
    }
    semaphoreValue = 1;
}

D3D12CommandSemaphore::~D3D12CommandSemaphore() { releaseCom(d3d); }

} // namespace strov
