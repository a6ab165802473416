/*
 * Translates SDL events into calls on a context's Input, and offers SDL's system cursors and
 * clipboard to the engine. Events enter through process_event, which turns keys, modifiers and
 * buttons into the engine's own values with the small helpers and returns Input's answer, so a
 * caller can use elsewhere what the UI did not take. Cursors keeps the handles it creates; the
 * event and clipboard functions store nothing here.
 */
#include "uiengine/sdl_input.h"

#include <utility>

#include "uiengine/context.h"

namespace uiengine::sdl {

// Matches keycodes, so letters follow the user's keyboard layout, not the physical key. Keys
// without a case become Key::Unknown, and process_event still passes them on.
Key key_from_sdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_TAB: return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_a: return Key::A;
        case SDLK_c: return Key::C;
        case SDLK_v: return Key::V;
        case SDLK_x: return Key::X;
        case SDLK_z: return Key::Z;
        case SDLK_f: return Key::F;
        case SDLK_F8: return Key::F8;
        default: return Key::Unknown;
    }
}

// Each KMOD mask covers the left and the right key, hence a test for overlap instead of equality.
// Other bits, such as Caps Lock, are dropped.
int modifiers_from_sdl(Uint16 mod) {
    int out = 0;
    if (mod & KMOD_CTRL) out |= modifier::Ctrl;
    if (mod & KMOD_SHIFT) out |= modifier::Shift;
    if (mod & KMOD_ALT) out |= modifier::Alt;
    return out;
}

namespace {

// SDL numbers left, middle, right as 1, 2, 3, but the result is 0 for left, 1 for right and 2 for
// middle. Further buttons shift down by one: SDL_BUTTON_X1, which is 4, gives 3.
int button_from_sdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return button - 1;
    }
}

}  // namespace

bool process_event(Context& context, const SDL_Event& event) {
    Input& input = context.input();
    // SDL's mouse events carry no modifiers, so the current state is read; the key cases use the
    // state stored in their event.
    const int mods = modifiers_from_sdl(SDL_GetModState());
    switch (event.type) {
        case SDL_MOUSEMOTION: return input.process_mouse_move(event.motion.x, event.motion.y, mods);
        case SDL_MOUSEBUTTONDOWN:
            // Moving first puts the pointer where the press happened, even if no motion event came
            // before. Only the button call decides the result.
            input.process_mouse_move(event.button.x, event.button.y, mods);
            return input.process_mouse_button_down(button_from_sdl(event.button.button), mods);
        case SDL_MOUSEBUTTONUP:
            input.process_mouse_move(event.button.x, event.button.y, mods);
            return input.process_mouse_button_up(button_from_sdl(event.button.button), mods);
        case SDL_MOUSEWHEEL: {
            // SDL's y is positive away from the user; flipped sets mean the opposite.
            const float y = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.preciseY : -event.wheel.preciseY;
            return input.process_mouse_wheel(y, mods);
        }
        case SDL_KEYDOWN:
            return input.process_key_down(key_from_sdl(event.key.keysym.sym), modifiers_from_sdl(event.key.keysym.mod));
        case SDL_KEYUP:
            return input.process_key_up(key_from_sdl(event.key.keysym.sym), modifiers_from_sdl(event.key.keysym.mod));
        case SDL_TEXTINPUT: return input.process_text_input(event.text.text);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                input.process_mouse_leave();
                return true;
            }
            return false;
        default: return false;
    }
}

Cursors::~Cursors() {
    // A cursor on show goes back to the arrow as SDL frees it.
    for (SDL_Cursor* cursor : made_) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
}

bool Cursors::set(std::string_view name) {
    static const std::pair<std::string_view, SDL_SystemCursor> names[] = {
        {"pointer", SDL_SYSTEM_CURSOR_HAND},      {"text", SDL_SYSTEM_CURSOR_IBEAM},
        {"move", SDL_SYSTEM_CURSOR_SIZEALL},      {"wait", SDL_SYSTEM_CURSOR_WAIT},
        {"crosshair", SDL_SYSTEM_CURSOR_CROSSHAIR}, {"not-allowed", SDL_SYSTEM_CURSOR_NO},
        {"ew-resize", SDL_SYSTEM_CURSOR_SIZEWE},  {"ns-resize", SDL_SYSTEM_CURSOR_SIZENS},
    };
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    for (const auto& [n, c] : names) {
        if (n == name) id = c;
    }
    // The SDL id is also the index into made_. A failed creation leaves the slot null, so the next
    // request tries again and the cursor on show stays.
    if (made_[id] == nullptr) made_[id] = SDL_CreateSystemCursor(id);
    if (made_[id] == nullptr) return false;
    SDL_SetCursor(made_[id]);
    return true;
}

std::string Clipboard::get_text() {
    // SDL allocates this text, so it is released with SDL_free once copied.
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string out = sanitize_utf8(text);
    SDL_free(text);
    return out;
}

// SDL needs a terminated string, which a string_view need not be.
void Clipboard::set_text(std::string_view text) { SDL_SetClipboardText(sanitize_utf8(text).c_str()); }

}  // namespace uiengine::sdl
