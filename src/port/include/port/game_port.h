#pragma once
// The game port layer as the application shell receives it: RSP tasks run
// the translated audio microcode, the render context drives the renderer on
// the Gfx Thread, texture-pack mods reach the renderer's texture cache, and
// game threads are named after their id and priority.
#include "port/port_services.h"
#include "tarq/application_window.h"

namespace tollan64 {

class GamePort : public PortServices {
public:
    // What the port asks of its neighbours above it.
    struct Neighbours {
        // Installs the UI's renderer hooks; runs on the Gfx Thread before
        // the renderer's set-up, which creates the UI on its device.
        void (*set_render_hooks)() = nullptr;
        // The player's error display.
        void (*message_box)(const char* text) = nullptr;
        // Carries out the renderer's window operations on the window's
        // thread; null lets the renderer call SDL itself.
        Tarq::ApplicationWindow::Host* window_host = nullptr;
    };

    explicit GamePort(Neighbours neighbours);

    veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task) override;
    void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                             veskor::HostWindowRef window, std::uint8_t developer_mode) override;
    void get_game_thread_name(std::string& out, const OSThread* thread) override;
    void enable_texture_pack(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod) override;
    void disable_texture_pack(const vantor::mods::ModHandle& mod) override;
    void queue_texture_pack_update() override;
    void queue_secondary_texture_pack_enable(const std::string& mod_id) override;
    void queue_secondary_texture_pack_disable(const std::string& mod_id) override;
    bool is_texture_pack_enable_option(const vantor::mods::ConfigOption& option, bool show_errors) override;
    std::uint32_t get_msaa_support() override;
    bool get_sample_positions_supported() override;
    void wait_for_audio_buffer(const void* samples) override;
    AudioBufferWaits take_audio_buffer_waits() override;
    TaskCounts task_counts() override;

private:
    Neighbours neighbours_;
};

}  // namespace tollan64
