/*
 * Stands in for the real renderer behind Tarq::Application, so that a test can compare the
 * commands it was given as text. Commands append a line to a log the test owns, while plain
 * queries such as the swap chain size answer from public fields and leave no line. The
 * configuration accessors hand out references, so what a caller writes there lands in the fake's
 * own fields. The log is held by reference and must outlive the fake, whose destructor still
 * writes to it.
 */
#pragma once
// A renderer that records what the render context asks of it, in order, and
// answers from fields the test sets.
#include <cstdint>
#include <string>
#include <vector>

#include "tarq/application.h"

namespace port_test {

struct RendererLog {
    std::vector<std::string> calls;
    // One entry per setTexturePacks call, an empty list included, in step with the "texture packs"
    // lines in calls.
    std::vector<std::vector<Tarq::ReplacementDirectory>> pack_lists;
    // Copied during updateUserConfig, so later edits to the settings don't show here; the next
    // update overwrites it.
    Tarq::UserConfiguration user_config_at_update;
    bool destroyed = false;
};

class FakeRenderer final : public Tarq::Application {
public:
    explicit FakeRenderer(RendererLog& log) : log_(log) {}
    ~FakeRenderer() override { log_.destroyed = true; }

    Tarq::UserConfiguration& userConfiguration() override { return user; }
    Tarq::EnhancementConfiguration& enhancementConfiguration() override { return enhancements; }
    SetupResult setup(std::uint32_t thread_id) override {
        log_.calls.push_back("setup " + std::to_string(thread_id));
        // The line is logged whatever the result, so a failing setup can be seen as well.
        return static_cast<SetupResult>(setup_result);
    }
    Tarq::UserConfiguration::GraphicsAPI chosenAPI() override { return chosen; }
    MultisamplingSupport multisamplingSupport() override { return support; }
    void setFullScreen(bool on) override { log_.calls.push_back(on ? "full screen" : "windowed"); }
    void updateUserConfig(bool discard) override {
        log_.calls.push_back(discard ? "update user config, discarding" : "update user config");
        log_.user_config_at_update = user;
    }
    void updateMultisampling() override { log_.calls.push_back("update multisampling"); }
    void updateEnhancementConfig() override { log_.calls.push_back("update enhancement config"); }
    SwapChainSize swapChainSize() override { return swap; }
    std::uint32_t displayRefreshRate() override { return refresh_rate; }
    bool exchangeLetterbox(bool letterboxed) override {
        log_.calls.push_back(letterboxed ? "letterbox on" : "letterbox off");
        // Saved before the overwrite: from the default, calls with true, true, false return false,
        // true, true.
        const bool previous = letterbox;
        letterbox = letterboxed;
        return previous;
    }
    void resetRSP() override { log_.calls.push_back("reset RSP"); }
    void loadMicrocode(std::uint32_t text, std::uint32_t data) override {
        log_.calls.push_back("microcode " + hex(text) + " " + hex(data));
    }
    void processDisplayLists(std::uint32_t display_list) override {
        log_.calls.push_back("display lists " + hex(display_list));
    }
    void updateScreen() override { log_.calls.push_back("update screen"); }
    void setTexturePacks(const std::vector<Tarq::ReplacementDirectory>& packs) override {
        log_.calls.push_back("texture packs");
        log_.pack_lists.push_back(packs);
    }
    void processDebugHotkey(std::uint32_t action) override {
        log_.calls.push_back("hot key " + std::to_string(action));
    }
    void end() override { log_.calls.push_back("end"); }

    // Upper case without padding, so 0xab0 gives "0xAB0" and 0 gives "0x0"; the longest result,
    // ten characters and the terminator, fits the buffer.
    static std::string hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%X", value);
        return text;
    }

    Tarq::UserConfiguration user;
    Tarq::EnhancementConfiguration enhancements;
    // As setup reports it: 0 success, 1 to 4 failures.
    std::uint32_t setup_result = 0;
    Tarq::UserConfiguration::GraphicsAPI chosen = Tarq::UserConfiguration::GraphicsAPI::Vulkan;
    MultisamplingSupport support;
    SwapChainSize swap{.width = 640, .height = 480};
    std::uint32_t refresh_rate = 60;
    bool letterbox = false;

private:
    RendererLog& log_;
};

}  // namespace port_test
