#include "tarq/render_hooks.h"

#include <atomic>

namespace Tarq {

namespace {

// Atomic because the present thread reads the draw hook while the UI layer
// may be setting it.
std::atomic<RenderHookInit *> initHook = nullptr;
std::atomic<RenderHookDraw *> drawHook = nullptr;
std::atomic<RenderHookDeinit *> deinitHook = nullptr;
std::atomic<bool> repaintRequested = false;

} // namespace

void setRenderHooks(RenderHookInit *init, RenderHookDraw *draw, RenderHookDeinit *deinit) {
    initHook = init;
    drawHook = draw;
    deinitHook = deinit;
}

RenderHookInit *getInitHook() { return initHook; }
RenderHookDraw *getDrawHook() { return drawHook; }
RenderHookDeinit *getDeinitHook() { return deinitHook; }

void requestRepaint() { repaintRequested.store(true); }
bool takeRepaintRequest() { return repaintRequested.exchange(false); }

} // namespace Tarq
