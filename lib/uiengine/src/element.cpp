/*
 * Implements the element tree: ownership of children, attributes and classes, local properties,
 * markup in and out, and scroll offsets. A parent owns its children, and each element carries a
 * pointer to its document, handed down on attach and cleared on removal. Changes raise flags on
 * the element and the document, and no styling or layout happens until a computed property or a
 * box is read. Insertion and removal also tell the context, so that data bindings and its pointers
 * into the tree follow along. Tree walks use explicit stacks, so the depth of the markup does not
 * use up the call stack.
 */
#include "uiengine/element.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "event_internal.h"
#include "input_internal.h"
#include "data_binding.h"
#include "layout_internal.h"
#include "rml_parser.h"
#include "style_engine.h"
#include "text_util.h"
#include "uiengine/context.h"
#include "uiengine/controls.h"
#include "uiengine/document.h"
#include "uiengine/log.h"

namespace uiengine {
namespace {

// A local static is made on first use, so factories registered during static initialisation of
// other files find the table ready.
std::unordered_map<std::string, ElementFactory>& factories() {
    static std::unordered_map<std::string, ElementFactory> table;
    return table;
}

// Keeps the order of first appearance and drops repeats: "a  b a" gives a, b.
std::vector<std::string> split_classes(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        if (i > start) {
            std::string name(text.substr(start, i - start));
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
        }
    }
    return out;
}

}  // namespace

void register_element_factory(std::string_view tag, ElementFactory factory) {
    // Stored in lower case to match the lookup in create_element(); a later factory for the same
    // tag replaces the earlier one.
    factories()[to_lower(tag)] = std::move(factory);
}

std::unique_ptr<Element> create_element(std::string_view tag) {
    const std::string lower = to_lower(tag);
    const auto it = factories().find(lower);
    if (it != factories().end()) {
        // A factory may decline by returning null, and the tag then goes on to the built-in
        // controls and last to a plain element.
        if (auto element = it->second(lower)) return element;
    }
    if (auto control = create_control(lower)) return control;
    return std::make_unique<Element>(lower);
}

// One copy of a table made once: building each value from its definition
// was most of the cost of a new element.
Element::Element(std::string tag) : tag_(std::move(tag)), computed_(initial_values()) {}

Element::~Element() {
    // Whoever still holds the anchor sees null from here on instead of a dangling element.
    if (anchor_) anchor_->element = nullptr;
    release_listeners(*this, std::move(listeners_));
    if (data_bindings_ != nullptr) data_bindings_->forget(this);
    // Deep trees are taken apart level by level here, not by recursion.
    std::vector<std::unique_ptr<Element>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<Element> e = std::move(pending.back());
        pending.pop_back();
        for (auto& c : e->children_) pending.push_back(std::move(c));
        // Moving left null pointers in the list. Without this, the destructor of `e` would take
        // them into its own pending list and dereference them.
        e->children_.clear();
    }
}

ElementDocument* Element::owner_document() const { return document_; }

Context* Element::context() const { return document_ != nullptr ? document_->owning_context() : nullptr; }

void Element::mark_style_dirty() {
    // What selectors match depends on an element and the ones around it
    // alone, and values are inherited downwards: this element's subtree
    // is all a change here can restyle.
    restyle_ = true;
    if (document_ != nullptr) document_->style_dirty_ = true;
}

// Raises the style flag of the document too, but not `restyle_` of this element. A detached
// element has no flags to raise; inserting it later marks the new parent's document.
void Element::mark_layout_dirty() {
    if (document_ != nullptr) {
        document_->style_dirty_ = true;
        document_->layout_dirty_ = true;
    }
}

void Element::set_document_recursive(ElementDocument* document) {
    std::vector<Element*> pending = {this};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        e->document_ = document;
        for (auto& c : e->children_) pending.push_back(c.get());
    }
}

// A null parent detaches: the whole subtree then loses its document as well.
void Element::attach(Element* parent) {
    parent_ = parent;
    set_document_recursive(parent != nullptr ? parent->document_ : nullptr);
}

Element* Element::append_child(std::unique_ptr<Element> child) { return insert_before(std::move(child), nullptr); }

Element* Element::insert_before(std::unique_ptr<Element> child, const Element* before) {
    if (!child) return nullptr;
    Element* raw = child.get();
    // If `before` is null or no child of this element, the search ends at end() and the child is
    // appended.
    auto at = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == before; });
    children_.insert(at, std::move(child));
    // Comes before the notifications below, so that they find the child with its parent and
    // document set.
    raw->attach(this);
    // Under a new parent other rules may match and other values inherit.
    raw->restyle_ = true;
    mark_layout_dirty();
    // Markup added by code binds to the data models around it.
    if (Context* owner = context(); owner != nullptr && owner->data_) owner->data_->note_inserted(*raw);
    on_child_added(*raw);
    return raw;
}

// Hands ownership to the caller, or returns null and changes nothing when `child` is not a direct
// child.
std::unique_ptr<Element> Element::take_child(const Element* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Element> out = std::move(*it);
    children_.erase(it);
    mark_layout_dirty();
    // Nothing of the context may keep pointing into a subtree that leaves it.
    if (Context* owner = context()) forget_subtree(*owner, *out);
    // Detached last, so the subtree still has its document while the context forgets it.
    out->attach(nullptr);
    return out;
}

// The returned owner is a temporary, so the removed subtree is destroyed before this returns.
bool Element::remove_child(const Element* child) { return take_child(child) != nullptr; }

Element* Element::append_new(std::string_view tag) {
    return append_child(document_ != nullptr ? document_->create_element(tag) : create_element(tag));
}

void Element::set_text(std::string text) {
    text_ = std::move(text);
    mark_layout_dirty();
    // Ancestors are told from the nearest upwards until one returns true, which ends the climb.
    for (Element* e = parent_; e != nullptr; e = e->parent_) {
        if (e->on_text_changed_below()) break;
    }
}

void Element::set_attribute(std::string_view name, std::string_view value) {
    const std::string key = to_lower(name);
    attributes_[key] = std::string(value);
    if (key == "id") {
        id_ = std::string(value);
    } else if (key == "class") {
        classes_ = split_classes(value);
    } else if (key == "style") {
        // Inline style is the element's local properties, as if set from code.
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t semi = rest.find(';');
            // Without a further ';' the position is npos and substr() takes all that is left. In
            // "width: 5px;" the end of the text stops the loop, and blank pieces between
            // semicolons are skipped.
            const std::string_view declaration = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            const std::size_t colon = declaration.find(':');
            if (trim(declaration).empty()) continue;
            if (colon == std::string_view::npos) {
                log_message(LogLevel::Warning, "inline style of <" + tag_ + ">: '" + std::string(trim(declaration)) +
                                                   "' is no declaration");
                continue;
            }
            // Split at the first colon, so a value may contain colons itself. A declaration that
            // is refused does not stop the ones after it.
            set_property(declaration.substr(0, colon), declaration.substr(colon + 1));
        }
    }
    // Needs at least one character after "on": "onclick" sets a listener, a bare "on" is an
    // ordinary attribute.
    if (key.size() > 2 && key.compare(0, 2, "on") == 0) update_attribute_listener(key, &attributes_[key]);
    mark_style_dirty();
    // Called last, so an override sees the id, classes and properties already updated.
    on_attribute_changed(key);
}

void Element::set_attribute(std::string_view name, bool present) {
    if (present) {
        // Present without a value: has_attribute() is true and get_attribute() gives an empty
        // string.
        set_attribute(name, std::string_view());
    } else {
        remove_attribute(name);
    }
}

void Element::remove_attribute(std::string_view name) {
    const std::string key = to_lower(name);
    // Removing what is not there causes no restyle and no notification.
    if (attributes_.erase(key) == 0) return;
    if (key == "id") id_.clear();
    if (key == "class") classes_.clear();
    if (key.size() > 2 && key.compare(0, 2, "on") == 0) update_attribute_listener(key, nullptr);
    mark_style_dirty();
    on_attribute_changed(key);
}

bool Element::has_attribute(std::string_view name) const { return attributes_.find(to_lower(name)) != attributes_.end(); }

// Null means absent, as opposed to an empty value. The pointer goes into the element's own table,
// so do not keep it past removal of the attribute.
const std::string* Element::get_attribute(std::string_view name) const {
    const auto it = attributes_.find(to_lower(name));
    return it == attributes_.end() ? nullptr : &it->second;
}

bool Element::has_class(std::string_view name) const {
    return std::find(classes_.begin(), classes_.end(), name) != classes_.end();
}

void Element::set_class(std::string_view name, bool on) {
    std::vector<std::string> next = classes_;
    const auto it = std::find(next.begin(), next.end(), name);
    // Returns when the class is already in the wanted state, which also ensures that `it` is valid
    // for the erase below.
    if (on == (it != next.end())) return;
    if (on) {
        next.emplace_back(name);
    } else {
        next.erase(it);
    }
    std::string joined;
    for (const std::string& c : next) joined += (joined.empty() ? "" : " ") + c;
    // Goes through the attribute so that its text, `classes_` and the style flags stay in step.
    set_attribute("class", std::string_view(joined));
}

void Element::set_pseudo_class(PseudoClass pseudo, bool on) {
    const std::uint8_t bit = static_cast<std::uint8_t>(pseudo);
    // Sets or clears one bit and leaves the others: with 0b01 held, turning 0b10 on gives 0b11,
    // and turning it off again gives 0b01.
    const std::uint8_t next = on ? (pseudo_classes_ | bit) : (pseudo_classes_ & ~bit);
    if (next == pseudo_classes_) return;
    pseudo_classes_ = next;
    mark_style_dirty();
}

void Element::set_property(PropertyId id, const Property& property) {
    auto it = local_.find(id);
    // Setting the same value again, as code run every frame may do, costs no restyle.
    if (it != local_.end() && it->second.same_value(property)) return;
    local_[id] = property;
    mark_style_dirty();
}

bool Element::set_property(std::string_view name, std::string_view value) {
    std::vector<std::pair<PropertyId, Property>> parsed;
    switch (parse_declaration(name, value, parsed)) {
        case DeclarationResult::Ok:
            // One declaration can yield several properties. They are set only after the parse
            // succeeded, so a bad value changes nothing.
            for (auto& [id, p] : parsed) set_property(id, p);
            return true;
        case DeclarationResult::UnknownProperty:
            log_message(LogLevel::Warning, "unknown property '" + std::string(trim(name)) + "' ignored");
            return false;
        case DeclarationResult::BadValue:
            log_message(LogLevel::Warning, "'" + std::string(trim(value)) + "' is no value of '" +
                                               std::string(trim(name)) + "'; ignored");
            return false;
    }
    return false;
}

void Element::remove_property(PropertyId id) {
    if (local_.erase(id) != 0) mark_style_dirty();
}

const Property* Element::local_property(PropertyId id) const {
    const auto it = local_.find(id);
    return it == local_.end() ? nullptr : &it->second;
}

const Property& Element::property(PropertyId id) {
    // Restyles first if anything is pending, so a read right after a change sees its effect. A
    // detached element gives the values it was last computed with.
    if (document_ != nullptr && document_->style_dirty_) StyleEngine::update(*document_);
    return computed(id);
}

std::string Element::inner_rml() const {
    // Written without recursion: each entry is an element to open, or (with
    // `close` set) the closing tag of one whose children are written.
    struct Step {
        const Element* element;
        bool close;
    };
    std::string out;
    std::vector<Step> steps;
    std::vector<const Element*> children;
    markup_children(children);
    // Pushed in reverse because the stack is popped from the back; the first child is then written
    // first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) steps.push_back({*it, false});
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        const Element* e = step.element;
        if (step.close) {
            out += "</" + e->tag_ + ">";
            continue;
        }
        if (e->is_text()) {
            out += escape_rml(e->text_);
            continue;
        }
        out += "<" + e->tag_;
        for (const auto& [name, value] : e->attributes_) out += " " + name + "=\"" + escape_rml(value) + "\"";
        children.clear();
        e->markup_children(children);
        // These tags take the short form only while they have no children to write; otherwise they
        // are written with a closing tag.
        if (children.empty() && (e->tag_ == "br" || e->tag_ == "img" || e->tag_ == "input" || e->tag_ == "hr")) {
            out += "/>";
            continue;
        }
        out += ">";
        // The closing step goes below the children and is popped after them. For a p holding the
        // text hi, the output grows by the opening tag, then hi, then the closing tag.
        steps.push_back({e, true});
        for (auto it = children.rbegin(); it != children.rend(); ++it) steps.push_back({*it, false});
    }
    return out;
}

bool Element::set_inner_rml(std::string_view rml) {
    std::vector<std::unique_ptr<Element>> parsed;
    RmlError error;
    // Parsed in full before any child is touched, so markup that fails leaves the present content
    // in place.
    if (!parse_rml(rml, document_, parsed, error)) {
        log_message(LogLevel::Error, "inner markup of <" + tag_ + ">:" + std::to_string(error.line) + ": " + error.cause);
        return false;
    }
    while (!children_.empty()) take_child(children_.back().get());
    // Added one at a time through append_child(), so each gets its document, data bindings and the
    // on_child_added() call.
    for (auto& e : parsed) append_child(std::move(e));
    mark_layout_dirty();
    return true;
}

// Searches in document order, starting with this element itself, so the first of several equal ids
// wins. Text nodes are passed over.
Element* Element::get_element_by_id(std::string_view id) {
    std::vector<Element*> pending = {this};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        if (e->id_ == id && !e->is_text()) return e;
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it) pending.push_back(it->get());
    }
    return nullptr;
}

// May run styling and layout for the whole document, so alternating changes with box reads repeats
// that work. The reference shows later layouts too, as it refers to the element's own box.
const LayoutBox& Element::box() {
    if (document_ != nullptr) document_->update_layout();
    return box_;
}

// Takes off the borders but not the padding: a width of 100 with borders of 2 on both sides gives
// 96.
float Element::client_width() {
    const LayoutBox& b = box();
    return b.width - b.border.left - b.border.right;
}

float Element::client_height() {
    const LayoutBox& b = box();
    return b.height - b.border.top - b.border.bottom;
}

void Element::set_scroll_left(float x) {
    const LayoutBox& b = box();
    // How far the content reaches beyond the inner width: 300 of content in a box of 104 with
    // borders of 2 can scroll by 200.
    const float range = b.scroll_width - (b.width - b.border.left - b.border.right);
    // NaN would pass through clamp() unchanged, so values that are not finite become 0. The inner
    // max keeps the upper bound from falling below the lower one, which clamp() does not allow.
    const float next = std::isfinite(x) ? std::clamp(x, 0.0f, std::max(0.0f, range)) : 0.0f;
    if (next == box_.scroll_left) return;
    box_.scroll_left = next;
    // Scrolling moves content without resizing it, so the next update only needs to place boxes,
    // not lay them out.
    if (document_ != nullptr) document_->positions_dirty_ = true;
}

void Element::set_scroll_top(float y) {
    const LayoutBox& b = box();
    const float range = b.scroll_height - (b.height - b.border.top - b.border.bottom);
    // Content shorter than the box gives a negative range, 50 - 80 = -30 for instance, and the
    // offset then stays at 0.
    const float next = std::isfinite(y) ? std::clamp(y, 0.0f, std::max(0.0f, range)) : 0.0f;
    if (next == box_.scroll_top) return;
    box_.scroll_top = next;
    if (document_ != nullptr) document_->positions_dirty_ = true;
}

}  // namespace uiengine
