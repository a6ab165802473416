// The main menu's pages with work of their own, each a sub-state of the
// screen's frame: the profile page's erase, reset and leaving, the
// character wheel's fade out, the yes/no question laid over the panel and
// the sound level adjusted on its bar.
#include <cstdint>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "frontend_shared/frontend_shared.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "main_menu/main_menu_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "pictures/pictures.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "saves/saves.h"
#include "sdk/sdk_routines.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::load_float;
using translated::support::store_float;
using translated::support::float_gpr;
using translated::support::image_float;
using namespace translated::records;

namespace translated::main_menu {

namespace {

using P = MenuPanel;
using M = MainMenuScreen;
using C = FrontendScene;
using F = FrontendSlot;
using R = MainMenuScreenRecord;

// One name is reported by every checked() call in these pages, whichever of the page routines is
// running.
constexpr const char* routine = "ovl1_func_800AB350";

// The names handed to this helper are addresses of floats in the game's image, not the floats
// themselves. M::slot_fade_rate is different: it is already a value and goes straight to fade_up.
// Confusing the two still compiles, because an integer address converts to float without
// complaint.
float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

// Keeps a negative coordinate negative when it is widened to a register value, as the label
// positions in run_level may need.
gpr sx(std::int32_t v) { return mips::sx32(static_cast<std::uint32_t>(v)); }

// value moved towards one by rate x the frame step, stopping there: true once it is one.
bool fade_up(MenuScreen& s, float& value, float rate) {
    // With one at 1, rate 1 and a step of 0.25, a value of 0.9 becomes 1.15, is cut to 1 and the
    // call returns true. The exact comparison works because the clamp assigns s.one itself. The
    // value is changed by reference, so a caller that loaded it from a record must store it back.
    value = value + rate * s.step;
    if (value > s.one) value = s.one;
    return value == s.one;
}

// The mirror of fade_up, ending at exactly zero. Calling it again on a value already at zero
// returns true again, so callers have to leave the state once it has finished.
bool fade_down(MenuScreen& s, float& value, float rate) {
    value = value - rate * s.step;
    if (value < 0.0f) value = 0.0f;
    return value == 0.0f;
}

// The level is cut to its low byte, so 256 would come out as 0; callers pass it through
// colour_byte or hand over a byte already in range.
void alpha(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group, std::uint32_t element, std::uint32_t a) {
    call(rdram, ctx, func_800779E4, {group, element, a & 0xFF});
}

gpr list(std::uint8_t* rdram) { return mips::lw(rdram, addr(C::list)); }

// The profile slots' pictures and lines faded by f (f12) with the flags' bytes.
void fade_slots(std::uint8_t* rdram, RegisterContext* ctx, float f, std::uint32_t slots, std::uint32_t lines,
                std::uint32_t current, std::uint32_t leave_others) {
    // The level is the routine's first argument and travels in f12, so the leading 0 in the list
    // merely fills the integer register that this float takes the place of. The fifth argument
    // goes in the second list, for the stack.
    mips::set_fpr_s(ctx, 12, f);
    call(rdram, ctx, ovl1_func_800BB7C8, {0, slots, lines, current}, {leave_others});
}

// Looked up afresh on each call, so the result follows the current slot if that changes between
// frames.
gpr slot_record(std::uint8_t* rdram) { return addr(F::at(current_slot(rdram))); }

// The slot's picture loaded and fully faded in.
bool slot_shown(std::uint8_t* rdram, MenuScreen& s) {
    // Both conditions matter: ready alone is set before the fade has run its course. The time is
    // compared exactly, so it has to stop on the same value as s.one.
    const gpr slot = slot_record(rdram);
    return mips::lbu(rdram, slot + F::ready) != 0 && load_float(rdram, slot + F::time) == s.one;
}

void show_empty_picture(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, ovl1_func_800BC448, {current_slot(rdram), addr(ProfileSlotData::empty_name)});
}

// The current slot's picture at an alpha, drawn translucent.
void slot_alpha(std::uint8_t* rdram, RegisterContext* ctx, float a) {
    // The sprite is found again from the slot's widget on each call and checked for its full size
    // before it is written. The draw flag is merged into the word so that the other flags survive.
    const gpr d = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {mips::lw(rdram, slot_record(rdram) + F::widget)}),
                          PictureSprite::size);
    mips::sb(rdram, d + PictureSprite::alpha, colour_byte(a));
    mips::sw(rdram, d + PictureSprite::draw_flags, mips::lw(rdram, d + PictureSprite::draw_flags) | 0x1);
}

void wheel_frame(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s, float visibility, std::uint32_t input,
                 std::uint32_t pulse) {
    // Visibility is eased before the wheel sees it, so the timer stays linear while the wheel's
    // motion does not. The second list matches the order in which ovl1_func_800B49E0 reads its
    // stack: step, input, sub-state, pulse. The selected character it returns is dropped here.
    const float eased = translated::support::call_float(rdram, ctx, func_8005AD34, visibility);
    call(rdram, ctx, ovl1_func_800B49E0,
         {addr(C::view), mips::lw(rdram, addr(M::wheel)), s.controller, float_gpr(eased)},
         {float_gpr(s.step), input, s.sub_state & 0xFFFF, pulse});
}

}  // namespace

// Two things run side by side: reset_step replaces the slot's picture, while profile_timer runs
// down and fades the lines. Either may finish first, and the page moves on once both are done. A
// reset_step of 0 means there is no picture to replace, so the timer alone decides.
void run_slot_reset(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr record = addr(R::address);
    if (s.reset_step == 1) {
        // The empty picture is asked for once, on the frame the fade completes; step 2 then polls
        // until that picture is loaded and faded in.
        if (fade_up(s, s.reset_timer, M::slot_fade_rate)) {
            s.reset_step = 2;
            show_empty_picture(rdram, ctx);
        }
    } else if (s.reset_step == 2) {
        if (slot_shown(rdram, s)) s.reset_step = 3;
    }
    float timer = load_float(rdram, record + R::profile_timer);
    if (timer > 0.0f) {
        fade_down(s, timer, 1.0f);
        store_float(rdram, record + R::profile_timer, timer);
        // The lines fade out to the half and back in after it.
        const float f = timer > k(rdram, M::reset_half) ? s.one - timer : timer;
        // With one at 1 and the half at 0.5, a timer of 0.75 gives f 0.25 and half the item alpha;
        // at 0.5 the lines are clear, and at 0.25 they are back to half.
        const std::uint32_t a = colour_byte(k(rdram, M::reset_item_alpha) * (s.one - 2.0f * f));
        // When the reset came from item two, the lines before reset_lines_from keep their alpha.
        const std::uint32_t first = mips::lbu(rdram, record + R::from_item_two) != 0 ? M::reset_lines_from : 0;
        for (std::uint32_t i = first; i < M::reset_lines; ++i) alpha(rdram, ctx, P::group, i, a);
        fade_slots(rdram, ctx, s.one - timer, 1, 0, 0, 0);
        const std::uint32_t cursor = mips::lbu(rdram, s.panel + P::cursor);
        const gpr e = checked(routine, call(rdram, ctx, func_800799B0, {P::group, cursor}), MenuTextElement::size);
        // The cursor element's alpha is read after the loop has set the lines, so the cursor line
        // fades along with the item it belongs to.
        const float own = mips::cvt_s_w(mips::lbu(rdram, e + MenuTextElement::alpha));
        alpha(rdram, ctx, P::group, M::cursor_line_element,
              colour_byte((own / k(rdram, M::reset_cursor_divisor)) * (s.visibility * k(rdram, M::reset_cursor_scale))));
        // items_back makes this happen on a single frame of the run-down, so the byte has to be
        // zero when a reset begins.
        if (timer < k(rdram, M::items_back_below) && mips::lbu(rdram, record + R::items_back) == 0) {
            call(rdram, ctx, ovl1_func_800B2E30, {s.panel});
            call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(s.visibility), 0}, {1});
            mips::sb(rdram, record + R::items_back, 1);
        }
    }
    // The local timer already holds this frame's value, so the page can change on the very frame
    // it reaches zero. The renew byte picks the next sub-state and must be read before it is
    // cleared below.
    if (timer == 0.0f && (s.reset_step == 3 || s.reset_step == 0)) {
        s.sub_state = mips::lbu(rdram, record + R::renew) != 0 ? 12 : 6;
        s.reset_step = 0;
        mips::sb(rdram, record + R::from_item_two, 0);
        mips::sb(rdram, record + R::renew, 0);
    }
}

// The slots are drawn once more at level zero on the last frame, before the page is left. The last
// argument flips the low bit of slot_fade, turning 0 into 1 and 1 into 0.
void run_profile_leave(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const bool out = fade_down(s, s.leave_timer, k(rdram, M::profile_leave_rate));
    fade_slots(rdram, ctx, s.leave_timer, 1, 0, 1, s.slot_fade ^ 1);
    if (!out) return;
    // A chosen profile leaves the whole menu; the return keeps the transition back to target 0
    // from starting as well.
    if (s.profile_chosen) {
        leave_menu(rdram, ctx, s);
        return;
    }
    mips::sb(rdram, s.panel + P::back_target, 0);
    s.target = 0;
    start_transition(rdram, ctx, s);
}

void run_erase_question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // The result has two meanings: erase_asked says the question is still open, and any other
    // value is itself the sub-state to enter next. The panel is navigated just while the question
    // stands.
    const std::uint32_t r = mips::lo32(call(rdram, ctx, ovl1_func_800B50E0, {0, 11, float_gpr(s.step), s.panel},
                                            {float_gpr(s.visibility), s.controller}));
    if (r == M::erase_asked) {
        navigate(rdram, ctx, s);
        return;
    }
    s.sub_state = r;
}

// Step 0 fades the old picture out and step 1 waits for the empty one to show. Both the step and
// the timer live in the record, so they must be reset there before the page is entered again.
void run_slot_renewal(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    const gpr record = addr(R::address);
    const gpr step = record + R::renew_step;
    if (mips::lbu(rdram, step) == 0) {
        float timer = load_float(rdram, record + R::renew_timer);
        const bool done = fade_up(s, timer, M::slot_fade_rate);
        store_float(rdram, record + R::renew_timer, timer);
        // The alpha falls as the timer rises. It is written before the picture is swapped, so the
        // old one has reached zero by the time the empty one is requested.
        slot_alpha(rdram, ctx, k(rdram, M::renew_alpha) * (s.one - timer));
        if (done) {
            show_empty_picture(rdram, ctx);
            mips::sb(rdram, step, 1);
        }
    } else if (mips::lbu(rdram, step) == 1) {
        if (slot_shown(rdram, s)) s.sub_state = 6;
    }
}

void run_wheel_out(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    // Input and pulse are both off, so the wheel cannot be steered while it fades, though any
    // speed it has left still coasts. The page to return to is read from the panel after the fade
    // has ended.
    const bool out = fade_down(s, s.wheel_timer, 1.0f);
    wheel_frame(rdram, ctx, s, s.wheel_timer, 0, 0);
    if (!out) return;
    s.target = mips::lbu(rdram, s.panel + P::back_target);
    start_transition(rdram, ctx, s);
}

// The steps are: 0 fades the panel out while the chosen item changes colour, 1 fades the question
// in, 2 waits on navigate, 3 fades the question out and puts the panel back, 4 fades the panel in.
// This switch does not itself move from 2 to 3.
void run_question(std::uint8_t* rdram, RegisterContext* ctx, MenuScreen& s) {
    if (s.question_step != 2) {
        // Steps 0 and 3 raise the fade to take the panel away, and step 1 lowers it to bring the
        // panel back. Step 4 starts again from a fade of zero and uses it directly, so visibility
        // continues from zero without a jump.
        const float v = s.question_step == 4 ? s.question_fade : s.one - s.question_fade;
        call(rdram, ctx, ovl1_func_800B2078, {s.panel, float_gpr(s.step), float_gpr(v), 1}, {0});
        alpha(rdram, ctx, P::group, M::question_dim_element, M::question_dim_alpha);
        alpha(rdram, ctx, P::group, M::question_bright_element, M::question_bright_alpha);
        // In step 0 the colour blend below sets this item's alpha, so the fixed value applies from
        // step 1 on.
        if (s.question_step != 0) alpha(rdram, ctx, P::group, s.question_item, M::question_bright_alpha);
    }
    switch (s.question_step) {
    case 0: {
        const bool in = fade_up(s, s.question_fade, 1.0f);
        for (std::uint32_t b = 0; b < 4; ++b) {
            const float own = mips::cvt_s_w(s.question_colour[b]);
            const float lit = mips::cvt_s_w(mips::lbu(rdram, addr(menu_title_rgb + b)));
            // With one at 1, an own byte of 200, a title byte of 100 and a fade of 0.25, this
            // gives 150 + 25 = 175. All four bytes are blended, and the fourth is also set as the
            // item's alpha below.
            mips::sb(rdram, s.blended + b, colour_byte(own * (s.one - s.question_fade) + lit * s.question_fade));
        }
        call(rdram, ctx, func_80079BC8, {P::group, s.question_item, s.blended});
        alpha(rdram, ctx, P::group, s.question_item, mips::lbu(rdram, s.blended + 3));
        if (in) {
            // Taken before the mask and kind are altered, because step 3 copies P::size bytes from
            // it over the panel and so undoes both changes. Item 3, for example, sets mask bit
            // 0x0008.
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
            // The panel has to be restored before the two calls below, which work from its
            // contents and its mask.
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
    // The remainder keeps the index inside the volumes, whatever level_index holds.
    const gpr level = levels + (s.level_index % GameProgress::volume_count);
    const std::uint32_t cursor = mips::lbu(rdram, s.panel + P::cursor);
    const auto y_offset = static_cast<std::int16_t>(mips::lhu(rdram, s.panel + P::y(cursor & 7)));
    // The halfwords are sign-extended first, so offsets above the base stay negative. Taking off
    // half_line for each item centres the list on base_y when it is half of line, and the bar then
    // follows the cursor's row.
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
        // Levels 1 and 2 are remembered on entry so that step 2 can tell a changed level from one
        // that was merely looked at.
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
        // The cursor item dims while the bar and labels rise from zero. Step 3 uses the same shape
        // with rest falling to zero, which brings the item back.
        labels(k(rdram, M::level_open_cursor) * (s.one - k(rdram, M::level_open_dim) * s.level_fade),
               k(rdram, M::level_open_left) * s.level_fade, k(rdram, M::level_open_right) * s.level_fade);
        if (open) s.level_step = 2;
        break;
    }
    case 2: {
        const std::uint32_t held = mips::lo32(call(rdram, ctx, func_8006EA70, {s.controller}));
        const bool sideways = (held & M::sideways) != 0;
        // The sample sound waits until left and right are released, so sweeping the level plays
        // one sound at the end rather than one per frame.
        if (mips::lbu(rdram, levels + 1) != s.remembered_levels[0] && !sideways) {
            const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 1;
            front_end_sound(rdram, ctx, M::level_sounds[r], M::level_volume);
            s.remembered_levels[0] = static_cast<std::uint8_t>(mips::lbu(rdram, levels + 1));
        }
        // A preview also waits for cleared_word to be zero, and the call's result is stored there.
        // While the word is set the remembered level is left alone, so the change is still noticed
        // later.
        if (mips::lbu(rdram, levels + 2) != s.remembered_levels[1] && !sideways &&
            mips::lw(rdram, addr(C::cleared_word)) == 0) {
            const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {})) & 3;
            mips::sh(rdram, addr(M::preview_clip), mips::lhu(rdram, addr(M::preview_choices + 2 * r)));
            mips::sw(rdram, addr(C::cleared_word),
                     call(rdram, ctx, ovl1_func_800AAED0, {addr(M::preview_clip), float_gpr(M::preview_pause), M::preview_volume}));
            s.remembered_levels[1] = static_cast<std::uint8_t>(mips::lbu(rdram, levels + 2));
        }
        // The level moves by one on each frame the button is held and stops at 0 and level_top.
        // Both tests run, so with both held a level of 5 goes to 4 and back to 5.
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
        // Written after the level has changed, so the option agrees with level 2 within the same
        // frame.
        mips::sb(rdram, addr(sound_off_option_byte), mips::lbu(rdram, levels + 2) == 0 ? 1 : 0);
        call(rdram, ctx, ovl1_func_800B2FAC, {s.panel, s.controller});
        if ((mips::lo32(call(rdram, ctx, func_8006EAA0, {s.controller})) & (M::choose | M::b_button)) != 0) {
            front_end_sound(rdram, ctx, M::choose_sound, M::page_volume);
            // The fade is at one after opening and has to restart from zero, since closing also
            // counts upwards.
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
    // Comes after the switch because the buttons just passed for masking are the ones the switch
    // reads.
    navigate(rdram, ctx, s);
}

}  // namespace translated::main_menu
