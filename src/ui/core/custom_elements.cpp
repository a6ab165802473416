/*
 * Keeps one table of tags and element factories, and gives the engine a forwarding factory for
 * each tag. The forwarder reads the table at each creation, so set_custom_element_instancer takes
 * effect whether it runs before or after register_custom_elements. The focus functions pass
 * through to the engine and add an answer for a null element.
 */
#include "custom_elements.h"

#include "uiengine/input.h"

namespace vantorui {
namespace {

std::unique_ptr<uiengine::Element> plain_element_for_tag(std::string_view tag) {
    return std::make_unique<uiengine::Element>(std::string(tag));
}

}  // namespace

// A function-local static is built on the first call, so code that runs during static
// initialisation can use the table too.
std::array<CustomElementTag, 2>& custom_element_tags() {
    static std::array<CustomElementTag, 2> table = {
        CustomElementTag{"vantor-mod-menu", plain_element_for_tag},
        CustomElementTag{"vantor-config-sub-menu", plain_element_for_tag},
    };
    return table;
}

void set_custom_element_instancer(std::string_view tag, uiengine::ElementFactory instancer) {
    for (CustomElementTag& entry : custom_element_tags()) {
        if (entry.tag == tag) entry.instancer = std::move(instancer);
    }
}

void register_custom_elements() {
    for (const CustomElementTag& entry : custom_element_tags()) {
        // Looked up at each creation, so an instancer installed later still counts.
        const std::string tag = entry.tag;
        uiengine::register_element_factory(tag, [tag](std::string_view text) {
            // An entry whose factory is empty falls through to the plain element below.
            for (const CustomElementTag& e : custom_element_tags()) {
                if (e.tag == tag && e.instancer) return e.instancer(text);
            }
            return plain_element_for_tag(text);
        });
    }
}

int can_focus_element(uiengine::Element* element) {
    return element == nullptr ? 2 : uiengine::focus_test(*element);
}

uiengine::Element* search_focus_subtree(uiengine::Element* element, bool forward) {
    return element == nullptr ? nullptr : uiengine::search_focus_subtree(*element, forward);
}

uiengine::Element* find_next_tab_element(uiengine::Element* element, bool forward) {
    return element == nullptr ? nullptr : uiengine::find_next_tab_element(*element, forward);
}

}  // namespace vantorui
