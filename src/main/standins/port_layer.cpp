// The game port layer is still to come: no translated RSP microcode, no
// renderer, no texture packs. Until then a render context that is valid and
// draws nothing keeps the graphics and VI threads running (a context that is
// not valid would stop the program), and game threads are named after their
// id and priority. Weak, so the port's own definitions take over.
#include <cstdio>
#include <cstring>

#include "shell/graphics_host.h"
#include "shell/port_services.h"
#include "veskor/graphics_config.h"
#include "veskor/threads.h"

namespace tollan64 {

[[gnu::weak]] std::atomic<std::uint32_t> gfx_task_count{0};
[[gnu::weak]] std::atomic<std::uint32_t> audio_task_count{0};

namespace {

constexpr std::uint32_t audio_task_type = 2;

// Accepts every task and every setting and shows nothing.
class BlankRenderContext final : public veskor::renderer::RendererContext {
public:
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
        const int rate = published_window_state().refresh_rate;
        return rate > 0 ? rate : 60;
    }
    float resolution_scale() override { return 1.0f; }
};

std::int32_t record_word(const OSThread* thread, std::int32_t offset) {
    std::int32_t value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(thread) + offset, sizeof(value));
    return value;
}

}  // namespace

// Audio tasks (type 2) would run the translated audio microcode, which is not
// written yet: they get none either, only without the message.
[[gnu::weak]] veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task) {
    if (task->type != audio_task_type) {
        std::printf("[aesk] unknown RSP task type: %u\n", task->type);
    }
    return nullptr;
}

[[gnu::weak]] void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*,
                                       veskor::HostWindowRef, std::uint8_t) {
    out = std::make_unique<BlankRenderContext>();
}

[[gnu::weak]] void get_game_thread_name(std::string& out, const OSThread* thread) {
    out = "[Game] " + std::to_string(record_word(thread, veskor::os_thread::id_offset)) + " pri " +
          std::to_string(record_word(thread, veskor::os_thread::priority_offset));
}

[[gnu::weak]] void enable_texture_pack(vantor::mods::ModContext&, const vantor::mods::ModHandle&) {}
[[gnu::weak]] void disable_texture_pack(const vantor::mods::ModHandle&) {}
[[gnu::weak]] void queue_texture_pack_update() {}

}  // namespace tollan64
