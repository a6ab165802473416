/*
 * Turns laid-out documents into recorded draw calls and plays them to a render interface. A render
 * call first loads missing images, then updates the context, repaints recordings whose inputs have
 * changed and replays the recording of each document in order. Painting walks the element tree and
 * appends vertices, indices and commands to the recording; glyph geometry names its atlas, whose
 * texture is found or uploaded during replay. Image handles, atlas textures and recordings are
 * shared through the context's paint state, where version counters decide what can be kept. The
 * order matters: layout needs the image sizes, and painting needs the finished boxes.
 */
#include "painter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "font_engine.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/log.h"

namespace uiengine {
namespace {

using P = PropertyId;

struct Rect {
    float left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

// Rectangles that do not meet come out inverted, which `empty()` reports: spans 0 to 10 and 20 to
// 30 give left 20 and right 10. Callers test for that instead of getting a separate result.
Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Vertex vertex(float x, float y, Colour c, float opacity, float u = 0.0f, float v = 0.0f) {
    Vertex out;
    out.x = x;
    out.y = y;
    out.red = c.red;
    out.green = c.green;
    out.blue = c.blue;
    // Opacity scales the colour's own alpha and rounds to nearest: 0.5 of 255 is 127.5, stored as
    // 128. Clamping first keeps an out-of-range opacity from wrapping in the narrowing cast.
    out.alpha = static_cast<std::uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * c.alpha));
    out.u = u;
    out.v = v;
    return out;
}

// A percentage is taken of the box width for both axes of the corner, so 25 percent on a box 200
// wide gives a radius of 50 whatever its height. Negative values become 0, which `paint_box`
// treats as a square corner.
float radius_of(const Element& e, P id, float width) {
    const Property& p = e.computed(id);
    if (p.unit == Unit::Percent) return std::max(0.0f, p.as_float() * width / 100.0f);
    return std::max(0.0f, p.as_float());
}

// Paints one document into its recording: the calls a render interface
// gets, in order, with their geometry.
class Painter {
public:
    Painter(Context& context, const std::map<std::string, PaintState::Image, std::less<>>& images, DocumentPaint& out)
        : context_(context), images_(images), out_(out) {}

    // Walks the tree depth first with an explicit stack, so a parent is painted before its
    // children and deep nesting costs no call stack. Opacity and clip travel down in the steps;
    // nothing has to be restored on the way back up.
    void paint(ElementDocument& document) {
        // Clearing makes the recording start afresh, so painting the same document twice in a row
        // replaces the first result. The scissor flag is reset with it, because a recording is
        // made on the assumption that clipping is off when it starts.
        out_.commands.clear();
        out_.vertices.clear();
        out_.indices.clear();
        scissor_on_ = false;
        struct Step {
            Element* element;
            float opacity;
            Rect clip;
            bool clipped;
        };
        const Rect window{0.0f, 0.0f, static_cast<float>(context_.width()), static_cast<float>(context_.height())};
        // The window rectangle is a mere filler here: `clipped` is false, and the clip is read
        // only when that flag is set.
        std::vector<Step> steps = {{&document, 1.0f, window, false}};
        while (!steps.empty()) {
            const Step s = steps.back();
            steps.pop_back();
            Element& e = *s.element;
            const LayoutBox& b = e.laid_out_box();
            // Skipping before the children are pushed leaves out the whole subtree, here and for
            // an empty clip below.
            if (!b.present) continue;
            if (s.clip.empty() && s.clipped) continue;
            set_clip(s.clipped, s.clip);
            float opacity = s.opacity;
            if (e.is_text()) {
                // A text node takes the opacity handed down by its parent and does not multiply in
                // its own, so the parent's value is not applied twice.
                if (e.computed(P::Visibility).as_keyword() == keyword::Visible) paint_text(e, opacity);
                continue;
            }
            // Opacity multiplies down the tree: a child at 0.5 inside a parent at 0.5 is painted
            // at 0.25.
            opacity *= std::clamp(e.computed(P::Opacity).as_float(), 0.0f, 1.0f);
            // Zero opacity drops the descendants too, as nothing multiplied by 0 can show. Hidden
            // visibility, tested next, skips just this element's own box and image; its children
            // are still pushed and may be visible themselves.
            if (opacity <= 0.0f) continue;
            if (e.computed(P::Visibility).as_keyword() == keyword::Visible) {
                paint_box(e, opacity);
                if (e.tag() == "img") paint_image(e, opacity);
            }
            Rect clip = s.clip;
            bool clipped = s.clipped;
            // Worked out after the element has painted itself, so its own border is cut by the
            // ancestors' clip and not by this one. A non-visible value on either axis clips both.
            if (e.computed(P::OverflowX).as_keyword() != keyword::OverflowVisible ||
                e.computed(P::OverflowY).as_keyword() != keyword::OverflowVisible) {
                // The clip is the box inside the borders: a box at 10 with width 100 and borders
                // of 2 clips from 12 to 108. Nested clips intersect, so a descendant cannot widen
                // what an ancestor allows.
                const Rect padding{b.left + b.border.left, b.top + b.border.top, b.left + b.width - b.border.right,
                                   b.top + b.height - b.border.bottom};
                clip = clipped ? intersect(clip, padding) : padding;
                clipped = true;
            }
            const auto& children = e.children();
            // The stack hands back the last step pushed first, so pushing in reverse paints
            // children in document order, with later siblings over earlier ones.
            for (auto it = children.rbegin(); it != children.rend(); ++it) steps.push_back({it->get(), opacity, clip, clipped});
        }
        // Ends the recording with clipping off, which is the state the next recording expects to
        // start from. The rectangle is not read in this case.
        set_clip(false, window);
    }

private:
    // A point of a box outline with the side whose border colour it takes. The side number indexes
    // `widths` and `sides` in `paint_box`, so the order of all three has to agree.
    struct PathPoint {
        float x, y;
        int side;  // 0 top, 1 right, 2 bottom, 3 left
    };

    Context& context_;
    const std::map<std::string, PaintState::Image, std::less<>>& images_;
    DocumentPaint& out_;
    // Scratch outlines kept as members so that their storage is reused from box to box;
    // `paint_box` clears them before use.
    std::vector<PathPoint> outer_path_, inner_path_;
    bool scissor_on_ = false;
    // The last region recorded as x, y, width and height. It counts only while `scissor_on_` is
    // set, since `set_clip` records the region again after turning clipping back on.
    int scissor_[4] = {0, 0, 0, 0};

    void command(PaintCommand::Kind kind) {
        PaintCommand c;
        c.kind = kind;
        out_.commands.push_back(c);
    }

    // Geometry whose vertices and indices were appended to the recording
    // since `first_vertex` and `first_index`.
    void geometry(std::size_t first_vertex, std::size_t first_index, TextureHandle texture, GlyphAtlas* atlas) {
        // Nothing was appended, for instance for a box whose parts were all left out, so no
        // command is recorded.
        if (out_.indices.size() == first_index) return;
        PaintCommand c;
        // Indices in the recording count from `first_vertex`, not from the start of the vertex
        // array, because `replay` passes a pointer to that vertex. This is why the painting
        // methods can append literal indices such as 0, 1, 2.
        c.first_vertex = static_cast<std::uint32_t>(first_vertex);
        c.vertex_count = static_cast<std::uint32_t>(out_.vertices.size() - first_vertex);
        c.first_index = static_cast<std::uint32_t>(first_index);
        c.index_count = static_cast<std::uint32_t>(out_.indices.size() - first_index);
        c.texture = texture;
        c.atlas = atlas;
        out_.commands.push_back(c);
    }

    // Records scissor calls only on a change of state, so a run of elements under the same clip
    // adds no commands.
    void set_clip(bool on, const Rect& r) {
        if (!on) {
            if (scissor_on_) command(PaintCommand::Kind::ScissorOff);
            scissor_on_ = false;
            return;
        }
        // Rounds outwards so that a partly covered pixel stays inside: edges 10.4 and 20.2 give x
        // 10 and width 21 - 10 = 11. The width and height are measured from the floored origin,
        // and inverted edges give 0 rather than a negative size.
        const int x = static_cast<int>(std::floor(r.left)), y = static_cast<int>(std::floor(r.top));
        const int w = std::max(0, static_cast<int>(std::ceil(r.right)) - x);
        const int h = std::max(0, static_cast<int>(std::ceil(r.bottom)) - y);
        if (!scissor_on_) command(PaintCommand::Kind::ScissorOn);
        if (!scissor_on_ || scissor_[0] != x || scissor_[1] != y || scissor_[2] != w || scissor_[3] != h) {
            PaintCommand c;
            c.kind = PaintCommand::Kind::ScissorRegion;
            c.region[0] = x;
            c.region[1] = y;
            c.region[2] = w;
            c.region[3] = h;
            out_.commands.push_back(c);
        }
        scissor_on_ = true;
        scissor_[0] = x;
        scissor_[1] = y;
        scissor_[2] = w;
        scissor_[3] = h;
    }

    // The outline of a rounded rectangle, clockwise from the top-left
    // corner's end on the left side; each corner gives its arc twice at its
    // middle so that the two sides' colours meet there. A corner that is not
    // `round` is its one point, given twice. Points are `PathPoint`s.
    static void rounded_path(std::vector<PathPoint>& out, const Rect& r, const float rx[4], const float ry[4],
                             const bool round[4]) {
        // Corners: top-left, top-right, bottom-right, bottom-left, with their
        // centres and the angle each arc starts at.
        constexpr int segments = 8;
        // The arcs' directions, the same for every box.
        struct Arcs {
            float cos[4][segments + 1], sin[4][segments + 1];
            Arcs() {
                // With y growing downwards, increasing angles run clockwise on screen. The
                // top-left arc starts at pi, pointing left, and ends at three quarters of a turn,
                // pointing up; each later corner starts where the previous one ended.
                const float start[4] = {3.14159265f, 4.71238898f, 0.0f, 1.57079633f};
                for (int c = 0; c < 4; ++c) {
                    for (int k = 0; k <= segments; ++k) {
                        const float a = start[c] + 1.57079633f * static_cast<float>(k) / segments;
                        cos[c][k] = std::cos(a);
                        sin[c][k] = std::sin(a);
                    }
                }
            }
        };
        // Built on the first call and shared afterwards, so the sines and cosines are not worked
        // out again for each box.
        static const Arcs arcs;
        // Each centre lies one radius in from its two edges. With a radius of 0 it is the corner
        // itself, and the arc terms add nothing.
        const float cx[4] = {r.left + rx[0], r.right - rx[1], r.right - rx[2], r.left + rx[3]};
        const float cy[4] = {r.top + ry[0], r.top + ry[1], r.bottom - ry[2], r.bottom - ry[3]};
        for (int c = 0; c < 4; ++c) {
            // Sides are numbered like the corners they start from: corner 0, top-left, has before
            // = 3 (left) and after = 0 (top).
            const int before = (c + 3) % 4;  // the side that ends at this corner
            const int after = c;             // the side that starts from it
            if (!round[c]) {
                // Every point of the arc would lie here.
                const int k = segments / 2;
                const PathPoint p{cx[c] + arcs.cos[c][k] * rx[c], cy[c] + arcs.sin[c][k] * ry[c], before};
                out.push_back(p);
                out.push_back({p.x, p.y, after});
                continue;
            }
            // Nine arc points plus the doubled middle make ten per round corner, five for each
            // side, against two for a square one. A box with one round corner and three square
            // ones therefore has 10 + 3 * 2 = 16 points. `paint_box` passes the same `round` flags
            // for both outlines, which keeps their counts equal.
            for (int k = 0; k <= segments; ++k) {
                const PathPoint p{cx[c] + arcs.cos[c][k] * rx[c], cy[c] + arcs.sin[c][k] * ry[c],
                                  k * 2 < segments ? before : after};
                out.push_back(p);
                if (k * 2 == segments) {
                    out.back().side = before;
                    out.push_back({p.x, p.y, after});
                }
            }
        }
    }

    // Builds the background and the border as one geometry command over two outlines of the same
    // length. The background goes in first, so the border lies on top of it.
    void paint_box(const Element& e, float opacity) {
        const LayoutBox& b = e.laid_out_box();
        const Rect outer{b.left, b.top, b.left + b.width, b.top + b.height};
        if (outer.empty()) return;
        const Colour background = e.computed(P::BackgroundColor).as_colour();
        const Colour sides[4] = {e.computed(P::BorderTopColor).as_colour(), e.computed(P::BorderRightColor).as_colour(),
                                 e.computed(P::BorderBottomColor).as_colour(), e.computed(P::BorderLeftColor).as_colour()};
        const float widths[4] = {b.border.top, b.border.right, b.border.bottom, b.border.left};
        const bool has_border = std::any_of(std::begin(widths), std::end(widths), [](float w) { return w > 0.0f; });
        if (background.alpha == 0 && !has_border) return;
        // Radii, scaled down together when adjacent ones overlap.
        float r[4] = {radius_of(e, P::BorderTopLeftRadius, b.width), radius_of(e, P::BorderTopRightRadius, b.width),
                      radius_of(e, P::BorderBottomRightRadius, b.width), radius_of(e, P::BorderBottomLeftRadius, b.width)};
        // One factor serves all four corners, so their proportions survive. On a box of 100 by 40
        // with radii of 30, the vertical sums are 60, the factor is 40 / 60, and each radius
        // becomes 20. A division happens only when a sum exceeds a positive side, so it cannot be
        // by zero.
        float scale = 1.0f;
        const float w = b.width, h = b.height;
        if (r[0] + r[1] > w) scale = std::min(scale, w / (r[0] + r[1]));
        if (r[3] + r[2] > w) scale = std::min(scale, w / (r[3] + r[2]));
        if (r[0] + r[3] > h) scale = std::min(scale, h / (r[0] + r[3]));
        if (r[1] + r[2] > h) scale = std::min(scale, h / (r[1] + r[2]));
        for (float& x : r) x *= scale;
        // The inner corners are no rounder than the outer ones, so both
        // outlines have the same points and pair up.
        const bool round[4] = {r[0] > 0.0f, r[1] > 0.0f, r[2] > 0.0f, r[3] > 0.0f};
        outer_path_.clear();
        inner_path_.clear();
        rounded_path(outer_path_, outer, r, r, round);
        const Rect inner{outer.left + widths[3], outer.top + widths[0], outer.right - widths[1], outer.bottom - widths[2]};
        // Inner radii: the outer ones less the borders beside them.
        const float irx[4] = {std::max(0.0f, r[0] - widths[3]), std::max(0.0f, r[1] - widths[1]),
                              std::max(0.0f, r[2] - widths[1]), std::max(0.0f, r[3] - widths[3])};
        const float iry[4] = {std::max(0.0f, r[0] - widths[0]), std::max(0.0f, r[1] - widths[0]),
                              std::max(0.0f, r[2] - widths[2]), std::max(0.0f, r[3] - widths[2])};
        rounded_path(inner_path_, inner, irx, iry, round);
        std::vector<Vertex>& vertices = out_.vertices;
        std::vector<std::uint32_t>& indices = out_.indices;
        const std::size_t first_vertex = vertices.size(), first_index = indices.size();
        if (has_border && inner.empty()) {
            // Borders fill the box: it is all border.
            const Colour c = sides[0];
            vertices.push_back(vertex(outer.left, outer.top, c, opacity));
            vertices.push_back(vertex(outer.right, outer.top, c, opacity));
            vertices.push_back(vertex(outer.right, outer.bottom, c, opacity));
            vertices.push_back(vertex(outer.left, outer.bottom, c, opacity));
            indices.insert(indices.end(), {0, 1, 2, 0, 2, 3});
            geometry(first_vertex, first_index, white_texture, nullptr);
            return;
        }
        const auto n = static_cast<std::uint32_t>(outer_path_.size());
        if (background.alpha != 0) {
            // A fan from the centre over the outer outline.
            vertices.push_back(vertex((outer.left + outer.right) / 2.0f, (outer.top + outer.bottom) / 2.0f, background, opacity));
            for (const PathPoint& p : outer_path_) vertices.push_back(vertex(p.x, p.y, background, opacity));
            for (std::uint32_t i = 0; i < n; ++i) {
                indices.insert(indices.end(), {0u, 1 + i, 1 + (i + 1) % n});
            }
        }
        if (has_border) {
            // Border vertices start after the fan, at n + 1 when there is a background and at 0
            // when there is none. Outline point i then has its outer vertex at base + 2i and its
            // inner one right after it.
            const auto base = static_cast<std::uint32_t>(vertices.size() - first_vertex);
            for (std::uint32_t i = 0; i < n; ++i) {
                // A side without a border gets fully transparent vertices, so its colour does not
                // show where a rounded corner leaves a gap between the outlines.
                const Colour c = widths[outer_path_[i].side] > 0.0f ? sides[outer_path_[i].side] : Colour{0, 0, 0, 0};
                vertices.push_back(vertex(outer_path_[i].x, outer_path_[i].y, c, opacity));
                vertices.push_back(vertex(inner_path_[i].x, inner_path_[i].y, c, opacity));
            }
            for (std::uint32_t i = 0; i < n; ++i) {
                // Each quad joins point i to the next one, wrapping at the end. Between corners
                // both points belong to the same side, so these quads also form the straight
                // stretches.
                const std::uint32_t a = base + 2 * i, c = base + 2 * ((i + 1) % n);
                // Between the doubled corner points the pair has one side's
                // colour; the quad joining sides is skipped there.
                if (outer_path_[i].side != outer_path_[(i + 1) % n].side) continue;
                indices.insert(indices.end(), {a, a + 1, c, c, a + 1, c + 1});
            }
        }
        geometry(first_vertex, first_index, white_texture, nullptr);
    }

    // The texture stretched over the content box.
    void paint_image(const Element& e, float opacity) {
        // A missing `src`, or a source not in the image table, still records a quad, drawn with
        // the transparent texture.
        const std::string* source = e.get_attribute("src");
        const LayoutBox& b = e.laid_out_box();
        const Rect r{b.left + b.border.left + b.padding.left, b.top + b.border.top + b.padding.top,
                     b.left + b.width - b.border.right - b.padding.right, b.top + b.height - b.border.bottom - b.padding.bottom};
        if (r.empty()) return;
        TextureHandle texture = transparent_texture;
        if (source != nullptr) {
            const auto it = images_.find(*source);
            if (it != images_.end()) texture = it->second.handle;
        }
        // White leaves the vertex colour neutral; the opacity is carried in its alpha.
        const Colour white{255, 255, 255, 255};
        const std::size_t first_vertex = out_.vertices.size(), first_index = out_.indices.size();
        out_.vertices.insert(out_.vertices.end(),
                             {vertex(r.left, r.top, white, opacity, 0.0f, 0.0f), vertex(r.right, r.top, white, opacity, 1.0f, 0.0f),
                              vertex(r.right, r.bottom, white, opacity, 1.0f, 1.0f),
                              vertex(r.left, r.bottom, white, opacity, 0.0f, 1.0f)});
        out_.indices.insert(out_.indices.end(), {0, 1, 2, 0, 2, 3});
        geometry(first_vertex, first_index, texture, nullptr);
    }

    // Records the glyphs of one text node in two passes: the first shapes the fragments and gets
    // the glyphs into their atlases, the second reads the atlas coordinates and builds quads.
    // Merging the passes would let a growing atlas spoil coordinates already used.
    void paint_text(Element& text, float opacity) {
        const LayoutBox& b = text.laid_out_box();
        const Element* op = b.offset_parent;
        if (op == nullptr || text.fragments().empty()) return;
        const LayoutBox& ob = op->laid_out_box();
        // Fragment positions are relative to the offset parent's box, not to the text node's own.
        // Without an offset parent nothing is drawn.
        const float origin_x = ob.left, origin_y = ob.top;
        FontEngine& fonts = context_.fonts();
        FontSpec font;
        font.size = text.computed(P::FontSize).as_float() * (text.computed(P::FontSize).unit == Unit::Dp ? context_.dp_ratio() : 1.0f);
        font.face = fonts.select(text.computed(P::FontFamily).as_string(), text.computed(P::FontWeight).as_keyword(),
                                 text.computed(P::FontStyle).as_keyword() == keyword::FontItalic);
        // As layout reads it, or the glyphs run past the box laid out for them.
        const Property& ls = text.computed(P::LetterSpacing);
        switch (ls.unit) {
            case Unit::Px:
            case Unit::Number: font.letter_spacing = ls.as_float(); break;
            case Unit::Dp: font.letter_spacing = ls.as_float() * context_.dp_ratio(); break;
            // An em is the scaled font size, so `font.size` has to be set before this: 0.1em at a
            // size of 24 adds 2.4.
            case Unit::Em: font.letter_spacing = ls.as_float() * font.size; break;
            default: font.letter_spacing = 0.0f; break;
        }
        const Colour colour = text.computed(P::Color).as_colour();
        // One batch per atlas (the fallback face has its own).
        struct Batch {
            GlyphAtlas* atlas;
            std::vector<Vertex> vertices;
            std::vector<std::uint32_t> indices;
        };
        std::vector<Batch> batches;
        // Every glyph goes into its atlas first: an atlas that grows packs
        // its glyphs anew, so coordinates are read only after.
        std::vector<const std::vector<ShapedGlyph>*> shaped;
        for (const TextFragment& f : text.fragments()) {
            // The addresses are kept while further fragments are shaped, so this relies on
            // `shaped()` returning references that outlast later calls.
            shaped.push_back(&fonts.shaped(std::string_view(text.display_text()).substr(f.begin, f.end - f.begin), font));
            for (const ShapedGlyph& g : *shaped.back()) (void)fonts.glyph(fonts.atlas(g.face, font.size), g.glyph);
        }
        for (std::size_t fi = 0; fi < shaped.size(); ++fi) {
            const TextFragment& f = text.fragments()[fi];
            const std::vector<ShapedGlyph>& glyphs = *shaped[fi];
            float pen = origin_x + f.left;
            // Rounded once per fragment, so its glyphs share one whole-pixel baseline.
            const float baseline = std::round(origin_y + f.baseline);
            for (const ShapedGlyph& g : glyphs) {
                GlyphAtlas& atlas = fonts.atlas(g.face, font.size);
                const AtlasGlyph& a = fonts.glyph(atlas, g.glyph);
                // Glyphs with no pixels get no quad, but the pen below still moves on by their
                // advance.
                if (a.width > 0 && a.height > 0) {
                    auto it = std::find_if(batches.begin(), batches.end(), [&](const Batch& x) { return x.atlas == &atlas; });
                    if (it == batches.end()) it = batches.insert(batches.end(), Batch{&atlas, {}, {}});
                    // Only the drawn position is rounded; the pen keeps its fraction so that
                    // errors do not add up. From pen 10.4 with an advance of 7.3, the glyphs land
                    // at 10 and at 18 (from 17.7).
                    const float x0 = std::round(pen + g.x_offset) + static_cast<float>(a.left);
                    // `top` counts upwards from the baseline while y grows downwards: baseline
                    // 100, no offset, top 12 and height 15 give a quad from 88 to 103.
                    const float y0 = baseline - std::round(g.y_offset) - static_cast<float>(a.top);
                    const float x1 = x0 + static_cast<float>(a.width), y1 = y0 + static_cast<float>(a.height);
                    const float aw = static_cast<float>(atlas.width), ah = static_cast<float>(atlas.height);
                    const float u0 = static_cast<float>(a.x) / aw, v0 = static_cast<float>(a.y) / ah;
                    const float u1 = static_cast<float>(a.x + a.width) / aw, v1 = static_cast<float>(a.y + a.height) / ah;
                    // Indices count from the start of the batch's own vertices. The batch is later
                    // appended whole, so they match what `geometry` expects.
                    const auto base = static_cast<std::uint32_t>(it->vertices.size());
                    it->vertices.push_back(vertex(x0, y0, colour, opacity, u0, v0));
                    it->vertices.push_back(vertex(x1, y0, colour, opacity, u1, v0));
                    it->vertices.push_back(vertex(x1, y1, colour, opacity, u1, v1));
                    it->vertices.push_back(vertex(x0, y1, colour, opacity, u0, v1));
                    it->indices.insert(it->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                }
                pen += g.x_advance;
            }
        }
        for (Batch& batch : batches) {
            const std::size_t first_vertex = out_.vertices.size(), first_index = out_.indices.size();
            out_.vertices.insert(out_.vertices.end(), batch.vertices.begin(), batch.vertices.end());
            out_.indices.insert(out_.indices.end(), batch.indices.begin(), batch.indices.end());
            // The texture given here is unused: with an atlas set, `replay` looks the texture up
            // through it.
            geometry(first_vertex, first_index, transparent_texture, batch.atlas);
        }
    }
};

}  // namespace

namespace {

// Loads the images of every document that are not loaded yet, before
// layout so that their sizes are known to it.
void load_images(std::vector<std::unique_ptr<ElementDocument>>& documents, RenderInterface& render, PaintState& state,
                 const std::function<void(ElementDocument&)>& relayout) {
    std::vector<Element*> pending;
    for (auto& d : documents) {
        bool sized = false;
        pending.assign(1, d.get());
        while (!pending.empty()) {
            Element* e = pending.back();
            pending.pop_back();
            for (const auto& c : e->children()) pending.push_back(c.get());
            if (e->tag() != "img") continue;
            const std::string* source = e->get_attribute("src");
            if (source == nullptr || state.images.find(*source) != state.images.end()) continue;
            // The entry is made before loading, so a source that fails stays in the table and is
            // neither tried nor reported again until it is removed.
            PaintState::Image& image = state.images[*source];
            // Raised for a failed load as well, so the recordings are repainted either way.
            ++state.images_version;
            TextureHandle handle = transparent_texture;
            int width = 0, height = 0;
            if (render.load_texture(handle, width, height, *source)) {
                image = {handle, std::max(0, width), std::max(0, height), true};
                sized = true;
            } else {
                log_message(LogLevel::Warning, (d->source().empty() ? std::string("a document") : d->source()) +
                                                   ": the image \"" + *source + "\" cannot be loaded; it is drawn transparent");
            }
        }
        // Asked for once per document, after its whole tree has been searched, however many images
        // were loaded from it.
        if (sized) relayout(*d);
    }
}

}  // namespace

// Gives false before the first render and for a source that is unknown or failed to load, and
// leaves `width` and `height` untouched then.
bool Context::image_size(std::string_view source, float& width, float& height) const {
    if (!paint_) return false;
    const auto it = paint_->images.find(source);
    if (it == paint_->images.end() || !it->second.loaded) return false;
    width = static_cast<float>(it->second.width);
    height = static_cast<float>(it->second.height);
    return true;
}

// Forgets the image and returns true only when a texture was handed back to the renderer. A failed
// source is forgotten too, though the result is false. If a document still names the source, the
// next render loads it again.
bool Context::release_image(RenderInterface& render, std::string_view source) {
    if (!paint_) return false;
    const auto it = paint_->images.find(source);
    if (it == paint_->images.end()) return false;
    // Copied because erasing the entry destroys the record that the handle is read from.
    const PaintState::Image image = it->second;
    paint_->images.erase(it);
    ++paint_->images_version;
    // The two built-in handles were not loaded for this image, so they are not given back.
    if (!image.loaded || image.handle == white_texture || image.handle == transparent_texture) return false;
    render.release_texture(image.handle);
    return true;
}

namespace {

// Returns the texture for an atlas, uploading it anew when the atlas version has moved on. An old
// texture is released first. If generating fails, the entry stays invalid, so the transparent
// texture is used and the next lookup tries again.
TextureHandle atlas_texture(PaintState& state, RenderInterface& render, GlyphAtlas& atlas) {
    PaintState::AtlasTexture& t = state.atlas_textures[&atlas];
    if (t.valid && t.version == atlas.version) return t.handle;
    if (t.valid) render.release_texture(t.handle);
    // Widens one coverage byte to four channels: coverage 128 becomes 255, 255, 255, 128. The
    // colour channels stay white so that the text colour can come from the vertices.
    std::vector<std::uint8_t> rgba(atlas.coverage.size() * 4, 255);
    for (std::size_t i = 0; i < atlas.coverage.size(); ++i) rgba[i * 4 + 3] = atlas.coverage[i];
    TextureHandle handle = transparent_texture;
    t.valid = render.generate_texture(handle, rgba.data(), atlas.width, atlas.height);
    t.handle = t.valid ? handle : transparent_texture;
    t.version = atlas.version;
    ++state.texture_uploads;
    return t.handle;
}

// Plays the commands in recorded order, which the scissor state depends on. Even an unchanged
// recording can cause an upload here, when its atlas has gained glyphs since.
void replay(const DocumentPaint& paint, PaintState& state, RenderInterface& render) {
    for (const PaintCommand& c : paint.commands) {
        switch (c.kind) {
            case PaintCommand::Kind::Geometry: {
                const TextureHandle texture = c.atlas != nullptr ? atlas_texture(state, render, *c.atlas) : c.texture;
                render.render_geometry(paint.vertices.data() + c.first_vertex, static_cast<int>(c.vertex_count),
                                       paint.indices.data() + c.first_index, static_cast<int>(c.index_count), texture,
                                       0.0f, 0.0f);
                break;
            }
            case PaintCommand::Kind::ScissorOn: render.enable_scissor_region(true); break;
            case PaintCommand::Kind::ScissorOff: render.enable_scissor_region(false); break;
            case PaintCommand::Kind::ScissorRegion:
                render.set_scissor_region(c.region[0], c.region[1], c.region[2], c.region[3]);
                break;
        }
    }
}

}  // namespace

void Context::render(RenderInterface& render) {
    if (!paint_) paint_ = std::make_unique<PaintState>();
    load_images(documents_, render, *paint_, [](ElementDocument& d) { d.layout_dirty_ = true; });
    update();
    render.set_transform(nullptr);
    PaintState& state = *paint_;
    // Recordings of documents no longer here go; a document made later at
    // the same address starts from a version never seen.
    if (state.documents.size() > documents_.size()) {
        for (auto it = state.documents.begin(); it != state.documents.end();) {
            const bool present = std::any_of(documents_.begin(), documents_.end(),
                                             [&](const auto& d) { return d.get() == it->first; });
            it = present ? std::next(it) : state.documents.erase(it);
        }
    }
    for (auto& d : documents_) {
        DocumentPaint& paint = state.documents[d.get()];
        // Painted again only when something it was painted from changed:
        // styles, layout or scrolling of the document, the images, the
        // window, or the place of glyphs in their atlases.
        if (!paint.valid || paint.content_version != d->content_version() || paint.images_version != state.images_version ||
            paint.atlas_repacks != fonts_->atlas_repacks() || paint.width != width_ || paint.height != height_) {
            // Glyphs packed late in the document may move those placed
            // before; the second go finds every glyph packed.
            for (int attempt = 0; attempt < 2; ++attempt) {
                // The counter is read before and after painting: 3 then 4 means glyphs moved and
                // the recording may hold old coordinates, so it is painted again. If a later
                // document causes a repack, the stored count no longer matches and this document
                // is repainted at the next render.
                const std::uint64_t repacks = fonts_->atlas_repacks();
                Painter(*this, state.images, paint).paint(*d);
                paint.atlas_repacks = fonts_->atlas_repacks();
                if (paint.atlas_repacks == repacks) break;
            }
            paint.content_version = d->content_version();
            paint.images_version = state.images_version;
            paint.width = width_;
            paint.height = height_;
            paint.valid = true;
        }
        replay(paint, state, render);
    }
}

// Gives back the atlas and image textures and empties both tables, so a second call releases
// nothing twice and a later render creates what it needs again.
void Context::release_textures(RenderInterface& render) {
    if (!paint_) return;
    for (auto& [atlas, t] : paint_->atlas_textures) {
        if (t.valid) render.release_texture(t.handle);
    }
    paint_->atlas_textures.clear();
    for (auto& [source, image] : paint_->images) {
        if (image.loaded && image.handle != white_texture && image.handle != transparent_texture) render.release_texture(image.handle);
    }
    paint_->images.clear();
    // Recordings hold image handles directly, so they have to be repainted. Atlas textures need no
    // such step, because recordings name the atlas and `replay` finds its entry missing.
    ++paint_->images_version;
}

}  // namespace uiengine
