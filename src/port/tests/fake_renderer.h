#pragma once
// A renderer that records what the render context asks of it, in order, and
// answers from fields the test sets.
#include <cstdint>
#include <string>
#include <vector>

#include "port/tarq_renderer.h"

namespace port_test {

struct RendererLog {
    std::vector<std::string> calls;
    std::vector<std::vector<Tarq::ReplacementDirectory>> pack_lists;
    Tarq::UserConfiguration user_config_at_update;
    bool destroyed = false;
};

class FakeRenderer final : public tollan64::renderer::Renderer {
public:
    explicit FakeRenderer(RendererLog& log) : log_(log) {}
    ~FakeRenderer() override { log_.destroyed = true; }

    Tarq::UserConfiguration& user_config() override { return user; }
    Tarq::EnhancementConfiguration& enhancement_config() override { return enhancements; }
    SetupResult setup(std::uint32_t thread_id) override {
        log_.calls.push_back("setup " + std::to_string(thread_id));
        return setup_result;
    }
    Tarq::UserConfiguration::GraphicsAPI chosen_api() override { return chosen; }
    MultisamplingSupport multisampling_support() override { return support; }
    void set_full_screen(bool on) override { log_.calls.push_back(on ? "full screen" : "windowed"); }
    void update_user_config(bool discard) override {
        log_.calls.push_back(discard ? "update user config, discarding" : "update user config");
        log_.user_config_at_update = user;
    }
    void update_multisampling() override { log_.calls.push_back("update multisampling"); }
    void update_enhancement_config() override { log_.calls.push_back("update enhancement config"); }
    SwapChain swap_chain() override { return swap; }
    std::uint32_t display_refresh_rate() override { return refresh_rate; }
    bool exchange_letterbox(bool letterboxed) override {
        log_.calls.push_back(letterboxed ? "letterbox on" : "letterbox off");
        const bool previous = letterbox;
        letterbox = letterboxed;
        return previous;
    }
    void reset_rsp() override { log_.calls.push_back("reset RSP"); }
    void load_microcode(std::uint32_t text, std::uint32_t data) override {
        log_.calls.push_back("microcode " + hex(text) + " " + hex(data));
    }
    void process_display_lists(std::uint8_t*, std::uint32_t display_list) override {
        log_.calls.push_back("display lists " + hex(display_list));
    }
    void update_screen() override { log_.calls.push_back("update screen"); }
    void set_texture_packs(const std::vector<Tarq::ReplacementDirectory>& packs) override {
        log_.calls.push_back("texture packs");
        log_.pack_lists.push_back(packs);
    }
    void end() override { log_.calls.push_back("end"); }

    static std::string hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%X", value);
        return text;
    }

    Tarq::UserConfiguration user;
    Tarq::EnhancementConfiguration enhancements;
    SetupResult setup_result = 0;
    Tarq::UserConfiguration::GraphicsAPI chosen = Tarq::UserConfiguration::GraphicsAPI::Vulkan;
    MultisamplingSupport support;
    SwapChain swap{.width = 640, .height = 480};
    std::uint32_t refresh_rate = 60;
    bool letterbox = false;

private:
    RendererLog& log_;
};

}  // namespace port_test
