// The Direct3D 12 ray-tracing and removal-diagnostics records that the
// runtime here cannot exercise: the method tables of the newer interfaces,
// the records' layouts, a pipeline's state-object description, the build
// and dispatch records, and the removal report.
#include "d3d12/d3d12_objects.h"
#include "d3d12/d3d12_raytracing.h"
#include "d3d12/d3d12_raytracing_layout.h"
#include "d3d12/d3d12_removal_report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace strov;
using namespace strov::d3d12api;

namespace {

// The table slot of a virtual method: g++ keeps a pointer to a virtual
// member as one plus its byte offset in the table.
template <typename Method> size_t slotOf(Method method) {
    // Such a pointer is two machine words, the function part and an adjustment of the object's
    // address. The slot is in the first, and the second is not used.
    static_assert(sizeof(Method) == 2 * sizeof(uintptr_t));
    uintptr_t raw[2];
    // A member pointer cannot be cast to an integer, so its bytes are copied out.
    memcpy(raw, &method, sizeof(raw));
    // Function addresses are even with this convention, so a set lowest bit marks a virtual
    // method. For a plain method the number below would be meaningless.
    EXPECT_EQ(raw[0] & 1, 1u) << "not a virtual method";
    // For the tenth method of a table with 8-byte pointers the raw value is 73: less one is 72,
    // divided by 8 is slot 9.
    return (raw[0] - 1) / sizeof(void *);
}

// A call through a COM interface goes by table position and not by name, so one method left out or
// swapped in a declaration sends every later call to the wrong function. The slots are worked out
// from the declarations alone, with no device or object. Checking the first and last methods of an
// interface catches a shift between them: in ID3D12GraphicsCommandList4 they are 68 and 76, nine
// methods.
TEST(D3D12Raytracing, NewerInterfacesKeepThePublishedMethodOrder) {
    struct Case {
        const char *method;
        size_t slot, expected;
    };
    const Case cases[] = {
        // Slots the toolchain's own headers fix, from which ours go on.
        {"ID3D12GraphicsCommandList::Close", slotOf(&ID3D12GraphicsCommandList::Close), 9},
        {"ID3D12GraphicsCommandList1::SetViewInstanceMask", slotOf(&ID3D12GraphicsCommandList1::SetViewInstanceMask), 65},
        {"ID3D12GraphicsCommandList2::WriteBufferImmediate", slotOf(&ID3D12GraphicsCommandList2::WriteBufferImmediate), 66},
        {"ID3D12Device::GetResourceTiling", slotOf(&ID3D12Device::GetResourceTiling), 42},
        {"ID3D12Device1::SetResidencyPriority", slotOf(&ID3D12Device1::SetResidencyPriority), 46},
        {"ID3D12GraphicsCommandList3::SetProtectedResourceSession", slotOf(&ID3D12GraphicsCommandList3::SetProtectedResourceSession), 67},
        {"ID3D12GraphicsCommandList4::BeginRenderPass", slotOf(&ID3D12GraphicsCommandList4::BeginRenderPass), 68},
        {"ID3D12GraphicsCommandList4::BuildRaytracingAccelerationStructure",
         slotOf(&ID3D12GraphicsCommandList4::BuildRaytracingAccelerationStructure), 72},
        {"ID3D12GraphicsCommandList4::SetPipelineState1", slotOf(&ID3D12GraphicsCommandList4::SetPipelineState1), 75},
        {"ID3D12GraphicsCommandList4::DispatchRays", slotOf(&ID3D12GraphicsCommandList4::DispatchRays), 76},
        {"ID3D12Device2::CreatePipelineState", slotOf(&ID3D12Device2::CreatePipelineState), 47},
        {"ID3D12Device4::CreateCommandList1", slotOf(&ID3D12Device4::CreateCommandList1), 51},
        {"ID3D12Device5::CreateLifetimeTracker", slotOf(&ID3D12Device5::CreateLifetimeTracker), 57},
        {"ID3D12Device5::CreateStateObject", slotOf(&ID3D12Device5::CreateStateObject), 62},
        {"ID3D12Device5::GetRaytracingAccelerationStructurePrebuildInfo",
         slotOf(&ID3D12Device5::GetRaytracingAccelerationStructurePrebuildInfo), 63},
        {"ID3D12Device7::AddToStateObject", slotOf(&ID3D12Device7::AddToStateObject), 66},
        {"ID3D12StateObjectProperties::GetShaderIdentifier", slotOf(&ID3D12StateObjectProperties::GetShaderIdentifier), 3},
        {"ID3D12DeviceRemovedExtendedData1::GetAutoBreadcrumbsOutput1",
         slotOf(&ID3D12DeviceRemovedExtendedData1::GetAutoBreadcrumbsOutput1), 5},
        {"ID3D12DeviceRemovedExtendedData1::GetPageFaultAllocationOutput1",
         slotOf(&ID3D12DeviceRemovedExtendedData1::GetPageFaultAllocationOutput1), 6},
        {"ID3D12InfoQueue1::RegisterMessageCallback", slotOf(&ID3D12InfoQueue1::RegisterMessageCallback), 38},
    };
    // EXPECT goes on after a mismatch, so one run names each method that is out of place; the
    // first one is usually the cause of those after it.
    for (const Case &c : cases) EXPECT_EQ(c.slot, c.expected) << c.method;
}

// The runtime reads these records by offset, so a field of the wrong width or in the wrong place
// would be taken for another. The numbers hold for 8-byte pointers and include padding.
// DISPATCH_RAYS_DESC, for instance, is one region of 16 bytes and three of 24, which puts Width at
// 88; three 4-byte sizes then end at 100, and alignment makes it 104.
TEST(D3D12Raytracing, RecordsHaveThePublishedLayout) {
    struct Case {
        const char *field;
        size_t offset, expected;
    };
    const Case cases[] = {
        {"sizeof STATE_SUBOBJECT", sizeof(STATE_SUBOBJECT), 16},
        {"sizeof EXPORT_DESC", sizeof(EXPORT_DESC), 24},
        {"sizeof DXIL_LIBRARY_DESC", sizeof(DXIL_LIBRARY_DESC), 32},
        {"DXIL_LIBRARY_DESC::pExports", offsetof(DXIL_LIBRARY_DESC, pExports), 24},
        {"sizeof HIT_GROUP_DESC", sizeof(HIT_GROUP_DESC), 40},
        {"HIT_GROUP_DESC::AnyHitShaderImport", offsetof(HIT_GROUP_DESC, AnyHitShaderImport), 16},
        {"HIT_GROUP_DESC::ClosestHitShaderImport", offsetof(HIT_GROUP_DESC, ClosestHitShaderImport), 24},
        {"sizeof SUBOBJECT_TO_EXPORTS_ASSOCIATION", sizeof(SUBOBJECT_TO_EXPORTS_ASSOCIATION), 24},
        {"sizeof STATE_OBJECT_DESC", sizeof(STATE_OBJECT_DESC), 16},
        {"sizeof BUILD_..._INPUTS", sizeof(BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS), 24},
        {"BUILD_..._INPUTS::InstanceDescs", offsetof(BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS, InstanceDescs), 16},
        {"sizeof BUILD_..._DESC", sizeof(BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC), 48},
        {"BUILD_..._DESC::ScratchAccelerationStructureData",
         offsetof(BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC, ScratchAccelerationStructureData), 40},
        {"sizeof PREBUILD_INFO", sizeof(RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO), 24},
        {"sizeof DISPATCH_RAYS_DESC", sizeof(DISPATCH_RAYS_DESC), 104},
        {"DISPATCH_RAYS_DESC::HitGroupTable", offsetof(DISPATCH_RAYS_DESC, HitGroupTable), 40},
        {"DISPATCH_RAYS_DESC::Width", offsetof(DISPATCH_RAYS_DESC, Width), 88},
        {"sizeof AUTO_BREADCRUMB_NODE1", sizeof(AUTO_BREADCRUMB_NODE1), 96},
        {"AUTO_BREADCRUMB_NODE1::pLastBreadcrumbValue", offsetof(AUTO_BREADCRUMB_NODE1, pLastBreadcrumbValue), 56},
        {"AUTO_BREADCRUMB_NODE1::pBreadcrumbContexts", offsetof(AUTO_BREADCRUMB_NODE1, pBreadcrumbContexts), 88},
        {"sizeof DRED_PAGE_FAULT_OUTPUT1", sizeof(DRED_PAGE_FAULT_OUTPUT1), 24},
    };
    for (const Case &c : cases) EXPECT_EQ(c.offset, c.expected) << c.field;
}

// A std::wstring must not be built from a null pointer, so a missing name becomes a visible text
// and fails the comparison instead of crashing the test.
std::wstring wide(LPCWSTR text) { return text != nullptr ? std::wstring(text) : L"(null)"; }

// The names are kept in the record's own order, without sorting, so a comparison with a list
// checks the order too.
std::vector<std::wstring> associated(const SUBOBJECT_TO_EXPORTS_ASSOCIATION &association) {
    std::vector<std::wstring> names;
    for (UINT i = 0; i < association.NumExports; i++) names.push_back(association.pExports[i]);
    return names;
}

// describeStateObject turns the pipeline description into a list of subobjects that point at one
// another and at data kept in the parts. The test walks the list by position, and each cast below
// depends on the type found at that position, which is why the list of types is compared first.
TEST(D3D12Raytracing, StateObjectNamesProgramsAndAssociatesRootSignatures) {
    const uint8_t code[] = {1, 2, 3, 4, 5};
    // No device is needed: the description uses nothing of the shader but its bytes.
    D3D12Shader library(nullptr, code, sizeof(code), "", RenderShaderFormat::DXIL);
    // The four symbols cover the cases of naming: Miss is exported under another name, Closest is
    // used by the hit group, AnyHit is used by no group, and RayGen is plain.
    const RenderRaytracingPipelineLibrarySymbol symbols[] = {
        {"RayGen", RenderRaytracingPipelineLibrarySymbolType::RAYGEN},
        {"Miss", RenderRaytracingPipelineLibrarySymbolType::MISS, "ShadowMiss"},
        {"Closest", RenderRaytracingPipelineLibrarySymbolType::CLOSEST_HIT},
        {"AnyHit", RenderRaytracingPipelineLibrarySymbolType::ANY_HIT},
    };
    const RenderRaytracingPipelineLibrary libraries[] = {{&library, symbols, 4}};
    const RenderRaytracingPipelineHitGroup hitGroups[] = {{"Hits", "Closest", nullptr, nullptr}};
    RenderRaytracingPipelineDesc desc;
    desc.libraries = libraries;
    desc.librariesCount = 1;
    desc.hitGroups = hitGroups;
    desc.hitGroupsCount = 1;
    desc.maxPayloadSize = 20;
    desc.maxAttributeSize = 8;
    desc.maxRecursionDepth = 2;
    desc.stateUpdateEnabled = true;
    // Stand-ins: only the pointers are compared.
    auto *local = reinterpret_cast<ID3D12RootSignature *>(0x1000);
    auto *emptyGlobal = reinterpret_cast<ID3D12RootSignature *>(0x2000);
    auto *emptyLocal = reinterpret_cast<ID3D12RootSignature *>(0x3000);

    d3d12rt::StateObjectParts parts;
    // A second description into the same parts must not keep any of the first.
    d3d12rt::describeStateObject(desc, local, emptyGlobal, emptyLocal, parts);
    d3d12rt::describeStateObject(desc, local, emptyGlobal, emptyLocal, parts);

    std::vector<int> types;
    for (const STATE_SUBOBJECT &subobject : parts.subobjects) types.push_back(subobject.Type);
    // In order: library, hit group, shader configuration and its association, local root signature
    // and its association, empty global and empty local root signatures, state-object
    // configuration, pipeline configuration. Calling twice still gives ten; had the first call's
    // entries stayed, there would be twenty.
    EXPECT_EQ(types, (std::vector<int>{5, 11, 9, 7, 2, 7, 1, 2, 0, 10}));
    EXPECT_EQ(parts.desc.Type, STATE_OBJECT_TYPE_RAYTRACING_PIPELINE);
    EXPECT_EQ(parts.desc.NumSubobjects, 10u);
    // The description points into the vector inside the parts, so the parts must stay alive and
    // the vector unchanged until the state object has been created.
    EXPECT_EQ(parts.desc.pSubobjects, parts.subobjects.data());

    const auto &libraryDesc = *static_cast<const DXIL_LIBRARY_DESC *>(parts.subobjects[0].pDesc);
    // The bytes are pointed at and not copied, so the shader has to outlive the description.
    EXPECT_EQ(libraryDesc.DXILLibrary.pShaderBytecode, library.byteCode.data());
    EXPECT_EQ(libraryDesc.DXILLibrary.BytecodeLength, sizeof(code));
    ASSERT_EQ(libraryDesc.NumExports, 4u);
    EXPECT_EQ(wide(libraryDesc.pExports[1].Name), L"ShadowMiss");
    EXPECT_EQ(wide(libraryDesc.pExports[1].ExportToRename), L"Miss") << "the library function is renamed to its export name";
    // A symbol without a second name is exported under its own.
    EXPECT_EQ(wide(libraryDesc.pExports[0].Name), L"RayGen");

    const auto &group = *static_cast<const HIT_GROUP_DESC *>(parts.subobjects[1].pDesc);
    EXPECT_EQ(wide(group.HitGroupExport), L"Hits");
    EXPECT_EQ(group.Type, HIT_GROUP_TYPE_TRIANGLES);
    EXPECT_EQ(wide(group.ClosestHitShaderImport), L"Closest");
    // Stages that the group does not have stay null; the library's AnyHit is not drawn into the
    // group by its type.
    EXPECT_EQ(group.AnyHitShaderImport, nullptr);
    EXPECT_EQ(group.IntersectionShaderImport, nullptr);

    // The closest-hit shader is reached through its group only.
    const std::vector<std::wstring> programs = {L"AnyHit", L"Hits", L"RayGen", L"ShadowMiss"};
    // The names are sorted and are those the pipeline can address: four symbols and one group,
    // less the Closest that the group has taken in, makes four. ShadowMiss appears under its
    // export name.
    EXPECT_EQ(parts.programNames, programs);
    const auto &shaderConfig = *static_cast<const RAYTRACING_SHADER_CONFIG *>(parts.subobjects[2].pDesc);
    EXPECT_EQ(shaderConfig.MaxPayloadSizeInBytes, 20u);
    EXPECT_EQ(shaderConfig.MaxAttributeSizeInBytes, 8u);
    const auto &configAssociation = *static_cast<const SUBOBJECT_TO_EXPORTS_ASSOCIATION *>(parts.subobjects[3].pDesc);
    // The association holds the address of an element of the same vector. If the vector grew after
    // this was set, the pointer would be left dangling, so its storage has to be settled before.
    EXPECT_EQ(configAssociation.pSubobjectToAssociate, &parts.subobjects[2]);
    EXPECT_EQ(associated(configAssociation), programs);

    EXPECT_EQ(static_cast<const LOCAL_ROOT_SIGNATURE *>(parts.subobjects[4].pDesc)->pLocalRootSignature, local);
    const auto &rootAssociation = *static_cast<const SUBOBJECT_TO_EXPORTS_ASSOCIATION *>(parts.subobjects[5].pDesc);
    EXPECT_EQ(rootAssociation.pSubobjectToAssociate, &parts.subobjects[4]);
    // Unlike the shader configuration, the local root signature is tied to the library's functions
    // themselves, in the order of the symbols: Closest is named and its group Hits is not.
    EXPECT_EQ(associated(rootAssociation), (std::vector<std::wstring>{L"RayGen", L"ShadowMiss", L"Closest", L"AnyHit"}));
    EXPECT_EQ(static_cast<const GLOBAL_ROOT_SIGNATURE *>(parts.subobjects[6].pDesc)->pGlobalRootSignature, emptyGlobal);
    // The empty local signature has no association of its own: the subobject after it is already
    // the state-object configuration.
    EXPECT_EQ(static_cast<const LOCAL_ROOT_SIGNATURE *>(parts.subobjects[7].pDesc)->pLocalRootSignature, emptyLocal);
    // This flag answers stateUpdateEnabled, set in the description above; a pipeline has to carry
    // it from its creation for programs to be added later.
    EXPECT_EQ(static_cast<const STATE_OBJECT_CONFIG *>(parts.subobjects[8].pDesc)->Flags, STATE_OBJECT_FLAG_ALLOW_STATE_OBJECT_ADDITIONS);
    EXPECT_EQ(static_cast<const RAYTRACING_PIPELINE_CONFIG *>(parts.subobjects[9].pDesc)->MaxTraceRecursionDepth, 2u);
}

// The four numbers of a group are its offset in the table buffer, size, stride and first entry.
TEST(D3D12Raytracing, DispatchRegionsStartAtTheirFirstEntry) {
    RenderShaderBindingGroupsInfo groups;
    groups.rayGen = {0, 64, 64, 0};
    groups.miss = {64, 128, 64, 1};
    groups.hitGroup = {192, 64, 64, 0};
    const DISPATCH_RAYS_DESC d = d3d12rt::dispatchRaysDesc(0x10000, groups, 320, 240, 1);
    EXPECT_EQ(d.RayGenerationShaderRecord.StartAddress, 0x10000u);
    EXPECT_EQ(d.RayGenerationShaderRecord.SizeInBytes, 64u);
    // The start is base plus offset plus first entry times stride: 0x10000 + 64 + 1 * 64 is
    // 0x10080. The ray generation and hit regions have first entry 0 and start at their offsets.
    EXPECT_EQ(d.MissShaderTable.StartAddress, 0x10000u + 64 + 64);
    EXPECT_EQ(d.MissShaderTable.SizeInBytes, 128u);
    EXPECT_EQ(d.MissShaderTable.StrideInBytes, 64u);
    EXPECT_EQ(d.HitGroupTable.StartAddress, 0x10000u + 192);
    // The callable group was never filled in. Its address must be 0 and not the buffer's base,
    // which would look like a table that exists.
    EXPECT_EQ(d.CallableShaderTable.StartAddress, 0u) << "an empty region is no region";
    EXPECT_EQ(d.CallableShaderTable.SizeInBytes, 0u);
    EXPECT_EQ(d.Width * d.Height * d.Depth, 320u * 240u);
}

// The report is built from plain records, so it can be checked without a removed device. Each list
// that stopped midway gets a heading and a window of operations around the stop, and the page
// fault comes last.
TEST(D3D12Raytracing, RemovalReportShowsTheOperationsAroundTheStop) {
    std::vector<int32_t> operations(30);
    // Operation codes start at 100 so that they cannot be mistaken for the indices printed beside
    // them: operation 4 shows as 104.
    for (int32_t i = 0; i < 30; i++) operations[size_t(i)] = 100 + i;
    // Operation 20 has two contexts, and the later one is expected in the report.
    const d3d12dred::BreadcrumbContext contexts[] = {{19, L"draw 3 verts x 1 fb 320x240"}, {20, L"first"}, {20, L"clearColor att 0"}};
    std::vector<d3d12dred::BreadcrumbNode> nodes(3);
    // Stopped at operation 20 of 30: operations 4 to 23 are shown.
    nodes[0] = {L"frame", L"direct", 30, 20, operations.data(), contexts, 3};
    // A list that finished prints nothing.
    nodes[1] = {L"done", L"direct", 5, 5, operations.data(), nullptr, 0};
    // Unnamed, stopped at its first operation of two.
    nodes[2] = {nullptr, nullptr, 2, 0, operations.data(), nullptr, 0};
    const uint64_t fault = 0xFEDC0000ull;
    const std::string report = d3d12dred::formatReport(nodes.data(), 3, &fault);

    std::string expected = "(AESK) DRED list frame queue direct: 20 of 30 ops done\n";
    // The window is 16 operations before the stop, the stop itself and 3 after it: 20 - 16 is 4,
    // and 23 is the last.
    for (int op = 4; op < 24; op++) {
        const char *context = op == 19 ? "draw 3 verts x 1 fb 320x240" : op == 20 ? "clearColor att 0" : "";
        // The arrow marks the first operation not known to be done, so that line ends in op 20 =
        // 120 clearColor att 0. A line without a context still ends in the space before it.
        expected += "(AESK)   " + std::string(op == 20 ? "->" : "  ") + " op " + std::to_string(op) + " = " +
                    std::to_string(100 + op) + " " + context + "\n";
    }
    // Missing names become question marks. The window is cut to what exists, here operations 0 and
    // 1, and does not reach below 0 or past the count.
    expected += "(AESK) DRED list ? queue ?: 0 of 2 ops done\n";
    expected += "(AESK)   -> op 0 = 100 \n(AESK)      op 1 = 101 \n";
    expected += "(AESK) DRED page fault VA 0xFEDC0000\n";
    EXPECT_EQ(report, expected);
    // The second node alone is a finished list, so with no fault address either the report is an
    // empty string, not a heading with nothing under it.
    EXPECT_EQ(d3d12dred::formatReport(nodes.data() + 1, 1, nullptr), "") << "no fault address, no line";
}

} // namespace
