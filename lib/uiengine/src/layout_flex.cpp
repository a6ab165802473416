// Flexbox on one line: base sizes, flexing to the main size, cross sizes
// and stretching, then placement along both axes.
#include "layout_internal.h"

namespace uiengine {

using namespace layout_detail;

namespace {

// One child in the flow, described by main and cross axis so that rows and columns share the code.
// Main sizes include padding and borders but not margins. `base` is where flexing starts,
// `hypothetical` is that size within the limits, and `target` is the result.
struct FlexItem {
    Element* element;
    Used u;
    float base = 0.0f, hypothetical = 0.0f, target = 0.0f;
    float edges_main = 0.0f;  // padding and border along the main axis, inside `base`
    float min_main = 0.0f, max_main = infinity;
    float margin_start = 0.0f, margin_end = 0.0f, cross_start = 0.0f, cross_end = 0.0f;
    bool auto_start = false, auto_end = false, auto_cross_start = false, auto_cross_end = false;
    float grow = 0.0f, shrink = 1.0f;
    float cross = 0.0f;
    bool frozen = false;
    int align = keyword::AlignStretch;
};

// Grows or shrinks the items to fill `main`, freezing each that hits a
// limit, until none moves.
void resolve_flexible(std::vector<FlexItem>& items, float main, float gaps) {
    // The direction is chosen once, from the sizes within their limits, and holds for all rounds.
    float hypothetical_sum = gaps;
    for (const FlexItem& it : items) hypothetical_sum += it.margin_start + it.margin_end + it.hypothetical;
    const bool grow = hypothetical_sum < main;
    for (FlexItem& it : items) {
        const float factor = grow ? it.grow : it.shrink;
        // An item with no factor keeps its hypothetical size, and so does one whose limit already
        // pushed it against the direction. When growing, a base of 200 under a maximum of 150
        // freezes at 150.
        it.frozen = factor == 0.0f || (grow && it.base > it.hypothetical) || (!grow && it.base < it.hypothetical);
        it.target = it.frozen ? it.hypothetical : it.base;
    }
    auto free_space = [&]() {
        float used = gaps;
        for (const FlexItem& it : items) used += it.margin_start + it.margin_end + (it.frozen ? it.target : it.base);
        return main - used;
    };
    // Taken before the first round, as the yardstick for factors that add up to less than one.
    const float initial_free = free_space();
    // A round that finds an open item freezes at least one, so one round more than there are items
    // is enough to finish.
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
        // Factors below one in total hand out just that part: a single item growing by 0.5 with
        // 100 free takes 50.
        if (factors < 1.0f) {
            const float scaled = initial_free * factors;
            if (std::abs(scaled) < std::abs(remaining)) remaining = scaled;
        }
        if (grow) {
            for (FlexItem& it : items) {
                // Two items of base 50 in 200 leave 100 free; with factors 1 and 3 they end at 75
                // and 125.
                if (!it.frozen) it.target = it.base + (factors > 0.0f ? remaining * it.grow / factors : 0.0f);
            }
        } else {
            // Shrinking is shared by the content sizes: padding and
            // borders take no part.
            const auto scaled = [](const FlexItem& it) { return it.shrink * std::max(0.0f, it.base - it.edges_main); };
            // Two items of base 150 in 200 must lose 100. With equal factors, and 50 of the first
            // being padding, they weigh 100 and 150, lose 40 and 60, and end at 110 and 90.
            float scaled_sum = 0.0f;
            for (const FlexItem& it : items) {
                if (!it.frozen) scaled_sum += scaled(it);
            }
            for (FlexItem& it : items) {
                if (it.frozen) continue;
                // With nothing left to shrink, the items stay at their base size and overflow.
                it.target = scaled_sum > 0.0f ? it.base + remaining * scaled(it) / scaled_sum : it.base;
            }
        }
        // The sum of what the limits added or took away tells which side to freeze: positive
        // freezes the items raised to their minimum, negative those cut to their maximum, zero all
        // that are open. Three items growing evenly from 0 in 300, the first with a maximum of 50,
        // give 100 each and a sum of -50; the first freezes at 50 and the others then get 125.
        float violation = 0.0f;
        std::vector<float> clamped(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            FlexItem& it = items[i];
            if (it.frozen) continue;
            // A minimum above the maximum wins, which also keeps the bounds in the order
            // std::clamp requires.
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

}  // namespace

// Collects the items, finds their base sizes, flexes them, settles the cross sizes, lays each out
// at its final size and then places it. Returns the height of the content. `definite_h` is the
// height the container is given and drives flexing and stretching; `percent_h` is what percentage
// heights in the items resolve against, and may be empty while `definite_h` is not.
float LayoutEngine::Engine::layout_flex(Element& e, const Used& eu, float content_w, optional<float> definite_h,
                                        optional<float> percent_h, int depth, float& extent_right,
                                        float& extent_bottom) {
    (void)eu;
    const int direction = e.computed(P::FlexDirection).as_keyword();
    const bool row = direction == keyword::Row || direction == keyword::RowReverse;
    const bool reverse = direction == keyword::RowReverse || direction == keyword::ColumnReverse;
    const float fs = font_size(e);
    // A column without a definite height has no main size to fill, so its items keep their
    // hypothetical sizes.
    const optional<float> inner_main = row ? optional<float>(content_w) : definite_h;
    const optional<float> inner_cross = row ? definite_h : optional<float>(content_w);
    // What a percentage of the main size resolves against.
    const optional<float> percent_main = row ? optional<float>(content_w) : percent_h;
    const float gap = row ? length(e.computed(P::ColumnGap), content_w, fs).value_or(0.0f)
                          : length(e.computed(P::RowGap), percent_h, fs).value_or(0.0f);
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
        // White space between tags makes no item, or it would take a share of the gaps.
        if (c.is_text() && whitespace_only(c.text())) {
            c.box_.present = false;
            c.fragments_.clear();
            continue;
        }
        if (out_of_flow(c)) {
            c.box_.present = true;
            // Registered at the corner of the content box: it is no item and takes part in neither
            // the gaps nor the sizes.
            register_absolute(c, e, x0, y0);
            continue;
        }
        FlexItem it{&c, used(c, content_w, percent_h)};
        const Used& u = it.u;
        // Margins named by their place on the axes.
        const float ml = u.margin.left, mr = u.margin.right, mt = u.margin.top, mb = u.margin.bottom;
        if (row) {
            // A reversed line is computed as if it ran forward and mirrored at placement, so start
            // and end swap here. The auto flags are indexed top, right, bottom, left.
            it.margin_start = reverse ? mr : ml;
            it.margin_end = reverse ? ml : mr;
            it.auto_start = u.auto_margin[reverse ? 1 : 3];
            it.auto_end = u.auto_margin[reverse ? 3 : 1];
            it.cross_start = mt;
            it.cross_end = mb;
            it.auto_cross_start = u.auto_margin[0];
            it.auto_cross_end = u.auto_margin[2];
            // The content can be squeezed to nothing, but not the padding and borders.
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
        // Text keeps the defaults: it does not grow and shrinks with a factor of 1.
        if (!c.is_text()) {
            it.grow = std::max(0.0f, c.computed(P::FlexGrow).as_float());
            it.shrink = std::max(0.0f, c.computed(P::FlexShrink).as_float());
        }
        it.align = align;
        // In a column the cross axis is horizontal, where text baselines cannot line the items up.
        if (!row && it.align == keyword::AlignBaseline) it.align = keyword::AlignFlexStart;
        items.push_back(std::move(it));
    }

    // The cross size an item of a column takes before its main size is
    // known, and the width a row item is measured at.
    auto column_cross = [&](FlexItem& it) {
        const Used& u = it.u;
        if (u.width) return u.clamp_width(*u.width);
        // Stretching fills the room between the margins; otherwise the width shrinks to fit, with
        // the same formula as in layout_box.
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
        // The flex basis comes first, then the item's own width or height, then its content.
        optional<float> basis;
        if (!c.is_text()) {
            const Property& fb = c.computed(P::FlexBasis);
            const bool border_box = c.computed(P::BoxSizing).as_keyword() == keyword::BorderBox;
            if (const optional<float> v = length(fb, percent_main, font_size(c))) {
                // Brought to border-box terms: a basis of 100 with 10 of padding on both sides
                // becomes 120 unless the item is sized by its border box.
                basis = std::max(0.0f, *v) + (border_box ? 0.0f : (row ? u.bp_h() : u.bp_v()));
            }
        }
        if (!basis) basis = row ? u.width : u.height;
        if (!basis) {
            if (row) {
                basis = intrinsic(c, true, content_w, depth + 1);
            } else {
                // The height of the content is known only after a layout at the item's width. The
                // item is laid out again below, at its flexed height.
                Constraint m;
                m.cb_width = content_w;
                m.cb_height = percent_h;
                m.width = column_cross(it);
                layout_box(c, m, depth + 1);
                basis = c.box_.height;
            }
        }
        it.edges_main = row ? u.bp_h() : u.bp_v();
        it.base = std::max(*basis, it.edges_main);
        // The limits go into the hypothetical size and not into the base, because flexing shares
        // out the room from the unclamped base.
        it.hypothetical = std::clamp(it.base, it.min_main, std::max(it.min_main, it.max_main));
        it.target = it.hypothetical;
    }
    // Three items with a gap of 10 leave 20 between them.
    const float gaps = items.size() > 1 ? gap * static_cast<float>(items.size() - 1) : 0.0f;
    auto outer_sum = [&](bool use_target) {
        float sum = gaps;
        for (const FlexItem& it : items) {
            sum += it.margin_start + it.margin_end + (use_target ? it.target : it.hypothetical);
        }
        return sum;
    };
    // Without a given main size the items' own sum becomes the main size, and nothing is left to
    // distribute.
    float main_size = inner_main ? *inner_main : outer_sum(false);
    if (inner_main) resolve_flexible(items, *inner_main, gaps);

    // Cross sizes.
    std::vector<bool> stretched(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        FlexItem& it = items[i];
        Element& c = *it.element;
        const Used& u = it.u;
        // Only an item whose cross size is auto stretches: a percentage
        // that has nothing definite to resolve against leaves the item at
        // its content's size.
        const bool auto_cross = c.is_text() || c.computed(row ? P::Height : P::Width).unit == Unit::Keyword;
        // Auto margins on the cross axis switch stretching off, since they take the spare room
        // themselves.
        const bool stretch = it.align == keyword::AlignStretch && !it.auto_cross_start && !it.auto_cross_end &&
                             auto_cross && !(row ? u.height : u.width);
        // Laid out at the flexed width first, because text breaks at that width and so decides the
        // height, which the line's height in turn depends on.
        if (row) {
            Constraint m;
            m.cb_width = content_w;
            m.cb_height = percent_h;
            m.width = it.target;
            if (u.height) m.height = u.clamp_height(*u.height);
            layout_box(c, m, depth + 1);
            it.cross = c.box_.height;
        } else {
            // The same width the column item was measured at, already stretched where it should
            // be.
            it.cross = column_cross(it);
        }
        stretched[i] = stretch;
    }
    // A given cross size is used as it is; otherwise the largest item with its margins sets it.
    float line_cross = 0.0f;
    if (inner_cross) {
        line_cross = *inner_cross;
    } else {
        for (const FlexItem& it : items) line_cross = std::max(line_cross, it.cross + it.cross_start + it.cross_end);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        FlexItem& it = items[i];
        // Has to wait until every item has been measured. In a line of 100, margins of 10 and 10
        // leave a height of 80. Columns are left out because column_cross stretched them.
        if (stretched[i] && row) it.cross = it.u.clamp_height(line_cross - it.cross_start - it.cross_end);
    }
    // Final layout of each item at its sizes.
    for (std::size_t i = 0; i < items.size(); ++i) {
        FlexItem& it = items[i];
        Constraint m;
        m.cb_width = content_w;
        m.cb_height = percent_h;
        m.width = row ? it.target : it.cross;
        m.height = row ? it.cross : it.target;
        // A stretched item's height is definite, and so are the flexed
        // heights in a column whose own height is.
        m.height_definite = row ? stretched[i] : percent_h.has_value();
        layout_box(*it.element, m, depth + 1);
    }

    // Main axis placement.
    float free = main_size - outer_sum(true);
    // Auto margins come before justify-content: they share the positive free room equally and
    // leave none for it. If the items overflow, they get no share and justify-content places the
    // line.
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
    // The end and centre cases also use a negative free size, so an overflowing line sticks out at
    // the start or on both sides. With three items and 60 free, space-between puts 30 between
    // them, space-around 20 with 10 at the ends, and space-evenly 15 everywhere.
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
        // Measured from the item's top margin edge. An item without a baseline uses its bottom
        // border edge.
        return it.cross_start + (b.first_baseline >= 0.0f ? b.first_baseline : b.height);
    };
    for (const FlexItem& it : items) {
        if (it.align == keyword::AlignBaseline) max_baseline = std::max(max_baseline, item_baseline(it));
    }
    // `pos` is the edge reached so far along the forward direction, margins and gaps included.
    float pos = start;
    for (FlexItem& it : items) {
        LayoutBox& b = it.element->box_;
        pos += it.margin_start;
        // Read back from the box, since layout_box may have raised the size to fit padding and
        // borders.
        const float size = row ? b.width : b.height;
        // In a reversed line of 300, a first item of 50 at position 0 lands at 250.
        const float main_pos = reverse ? main_size - pos - size : pos;
        pos += size + it.margin_end + between + gap;
        const float cross_size = row ? b.height : b.width;
        const float outer_cross = cross_size + it.cross_start + it.cross_end;
        float cross_pos;
        if (it.auto_cross_start || it.auto_cross_end) {
            // One auto margin takes all the spare room and two halve it; either way `align` is not
            // looked at. An item larger than the line gets none.
            const float room = std::max(0.0f, line_cross - outer_cross);
            const float before = it.auto_cross_start && it.auto_cross_end ? room / 2.0f
                                 : it.auto_cross_start                    ? room
                                                                          : 0.0f;
            cross_pos = before + it.cross_start;
        } else {
            switch (it.align) {
                case keyword::AlignFlexEnd: cross_pos = line_cross - cross_size - it.cross_end; break;
                case keyword::AlignCenter: cross_pos = (line_cross - outer_cross) / 2.0f + it.cross_start; break;
                // An item whose baseline is at 20, in a line whose lowest is at 30, moves down by
                // 10.
                case keyword::AlignBaseline: cross_pos = max_baseline - item_baseline(it) + it.cross_start; break;
                default: cross_pos = it.cross_start; break;
            }
        }
        b.offset_parent = &e;
        b.offset_left = x0 + (row ? main_pos : cross_pos);
        b.offset_top = y0 + (row ? cross_pos : main_pos);
        // The container's first baseline comes from the first item that has one and its last from
        // the last such item, in document order even when the line is reversed.
        if (e.box_.first_baseline < 0.0f && b.first_baseline >= 0.0f) {
            e.box_.first_baseline = b.offset_top + b.first_baseline;
        }
        if (b.last_baseline >= 0.0f) e.box_.last_baseline = b.offset_top + b.last_baseline;
        extent_right = std::max(extent_right, b.offset_left + b.width + (row ? it.margin_end : it.cross_end));
        extent_bottom = std::max(extent_bottom, b.offset_top + b.height + (row ? it.cross_end : it.margin_end));
        // The shift comes last, after the baselines and extents have used the unshifted position.
        apply_relative(*it.element, content_w, percent_h);
    }
    // The content height is the cross size in a row and the main size in a column.
    return row ? line_cross : main_size;
}

}  // namespace uiengine
