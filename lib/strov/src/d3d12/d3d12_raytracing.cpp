// Acceleration structures, their build information, ray-tracing pipelines,
// shader binding tables and their recording on Direct3D 12. Everything here
// needs ID3D12Device5 and ID3D12GraphicsCommandList4, which the device takes
// only when it reports ray tracing, so each operation checks that first.
#include "d3d12/d3d12_raytracing.h"

#include <cstdio>
#include <set>

#include "d3d12/d3d12_objects.h"
#include "d3d12/d3d12_raytracing_layout.h"
#include "raytracing_layout.h"

namespace strov {

namespace d3d12rt {

// Subobjects, associations and export lists refer to each other by address, so everything they
// point at lives in `parts` and must stay unmoved until the API has read `parts.desc`. A later
// call with the same `parts` invalidates the earlier description. The byte code is not copied: the
// libraries' shaders must live until then too.
void describeStateObject(const RenderRaytracingPipelineDesc &desc, ID3D12RootSignature *localRootSignature,
                         ID3D12RootSignature *emptyGlobalRootSignature, ID3D12RootSignature *emptyLocalRootSignature,
                         StateObjectParts &parts) {
    using namespace d3d12api;
    parts.names.clear();
    parts.exports.clear();
    parts.libraries.clear();
    parts.hitGroups.clear();
    parts.shaderConfigExports.clear();
    parts.localRootSignatureExports.clear();
    parts.subobjects.clear();
    parts.programNames.clear();

    // Elements of a deque stay where they are when more are appended, so each returned pointer
    // holds until `names` is cleared. A vector would move its strings, and short ones keep their
    // characters inside the string object. Null stays null, which marks an absent name.
    auto keep = [&](const char *name) -> LPCWSTR {
        if (name == nullptr) return nullptr;
        return parts.names.emplace_back(utf8ToUtf16(name)).c_str();
    };

    // These reserves keep the pointers taken below valid: `pExports` points into `exports`,
    // subobjects point into `libraries` and `hitGroups`, and associations point into `subobjects`.
    // A reallocation halfway through would leave them dangling.
    uint32_t symbolCount = 0;
    for (uint32_t l = 0; l < desc.librariesCount; l++) symbolCount += desc.libraries[l].symbolsCount;
    parts.exports.reserve(symbolCount);
    parts.libraries.reserve(desc.librariesCount);
    parts.hitGroups.reserve(desc.hitGroupsCount);
    // The 8 counts the subobjects pushed after the hit groups: shader configuration, its
    // association, local root signature, its association, two empty root signatures, state-object
    // configuration and pipeline configuration. Raise it whenever another one is added.
    parts.subobjects.reserve(size_t(desc.librariesCount) + desc.hitGroupsCount + 8);

    // Collects the names that can stand in a shader binding table. Being an ordered set, it drops
    // duplicates and fixes the order of the program indices by name, not by position in the
    // description.
    std::set<std::wstring> exportNames;
    for (uint32_t l = 0; l < desc.librariesCount; l++) {
        const RenderRaytracingPipelineLibrary &library = desc.libraries[l];
        // All libraries share one export vector, so each remembers where its own run begins. With
        // libraries of 2 and 3 symbols, the second one's exports start at index 2.
        const size_t firstExport = parts.exports.size();
        for (uint32_t s = 0; s < library.symbolsCount; s++) {
            const RenderRaytracingPipelineLibrarySymbol &symbol = library.symbols[s];
            const LPCWSTR importName = keep(symbol.importName);
            // A symbol without an export name keeps its import name, so both fields of the export
            // record then hold the same pointer.
            const LPCWSTR name = symbol.exportName != nullptr ? keep(symbol.exportName) : importName;
            parts.exports.push_back({name, importName, 0});
            // Every symbol is listed here, including those a hit group takes later, because the
            // local root signature is associated with the shaders themselves and not with the
            // groups.
            parts.localRootSignatureExports.push_back(name);
            // The null check is needed because a std::wstring cannot be built from a null pointer.
            if (name != nullptr) exportNames.insert(name);
        }
        const auto *shader = static_cast<const D3D12Shader *>(library.shader);
        DXIL_LIBRARY_DESC libraryDesc = {};
        // Without a shader the byte code stays null with length 0, and the library is still
        // listed.
        if (shader != nullptr) libraryDesc.DXILLibrary = {shader->byteCode.data(), shader->byteCode.size()};
        libraryDesc.NumExports = library.symbolsCount;
        libraryDesc.pExports = library.symbolsCount > 0 ? parts.exports.data() + firstExport : nullptr;
        parts.libraries.push_back(libraryDesc);
        parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_DXIL_LIBRARY, &parts.libraries.back()});
    }

    // Hit groups come after all libraries so that every symbol is already in `exportNames` when a
    // group removes the ones it uses. Symbols Gen, Hit and Miss with a group HG that takes Hit
    // leave Gen, HG and Miss, which become programs 0, 1 and 2.
    for (uint32_t h = 0; h < desc.hitGroupsCount; h++) {
        const RenderRaytracingPipelineHitGroup &group = desc.hitGroups[h];
        HIT_GROUP_DESC groupDesc = {};
        groupDesc.HitGroupExport = keep(group.hitGroupName);
        groupDesc.Type = HIT_GROUP_TYPE_TRIANGLES;
        groupDesc.AnyHitShaderImport = keep(group.anyHitName);
        groupDesc.ClosestHitShaderImport = keep(group.closestHitName);
        groupDesc.IntersectionShaderImport = keep(group.intersectionName);
        if (groupDesc.HitGroupExport != nullptr) exportNames.insert(groupDesc.HitGroupExport);
        // A shader a hit group takes is reached through the group only.
        for (LPCWSTR used : {groupDesc.AnyHitShaderImport, groupDesc.ClosestHitShaderImport, groupDesc.IntersectionShaderImport}) {
            if (used != nullptr) exportNames.erase(used);
        }
        parts.hitGroups.push_back(groupDesc);
        parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_HIT_GROUP, &parts.hitGroups.back()});
    }

    // Two lists are filled in the same order: `programNames`, from which the pipeline constructor
    // assigns indices, and the exports for the shader configuration. The latter need pointers that
    // outlive the local set, hence the copy into `names`.
    for (const std::wstring &name : exportNames) {
        parts.programNames.push_back(name);
        parts.shaderConfigExports.push_back(parts.names.emplace_back(name).c_str());
    }

    parts.shaderConfig = {desc.maxPayloadSize, desc.maxAttributeSize};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_RAYTRACING_SHADER_CONFIG, &parts.shaderConfig});
    // An association names its subobject by address, so it has to be written right after that
    // subobject is pushed, while `back()` still means the shader configuration. The export list is
    // complete by now, so its data pointer no longer moves.
    parts.associations[0] = {&parts.subobjects.back(), UINT(parts.shaderConfigExports.size()),
                             parts.shaderConfigExports.empty() ? nullptr : parts.shaderConfigExports.data()};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, &parts.associations[0]});

    parts.localRootSignature = {localRootSignature};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE, &parts.localRootSignature});
    // Here `back()` is the local root signature just pushed. Inserting a subobject between the two
    // steps would tie the exports to the wrong one.
    parts.associations[1] = {&parts.subobjects.back(), UINT(parts.localRootSignatureExports.size()),
                             parts.localRootSignatureExports.empty() ? nullptr : parts.localRootSignatureExports.data()};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, &parts.associations[1]});

    // Neither of the two empty signatures gets an association, so they are not bound to any named
    // export here.
    parts.emptyGlobalRootSignature = {emptyGlobalRootSignature};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_GLOBAL_ROOT_SIGNATURE, &parts.emptyGlobalRootSignature});
    parts.emptyLocalRootSignature = {emptyLocalRootSignature};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE, &parts.emptyLocalRootSignature});

    // Direct3D 12 lets a state object grow through AddToStateObject only if it was created with
    // this flag, so a pipeline meant to serve as a previous pipeline needs `stateUpdateEnabled` as
    // well.
    parts.config = {desc.stateUpdateEnabled ? STATE_OBJECT_FLAG_ALLOW_STATE_OBJECT_ADDITIONS : STATE_OBJECT_FLAG_NONE};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_STATE_OBJECT_CONFIG, &parts.config});
    parts.pipelineConfig = {desc.maxRecursionDepth};
    parts.subobjects.push_back({STATE_SUBOBJECT_TYPE_RAYTRACING_PIPELINE_CONFIG, &parts.pipelineConfig});

    // Written last, because the count and the data pointer are final only once every subobject has
    // been pushed.
    parts.desc = {STATE_OBJECT_TYPE_RAYTRACING_PIPELINE, UINT(parts.subobjects.size()), parts.subobjects.data()};
}

// Both the size query and the recorded build take their inputs from here, so the sizes reported to
// the caller belong to the same flags, count and geometry that are built later. The result points
// into `buildInfo.buildData`, which must therefore stay alive and unchanged while the inputs are
// in use.
d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS bottomLevelInputs(const RenderBottomLevelASBuildInfo &buildInfo) {
    d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = {};
    inputs.Type = d3d12api::RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
    inputs.Flags = rtlayout::buildFlags(buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    // `meshCount` is the number of records written, which is smaller than the number of meshes
    // passed in when some had no geometry.
    inputs.NumDescs = buildInfo.meshCount;
    inputs.DescsLayout = d3d12api::ELEMENTS_LAYOUT_ARRAY;
    inputs.pGeometryDescs = buildInfo.buildData.empty() ? nullptr : buildInfo.buildData.data();
    return inputs;
}

// Unlike geometry records, which the API reads from CPU memory while recording, instance records
// are read from a buffer at a GPU address. Only the count and the flags come from `buildInfo`.
d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS topLevelInputs(const RenderTopLevelASBuildInfo &buildInfo,
                                                                        uint64_t instancesAddress) {
    d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = {};
    inputs.Type = d3d12api::RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    inputs.Flags = rtlayout::buildFlags(buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    inputs.NumDescs = buildInfo.instanceCount;
    inputs.DescsLayout = d3d12api::ELEMENTS_LAYOUT_ARRAY;
    inputs.InstanceDescs = instancesAddress;
    return inputs;
}

d3d12api::DISPATCH_RAYS_DESC dispatchRaysDesc(uint64_t tableAddress, const RenderShaderBindingGroupsInfo &groups, uint32_t width,
                                              uint32_t height, uint32_t depth) {
    // For a table at 0x10000 and a region with offset 256, stride 64 and startIndex 2, the start
    // is 0x10000 + 256 + 2 * 64 = 0x10180. The product is taken in 64 bits. A region of size 0
    // yields address 0 whatever its offset says.
    auto start = [&](const RenderShaderBindingGroupInfo &region) -> uint64_t {
        return region.size != 0 ? tableAddress + region.offset + uint64_t(region.startIndex) * region.stride : 0;
    };
    auto table = [&](const RenderShaderBindingGroupInfo &region) -> d3d12api::GPU_VIRTUAL_ADDRESS_RANGE_AND_STRIDE {
        return {start(region), region.size, region.stride};
    };
    d3d12api::DISPATCH_RAYS_DESC desc = {};
    // Ray generation is a single record rather than a table, so it takes an address and a size but
    // no stride. Its `startIndex` picks which ray-generation program runs.
    desc.RayGenerationShaderRecord = {start(groups.rayGen), groups.rayGen.size};
    desc.MissShaderTable = table(groups.miss);
    desc.HitGroupTable = table(groups.hitGroup);
    desc.CallableShaderTable = table(groups.callable);
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    return desc;
}

} // namespace d3d12rt

// Callers return as soon as this is false, before they touch the ray-tracing interfaces of the
// device or the command list. `operation` becomes the subject of the printed sentence.
bool D3D12Device::requireRaytracing(const char *operation) const {
    if (capabilities.raytracing) return true;
    fprintf(stderr, "%s needs a device with ray tracing, which %s does not offer.\n", operation, description.name.c_str());
    return false;
}

// Acceleration structures and their build information

D3D12AccelerationStructure::D3D12AccelerationStructure(D3D12Device *device, const RenderAccelerationStructureDesc &desc)
    : device(device), buffer(desc.buffer), size(desc.size), type(desc.type) {}

// The object only notes the buffer reference, size and type it is given. Its storage is the
// caller's buffer, and its contents come from a later build command.
std::unique_ptr<RenderAccelerationStructure> D3D12Device::createAccelerationStructure(const RenderAccelerationStructureDesc &desc) {
    if (!requireRaytracing("An acceleration structure")) return nullptr;
    return std::make_unique<D3D12AccelerationStructure>(this, desc);
}

// Without ray tracing `buildInfo` is left exactly as it was passed in, sizes included.
void D3D12Device::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                            uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) {
    if (!requireRaytracing("Bottom-level build information")) return;
    // The records must be written before the inputs are formed, since the inputs take their count,
    // flags and geometry pointer from `buildInfo`.
    d3d12rt::fillBottomLevelRecords(buildInfo, meshes, meshCount, preferFastBuild, preferFastTrace, toDXGIFormat);
    const auto inputs = d3d12rt::bottomLevelInputs(buildInfo);
    d3d12api::RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info = {};
    d3d5->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
    // The caller allocates from these two sizes. They are the driver's upper bounds for this
    // input, rounded up, so they have to be queried again when the meshes or the preferences
    // change.
    buildInfo.scratchSize = rtlayout::roundUpSize(info.ScratchDataSizeInBytes);
    buildInfo.accelerationStructureSize = rtlayout::roundUpSize(info.ResultDataMaxSizeInBytes);
}

void D3D12Device::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                         uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) {
    if (!requireRaytracing("Top-level build information")) return;
    // Every instance gets a record, so `instanceCount` carries over unchanged. The records land in
    // `buildInfo.instancesBufferData`, and the caller has to bring them into the buffer later
    // given to `buildTopLevelAS`.
    d3d12rt::fillTopLevelRecords(buildInfo, instances, instanceCount, preferFastBuild, preferFastTrace);
    // The sizes do not depend on where the instance records will be.
    const auto inputs = d3d12rt::topLevelInputs(buildInfo, 0);
    d3d12api::RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info = {};
    d3d5->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
    buildInfo.scratchSize = rtlayout::roundUpSize(info.ScratchDataSizeInBytes);
    buildInfo.accelerationStructureSize = rtlayout::roundUpSize(info.ResultDataMaxSizeInBytes);
}

// Pipelines

D3D12RaytracingPipeline::D3D12RaytracingPipeline(D3D12Device *device, const RenderRaytracingPipelineDesc &desc,
                                                 const RenderPipeline *previousPipeline)
    : D3D12Pipeline(device, Type::RAYTRACING), pipelineLayout(static_cast<const D3D12PipelineLayout *>(desc.pipelineLayout)) {
    // Kept per thread so that its vectors reuse their memory from one pipeline to the next.
    // Nothing in the finished pipeline points into it: names are converted to new strings and the
    // identifiers belong to the state object.
    thread_local d3d12rt::StateObjectParts parts;
    // Yields null when the device holds no such layout, so the description then carries a null
    // root signature.
    auto rootSignatureOf = [](const std::unique_ptr<RenderPipelineLayout> &layout) {
        return layout ? static_cast<const D3D12PipelineLayout *>(layout.get())->rootSignature : nullptr;
    };
    d3d12rt::describeStateObject(desc, pipelineLayout != nullptr ? pipelineLayout->rootSignature : nullptr,
                                 rootSignatureOf(device->raytracingGlobalLayout), rootSignatureOf(device->raytracingLocalLayout), parts);

    const auto *previous = static_cast<const D3D12Pipeline *>(previousPipeline);
    HRESULT hr = S_OK;
    // Growing needs both a previous pipeline and `stateUpdateEnabled`. If either is absent, the
    // state object is created from the description alone and `previousPipeline` is ignored.
    if (previous != nullptr && desc.stateUpdateEnabled) {
        // The type is checked before the downcast, because a pipeline of another kind has no
        // `stateObject` member to read.
        d3d12api::ID3D12StateObject *grown = previous->type == Type::RAYTRACING
                                        ? static_cast<const D3D12RaytracingPipeline *>(previous)->stateObject
                                        : nullptr;
        // E_NOINTERFACE stands in when the device lacks the newer interface or the previous
        // pipeline has no state object, so these cases share the failure path below without a call
        // being made.
        hr = device->d3d7 != nullptr && grown != nullptr
                 ? device->d3d7->AddToStateObject(&parts.desc, grown, d3d12api::IID_ID3D12StateObject,
                                                  reinterpret_cast<void **>(&stateObject))
                 : E_NOINTERFACE;
        if (FAILED(hr)) {
            // A constructor cannot return a failure, so the pipeline continues to exist without a
            // state object or programs. `getProgram` then answers UINT32_MAX for every name.
            stateObject = nullptr;
            fprintf(stderr, "AddToStateObject failed with error code 0x%lX.\n", hr);
            return;
        }
    } else {
        hr = device->d3d5->CreateStateObject(&parts.desc, d3d12api::IID_ID3D12StateObject, reinterpret_cast<void **>(&stateObject));
        if (FAILED(hr)) {
            stateObject = nullptr;
            fprintf(stderr, "CreateStateObject failed with error code 0x%lX.\n", hr);
            return;
        }
    }
    // Shader identifiers are reached through this second interface of the same object. If the
    // query fails, the state object is kept but the pipeline has no programs.
    hr = stateObject->QueryInterface(d3d12api::IID_ID3D12StateObjectProperties, reinterpret_cast<void **>(&properties));
    if (FAILED(hr)) {
        properties = nullptr;
        fprintf(stderr, "QueryInterface failed with error code 0x%lX.\n", hr);
        return;
    }
    for (const std::wstring &name : parts.programNames) {
        // The index is read before the identifier is appended, so it matches the identifier's
        // position: the first name gets 0, the second 1. Swapping the two lines would shift every
        // program by one.
        programs[utf16ToUtf8(name.c_str())] = {uint32_t(programIdentifiers.size())};
        // The stored pointer refers to memory owned by the state object, not to a copy. It is null
        // for a name the state object does not know, which `writeShaderBindingTable` treats as a
        // missing program.
        programIdentifiers.push_back(static_cast<const uint8_t *>(properties->GetShaderIdentifier(name.c_str())));
    }
}

// The pointers in `programIdentifiers` end with these objects, so binding tables must be written
// while the pipeline lives. A table already written holds copies of the identifier bytes.
D3D12RaytracingPipeline::~D3D12RaytracingPipeline() {
    releaseCom(properties);
    releaseCom(stateObject);
}

// The check covers a pipeline whose creation failed and which has no object to name.
void D3D12RaytracingPipeline::setName(const std::string &name) const {
    if (stateObject != nullptr) stateObject->SetName(utf8ToUtf16(name).c_str());
}

// Only names from `programNames` are found. A shader used by a hit group has no entry of its own
// and is reached by asking for the group's name.
RenderPipelineProgram D3D12RaytracingPipeline::getProgram(const std::string &name) const {
    auto found = programs.find(name);
    if (found == programs.end()) {
        // An index no identifier has: a table given it leaves the entry empty.
        fprintf(stderr, "The ray-tracing pipeline has no program %s.\n", name.c_str());
        return {UINT32_MAX};
    }
    return found->second;
}

// A non-null result does not prove that creation succeeded, since the constructor reports API
// failures only on stderr. Null is returned only when the device has no ray tracing.
std::unique_ptr<RenderPipeline> D3D12Device::createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                                      const RenderPipeline *previousPipeline) {
    if (!requireRaytracing("A ray-tracing pipeline")) return nullptr;
    return std::make_unique<D3D12RaytracingPipeline>(this, desc, previousPipeline);
}

// Shader binding tables

void D3D12Device::setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                            const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets,
                                            uint32_t descriptorSetCount) {
    // Scratch space reused between calls on a thread. Both vectors are reassigned in full below,
    // so nothing carries over from an earlier table.
    thread_local std::vector<uint64_t> rootArguments;
    thread_local std::vector<d3d12rt::SetTableHandles> sets;
    if (!requireRaytracing("A shader binding table")) return;
    const auto *d3d12Pipeline = static_cast<const D3D12Pipeline *>(pipeline);
    // The pipeline arrives as a base pointer, so its type must be confirmed before the downcast
    // further down.
    if (d3d12Pipeline == nullptr || d3d12Pipeline->type != D3D12Pipeline::Type::RAYTRACING) {
        fprintf(stderr, "A shader binding table needs a ray-tracing pipeline.\n");
        return;
    }
    const auto *raytracingPipeline = static_cast<const D3D12RaytracingPipeline *>(d3d12Pipeline);
    const D3D12PipelineLayout *layout = raytracingPipeline->pipelineLayout;
    // Without a layout both counts are 0 and each table entry holds just its shader identifier.
    const uint32_t rootCount = layout != nullptr ? layout->rootCount : 0;
    const uint32_t setCount = layout != nullptr ? layout->setCount : 0;
    sets.assign(setCount, {});
    // Stops at the shorter of the two counts: surplus descriptor sets are ignored, and layout sets
    // without a descriptor set keep `given` false, which leaves their root arguments 0.
    for (uint32_t i = 0; i < setCount && i < descriptorSetCount; i++) {
        const auto *set = static_cast<const D3D12DescriptorSet *>(descriptorSets != nullptr ? descriptorSets[i] : nullptr);
        if (set == nullptr) continue;
        d3d12rt::SetTableHandles &handles = sets[i];
        handles.given = true;
        handles.hasViews = set->viewCount > 0;
        // The GPU handle of the set's first view is written into the table itself. If a set is
        // exchanged for another one, the table has to be filled again to refer to it.
        if (handles.hasViews) handles.viewHandle = viewHeapAllocator->getGPUHandleAt(set->viewFirstIndex).ptr;
        handles.hasSamplers = set->samplerCount > 0;
        if (handles.hasSamplers) handles.samplerHandle = samplerHeapAllocator->getGPUHandleAt(set->samplerFirstIndex).ptr;
    }
    rootArguments.assign(rootCount, 0);
    if (layout != nullptr) {
        d3d12rt::fillRootArguments(rootArguments.data(), rootCount, layout->setViewTableIndices.data(),
                                   layout->setSamplerTableIndices.data(), sets.data(), setCount);
    }
    // The same root arguments go into every entry. A false result means at least one entry was
    // skipped while the others were still written, so the table is kept and one message covers all
    // skipped entries.
    if (!d3d12rt::writeShaderBindingTable(tableInfo, groups, raytracingPipeline->programIdentifiers.data(),
                                          uint32_t(raytracingPipeline->programIdentifiers.size()), rootArguments.data(), rootCount)) {
        fprintf(stderr, "A shader binding table named a program its pipeline does not have; its entry is left empty.\n");
    }
}

// Descriptors

void D3D12DescriptorSet::setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) {
    // A null structure leaves the descriptor as it was; it does not clear it.
    if (accelerationStructure == nullptr || !device->requireRaytracing("An acceleration-structure descriptor")) return;
    D3D12_CPU_DESCRIPTOR_HANDLE handle;
    uint32_t type = 0;
    if (!slotFor(descriptorIndex, false, handle, type)) return;
    // The range type declared for the slot decides. Writing this view over a slot declared for
    // something else is refused before the heap is touched.
    if (RenderDescriptorRangeType(type) != RenderDescriptorRangeType::ACCELERATION_STRUCTURE) {
        fprintf(stderr, "(AESK) acceleration structure written into a descriptor of type %u\n", type);
        return;
    }
    const auto *structure = static_cast<const D3D12AccelerationStructure *>(accelerationStructure);
    D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
    srv.ViewDimension = d3d12api::SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    // The structure's view record is one GPU address at the start of the
    // view union, where a buffer view keeps its first element.
    srv.Buffer.FirstElement = rtlayout::referenceAddress(structure->buffer);
    // Direct3D 12 requires the resource to be null for this kind of view, because the location
    // comes from the address in the description.
    device->d3d->CreateShaderResourceView(nullptr, &srv, handle);
}

// Recording

void D3D12CommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                                 const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) {
    // A null binding table returns without a message, as does a command list that lacks the
    // ray-tracing interface.
    if (!device->requireRaytracing("traceRays") || d3d4 == nullptr || shaderBindingTable.ref == nullptr) return;
    const d3d12api::DISPATCH_RAYS_DESC desc =
        d3d12rt::dispatchRaysDesc(rtlayout::referenceAddress(shaderBindingTable), shaderBindingGroupsInfo, width, height, depth);
    d3d4->DispatchRays(&desc);
}

void D3D12CommandList::buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,
                                          RenderBufferReference scratchBuffer, const RenderBottomLevelASBuildInfo &buildInfo) {
    const auto *structure = static_cast<const D3D12AccelerationStructure *>(dstAccelerationStructure);
    if (!device->requireRaytracing("buildBottomLevelAS") || d3d4 == nullptr || structure == nullptr) return;
    // The build reads `meshCount` records from `buildData`, so a shorter buffer would be read past
    // its end. For 3 meshes the size must be exactly 3 * GeometryDescSize; an empty buffer passes
    // only with a count of 0.
    if (buildInfo.buildData.size() != size_t(buildInfo.meshCount) * d3d12rt::GeometryDescSize) {
        fprintf(stderr, "buildBottomLevelAS was given build information the device did not fill.\n");
        return;
    }
    // The source address stays 0, so this is a full build and not an update of an earlier
    // structure.
    d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc = {};
    desc.DestAccelerationStructureData = rtlayout::referenceAddress(structure->buffer);
    desc.Inputs = d3d12rt::bottomLevelInputs(buildInfo);
    desc.ScratchAccelerationStructureData = rtlayout::referenceAddress(scratchBuffer);
    // The trailing 0 and null ask for no post-build information. Only the build is recorded here,
    // with no barrier before or after it.
    d3d4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

// Instance records are read from `instancesBuffer` when the GPU runs the build, not from
// `buildInfo.instancesBufferData`. They must have been copied there by then, and
// `buildInfo.instanceCount` must match them.
void D3D12CommandList::buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                                       RenderBufferReference instancesBuffer, const RenderTopLevelASBuildInfo &buildInfo) {
    const auto *structure = static_cast<const D3D12AccelerationStructure *>(dstAccelerationStructure);
    if (!device->requireRaytracing("buildTopLevelAS") || d3d4 == nullptr || structure == nullptr) return;
    d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc = {};
    desc.DestAccelerationStructureData = rtlayout::referenceAddress(structure->buffer);
    desc.Inputs = d3d12rt::topLevelInputs(buildInfo, rtlayout::referenceAddress(instancesBuffer));
    desc.ScratchAccelerationStructureData = rtlayout::referenceAddress(scratchBuffer);
    d3d4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

} // namespace strov
