#include "uiengine/controls.h"

#include <algorithm>

#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/input.h"
#include "uiengine/tabset.h"

namespace uiengine {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t previous_character(const std::string& s, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && is_continuation(s[at])) --at;
    return at;
}

std::size_t next_character(const std::string& s, std::size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && is_continuation(s[at])) ++at;
    return at;
}

std::size_t character_count(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += !is_continuation(c);
    return n;
}

}  // namespace

InputControl::InputControl(std::string tag) : Element(std::move(tag)) {}

std::string InputControl::type() const {
    const std::string* t = get_attribute("type");
    return t == nullptr ? "text" : *t;
}

std::string InputControl::value() const {
    const std::string* v = get_attribute("value");
    if (v != nullptr) return *v;
    const std::string t = type();
    return t == "checkbox" || t == "radio" ? "on" : "";
}

void InputControl::set_value(std::string_view value) {
    set_attribute("value", value);
    caret_ = anchor_ = std::min(caret_, value.size());
    caret_ = anchor_ = value.size();
    refresh_display();
}

bool InputControl::checked() const { return has_attribute("checked"); }

void InputControl::set_checked(bool on) {
    set_attribute("checked", on);
    set_pseudo_class(PseudoClass::Checked, on);
}

void InputControl::select(std::size_t begin, std::size_t end) {
    const std::string v = value();
    anchor_ = std::min(begin, v.size());
    caret_ = std::min(end, v.size());
}

std::string InputControl::selected_text() const {
    const std::string v = value();
    const auto [b, e] = std::minmax(anchor_, caret_);
    return v.substr(b, e - b);
}

void InputControl::refresh_display() {
    const std::string t = type();
    if (t != "text" && t != "password") return;
    const std::string v = value();
    std::string shown;
    if (t == "password") {
        for (std::size_t i = character_count(v); i > 0; --i) shown += "\xE2\x80\xA2";
    } else {
        shown = v;
    }
    if (child_count() == 0 || !child(0)->is_text()) {
        auto text = std::make_unique<Element>("#text");
        insert_before(std::move(text), child(0));
    }
    if (child(0)->text() != shown) child(0)->set_text(shown);
}

void InputControl::replace_selection(std::string_view text) {
    std::string v = value();
    const auto [b, e] = std::minmax(anchor_, caret_);
    v.replace(b, e - b, text);
    caret_ = anchor_ = b + text.size();
    set_attribute("value", std::string_view(v));
    refresh_display();
}

void InputControl::send_change() {
    Event change(EventId::Change);
    change.set_parameter("value", value());
    dispatch_event(change);
}

void InputControl::process_default_action(Event& event) {
    const std::string t = type();
    if (has_pseudo_class(PseudoClass::Disabled)) return;
    if (t == "checkbox" || t == "radio") {
        if (event.id() != EventId::Click) return;
        if (t == "checkbox") {
            set_checked(!checked());
        } else {
            if (checked()) return;
            // One of a name per document is checked.
            const std::string* name = get_attribute("name");
            if (name != nullptr && owner_document() != nullptr) {
                std::vector<Element*> pending = {owner_document()};
                while (!pending.empty()) {
                    Element* e = pending.back();
                    pending.pop_back();
                    for (const auto& c : e->children()) pending.push_back(c.get());
                    auto* other = dynamic_cast<InputControl*>(e);
                    const std::string* other_name = e->get_attribute("name");
                    if (other != nullptr && other != this && other->type() == "radio" && other_name != nullptr &&
                        *other_name == *name)
                        other->set_checked(false);
                }
            }
            set_checked(true);
        }
        send_change();
        return;
    }
    if (t != "text" && t != "password") return;
    switch (event.id()) {
        case EventId::Focus: value_at_focus_ = value(); break;
        case EventId::Blur:
            if (value() != value_at_focus_) {
                value_at_focus_ = value();
                send_change();
            }
            break;
        case EventId::Textinput: replace_selection(event.get_string("text")); break;
        case EventId::Keydown: {
            const Key key = static_cast<Key>(event.get_int("key_identifier"));
            const int mods = event.get_int("modifiers");
            const bool shift = (mods & modifier::Shift) != 0;
            const bool ctrl = (mods & modifier::Ctrl) != 0;
            const std::string v = value();
            auto move_to = [&](std::size_t at) {
                caret_ = at;
                if (!shift) anchor_ = at;
            };
            Context* c = context();
            ClipboardInterface* clipboard = c != nullptr ? c->input().clipboard() : nullptr;
            switch (key) {
                case Key::Left: move_to(!shift && anchor_ != caret_ ? std::min(anchor_, caret_) : previous_character(v, caret_)); break;
                case Key::Right: move_to(!shift && anchor_ != caret_ ? std::max(anchor_, caret_) : next_character(v, caret_)); break;
                case Key::Home: move_to(0); break;
                case Key::End: move_to(v.size()); break;
                case Key::Backspace:
                    if (anchor_ == caret_) anchor_ = previous_character(v, caret_);
                    replace_selection("");
                    break;
                case Key::Delete:
                    if (anchor_ == caret_) anchor_ = next_character(v, caret_);
                    replace_selection("");
                    break;
                case Key::A:
                    if (ctrl) select(0, v.size());
                    break;
                case Key::C:
                case Key::X:
                    // A password is never copied out.
                    if (ctrl && clipboard != nullptr && t != "password" && anchor_ != caret_) {
                        clipboard->set_text(selected_text());
                        if (key == Key::X) replace_selection("");
                    }
                    break;
                case Key::V:
                    if (ctrl && clipboard != nullptr) {
                        // Pasted text is one line.
                        std::string text = clipboard->get_text();
                        for (char& ch : text) {
                            if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
                        }
                        replace_selection(text);
                    }
                    break;
                case Key::Enter:
                    if (value() != value_at_focus_) {
                        value_at_focus_ = value();
                        send_change();
                    }
                    break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

std::unique_ptr<Element> create_control(std::string_view tag) {
    if (tag == "input") return std::make_unique<InputControl>(std::string(tag));
    if (tag == "tabset") return std::make_unique<TabSet>(std::string(tag));
    return nullptr;
}

}  // namespace uiengine
