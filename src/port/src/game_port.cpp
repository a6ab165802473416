/*
 * Forwards a host-facing interface to free functions of the port, so the class keeps no state but
 * the neighbours_ it was built with. Those neighbours carry the render hooks, the window host and
 * the message box, which are handed on to the renderer functions that need them. The two counter
 * queries near the end read counters that belong to the shared audio task runner and the graphics
 * task code.
 */
#include "port/game_port.h"

#include "port/audio_tasks.h"
#include "port/task_diagnostics.h"
#include "port/tarq_context.h"
#include "port/texture_packs.h"

namespace tollan64 {

GamePort::GamePort(Neighbours neighbours) : neighbours_(neighbours) {}

veskor::RspUcodeFunction* GamePort::get_rsp_microcode(const OSTask* task) {
    // The leading :: is needed: inside the class the bare name finds this method again and would
    // recurse without end.
    return ::tollan64::get_rsp_microcode(task);
}

void GamePort::create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                                   veskor::HostWindowRef window, std::uint8_t developer_mode) {
    renderer::create_tarq_context(out, rdram, window, developer_mode, neighbours_.set_render_hooks,
                                  neighbours_.window_host);
}

void GamePort::get_game_thread_name(std::string& out, const OSThread* thread) {
    ::tollan64::get_game_thread_name(out, thread);
}

void GamePort::enable_texture_pack(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod) {
    renderer::enable_texture_pack(context, mod);
}

void GamePort::disable_texture_pack(const vantor::mods::ModHandle& mod) { renderer::disable_texture_pack(mod); }

void GamePort::queue_texture_pack_update() { renderer::queue_texture_pack_update(); }

void GamePort::queue_secondary_texture_pack_enable(const std::string& mod_id) {
    renderer::queue_secondary_texture_pack_enable(mod_id);
}

void GamePort::queue_secondary_texture_pack_disable(const std::string& mod_id) {
    renderer::queue_secondary_texture_pack_disable(mod_id);
}

bool GamePort::is_texture_pack_enable_option(const vantor::mods::ConfigOption& option, bool show_errors) {
    return renderer::is_texture_pack_enable_option(option, show_errors, neighbours_.message_box);
}

std::uint32_t GamePort::get_msaa_support() { return renderer::get_msaa_support(); }

bool GamePort::get_sample_positions_supported() { return renderer::get_sample_positions_supported(); }

void GamePort::wait_for_audio_buffer(const void* samples) { ::tollan64::wait_for_audio_buffer(samples); }

// Reading also resets. Each counter is swapped with 0 in one step, so a wait counted meanwhile
// goes into the next report instead of being lost. The two swaps are separate, so a wait and its
// timeout can fall into different reports.
AudioBufferWaits GamePort::take_audio_buffer_waits() {
    AudioTaskRunner& runner = audio_task_runner();
    return {.late_buffer_waits = runner.late_buffer_waits.exchange(0),
            .late_buffer_timeouts = runner.late_buffer_timeouts.exchange(0)};
}

// The audio count is only loaded, not swapped with 0 as in take_audio_buffer_waits, so asking
// again does not disturb it.
TaskCounts GamePort::task_counts() {
    return {.gfx = gfx_task_count(), .audio = audio_task_runner().audio_task_count.load()};
}

}  // namespace tollan64
