// Shared set-up of the Direct3D 12 tests under Wine: one device, a direct
// queue with a list and fence, and HLSL compiled by the runtime's compiler.
#pragma once

#include "d3d12/d3d12_objects.h"

#include <d3dcompiler.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace strov::testing {

// Fixture whose members build on one another: the interface makes the device, the device the queue
// and fence, the queue the list. GoogleTest constructs a new fixture for each test, so no device
// state passes from one test to the next.
class D3D12Test : public ::testing::Test {
protected:
    void SetUp() override {
        renderInterface = createInterface(Api::D3D12);
        // A failed ASSERT returns from this function only, so a derived SetUp has to ask
        // HasFatalFailure before it uses the device.
        ASSERT_NE(renderInterface, nullptr);
        ASSERT_FALSE(renderInterface->getDeviceNames().empty());
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
    }

    // The downcast holds because SetUp asks createInterface for Api::D3D12 and nothing else.
    D3D12Device *d3d12() const { return static_cast<D3D12Device *>(device.get()); }

    // Records with `record`, submits and waits.
    template <typename F> void submit(F record) {
        list->begin();
        record(*list);
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // Blocking here lets the single list be recorded again by the next call, and lets callers
        // free what `record` used as soon as submit returns.
        queue->waitForCommandFence(fence.get());
    }

    std::unique_ptr<RenderBuffer> uploadBuffer(const void *data, uint64_t size) {
        auto buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(size));
        void *mapped = buffer->map(0, nullptr);
        EXPECT_NE(mapped, nullptr);
        if (mapped != nullptr) memcpy(mapped, data, size);
        buffer->unmap(0, nullptr);
        return buffer;
    }

    std::vector<uint8_t> readBuffer(RenderBuffer &buffer, uint64_t size) {
        std::vector<uint8_t> bytes(size);
        // Names the bytes the CPU is about to read; the null range in uploadBuffer accompanies a
        // mapping that is only written.
        RenderRange range = {0, size};
        const void *mapped = buffer.map(0, &range);
        EXPECT_NE(mapped, nullptr);
        if (mapped != nullptr) memcpy(bytes.data(), mapped, size);
        buffer.unmap(0, nullptr);
        return bytes;
    }

    std::unique_ptr<RenderShader> compile(const char *source, const char *entry, const char *target) {
        ID3DBlob *code = nullptr;
        ID3DBlob *errors = nullptr;
        const HRESULT hr = D3DCompile(source, strlen(source), "test", nullptr, nullptr, entry, target, 0, 0, &code, &errors);
        EXPECT_TRUE(SUCCEEDED(hr)) << (errors != nullptr ? static_cast<const char *>(errors->GetBufferPointer()) : "");
        // Stays null when compilation fails, so the caller gets a null shader beside the reported
        // compiler text.
        std::unique_ptr<RenderShader> shader;
        if (SUCCEEDED(hr)) {
            shader = device->createShader(code->GetBufferPointer(), code->GetBufferSize(), entry, RenderShaderFormat::DXIL);
        }
        releaseCom(code);
        releaseCom(errors);
        return shader;
    }

    // Members are destroyed in reverse order of declaration: fence, list, queue, device, then
    // interface. Keep this order, so that children go before their parents.
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
};

} // namespace strov::testing
