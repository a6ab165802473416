#pragma once
// The UI as long as there are no menus: no menu captures input and no binding
// is scanned, events the UI would take are dropped, and a close of the window
// after the game started is taken as confirmed, since there is no prompt to
// ask with. The error display is SDL's message box, shown only on a desktop
// (x11, wayland) and held until dismissed, then its line on standard
// output; headless, only the line, so nothing waits for a click. There is no
// launcher to hide and no settings menu to fill. Installing dropped mods is
// the installer's and the mod list's refresh the mod menu's, both brought by
// the UI with menus. What it offers mods is the UI host's (host_ui.h).
#include "ui/ui_services.h"

namespace vantorui {

class NoMenuUi : public UiServices {
public:
    // The shell's own services that stand in for what the menus and the
    // renderer would do.
    struct ShellHooks {
        // Ends the input layer's binding scan.
        void (*stop_input_scan)();
        // Asks the window to go to (or leave) full screen.
        void (*set_window_fullscreen)(bool on);
    };

    explicit NoMenuUi(ShellHooks shell);

    void queue_event(const SDL_Event& event) override;
    bool is_context_capturing_input() override;
    bool is_context_capturing_mouse() override;
    void refresh_input_mode() override;
    // Ends the program at once.
    void open_quit_game_prompt() override;
    // Without the renderer to follow the configuration, the window is asked
    // directly.
    void toggle_fullscreen() override;
    int get_scanned_input_index() override;
    void cancel_input_binding_scan() override;
    // Shows nothing: the runtime's error display has already written the
    // text to standard error, and a second copy would only repeat it.
    void message_box(const char* text) override;
    void show_pending_message_boxes() override;
    void hide_all_contexts() override;
    // Stores nothing: without menus there is nothing to draw over the game.
    void set_render_hooks() override;
    // Keeps nothing: there is no settings menu to offer the antialiasing in.
    void on_graphics_init(std::uint32_t msaa_support, bool sample_positions_supported) override;

private:
    ShellHooks shell_;
};

}  // namespace vantorui
