#pragma once
// What the input layer uses of the UI and its menus.
#include <SDL.h>

#include <string>
#include <vector>

namespace vantorui {

// A copy of the event for the UI's next frame.
void queue_event(const SDL_Event& event);
// True while a shown menu or prompt takes the player's input.
bool is_context_capturing_input();
void refresh_input_mode();
// Installs mods from the files dropped on the window.
void drop_files(const std::vector<std::u16string>& paths);

}  // namespace vantorui

namespace tollan64 {

void open_quit_game_prompt();
// Flips the window mode of the live graphics configuration.
void toggle_fullscreen();
// The game input whose binding the controls menu scans, -1 when none.
int get_scanned_input_index();
void cancel_input_binding_scan();
void refresh_mod_menu();

}  // namespace tollan64
