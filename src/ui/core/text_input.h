#pragma once
// A one-line text field, plain or for passwords. Up and Down move focus;
// Left and Right stay with the text. Each change the field reports (focus
// leaving or Enter after an edit) calls every text-changed callback once
// with the whole text; `set_text` calls none.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "element.h"

namespace vantorui {

class TextInput : public Element {
public:
    TextInput(Element* parent, bool text_visible);
    ~TextInput() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "TextInput"; }

    // Stores the text and shows it as the field's value.
    void set_text(std::string_view text);
    const std::string& get_text() const { return text; }
    void add_text_changed_callback(std::function<void(const std::string&)> callback);
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }

    std::string text;
    std::vector<std::function<void(const std::string&)>> text_changed_callbacks;
    std::function<void(bool)> focus_callback;
};

}  // namespace vantorui
