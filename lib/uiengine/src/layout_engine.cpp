// The engine's walk over one document: each box sized under its constraint,
// its content laid out by the kind of its display, its scroll extent, and
// the widths its content asks for.
#include "layout_internal.h"

#include <atomic>

#include "uiengine/context.h"
#include "uiengine/log.h"

namespace uiengine {

using namespace layout_detail;

namespace {

// Passes of every document in every context are told apart by this.
std::atomic<std::uint64_t> next_pass{1};

}  // namespace

LayoutEngine::Engine::Engine(ElementDocument& document)
    : document_(document), fonts_(document.owning_context()->fonts()), pass_(next_pass.fetch_add(1)) {
    const Context* c = document.owning_context();
    dp_ = c->dp_ratio();
    viewport_width_ = static_cast<float>(c->width());
    viewport_height_ = static_cast<float>(c->height());
}

// The root's border box is forced to the context's size, whatever its own width and height say. It
// has no offset parent, so place() takes its zero offsets as the origin of the document.
void LayoutEngine::Engine::run() {
    Element& root = document_;
    if (display_of(root) == keyword::DisplayNone) {
        mark_absent(root);
        return;
    }
    Constraint c;
    c.cb_width = viewport_width_;
    c.cb_height = viewport_height_;
    c.available = viewport_width_;
    c.width = viewport_width_;
    c.height = viewport_height_;
    layout_box(root, c, 0);
    root.box_.offset_parent = nullptr;
    root.box_.offset_left = 0.0f;
    root.box_.offset_top = 0.0f;
}

// Warns once per engine, however many subtrees are cut off. The element and its descendants are
// reset, so callers must check `present` before they use the box.
bool LayoutEngine::Engine::too_deep(Element& e, int depth) {
    if (depth <= max_depth) return false;
    if (!depth_reported_) {
        depth_reported_ = true;
        log_message(LogLevel::Warning, "layout of " + (document_.source().empty() ? std::string("a document") : document_.source()) +
                                           ": elements nested deeper than " + std::to_string(max_depth) +
                                           " levels are not laid out");
    }
    mark_absent(e);
    return true;
}

// Sizes the border box, lays out the content and then the absolute boxes waiting for this one; the
// offsets are left to the caller. It may run more than once on an element in one pass, as flex
// layout does to measure and then to settle, so the later call's results stand.
void LayoutEngine::Engine::layout_box(Element& e, const Constraint& c, int depth) {
    if (too_deep(e, depth)) return;
    LayoutBox& b = e.box_;
    b.present = true;
    const Used u = used(e, c.cb_width, c.cb_height);
    b.border = u.border;
    b.padding = u.padding;
    b.margin = u.margin;
    float w;
    // A width from the caller wins and is not clamped to the element's own minimum and maximum.
    if (c.width) {
        w = *c.width;
    } else if (u.width) {
        w = u.clamp_width(*u.width);
    } else if (c.shrink) {
        // Shrink to fit: with a narrowest width of 80 and a widest of 300, room for 200 gives 200,
        // room for 50 gives 80 and room for 400 gives 300.
        const float room = c.available - u.margin.left - u.margin.right;
        w = u.clamp_width(std::min(std::max(intrinsic(e, false, c.cb_width, depth), room),
                                   intrinsic(e, true, c.cb_width, depth)));
    } else {
        w = u.clamp_width(c.available - u.margin.left - u.margin.right);
    }
    // Keeps the box at least as wide as its own padding and borders.
    w = std::max(sane(w), u.bp_h());
    if (c.fill_auto_margins && !c.width) {
        // Two auto margins halve the free room and stop at zero when the box is too wide; a single
        // one takes the whole difference, even a negative one.
        const float free = c.available - w - u.margin.left - u.margin.right;
        if (u.auto_margin[1] && u.auto_margin[3]) {
            b.margin.left = b.margin.right = std::max(0.0f, free) / 2.0f;
        } else if (u.auto_margin[3]) {
            b.margin.left = free;
        } else if (u.auto_margin[1]) {
            b.margin.right = free;
        }
    }
    const float content_w = std::max(0.0f, w - u.bp_h());
    // Height of the content box if it is known before the content is laid out; empty when the
    // content decides.
    optional<float> definite_h;
    if (c.height) {
        definite_h = std::max(0.0f, *c.height - u.bp_v());
    } else if (u.height) {
        definite_h = std::max(0.0f, u.clamp_height(*u.height) - u.bp_v());
    }
    // A height of its own that resolved is definite, whatever the caller
    // made of it.
    const optional<float> percent_h = c.height && !c.height_definite && !u.height ? std::nullopt : definite_h;
    // Starts an empty list for the absolute boxes this one will hold. Clearing it matters when the
    // same box is laid out twice in a pass: entries of the first round must not be placed again.
    if (positioned(e) || &e == &document_) absolutes_[&e].clear();
    b.width = w;
    // A negative baseline means there is none; the flows fill these in only from baselines they
    // find.
    b.first_baseline = b.last_baseline = -1.0f;
    float extent_right = 0.0f, extent_bottom = 0.0f;
    float content_h;
    if (e.is_text()) {
        content_h = layout_lines(e, {&e}, content_w, 0.0f, 0.0f, percent_h, depth, extent_right, extent_bottom);
    } else if (is_flex(e)) {
        content_h = layout_flex(e, u, content_w, definite_h, percent_h, depth, extent_right, extent_bottom);
    } else {
        content_h = layout_flow(e, content_w, percent_h, depth, extent_right, extent_bottom);
    }
    float h;
    if (c.height) {
        h = *c.height;
    } else if (u.height) {
        h = u.clamp_height(*u.height);
    } else {
        h = u.clamp_height(content_h + u.bp_v());
    }
    b.height = std::max(sane(h), u.bp_v());
    // Runs once the box has its final width and height. The list is moved out and its entry erased
    // first, so changes to the map during layout_absolute cannot invalidate the loop.
    const auto pending = absolutes_.find(&e);
    if (pending != absolutes_.end()) {
        std::vector<PendingAbsolute> list = std::move(pending->second);
        absolutes_.erase(pending);
        for (const PendingAbsolute& a : list) layout_absolute(e, a, depth, extent_right, extent_bottom);
    }
    const float client_w = b.width - b.border.left - b.border.right;
    const float client_h = b.height - b.border.top - b.border.bottom;
    // Extents count from the border edge, scroll sizes from the padding edge. With a border of 1,
    // padding of 10 and a child reaching to 161, the scroll width is 161 - 1 + 10 = 170.
    b.scroll_width = std::max(client_w, extent_right - b.border.left + b.padding.right);
    b.scroll_height = std::max(client_h, extent_bottom - b.border.top + b.padding.bottom);
    // The scroll offset survives from the layout before and is pulled back if the content shrank.
    // The scroll size is at least the client size, so the upper bound is not negative.
    b.scroll_left = std::clamp(b.scroll_left, 0.0f, b.scroll_width - client_w);
    b.scroll_top = std::clamp(b.scroll_top, 0.0f, b.scroll_height - client_h);
    const int overflow_y = e.is_text() ? 0 : e.computed(P::OverflowY).as_keyword();
    // Without a last baseline, an atomic box in a line stands on its bottom margin edge.
    if (overflow_y != keyword::OverflowVisible) b.last_baseline = -1.0f;
}

// The border-box width the content asks for: on one line each (`max`),
// or broken at every opportunity.
float LayoutEngine::Engine::intrinsic(Element& e, bool max, float cb_width, int depth) {
    if (depth > max_depth || display_of(e) == keyword::DisplayNone) return 0.0f;
    const Used u = used(e, cb_width, std::nullopt);
    // A width of its own settles the answer without measuring the content.
    if (u.width) return u.clamp_width(*u.width);
    float content = 0.0f;
    if (e.is_text()) {
        content = inline_intrinsic({&e}, max, cb_width, depth);
    } else if (is_flex(e)) {
        const int direction = e.computed(P::FlexDirection).as_keyword();
        const bool row = direction == keyword::Row || direction == keyword::RowReverse;
        const float gap = length(e.computed(P::ColumnGap), cb_width, font_size(e)).value_or(0.0f);
        int n = 0;
        for (const auto& c : e.children()) {
            if (display_of(*c) == keyword::DisplayNone || out_of_flow(*c)) continue;
            // Skipped as in layout_flex, so that the spaces between tags do not add gaps.
            if (c->is_text() && whitespace_only(c->text())) continue;
            const Used cu = used(*c, cb_width, std::nullopt);
            const float w = intrinsic(*c, max, cb_width, depth + 1) + cu.margin.left + cu.margin.right;
            content = row ? content + w : std::max(content, w);
            ++n;
        }
        // Three items with a gap of 8 add 16.
        if (row && n > 1) content += gap * static_cast<float>(n - 1);
    } else {
        std::vector<Element*> run;
        // Inline-level neighbours are measured together as one run, and the widest run or block
        // decides.
        auto flush = [&]() {
            if (!run.empty()) content = std::max(content, inline_intrinsic(run, max, cb_width, depth));
            run.clear();
        };
        for (const auto& c : e.children()) {
            if (display_of(*c) == keyword::DisplayNone || out_of_flow(*c)) continue;
            if (inline_level(*c)) {
                run.push_back(c.get());
                continue;
            }
            flush();
            const Used cu = used(*c, cb_width, std::nullopt);
            content = std::max(content, intrinsic(*c, max, cb_width, depth + 1) + cu.margin.left + cu.margin.right);
        }
        flush();
    }
    return u.clamp_width(content + u.bp_h());
}

// Walks with its own stack because the subtrees cut off for depth may be too deep for recursion.
// Resetting the box also drops its scroll offset.
void LayoutEngine::Engine::mark_absent(Element& e) {
    std::vector<Element*> pending = {&e};
    while (!pending.empty()) {
        Element* x = pending.back();
        pending.pop_back();
        x->box_ = LayoutBox{};
        x->fragments_.clear();
        for (const auto& c : x->children()) pending.push_back(c.get());
    }
}

void LayoutEngine::layout(ElementDocument& document) {
    // The engine leaves offsets relative to each box's offset parent; place() turns them into
    // document positions, so it has to come second.
    Engine(document).run();
    place(document);
}

void LayoutEngine::place(ElementDocument& document) {
    document.note_content_changed();
    std::vector<Element*> pending = {&document};
    // A parent is taken off the stack before its children are pushed, so an ancestor's position is
    // up to date when a descendant reads it.
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        LayoutBox& b = e->box_;
        if (b.present) {
            const Element* op = b.offset_parent;
            // An offset of 12 in a parent at 100 that is scrolled by 30 gives 82.
            b.left = b.offset_left + (op != nullptr ? op->box_.left - op->box_.scroll_left : 0.0f);
            b.top = b.offset_top + (op != nullptr ? op->box_.top - op->box_.scroll_top : 0.0f);
        }
        for (const auto& c : e->children()) pending.push_back(c.get());
    }
}

}  // namespace uiengine
