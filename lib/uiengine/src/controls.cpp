/*
 * Implements the form controls: an input whose behaviour follows its type attribute, a select with
 * its list of options, and the lookup from a label to its control. Both controls keep their value
 * in the "value" attribute, so code, bindings and user input meet in on_attribute_changed, which
 * brings the caret, the shown text, the slider's thumb or the chosen option into line. User
 * actions come in through process_default_action, a range's pointer methods and the select's click
 * listener, and report a real change with a Change event; setting a value from code sends none.
 * The flags refreshing_ and writing_value_ keep a control from reacting to its own writes.
 */
#include "uiengine/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/input.h"
#include "uiengine/tabset.h"

namespace uiengine {
namespace {

// UTF-8 marks the second and later bytes of a character with the top bits 10. In "é", bytes C3 A9,
// A9 & C0 is 80 and so a continuation, while C3 & C0 is C0 and starts the character.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Offsets are in bytes and stay on the start of a character. In "aé", bytes 61 C3 A9, a caret at 3
// steps to 2, finds the continuation A9 and goes on to 1.
std::size_t previous_character(const std::string& s, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && is_continuation(s[at])) --at;
    return at;
}

// The mirror of previous_character: in "aé" a caret at 1 steps to 2, sees a continuation and stops
// at 3, the end. An offset at or past the end gives the size.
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

// A number attribute as a browser reads it: the whole text a decimal number.
std::optional<double> number_attribute(const Element& e, std::string_view name) {
    const std::string* text = e.get_attribute(name);
    if (text == nullptr || text->empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    // strtod stops at the first character it can't use, so "12px" leaves end before the text's end
    // and is refused. It also reads "inf" and "nan", which isfinite turns away before they can
    // reach the range arithmetic.
    if (end != text->c_str() + text->size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The shortest decimal form that reads back the same, as a browser writes
// numbers ("50", "0.5", "-2.25").
std::string format_number(double v) {
    // Negative zero equals 0 too, so it is written as "0" and not "-0".
    if (v == 0) return "0";
    char text[32];
    // 17 significant digits are enough to read any double back exactly, so a finite number leaves
    // the loop with an exact text.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    // Up to 15 digits nothing of the binary's rounding shows (0.1 + 0.2 is "0.3").
    char short_text[32];
    std::snprintf(short_text, sizeof short_text, "%.15g", v);
    const std::string a = text, b = short_text;
    // The shorter text wins, which also drops the exponent of a number like 50: the loop stops at
    // "5e+01", and "50" replaces it. For 0.1 + 0.2 the 17-digit text loses to "0.3", so the result
    // may differ from v in its last digits.
    return b.size() < a.size() ? b : a;
}

// An element counts as inside itself; a null element is inside nothing.
bool inside(const Element* e, const Element& root) {
    for (; e != nullptr; e = e->parent()) {
        if (e == &root) return true;
    }
    return false;
}

// Up and down change a control's value only when they do not move the focus.
bool arrow_navigates(Element& e, Key key) {
    PropertyId id;
    switch (key) {
        case Key::Up: id = PropertyId::NavUp; break;
        case Key::Down: id = PropertyId::NavDown; break;
        default: return false;
    }
    const Property& p = e.property(id);
    // A string, or a keyword other than 0, means the key has somewhere to move the focus. The
    // callers then return without preventing the event.
    return p.unit == Unit::String || p.as_keyword() != 0;
}

}  // namespace

InputControl::InputControl(std::string tag) : Element(std::move(tag)) {}

std::string InputControl::type() const {
    const std::string* t = get_attribute("type");
    return t == nullptr ? "text" : *t;
}

std::string InputControl::value() const {
    // A range never hands out its raw attribute: the text goes through range_clamp, so a missing,
    // unreadable or off-step value still gives a number the slider can show.
    if (type() == "range") return format_number(range_value());
    const std::string* v = get_attribute("value");
    if (v != nullptr) return *v;
    const std::string t = type();
    return t == "checkbox" || t == "radio" ? "on" : "";
}

void InputControl::set_value(std::string_view value) {
    caret_ = anchor_ = value.size();
    set_attribute("value", value);
}

bool InputControl::checked() const { return has_attribute("checked"); }

void InputControl::set_checked(bool on) { set_attribute("checked", on); }

void InputControl::on_attribute_changed(std::string_view name) {
    if (name == "checked") {
        set_pseudo_class(PseudoClass::Checked, has_attribute("checked"));
    } else if (name == "disabled") {
        set_pseudo_class(PseudoClass::Disabled, has_attribute("disabled"));
    } else if (name == "value" || name == "type" || name == "min" || name == "max" || name == "step") {
        // A value set from outside (code, a binding) keeps the caret inside it, on a character.
        const std::string* v = get_attribute("value");
        const std::size_t size = v != nullptr ? v->size() : 0;
        // Both ends of the selection are byte offsets that replace_selection and selected_text use
        // unchecked. If the value becomes "é" while the caret is at 1, that byte is a continuation
        // and the caret goes back to 0. An offset equal to the size is a valid place and is not
        // looked up.
        for (std::size_t* at : {&caret_, &anchor_}) {
            *at = std::min(*at, size);
            while (*at > 0 && *at < size && is_continuation((*v)[*at])) --*at;
        }
        refresh_display();
    }
}

double InputControl::range_min() const { return number_attribute(*this, "min").value_or(0.0); }

double InputControl::range_max() const {
    // A maximum below the minimum is raised to it. std::clamp in range_clamp needs its bounds in
    // order, so this has to hold for whatever the attributes say.
    return std::max(range_min(), number_attribute(*this, "max").value_or(100.0));
}

// An empty result means "any": values are not snapped. A step that is missing, unreadable, zero or
// negative counts as 1, so range_clamp never divides by zero.
std::optional<double> InputControl::range_step() const {
    const std::string* text = get_attribute("step");
    if (text != nullptr && *text == "any") return std::nullopt;
    const std::optional<double> step = number_attribute(*this, "step");
    return step && *step > 0 ? *step : 1.0;
}

double InputControl::range_clamp(double v) const {
    const double lo = range_min(), hi = range_max();
    v = std::clamp(v, lo, hi);
    const std::optional<double> step = range_step();
    if (!step) return v;
    // Steps are counted from the minimum, not from zero. With min 0, max 10 and step 4, a value of
    // 10 is 2.5 steps, which rounds to 3 and gives 12; that is past the maximum, so the next line
    // but one brings it back to 8.
    double on_step = lo + std::round((v - lo) / *step) * *step;
    // The last step below the maximum when the maximum is not on one.
    if (on_step > hi) on_step -= *step;
    if (on_step < lo) on_step += *step;
    return on_step;
}

double InputControl::range_value() const {
    const double lo = range_min(), hi = range_max();
    // Without a readable value the slider stands in the middle, 50 for the default 0 to 100, and
    // that middle is snapped to a step like any other value.
    return range_clamp(number_attribute(*this, "value").value_or(lo + (hi - lo) / 2));
}

void InputControl::set_range_value(double v) {
    const std::string text = format_number(range_clamp(v));
    const std::string* now = get_attribute("value");
    // Moving the pointer within one step gives the same text, and the attribute is then left
    // alone, so no needless refresh follows.
    if (now == nullptr || *now != text) set_attribute("value", std::string_view(text));
}

void InputControl::set_range_from_point(float x) {
    // The thumb's centre follows the pointer over the content box, the
    // thumb kept inside it.
    Element* bar = child(0);
    const LayoutBox& b = box();
    const float thumb = bar != nullptr && bar->tag() == "sliderbar" ? bar->box().width : 0.0f;
    const float left = b.left + b.border.left + b.padding.left;
    const float content = b.width - b.border.left - b.border.right - b.padding.left - b.padding.right;
    const float track = content - thumb;
    // With the content box starting at 100, 200 wide and a thumb of 20, the track is 180; a
    // pointer at 200 gives 200 - 100 - 10 = 90, half the track, and so 50 on a range of 0 to 100.
    // The inner max keeps the bounds in order when the thumb is wider than the box, where the
    // fraction becomes 0.
    const float at = std::clamp(x - left - thumb / 2, 0.0f, std::max(0.0f, track));
    const double fraction = track > 0 ? static_cast<double>(at) / track : 0.0;
    set_range_value(range_min() + fraction * (range_max() - range_min()));
}

void InputControl::begin_pointer(const Element& target, float x) {
    if (type() != "range" || has_pseudo_class(PseudoClass::Disabled)) return;
    tracking_ = true;
    // Taken before the press can move the thumb, so that a plain click on the track differs from
    // it in end_pointer and is reported.
    value_at_press_ = value();
    Element* bar = child(0);
    // A press on the thumb, or on something within it, leaves the value as it is; a press
    // elsewhere on the range brings the thumb there at once.
    if (bar == nullptr || bar->tag() != "sliderbar" || !inside(&target, *bar)) set_range_from_point(x);
}

void InputControl::move_pointer(float x) {
    if (tracking_) set_range_from_point(x);
}

// A whole drag gives at most one Change event, at its end, and none when the thumb came back to
// where it started. Without a drag under way the call does nothing.
void InputControl::end_pointer() {
    if (!tracking_) return;
    tracking_ = false;
    if (value() != value_at_press_) send_change();
}

void InputControl::range_key(Event& event) {
    const Key key = static_cast<Key>(event.get_int("key_identifier"));
    if (arrow_navigates(*this, key)) return;
    const double lo = range_min(), hi = range_max();
    const double now = range_value();
    const std::optional<double> step = range_step();
    // With step "any" there is no step to move by, so an arrow moves a hundredth of the range. A
    // page key moves a tenth of it but at least one step: on 0 to 100 that is 10 for step 1 and 25
    // for step 25.
    const double small = step ? *step : (hi - lo) / 100;
    const double big = std::max(small, (hi - lo) / 10);
    double next = now;
    switch (key) {
        case Key::Right:
        case Key::Up: next = now + small; break;
        case Key::Left:
        case Key::Down: next = now - small; break;
        case Key::PageUp: next = now + big; break;
        case Key::PageDown: next = now - big; break;
        case Key::Home: next = lo; break;
        case Key::End: next = hi; break;
        default: return;
    }
    // Reached for the keys handled above even when the value is already at its limit, so the key
    // does nothing else there either. The next value may lie outside the range, since
    // set_range_value clamps it.
    event.prevent_default();
    const std::string before = value();
    set_range_value(next);
    if (value() != before) send_change();
}

// The two ends keep their roles: begin becomes the anchor and end the caret, so a begin after end
// makes a selection whose caret is on the left. Both are byte offsets, cut to the value's size.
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

// Brings the first child into line with the value: the thumb for a range, a text node for text and
// password. Other types have no generated child. The flag is set for the whole run so that a call
// made from within it returns at once, and so it has to be cleared on each way out.
void InputControl::refresh_display() {
    if (refreshing_) return;
    refreshing_ = true;
    const std::string t = type();
    if (t == "range") {
        // The thumb: a child "sliderbar" whose sheet gives its size (in px
        // or dp), placed so its centre runs from half its width inside the
        // left edge to half its width inside the right one.
        if (child_count() == 0 || child(0)->tag() != "sliderbar") insert_before(std::make_unique<Element>("sliderbar"), child(0));
        Element* bar = child(0);
        const double lo = range_min(), hi = range_max();
        // A range whose minimum equals its maximum has no width to divide by; its thumb stays at
        // the left.
        const float fraction = hi > lo ? static_cast<float>((range_value() - lo) / (hi - lo)) : 0.0f;
        const Property& width = bar->property(PropertyId::Width);
        // A width in units other than px and dp counts as 0 here, so the thumb is placed without
        // correction for its size.
        float thumb = width.unit == Unit::Px ? width.as_float() : 0.0f;
        if (width.unit == Unit::Dp) thumb = width.as_float() * (context() != nullptr ? context()->dp_ratio() : 1.0f);
        // A block in the range's flow, moved by a share of the range's
        // width less its own; the range itself stays as its sheet puts it.
        bar->set_property(PropertyId::Display, Property::key(keyword::Block));
        bar->set_property(PropertyId::Position, Property::key(keyword::Relative));
        // The two properties together undo what set_range_from_point computes. At fraction 0.5
        // with a thumb of 20 in a box of 200, left is 100 and the margin -10, so the thumb covers
        // 90 to 110 and its centre is at 100.
        bar->set_property(PropertyId::Left, Property::length(fraction * 100.0f, Unit::Percent));
        bar->set_property(PropertyId::MarginLeft, Property::length(-fraction * thumb, Unit::Px));
        refreshing_ = false;
        return;
    }
    if (t != "text" && t != "password") {
        refreshing_ = false;
        return;
    }
    const std::string v = value();
    std::string shown;
    if (t == "password") {
        // One mark per character, not per byte: "é" takes two bytes and shows one.
        for (std::size_t i = character_count(v); i > 0; --i) shown += "\xE2\x80\xA2";
    } else {
        shown = v;
    }
    if (child_count() == 0 || !child(0)->is_text()) {
        auto text = std::make_unique<Element>("#text");
        insert_before(std::move(text), child(0));
    }
    if (child(0)->text() != shown) child(0)->set_text(shown);
    refreshing_ = false;
}

void InputControl::replace_selection(std::string_view text) {
    std::string v = value();
    const auto [b, e] = std::minmax(anchor_, caret_);
    v.replace(b, e - b, text);
    // std::minmax returns references, so b is anchor_ or caret_ itself and not a copy. The sum is
    // formed before the assignment, but after it b no longer holds the old start. Setting the
    // caret before the attribute lets on_attribute_changed check it against the new text.
    caret_ = anchor_ = b + text.size();
    set_attribute("value", std::string_view(v));
}

void InputControl::send_change() {
    Event change(EventId::Change);
    // For a checkbox or radio button this text is the same whether it is checked or not; a
    // listener that needs the state has to ask the control.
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
            // Without a name or a document the button has no group and is simply checked. The
            // others in the group are cleared without an event; the single Change comes from the
            // button that was clicked. Clicking a checked button returned above and reports
            // nothing.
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
    if (t == "range") {
        if (event.id() == EventId::Keydown) range_key(event);
        return;
    }
    if (t != "text" && t != "password") return;
    switch (event.id()) {
        // The value at focus is what Blur and Enter compare with. Typing alone sends no Change;
        // when either of them reports one it stores the new value first, so Enter followed by Blur
        // does not report it twice.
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
            // With Shift the anchor stays and the selection grows or shrinks; without it the
            // anchor follows the caret and the selection is gone.
            auto move_to = [&](std::size_t at) {
                caret_ = at;
                if (!shift) anchor_ = at;
            };
            Context* c = context();
            ClipboardInterface* clipboard = c != nullptr ? c->input().clipboard() : nullptr;
            switch (key) {
                // Without Shift a selection collapses to its edge instead of moving on: in "abcd"
                // with bytes 1 to 3 selected, Left puts the caret at 1 and Right at 3.
                case Key::Left: move_to(!shift && anchor_ != caret_ ? std::min(anchor_, caret_) : previous_character(v, caret_)); break;
                case Key::Right: move_to(!shift && anchor_ != caret_ ? std::max(anchor_, caret_) : next_character(v, caret_)); break;
                case Key::Home: move_to(0); break;
                case Key::End: move_to(v.size()); break;
                case Key::Backspace:
                    // With nothing selected, the character before the caret is selected first and
                    // then replaced by nothing. At the start of the text both ends are 0 and
                    // nothing is removed. Delete does the same with the next character.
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
                        std::string text = sanitize_utf8(clipboard->get_text());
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

namespace {

// An option tells its select when its content arrives, since markup adds
// an option before its text.
class OptionElement : public Element {
public:
    using Element::Element;

protected:
    void on_child_added(Element& child) override {
        (void)child;
        notify();
    }
    // A chosen option whose text a binding fills in later is shown anew.
    bool on_text_changed_below() override {
        notify();
        return true;
    }
    void on_attribute_changed(std::string_view name) override {
        if (name == "value" || name == "disabled") notify();
        if (name == "disabled") set_pseudo_class(PseudoClass::Disabled, has_attribute("disabled"));
    }

private:
    // Reports only from an option that lies directly in the list of a select. An option not yet
    // moved there is passed over, and the select looks at it when on_child_added moves it.
    void notify() {
        Element* box = parent();
        if (auto* select = dynamic_cast<SelectControl*>(box != nullptr ? box->parent() : nullptr)) {
            if (select->option_box() == box) select->option_changed(*this);
        }
    }
};

}  // namespace

SelectControl::SelectControl(std::string tag) : Element(std::move(tag)) {
    value_box_ = append_child(std::make_unique<Element>("selectvalue"));
    option_box_ = append_child(std::make_unique<Element>("selectbox"));
    option_box_->set_property(PropertyId::Display, Property::key(keyword::DisplayNone));
    // The list lies over what follows the select.
    option_box_->set_property(PropertyId::Position, Property::key(keyword::Absolute));
    add_event_listener("click", [this](Event& event) {
        if (has_pseudo_class(PseudoClass::Disabled)) return;
        // Climbs from the clicked element to the direct child of the list that holds it, since the
        // click may hit something inside an option. A disabled option swallows the click and the
        // list stays open. A click that belongs to no option, such as one on the value box, opens
        // or closes the list.
        for (Element* e = event.target(); e != nullptr && e != this; e = e->parent()) {
            if (e->parent() != option_box_) continue;
            if (!e->has_pseudo_class(PseudoClass::Disabled)) {
                choose(e, true);
                set_open(false);
            }
            return;
        }
        set_open(!open_);
    });
}

// The value attribute wins even when it is empty. Otherwise the text is gathered in document order
// and its white space collapsed, so "  Very \n high " gives "Very high".
std::string SelectControl::option_value(const Element& option) {
    if (const std::string* v = option.get_attribute("value")) return *v;
    // Without a value, the option's text.
    std::string text;
    std::vector<const Element*> pending = {&option};
    while (!pending.empty()) {
        const Element* e = pending.back();
        pending.pop_back();
        if (e->is_text()) text += e->text();
        // Pushed in reverse because the stack gives back the last one first; the text would come
        // out backwards otherwise.
        for (auto it = e->children().rbegin(); it != e->children().rend(); ++it) pending.push_back(it->get());
    }
    std::string collapsed;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space && (collapsed.empty() || collapsed.back() == ' ')) continue;
        collapsed += space ? ' ' : c;
    }
    if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    return collapsed;
}

int SelectControl::selection() const {
    const Element* chosen = chosen_.get();
    for (int i = 0; i < option_count(); ++i) {
        if (option(i) == chosen) return i;
    }
    return -1;
}

void SelectControl::set_selection(int index) {
    if (Element* o = option(index)) choose(o, false);
}

std::string SelectControl::value() const {
    const Element* chosen = chosen_.get();
    // A chosen option that has left the list no longer counts, and the value is then empty.
    return chosen != nullptr && chosen->parent() == option_box_ ? option_value(*chosen) : std::string();
}

int SelectControl::add_option(std::string_view rml, std::string_view value) {
    auto o = std::make_unique<OptionElement>("option");
    // Set while the option has no parent, so its notify finds no select and the option is not
    // considered before it has joined the list.
    o->set_attribute("value", value);
    Element* added = option_box_->append_child(std::move(o));
    added->set_inner_rml(rml);
    option_changed(*added);
    return option_count() - 1;
}

void SelectControl::remove_option(int index) {
    Element* o = option(index);
    if (o == nullptr) return;
    // Asked before the removal, after which the option may be gone and its handle empty.
    const bool was_chosen = o == chosen_.get();
    option_box_->remove_child(o);
    if (was_chosen) {
        chosen_.reset();
        choose(option(0), false);
    }
}

void SelectControl::set_open(bool open) {
    open_ = open;
    if (open) {
        // Opening sets no display of its own but takes the local one away, so the sheet decides
        // how an open list is laid out.
        option_box_->remove_property(PropertyId::Display);
    } else {
        option_box_->set_property(PropertyId::Display, Property::key(keyword::DisplayNone));
    }
}

void SelectControl::on_child_added(Element& child) {
    if (child.tag() != "option" || child.parent() != this) return;
    Element* moved = option_box_->append_child(take_child(&child));
    option_changed(*moved);
}

namespace {

// Keys step over options that are hidden (by a sheet or a data-if, as the
// choices a device lacks are) or disabled.
bool offered(Element& option) {
    return option.property(PropertyId::Display).as_keyword() != keyword::DisplayNone &&
           !option.has_pseudo_class(PseudoClass::Disabled);
}

}  // namespace

void SelectControl::option_changed(Element& option) {
    // A data-for's template passes through the list, its markup unfilled,
    // before the binder takes it out: it is never a choice.
    if (option.has_attribute("data-for")) return;
    const std::string* wanted = get_attribute("value");
    Element* chosen = chosen_.get();
    // The option takes over when nothing valid is chosen, when it is marked selected, or when it
    // has the value the select was asked for. The last case serves late options: if "c" is set
    // while the list holds "a" and "b", no option matches and the attribute stays, and the choice
    // moves when an option "c" arrives.
    if (chosen == nullptr || chosen->parent() != option_box_ || (option.has_attribute("selected") && &option != chosen) ||
        (wanted != nullptr && !writing_value_ && option_value(*chosen) != *wanted && option_value(option) == *wanted)) {
        choose(&option, false);
    } else if (&option == chosen) {
        choose(&option, false);  // its content or value changed
    }
}

void SelectControl::on_attribute_changed(std::string_view name) {
    if (name == "disabled") set_pseudo_class(PseudoClass::Disabled, has_attribute("disabled"));
    // choose writes the attribute itself, and that write must not be searched for again: with two
    // options of the same value, choosing the second would jump back to the first. A value without
    // a matching option leaves the choice as it was.
    if (name != "value" || writing_value_) return;
    const std::string* wanted = get_attribute("value");
    if (wanted == nullptr) return;
    for (int i = 0; i < option_count(); ++i) {
        if (option_value(*option(i)) == *wanted) {
            choose(option(i), false);
            return;
        }
    }
}

// The one place where the choice changes: it moves the checked state, writes the value attribute
// and copies the option's markup into the value box. Choosing the same option again is useful, as
// it picks up new content, but sends no event. Null is ignored.
void SelectControl::choose(Element* option, bool send) {
    if (option == nullptr) return;
    Element* before = chosen_.get();
    if (before != nullptr && before != option) before->set_pseudo_class(PseudoClass::Checked, false);
    chosen_ = option->handle();
    option->set_pseudo_class(PseudoClass::Checked, true);
    const std::string v = option_value(*option);
    writing_value_ = true;
    const std::string* now = get_attribute("value");
    if (now == nullptr || *now != v) set_attribute("value", std::string_view(v));
    writing_value_ = false;
    const std::string shown = option->inner_rml();
    if (value_box_->inner_rml() != shown) value_box_->set_inner_rml(shown);
    if (send && option != before) {
        Event change(EventId::Change);
        change.set_parameter("value", v);
        dispatch_event(change);
    }
}

void SelectControl::step_selection(int direction, bool to_end) {
    const int count = option_count();
    int at = selection();
    int found = -1;
    if (to_end) {
        for (int i = 0; i < count; ++i) {
            // The search starts at the wanted end and works inwards: with 4 options and direction
            // 1 it tries 3, 2, 1, 0 and takes the first that is offered.
            const int k = direction > 0 ? count - 1 - i : i;
            if (offered(*option(k))) {
                found = k;
                break;
            }
        }
    } else {
        // There is no wrapping round. With nothing chosen at is -1, so a step forward starts at
        // option 0 and a step back ends at once.
        for (int k = at + direction; k >= 0 && k < count; k += direction) {
            if (offered(*option(k))) {
                found = k;
                break;
            }
        }
    }
    if (found >= 0) choose(option(found), true);
}

void SelectControl::process_default_action(Event& event) {
    if (event.id() == EventId::Blur) {
        set_open(false);
        return;
    }
    if (event.id() != EventId::Keydown || has_pseudo_class(PseudoClass::Disabled)) return;
    const Key key = static_cast<Key>(event.get_int("key_identifier"));
    if (arrow_navigates(*this, key)) return;
    switch (key) {
        case Key::Up:
        case Key::Left: step_selection(-1, false); break;
        case Key::Down:
        case Key::Right: step_selection(1, false); break;
        case Key::Home:
        case Key::PageUp: step_selection(-1, true); break;
        case Key::End:
        case Key::PageDown: step_selection(1, true); break;
        case Key::Escape:
            // On a closed list Escape returns before prevent_default, so the key is left for
            // others to use.
            if (!open_) return;
            set_open(false);
            break;
        default: return;
    }
    event.prevent_default();
}

// Gives null for a tag that has no control class here, which the caller has to expect.
std::unique_ptr<Element> create_control(std::string_view tag) {
    if (tag == "input") return std::make_unique<InputControl>(std::string(tag));
    if (tag == "select") return std::make_unique<SelectControl>(std::string(tag));
    if (tag == "option") return std::make_unique<OptionElement>(std::string(tag));
    if (tag == "tabset") return std::make_unique<TabSet>(std::string(tag));
    return nullptr;
}

Element* label_control(Element& label) {
    const std::string* target = label.get_attribute("for");
    if (target != nullptr && !target->empty()) {
        ElementDocument* doc = label.owner_document();
        Element* found = doc != nullptr ? doc->get_element_by_id(*target) : nullptr;
        // A "for" that names no element, or the label itself, gives null; it does not fall back to
        // the controls inside the label. Without a "for" the first control below the label in
        // document order is taken.
        return found == &label ? nullptr : found;
    }
    std::vector<Element*> pending;
    for (auto it = label.children().rbegin(); it != label.children().rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        const std::string& t = e->tag();
        if (t == "button" || t == "input" || t == "select" || t == "textarea") return e;
        for (auto it = e->children().rbegin(); it != e->children().rend(); ++it) pending.push_back(it->get());
    }
    return nullptr;
}

}  // namespace uiengine
