#pragma once
// How the UI's frame turns the player's input into navigation: controller
// buttons as keys, and the focus targets of keyboard and controller mode.
#include <SDL.h>

#include <string_view>
#include <vector>

namespace uiengine {
class Element;
class ElementDocument;
}  // namespace uiengine

namespace vantorui {

// The key a controller button navigates with: RETURN, f and ESCAPE for the
// buttons bound to accept, apply and toggle the menu (in that order), the
// arrows for the D-pad; 0 for anything else.
SDL_Keycode controller_button_to_key(int button);

// In a document, and its tab index is not none.
bool is_tabbable(uiengine::Element* element);
// What focusing `element` means: a label stands for the control it names
// or holds (null when it names itself); anything else for itself.
uiengine::Element* resolve_focus_target(uiengine::Element* element);
// The first descendant, depth first, whose tag is one of `tags`.
uiengine::Element* find_descendant_by_tag(uiengine::Element* element, const std::vector<std::string_view>& tags);
// The element with "autofocus" in tab order, else the first one in tab
// order; null when there is none.
uiengine::Element* find_autofocus_element(uiengine::ElementDocument* document);

// From the main thread, when something there changes what the player uses
// (the quit prompt opens): takes mouse mode at once.
void refresh_input_mode();

}  // namespace vantorui
