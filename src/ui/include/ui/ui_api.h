#pragma once
// The UI and texture functions offered to mods by name ("vantorui_..."),
// and the runner of the mods' UI callbacks. Every export has the calling
// form of translated code and reads its arguments from the caller's
// registers and stack in RDRAM; misuse by a mod ends the program with a
// "Fatal error in mod - " text.
#include <cstddef>
#include <cstdint>

namespace vantorui {

// Registers the 98 UI functions and then the 5 texture functions; once, on
// the main thread, before any mod is loaded.
void register_ui_api_exports();
// The texture functions alone (the UI functions' registration ends with it).
void register_ui_image_exports();

// Runs up to `limit` queued mod UI callbacks, oldest first, as mod code on
// the calling game thread: the thread's open context is closed around them
// and reopened. Returns how many ran.
std::size_t run_mod_ui_callbacks(std::uint8_t* rdram, std::size_t limit = 64);
// Records waiting for the runner (4096 at most; later ones are dropped).
std::size_t pending_mod_ui_callbacks();

}  // namespace vantorui
