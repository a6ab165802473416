// The typewriter box: a text revealed glyph by glyph in an element of a
// font, a solid block cursor at the last glyph shown, a trail that copies
// the newest glyphs at its own scale and colour and shrinks away once the
// text is out, and the scroll-out of the text line by line.
//
// Where the game would misbehave the box does what the reveal and the
// scroll-out are for: a scroll-out that can drop no line (no glyphs, or a
// first glyph above the line, as a picture with a negative offset puts it)
// finishes rather than leaving the box stuck; "the scroll-out has begun" is
// reported on its first step only, not after every line; the trail holds at
// most the 256 offsets it has room for, and none at scale 0; a text of no
// glyphs puts the cursor at the element itself.
#include <cstdint>
#include <cstdio>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "menu_text/menu_text_fonts.h"
#include "records/menu_text.h"
#include "records/textures.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace text = translated::menu_text;
using translated::support::image_float;

namespace {

using B = MenuTypewriterBox;
using E = MenuTextElement;
using R = MenuFontRecord;
using D = MenuTypewriterData;


// Asks the heap routine for size bytes. A result of 0 means there is no block, and each caller
// tests for it before its first write; any other address has passed support::checked for the whole
// size.
gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t size) {
    const gpr block = support::call(rdram, ctx, func_800020C0, {gpr{size}, 0});
    if (!support::allocated(routine, block, size)) return 0;
    return support::checked(routine, block, size);
}

// Goes byte by byte, so neither address needs any alignment.
void copy_game_data(std::uint8_t* rdram, gpr to, std::uint32_t from, std::uint32_t size) {
    for (std::uint32_t b = 0; b < size; ++b) mips::sb(rdram, to + b, mips::lbu(rdram, addr(from + b)));
}

// A box whose font had no draw list when the box was made holds 0 here. The call then does
// nothing, so the routines below need not ask each time.
void show(std::uint8_t* rdram, RegisterContext* ctx, gpr list, gpr value, bool on) {
    if (list != 0) support::call(rdram, ctx, func_800590CC, {list, value, on ? 1 : 0});
}

// A box and what it names: the font record, its text element (one the
// font's loader made), its cursor block.
struct Box {
    gpr box, record, element;
    std::uint32_t font, index;
};
// Both routines that take a box call this before they change anything. The font and element are
// looked up afresh from the two bytes in the box, so the element must still be a made one at every
// call.
Box box_of(std::uint8_t* rdram, const char* routine, gpr box) {
    Box b{};
    b.box = support::checked(routine, box, B::size);
    b.font = lo32(mips::lbu(rdram, b.box + B::font));
    b.record = text::font_record(rdram, routine, b.font);
    b.index = text::made_element(rdram, routine, b.record, lo32(mips::lbu(rdram, b.box + B::element)));
    b.element = support::checked(routine, text::element_of(rdram, b.record, b.index), E::size);
    return b;
}

// The laid-out glyphs of an element: count, handles and offsets, checked.
struct Glyphs {
    std::uint8_t* rdram;
    gpr handles, positions;
    std::uint32_t count;
    // Each glyph has 4 bytes of offset, x in the first halfword and y in the second. Both are
    // signed, so a glyph may lie left of the element or above it.
    std::int32_t x(std::uint32_t k) const { return mips::lh(rdram, positions + 4 * k); }
    std::int32_t y(std::uint32_t k) const { return mips::lh(rdram, positions + 4 * k + 2); }
};
// The result holds the count and addresses as they were when read. After a change to the element
// it has to be read again, as the step does once it has dropped a line.
Glyphs glyphs_of(std::uint8_t* rdram, const char* routine, gpr element) {
    Glyphs g{rdram, mips::lw(rdram, element + E::handles), mips::lw(rdram, element + E::positions),
             lo32(mips::lhu(rdram, element + E::glyph_count))};
    // With no glyphs the two addresses are never followed, so they are not checked either.
    if (g.count != 0) {
        support::checked(routine, g.handles, 2 * g.count);
        support::checked(routine, g.positions, 4 * g.count);
    }
    return g;
}

// The leading glyphs on the first glyph's line; none when that glyph lies
// above the line's top.
std::uint32_t first_line(const Glyphs& g) {
    if (g.count == 0 || g.y(0) < 0) return 0;
    // The comparison below is with the first glyph's own y and not with 0, because dropping a line
    // leaves the other offsets as they were. Glyphs at y 0, 0, 0, 18, 18 give 3, and once those
    // three are gone the rest, 18, 18, give 2.
    std::uint32_t n = 1;
    while (n < g.count && g.y(n) == g.y(0)) ++n;
    return n;
}

// A colour byte times its multiplier, 255 above the multiplier's limit.
std::uint32_t tinted(std::uint8_t* rdram, std::uint32_t value, std::uint32_t multiplier) {
    const float p = mips::cvt_s_w(value) * image_float(rdram, multiplier);
    // This has to come before the truncation, which keeps only the low byte: 200 times 1.5 is 300
    // and would be stored as 44.
    if (p > image_float(rdram, multiplier + D::limit)) return 255;
    return mips::trunc_u_s(p, text::unsigned_split) & 0xFF;
}
void tint(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t multipliers) {
    // Red, green and blue lie in three successive bytes, and each has its own multiplier and
    // limit, colour_stride apart. Alpha is left alone; the step writes it after each tint.
    for (std::uint32_t c = 0; c < 3; ++c) {
        mips::sb(rdram, to + E::red + c, tinted(rdram, lo32(mips::lbu(rdram, from + E::red + c)), multipliers + D::colour_stride * c));
    }
}

}  // namespace

// Builds the cursor as a text element of one glyph and returns its block. Only a missing block
// gives 0: when the texels cannot be had, or a side is 0 or less, the block is still returned,
// with R::no_handle for its glyph.
[[gnu::noinline]] void func_80079638(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079638");
    constexpr const char* routine = "func_80079638";
    // Only the low 16 bits count, read as signed, so 0xFFFF is a width of -1 and takes the path
    // without a texture.
    const std::int32_t width = static_cast<std::int16_t>(lo32(ctx->r[mips::a0]) & 0xFFFF);
    const std::int32_t height = static_cast<std::int16_t>(lo32(ctx->r[mips::a1]) & 0xFFFF);
    constexpr std::int32_t descriptor_slot = 0x18, header_slot = 0x40;
    const support::Frame frame(rdram, ctx, 0x80, 0x7C);
    const gpr descriptor = frame.slot(descriptor_slot), header = frame.slot(header_slot);
    // The templates are copied to the frame because the header gets this cursor's width, height
    // and texel address. The game's own data must stay as it is for the next cursor.
    copy_game_data(rdram, descriptor, D::cursor_descriptor, TextureDescriptor::size);
    copy_game_data(rdram, header, D::cursor_header, TextureSourceHeader::size);
    ctx->r[mips::v0] = 0;
    const gpr block = allocate(rdram, ctx, routine, MenuCursorBlock::size);
    if (block == 0) return;
    for (std::uint32_t b = 0; b < MenuCursorBlock::size; b += 4) mips::sw(rdram, block + b, 0);
    mips::sh(rdram, header + TextureSourceHeader::width, static_cast<std::uint32_t>(width));
    mips::sh(rdram, header + TextureSourceHeader::height, static_cast<std::uint32_t>(height));
    std::uint32_t handle = R::no_handle;
    if (width > 0 && height > 0) {
        // One byte per texel. Two positive 16-bit sides give at most 32767 * 32767 = 1073676289,
        // so the signed product cannot overflow.
        const std::uint32_t texels_size = static_cast<std::uint32_t>(width * height);
        const gpr texels = allocate(rdram, ctx, routine, texels_size);
        if (texels != 0) {
            for (std::uint32_t b = 0; b < texels_size; ++b) mips::sb(rdram, texels + b, MenuCursorBlock::texel);
            mips::sw(rdram, header + TextureSourceHeader::level_data, texels);
            handle = lo32(support::call(rdram, ctx, func_8001D284, {descriptor, header, 0})) & 0xFFFF;
            // The texels serve only to make the texture. The block keeps the handle and not their
            // address, so they are given back here.
            support::call(rdram, ctx, func_8000227C, {texels});
        }
    } else {
        std::printf("[aesk] %s: a cursor of %d x %d pixels has no texture\n", routine, width, height);
        std::fflush(stdout);
    }
    mips::sh(rdram, block + MenuCursorBlock::handle, handle);
    mips::sh(rdram, block + E::glyph_count, 1);
    mips::sh(rdram, block + E::created, 1);
    // The handle list of this element is the handle field of the same block. A copy of the block
    // would still point into the first one unless this address were set again.
    mips::sw(rdram, block + E::handles, block + MenuCursorBlock::handle);
    mips::sw(rdram, block + E::positions, 0);
    mips::sw(rdram, block + E::flags, MenuCursorBlock::flags);
    support::store_float(rdram, block + E::x, 0.0f);
    support::store_float(rdram, block + E::y, 0.0f);
    const float scale = image_float(rdram, D::cursor_scale);
    support::store_float(rdram, block + E::scale_x, scale);
    support::store_float(rdram, block + E::scale_y, scale);
    mips::sw(rdram, block + E::red, mips::sx32(0xFFFFFFFFu));
    ctx->r[mips::v0] = block;
}

// Makes a box for an element that must already be made, and returns 0 if the box or its cursor
// cannot be had. No reveal runs yet: func_80078C4C starts one and func_80078DE0 steps it.
[[gnu::noinline]] void func_800789EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800789EC");
    constexpr const char* routine = "func_800789EC";
    const std::uint32_t font = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t rate = lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t index = lo32(ctx->r[mips::a2]) & 0xFF;
    const gpr x = text::sx16(lo32(ctx->r[mips::a3]));
    const gpr y = text::sx16(lo32(support::stack_arg(rdram, ctx, 0)));
    const std::uint32_t trail_alpha = lo32(support::stack_arg(rdram, ctx, 1)) & 0xFF;
    // Arrives as the bits of a float and is stored as a plain word; the step loads it as a float.
    const gpr trail_scale = support::stack_arg(rdram, ctx, 2);
    const gpr r = text::font_record(rdram, routine, font);
    text::made_element(rdram, routine, r, index);
    const support::Frame frame(rdram, ctx, 0x28, 0x24);
    ctx->r[mips::v0] = 0;
    const gpr box = allocate(rdram, ctx, routine, B::size);
    if (box == 0) return;
    for (std::uint32_t b = 0; b < B::size; b += 4) mips::sw(rdram, box + b, 0);
    // The box keeps its own copy of the font's list. A draw list given to the font later does not
    // reach the box, so the font needs its list first if the trail and cursor are to be entered.
    const gpr list = mips::lw(rdram, r + R::draw_list);
    mips::sb(rdram, box + B::font, font);
    mips::sb(rdram, box + B::element, index);
    mips::sh(rdram, box + B::x, x);
    mips::sb(rdram, box + B::rate, rate);
    mips::sh(rdram, box + B::y, y);
    mips::sb(rdram, box + B::trail_alpha, trail_alpha);
    mips::sw(rdram, box + B::trail_scale, trail_scale);
    mips::sw(rdram, box + B::draw_list, list);
    const gpr cursor = support::call(rdram, ctx, func_80079638, {mips::lh(rdram, r + R::cell_width), mips::lh(rdram, r + R::glyph_height)});
    if (cursor == 0) {
        // A box without a cursor cannot be stepped, so it is given back. The result is set after
        // the call, which may leave a value of its own in v0.
        support::call(rdram, ctx, func_8000227C, {box});
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sw(rdram, box + B::cursor, cursor);
    mips::sb(rdram, cursor + E::alpha, 0);
    // The trail is a text element inside the box, so it has no block of its own and lives exactly
    // as long as the box.
    const gpr trail = box + B::trail;
    std::uint32_t flags = MenuTextLoading::element_flags;
    // The trail borrows the handles of the font's element, so it has to be drawn blended when the
    // font has no solid glyphs.
    if (mips::lbu(rdram, r + R::has_s) == 0) flags |= E::blended;
    mips::sw(rdram, trail + E::flags, flags);
    mips::sh(rdram, trail + E::glyph_count, 1);
    mips::sh(rdram, trail + E::created, 1);
    const float scale = image_float(rdram, D::initial_scale);
    support::store_float(rdram, trail + E::scale_x, scale);
    support::store_float(rdram, trail + E::scale_y, scale);
    if (list != 0) {
        support::call(rdram, ctx, func_80058CC0, {list, trail, B::priority});
        support::call(rdram, ctx, func_80058CC0, {list, cursor, B::priority});
        show(rdram, ctx, list, trail, false);
        show(rdram, ctx, list, cursor, false);
    }
    text::lay_out_element(rdram, ctx, frame, routine, font, index, addr(D::initial_text), x, y);
    ctx->r[mips::v0] = box;
}

// Starts the reveal of a string. While a text is scrolling out the call changes nothing, so the
// caller has to wait for scroll_done before giving the next text.
[[gnu::noinline]] void func_80078C4C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80078C4C");
    constexpr const char* routine = "func_80078C4C";
    const Box b = box_of(rdram, routine, ctx->r[mips::a0]);
    const gpr string = ctx->r[mips::a1];
    const std::uint32_t trail_length = lo32(ctx->r[mips::a2]) & 0xFF;
    if (mips::lbu(rdram, b.box + B::scrolling_out) != 0) return;
    // A timer of exactly 0 is what makes the next step report reveal_begun.
    support::store_float(rdram, b.box + B::timer, 0.0f);
    support::store_float(rdram, b.box + B::shrink_timer, 0.0f);
    mips::sb(rdram, b.box + B::trail_length, trail_length);
    mips::sb(rdram, b.box + B::reported, 0);
    const support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr x = text::sx16(lo32(mips::lhu(rdram, b.box + B::x)));
    const gpr y = text::sx16(lo32(mips::lhu(rdram, b.box + B::y)));
    text::lay_out_element(rdram, ctx, frame, routine, b.font, b.index, string, x, y);
    // The layout covers the whole string at once. The element stays hidden until the first step
    // has cut its glyph count, or the full text could show at once.
    show(rdram, ctx, mips::lw(rdram, b.box + B::draw_list), b.element, false);
    mips::sb(rdram, b.box + B::revealing, 1);
    // The total must be saved here, because each reveal step overwrites the element's glyph count
    // with the number shown so far.
    mips::sh(rdram, b.box + B::glyphs, mips::lhu(rdram, b.element + E::glyph_count));
}

// Advances the box by t and returns in v0 what happened. Scrolling out comes before revealing, and
// a box doing neither is left untouched. Both modes settle the element's glyphs first and then
// share the code that places the trail and cursor.
[[gnu::noinline]] void func_80078DE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80078DE0");
    constexpr const char* routine = "func_80078DE0";
    const Box b = box_of(rdram, routine, ctx->r[mips::a0]);
    const float t = support::gpr_float(ctx->r[mips::a1]);
    const gpr box = b.box, e = b.element, trail = box + B::trail;
    const gpr cursor = support::checked(routine, mips::lw(rdram, box + B::cursor), MenuCursorBlock::size);
    const gpr list = mips::lw(rdram, box + B::draw_list);
    const bool scrolling = mips::lbu(rdram, box + B::scrolling_out) != 0;
    const support::Frame frame(rdram, ctx, 0x40, 0x3C);
    std::uint32_t r = B::nothing;
    std::uint32_t copied = 0;
    float timer = support::load_float(rdram, box + B::timer);
    // Clearing scrolling_out lets func_80078C4C accept a new text. The result is written last,
    // since the show calls may change v0.
    const auto finish_scroll = [&] {
        mips::sb(rdram, box + B::scrolling_out, 0);
        show(rdram, ctx, list, e, false);
        show(rdram, ctx, list, cursor, false);
        show(rdram, ctx, list, trail, false);
        ctx->r[mips::v0] = B::scroll_done;
    };
    if (scrolling) {
        // A text of no glyphs has no line to wait for.
        if (glyphs_of(rdram, routine, e).count == 0) {
            finish_scroll();
            return;
        }
        // Only the first step sees the text with no line gone: the timer
        // is 0 again after every line.
        const std::uint32_t capacity = lo32(mips::lhu(rdram, b.record + R::capacity));
        // Every element has a slot of capacity handles, 2 bytes each: with a capacity of 100,
        // element 3 starts 600 bytes into the area. An address still at that start means that no
        // line has been dropped.
        const gpr slot_start = mips::addu(mips::lw(rdram, b.record + R::handles), mips::sx32(2 * b.index * capacity));
        if (timer == 0.0f && mips::lw(rdram, e + E::handles) == slot_start) r = B::scroll_begun;
        timer = timer + t;
        support::store_float(rdram, box + B::timer, timer);
        if (!(timer > image_float(rdram, D::scroll_period))) {
            ctx->r[mips::v0] = r;
            return;
        }
        // The time beyond the period is discarded, so one step drops at most one line however
        // large t is.
        support::store_float(rdram, box + B::timer, 0.0f);
        if (r != B::scroll_begun) r = B::line_gone;
        const Glyphs g = glyphs_of(rdram, routine, e);
        const std::uint32_t n = first_line(g);
        // The last line is not cut off; it ends the scroll-out. If that happens on the first step,
        // scroll_done is returned in place of scroll_begun.
        if (n == 0 || n == g.count) {
            finish_scroll();
            return;
        }
        // The two addresses and the count must move together. With lines of 5 and 3 glyphs, n is
        // 5: the handles advance 10 bytes, the offsets 20, and the count falls from 8 to 3.
        mips::sw(rdram, e + E::handles, mips::addu(g.handles, mips::sx32(2 * n)));
        mips::sw(rdram, e + E::positions, mips::addu(g.positions, mips::sx32(4 * n)));
        mips::sh(rdram, e + E::glyph_count, g.count - n);
        const std::uint32_t m = first_line(glyphs_of(rdram, routine, e));
        // When the rest is a single line the trail and cursor keep what they had. With lines of 3
        // and 4 glyphs left, m is 3 of 7 and the trail takes those 3.
        if (m == g.count - n) {
            ctx->r[mips::v0] = r;
            return;
        }
        copied = m;
    } else {
        if (mips::lbu(rdram, box + B::revealing) == 0) {
            ctx->r[mips::v0] = B::nothing;
            return;
        }
        if (timer == 0.0f) r = B::reveal_begun;
        timer = timer + t;
        support::store_float(rdram, box + B::timer, timer);
        const float rate = mips::cvt_s_w(lo32(mips::lbu(rdram, box + B::rate)));
        // The rate is in glyphs per unit of t. A rate of 20 gives 10 glyphs at 0.5; at 0.02 it
        // gives 0.4, cut to 0 and then raised to 1. The clamp to the total comes last, so a text
        // of no glyphs still ends at 0.
        std::uint32_t revealed = mips::trunc_u_s(rate * timer, text::unsigned_split) & 0xFFFF;
        if (revealed == 0) revealed = 1;
        const std::uint32_t total = lo32(mips::lhu(rdram, box + B::glyphs));
        if (revealed > total) revealed = total;
        mips::sh(rdram, box + B::revealed, revealed);
        mips::sh(rdram, e + E::glyph_count, revealed);
        const std::uint32_t length = lo32(mips::lbu(rdram, box + B::trail_length));
        copied = revealed < length ? revealed : length;
    }

    // The trail's geometry: the copied glyphs' offsets at the trail's scale.
    const Glyphs g = glyphs_of(rdram, routine, e);
    const float s = support::load_float(rdram, box + B::trail_scale);
    // A reveal's trail length comes from a byte and stays within the room; a line copied during
    // the scroll-out may be longer.
    if (copied > B::trail_room) copied = B::trail_room;
    if (s == 0.0f) copied = 0;  // the geometry would divide by zero
    // With 10 glyphs revealed and a trail of 4, first is 6 and glyphs 6 to 9 are copied. copied is
    // never more than the count, so the subtraction cannot wrap.
    const std::uint32_t first = scrolling ? 0 : g.count - copied;
    if (copied != 0) {
        // The shift back grows with the distance of s from trail_shift. If that shift were 1, a
        // scale of 2 and a cell 16 wide would give dx = 16 * 1 / 4 = 4, and a glyph at x 20 would
        // get (20 - 4) / 2 = 8 plus the offset.
        const float shrink = s - image_float(rdram, D::trail_shift);
        const float dx = mips::cvt_s_w(lo32(mips::lhu(rdram, b.record + R::cell_width))) * shrink / (s + s);
        const float dy = mips::cvt_s_w(lo32(mips::lhu(rdram, b.record + R::glyph_height))) * shrink / (s + s);
        const float offset = image_float(rdram, D::trail_offset);
        for (std::uint32_t j = 0; j < copied; ++j) {
            const gpr at = box + B::trail_offsets + 4 * j;
            // The cast only passes the bits on; cvt_s_w reads them as a signed word, so a negative
            // offset stays negative.
            mips::sh(rdram, at, mips::trunc_w_s((mips::cvt_s_w(static_cast<std::uint32_t>(g.x(first + j))) - dx) / s + offset));
            mips::sh(rdram, at + 2, mips::trunc_w_s((mips::cvt_s_w(static_cast<std::uint32_t>(g.y(first + j))) - dy) / s + offset));
        }
    }

    // The trail and the cursor.
    mips::sw(rdram, trail + E::positions, box + B::trail_offsets);
    mips::sh(rdram, trail + E::glyph_count, copied);
    // The handles are the element's and the offsets the box's own, so both have to begin at the
    // same glyph.
    mips::sw(rdram, trail + E::handles, mips::addu(g.handles, mips::sx32(2 * first)));
    mips::sw(rdram, trail + E::x, mips::lw(rdram, e + E::x));
    mips::sw(rdram, trail + E::y, mips::lw(rdram, e + E::y));
    tint(rdram, trail, e, D::trail_colour);
    mips::sb(rdram, trail + E::alpha, mips::lbu(rdram, box + B::trail_alpha));
    support::store_float(rdram, trail + E::scale_x, s);
    support::store_float(rdram, trail + E::scale_y, s);
    const std::int32_t last_x = g.count != 0 ? g.x(g.count - 1) : 0;
    const std::int32_t last_y = g.count != 0 ? g.y(g.count - 1) : 0;
    support::store_float(rdram, cursor + E::x, support::load_float(rdram, e + E::x) + mips::cvt_s_w(static_cast<std::uint32_t>(last_x)));
    support::store_float(rdram, cursor + E::y, support::load_float(rdram, e + E::y) + mips::cvt_s_w(static_cast<std::uint32_t>(last_y)));
    tint(rdram, cursor, e, D::cursor_colour);
    const std::uint32_t cursor_alpha = scrolling ? 0 : 128;
    mips::sb(rdram, cursor + E::alpha, cursor_alpha);
    show(rdram, ctx, list, cursor, cursor_alpha != 0);
    show(rdram, ctx, list, trail, copied != 0);
    // Only the reveal writes this count, so during the scroll-out it still tells whether any text
    // was shown.
    show(rdram, ctx, list, e, mips::lhu(rdram, box + B::revealed) != 0);
    if (scrolling) {
        ctx->r[mips::v0] = r;
        return;
    }

    // The end of the reveal: the trail loses a glyph each period, then the
    // reveal is over.
    if (mips::lhu(rdram, box + B::revealed) == mips::lhu(rdram, box + B::glyphs)) {
        // Overrides the show above: the cursor is seen only while glyphs are still to come.
        show(rdram, ctx, list, cursor, false);
        if (mips::lbu(rdram, box + B::reported) == 0) {
            mips::sb(rdram, box + B::reported, 1);
            // Replaces reveal_begun when the first step already shows everything, as with a text
            // of one glyph.
            r = B::all_out;
        }
        const std::uint32_t length = lo32(mips::lbu(rdram, box + B::trail_length));
        if (length != 0) {
            float shrink = support::load_float(rdram, box + B::shrink_timer) + t;
            support::store_float(rdram, box + B::shrink_timer, shrink);
            if (shrink > image_float(rdram, D::shrink_period)) {
                support::store_float(rdram, box + B::shrink_timer, 0.0f);
                // The new length takes effect at the next step. From 4, four periods have to run
                // out; the step after that copies nothing, hides the trail and clears revealing.
                mips::sb(rdram, box + B::trail_length, length - 1);
            }
        } else {
            mips::sb(rdram, box + B::revealing, 0);
        }
    }
    ctx->r[mips::v0] = r;
}
