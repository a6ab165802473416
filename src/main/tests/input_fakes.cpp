#include "input_fakes.h"

#include "shell/input_bindings.h"
#include "shell/services.h"

namespace input_testing {

FakeUi fake_ui;

namespace {

class RecordingUi final : public vantorui::UiServices {
public:
    void queue_event(const SDL_Event& event) override { fake_ui.queued.push_back(event); }
    bool is_context_capturing_input() override { return fake_ui.capturing; }
    bool is_context_capturing_mouse() override { return fake_ui.capturing; }
    void refresh_input_mode() override { ++fake_ui.input_mode_refreshes; }
    void drop_files(const std::vector<std::filesystem::path>& paths) override { fake_ui.drops.push_back(paths); }
    void open_quit_game_prompt() override { ++fake_ui.quit_prompts; }
    void toggle_fullscreen() override { ++fake_ui.fullscreen_toggles; }
    void window_stayed_windowed() override {}
    int get_scanned_input_index() override { return fake_ui.scanned_input; }
    void cancel_input_binding_scan() override {
        ++fake_ui.scan_cancels;
        tollan64::stop_input_scan();
    }
    void refresh_mod_menu() override { ++fake_ui.mod_menu_refreshes; }
    void message_box(const char*) override {}
    void show_pending_message_boxes() override { ++fake_ui.pending_box_pumps; }
    void hide_all_contexts() override {}
    void register_ui_api_exports() override {}
    void set_render_hooks() override {}
    void on_graphics_init(std::uint32_t, bool) override {}
};

}  // namespace

void install_recording_ui() {
    // The services keep a pointer to this object, so it is static and repeated installs reuse it.
    static RecordingUi ui;
    tollan64::ShellServices services = tollan64::default_shell_services();
    services.ui = &ui;
    tollan64::install_shell_services(services);
}

}  // namespace input_testing
