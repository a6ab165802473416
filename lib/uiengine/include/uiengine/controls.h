#pragma once
// Form controls in documents and from code. `input` by its "type": text
// and password (a UTF-8 value with caret and selection, edited by text
// input, keys and the clipboard; "change" with "value" when the focus
// leaves or Enter is pressed after an edit), checkbox and radio ("change"
// with "value" on each click or Space that changes them; radios of one
// name in a document exclude each other).
#include <string>
#include <string_view>

#include "uiengine/element.h"
#include "uiengine/event.h"

namespace uiengine {

class InputControl : public Element {
public:
    explicit InputControl(std::string tag);

    std::string type() const;
    // The text of a text input; of a checkbox or radio its "value", "on"
    // without one, as a browser gives it.
    std::string value() const;
    void set_value(std::string_view value);
    bool checked() const;
    void set_checked(bool on);

    // Byte offsets into the value, at character boundaries.
    std::size_t caret() const { return caret_; }
    void select(std::size_t begin, std::size_t end);
    std::string selected_text() const;

    void process_default_action(Event& event) override;

private:
    void refresh_display();
    void replace_selection(std::string_view text);
    void send_change();

    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::string value_at_focus_;
};

// The built-in element of a control tag; null for other tags.
std::unique_ptr<Element> create_control(std::string_view tag);

}  // namespace uiengine
