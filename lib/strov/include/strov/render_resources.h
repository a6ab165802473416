// strov: buffers, textures and their views, memory pools, samplers and
// query pools: their descriptions and the objects a device makes of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "strov/render_formats.h"

namespace strov {

// Only named at this point, because RenderBufferReference stores nothing but a pointer to it. The
// class itself follows further down.
struct RenderBuffer;

// A place inside a buffer. The pointer does not own the buffer, so whoever keeps a reference must
// see that the buffer outlives its use. A null ref means no buffer, which is how a mesh without
// indices is marked.
struct RenderBufferReference {
    const RenderBuffer *ref = nullptr;
    uint64_t offset = 0;

    RenderBufferReference() = default;
    // Not marked explicit, so a plain buffer pointer converts by itself to a reference at offset 0
    // wherever one is expected.
    RenderBufferReference(const RenderBuffer *ref, uint64_t offset = 0) : ref(ref), offset(offset) {}
};

enum class RenderHeapType : uint32_t { UNKNOWN = 0, DEFAULT = 1, UPLOAD = 2, READBACK = 3, GPU_UPLOAD = 4 };

namespace RenderBufferFlag {
// An unscoped enum in a namespace of its own: values combine with | into a uint32_t without casts
// (VERTEX | INDEX is 0x3), yet NONE and STORAGE do not clash with those of RenderTextureFlag. The
// compiler cannot tell the two sets apart: the UNORDERED_ACCESS of textures, 0x8, would mean
// CONSTANT on a buffer.
enum : uint32_t {
    NONE = 0x0,
    VERTEX = 0x1,
    INDEX = 0x2,
    STORAGE = 0x4,
    CONSTANT = 0x8,
    FORMATTED = 0x10,
    ACCELERATION_STRUCTURE = 0x20,
    ACCELERATION_STRUCTURE_INPUT = 0x40,
    ACCELERATION_STRUCTURE_SCRATCH = 0x80,
    SHADER_BINDING_TABLE = 0x100,
    UNORDERED_ACCESS = 0x200,
};
}

struct RenderBufferDesc {
    uint64_t size = 0;
    RenderHeapType heapType = RenderHeapType::UNKNOWN;
    uint32_t flags = RenderBufferFlag::NONE;
    bool committed = false;

    // The helpers fill the struct by position, so a field that is added or moved above must be
    // matched in all three. GPU_UPLOAD has no helper; its heapType is set by hand.
    static RenderBufferDesc DefaultBuffer(uint64_t size, uint32_t flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::DEFAULT, flags, false};
    }
    static RenderBufferDesc UploadBuffer(uint64_t size, uint32_t flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::UPLOAD, flags, false};
    }
    static RenderBufferDesc ReadbackBuffer(uint64_t size, uint32_t flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::READBACK, flags, false};
    }
};

namespace RenderTextureFlag {
enum : uint32_t {
    NONE = 0x0,
    RENDER_TARGET = 0x1,
    DEPTH_TARGET = 0x2,
    STORAGE = 0x4,
    UNORDERED_ACCESS = 0x8,
    CUBE = 0x10,
};
}

enum class RenderTextureDimension : uint32_t { UNKNOWN = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3 };
enum class RenderTextureArrangement : uint32_t { UNKNOWN = 0, ROW_MAJOR = 1 };

struct RenderClearValue {
    RenderFormat format = RenderFormat::UNKNOWN;
    // Both forms share the same 16 bytes: depth lies on color[0] and stencil on the first byte of
    // color[1], so writing one form destroys the other. No tag records which one was written.
    union {
        float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        struct {
            float depth;
            uint8_t stencil;
        };
    };
};

struct RenderTextureDesc {
    RenderTextureDimension dimension = RenderTextureDimension::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipLevels = 0;
    uint32_t arraySize = 0;
    RenderMultisampling multisampling;
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureArrangement textureArrangement = RenderTextureArrangement::UNKNOWN;
    // Borrowed, not copied with the description: the clear value must stay alive for as long as
    // the description is in use.
    const RenderClearValue *optimizedClearValue = nullptr;
    uint32_t flags = RenderTextureFlag::NONE;
    bool committed = false;

    // Depth and array size become 1, since their default of 0 would describe an empty texture.
    // Multisampling, arrangement, clear value and committed keep their defaults and can be changed
    // on the result.
    static RenderTextureDesc Texture2D(uint32_t width, uint32_t height, uint32_t mipLevels, RenderFormat format,
                                       uint32_t flags = RenderTextureFlag::NONE) {
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.depth = 1;
        desc.mipLevels = mipLevels;
        desc.arraySize = 1;
        desc.format = format;
        desc.flags = flags;
        return desc;
    }
};

enum class RenderTextureViewDimension : uint32_t { UNKNOWN = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3, TEXTURE_CUBE = 4 };

// IDENTITY depends on the slot it stands in (in b it means B), while R to A name a fixed source
// channel. Setting r to B and b to R swaps red and blue and leaves the other two alone.
enum class RenderSwizzle : uint8_t { IDENTITY = 0, ZERO = 1, ONE = 2, R = 3, G = 4, B = 5, A = 6 };

struct RenderComponentMapping {
    RenderSwizzle r = RenderSwizzle::IDENTITY;
    RenderSwizzle g = RenderSwizzle::IDENTITY;
    RenderSwizzle b = RenderSwizzle::IDENTITY;
    RenderSwizzle a = RenderSwizzle::IDENTITY;
};

struct RenderTextureViewDesc {
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
    // All bits set is the value with which Vulkan and Direct3D 12 ask for everything from the
    // first level on: with 10 levels and a mipSlice of 3, the view covers 7. The arraySize below
    // follows the same convention, counted from arrayIndex.
    uint32_t mipLevels = 0xFFFFFFFFu;
    uint32_t mipSlice = 0;
    uint32_t arraySize = 0xFFFFFFFFu;
    uint32_t arrayIndex = 0;
    RenderComponentMapping componentMapping;
};

// The default covers no bytes. That differs from passing a null range, which is the default of map
// and unmap.
struct RenderRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// This numbering is the library's own and must be translated, not cast: SHADER_READ is 2 here,
// while 2 in VkImageLayout is the color attachment layout.
enum class RenderTextureLayout : uint32_t {
    UNKNOWN = 0,
    GENERAL = 1,
    SHADER_READ = 2,
    COLOR_WRITE = 3,
    DEPTH_WRITE = 4,
    DEPTH_READ = 5,
    COPY_SOURCE = 6,
    COPY_DEST = 7,
    RESOLVE_SOURCE = 8,
    RESOLVE_DEST = 9,
    PRESENT = 10,
};

// Pools, samplers, queries.

struct RenderPoolDesc {
    RenderHeapType heapType = RenderHeapType::UNKNOWN;
    uint32_t minBlockCount = 0;
    uint32_t maxBlockCount = 0;
    bool useLinearAlgorithm = false;
    bool allowOnlyBuffers = false;
};

enum class RenderFilter : uint32_t { UNKNOWN = 0, NEAREST = 1, LINEAR = 2 };
enum class RenderMipmapMode : uint32_t { UNKNOWN = 0, NEAREST = 1, LINEAR = 2 };
enum class RenderTextureAddressMode : uint32_t { UNKNOWN = 0, WRAP = 1, MIRROR = 2, CLAMP = 3, BORDER = 4, MIRROR_ONCE = 5 };

enum class RenderBorderColor : uint32_t { UNKNOWN = 0, TRANSPARENT_BLACK = 1, OPAQUE_BLACK = 2, OPAQUE_WHITE = 3 };
enum class RenderShaderVisibility : uint32_t { UNKNOWN = 0, ALL = 1, VERTEX = 2, GEOMETRY = 3, PIXEL = 4 };

struct RenderSamplerDesc {
    RenderFilter minFilter = RenderFilter::LINEAR;
    RenderFilter magFilter = RenderFilter::LINEAR;
    RenderMipmapMode mipmapMode = RenderMipmapMode::LINEAR;
    RenderTextureAddressMode addressU = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressV = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressW = RenderTextureAddressMode::WRAP;
    float mipLODBias = 0.0f;
    // Has a meaning only with anisotropyEnabled, as comparisonFunc has only with
    // comparisonEnabled.
    uint32_t maxAnisotropy = 16;
    bool anisotropyEnabled = false;
    RenderComparisonFunction comparisonFunc = RenderComparisonFunction::LESS_EQUAL;
    bool comparisonEnabled = false;
    RenderBorderColor borderColor = RenderBorderColor::OPAQUE_BLACK;
    float minLOD = 0.0f;
    // Far above the last level of a real texture (16384 texels give 15 levels), so by default it
    // cuts nothing off.
    float maxLOD = 1000.0f;
    RenderShaderVisibility shaderVisibility = RenderShaderVisibility::ALL;
};

struct RenderBufferFormattedView {
    virtual ~RenderBufferFormattedView() = default;
};

struct RenderBuffer {
    virtual ~RenderBuffer() = default;
    virtual void *map(uint32_t subresource = 0, const RenderRange *readRange = nullptr) = 0;
    virtual void unmap(uint32_t subresource = 0, const RenderRange *writtenRange = nullptr) = 0;
    virtual std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) = 0;
    virtual void setName(const std::string &name) = 0;
    virtual uint64_t getDeviceAddress() const = 0;
};

struct RenderTextureView {
    virtual ~RenderTextureView() = default;
};

struct RenderTexture {
    virtual ~RenderTexture() = default;
    virtual std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc &desc) = 0;
    virtual void setName(const std::string &name) = 0;
};

struct RenderSampler {
    virtual ~RenderSampler() = default;
};

struct RenderPool {
    virtual ~RenderPool() = default;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) = 0;
    virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) = 0;
};

struct RenderQueryPool {
    virtual ~RenderQueryPool() = default;
    // Returns nothing itself: the values are read through getResults, an array the pool keeps,
    // with getCount giving its length.
    virtual void queryResults() = 0;
    virtual const uint64_t *getResults() const = 0;
    virtual uint32_t getCount() const = 0;
};

} // namespace strov
