#pragma once
// The engine's SDL adapter: SDL keyboard, text, mouse and wheel events
// into a context's input, the cursor by name and the system clipboard.
#include <SDL.h>

#include <array>
#include <string>
#include <string_view>

#include "uiengine/input.h"

namespace uiengine {

class Context;

namespace sdl {

Key key_from_sdl(SDL_Keycode key);
int modifiers_from_sdl(Uint16 mod);
// Feeds one event to the context's input; true when the UI took it.
// Events of other kinds are left alone (false).
bool process_event(Context& context, const SDL_Event& event);

// The system cursors, each made the first time it is asked for and kept
// while the object lives. SDL frees every cursor when its video subsystem
// quits, so one object belongs to one run of it: made after video starts,
// gone before it quits.
class Cursors {
public:
    Cursors() = default;
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // Shows the cursor named by a `cursor` value ("pointer", "text", "move",
    // "wait", "crosshair", "not-allowed", "ew-resize", "ns-resize"; anything
    // else is the arrow). False when SDL has no such cursor.
    bool set(std::string_view name);

private:
    std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> made_{};
};

using uiengine::sanitize_utf8;

class Clipboard final : public ClipboardInterface {
public:
    std::string get_text() override;
    void set_text(std::string_view text) override;
};

}  // namespace sdl
}  // namespace uiengine
