// The message box: one streamed string at a time, laid out by a front-end
// text element, word-wrapped to the box's width, shown in pages of at most
// three lines, each page timed by its share of the speech clip that speaks
// the string (or of the fixed time of a hint), and linked into the frame's
// screen layer near the bottom of the screen.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "menu_text/menu_text.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/text.h"
#include "speech/speech.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_address;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

// The layout and the lookup in line_of must use the same line number, or line_of would return a
// line other than the one just laid out.
constexpr std::uint32_t layout_line = 0;
constexpr std::uint32_t layout_last_word = 10;  // the layout routine's fifth word
// func_8004D544 scales this to the real width: on a 640-wide screen it becomes -100 * 640 / 320 =
// -200. The set-up passes it unscaled.
constexpr std::int32_t layout_x = -100;        // in a 320-wide layout

// Gives 0 while there is no box, which most callers test before touching a field.
gpr box(std::uint8_t* rdram) { return mips::lw(rdram, addr(message_box)); }
std::uint32_t element(std::uint8_t* rdram) { return mips::lhu(rdram, addr(message_box_element)); }

std::int32_t screen_width(std::uint8_t* rdram, RegisterContext* ctx) {
    return static_cast<std::int32_t>(mips::lo32(translated::support::call(rdram, ctx, func_8005FE50, {})));
}
std::int32_t screen_height(std::uint8_t* rdram, RegisterContext* ctx) {
    return static_cast<std::int32_t>(mips::lo32(translated::support::call(rdram, ctx, func_8005FE60, {})));
}

// Both sides must match exactly. The set-up and the linking share this test, so the changed
// vertical scale and the extra offset go together.
bool tall_screen(std::int32_t w, std::int32_t h) {
    return w == static_cast<std::int32_t>(MessageBoxData::tall_width) && h == static_cast<std::int32_t>(MessageBoxData::tall_height);
}

// The address is checked for the full size of an element, so callers can use its fields without a
// check of their own.
gpr line_of(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr line = call(rdram, ctx, func_800799B0, {element(rdram), layout_line});
    return translated::support::checked("message box", line, MenuTextElement::size);
}

// The layout routine with its fifth word at sp+16 of the caller's frame.
void lay_out(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, gpr string, std::int32_t x) {
    // MIPS calls pass four words in registers and the fifth at sp+16, so the caller's frame must
    // reach past that slot.
    mips::sw(rdram, frame.slot(16), layout_last_word);
    call(rdram, ctx, func_80079A70, {element(rdram), string, layout_line, mips::sx32(static_cast<std::uint32_t>(x))});
}

// lhu extends with zeros; the cast brings the sign back, so 0xFFFF reads as -1 and not 65535.
std::int16_t s16(std::uint8_t* rdram, gpr at) { return static_cast<std::int16_t>(mips::lhu(rdram, at)); }

gpr position(gpr positions, std::uint32_t g) {
    return translated::support::checked("func_8004D544", positions + GlyphPosition::size * g, GlyphPosition::size);
}

// Loads the text and marks the box as neither laid out nor timed, so the next func_8004D544 starts
// it from its first page. The stream buffer holds one string only, so the one shown before is lost
// here.
void set_string(std::uint8_t* rdram, RegisterContext* ctx, gpr b, std::uint32_t id, gpr clip) {
    mips::sh(rdram, b + MessageBox::string_id, id);
    call(rdram, ctx, func_8004D178, {id});
    mips::sb(rdram, b + MessageBox::timing, 0);
    mips::sw(rdram, b + MessageBox::clip, clip);
    mips::sb(rdram, b + MessageBox::laid_out, 0);
}

// Word wrap: each glyph past the width moves, with its word from the last
// space on, to a new line.
void wrap(std::uint8_t* rdram, RegisterContext* ctx, gpr b, gpr line) {
    // A glyph goes to the next line when its left x exceeds this limit; its own width is not
    // counted.
    const std::int32_t limit = s16(rdram, b + MessageBox::width);
    const std::int32_t line_height = mips::lbu(rdram, b + MessageBox::line_height);
    const gpr map = call(rdram, ctx, func_8007998C, {element(rdram) & 0xFF});
    translated::support::checked("func_8004D544", map, 256);
    const gpr P = mips::lw(rdram, line + MenuTextElement::positions);
    // The count covers the whole string here. It is copied to the box below because paging later
    // overwrites the line's count with that of one page.
    const std::uint32_t glyphs = mips::lhu(rdram, line + MenuTextElement::glyph_count);
    // g is the current glyph and s the glyph index noted at the last space. shift is the total x
    // taken off by earlier breaks, y the top of the current line.
    std::uint32_t g = 0, s = 0;
    std::int32_t shift = 0, y = 0;
    const gpr text = addr(string_stream_buffer);
    for (std::uint32_t c_at = 0; c_at < string_stream_buffer_size; ++c_at) {
        const std::uint32_t c = mips::lbu(rdram, text + c_at);
        if (c == 0) break;
        if (c == ' ') s = g;
        // A character without a glyph has no entry in the positions, so g stays put while c_at
        // moves on. Counting it would pair later characters with the wrong positions.
        if (mips::lbu(rdram, map + c) == no_glyph) continue;
        // The element laid out only so many glyphs.
        if (g >= glyphs) break;
        const gpr pg = position(P, g);
        // Earlier breaks are taken off first, so the comparison below measures from the start of
        // the current line.
        mips::sh(rdram, pg + GlyphPosition::x, static_cast<std::uint32_t>(s16(rdram, pg + GlyphPosition::x) - shift));
        if (s16(rdram, pg + GlyphPosition::x) > limit) {
            const gpr ps = position(P, s);
            // With a limit of 272, a word starting at 260 and a glyph at 280, shift grows by 260
            // and the two glyphs move to 0 and 20. A later glyph laid out at 290 then lands at 30.
            shift += s16(rdram, ps + GlyphPosition::x);
            y += line_height;
            // Runs from g down to s because ps is the base for the whole word: going upwards would
            // set its x to 0 first, and the rest would then not move.
            for (std::int32_t k = static_cast<std::int32_t>(g); k >= static_cast<std::int32_t>(s); --k) {
                const gpr pk = position(P, static_cast<std::uint32_t>(k));
                mips::sh(rdram, pk + GlyphPosition::y, static_cast<std::uint32_t>(y));
                mips::sh(rdram, pk + GlyphPosition::x,
                         static_cast<std::uint32_t>(s16(rdram, pk + GlyphPosition::x) - s16(rdram, ps + GlyphPosition::x)));
            }
        }
        mips::sh(rdram, pg + GlyphPosition::y, static_cast<std::uint32_t>(y));
        ++g;
    }
    // A line height of 0 gives one line.
    const std::int32_t lines = line_height == 0 ? 1 : y / line_height + 1;
    mips::sb(rdram, b + MessageBox::line_count, static_cast<std::uint32_t>(lines));
    mips::sh(rdram, b + MessageBox::glyph_count, glyphs);
    mips::sb(rdram, b + MessageBox::timing, 0);
}

}  // namespace

// Allocates the box, picks and loads the text element that fits the screen, measures the line
// height with a sample string, and opens the streamed strings. The box starts hidden.
void func_8004D230(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D230");
    Frame frame(rdram, ctx, 0x28, 0x24);
    // The colour is copied into the frame because func_80079BC8 is given its address, so the frame
    // must stay alive until that call.
    const gpr colour = frame.slot(0x18);
    for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, colour + i, mips::lbu(rdram, addr(MessageBoxData::colour + i)));
    const gpr b = call(rdram, ctx, func_800020C0, {MessageBox::size, 0});
    // Stored before the allocation is checked, as the other routines find the box only through
    // this global.
    mips::sw(rdram, addr(message_box), b);
    if (!translated::support::allocated("func_8004D230", b, MessageBox::size)) return;
    const std::int32_t w = screen_width(rdram, ctx), h = screen_height(rdram, ctx);
    std::uint32_t e = MessageBoxData::element_wide;
    // Both sides become floats before dividing, as an integer quotient would be 0 on a wide
    // screen; 480 by 640 gives 0.75.
    if (mips::cvt_s_w(static_cast<std::uint32_t>(h)) / mips::cvt_s_w(static_cast<std::uint32_t>(w)) >=
        image_float(rdram, MessageBoxData::shape_threshold)) {
        const bool hires = (mips::load_u32(rdram, addr(GameProgress::address + GameProgress::flags)) & progress_hires) != 0;
        e = hires ? MessageBoxData::element_tall_hires : MessageBoxData::element_tall;
    }
    // Must be stored before lay_out and line_of, which read the element number back from here.
    mips::sh(rdram, addr(message_box_element), e);
    call(rdram, ctx, func_80077130, {0, e, 1, 300});
    call(rdram, ctx, func_80079BA0, {1, 0, 0});
    call(rdram, ctx, func_80079BC8, {e, layout_line, colour});
    lay_out(rdram, ctx, frame, addr(MessageBoxData::sample_string), layout_x);
    const gpr line = line_of(rdram, ctx);
    // The flag is added with OR, so those already set on the line are kept.
    mips::sw(rdram, line + MenuTextElement::flags, mips::lw(rdram, line + MenuTextElement::flags) | message_line_flag);
    const gpr P = mips::lw(rdram, line + MenuTextElement::positions);
    // The line height is the y of the sample's second glyph. Halfwords are big-endian, so the byte
    // at +1 is the low one, and the height has to fit in 8 bits.
    mips::sb(rdram, b + MessageBox::line_height,
             mips::lbu(rdram, translated::support::checked("func_8004D230", P + GlyphPosition::size + GlyphPosition::y + 1, 1)));
    if (tall_screen(w, h)) store_float(rdram, line + MenuTextElement::scale_y, image_float(rdram, MessageBoxData::tall_screen_scale));
    call(rdram, ctx, func_8004D15C, {addr(MessageBoxData::string_file)});
    // With no string set, func_8004D544 and func_8004D3C8 return early until func_8004DB74 or a
    // hint supplies one.
    mips::sh(rdram, b + MessageBox::string_id, MessageBox::none);
    call(rdram, ctx, func_8004DA40, {0, 0});
}

// Scales the place to the real screen and derives the wrap width from it. For x = 0 on a 640-wide
// screen, the box starts at 640 * 24 / 320 = 48 and is 592 - 48 = 544 wide. A string already laid
// out keeps its old line breaks, since wrapping happens once per string.
void func_8004DA40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004DA40");
    const std::int32_t x = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a0]));
    const std::int32_t y = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a1]));
    Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr b = box(rdram);
    if (b == 0) return;
    const std::int32_t w = screen_width(rdram, ctx), h = screen_height(rdram, ctx);
    const auto quotient = [](std::int32_t n, std::int32_t d) {
        return static_cast<std::int32_t>(mips::lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(n)), d).lo));
    };
    const std::int32_t bx = quotient(w * (x + 24), 320);
    mips::sh(rdram, b + MessageBox::x, static_cast<std::uint32_t>(bx));
    mips::sh(rdram, b + MessageBox::y, static_cast<std::uint32_t>(quotient(h * y, 224)));
    // 296 is 320 - 24, so the right margin equals the 24 added on the left. Moving the box right
    // narrows it and leaves its right edge in place.
    mips::sh(rdram, b + MessageBox::width, static_cast<std::uint32_t>(quotient(w * 296, 320) - s16(rdram, b + MessageBox::x)));
}

// The id is cut to 16 bits to match the halfword that stores it. The clip is only kept here;
// func_8004D544 asks for its length later.
void func_8004DB74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004DB74");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr clip = ctx->r[mips::a1];
    Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr b = box(rdram);
    if (b == 0) return;
    set_string(rdram, ctx, b, id, clip);
}

// Clears only the id. The box, its element and the open string file stay, so another string can be
// shown without a new set-up.
void func_8004DBC4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004DBC4");
    (void)ctx;
    const gpr b = box(rdram);
    if (b != 0) mips::sh(rdram, b + MessageBox::string_id, MessageBox::none);
}

// Gives up the font, then the element's text, then the box's own block. It does not call
// func_8004D0D4, so the string file has to be released separately.
void func_8004DB40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004DB40");
    Frame frame(rdram, ctx, 0x18, 0x14);
    // The box's set-up loaded its font; the font goes with the box, or each
    // mission would leave its blocks behind. A box that was never made
    // loaded no font.
    if (box(rdram) != 0) translated::menu_text::release_font_blocks(rdram, ctx, "func_8004DB40", element(rdram));
    call(rdram, ctx, func_80079960, {element(rdram)});
    call(rdram, ctx, func_8000227C, {box(rdram)});
}

// Runs once per time step. The timing byte drives it: 0 means the length is not known yet, 1 that
// the first page is due or showing, and 2 or more that further pages follow or have followed.
void func_8004D544(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D544");
    const float dt = mips::fpr_s(ctx, 12);
    Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr b = box(rdram);
    if (b == 0) return;
    std::uint32_t hint = MessageBox::none;
    // A hint replaces a spoken string in progress, and the paused hint wins over the stoppable
    // one.
    if (mips::lbu(rdram, addr(MessageBoxData::hint_byte)) != 0) {
        hint = MessageBox::hint_paused;
    } else if ((mips::load_u32(rdram, addr(GameProgress::address + GameProgress::flags)) & progress_stoppable) != 0) {
        hint = MessageBox::hint_stoppable;
    }
    // The comparison with the current id keeps a hint from being reloaded and restarted at each
    // step while its condition lasts.
    if (hint != MessageBox::none && mips::lhu(rdram, b + MessageBox::string_id) != hint) {
        set_string(rdram, ctx, b, hint, mips::sx32(MessageBox::no_clip));
    }
    // Read after the hint choice, so a hint set just above is laid out and timed in this same
    // step.
    const std::uint32_t id = mips::lhu(rdram, b + MessageBox::string_id);
    if (id == MessageBox::none) return;
    if (mips::lbu(rdram, b + MessageBox::laid_out) == 0) {
        const std::int32_t w = screen_width(rdram, ctx);
        lay_out(rdram, ctx, frame, addr(string_stream_buffer),
                static_cast<std::int32_t>(mips::lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(layout_x * w)), 320).lo)));
        const gpr line = line_of(rdram, ctx);
        // A string without glyphs hides the box at once; the wrapping and paging below rely on
        // there being a glyph 0.
        if (mips::lhu(rdram, line + MenuTextElement::glyph_count) == 0) {
            mips::sh(rdram, b + MessageBox::string_id, MessageBox::none);
            return;
        }
        mips::sb(rdram, b + MessageBox::laid_out, 1);
        mips::sh(rdram, b + MessageBox::glyphs_shown, 0);
        wrap(rdram, ctx, b, line);
    }
    if (mips::lbu(rdram, b + MessageBox::timing) == 0) {
        if (MessageBox::is_hint(id)) {
            store_float(rdram, b + MessageBox::page_time, 0.0f);
            mips::sb(rdram, b + MessageBox::timing, 1);
            store_float(rdram, b + MessageBox::total_time, image_float(rdram, MessageBoxData::hint_time));
        } else {
            const gpr duration = frame.slot(0x18);
            // The length starts at 0 and is passed by address, so func_8008F878 can fill it in;
            // its own result comes back in f0.
            store_float(rdram, duration, 0.0f);
            mips::sw(rdram, ctx->r[mips::sp] + 16, 0);
            ctx->r[mips::a0] = mips::lw(rdram, b + MessageBox::clip);
            ctx->r[mips::a1] = duration;
            func_8008F878(rdram, ctx);
            const float f = mips::fpr_s(ctx, 0);
            // Without a positive result timing stays 0, the routine returns below, and the next
            // step asks again. Until then func_8004D3C8 does not link the box either.
            if (f > 0.0f) {
                store_float(rdram, b + MessageBox::page_time, 0.0f);
                store_float(rdram, b + MessageBox::total_time, load_float(rdram, duration));
                mips::sb(rdram, b + MessageBox::timing, 1);
            }
        }
        if (mips::lbu(rdram, b + MessageBox::timing) == 0) return;
    }
    // page_time is 0 when timing starts, so the first page is set up in that same step instead of
    // after a wait.
    const float left = load_float(rdram, b + MessageBox::page_time) - dt;
    store_float(rdram, b + MessageBox::page_time, left);
    if (left > 0.0f) return;
    const std::uint32_t shown = mips::lhu(rdram, b + MessageBox::glyphs_shown);
    const std::uint32_t total = mips::lhu(rdram, b + MessageBox::glyph_count);
    // The last page's time has run out, so the box hides itself.
    if (shown >= total) {
        mips::sh(rdram, b + MessageBox::string_id, MessageBox::none);
        return;
    }
    const gpr line = line_of(rdram, ctx);
    // From the second page on, the handles and positions move past the page just shown. The line's
    // glyph count still holds that page's length, so this must come before the new count is
    // stored.
    if (mips::lbu(rdram, b + MessageBox::timing) >= 2) {
        const std::uint32_t previous = mips::lhu(rdram, line + MenuTextElement::glyph_count);
        mips::sw(rdram, line + MenuTextElement::handles, mips::lw(rdram, line + MenuTextElement::handles) + GlyphPosition::glyph_size * previous);
        mips::sw(rdram, line + MenuTextElement::positions, mips::lw(rdram, line + MenuTextElement::positions) + GlyphPosition::size * previous);
    }
    const gpr P = mips::lw(rdram, line + MenuTextElement::positions);
    // Glyph 0 is always on the page, so counting starts at 1. y0 follows the top of the line being
    // counted.
    std::uint32_t n = 1, lines = 1;
    std::int32_t y0 = s16(rdram, position(P, 0) + GlyphPosition::y);
    while (shown + n < total) {
        const std::int32_t yn = s16(rdram, position(P, n) + GlyphPosition::y);
        // A larger y marks a new line. With a limit of 3 and tops 0, 0, 12, 24, 36, counting stops
        // at 36 with n = 4, and that glyph opens the next page.
        if (yn > y0) {
            if (lines >= MessageBox::most_lines) break;
            y0 = yn;
            ++lines;
        }
        ++n;
    }
    mips::sh(rdram, b + MessageBox::glyphs_shown, shown + n);
    mips::sh(rdram, line + MenuTextElement::glyph_count, n);
    const std::int32_t line_height = mips::lbu(rdram, b + MessageBox::line_height);
    // Lifts the page so that the bottom of its last line meets the box's y. With a line height of
    // 12 and a last line at 60, the offset is -72; tops keep counting through the whole string, so
    // this works for later pages too.
    mips::sh(rdram, b + MessageBox::page_offset, static_cast<std::uint32_t>(-(line_height + y0)));
    // Raised only while glyphs remain, so a string of one page stays at 1.
    if (shown + n < total) mips::sb(rdram, b + MessageBox::timing, mips::lbu(rdram, b + MessageBox::timing) + 1);
    const float whole = load_float(rdram, b + MessageBox::total_time);
    // A page gets time by its lines: 10 seconds over 5 lines give 6 to a page of three and 4 to
    // the remaining two. The shares add up to the total time.
    const float share = whole * mips::cvt_s_w(lines) / mips::cvt_s_w(mips::lbu(rdram, b + MessageBox::line_count));
    store_float(rdram, b + MessageBox::page_time, share);
}

// Puts the current page at the head of the layer's list and turns the box's place into layer
// coordinates. It needs func_8004D544 to have timed the string first.
void func_8004D3C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D3C8");
    const gpr layer = ctx->r[mips::a0];
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr b = box(rdram);
    if (b == 0) return;
    const std::uint32_t id = mips::lhu(rdram, b + MessageBox::string_id);
    if (id == MessageBox::none || mips::lbu(rdram, b + MessageBox::timing) == 0) return;
    translated::support::checked("func_8004D3C8", layer, ScreenLayer::height + 4);
    const gpr line = line_of(rdram, ctx);
    const gpr head = mips::lw(rdram, layer + ScreenLayer::head);
    // The line becomes the new head of a doubly linked list. It must not be the head already, or
    // its next would point to itself.
    mips::sw(rdram, line + MenuTextElement::next, head);
    if (head != 0) mips::sw(rdram, translated::support::checked("func_8004D3C8", head, 8) + MenuTextElement::previous, line);
    mips::sw(rdram, line + MenuTextElement::previous, 0);
    mips::sw(rdram, layer + ScreenLayer::head, line);
    const std::int32_t width = static_cast<std::int32_t>(mips::load_u32(rdram, layer + ScreenLayer::width));
    const std::int32_t height = static_cast<std::int32_t>(mips::load_u32(rdram, layer + ScreenLayer::height));
    const auto half = [](std::int32_t v) { return static_cast<std::int32_t>(mips::lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(v)), 2).lo)); };
    const std::int32_t offset = s16(rdram, b + MessageBox::page_offset);
    // Layer coordinates count from the centre: a box x of 24 in a 320-wide layer gives 24 - 160 =
    // -136. For a height of 240, a box y of 0 and an offset of -36, y is 120 - 36 = 84.
    store_float(rdram, line + MenuTextElement::x,
                mips::cvt_s_w(static_cast<std::uint32_t>(s16(rdram, b + MessageBox::x) + half(-width))));
    store_float(rdram, line + MenuTextElement::y,
                mips::cvt_s_w(static_cast<std::uint32_t>(s16(rdram, b + MessageBox::y) + offset + half(height))));
    const std::int32_t w = screen_width(rdram, ctx), h = screen_height(rdram, ctx);
    if (tall_screen(w, h)) {
        // The offset counts twice on the tall screen, where the set-up also changed the line's
        // vertical scale: -36 lifts the page by 72 in all.
        store_float(rdram, line + MenuTextElement::y,
                    load_float(rdram, line + MenuTextElement::y) + mips::cvt_s_w(static_cast<std::uint32_t>(offset)));
    }
    // A hint ignores the box's x and is placed from the right edge. With a width of 320, a last
    // glyph at 100 and a second glyph at 8, x is 160 - 100 - 40 = 20. Glyph 1 is read, so a hint
    // needs at least two glyphs on its page.
    if (MessageBox::is_hint(id)) {
        const gpr P = mips::lw(rdram, line + MenuTextElement::positions);
        const std::uint32_t count = mips::lhu(rdram, line + MenuTextElement::glyph_count);
        const std::int32_t last_x = s16(rdram, position(P, count - 1) + GlyphPosition::x);
        const std::int32_t second_x = s16(rdram, position(P, 1) + GlyphPosition::x);
        store_float(rdram, line + MenuTextElement::x, mips::cvt_s_w(static_cast<std::uint32_t>(half(width) - last_x - 5 * second_x)));
    }
}
