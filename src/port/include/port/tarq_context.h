#pragma once
// The game's render context: the object through which the Gfx Thread drives
// the renderer. It turns the player's graphics settings into the renderer's
// configuration, decides per graphics task whether the game's view is
// letterboxed and how far widescreen widening may stretch the game's own
// ranges, applies texture-pack changes before a task's display lists, and
// hands the renderer every task and screen update.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "port/tarq_renderer.h"
#include "port/texture_packs.h"
#include "veskor/graphics_config.h"
#include "veskor/renderer_context.h"

namespace tollan64::renderer {

class TarqContext final : public veskor::renderer::RendererContext {
public:
    // Writes `live` (the live graphics configuration) and the developer flag
    // into the renderer's configuration and sets it up on the window's
    // thread. A failed set-up releases the renderer: the context stays, not
    // valid. `mods` answers the texture packs' questions about the mods.
    TarqContext(std::unique_ptr<Tarq::Application> renderer, std::uint8_t* rdram, const veskor::renderer::GraphicsConfig& live,
                veskor::HostWindowRef window, std::uint8_t developer_mode,
                TexturePackMods mods = runtime_texture_pack_mods());
    ~TarqContext() override;

    bool valid() override;
    std::int32_t setup_result() override;
    // In the graphics configuration's numbering (0 Auto, 1 D3D12, 2 Vulkan, 3 Metal).
    std::int32_t chosen_api() override;
    bool update_config(const veskor::renderer::GraphicsConfig& old_config,
                       const veskor::renderer::GraphicsConfig& next) override;
    void on_game_started() override;
    void send_dl(const OSTask* task) override;
    void update_screen() override;
    void shutdown() override;
    std::int32_t display_refresh_rate() override;
    float resolution_scale() override;

    // Drains the texture-pack actions and, when any arrived, gives the
    // renderer the whole list of active packs again. Once per graphics task.
    void ProcessTexturePackActions();

    // Null once set-up failed.
    Tarq::Application* renderer() { return renderer_.get(); }

private:
    // Whether the game's view is letterboxed for the task about to run.
    bool letterboxed() const;

    std::int32_t setup_result_ = 0;
    std::int32_t chosen_api_ = 0;
    std::unique_ptr<Tarq::Application> renderer_;
    std::uint8_t* rdram_ = nullptr;
    std::unordered_set<std::string> enabled_texture_packs_;
    std::unordered_set<std::string> secondary_disabled_texture_packs_;
    TexturePackMods mods_;
};

// The render-context factory of the renderer callbacks: a TarqContext over
// the real renderer, on the Gfx Thread. `set_render_hooks` installs the UI's
// renderer hooks before the renderer is set up; `window_host` carries out the
// window operations on the window's thread (null: the renderer calls SDL).
void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                         veskor::HostWindowRef window, std::uint8_t developer_mode, void (*set_render_hooks)(),
                         Tarq::ApplicationWindow::Host* window_host);

// The antialiasing the device can do with both its colour and depth targets:
// 0 none, 1 up to 2x, 2 up to 4x, 3 up to 8x; 0 on a device that cannot place
// its samples. Set once a context's renderer is up.
std::uint32_t get_msaa_support();
bool get_sample_positions_supported();

}  // namespace tollan64::renderer
