#include "input_fakes.h"

#include "shell/input_bindings.h"
#include "shell/ui_services.h"

namespace input_testing {
FakeUi fake_ui;
}  // namespace input_testing

using input_testing::fake_ui;

namespace vantorui {

void queue_event(const SDL_Event& event) {
    fake_ui.queued.push_back(event);
}
bool is_context_capturing_input() {
    return fake_ui.capturing;
}
void refresh_input_mode() {
    ++fake_ui.input_mode_refreshes;
}
void drop_files(const std::vector<std::u16string>& paths) {
    fake_ui.drops.push_back(paths);
}

}  // namespace vantorui

namespace tollan64 {

void open_quit_game_prompt() {
    ++fake_ui.quit_prompts;
}
void toggle_fullscreen() {
    ++fake_ui.fullscreen_toggles;
}
int get_scanned_input_index() {
    return fake_ui.scanned_input;
}
void cancel_input_binding_scan() {
    ++fake_ui.scan_cancels;
    stop_input_scan();
}
void refresh_mod_menu() {
    ++fake_ui.mod_menu_refreshes;
}

}  // namespace tollan64
