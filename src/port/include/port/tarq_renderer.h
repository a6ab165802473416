#pragma once
// What the game's render context drives of the renderer: its configuration
// records, its set-up, the steps of one graphics task and one screen update,
// the texture packs and the end. One implementation runs Tarq::Application;
// the render context's tests put in one that records the calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "tarq/application_window.h"
#include "tarq/texture_cache.h"
#include "tarq/user_configuration.h"
#include "veskor/callbacks.h"

namespace tollan64::renderer {

class Renderer {
public:
    // As Tarq::Application::setup reports it: 0 success, 1 to 4 failures.
    using SetupResult = std::uint32_t;

    struct SwapChain {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // What the device can do for antialiasing: whether it places its samples,
    // and the sample counts of the colour and depth targets (the bit of value
    // n set: n samples per pixel).
    struct MultisamplingSupport {
        bool sample_locations = false;
        std::uint32_t color_sample_counts = 0;
        std::uint32_t depth_sample_counts = 0;
    };

    virtual ~Renderer() = default;

    // Written by the context before set-up and on configuration changes.
    virtual Tarq::UserConfiguration& user_config() = 0;
    virtual Tarq::EnhancementConfiguration& enhancement_config() = 0;

    virtual SetupResult setup(std::uint32_t window_thread_id) = 0;
    // The API set-up ended with.
    virtual Tarq::UserConfiguration::GraphicsAPI chosen_api() = 0;
    // After a successful set-up only.
    virtual MultisamplingSupport multisampling_support() = 0;

    virtual void set_full_screen(bool on) = 0;
    virtual void update_user_config(bool discard_framebuffers) = 0;
    virtual void update_multisampling() = 0;
    virtual void update_enhancement_config() = 0;

    // The swap chain's size as the render threads last stored it.
    virtual SwapChain swap_chain() = 0;
    virtual std::uint32_t display_refresh_rate() = 0;
    // Tells the frame pipeline whether the game's view is letterboxed (then
    // it does not widen the picture); returns the previous value.
    virtual bool exchange_letterbox(bool letterboxed) = 0;

    // The steps of one graphics task, in this order.
    virtual void reset_rsp() = 0;
    virtual void load_microcode(std::uint32_t text_address, std::uint32_t data_address) = 0;
    virtual void process_display_lists(std::uint8_t* rdram, std::uint32_t display_list) = 0;

    virtual void update_screen() = 0;

    // Replaces every texture pack by `packs`, the last one winning where
    // several replace a texture; none clears them.
    virtual void set_texture_packs(const std::vector<Tarq::ReplacementDirectory>& packs) = 0;

    virtual void end() = 0;
};

// The renderer over RDRAM at `rdram`, drawing into the host's window, whose
// window operations `window_host` carries out (null: the renderer calls SDL
// itself). Not set up. The renderer's user folder is "tarq" in the host's
// application data folder; it neither reads nor writes its own "tarq.json".
std::unique_ptr<Renderer> make_tarq_renderer(std::uint8_t* rdram, veskor::HostWindowRef window,
                                             Tarq::ApplicationWindow::Host* window_host);

}  // namespace tollan64::renderer
