#include "layout_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "font_engine.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/log.h"

namespace uiengine {
namespace {

using P = PropertyId;
using std::optional;

// Sizes beyond any screen clamp here, so sums never overflow; a NaN is 0.
constexpr float size_limit = 1e7f;
float sane(float v) { return std::isfinite(v) ? std::clamp(v, -size_limit, size_limit) : 0.0f; }

// Deeper boxes are not laid out: layout recurses once per level, and a
// runaway document must not exhaust the stack of the thread that draws.
constexpr int max_depth = 256;

constexpr float infinity = std::numeric_limits<float>::infinity();

struct Used {
    Edges margin;
    bool auto_margin[4] = {false, false, false, false};  // top, right, bottom, left
    Edges border;
    Edges padding;
    optional<float> width;  // border box; nullopt: auto
    optional<float> height;
    float min_width = 0.0f, max_width = infinity;
    float min_height = 0.0f, max_height = infinity;

    float bp_h() const { return border.left + border.right + padding.left + padding.right; }
    float bp_v() const { return border.top + border.bottom + padding.top + padding.bottom; }
    float clamp_width(float w) const { return std::max(std::min(w, max_width), std::max(min_width, bp_h())); }
    float clamp_height(float h) const { return std::max(std::min(h, max_height), std::max(min_height, bp_v())); }
};

int display_of(const Element& e) {
    if (e.is_text()) return keyword::Inline;
    switch (e.computed(P::Display).as_keyword()) {
        case keyword::DisplayNone: return keyword::DisplayNone;
        case keyword::Inline: return keyword::Inline;
        case keyword::InlineBlock:
        case keyword::InlineTable: return keyword::InlineBlock;
        case keyword::Flex: return keyword::Flex;
        case keyword::InlineFlex: return keyword::InlineFlex;
        default: return keyword::Block;
    }
}

bool is_flex(const Element& e) {
    const int d = display_of(e);
    return d == keyword::Flex || d == keyword::InlineFlex;
}

bool inline_level(const Element& e) {
    const int d = display_of(e);
    return d == keyword::Inline || d == keyword::InlineBlock || d == keyword::InlineFlex;
}

bool out_of_flow(const Element& e) {
    if (e.is_text()) return false;
    const int p = e.computed(P::Position).as_keyword();
    return p == keyword::Absolute || p == keyword::Fixed;
}

bool positioned(const Element& e) { return !e.is_text() && e.computed(P::Position).as_keyword() != keyword::Static; }

bool whitespace_only(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; });
}

// Simple case mapping of Latin, Greek and Cyrillic letters.
std::uint32_t to_upper(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool odd_lower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_lower ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

std::uint32_t to_lower(std::uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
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
    bool word_start = space_before;
    for (std::uint32_t c : decode_utf8(text)) {
        if (is_collapsible_space(c)) {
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

struct Constraint {
    float cb_width = 0.0f;            // containing block width, for percentages
    optional<float> cb_height;        // and its height when definite
    float available = 0.0f;           // room for the margin box of an auto width
    optional<float> width;            // border box fixed by the caller
    optional<float> height;
    bool shrink = false;              // auto width shrinks to fit the content
    bool fill_auto_margins = false;   // auto side margins take the free room
};

struct PendingAbsolute {
    Element* element;
    const Element* flow_parent;
    float static_left;  // margin box, relative to the flow parent's border box
    float static_top;
};

// One piece of an inline run.
struct Atom {
    enum Kind { Word, Space, Break, Box, Open, Close } kind;
    Element* element;
    std::size_t begin = 0, end = 0;  // Word and Space: bytes of the display text
    float width = 0.0f;
    float above = 0.0f, below = 0.0f;  // share of the line above and below the baseline
};

struct Segment {
    std::size_t begin, end;  // atoms; trailing spaces included
    float width = 0.0f;      // without trailing spaces
    float trailing = 0.0f;   // width of the trailing spaces
    bool forced_break = false;
};

}  // namespace

class LayoutEngine::Engine {
public:
    explicit Engine(ElementDocument& document)
        : document_(document), fonts_(document.owning_context()->fonts()) {
        const Context* c = document.owning_context();
        dp_ = c->dp_ratio();
        viewport_width_ = static_cast<float>(c->width());
        viewport_height_ = static_cast<float>(c->height());
    }

    void run() {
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

private:
    ElementDocument& document_;
    FontEngine& fonts_;
    float dp_ = 1.0f;
    float viewport_width_ = 0.0f;
    float viewport_height_ = 0.0f;
    bool depth_reported_ = false;
    std::unordered_map<const Element*, std::vector<PendingAbsolute>> absolutes_;

    // --- values -----------------------------------------------------------

    optional<float> length(const Property& p, optional<float> base, float font_size) const {
        const float v = p.as_float();
        switch (p.unit) {
            case Unit::Px:
            case Unit::Number: return sane(v);
            case Unit::Dp: return sane(v * dp_);
            case Unit::Em: return sane(v * font_size);
            case Unit::Percent:
                if (!base) return std::nullopt;
                return sane(v * *base / 100.0f);
            default: return std::nullopt;
        }
    }

    float font_size(const Element& e) const {
        const Property& p = e.computed(P::FontSize);
        if (p.unit == Unit::Percent) return sane(p.as_float() * 16.0f / 100.0f);
        return std::max(0.0f, length(p, 16.0f, 16.0f).value_or(16.0f));
    }

    FontSpec font_of(const Element& e) {
        FontSpec f;
        f.size = font_size(e);
        f.face = fonts_.select(e.computed(P::FontFamily).as_string(), e.computed(P::FontWeight).as_keyword(),
                               e.computed(P::FontStyle).as_keyword() == keyword::FontItalic);
        const Property& ls = e.computed(P::LetterSpacing);
        f.letter_spacing = ls.unit == Unit::Keyword ? 0.0f : length(ls, f.size, f.size).value_or(0.0f);
        return f;
    }

    float line_height(const Element& e, const FontSpec& f, const FontMetrics& m) const {
        const Property& p = e.computed(P::LineHeight);
        switch (p.unit) {
            case Unit::Number: return sane(p.as_float() * f.size);
            case Unit::Percent: return sane(p.as_float() * f.size / 100.0f);
            case Unit::Keyword: return m.ascent + m.descent;
            default: return length(p, f.size, f.size).value_or(m.ascent + m.descent);
        }
    }

    // The line share of an element's font: half the leading above its
    // ascent, half below its descent.
    std::pair<float, float> strut(const Element& e) {
        const FontSpec f = font_of(e);
        const FontMetrics m = fonts_.metrics(f.face, f.size);
        // The half-leading above is floored, as browsers do, so that text
        // sits on whole pixels where they put it.
        const float height = line_height(e, f, m);
        const float above = m.ascent + std::floor((height - (m.ascent + m.descent)) / 2.0f);
        return {above, height - above};
    }

    Used used(const Element& e, float cb_width, optional<float> cb_height) const {
        Used u;
        if (e.is_text()) return u;
        const float fs = font_size(e);
        auto len = [&](P id, optional<float> base) { return length(e.computed(id), base, fs); };
        auto nonneg = [&](P id) { return std::max(0.0f, len(id, cb_width).value_or(0.0f)); };
        const P margins[4] = {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft};
        float m[4];
        for (int i = 0; i < 4; ++i) {
            const optional<float> v = len(margins[i], cb_width);
            u.auto_margin[i] = e.computed(margins[i]).unit == Unit::Keyword;
            m[i] = v.value_or(0.0f);
        }
        u.margin = {m[0], m[1], m[2], m[3]};
        u.border = {std::max(0.0f, len(P::BorderTopWidth, std::nullopt).value_or(0.0f)),
                    std::max(0.0f, len(P::BorderRightWidth, std::nullopt).value_or(0.0f)),
                    std::max(0.0f, len(P::BorderBottomWidth, std::nullopt).value_or(0.0f)),
                    std::max(0.0f, len(P::BorderLeftWidth, std::nullopt).value_or(0.0f))};
        u.padding = {nonneg(P::PaddingTop), nonneg(P::PaddingRight), nonneg(P::PaddingBottom), nonneg(P::PaddingLeft)};
        const bool border_box = e.computed(P::BoxSizing).as_keyword() == keyword::BorderBox;
        const float extra_h = border_box ? 0.0f : u.bp_h();
        const float extra_v = border_box ? 0.0f : u.bp_v();
        auto size = [&](P id, optional<float> base, float extra) -> optional<float> {
            const optional<float> v = len(id, base);
            if (!v) return std::nullopt;
            return std::max(0.0f, *v) + extra;
        };
        u.width = size(P::Width, cb_width, extra_h);
        u.height = size(P::Height, cb_height, extra_v);
        u.min_width = size(P::MinWidth, cb_width, extra_h).value_or(0.0f);
        u.min_height = size(P::MinHeight, cb_height, extra_v).value_or(0.0f);
        u.max_width = size(P::MaxWidth, cb_width, extra_h).value_or(infinity);
        u.max_height = size(P::MaxHeight, cb_height, extra_v).value_or(infinity);
        if (e.tag() == "img") intrinsic_image_size(e, u);
        return u;
    }

    // An image's auto sizes come from its texture; one given size scales
    // the other to keep the texture's aspect ratio.
    void intrinsic_image_size(const Element& e, Used& u) const {
        const std::string* source = e.get_attribute("src");
        float iw = 0.0f, ih = 0.0f;
        if (source == nullptr || !document_.owning_context()->image_size(*source, iw, ih) || iw <= 0.0f || ih <= 0.0f) return;
        if (!u.width && !u.height) {
            u.width = iw + u.bp_h();
            u.height = ih + u.bp_v();
        } else if (!u.height) {
            u.height = std::max(0.0f, *u.width - u.bp_h()) * ih / iw + u.bp_v();
        } else if (!u.width) {
            u.width = std::max(0.0f, *u.height - u.bp_v()) * iw / ih + u.bp_h();
        }
    }

    bool too_deep(Element& e, int depth) {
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

    // --- boxes ------------------------------------------------------------

    void layout_box(Element& e, const Constraint& c, int depth) {
        if (too_deep(e, depth)) return;
        LayoutBox& b = e.box_;
        b.present = true;
        const Used u = used(e, c.cb_width, c.cb_height);
        b.border = u.border;
        b.padding = u.padding;
        b.margin = u.margin;
        float w;
        if (c.width) {
            w = *c.width;
        } else if (u.width) {
            w = u.clamp_width(*u.width);
        } else if (c.shrink) {
            const float room = c.available - u.margin.left - u.margin.right;
            w = u.clamp_width(std::min(std::max(intrinsic(e, false, c.cb_width, depth), room),
                                       intrinsic(e, true, c.cb_width, depth)));
        } else {
            w = u.clamp_width(c.available - u.margin.left - u.margin.right);
        }
        w = std::max(sane(w), u.bp_h());
        if (c.fill_auto_margins && !c.width) {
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
        optional<float> definite_h;
        if (c.height) {
            definite_h = std::max(0.0f, *c.height - u.bp_v());
        } else if (u.height) {
            definite_h = std::max(0.0f, u.clamp_height(*u.height) - u.bp_v());
        }
        if (positioned(e) || &e == &document_) absolutes_[&e].clear();
        b.width = w;
        b.first_baseline = b.last_baseline = -1.0f;
        float extent_right = 0.0f, extent_bottom = 0.0f;
        float content_h;
        if (e.is_text()) {
            content_h = layout_lines(e, {&e}, content_w, 0.0f, 0.0f, definite_h, depth, extent_right, extent_bottom);
        } else if (is_flex(e)) {
            content_h = layout_flex(e, u, content_w, definite_h, depth, extent_right, extent_bottom);
        } else {
            content_h = layout_flow(e, content_w, definite_h, depth, extent_right, extent_bottom);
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
        const auto pending = absolutes_.find(&e);
        if (pending != absolutes_.end()) {
            std::vector<PendingAbsolute> list = std::move(pending->second);
            absolutes_.erase(pending);
            for (const PendingAbsolute& a : list) layout_absolute(e, a, depth, extent_right, extent_bottom);
        }
        const float client_w = b.width - b.border.left - b.border.right;
        const float client_h = b.height - b.border.top - b.border.bottom;
        b.scroll_width = std::max(client_w, extent_right - b.border.left + b.padding.right);
        b.scroll_height = std::max(client_h, extent_bottom - b.border.top + b.padding.bottom);
        b.scroll_left = std::clamp(b.scroll_left, 0.0f, b.scroll_width - client_w);
        b.scroll_top = std::clamp(b.scroll_top, 0.0f, b.scroll_height - client_h);
        const int overflow_y = e.is_text() ? 0 : e.computed(P::OverflowY).as_keyword();
        if (overflow_y != keyword::OverflowVisible) b.last_baseline = -1.0f;
    }

    void apply_relative(Element& e, float cb_width, optional<float> cb_height) {
        if (e.is_text() || e.computed(P::Position).as_keyword() != keyword::Relative) return;
        const float fs = font_size(e);
        const optional<float> left = length(e.computed(P::Left), cb_width, fs);
        const optional<float> right = length(e.computed(P::Right), cb_width, fs);
        const optional<float> top = length(e.computed(P::Top), cb_height, fs);
        const optional<float> bottom = length(e.computed(P::Bottom), cb_height, fs);
        e.box_.offset_left += left ? *left : right ? -*right : 0.0f;
        e.box_.offset_top += top ? *top : bottom ? -*bottom : 0.0f;
    }

    void register_absolute(Element& child, const Element& flow_parent, float left, float top) {
        const Element* cb = child.parent();
        while (cb != nullptr && cb != &document_ && !positioned(*cb)) cb = cb->parent();
        if (cb == nullptr || child.computed(P::Position).as_keyword() == keyword::Fixed) cb = &document_;
        auto& list = absolutes_[cb];
        for (auto& a : list) {
            if (a.element == &child) {
                a = {&child, &flow_parent, left, top};
                return;
            }
        }
        list.push_back({&child, &flow_parent, left, top});
    }

    void layout_absolute(Element& cb, const PendingAbsolute& a, int depth, float& extent_right, float& extent_bottom) {
        Element& e = *a.element;
        const LayoutBox& cbb = cb.box_;
        const float pw = cbb.width - cbb.border.left - cbb.border.right;
        const float ph = cbb.height - cbb.border.top - cbb.border.bottom;
        const Used u = used(e, pw, ph);
        const float fs = font_size(e);
        const optional<float> left = length(e.computed(P::Left), pw, fs);
        const optional<float> right = length(e.computed(P::Right), pw, fs);
        const optional<float> top = length(e.computed(P::Top), ph, fs);
        const optional<float> bottom = length(e.computed(P::Bottom), ph, fs);
        const float mh = u.margin.left + u.margin.right;
        const float mv = u.margin.top + u.margin.bottom;
        Constraint c;
        c.cb_width = pw;
        c.cb_height = ph;
        if (u.width) {
            c.width = u.clamp_width(*u.width);
        } else if (left && right) {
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

    // --- block flow -------------------------------------------------------

    float layout_flow(Element& e, float content_w, optional<float> definite_h, int depth, float& extent_right,
                      float& extent_bottom) {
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
            if (!b.present) continue;
            const float mt = b.margin.top;
            // Adjoining margins of siblings collapse: the larger positive
            // one plus the most negative one.
            const float collapsed = std::max({pending_margin, mt, 0.0f}) + std::min({pending_margin, mt, 0.0f});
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
            apply_relative(child, content_w, definite_h);
        }
        flush();
        return y + std::max(0.0f, pending_margin);
    }

    // --- inline flow ------------------------------------------------------

    // Flattens a run of inline-level elements into atoms. Boxes are laid out
    // (shrinking to fit) when `lay_out`, else measured by their intrinsic
    // width of the kind `max`.
    void build_atoms(const std::vector<Element*>& run, std::vector<Atom>& atoms, float content_w,
                     optional<float> definite_h, int depth, bool lay_out, bool max) {
        bool space_before = true;
        struct Step {
            Element* element;
            bool close;
            int depth;
        };
        std::vector<Step> steps;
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
                e.display_text_ = display_text(e.text(), e.computed(P::TextTransform).as_keyword(), space_before);
                const FontSpec font = font_of(e);
                const auto [above, below] = strut(e);
                const std::string& t = e.display_text_;
                const std::vector<float>& advances = fonts_.byte_advances(t, font);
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
                e.box_.border = u.border;
                e.box_.padding = u.padding;
                e.box_.margin = u.margin;
                const auto [above, below] = strut(e);
                atoms.push_back({Atom::Open, &e, 0, 0, u.margin.left + u.border.left + u.padding.left, above, below});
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
                Constraint c;
                c.cb_width = content_w;
                c.cb_height = definite_h;
                c.available = content_w;
                c.shrink = true;
                layout_box(e, c, s.depth);
                const LayoutBox& b = e.box_;
                a.width = b.width + b.margin.left + b.margin.right;
                a.above = b.margin.top + (b.last_baseline >= 0.0f ? b.last_baseline : b.height + b.margin.bottom);
                a.below = b.margin.top + b.height + b.margin.bottom - a.above;
            } else {
                const Used u = used(e, content_w, std::nullopt);
                a.width = intrinsic(e, max, content_w, s.depth) + u.margin.left + u.margin.right;
            }
            atoms.push_back(a);
        }
    }

    static std::vector<Segment> segments_of(const std::vector<Atom>& atoms) {
        std::vector<Segment> out;
        std::size_t i = 0;
        while (i < atoms.size()) {
            Segment s{i, i};
            // Leading spaces of a run belong to no segment worth a line.
            bool has_content = false;
            while (i < atoms.size()) {
                const Atom& a = atoms[i];
                if (a.kind == Atom::Space || a.kind == Atom::Break) break;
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

    // Breaks a run into lines and places its pieces; returns the height of
    // the lines. Offsets are relative to `container`'s border box.
    float layout_lines(Element& container, const std::vector<Element*>& run, float content_w, float x0, float y0,
                       optional<float> definite_h, int depth, float& extent_right, float& extent_bottom,
                       float* first_baseline = nullptr, float* last_baseline = nullptr) {
        std::vector<Atom> atoms;
        build_atoms(run, atoms, content_w, definite_h, depth, true, true);
        const std::vector<Segment> segments = segments_of(atoms);
        bool any = false;
        for (const Atom& a : atoms) {
            if (a.kind != Atom::Space) any = true;
        }
        if (!any) return 0.0f;
        const auto [strut_above, strut_below] = strut(container);
        const int align = container.computed(P::TextAlign).as_keyword();
        // Inline elements: their extent over all lines.
        struct InlineExtent {
            float left = infinity, right = -infinity, top = infinity, bottom = -infinity;
        };
        std::unordered_map<Element*, InlineExtent> inline_extents;
        std::vector<std::pair<Element*, float>> open_at;  // inline element, x where its box starts
        float y = 0.0f;
        std::size_t s = 0;
        while (s < segments.size()) {
            // Take segments while they fit; a line holds at least one.
            std::size_t e = s;
            float width = 0.0f;
            while (e < segments.size()) {
                const float add = (e > s ? segments[e - 1].trailing : 0.0f) + segments[e].width;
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
            auto close_text = [&] {
                if (open_text == nullptr) return;
                TextFragment& fr = open_text->fragments_.back();
                fr.width = fonts_.shape(std::string_view(open_text->display_text_).substr(fr.begin, fr.end - fr.begin),
                                        font_of(*open_text));
                x = fr.left + fr.width;
                open_text = nullptr;
            };
            for (std::size_t i = first_atom; i < last_atom; ++i) {
                Atom& a = atoms[i];
                const bool trailing = i >= visible_end && (a.kind == Atom::Space || a.kind == Atom::Break);
                if (a.kind != Atom::Word && a.kind != Atom::Space) close_text();
                switch (a.kind) {
                    case Atom::Word:
                    case Atom::Space: {
                        if (trailing || (a.kind == Atom::Space && i == first_atom)) break;
                        Element& t = *a.element;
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
                        open_at.emplace_back(a.element, x + b.margin.left);
                        x += a.width;
                        break;
                    }
                    case Atom::Close: {
                        const LayoutBox& b = a.element->box_;
                        x += a.width;
                        const float right = x - b.margin.right;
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
                        b.offset_top = baseline - a.above + b.margin.top;
                        x += a.width;
                        apply_relative(*a.element, content_w, definite_h);
                        break;
                    }
                }
            }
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
                ext.top = std::min(ext.top, baseline - m.ascent - b.padding.top - b.border.top);
                ext.bottom = std::max(ext.bottom, baseline + m.descent + b.padding.bottom + b.border.bottom);
            }
            if (first_baseline != nullptr && *first_baseline < 0.0f) *first_baseline = baseline;
            if (last_baseline != nullptr) *last_baseline = baseline;
            if (container.is_text()) {
                if (container.box_.first_baseline < 0.0f) container.box_.first_baseline = baseline;
                container.box_.last_baseline = baseline;
            }
            extent_right = std::max(extent_right, x);
            y += above + below;
            s = e;
        }
        extent_bottom = std::max(extent_bottom, y0 + y);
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

    // --- intrinsic widths -------------------------------------------------

    // The border-box width the content asks for: on one line each (`max`),
    // or broken at every opportunity.
    float intrinsic(Element& e, bool max, float cb_width, int depth) {
        if (depth > max_depth || display_of(e) == keyword::DisplayNone) return 0.0f;
        const Used u = used(e, cb_width, std::nullopt);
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
                if (c->is_text() && whitespace_only(c->text())) continue;
                const Used cu = used(*c, cb_width, std::nullopt);
                const float w = intrinsic(*c, max, cb_width, depth + 1) + cu.margin.left + cu.margin.right;
                content = row ? content + w : std::max(content, w);
                ++n;
            }
            if (row && n > 1) content += gap * static_cast<float>(n - 1);
        } else {
            std::vector<Element*> run;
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

    float inline_intrinsic(const std::vector<Element*>& run, bool max, float cb_width, int depth) {
        std::vector<Atom> atoms;
        build_atoms(run, atoms, cb_width, std::nullopt, depth, false, max);
        float best = 0.0f, line = 0.0f;
        float pending_space = 0.0f;
        for (const Segment& s : segments_of(atoms)) {
            if (max) {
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

    // --- flexbox ----------------------------------------------------------

    struct FlexItem {
        Element* element;
        Used u;
        float base = 0.0f, hypothetical = 0.0f, target = 0.0f;
        float min_main = 0.0f, max_main = infinity;
        float margin_start = 0.0f, margin_end = 0.0f, cross_start = 0.0f, cross_end = 0.0f;
        bool auto_start = false, auto_end = false, auto_cross_start = false, auto_cross_end = false;
        float grow = 0.0f, shrink = 1.0f;
        float cross = 0.0f;
        bool frozen = false;
        int align = keyword::AlignStretch;
    };

    float layout_flex(Element& e, const Used& eu, float content_w, optional<float> definite_h, int depth,
                      float& extent_right, float& extent_bottom) {
        (void)eu;
        const int direction = e.computed(P::FlexDirection).as_keyword();
        const bool row = direction == keyword::Row || direction == keyword::RowReverse;
        const bool reverse = direction == keyword::RowReverse || direction == keyword::ColumnReverse;
        const float fs = font_size(e);
        const optional<float> inner_main = row ? optional<float>(content_w) : definite_h;
        const optional<float> inner_cross = row ? definite_h : optional<float>(content_w);
        const float gap = row ? length(e.computed(P::ColumnGap), content_w, fs).value_or(0.0f)
                              : length(e.computed(P::RowGap), definite_h, fs).value_or(0.0f);
        const int align = e.computed(P::AlignItems).as_keyword();
        const LayoutBox& eb = e.box_;
        const float x0 = eb.border.left + eb.padding.left;
        const float y0 = eb.border.top + eb.padding.top;

        std::vector<FlexItem> items;
        for (const auto& owned : e.children()) {
            Element& c = *owned;
            if (display_of(c) == keyword::DisplayNone) {
                mark_absent(c);
                continue;
            }
            if (c.is_text() && whitespace_only(c.text())) {
                c.box_.present = false;
                c.fragments_.clear();
                continue;
            }
            if (out_of_flow(c)) {
                c.box_.present = true;
                register_absolute(c, e, x0, y0);
                continue;
            }
            FlexItem it{&c, used(c, content_w, definite_h)};
            const Used& u = it.u;
            // Margins named by their place on the axes.
            const float ml = u.margin.left, mr = u.margin.right, mt = u.margin.top, mb = u.margin.bottom;
            if (row) {
                it.margin_start = reverse ? mr : ml;
                it.margin_end = reverse ? ml : mr;
                it.auto_start = u.auto_margin[reverse ? 1 : 3];
                it.auto_end = u.auto_margin[reverse ? 3 : 1];
                it.cross_start = mt;
                it.cross_end = mb;
                it.auto_cross_start = u.auto_margin[0];
                it.auto_cross_end = u.auto_margin[2];
                it.min_main = std::max(u.min_width, u.bp_h());
                it.max_main = u.max_width;
            } else {
                it.margin_start = reverse ? mb : mt;
                it.margin_end = reverse ? mt : mb;
                it.auto_start = u.auto_margin[reverse ? 2 : 0];
                it.auto_end = u.auto_margin[reverse ? 0 : 2];
                it.cross_start = ml;
                it.cross_end = mr;
                it.auto_cross_start = u.auto_margin[3];
                it.auto_cross_end = u.auto_margin[1];
                it.min_main = std::max(u.min_height, u.bp_v());
                it.max_main = u.max_height;
            }
            if (!c.is_text()) {
                it.grow = std::max(0.0f, c.computed(P::FlexGrow).as_float());
                it.shrink = std::max(0.0f, c.computed(P::FlexShrink).as_float());
            }
            it.align = align;
            if (!row && it.align == keyword::AlignBaseline) it.align = keyword::AlignFlexStart;
            items.push_back(std::move(it));
        }

        // The cross size an item of a column takes before its main size is
        // known, and the width a row item is measured at.
        auto column_cross = [&](FlexItem& it) {
            const Used& u = it.u;
            if (u.width) return u.clamp_width(*u.width);
            const float room = content_w - it.cross_start - it.cross_end;
            if (it.align == keyword::AlignStretch && !it.auto_cross_start && !it.auto_cross_end) {
                return u.clamp_width(room);
            }
            return u.clamp_width(std::min(std::max(intrinsic(*it.element, false, content_w, depth + 1), room),
                                          intrinsic(*it.element, true, content_w, depth + 1)));
        };
        // Base sizes.
        for (FlexItem& it : items) {
            Element& c = *it.element;
            const Used& u = it.u;
            optional<float> basis;
            if (!c.is_text()) {
                const Property& fb = c.computed(P::FlexBasis);
                const bool border_box = c.computed(P::BoxSizing).as_keyword() == keyword::BorderBox;
                if (const optional<float> v = length(fb, inner_main, font_size(c))) {
                    basis = std::max(0.0f, *v) + (border_box ? 0.0f : (row ? u.bp_h() : u.bp_v()));
                }
            }
            if (!basis) basis = row ? u.width : u.height;
            if (!basis) {
                if (row) {
                    basis = intrinsic(c, true, content_w, depth + 1);
                } else {
                    Constraint m;
                    m.cb_width = content_w;
                    m.cb_height = definite_h;
                    m.width = column_cross(it);
                    layout_box(c, m, depth + 1);
                    basis = c.box_.height;
                }
            }
            it.base = std::max(*basis, row ? u.bp_h() : u.bp_v());
            it.hypothetical = std::clamp(it.base, it.min_main, std::max(it.min_main, it.max_main));
            it.target = it.hypothetical;
        }
        const float gaps = items.size() > 1 ? gap * static_cast<float>(items.size() - 1) : 0.0f;
        auto outer_sum = [&](bool use_target) {
            float sum = gaps;
            for (const FlexItem& it : items) {
                sum += it.margin_start + it.margin_end + (use_target ? it.target : it.hypothetical);
            }
            return sum;
        };
        float main_size = inner_main ? *inner_main : outer_sum(false);
        if (inner_main) resolve_flexible(items, *inner_main, gaps);

        // Cross sizes.
        std::vector<bool> stretched(items.size(), false);
        for (std::size_t i = 0; i < items.size(); ++i) {
            FlexItem& it = items[i];
            Element& c = *it.element;
            const Used& u = it.u;
            const bool stretch = it.align == keyword::AlignStretch && !it.auto_cross_start && !it.auto_cross_end &&
                                 !(row ? u.height : u.width);
            if (row) {
                Constraint m;
                m.cb_width = content_w;
                m.cb_height = definite_h;
                m.width = it.target;
                if (u.height) m.height = u.clamp_height(*u.height);
                layout_box(c, m, depth + 1);
                it.cross = c.box_.height;
            } else {
                it.cross = column_cross(it);
            }
            stretched[i] = stretch;
        }
        float line_cross = 0.0f;
        if (inner_cross) {
            line_cross = *inner_cross;
        } else {
            for (const FlexItem& it : items) line_cross = std::max(line_cross, it.cross + it.cross_start + it.cross_end);
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            FlexItem& it = items[i];
            if (stretched[i] && row) it.cross = it.u.clamp_height(line_cross - it.cross_start - it.cross_end);
        }
        // Final layout of each item at its sizes.
        for (std::size_t i = 0; i < items.size(); ++i) {
            FlexItem& it = items[i];
            Constraint m;
            m.cb_width = content_w;
            m.cb_height = definite_h;
            m.width = row ? it.target : it.cross;
            m.height = row ? it.cross : it.target;
            layout_box(*it.element, m, depth + 1);
        }

        // Main axis placement.
        float free = main_size - outer_sum(true);
        int auto_margins = 0;
        for (const FlexItem& it : items) auto_margins += (it.auto_start ? 1 : 0) + (it.auto_end ? 1 : 0);
        float start = 0.0f, between = 0.0f;
        if (free > 0.0f && auto_margins > 0) {
            const float share = free / static_cast<float>(auto_margins);
            for (FlexItem& it : items) {
                if (it.auto_start) it.margin_start = share;
                if (it.auto_end) it.margin_end = share;
            }
            free = 0.0f;
        }
        const std::size_t n = items.size();
        switch (e.computed(P::JustifyContent).as_keyword()) {
            case keyword::FlexEnd: start = free; break;
            case keyword::Center: start = free / 2.0f; break;
            case keyword::SpaceBetween:
                if (free > 0.0f && n > 1) between = free / static_cast<float>(n - 1);
                break;
            case keyword::SpaceAround:
                if (free > 0.0f && n > 0) {
                    between = free / static_cast<float>(n);
                    start = between / 2.0f;
                } else {
                    start = free / 2.0f;
                }
                break;
            case keyword::SpaceEvenly:
                if (free > 0.0f && n > 0) {
                    between = free / static_cast<float>(n + 1);
                    start = between;
                } else {
                    start = free / 2.0f;
                }
                break;
            default: break;
        }
        // Baselines of the items that align by them.
        float max_baseline = 0.0f;
        auto item_baseline = [&](const FlexItem& it) {
            const LayoutBox& b = it.element->box_;
            return it.cross_start + (b.first_baseline >= 0.0f ? b.first_baseline : b.height);
        };
        for (const FlexItem& it : items) {
            if (it.align == keyword::AlignBaseline) max_baseline = std::max(max_baseline, item_baseline(it));
        }
        float pos = start;
        for (FlexItem& it : items) {
            LayoutBox& b = it.element->box_;
            pos += it.margin_start;
            const float size = row ? b.width : b.height;
            const float main_pos = reverse ? main_size - pos - size : pos;
            pos += size + it.margin_end + between + gap;
            const float cross_size = row ? b.height : b.width;
            const float outer_cross = cross_size + it.cross_start + it.cross_end;
            float cross_pos;
            if (it.auto_cross_start || it.auto_cross_end) {
                const float room = std::max(0.0f, line_cross - outer_cross);
                const float before = it.auto_cross_start && it.auto_cross_end ? room / 2.0f
                                     : it.auto_cross_start                    ? room
                                                                              : 0.0f;
                cross_pos = before + it.cross_start;
            } else {
                switch (it.align) {
                    case keyword::AlignFlexEnd: cross_pos = line_cross - cross_size - it.cross_end; break;
                    case keyword::AlignCenter: cross_pos = (line_cross - outer_cross) / 2.0f + it.cross_start; break;
                    case keyword::AlignBaseline: cross_pos = max_baseline - item_baseline(it) + it.cross_start; break;
                    default: cross_pos = it.cross_start; break;
                }
            }
            b.offset_parent = &e;
            b.offset_left = x0 + (row ? main_pos : cross_pos);
            b.offset_top = y0 + (row ? cross_pos : main_pos);
            if (e.box_.first_baseline < 0.0f && b.first_baseline >= 0.0f) {
                e.box_.first_baseline = b.offset_top + b.first_baseline;
            }
            if (b.last_baseline >= 0.0f) e.box_.last_baseline = b.offset_top + b.last_baseline;
            extent_right = std::max(extent_right, b.offset_left + b.width + (row ? it.margin_end : it.cross_end));
            extent_bottom = std::max(extent_bottom, b.offset_top + b.height + (row ? it.cross_end : it.margin_end));
            apply_relative(*it.element, content_w, definite_h);
        }
        return row ? line_cross : main_size;
    }

    // Grows or shrinks the items to fill `main`, freezing each that hits a
    // limit, until none moves.
    static void resolve_flexible(std::vector<FlexItem>& items, float main, float gaps) {
        float hypothetical_sum = gaps;
        for (const FlexItem& it : items) hypothetical_sum += it.margin_start + it.margin_end + it.hypothetical;
        const bool grow = hypothetical_sum < main;
        for (FlexItem& it : items) {
            const float factor = grow ? it.grow : it.shrink;
            it.frozen = factor == 0.0f || (grow && it.base > it.hypothetical) || (!grow && it.base < it.hypothetical);
            it.target = it.frozen ? it.hypothetical : it.base;
        }
        auto free_space = [&]() {
            float used = gaps;
            for (const FlexItem& it : items) used += it.margin_start + it.margin_end + (it.frozen ? it.target : it.base);
            return main - used;
        };
        const float initial_free = free_space();
        for (std::size_t round = 0; round <= items.size(); ++round) {
            float factors = 0.0f;
            bool open = false;
            for (const FlexItem& it : items) {
                if (it.frozen) continue;
                open = true;
                factors += grow ? it.grow : it.shrink;
            }
            if (!open) break;
            float remaining = free_space();
            if (factors < 1.0f) {
                const float scaled = initial_free * factors;
                if (std::abs(scaled) < std::abs(remaining)) remaining = scaled;
            }
            if (grow) {
                for (FlexItem& it : items) {
                    if (!it.frozen) it.target = it.base + (factors > 0.0f ? remaining * it.grow / factors : 0.0f);
                }
            } else {
                float scaled_sum = 0.0f;
                for (const FlexItem& it : items) {
                    if (!it.frozen) scaled_sum += it.shrink * it.base;
                }
                for (FlexItem& it : items) {
                    if (it.frozen) continue;
                    it.target = scaled_sum > 0.0f ? it.base + remaining * (it.shrink * it.base) / scaled_sum : it.base;
                }
            }
            float violation = 0.0f;
            std::vector<float> clamped(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                FlexItem& it = items[i];
                if (it.frozen) continue;
                const float c = std::clamp(it.target, it.min_main, std::max(it.min_main, it.max_main));
                clamped[i] = c - it.target;
                violation += c - it.target;
                it.target = c;
            }
            for (std::size_t i = 0; i < items.size(); ++i) {
                FlexItem& it = items[i];
                if (it.frozen) continue;
                if (violation == 0.0f || (violation > 0.0f && clamped[i] > 0.0f) || (violation < 0.0f && clamped[i] < 0.0f)) {
                    it.frozen = true;
                }
            }
        }
    }

    static void mark_absent(Element& e) {
    std::vector<Element*> pending = {&e};
    while (!pending.empty()) {
        Element* x = pending.back();
        pending.pop_back();
        x->box_ = LayoutBox{};
        x->fragments_.clear();
        for (const auto& c : x->children()) pending.push_back(c.get());
    }
    }
};

void LayoutEngine::layout(ElementDocument& document) {
    Engine(document).run();
    place(document);
}

void LayoutEngine::place(ElementDocument& document) {
    std::vector<Element*> pending = {&document};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        LayoutBox& b = e->box_;
        if (b.present) {
            const Element* op = b.offset_parent;
            b.left = b.offset_left + (op != nullptr ? op->box_.left - op->box_.scroll_left : 0.0f);
            b.top = b.offset_top + (op != nullptr ? op->box_.top - op->box_.scroll_top : 0.0f);
        }
        for (const auto& c : e->children()) pending.push_back(c.get());
    }
}

}  // namespace uiengine
