#pragma once
// What start-up and the start monitor use of the UI and its menus.

namespace vantorui {

// The error display: a modal message box and a line on standard output.
void message_box(const char* text);
// Hides every shown UI context (the launcher among them).
void hide_all_contexts();

}  // namespace vantorui

namespace tollan64 {

// Registers the UI functions offered to mods; once, before the configuration
// is loaded.
void register_ui_api_exports();
// After the renderer came up: takes its antialiasing support and the live
// graphics configuration into the settings menu.
void on_graphics_init();

}  // namespace tollan64
