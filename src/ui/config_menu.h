#pragma once
// The settings menu: the tabbed document "config_menu.rml" (general 0,
// controls 1, graphics 2, sound 3, mods 4, debug 5), closing it with the
// apply-or-discard prompt when the graphics were edited, the quit prompt,
// the state of an input-binding scan, the navigation help and the copy of
// the graphics configuration the menu edits.
//
// The frame runs the menu's events with the UI mutex held; the calls the
// shell makes from its own threads (the window's close, F11, a cancelled
// scan, the renderer coming up) take that mutex too, closing the context
// their thread has open first, so they never meet the frame half-way.
#include <cstdint>
#include <memory>

#include "ui/menu_controller.h"
#include "veskor/graphics_config.h"

namespace uiengine {
class TabSet;
}

namespace vantorui {

class ConfigMenu final : public MenuController {
public:
    static std::unique_ptr<MenuController> create();
    ConfigMenu();
    ~ConfigMenu() override;

    void load_document() override;
    void register_events(UiEventListenerInstancer& instancer) override;
    void make_bindings(uiengine::Context& context) override;

private:
    struct TabListener;
    std::unique_ptr<TabListener> listener_;
};

ContextId get_config_menu_context_id();
// 1 to 5 stay, anything else is the general tab, 0.
int config_tab_to_index(int tab);
void set_config_menu_tab(int tab);
// Null when the document has no tab set "config_tabset".
uiengine::TabSet* get_config_tabset();

// Saves and hides when the graphics copy equals the live configuration,
// else asks whether to apply or discard the edits.
void close_config_menu();
void open_quit_game_prompt();
void toggle_fullscreen();
// The window mode goes back to windowed in the live configuration and the
// copy, leaving every other pending edit pending.
void window_stayed_windowed();
void on_graphics_init(std::uint32_t msaa_support, bool sample_positions_supported);

int get_scanned_input_index();
void finish_input_binding_scan(std::uint64_t scanned);
void cancel_input_binding_scan();
void set_nav_help_focus_state(bool controller);

// The menu's copy of the graphics configuration, under the UI mutex.
veskor::renderer::GraphicsConfig& graphics_edit_copy();

}  // namespace vantorui
