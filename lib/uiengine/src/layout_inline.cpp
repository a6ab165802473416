// Inline flow: text with collapsed white space and its transform, broken
// into lines at spaces and placed on baselines, with inline boxes and
// atomic inline-level boxes among it.
#include "layout_internal.h"

namespace uiengine {

using namespace layout_detail;

// One piece of an inline run.
struct layout_detail::Atom {
    // Open and Close are the left and right edges of an inline element, Box is an atomic box and
    // Break a forced line end. Flattening the tree this way lets line breaking work on a plain
    // list.
    enum Kind { Word, Space, Break, Box, Open, Close } kind;
    Element* element;
    std::size_t begin = 0, end = 0;  // Word and Space: bytes of the display text
    float width = 0.0f;
    float above = 0.0f, below = 0.0f;  // share of the line above and below the baseline
};

namespace {

// Simple case mapping of Latin, Greek and Cyrillic letters.
std::uint32_t to_upper(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // The capitals lie 32 below; 0xF7 is the division sign and has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    // The capital of this letter lies outside the Latin-1 block, so the rule above cannot reach
    // it.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Capitals and small letters alternate here, but which of them is even changes: 0x101 goes
        // to 0x100, while in these two stretches the even one is small, as in 0x13A to 0x139. The
        // excluded codes have no partner next to them.
        const bool odd_lower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_lower ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    // Final sigma is left as it is: 32 below it there is no letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

std::uint32_t to_lower(std::uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    // Must come before the pair rule, which would take this even code for a capital and return
    // 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool odd_lower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_lower ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

bool is_collapsible_space(std::uint32_t c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

// Collapses white space (one space for each run) and applies the transform.
// `space_before` carries whether the text before ended in a space.
std::string display_text(const std::string& text, int transform, bool& space_before) {
    std::string out;
    out.reserve(text.size());
    // A text that continues a word from the element before does not start a new one, so
    // capitalizing leaves its first letter alone.
    bool word_start = space_before;
    for (std::uint32_t c : decode_utf8(text)) {
        if (is_collapsible_space(c)) {
            // A space is dropped when the text before ended in one: "a " followed by " b" becomes
            // "a " and "b", even across elements.
            if (!space_before) out += ' ';
            space_before = true;
            word_start = true;
            continue;
        }
        space_before = false;
        switch (transform) {
            case keyword::Uppercase: c = to_upper(c); break;
            case keyword::Lowercase: c = to_lower(c); break;
            case keyword::Capitalize:
                if (word_start) c = to_upper(c);
                break;
            default: break;
        }
        word_start = false;
        append_utf8(out, c);
    }
    return out;
}

// A stretch of atoms that is not broken inside. Its trailing spaces are kept apart because they
// take room only if another segment follows on the line.
struct Segment {
    std::size_t begin, end;  // atoms; trailing spaces included
    float width = 0.0f;      // without trailing spaces
    float trailing = 0.0f;   // width of the trailing spaces
    bool forced_break = false;
};

// Cuts the atoms where a line may end: after spaces, around boxes and at forced breaks. A word of
// 40, a space of 5 and a word of 30 give two segments, the first with width 40 and trailing 5, the
// second with width 30. Each round takes at least one atom, so the loop ends.
std::vector<Segment> segments_of(const std::vector<Atom>& atoms) {
    std::vector<Segment> out;
    std::size_t i = 0;
    while (i < atoms.size()) {
        Segment s{i, i};
        // Leading spaces of a run belong to no segment worth a line.
        bool has_content = false;
        while (i < atoms.size()) {
            const Atom& a = atoms[i];
            if (a.kind == Atom::Space || a.kind == Atom::Break) break;
            // A box after a word starts a segment of its own, so the line may break between them.
            // Opening edges with no word before them stay with the box.
            if (a.kind == Atom::Box && has_content) break;
            s.width += a.width;
            ++i;
            if (a.kind == Atom::Box) break;
            if (a.kind == Atom::Word) has_content = true;
        }
        while (i < atoms.size() && atoms[i].kind == Atom::Space) {
            s.trailing += atoms[i].width;
            ++i;
        }
        // Closing edges after the spaces still belong to this segment.
        while (i < atoms.size() && atoms[i].kind == Atom::Close) {
            // Spaces before a closing edge lie inside the element and become visible: a word of
            // 30, a space of 4 and an edge of 5 give a width of 39 and no trailing space.
            s.width += s.trailing + atoms[i].width;
            s.trailing = 0.0f;
            ++i;
        }
        if (i < atoms.size() && atoms[i].kind == Atom::Break) {
            s.forced_break = true;
            ++i;
        }
        s.end = i;
        out.push_back(s);
    }
    return out;
}

}  // namespace

// Flattens a run of inline-level elements into atoms. Boxes are laid out
// (shrinking to fit) when `lay_out`, else measured by their intrinsic
// width of the kind `max`.
void LayoutEngine::Engine::build_atoms(const std::vector<Element*>& run, std::vector<Atom>& atoms, float content_w,
                                       optional<float> definite_h, int depth, bool lay_out, bool max) {
    // Set at the start so that leading spaces of the run collapse away.
    bool space_before = true;
    // An explicit stack replaces recursion. An inline element is visited twice: once to open, and
    // once, with `close` set, after its children.
    struct Step {
        Element* element;
        bool close;
        int depth;
    };
    std::vector<Step> steps;
    // Pushed in reverse so that they come off in document order.
    for (auto it = run.rbegin(); it != run.rend(); ++it) steps.push_back({*it, false, depth + 1});
    while (!steps.empty()) {
        const Step s = steps.back();
        steps.pop_back();
        Element& e = *s.element;
        if (s.close) {
            const Used u = used(e, content_w, definite_h);
            const auto [above, below] = strut(e);
            atoms.push_back({Atom::Close, &e, 0, 0, u.margin.right + u.border.right + u.padding.right, above, below});
            continue;
        }
        if (display_of(e) == keyword::DisplayNone) {
            mark_absent(e);
            continue;
        }
        if (too_deep(e, s.depth)) continue;
        if (e.is_text()) {
            e.box_.present = true;
            e.fragments_.clear();
            // Measuring and laying out in one pass collapse the text alike.
            Memo& m = memo(e);
            // The incoming space state is part of the key, because " a" collapses to "a" after a
            // space and keeps its space otherwise. When it differs, the advances and shaped pieces
            // go too, since they index the old display text.
            if (m.text_known && m.space_in == space_before) {
                space_before = m.space_out;
            } else {
                m.space_in = space_before;
                e.display_text_ = display_text(e.text(), e.computed(P::TextTransform).as_keyword(), space_before);
                m.space_out = space_before;
                m.text_known = true;
                m.advances = nullptr;
                for (Memo::Piece& piece : m.pieces) piece = {};
            }
            const FontSpec font = font_of(e);
            const auto [above, below] = strut(e);
            const std::string& t = e.display_text_;
            if (m.advances == nullptr) m.advances = &fonts_.byte_advances(t, font);
            const std::vector<float>& advances = *m.advances;
            // Splits the text into alternating words and spaces. Advances are indexed by byte, as
            // are the atoms' begin and end.
            std::size_t i = 0;
            while (i < t.size()) {
                const bool space = t[i] == ' ';
                std::size_t j = i;
                float width = 0.0f;
                while (j < t.size() && (t[j] == ' ') == space) width += advances[j++];
                atoms.push_back({space ? Atom::Space : Atom::Word, &e, i, j, width, above, below});
                i = j;
            }
            continue;
        }
        if (e.tag() == "br") {
            e.box_.present = true;
            const auto [above, below] = strut(e);
            atoms.push_back({Atom::Break, &e, 0, 0, 0.0f, above, below});
            // Spaces right after a line break are dropped.
            space_before = true;
            continue;
        }
        if (out_of_flow(e)) {
            // Placed at the start of its line; good enough for a box
            // that leaves the flow.
            e.box_.present = true;
            continue;
        }
        if (display_of(e) == keyword::Inline) {
            e.box_.present = true;
            const Used u = used(e, content_w, definite_h);
            // Inline elements do not go through layout_box, so their edges are stored here;
            // layout_lines reads them to place the box.
            e.box_.border = u.border;
            e.box_.padding = u.padding;
            e.box_.margin = u.margin;
            const auto [above, below] = strut(e);
            atoms.push_back({Atom::Open, &e, 0, 0, u.margin.left + u.border.left + u.padding.left, above, below});
            // Pushed before the children so that it is taken after them.
            steps.push_back({&e, true, s.depth});
            for (auto it = e.children().rbegin(); it != e.children().rend(); ++it) {
                steps.push_back({it->get(), false, s.depth + 1});
            }
            continue;
        }
        // An atomic box: inline-block or inline-flex.
        space_before = false;
        Atom a{Atom::Box, &e};
        if (lay_out) {
            // A laid-out box shrinks to fit its content, with the container's content width as the
            // room it has.
            Constraint c;
            c.cb_width = content_w;
            c.cb_height = definite_h;
            c.available = content_w;
            c.shrink = true;
            layout_box(e, c, s.depth);
            const LayoutBox& b = e.box_;
            a.width = b.width + b.margin.left + b.margin.right;
            // A box with margins of 5, a height of 40 and a baseline at 30 reaches 35 above the
            // line's baseline and 15 below. Without a baseline, its bottom margin edge stands on
            // the line.
            a.above = b.margin.top + (b.last_baseline >= 0.0f ? b.last_baseline : b.height + b.margin.bottom);
            a.below = b.margin.top + b.height + b.margin.bottom - a.above;
        } else {
            // Measuring needs widths only, so the heights stay zero and the box is not laid out.
            const Used u = used(e, content_w, std::nullopt);
            a.width = intrinsic(e, max, content_w, s.depth) + u.margin.left + u.margin.right;
        }
        atoms.push_back(a);
    }
}

// Breaks a run into lines and places its pieces; returns the height of
// the lines. Offsets are relative to `container`'s border box.
float LayoutEngine::Engine::layout_lines(Element& container, const std::vector<Element*>& run, float content_w,
                                         float x0, float y0, optional<float> definite_h, int depth, float& extent_right,
                                         float& extent_bottom, float* first_baseline, float* last_baseline) {
    std::vector<Atom> atoms;
    build_atoms(run, atoms, content_w, definite_h, depth, true, true);
    const std::vector<Segment> segments = segments_of(atoms);
    bool any = false;
    for (const Atom& a : atoms) {
        if (a.kind != Atom::Space) any = true;
    }
    // A run of spaces alone makes no line and reports no baseline; layout_flow relies on the zero
    // height to keep collapsing margins.
    if (!any) return 0.0f;
    // The container's own font gives each line a least height, even one with only small text on
    // it.
    const auto [strut_above, strut_below] = strut(container);
    const int align = container.computed(P::TextAlign).as_keyword();
    // Inline elements: their extent over all lines.
    struct InlineExtent {
        float left = infinity, right = -infinity, top = infinity, bottom = -infinity;
    };
    std::unordered_map<Element*, InlineExtent> inline_extents;
    // Elements opened but not yet closed; they carry over from line to line.
    std::vector<std::pair<Element*, float>> open_at;  // inline element, x where its box starts
    float y = 0.0f;
    std::size_t s = 0;
    while (s < segments.size()) {
        // Take segments while they fit; a line holds at least one.
        std::size_t e = s;
        float width = 0.0f;
        while (e < segments.size()) {
            // The spaces of the segment before count only now that something follows them. With
            // 100 of room, 60 with a space of 5 and then 35 fit exactly, while 36 would wrap.
            const float add = (e > s ? segments[e - 1].trailing : 0.0f) + segments[e].width;
            // The small tolerance keeps rounding from wrapping content that was measured to fit.
            // The first segment is taken however wide it is, so the loop moves on.
            if (e > s && width + add > content_w + 0.01f) break;
            width += add;
            ++e;
            if (segments[e - 1].forced_break) break;
        }
        const std::size_t first_atom = segments[s].begin;
        const std::size_t last_atom = segments[e - 1].end;
        float above = strut_above, below = strut_below;
        for (std::size_t i = first_atom; i < last_atom; ++i) {
            above = std::max(above, atoms[i].above);
            below = std::max(below, atoms[i].below);
        }
        // An element that began on an earlier line still affects this line's height, though its
        // opening atom is not here.
        for (const auto& [el, x] : open_at) {
            (void)x;
            const auto [a, b] = strut(*el);
            above = std::max(above, a);
            below = std::max(below, b);
        }
        const float baseline = y0 + y + above;
        float x = x0;
        if (align == keyword::Right) x += content_w - width;
        if (align == keyword::CenterText) x += (content_w - width) / 2.0f;
        // A continued element starts again at the left end of the new line.
        for (auto& open : open_at) open.second = x;
        // Trailing spaces of the line take no room.
        std::size_t visible_end = last_atom;
        while (visible_end > first_atom &&
               (atoms[visible_end - 1].kind == Atom::Space || atoms[visible_end - 1].kind == Atom::Break)) {
            --visible_end;
        }
        // A line's piece is shaped on its own, as browsers shape a line:
        // no kerning with the space it broke at. It is shaped once it is
        // whole, so a line of many words costs one pass over it.
        Element* open_text = nullptr;
        // `x` stands still while a piece of text is open and moves by its shaped width when it
        // closes. Anything that reads `x` must close the text first.
        auto close_text = [&] {
            if (open_text == nullptr) return;
            TextFragment& fr = open_text->fragments_.back();
            fr.width = piece_width(*open_text, fr.begin, fr.end);
            x = fr.left + fr.width;
            open_text = nullptr;
        };
        for (std::size_t i = first_atom; i < last_atom; ++i) {
            Atom& a = atoms[i];
            const bool trailing = i >= visible_end && (a.kind == Atom::Space || a.kind == Atom::Break);
            // Edges and boxes are placed at `x`, so the text before them has to be measured first.
            if (a.kind != Atom::Word && a.kind != Atom::Space) close_text();
            switch (a.kind) {
                case Atom::Word:
                case Atom::Space: {
                    if (trailing || (a.kind == Atom::Space && i == first_atom)) break;
                    Element& t = *a.element;
                    // Neighbouring words and spaces of one text grow a single fragment. A new line
                    // has another baseline, so it starts a new fragment even when the bytes
                    // adjoin.
                    if (!t.fragments_.empty() && t.fragments_.back().end == a.begin &&
                        t.fragments_.back().baseline == baseline) {
                        t.fragments_.back().end = a.end;
                    } else {
                        close_text();
                        t.fragments_.push_back({a.begin, a.end, x, baseline, 0.0f});
                    }
                    open_text = &t;
                    break;
                }
                case Atom::Break: break;
                case Atom::Open: {
                    const LayoutBox& b = a.element->box_;
                    // The box starts inside its left margin, while `x` moves on past margin,
                    // border and padding.
                    open_at.emplace_back(a.element, x + b.margin.left);
                    x += a.width;
                    break;
                }
                case Atom::Close: {
                    const LayoutBox& b = a.element->box_;
                    x += a.width;
                    const float right = x - b.margin.right;
                    // Closing an element merges its stretch on this line into its extent and takes
                    // it off the open list, so later lines no longer count it.
                    for (auto it = open_at.begin(); it != open_at.end(); ++it) {
                        if (it->first != a.element) continue;
                        InlineExtent& ext = inline_extents[a.element];
                        ext.left = std::min(ext.left, it->second);
                        ext.right = std::max(ext.right, right);
                        open_at.erase(it);
                        break;
                    }
                    break;
                }
                case Atom::Box: {
                    LayoutBox& b = a.element->box_;
                    b.offset_parent = &container;
                    b.offset_left = x + b.margin.left;
                    // The top of the border box. With the baseline at 100, 35 above it and a top
                    // margin of 5, the box starts at 70, and its own baseline at 30 meets the
                    // line's.
                    b.offset_top = baseline - a.above + b.margin.top;
                    x += a.width;
                    apply_relative(*a.element, content_w, definite_h);
                    break;
                }
            }
        }
        // The last text must be measured before elements running on to the next line take `x` as
        // their right end.
        close_text();
        // Inline elements still open run on to the next line.
        for (const auto& [el, start] : open_at) {
            InlineExtent& ext = inline_extents[el];
            ext.left = std::min(ext.left, start);
            ext.right = std::max(ext.right, x);
        }
        // The vertical extent of every inline element on this line.
        for (std::size_t i = first_atom; i < last_atom; ++i) {
            if (atoms[i].kind != Atom::Open && atoms[i].kind != Atom::Close) continue;
            Element* el = atoms[i].element;
            const FontSpec f = font_of(*el);
            const FontMetrics m = fonts_.metrics(f.face, f.size);
            InlineExtent& ext = inline_extents[el];
            const LayoutBox& b = el->box_;
            // The box spans the font's ascent and descent plus padding and border, not the line's
            // height, so it may reach beyond the line.
            ext.top = std::min(ext.top, baseline - m.ascent - b.padding.top - b.border.top);
            ext.bottom = std::max(ext.bottom, baseline + m.descent + b.padding.bottom + b.border.bottom);
        }
        if (first_baseline != nullptr && *first_baseline < 0.0f) *first_baseline = baseline;
        if (last_baseline != nullptr) *last_baseline = baseline;
        // A text laid out as a box of its own passes no baseline pointers, so its baselines are
        // stored directly.
        if (container.is_text()) {
            if (container.box_.first_baseline < 0.0f) container.box_.first_baseline = baseline;
            container.box_.last_baseline = baseline;
        }
        extent_right = std::max(extent_right, x);
        y += above + below;
        s = e;
    }
    extent_bottom = std::max(extent_bottom, y0 + y);
    // An element broken over several lines gets one rectangle around all its parts.
    for (auto& [el, ext] : inline_extents) {
        LayoutBox& b = el->box_;
        b.offset_parent = &container;
        b.offset_left = ext.left;
        b.offset_top = ext.top;
        b.width = std::max(0.0f, ext.right - ext.left);
        b.height = std::max(0.0f, ext.bottom - ext.top);
        b.scroll_width = b.width;
        b.scroll_height = b.height;
    }
    // Text elements: the union of their fragments, once per element.
    const Element* last_text = nullptr;
    for (const Atom& a : atoms) {
        // Atoms of one text follow each other, so remembering the last one avoids repeats. The
        // container is skipped because layout_box sizes it.
        if (a.kind != Atom::Word || a.element == &container || a.element == last_text) continue;
        last_text = a.element;
        Element& t = *a.element;
        if (t.fragments_.empty()) continue;
        const FontSpec f = font_of(t);
        const FontMetrics m = fonts_.metrics(f.face, f.size);
        float left = infinity, right = -infinity, top = infinity, bottom = -infinity;
        for (const TextFragment& fr : t.fragments_) {
            left = std::min(left, fr.left);
            right = std::max(right, fr.left + fr.width);
            top = std::min(top, fr.baseline - m.ascent);
            bottom = std::max(bottom, fr.baseline + m.descent);
        }
        LayoutBox& b = t.box_;
        b.offset_parent = &container;
        b.offset_left = left;
        b.offset_top = top;
        b.width = right - left;
        b.height = bottom - top;
    }
    return y;
}

// Shapes bytes `begin` to `end` of the display text, or returns the width from one of two
// remembered pieces. A negative width marks an empty slot, and the slots are overwritten in turn.
float LayoutEngine::Engine::piece_width(Element& text, std::size_t begin, std::size_t end) {
    Memo& m = memo(text);
    for (const Memo::Piece& piece : m.pieces) {
        if (piece.width >= 0.0f && piece.begin == begin && piece.end == end) return piece.width;
    }
    const float width = fonts_.shape(std::string_view(text.display_text_).substr(begin, end - begin), font_of(text));
    m.pieces[m.next_piece] = {begin, end, width};
    m.next_piece = (m.next_piece + 1) % 2;
    return width;
}

// For `max`, the longest line when only forced breaks count; otherwise the widest single segment.
// Segments of 40 with a space of 5 and then 30 give 75 and 40.
float LayoutEngine::Engine::inline_intrinsic(const std::vector<Element*>& run, bool max, float cb_width, int depth) {
    std::vector<Atom> atoms;
    build_atoms(run, atoms, cb_width, std::nullopt, depth, false, max);
    float best = 0.0f, line = 0.0f;
    float pending_space = 0.0f;
    for (const Segment& s : segments_of(atoms)) {
        if (max) {
            // The space is added only once another segment follows, so a line's trailing space
            // does not widen the result.
            line += pending_space + s.width;
            pending_space = s.trailing;
            best = std::max(best, line);
            if (s.forced_break) {
                line = 0.0f;
                pending_space = 0.0f;
            }
        } else {
            best = std::max(best, s.width);
        }
    }
    return best;
}

}  // namespace uiengine
