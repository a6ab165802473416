// strov: acceleration structures, ray-tracing pipelines and shader binding
// tables. Everything here needs the device capability `raytracing`.
#pragma once

#include <cstdint>
#include <vector>

#include "strov/render_formats.h"
#include "strov/render_pipelines.h"
#include "strov/render_resources.h"

namespace strov {

// Acceleration structures live inside ordinary buffers: the description
// names the buffer (made with ACCELERATION_STRUCTURE) and where in it.
enum class RenderAccelerationStructureType : uint32_t { UNKNOWN = 0, TOP_LEVEL = 1, BOTTOM_LEVEL = 2 };

struct RenderAccelerationStructureDesc {
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;
    RenderBufferReference buffer;
    // At least the accelerationStructureSize of the structure's build information.
    uint64_t size = 0;
};

// One triangle mesh of a bottom-level build. An indexBuffer without `ref`
// means the mesh is not indexed.
struct RenderBottomLevelASMesh {
    RenderBufferReference indexBuffer;
    RenderBufferReference vertexBuffer;
    RenderFormat indexFormat = RenderFormat::UNKNOWN;
    RenderFormat vertexFormat = RenderFormat::UNKNOWN;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexStride = 0;
    bool isOpaque = false;
};

// Filled by the device before any GPU work; the command list's build reads it.
struct RenderBottomLevelASBuildInfo {
    // Geometry records in buildData: meshes without vertices have none.
    uint32_t meshCount = 0;
    // Triangles of all meshes (Vulkan only).
    uint32_t primitiveCount = 0;
    bool preferFastBuild = false;
    bool preferFastTrace = false;
    // Both multiples of 256 bytes.
    uint64_t scratchSize = 0;
    uint64_t accelerationStructureSize = 0;
    // The API's geometry records, one per mesh with vertices, handed to the
    // build as they are. They hold GPU addresses: the buffers they name must
    // stay alive until the build has run.
    std::vector<uint8_t> buildData;
    // Triangles of each record of buildData (Vulkan only): the build takes
    // one range per geometry.
    std::vector<uint32_t> meshPrimitiveCounts;
};

// One instance of a top-level build. Only the low 24 bits of the id and the
// hit-group contribution and the low 8 bits of the mask and flags count.
struct RenderTopLevelASInstance {
    RenderBufferReference bottomLevelAS;
    uint32_t instanceID = 0;
    uint32_t instanceMask = 0xFF;
    uint32_t instanceContributionToHitGroupIndex = 0;
    uint32_t flags = 0;
    // Row-major object-to-world matrix.
    float transform[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
};

struct RenderTopLevelASBuildInfo {
    // The API's 64-byte instance records, which the caller uploads for the build.
    std::vector<uint8_t> instancesBufferData;
    uint32_t instanceCount = 0;
    bool preferFastBuild = false;
    bool preferFastTrace = false;
    uint64_t scratchSize = 0;
    uint64_t accelerationStructureSize = 0;
};

// Ray-tracing pipelines: shader libraries, triangle hit groups and a layout,
// whose programs are looked up by name.

enum class RenderRaytracingPipelineLibrarySymbolType : uint32_t {
    UNKNOWN = 0, RAYGEN = 1, MISS = 2, CLOSEST_HIT = 3, ANY_HIT = 4, INTERSECTION = 5, CALLABLE = 6
};

struct RenderRaytracingPipelineLibrarySymbol {
    // The function's name inside the library.
    const char *importName = nullptr;
    RenderRaytracingPipelineLibrarySymbolType type = RenderRaytracingPipelineLibrarySymbolType::UNKNOWN;
    // The name the pipeline knows it by; null means importName.
    const char *exportName = nullptr;
    const RenderSpecConstant *specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

struct RenderRaytracingPipelineLibrary {
    const RenderShader *shader = nullptr;
    const RenderRaytracingPipelineLibrarySymbol *symbols = nullptr;
    uint32_t symbolsCount = 0;
};

// The three shader names may be null; they name symbols of the libraries.
struct RenderRaytracingPipelineHitGroup {
    const char *hitGroupName = nullptr;
    const char *closestHitName = nullptr;
    const char *anyHitName = nullptr;
    const char *intersectionName = nullptr;
};

struct RenderRaytracingPipelineDesc {
    const RenderRaytracingPipelineLibrary *libraries = nullptr;
    uint32_t librariesCount = 0;
    const RenderRaytracingPipelineHitGroup *hitGroups = nullptr;
    uint32_t hitGroupsCount = 0;
    // On Direct3D 12 the local root signature of the library functions, so
    // it is made as a local layout there.
    const RenderPipelineLayout *pipelineLayout = nullptr;
    uint32_t maxPayloadSize = 0;
    uint32_t maxAttributeSize = 0;
    uint32_t maxRecursionDepth = 0;
    // The pipeline may be extended later.
    bool stateUpdateEnabled = false;
};

// Shader binding tables: programs of a ray-tracing pipeline placed in four
// regions of a byte buffer that the ray dispatch reads.

struct RenderShaderBindingGroup {
    const RenderPipelineProgram *programs = nullptr;
    uint32_t programsCount = 0;
};

struct RenderShaderBindingGroups {
    RenderShaderBindingGroup rayGen;
    RenderShaderBindingGroup miss;
    RenderShaderBindingGroup hitGroup;
    RenderShaderBindingGroup callable;
};

struct RenderShaderBindingGroupInfo {
    // Bytes from the start of the table.
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t stride = 0;
    // First entry the dispatch uses.
    uint32_t startIndex = 0;
};

struct RenderShaderBindingGroupsInfo {
    RenderShaderBindingGroupInfo rayGen;
    RenderShaderBindingGroupInfo miss;
    RenderShaderBindingGroupInfo hitGroup;
    RenderShaderBindingGroupInfo callable;
};

struct RenderShaderBindingTableInfo {
    // What the caller uploads into the table's buffer.
    std::vector<uint8_t> tableBufferData;
    RenderShaderBindingGroupsInfo groups;
};

struct RenderAccelerationStructure {
    virtual ~RenderAccelerationStructure() = default;
};

} // namespace strov
