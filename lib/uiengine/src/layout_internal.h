#pragma once
// What the parts of the layout engine share: the used values of a box, the
// constraints a box is laid out under, how an element takes part in the
// flow, and the engine that walks one document. Each part defines its own
// members of the engine in its own file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "font_engine.h"
#include "layout_engine.h"
#include "uiengine/document.h"

namespace uiengine {
namespace layout_detail {

using P = PropertyId;
using std::optional;

// Sizes beyond any screen clamp here, so sums never overflow; a NaN is 0.
constexpr float size_limit = 1e7f;
inline float sane(float v) { return std::isfinite(v) ? std::clamp(v, -size_limit, size_limit) : 0.0f; }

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

inline int display_of(const Element& e) {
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

inline bool is_flex(const Element& e) {
    const int d = display_of(e);
    return d == keyword::Flex || d == keyword::InlineFlex;
}

inline bool inline_level(const Element& e) {
    const int d = display_of(e);
    return d == keyword::Inline || d == keyword::InlineBlock || d == keyword::InlineFlex;
}

inline bool out_of_flow(const Element& e) {
    if (e.is_text()) return false;
    const int p = e.computed(P::Position).as_keyword();
    return p == keyword::Absolute || p == keyword::Fixed;
}

inline bool positioned(const Element& e) {
    return !e.is_text() && e.computed(P::Position).as_keyword() != keyword::Static;
}

inline bool whitespace_only(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; });
}

struct Constraint {
    float cb_width = 0.0f;            // containing block width, for percentages
    optional<float> cb_height;        // and its height when definite
    float available = 0.0f;           // room for the margin box of an auto width
    optional<float> width;            // border box fixed by the caller
    optional<float> height;
    // Whether `height` is definite: percentages of the content resolve
    // against it. A flex item's height that its content gave, in a
    // container whose own height is not definite, is a used size only.
    bool height_definite = true;
    bool shrink = false;              // auto width shrinks to fit the content
    bool fill_auto_margins = false;   // auto side margins take the free room
};

// What a pass resolved of one element, for the later steps of the same
// pass: its font and line share, its used values under the last two
// containing blocks asked for, and how its text collapsed.
struct Memo {
    std::uint64_t pass = 0;
    bool font_size_known = false, font_known = false, strut_known = false;
    float font_size = 0.0f;
    FontSpec font;
    std::pair<float, float> strut;
    struct UsedEntry {
        bool known = false;
        float cb_width = 0.0f;
        optional<float> cb_height;
        Used used;
    };
    UsedEntry used[2];
    int next_used = 0;
    // The display text is the one the pass made with a space before it
    // (`space_in`) or not; `space_out` is whether it ended in one.
    bool text_known = false, space_in = false, space_out = false;
    // Of that display text: its advances, and the widths of the last
    // pieces shaped as lines.
    const std::vector<float>* advances = nullptr;
    struct Piece {
        std::size_t begin = 0, end = 0;
        float width = -1.0f;
    };
    Piece pieces[2];
    int next_piece = 0;
};

struct PendingAbsolute {
    Element* element;
    const Element* flow_parent;
    float static_left;  // margin box, relative to the flow parent's border box
    float static_top;
};

// One piece of an inline run, defined beside the inline flow that makes it.
struct Atom;
// The left, right, top and bottom offsets of a positioned box.
struct Insets;

}  // namespace layout_detail

struct LayoutMemo : layout_detail::Memo {};

class LayoutEngine::Engine {
public:
    explicit Engine(ElementDocument& document);
    void run();

private:
    using Used = layout_detail::Used;
    using Constraint = layout_detail::Constraint;
    using PendingAbsolute = layout_detail::PendingAbsolute;
    using Atom = layout_detail::Atom;
    using Insets = layout_detail::Insets;

    ElementDocument& document_;
    FontEngine& fonts_;
    std::uint64_t pass_;
    float dp_ = 1.0f;
    float viewport_width_ = 0.0f;
    float viewport_height_ = 0.0f;
    bool depth_reported_ = false;
    std::unordered_map<const Element*, std::vector<PendingAbsolute>> absolutes_;

    // Values (layout_values.cpp).
    // The element's memo for this pass, empty at its first use in it.
    layout_detail::Memo& memo(const Element& e) const;
    std::optional<float> length(const Property& p, std::optional<float> base, float font_size) const;
    float font_size(const Element& e) const;
    FontSpec font_of(const Element& e);
    float line_height(const Element& e, const FontSpec& f, const FontMetrics& m) const;
    std::pair<float, float> strut(const Element& e);
    Used used(const Element& e, float cb_width, std::optional<float> cb_height) const;
    void intrinsic_image_size(const Element& e, Used& u) const;

    // Boxes (layout_engine.cpp).
    bool too_deep(Element& e, int depth);
    void layout_box(Element& e, const Constraint& c, int depth);
    float intrinsic(Element& e, bool max, float cb_width, int depth);
    static void mark_absent(Element& e);

    // Positioning (layout_positioning.cpp).
    Insets insets(const Element& e, float cb_width, std::optional<float> cb_height) const;
    void apply_relative(Element& e, float cb_width, std::optional<float> cb_height);
    void register_absolute(Element& child, const Element& flow_parent, float left, float top);
    void layout_absolute(Element& cb, const PendingAbsolute& a, int depth, float& extent_right, float& extent_bottom);

    // Block flow (layout_block.cpp).
    float layout_flow(Element& e, float content_w, std::optional<float> definite_h, int depth, float& extent_right,
                      float& extent_bottom);

    // Inline flow (layout_inline.cpp).
    void build_atoms(const std::vector<Element*>& run, std::vector<Atom>& atoms, float content_w,
                     std::optional<float> definite_h, int depth, bool lay_out, bool max);
    float layout_lines(Element& container, const std::vector<Element*>& run, float content_w, float x0, float y0,
                       std::optional<float> definite_h, int depth, float& extent_right, float& extent_bottom,
                       float* first_baseline = nullptr, float* last_baseline = nullptr);
    float inline_intrinsic(const std::vector<Element*>& run, bool max, float cb_width, int depth);
    // The width of bytes [begin, end) of a text's display text shaped on
    // their own, as a line's piece is.
    float piece_width(Element& text, std::size_t begin, std::size_t end);

    // Flexbox (layout_flex.cpp).
    // `definite_h` is the content height the items flex into, `percent_h`
    // the one their percentages resolve against (none when not definite).
    float layout_flex(Element& e, const Used& eu, float content_w, std::optional<float> definite_h,
                      std::optional<float> percent_h, int depth, float& extent_right, float& extent_bottom);
};

}  // namespace uiengine
