/*
 * Keeps a copy of the field's text in step with the engine's input element in both directions.
 * set_text writes the copy and then the "value" attribute, while a Text event overwrites the copy
 * before the callbacks read it. The constructor subscribes to Focus and Text, the two events
 * process_event acts on.
 */
#include "text_input.h"

#include <utility>

namespace vantorui {

TextInput::TextInput(Element* parent, bool text_visible)
    : Element(parent, event_mask(EventType::Focus) | event_mask(EventType::Text), "input", false) {
    if (!text_visible) set_attribute("type", "password");
    set_min_width(60, Unit::Dp);
    set_border_color({242, 242, 242, 255});
    set_border_bottom_width(1, Unit::Dp);
    set_padding_bottom(6, Unit::Dp);
    set_focus(FocusMode::Auto);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Down);
    set_tab_index(TabIndex::Auto);
}

TextInput::~TextInput() = default;

void TextInput::set_text(std::string_view value) {
    text = std::string(value);
    set_attribute("value", text);
}

void TextInput::add_text_changed_callback(std::function<void(const std::string&)> callback) {
    text_changed_callbacks.push_back(std::move(callback));
}

void TextInput::process_event(const Event& event) {
    switch (event.type) {
        case EventType::Focus:
            if (focus_callback) focus_callback(std::get<EventFocus>(event.variant).active);
            break;
        case EventType::Text:
            text = std::get<EventText>(event.variant).text;
            // The count is taken once, so a callback added during the loop first runs on the next
            // Text event.
            for (std::size_t i = 0, n = text_changed_callbacks.size(); i < n; ++i) text_changed_callbacks[i](text);
            break;
        default: break;
    }
}

}  // namespace vantorui
