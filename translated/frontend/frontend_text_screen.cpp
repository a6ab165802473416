// The text screen shown after the ending: over a backdrop it opens from
// black, starts its music after a short delay and runs the text's pages
// until the last one has been held, then fades to black and returns.
#include <algorithm>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "frontend/frontend.h"
#include "frontend/frontend_text_screen.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "pictures/pictures.h"
#include "records/audio.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/pictures.h"
#include "records/text_screen.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"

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

using T = TextScreen;
using S = PictureSprite;

// Both heads are read from memory on each call, so ovl1_func_800B8530 must have stored them first.
// The names do not follow the drawing order: the frame loop draws this list, with the backdrop, in
// its first pass and second_list, with the curtain, in its second.
gpr front_list(std::uint8_t* rdram) { return mips::lw(rdram, addr(FrontendScene::list)); }
gpr back_list(std::uint8_t* rdram) { return mips::lw(rdram, addr(FrontendScene::second_list)); }

gpr sprite_of(std::uint8_t* rdram, RegisterContext* ctx, gpr picture) {
    return checked("ovl1_func_800B8098", call(rdram, ctx, ovl1_func_800A4E38, {picture}), S::size);
}

// At or below its still level the curtain keeps its last scale and is
// hidden; above it, rescaled by the eased level and shown above the second.
void place_curtain(std::uint8_t* rdram, RegisterContext* ctx, float level) {
    const gpr curtain = checked("ovl1_func_800B8098", mips::lw(rdram, addr(T::curtain)), S::size);
    bool shown = false;
    // The two thresholds are separate: a level above curtain_still but not above curtain_shown
    // resizes the curtain while it stays hidden.
    if (level > image_float(rdram, T::curtain_still)) {
        const float c = call_float(rdram, ctx, func_8005AD34, level) * image_float(rdram, T::curtain_scale);
        store_float(rdram, curtain + S::x_scale, c);
        store_float(rdram, curtain + S::y_scale, c);
        // The offset is taken from the scale just computed, so place and size shrink in step: half
        // the scale gives half the distance from the origin on both axes.
        const float at = image_float(rdram, T::curtain_offset) * c;
        store_float(rdram, curtain + S::x, at);
        store_float(rdram, curtain + S::y, at);
        shown = level > image_float(rdram, T::curtain_shown);
    }
    call(rdram, ctx, func_800590CC, {back_list(rdram), curtain, shown ? 1u : 0u});
}

}  // namespace

namespace translated::frontend {

// Leaves view_record::root alone; text_screen_frame clears that itself each frame. The halves are
// unsigned integer divisions, so a width of 321 puts the centre at 160.
void set_up_view(std::uint8_t* rdram, std::uint32_t width, std::uint32_t height, std::uint32_t values) {
    const gpr view = addr(FrontendScene::view);
    for (int field : {view_record::lights, view_record::selector1_objects, view_record::selector0_objects})
        mips::sw(rdram, view + field, 0);
    mips::sw(rdram, view + view_record::aspect_numerator, width);
    mips::sw(rdram, view + view_record::aspect_denominator, height);
    mips::sw(rdram, view + view_record::centre_x, width / 2);
    mips::sw(rdram, view + view_record::centre_y, height / 2);
    for (std::uint32_t i = 0; i < 3; ++i)
        mips::sw(rdram, view + view_record::field_of_view + 4 * i, mips::lw(rdram, addr(values + 4 * i)));
}

// The sub-state runs 0, 1, 2 and does not go back: text pages while the curtain opens, a hold,
// then the closing fade. Only the last one can return true, when ovl1_func_800A52BC gives a
// nonzero result.
bool text_screen_frame(std::uint8_t* rdram, RegisterContext* ctx, TextScreenFrame& f, float dt) {
    const gpr view = addr(FrontendScene::view);
    // f.music latches the start, since elapsed stays past the delay on the following frames and
    // would start the piece again. The handle goes to T::music, where sub-state 1 picks it up.
    if (f.elapsed > image_float(rdram, T::music_delay) && !f.music) {
        const gpr slot = call(rdram, ctx, func_8005B468, {T::music_file});
        mips::sw(rdram, addr(T::music), call(rdram, ctx, func_800847E8, {T::sound_bank, T::music_file, slot, 0}));
        f.music = true;
    }
    mips::sw(rdram, view + view_record::root, 0);
    bool leave = false;
    switch (f.sub_state) {
        case 0:
            // Lowering the level opens the curtain, because place_curtain scales it by this level.
            // The floor of 0 keeps a long frame from making it negative.
            f.curtain = std::max(0.0f, f.curtain - dt * image_float(rdram, T::curtain_rate));
            call(rdram, ctx, ovl1_func_800B85F4, {f.record, float_gpr(f.text_level), float_gpr(dt)});
            // The flag is tested after the pages have had this frame's step, so the work of
            // sub-state 1 begins on the next frame.
            if (mips::lbu(rdram, addr(T::text_done)) != 0) f.sub_state = 1;
            break;
        case 1:
            // Here the level is a countdown and not a brightness: the pages get a fixed 1.0 while
            // it falls by dt. From 0.5 with steps of 0.2 it goes to 0.3, 0.1 and 0.
            f.text_level = std::max(0.0f, f.text_level - dt);
            call(rdram, ctx, ovl1_func_800B85F4, {f.record, float_gpr(1.0f), float_gpr(dt)});
            // The exact comparison works because std::max yields 0.0f itself. ovl1_func_800A53B8
            // is asked only once the countdown is over; while it returns nonzero, the sub-state
            // stays and asks again next frame.
            if (f.text_level == 0.0f && call(rdram, ctx, ovl1_func_800A53B8, {}) == 0) {
                call(rdram, ctx, ovl1_func_800A519C, {back_list(rdram), view, float_gpr(16.0f)});
                call(rdram, ctx, func_8007DF44, {0, T::music_fade, mips::lw(rdram, addr(T::music)), 1});
                f.sub_state = 2;
            }
            break;
        default:
            leave = call(rdram, ctx, ovl1_func_800A52BC, {back_list(rdram), view, float_gpr(dt)}) != 0;
            break;
    }
    place_curtain(rdram, ctx, f.curtain);
    return leave;
}

}  // namespace translated::frontend

void ovl1_func_800B8530(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B8530");
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr view = addr(FrontendScene::view);
    translated::frontend::set_up_view(rdram, T::view_width, T::view_height, T::view_values);
    call(rdram, ctx, func_800129B4, {});
    call(rdram, ctx, func_80012A50, {0});
    call(rdram, ctx, func_80012A78, {0});
    call(rdram, ctx, func_80017E0C, {view + view_record::matrix});
    mips::sw(rdram, addr(FrontendScene::list), call(rdram, ctx, func_80058FEC, {T::front_size}));
    mips::sw(rdram, addr(FrontendScene::second_list), call(rdram, ctx, func_80058FEC, {T::back_size}));
    mips::sw(rdram, addr(game_frame_counter), 0);
    call(rdram, ctx, ovl1_func_800A4FE8, {T::picture_job_priority});
}

// The bank and music file given here are the same pair text_screen_frame passes when it starts the
// piece, so the two places must change together.
void ovl1_func_800BB6A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB6A0");
    const Frame frame(rdram, ctx, 0x18, 0x14);
    // This screen starts its echo first.
    translated::frontend_shared::start_menu_echo(rdram, ctx, T::sound, 160, 50);
    translated::frontend_shared::open_menu_sounds(rdram, ctx, T::sound_bank, mips::lw(rdram, addr(main_job_id)), T::music_file);
}

void ovl1_func_800B8098(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B8098");
    const Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr view = addr(FrontendScene::view);
    call(rdram, ctx, ovl1_func_800B8530, {});

    const gpr backdrop = call(rdram, ctx, ovl1_func_800A4C2C, {addr(T::backdrop_name), 2, 64, 30},
                              {float_gpr(0.0f), mips::lw(rdram, addr(main_job_id))});
    mips::sw(rdram, addr(T::backdrop), backdrop);
    const gpr backdrop_sprite = sprite_of(rdram, ctx, backdrop);
    call(rdram, ctx, func_80058CC0, {front_list(rdram), backdrop_sprite, T::backdrop_priority});
    call(rdram, ctx, func_800590CC, {front_list(rdram), backdrop_sprite, 1});
    call(rdram, ctx, ovl1_func_800A4E04,
         {backdrop, mips::sx32(static_cast<std::uint32_t>(T::backdrop_x)), mips::sx32(static_cast<std::uint32_t>(T::backdrop_y))});

    call(rdram, ctx, ovl1_func_800BB6A0, {});

    const gpr curtain = sprite_of(rdram, ctx, call(rdram, ctx, ovl1_func_800A3E80, {addr(T::curtain_name), 64, 64, 1}));
    mips::sw(rdram, addr(T::curtain), curtain);
    mips::sw(rdram, curtain + S::draw_flags, mips::lw(rdram, curtain + S::draw_flags) | T::curtain_flags);
    // Black and fully opaque. place_curtain leaves colour and alpha alone, so the picture opens by
    // the curtain's shrinking and hiding, not by a change of transparency.
    for (std::uint32_t c : {S::red, S::green, S::blue}) mips::sb(rdram, curtain + c, 0);
    mips::sb(rdram, curtain + S::alpha, 255);
    call(rdram, ctx, func_80058CC0, {back_list(rdram), curtain, T::curtain_priority});

    translated::frontend::TextScreenFrame f;
    f.record = call(rdram, ctx, ovl1_func_800BC084, {});
    store_float(rdram, addr(FrontendScene::screen_time), 0.0f);
    // Cleared before the loop, since a flag left set would end sub-state 0 on the first frame.
    mips::sb(rdram, addr(T::text_done), 0);
    f.curtain = f.text_level = image_float(rdram, T::level_start);

    for (;;) {
        call(rdram, ctx, ovl1_func_800BD404, {});
        // The step comes back in f0 and is taken at once, because later calls may overwrite that
        // register.
        const float dt = mips::fpr_s(ctx, 0);
        call(rdram, ctx, func_80003724, {});
        call(rdram, ctx, func_8006E830, {});
        const gpr angle = addr(FrontendScene::screen_time);
        store_float(rdram, angle, load_float(rdram, angle) + dt * image_float(rdram, T::angle_rate));
        f.elapsed += dt;
        call(rdram, ctx, func_80003B60, {});
        // Leaving here skips the drawing, so the frame that reports the end is not shown.
        if (translated::frontend::text_screen_frame(rdram, ctx, f, dt)) break;

        call(rdram, ctx, func_8001277C, {});
        call(rdram, ctx, func_800097C4, {});
        // One view is drawn twice with its objects swapped in between: the backdrop's list first,
        // the curtain's after it.
        mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {front_list(rdram)}));
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_800127AC, {});
        mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {back_list(rdram)}));
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_80009E3C, {});
        call(rdram, ctx, func_8000A3A8, {});
    }

    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, ovl1_func_800A53C8, {back_list(rdram), view});
    call(rdram, ctx, ovl1_func_800A5030, {});
    call(rdram, ctx, func_8008DA98, {});
    // Polls with an empty body until the low byte of the result is nonzero; the mask drops the
    // upper bits, so 0x100 still counts as zero.
    while ((mips::lo32(call(rdram, ctx, func_8008DAE0, {})) & 0xFF) == 0) {
    }
    call(rdram, ctx, func_8008DFAC, {});
}
