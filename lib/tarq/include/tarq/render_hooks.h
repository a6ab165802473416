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

// What the draw hook draws changed: the next screen update presents even
// when the game's picture did not change. Without a request an unchanged
// picture is not presented again, draw hook or not. Any thread.
void requestRepaint();

// Whether a repaint was requested since the last call; clears the request.
// The screen update calls it once for each update that may present.
bool takeRepaintRequest();

} // namespace Tarq
