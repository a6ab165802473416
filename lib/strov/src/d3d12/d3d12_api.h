// The Direct3D 12 and DXGI headers of the MinGW-w64 runtime, plus the few
// newer declarations this back end uses that those headers lack, written from
// Microsoft's published interface definitions (IIDs, method order, layouts).
#pragma once

// Methods that return a structure use the Microsoft calling convention only
// in the headers' explicit form (the structure comes back through a pointer).
#ifndef WIDL_EXPLICIT_AGGREGATE_RETURNS
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#endif

#include <windows.h>
#include <d3d12.h>
#include <d3d12sdklayers.h>
#include <dxgi1_6.h>

namespace strov::d3d12api {

// Heap type whose memory is device-local and CPU-writable (resizable BAR).
constexpr D3D12_HEAP_TYPE HEAP_TYPE_GPU_UPLOAD = D3D12_HEAP_TYPE(5);

// Ray-tracing tier that adds inline ray tracing and state-object additions.
constexpr D3D12_RAYTRACING_TIER RAYTRACING_TIER_1_1 = D3D12_RAYTRACING_TIER(11);

// Device-removed extended data (DRED) settings, from D3D12GetDebugInterface.
enum DRED_ENABLEMENT : int { DRED_ENABLEMENT_SYSTEM_CONTROLLED = 0, DRED_ENABLEMENT_FORCED_OFF = 1, DRED_ENABLEMENT_FORCED_ON = 2 };

// A COM interface is called by position in its method table, so the order of the declarations is
// the binary contract. IUnknown takes slots 0 to 2, which puts these three at 3 to 5. A method
// added or moved, or a virtual destructor, would send calls to the wrong function. The settings
// must be made before the device is created to have an effect on it.
struct ID3D12DeviceRemovedExtendedDataSettings : public IUnknown {
    virtual void STDMETHODCALLTYPE SetAutoBreadcrumbsEnablement(DRED_ENABLEMENT enablement) = 0;
    virtual void STDMETHODCALLTYPE SetPageFaultEnablement(DRED_ENABLEMENT enablement) = 0;
    virtual void STDMETHODCALLTYPE SetWatsonDumpEnablement(DRED_ENABLEMENT enablement) = 0;
};

struct ID3D12DeviceRemovedExtendedDataSettings1 : public ID3D12DeviceRemovedExtendedDataSettings {
    virtual void STDMETHODCALLTYPE SetBreadcrumbContextEnablement(DRED_ENABLEMENT enablement) = 0;
};

// {DBD5AE51-3317-4F0A-ADF9-1D7CEDCAAE0B}
constexpr GUID IID_ID3D12DeviceRemovedExtendedDataSettings1 = {
    0xdbd5ae51, 0x3317, 0x4f0a, {0xad, 0xf9, 0x1d, 0x7c, 0xed, 0xca, 0xae, 0x0b}};

// The removal diagnostics read after a device removal: the operations each
// command list had recorded and how far the GPU got, and the faulting address.
enum AUTO_BREADCRUMB_OP : int {};

// Ties a string to one operation: BreadcrumbIndex is a position in the pCommandHistory of the node
// that holds this record.
struct DRED_BREADCRUMB_CONTEXT {
    UINT BreadcrumbIndex;
    const wchar_t *pContextString;
};

// One node per command list, chained through pNext until null. The runtime fills and owns these
// records, so the field order and types must match its layout exactly, and the back end only reads
// them.
struct AUTO_BREADCRUMB_NODE1 {
    const char *pCommandListDebugNameA;
    const wchar_t *pCommandListDebugNameW;
    const char *pCommandQueueDebugNameA;
    const wchar_t *pCommandQueueDebugNameW;
    ID3D12GraphicsCommandList *pCommandList;
    ID3D12CommandQueue *pCommandQueue;
    UINT BreadcrumbCount;
    // Points to the number of operations the GPU has completed, to be compared with
    // BreadcrumbCount. With a count of 10 and a value of 4, operations 0 to 3 are done and
    // pCommandHistory[4] is the first one not known to have finished. Equal numbers mean the list
    // ran to its end.
    const UINT *pLastBreadcrumbValue;
    const AUTO_BREADCRUMB_OP *pCommandHistory;
    const AUTO_BREADCRUMB_NODE1 *pNext;
    UINT BreadcrumbContextsCount;
    DRED_BREADCRUMB_CONTEXT *pBreadcrumbContexts;
};

struct DRED_AUTO_BREADCRUMBS_OUTPUT1 {
    const AUTO_BREADCRUMB_NODE1 *pHeadAutoBreadcrumbNode;
};

// Left incomplete: the output below holds only pointers to it, which is enough for the layout but
// does not let code follow the nodes.
struct DRED_ALLOCATION_NODE1;

struct DRED_PAGE_FAULT_OUTPUT1 {
    D3D12_GPU_VIRTUAL_ADDRESS PageFaultVA;
    const DRED_ALLOCATION_NODE1 *pHeadExistingAllocationNode;
    // Allocations around the faulting address that had already been freed. A match here points to
    // a resource released while the GPU was still using it, whereas the list above holds
    // allocations that still exist.
    const DRED_ALLOCATION_NODE1 *pHeadRecentFreedAllocationNode;
};

// The first version's two outputs carry older records this back end never reads.
struct ID3D12DeviceRemovedExtendedData : public IUnknown {
    // These two keep slots 3 and 4 occupied, so that the typed methods of the derived interface
    // land on 5 and 6.
    virtual HRESULT STDMETHODCALLTYPE GetAutoBreadcrumbsOutput(void *output) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageFaultAllocationOutput(void *output) = 0;
};

struct ID3D12DeviceRemovedExtendedData1 : public ID3D12DeviceRemovedExtendedData {
    virtual HRESULT STDMETHODCALLTYPE GetAutoBreadcrumbsOutput1(DRED_AUTO_BREADCRUMBS_OUTPUT1 *output) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageFaultAllocationOutput1(DRED_PAGE_FAULT_OUTPUT1 *output) = 0;
};

// {9727A022-CF1D-4DDA-9EBA-EFFA653FC506}
constexpr GUID IID_ID3D12DeviceRemovedExtendedData1 = {
    0x9727a022, 0xcf1d, 0x4dda, {0x9e, 0xba, 0xef, 0xfa, 0x65, 0x3f, 0xc5, 0x06}};

// ---------------------------------------------------------------------------
// Ray tracing: state objects, acceleration-structure builds, ray dispatch.

constexpr D3D12_SRV_DIMENSION SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE = D3D12_SRV_DIMENSION(20);

// The numbers are read by the runtime. The gap at 4 belongs to the numbering: closing it would
// turn DXIL_LIBRARY and all that follow into other kinds.
enum STATE_SUBOBJECT_TYPE : int {
    STATE_SUBOBJECT_TYPE_STATE_OBJECT_CONFIG = 0,
    STATE_SUBOBJECT_TYPE_GLOBAL_ROOT_SIGNATURE = 1,
    STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE = 2,
    STATE_SUBOBJECT_TYPE_NODE_MASK = 3,
    STATE_SUBOBJECT_TYPE_DXIL_LIBRARY = 5,
    STATE_SUBOBJECT_TYPE_EXISTING_COLLECTION = 6,
    STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION = 7,
    STATE_SUBOBJECT_TYPE_DXIL_SUBOBJECT_TO_EXPORTS_ASSOCIATION = 8,
    STATE_SUBOBJECT_TYPE_RAYTRACING_SHADER_CONFIG = 9,
    STATE_SUBOBJECT_TYPE_RAYTRACING_PIPELINE_CONFIG = 10,
    STATE_SUBOBJECT_TYPE_HIT_GROUP = 11,
};

struct STATE_SUBOBJECT {
    STATE_SUBOBJECT_TYPE Type;
    // What this points to depends on Type, and the compiler cannot check the pair: DXIL_LIBRARY
    // needs a DXIL_LIBRARY_DESC, and GLOBAL_ROOT_SIGNATURE needs the struct that holds the root
    // signature pointer, not the root signature itself. The target must stay alive until the state
    // object has been created.
    const void *pDesc;
};

// Growing a state object with AddToStateObject requires this flag on the existing object and on
// the addition as well.
enum STATE_OBJECT_FLAGS : int { STATE_OBJECT_FLAG_NONE = 0, STATE_OBJECT_FLAG_ALLOW_STATE_OBJECT_ADDITIONS = 4 };
struct STATE_OBJECT_CONFIG {
    STATE_OBJECT_FLAGS Flags;
};
struct GLOBAL_ROOT_SIGNATURE {
    ID3D12RootSignature *pGlobalRootSignature;
};
// A local root signature takes its arguments from the shader record in the binding table, whereas
// a global one takes them from the command list.
struct LOCAL_ROOT_SIGNATURE {
    ID3D12RootSignature *pLocalRootSignature;
};

struct EXPORT_DESC {
    LPCWSTR Name;
    // The function's name inside the library when Name is to be a new one, or null when Name
    // already is the library's own. To publish "miss" as "shadowMiss", Name is "shadowMiss" and
    // this is "miss".
    LPCWSTR ExportToRename;
    UINT Flags;
};
struct DXIL_LIBRARY_DESC {
    D3D12_SHADER_BYTECODE DXILLibrary;
    // Zero, with a null pExports, exports everything the library contains.
    UINT NumExports;
    EXPORT_DESC *pExports;
};
struct SUBOBJECT_TO_EXPORTS_ASSOCIATION {
    // Must point at the element inside the very array given to STATE_OBJECT_DESC, not at a copy.
    // If that array is a vector that grows afterwards, its elements move and this pointer dangles,
    // so reserve the space first or set the pointer last.
    const STATE_SUBOBJECT *pSubobjectToAssociate;
    UINT NumExports;
    LPCWSTR *pExports;
};

enum HIT_GROUP_TYPE : int { HIT_GROUP_TYPE_TRIANGLES = 0, HIT_GROUP_TYPE_PROCEDURAL_PRIMITIVE = 1 };
// Unused shader imports are null, and a TRIANGLES group has no intersection shader. HitGroupExport
// is the name under which the group's identifier is looked up for the binding table; the shaders
// it imports are not looked up for that on their own.
struct HIT_GROUP_DESC {
    LPCWSTR HitGroupExport;
    HIT_GROUP_TYPE Type;
    LPCWSTR AnyHitShaderImport;
    LPCWSTR ClosestHitShaderImport;
    LPCWSTR IntersectionShaderImport;
};

// Both sizes are in bytes and limit all shaders associated with this config. The built-in triangle
// attributes are two floats, so hit shaders for triangles need at least 8.
struct RAYTRACING_SHADER_CONFIG {
    UINT MaxPayloadSizeInBytes;
    UINT MaxAttributeSizeInBytes;
};
struct RAYTRACING_PIPELINE_CONFIG {
    // Counts nested traces: 1 lets the ray generation shader trace but not the hit shaders it
    // reaches, and 2 allows one further level, such as a shadow ray from a closest-hit shader.
    UINT MaxTraceRecursionDepth;
};

enum STATE_OBJECT_TYPE : int { STATE_OBJECT_TYPE_COLLECTION = 0, STATE_OBJECT_TYPE_RAYTRACING_PIPELINE = 3 };
struct STATE_OBJECT_DESC {
    STATE_OBJECT_TYPE Type;
    UINT NumSubobjects;
    const STATE_SUBOBJECT *pSubobjects;
};

// Not the numbers of RenderAccelerationStructureType, where top level is 1 and bottom level is 2.
// A cast would turn a top-level structure into BOTTOM_LEVEL, so the value has to be mapped.
enum RAYTRACING_ACCELERATION_STRUCTURE_TYPE : int {
    RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL = 0,
    RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL = 1,
};
enum ELEMENTS_LAYOUT : int { ELEMENTS_LAYOUT_ARRAY = 0, ELEMENTS_LAYOUT_ARRAY_OF_POINTERS = 1 };

// The geometry records are the 56-byte D3D12_RAYTRACING_GEOMETRY_DESC that
// the layout functions write; the build reads them where they are.
struct BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS {
    RAYTRACING_ACCELERATION_STRUCTURE_TYPE Type;
    UINT Flags;
    // Counts instances for a top-level structure and geometry records for a bottom-level one.
    UINT NumDescs;
    ELEMENTS_LAYOUT DescsLayout;
    // Type decides which member is read. InstanceDescs is a GPU address, so the instance records
    // must already be in a buffer, while pGeometryDescs is ordinary CPU memory that is read during
    // the call. With ELEMENTS_LAYOUT_ARRAY the records lie one after another.
    union {
        D3D12_GPU_VIRTUAL_ADDRESS InstanceDescs;
        const void *pGeometryDescs;
    };
};
// Destination and scratch addresses must be multiples of 256. The source is 0 for a fresh build
// and is used only when an existing structure is updated.
struct BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC {
    D3D12_GPU_VIRTUAL_ADDRESS DestAccelerationStructureData;
    BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS Inputs;
    D3D12_GPU_VIRTUAL_ADDRESS SourceAccelerationStructureData;
    D3D12_GPU_VIRTUAL_ADDRESS ScratchAccelerationStructureData;
};
// Upper bounds for the inputs they were asked for. A build with other flags or more geometry may
// need more, so query and build should use the same inputs. The update size matters only for
// structures built to allow updates.
struct RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO {
    UINT64 ResultDataMaxSizeInBytes;
    UINT64 ScratchDataSizeInBytes;
    UINT64 UpdateScratchDataSizeInBytes;
};

// Has no stride because a dispatch runs exactly one ray generation record; the other tables are
// indexed and need one.
struct GPU_VIRTUAL_ADDRESS_RANGE {
    D3D12_GPU_VIRTUAL_ADDRESS StartAddress;
    UINT64 SizeInBytes;
};
struct GPU_VIRTUAL_ADDRESS_RANGE_AND_STRIDE {
    D3D12_GPU_VIRTUAL_ADDRESS StartAddress;
    UINT64 SizeInBytes;
    UINT64 StrideInBytes;
};
// There is no field for a start index, so another ray generation record is chosen by moving
// StartAddress: with 64-byte records the third one begins 128 bytes after the first. Tables must
// start at multiples of 64, and strides are multiples of 32. One ray generation shader runs for
// each of Width x Height x Depth, so a flat image needs a Depth of 1, not 0.
struct DISPATCH_RAYS_DESC {
    GPU_VIRTUAL_ADDRESS_RANGE RayGenerationShaderRecord;
    GPU_VIRTUAL_ADDRESS_RANGE_AND_STRIDE MissShaderTable;
    GPU_VIRTUAL_ADDRESS_RANGE_AND_STRIDE HitGroupTable;
    GPU_VIRTUAL_ADDRESS_RANGE_AND_STRIDE CallableShaderTable;
    UINT Width;
    UINT Height;
    UINT Depth;
};

// Adds no methods. Names and identifiers are reached by querying the object for
// ID3D12StateObjectProperties.
struct ID3D12StateObject : public ID3D12Pageable {};

struct ID3D12StateObjectProperties : public IUnknown {
    // Returns a pointer to 32 bytes to copy into a shader record, or null when no such export
    // exists. The memory belongs to the state object, so copy it before the object is released.
    virtual void *STDMETHODCALLTYPE GetShaderIdentifier(LPCWSTR exportName) = 0;
    virtual UINT64 STDMETHODCALLTYPE GetShaderStackSize(LPCWSTR exportName) = 0;
    virtual UINT64 STDMETHODCALLTYPE GetPipelineStackSize() = 0;
    virtual void STDMETHODCALLTYPE SetPipelineStackSize(UINT64 pipelineStackSizeInBytes) = 0;
};

// The device versions between the headers' last one and the one with ray
// tracing. Methods this back end never calls keep their place in the table
// with untyped parameters; only their order matters.
struct ID3D12Device2 : public ID3D12Device1 {
    virtual HRESULT STDMETHODCALLTYPE CreatePipelineState(const void *desc, REFIID riid, void **pipelineState) = 0;
};
// These chained structs must stay in this order without a gap. Between the last method of
// ID3D12Device1 and CreateStateObject lie 1 + 3 + 6 + 5 = 15 slots, and dropping any one of them
// would shift every later call.
struct ID3D12Device3 : public ID3D12Device2 {
    virtual HRESULT STDMETHODCALLTYPE OpenExistingHeapFromAddress(const void *address, REFIID riid, void **heap) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenExistingHeapFromFileMapping(HANDLE fileMapping, REFIID riid, void **heap) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnqueueMakeResident(UINT flags, UINT numObjects, ID3D12Pageable *const *objects,
                                                          ID3D12Fence *fenceToSignal, UINT64 fenceValueToSignal) = 0;
};
struct ID3D12Device4 : public ID3D12Device3 {
    virtual HRESULT STDMETHODCALLTYPE CreateCommandList1(UINT nodeMask, D3D12_COMMAND_LIST_TYPE type, UINT flags, REFIID riid,
                                                         void **commandList) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateProtectedResourceSession(const void *desc, REFIID riid, void **session) = 0;
    // The enum parameters are declared as UINT and the structures as untyped pointers. The widths
    // are the same, so the call is unchanged, but the compiler no longer checks the arguments.
    virtual HRESULT STDMETHODCALLTYPE CreateCommittedResource1(const void *heapProperties, UINT heapFlags, const void *desc,
                                                               UINT initialState, const void *clearValue, void *session,
                                                               REFIID riid, void **resource) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateHeap1(const void *desc, void *session, REFIID riid, void **heap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReservedResource1(const void *desc, UINT initialState, const void *clearValue,
                                                              void *session, REFIID riid, void **resource) = 0;
    // Returns a structure: in the explicit form, through its first argument.
    virtual void *STDMETHODCALLTYPE GetResourceAllocationInfo1(void *result, UINT visibleMask, UINT numResourceDescs,
                                                               const void *resourceDescs, void *allocationInfo1) = 0;
};
struct ID3D12Device5 : public ID3D12Device4 {
    virtual HRESULT STDMETHODCALLTYPE CreateLifetimeTracker(void *owner, REFIID riid, void **tracker) = 0;
    virtual void STDMETHODCALLTYPE RemoveDevice() = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumerateMetaCommands(UINT *numMetaCommands, void *descs) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumerateMetaCommandParameters(REFGUID commandId, UINT stage, UINT *totalStructureSize,
                                                                     UINT *parameterCount, void *parameterDescs) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateMetaCommand(REFGUID commandId, UINT nodeMask, const void *creationParameters,
                                                        SIZE_T creationParametersSize, REFIID riid, void **metaCommand) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateStateObject(const STATE_OBJECT_DESC *desc, REFIID riid, void **stateObject) = 0;
    // Computes sizes on the CPU without recording any work. It takes the same inputs structure
    // that the build description embeds, so one filled structure can serve both calls. There is no
    // result code; the answer is only in info.
    virtual void STDMETHODCALLTYPE GetRaytracingAccelerationStructurePrebuildInfo(
        const BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS *desc, RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO *info) = 0;
    virtual int STDMETHODCALLTYPE CheckDriverMatchingIdentifier(UINT serializedDataType, const void *identifierToCheck) = 0;
};
struct ID3D12Device6 : public ID3D12Device5 {
    virtual HRESULT STDMETHODCALLTYPE SetBackgroundProcessingMode(UINT mode, UINT measurementsAction, HANDLE eventToSignalUponCompletion,
                                                                  BOOL *furtherMeasurementsDesired) = 0;
};
struct ID3D12Device7 : public ID3D12Device6 {
    // The grown pipeline comes back as a new object and stateObjectToGrowFrom stays as it was, so
    // later dispatches must bind the new one to reach the added shaders.
    virtual HRESULT STDMETHODCALLTYPE AddToStateObject(const STATE_OBJECT_DESC *addition, ID3D12StateObject *stateObjectToGrowFrom,
                                                       REFIID riid, void **newStateObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateProtectedResourceSession1(const void *desc, REFIID riid, void **session) = 0;
};

// Like the device versions, this one is there to hold its slot, so that the methods of
// ID3D12GraphicsCommandList4 start at the right position.
struct ID3D12GraphicsCommandList3 : public ID3D12GraphicsCommandList2 {
    virtual void STDMETHODCALLTYPE SetProtectedResourceSession(void *protectedResourceSession) = 0;
};
struct ID3D12GraphicsCommandList4 : public ID3D12GraphicsCommandList3 {
    virtual void STDMETHODCALLTYPE BeginRenderPass(UINT numRenderTargets, const void *renderTargets, const void *depthStencil,
                                                   UINT flags) = 0;
    virtual void STDMETHODCALLTYPE EndRenderPass() = 0;
    virtual void STDMETHODCALLTYPE InitializeMetaCommand(void *metaCommand, const void *initializationParametersData,
                                                         SIZE_T initializationParametersDataSizeInBytes) = 0;
    virtual void STDMETHODCALLTYPE ExecuteMetaCommand(void *metaCommand, const void *executionParametersData,
                                                      SIZE_T executionParametersDataSizeInBytes) = 0;
    // Only records the build. The scratch and input buffers must live until the GPU has run it,
    // and a UAV barrier on the result is needed before a top-level build or a dispatch reads it.
    // Without postbuild information, pass 0 and null.
    virtual void STDMETHODCALLTYPE BuildRaytracingAccelerationStructure(const BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC *desc,
                                                                        UINT numPostbuildInfoDescs, const void *postbuildInfoDescs) = 0;
    virtual void STDMETHODCALLTYPE EmitRaytracingAccelerationStructurePostbuildInfo(const void *desc, UINT numSourceAccelerationStructures,
                                                                                    const D3D12_GPU_VIRTUAL_ADDRESS *sourceAccelerationStructureData) = 0;
    virtual void STDMETHODCALLTYPE CopyRaytracingAccelerationStructure(D3D12_GPU_VIRTUAL_ADDRESS destAccelerationStructureData,
                                                                       D3D12_GPU_VIRTUAL_ADDRESS sourceAccelerationStructureData,
                                                                       UINT mode) = 0;
    // Binds a ray-tracing state object, unlike the SetPipelineState of the base interface, which
    // takes graphics and compute pipelines. It must come before DispatchRays.
    virtual void STDMETHODCALLTYPE SetPipelineState1(ID3D12StateObject *stateObject) = 0;
    virtual void STDMETHODCALLTYPE DispatchRays(const DISPATCH_RAYS_DESC *desc) = 0;
};

// {8B4F173B-2FEA-4B80-8F58-4307191AB95D}
constexpr GUID IID_ID3D12Device5 = {0x8b4f173b, 0x2fea, 0x4b80, {0x8f, 0x58, 0x43, 0x07, 0x19, 0x1a, 0xb9, 0x5d}};
// {5C014B53-68A1-4B9B-8BD1-DD6046B9358B}
constexpr GUID IID_ID3D12Device7 = {0x5c014b53, 0x68a1, 0x4b9b, {0x8b, 0xd1, 0xdd, 0x60, 0x46, 0xb9, 0x35, 0x8b}};
// {8754318E-D3A9-4541-98CF-645B50DC4874}
constexpr GUID IID_ID3D12GraphicsCommandList4 = {0x8754318e, 0xd3a9, 0x4541, {0x98, 0xcf, 0x64, 0x5b, 0x50, 0xdc, 0x48, 0x74}};
// {47016943-FCA8-4594-93EA-AF258B55346D}
constexpr GUID IID_ID3D12StateObject = {0x47016943, 0xfca8, 0x4594, {0x93, 0xea, 0xaf, 0x25, 0x8b, 0x55, 0x34, 0x6d}};
// {DE5FA827-9BF9-4F26-89FF-D7F56FDE3860}
constexpr GUID IID_ID3D12StateObjectProperties = {0xde5fa827, 0x9bf9, 0x4f26, {0x89, 0xff, 0xd7, 0xf5, 0x6f, 0xde, 0x38, 0x60}};

// The info queue with a message callback.
typedef void(STDMETHODCALLTYPE *MessageFunc)(D3D12_MESSAGE_CATEGORY category, D3D12_MESSAGE_SEVERITY severity,
                                             D3D12_MESSAGE_ID id, LPCSTR description, void *context);

// With NONE the callback receives only messages that pass the queue's storage filters;
// IGNORE_FILTERS delivers the filtered ones too.
enum MESSAGE_CALLBACK_FLAGS : int { MESSAGE_CALLBACK_FLAG_NONE = 0, MESSAGE_CALLBACK_IGNORE_FILTERS = 1 };

// Exists only with the debug layer active and a runtime new enough to offer it, so the query for
// it can fail and the caller must cope without.
struct ID3D12InfoQueue1 : public ID3D12InfoQueue {
    // The context pointer is handed back unchanged on each message and must stay valid until the
    // callback is unregistered. Messages can arrive on whichever thread made the offending call,
    // so the callback has to be thread-safe. Keep the cookie: it is the only handle with which
    // UnregisterMessageCallback can remove the callback.
    virtual HRESULT STDMETHODCALLTYPE RegisterMessageCallback(MessageFunc callbackFunc, MESSAGE_CALLBACK_FLAGS callbackFilterFlags,
                                                              void *context, DWORD *callbackCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnregisterMessageCallback(DWORD callbackCookie) = 0;
};

// {2852DD88-B484-4C0C-B6B1-67168500E600}
constexpr GUID IID_ID3D12InfoQueue1 = {0x2852dd88, 0xb484, 0x4c0c, {0xb6, 0xb1, 0x67, 0x16, 0x85, 0x00, 0xe6, 0x00}};

} // namespace strov::d3d12api
