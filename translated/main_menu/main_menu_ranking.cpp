// The ranking table view: five of the ten entries a page, each with its
// name, its text and title, its place and three scores. A page slides in,
// stays until its time runs out or the player turns it, and slides out
// before the other page is built; the names pulse in a wave and a marker
// beats beside the player's latest entry.
#include <cstdio>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "pictures/pictures.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::stack_arg;
using translated::support::store_float;
using namespace translated::records;

namespace {

using R = RankingView;
using T = RankingTable;
using N = RankingEntry;
using E = MenuTextElement;
using S = PictureSprite;

constexpr const char* routine = "ovl1_func_800B56F8";

float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

using translated::main_menu::colour_byte;

// Sign-extends a coordinate for a register argument, so that -110 stays negative.
gpr sx(std::int32_t v) { return mips::sx32(static_cast<std::uint32_t>(v)); }

// The frame's buffers.
constexpr std::uint32_t column_room = 48;
// The offsets follow from each other: ordinals at 32, columns at 80, name at 224, empty text at
// 228, line tabs at 232, column tabs at 244, colour at 252, which makes a frame of 264 bytes.
// Enlarging one buffer moves the rest along with it.
constexpr std::uint32_t ordinal_at = 0x20, columns_at = ordinal_at + column_room;  // three columns after it
constexpr std::uint32_t name_at = columns_at + 3 * column_room, empty_at = name_at + 4;
constexpr std::uint32_t line_tabs_at = empty_at + 4, column_tabs_at = line_tabs_at + 12, rgb_at = column_tabs_at + 8;
constexpr std::int32_t frame_size = static_cast<std::int32_t>(rgb_at + 4 + 8);

// Unpacks three scores of five bits each, highest first, and weighs them 4, 2 and 1. Scores 3, 5
// and 7 give 12 + 10 + 7 = 29, and a quarter of that is title 7. From 60 upwards the result is 15,
// though the sum can reach 217.
std::uint32_t title_index(std::uint32_t scores) {
    const std::uint32_t a = (scores >> 10) & 31, b = (scores >> 5) & 31, c = scores & 31;
    const std::uint32_t w = c + 2 * b + 4 * a;
    return w <= 63 ? w >> 2 : 15;
}

// Does one call's work on the table: step moves the phase on and may build a page, then place
// positions what was built. The text buffers are in the caller's stack frame, which is held by
// reference, so the object mustn't outlive that frame. What has to last until the next call is in
// the view record.
class Ranking {
public:
    Ranking(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, gpr table)
        : rdram_(rdram), ctx_(ctx), frame_(frame), table_(table) {}

    // A string-table text, or the frame's empty one when the number has none.
    gpr text_or_empty(std::uint32_t number) {
        const gpr t = call(rdram_, ctx_, func_8004D09C, {number});
        return t != 0 ? t : empty();
    }
    // Reads as an empty text only after build has put the zero there.
    gpr empty() const { return frame_.slot(empty_at); }
    gpr slot(std::uint32_t at) const { return frame_.slot(at); }

    std::uint32_t length(gpr text) { return mips::lo32(call(rdram_, ctx_, strlen_vantor, {text})); }

    // The page's texts appended to the lines buffer, never past its end:
    // what does not fit is left out.
    void append_line(gpr format, gpr first, gpr second) {
        const gpr lines = addr(T::lines);
        const std::uint32_t used = translated::sdk::text_length(rdram_, lines, T::lines_end - T::lines);
        // With room for nothing but the closing zero there is no point in formatting. A second
        // text of 0 selects the form without arguments; a real line never passes 0, as
        // text_or_empty replaces it.
        if (used + 1 >= T::lines_end - T::lines) return;
        const bool fitted = second != 0 ? translated::sdk::format_bounded_texts(rdram_, ctx_, routine, lines + used,
                                                                               T::lines_end - T::lines - used, format, first, second)
                                        : translated::sdk::format_bounded(rdram_, ctx_, routine, lines + used,
                                                                          T::lines_end - T::lines - used, format, 0, false);
        if (!fitted) std::fprintf(stderr, "[aesk] %s: a ranking line does not fit the page's text and is left out\n", routine);
    }
    void drop_last_character() {
        const gpr lines = addr(T::lines);
        const std::uint32_t used = translated::sdk::text_length(rdram_, lines, T::lines_end - T::lines);
        // An empty buffer has no last character.
        if (used > 0) mips::sb(rdram_, lines + used - 1, 0);
    }
    // Writes from the buffer's closing zero onward, so each buffer must start out as an empty
    // text; build sees to that before its row loop.
    void append(gpr buffer, std::uint32_t format, gpr value) {
        call(rdram_, ctx_, sprintf_vantor, {buffer + length(buffer), addr(format), value});
    }
    void append(gpr buffer, std::uint32_t format, gpr value, gpr text) {
        call(rdram_, ctx_, sprintf_vantor, {buffer + length(buffer), addr(format), value, text});
    }
    void set_text(std::uint32_t group, gpr text, std::uint32_t entry, std::int32_t x, std::int32_t y) {
        call(rdram_, ctx_, func_80079A70, {group, text, entry, sx(x)}, {sx(y)});
    }
    void layout(std::uint32_t mode, std::uint32_t a) { call(rdram_, ctx_, func_80079BA0, {mode, a, 0}); }
    gpr element(std::uint32_t group, std::uint32_t entry) {
        return checked(routine, call(rdram_, ctx_, func_800799B0, {group, entry}), E::size);
    }

    // Builds the texts of one page. The five rows are gathered into five tall texts in the line
    // group: 1 holds the lines, 2 the ordinals and 3 to 5 the score columns. The names are
    // separate texts, 2 to 6 in the name group, so that each can pulse by itself. The header is
    // placed last, and then the resting positions are saved for place.
    void build(gpr view) {
        // Tab stops and the columns' x offsets, copied from the data block.
        for (std::uint32_t b = 0; b < 12; ++b) mips::sb(rdram_, slot(line_tabs_at) + b, mips::lbu(rdram_, addr(T::line_tabs + b)));
        for (std::uint32_t b = 0; b < 8; ++b) mips::sb(rdram_, slot(column_tabs_at) + b, mips::lbu(rdram_, addr(T::column_tabs + b)));
        call(rdram_, ctx_, func_80079C0C, {T::line_group, slot(line_tabs_at), 5});
        call(rdram_, ctx_, func_80079C0C, {T::name_group, slot(line_tabs_at), 5});
        layout(1, 0);
        mips::sb(rdram_, slot(ordinal_at), 0);
        mips::sb(rdram_, addr(T::lines), 0);
        for (std::uint32_t c = 0; c < 3; ++c) mips::sb(rdram_, slot(columns_at + column_room * c), 0);
        mips::sb(rdram_, empty(), 0);
        // The row is a signed byte, so a negative value is recognised by the range test below.
        // Pages start at 0 or 5, which gives entries 0 to 4 or 5 to 9.
        const auto first = static_cast<std::int8_t>(mips::lbu(rdram_, view + R::first_row));
        for (std::uint32_t r = 0; r < T::rows; ++r) {
            const std::int32_t i = first + static_cast<std::int32_t>(r);
            if (i < 0 || i >= static_cast<std::int32_t>(N::count))
                translated::support::stop(routine, "a ranking row outside the ten entries", static_cast<std::uint32_t>(i));
            const gpr e = checked(routine, table_ + N::size * static_cast<std::uint32_t>(i), N::size);
            const std::uint32_t scores = mips::lo32(mips::lhu(rdram_, e + N::counts));
            const gpr text = text_or_empty(mips::lo32(mips::lbu(rdram_, e + N::extra)));
            // The title is printed from its second character, when it has one.
            gpr title = text_or_empty(T::first_title_text + title_index(scores));
            // Stepping over the first character of an empty title would skip its closing zero and
            // read whatever follows it.
            if (mips::lbu(rdram_, title) != 0) title = title + 1;
            append_line(addr(T::line_format), text, title);
            // The last character of the line just added is taken off before the line end is put
            // on, so the two calls belong together in this order.
            drop_last_character();
            append_line(addr(T::line_end_format), 0, 0);
            // The first three places have ordinal texts of their own and the rest share the
            // fourth: entry 7 prints the number 8 with text 3 of the set.
            const std::uint32_t ordinal = T::first_ordinal_text + (static_cast<std::uint32_t>(i) < 3 ? static_cast<std::uint32_t>(i) : 3);
            append(slot(ordinal_at), T::ordinal_format, static_cast<gpr>(i + 1), text_or_empty(ordinal));
            append(slot(columns_at), T::score_format, (scores >> 10) & 31);
            append(slot(columns_at + column_room), T::score_format, (scores >> 5) & 31);
            append(slot(columns_at + 2 * column_room), T::score_format, scores & 31);
            // Three characters are copied from the entry, and the zero that ends them is added
            // here.
            for (std::uint32_t b = 0; b < 3; ++b) mips::sb(rdram_, slot(name_at) + b, mips::lbu(rdram_, e + N::name + b));
            mips::sb(rdram_, slot(name_at) + 3, 0);
            // Rows are 51 apart: row 0 is at y = -110, row 1 at -59 and row 4 at 94.
            set_text(T::name_group, slot(name_at), r + 2, -180, 51 * static_cast<std::int32_t>(r) - 110);
        }
        set_text(T::line_group, addr(T::lines), 1, -220, -110);
        set_text(T::line_group, slot(ordinal_at), 2, -209, -102);
        layout(2, 512);
        for (std::uint32_t c = 0; c < 3; ++c) {
            const auto offset = static_cast<std::int16_t>(mips::lhu(rdram_, slot(column_tabs_at) + 2 * c));
            // The column offset is a signed 16-bit value from the tab table. An offset of 300
            // gives x = -153, and the third column is moved one further to the right, to -152.
            set_text(T::line_group, slot(columns_at + column_room * c), c + 3, offset + (c == 2 ? 1 : 0) - 453, -102);
            // Sits inside the loop, so the first column is set under layout(2, 512) and the other
            // two under layout(1, 0).
            layout(1, 0);
        }
        for (std::uint32_t r = 0; r < T::rows; ++r) {
            call(rdram_, ctx_, func_80077CA4, {T::name_group, r + 2, float_gpr(0.71f)});
            call(rdram_, ctx_, func_80079BC8, {T::name_group, r + 2, addr(T::name_rgb)});
        }
        // Here r counts the five texts of the line group, not table rows; the loop covers them all
        // because there happen to be as many texts as rows.
        for (std::uint32_t r = 0; r < T::rows; ++r) {
            call(rdram_, ctx_, func_80079BC8, {T::line_group, r + 1, addr(FrontendScene::group8_rgb)});
            call(rdram_, ctx_, func_80077CA4, {T::line_group, r + 1, float_gpr(1.0f)});
        }
        call(rdram_, ctx_, func_80079C0C, {T::header_group, slot(column_tabs_at), 7});
        set_text(T::header_group, addr(T::header_text), 1, -196, -94);
        call(rdram_, ctx_, func_80059118, {mips::lw(rdram_, addr(FrontendScene::list)), element(T::header_group, 1), T::header_priority});
        call(rdram_, ctx_, func_80079BC8, {T::header_group, 1, addr(T::header_rgb)});
        call(rdram_, ctx_, func_80077CA4, {T::header_group, 1, float_gpr(1.0f)});
        layout(2, 512);
        call(rdram_, ctx_, func_80079C34, {T::line_group});
        call(rdram_, ctx_, func_80079C34, {T::header_group});
        call(rdram_, ctx_, func_80079C34, {T::name_group});
        // The positions are read back from the elements after all three groups have been set and
        // processed. place adds its offsets to these saved values, so the slide doesn't drift.
        for (std::uint32_t r = 0; r < T::rows; ++r) {
            const gpr line = element(T::line_group, r + 1), name = element(T::name_group, r + 2);
            store_float(rdram_, view + R::line_x + 4 * r, load_float(rdram_, line + E::x));
            store_float(rdram_, view + R::line_y + 4 * r, load_float(rdram_, line + E::y));
            store_float(rdram_, view + R::name_x + 4 * r, load_float(rdram_, name + E::x));
            store_float(rdram_, view + R::name_y + 4 * r, load_float(rdram_, name + E::y));
        }
        const gpr header = element(T::header_group, 1);
        store_float(rdram_, view + R::header_x, load_float(rdram_, header + E::x));
        store_float(rdram_, view + R::header_y, load_float(rdram_, header + E::y));
    }

    // One step of the phase; the brightness of the frame.
    float step(gpr view, std::uint32_t controller, float dt, bool input) {
        float t = load_float(rdram_, view + R::timer);
        float o = 0.0f;
        switch (mips::lbu(rdram_, view + R::phase)) {
        case R::show: {
            t = t + dt;
            o = k(rdram_, T::show_brightness);
            // The direction is local until the page turns, so back_time has to be at least
            // show_end or the choice of going back is lost. A page whose time runs out goes
            // forward.
            std::int32_t d = 1;
            if (input) {
                const std::uint32_t pending = mips::lo32(call(rdram_, ctx_, func_8006EAA0, {controller}));
                if ((pending & T::back_buttons) != 0) {
                    t = k(rdram_, T::back_time);
                    d = -1;
                }
                // With both kinds of button pending, the time comes from forward but the direction
                // stays -1.
                if ((pending & T::forward_buttons) != 0) t = k(rdram_, T::forward_time);
            }
            if (t >= k(rdram_, T::show_end)) {
                translated::main_menu::front_end_sound(rdram_, ctx_, T::turn_sound, T::turn_volume);
                mips::sb(rdram_, view + R::direction, static_cast<std::uint32_t>(d));
                t = 0.0f;
                mips::sb(rdram_, view + R::phase, R::leave);
            }
            break;
        }
        case R::leave: {
            const float end = k(rdram_, T::leave_end);
            t = t + dt * k(rdram_, T::leave_rate);
            // The clamp makes the equality test below exact, and it brings the brightness to
            // exactly 0 on the last step.
            if (t > end) t = end;
            o = k(rdram_, T::leave_brightness) * (end - t);
            if (t == end) {
                // A direction of -1 is stored as 255, so it has to be read back as a signed byte.
                const auto d = static_cast<std::int8_t>(mips::lbu(rdram_, view + R::direction));
                // From 0, forward gives 5 and back gives -5, which becomes 5; from 5, forward
                // gives 10, which becomes 0, and back gives 0. With two pages, both directions end
                // on the other page.
                auto first = static_cast<std::int8_t>(mips::lbu(rdram_, view + R::first_row) + 5 * d);
                if (first >= 10) first = 0;
                if (first < 0) first = 5;
                mips::sb(rdram_, view + R::first_row, static_cast<std::uint8_t>(first));
                t = 0.0f;
                mips::sb(rdram_, view + R::phase, R::build);
            }
            break;
        }
        case R::build:
        case R::enter:
        default: {
            // The build is followed by the first step of the entry in the same frame.
            if (mips::lbu(rdram_, view + R::phase) == R::build) {
                build(view);
                mips::sb(rdram_, view + R::phase, R::enter);
            }
            // A phase value outside the four ends here: the timer is stored unchanged and the
            // brightness is 0.
            if (mips::lbu(rdram_, view + R::phase) != R::enter) break;
            const float end = k(rdram_, T::enter_end);
            t = t + dt * k(rdram_, T::enter_rate);
            if (t > end) t = end;
            // The last value of the entry, enter_brightness times enter_end, is followed by
            // show_brightness on the next call; if the two differ, the page jumps.
            o = k(rdram_, T::enter_brightness) * t;
            if (t == end) {
                t = 0.0f;
                mips::sb(rdram_, view + R::phase, R::show);
            }
            break;
        }
        }
        store_float(rdram_, view + R::timer, t);
        return o;
    }

    void place(gpr view, float o, float v) {
        const gpr text_list = mips::lw(rdram_, addr(FrontendScene::text_list));
        for (std::uint32_t e = 0; e < 8; ++e) call(rdram_, ctx_, func_800590CC, {text_list, element(T::line_group, e), 0});
        // The slide is driven by the brightness o and the caller's factor v together, so the table
        // also moves when only v changes.
        const float s = o * v / k(rdram_, T::slide_divisor);
        // The phase is the one step has just left behind, not the one the call began with.
        const bool leaving = mips::lbu(rdram_, view + R::phase) == R::leave;
        for (std::uint32_t r = 0; r < T::rows; ++r) {
            float f = k(rdram_, T::slide_length) * call_float(rdram_, ctx_, func_8005AD34, k(rdram_, T::slide_start) - s);
            // The reversed sign sends a leaving page off to the side opposite to the one it
            // entered from.
            if (leaving) f = -f;
            call(rdram_, ctx_, func_800779E4, {T::line_group, r + 1, 255});
            const float line_y = load_float(rdram_, view + R::line_y + 4 * r);
            // The index is again a text of the line group: the lines and the ordinals move one way
            // and the three score columns the other. The names and the header go along with the
            // score columns.
            store_float(rdram_, element(T::line_group, r + 1) + E::y, r >= 2 ? line_y + f : line_y - f);
            call(rdram_, ctx_, func_800779E4, {T::name_group, r + 2, 254});
            store_float(rdram_, element(T::name_group, r + 2) + E::y, load_float(rdram_, view + R::name_y + 4 * r) + f);
            if (r == 0) {
                call(rdram_, ctx_, func_800779E4, {T::header_group, 1, 254});
                store_float(rdram_, element(T::header_group, 1) + E::y, load_float(rdram_, view + R::header_y) + f);
            }
        }
        const float time = load_float(rdram_, addr(FrontendScene::screen_time));
        for (std::uint32_t r = 0; r < T::rows; ++r) {
            // Each row is given a shifted phase, from 4 steps for the top row down to 0 for the
            // last, which turns the shared time into a wave across the names.
            const float p = call_float(rdram_, ctx_, func_8002B2E0,
                                       k(rdram_, T::pulse_wave) * mips::cvt_s_w(4 - r) / k(rdram_, T::pulse_rows) +
                                           time / k(rdram_, T::pulse_period));
            const float half = k(rdram_, T::pulse_half);
            // With a half of 0.5 this maps the range -1 to 1 onto 0 to 1 before easing.
            const float x = call_float(rdram_, ctx_, func_8005AD34, p * half + half);
            for (std::uint32_t c = 0; c < 3; ++c) {
                const float base = mips::cvt_s_w(mips::lo32(mips::lbu(rdram_, addr(T::pulse_rgb + c))));
                // Blends between the pulse colour and a common floor. With pulse_one at 1, a base
                // of 200, a floor of 60 and x = 0.25, the channel is 50 + 45 = 95.
                mips::sb(rdram_, slot(rgb_at) + c,
                         colour_byte(base * x + (k(rdram_, T::pulse_one) - x) * k(rdram_, T::pulse_floor)));
            }
            call(rdram_, ctx_, func_80079BC8, {T::name_group, r + 2, slot(rgb_at)});
        }
        marker(view, o, v, time);
    }

    void marker(gpr view, float o, float v, float time) {
        // The 1-based place of the player's latest entry, 0 for none.
        const std::uint32_t latest = mips::lo32(mips::lbu(rdram_, addr(GameProgress::address + GameProgress::menu_visited)));
        // Without a latest entry the marker picture is left as it is; it isn't switched off here.
        if (latest == 0) return;
        const std::int32_t m = static_cast<std::int32_t>(latest) - 1;
        const std::int32_t first = static_cast<std::int8_t>(mips::lbu(rdram_, view + R::first_row));
        const gpr list = mips::lw(rdram_, addr(FrontendScene::list));
        const gpr d = checked(routine, call(rdram_, ctx_, ovl1_func_800A4E38, {mips::lw(rdram_, addr(T::marker_widget))}), S::size);
        // A latest place of 7 is entry 6: on the page that starts at 5 it is row 1, while on the
        // page that starts at 0 the picture gets a zero flag and nothing else is changed.
        if (m < first || m >= first + 5) {
            call(rdram_, ctx_, func_800590CC, {list, d, 0});
            return;
        }
        mips::sw(rdram_, d + S::draw_flags, mips::lw(rdram_, d + S::draw_flags) | 0x3);
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram_, d + S::red + b, mips::lbu(rdram_, addr(T::marker_rgba + b)));
        const float xs = k(rdram_, T::marker_x_scale), ys = k(rdram_, T::marker_y_scale);
        store_float(rdram_, d + S::x_scale, xs);
        // The base position is multiplied by the picture's scale, so changing a scale also moves
        // the marker. The lift and the row spacing are added unscaled.
        store_float(rdram_, d + S::x, k(rdram_, T::marker_x) * xs);
        store_float(rdram_, d + S::y_scale, ys);
        store_float(rdram_, d + S::y, k(rdram_, T::marker_y) * ys - k(rdram_, T::marker_lift) +
                                          k(rdram_, T::marker_row) * mips::cvt_s_w(static_cast<std::uint32_t>(m - first)));
        const float beat = call_float(rdram_, ctx_, func_8002B2E0, time / k(rdram_, T::marker_period));
        const std::uint32_t alpha =
            colour_byte((k(rdram_, T::marker_swing) * beat + k(rdram_, T::marker_base)) * o / k(rdram_, T::marker_divisor) * v);
        mips::sb(rdram_, d + S::alpha, alpha);
        // The alpha doubles as the flag, so a marker faded down to 0 is passed as 0, just like one
        // on the other page.
        call(rdram_, ctx_, func_800590CC, {list, d, alpha});
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const Frame& frame_;
    gpr table_;
};

}  // namespace

void ovl1_func_800B56F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B56F8");
    // The table address is taken unchecked here because build checks each entry before it reads
    // it.
    const gpr table = ctx->r[mips::a0];
    const gpr view = checked(routine, ctx->r[mips::a1], R::size);
    const std::uint32_t controller = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const float dt = gpr_float(ctx->r[mips::a3]);
    const float v = gpr_float(stack_arg(rdram, ctx, 0));
    const bool input = (mips::lo32(stack_arg(rdram, ctx, 1)) & 0xFF) != 0;
    const Frame frame(rdram, ctx, frame_size, frame_size - 4);
    Ranking ranking(rdram, ctx, frame, table);
    // step has to come before place: in the build phase it creates the texts and the resting
    // positions that place reads.
    const float o = ranking.step(view, controller, dt, input);
    ranking.place(view, o, v);
}

void ovl1_func_800BB484(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB484");
    const std::uint32_t title = mips::lo32(ctx->r[mips::a0]);
    // Returns the table's text for a title number as it comes. Unlike text_or_empty, it puts
    // nothing in place of a zero result, so the caller has to allow for one.
    ctx->r[mips::v0] = call(rdram, ctx, func_8004D09C, {RankingTable::first_title_text + title});
}
