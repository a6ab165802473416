#pragma once
// UI services that do nothing, for tests that watch one or two of the
// shell's calls into the UI and need the rest to stay out of the way.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "ui/ui_services.h"

namespace aesk_testing {

class QuietUiServices : public vantorui::UiServices {
public:
    void queue_event(const SDL_Event&) override {}
    bool is_context_capturing_input() override { return false; }
    bool is_context_capturing_mouse() override { return false; }
    void refresh_input_mode() override {}
    void drop_files(const std::vector<std::filesystem::path>&) override {}
    void open_quit_game_prompt() override {}
    void toggle_fullscreen() override {}
    void window_stayed_windowed() override {}
    int get_scanned_input_index() override { return -1; }
    void cancel_input_binding_scan() override {}
    void refresh_mod_menu() override {}
    void message_box(const char*) override {}
    void show_pending_message_boxes() override {}
    void hide_all_contexts() override {}
    void register_ui_api_exports() override {}
    void set_render_hooks() override {}
    void on_graphics_init(std::uint32_t, bool) override {}
};

}  // namespace aesk_testing
