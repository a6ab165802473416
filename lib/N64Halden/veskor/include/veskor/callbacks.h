#pragma once
// The records of function pointers through which the application and the game
// port plug into the console OS services. A null member is not provided.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "veskor/renderer_context.h"

struct OSThread;

namespace veskor {

// Native window pointer and the id of the thread that created it.
struct HostWindowRef {
    void* window = nullptr;
    std::uint32_t thread_id = 0xFFFFFFFFu;
};

// Runs one RSP microcode over RDRAM; returns the exit reason.
using RspUcodeFunction = std::uint32_t(std::uint8_t* rdram, std::uint32_t ucode_address);

struct RspRoutines {
    void (*init)() = nullptr;
    // Mandatory. task is the host address of the task's OSTask record.
    bool (*run_task)(std::uint8_t* rdram, const OSTask* task) = nullptr;
};

// The application's microcode picker.
struct RspCallbacks {
    RspUcodeFunction* (*get_rsp_microcode)(const OSTask* task) = nullptr;
};

struct RendererCallbacks {
    // Mandatory.
    void (*create_render_context)(std::unique_ptr<renderer::RendererContext>& out, std::uint8_t* rdram,
                                  HostWindowRef window, std::uint8_t developer_mode) = nullptr;
    void (*api_display_name)(std::string& out, std::int32_t api) = nullptr;
};

struct AudioCallbacks {
    // samples: the buffer in RDRAM as the game wrote it; count: 16-bit samples.
    void (*push_samples)(const std::int16_t* samples, std::size_t count) = nullptr;
    std::uint32_t (*host_frames_queued)() = nullptr;
    void (*change_sample_rate)(std::uint32_t rate) = nullptr;
};

struct InputCallbacks {
    void (*refresh_input)() = nullptr;
    // Stick position in -1..1; false when nothing is connected at the port.
    bool (*read_controller)(int port, std::uint16_t* buttons, float* x, float* y) = nullptr;
    void (*drive_rumble)(int channel, bool on) = nullptr;
    // Low 32 bits: device kind (0 none, 1 standard controller); high 32 bits:
    // accessory kind (non-zero when one is plugged in).
    std::uint64_t (*describe_port)(int port) = nullptr;
};

// Opaque handle of the application's graphics host.
using GraphicsHostHandle = void*;

// Used only by the runtime start; not stored by the console OS services.
struct GfxCallbacks {
    GraphicsHostHandle (*init_graphics_host)() = nullptr;
    HostWindowRef (*open_window)(GraphicsHostHandle handle) = nullptr;
    void (*pump_graphics_host)(GraphicsHostHandle handle) = nullptr;
};

struct EventsCallbacks {
    void (*after_vi_tick)() = nullptr;
    void (*after_renderer_ready)() = nullptr;
};

struct ErrorHandlingCallbacks {
    void (*show_message)(const char* text) = nullptr;
};

struct ThreadCallbacks {
    // thread: host address of the game thread's OSThread record.
    void (*name_for_thread)(std::string& out, const OSThread* thread) = nullptr;
};

// Stores the sets in the order RSP routines, renderer, audio, input, events,
// error handling, threads; the gfx set is not kept. Called once before any
// service thread exists, so readers take no lock.
void install_callback_sets(const RspRoutines& rsp, const RendererCallbacks& renderer, const AudioCallbacks& audio,
                           const InputCallbacks& input, const GfxCallbacks& gfx, const EventsCallbacks& events,
                           const ErrorHandlingCallbacks& errors, const ThreadCallbacks& threads);

void store_rsp_routines(const RspRoutines& routines);
void store_renderer_callbacks(const RendererCallbacks& callbacks);
void store_audio_callbacks(const AudioCallbacks& callbacks);
void store_input_callbacks(const InputCallbacks& callbacks);
void store_events_callbacks(const EventsCallbacks& callbacks);
void store_error_callbacks(const ErrorHandlingCallbacks& callbacks);
void store_thread_callbacks(const ThreadCallbacks& callbacks);

const RspRoutines& rsp_routines();
const RendererCallbacks& renderer_callbacks();
const AudioCallbacks& audio_callbacks();
const InputCallbacks& input_callbacks();
const EventsCallbacks& events_callbacks();
const ErrorHandlingCallbacks& error_callbacks();
const ThreadCallbacks& thread_callbacks();

void call_rsp_init();
bool call_rsp_run_task(std::uint8_t* rdram, const OSTask* task);

// Calls the mandatory render callback; without one the process ends.
void create_render_context(std::unique_ptr<renderer::RendererContext>& out, std::uint8_t* rdram,
                           HostWindowRef window, std::uint8_t developer_mode);

}  // namespace veskor
