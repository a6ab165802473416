#pragma once
// The program's own tags in menu documents, and the focus search that
// keyboard and controller navigation asks.
#include <array>
#include <string>

#include "uiengine/element.h"

namespace vantorui {

// A tag the documents use and the factory that builds its element (called
// with the tag text). Until the menus exist the factories build a plain
// element of that tag; the menus install theirs at start-up.
struct CustomElementTag {
    std::string tag;
    uiengine::ElementFactory instancer;
};

// "vantor-mod-menu", then "vantor-config-sub-menu".
std::array<CustomElementTag, 2>& custom_element_tags();
// Replaces the factory of one entry of the table.
void set_custom_element_instancer(std::string_view tag, uiengine::ElementFactory instancer);
// Registers every entry with the engine, in table order; documents and
// inner markup read afterwards get the elements.
void register_custom_elements();

// 0 the element can take focus, 1 it cannot but elements below it may, 2
// neither it nor anything below it.
int can_focus_element(uiengine::Element* element);
uiengine::Element* search_focus_subtree(uiengine::Element* element, bool forward);
uiengine::Element* find_next_tab_element(uiengine::Element* element, bool forward);

}  // namespace vantorui
