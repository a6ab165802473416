#pragma once
// What the shell uses of the game port layer.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "vantor/mods/mod_context.h"
#include "veskor/callbacks.h"
#include "veskor/os_task.h"

namespace tollan64 {

// Waits briefly for the audio task that produces this buffer, when it was
// queued recently and not produced since.
void wait_for_audio_buffer(const void* samples);

// Buffers that were late, and waits that timed out; the audio statistics read
// and reset them by exchange.
extern std::atomic<std::uint32_t> audio_buffer_late_waits;
extern std::atomic<std::uint32_t> audio_buffer_wait_timeouts;

// Graphics tasks handed to the renderer and audio tasks run since start;
// never reset.
extern std::atomic<std::uint32_t> gfx_task_count;
extern std::atomic<std::uint32_t> audio_task_count;

// The routine that runs an RSP task's microcode, or null when there is none.
veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task);

// The game's render context over the renderer; never null.
void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                         veskor::HostWindowRef window, std::uint8_t developer_mode);

// The name a game thread's host thread is given.
void get_game_thread_name(std::string& out, const OSThread* thread);

// Texture-pack actions, queued for the render thread.
void enable_texture_pack(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod);
void disable_texture_pack(const vantor::mods::ModHandle& mod);
void queue_texture_pack_update();

}  // namespace tollan64
