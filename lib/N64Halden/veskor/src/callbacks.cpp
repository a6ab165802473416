/*
 * Keeps one copy of each set of functions the host supplies and gives the rest of the runtime read
 * access to them. install_callback_sets fills the sets through the store functions; callers then
 * fetch a set and test the pointer they need, or use the wrappers here, which skip, fall back or
 * stop the program. Nothing here takes a lock, so the sets must be in place before other threads
 * read them.
 */
#include "veskor/callbacks.h"

#include <cstdio>

#include "halden/fatal.h"
#include "veskor/errors.h"

namespace veskor {

namespace {

struct Sets {
    RspRoutines rsp;
    RendererCallbacks renderer;
    AudioCallbacks audio;
    InputCallbacks input;
    EventsCallbacks events;
    ErrorHandlingCallbacks errors;
    ThreadCallbacks threads;
};

// The getters return references into this object, so a later store shows through a reference a
// caller already holds.
Sets sets;

}  // namespace

void store_rsp_routines(const RspRoutines& routines) { sets.rsp = routines; }
void store_renderer_callbacks(const RendererCallbacks& callbacks) { sets.renderer = callbacks; }
void store_audio_callbacks(const AudioCallbacks& callbacks) { sets.audio = callbacks; }
void store_input_callbacks(const InputCallbacks& callbacks) { sets.input = callbacks; }
void store_events_callbacks(const EventsCallbacks& callbacks) { sets.events = callbacks; }
void store_error_callbacks(const ErrorHandlingCallbacks& callbacks) { sets.errors = callbacks; }
void store_thread_callbacks(const ThreadCallbacks& callbacks) { sets.threads = callbacks; }

const RspRoutines& rsp_routines() { return sets.rsp; }
const RendererCallbacks& renderer_callbacks() { return sets.renderer; }
const AudioCallbacks& audio_callbacks() { return sets.audio; }
const InputCallbacks& input_callbacks() { return sets.input; }
const EventsCallbacks& events_callbacks() { return sets.events; }
const ErrorHandlingCallbacks& error_callbacks() { return sets.errors; }
const ThreadCallbacks& thread_callbacks() { return sets.threads; }

void install_callback_sets(const RspRoutines& rsp, const RendererCallbacks& renderer, const AudioCallbacks& audio,
                           const InputCallbacks& input, const GfxCallbacks&, const EventsCallbacks& events,
                           const ErrorHandlingCallbacks& errors, const ThreadCallbacks& threads) {
    store_rsp_routines(rsp);
    store_renderer_callbacks(renderer);
    store_audio_callbacks(audio);
    store_input_callbacks(input);
    store_events_callbacks(events);
    store_error_callbacks(errors);
    store_thread_callbacks(threads);
}

// The Gfx Thread calls this once its render context is valid and before it signals ready, so
// start_event_threads waits for it.
void call_rsp_init() {
    if (sets.rsp.init != nullptr) {
        sets.rsp.init();
    }
}

// A false result is fatal in the SP Task Thread. Tasks of type 1 go to the Gfx Thread and do not
// come through here.
bool call_rsp_run_task(std::uint8_t* rdram, const OSTask* task) {
    return sets.rsp.run_task(rdram, task);
}

void create_render_context(std::unique_ptr<renderer::RendererContext>& out, std::uint8_t* rdram,
                           HostWindowRef window, std::uint8_t developer_mode) {
    // The Gfx Thread uses the context as soon as this returns, so a missing callback ends in
    // error_exit.
    if (sets.renderer.create_render_context == nullptr) {
        show_error_message("[Error] The mandatory render callback `create_render_context` was not registered");
        error_exit("lib\\N64Halden\\veskor\\src\\renderer_context", 17, "create_render_context", 1);
    }
    sets.renderer.create_render_context(out, rdram, window, developer_mode);
}

void show_error_message(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    if (sets.errors.show_message != nullptr) {
        sets.errors.show_message(text);
    }
}

void error_exit(const char* file, int line, const char* function, int status) {
    vantor::fatal_exit(file, line, function, status);
}

std::string api_display_name(std::int32_t api) {
    if (sets.renderer.api_display_name != nullptr) {
        std::string name;
        sets.renderer.api_display_name(name, api);
        return name;
    }
    // Reached when the host set no naming callback: 2 gives "Vulkan", and a number outside 0 to 3
    // still yields text.
    switch (api) {
        case 0: return "Auto";
        case 1: return "D3D12";
        case 2: return "Vulkan";
        case 3: return "Metal";
        default: return "[Unknown graphics API]";
    }
}

}  // namespace veskor
