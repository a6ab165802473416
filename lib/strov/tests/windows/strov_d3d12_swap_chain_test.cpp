// Swap chains on a Wine window under Xvfb: what is presented is read back
// from the screen through GDI, which Wine takes from the X server.
#include "strov_d3d12_support.h"

using namespace strov;
using strov::testing::D3D12Test;

namespace {

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Drains the thread's message queue without blocking: PeekMessageA returns zero once the queue is
// empty, where GetMessage would wait for another message.
void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Adds a visible window to the device fixture. The window lives from SetUp to TearDown, while each
// test's swap chain is a local of the test body and so is gone before the window is destroyed.
class D3D12SwapChainTest : public D3D12Test {
protected:
    void SetUp() override {
        D3D12Test::SetUp();
        // A fatal failure in the base SetUp does not leave this function by itself.
        if (HasFatalFailure()) return;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "strov test";
        // Runs once per test. From the second test in a process on, the class already exists and
        // the call fails, which is harmless here: CreateWindowExA finds the earlier registration
        // by name.
        RegisterClassA(&windowClass);
        // A WS_POPUP window has no caption or border, so its client area is the full 320 by 240
        // that the swap chain is expected to report.
        hwnd = CreateWindowExA(0, "strov test", "strov", WS_POPUP | WS_VISIBLE, 100, 80, 320, 240, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        pumpMessages();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no window.
        if (hwnd != nullptr) DestroyWindow(hwnd);
        D3D12Test::TearDown();
    }

    // The screen's pixel at a point of the window's client area, as BGRA.
    uint32_t screenPixel(int x, int y) {
        POINT point = {x, y};
        // GetPixel on the screen's device context takes screen coordinates: with the window at
        // (100, 80), client point (160, 120) becomes (260, 200).
        ClientToScreen(hwnd, &point);
        HDC screen = GetDC(nullptr);
        const COLORREF color = GetPixel(screen, point.x, point.y);
        ReleaseDC(nullptr, screen);
        // COLORREF keeps red in the lowest byte, so the channels are swapped into 0xRRGGBB:
        // 0x996633 becomes 0x336699. The top byte stays 0.
        return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | GetBValue(color);
    }

    HWND hwnd = nullptr;
};

TEST_F(D3D12SwapChainTest, ThreeFramesOfAKnownColourReachTheWindow) {
    RenderSwapChainDesc desc;
    desc.window.window = hwnd;
    desc.format = RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 2;
    desc.enablePresentWait = true;
    desc.maxFrameLatency = 1;
    auto swapChain = queue->createSwapChain(desc);
    ASSERT_FALSE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getWidth(), 320u);
    EXPECT_EQ(swapChain->getHeight(), 240u);
    EXPECT_EQ(swapChain->getTextureCount(), 2u);
    EXPECT_FALSE(swapChain->needsResize());
    EXPECT_EQ(swapChain->getWindow().window, hwnd);

    // The last colour gives a different value in each channel, which exposes swapped channels:
    // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, or 0x336699.
    const RenderColor colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0.2f, 0.4f, 0.6f, 1}};
    for (const RenderColor &color : colors) {
        swapChain->wait();
        // Out of range on purpose: if acquireTexture returned true without writing an index, the
        // ASSERT_LT below would catch it.
        uint32_t index = 99;
        ASSERT_TRUE(swapChain->acquireTexture(nullptr, &index));
        ASSERT_LT(index, 2u);
        RenderTexture *texture = swapChain->getTexture(index);
        // Holds on later frames too, because each frame's list ends by moving the texture back to
        // PRESENT.
        EXPECT_EQ(static_cast<D3D12Texture *>(texture)->layout, RenderTextureLayout::PRESENT);
        const RenderTexture *attachments[] = {texture};
        RenderFramebufferDesc fbDesc;
        fbDesc.colorAttachments = attachments;
        fbDesc.colorAttachmentsCount = 1;
        auto framebuffer = device->createFramebuffer(fbDesc);
        // Clearing needs the texture in COLOR_WRITE and presenting needs it in PRESENT, hence a
        // barrier on either side. submit waits for the fence, so the framebuffer can be dropped at
        // the end of the iteration.
        submit([&](RenderCommandList &l) {
            RenderTextureBarrier toDraw = {texture, RenderTextureLayout::COLOR_WRITE};
            l.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toDraw, 1);
            l.setFramebuffer(framebuffer.get());
            l.clearColor(0, color);
            RenderTextureBarrier toPresent = {texture, RenderTextureLayout::PRESENT};
            l.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
        });
        EXPECT_TRUE(swapChain->present(index, nullptr, 0));
        pumpMessages();
    }
    // The last frame is on screen once the queue is idle.
    queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
    swapChain->wait();
    EXPECT_EQ(screenPixel(160, 120), 0x336699u);
    // This point and the next lie two pixels inside opposite corners, so a frame that covers only
    // part of the window fails.
    EXPECT_EQ(screenPixel(2, 2), 0x336699u);
    EXPECT_EQ(screenPixel(317, 237), 0x336699u);
}

TEST_F(D3D12SwapChainTest, ResizeFollowsTheClientArea) {
    RenderSwapChainDesc desc;
    desc.window.window = hwnd;
    desc.format = RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 3;
    auto swapChain = queue->createSwapChain(desc);
    ASSERT_FALSE(swapChain->isEmpty());
    // SWP_NOMOVE makes the call ignore the 0, 0 position; only the size changes, to 200 by 100.
    SetWindowPos(hwnd, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages();
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_TRUE(swapChain->resize());
    EXPECT_FALSE(swapChain->needsResize());
    EXPECT_EQ(swapChain->getWidth(), 200u);
    EXPECT_EQ(swapChain->getHeight(), 100u);
    // Index 2 is the last of the three textures; its own resource must have the new width, not
    // just the size the swap chain reports.
    auto *texture = static_cast<D3D12Texture *>(swapChain->getTexture(2));
    ASSERT_NE(texture->resource, nullptr);
    EXPECT_EQ(texture->resource->GetDesc().Width, 200u);
    EXPECT_EQ(texture->layout, RenderTextureLayout::PRESENT);
}

// The interval is 1 only with vsync and no present wait; with a wait it is 0. The tearing flag
// needs vsync off and tearing support, and DXGI accepts it only with interval 0, so no row pairs
// it with 1.
TEST(D3D12Present, IntervalAndTearingFlags) {
    struct Case {
        bool vsync, presentWait, tearing;
        uint32_t interval, flags;
    };
    const Case cases[] = {
        {true, false, true, 1, 0},
        {true, true, true, 0, 0},
        {false, false, true, 0, DXGI_PRESENT_ALLOW_TEARING},
        {false, true, true, 0, DXGI_PRESENT_ALLOW_TEARING},
        {false, false, false, 0, 0},
    };
    for (const Case &c : cases) {
        const D3D12PresentParameters p = d3d12PresentParameters(c.vsync, c.presentWait, c.tearing);
        // The three inputs are streamed to identify the failing row, for example 110 for vsync
        // with present wait.
        EXPECT_EQ(p.syncInterval, c.interval) << c.vsync << c.presentWait << c.tearing;
        EXPECT_EQ(p.flags, c.flags) << c.vsync << c.presentWait << c.tearing;
    }
}

} // namespace
