// The camera system's frame: blend clocks, cameras whose watched tasks are
// gone, placement and aim of every camera in use, then the current camera's
// look-around and line of sight; the switch of a view's current camera; and
// the views at the beginning of a mission.
#include "camera/camera.h"

#include "camera/camera_internal.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "tasks/tasks.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace {

// A watch list with no task left behind its head turns its camera free.
void check_watch_list(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr c) {
    // A handle that is neither no_task nor a slot of the task table stops the program in
    // watch_list_of, so past this line h is either no_task or a usable slot number.
    const std::uint32_t h = watch_list_of(rdram, routine, c);
    if (h == no_task) return;
    // Just the low 16 bits of the result count as a handle, hence the mask before comparing with
    // no_task.
    if ((support::call(rdram, ctx, func_800375E8, {h}) & 0xFFFF) != no_task) return;
    mips::sh(rdram, c + CameraRecord::kind, CameraRecord::kind_free);
    mips::sh(rdram, c + CameraRecord::mode, 0);
    // Dropping the list also forgets its handle, so on later frames this camera returns at the
    // first test and its kind and mode are not forced to free again.
    drop_watch_list(rdram, ctx, routine, c);
}

// Placement, then aim.
void place_and_aim(std::uint8_t* rdram, RegisterContext* ctx, gpr v, gpr c, float dt) {
    // The time step travels as raw float bits in an integer argument, not in f12, for both calls.
    // Placement has to come first so that the aim is worked out for this frame's position.
    support::call(rdram, ctx, func_800446B4, {c, support::float_gpr(dt)});
    support::call(rdram, ctx, func_800455C8, {v, c, support::float_gpr(dt)});
}

// The delay runs first; what it leaves over of the step is blend time.
void run_blend_clock(std::uint8_t* rdram, gpr c, float dt) {
    // With a delay of 0.01 and a step of 0.03, left is -0.02: the delay becomes 0 and the elapsed
    // time starts at 0.02, replacing any older value. If the step uses the delay up exactly,
    // elapsed stays as it was and begins to grow on the next frame, through the else branch.
    const float delay = f32(rdram, c + CameraRecord::blend_delay);
    if (delay > 0.0f) {
        const float left = delay - dt;
        set_f32(rdram, c + CameraRecord::blend_delay, left);
        if (left < 0.0f) {
            set_f32(rdram, c + CameraRecord::blend_elapsed, -left);
            set_f32(rdram, c + CameraRecord::blend_delay, 0.0f);
        }
    } else {
        set_f32(rdram, c + CameraRecord::blend_elapsed, f32(rdram, c + CameraRecord::blend_elapsed) + dt);
    }
}

// What differs between the two switch routines: where the bank lies, how many bytes separate one
// view's cameras from the next view's, and which rules apply to copying the old matrix and
// resetting the speed.
struct Bank {
    std::uint32_t address, view_stride;
    std::uint32_t step;       // the fixed time step of a switch
    bool copy_needs_untimed;  // the copy skips a camera with the timed switch
    bool reset_speed_always;
};
constexpr Bank preset_bank{PresetCameraBank::address, PresetCameraBank::view_stride, CameraData::preset_switch_step, false, true};
constexpr Bank special_bank{SpecialCameraBank::address, SpecialCameraBank::view_stride, CameraData::special_switch_step, true, false};

// Takes the view index in a0, the slot in a1 and the copy request in the low byte of a2. The old
// camera is released first, then the new one is made current, optionally given the old matrix, and
// run for one fixed step, so it has been placed and aimed before its position is published.
void switch_camera(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const Bank& bank) {
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr view_index = ctx->r[mips::a0];
    const std::uint32_t slot = mips::lo32(ctx->r[mips::a1]);
    const bool copy = (ctx->r[mips::a2] & 0xFF) != 0;
    const gpr v = view_at(routine, view_index);
    const gpr n = camera_at(routine, addr(bank.address + bank.view_stride * mips::lo32(view_index) + CameraRecord::size * slot));
    const gpr o = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    // Asking for the camera that is already current changes nothing: no flag, speed or watch list
    // is touched.
    if (o == n) return;
    const auto clear_in_use = [&](gpr c) {
        mips::sh(rdram, c + CameraRecord::flags, u16_at(rdram, c + CameraRecord::flags) & ~CameraRecord::flag_in_use);
    };
    clear_in_use(o);
    // A blend keeps its two end cameras in use besides itself, so leaving it must release all
    // three. The new camera may be one of those ends; its in-use flag is then cleared here and set
    // again below, which is why its flags are read after this loop.
    if (u16_at(rdram, o + CameraRecord::kind) == CameraRecord::kind_blend) {
        for (std::uint32_t end : {CameraRecord::blend_source, CameraRecord::blend_destination}) {
            const gpr c = camera_word(rdram, routine, o, end);
            drop_watch_list(rdram, ctx, routine, c);
            clear_in_use(c);
        }
    }
    drop_watch_list(rdram, ctx, routine, o);
    mips::sw(rdram, v + CameraViewRecord::current_camera, n);
    const std::uint32_t flags = u16_at(rdram, n + CameraRecord::flags) | CameraRecord::flag_in_use;
    mips::sh(rdram, n + CameraRecord::flags, flags);
    // A special camera with the timed switch keeps its own matrix even when a copy is asked for; a
    // preset camera takes the copy whenever it is requested.
    const bool copied = copy && !(bank.copy_needs_untimed && (flags & CameraRecord::flag_timed_switch) != 0);
    if (copied) {
        copy_words(rdram, n + CameraRecord::matrix, o + CameraRecord::matrix, mtx43::size / 4);
        // The position is read from the new camera's own translation, so this must follow the
        // matrix copy.
        copy_words(rdram, n + CameraRecord::position, n + CameraRecord::translation, 3);
    }
    if (bank.reset_speed_always || copied) {
        // A special camera whose matrix was not copied skips this, so the speed and gain its
        // starter stored survive the switch.
        const std::uint32_t base = mips::load_u32(rdram, n + CameraRecord::base_speed);
        mips::store_u32(rdram, n + CameraRecord::speed, base);
        mips::store_u32(rdram, n + CameraRecord::gain, base);
    }
    const float step = image(rdram, bank.step);
    support::call(rdram, ctx, func_800446B4, {n, support::float_gpr(step)});
    // The view comes from the new camera's own view index, not from the index passed in a0.
    support::call(rdram, ctx, func_800455C8, {view_of(rdram, routine, n), n, support::float_gpr(step)});
    publish_position(rdram, ctx);
}

}  // namespace

// Receives the frame's time step in f12 and drives view 0. An inactive view skips clocks,
// placement and aim, but the look-around and line of sight at the end still run on its current
// camera.
[[gnu::noinline]] void func_80046D90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80046D90");
    const char* routine = "func_80046D90";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const float dt = mips::fpr_s(ctx, 12);
    const gpr v = addr(CameraViewRecord::at(0));
    if (mips::lbu(rdram, v + CameraViewRecord::active) != 0) {
        // Once the mission is over, just the current camera is kept moving; blend clocks stand
        // still and the other cameras in the banks are left alone.
        if (word_at(rdram, CameraGlobals::mission_end_code) == CameraGlobals::mission_end_over) {
            const gpr c = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
            check_watch_list(rdram, ctx, routine, c);
            place_and_aim(rdram, ctx, v, c, dt);
        } else {
            // The watch list is checked before placement, so a camera whose watched task has just
            // gone is already placed as a free camera in this same frame.
            const auto visit = [&](gpr c) {
                if ((u16_at(rdram, c + CameraRecord::flags) & CameraRecord::flag_in_use) == 0) return;
                run_blend_clock(rdram, c, dt);
                check_watch_list(rdram, ctx, routine, c);
                place_and_aim(rdram, ctx, v, c, dt);
            };
            for (std::uint32_t k = 0; k < PresetCameraBank::count; ++k) visit(addr(PresetCameraBank::at(0, k)));
            for (std::uint32_t k = 0; k < SpecialCameraBank::count; ++k) visit(addr(SpecialCameraBank::at(0, k)));
        }
    }
    const gpr c = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    support::call(rdram, ctx, func_80046670, {c, support::float_gpr(dt)});
    // The current camera is fetched again after the look-around call, so the line of sight works
    // on whichever camera the view holds by then.
    const gpr now = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
    if ((u16_at(rdram, now + CameraRecord::flags) & CameraRecord::flag_line_of_sight) != 0) {
        support::call(rdram, ctx, func_80045038, {now, support::float_gpr(dt)});
    }
}

[[gnu::noinline]] void func_80046230(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80046230");
    switch_camera(rdram, ctx, "func_80046230", preset_bank);
}

[[gnu::noinline]] void func_80046450(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80046450");
    switch_camera(rdram, ctx, "func_80046450", special_bank);
}

[[gnu::noinline]] void func_8004745C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004745C");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    support::store(rdram, CameraGlobals::view_count, 1);
    support::call(rdram, ctx, func_80047F7C, {0});
    const gpr v = addr(CameraViewRecord::at(0));
    // The view stays inactive while its fields are filled and is switched on near the end.
    mips::sb(rdram, v + CameraViewRecord::active, 0);
    mips::sw(rdram, v + CameraViewRecord::current_camera, addr(PresetCameraBank::at(0, 0)));
    for (std::uint32_t field : {CameraViewRecord::draw_layer, CameraViewRecord::cleared_word, CameraViewRecord::pass_words,
                                CameraViewRecord::pass_words + 4}) {
        mips::sw(rdram, v + field, 0);
    }
    copy_words(rdram, v + CameraViewRecord::width, addr(CameraData::viewport_table), 4);
    copy_words(rdram, v + CameraViewRecord::parameters, addr(CameraData::view_parameters), 3);
    support::call(rdram, ctx, func_80017E0C, {v + CameraViewRecord::view_matrix});
    support::store(rdram, CameraGlobals::primary_view_pointer, CameraViewRecord::address);
    if (support::load(rdram, CameraGlobals::view_count) != 1) {
        // Every view shown, each keeping its table size; never stored above.
        mips::sb(rdram, v + CameraViewRecord::active, 1);
        return;
    }
    mips::sb(rdram, v + CameraViewRecord::active, 1);
    const gpr width = support::call(rdram, ctx, func_8005FE50, {});
    // These sizes replace the ones just copied from the viewport table. A width of 320 and a
    // height of 240 give halves of 160 and 120.
    mips::sw(rdram, v + CameraViewRecord::width, width);
    const gpr height = support::call(rdram, ctx, func_8005FE60, {});
    mips::sw(rdram, v + CameraViewRecord::height, height);
    mips::sw(rdram, v + CameraViewRecord::half_height, mips::srl(height, 1));
    mips::sw(rdram, v + CameraViewRecord::half_width, mips::div(width, 2).lo);
}
