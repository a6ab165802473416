// The request handlers the run loop reaches through its request table when
// their bit of mission_requests is set: a0 the bit's number, a1 the frame
// step's bits; v0 1 when done (the bit is cleared), 0 to be called again.
#include "mission_frame/mission_frame.h"

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_player/mission_player.h"
#include "mission_music/mission_music.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "records/speech_queue.h"
#include "retrace/retrace.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "terrain/terrain.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using M = MissionFrame;

// The phase is the word mission_end_code. The run loop reads the same word as an index into its
// table of phase steps, so a change made here decides which step runs next.
std::uint32_t phase(std::uint8_t* rdram) { return mips::lw(rdram, addr(CameraGlobals::mission_end_code)); }
void set_phase(std::uint8_t* rdram, std::uint32_t p) { mips::sw(rdram, addr(CameraGlobals::mission_end_code), p); }

// Bits are or-ed in, so requests already waiting stay. The loop reads the word afresh for each
// table entry: a bit raised by a handler is served in the same pass when its entry lies further
// on, otherwise in the next frame.
void request(std::uint8_t* rdram, std::uint32_t bits) {
    const gpr at = addr(CameraGlobals::mission_event_flags);
    mips::sw(rdram, at, mips::lw(rdram, at) | bits);
}

// A phase's progress is a step byte and a timer. Both go back to zero on entry, since set_phase
// alone would let the new phase start in the middle with the old phase's values.
void restart_phase(std::uint8_t* rdram) {
    mips::sb(rdram, addr(M::phase_step), 0);
    support::store_float(rdram, addr(M::phase_timer), 0.0f);
}

// The result byte is stored before the request that announces it is raised. The phase is left as
// it was, so a caller that also wants to change it must do so itself.
void result(std::uint8_t* rdram, std::uint32_t value) {
    mips::sb(rdram, addr(GamePlayState::address + GamePlayState::mission_result), value);
    request(rdram, M::request_result_ready);
}

// The player's count of tries left.
gpr tries_counter(std::uint8_t* rdram) {
    // This gives the address of the counter and not its value, because the callers both read and
    // write through it. The counters are single bytes side by side, picked by player_index.
    return addr(GamePlayState::address + GamePlayState::tries_left) + mips::lbu(rdram, addr(M::player_index));
}

// The buttons the pause button's press locked from the player (the
// binding at closing_binding) are unlocked.
void give_buttons_back(std::uint8_t* rdram) {
    // Just this binding's bits leave the mask, and other locks stay. With a mask of 0x0030 and a
    // binding of 0x0010, 0x0020 remains locked.
    const gpr mask = addr(MissionInput::pad_lock_masks);
    const std::uint32_t taken = mips::lhu(rdram, addr(CameraGlobals::camera_button_bindings + M::closing_binding));
    mips::sh(rdram, mask, mips::lhu(rdram, mask) & ~taken);
}

}  // namespace

// Two of the bits lead straight to a result phase and leave the tries alone. Any other bit that
// reaches this handler is a loss that may cost a try, and it ends in re-entry, in a result or in a
// further request.
void ovl0_func_800ECD50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ECD50");
    const gpr bit = ctx->r[mips::a0];
    ctx->r[mips::v0] = 1;
    // Outside play the answer is 0, so the bit stays set. That is how a loss raised during the
    // letterbox can still be waiting when ovl0_func_800ED070 looks for it.
    if (phase(rdram) != M::phase_play) {
        ctx->r[mips::v0] = 0;
        return;
    }
    if (bit == M::loss_bit_second || bit == M::loss_bit_first) {
        set_phase(rdram, bit == M::loss_bit_second ? M::phase_result_second : M::phase_result_first);
        restart_phase(rdram);
        return;
    }
    // Losing a menu mission costs no try and starts no phase; the result alone is announced.
    if ((mips::lw(rdram, addr(GameProgress::address + GameProgress::flags)) & progress_menu_mission) != 0) {
        result(rdram, M::result_menu_mission_lost);
        return;
    }
    // The stack frame is opened this late because the exits above call nothing. From here on the
    // calls may overwrite v0, which is why the 1 is written again before each later return.
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, ovl0_func_800F09F4, {});
    // This mission hands its loss to another request. The tries, the phase and the phase timer all
    // stay as they are.
    if (mips::lw(rdram, addr(mission_number)) == M::special_loss_mission) {
        request(rdram, M::request_special_loss);
        ctx->r[mips::v0] = 1;
        return;
    }
    // A loss lowers the tries without a test for none left: from 0 the
    // counter wraps to 255, as the game has it.
    const gpr tries = tries_counter(rdram);
    // With the code on, one is added first so that the common decrement below cancels out: 3
    // becomes 4 and then 3 again.
    if ((mips::lw(rdram, addr(GameProgress::address + GameProgress::second_flags)) & code_keep_tries) != 0) {
        mips::sb(rdram, tries, mips::lbu(rdram, tries) + 1);
    }
    mips::sb(rdram, tries, mips::lbu(rdram, tries) - 1);
    // The value after the decrement decides. From 2 the counter goes to 1 and the player
    // re-enters; from 1 it goes to 0 and the no-tries result is announced, with the phase still at
    // play.
    if (mips::lbu(rdram, tries) != 0) {
        support::call(rdram, ctx, ovl0_func_800E1744, {M::try_lost_bank, M::try_lost_sequence, 0, 1});
        set_phase(rdram, M::phase_re_entry);
    } else {
        result(rdram, M::result_no_tries);
    }
    restart_phase(rdram);
    ctx->r[mips::v0] = 1;
}

// The handler can be called again without harm: once the phase is closing, a further request
// unlocks the buttons and neither lowers the sound again nor resets the timer.
void ovl0_func_800ED90C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED90C");
    give_buttons_back(rdram);
    if (phase(rdram) != M::phase_closing) {
        set_phase(rdram, M::phase_closing);
        support::Frame frame(rdram, ctx, 0x18, 0x10);
        support::call(rdram, ctx, func_8008D91C, {M::closing_sound_level, M::closing_sound_ms, M::closing_sound_buses});
        // The timer starts from closing_time and not from zero, so restart_phase would be wrong
        // here. It is set after the sound call and just once, on entry to the phase.
        support::store_float(rdram, addr(M::phase_timer), support::image_float(rdram, M::closing_time));
    }
    ctx->r[mips::v0] = 1;
}

// The request counts during re-entry alone. In another phase it is answered with 1 and so dropped,
// not kept for later.
void ovl0_func_800ED990(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED990");
    if (phase(rdram) == M::phase_re_entry) {
        support::Frame frame(rdram, ctx, 0x18, 0x10);
        // The callee takes its one float in register f12, so it is placed there by hand before the
        // direct call.
        mips::set_fpr_s(ctx, 12, support::image_float(rdram, M::re_entry_fade_out));
        ovl0_func_800E0C70(rdram, ctx);
        // Moving the step byte on by one is what tells the re-entry phase that the fade has been
        // asked for.
        mips::sb(rdram, addr(M::phase_step), mips::lbu(rdram, addr(M::phase_step)) + 1);
    }
    ctx->r[mips::v0] = 1;
}

// Two refusals differ here. Too little free room answers 0 and the pause is tried again next
// frame, while a phase other than play answers 1 and the request is forgotten. The room is tested
// first, so a request can wait even when it will then be dropped.
void ovl0_func_800ECACC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ECACC");
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    // The pause waits for the display-list blocks its screen draws with.
    if (mips::lo32(support::call(rdram, ctx, func_80012B88, {})) < M::pause_free_bytes) {
        ctx->r[mips::v0] = 0;
        return;
    }
    if (phase(rdram) != M::phase_play) {
        ctx->r[mips::v0] = 1;
        return;
    }
    set_phase(rdram, M::phase_paused);
    // The hold flag marks the camera as held for the length of the pause; ovl0_func_800ECC1C takes
    // it off again.
    mips::sb(rdram, addr(CameraGlobals::camera_hold_flag), 1);
    mips::sb(rdram, addr(M::pause_shown), 1);
    const gpr flags = addr(mission_flags);
    // The old state of the marker bit must be saved before the next store sets it. If the bit was
    // already on, 0 is saved and the resume leaves it on.
    mips::sb(rdram, addr(M::pause_bit8_was_clear), (mips::lw(rdram, flags) & mission_flag_no_markers) == 0 ? 1 : 0);
    // The hold bit is what stops the game: the run loop's update then skips the clocks, the
    // mission script and the groups it updates.
    mips::sw(rdram, flags, mips::lw(rdram, flags) | mission_flag_no_markers | mission_flag_hold_update);
    support::call(rdram, ctx, func_80003458, {});
    // Music and effects get separate paused levels over the same time. The resume sends one shared
    // level to both buses through the same routine.
    support::call(rdram, ctx, func_8008DA34, {M::paused_music_level, M::level_ms, M::music_bus});
    support::call(rdram, ctx, func_8008DA34, {M::paused_effects_level, M::level_ms, M::effects_bus});
    support::call(rdram, ctx, func_8005C3F4, {});
    mips::sb(rdram, addr(SpeechState::field(SpeechState::ducked)), 0);
    ctx->r[mips::v0] = 1;
}

// This undoes ovl0_func_800ECACC. A resume asked for outside the paused phase is answered with 1
// and dropped, so it cannot disturb another phase.
void ovl0_func_800ECC1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ECC1C");
    ctx->r[mips::v0] = 1;
    if (phase(rdram) != M::phase_paused) return;
    set_phase(rdram, M::phase_play);
    const gpr flags = addr(mission_flags);
    // The new flags are worked out in a local and stored once. The hold bit comes off in any case,
    // but the marker bit just when the pause itself had put it on.
    std::uint32_t kept = mips::lw(rdram, flags) & ~mission_flag_hold_update;
    if (mips::lbu(rdram, addr(M::pause_bit8_was_clear)) != 0) kept &= ~mission_flag_no_markers;
    mips::sw(rdram, flags, kept);
    mips::sb(rdram, addr(CameraGlobals::camera_hold_flag), 0);
    mips::sb(rdram, addr(M::pause_shown), 0);
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, func_8008DA34, {M::resumed_level, M::level_ms, M::music_bus});
    support::call(rdram, ctx, func_8008DA34, {M::resumed_level, M::level_ms, M::effects_bus});
    support::call(rdram, ctx, func_8005C414, {});
    constexpr std::uint32_t player = 0;  // the one player record
    // The pause button's lock is lifted here if the player is active and no camera has taken over.
    // The hold flag was cleared above, so finding it set means one of the calls since then set it
    // again.
    if (mips::lbu(rdram, addr(ObjectStateRecord::at(player) + ObjectStateRecord::active)) != 0 &&
        mips::lbu(rdram, addr(CameraGlobals::camera_hold_flag)) == 0 &&
        mips::lbu(rdram, addr(CameraGlobals::free_camera_flag)) == 0) {
        give_buttons_back(rdram);
    }
    support::call(rdram, ctx, func_800038B8, {player});
    ctx->r[mips::v0] = 1;
}

namespace {

// The parameter is what image_float looks up, not the angle itself, so a plain number of degrees
// must not be passed.
void set_angle(std::uint8_t* rdram, std::uint32_t angle) {
    support::store_float(rdram, addr(CameraViewRecord::address + CameraViewRecord::field_of_view), support::image_float(rdram, angle));
}

// The flags are read anew on each call. ovl0_func_800ED070 relies on this, since it tests them
// once at its start and again after the calls that put the player back.
std::uint32_t player_control(std::uint8_t* rdram) {
    constexpr std::uint32_t player = 0;  // the one player record
    return mips::lhu(rdram, addr(ObjectStateRecord::at(player) + ObjectStateRecord::camera_flags));
}

// Bits are cleared before others are set, so a bit named in both arguments ends up set. Flags of 6
// with 1 set and 2 cleared become 5.
void set_flags(std::uint8_t* rdram, std::uint32_t set, std::uint32_t cleared) {
    const gpr flags = addr(mission_flags);
    mips::sw(rdram, flags, (mips::lw(rdram, flags) & ~cleared) | set);
}

void start_phase(std::uint8_t* rdram, std::uint32_t p) {
    set_phase(rdram, p);
    restart_phase(rdram);
}

}  // namespace

// The letterbox may start from play or from a letterbox already showing, which lets one named
// camera follow another. In other phases the answer is 0 and the request waits.
void ovl0_func_800ECEB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ECEB8");
    if (phase(rdram) != M::phase_play && phase(rdram) != M::phase_letterbox) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 0x30, 0x28);
    // The two name words are compared, not the text they lead to. When they are equal there is no
    // entry to centre on, and the activation point and its flag are left alone.
    const gpr name = mips::lw(rdram, addr(CameraGlobals::scripted_camera_name));
    if (name != mips::lw(rdram, addr(CameraGlobals::fallback_camera_name))) {
        // The sweep of the level's objects centres on the named entry.
        const gpr entry = support::checked("ovl0_func_800ECEB8", support::call(rdram, ctx, func_8003EED8, {name}),
                                           LevelRecord::position + 12);
        // The position is copied as three raw words with no conversion. The check above covers the
        // entry up to the end of these 12 bytes.
        for (std::uint32_t k = 0; k < 3; ++k) {
            mips::sw(rdram, addr(ActivationPoint::address) + 4 * k, mips::lw(rdram, entry + LevelRecord::position + 4 * k));
        }
        // The point and its flag must both be in place before func_8003F1D0 runs, as the loop
        // calls that same routine every frame. ovl0_func_800ED070 clears the flag.
        set_flags(rdram, mission_flag_activation_point, 0);
        support::call(rdram, ctx, func_8003F1D0, {});
    }
    support::call(rdram, ctx, func_80049F00, {0, mips::lw(rdram, addr(CameraGlobals::scripted_camera_name))});
    mips::set_fpr_s(ctx, 12, support::image_float(rdram, M::letterbox_range));
    func_8003CB3C(rdram, ctx);
    set_angle(rdram, M::letterbox_angle);

    const gpr view = addr(CameraViewRecord::address);
    support::call(rdram, ctx, func_8005FE60, {});
    const gpr h = mips::lo32(ctx->r[mips::v0]) & 0xFFFF;
    // The picture keeps a fraction of the screen's height in whole lines and is centred. If the
    // fraction were 3 to 4, a height of 240 would give 180 lines and a top of 30.
    const gpr lines = mips::div(h * M::letterbox_lines, M::letterbox_of).lo;
    mips::sw(rdram, view + CameraViewRecord::height, lines);
    const gpr top = mips::div(mips::subu(h, lines), 2).lo;
    support::call(rdram, ctx, func_8005FE50, {});
    const gpr w = mips::lo32(ctx->r[mips::v0]) & 0xFFFF;
    // The bottom passed is the last line inside the picture: with the height of 240 and top of 30
    // it is 240 - 31 = 209. It goes on the stack with the zeros, after the four register
    // arguments.
    support::call(rdram, ctx, func_800129F4, {0, 0, top, w}, {mips::subu(h, mips::addu(top, 1)) & 0xFFFF, 0, 0, 0});
    support::call(rdram, ctx, func_8004DA40, {0, gpr{M::letterbox_box_y}});

    mips::sw(rdram, addr(M::hud_opacity), 0);
    start_phase(rdram, M::phase_letterbox);
    // The change of view is hidden, because background draws black until this count has run down.
    mips::sw(rdram, addr(M::blank_frames), M::first_blank_frames);
    set_flags(rdram, mission_flag_no_markers | mission_flag_letterbox, 0);
    support::call(rdram, ctx, func_8003F804, {});
    support::call(rdram, ctx, func_8004F1DC, {0});
    support::call(rdram, ctx, ovl0_func_800F2154, {0});
    ctx->r[mips::v0] = 1;
}

// Three outcomes are tried in turn: the player was lost with no tries left, a loss is waiting, or
// play goes on. The first two leave before the normal view is restored.
void ovl0_func_800ED070(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED070");
    ctx->r[mips::v0] = 1;
    if ((player_control(rdram) & M::lost_control) != 0) {
        const gpr tries = tries_counter(rdram);
        mips::sb(rdram, tries, mips::lbu(rdram, tries) - 1);
        // With one try left the counter is now 0 and the result is announced. With two left it is
        // 1, and the handler goes on to the checks below.
        if (mips::lbu(rdram, tries) == 0) {
            result(rdram, M::result_no_tries);
            return;
        }
    }
    const gpr requests = addr(CameraGlobals::mission_event_flags);
    const std::uint32_t pending = mips::lo32(mips::lw(rdram, requests));
    if ((pending & M::request_loss_bits) != 0) {
        // When both loss bits are waiting, the second one wins. ovl0_func_800ECD50 could not take
        // them while the letterbox was showing.
        start_phase(rdram, (pending & (1u << M::loss_bit_second)) != 0 ? M::phase_result_second : M::phase_result_first);
        // Both loss bits are used up at once, so neither starts another phase later. The loop
        // reads the word again before it clears the served bit, so this change is kept.
        mips::sw(rdram, requests, pending & ~M::request_loss_bits);
        return;
    }
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    set_flags(rdram, 0, mission_flag_activation_point);
    support::call(rdram, ctx, ovl0_func_800F090C, {});
    support::call(rdram, ctx, ovl0_func_800F2154, {0});
    constexpr std::uint32_t player = 0;
    support::call(rdram, ctx, ovl0_func_800A12A0,
                  {addr(ObjectStateRecord::at(player) + ObjectStateRecord::start_block),
                   addr(ObjectStateRecord::at(player) + ObjectStateRecord::position)});
    support::call(rdram, ctx, func_8004A3B0, {0});
    mips::set_fpr_s(ctx, 12, support::image_float(rdram, M::normal_range));
    func_8003CB3C(rdram, ctx);
    // The full height is stored again, where the letterbox had stored a fraction of it.
    mips::sw(rdram, addr(CameraViewRecord::address + CameraViewRecord::height), support::call(rdram, ctx, func_8005FE60, {}));
    set_angle(rdram, M::normal_angle);
    support::call(rdram, ctx, func_80012A40, {});
    const std::uint32_t selection = mips::lo32(mips::lbu(rdram, addr(GameProgress::address + GameProgress::scene_variant)));
    // The text box goes back to the place the set-up gave it, with x at 0 for the one selection
    // that has its box at the left.
    support::call(rdram, ctx, func_8004DA40,
                  {selection == MissionSetUp::box_left_selection ? 0 : gpr{MissionSetUp::box_x}, gpr{MissionSetUp::box_y}});

    mips::sw(rdram, addr(M::blank_frames), M::first_blank_frames);
    start_phase(rdram, M::phase_play);
    // The marker bit comes off whatever its state was before the letterbox; unlike the pause, the
    // letterbox saves no earlier value.
    set_flags(rdram, 0, mission_flag_no_markers | mission_flag_letterbox);
    support::call(rdram, ctx, func_8003F804, {});
    support::call(rdram, ctx, func_8004F1DC, {0});
    // The flags are tested again after the player has been put back. Re-entry then replaces the
    // play phase started just above, so this must come after start_phase.
    if ((player_control(rdram) & M::re_entry_control) != 0) {
        support::call(rdram, ctx, ovl0_func_800F09F4, {});
        set_phase(rdram, M::phase_re_entry);
        // The step byte starts at 1 here and not at 0, so restart_phase cannot be used.
        mips::sb(rdram, addr(M::phase_step), 1);
        support::store_float(rdram, addr(M::phase_timer), 0.0f);
        mips::sw(rdram, requests, mips::lw(rdram, requests) & ~M::request_letterbox_off);
    }
}
