// The text screen's marked-up pages: the text record, the page states that
// fade each page in, hold it and fade it out, the interpreter that lays one
// page out in text group 9, and the scroll page's two columns and headings.
// The text is game data a mod may replace: every character is read through
// the RDRAM check, and a zero byte ends reading wherever it stands.
#include <algorithm>

#include "common/routine_support.h"
#include "frontend/frontend_text_screen.h"
#include "heap/heap.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/text_screen.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::float_gpr;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using R = TextPageRecord;
using D = TextPageData;
using E = MenuTextElement;

constexpr float two_31 = 2147483648.0f;

std::uint32_t byte_at(std::uint8_t* rdram, const char* routine, gpr p) {
    return mips::lo32(mips::lbu(rdram, checked(routine, p, 1)));
}

// A float position as the layout takes it: truncated, then cut to 16 bits.
gpr short_of(float v) {
    // 12.9 gives 12, -12.9 gives -12, and 40000.0 wraps to -25536.
    return mips::sx32(static_cast<std::uint32_t>(static_cast<std::int16_t>(mips::trunc_w_s(v))));
}

gpr element(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t i) {
    return checked(routine, call(rdram, ctx, func_800799B0, {D::group, i}), E::size);
}

// An element's height: the group's line height and the offset of its
// last glyph's row, at its vertical scale.
float height_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr e) {
    const std::uint32_t line = mips::lo32(call(rdram, ctx, func_80079EC8, {D::group})) & 0xFFFF;
    const std::uint32_t count = mips::lo32(mips::lhu(rdram, e + E::glyph_count));
    std::int32_t last = 0;
    // Without glyphs there is no last row to read, and count - 1 would wrap; the height is then
    // one line.
    if (count > 0) {
        // Four bytes per glyph, the row offset in the second half: for 3 glyphs it is read at byte
        // 10. A line height of 12 and a last row of 24 at scale 0.5 make 18.
        const gpr row = checked(routine, mips::lw(rdram, e + E::positions) + 4 * (count - 1) + 2, 2);
        last = static_cast<std::int32_t>(mips::lh(rdram, row));
    }
    return static_cast<float>(static_cast<std::int32_t>(line) + last) * load_float(rdram, e + E::scale_y);
}

void show(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t i, std::uint32_t on) {
    call(rdram, ctx, func_800590CC, {mips::lw(rdram, addr(FrontendScene::list)), element(rdram, ctx, routine, i), on});
}

// The interpreter's frame: the line buffer, its zero included.
constexpr std::int32_t line_slot = 0x20;
constexpr std::int32_t page_frame = line_slot + D::line_capacity + 0x20, page_ra = page_frame - 4;

}  // namespace

// Builds the record the other routines here take in a0 and returns it in v0. The text's address is
// tested before anything is allocated.
void ovl1_func_800BC084(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC084");
    constexpr const char* routine = "ovl1_func_800BC084";
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr text = mips::lw(rdram, addr(D::text));
    if (text == 0) translated::support::stop(routine, "no text to show: the start word is 0 at", D::text);
    const gpr record = call(rdram, ctx, func_800020C0, {R::size, 0});
    if (record == 0) translated::support::stop(routine, "the game heap could not give the text record of", R::size);
    checked(routine, record, R::size);
    for (std::uint32_t b = 0; b < R::size; ++b) mips::sb(rdram, record + b, 0);
    call(rdram, ctx, func_80077130, {mips::lw(rdram, addr(FrontendScene::list)), D::group, D::elements, D::glyphs});
    call(rdram, ctx, func_800799E0, {D::group, D::priority});
    for (std::uint32_t i = 0; i < D::elements; ++i) call(rdram, ctx, func_80079BC8, {D::group, i, addr(D::colour)});
    for (std::uint32_t b : {R::state, R::mode, R::last_page}) mips::sb(rdram, record + b, 0);
    // R::read moves on page by page; R::start stays put, for the interpreter to go back to when
    // the text runs out.
    mips::sw(rdram, record + R::read, text);
    mips::sw(rdram, record + R::start, text);
    ctx->r[mips::v0] = record;
}

// Run when a page switches to scroll mode. The buffers it takes are held until ovl1_func_800BC1FC
// gives them back at the page's end, and the scroll starts from 0 each time.
void ovl1_func_800BC158(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC158");
    constexpr const char* routine = "ovl1_func_800BC158";
    const gpr record = checked(routine, ctx->r[mips::a0], R::size);
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const auto take = [&](std::uint32_t i, std::uint32_t size) {
        const gpr block = call(rdram, ctx, func_800020C0, {size, 0});
        if (block == 0) translated::support::stop(routine, "the game heap could not give a scroll buffer of", size);
        mips::sw(rdram, record + R::buffer(i), block);
    };
    for (std::uint32_t i = R::first_heading; i < R::buffer_count; ++i) take(i, R::heading_size);
    take(0, R::column_size);
    take(1, R::column_size);
    store_float(rdram, record + R::scroll, 0.0f);
    store_float(rdram, record + R::speed, image_float(rdram, D::scroll_speed));
}

// The record keeps the old addresses, so this may run only once for each run of
// ovl1_func_800BC158; the scroll page calls it at its '~'.
void ovl1_func_800BC1FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC1FC");
    const gpr record = checked("ovl1_func_800BC1FC", ctx->r[mips::a0], R::size);
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t i = 0; i < R::buffer_count; ++i) call(rdram, ctx, func_8000227C, {mips::lw(rdram, record + R::buffer(i))});
}

// Reads one page from R::read and returns a mask of the elements it filled, or 0 when it laid out
// no line or met the scroll mode. Plain characters gather in the line buffer; flush places them as
// an element when the next style command or the page end comes.
void ovl1_func_800B88CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B88CC");
    constexpr const char* routine = "ovl1_func_800B88CC";
    const gpr record = checked(routine, ctx->r[mips::a0], R::size);
    const Frame frame(rdram, ctx, page_frame, page_ra);
    const gpr line = frame.slot(line_slot);
    std::uint32_t length = 0;
    mips::sb(rdram, line, 0);

    float y = 0.0f, saved_y = 0.0f;
    // n is the element of the line being gathered. From -1, the first flush draws nothing and only
    // moves n to 0, so text before the first #s is dropped. g is the number of columns in a row
    // and c the current one.
    std::int32_t n = -1, g = -1, c = 0;
    std::uint32_t style = 0;
    call(rdram, ctx, func_80079BA0, {D::centred, D::width, 0});

    // Uses the column and y in force when the line ends, but the style set before it began, since
    // 's' changes the style only after flushing.
    const auto flush = [&](std::uint32_t with) {
        if (n >= 0 && n < static_cast<std::int32_t>(D::lines)) {
            float x = image_float(rdram, D::line_x);
            if (g == 2) {
                if (c == 1) x = image_float(rdram, D::two_first_x);
                if (c == 2) x += image_float(rdram, D::two_second_shift);
            } else if (g == 3) {
                if (c == 1) x -= image_float(rdram, D::three_first_shift);
                if (c == 3) x += image_float(rdram, D::three_third_shift);
            }
            const std::uint32_t i = static_cast<std::uint32_t>(n);
            call(rdram, ctx, func_80079A70, {D::group, line, i, short_of(x)}, {short_of(y)});
            // A style past the table reads the data block after it, never the host's.
            const gpr size = mips::lw(rdram, checked(routine, addr(D::style_sizes + 4 * with), 4));
            call(rdram, ctx, func_80077CA4, {D::group, i, size});
            // func_80077CA4 leaves its result in f0, which must be taken before element() makes
            // another call.
            const float shift = mips::fpr_s(ctx, 0);
            const gpr e = element(rdram, ctx, routine, i);
            store_float(rdram, e + E::y, load_float(rdram, e + E::y) - shift);
            // The next line starts below this one as it was scaled: an element at 36 with height
            // 18 and a gap of 2 puts y at 56.
            y = load_float(rdram, e + E::y) + height_of(rdram, ctx, routine, e) + image_float(rdram, D::line_gap);
        }
        ++n;
        length = 0;
        mips::sb(rdram, line, 0);
    };

    gpr p = mips::lw(rdram, record + R::read);
    const auto restart = [&] { p = mips::lw(rdram, record + R::start); };
    for (bool page = true; page;) {
        const std::uint32_t ch = byte_at(rdram, routine, p);
        p += 1;
        // The zero ends the page without a flush, so the line being gathered is not placed, and
        // the next call reads from the start of the text.
        if (ch == 0) {
            restart();
            break;
        }
        if (ch != '#') {
            // Past the buffer a line is cut.
            if (length + 1 < D::line_capacity) {
                mips::sb(rdram, line + length, ch);
                mips::sb(rdram, line + length + 1, 0);
                ++length;
            }
            continue;
        }
        const std::uint32_t command = byte_at(rdram, routine, p);
        if (command == 0) {
            restart();
            break;
        }
        p += 1;
        std::uint32_t digit = 0;
        if (command == 'g' || command == 'e' || command == 'm' || command == 'p' || command == 's') {
            const std::uint32_t d = byte_at(rdram, routine, p);
            if (d == 0) {
                restart();
                break;
            }
            p += 1;
            digit = d - '0';
        }
        switch (command) {
            case '#': {
                if (byte_at(rdram, routine, p) == 0) {
                    restart();
                    // The break here leaves only the switch, so page has to end the loop; the
                    // breaks before the switch leave it directly.
                    page = false;
                    break;
                }
                // Skips the byte after ## whatever it is, then the digits that follow: for ##12
                // the 1 goes here and the 2 in the loop. The number isn't used.
                p += 1;
                for (std::uint32_t d = byte_at(rdram, routine, p); d >= '0' && d <= '9'; d = byte_at(rdram, routine, p)) p += 1;
                flush(style);
                page = false;
                break;
            }
            case 'c':
                call(rdram, ctx, func_80079BA0, {D::centred, D::width, 0});
                c = 0;
                break;
            case 'l':
                call(rdram, ctx, func_80079BA0, {D::left, D::width, 0});
                c = 0;
                break;
            case 'r':
                call(rdram, ctx, func_80079BA0, {D::right, D::width, 0});
                c = 0;
                break;
            case 'g':
                g = static_cast<std::int32_t>(digit);
                // Remembers the top of the row. Each 'e' goes back to it, so columns stand side by
                // side: after lines that took y from 120 to 150, 'e' puts it at 120 again.
                saved_y = y;
                break;
            case 'e':
                c = static_cast<std::int32_t>(digit);
                y = saved_y;
                break;
            case 'm':
                mips::sb(rdram, record + R::mode, digit);
                // Compared as the byte the record holds. The early return saves the position just
                // after the command, where the scroll page starts reading, and its 0 sends
                // ovl1_func_800B85F4 to look at the mode.
                if ((digit & 0xFF) == R::scroll_mode) {
                    mips::sw(rdram, record + R::read, p);
                    ctx->r[mips::v0] = 0;
                    return;
                }
                break;
            case 'p': {
                const std::int32_t h = static_cast<std::int16_t>(mips::lo32(call(rdram, ctx, func_80079EC8, {D::group})));
                y += image_float(rdram, D::pause_scale) * static_cast<float>(static_cast<std::int32_t>(digit)) * static_cast<float>(h);
                break;
            }
            case 'q':
                // Does not end the page; it makes the holding state finish the text instead of
                // fading out.
                mips::sb(rdram, record + R::last_page, 1);
                break;
            case 's':
                flush(style);
                style = digit;
                break;
            default:
                break;
        }
    }
    mips::sw(rdram, record + R::read, p);

    // Lines past the sixteenth were not drawn: the mask covers the elements.
    const std::uint32_t used = static_cast<std::uint32_t>(std::clamp<std::int32_t>(n, 0, D::lines));
    const std::uint32_t mask = used > 0 ? mips::lo32(mips::sllv(1, used)) - 1 : 0;
    if (used > 0) {
        float top = image_float(rdram, D::centring_top), bottom = 0.0f;
        for (std::uint32_t i = 0; i < used; ++i) {
            const gpr e = element(rdram, ctx, routine, i);
            const float ey = load_float(rdram, e + E::y);
            top = std::min(top, ey);
            bottom = std::max(bottom, ey + height_of(rdram, ctx, routine, e));
        }
        // With a share of 0.5, lines from 0 to 60 end up from -30 to 30. The move needs a second
        // pass because the shift depends on every line.
        const float shift = (bottom - top) * image_float(rdram, D::centring_share);
        for (std::uint32_t i = 0; i < used; ++i) {
            const gpr e = element(rdram, ctx, routine, i);
            store_float(rdram, e + E::y, load_float(rdram, e + E::y) - shift);
        }
    }
    ctx->r[mips::v0] = mask;
}

// Lays the scroll page out afresh on each call: R::read stays at the start of the page and only
// R::scroll moves. Rows inside the band go into two column buffers and headings into buffers of
// their own, buffer i feeding element i. Returns 1 once the page is over, otherwise 0.
void ovl1_func_800B8E5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B8E5C");
    constexpr const char* routine = "ovl1_func_800B8E5C";
    const gpr record = checked(routine, ctx->r[mips::a0], R::size);
    const float dt = gpr_float(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 0x40, 0x3C);
    for (std::uint32_t i = 0; i < R::buffer_count; ++i) show(rdram, ctx, routine, i, 0);

    gpr buffers[R::buffer_count];
    std::uint32_t lengths[R::buffer_count] = {};
    float heading_y[R::buffer_count] = {};
    for (std::uint32_t i = 0; i < R::buffer_count; ++i) {
        buffers[i] = mips::lw(rdram, record + R::buffer(i));
        mips::sb(rdram, checked(routine, buffers[i], 1), 0);
    }
    // Text past a buffer's end is cut, and headings past the fourteenth
    // visible one have no element: their text goes nowhere.
    constexpr std::uint32_t nowhere = R::buffer_count;
    const auto append = [&](std::uint32_t b, std::uint32_t ch) {
        if (b >= nowhere) return;
        const std::uint32_t capacity = b < R::first_heading ? R::column_size : R::heading_size;
        if (lengths[b] + 1 >= capacity) return;
        const gpr at = checked(routine, buffers[b] + lengths[b], 2);
        mips::sb(rdram, at, ch);
        mips::sb(rdram, at + 1, 0);
        ++lengths[b];
    };

    std::uint32_t h = R::first_heading, count = R::first_heading, column = 0;
    // Only a newline sets visible, so characters before the first one are not shown.
    bool visible = false, top_found = false;
    float top = 0.0f;
    // Falls as the page scrolls. With a scroll of 50, an offset of 0, rows of 10 and a band from
    // -20, the third newline brings the first visible row, at -20.
    float y = -load_float(rdram, record + R::scroll) - image_float(rdram, D::scroll_offset);
    const float band_top = image_float(rdram, D::band_top), band_bottom = image_float(rdram, D::band_bottom);
    const float skip_limit = image_float(rdram, D::skip_limit), row_scale = image_float(rdram, D::row_scale);
    const float advance = static_cast<float>(static_cast<std::int16_t>(mips::lo32(call(rdram, ctx, func_80079F64, {D::group}))));

    for (gpr p = mips::lw(rdram, record + R::read);; p += 1) {
        const std::uint32_t ch = byte_at(rdram, routine, p);
        if (ch == 0) break;
        if (ch == '\t') {
            column = 1;
        } else if (ch == '~') {
            // Reached only when no row before it lies below the band, since such a row ends the
            // loop. Clearing the mode keeps a following page without lines from being taken for
            // another scroll page. The buffers are given back here, so the routine returns without
            // laying anything out.
            mips::sb(rdram, record + R::mode, 0);
            call(rdram, ctx, ovl1_func_800BC1FC, {record});
            ctx->r[mips::v0] = 1;
            return;
        } else if (ch == '#') {
            if (h < R::buffer_count) {
                column = h;
                heading_y[h] = y;
                // A heading outside the band doesn't use up its slot: h stays, and the next
                // heading takes the same buffer.
                if (visible) count = ++h;
            } else {
                column = nowhere;
            }
        } else if (ch == '\n') {
            if (visible) {
                // Both columns get the newline of the row just ended, so they stay level even
                // where one has no text.
                append(0, '\n');
                append(1, '\n');
            }
            column = 0;
            y += row_scale * advance;
            if (y >= band_top) {
                if (y > band_bottom) break;
                visible = true;
                if (!top_found) {
                    // The first visible row places both columns; the rows after it follow through
                    // their newlines.
                    top = y;
                    top_found = true;
                }
            } else {
                visible = false;
                if (y > skip_limit) break;
            }
        } else if (visible) {
            append(column, ch);
        }
    }

    const float scale = image_float(rdram, D::column_scale);
    const auto column_text = [&](std::uint32_t i, std::int32_t x) {
        call(rdram, ctx, func_80079A70, {D::group, buffers[i], i, mips::sx32(static_cast<std::uint32_t>(x))}, {short_of(top)});
        const gpr e = element(rdram, ctx, routine, i);
        store_float(rdram, e + E::scale_x, scale);
        store_float(rdram, e + E::scale_y, scale);
    };
    call(rdram, ctx, func_80079BA0, {D::right, 0, 0});
    column_text(0, D::left_x);
    call(rdram, ctx, func_80079BA0, {D::left, 0, 0});
    column_text(1, D::right_x);
    call(rdram, ctx, func_80079BA0, {D::centred, D::width, 0});
    for (std::uint32_t m = R::first_heading; m < count; ++m) {
        call(rdram, ctx, func_80079A70, {D::group, buffers[m], m, mips::sx32(static_cast<std::uint32_t>(D::heading_x))},
             {short_of(heading_y[m])});
        call(rdram, ctx, func_80077CA4, {D::group, m, float_gpr(D::heading_size)});
    }
    const float scroll = load_float(rdram, record + R::scroll);
    // Advanced after the layout, so this call shows the old position. Speed 2, dt 1 and a rate of
    // 0.5 add 1.
    store_float(rdram, record + R::scroll, scroll + load_float(rdram, record + R::speed) * dt * image_float(rdram, D::scroll_rate));
    // One bit per element in use: two columns and three headings give 0x1F, which the caller uses
    // to set alpha.
    mips::sw(rdram, record + R::mask, mips::lo32(mips::sllv(1, count)) - 1);
    ctx->r[mips::v0] = 0;
}

// Runs one step of the page states, then sets alpha from the level that step left. A plain page
// goes from reading through fading_in, holding and fading_out back to reading; a scroll page goes
// from reading to scrolling and back. Brightness and dt arrive as float bits in a1 and a2.
void ovl1_func_800B85F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B85F4");
    constexpr const char* routine = "ovl1_func_800B85F4";
    const gpr record = checked(routine, ctx->r[mips::a0], R::size);
    const float brightness = gpr_float(ctx->r[mips::a1]);
    const float dt = gpr_float(ctx->r[mips::a2]);
    const Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr level = record + R::level;
    const auto fade_in = [&] {
        const float l = load_float(rdram, level) + dt * image_float(rdram, D::fade_in_rate);
        store_float(rdram, level, l);
        if (l > image_float(rdram, D::level_top)) {
            store_float(rdram, level, image_float(rdram, D::level_top));
            store_float(rdram, record + R::hold, image_float(rdram, D::hold_time));
            mips::sb(rdram, record + R::state, R::holding);
        }
    };

    switch (mips::lo32(mips::lbu(rdram, record + R::state))) {
        case R::reading: {
            const std::uint32_t mask = mips::lo32(call(rdram, ctx, ovl1_func_800B88CC, {record}));
            mips::sw(rdram, record + R::mask, mask);
            if (mask != 0) {
                // Elements this page doesn't fill may still carry an earlier page's text.
                for (std::uint32_t i = 0; i < D::lines; ++i)
                    if (((mask >> i) & 1) == 0) show(rdram, ctx, routine, i, 0);
                store_float(rdram, level, 0.0f);
                // Set before fade_in, which may already move on to holding; the other order would
                // undo that.
                mips::sb(rdram, record + R::state, R::fading_in);
                fade_in();
            } else if (mips::lo32(mips::lbu(rdram, record + R::mode)) == R::scroll_mode) {
                call(rdram, ctx, ovl1_func_800BC158, {record});
                store_float(rdram, level, 0.0f);
                mips::sb(rdram, record + R::state, R::scrolling);
            } else {
                // A page with neither lines nor scroll leaves the state at reading, so the next
                // step reads the page after it, unless the level passes its top here.
                fade_in();
            }
            break;
        }
        case R::fading_in:
            fade_in();
            break;
        case R::holding: {
            const float t = load_float(rdram, record + R::hold) - dt;
            store_float(rdram, record + R::hold, t);
            if (t < 0.0f) {
                // On the last page the state stays at holding, so the text keeps its level and the
                // flag is set again on each step.
                if (mips::lbu(rdram, record + R::last_page) != 0) {
                    mips::sb(rdram, addr(TextScreen::text_done), 1);
                } else {
                    mips::sb(rdram, record + R::state, R::fading_out);
                }
            }
            break;
        }
        case R::fading_out: {
            const float l = load_float(rdram, level) - dt * image_float(rdram, D::fade_out_rate);
            store_float(rdram, level, l);
            if (l < 0.0f) {
                store_float(rdram, level, 0.0f);
                mips::sb(rdram, record + R::state, R::reading);
            }
            break;
        }
        case R::scrolling: {
            const float l = load_float(rdram, level) + dt / image_float(rdram, D::scroll_fade_period);
            store_float(rdram, level, std::min(l, image_float(rdram, D::scroll_level_top)));
            if (call(rdram, ctx, ovl1_func_800B8E5C, {record, float_gpr(dt)}) != 0) {
                // The scroll routine left R::read at the start of its page, so the text is skipped
                // to just after the '~'. On a zero byte p stays there, and the interpreter then
                // restarts from the beginning.
                gpr p = mips::lw(rdram, record + R::read);
                for (std::uint32_t ch = byte_at(rdram, routine, p); ch != 0; ch = byte_at(rdram, routine, p)) {
                    p += 1;
                    if (ch == '~') break;
                }
                mips::sw(rdram, record + R::read, p);
                store_float(rdram, level, 0.0f);
                mips::sb(rdram, record + R::state, R::reading);
            }
            break;
        }
        default:
            break;
    }

    const std::uint32_t mask = mips::lo32(mips::lw(rdram, record + R::mask));
    // Truncated and cut to a byte: 0.5 times 0.5 times 255 gives 63, while a product of 256 would
    // wrap to 0.
    const std::uint32_t alpha =
        mips::trunc_u_s(brightness * load_float(rdram, level) * image_float(rdram, D::alpha), two_31) & 0xFF;
    for (std::uint32_t i = 0; i < D::lines; ++i)
        if ((mask >> i) & 1) call(rdram, ctx, func_800779E4, {D::group, i, alpha});
}
