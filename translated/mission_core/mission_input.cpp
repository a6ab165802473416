// The mission's controller input: the engine's raw pad records turned each
// frame into what the flight control and the mission read (buttons with the
// lock mask applied, last frame's raw input, stick values scaled, clamped
// and dead-zoned, two countdown timers and a hold time per button), set up
// once per mission with the layout's button maps, and pad 0 fed from a demo
// recording when one plays.
#include "mission_core/mission_core.h"

#include "mission_core/mission_pads.h"

#include <cmath>

#include "common/routine_support.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/object_state_record.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using I = MissionInput;

namespace {

using translated::mission_core::clear_pad_input;
using translated::mission_core::mode_flags_at;
using translated::mission_core::pad_entry;
using translated::mission_core::pad_layout_at;
using translated::mission_core::pad_record;
// The bytes of hold times one pad uses, one float per button. The distance from one pad's times to
// the next is player_stride, a separate figure.
constexpr std::uint32_t hold_times_size = 4 * I::button_count;

// The 18 halfwords of the image's button map `map` into the pad's map.
void copy_button_map(std::uint8_t* rdram, const char* routine, gpr pad, gpr map) {
    constexpr std::uint32_t map_size = 2 * I::button_map_halfwords;
    // The table holds pointers, not maps: map 2 reads the word 8 bytes in and follows it. The
    // pointer's place and the whole map it leads to are each checked before they are read.
    const gpr pointer = support::checked(routine, mips::addu(addr(I::button_map_table), mips::sll(map, 2)), 4);
    const gpr source = support::checked(routine, mips::lw(rdram, pointer), map_size);
    const gpr target = pad_entry(routine, CameraGlobals::camera_button_bindings, pad, CameraGlobals::binding_size, map_size);
    for (std::uint32_t i = 0; i < I::button_map_halfwords; ++i) {
        mips::sh(rdram, target + 2 * i, mips::lhu(rdram, source + 2 * i));
    }
}

// The set-up shared by ovl0_func_800B054C, for every pad, and ovl0_func_800B090C, for one pad with
// a map of the caller's choice.
void set_pad_with_map(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr pad, gpr map) {
    // Cleared first because ovl0_func_800B04B8 copies the mask into the previous buttons: with 0
    // there, a newly set up pad has no button suppressed.
    mips::sh(rdram, pad_entry(routine, I::pad_lock_masks, pad, 2, 2), 0);
    support::call(rdram, ctx, ovl0_func_800B04B8, {pad});
    copy_button_map(rdram, routine, pad, map);
}

// A stick byte as the flight control reads it: scaled, clamped, and 0
// inside the dead zone, whose test is made in double.
float stick_value(std::uint8_t* rdram, gpr raw, std::uint32_t divisor) {
    // The byte is signed: 0xB0 counts as -80, not 176, before the division.
    float value = mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int8_t>(raw & 0xFF))) / support::image_float(rdram, divisor);
    const float upper = support::image_float(rdram, I::upper_clamp);
    const float lower = support::image_float(rdram, I::lower_clamp);
    if (value > upper) value = upper;
    if (value < lower) value = lower;
    // Strictly below the limit: a value equal to it is kept. Values outside the zone are not
    // rescaled, so the result jumps from 0 straight to the zone's edge.
    if (mips::cvt_d_s(std::fabs(value)) < support::image_double(rdram, I::dead_zone)) value = 0.0f;
    return value;
}

}  // namespace

// Returns one pad to rest: no input, no hold times, no running timers. The lock mask is kept. It
// serves set-up, and also each frame on which ovl0_func_800B065C finds the pad's valid byte other
// than 1.
void ovl0_func_800B04B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B04B8");
    static constexpr const char* routine = "ovl0_func_800B04B8";
    const gpr pad = ctx->r[mips::a0];
    clear_pad_input(rdram, pad_record(routine, pad));
    // A locked button still held on the next frame stays suppressed.
    const gpr previous = pad_entry(routine, I::pad_previous, pad, PadCopy::size, PadCopy::size);
    mips::sb(rdram, previous + PadCopy::stick_x, 0);
    mips::sb(rdram, previous + PadCopy::stick_y, 0);
    // With mask 0x8000 the previous buttons become 0x8000, so a next raw reading of 0x8000 is
    // reported as 0. Once a frame reads the button released, the following press gets through.
    mips::sh(rdram, previous + PadCopy::buttons, mips::lhu(rdram, pad_entry(routine, I::pad_lock_masks, pad, 2, 2)));
    const gpr holds = pad_entry(routine, ButtonHoldCounters::address, pad, ButtonHoldCounters::player_stride, hold_times_size);
    for (std::uint32_t b = 0; b < I::button_count; ++b) support::store_float(rdram, holds + 4 * b, 0.0f);
    const gpr timers = pad_entry(routine, I::pad_timers, pad, I::timer_size, I::timer_size);
    support::store_float(rdram, timers, 0.0f);
    support::store_float(rdram, timers + 4, 0.0f);
}

void ovl0_func_800B054C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B054C");
    static constexpr const char* routine = "ovl0_func_800B054C";
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    // Must come before the loop below, which reads the layout: demo and recorded missions are then
    // set up with map 0. ovl0_entry_800b0a4c puts the player's layout back.
    if ((mips::lw(rdram, mode_flags_at) & (progress_menu_mission | progress_recorded_mode)) != 0) {
        mips::sb(rdram, addr(DemoPlayback::saved_pad_layout), mips::lbu(rdram, pad_layout_at));
        mips::sb(rdram, pad_layout_at, 0);
    }
    // Every pad gets the same map, since there is a single layout byte.
    for (std::uint32_t pad = 0; pad < I::pad_count; ++pad) {
        set_pad_with_map(rdram, ctx, routine, pad, mips::lbu(rdram, pad_layout_at));
    }
    const gpr player = addr(ObjectStateRecord::at(0));
    mips::sw(rdram, player + ObjectStateRecord::set_up_words, 0);
    mips::sw(rdram, player + ObjectStateRecord::set_up_words + 4, I::second_set_up_word);
}

// Changing a pad's map this way also clears its lock mask, input, hold times and timers, and does
// not touch the layout byte.
void ovl0_func_800B090C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B090C");
    const gpr pad = ctx->r[mips::a0], map = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    set_pad_with_map(rdram, ctx, "ovl0_func_800B090C", pad, map);
}

// The per-frame pass, with the frame time in f12. Order matters: pad 0 is blanked if input is off,
// then the demo may fill it, and only then are the pads processed, so recorded input goes through
// the same locks, scaling and timing as live input.
void ovl0_func_800B065C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B065C");
    static constexpr const char* routine = "ovl0_func_800B065C";
    // Taken before the calls below, which need not preserve f12.
    const float dt = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    // Only pad 0 is blanked, and its valid byte stays, so it is still processed as a pad with
    // nothing pressed. While this holds, a real press cannot interrupt a demo either, because the
    // feed looks for it after the blanking.
    if (mips::lbu(rdram, addr(ProgressRecord::address + ProgressRecord::input_off)) != 0 ||
        lo32(mips::lw(rdram, addr(CameraGlobals::mission_end_code))) == CameraGlobals::mission_end_no_input) {
        clear_pad_input(rdram, pad_record(routine, 0));
    }
    if ((mips::lw(rdram, mode_flags_at) & progress_menu_mission) != 0) {
        support::call(rdram, ctx, ovl0_func_800B037C, {0, mips::lw(rdram, addr(DemoPlayback::demo_data))});
    }
    for (std::uint32_t pad = 0; pad < I::pad_count; ++pad) {
        const gpr record = pad_record(routine, pad);
        if (mips::lbu(rdram, record + PadCopy::valid) != 1) {
            support::call(rdram, ctx, ovl0_func_800B04B8, {pad});
            continue;
        }
        const gpr previous = pad_entry(routine, I::pad_previous, pad, PadCopy::size, PadCopy::size);
        const gpr lock = mips::lhu(rdram, pad_entry(routine, I::pad_lock_masks, pad, 2, 2));
        const gpr raw = mips::lhu(rdram, record + PadCopy::buttons);
        // A locked button acts once per press. With lock 0x0010 and the button held, the first
        // frame has previous 0 and reports 0x0010; the second has previous 0x0010 and reports 0.
        // Buttons outside the mask are reported on every frame they are held.
        mips::sh(rdram, record + PadCopy::buttons, raw & ~(mips::lhu(rdram, previous + PadCopy::buttons) & lock));
        const gpr stick_x = mips::lbu(rdram, record + PadCopy::stick_x), stick_y = mips::lbu(rdram, record + PadCopy::stick_y);
        // Stores the raw buttons, after the line above has used the old ones. Storing the masked
        // value would let a held locked button through again on every other frame.
        mips::sh(rdram, previous + PadCopy::buttons, raw);
        mips::sb(rdram, previous + PadCopy::stick_x, stick_x);
        mips::sb(rdram, previous + PadCopy::stick_y, stick_y);
        const gpr values = pad_entry(routine, CameraGlobals::camera_stick_values, pad, CameraGlobals::stick_size, CameraGlobals::stick_size);
        support::store_float(rdram, values, stick_value(rdram, stick_x, I::x_divisor));
        support::store_float(rdram, values + 4, stick_value(rdram, stick_y, I::y_divisor));
        const gpr timers = pad_entry(routine, I::pad_timers, pad, I::timer_size, I::timer_size);
        for (std::uint32_t t = 0; t < 2; ++t) {
            const float left = support::load_float(rdram, timers + 4 * t);
            // The last step may pass zero: 0.01 left with a dt of 0.03 becomes -0.02 and stays
            // there. An expired timer is therefore one not above 0, not one equal to 0.
            if (left > 0.0f) support::store_float(rdram, timers + 4 * t, left - dt);
        }
        const gpr holds = pad_entry(routine, ButtonHoldCounters::address, pad, ButtonHoldCounters::player_stride, hold_times_size);
        for (std::uint32_t b = 0; b < I::button_count; ++b) {
            const gpr at = holds + 4 * b;
            // Uses the raw buttons, so a locked button's time keeps growing while its press is
            // suppressed. The first frame already counts: three frames of 0.05 give about 0.15,
            // and release sets it back to 0.
            support::store_float(rdram, at, ((raw >> b) & 1) != 0 ? support::load_float(rdram, at) + dt : 0.0f);
        }
    }
}
