// The Direct3D 12 back end's ray-tracing records as plain bytes: instance
// and geometry records, shader-record strides, root arguments and binding
// tables. Written from the API's documented layouts so that they build (and
// are tested) anywhere, with no Windows header.
#pragma once

#include <cstdint>

#include "strov/render_interface.h"

namespace strov::d3d12rt {

// D3D12_RAYTRACING_GEOMETRY_DESC of triangles: Type, Flags, then the
// triangles record {Transform3x4, IndexFormat, VertexFormat, IndexCount,
// VertexCount, IndexBuffer, VertexBuffer {StartAddress, StrideInBytes}}.
constexpr uint32_t GeometryDescSize = 56;
constexpr uint32_t GeometryTypeTriangles = 0;
constexpr uint32_t ShaderIdentifierSize = 32;
// Each root argument of a shader record is one 8-byte descriptor-table handle.
constexpr uint32_t RootArgumentSize = 8;
constexpr uint32_t ShaderRecordAlignment = 64;

// Bytes of instance records for a build: 64 an instance, in whole 256-byte units.
uint64_t instancesBufferSize(uint32_t instanceCount);

// Writes the geometry record of one mesh. A mesh without an index buffer
// gets no index format and no indices, as the API wants them.
void writeTriangleGeometry(uint8_t *destination, const RenderBottomLevelASMesh &mesh, uint32_t dxgiIndexFormat,
                           uint32_t dxgiVertexFormat, uint64_t indexAddress, uint64_t vertexAddress);

// The DXGI number of a format (the back end's format table).
using DxgiFormatOf = uint32_t (*)(RenderFormat format);

// Everything of a bottom-level build's information but its sizes: one
// record per mesh with vertices, the count and the flags (primitiveCount is
// Vulkan's and stays as it was).
void fillBottomLevelRecords(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes, uint32_t meshCount,
                            bool preferFastBuild, bool preferFastTrace, DxgiFormatOf dxgiFormat);
// Everything of a top-level build's information but its sizes.
void fillTopLevelRecords(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances, uint32_t instanceCount,
                         bool preferFastBuild, bool preferFastTrace);

// Bytes of one shader record: the identifier and one argument per root
// parameter of the layout, in whole 64-byte units.
uint32_t shaderRecordStride(uint32_t rootParameterCount);

// The descriptor tables one set contributes to a shader record: the GPU
// handles of its first view and first sampler in the device's heaps.
struct SetTableHandles {
    bool given = false;
    bool hasViews = false;
    uint64_t viewHandle = 0;
    bool hasSamplers = false;
    uint64_t samplerHandle = 0;
};

// Fills `rootCount` root arguments: zero except, for each given set i, the
// view handle at setViewTableIndices[i] and the sampler handle at
// setSamplerTableIndices[i]. Indices past the arguments are ignored.
void fillRootArguments(uint64_t *arguments, uint32_t rootCount, const uint32_t *setViewTableIndices,
                       const uint32_t *setSamplerTableIndices, const SetTableHandles *sets, uint32_t setCount);

// Lays out and fills a table: each entry is the program's 32-byte identifier
// followed by the root arguments, the same for every entry. Entries naming
// a program the pipeline does not have stay zero; false when there was one.
bool writeShaderBindingTable(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                             const uint8_t *const *identifiers, uint32_t identifierCount, const uint64_t *rootArguments,
                             uint32_t rootCount);

} // namespace strov::d3d12rt
