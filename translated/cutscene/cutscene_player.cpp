// The cutscene player, the overlay's entry: one cutscene set up, loaded,
// played frame by frame until its fade to black is done, and cleaned up,
// with the caller's volumes, display record and flags given back and the
// cutscene marked as seen.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "level/level.h"
#include "main_loop/main_loop.h"
#include "menu_support/menu_support.h"
#include "records/camera.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "saves/saves.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"
#include "text/text.h"
#include "texture_files/texture_files.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using G = CutsceneAddresses;
using P = CutscenePlayerState;
using L = CutsceneLater;
using D = CutsceneData;

constexpr const char* routine = "ovl2_play_cutscene_guess";

// The frame: the state record above the outgoing words at sp+16.
constexpr std::int32_t frame_size = 0xA8, ra_slot = 0xA4, state_slot = 0x18, outgoing_word = 0x10;

// The task lists the frame's update message goes to, in order.
constexpr std::uint32_t updated_lists[] = {6, 8, 10, 3, 4, 7, 27};

constexpr gpr flags_word = addr(GameProgress::address + GameProgress::flags);
constexpr gpr volumes = addr(GameProgress::address + GameProgress::volumes);

// The word is read from memory at each use, because this routine changes its bits along the way
// and the routines it calls may do so too.
std::uint32_t flags(std::uint8_t* rdram) { return mips::load_u32(rdram, flags_word); }
void set_flags(std::uint8_t* rdram, std::uint32_t value) { mips::store_u32(rdram, flags_word, value); }

bool seen(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t flag) {
    return (mips::lo32(support::call(rdram, ctx, func_8006385C, {flag & 0xFF})) & 0xFF) != 0;
}

// A cutscene has two seen flags, one for mode 0 and one for the other modes, each found by adding
// the id to its base. The sum is cut to a byte, the range the flag routines are given.
std::uint32_t seen_flag(std::uint32_t id, std::uint32_t mode) { return (id + (mode != 0 ? seen_after : seen_before)) & 0xFF; }

// A routine that takes a fifth word from the caller's outgoing area.
gpr call_with_word(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args, gpr word) {
    // MIPS calls pass four words in registers and keep 16 bytes of stack for them, so the fifth
    // word goes at sp+16. The caller must have its frame set up first, since the address is taken
    // from the current sp.
    mips::sw(rdram, ctx->r[mips::sp] + outgoing_word, word);
    return support::call(rdram, ctx, fn, args);
}

void float_add(std::uint8_t* rdram, std::uint32_t address, float step) {
    support::store_float(rdram, addr(address), support::load_float(rdram, addr(address)) + step);
}

// The first camera slot in use. Data with none has nothing to film: the
// search would run past the slot table.
std::uint32_t first_camera_slot(std::uint8_t* rdram, gpr data, std::uint32_t id) {
    // The whole slot table is checked once, so the scan below can read any slot in it.
    support::checked(routine, data + D::camera_slots, CutsceneCameraSlot::size * D::camera_slot_count);
    for (std::uint32_t i = 0; i < D::camera_slot_count; ++i)
        if (mips::load_u32(rdram, data + D::camera_slot_at(i) + CutsceneCameraSlot::position) != 0) return i;
    support::stop(routine, "no camera slot in use, cutscene", id);
}

// The frame number from which the end begins by itself: 10 before the
// data's frame count, or at once for data shorter than that.
std::uint32_t end_frame(std::uint8_t* rdram, gpr data) {
    const std::uint32_t count = mips::load_u32(rdram, data + D::frame_count);
    // The count is unsigned, so the test must come before the subtraction: 300 gives 290, while 7
    // - 10 would wrap to a huge number and the end would never begin by itself.
    return count >= cutscene_end_margin ? count - cutscene_end_margin : 0;
}

}  // namespace

namespace translated::cutscene {

// Progress is a fraction of the cutscene's length, not a time. A step of 0.5 at speed 1 in a
// length of 10 adds 0.05. Once past the bound it stays there, however long the fade still runs.
float advanced_progress(float progress, float step, float speed, float length, float bound) {
    progress = progress + step * speed / length;
    return bound < progress ? bound : progress;
}

// Turns the fraction back into a frame: rate 30, progress 0.5 and length 10 give 150. The value is
// cut off and not rounded, so a frame counts only when it is fully reached.
std::uint32_t frame_number(float rate, float progress, float length) {
    return mips::trunc_u_s(rate * progress * length, translated::cutscene::unsigned_limit);
}

}  // namespace translated::cutscene

// Takes the id in a0, the mode in a1 and the controller in a2. The work runs in fixed stages:
// refuse or save, reset the shared values, set up and load, loop, then clean up and restore. The
// state record on the stack links them and is handed to most of the routines called.
[[gnu::noinline]] void ovl2_play_cutscene_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t controller = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    // Most routines here take the id as a byte, while mission_number and the scene set-up get the
    // full 16 bits.
    const std::uint32_t id_byte = id & 0xFF;
    const support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr state = frame.slot(state_slot);
    mips::sb(rdram, state + P::mode, mode);
    mips::sb(rdram, state + P::controller, controller);
    // A refused pair leaves here before any global value is changed, so there is nothing to give
    // back.
    if ((mips::lo32(support::call(rdram, ctx, ovl2_func_8009F908, {id_byte, mode})) & 0xFF) == 0) return;

    // The caller's volumes and resolution bit, full volume for the special
    // cutscenes and free viewing.
    mips::sb(rdram, state + P::saved_hires, flags(rdram) & progress_hires);
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i)
        mips::sb(rdram, state + P::saved_volumes + i, mips::lbu(rdram, volumes + i));
    // Tested again from the live flags after the loop, where it decides whether the saved values
    // go back. The two tests have to stay alike.
    const bool full_volume = mode == cutscene_mode_special || (flags(rdram) & progress_stoppable) != 0;
    if (full_volume) {
        for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) mips::sb(rdram, volumes + i, cutscene_full_volume);
        // This must come before ovl2_func_8009AA8C, which reads the bit to choose a picture width
        // of 400 or 320.
        if (mips::lbu(rdram, addr(expanded_memory_flag)) != 0) set_flags(rdram, flags(rdram) | progress_hires);
        // Called after each change of the volume bytes, here and again when the old ones are put
        // back.
        support::call(rdram, ctx, func_80062EF4, {});
    }

    mips::sw(rdram, addr(mission_number), id);
    mips::sb(rdram, addr(game_mission_index), id_byte);
    mips::sw(rdram, addr(mission_setting_index), 0);
    mips::sh(rdram, addr(G::linear_position), 0);
    support::store_float(rdram, addr(G::elapsed_time), 0.0f);
    mips::sb(rdram, addr(G::event_flag), 0);
    mips::sw(rdram, addr(game_frame_counter), 0);
    mips::sb(rdram, addr(G::first_frames), cutscene_first_frames);
    mips::sb(rdram, addr(game_cutscene_active), 1);
    mips::sb(rdram, addr(game_cutscene_after_mission), mode == cutscene_mode_after ? 1 : 0);
    // 1 only for the ending in special mode. Set-up, patching and the loop below all branch on
    // this byte, so it has to be written before any of them runs.
    mips::sb(rdram, addr(game_cutscene_variant), mode == cutscene_mode_special && id == cutscene_ending ? 1 : 0);
    mips::sh(rdram, addr(G::model_name_switch), 0);
    mips::sb(rdram, addr(G::fourth_pass), 0);
    // A halfword store, so it clears two neighbouring bytes at once.
    mips::sh(rdram, addr(G::end_request_pair), 0);
    support::store_float(rdram, addr(game_clock), 0.0f);

    // The order is fixed: this call prepares the display, the heap arena and the two draw lists,
    // and the next one already adds sprites to one of those lists.
    support::call(rdram, ctx, ovl2_func_8009AA8C, {state, id_byte, mode});
    support::call(rdram, ctx, ovl2_func_80097CB4, {id, mode});
    support::call(rdram, ctx, ovl2_func_800A00CC, {id_byte, mode});
    const gpr data = support::call(rdram, ctx, ovl2_func_800975F0, {id_byte, mode});
    mips::sw(rdram, addr(G::loaded_data), data);
    support::call(rdram, ctx, ovl2_func_8009FB5C, {});
    support::call(rdram, ctx, ovl2_func_8009FFA8, {});

    // Only the opening's driver replaces this speed; all other cutscenes keep it to the end.
    float speed = support::image_float(rdram, G::initial_speed);
    float progress = 0.0f;
    mips::sw(rdram, addr(G::frame_number), 0);
    std::uint32_t slot = first_camera_slot(rdram, data, id);
    mips::sw(rdram, state + view_record::root, 0);
    // Counts down from the last entry to 0. The decrement sits inside the test because i is
    // unsigned and could never be below zero.
    for (std::uint32_t i = G::frame_list_count; i-- > 0;) mips::sw(rdram, addr(G::frame_lists + 4 * i), 0);
    mips::sw(rdram, state + P::after_seen, id + seen_after);
    mips::sw(rdram, state + P::mode_word, mode);
    // The camera is worked out once at progress 0 before the loop, because the call after it
    // already needs the matrix.
    mips::sw(rdram, addr(G::camera_result),
             call_with_word(rdram, ctx, ovl2_func_800983B4, {state, data, slot, addr(G::camera_matrix)}, support::float_gpr(progress)));
    support::call(rdram, ctx, ovl2_func_8009AD4C, {data, addr(G::camera_matrix)});

    // One pass is one frame: time, fade, progress, reasons to end, camera, updates, special
    // drivers, drawing. The finished fade is the only way out, so a skip merely starts the fade
    // and the scene plays on beneath it.
    for (;;) {
        support::call(rdram, ctx, ovl2_func_800A0348, {});
        // The result is in float register 0, which the next call may overwrite, so it is taken out
        // at once.
        const float step = mips::fpr_s(ctx, 0);
        support::call(rdram, ctx, func_80003724, {});
        support::call(rdram, ctx, func_8006E830, {});
        float_add(rdram, G::elapsed_time, step);
        float_add(rdram, game_clock, step);
        const gpr fade_list = mips::lw(rdram, addr(G::fade_list));
        // Advances the fade by this step; a non-zero low byte means it is done. Leaving here skips
        // the camera, the updates and the drawing of this frame.
        if ((mips::lo32(support::call(rdram, ctx, ovl2_func_800A0538, {fade_list, state, support::float_gpr(step)})) & 0xFF) != 0)
            break;
        support::call(rdram, ctx, ovl2_func_800A0650, {});
        const float brightness = mips::fpr_s(ctx, 0);
        // The voice level follows the picture.
        if (!(brightness == support::image_float(rdram, G::unfaded_brightness)))
            support::call_float(rdram, ctx, func_8005B7DC, brightness);

        support::checked(routine, data, D::events);
        const float length = support::load_float(rdram, data + D::length);
        // Uses the speed the opening's driver returned on the frame before, as the driver runs
        // further down.
        progress = translated::cutscene::advanced_progress(progress, step, speed, length, support::image_float(rdram, G::progress_bound));
        const std::uint32_t number = translated::cutscene::frame_number(support::load_float(rdram, data + D::rate), progress, length);
        mips::sw(rdram, addr(G::frame_number), number);

        const std::uint32_t mode_word = mips::load_u32(rdram, state + P::mode_word);
        bool permission = false;
        if (mode_word == cutscene_mode_special) {
            // The opening can be skipped only from opening_skip_frame on and only if it was seen
            // before. The ending gets no permission from this branch.
            if (id == cutscene_opening && number >= opening_skip_frame) permission = seen(rdram, ctx, seen_opening);
        } else {
            permission = (flags(rdram) & progress_stoppable) != 0 || seen(rdram, ctx, seen_flag(id, mode_word));
        }
        if (mips::lbu(rdram, addr(game_cutscene_variant)) != 0) {
            const std::uint32_t grade = mips::lo32(mips::lbu(rdram, addr(G::ending_grade)));
            // Grades 0 and 1 end at the low limit and grade 2 at the high one. For higher grades 0
            // stands for no limit, so these run until another reason ends them.
            const std::uint32_t limit = grade <= 1 ? ending_limit_low : grade == 2 ? ending_limit_high : 0;
            if (limit != 0 && number >= limit) mips::sb(rdram, addr(G::end_request), 1);
        }
        if ((flags(rdram) & progress_cutscene_sequence) != 0) permission = true;
        bool pressed = false;
        // The buttons are read only when a skip is allowed, so a press at any other time has no
        // effect and is not remembered.
        if ((flags(rdram) & progress_stoppable) != 0 || permission) {
            const std::uint32_t buttons = mips::lo32(support::call(rdram, ctx, func_8006EAA0, {mips::lbu(rdram, state + P::controller)}));
            pressed = (buttons & cutscene_skip_buttons) != 0;
        }
        // The stop bit is left for the caller only in a sequence or in free viewing. A skip
        // allowed just because the cutscene was seen before does not set it.
        if ((flags(rdram) & (progress_cutscene_sequence | progress_stoppable)) != 0 && pressed)
            set_flags(rdram, flags(rdram) | progress_stop);

        // Three things can begin the end: a button, the request byte, which the grade limit above
        // may have set on this same frame, and the frame number.
        bool ending = pressed || mips::lbu(rdram, addr(G::end_request)) != 0;
        if (!ending) ending = number >= end_frame(rdram, data);
        // The reasons for ending usually stay true on the following frames. The zero test is what
        // lets the fade and its two sounds start; a non-zero answer holds them back, so they are
        // not started anew each frame.
        if (ending && mips::lo32(support::call(rdram, ctx, ovl2_func_800A0528, {})) == 0) {
            const bool the_ending = mips::lbu(rdram, addr(game_cutscene_variant)) != 0;
            const float rate = support::image_float(rdram, the_ending ? G::ending_fade_rate : G::fade_rate);
            support::call(rdram, ctx, ovl2_func_800A03F0, {fade_list, state, support::float_gpr(rate)});
            support::call(rdram, ctx, func_8008D91C, {0, the_ending ? ending_fade_sound_time : fade_sound_time, fade_sound_first});
            support::call(rdram, ctx, func_8008D91C, {0, fade_sound_time, fade_sound_second});
        }

        support::call(rdram, ctx, func_8001277C, {});
        // The current slot goes in and the slot to use comes out, so the choice can depend on
        // where the camera was. It must precede the camera call, which films from the slot it is
        // given.
        slot = mips::lo32(call_with_word(rdram, ctx, ovl2_func_80099980, {data, number, slot, support::float_gpr(progress)}, 0)) & 0xFF;
        mips::sw(rdram, addr(G::camera_result),
                 call_with_word(rdram, ctx, ovl2_func_800983B4, {state, data, slot, addr(G::camera_matrix)}, support::float_gpr(progress)));
        // From here on the routines use the matrix just computed; moved above the camera call,
        // they would work with the last frame's view.
        support::call(rdram, ctx, ovl2_func_80097F90, {state, addr(G::camera_matrix)});
        support::call(rdram, ctx, ovl2_func_800993F0, {state, data, support::float_gpr(progress), support::float_gpr(step)});
        // This routine takes a single float, so progress goes straight into register 12 and the
        // function is called directly.
        mips::set_fpr_s(ctx, 12, progress);
        ovl2_func_8009B620(rdram, ctx);
        support::call(rdram, ctx, ovl2_func_8009CCEC, {state, support::float_gpr(step)});
        support::call(rdram, ctx, ovl2_func_8009FDF4, {data, support::float_gpr(step)});

        // The update message carries the address of the step and not its value, so the step has to
        // be in the state record before the lists are told.
        support::store_float(rdram, state + P::step, step);
        for (std::uint32_t list : updated_lists)
            support::call(rdram, ctx, func_80035CAC,
                          {mips::lhu(rdram, addr(ObjectListHeads::at(list))), MissionFrame::update_message, state + P::step});
        support::call_float(rdram, ctx, func_8003CEF0, step);
        support::call_float(rdram, ctx, func_8004BE50, step);
        support::call_float(rdram, ctx, func_8003D814, step);

        // The drivers run after the ordinary updates and before the drawing. The opening's returns
        // the speed for the next frame; the ending's is given the step as well and its result is
        // not used.
        if (mips::load_u32(rdram, state + P::mode_word) == cutscene_mode_special) {
            if (id == cutscene_opening) {
                speed = support::call_address_float(rdram, ctx, L::opening_driver, {number});
            } else if (id == cutscene_ending) {
                support::call_address(rdram, ctx, L::ending_driver, {number, support::float_gpr(step)});
            }
        }
        support::call(rdram, ctx, func_8003E6F8, {mips::lw(rdram, addr(G::camera_result))});
        support::call(rdram, ctx, ovl2_func_800980B4, {state, id_byte});
        support::call_float(rdram, ctx, func_8005BD50, step);
        support::call_float(rdram, ctx, func_8004D544, step);
        support::call(rdram, ctx, ovl2_func_8009B184, {data, addr(G::camera_matrix), support::float_gpr(step)});

        support::call(rdram, ctx, func_800097C4, {});
        support::call(rdram, ctx, ovl2_func_80098188, {state, id_byte});
        support::call(rdram, ctx, func_80009E3C, {});
        support::call(rdram, ctx, func_8000A3A8, {});
    }

    // Clean-up starts here, reached solely through the finished fade. The fade list and the loaded
    // data are still in place, as the calls below are handed both.
    support::call(rdram, ctx, func_8000A2A4, {});
    support::call(rdram, ctx, ovl2_func_800A05F4, {mips::lw(rdram, addr(G::fade_list)), state});
    support::call(rdram, ctx, func_8005B300, {});
    support::call(rdram, ctx, ovl2_func_8009FB10, {data});
    support::call(rdram, ctx, ovl2_func_800A0240, {});
    support::call(rdram, ctx, ovl2_func_8009FB18, {});
    if (mode == cutscene_mode_special || (flags(rdram) & progress_stoppable) != 0) {
        for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i)
            mips::sb(rdram, volumes + i, mips::lbu(rdram, state + P::saved_volumes + i));
        support::call(rdram, ctx, func_80062EF4, {});
        // Only the resolution bit is replaced by its saved state. Writing back a whole saved word
        // would lose bits set during the loop, such as progress_stop.
        std::uint32_t word = flags(rdram) & ~progress_hires;
        if (mips::lbu(rdram, state + P::saved_hires) != 0) word |= progress_hires;
        set_flags(rdram, word);
    }
    // The halfword store clears the variant byte together with the byte behind it.
    mips::sh(rdram, addr(game_cutscene_variant), 0);
    mips::sb(rdram, addr(game_cutscene_after_mission), 0);
    // This is the flag the loop asks for before it lets the opening be skipped, so a first showing
    // cannot be cut short but later ones can.
    if (mode == cutscene_mode_special && id == cutscene_opening) support::call(rdram, ctx, func_80062DEC, {seen_opening});
    // Free viewing marks nothing. The special mode is left out too, so watching the ending there
    // sets no flag of its own.
    if ((flags(rdram) & progress_stoppable) == 0 && mode != cutscene_mode_special)
        support::call(rdram, ctx, func_80062DEC, {seen_flag(id, mode)});
    support::call(rdram, ctx, func_800352E8, {});
}
