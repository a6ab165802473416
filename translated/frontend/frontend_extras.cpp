// The extras screen (front-end state 10): over a backdrop and the model
// gallery, the menu panel's page 11 offers two extras and the music player
// of page 12. A curtain opens it and closes it; in the reduced mode there
// is neither panel nor gallery and A, B or Start leave at once.
#include <algorithm>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "effects/effects.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "frontend/frontend.h"
#include "frontend/frontend_extras.h"
#include "frontend/frontend_text_screen.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "pictures/pictures.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/pictures.h"
#include "sdk/sdk_routines.h"
#include "shots/shots.h"
#include "sky/sky_support.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "tasks/tasks.h"
#include "texture_files/texture_files.h"
#include "video/video.h"

using mips::addr;
using mips::gpr;
using translated::main_menu::front_end_sound;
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

using X = ExtrasScreen;
using P = MenuPanel;
using S = PictureSprite;
using translated::frontend::ExtrasFrame;
using translated::frontend::MusicSwitch;

// Runs one screen from set-up to clean-up around a single ExtrasFrame, with sub_state as its
// switch: 0 opens, 1 reads input, 2 changes the page, 3 closes. Input and choices only store what
// should happen (sub_state, next_page, a music request), and extras_frame carries it out over the
// following frames. The selected entry, the chosen entry and the music handle live in rdram,
// because the music player's code and the text helpers read them there too. The set-up routine
// must run before anything is put into the two draw lists, and the loader job must be started
// before the first frame.
constexpr const char* screen = "ovl1_func_800B9EA0";

float k(std::uint8_t* rdram, std::uint32_t address) { return image_float(rdram, address); }
gpr front_list(std::uint8_t* rdram) { return mips::lw(rdram, addr(FrontendScene::list)); }
gpr back_list(std::uint8_t* rdram) { return mips::lw(rdram, addr(FrontendScene::second_list)); }
gpr panel_at() { return addr(P::address); }
// Read afresh at every use: music_switch_step stores a new handle here when a new piece starts, so
// a copy kept across frames would name the old one.
gpr music_handle(std::uint8_t* rdram) { return mips::lw(rdram, addr(X::music)); }
gpr sprite_of(std::uint8_t* rdram, RegisterContext* ctx, gpr picture) {
    return checked(screen, call(rdram, ctx, ovl1_func_800A4E38, {picture}), S::size);
}
std::uint32_t unlocks(std::uint8_t* rdram) {
    return mips::lo32(mips::lw(rdram, addr(GameProgress::address + GameProgress::second_flags)));
}

// A colour level truncated to a byte: a negative 16-bit value gives 0.
std::uint32_t pulse_byte(float v) {
    // The value passes through 16 bits before the clamp, so it wraps first: 300 gives 255 and -20
    // gives 0, but 40000 becomes -25536 and also gives 0.
    const auto t = static_cast<std::int16_t>(mips::trunc_w_s(v) & 0xFFFF);
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(t, 0, 255));
}

void backdrop_colour(std::uint8_t* rdram, RegisterContext* ctx, ExtrasFrame& f, float dt) {
    // Once the fade has ended the sprite is left alone and keeps the colour last written.
    if (f.backdrop_done) return;
    // The min stores the limit itself rather than a sum close to it, which the exact compare at
    // the end of this function relies on.
    f.backdrop = std::min(k(rdram, X::backdrop_top), f.backdrop + dt * k(rdram, X::backdrop_rate));
    const gpr sprite = sprite_of(rdram, ctx, mips::lw(rdram, addr(X::backdrop)));
    mips::sw(rdram, sprite + S::draw_flags, mips::lw(rdram, sprite + S::draw_flags) | 2);
    using translated::main_menu::colour_byte;
    mips::sb(rdram, sprite + S::red, colour_byte(f.backdrop * k(rdram, X::backdrop_red)));
    mips::sb(rdram, sprite + S::green, colour_byte(f.backdrop * k(rdram, X::backdrop_green)));
    mips::sb(rdram, sprite + S::blue, colour_byte(f.backdrop * k(rdram, X::backdrop_blue)));
    mips::sb(rdram, sprite + S::alpha, 255);
    // An exact float compare, which holds on the frame the min above hands over the limit, as long
    // as backdrop_done and backdrop_top carry the same value.
    if (f.backdrop == k(rdram, X::backdrop_done)) f.backdrop_done = true;
}

// On page 12 the entry that plays pulses while the cursor is off the value.
void playing_pulse(std::uint8_t* rdram, RegisterContext* ctx, const ExtrasFrame& f) {
    const gpr panel = panel_at();
    if (mips::lbu(rdram, panel + P::page) != X::music_page || mips::lbu(rdram, panel + P::cursor) == X::value_item) return;
    // Stepping the selection away from the chosen entry stops the pulse and stepping back resumes
    // it. Both start at 0, so entry 0 counts as chosen before anything has been picked.
    if (mips::lbu(rdram, addr(X::selection)) != mips::lbu(rdram, addr(X::chosen))) return;
    const float r = k(rdram, X::pulse_rate), w = k(rdram, X::pulse_swing), b = k(rdram, X::pulse_blue_swing);
    // The angle is r * (phase + 1), so a phase of 0 starts at r and not at 0.
    const float s = call_float(rdram, ctx, func_8002B2E0, load_float(rdram, panel + P::phase) * r + r);
    const auto c = [&](std::uint32_t i) { return static_cast<float>(mips::lbu(rdram, addr(X::pulse_rgb + i))); };
    // With s at 1 the three channels all stand w below their base colour. With s at -1 red and
    // green stand 3w below it and blue w + 2b, so blue swings by an amount of its own.
    mips::sb(rdram, f.scratch, pulse_byte(c(0) - 2.0f * w + w * s));
    mips::sb(rdram, f.scratch + 1, pulse_byte(c(1) - 2.0f * w + w * s));
    mips::sb(rdram, f.scratch + 2, pulse_byte(c(2) - w - b + b * s));
    // The colour is passed by address, hence the bytes in rdram: scratch is a slot in the frame of
    // ovl1_func_800B9EA0 and is valid only while that routine runs.
    call(rdram, ctx, func_80079BC8, {P::group, X::value_item, f.scratch});
}

// Maps the curtain level to the sprite's size and place. At or below the curtain_still limit the
// geometry is left as it was and the sprite is only switched off.
void place_curtain(std::uint8_t* rdram, RegisterContext* ctx, float level) {
    const gpr curtain = checked(screen, mips::lw(rdram, addr(X::curtain)), S::size);
    const bool shown = level > k(rdram, X::curtain_still);
    if (shown) {
        const float c = call_float(rdram, ctx, func_8005AD34, level) * k(rdram, X::curtain_scale);
        store_float(rdram, curtain + S::x_scale, c);
        store_float(rdram, curtain + S::y_scale, c);
        // The position is a fixed multiple of the scale, so it moves in step with the size:
        // doubling the scale doubles the offset as well.
        const float at = k(rdram, X::curtain_offset) * c;
        store_float(rdram, curtain + S::x, at);
        store_float(rdram, curtain + S::y, at);
    }
    call(rdram, ctx, func_800590CC, {front_list(rdram), curtain, shown ? 1u : 0u});
}

// The selected entry's name into item 1, drawn again where it stands.
void show_value(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t entry = mips::lbu(rdram, addr(X::selection));
    // The check comes before the table address is formed, so an entry past the end stops here
    // instead of reading a name pointer from whatever follows the table.
    if (entry >= MusicEntry::count) translated::support::stop(screen, "music list entry outside the list", entry);
    const gpr panel = panel_at();
    const gpr text = checked(screen, mips::lw(rdram, panel + P::text(X::value_item)), 1);
    call(rdram, ctx, func_80007D2C, {text, mips::lw(rdram, addr(MusicEntry::at(entry) + MusicEntry::name))});
    // Must follow the text change, since the item is placed again for the name it now holds.
    translated::main_menu::place_item(rdram, ctx, screen, panel, X::value_item, false);
}

// The shared way out for B and the back item: it fades the current piece to 0 and starts the
// closing sub-state. The screen goes on running until the curtain has closed.
void leave_with(std::uint8_t* rdram, RegisterContext* ctx, ExtrasFrame& f, std::uint32_t fade) {
    front_end_sound(rdram, ctx, X::take_sound, X::take_volume);
    call(rdram, ctx, func_8007DF44, {0, fade, music_handle(rdram), 1});
    f.sub_state = 3;
}

// Acts on the item under the cursor by its kind. Page changes and exits are only noted in f. A
// stepped selection is stored and shown at once, and a play request is picked up by
// music_switch_step later in the same frame.
void choose(std::uint8_t* rdram, RegisterContext* ctx, ExtrasFrame& f) {
    const gpr panel = panel_at();
    // The remainder keeps the index inside the panel's per-item arrays whatever the cursor byte
    // holds.
    const std::uint32_t cursor = mips::lbu(rdram, panel + P::cursor) % P::items_max;
    switch (mips::lbu(rdram, panel + P::kind(cursor))) {
        case X::kind_page: {
            const std::uint32_t a = mips::lo32(mips::lw(rdram, panel + P::action(cursor)));
            const std::uint32_t flags = unlocks(rdram);
            // Only these two targets need an unlock bit. An item leading to any other page passes
            // straight to the last branch.
            if ((a == X::music_page && (flags & code_extras_music) == 0) ||
                (a == X::second_extra && (flags & code_extras_second) == 0)) {
                front_end_sound(rdram, ctx, X::refuse_sound, X::refuse_volume);
            } else if (a == X::second_extra) {
                front_end_sound(rdram, ctx, X::take_sound, X::take_volume);
                // This choice leaves the screen as a bit in the progress flags, ORed in so that
                // the other flags survive. Unlike the back item, it starts no music fade.
                const gpr result = addr(GameProgress::address + GameProgress::flags);
                mips::sw(rdram, result, mips::lw(rdram, result) | progress_leave_after_extras);
                f.sub_state = 3;
            } else {
                front_end_sound(rdram, ctx, X::take_sound, X::take_volume);
                // The panel still shows the old page here. The new one is opened by sub-state 2
                // once the panel level has run down to 0.
                f.next_page = a & 0xFF;
                f.sub_state = 2;
            }
            break;
        }
        case X::kind_start:
            front_end_sound(rdram, ctx, X::start_sound, X::start_volume);
            call(rdram, ctx, func_8007DF44, {0, X::start_fade, music_handle(rdram), 1});
            call(rdram, ctx, func_800166D8, {X::start_mode});
            f.sub_state = 3;
            break;
        case X::kind_back:
            leave_with(rdram, ctx, f, X::back_fade);
            break;
        case X::kind_previous:
        case X::kind_next: {
            front_end_sound(rdram, ctx, X::step_sound, X::step_volume);
            const std::uint32_t s = mips::lbu(rdram, addr(X::selection));
            const bool back = mips::lbu(rdram, panel + P::kind(cursor)) == X::kind_previous;
            // The list is a ring: back from 0 gives the last named entry, and forward from the
            // last gives 0. Only the selection moves; the music stays as it is until play is
            // pressed.
            mips::sb(rdram, addr(X::selection),
                     back ? translated::frontend::previous_music_entry(rdram, s) : translated::frontend::next_music_entry(rdram, s));
            show_value(rdram, ctx);
            break;
        }
        case X::kind_play:
            front_end_sound(rdram, ctx, X::step_sound, X::step_volume);
            // A press during a switch makes its sound but changes nothing. While loading, the
            // request is wiped when the loader's reply arrives, so one stored then would be lost
            // although chosen already named it.
            if (f.music.state == MusicSwitch::idle) {
                const std::uint32_t s = mips::lbu(rdram, addr(X::selection));
                f.music.request = s;
                mips::sb(rdram, addr(X::chosen), s);
            }
            break;
        default:
            break;
    }
}

}  // namespace

namespace translated::frontend {

bool move_cursor(std::uint8_t* rdram, gpr panel, bool forward) {
    // The stored count is capped to the arrays' size, and the early return for 0 also keeps the
    // remainders below from dividing by zero.
    const std::uint32_t count = std::min<std::uint32_t>(mips::lbu(rdram, panel + P::count), P::items_max);
    if (count == 0) return false;
    const std::uint32_t mask = mips::lhu(rdram, panel + P::mask);
    std::uint32_t c = mips::lbu(rdram, panel + P::cursor) % count;
    // The last of the count steps lands on the starting item again. If that is the only usable
    // one, the result is true with the cursor unchanged.
    for (std::uint32_t step = 0; step < count; ++step) {
        // Adding count - 1 steps back without going below zero: with 5 items, 0 goes to (0 + 4) %
        // 5 = 4.
        c = forward ? (c + 1) % count : (c + count - 1) % count;
        const std::uint32_t kind = mips::lbu(rdram, panel + P::kind(c));
        // Bit c of the mask belongs to item c. With 4 items and mask 0x0B, moving forward from 1
        // skips 2, whose bit is clear, and stops at 3 if its kind allows it.
        if (((mask >> c) & 1) != 0 && kind != X::kind_none && kind != X::kind_row) {
            mips::sb(rdram, panel + P::cursor, c);
            return true;
        }
    }
    return false;
}

void extras_input(std::uint8_t* rdram, RegisterContext* ctx, ExtrasFrame& f, float dt) {
    const std::uint32_t pressed = mips::lo32(call(rdram, ctx, func_8006EAA0, {f.controller}));
    if (f.reduced) {
        // No panel has to rise in this mode, so the buttons count from the first frame of
        // sub-state 1.
        if (pressed & X::leave_buttons) {
            front_end_sound(rdram, ctx, X::take_sound, X::take_volume);
            f.sub_state = 3;
        }
        return;
    }
    f.panel += dt;
    // Presses are dropped while the panel is still rising. Once at the top, the level is set back
    // to the limit, and the next frame's dt lifts it over again, so input keeps passing.
    if (!(f.panel > k(rdram, X::panel_top))) return;
    f.panel = k(rdram, X::panel_top);
    const gpr panel = panel_at();
    bool moved = false;
    // move_cursor stands left of the || so that it runs even when moved is already true. With both
    // directions pressed, the cursor goes forward and then back.
    if (pressed & X::forward_buttons) moved = move_cursor(rdram, panel, true) || moved;
    if (pressed & X::back_buttons) moved = move_cursor(rdram, panel, false) || moved;
    if (moved) {
        front_end_sound(rdram, ctx, X::move_sound, X::move_volume);
        // A move restarts the cursor's animation values, so the newly reached item does not
        // continue the old one's cycle.
        store_float(rdram, panel + P::shadow_offset, 0.0f);
        store_float(rdram, panel + P::phase, k(rdram, X::cursor_phase));
    }
    // B is handled first and returns, so a choose button pressed in the same frame is ignored and
    // cannot overwrite next_page or sub_state.
    if (pressed & X::b_button) {
        if (mips::lbu(rdram, panel + P::page) != X::extras_page) {
            front_end_sound(rdram, ctx, X::take_sound, X::take_volume);
            f.next_page = mips::lbu(rdram, panel + P::back_target);
            f.sub_state = 2;
        } else {
            leave_with(rdram, ctx, f, X::back_fade);
        }
        return;
    }
    if (pressed & X::choose_buttons) choose(rdram, ctx, f);
}

bool extras_frame(std::uint8_t* rdram, RegisterContext* ctx, ExtrasFrame& f, float dt) {
    const gpr view = addr(FrontendScene::view);
    backdrop_colour(rdram, ctx, f, dt);
    // The model chain is rebuilt from empty on each frame; a leftover root would link in the
    // previous frame's parts.
    mips::sw(rdram, view + view_record::root, 0);
    switch (f.sub_state) {
        case 0:
            f.curtain -= dt * k(rdram, X::open_rate);
            if (f.curtain < 0.0f) {
                f.curtain = 0.0f;
                f.sub_state = 1;
            }
            break;
        case 1:
            extras_input(rdram, ctx, f, dt);
            break;
        case 2:
            // The page is swapped only with the panel at level 0. Going back to sub-state 1 then
            // lets extras_input raise it again with the new page.
            f.panel -= dt;
            if (f.panel < 0.0f) {
                f.panel = 0.0f;
                call(rdram, ctx, ovl1_func_800B0D04, {f.next_page, f.controller, 0});
                f.sub_state = 1;
            }
            break;
        // Reached with sub_state 3. The level is held at its end value when exit is set, and the
        // caller then leaves without drawing that frame.
        default:
            f.curtain += dt * k(rdram, X::close_rate);
            if (f.curtain > k(rdram, X::close_end)) {
                f.curtain = k(rdram, X::close_end);
                f.exit = true;
            }
            break;
    }
    // Runs after the input, so a piece chosen this frame starts its switch at once, and runs in
    // every sub-state, so a switch goes on through page changes.
    music_switch_step(rdram, ctx, f.music);
    const float level = f.reduced ? 0.0f : f.panel;
    // The last argument tells whether the level changed since the previous frame, so
    // previous_panel may only be updated after this call. In the reduced mode the level stays 0
    // and the flag with it.
    call(rdram, ctx, ovl1_func_800B2078,
         {panel_at(), float_gpr(dt), float_gpr(level), f.panel != f.previous_panel ? 1u : 0u}, {1});
    f.previous_panel = f.panel;
    playing_pulse(rdram, ctx, f);
    place_curtain(rdram, ctx, f.curtain);
    // A zero here means the piece has ended, as in the switch's fading state. The timer counts
    // down only during such frames and is paused, not reset, by sound; auto_done makes it a single
    // start.
    if (!f.auto_done && call(rdram, ctx, func_8007DED4, {music_handle(rdram)}) == 0) {
        f.auto_timer -= dt;
        if (f.auto_timer < 0.0f) {
            // music_switch_step has already run this frame, so this request is taken up on the
            // next one.
            f.music.request = f.reduced ? X::reduced_first_piece : 0;
            f.auto_done = true;
        }
    }
    if (!f.reduced) {
        call(rdram, ctx, ovl1_func_800BAF08,
             {view, f.gallery, float_gpr(k(rdram, X::gallery_level) - f.curtain), float_gpr(dt)});
        translated::sky::push_part(rdram, view + view_record::root, addr(X::gallery_part));
    }
    return f.exit;
}

}  // namespace translated::frontend

// Prepares what both the frame loop and the panel build on. The two draw lists are kept in
// FrontendScene, and the front one must exist before the text group and its elements are attached
// to it.
void ovl1_func_800BAD64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BAD64");
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr view = addr(FrontendScene::view);
    translated::frontend::set_up_view(rdram, X::view_width, X::view_height, X::view_values);
    call(rdram, ctx, func_800129B4, {});
    call(rdram, ctx, func_800129D4, {0});
    call(rdram, ctx, func_800129C4, {1});
    call(rdram, ctx, func_80012A50, {1});
    call(rdram, ctx, func_80012A78, {3});
    call(rdram, ctx, func_80017E0C, {view + view_record::matrix});
    const gpr front = call(rdram, ctx, func_80058FEC, {X::list_size});
    mips::sw(rdram, addr(FrontendScene::list), front);
    mips::sw(rdram, addr(FrontendScene::second_list), call(rdram, ctx, func_80058FEC, {X::list_size}));
    // ovl1_func_800BD404 adds 1 to this counter on each pass of the loop, so it counts this
    // screen's frames from 0.
    mips::sw(rdram, addr(game_frame_counter), 0);
    call(rdram, ctx, func_80077130, {front, P::group, 13, 128});
    call(rdram, ctx, func_80079BA0, {2, 512, 0});
    call(rdram, ctx, func_800799E0, {P::group, 20});
    // The three shadow elements get a priority of their own in the front list, apart from the one
    // given to the group above.
    for (std::uint32_t e : {MenuPanelFrameData::shadow_element, MenuPanelFrameData::title_shadow_element,
                            MenuPanelFrameData::incoming_shadow_element})
        call(rdram, ctx, func_80059118, {front, call(rdram, ctx, func_800799B0, {P::group, e}), X::raised_priority});
    call(rdram, ctx, func_8004DBE0, {});
    call(rdram, ctx, func_8005B4E0, {0, mips::lbu(rdram, addr(GameProgress::address + GameProgress::volumes + 2))});
    call(rdram, ctx, ovl1_func_800A4FE8, {FrontendScene::picture_job_priority});
    call(rdram, ctx, func_8004C218, {32});
    call(rdram, ctx, func_8004BBF8, {addr(X::font_name)});
    call(rdram, ctx, func_80035930, {});
    call(rdram, ctx, func_80037124, {});
    call(rdram, ctx, func_80053E30, {});
    call(rdram, ctx, func_800376E0, {});
}

void ovl1_func_800B9EA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B9EA0");
    translated::frontend::ExtrasFrame f;
    // Taken from the register before the first call, because later calls pass their own arguments
    // through a0.
    f.controller = ctx->r[mips::a0];
    Frame frame(rdram, ctx, 0x58, 0x54);
    f.scratch = frame.slot(0x18);
    const gpr view = addr(FrontendScene::view);
    // Read once on entry, so the mode holds for the whole stay even if the flag changes meanwhile.
    f.reduced = (mips::lo32(mips::lw(rdram, addr(GameProgress::address + GameProgress::second_flags))) & X::reduced_bit) != 0;

    mips::sb(rdram, addr(X::selection), 0);
    mips::sb(rdram, addr(X::chosen), 0);
    call(rdram, ctx, func_80003B90, {});
    call(rdram, ctx, ovl1_func_800BAD64, {});
    call(rdram, ctx, ovl1_func_800BB5FC, {});

    const gpr backdrop = call(rdram, ctx, ovl1_func_800A4C2C,
                              {addr(f.reduced ? X::reduced_backdrop_name : X::backdrop_name), 2, 64, 30},
                              {float_gpr(0.0f), mips::lw(rdram, addr(main_job_id))});
    mips::sw(rdram, addr(X::backdrop), backdrop);
    const gpr backdrop_sprite = sprite_of(rdram, ctx, backdrop);
    call(rdram, ctx, func_80058CC0, {back_list(rdram), backdrop_sprite, X::backdrop_priority});
    call(rdram, ctx, func_800590CC, {back_list(rdram), backdrop_sprite, 1});
    // Coordinates can be negative, so they are sign-extended to the register width the way a
    // 32-bit value is held there.
    call(rdram, ctx, ovl1_func_800A4E04,
         {backdrop, mips::sx32(static_cast<std::uint32_t>(X::backdrop_x)), mips::sx32(static_cast<std::uint32_t>(X::backdrop_y))});

    const gpr curtain = sprite_of(rdram, ctx, call(rdram, ctx, ovl1_func_800A3E80, {addr(X::curtain_name), 64, 64, 1}));
    mips::sw(rdram, addr(X::curtain), curtain);
    mips::sw(rdram, curtain + S::draw_flags, mips::lw(rdram, curtain + S::draw_flags) | X::curtain_flags);
    // Colour 0 with alpha 255 makes the curtain a black one.
    for (std::uint32_t c : {S::red, S::green, S::blue}) mips::sb(rdram, curtain + c, 0);
    mips::sb(rdram, curtain + S::alpha, 255);
    call(rdram, ctx, func_80058CC0, {front_list(rdram), curtain, X::curtain_priority});

    call(rdram, ctx, ovl1_func_800B0D04, {X::extras_page, f.controller, 0});
    // Made in both modes, though extras_frame steps the gallery only when the mode is not reduced.
    f.gallery = call(rdram, ctx, ovl1_func_800BC468, {});
    const gpr slot = call(rdram, ctx, func_8005B468, {X::music_file});
    mips::sw(rdram, addr(X::music), call(rdram, ctx, func_800847E8, {X::sound_bank, X::music_file, slot, 0}));
    // The switch posts its load requests to this job, so it has to exist before the loop. Its
    // counterpart after the loop ends it.
    call(rdram, ctx, ovl1_func_800BC550, {X::loader_priority});
    store_float(rdram, addr(FrontendScene::screen_time), 0.0f);
    // One start value for two countdowns: the curtain falls by dt times open_rate, the timer by
    // plain dt and only while no piece sounds.
    f.curtain = f.auto_timer = k(rdram, X::level_start);

    for (;;) {
        call(rdram, ctx, ovl1_func_800BD404, {});
        // The step comes back in float register 0 and has to be read before another call can
        // overwrite it.
        const float dt = mips::fpr_s(ctx, 0);
        call(rdram, ctx, func_80003724, {});
        call(rdram, ctx, func_8006E830, {});
        const gpr angle = addr(FrontendScene::screen_time);
        store_float(rdram, angle, load_float(rdram, angle) + dt);
        // Leaving here skips both drawing passes, so the frame before this one is the last to be
        // drawn.
        if (translated::frontend::extras_frame(rdram, ctx, f, dt)) break;

        call(rdram, ctx, func_8001277C, {});
        call(rdram, ctx, func_800097C4, {});
        // The view goes out twice. The model chain is set aside for the first pass, which carries
        // only the back list, and is put back for the second with the front list. The backdrop is
        // thus drawn before the models, and each selector is cleared in the pass that does not use
        // it so that no list goes out twice.
        const gpr chain = mips::lw(rdram, view + view_record::root);
        mips::sw(rdram, view + view_record::root, 0);
        mips::sw(rdram, view + view_record::selector0_objects, call(rdram, ctx, func_80058EA8, {back_list(rdram)}));
        mips::sw(rdram, view + view_record::selector1_objects, 0);
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_800127AC, {});
        mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {front_list(rdram)}));
        mips::sw(rdram, view + view_record::selector0_objects, 0);
        mips::sw(rdram, view + view_record::root, chain);
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_80009E3C, {});
        call(rdram, ctx, func_8000A3A8, {});
    }

    call(rdram, ctx, func_8008DA98, {});
    // Blocks until the low byte of the result turns nonzero; no frame is stepped or drawn
    // meanwhile, and the clean-up below starts only afterwards.
    while ((mips::lo32(call(rdram, ctx, func_8008DAE0, {})) & 0xFF) == 0) {
    }
    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, ovl1_func_800A5030, {});
    call(rdram, ctx, func_8005C334, {});
    call(rdram, ctx, ovl1_func_800BC58C, {});
}
