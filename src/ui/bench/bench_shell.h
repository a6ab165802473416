#pragma once
// The shell the UI benchmarks give the UI: the build's assets, no window,
// and 21 inputs with a key on every slot for the controls page to show.
#include <filesystem>
#include <string>

#include "aesk_testing/program_folder.h"
#include "ui/ui_shell.h"

namespace ui_bench {

class BenchShell final : public vantorui::UiShellServices {
public:
    std::filesystem::path asset_path(const std::string& name) override { return std::filesystem::path(UI_BENCH_ASSETS) / name; }
    SDL_Window* window() override { return nullptr; }
    void set_cursor_visible(bool) override {}
    vantorui::UiInputBinding controller_binding(unsigned, unsigned) override { return {}; }
    std::uint32_t controller_button_type() override { return 3; }
    bool input_scan_running() override { return false; }
    std::uint64_t take_scanned_input() override { return 0; }
    int input_count() override { return 21; }
    std::string input_name(int input) override { return "Input " + std::to_string(input); }
    std::string input_enum_name(int input) override { return "INPUT_" + std::to_string(input); }
    vantorui::UiInputBinding input_binding(unsigned input, unsigned slot, bool) override { return {1, int(input * 2 + slot)}; }
    std::string binding_display_name(vantorui::UiInputBinding b) override { return "Key " + std::to_string(b.input_id); }
};

}  // namespace ui_bench
