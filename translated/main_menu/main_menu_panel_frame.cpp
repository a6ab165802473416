// The menu panel's frame: the pulsing highlight, the items' colours and
// fades, the slide-in from alternating sides, the shadows of the title and
// the cursor item; the title's cross-fade; the page-0 status labels.
#include "collision/collision.h"
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "math/math.h"
#include "menu_text/menu_text.h"
#include "pictures/pictures.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "saves/saves.h"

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
using translated::support::store_float;
using namespace translated::records;

namespace {

using P = MenuPanel;
using E = MenuTextElement;

// Ties the memory, the register context and the calling routine's name together, so the three
// routines of this file can address a text by group and element number. An instance lives for one
// call and keeps nothing between calls; what lasts is in the panel record and the text elements.
class Lines {
public:
    Lines(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) : rdram_(rdram), ctx_(ctx), routine_(routine) {}
    float k(std::uint32_t a) const { return image_float(rdram_, a); }
    float ease(float x) { return call_float(rdram_, ctx_, func_8005AD34, x); }
    float sine(float x) { return call_float(rdram_, ctx_, func_8002B2E0, x); }
    // The low byte of the compiler's unsigned conversion, from the threshold at `t`.
    std::uint32_t byte_of(float v, std::uint32_t t) const { return mips::trunc_u_s(v, k(t)) & 0xFF; }
    // Looks the element up afresh at each use and checks the address over the full element size,
    // so the field reads and writes built on it stay inside one record.
    gpr element(std::uint32_t group, std::uint32_t i) {
        return checked(routine_, call(rdram_, ctx_, func_800799B0, {group, i}), E::size);
    }
    void alpha(std::uint32_t group, std::uint32_t i, std::uint32_t a) { call(rdram_, ctx_, func_800779E4, {group, i, a}); }
    void colour(std::uint32_t group, std::uint32_t i, gpr rgb) { call(rdram_, ctx_, func_80079BC8, {group, i, rgb}); }
    // Negative coordinates need the sign extension: -65 must fill the register with its sign and
    // not arrive as a large positive number. The y value is the fifth argument, which the MIPS
    // convention passes on the stack, hence the separate list.
    void text(std::uint32_t group, gpr text, std::uint32_t i, std::int32_t x, std::int32_t y) {
        call(rdram_, ctx_, func_80079A70,
             {group, text, i, mips::sx32(static_cast<std::uint32_t>(x))}, {mips::sx32(static_cast<std::uint32_t>(y))});
    }
    void scale(std::uint32_t group, std::uint32_t i, float s) { call(rdram_, ctx_, func_80077CA4, {group, i, float_gpr(s)}); }
    std::int32_t y_of(std::uint32_t group, std::uint32_t i) {
        return static_cast<std::int32_t>(mips::trunc_w_s(load_float(rdram_, element(group, i) + E::y)));
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const char* routine_;
};

// A highlight channel, truncated and clamped as a 16-bit value.
std::uint32_t channel(float v) {
    // The cut to 16 bits comes before the clamp. So 300 gives 255 and -12.7 gives 0, while 40000
    // wraps to -25536 and also gives 0.
    const auto c = static_cast<std::int16_t>(mips::trunc_w_s(v));
    return c < 0 ? 0u : c > 255 ? 255u : static_cast<std::uint32_t>(c);
}

// Copies in whole words, so the element size has to stay a multiple of four and both addresses
// word-aligned.
void copy_element(std::uint8_t* rdram, gpr to, gpr from) {
    for (std::uint32_t b = 0; b < E::size; b += 4) mips::sw(rdram, to + b, mips::lw(rdram, from + b));
}

// The full copy has to come first, since it would undo the shifted position and the shadow colour.
// The same offset serves both axes, and the four bytes from red on include the alpha, which the
// panel routine sets again afterwards.
void shadow_of(std::uint8_t* rdram, gpr to, gpr from, float dx) {
    copy_element(rdram, to, from);
    store_float(rdram, to + E::x, load_float(rdram, from + E::x) + dx);
    store_float(rdram, to + E::y, load_float(rdram, from + E::y) + dx);
    for (std::uint32_t c = 0; c < 4; ++c) mips::sb(rdram, to + E::red + c, mips::lbu(rdram, addr(MenuPanelFrameData::shadow_rgba + c)));
}

}  // namespace

void ovl1_func_800B2078(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B2078");
    constexpr const char* routine = "ovl1_func_800B2078";
    using K = MenuPanelFrameData;
    // The inputs are the panel in a0, the time step in a1, the fade level f in a2, and two
    // switches. A switch counts as on when it equals exactly 1, not when it is merely non-zero;
    // the one on the stack is compared by its low byte.
    const gpr panel = checked(routine, ctx->r[mips::a0], P::size);
    const float step = gpr_float(ctx->r[mips::a1]);
    const float f = gpr_float(ctx->r[mips::a2]);
    const bool alphas = mips::lo32(ctx->r[mips::a3]) == 1;
    const bool slide = (mips::lo32(translated::support::stack_arg(rdram, ctx, 0)) & 0xFF) == 1;
    const Frame frame(rdram, ctx, 0x30, 0x2C);
    Lines l(rdram, ctx, routine);
    const gpr highlight = frame.slot(0x18);

    // The pulse runs at twice the step and is written back to the panel, so it carries on smoothly
    // from one call to the next.
    const float phase = load_float(rdram, panel + P::phase) + 2.0f * step;
    store_float(rdram, panel + P::phase, phase);
    const float s = l.sine(l.k(K::pulse) * phase + l.k(K::pulse));
    const gpr title_rgb = addr(menu_title_rgb);
    const auto rgb0 = [&](std::uint32_t c) { return mips::cvt_s_w(mips::lo32(mips::lbu(rdram, title_rgb + c))); };
    // Red and green have their swing taken off once more, so with s between -1 and 1 they stay at
    // or below the title colour: at f = 1 and a swing of 20 they run from 40 below it up to it.
    // Blue swings to both sides of its base. At f = 0 red and green rest one swing below and blue
    // rests on its base.
    mips::sb(rdram, highlight, channel(rgb0(0) + f * s * l.k(K::red_swing) - l.k(K::red_swing)));
    mips::sb(rdram, highlight + 1, channel(rgb0(1) + f * s * l.k(K::green_swing) - l.k(K::green_swing)));
    mips::sb(rdram, highlight + 2, channel(rgb0(2) + l.k(K::blue_swing) * s * f));

    const std::uint32_t a = l.byte_of(l.k(K::alpha) * l.ease(f), K::alpha_threshold);
    // The distance and the side are shared by all texts of one call and change with every use of
    // slid, so the order of the uses fixes where each text comes from. With a start of 100 and
    // steps of 20, the title is moved by +100e, the first shown item by -120e and the second by
    // +140e.
    float d = l.k(K::slide);
    bool negative = false;
    // Successive texts slide in from alternating sides, each further out.
    const auto slid = [&](float rest, std::uint32_t ease_at, std::uint32_t step_at) {
        float e = l.ease(l.k(ease_at) - f);
        if (negative) e = -e;
        negative = !negative;
        const float x = rest + e * d;
        d = d + l.k(step_at);
        return x;
    };
    const std::uint32_t page = mips::lbu(rdram, panel + P::page);
    if (slide) {
        // The offset is added to the resting x kept in the panel and not to the element's present
        // x; otherwise the offsets would add up from call to call.
        store_float(rdram, l.element(P::group, K::title_element) + E::x,
                    slid(load_float(rdram, panel + P::title_rest_x), K::title_ease, K::title_slide_step));
        if (page == 8) {
            // While the picture_still byte is zero the tint follows the fade; otherwise a constant
            // takes its place and the tint holds still. The one level g goes to all three
            // channels, each with its own conversion threshold.
            const float t = mips::lbu(rdram, addr(K::picture_still)) == 0 ? f : l.k(K::tint_still);
            const float g = l.k(K::tint_scale) * (l.k(K::tint_one) - l.ease(t) / l.k(K::tint_divisor));
            const gpr picture = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, addr(K::tinted_picture))}),
                                        PictureSprite::size);
            mips::sw(rdram, picture + PictureSprite::draw_flags, mips::lw(rdram, picture + PictureSprite::draw_flags) | 0x2);
            for (std::uint32_t c = 0; c < 3; ++c)
                mips::sb(rdram, picture + PictureSprite::red + c, l.byte_of(g, K::tint_thresholds + 4 * c));
            mips::sb(rdram, picture + PictureSprite::alpha, 255);
        }
    }

    const std::uint32_t n = mips::lbu(rdram, panel + P::count);
    const std::uint32_t mask = mips::lhu(rdram, panel + P::mask);
    const std::uint32_t cursor = mips::lbu(rdram, panel + P::cursor);
    // The count is bounded by items_max so that a larger byte in the panel can't lead past the
    // per-item fields.
    for (std::uint32_t i = 0; i < n && i < P::items_max; ++i) {
        // A clear bit leaves the item untouched, and it uses up no turn of the slide: with mask
        // 101 in binary, items 0 and 2 come in from opposite sides.
        if (((mask >> i) & 1) == 0) continue;
        // The profile page's name and its title light up together.
        const bool lit = i == cursor || (page == 1 && cursor == 0 && i == 1);
        const gpr rgb = lit ? highlight : mips::lbu(rdram, panel + P::kind(i)) == 0 ? title_rgb : addr(K::normal_rgb);
        l.colour(P::group, i, rgb);
        // Colours are renewed on every call, as the highlight pulses even when the fade has ended.
        // An item slides only with both switches on, whereas the title needs just the slide
        // switch.
        if (!alphas) continue;
        l.alpha(P::group, i, a);
        if (slide) store_float(rdram, l.element(P::group, i) + E::x, slid(load_float(rdram, panel + P::resting_x(i)), K::item_ease, K::item_slide_step));
    }

    const float cap = l.k(K::shadow_cap);
    float shadow = load_float(rdram, panel + P::shadow_offset);
    // The work stops once the offset has reached its cap and the fade is far enough along. Both
    // are needed, because the title's shadow offset grows with f and the cursor's with its own
    // timer. After that the copies are not renewed, so a new cursor item gets its shadow here only
    // when shadow_offset is below the cap again or f has dropped.
    if (!(shadow >= cap && f >= l.k(K::shadow_still))) {
        shadow = shadow + step * l.k(K::shadow_rate);
        if (shadow > cap) shadow = cap;
        store_float(rdram, panel + P::shadow_offset, shadow);
        // Runs after the item loop so that the copies pick up the x positions of this call's
        // slide.
        shadow_of(rdram, l.element(P::group, K::title_shadow_element), l.element(P::group, K::title_element), f * cap);
        shadow_of(rdram, l.element(P::group, K::shadow_element), l.element(P::group, cursor), shadow);
    }
    // Taking the alpha from the cursor item makes its shadow fade along with it: an item at 0 has
    // a shadow at 0.
    const float cursor_alpha = mips::cvt_s_w(mips::lo32(mips::lbu(rdram, l.element(P::group, cursor) + E::alpha)));
    l.alpha(P::group, K::shadow_element,
            l.byte_of(cursor_alpha / l.k(K::cursor_shadow_divisor) * f * l.k(K::cursor_shadow_alpha), K::cursor_shadow_threshold));
    l.alpha(P::group, K::title_shadow_element, l.byte_of(f * l.k(K::title_shadow_alpha), K::title_shadow_threshold));
    l.alpha(P::group, K::title_element, a);
}

void ovl1_func_800B2740(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B2740");
    constexpr const char* routine = "ovl1_func_800B2740";
    using K = MenuPanelFrameData;
    using T = MenuTitleChangeData;
    const gpr panel = checked(routine, ctx->r[mips::a0], P::size);
    const float step = gpr_float(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 0x28, 0x24);
    Lines l(rdram, ctx, routine);
    const gpr pending = mips::lw(rdram, panel + P::pending_title);
    float timer = load_float(rdram, panel + P::title_timer);
    // A change starts when a title is pending and no fade is running. The exact comparison with
    // zero works because the countdown below is clamped to exactly 0.0. The incoming pair is laid
    // out at the present title's height.
    if (pending != 0 && timer == 0.0f) {
        const gpr title = l.element(P::group, K::title_element);
        const float y = load_float(rdram, title + E::y);
        l.text(P::group, pending, K::incoming_element, T::x, static_cast<std::int32_t>(mips::trunc_w_s(y)));
        l.text(P::group, pending, K::incoming_shadow_element, T::shadow_x,
               static_cast<std::int32_t>(mips::trunc_w_s(y + l.k(T::shadow_y))));
        // One constant gives both the scale of the incoming title and the length of the fade, so
        // changing it changes both.
        l.scale(P::group, K::incoming_element, l.k(T::length));
        l.colour(P::group, K::incoming_element, addr(menu_title_rgb));
        timer = l.k(T::length);
        store_float(rdram, panel + P::title_timer, timer);
    }
    // A change started just above falls through to here and takes its first step in the same call.
    if (!(timer > 0.0f)) return;
    timer = timer - step;
    if (timer < 0.0f) timer = 0.0f;
    store_float(rdram, panel + P::title_timer, timer);
    // The old pair fades with the time left and the new pair with the time gone. With lengths of 1
    // and alphas of 255, a timer of 0.25 gives 63 for the old title and 191 for the new one.
    l.alpha(P::group, K::title_element, l.byte_of(timer * l.k(T::old_alpha), T::old_threshold));
    l.alpha(P::group, K::title_shadow_element, l.byte_of(timer * l.k(T::old_shadow_alpha), T::old_shadow_threshold));
    l.alpha(P::group, K::incoming_element, l.byte_of((l.k(T::new_length) - timer) * l.k(T::new_alpha), T::new_threshold));
    l.alpha(P::group, K::incoming_shadow_element,
            l.byte_of((l.k(T::new_shadow_length) - timer) * l.k(T::new_shadow_alpha), T::new_shadow_threshold));
    if (timer != 0.0f) return;
    // At the end the permanent elements take over the text and the incoming pair goes to alpha 0.
    // The pending title is read again here, so one that was replaced during the fade is the one
    // that stays.
    const gpr text = mips::lw(rdram, panel + P::pending_title);
    const float y = load_float(rdram, l.element(P::group, K::title_element) + E::y);
    l.text(P::group, text, K::title_element, T::x, static_cast<std::int32_t>(mips::trunc_w_s(y)));
    l.text(P::group, text, K::title_shadow_element, T::shadow_x, static_cast<std::int32_t>(mips::trunc_w_s(y + l.k(T::end_shadow_y))));
    l.alpha(P::group, K::title_element, T::end_alpha);
    l.alpha(P::group, K::title_shadow_element, T::end_shadow_alpha);
    l.alpha(P::group, K::incoming_element, 0);
    l.alpha(P::group, K::incoming_shadow_element, 0);
    // With the timer at zero, a pending title left in place would start the same fade again on the
    // next call.
    mips::sw(rdram, panel + P::pending_title, 0);
}

void ovl1_func_800AECC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AECC8");
    constexpr const char* routine = "ovl1_func_800AECC8";
    using S = MenuStatusLabels;
    const gpr panel = checked(routine, ctx->r[mips::a0], P::size);
    const float f = gpr_float(ctx->r[mips::a1]);
    // Other pages leave the labels as they are; this routine doesn't hide them.
    if (mips::lbu(rdram, panel + P::page) != 0) return;
    const Frame frame(rdram, ctx, 0x28, 0x24);
    Lines l(rdram, ctx, routine);
    // The one result decides the text, the position and the scale of label 1 together, so each
    // text keeps the placing meant for it.
    const bool ok = call(rdram, ctx, func_80063AE8, {}) != 0;
    if (ok) l.text(S::group, addr(S::first_text), 1, -65, -190);
    else l.text(S::group, addr(S::other_text), 1, -75, -193);
    l.text(S::group, addr(S::first_text), 2, -70, -147);
    l.colour(S::group, 1, addr(S::first_rgba));
    l.colour(S::group, 2, addr(S::second_rgba));
    l.scale(S::group, 1, l.k(ok ? S::first_scale : S::other_scale));
    l.scale(S::group, 2, 0.6f);
    const gpr first = l.element(S::group, 1), second = l.element(S::group, 2);
    store_float(rdram, first + E::scale_y, l.k(S::first_height));
    store_float(rdram, second + E::scale_y, l.k(S::second_height));
    l.alpha(S::group, 1, l.byte_of(l.k(S::alpha) * f, S::alpha_threshold));
    l.alpha(S::group, 2, l.byte_of(f * l.k(S::second_alpha), S::second_threshold));
    // The width factor is multiplied into the field in place, so it relies on the scale being set
    // anew above on each call. Otherwise it would build up: 0.6 with a factor of 0.9 is 0.54, then
    // 0.486.
    for (const gpr e : {first, second}) store_float(rdram, e + E::scale_x, load_float(rdram, e + E::scale_x) * l.k(S::width));
}
