#pragma once
// What the application shell asks of the game port layer: the callbacks it
// hands the runtime for RSP tasks, the render context and game-thread names,
// the texture-pack actions of texture-pack mods, and the audio output's wait
// for the audio task behind a buffer. The shell receives one implementation
// at start-up.
#include <cstdint>
#include <memory>
#include <string>

#include "vantor/mods/mod_context.h"
#include "veskor/callbacks.h"
#include "veskor/os_task.h"

namespace tollan64 {

// Buffers that were late, and waits for them that timed out.
struct AudioBufferWaits {
    std::uint32_t late_buffer_waits = 0;
    std::uint32_t late_buffer_timeouts = 0;
};

// Graphics tasks handed to the renderer and audio tasks run.
struct TaskCounts {
    std::uint32_t gfx = 0;
    std::uint32_t audio = 0;
};

class PortServices {
public:
    virtual ~PortServices() = default;

    // The routine that runs an RSP task's microcode, or null when there is none.
    virtual veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task) = 0;

    // The game's render context over the renderer; never null. Called on the
    // Gfx Thread.
    virtual void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                                     veskor::HostWindowRef window, std::uint8_t developer_mode) = 0;

    // The name a game thread's host thread is given; `thread` is the host
    // address of its record.
    virtual void get_game_thread_name(std::string& out, const OSThread* thread) = 0;

    // Texture-pack actions, queued for the render thread.
    virtual void enable_texture_pack(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod) = 0;
    virtual void disable_texture_pack(const vantor::mods::ModHandle& mod) = 0;
    virtual void queue_texture_pack_update() = 0;
    // A pack's own switch (its mod stays enabled), set in the mod menu.
    virtual void queue_secondary_texture_pack_enable(const std::string& mod_id) = 0;
    virtual void queue_secondary_texture_pack_disable(const std::string& mod_id) = 0;
    // Whether a mod option is a usable pack switch; with `show_errors` a
    // malformed one is reported to the player.
    virtual bool is_texture_pack_enable_option(const vantor::mods::ConfigOption& option, bool show_errors) = 0;

    // What the renderer's device can do, for the settings menu, once the
    // renderer is up: 0 no antialiasing, 1 up to 2x, 2 up to 4x, 3 up to 8x;
    // and whether it places its samples.
    virtual std::uint32_t get_msaa_support() = 0;
    virtual bool get_sample_positions_supported() = 0;

    // Waits briefly for the audio task that produces this buffer, when it was
    // queued recently and not produced since.
    virtual void wait_for_audio_buffer(const void* samples) = 0;
    // The waits since the last call; the counts start again from zero.
    virtual AudioBufferWaits take_audio_buffer_waits() = 0;

    // Since start; never reset.
    virtual TaskCounts task_counts() = 0;
};

}  // namespace tollan64
