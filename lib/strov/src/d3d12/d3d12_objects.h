// The Direct3D 12 back end's classes. Every object keeps a plain pointer to
// its device, which outlives it.
#pragma once

#include "d3d12/d3d12_api.h"
#include "d3d12/d3d12_tables.h"
#include "free_range_allocator.h"
#include "linear_range_allocator.h"
#include "strov/render_interface.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace strov {

struct D3D12Device;
class D3D12HeapBlocks;

// Takes the pointer by reference so that it can be nulled after Release(). A second call on the
// same variable then does nothing, which lets destructors and failure paths release the same
// member without tracking who went first.
template <typename T> void releaseCom(T *&object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

std::wstring utf8ToUtf16(const std::string &text);
std::string utf16ToUtf8(const wchar_t *text);

// ---------------------------------------------------------------------------
// Memory: resources live in ID3D12Heap blocks shared by category (buffers,
// colour and depth targets, other textures: feature level 11 hardware keeps
// them apart), or in memory of their own.

struct D3D12Allocation {
    // Null in a fresh record, which then names no block. Otherwise it is a plain pointer to the
    // blocks that take the range back through free(), so those blocks must outlive the resource
    // holding the record.
    D3D12HeapBlocks *owner = nullptr;
    uint32_t block = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The values double as array indices: D3D12Pool::blocks has one slot per category. A new category
// needs the next free value and a higher D3D12ResourceCategoryCount, or indexing runs past the
// end.
enum class D3D12ResourceCategory : uint32_t { BUFFER = 0, TARGET_TEXTURE = 1, OTHER_TEXTURE = 2 };
constexpr uint32_t D3D12ResourceCategoryCount = 3;

class D3D12HeapBlocks {
public:
    // 64 << 20 is 67,108,864 bytes, that is 64 MiB.
    static constexpr uint64_t DefaultBlockSize = 64ull << 20;

    // `linear`: resources are placed one after the other (a pool's linear algorithm).
    D3D12HeapBlocks(ID3D12Device *device, const D3D12_HEAP_PROPERTIES &properties, D3D12ResourceCategory category,
                    uint32_t minBlockCount, uint32_t maxBlockCount, bool linear = false);
    ~D3D12HeapBlocks();

    const D3D12_HEAP_PROPERTIES &properties() const { return properties_; }
    // Places `size` bytes; false when no block has room and no new one may be
    // made (or making it failed).
    bool allocate(uint64_t size, uint64_t alignment, D3D12Allocation &allocation, ID3D12Heap **heap);
    // The record comes in by const reference and stays filled in afterwards, still naming a range
    // that may by then belong to another resource. The caller must not use it or free it again.
    void free(const D3D12Allocation &allocation);
    size_t blockCount() const;

private:
    // Each block carries both kinds of range bookkeeping. The choice between them is linear_,
    // which is held once for the whole object, so blocks of one D3D12HeapBlocks do not mix the
    // two.
    struct Block {
        // A plain COM pointer, and Block has no destructor: erasing a block from the vector does
        // not release its heap, so that has to be done explicitly.
        ID3D12Heap *heap = nullptr;
        FreeRangeAllocator ranges;
        LinearRangeAllocator linear;
    };
    bool addBlock();

    ID3D12Device *device_;
    D3D12_HEAP_PROPERTIES properties_;
    // The constructor's category is not stored under its own name. What later blocks need of it
    // must be in these flags, so that a block added on demand accepts the same kind of resource as
    // the first ones.
    D3D12_HEAP_FLAGS flags_;
    // Kept because blocks can be added long after construction. The minimum count has no member,
    // as it matters only while the object is being built.
    uint32_t maxBlockCount_;
    bool linear_;
    // Mutable so that the const blockCount() can lock it too.
    mutable std::mutex mutex_;
    // Blocks are held by pointer, so growing the vector moves only the pointers: a Block and its
    // allocators keep their addresses.
    std::vector<std::unique_ptr<Block>> blocks_;
};

// ---------------------------------------------------------------------------
// Descriptor heaps.

struct D3D12DescriptorHeapAllocator {
    // All 32 bits set, so it can't be mistaken for a slot in a heap of realistic size. The handle
    // getters below do not test for it, so check the result of allocate() before turning it into a
    // handle.
    static constexpr uint32_t InvalidIndex = 0xFFFFFFFFu;

    ID3D12DescriptorHeap *heap = nullptr;
    uint32_t capacity = 0;
    // The distance between two neighbouring descriptors. It differs between devices and heap
    // types, so D3D12 has it queried at run time; it can't be a constant.
    uint32_t incrementSize = 0;
    D3D12_CPU_DESCRIPTOR_HANDLE cpuBase = {};
    // Only shader-visible heaps have GPU addresses in D3D12. Colour and depth target heaps can't
    // be shader visible, so GPU handles have no meaning for them.
    D3D12_GPU_DESCRIPTOR_HANDLE gpuBase = {};

    D3D12DescriptorHeapAllocator(D3D12Device *device, uint32_t count, D3D12_DESCRIPTOR_HEAP_TYPE type);
    ~D3D12DescriptorHeapAllocator();
    // Returns the first index of a run of `count` neighbouring slots. A descriptor table needs its
    // descriptors side by side, so a set can't be pieced together from scattered slots.
    uint32_t allocate(uint32_t count);
    // The count has to be supplied again because allocate() returns only the start. This is why a
    // descriptor set stores each first index together with its count.
    void free(uint32_t offset, uint32_t count);
    uint32_t freeCount() const;
    // Base plus index times increment, with no range check: at an increment of 32, index 5 lies
    // 160 bytes past cpuBase. The index is widened before the multiplication.
    D3D12_CPU_DESCRIPTOR_HANDLE getCPUHandleAt(uint32_t index) const { return {cpuBase.ptr + SIZE_T(index) * incrementSize}; }
    D3D12_GPU_DESCRIPTOR_HANDLE getGPUHandleAt(uint32_t index) const { return {gpuBase.ptr + UINT64(index) * incrementSize}; }

private:
    // Mutable for the const freeCount(). The allocator is shared by every object on the device
    // that needs descriptors of this type, so its ranges need a lock.
    mutable std::mutex mutex_;
    FreeRangeAllocator ranges_;
};

// ---------------------------------------------------------------------------
// Interface and device.

struct D3D12Interface : RenderInterface {
    IDXGIFactory4 *factory = nullptr;
    RenderInterfaceCapabilities capabilities;
    std::vector<std::string> deviceNames;
    // DXGI reports tearing support through the factory, so one flag here serves the whole
    // interface. A swap chain can reach it through its queue, the queue's device and that device's
    // renderInterface.
    bool allowTearing = false;

    D3D12Interface();
    ~D3D12Interface() override;
    std::unique_ptr<RenderDevice> createDevice(const std::string &preferredDeviceName) override;
    const std::vector<std::string> &getDeviceNames() const override { return deviceNames; }
    const RenderInterfaceCapabilities &getCapabilities() const override { return capabilities; }
};

struct D3D12Pool;

// The COM pointers here are plain and need explicit releases, while the unique_ptr members are
// destroyed only after the destructor's body has run, in reverse order of declaration. Where a
// member must go before something the body releases, the body has to reset it first.
struct D3D12Device : RenderDevice {
    ID3D12Device *d3d = nullptr;
    // The same device with ray tracing (and with state-object additions),
    // taken only when the device reports ray tracing.
    d3d12api::ID3D12Device5 *d3d5 = nullptr;
    d3d12api::ID3D12Device7 *d3d7 = nullptr;
    D3D12Interface *renderInterface = nullptr;
    IDXGIAdapter1 *adapter = nullptr;
    // The empty global and local root signatures every ray-tracing pipeline
    // carries; made only with ray tracing.
    std::unique_ptr<RenderPipelineLayout> raytracingGlobalLayout;
    std::unique_ptr<RenderPipelineLayout> raytracingLocalLayout;
    // D3D12 keeps buffer and texture views apart from samplers, and a command list can have just
    // one heap of each kind bound at a time. One allocator of each kind for the whole device lets
    // sets from different places be used together without switching heaps.
    std::unique_ptr<D3D12DescriptorHeapAllocator> viewHeapAllocator;
    std::unique_ptr<D3D12DescriptorHeapAllocator> samplerHeapAllocator;
    // Framebuffers take their target descriptors from this heap and the depth one below. Colour
    // and depth targets are separate heap types in D3D12, so each has its own allocator.
    std::unique_ptr<D3D12DescriptorHeapAllocator> colorTargetHeapAllocator;
    std::unique_ptr<D3D12DescriptorHeapAllocator> depthTargetHeapAllocator;
    std::unique_ptr<RenderPool> gpuUploadPool;
    RenderDeviceCapabilities capabilities;
    RenderDeviceDescription description;
    // Starts at 1 rather than 0, so dividing ticks by it is defined even before a real frequency
    // has been stored.
    uint64_t timestampFrequency = 1;
    bool uma = false;

    D3D12Device(D3D12Interface *renderInterface, const std::string &preferredDeviceName);
    ~D3D12Device() override;

    // Heap properties of a strov heap type on this device.
    D3D12_HEAP_PROPERTIES heapProperties(RenderHeapType heapType) const;
    // The shared blocks of a heap type and category, made on first use.
    D3D12HeapBlocks *sharedBlocks(RenderHeapType heapType, D3D12ResourceCategory category);
    // True with ray tracing; else prints that `operation` needs it.
    bool requireRaytracing(const char *operation) const;

    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc &desc) override;
    std::unique_ptr<RenderShader> createShader(const void *data, uint64_t size, const char *entryPointName,
                                               RenderShaderFormat format) override;
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc &desc) override;
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc &desc) override;
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) override;
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                             const RenderPipeline *previousPipeline) override;
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override;
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(const RenderAccelerationStructureDesc &desc) override;
    std::unique_ptr<RenderPool> createPool(const RenderPoolDesc &desc) override;
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc &desc) override;
    std::unique_ptr<RenderCommandFence> createCommandFence() override;
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc &desc) override;
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;
    // The result comes back through buildInfo. Call this first, since the sizes of the buffers
    // depend on it; then create the structure over its buffer range, and pass the same info to the
    // command list's buildBottomLevelAS.
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;
    // Follows the same order as the bottom level, with one more step: buildTopLevelAS takes the
    // instances from a buffer, so the instance data must have been put there before the GPU runs
    // the build.
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;
    // Needs the finished pipeline because table records begin with program identifiers, and the
    // descriptor sets because records can carry their tables. The table then goes into a buffer
    // that traceRays takes along with the groups' layout.
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                   const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets,
                                   uint32_t descriptorSetCount) override;
    const RenderDeviceCapabilities &getCapabilities() const override { return capabilities; }
    const RenderDeviceDescription &getDescription() const override { return description; }
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override;
    uint32_t reservedQueryA() const override { return 0; }
    uint32_t reservedQueryB() const override { return 0; }

private:
    // Covers the making of entries on first use; without it two threads could both find a slot
    // empty and fill it. Placing resources inside the blocks is under each D3D12HeapBlocks' own
    // mutex.
    std::mutex blocksMutex_;
    // 4 heap types times 3 categories gives 12 slots, all null at first, so a combination that is
    // never asked for costs no heap. The slots own the blocks, so the plain pointers given out
    // last as long as the device.
    std::array<std::unique_ptr<D3D12HeapBlocks>, 4 * D3D12ResourceCategoryCount> sharedBlocks_;
};

// ---------------------------------------------------------------------------
// Resources.

struct D3D12Buffer : RenderBuffer {
    ID3D12Resource *resource = nullptr;
    // A D3D12 transition names the state being left as well as the one entered, so the current
    // state has to be remembered. It belongs to the buffer, not to a command list: all lists that
    // use the buffer share this one record.
    uint32_t resourceState = 0;
    D3D12Device *device = nullptr;
    D3D12Allocation allocation;
    // Not owned. A buffer placed in a pool lies in heaps that the pool's blocks hold, so it must
    // be destroyed before the pool.
    D3D12Pool *pool = nullptr;
    RenderBufferDesc desc;

    D3D12Buffer(D3D12Device *device, D3D12Pool *pool, const RenderBufferDesc &desc);
    ~D3D12Buffer() override;
    void *map(uint32_t subresource, const RenderRange *readRange) override;
    void unmap(uint32_t subresource, const RenderRange *writtenRange) override;
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
    void setName(const std::string &name) override;
    uint64_t getDeviceAddress() const override;
};

// Only a format paired with a buffer; no descriptor is held here. The descriptor is written when
// the view is passed to a set's setBuffer, so the buffer must still exist then.
struct D3D12BufferFormattedView : RenderBufferFormattedView {
    RenderFormat format = RenderFormat::UNKNOWN;
    D3D12Buffer *buffer = nullptr;
    D3D12BufferFormattedView(D3D12Buffer *buffer, RenderFormat format) : format(format), buffer(buffer) {}
};

struct D3D12Texture : RenderTexture {
    ID3D12Resource *resource = nullptr;
    RenderTextureLayout layout = RenderTextureLayout::UNKNOWN;
    // Tracked for the same reason as on D3D12Buffer: the next transition has to name this state as
    // the one it leaves.
    uint32_t resourceState = 0;
    D3D12Device *device = nullptr;
    D3D12Allocation allocation;
    D3D12Pool *pool = nullptr;
    RenderTextureDesc desc;
    // Swap-chain textures wrap a resource that the swap chain owns.
    bool ownsResource = true;

    D3D12Texture(D3D12Device *device, D3D12Pool *pool, const RenderTextureDesc &desc);
    // For resources made elsewhere. There is no pool parameter as no memory is placed, and
    // ownsResource must end up false so that the destructor leaves the resource to its owner.
    D3D12Texture(D3D12Device *device, ID3D12Resource *borrowed, const RenderTextureDesc &desc);
    ~D3D12Texture() override;
    std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc &desc) override;
    void setName(const std::string &name) override;
};

// A description of part of a texture, with no descriptor of its own. Descriptor sets and
// framebuffers write descriptors from it into heap slots they hold, so the view itself has nothing
// to free.
struct D3D12TextureView : RenderTextureView {
    uint32_t format = 0;
    D3D12Texture *texture = nullptr;
    RenderTextureViewDesc desc;
    RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
    uint32_t mipLevels = 0;
    uint32_t mipSlice = 0;
    uint32_t arraySize = 0;
    uint32_t arrayIndex = 0;
    // D3D12's packed swizzle: three bits per component and a marker bit at position 12. The
    // identity is 0 + (1 << 3) + (2 << 6) + (3 << 9) + (1 << 12) = 5768, or 0x1688, so zero does
    // not mean "unchanged".
    uint32_t shader4ComponentMapping = 0;

    D3D12TextureView(D3D12Texture *texture, const RenderTextureViewDesc &desc);
};

// No API object: the structure is the buffer range it lives in, whose GPU
// address builds and descriptors take.
struct D3D12AccelerationStructure : RenderAccelerationStructure {
    D3D12Device *device = nullptr;
    // Refers to the range without owning it, and no destructor is declared as there is nothing to
    // release. The buffer must outlive the structure and any GPU work that reads it.
    RenderBufferReference buffer;
    uint64_t size = 0;
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;

    D3D12AccelerationStructure(D3D12Device *device, const RenderAccelerationStructureDesc &desc);
};

// ---------------------------------------------------------------------------
// Pools, samplers, queries.

struct D3D12Pool : RenderPool {
    D3D12Device *device = nullptr;
    RenderPoolDesc desc;
    D3D12_HEAP_PROPERTIES properties = {};
    // One set of blocks per category, empty until filled in. blocksFor hands out plain pointers
    // into this array, so they are good only while the pool lives; mutex_ is there for threads
    // that ask at the same time.
    std::array<std::unique_ptr<D3D12HeapBlocks>, D3D12ResourceCategoryCount> blocks;

    D3D12Pool(D3D12Device *device, const RenderPoolDesc &desc, bool uma);
    ~D3D12Pool() override;
    D3D12HeapBlocks *blocksFor(D3D12ResourceCategory category);
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override;

private:
    std::mutex mutex_;
};

// D3D12 has no sampler object, only descriptors, so the description is kept and written into a
// heap slot when a set takes the sampler.
struct D3D12Sampler : RenderSampler {
    D3D12_SAMPLER_DESC samplerDesc = {};
    D3D12Device *device = nullptr;
    // Kept apart from samplerDesc because a static sampler in a root signature names its border
    // colour by enumerator and carries a shader visibility, while D3D12_SAMPLER_DESC holds four
    // floats and no visibility.
    RenderBorderColor borderColor = RenderBorderColor::UNKNOWN;
    RenderShaderVisibility shaderVisibility = RenderShaderVisibility::UNKNOWN;

    D3D12Sampler(D3D12Device *device, const RenderSamplerDesc &desc);
};

struct D3D12QueryPool : RenderQueryPool {
    D3D12Device *device = nullptr;
    ID3D12QueryHeap *queryHeap = nullptr;
    std::vector<uint64_t> results;
    // The CPU can't read a query heap. The GPU has to resolve the queries into a buffer first, and
    // this is the one the CPU can map.
    std::unique_ptr<RenderBuffer> readbackBuffer;

    D3D12QueryPool(D3D12Device *device, uint32_t queryCount);
    ~D3D12QueryPool() override;
    // Refreshes `results`; getResults() just returns that array and never fetches anything itself.
    // Call this after the GPU has finished the work that wrote the queries, or old values are
    // read.
    void queryResults() override;
    const uint64_t *getResults() const override { return results.data(); }
    uint32_t getCount() const override { return uint32_t(results.size()); }
};

// ---------------------------------------------------------------------------
// Queues, fences, semaphores, command lists.

struct D3D12CommandQueue : RenderCommandQueue {
    ID3D12CommandQueue *d3d = nullptr;
    D3D12Device *device = nullptr;
    RenderCommandListType type = RenderCommandListType::UNKNOWN;

    D3D12CommandQueue(D3D12Device *device, RenderCommandListType type);
    ~D3D12CommandQueue() override;
    std::unique_ptr<RenderCommandList> createCommandList() override;
    // Made by the queue rather than the device because a D3D12 swap chain is created on a command
    // queue, through which its presents are ordered.
    std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc &desc) override;
    // The lists must have been ended, since D3D12 executes only closed lists. Waits have to reach
    // the queue before the lists and signals after them, as a queue handles its operations in the
    // order they are given.
    void executeCommandLists(const RenderCommandList *const *commandLists, uint32_t commandListCount,
                             RenderCommandSemaphore *const *waitSemaphores, uint32_t waitSemaphoreCount,
                             RenderCommandSemaphore *const *signalSemaphores, uint32_t signalSemaphoreCount,
                             RenderCommandFence *signalFence) override;
    void waitForCommandFence(RenderCommandFence *fence) override;
};

struct D3D12CommandFence : RenderCommandFence {
    ID3D12Fence *d3d = nullptr;
    D3D12Device *device = nullptr;
    // The Win32 event that lets a CPU thread sleep until the fence reaches a value instead of
    // polling it.
    HANDLE event = nullptr;
    // A D3D12 fence is a counter and a wait for a value ends once the counter has reached it, so
    // values must go up from one submission to the next. With 3 already signalled, a wait for 4
    // still blocks while a wait for 3 returns at once.
    uint64_t fenceValue = 0;

    explicit D3D12CommandFence(D3D12Device *device);
    ~D3D12CommandFence() override;
};

// Built on the same API object as the command fence but without an event: queues signal it and
// wait for it on the GPU's timeline, and no CPU thread sleeps on it.
struct D3D12CommandSemaphore : RenderCommandSemaphore {
    ID3D12Fence *d3d = nullptr;
    D3D12Device *device = nullptr;
    uint64_t semaphoreValue = 0;

    explicit D3D12CommandSemaphore(D3D12Device *device);
    ~D3D12CommandSemaphore() override;
};

// ---------------------------------------------------------------------------
// Descriptor sets, shaders, layouts, pipelines, framebuffers.

struct D3D12DescriptorSet : RenderDescriptorSet {
    static constexpr uint32_t InvalidIndex = D3D12DescriptorHeapAllocator::InvalidIndex;
    // Stored type of the entries of a range of the layout's static samplers.
    static constexpr uint32_t ImmutableSampler = 0x80000000u | uint32_t(RenderDescriptorRangeType::SAMPLER);

    D3D12Device *device = nullptr;
    // InvalidIndex while the set holds no views. The index and viewCount belong together, since
    // both are needed to give the slots back; the sampler pair below works the same way in the
    // other heap.
    uint32_t viewFirstIndex = InvalidIndex;
    uint32_t viewCount = 0;
    uint32_t samplerFirstIndex = InvalidIndex;
    uint32_t samplerCount = 0;
    // Runs parallel to descriptorOffsets. An entry is a RenderDescriptorRangeType value or
    // ImmutableSampler, whose top bit keeps it from comparing equal to an ordinary SAMPLER. Static
    // samplers live in the root signature and have no heap slot to write.
    std::vector<uint32_t> descriptorTypes;
    std::vector<uint32_t> descriptorOffsets;
    uint32_t lastDescriptorIndex = 0;

    D3D12DescriptorSet(D3D12Device *device, const RenderDescriptorSetDesc &desc);
    ~D3D12DescriptorSet() override;
    // Like the other setters, it changes the descriptor in the heap itself and is not recorded in
    // a command list. Don't rewrite a slot that submitted work may still read.
    void setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize,
                   const RenderBufferStructuredView *bufferStructuredView,
                   const RenderBufferFormattedView *bufferFormattedView) override;
    void setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout textureLayout,
                    const RenderTextureView *textureView) override;
    void setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) override;
    void setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) override;
    // Where a descriptor index lands inside the set's part of its heap: an
    // index past the last entry falls into a boundless last range.
    uint32_t heapOffset(uint32_t descriptorIndex) const;

private:
    // The heap slot of a write, or false (with a message) when the set has
    // no room for it.
    bool slotFor(uint32_t descriptorIndex, bool sampler, D3D12_CPU_DESCRIPTOR_HANDLE &handle, uint32_t &type) const;
};

struct D3D12Shader : RenderShader {
    // The shader's own copy of the code. D3D12 has no shader object and takes the bytes when a
    // pipeline is made, so they must last until then even if the caller has freed its data.
    std::vector<uint8_t> byteCode;
    std::string entryPointName;
    D3D12Device *device = nullptr;
    RenderShaderFormat format = RenderShaderFormat::UNKNOWN;

    D3D12Shader(D3D12Device *device, const void *data, uint64_t size, const char *entryPointName, RenderShaderFormat format);
};

struct D3D12PipelineLayout : RenderPipelineLayout {
    ID3D12RootSignature *rootSignature = nullptr;
    D3D12Device *device = nullptr;
    std::vector<RenderPushConstantRange> pushConstantRanges;
    // D3D12 does not allow samplers and views in one descriptor table, so a single set can need
    // two root parameters. This list and setSamplerTableIndices hold them for each set index.
    std::vector<uint32_t> setViewTableIndices;
    std::vector<uint32_t> setSamplerTableIndices;
    // Pairs a root parameter index with the descriptor's type. The type is needed when binding,
    // because D3D12 has a separate call for constant buffer, shader resource and unordered access
    // root descriptors.
    std::vector<std::pair<uint32_t, RenderRootDescriptorType>> rootDescriptorIndices;
    uint32_t setCount = 0;
    uint32_t rootCount = 0;

    D3D12PipelineLayout(D3D12Device *device, const RenderPipelineLayoutDesc &desc);
    ~D3D12PipelineLayout() override;
};

struct D3D12Pipeline : RenderPipeline {
    enum class Type { COMPUTE, GRAPHICS, RAYTRACING };
    // Tells code that holds only a base pointer, such as a command list's setPipeline, which
    // derived type it may cast to.
    Type type;
    ID3D12PipelineState *state = nullptr;
    D3D12Device *device = nullptr;

    // Leaves `state` null for the derived constructors to fill. Ray-tracing pipelines keep a state
    // object instead, as D3D12 has no pipeline state for them.
    D3D12Pipeline(D3D12Device *device, Type type) : type(type), device(device) {}
    ~D3D12Pipeline() override;
    void setName(const std::string &name) const override;
    RenderPipelineProgram getProgram(const std::string &name) const override;
};

struct D3D12ComputePipeline : D3D12Pipeline {
    D3D12ComputePipeline(D3D12Device *device, const RenderComputePipelineDesc &desc);
};

struct D3D12GraphicsPipeline : D3D12Pipeline {
    // The pipeline state fixes only the class of primitive, such as triangles; whether they form a
    // list or a strip is set on the command list. The exact value is kept here for that, and the
    // stencil reference below for the same reason.
    uint32_t topology = 0; // D3D_PRIMITIVE_TOPOLOGY
    uint32_t stencilReference = 0;
    std::vector<D3D12_INPUT_ELEMENT_DESC> inputElements;
    // Storage for the names, because D3D12_INPUT_ELEMENT_DESC holds its semantic name as a bare
    // pointer. Growing this vector after pointers were taken may move the strings and leave those
    // pointers dangling, so fill or reserve it first.
    std::vector<std::string> semanticNames;

    D3D12GraphicsPipeline(D3D12Device *device, const RenderGraphicsPipelineDesc &desc);
};

struct D3D12RaytracingPipeline : D3D12Pipeline {
    d3d12api::ID3D12StateObject *stateObject = nullptr;
    d3d12api::ID3D12StateObjectProperties *properties = nullptr;
    // The 32-byte identifiers of the programs, owned by the state object.
    std::vector<const uint8_t *> programIdentifiers;
    // Lets getProgram find a program by its name, which callers then use when describing shader
    // binding groups.
    std::unordered_map<std::string, RenderPipelineProgram> programs;
    // Not owned; it outlives the pipeline and sizes its table records.
    const D3D12PipelineLayout *pipelineLayout = nullptr;

    D3D12RaytracingPipeline(D3D12Device *device, const RenderRaytracingPipelineDesc &desc, const RenderPipeline *previousPipeline);
    ~D3D12RaytracingPipeline() override;
    void setName(const std::string &name) const override;
    RenderPipelineProgram getProgram(const std::string &name) const override;
};

struct D3D12Framebuffer : RenderFramebuffer {
    D3D12Device *device = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    // Not owned: the textures must outlive the framebuffer. The list shares its indexing with
    // colorHandles and colorHeapIndices.
    std::vector<const D3D12Texture *> colorTargets;
    const D3D12Texture *depthTarget = nullptr;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> colorHandles;
    // The handles are what D3D12 binds, but the allocator frees by index, so both are kept.
    // depthHeapIndex stays InvalidIndex when there is no depth descriptor to free.
    std::vector<uint32_t> colorHeapIndices;
    D3D12_CPU_DESCRIPTOR_HANDLE depthHandle = {};
    uint32_t depthHeapIndex = D3D12DescriptorHeapAllocator::InvalidIndex;

    D3D12Framebuffer(D3D12Device *device, const RenderFramebufferDesc &desc);
    ~D3D12Framebuffer() override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
};


struct D3D12SwapChain : RenderSwapChain {
    RenderSwapChainDesc desc;
    IDXGISwapChain3 *d3d = nullptr;
    // The handle wait() blocks on until the swap chain can accept another frame. It is a Win32
    // handle and not a COM object, so it is closed separately from d3d.
    HANDLE waitableObject = nullptr;
    D3D12CommandQueue *queue = nullptr;
    // Wrappers round the swap chain's own buffers. DXGI refuses to resize while references to
    // those buffers remain, so resize() has to let them go and wrap the new ones; do not keep a
    // pointer from getTexture across a resize.
    std::vector<std::unique_ptr<D3D12Texture>> textures;
    uint32_t dxgiFormat = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool vsyncEnabled = true;
    // Kept because DXGI wants flags again when the buffers are resized, and features such as the
    // waitable object can't be added or dropped at that point.
    uint32_t flags = 0;

    D3D12SwapChain(D3D12CommandQueue *queue, const RenderSwapChainDesc &desc);
    ~D3D12SwapChain() override;
    bool present(uint32_t textureIndex, RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount) override;
    void wait() override;
    bool resize() override;
    bool needsResize() const override;
    // Only stores the choice; no API call is made here, so it can matter no sooner than the next
    // present.
    void setVsyncEnabled(bool enabled) override { vsyncEnabled = enabled; }
    bool isVsyncEnabled() const override { return vsyncEnabled; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    RenderTexture *getTexture(uint32_t textureIndex) override {
        // An index past the end gives null instead of reading beyond the vector, so callers must
        // check the result.
        return textureIndex < textures.size() ? textures[textureIndex].get() : nullptr;
    }
    uint32_t getTextureCount() const override { return uint32_t(textures.size()); }
    bool acquireTexture(RenderCommandSemaphore *signalSemaphore, uint32_t *textureIndex) override;
    RenderWindow getWindow() const override { return desc.window; }
    // True without a swap chain or when either side is zero: 1280 by 0 counts as empty. A
    // minimised window has a client area of zero size, so this state can come and go while the
    // program runs.
    bool isEmpty() const override { return d3d == nullptr || width == 0 || height == 0; }
    uint32_t getRefreshRate() const override { return 0; }

private:
    void clientSize(uint32_t &w, uint32_t &h) const;
    void wrapBuffers();
};

// The short description a list leaves before a draw or a clear, widened as
// it is written: formatting it must cost little next to the draw.
struct D3D12MarkerText {
    static constexpr size_t Capacity = 128;
    wchar_t text[Capacity];
    // The text array has no initialiser, which spares clearing 128 characters for each marker.
    // Only the first `length` of them hold data.
    size_t length = 0;

    // Returns the marker itself so that parts can be chained. Everything goes into the fixed
    // array, with no heap allocation.
    D3D12MarkerText &operator<<(const char *part);
    D3D12MarkerText &operator<<(uint32_t value);
};

struct D3D12CommandList : RenderCommandList {
    ID3D12GraphicsCommandList *d3d = nullptr;
    // Setting sample positions and resolving part of a texture both need this later version of the
    // list interface.
    ID3D12GraphicsCommandList1 *d3d1 = nullptr;
    // Ray tracing; only on a device that has it.
    d3d12api::ID3D12GraphicsCommandList4 *d3d4 = nullptr;
    // Holds the memory of the recorded commands. D3D12 forbids resetting it while the GPU still
    // runs them, so wait on the submission's fence before calling begin() again.
    ID3D12CommandAllocator *commandAllocator = nullptr;
    D3D12Device *device = nullptr;
    RenderCommandListType queueType = RenderCommandListType::UNKNOWN;
    const D3D12Framebuffer *targetFramebuffer = nullptr;
    bool targetSamplePositionsApplied = false;
    // D3D12 binds compute and graphics root signatures separately, so each has its own record. Ray
    // tracing has no third one: DXR uses the compute bindings, so setting either layout replaces
    // the other.
    const D3D12PipelineLayout *activeComputePipelineLayout = nullptr;
    const D3D12PipelineLayout *activeGraphicsPipelineLayout = nullptr;
    const D3D12GraphicsPipeline *activeGraphicsPipeline = nullptr;
    // The heaps are the same for the whole device, so binding them once per recording is enough. A
    // reset list has none bound, so this must be false again when a new recording begins.
    bool descriptorHeapsSet = false;
    // Together with activeStencilReference this mirrors what the API list currently holds, so
    // unchanged values need not be set again. Both must return to zero with the list, or a needed
    // call would be skipped.
    uint32_t activeTopology = 0;
    uint32_t activeStencilReference = 0;
    bool samplePositionsSet = false;

    D3D12CommandList(D3D12Device *device, RenderCommandListType type);
    // Records into a list made elsewhere (tests record into a fake); the list
    // and its allocator are not released.
    D3D12CommandList(D3D12Device *device, RenderCommandListType type, ID3D12GraphicsCommandList1 *list,
                     d3d12api::ID3D12GraphicsCommandList4 *list4 = nullptr);
    ~D3D12CommandList() override;

    void setDescriptorHeaps();
    // Sample positions are state of the list and stay until changed, so custom ones set for one
    // texture would also affect later draws to another target unless they are reset.
    void setSamplePositions(const D3D12Texture *texture);

    void begin() override;
    void end() override;
    void barriers(uint32_t stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount,
                  const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) override;
    void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) override;
    void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                   const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) override;
    void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                       uint32_t startInstanceLocation) override;
    void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                              int32_t baseVertexLocation, uint32_t startInstanceLocation) override;
    void setPipeline(const RenderPipeline *pipeline) override;
    void setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) override;
    // rangeIndex is looked up in the active layout's pushConstantRanges, so
    // setComputePipelineLayout has to come first. The graphics and ray-tracing versions depend on
    // their layouts in the same way.
    void setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;
    // Binds up to two tables, one for views and one for samplers, at the root parameters the
    // active layout lists for setIndex. Switching to a different root signature discards earlier
    // bindings, so sets must be bound again after it.
    void setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;
    void setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) override;
    void setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;
    void setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;
    // The index counts the layout's root descriptors, not its root parameters;
    // rootDescriptorIndices turns it into the parameter and the type of call.
    void setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) override;
    void setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) override;
    void setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;
    void setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;
    void setIndexBuffer(const RenderIndexBufferView *view) override;
    // The input slots are needed as well as the views because D3D12 takes the stride with each
    // vertex buffer view, not from the pipeline.
    void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                          const RenderInputSlot *inputSlots) override;
    void setViewports(const RenderViewport *viewports, uint32_t count) override;
    void setScissors(const RenderRect *scissorRects, uint32_t count) override;
    void setFramebuffer(const RenderFramebuffer *framebuffer) override;
    void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) override;
    // D3D12 clears through a target's descriptor handle, and attachmentIndex picks it from the
    // current framebuffer, so setFramebuffer must come before.
    void clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects,
                    uint32_t clearRectsCount) override;
    void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue, const RenderRect *clearRects,
                    uint32_t clearRectsCount) override;
    void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) override;
    // On the buffer side D3D12 needs rows to start at multiples of 256 bytes: 100 texels of 4
    // bytes fill 400, so the row pitch is 512.
    void copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,
                           uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox *srcBox) override;
    void copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) override;
    void copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) override;
    void resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) override;
    void resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY, const RenderTexture *srcTexture,
                              const RenderRect *srcRect, RenderResolveMode resolveMode) override;
    void buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                            const RenderBottomLevelASBuildInfo &buildInfo) override;
    void buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                         RenderBufferReference instancesBuffer, const RenderTopLevelASBuildInfo &buildInfo) override;
    void discardTexture(const RenderTexture *texture) override;
    void resetQueryPool(const RenderQueryPool *queryPool, uint32_t queryFirstIndex, uint32_t queryCount) override;
    void writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) override;

private:
    void applyTargetSamplePositions();
    void resetSamplePositions();
    void setMarker(D3D12MarkerText &marker);
    void appendTargetSize(D3D12MarkerText &marker) const;
    // The default suits a list that made its own API objects. The constructor that borrows a list
    // has to clear it, or the destructor would release objects that belong to the caller.
    bool ownsList_ = true;
};

} // namespace strov
