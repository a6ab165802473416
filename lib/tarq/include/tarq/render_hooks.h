#pragma once
// The three process-wide hooks through which the UI layer draws into the
// renderer's frames: set up on the renderer's device, draw into each frame
// before it is presented, and release before the device goes. Null until the
// UI layer sets them; they must be set before the renderer is set up.
#include "strov/render_interface.h"

namespace Tarq {

using RenderHookInit = void(strov::RenderInterface *renderInterface, strov::RenderDevice *device);
using RenderHookDraw = void(strov::RenderCommandList *commandList, strov::RenderFramebuffer *framebuffer);
using RenderHookDeinit = void();

// Replaces all three; any of them may be null.
void setRenderHooks(RenderHookInit *initHook, RenderHookDraw *drawHook, RenderHookDeinit *deinitHook);

RenderHookInit *getInitHook();
RenderHookDraw *getDrawHook();
RenderHookDeinit *getDeinitHook();

} // namespace Tarq
