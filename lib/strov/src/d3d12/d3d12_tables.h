// Pure translations and decisions of the Direct3D 12 back end: no Direct3D
// object is touched, so each is tested over plain values.
#pragma once

#include "strov/render_interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace strov {

// DXGI_FORMAT of a strov format; 0xFFFFFFFF for values past the last format.
uint32_t toDXGIFormat(RenderFormat format);
// The format a shader-resource view of a texture of this format reads.
uint32_t toDXGIViewFormat(RenderFormat format);
// The format of a depth-stencil view of a texture of this format.
uint32_t toDXGIDepthTargetFormat(RenderFormat format);
bool isBlockCompressed(RenderFormat format);
// Bytes of one element: a pixel, or a 4x4 block of a BC format; 0 for UNKNOWN
// and out-of-range values.
uint32_t formatElementSize(RenderFormat format);

// Width in bytes of a buffer's resource: constant buffers take whole 256-byte
// blocks.
uint64_t d3d12BufferWidth(const RenderBufferDesc &desc);
uint32_t d3d12BufferResourceFlags(uint32_t bufferFlags);
// The state a buffer's resource is created in.
uint32_t d3d12BufferInitialState(const RenderBufferDesc &desc);
uint32_t d3d12TextureResourceFlags(uint32_t textureFlags);

// The D3D12_SAMPLER_DESC values of a sampler description (the border colour
// as four floats).
struct D3D12SamplerValues {
    uint32_t filter = 0;
    uint32_t addressU = 1, addressV = 1, addressW = 1;
    float mipLODBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    uint32_t comparisonFunc = 1;
    float borderColor[4] = {};
    float minLOD = 0.0f, maxLOD = 0.0f;
};
D3D12SamplerValues d3d12SamplerValues(const RenderSamplerDesc &desc);

// Timestamp ticks at `frequency` per second, in nanoseconds.
uint64_t d3d12TicksToNanoseconds(uint64_t ticks, uint64_t frequency);

// Shader4ComponentMapping of a view's swizzles.
uint32_t d3d12ComponentMapping(const RenderComponentMapping &mapping);

// What the adapter walk learns of one adapter, and the adapter choice.
struct D3D12AdapterProbe {
    std::string name;
    uint32_t flags = 0; // DXGI_ADAPTER_FLAG bits
    uint32_t vendorId = 0;
    uint64_t dedicatedVideoMemory = 0;
    bool deviceCreated = false;
    int32_t shaderModelResult = 0; // HRESULT of the shader-model query
    bool options2Succeeded = false;
    uint32_t programmableSamplePositionsTier = 0;
    bool options5Succeeded = false;
    uint32_t raytracingTier = 0;
    bool architecture1Succeeded = false;
    bool uma = false;
};

// Names of the adapters offered to the user: neither remote nor software.
std::vector<std::string> d3d12AdapterNames(const std::vector<D3D12AdapterProbe> &adapters);
// Index of the adapter to use, or -1: the preferred name wins, else the most
// dedicated memory, the earlier adapter on a tie.
int chooseD3D12Adapter(const std::vector<D3D12AdapterProbe> &adapters, const std::string &preferredName);
// The capabilities a device on that adapter reports.
RenderDeviceCapabilities d3d12DeviceCapabilities(const D3D12AdapterProbe &adapter);

// Environment switches of the debug layer: GPU-based validation only with it.
struct D3D12DebugSettings {
    bool debugLayer = false;
    bool gpuBasedValidation = false;
};
D3D12DebugSettings d3d12DebugSettings(const char *debugValue, const char *gbvValue);

// Whether the debug message printer shows a message of this severity and id.
bool d3d12MessageShown(int severity, int id);
// The printer: shows at most 2000 messages in a process, on stderr.
void d3d12PrintMessage(int severity, int id, const char *description);

// Barrier rules of the command list: the resource state a buffer or texture
// goes to.
uint32_t d3d12BufferBarrierState(uint32_t stages, uint32_t accessBits, uint32_t bufferFlags);
uint32_t d3d12TextureBarrierState(uint32_t stages, RenderTextureLayout layout, uint32_t textureFlags);
uint32_t d3d12ResolveMode(RenderResolveMode mode);

} // namespace strov

namespace strov {
// D3D_PRIMITIVE_TOPOLOGY of a topology: 1 to 5 map to themselves, fans and
// anything else to 0 (fans are not drawable on Direct3D 12).
uint32_t d3d12PrimitiveTopology(RenderPrimitiveTopology topology);
// D3D12_PRIMITIVE_TOPOLOGY_TYPE of a topology: point 1, line 2, triangle 3.
uint32_t d3d12PrimitiveTopologyType(RenderPrimitiveTopology topology);
} // namespace strov

namespace strov {
// Sync interval and flags of a present.
struct D3D12PresentParameters {
    uint32_t syncInterval = 0;
    uint32_t flags = 0;
};
D3D12PresentParameters d3d12PresentParameters(bool vsyncEnabled, bool presentWait, bool allowTearing);
} // namespace strov
