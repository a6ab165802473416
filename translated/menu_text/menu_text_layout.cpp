// The layout of a byte string into a text element (glyphs, inline
// pictures, blanks, tab stops, line breaks, word wrap, then centring or
// right alignment line by line) and the scaling of a laid-out element
// about a fixed point of its box.
#include <cstdint>

#include "common/routine_support.h"
#include "menu_text/menu_text.h"
#include "menu_text/menu_text_fonts.h"
#include "records/menu_text.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace text = translated::menu_text;

namespace {

using R = MenuFontRecord;
using E = MenuTextElement;

constexpr std::uint32_t end_of_text = 0, tab = 9, line_feed = 10, space = 32, small_step = 126;

std::int32_t s16(std::uint32_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }

// Everything one layout reads of its font, read once.
struct Font {
    std::uint32_t id;
    gpr record;
    std::int32_t cell_width, letter_spacing, line_step, space_adjust;
    bool fixed_width;
    gpr map, advances, handles;  // handles: the variant new layouts take
    gpr tab_stops;
    std::uint32_t tab_count, capacity;
};

Font read_font(std::uint8_t* rdram, const char* routine, std::uint32_t id) {
    Font f{};
    f.id = id;
    f.record = text::font_record(rdram, routine, id);
    const gpr r = f.record;
    f.cell_width = lo32(mips::lhu(rdram, r + R::cell_width));
    f.letter_spacing = s16(lo32(mips::lhu(rdram, r + R::letter_spacing)));
    f.line_step = lo32(mips::lhu(rdram, r + R::stored_rows)) + lo32(mips::lhu(rdram, r + R::line_spacing));
    f.space_adjust = static_cast<std::int8_t>(mips::lbu(rdram, r + R::space_adjust));
    f.fixed_width = mips::lbu(rdram, r + R::fixed_width) != 0;
    f.map = support::checked(routine, mips::lw(rdram, r + R::char_map), 256);
    const bool solid = mips::lbu(rdram, r + R::layout_variant) != 0;
    f.handles = text::glyph_array(rdram, routine, r, solid ? R::handles_s : R::handles_a, 2);
    f.advances = f.fixed_width ? 0 : text::glyph_array(rdram, routine, r, R::advances, 1);
    f.tab_stops = mips::lw(rdram, r + R::tab_stops);
    f.tab_count = lo32(mips::lhu(rdram, r + R::tab_count));
    f.capacity = lo32(mips::lhu(rdram, r + R::capacity));
    return f;
}

// The first x of the line at y, from the front end's indent routine.
std::int32_t line_indent(std::uint8_t* rdram, RegisterContext* ctx, std::int32_t y) {
    return static_cast<std::int32_t>(lo32(support::call(rdram, ctx, func_80079FBC, {mips::sx32(static_cast<std::uint32_t>(y))})));
}

std::int32_t advance_of(std::uint8_t* rdram, RegisterContext* ctx, const Font& f, std::uint32_t handle) {
    return static_cast<std::int32_t>(lo32(support::call(rdram, ctx, func_800797DC, {gpr{f.id}, gpr{handle}})));
}

// The glyph slots of one element: its handle and position arrays. Glyphs
// past the font's capacity would land in the next element's slots, so they
// are not stored.
struct Glyphs {
    std::uint8_t* rdram;
    const char* routine;
    gpr handles, positions;
    std::uint32_t capacity;

    void put(std::uint32_t k, std::uint32_t handle, std::int32_t x, std::int32_t y) const {
        if (k >= capacity) return;
        mips::sh(rdram, support::checked(routine, handles + 2 * k, 2), handle);
        const gpr at = support::checked(routine, positions + 4 * k, 4);
        mips::sh(rdram, at, static_cast<std::uint32_t>(x));
        mips::sh(rdram, at + 2, static_cast<std::uint32_t>(y));
    }
    std::int32_t x(std::uint32_t k) const { return mips::lh(rdram, support::checked(routine, positions + 4 * k, 2)); }
    std::int32_t y(std::uint32_t k) const { return mips::lh(rdram, support::checked(routine, positions + 4 * k + 2, 2)); }
    std::uint32_t handle(std::uint32_t k) const { return lo32(mips::lhu(rdram, support::checked(routine, handles + 2 * k, 2))); }
    void set_x(std::uint32_t k, std::int32_t value) const {
        mips::sh(rdram, support::checked(routine, positions + 4 * k, 2), static_cast<std::uint32_t>(value));
    }
};

// Word wrap: the space that begins the word just placed, searched back from
// the character at at and no further than the start of its line or of the
// string; 0 when the word has none before it (it is then left where it is).
gpr space_before_word(std::uint8_t* rdram, const char* routine, gpr string, gpr at) {
    for (gpr p = at;; p = mips::addu(p, -1)) {
        const std::uint32_t c = lo32(mips::lbu(rdram, support::checked(routine, p, 1)));
        if (c == space) return p;
        if (p != at && (c == line_feed || c == small_step)) return 0;
        if (p == string) return 0;
    }
}

// Centres or right-aligns every line of the element: a line ends before
// the first glyph that does not lie right of its predecessor.
void align_lines(std::uint8_t* rdram, RegisterContext* ctx, const Font& f, const Glyphs& g, std::uint32_t count,
                 std::uint32_t flags) {
    const std::int32_t width = lo32(mips::lhu(rdram, addr(MenuLayout::align_width)));
    std::uint32_t start = 0;
    while (start < count) {
        std::uint32_t end = start + 1;
        while (end < count && g.x(end) > g.x(end - 1)) ++end;
        const std::int32_t right = g.x(end - 1) + advance_of(rdram, ctx, f, g.handle(end - 1));
        const std::int32_t d = s16(static_cast<std::uint32_t>(width - right));
        const std::int32_t shift = (flags & MenuLayout::centre) != 0 ? d / 2 : d;
        for (std::uint32_t k = start; k < end; ++k) g.set_x(k, g.x(k) + shift);
        start = end;
    }
}

}  // namespace

[[gnu::noinline]] void func_80077E78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80077E78");
    constexpr const char* routine = "func_80077E78";
    const Font f = read_font(rdram, routine, lo32(ctx->r[mips::a0]) & 0xFFFF);
    const gpr e = support::checked(routine, ctx->r[mips::a1], E::size);
    const gpr string = ctx->r[mips::a3];
    const std::int32_t element_x = s16(lo32(support::stack_arg(rdram, ctx, 0)));
    const std::int32_t element_y = s16(lo32(support::stack_arg(rdram, ctx, 1)));
    const Glyphs g{rdram, routine, mips::lw(rdram, e + E::handles), mips::lw(rdram, e + E::positions), f.capacity};
    const std::uint32_t flags = lo32(mips::lbu(rdram, addr(MenuLayout::flags)));
    const std::int32_t wrap_limit = s16(lo32(mips::lhu(rdram, addr(MenuLayout::wrap_limit))));

    support::Frame frame(rdram, ctx, 0x58, 0x54);
    std::int32_t x = line_indent(rdram, ctx, 0), y = 0;
    std::uint32_t tab_index = 0;
    // As the game counts: the glyphs placed, stored or not.
    std::uint32_t count = 0;
    const auto new_line = [&](std::int32_t step) {
        y += step;
        tab_index = 0;
        x = line_indent(rdram, ctx, y);
    };
    for (gpr p = string;; p = mips::addu(p, 1)) {
        const std::uint32_t c = lo32(mips::lbu(rdram, support::checked(routine, p, 1)));
        if (c == end_of_text) break;
        if (c == space) {
            x += f.space_adjust + f.cell_width + f.letter_spacing;
            continue;
        }
        if (c == small_step) {
            new_line(1);
            continue;
        }
        if (c == line_feed) {
            new_line(f.line_step);
            continue;
        }
        if (c == tab) {
            if (f.tab_stops != 0 && f.tab_count != 0) {
                x = mips::lh(rdram, support::checked(routine, f.tab_stops + 2 * tab_index, 2));
                if (tab_index < f.tab_count - 1) ++tab_index;
            }
            continue;
        }
        if (c >= MenuPictures::first_code && c < MenuPictures::first_code + MenuPictures::count) {
            const std::uint32_t j = c - MenuPictures::first_code;
            const gpr offset = addr(MenuPictures::offsets + 4 * j);
            g.put(count, lo32(mips::lhu(rdram, addr(MenuPictures::handles_s + 2 * j))), x + mips::lh(rdram, offset),
                  y + mips::lh(rdram, offset + 2));
            x += static_cast<std::int32_t>(mips::lb(rdram, addr(MenuPictures::advance + j))) + f.letter_spacing;
            ++count;
        } else {
            const std::uint32_t glyph = c < space ? R::no_glyph : lo32(mips::lbu(rdram, f.map + c));
            if (glyph == R::no_glyph || glyph >= lo32(mips::lhu(rdram, f.record + R::glyph_count))) {
                x += f.cell_width + f.letter_spacing;
                continue;
            }
            g.put(count, lo32(mips::lhu(rdram, f.handles + 2 * glyph)), x, y);
            x += (f.fixed_width ? f.cell_width : static_cast<std::int32_t>(mips::lbu(rdram, f.advances + glyph))) + f.letter_spacing;
            ++count;
        }
        if ((flags & MenuLayout::wrap) == 0 || s16(static_cast<std::uint32_t>(x)) <= wrap_limit) continue;
        const gpr at = space_before_word(rdram, routine, string, p);
        if (at == 0) continue;
        for (gpr q = p; q != at; q = mips::addu(q, -1)) {
            if (mips::lbu(rdram, f.map + lo32(mips::lbu(rdram, q))) != R::no_glyph && count > 0) --count;
        }
        // The caller's string keeps the break, as the game leaves it.
        mips::sb(rdram, at, line_feed);
        p = mips::addu(at, -1);
    }
    const std::uint32_t stored = count < f.capacity ? count : f.capacity;
    mips::sh(rdram, e + E::glyph_count, stored);
    support::store_float(rdram, e + E::x, static_cast<float>(element_x));
    support::store_float(rdram, e + E::y, static_cast<float>(element_y));
    if ((flags & (MenuLayout::centre | MenuLayout::right)) != 0 && stored > 0) align_lines(rdram, ctx, f, g, stored, flags);
}

[[gnu::noinline]] void func_80077CA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80077CA4");
    constexpr const char* routine = "func_80077CA4";
    Font f{};
    f.id = lo32(ctx->r[mips::a0]) & 0xFFFF;
    f.record = text::font_record(rdram, routine, f.id);
    const std::uint32_t i = text::element_index(routine, lo32(ctx->r[mips::a1]) & 0xFFFF);
    const float s = support::gpr_float(ctx->r[mips::a2]);
    const gpr e = support::checked(routine, text::element_of(rdram, f.record, i), E::size);
    const std::uint32_t count = lo32(mips::lhu(rdram, e + E::glyph_count));
    // Without glyphs there is no box to keep in place.
    mips::set_fpr_s(ctx, 0, 0.0f);
    if (count == 0) return;
    const Glyphs g{rdram, routine, mips::lw(rdram, e + E::handles), mips::lw(rdram, e + E::positions), count};
    support::Frame frame(rdram, ctx, 0x38, 0x1C);
    std::int32_t min_x = 10000, max_x = -10000;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int32_t x = g.x(k);
        if (x < min_x) min_x = x;
        const std::int32_t right = s16(static_cast<std::uint32_t>(x + advance_of(rdram, ctx, f, g.handle(k))));
        if (right > max_x) max_x = right;
    }
    const std::int32_t width = max_x - min_x;
    const std::int32_t height = lo32(mips::lhu(rdram, f.record + R::glyph_height)) + g.y(count - 1) - g.y(0);
    const float k1 = support::image_float(rdram, MenuScaling::anchor);
    const float k2 = support::image_float(rdram, MenuScaling::unit);
    support::store_float(rdram, e + E::scale_x, s);
    support::store_float(rdram, e + E::scale_y, s);
    const gpr origin = f.record + R::origins + 4 * i;
    const float ox = static_cast<float>(mips::lh(rdram, origin));
    const float oy = static_cast<float>(mips::lh(rdram, origin + 2));
    const float along = k1 * static_cast<float>(width) + static_cast<float>(min_x);
    const float shrink = k2 - s;
    support::store_float(rdram, e + E::x, ox + along * shrink);
    // The shift it gave the element's y goes back to the caller in f0.
    const float shift = k1 * shrink * static_cast<float>(height);
    support::store_float(rdram, e + E::y, oy + shift);
    mips::set_fpr_s(ctx, 0, shift);
}
