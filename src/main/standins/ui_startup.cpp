// The UI and its menus are still to come. Until then the error display shows
// nothing: the runtime has already written the text to standard error, and a
// modal box raised by its start-up thread would hold that thread, and with it
// the program's shutdown, until someone dismissed it. There is no launcher to
// hide, nothing offered to mods and no settings menu to fill. Weak, so the
// UI's own definitions take over.
#include "shell/ui_startup.h"

namespace vantorui {

[[gnu::weak]] void message_box(const char*) {}

[[gnu::weak]] void hide_all_contexts() {}

}  // namespace vantorui

namespace tollan64 {

[[gnu::weak]] void register_ui_api_exports() {}
[[gnu::weak]] void on_graphics_init() {}

}  // namespace tollan64
