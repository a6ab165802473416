// Used values: lengths resolved against their bases, fonts and line
// heights, and the edges and size limits of a box.
#include "layout_internal.h"

#include "uiengine/context.h"

namespace uiengine {

using namespace layout_detail;

// Returns nothing for a percentage without a base and for units not listed, such as the keyword
// auto; callers choose the fallback. A plain number counts as pixels here, and 50 percent of a
// base of 300 gives 150.
optional<float> LayoutEngine::Engine::length(const Property& p, optional<float> base, float font_size) const {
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

Memo& LayoutEngine::Engine::memo(const Element& e) const {
    std::unique_ptr<LayoutMemo>& m = e.layout_memo_;
    if (!m) m = std::make_unique<LayoutMemo>();
    // A memo left from an earlier pass is wiped at first use. Within one pass it is never reset,
    // so a reference held by a caller stays good while nested calls fetch the same memo.
    if (m->pass != pass_) {
        static_cast<Memo&>(*m) = Memo{};
        m->pass = pass_;
    }
    return *m;
}

float LayoutEngine::Engine::font_size(const Element& e) const {
    Memo& m = memo(e);
    if (m.font_size_known) return m.font_size;
    const Property& p = e.computed(P::FontSize);
    if (p.unit == Unit::Percent) {
        m.font_size = sane(p.as_float() * 16.0f / 100.0f);
    } else {
        // A size that does not resolve falls back to 16, and a negative one becomes 0.
        m.font_size = std::max(0.0f, length(p, 16.0f, 16.0f).value_or(16.0f));
    }
    m.font_size_known = true;
    return m.font_size;
}

FontSpec LayoutEngine::Engine::font_of(const Element& e) {
    Memo& m = memo(e);
    if (m.font_known) return m.font;
    FontSpec f;
    f.size = font_size(e);
    f.face = fonts_.select(e.computed(P::FontFamily).as_string(), e.computed(P::FontWeight).as_keyword(),
                           e.computed(P::FontStyle).as_keyword() == keyword::FontItalic);
    const Property& ls = e.computed(P::LetterSpacing);
    // Em and percentage spacing scale with the element's own font size, so f.size has to be set
    // first.
    f.letter_spacing = ls.unit == Unit::Keyword ? 0.0f : length(ls, f.size, f.size).value_or(0.0f);
    m.font = f;
    m.font_known = true;
    return f;
}

float LayoutEngine::Engine::line_height(const Element& e, const FontSpec& f, const FontMetrics& m) const {
    const Property& p = e.computed(P::LineHeight);
    switch (p.unit) {
        // A bare number is a multiple of the font size, not pixels as in length(): 1.5 at size 20
        // gives 30. That is why it is handled before the call to length().
        case Unit::Number: return sane(p.as_float() * f.size);
        case Unit::Percent: return sane(p.as_float() * f.size / 100.0f);
        case Unit::Keyword: return m.ascent + m.descent;
        default: return length(p, f.size, f.size).value_or(m.ascent + m.descent);
    }
}

// The line share of an element's font: half the leading above its
// ascent, half below its descent.
std::pair<float, float> LayoutEngine::Engine::strut(const Element& e) {
    Memo& memo_of_e = memo(e);
    if (memo_of_e.strut_known) return memo_of_e.strut;
    const FontSpec f = font_of(e);
    const FontMetrics m = fonts_.metrics(f.face, f.size);
    // The half-leading above is floored, as browsers do, so that text
    // sits on whole pixels where they put it.
    const float height = line_height(e, f, m);
    // With ascent 15, descent 4 and a line height of 24, the leading is 5, its half floors to 2,
    // and the shares are 17 above and 7 below. The second share is the remainder, so the two still
    // add up to the line height.
    const float above = m.ascent + std::floor((height - (m.ascent + m.descent)) / 2.0f);
    memo_of_e.strut = {above, height - above};
    memo_of_e.strut_known = true;
    return memo_of_e.strut;
}

// Text has no edges or sizes of its own and gets the defaults. For other elements the result
// depends on the containing block, so a memo entry matches only when both its width and its height
// are equal, an indefinite height matching only another indefinite one.
Used LayoutEngine::Engine::used(const Element& e, float cb_width, optional<float> cb_height) const {
    Used u;
    if (e.is_text()) return u;
    Memo& memo_of_e = memo(e);
    for (const Memo::UsedEntry& entry : memo_of_e.used) {
        if (entry.known && entry.cb_width == cb_width && entry.cb_height == cb_height) return entry.used;
    }
    const float fs = font_size(e);
    auto len = [&](P id, optional<float> base) { return length(e.computed(id), base, fs); };
    // Padding on all four sides, top and bottom included, takes its percentages from the
    // containing block's width, as the margins below do.
    auto nonneg = [&](P id) { return std::max(0.0f, len(id, cb_width).value_or(0.0f)); };
    const P margins[4] = {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft};
    float m[4];
    for (int i = 0; i < 4; ++i) {
        const optional<float> v = len(margins[i], cb_width);
        // An auto margin counts as 0 in the sums and is flagged separately, so that later steps
        // can hand it free space. The index order is the one auto_margin uses: top, right, bottom,
        // left.
        u.auto_margin[i] = e.computed(margins[i]).unit == Unit::Keyword;
        m[i] = v.value_or(0.0f);
    }
    u.margin = {m[0], m[1], m[2], m[3]};
    // Borders are whole pixels, as browsers draw them: a width under one
    // pixel takes one, a wider one is cut down to whole pixels.
    auto border = [&](P id) {
        const float w = std::max(0.0f, len(id, std::nullopt).value_or(0.0f));
        if (w <= 0.0f) return 0.0f;
        // The small addition keeps a width that scaling left just under a whole pixel from losing
        // one: 1.995 gives 2, while 2.7 still gives 2 and 0.4 gives 1.
        return w < 1.0f ? 1.0f : std::floor(w + 1.0f / 128.0f);
    };
    u.border = {border(P::BorderTopWidth), border(P::BorderRightWidth), border(P::BorderBottomWidth),
                border(P::BorderLeftWidth)};
    u.padding = {nonneg(P::PaddingTop), nonneg(P::PaddingRight), nonneg(P::PaddingBottom), nonneg(P::PaddingLeft)};
    const bool border_box = e.computed(P::BoxSizing).as_keyword() == keyword::BorderBox;
    // Sizes are kept as border boxes. A content-box width of 100 with 10 of padding and 1 of
    // border on each side becomes 122. The sums read the border and padding, so those must be set
    // above.
    const float extra_h = border_box ? 0.0f : u.bp_h();
    const float extra_v = border_box ? 0.0f : u.bp_v();
    auto size = [&](P id, optional<float> base, float extra) -> optional<float> {
        const optional<float> v = len(id, base);
        if (!v) return std::nullopt;
        // The clamp comes before the edges are added, so a negative size still leaves room for
        // border and padding.
        return std::max(0.0f, *v) + extra;
    };
    u.width = size(P::Width, cb_width, extra_h);
    u.height = size(P::Height, cb_height, extra_v);
    u.min_width = size(P::MinWidth, cb_width, extra_h).value_or(0.0f);
    // A percentage limit against an indefinite height drops out: the minimum becomes 0 and the
    // maximum infinity.
    u.min_height = size(P::MinHeight, cb_height, extra_v).value_or(0.0f);
    u.max_width = size(P::MaxWidth, cb_width, extra_h).value_or(infinity);
    u.max_height = size(P::MaxHeight, cb_height, extra_v).value_or(infinity);
    if (e.tag() == "img") intrinsic_image_size(e, u);
    Memo::UsedEntry& entry = memo_of_e.used[memo_of_e.next_used];
    // The two entries are filled in turn, so a third containing block replaces the older one.
    memo_of_e.next_used = (memo_of_e.next_used + 1) % 2;
    entry = {true, cb_width, cb_height, u};
    return u;
}

// An image's auto sizes come from its texture; one given size scales
// the other to keep the texture's aspect ratio.
void LayoutEngine::Engine::intrinsic_image_size(const Element& e, Used& u) const {
    const std::string* source = e.get_attribute("src");
    float iw = 0.0f, ih = 0.0f;
    // Without a source, a known texture size or positive dimensions, the sizes stay auto. The
    // check also keeps the divisions below from dividing by zero.
    if (source == nullptr || !document_.owning_context()->image_size(*source, iw, ih) || iw <= 0.0f || ih <= 0.0f) return;
    if (!u.width && !u.height) {
        u.width = iw + u.bp_h();
        u.height = ih + u.bp_v();
    } else if (!u.height) {
        // The ratio applies to the content box, so the edges come off first and the other axis's
        // go back on. For a 400 by 200 texture, a width of 220 with 20 of edges leaves 200 of
        // content and gives a content height of 100. When both sizes are given, neither changes.
        u.height = std::max(0.0f, *u.width - u.bp_h()) * ih / iw + u.bp_v();
    } else if (!u.width) {
        u.width = std::max(0.0f, *u.height - u.bp_v()) * iw / ih + u.bp_h();
    }
}

}  // namespace uiengine
