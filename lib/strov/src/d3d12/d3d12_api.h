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

// {9727A022-CF1D-4DDA-9EBA-EFFA653FC506}: queried only to learn whether the
// removal diagnostics can be read.
constexpr GUID IID_ID3D12DeviceRemovedExtendedData1 = {
    0x9727a022, 0xcf1d, 0x4dda, {0x9e, 0xba, 0xef, 0xfa, 0x65, 0x3f, 0xc5, 0x06}};

// The info queue with a message callback.
typedef void(STDMETHODCALLTYPE *MessageFunc)(D3D12_MESSAGE_CATEGORY category, D3D12_MESSAGE_SEVERITY severity,
                                             D3D12_MESSAGE_ID id, LPCSTR description, void *context);

enum MESSAGE_CALLBACK_FLAGS : int { MESSAGE_CALLBACK_FLAG_NONE = 0, MESSAGE_CALLBACK_IGNORE_FILTERS = 1 };

struct ID3D12InfoQueue1 : public ID3D12InfoQueue {
    virtual HRESULT STDMETHODCALLTYPE RegisterMessageCallback(MessageFunc callbackFunc, MESSAGE_CALLBACK_FLAGS callbackFilterFlags,
                                                              void *context, DWORD *callbackCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnregisterMessageCallback(DWORD callbackCookie) = 0;
};

// {2852DD88-B484-4C0C-B6B1-67168500E600}
constexpr GUID IID_ID3D12InfoQueue1 = {0x2852dd88, 0xb484, 0x4c0c, {0xb6, 0xb1, 0x67, 0x16, 0x85, 0x00, 0xe6, 0x00}};

} // namespace strov::d3d12api
