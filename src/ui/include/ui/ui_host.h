#pragma once
// The UI host: the one engine context "main" on the renderer's device, the
// contexts shown over the game, and the services every part of the UI, the
// menus, the mods and the shell use. All of it is safe from any thread.
//
// Locks: the UI mutex (recursive) first, then a context's mutex, then the
// engine's lock. Every call here that waits for the UI mutex first closes
// the context the calling thread has open and opens it again afterwards,
// since the frame holds the shown contexts while it has the mutex.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "strov/render_interface.h"
#include "ui_ids.h"

namespace uiengine {
class Context;
class ElementDocument;
}  // namespace uiengine

namespace vantorui {

std::recursive_mutex& ui_mutex();

// The UI mutex as the host's own operations hold it, for code beside the
// host: the caller's open context is closed for the wait and opened again at
// the end, and a box raised meanwhile waits for the pump.
class UiMutexHold {
public:
    UiMutexHold();
    ~UiMutexHold();
    UiMutexHold(const UiMutexHold&) = delete;
    UiMutexHold& operator=(const UiMutexHold&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// The renderer's three hooks, stored where it finds them; before the
// renderer is set up.
void set_render_hooks();
// On the renderer's set-up thread, once its device exists.
void init_hook(strov::RenderInterface* render_interface, strov::RenderDevice* device);
// On the present thread for each presented frame, with the frame's list and
// its bound swap-chain framebuffer, which stays bound.
void draw_hook(strov::RenderCommandList* command_list, strov::RenderFramebuffer* framebuffer);
// Before the renderer's device goes.
void deinit_hook();

void show_context(ContextId id);
void hide_context(ContextId id);
bool is_context_shown(ContextId id);
void hide_all_contexts();
bool is_context_capturing_input();
bool is_context_capturing_mouse();

// Into the "main" context; null when there is no UI yet or it does not load.
uiengine::ElementDocument* load_document(const std::filesystem::path& path);
uiengine::ElementDocument* create_empty_document();

// A copy for the next frame; never blocks.
void queue_event(const SDL_Event& event);

// The error display: the line at once, then a modal box. Raised on a
// thread inside a UI frame, the box waits for the main thread's pump
// (`show_pending_message_boxes`) instead of freezing the frame.
void message_box(const char* text);
// On the main thread's pump: the boxes raised inside frames, in order.
void show_pending_message_boxes();
// What shows the box (the line is printed apart); null restores SDL's box,
// which appears only on a desktop. Tests install a recorder, so that no box
// waits for a click.
using MessageBoxDisplay = void (*)(const char* text);
void set_message_box_display(MessageBoxDisplay display);

// Never block: the next frame hands the image to the render interface,
// and loads of the name from then on get it.
void queue_image_from_bytes(const std::string& name, std::vector<std::uint8_t> bytes);
void queue_image_from_pixels(const std::string& name, std::vector<std::uint8_t> pixels, int width, int height);
// True when a texture loaded from `name` was released; the next frame
// loads it again from what is queued under the name then.
bool release_image(const std::string& name);

// For tests and benchmarks: the "main" context while the UI exists, to be
// used under the UI mutex; null otherwise.
uiengine::Context* main_context();
// How often the UI's geometry buffers had to grow; 0 without a UI.
std::uint64_t ui_buffer_regrowths();

}  // namespace vantorui
