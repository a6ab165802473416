#include "style_engine.h"

#include <vector>

#include "uiengine/document.h"

namespace uiengine {
namespace {

// Values that only painting reads.
bool paint_only(PropertyId id) {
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
    bool layout_changed = false;
    std::vector<Element*> pending = {&document};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        const Element* parent = e->parent_;
        for (std::size_t i = 0; i < property_count; ++i) {
            const PropertyId id = static_cast<PropertyId>(i);
            const PropertyDefinition& d = definition(id);
            const Property* chosen = e->local_property(id);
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
                const float base = parent != nullptr ? parent->computed_[i].as_float() : 16.0f;
                value = Property::length(value.as_float() * base, Unit::Px);
            }
            if (!e->computed_[i].same_value(value)) {
                if (!paint_only(id)) layout_changed = true;
                e->computed_[i] = std::move(value);
            }
        }
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it) pending.push_back(it->get());
    }
    if (layout_changed) document.layout_dirty_ = true;
}

}  // namespace uiengine
