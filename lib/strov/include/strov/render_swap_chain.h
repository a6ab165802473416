// strov: swap chains presenting to a native window, and framebuffers.
#pragma once

#include <cstdint>

#include "strov/render_command_list.h"
#include "strov/render_formats.h"
#include "strov/render_resources.h"

namespace strov {

#ifdef _WIN32
// A native window: its HWND.
struct RenderWindow {
    // Untyped, so that including this header does not pull in windows.h.
    void *window = nullptr;
};
#else
// A native window: the X11 display connection and window id.
struct RenderWindow {
    // Untyped to keep the Xlib headers out. The window id below is an unsigned long because that
    // is how X11 defines its ids.
    void *display = nullptr;
    unsigned long window = 0;
};
#endif

struct RenderSwapChainDesc {
    RenderWindow window;
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t textureCount = 0;
    bool enablePresentWait = false;
    uint32_t maxFrameLatency = 0;
};

// The arrays and the objects they name are borrowed. One count serves both color arrays, so where
// both are given, entry i of each belongs to the same attachment.
struct RenderFramebufferDesc {
    const RenderTexture *const *colorAttachments = nullptr;
    const RenderTextureView *const *colorAttachmentViews = nullptr;
    uint32_t colorAttachmentsCount = 0;
    const RenderTexture *depthAttachment = nullptr;
    const RenderTextureView *depthAttachmentView = nullptr;
    bool depthAttachmentReadOnly = false;
};

struct RenderFramebuffer {
    virtual ~RenderFramebuffer() = default;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
};

// A frame first calls acquireTexture, which writes an index through its pointer, then draws to
// getTexture of that index and passes the same index to present. Acquire, present and resize
// report through their bool result, so it has to be checked.
struct RenderSwapChain {
    virtual ~RenderSwapChain() = default;
    virtual bool present(uint32_t textureIndex, RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount) = 0;
    virtual void wait() = 0;
    virtual bool resize() = 0;
    virtual bool needsResize() const = 0;
    virtual void setVsyncEnabled(bool vsyncEnabled) = 0;
    virtual bool isVsyncEnabled() const = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    virtual RenderTexture *getTexture(uint32_t textureIndex) = 0;
    virtual uint32_t getTextureCount() const = 0;
    virtual bool acquireTexture(RenderCommandSemaphore *signalSemaphore, uint32_t *textureIndex) = 0;
    virtual RenderWindow getWindow() const = 0;
    virtual bool isEmpty() const = 0;
    virtual uint32_t getRefreshRate() const = 0;
};

} // namespace strov
