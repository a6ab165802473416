#pragma once
// The launcher: whether a usable game image is stored, the choice of one
// through the system's file dialog, and the buttons that start the game,
// open the settings menu on a tab, or quit. Its document is
// "launcher.rml" with the data model "launcher_model".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/menu_controller.h"

namespace vantorui {

class LauncherMenu final : public MenuController {
public:
    // Takes the start-up check of the stored image as the first state.
    static std::unique_ptr<MenuController> create();
    // With the UI: its context and model are gone, and nothing may reach them.
    ~LauncherMenu() override;

    void load_document() override;
    void register_events(UiEventListenerInstancer& instancer) override;
    void make_bindings(uiengine::Context& context) override;
};

ContextId get_launcher_context_id();
// The game the launcher stores images for and starts: the first registered.
std::string launcher_game_id();
bool launcher_rom_valid();

// What the player is told for a result of storing the chosen image; empty
// when the result needs no word (accepted, or a code no store gives).
std::string_view rom_choice_message(std::uint32_t code);

// The menus' file dialogs run on a thread of their own, one at a time, so
// frames go on while one is open: `body` opens the dialog there and takes
// its result. False, and nothing run, while a dialog is open.
bool run_on_dialog_thread(std::function<void()> body);
bool file_dialog_open();

// The image's dialog on that thread; the choice is stored there and the
// outcome handed to the UI under its mutex.
bool select_rom();

}  // namespace vantorui
