// The timed notice before the first main menu: up to fourteen lines fade
// in, stay for a fixed time and fade out, whatever the pads do; with the
// expanded memory a model swings into view beside them.
#include <algorithm>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "frontend/frontend.h"
#include "frontend/frontend_text_screen.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/text_screen.h"
#include "saves/saves.h"
#include "sky/sky_support.h"
#include "sound/sound_api.h"
#include "video/video.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using N = TimedNotice;

// 2 to the power 31, the first value that no longer fits a signed 32-bit integer; trunc_u_s gets
// it along with each alpha.
constexpr float two_31 = 2147483648.0f;

bool expanded(std::uint8_t* rdram) { return mips::lbu(rdram, addr(expanded_memory_flag)) != 0; }

// Gives all lines the same alpha, cut to a whole number and then to its low byte: 254.9 becomes
// 254, but 256 would wrap to 0. It covers all line_count lines, even when fewer were given text.
void line_alphas(std::uint8_t* rdram, RegisterContext* ctx, float alpha) {
    const std::uint32_t a = mips::trunc_u_s(alpha, two_31) & 0xFF;
    for (std::uint32_t i = 0; i < N::line_count; ++i) call(rdram, ctx, func_800779E4, {N::group, i, a});
}

float k(std::uint8_t* rdram, std::uint32_t address) { return image_float(rdram, address); }

// The model's scale this frame, by the angle, the swing's amplitude and,
// while the lines fade out, their level.
float model_scale(std::uint8_t* rdram, RegisterContext* ctx, translated::frontend::NoticeFrame& f, float angle, float dt) {
    const auto sine = [&](float x) { return call_float(rdram, ctx, func_8002B2E0, x); };
    // A sine swing about swing_base. The same number also serves as a time: once the angle passes
    // it, the amplitude drops by 2 per second down to 0, so an amplitude of 1 is gone in half a
    // second and the scale settles at the base. The lowered amplitude takes effect on the next
    // frame.
    float a = k(rdram, N::swing_scale) * f.amplitude * sine(angle * k(rdram, N::swing_rate)) + k(rdram, N::swing_base);
    if (angle > k(rdram, N::swing_base)) f.amplitude = std::max(0.0f, f.amplitude - 2.0f * dt);
    // Inside this window the scale also follows an easing curve; a quarter second after grow_from
    // the curve is given 2 * 0.25 = 0.5.
    if (angle >= k(rdram, N::grow_from) && angle <= k(rdram, N::grow_to)) {
        const float eased = call_float(rdram, ctx, func_8005AD34, 2.0f * (angle - k(rdram, N::grow_from)));
        a *= k(rdram, N::grow_base) + k(rdram, N::grow_scale) * eased;
    }
    if (f.sub_state == 2) a *= f.level;
    return k(rdram, N::model_scale) * a;
}

}  // namespace

namespace translated::frontend {

// Advances the notice by dt and returns true on the frame its level reaches 0. Sub-state 0 fades
// in, 1 holds and 2 fades out; no pad is read. The caller keeps f between frames.
bool notice_frame(std::uint8_t* rdram, RegisterContext* ctx, NoticeFrame& f, float dt) {
    bool leave = false;
    switch (f.sub_state) {
        case 0:
            // At the end of the fade std::min returns level_top itself and not a rounded sum. The
            // exact comparison with level_held two lines down relies on that, so the two constants
            // have to agree.
            f.level = std::min(k(rdram, N::level_top), f.level + 2.0f * dt);
            line_alphas(rdram, ctx, f.level * k(rdram, N::alpha_in));
            if (f.level == k(rdram, N::level_held)) f.sub_state = 1;
            break;
        case 1:
            f.hold += dt;
            if (f.hold > f.display_time) {
                f.hold = f.display_time;
                f.sub_state = 2;
            }
            break;
        default:
            // std::max returns exactly 0 at the end, which makes the equality test for leaving
            // reliable.
            f.level = std::max(0.0f, f.level - 2.0f * dt);
            line_alphas(rdram, ctx, f.level * k(rdram, N::alpha_out));
            leave = f.level == 0.0f;
            break;
    }
    call(rdram, ctx, ovl1_func_800B63DC, {1, float_gpr(f.level)});

    // The model waits until the lines are fully in, but its angle is the screen's time, which has
    // been running since the notice began.
    if (f.sub_state != 0 && expanded(rdram)) {
        const float angle = load_float(rdram, addr(FrontendScene::screen_time));
        const float s = model_scale(rdram, ctx, f, angle, dt);
        if (s > k(rdram, N::model_shown)) {
            const gpr instance = checked("ovl1_func_800B966C", f.instance, ModelInstance::part(1));
            const gpr m = instance + ModelInstance::matrix;
            // Scale, tilt, turn and then the move into place; the order decides the final matrix.
            call(rdram, ctx, func_800180F0, {m, float_gpr(s), float_gpr(s), float_gpr(s)});
            call(rdram, ctx, func_80017EDC, {m, float_gpr(-5.0f)});
            const float turn = k(rdram, N::turn_base) +
                               k(rdram, N::turn_scale) * call_float(rdram, ctx, func_8002B2E0, angle * k(rdram, N::turn_rate));
            call(rdram, ctx, func_80017F78, {m, float_gpr(turn)});
            call(rdram, ctx, func_80017E4C, {m, float_gpr(0.0f), float_gpr(0.56f), float_gpr(2.41421f)});
            translated::sky::push_part(rdram, addr(FrontendScene::view) + view_record::root,
                                                 instance + ModelInstance::parts);
        }
    }
    return leave;
}

}  // namespace translated::frontend

// Prepares the view, clears the screen's clock and frame counter, and creates the list that holds
// the text group. It must run before ovl1_func_800B9C60, which writes lines into that group.
void ovl1_func_800B9B6C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B9B6C");
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr view = addr(FrontendScene::view);
    translated::frontend::set_up_view(rdram, N::view_width, N::view_height, N::view_values);
    call(rdram, ctx, func_800129B4, {});
    call(rdram, ctx, func_800129D4, {1});
    call(rdram, ctx, func_800129C4, {1});
    call(rdram, ctx, func_80012998, {0, 0, 0});
    call(rdram, ctx, func_80012A50, {0});
    call(rdram, ctx, func_80012A78, {0});
    call(rdram, ctx, func_80017E0C, {view + view_record::matrix});
    // The clock drives the model's swing and its growing window, so it has to start from 0 for
    // each showing.
    store_float(rdram, addr(FrontendScene::screen_time), 0.0f);
    mips::sw(rdram, addr(game_frame_counter), 0);
    const gpr list = call(rdram, ctx, func_80058FEC, {N::list_size});
    mips::sw(rdram, addr(FrontendScene::list), list);
    call(rdram, ctx, func_80077130, {list, N::group, N::elements, N::glyphs});
    call(rdram, ctx, func_800799E0, {N::group, N::priority});
}

// Fills the text group with the lines for the video standard in use, with position, colour and
// size for each. Without the expanded memory only the first standard_lines get text, and another
// vertical offset applies.
void ovl1_func_800B9C60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B9C60");
    // An entry of 0 in a line table is an empty line: the frame's zero word.
    Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr empty = frame.slot(0x18);
    mips::sw(rdram, empty, 0);
    const bool more = expanded(rdram);
    const std::uint32_t offset = more ? N::expanded_offset : N::offset;
    const bool pal = (mips::lo32(call(rdram, ctx, func_80063AE8, {})) & 0xFF) != 0;
    const gpr table = addr(pal ? N::pal_lines : N::lines);
    call(rdram, ctx, func_80079BA0, {2, 640, 0});
    const std::uint32_t lines = more ? N::line_count : N::standard_lines;
    for (std::uint32_t i = 0; i < lines; ++i) {
        const std::int32_t x = i == 8 ? N::line8_x : i == 12 ? N::line12_x : N::line_x;
        const gpr text = mips::lw(rdram, table + 4 * i);
        // The subtraction is signed, so a line may end up above the top edge: a base of 10 with an
        // offset of 30 gives -20, and sx32 keeps that sign in the wide register.
        const std::int32_t y = static_cast<std::int32_t>(mips::lh(rdram, addr(N::base_y + 2 * i))) - static_cast<std::int32_t>(offset);
        call(rdram, ctx, func_80079A70, {N::group, text != 0 ? text : empty, i, mips::sx32(static_cast<std::uint32_t>(x))},
             {mips::sx32(static_cast<std::uint32_t>(y))});
        call(rdram, ctx, func_80079BC8, {N::group, i, addr(i == 8 || i == 12 ? N::other_colour : N::colour)});
        call(rdram, ctx, func_80077CA4, {N::group, i, mips::lw(rdram, addr(N::sizes + 4 * i))});
    }
}

// Shows the notice from start to finish: set-up, text, model, then one pass of the loop per frame
// until notice_frame reports the end, and last a wait for the sound.
void ovl1_func_800B966C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B966C");
    const Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr view = addr(FrontendScene::view);
    call(rdram, ctx, ovl1_func_800B9B6C, {});
    call(rdram, ctx, ovl1_func_800B9C60, {});
    call(rdram, ctx, func_8004DBE0, {});
    call(rdram, ctx, func_8004DCEC, {addr(N::model_asset), 0, 0, 0});
    translated::frontend::NoticeFrame f;
    // The instance is demanded even without the expanded memory, where it is not drawn;
    // notice_frame relies on getting a usable one.
    f.instance = translated::main_menu::required(rdram, "ovl1_func_800B966C", call(rdram, ctx, func_8004E714, {addr(N::model_name)}),
                                                 "no model instance of", N::model_name);
    call(rdram, ctx, func_80050DC0, {f.instance, 0, N::model_flags, 0});
    call(rdram, ctx, func_800166C8, {N::video_mode});
    f.amplitude = k(rdram, N::amplitude);
    f.display_time = k(rdram, expanded(rdram) ? N::expanded_display_time : N::display_time);

    for (;;) {
        call(rdram, ctx, ovl1_func_800BD404, {});
        // The frame time comes back in floating-point register 0, so it must be read before the
        // next call can overwrite it.
        const float dt = mips::fpr_s(ctx, 0);
        call(rdram, ctx, func_80003724, {});
        call(rdram, ctx, func_8006E830, {});
        const gpr angle = addr(FrontendScene::screen_time);
        // The clock moves before notice_frame, which reads it as the model's angle.
        store_float(rdram, angle, load_float(rdram, angle) + dt);
        // The view's root is emptied each frame before notice_frame can push the model; otherwise
        // last frame's part would still be linked in.
        mips::sw(rdram, view + view_record::root, 0);
        // Leaving here skips the drawing calls below, so nothing is drawn for the frame on which
        // the level reaches 0.
        if (translated::frontend::notice_frame(rdram, ctx, f, dt)) break;

        call(rdram, ctx, func_8001277C, {});
        call(rdram, ctx, func_800097C4, {});
        // The text reaches the view through this word, which is filled anew each frame from the
        // list created during set-up.
        mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {mips::lw(rdram, addr(FrontendScene::list))}));
        mips::sw(rdram, view + view_record::selector0_objects, 0);
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_80009E3C, {});
        call(rdram, ctx, func_8000A3A8, {});
    }

    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, func_8008DA98, {});
    while ((mips::lo32(call(rdram, ctx, func_8008DAE0, {})) & 0xFF) == 0) {
    }
}
