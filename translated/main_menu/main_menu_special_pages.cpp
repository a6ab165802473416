// The main menu's pages with work of their own, each a sub-state of the
// screen's frame: the yes/no question laid over the panel and the sound
// level adjusted on its bar.
#include <cstdint>

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "frontend_shared/frontend_shared.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "main_menu/main_menu_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "saves/saves.h"
#include "sdk/sdk_routines.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::float_gpr;
using translated::support::image_float;
using namespace translated::records;

namespace translated::main_menu {

namespace {

using P = MenuPanel;
using M = MainMenuScreen;
using C = FrontendScene;

float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

gpr sx(std::int32_t v) { return mips::sx32(static_cast<std::uint32_t>(v)); }

// value moved towards one by rate x the frame step, stopping there: true once it is one.
bool fade_up(MenuScreen& s, float& value, float rate) {
    value = value + rate * s.step;
    if (value > s.one) value = s.one;
    return value == s.one;
}

bool fade_down(MenuScreen& s, float& value, float rate) {
    value = value - rate * s.step;
    if (value < 0.0f) value = 0.0f;
    return value == 0.0f;
}

void alpha(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group, std::uint32_t element, std::uint32_t a) {
    call(rdram, ctx, func_800779E4, {group, element, a & 0xFF});
}

gpr list(std::uint8_t* rdram) { return mips::lw(rdram, addr(C::list)); }

}  // namespace

void run_question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (s.question_step != 2) {
        const float v = s.question_step == 4 ? s.question_fade : s.one - s.question_fade;
        call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(v), 1}, {0});
        alpha(rdram, ctx, P::group, M::question_dim_element, M::question_dim_alpha);
        alpha(rdram, ctx, P::group, M::question_bright_element, M::question_bright_alpha);
        if (s.question_step != 0) alpha(rdram, ctx, P::group, s.question_item, M::question_bright_alpha);
    }
    switch (s.question_step) {
    case 0: {
        const bool in = fade_up(s, s.question_fade, 1.0f);
        for (std::uint32_t b = 0; b < 4; ++b) {
            const float own = mips::cvt_s_w(s.question_colour[b]);
            const float lit = mips::cvt_s_w(mips::lbu(rdram, addr(menu_title_rgb + b)));
            mips::sb(rdram, s.blended + b, colour_byte(own * (s.one - s.question_fade) + lit * s.question_fade));
        }
        call(rdram, ctx, func_80079BC8, {P::group, s.question_item, s.blended});
        alpha(rdram, ctx, P::group, s.question_item, mips::lbu(rdram, s.blended + 3));
        if (in) {
            s.saved_panel = call(rdram, ctx, ovl1_func_800B2C64, {s.panel});
            s.question_step = 1;
            mips::sh(rdram, s.panel + P::mask, mips::lhu(rdram, s.panel + P::mask) | (1u << (s.question_item & 15)));
            mips::sb(rdram, s.panel + P::kind(s.question_item & 7), 0);
        }
        break;
    }
    case 1:
        if (fade_down(s, s.question_fade, 1.0f)) s.question_step = 2;
        break;
    case 2: navigate(rdram, ctx, s); break;
    case 3:
        if (fade_up(s, s.question_fade, 1.0f)) {
            call(rdram, ctx, func_80013944, {s.panel, s.saved_panel, P::size});
            s.question_step = 4;
            s.question_fade = 0.0f;
            call(rdram, ctx, ovl1_func_800BBA10, {s.panel, mips::lhu(rdram, s.panel + P::mask), 0});
            call(rdram, ctx, ovl1_func_800B2FAC, {s.panel, s.controller});
        }
        break;
    case 4:
        if (fade_up(s, s.question_fade, 1.0f)) {
            translated::support::store_float(rdram, s.panel + P::phase, 0.0f);
            s.sub_state = 0;
        }
        break;
    default: break;
    }
}

void run_level(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr levels = addr(GameProgress::address + GameProgress::volumes);
    const gpr level = levels + (s.level_index % GameProgress::volume_count);
    const std::uint32_t cursor = mips::lbu(rdram, s.panel + P::cursor);
    const auto y_offset = static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::y(cursor & 7)));
    const std::int32_t line = static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::base_y)) + P::line * std::int32_t(cursor) -
                              P::half_line * std::int32_t(mips::lbu(rdram, s.panel + P::count)) + y_offset + M::level_line_drop;
    const float y = mips::cvt_s_w(static_cast<std::uint32_t>(line));
    const auto bar = [&](float fade) {
        call(rdram, ctx, ovl1_func_800BBE9C, {list(rdram), float_gpr(fade), float_gpr(y), mips::lbu(rdram, level)});
    };
    const auto labels = [&](float cursor_alpha, float left, float right) {
        alpha(rdram, ctx, P::group, cursor, colour_byte(cursor_alpha));
        alpha(rdram, ctx, M::level_group, M::level_left_element, colour_byte(left));
        alpha(rdram, ctx, M::level_group, M::level_right_element, colour_byte(right));
    };
    switch (s.level_step) {
    case 0: {
        s.remembered_levels = {static_cast<std::uint8_t>(mips::lbu(rdram, levels + 1)),
                               static_cast<std::uint8_t>(mips::lbu(rdram, levels + 2))};
        const gpr at_y = sx(mips::trunc_w_s(y + k(rdram, M::level_lift)));
        const std::uint32_t texts[2] = {M::level_left_text, M::level_right_text};
        const std::uint32_t elements[2] = {M::level_left_element, M::level_right_element};
        const std::int32_t xs[2] = {M::level_left_x, M::level_right_x};
        for (int i = 0; i < 2; ++i) {
            call(rdram, ctx, func_80079A70, {M::level_group, call(rdram, ctx, func_8004D09C, {texts[i]}), elements[i], sx(xs[i])},
                 {at_y});
            call(rdram, ctx, func_80079BC8, {M::level_group, elements[i], addr(C::group8_rgb)});
            call(rdram, ctx, func_80077CA4, {M::level_group, elements[i], float_gpr(s.one)});
        }
        s.level_fade = 0.0f;
        s.level_step = 1;
        break;
    }
    case 1: {
        const bool open = fade_up(s, s.level_fade, k(rdram, M::level_open_rate));
        bar(s.level_fade);
        labels(k(rdram, M::level_open_cursor) * (s.one - k(rdram, M::level_open_dim) * s.level_fade),
               k(rdram, M::level_open_left) * s.level_fade, k(rdram, M::level_open_right) * s.level_fade);
        if (open) s.level_step = 2;
        break;
    }
    case 2: {
        const std::uint32_t held = mips::lo32(call(rdram, ctx, func_8006EA70, {s.controller}));
        const bool sideways = (held & M::sideways) != 0;
        if (mips::lbu(rdram, levels + 1) != s.remembered_levels[0] && !sideways) {
            const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 1;
            front_end_sound(rdram, ctx, M::level_sounds[r], M::level_volume);
            s.remembered_levels[0] = static_cast<std::uint8_t>(mips::lbu(rdram, levels + 1));
        }
        if (mips::lbu(rdram, levels + 2) != s.remembered_levels[1] && !sideways &&
            mips::lw(rdram, addr(C::cleared_word)) == 0) {
            const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 3;
            mips::sh(rdram, addr(M::preview_clip), mips::lhu(rdram, addr(M::preview_choices + 2 * r)));
            mips::sw(rdram, addr(C::cleared_word),
                     call(rdram, ctx, ovl1_func_800AAED0, {addr(M::preview_clip), float_gpr(M::preview_pause), M::preview_volume}));
            s.remembered_levels[1] = static_cast<std::uint8_t>(mips::lbu(rdram, levels + 2));
        }
        if ((held & M::left) != 0) {
            const std::uint32_t l = mips::lbu(rdram, level);
            if (l != 0) mips::sb(rdram, level, l - 1);
            call(rdram, ctx, func_80062EF4, {});
        }
        if ((held & M::right) != 0) {
            const std::uint32_t l = mips::lbu(rdram, level);
            if (l < M::level_top) mips::sb(rdram, level, l + 1);
            call(rdram, ctx, func_80062EF4, {});
        }
        bar(s.one);
        mips::sb(rdram, addr(sound_off_option_byte), mips::lbu(rdram, levels + 2) == 0 ? 1 : 0);
        call(rdram, ctx, ovl1_func_800B2FAC, {s.panel, s.controller});
        if ((mips::lo32(call(rdram, ctx, func_8006EAA0, {s.controller})) & (M::choose | M::b_button)) != 0) {
            front_end_sound(rdram, ctx, M::choose_sound, M::page_volume);
            s.level_fade = 0.0f;
            s.level_step = 3;
        }
        break;
    }
    case 3: {
        const bool closed = fade_up(s, s.level_fade, k(rdram, M::level_close_rate));
        const float rest = s.one - s.level_fade;
        bar(rest);
        labels(k(rdram, M::level_close_cursor) * (s.one - k(rdram, M::level_close_dim) * rest),
               k(rdram, M::level_close_left) * rest, k(rdram, M::level_close_right) * rest);
        if (closed) s.sub_state = 0;
        break;
    }
    default: break;
    }
    // Only the panel's fade and drawing go on under the bar.
    call(rdram, ctx, func_8006EB28, {s.controller, M::choose | M::b_button | M::sideways | M::up_down});
    navigate(rdram, ctx, s);
}

}  // namespace translated::main_menu
