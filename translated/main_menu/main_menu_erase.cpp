// The confirmation before a profile is erased: the panel's items fade out,
// come back as a question with two answers and wait for A or Start; one
// confirmation asks again, the second erases the current slot's profile.
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "saves/saves.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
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

using Q = ProfileErase;
using P = MenuPanel;
using F = FrontendSlot;
using W = MainMenuScreenRecord;
using E = MenuTextElement;

constexpr const char* routine = "ovl1_func_800B50E0";

float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

using translated::main_menu::colour_byte;

using translated::main_menu::front_end_sound;

// Reads the slot as a signed byte, so 0xFF arrives as -1 and is stopped, as is 3 or more. The
// result picks a slot record and the profile to erase, so it has to be one of the three.
std::uint32_t current_slot(std::uint8_t* rdram) {
    const auto slot = static_cast<std::int8_t>(mips::lbu(rdram, addr(ProfileCarousel::current_slot)));
    if (slot < 0 || slot >= static_cast<std::int8_t>(F::count))
        translated::support::stop(routine, "a current profile slot outside 0..2", static_cast<std::uint32_t>(slot) & 0xFF);
    return static_cast<std::uint32_t>(slot);
}

// Lines 2 to 4 and the extra line that follows the cursor item's opacity.
void fade_items(std::uint8_t* rdram, RegisterContext* ctx, gpr panel, float items, float extra_scale, float extra_divisor,
                float v) {
    for (std::uint32_t e = 2; e <= 4; ++e) call(rdram, ctx, func_800779E4, {P::group, e, colour_byte(items)});
    const gpr cursor_element =
        checked(routine, call(rdram, ctx, func_800799B0, {P::group, mips::lbu(rdram, panel + P::cursor)}), E::size);
    const float cursor_alpha = mips::cvt_s_w(mips::lo32(mips::lbu(rdram, cursor_element + E::alpha)));
    call(rdram, ctx, func_800779E4, {P::group, Q::extra_line, colour_byte(cursor_alpha / extra_divisor * (v * extra_scale))});
}

// The second question's item 2 laid out again with its own text and scale.
void lay_out_second(std::uint8_t* rdram, RegisterContext* ctx, gpr panel) {
    constexpr std::uint32_t i = 2;
    mips::sw(rdram, panel + P::text(i), call(rdram, ctx, func_8004D09C, {Q::second_text}));
    store_float(rdram, panel + P::scale(i), k(rdram, Q::second_scale));
    translated::main_menu::place_item(rdram, ctx, routine, panel, i, false);
}

// Handles one frame of waiting and returns what the main routine hands back. With no button it
// gives Q::asked and leaves the phase alone, so the next frame looks again; a first yes gives
// going_on; a refusal or the second yes gives Q::next_state.
std::uint32_t decide(std::uint8_t* rdram, RegisterContext* ctx, gpr panel, std::uint32_t controller, std::uint32_t going_on) {
    const std::uint32_t pending = mips::lo32(call(rdram, ctx, func_8006EAA0, {controller}));
    if ((pending & (Q::a_button | Q::start_button)) == 0) {
        call(rdram, ctx, func_8006EB28, {controller, Q::answer_buttons});
        return Q::asked;
    }
    const bool confirmed = mips::lbu(rdram, panel + P::cursor) == Q::answer;
    const bool second = mips::lbu(rdram, addr(Q::question)) != 0;
    // The timer needs no reset here: phase 1 left it at 0, so the fade-out starts from its
    // beginning again and then brings in the second question.
    if (confirmed && !second) {
        front_end_sound(rdram, ctx, Q::again_sound, Q::again_volume);
        mips::sb(rdram, addr(Q::phase), 0);
        mips::sb(rdram, addr(Q::question), 1);
        return going_on;
    }
    const gpr screen = addr(W::address);
    if (confirmed) {
        front_end_sound(rdram, ctx, Q::erase_sound, Q::erase_volume);
        // The slot is checked before the erase call, so a value outside the three stops the
        // program with nothing erased yet.
        const std::uint32_t slot = current_slot(rdram);
        call(rdram, ctx, func_800639F8, {slot});
        const gpr s = addr(F::at(slot));
        // The slot record is emptied together with the save: its profile address would otherwise
        // still name the erased record, and the carousel takes a nonzero address as a saved
        // profile.
        mips::sw(rdram, s + F::profile, 0);
        mips::sb(rdram, s + F::title, 0);
        mips::sw(rdram, screen + W::renew_timer, 0);
        mips::sb(rdram, screen + W::renew_step, 0);
        mips::sb(rdram, screen + W::renew, 1);
        for (std::uint32_t b = 0; b < F::name_size; ++b) mips::sb(rdram, s + F::name + b, mips::lbu(rdram, addr(Q::erased_name + b)));
    } else {
        front_end_sound(rdram, ctx, Q::refuse_sound, Q::refuse_volume);
    }
    // The erase and a refusal at either question both leave through these lines, so the screen is
    // handed back in the same way.
    mips::sb(rdram, screen + W::items_back, 0);
    mips::sb(rdram, screen + W::from_item_two, 1);
    store_float(rdram, screen + W::profile_timer, k(rdram, Q::end_timer));
    // +0 and -0 alike: no title change runs.
    if (load_float(rdram, panel + P::title_timer) == 0.0f)
        mips::sw(rdram, panel + P::pending_title, call(rdram, ctx, func_8004D09C, {Q::title_text}));
    return Q::next_state;
}

}  // namespace

// Runs the erase question one frame at a time. Mode 1 resets it; other modes run the phase held in
// memory: 0 fades the items out, 1 brings them back as a question, 2 waits for the answer. The
// first yes goes back to phase 0, so an erase takes two full rounds.
void ovl1_func_800B50E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B50E0");
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t going_on = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const float dt = gpr_float(ctx->r[mips::a2]);
    const gpr panel_arg = ctx->r[mips::a3];
    const float v = gpr_float(stack_arg(rdram, ctx, 0));
    const std::uint32_t controller = mips::lo32(stack_arg(rdram, ctx, 1)) & 0xFF;
    if (mode == 1) {
        // The halfword store clears the phase and the byte after it together. The panel argument
        // is not looked at in this mode.
        mips::sh(rdram, addr(Q::phase), 0);
        store_float(rdram, addr(Q::timer), 0.0f);
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr panel = checked(routine, panel_arg, P::size);
    const Frame frame(rdram, ctx, 0x38, 0x34);
    std::uint32_t result = 0;
    float t = load_float(rdram, addr(Q::timer));
    switch (mips::lbu(rdram, addr(Q::phase))) {
    case 0: {
        const float top = k(rdram, Q::fade_out_top);
        // Time runs at double speed here and in phase 1, so a dt of 0.05 moves t by 0.1. The clamp
        // makes t land exactly on top, which the equality test below depends on.
        t = t + 2.0f * dt;
        if (t > top) t = top;
        store_float(rdram, addr(Q::timer), t);
        const float o = top - t;
        fade_items(rdram, ctx, panel, k(rdram, Q::out_alpha) * o, k(rdram, Q::out_extra_scale), k(rdram, Q::out_extra_divisor), v);
        const bool second = mips::lbu(rdram, addr(Q::question)) != 0;
        if (!second) {
            const std::uint32_t current = current_slot(rdram);
            // The other two pictures fade only in the first round. Phase 1 does not bring them
            // back, so at the second question they are as the first fade left them.
            for (std::uint32_t i = 0; i < F::count; ++i)
                if (i != current) store_float(rdram, addr(F::at(i)) + F::opacity, o);
        }
        // A cap below the question's time would hold the fade for ever:
        // the question then comes at the cap.
        const float at = k(rdram, Q::question_time);
        if (t == at || (top < at && t == top)) {
            call(rdram, ctx, ovl1_func_800B2AB4, {panel, Q::row_kind, 0});
            if (second) lay_out_second(rdram, ctx, panel);
            call(rdram, ctx, ovl1_func_800B2078, {panel, float_gpr(dt), float_gpr(v), 0}, {0});
            mips::sb(rdram, addr(Q::phase), 1);
        }
        result = going_on;
        break;
    }
    case 1:
        // t counts back down from where phase 0 stopped, so fade_in_top - t grows and the items
        // come in. The test is strict: a t of exactly 0 waits one more frame before phase 2.
        t = t - 2.0f * dt;
        if (t < 0.0f) {
            t = 0.0f;
            mips::sb(rdram, addr(Q::phase), 2);
        }
        store_float(rdram, addr(Q::timer), t);
        fade_items(rdram, ctx, panel, k(rdram, Q::in_alpha) * (k(rdram, Q::fade_in_top) - t), k(rdram, Q::in_extra_scale),
                   k(rdram, Q::in_extra_divisor), v);
        result = going_on;
        break;
    case 2:
        result = decide(rdram, ctx, panel, controller, going_on);
        break;
    // A phase above 2 changes nothing and returns 0.
    default:
        break;
    }
    ctx->r[mips::v0] = result;
}
