#pragma once
// The port layer as long as its renderer side is still to come: no renderer,
// no texture packs. A render context that is valid and draws nothing keeps
// the graphics and VI threads running (one that is not valid would stop the
// program). RSP tasks, the audio buffer waits and the game threads' names
// are the port's own (port/audio_tasks.h).
#include "port/port_services.h"

namespace tollan64 {

class BlankPort : public PortServices {
public:
    // The refresh rate of the window's display in Hz, 0 when unknown; the
    // render context reports it, or 60 without one. Asked on the Gfx Thread.
    using WindowRefreshRate = int (*)();

    explicit BlankPort(WindowRefreshRate window_refresh_rate);

    veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task) override;
    void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                             veskor::HostWindowRef window, std::uint8_t developer_mode) override;
    void get_game_thread_name(std::string& out, const OSThread* thread) override;
    void enable_texture_pack(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod) override;
    void disable_texture_pack(const vantor::mods::ModHandle& mod) override;
    void queue_texture_pack_update() override;
    void wait_for_audio_buffer(const void* samples) override;
    AudioBufferWaits take_audio_buffer_waits() override;
    TaskCounts task_counts() override;

private:
    WindowRefreshRate window_refresh_rate_;
};

}  // namespace tollan64
