// Block flow: block-level children stacked with their margins collapsed,
// runs of inline-level children handed to the inline part.
#include "layout_internal.h"

namespace uiengine {

using namespace layout_detail;

// Stacks the children and returns the content height. `y` runs down from the top of the content
// box, and `pending_margin` holds the last block's bottom margin out of `y` until the next block
// or run shows what it collapses with. Inline-level children wait in `run` until a block-level
// child or the end of the list flushes them.
float LayoutEngine::Engine::layout_flow(Element& e, float content_w, optional<float> definite_h, int depth,
                                        float& extent_right, float& extent_bottom) {
    const LayoutBox& eb = e.box_;
    const float x0 = eb.border.left + eb.padding.left;
    const float y0 = eb.border.top + eb.padding.top;
    float y = 0.0f;
    float pending_margin = 0.0f;
    std::vector<Element*> run;
    auto take_baseline = [&](float first, float last) {
        if (first >= 0.0f && e.box_.first_baseline < 0.0f) e.box_.first_baseline = first;
        if (last >= 0.0f) e.box_.last_baseline = last;
    };
    auto flush = [&]() {
        if (run.empty()) return;
        float first = -1.0f, last = -1.0f;
        const float top = y + pending_margin;
        const float h = layout_lines(e, run, content_w, x0, y0 + top, definite_h, depth, extent_right, extent_bottom,
                                     &first, &last);
        // A run of nothing but spaces has no height: `y` and the pending margin stay as they are,
        // so the blocks on both sides of it still collapse their margins.
        if (h > 0.0f) {
            y = top + h;
            pending_margin = 0.0f;
            take_baseline(first, last);
        }
        run.clear();
    };
    for (const auto& owned : e.children()) {
        Element& child = *owned;
        if (display_of(child) == keyword::DisplayNone) {
            mark_absent(child);
            continue;
        }
        if (out_of_flow(child)) {
            child.box_.present = true;
            register_absolute(child, e, x0, y0 + y + (run.empty() ? pending_margin : 0.0f));
            continue;
        }
        if (inline_level(child)) {
            run.push_back(&child);
            continue;
        }
        flush();
        Constraint c;
        c.cb_width = content_w;
        c.cb_height = definite_h;
        c.available = content_w;
        c.fill_auto_margins = true;
        layout_box(child, c, depth + 1);
        LayoutBox& b = child.box_;
        // A child beyond the depth limit was marked absent; it takes no room and leaves the
        // pending margin alone.
        if (!b.present) continue;
        const float mt = b.margin.top;
        // Adjoining margins of siblings collapse: the larger positive
        // one plus the most negative one.
        const float collapsed = std::max({pending_margin, mt, 0.0f}) + std::min({pending_margin, mt, 0.0f});
        // With 20 pending, a top margin of 10 gives a gap of 20, and one of -5 gives 20 - 5 = 15.
        const float top = y + collapsed;
        b.offset_parent = &e;
        b.offset_left = x0 + b.margin.left;
        b.offset_top = y0 + top;
        take_baseline(b.first_baseline >= 0.0f ? b.offset_top + b.first_baseline : -1.0f,
                      b.last_baseline >= 0.0f ? b.offset_top + b.last_baseline : -1.0f);
        y = top + b.height;
        pending_margin = b.margin.bottom;
        extent_right = std::max(extent_right, b.offset_left + b.width + std::max(0.0f, b.margin.right));
        extent_bottom = std::max(extent_bottom, b.offset_top + b.height + std::max(0.0f, b.margin.bottom));
        // Comes after `y` and the extents are taken, so a relative shift does not move the
        // siblings that follow.
        apply_relative(child, content_w, definite_h);
    }
    flush();
    // The last bottom margin counts in the height, but a negative one does not shorten it.
    return y + std::max(0.0f, pending_margin);
}

}  // namespace uiengine
