#pragma once
// The host's state, shared by the host and its input phase: one object
// while the UI exists, used only under the UI mutex.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/menu_controller.h"
#include "ui_event_listeners.h"
#include "ui_ids.h"
#include "ui_render_interface.h"
#include "uiengine/context.h"
#include "uiengine/element.h"

namespace vantorui {

struct ShownContext {
    ContextId id;
    uiengine::ElementDocument* document = nullptr;
};

struct UiState {
    UiState();
    ~UiState();

    // Weak: it reads null once its element is gone.
    uiengine::ElementHandle remembered_focus;
    bool mode_changed = false;
    std::unique_ptr<MenuController> launcher_menu;
    std::unique_ptr<MenuController> config_menu;
    std::vector<ShownContext> shown_contexts;
    bool cursor_state_applied = false;
    bool mouse_active = false;
    bool controller_active = false;
    bool stick_held[2] = {false, false};
    int last_mouse_x = 0;
    int last_mouse_y = 0;
    std::unique_ptr<RmlRenderInterface_Tarq> render_interface;
    // Before the context: its elements detach from the listeners the
    // instancer owns as they go, so the instancer must outlive them.
    UiEventListenerInstancer listener_instancer;
    std::unique_ptr<uiengine::Context> context;

    // The frame size the context was last given.
    int drawn_width = 0;
    int drawn_height = 0;

    void update_input_mode(bool mouse, bool non_mouse);
    void update_focus(bool mouse, bool non_mouse);
};

// The state while the UI exists; null before the init hook and after the
// deinit hook. Read and replaced under the UI mutex.
UiState* ui_state();

// The frame's input phase: drains the event queue and routes every event,
// repeats the held navigation key, keeps the input mode and the focus. True
// when the next frame must run it again though no event comes: a held key
// repeats, or a binding scan waits for its input.
bool run_input_phase(UiState& state, bool menu_open);

// What the UI draws changed, or goes on changing by itself: the renderer
// presents its next frame even when the game's picture is the one on
// screen, and the draw hook runs. Any thread.
void request_ui_frame();

// The clock the key repeat reads; tests set their own (null: the steady
// clock).
using UiClock = std::function<std::chrono::steady_clock::time_point()>;
void set_ui_clock(UiClock clock);

}  // namespace vantorui
