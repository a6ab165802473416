// The missions overlay's two entries and its demo playback: a recorded run
// of pad 0 that the game replays as if a player flew, with the player's
// options, mode and audio levels displaced by the demo's own and put back
// when it ends, on frame 840 or at a real button press.
#include "mission_core/mission_core.h"

#include "mission_core/mission_pads.h"

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "level/level_support.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "saves/saves.h"
#include "sdk/sdk_format.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using D = DemoPlayback;
using F = DemoFrame;

namespace {

using translated::mission_core::clear_pad_input;
using translated::mission_core::mode_flags_at;
using translated::mission_core::pad_layout_at;
using translated::mission_core::pad_record;
// The live option word and, below it, the first of the audio level bytes. ovl0_func_800B02A0 saves
// and replaces both, and ovl0_entry_800b0a4c writes the saved values back to the same places.
constexpr gpr option_flags_at = addr(ProgressRecord::address + ProgressRecord::unlock_flag_word);
constexpr gpr audio_levels_at = addr(GameProgress::address + GameProgress::volumes);
// The mission results a demo ends with: its time ran out, or a player pressed a button.
constexpr std::uint32_t demo_ran_out = 4;
// Takes precedence over demo_ran_out: ovl0_func_800B037C picks the result by the live buttons
// alone, so a press on the end frame itself also counts as an interruption.
constexpr std::uint32_t demo_interrupted = 5;

// The frame of the recording at `index` when the index is one of the 900
// read and the frame lies inside the recording's heap block (a short file
// feeds zero input past its end, as the frames past 899 do); else 0.
gpr recorded_frame(std::uint8_t* rdram, const char* routine, gpr recording, gpr index) {
    // Read as a signed 32-bit number, so 0xFFFFFFFF is -1 and is refused. A null recording is
    // refused as well, before its heap block is looked up.
    const std::int32_t i = static_cast<std::int32_t>(lo32(index));
    if (i < 0 || i >= static_cast<std::int32_t>(D::frame_count) || recording == 0) return 0;
    const translated::level::HeapSpan block = translated::level::heap_span(rdram, routine, recording);
    // Frames are packed from the first byte of the recording, with no header before frame 0.
    const gpr frame = mips::addu(recording, static_cast<std::uint32_t>(i) * F::size);
    // The whole frame has to fit, not just its first byte: a frame cut off by the end of the block
    // counts as absent.
    return block.holds(frame, F::size) ? frame : 0;
}

}  // namespace

// Does nothing unless the mode word has the menu mission or recorded mode bit. ovl0_func_800B054C
// tests the same two bits before it saves the pad layout, so both saved copies are made under one
// condition.
void ovl0_run_mission_guess(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl0_run_mission_guess");
    gpr mode = mips::lw(rdram, mode_flags_at);
    if ((mode & (progress_menu_mission | progress_recorded_mode)) == 0) return;
    // Saved before the hires bit is added below, so ovl0_entry_800b0a4c restores the word as it
    // was found here.
    mips::sw(rdram, addr(D::saved_mode_flags), mode);
    if (mips::lbu(rdram, addr(expanded_memory_flag)) != 0) {
        mode |= progress_hires;
        mips::sw(rdram, mode_flags_at, mode);
    }
    // Both halfwords receive the bit in its own position, or 0, not a 0/1 flag. A bit that was
    // already in the mode word is copied even when the expanded memory flag is 0.
    mips::sh(rdram, addr(hires_copy_a), mode & progress_hires);
    mips::sh(rdram, addr(hires_copy_b), mode & progress_hires);
}

// Restores without testing anything, so the saved copies must be filled first: options and audio
// levels by ovl0_func_800B02A0, the mode word by ovl0_run_mission_guess, the pad layout by
// ovl0_func_800B054C.
void ovl0_entry_800b0a4c(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_entry_800b0a4c");
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    mips::sw(rdram, option_flags_at, mips::lw(rdram, addr(D::saved_option_flags)));
    mips::sw(rdram, mode_flags_at, mips::lw(rdram, addr(D::saved_mode_flags)));
    mips::sb(rdram, pad_layout_at, mips::lbu(rdram, addr(D::saved_pad_layout)));
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
        mips::sb(rdram, audio_levels_at + i, mips::lbu(rdram, addr(D::saved_audio_levels + i)));
    }
    // Comes after the levels are back in place; ovl0_func_800B02A0 makes the same call after
    // replacing them.
    support::call(rdram, ctx, func_80062EF4, {});
}

// Starts the demo whose number is in a0: the number selects a name, the name is formatted into a
// file name on the stack, and the pointer that func_800592AC returns for it becomes the recording
// all the other demo routines read.
void ovl0_func_800B0AB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B0AB0");
    static constexpr const char* routine = "ovl0_func_800B0AB0";
    const gpr number = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 0x38, 0x30);
    const gpr name_buffer = frame.slot(0x10);
    // The table holds 4-byte name pointers: number 3 reads the word 12 bytes in.
    const gpr entry = support::checked(routine, mips::addu(addr(D::demo_name_table), mips::sll(number, 2)), 4);
    const gpr name = mips::lw(rdram, entry);
    // The game formats into its 32 bytes unbounded: a name that would not
    // fit would overrun the frame.
    if (!translated::sdk::format_bounded(rdram, ctx, routine, name_buffer, D::name_buffer_size, addr(D::name_format), name, true)) {
        support::stop(routine, "the recording's file name does not fit its 32 bytes: recording", lo32(number));
    }
    // Has to be stored before the next call, which reads demo_data to find and rewrite the
    // recording's first frame.
    mips::sw(rdram, addr(D::demo_data), support::call(rdram, ctx, func_800592AC, {name_buffer}));
    support::call(rdram, ctx, ovl0_func_800B02A0, {});
    // Set after ovl0_func_800B02A0 because that routine overwrites the whole mode word and would
    // drop the bit. With it set, ovl0_func_800B065C feeds pad 0 from the recording.
    mips::sw(rdram, mode_flags_at, mips::lw(rdram, mode_flags_at) | progress_menu_mission);
}

// Swaps the player's settings for the demo's and rewinds playback to frame 0. A second call before
// ovl0_entry_800b0a4c would save the demo's own settings over the player's, so calls and restores
// must pair up.
void ovl0_func_800B02A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B02A0");
    static constexpr const char* routine = "ovl0_func_800B02A0";
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    const gpr options = mips::lw(rdram, option_flags_at);
    mips::sw(rdram, addr(D::saved_option_flags), options);
    // The player's centring choice carries over into the demo; the other option bits come from
    // demo_options.
    mips::sw(rdram, option_flags_at, D::demo_options | (options & option_centring));
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
        mips::sb(rdram, addr(D::saved_audio_levels + i), mips::lbu(rdram, audio_levels_at + i));
    }
    const bool variant = mips::lbu(rdram, addr(expanded_memory_flag)) != 0;
    // A plain store, not an OR: mode bits set earlier do not survive it.
    mips::sw(rdram, mode_flags_at, progress_demo_settings | (variant ? progress_hires : 0));
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) mips::sb(rdram, audio_levels_at + i, D::demo_audio_level);
    support::call(rdram, ctx, func_80062EF4, {});
    support::call(rdram, ctx, func_80003B90, {1});
    mips::sw(rdram, addr(D::demo_frame_index), 0);
    // A press left in the record would read as a player's interruption in ovl0_func_800B037C.
    clear_pad_input(rdram, pad_record(routine, 0));
    const gpr first = recorded_frame(rdram, routine, mips::lw(rdram, addr(D::demo_data)), 0);
    if (first == 0) return;
    // Frame 0 is rewritten inside the loaded recording itself: neutral sticks, no buttons and a
    // fixed frame time, whatever was recorded there.
    mips::sb(rdram, first + F::stick_x, 0);
    mips::sb(rdram, first + F::stick_y, 0);
    mips::sh(rdram, first + F::buttons, 0);
    support::store_float(rdram, first + F::frame_time, support::image_float(rdram, D::first_frame_time));
}

// Returns in f0 the recorded time of the current frame, or the caller's own time from f12 when
// there is no such frame. It leaves the index alone: called before ovl0_func_800B037C it gives the
// time of the frame about to be fed, called after it, that of the next one.
void ovl0_func_800B0B10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B0B10");
    const gpr frame = recorded_frame(rdram, "ovl0_func_800B0B10", mips::lw(rdram, addr(D::demo_data)),
                                     mips::lw(rdram, addr(D::demo_frame_index)));
    mips::set_fpr_s(ctx, 0, frame != 0 ? support::load_float(rdram, frame + F::frame_time) : mips::fpr_s(ctx, 12));
}

void ovl0_func_800B037C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B037C");
    static constexpr const char* routine = "ovl0_func_800B037C";
    const gpr pad = pad_record(routine, ctx->r[mips::a0]);
    const gpr recording = ctx->r[mips::a1];
    const gpr index = mips::lw(rdram, addr(D::demo_frame_index));
    // Must be read before the recorded buttons are written over the record below, or the demo's
    // own presses would end it.
    const gpr live = mips::lhu(rdram, pad + PadCopy::buttons);
    // The end frame is matched by equality while the index goes on counting, so running out is
    // requested on one frame only. A press can still raise the request on later frames and change
    // the result from 4 to 5.
    if (lo32(index) == D::end_frame || (live != 0 && mips::lbu(rdram, pad + PadCopy::valid) == 1)) {
        const gpr requests = addr(CameraGlobals::mission_event_flags);
        mips::sw(rdram, requests, mips::lw(rdram, requests) | CameraGlobals::event_end_request);
        mips::sb(rdram, addr(GamePlayState::address + GamePlayState::mission_result), live != 0 ? demo_interrupted : demo_ran_out);
    }
    // Playback goes on after an end request, up to the last recorded frame. From 899 the index
    // moves to 900 and stays there, and the pad is then held empty.
    if (static_cast<std::int32_t>(lo32(index)) < static_cast<std::int32_t>(D::frame_count)) {
        const gpr frame = recorded_frame(rdram, routine, recording, index);
        mips::sb(rdram, pad + PadCopy::stick_x, frame != 0 ? mips::lbu(rdram, frame + F::stick_x) : 0);
        mips::sb(rdram, pad + PadCopy::stick_y, frame != 0 ? mips::lbu(rdram, frame + F::stick_y) : 0);
        mips::sh(rdram, pad + PadCopy::buttons, frame != 0 ? mips::lhu(rdram, frame + F::buttons) : 0);
        mips::sw(rdram, addr(D::demo_frame_index), mips::addu(index, 1));
    } else {
        clear_pad_input(rdram, pad);
    }
    // Marks the fed input as usable whatever the engine left here: ovl0_func_800B065C resets a pad
    // whose valid byte is not 1 instead of processing it.
    mips::sb(rdram, pad + PadCopy::valid, 1);
}
