// A recording stand-in for the Direct3D 12 graphics command list: the
// strov command list records into it, and the tests read back what it was
// asked to do, one line per call that matters.
#pragma once

#include "d3d12/d3d12_api.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace strov::testing {

// Calls come in through the overrides and leave a trace in the public fields, in the order they
// were made. Overrides with something to tell pass their arguments to log, recordBarriers or
// recordMarker, which add one line to calls; the others have empty bodies, so a test cannot learn
// from calls that they were reached. The interface is abstract, so each method needs an override
// here even if it does nothing. No GPU, device or driver takes part, and the arguments are not
// checked as a real list would check them.
class RecordingCommandList : public d3d12api::ID3D12GraphicsCommandList4 {
public:
    // The type is just what GetType answers; a copy or compute list made here accepts draws all
    // the same.
    explicit RecordingCommandList(D3D12_COMMAND_LIST_TYPE type = D3D12_COMMAND_LIST_TYPE_DIRECT) : type(type) {}

    // Quiet: calls are taken and nothing is kept (timing strov alone).
    bool quiet = false;
    // Lines pile up over the life of the object, since neither Reset nor ClearState empties them.
    // A test that looks at one step alone has to clear the vector before it.
    std::vector<std::string> calls;
    // All barriers one after another, without the bounds of the calls: a call with three barriers
    // adds three entries here and one line to calls. The resource pointers inside are copied
    // without a reference, so they may be compared later but not relied on to be alive.
    std::vector<D3D12_RESOURCE_BARRIER> barriers;
    std::wstring lastMarker;
    // The size as the caller gave it, kept beside the text so that a test can check the two agree.
    // With 2-byte characters, a two-letter marker with its terminator is 6 bytes.
    UINT lastMarkerSize = 0;
    std::vector<d3d12api::DISPATCH_RAYS_DESC> dispatches;
    // The record is copied, but a pointer inside it still leads to the caller's memory, such as
    // the geometry descriptions of a bottom-level build.
    std::vector<d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC> builds;

    // No other interface is ever handed out, not even IUnknown, so code under test has to be given
    // this object directly. COM asks for the output to be null when the answer is a refusal.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // References are not counted and Release never deletes. The object belongs to the test, may
    // live on the stack, and has to outlive whatever records into it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT *, void *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetName(const WCHAR *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void **) override { return S_OK; }
    D3D12_COMMAND_LIST_TYPE STDMETHODCALLTYPE GetType() override { return type; }
    // Closing and resetting succeed without any effect, and calls made after Close are still
    // recorded.
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reset(ID3D12CommandAllocator *, ID3D12PipelineState *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ClearState(ID3D12PipelineState *) override { return S_OK; }
    // The four numbers appear in the order of the parameters: a plain triangle gives DrawInstanced
    // 3 1 0 0.
    void STDMETHODCALLTYPE DrawInstanced(UINT vertex_count_per_instance, UINT instance_count, UINT start_vertex_location, UINT start_instance_location) override { log("DrawInstanced %u %u %u %u", vertex_count_per_instance, instance_count, start_vertex_location, start_instance_location); }
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT, UINT, UINT, INT, UINT) override {}
    void STDMETHODCALLTYPE Dispatch(UINT x, UINT u, UINT z) override { log("Dispatch %u %u %u", x, u, z); }
    void STDMETHODCALLTYPE CopyBufferRegion(ID3D12Resource *, UINT64, ID3D12Resource *, UINT64, UINT64) override {}
    // Just the fact of the copy is kept. Tests can count such lines and see where they stand among
    // the barriers, but not which resources were involved.
    void STDMETHODCALLTYPE CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION *, UINT, UINT, UINT, const D3D12_TEXTURE_COPY_LOCATION *, const D3D12_BOX *) override { log("CopyTextureRegion"); }
    void STDMETHODCALLTYPE CopyResource(ID3D12Resource *, ID3D12Resource *) override {}
    void STDMETHODCALLTYPE CopyTiles(ID3D12Resource *, const D3D12_TILED_RESOURCE_COORDINATE *, const D3D12_TILE_REGION_SIZE *, ID3D12Resource *, UINT64, D3D12_TILE_COPY_FLAGS) override {}
    void STDMETHODCALLTYPE ResolveSubresource(ID3D12Resource *, UINT, ID3D12Resource *, UINT, DXGI_FORMAT) override { log("ResolveSubresource"); }
    // An enum goes through the variable arguments as a number, and the cast makes it match the %u.
    // A triangle list is 4.
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY primitive_topology) override { log("IASetPrimitiveTopology %u", unsigned(primitive_topology)); }
    void STDMETHODCALLTYPE RSSetViewports(UINT, const D3D12_VIEWPORT *) override {}
    void STDMETHODCALLTYPE RSSetScissorRects(UINT, const D3D12_RECT *) override {}
    void STDMETHODCALLTYPE OMSetBlendFactor(const FLOAT[4]) override {}
    void STDMETHODCALLTYPE OMSetStencilRef(UINT stencil_ref) override { log("OMSetStencilRef %u", stencil_ref); }
    void STDMETHODCALLTYPE SetPipelineState(ID3D12PipelineState *) override {}
    void STDMETHODCALLTYPE ResourceBarrier(UINT barrier_count, const D3D12_RESOURCE_BARRIER *barriers) override { recordBarriers(barrier_count, barriers); }
    void STDMETHODCALLTYPE ExecuteBundle(ID3D12GraphicsCommandList *) override {}
    void STDMETHODCALLTYPE SetDescriptorHeaps(UINT heap_count, ID3D12DescriptorHeap *const *) override { log("SetDescriptorHeaps %u", heap_count); }
    void STDMETHODCALLTYPE SetComputeRootSignature(ID3D12RootSignature *) override {}
    void STDMETHODCALLTYPE SetGraphicsRootSignature(ID3D12RootSignature *) override {}
    void STDMETHODCALLTYPE SetComputeRootDescriptorTable(UINT, D3D12_GPU_DESCRIPTOR_HANDLE) override {}
    void STDMETHODCALLTYPE SetGraphicsRootDescriptorTable(UINT, D3D12_GPU_DESCRIPTOR_HANDLE) override {}
    void STDMETHODCALLTYPE SetComputeRoot32BitConstant(UINT, UINT, UINT) override {}
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstant(UINT, UINT, UINT) override {}
    void STDMETHODCALLTYPE SetComputeRoot32BitConstants(UINT, UINT, const void *, UINT) override {}
    // The constants themselves are dropped; the line has the root parameter, the number of 32-bit
    // values and the offset, so sixteen values at the start of parameter 0 give 0 16 0.
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstants(UINT root_parameter_index, UINT constant_count, const void *, UINT dst_offset) override { log("SetGraphicsRoot32BitConstants %u %u %u", root_parameter_index, constant_count, dst_offset); }
    void STDMETHODCALLTYPE SetComputeRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {}
    void STDMETHODCALLTYPE SetGraphicsRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {}
    void STDMETHODCALLTYPE SetComputeRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {}
    void STDMETHODCALLTYPE SetGraphicsRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {}
    void STDMETHODCALLTYPE SetComputeRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {}
    void STDMETHODCALLTYPE SetGraphicsRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {}
    void STDMETHODCALLTYPE IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW *) override {}
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT, UINT, const D3D12_VERTEX_BUFFER_VIEW *) override {}
    void STDMETHODCALLTYPE SOSetTargets(UINT, UINT, const D3D12_STREAM_OUTPUT_BUFFER_VIEW *) override {}
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT render_target_descriptor_count, const D3D12_CPU_DESCRIPTOR_HANDLE *, WINBOOL, const D3D12_CPU_DESCRIPTOR_HANDLE *) override { log("OMSetRenderTargets %u", render_target_descriptor_count); }
    // Flags are 1 for depth, 2 for stencil and 3 for both. No rectangles means that the whole view
    // is cleared.
    void STDMETHODCALLTYPE ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE, D3D12_CLEAR_FLAGS flags, FLOAT, UINT8, UINT rect_count, const D3D12_RECT *) override { log("ClearDepthStencilView flags %u rects %u", unsigned(flags), rect_count); }
    void STDMETHODCALLTYPE ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE, const FLOAT[4], UINT rect_count, const D3D12_RECT *) override { log("ClearRenderTargetView rects %u", rect_count); }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE, ID3D12Resource *, const UINT[4], UINT, const D3D12_RECT *) override {}
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE, ID3D12Resource *, const float[4], UINT, const D3D12_RECT *) override {}
    void STDMETHODCALLTYPE DiscardResource(ID3D12Resource *, const D3D12_DISCARD_REGION *) override {}
    void STDMETHODCALLTYPE BeginQuery(ID3D12QueryHeap *, D3D12_QUERY_TYPE, UINT) override {}
    void STDMETHODCALLTYPE EndQuery(ID3D12QueryHeap *, D3D12_QUERY_TYPE, UINT) override {}
    void STDMETHODCALLTYPE ResolveQueryData(ID3D12QueryHeap *, D3D12_QUERY_TYPE, UINT, UINT, ID3D12Resource *, UINT64) override {}
    void STDMETHODCALLTYPE SetPredication(ID3D12Resource *, UINT64, D3D12_PREDICATION_OP) override {}
    // The first argument, which tells how the data is encoded, is ignored, and the data is taken
    // as wide text.
    void STDMETHODCALLTYPE SetMarker(UINT, const void *data, UINT size) override { recordMarker(data, size); }
    void STDMETHODCALLTYPE BeginEvent(UINT, const void *, UINT) override {}
    void STDMETHODCALLTYPE EndEvent() override {}
    void STDMETHODCALLTYPE ExecuteIndirect(ID3D12CommandSignature *, UINT, ID3D12Resource *, UINT64, ID3D12Resource *, UINT64) override {}
    void STDMETHODCALLTYPE AtomicCopyBufferUINT(ID3D12Resource *, UINT64, ID3D12Resource *, UINT64, UINT, ID3D12Resource *const *, const D3D12_SUBRESOURCE_RANGE_UINT64 *) override {}
    void STDMETHODCALLTYPE AtomicCopyBufferUINT64(ID3D12Resource *, UINT64, ID3D12Resource *, UINT64, UINT, ID3D12Resource *const *, const D3D12_SUBRESOURCE_RANGE_UINT64 *) override {}
    void STDMETHODCALLTYPE OMSetDepthBounds(FLOAT, FLOAT) override {}
    // The positions are not recorded. A line with 0 0 is the call that puts the standard sample
    // positions back.
    void STDMETHODCALLTYPE SetSamplePositions(UINT sample_count, UINT pixel_count, D3D12_SAMPLE_POSITION *) override { log("SetSamplePositions %u %u", sample_count, pixel_count); }
    // The mode tells the resolves apart: 1 is the minimum, 2 the maximum and 3 the average.
    void STDMETHODCALLTYPE ResolveSubresourceRegion(ID3D12Resource *, UINT, UINT, UINT, ID3D12Resource *, UINT, D3D12_RECT *, DXGI_FORMAT, D3D12_RESOLVE_MODE mode) override { log("ResolveSubresourceRegion mode %u", unsigned(mode)); }
    void STDMETHODCALLTYPE SetViewInstanceMask(UINT) override {}
    void STDMETHODCALLTYPE WriteBufferImmediate(UINT, const D3D12_WRITEBUFFERIMMEDIATE_PARAMETER *, const D3D12_WRITEBUFFERIMMEDIATE_MODE *) override {}
    void STDMETHODCALLTYPE SetProtectedResourceSession(void *) override {}
    void STDMETHODCALLTYPE BeginRenderPass(UINT, const void *, const void *, UINT) override {}
    void STDMETHODCALLTYPE EndRenderPass() override {}
    void STDMETHODCALLTYPE InitializeMetaCommand(void *, const void *, SIZE_T) override {}
    void STDMETHODCALLTYPE ExecuteMetaCommand(void *, const void *, SIZE_T) override {}
    // Type 0 is a top-level structure and 1 a bottom-level one. The record is copied because the
    // caller's may be a local variable that is gone when the test looks.
    void STDMETHODCALLTYPE BuildRaytracingAccelerationStructure(const d3d12api::BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC *desc, UINT post_build_count, const void *) override { log("BuildRaytracingAccelerationStructure type %d descs %u post %u", int(desc->Inputs.Type), desc->Inputs.NumDescs, post_build_count); builds.push_back(*desc); }
    void STDMETHODCALLTYPE EmitRaytracingAccelerationStructurePostbuildInfo(const void *, UINT, const D3D12_GPU_VIRTUAL_ADDRESS *) override {}
    void STDMETHODCALLTYPE CopyRaytracingAccelerationStructure(D3D12_GPU_VIRTUAL_ADDRESS, D3D12_GPU_VIRTUAL_ADDRESS, UINT) override {}
    void STDMETHODCALLTYPE SetPipelineState1(d3d12api::ID3D12StateObject *) override { log("SetPipelineState1"); }
    // The line has the size of the dispatch, while the copied record lets a test check the shader
    // table addresses as well.
    void STDMETHODCALLTYPE DispatchRays(const d3d12api::DISPATCH_RAYS_DESC *desc) override { log("DispatchRays %u %u %u", desc->Width, desc->Height, desc->Depth); dispatches.push_back(*desc); }

private:
    // The arguments have to match the format exactly, since nothing here makes the compiler check
    // them; that is why the enums are cast where this is called.
    void log(const char *format, ...) {
        // Leaving before any formatting keeps the cost of the text out of timings.
        if (quiet) return;
        char line[256];
        va_list args;
        va_start(args, format);
        // Text beyond 255 characters would be cut off and still be terminated. The lines made here
        // are a name and a few numbers, far shorter than that.
        vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        calls.emplace_back(line);
    }
    // One call becomes one line, however many barriers it has, so a test can also see whether
    // barriers were batched. A change from copy destination to copy source followed by an
    // unordered-access barrier reads ResourceBarrier 0x400->0x800 uav.
    void recordBarriers(UINT count, const D3D12_RESOURCE_BARRIER *list) {
        if (quiet) return;
        std::string line = "ResourceBarrier";
        for (UINT i = 0; i < count; i++) {
            // The longest part, two full 32-bit states, is 23 characters.
            char part[64];
            if (list[i].Type == D3D12_RESOURCE_BARRIER_TYPE_UAV) {
                snprintf(part, sizeof(part), " uav");
            } else {
                // The states are in a union, and this member is valid for transitions. Callers are
                // expected to pass transitions and unordered-access barriers.
                snprintf(part, sizeof(part), " 0x%X->0x%X", unsigned(list[i].Transition.StateBefore),
                         unsigned(list[i].Transition.StateAfter));
            }
            line += part;
            barriers.push_back(list[i]);
        }
        calls.push_back(line);
    }
    void recordMarker(const void *data, UINT size) {
        if (quiet) return;
        // The text is read up to its terminator and not up to size, so the data must end in a null
        // character.
        lastMarker = static_cast<const wchar_t *>(data);
        lastMarkerSize = size;
        std::string narrow;
        // Each character is cut to its low byte, which is right for ASCII. Others change: U+0153
        // would become S, so tests with such text should compare lastMarker instead.
        for (wchar_t c : lastMarker) narrow += char(c);
        calls.push_back("SetMarker " + narrow);
    }

    D3D12_COMMAND_LIST_TYPE type;
};

} // namespace strov::testing
