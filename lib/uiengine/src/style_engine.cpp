/*
 * Recomputes the values of a document's elements after a change, touching only marked subtrees.
 * One call gathers the rules of the sheets into a flat list, then walks the tree from the document
 * down with its own stack. For an element to be computed, the matching rules are laid over each
 * other in ascending weight, and then one source is chosen per property. A parent is finished
 * before its children are taken up, which inheritance relies on. Changes that layout reads are
 * collected in a flag that marks the document once at the end.
 */
#include "style_engine.h"

#include <vector>

#include <algorithm>
#include <array>

#include "uiengine/document.h"
#include "uiengine/style_sheet.h"

namespace uiengine {
namespace {

// Values that only painting reads.
bool paint_only(PropertyId id) {
    // An id not listed counts as one that layout reads, so a new property costs a needless layout
    // at worst until it is added here.
    switch (id) {
        case PropertyId::Visibility:
        case PropertyId::BackgroundColor:
        case PropertyId::BorderTopColor:
        case PropertyId::BorderRightColor:
        case PropertyId::BorderBottomColor:
        case PropertyId::BorderLeftColor:
        case PropertyId::Color:
        case PropertyId::Opacity:
        case PropertyId::Cursor:
        case PropertyId::Drag:
        case PropertyId::TabIndex:
        case PropertyId::Focus:
        case PropertyId::NavUp:
        case PropertyId::NavRight:
        case PropertyId::NavDown:
        case PropertyId::NavLeft:
            return true;
        default:
            return false;
    }
}

}  // namespace

void StyleEngine::update(ElementDocument& document) {
    document.style_dirty_ = false;
    document.note_content_changed();
    bool layout_changed = false;
    // Every rule of the default sheet and then the document's sheets, in
    // source order; the position breaks ties of specificity.
    std::vector<const StyleRule*> rules;
    for (const StyleRule& r : StyleSheet::defaults()->rules()) rules.push_back(&r);
    for (const auto& sheet : document.sheets_) {
        for (const StyleRule& r : sheet->rules()) rules.push_back(&r);
    }
    std::vector<std::size_t> matched;
    std::array<const Property*, property_count> from_sheets;
    // Only subtrees under an element marked for it are computed again;
    // the walk passes the rest by.
    struct Step {
        Element* element;
        bool restyle;
    };
    std::vector<Step> pending = {{&document, false}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        Element* e = step.element;
        const bool restyle = step.restyle || e->restyle_;
        e->restyle_ = false;
        // An unmarked element keeps its values, but its children are still visited, since a mark
        // may sit on a descendant. Pushing in reverse makes the stack give them back in document
        // order.
        if (!restyle) {
            for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it) pending.push_back({it->get(), false});
            continue;
        }
        const Element* parent = e->parent_;
        from_sheets.fill(nullptr);
        if (!e->is_text()) {
            matched.clear();
            for (std::size_t r = 0; r < rules.size(); ++r) {
                if (rules[r]->selector.matches(*e)) matched.push_back(r);
            }
            // The positions in matched are already rising, so a stable sort by specificity alone
            // keeps source order among equals. The loop below then lets the last writer of a
            // property win.
            std::stable_sort(matched.begin(), matched.end(), [&](std::size_t a, std::size_t b) {
                return rules[a]->selector.specificity < rules[b]->selector.specificity;
            });
            for (std::size_t r : matched) {
                for (const auto& [id, p] : rules[r]->declarations) from_sheets[static_cast<std::size_t>(id)] = &p;
            }
        }
        for (std::size_t i = 0; i < property_count; ++i) {
            const PropertyId id = static_cast<PropertyId>(i);
            const PropertyDefinition& d = definition(id);
            const Property* chosen = e->local_property(id);
            if (chosen == nullptr) chosen = from_sheets[i];
            Property value;
            if (chosen != nullptr) {
                value = *chosen;
            } else if (d.inherited && parent != nullptr) {
                value = parent->computed_[i];
            } else {
                value = d.initial;
            }
            // Font sizes in em are resolved here, so children inherit pixels.
            if (id == PropertyId::FontSize && value.unit == Unit::Em) {
                // With a parent at 20px, 1.5em is stored as 30px. A child without a size of its
                // own copies 30px, whose unit is no longer em, and is not scaled again. An element
                // without a parent scales from 16.
                const float base = parent != nullptr ? parent->computed_[i].as_float() : 16.0f;
                value = Property::length(value.as_float() * base, Unit::Px);
            }
            if (!e->computed_[i].same_value(value)) {
                if (!paint_only(id)) layout_changed = true;
                e->computed_[i] = std::move(value);
            }
        }
        // Children of a recomputed element are computed whatever their own mark, as they may
        // inherit a value that just changed.
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it) pending.push_back({it->get(), true});
    }
    if (layout_changed) document.layout_dirty_ = true;
}

}  // namespace uiengine
