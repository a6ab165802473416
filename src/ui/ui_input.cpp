// The frame's input phase: events from the shell's pump routed to the
// engine while a shown context wants them, controller buttons and the left
// stick as navigation keys with repeat, the settings menu on the toggle
// input, and the choice between mouse and keyboard/controller mode with
// the cursor, the "mouse-active" attribute and the focus that follow it.
#include <cmath>

#include "custom_elements.h"
#include "ui/input_routing.h"
#include "ui/settings.h"
#include "ui/ui_host.h"
#include "ui/ui_shell.h"
#include "ui_host_state.h"
#include "uiengine/document.h"
#include "uiengine/input.h"
#include "uiengine/property.h"
#include "uiengine/sdl_input.h"
#include "vantor/game_registry.h"

namespace vantorui {

bool take_queued_event(SDL_Event& event);

namespace {

using Clock = std::chrono::steady_clock;

constexpr double mouse_mode_distance = 100.0;
constexpr float stick_press = 0.5f;
constexpr float stick_release = 0.15f;
constexpr auto first_repeat = std::chrono::milliseconds(500);
constexpr auto next_repeat = std::chrono::milliseconds(50);
constexpr int dpad_up = 11;

// Present thread only, under the UI mutex.
SDL_Keycode held_nav_key = 0;
Clock::time_point nav_repeat_deadline;
UiClock ui_clock;

Clock::time_point now() {
    return ui_clock ? ui_clock() : Clock::now();
}

// Bindings compared by kind as well as by id: an axis binding k is no
// button k.
bool bound_to(unsigned input, int button) {
    UiShellServices& shell = ui_shell();
    const std::uint32_t button_type = shell.controller_button_type();
    for (unsigned slot = 0; slot < 2; ++slot) {
        const UiInputBinding binding = shell.controller_binding(input, slot);
        if (binding.input_type != 0 && binding.input_type == button_type && binding.input_id == button) return true;
    }
    return false;
}

// A controller has no space bar: its accept button ticks a checkbox or
// picks a radio as Space does, where Return (as in a browser) does not.
SDL_Keycode controller_key_for_focus(uiengine::Context& context, SDL_Keycode key) {
    if (key != SDLK_RETURN) return key;
    uiengine::Element* focus = context.input().focus();
    if (focus == nullptr || focus->tag() != "input") return key;
    const std::string* type = focus->get_attribute("type");
    return type != nullptr && (*type == "checkbox" || *type == "radio") ? SDLK_SPACE : key;
}

void press_nav_key(uiengine::Context& context, SDL_Keycode key) {
    // The key held (for the release and the repeat) stays the button's own.
    context.input().process_key_down(uiengine::sdl::key_from_sdl(controller_key_for_focus(context, key)), 0);
    held_nav_key = key;
    nav_repeat_deadline = now() + first_repeat;
}

uiengine::ElementDocument* top_mouse_document(const UiState& state) {
    for (auto it = state.shown_contexts.rbegin(); it != state.shown_contexts.rend(); ++it) {
        if (it->id.captures_mouse()) return it->document;
    }
    return nullptr;
}

struct PhaseFlags {
    bool key_seen = false;
    bool controller_seen = false;
    bool mouse_seen = false;
    bool non_mouse_seen = false;
    bool settings_opened = false;
};

void route(UiState& state, const SDL_Event& event, bool menu_open, PhaseFlags& flags) {
    uiengine::Context& context = *state.context;
    const bool capturing_input = is_context_capturing_input();
    const bool capturing_mouse = is_context_capturing_mouse();
    auto forward_if = [&](bool wanted) {
        if (wanted) uiengine::sdl::process_event(context, event);
    };

    if (event.type == SDL_CONTROLLERBUTTONUP && controller_button_to_key(event.cbutton.button) == held_nav_key) {
        held_nav_key = 0;
    }
    if (!ui_shell().input_scan_running()) {
        switch (event.type) {
            case SDL_KEYDOWN:
                flags.key_seen = flags.non_mouse_seen = true;
                // The tree dump stands in for the debugger: F8 is an
                // ordinary key unless the debug option is on.
                context.input().set_dump_key_enabled(tollan64::get_debug_enabled());
                forward_if(capturing_input);
                break;
            case SDL_MOUSEMOTION: {
                const double distance = std::hypot(double(event.motion.x - state.last_mouse_x), double(event.motion.y - state.last_mouse_y));
                if (!state.mouse_active && distance < mouse_mode_distance) {
                    // Jitter in keyboard mode reaches documents that take the
                    // mouse, never one that takes keys alone.
                    forward_if(capturing_mouse);
                    break;
                }
                state.last_mouse_x = event.motion.x;
                state.last_mouse_y = event.motion.y;
                if (state.controller_active) {
                    forward_if(capturing_mouse);
                } else {
                    flags.mouse_seen = true;
                    forward_if(capturing_mouse);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                flags.mouse_seen = true;
                forward_if(capturing_mouse);
                break;
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
                forward_if(capturing_mouse);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                const int axis = event.caxis.axis;
                if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) {
                    forward_if(capturing_input);
                    break;
                }
                const float value = float(event.caxis.value) / 32768.0f;
                const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
                const SDL_Keycode negative = x ? SDLK_LEFT : SDLK_UP;
                const SDL_Keycode positive = x ? SDLK_RIGHT : SDLK_DOWN;
                bool& held = state.stick_held[x ? 0 : 1];
                if (std::fabs(value) > stick_press) {
                    flags.controller_seen = flags.non_mouse_seen = true;
                    if (!held) {
                        held = true;
                        if (capturing_input) press_nav_key(context, value < 0 ? negative : positive);
                    }
                    forward_if(capturing_input);
                } else if (std::fabs(value) < stick_release && held) {
                    held = false;
                    if (held_nav_key == negative || held_nav_key == positive) held_nav_key = 0;
                    forward_if(capturing_input);
                } else {
                    forward_if(capturing_input);
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN: {
                flags.controller_seen = flags.non_mouse_seen = true;
                const SDL_Keycode key = controller_button_to_key(event.cbutton.button);
                if (key != 0 && capturing_input) press_nav_key(context, key);
                forward_if(capturing_input);
                break;
            }
            case SDL_USEREVENT:
                if (event.user.code == 0) state.stick_held[0] = true;
                if (event.user.code == 1) state.stick_held[1] = true;
                forward_if(capturing_input);
                break;
            default:
                forward_if(capturing_input);
                break;
        }
    }

    const bool toggle = (event.type == SDL_CONTROLLERBUTTONDOWN && bound_to(toggle_menu_input, event.cbutton.button)) ||
                        (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
    if (toggle && !menu_open && !flags.settings_opened && vantor::game_has_started()) {
        UiMenus* menus = ui_menus();
        const ContextId config = menus != nullptr ? menus->config_menu_context_id() : ContextId::none();
        if (!config.is_none()) {
            show_context(config);
            flags.settings_opened = true;
        }
    }
}

bool tabbable(uiengine::Element* element) {
    if (element == nullptr || element->owner_document() == nullptr) return false;
    return element->property(uiengine::PropertyId::TabIndex).as_keyword() != 0;
}

}  // namespace

void set_ui_clock(UiClock clock) {
    ui_clock = std::move(clock);
}

SDL_Keycode controller_button_to_key(int button) {
    if (bound_to(accept_menu_input, button)) return SDLK_RETURN;
    if (bound_to(apply_menu_input, button)) return SDLK_f;
    if (bound_to(toggle_menu_input, button)) return SDLK_ESCAPE;
    switch (button) {
        case dpad_up: return SDLK_UP;
        case dpad_up + 1: return SDLK_DOWN;
        case dpad_up + 2: return SDLK_LEFT;
        case dpad_up + 3: return SDLK_RIGHT;
        default: return 0;
    }
}

bool is_tabbable(uiengine::Element* element) {
    return tabbable(element);
}

uiengine::Element* find_descendant_by_tag(uiengine::Element* element, const std::vector<std::string_view>& tags) {
    if (element == nullptr) return nullptr;
    for (const auto& child : element->children()) {
        for (std::string_view tag : tags) {
            if (child->tag() == tag) return child.get();
        }
        if (uiengine::Element* found = find_descendant_by_tag(child.get(), tags)) return found;
    }
    return nullptr;
}

uiengine::Element* resolve_focus_target(uiengine::Element* element) {
    if (element == nullptr || element->tag() != "label") return element;
    const std::string* target = element->get_attribute("for");
    if (target != nullptr && !target->empty()) {
        uiengine::Element* found = element->get_element_by_id(*target);
        return found == element ? nullptr : found;
    }
    return find_descendant_by_tag(element, {"button", "input", "textarea", "progress", "progressbar", "select"});
}

uiengine::Element* find_autofocus_element(uiengine::ElementDocument* document) {
    uiengine::Element* element = document;
    uiengine::Element* first = nullptr;
    while (element != nullptr) {
        if (element->has_attribute("autofocus")) return element;
        element = find_next_tab_element(element, true);
        if (first == nullptr) {
            first = element;
        } else if (element == first) {
            return first;
        }
    }
    return nullptr;
}

void UiState::update_input_mode(bool mouse, bool non_mouse) {
    mode_changed = false;
    UiShellServices& shell = ui_shell();
    if (non_mouse) {
        if (mouse_active) {
            mouse_active = false;
            mode_changed = true;
        }
        cursor_state_applied = true;
        shell.set_cursor_visible(mouse_active);
    } else if (mouse) {
        if (!mouse_active) {
            mouse_active = true;
            mode_changed = true;
        }
        cursor_state_applied = true;
        shell.set_cursor_visible(mouse_active);
    } else if (cursor_state_applied) {
        shell.set_cursor_visible(mouse_active);
    }
    uiengine::ElementDocument* document = top_mouse_document(*this);
    uiengine::Element* window = document != nullptr ? document->get_element_by_id("window") : nullptr;
    if (window == nullptr) return;
    if (mouse_active) {
        if (!window->has_attribute("mouse-active")) window->set_attribute("mouse-active", true);
    } else if (window->has_attribute("mouse-active")) {
        window->remove_attribute("mouse-active");
    }
}

void UiState::update_focus(bool mouse, bool non_mouse) {
    uiengine::ElementDocument* document = top_mouse_document(*this);
    if (document == nullptr) return;
    uiengine::Input& input = context->input();
    if (controller_active || non_mouse) {
        if (!non_mouse) return;
        uiengine::Element* leaf = input.focus_leaf(*document);
        if (leaf != nullptr && can_focus_element(leaf) == 0) return;
        if (uiengine::Element* target = find_autofocus_element(document)) input.focus_element(target);
        return;
    }
    if (mouse_active) {
        if (mode_changed) {
            if (input.focus_leaf(*document) != nullptr) input.focus_element(nullptr);
        } else if (mouse) {
            if (uiengine::Element* hover = input.hover()) {
                uiengine::Element* target = resolve_focus_target(hover);
                if (target != nullptr && tabbable(target)) remembered_focus = uiengine::ElementHandle(target);
            }
        }
        return;
    }
    if (!tabbable(remembered_focus.get())) {
        uiengine::Element* target = find_autofocus_element(document);
        if (tabbable(target)) remembered_focus = uiengine::ElementHandle(target);
    }
    if (mode_changed && tabbable(remembered_focus.get())) input.focus_element(remembered_focus.get());
}

bool run_input_phase(UiState& state, bool menu_open) {
    PhaseFlags flags;
    SDL_Event event;
    while (take_queued_event(event)) route(state, event, menu_open, flags);

    if (held_nav_key != 0 && now() >= nav_repeat_deadline) {
        state.context->input().process_key_down(uiengine::sdl::key_from_sdl(held_nav_key), 0);
        nav_repeat_deadline += next_repeat;
    }
    if (flags.key_seen || flags.controller_seen || flags.mouse_seen) state.controller_active = flags.controller_seen;
    UiMenus* menus = ui_menus();
    if (menus != nullptr) menus->set_nav_help_focus_state(state.controller_active);
    // Taken even without menus, so that no later scan finds it.
    const std::uint64_t scanned = ui_shell().take_scanned_input();
    if (scanned != 0 && menus != nullptr) menus->finish_input_binding_scan(scanned);
    state.update_input_mode(flags.mouse_seen, flags.non_mouse_seen);
    state.update_focus(flags.mouse_seen, flags.non_mouse_seen);
    return held_nav_key != 0 || ui_shell().input_scan_running();
}

void refresh_input_mode() {
    std::lock_guard lock(ui_mutex());
    UiState* state = ui_state();
    if (state == nullptr) return;
    state->update_input_mode(true, false);
    state->update_focus(true, false);
    request_ui_frame();
}

}  // namespace vantorui
