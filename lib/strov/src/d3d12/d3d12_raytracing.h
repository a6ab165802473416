// The Direct3D 12 records of ray tracing that need nothing but a description:
// the state-object subobjects of a pipeline, the build inputs of both kinds
// of acceleration structure and the ray dispatch. The device and the command
// list hand them to the API; tests read them as they are.
#pragma once

#include "d3d12/d3d12_api.h"
#include "strov/render_interface.h"

#include <deque>
#include <string>
#include <vector>

namespace strov::d3d12rt {

// Everything a ray-tracing state object points at. Its vectors are sized
// before they fill, so the subobjects may point into them.
struct StateObjectParts {
    std::deque<std::wstring> names;
    std::vector<d3d12api::EXPORT_DESC> exports;
    std::vector<d3d12api::DXIL_LIBRARY_DESC> libraries;
    std::vector<d3d12api::HIT_GROUP_DESC> hitGroups;
    d3d12api::RAYTRACING_SHADER_CONFIG shaderConfig = {};
    std::vector<LPCWSTR> shaderConfigExports;
    d3d12api::LOCAL_ROOT_SIGNATURE localRootSignature = {};
    std::vector<LPCWSTR> localRootSignatureExports;
    d3d12api::SUBOBJECT_TO_EXPORTS_ASSOCIATION associations[2] = {};
    d3d12api::GLOBAL_ROOT_SIGNATURE emptyGlobalRootSignature = {};
    d3d12api::LOCAL_ROOT_SIGNATURE emptyLocalRootSignature = {};
    d3d12api::STATE_OBJECT_CONFIG config = {};
    d3d12api::RAYTRACING_PIPELINE_CONFIG pipelineConfig = {};
    std::vector<d3d12api::STATE_SUBOBJECT> subobjects;
    // The pipeline's programs in identifier order: the hit groups and every
    // symbol no hit group takes as one of its shaders.
    std::vector<std::wstring> programNames;
    d3d12api::STATE_OBJECT_DESC desc = {};
};

// Fills `parts` for a pipeline whose libraries are D3D12Shader byte code:
// libraries, hit groups, the shader configuration for the programs, the
// description's layout as local root signature of every symbol, the
// device's empty global and local root signatures, the state-object
// configuration and the recursion depth, in that order.
void describeStateObject(const RenderRaytracingPipelineDesc &desc, ID3D12RootSignature *localRootSignature,
                         ID3D12RootSignature *emptyGlobalRootSignature, ID3D12RootSignature *emptyLocalRootSignature,
                         StateObjectParts &parts);

// Build inputs of a bottom-level structure from the device's geometry records.
d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS bottomLevelInputs(const RenderBottomLevelASBuildInfo &buildInfo);
// Build inputs of a top-level structure whose instance records are at `instancesAddress`.
d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS topLevelInputs(const RenderTopLevelASBuildInfo &buildInfo,
                                                                        uint64_t instancesAddress);

// The ray dispatch over a table at `tableAddress`: each region starts at its
// offset plus startIndex entries; an empty region is passed as no region.
d3d12api::DISPATCH_RAYS_DESC dispatchRaysDesc(uint64_t tableAddress, const RenderShaderBindingGroupsInfo &groups, uint32_t width,
                                              uint32_t height, uint32_t depth);

} // namespace strov::d3d12rt
