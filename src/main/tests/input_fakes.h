#pragma once
// A recording UI in place of the UI and its menus, shared by the input tests:
// what the input layer handed over, and the menu state it reads.
#include <SDL.h>

#include <filesystem>
#include <vector>

namespace input_testing {

struct FakeUi {
    std::vector<SDL_Event> queued;
    bool capturing = false;
    int scanned_input = -1;
    int fullscreen_toggles = 0;
    int scan_cancels = 0;
    int quit_prompts = 0;
    int input_mode_refreshes = 0;
    int pending_box_pumps = 0;
    int mod_menu_refreshes = 0;
    std::vector<std::vector<std::filesystem::path>> drops;
};

extern FakeUi fake_ui;

// Makes the shell use the recording UI, which reads and writes fake_ui.
void install_recording_ui();

}  // namespace input_testing
