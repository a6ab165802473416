#include "port/blank_port.h"

#include <cstdio>

#include "veskor/graphics_config.h"
#include "veskor/renderer_context.h"
#include "veskor/threads.h"

namespace tollan64 {

namespace {

constexpr std::uint32_t audio_task_type = 2;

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
        return !(old_config == next);
    }
    void on_game_started() override {}
    void send_dl(const OSTask*) override {}
    void update_screen() override {}
    void shutdown() override {}
    std::int32_t display_refresh_rate() override {
        const int rate = window_refresh_rate_();
        return rate > 0 ? rate : 60;
    }
    float resolution_scale() override { return 1.0f; }

private:
    BlankPort::WindowRefreshRate window_refresh_rate_;
};

}  // namespace

BlankPort::BlankPort(WindowRefreshRate window_refresh_rate) : window_refresh_rate_(window_refresh_rate) {}

// Audio tasks would run the translated audio microcode, which is not written
// yet: they get none either, only without the message.
veskor::RspUcodeFunction* BlankPort::get_rsp_microcode(const OSTask* task) {
    if (task->type != audio_task_type) {
        std::printf("[aesk] unknown RSP task type: %u\n", task->type);
    }
    return nullptr;
}

void BlankPort::create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*,
                                    veskor::HostWindowRef, std::uint8_t) {
    out = std::make_unique<BlankRenderContext>(window_refresh_rate_);
}

void BlankPort::get_game_thread_name(std::string& out, const OSThread* thread) {
    out = "[Game] " + std::to_string(veskor::os_thread::id(thread)) + " pri " +
          std::to_string(veskor::os_thread::priority(thread));
}

void BlankPort::enable_texture_pack(vantor::mods::ModContext&, const vantor::mods::ModHandle&) {}
void BlankPort::disable_texture_pack(const vantor::mods::ModHandle&) {}
void BlankPort::queue_texture_pack_update() {}

void BlankPort::wait_for_audio_buffer(const void*) {}

AudioBufferWaits BlankPort::take_audio_buffer_waits() {
    return {};
}

TaskCounts BlankPort::task_counts() {
    return {};
}

}  // namespace tollan64
