/*
 * Forwards RSP task lookup, thread names and audio buffer waits to the free functions of the audio
 * task code, and answers the renderer side with a context that ignores its work. The refresh-rate
 * function pointer is copied from the port into each context it creates, so a context doesn't
 * refer back to its port. The counters belong to the process-wide audio task runner, so two ports
 * would share them.
 */
#include "port/blank_port.h"

#include "port/audio_tasks.h"

#include "veskor/graphics_config.h"
#include "veskor/renderer_context.h"

namespace tollan64 {

namespace {

// Accepts every task and every setting and shows nothing.
class BlankRenderContext final : public veskor::renderer::RendererContext {
public:
    explicit BlankRenderContext(BlankPort::WindowRefreshRate window_refresh_rate)
        : window_refresh_rate_(window_refresh_rate) {}

    bool valid() override { return true; }
    std::int32_t setup_result() override { return 0; }
    std::int32_t chosen_api() override { return 0; }
    bool update_config(const veskor::renderer::GraphicsConfig& old_config,
                       const veskor::renderer::GraphicsConfig& next) override {
        // True means the settings differ, though nothing is applied.
        return !(old_config == next);
    }
    void on_game_started() override {}
    void send_dl(const OSTask*) override {}
    void update_screen() override {}
    void shutdown() override {}
    std::int32_t display_refresh_rate() override {
        // Asked anew at each call, so a changed display rate is followed; the pointer is called
        // unchecked and must not be null. A rate of 144 is returned as is, 0 or a negative one
        // becomes 60.
        const int rate = window_refresh_rate_();
        return rate > 0 ? rate : 60;
    }
    float resolution_scale() override { return 1.0f; }

private:
    BlankPort::WindowRefreshRate window_refresh_rate_;
};

}  // namespace

BlankPort::BlankPort(WindowRefreshRate window_refresh_rate) : window_refresh_rate_(window_refresh_rate) {}

veskor::RspUcodeFunction* BlankPort::get_rsp_microcode(const OSTask* task) {
    // The leading :: picks the free function; the bare name would find this method and recurse
    // without end.
    return ::tollan64::get_rsp_microcode(task);
}

void BlankPort::create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*,
                                    veskor::HostWindowRef, std::uint8_t) {
    out = std::make_unique<BlankRenderContext>(window_refresh_rate_);
}

void BlankPort::get_game_thread_name(std::string& out, const OSThread* thread) {
    ::tollan64::get_game_thread_name(out, thread);
}

void BlankPort::enable_texture_pack(vantor::mods::ModContext&, const vantor::mods::ModHandle&) {}
void BlankPort::disable_texture_pack(const vantor::mods::ModHandle&) {}
void BlankPort::queue_texture_pack_update() {}

void BlankPort::wait_for_audio_buffer(const void* samples) {
    ::tollan64::wait_for_audio_buffer(samples);
}

AudioBufferWaits BlankPort::take_audio_buffer_waits() {
    AudioTaskRunner& runner = audio_task_runner();
    // Each exchange reads and zeroes its counter in one step, so a wait counted meanwhile falls
    // into the next call instead of being lost.
    return {.late_buffer_waits = runner.late_buffer_waits.exchange(0),
            .late_buffer_timeouts = runner.late_buffer_timeouts.exchange(0)};
}

// Graphics tasks go to a renderer, which there is none of yet.
TaskCounts BlankPort::task_counts() {
    // A plain load, unlike the exchanges above, so the total keeps growing.
    return {.gfx = 0, .audio = audio_task_runner().audio_task_count.load()};
}

}  // namespace tollan64
