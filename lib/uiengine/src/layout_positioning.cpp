// Relative offsets, and absolutely and fixed positioned boxes: collected
// while their containing block is laid out, placed once its size is known.
#include "layout_internal.h"

namespace uiengine {

using namespace layout_detail;

// An empty member means the side is auto, or is a percentage with no base to resolve against. The
// order left, right, top, bottom must match what insets() returns and what its callers unpack.
struct layout_detail::Insets {
    optional<float> left, right, top, bottom;
};

Insets LayoutEngine::Engine::insets(const Element& e, float cb_width, optional<float> cb_height) const {
    const float fs = font_size(e);
    return {length(e.computed(P::Left), cb_width, fs), length(e.computed(P::Right), cb_width, fs),
            length(e.computed(P::Top), cb_height, fs), length(e.computed(P::Bottom), cb_height, fs)};
}

// Adds to the offsets the flow has already set, so it must run after the box is placed, and once
// per placement, or the shift doubles. Left wins over right and top over bottom: left 10 with
// right 30 moves the box by 10, right 30 alone by -30.
void LayoutEngine::Engine::apply_relative(Element& e, float cb_width, optional<float> cb_height) {
    if (e.is_text() || e.computed(P::Position).as_keyword() != keyword::Relative) return;
    const auto [left, right, top, bottom] = insets(e, cb_width, cb_height);
    e.box_.offset_left += left ? *left : right ? -*right : 0.0f;
    e.box_.offset_top += top ? *top : bottom ? -*bottom : 0.0f;
}

void LayoutEngine::Engine::register_absolute(Element& child, const Element& flow_parent, float left, float top) {
    const Element* cb = child.parent();
    while (cb != nullptr && cb != &document_ && !positioned(*cb)) cb = cb->parent();
    // A fixed box skips its positioned ancestors and hangs from the document.
    if (cb == nullptr || child.computed(P::Position).as_keyword() == keyword::Fixed) cb = &document_;
    auto& list = absolutes_[cb];
    // Registering a child again under the same containing block replaces its entry, so it is
    // placed once, from its latest static position.
    for (auto& a : list) {
        if (a.element == &child) {
            a = {&child, &flow_parent, left, top};
            return;
        }
    }
    list.push_back({&child, &flow_parent, left, top});
}

void LayoutEngine::Engine::layout_absolute(Element& cb, const PendingAbsolute& a, int depth, float& extent_right,
                                           float& extent_bottom) {
    Element& e = *a.element;
    const LayoutBox& cbb = cb.box_;
    // Percentages and offsets resolve against the padding box, so the containing block's size and
    // borders must be final by now.
    const float pw = cbb.width - cbb.border.left - cbb.border.right;
    const float ph = cbb.height - cbb.border.top - cbb.border.bottom;
    const Used u = used(e, pw, ph);
    const auto [left, right, top, bottom] = insets(e, pw, ph);
    const float mh = u.margin.left + u.margin.right;
    const float mv = u.margin.top + u.margin.bottom;
    Constraint c;
    c.cb_width = pw;
    c.cb_height = ph;
    if (u.width) {
        c.width = u.clamp_width(*u.width);
    } else if (left && right) {
        // With both sides given, an auto width fills what they leave: 400 wide, left 20, right 30
        // and margins of 10 give 340.
        c.width = u.clamp_width(pw - *left - *right - mh);
    } else {
        c.shrink = true;
        c.available = pw - left.value_or(0.0f) - right.value_or(0.0f);
    }
    if (!u.height && top && bottom) c.height = u.clamp_height(ph - *top - *bottom - mv);
    layout_box(e, c, depth + 1);
    LayoutBox& b = e.box_;
    // Where the box would have been in flow, relative to the containing block.
    float static_left = a.static_left, static_top = a.static_top;
    // The static position is relative to the flow parent, so the offsets of each box between it
    // and the containing block are added.
    for (const Element* p = a.flow_parent; p != nullptr && p != &cb; p = p->box_.offset_parent) {
        static_left += p->box_.offset_left;
        static_top += p->box_.offset_top;
    }
    float x = left    ? cbb.border.left + *left + b.margin.left
              : right ? cbb.border.left + pw - *right - b.margin.right - b.width
                      : static_left + b.margin.left;
    float y = top      ? cbb.border.top + *top + b.margin.top
              : bottom ? cbb.border.top + ph - *bottom - b.margin.bottom - b.height
                       : static_top + b.margin.top;
    // Entries 1 and 3 are the right and left margins. A width of 100 in 400 with zero insets
    // starts 150 inside the border; a box too wide stays at its left inset.
    if (left && right && u.width && u.auto_margin[1] && u.auto_margin[3]) {
        const float free = pw - *left - *right - b.width;
        x = cbb.border.left + *left + std::max(0.0f, free) / 2.0f;
    }
    b.offset_parent = &cb;
    b.offset_left = x;
    b.offset_top = y;
    extent_right = std::max(extent_right, x + b.width + b.margin.right);
    extent_bottom = std::max(extent_bottom, y + b.height + b.margin.bottom);
}

}  // namespace uiengine
