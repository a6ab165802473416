// The camera records of a view: their reset, the view's draw-layer words,
// the publication of each view's current camera and view matrix once per
// frame, and the players' auxiliary records.
#include "camera/camera.h"

#include "camera/camera_internal.h"
#include "math/math.h"
#include "speech_queue/speech_queue.h"
#include "tasks/tasks.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace translated::camera {

// Stores no_task once the list has been handed to func_80036498, so a second call on the same
// camera returns early and the handle is not given back twice.
void drop_watch_list(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr camera) {
    const std::uint32_t h = watch_list_of(rdram, routine, camera);
    if (h == no_task) return;
    support::call(rdram, ctx, func_80036498, {h});
    mips::sh(rdram, camera + CameraRecord::watch_list, no_task);
}

void matrix_from_angles(std::uint8_t* rdram, RegisterContext* ctx, gpr matrix, gpr position, gpr angles) {
    support::call_address(rdram, ctx, matrix_from_angles_entry, {matrix, position, angles});
}

void matrix_to_angles(std::uint8_t* rdram, RegisterContext* ctx, gpr matrix, gpr position, gpr angles) {
    support::call_address(rdram, ctx, matrix_to_angles_entry, {matrix, position, angles});
}

void normalise(std::uint8_t* rdram, RegisterContext* ctx, gpr vector) {
    support::call_address(rdram, ctx, normalise_entry, {vector});
}

// The scale crosses as float bits in an integer register, hence float_gpr; the other arguments are
// addresses.
void point_along(std::uint8_t* rdram, RegisterContext* ctx, gpr out, gpr point, float scale, gpr direction) {
    support::call_address(rdram, ctx, point_along_entry, {out, point, support::float_gpr(scale), direction});
}

void publish_position(std::uint8_t* rdram, RegisterContext* ctx) {
    support::call(rdram, ctx, func_8005B4A0, {});
}

// Puts one record into its idle state from zeroes, the shared default target and a set of
// constants. constant_set is an address in game memory, not an index. Slot and view are left to
// the caller, since neither is passed in.
void reset_camera(std::uint8_t* rdram, RegisterContext* ctx, gpr camera, std::uint32_t constant_set) {
    for (std::uint32_t field : {CameraRecord::kind, CameraRecord::mode, CameraRecord::flags}) mips::sh(rdram, camera + field, 0);
    support::call(rdram, ctx, func_80017E0C, {camera + CameraRecord::matrix});
    mips::sw(rdram, camera + CameraRecord::anchor, addr(CameraGlobals::default_camera_target));
    mips::sw(rdram, camera + CameraRecord::target, addr(CameraGlobals::default_camera_target));
    // Both blend ends get the start of the preset bank, whatever view the camera belongs to, so
    // they hold a camera address even before a blend is set up.
    mips::sw(rdram, camera + CameraRecord::blend_source, addr(PresetCameraBank::address));
    mips::sw(rdram, camera + CameraRecord::blend_destination, addr(PresetCameraBank::address));
    // The count is in words, so 6 clears 24 bytes from the named field onward, twice the size of a
    // vector of three floats.
    const auto clear = [&](std::uint32_t first, std::uint32_t words) {
        for (std::uint32_t i = 0; i < words; ++i) mips::sw(rdram, camera + first + 4 * i, 0);
    };
    clear(CameraRecord::offset, 6);
    clear(CameraRecord::target_offset, 6);
    clear(CameraRecord::position, 6);
    clear(CameraRecord::angle_source, 5);
    for (std::uint32_t field : {CameraRecord::centring_ramp, CameraRecord::blocked_time, CameraRecord::blend_elapsed,
                                CameraRecord::blend_delay, CameraRecord::yaw, CameraRecord::yaw_rate, CameraRecord::distance_rate,
                                CameraRecord::pitch, CameraRecord::switch_time, CameraRecord::switch_name}) {
        clear(field, 1);
    }
    for (std::uint32_t i = 0; i < CameraConstantSet::count; ++i) {
        // The source words lie one after another while their destinations come from the fields
        // table, so the order of both must stay matched. Copying words leaves float bits
        // unchanged.
        mips::sw(rdram, camera + CameraConstantSet::fields[i], mips::lw(rdram, addr(constant_set + 4 * i)));
    }
    // Marks the record as holding no list but releases none; drop_watch_list does that.
    mips::sh(rdram, camera + CameraRecord::watch_list, no_task);
}

}  // namespace translated::camera

namespace {

// Step 2 of the publication for one view v showing camera c: the view that
// keeps the current-camera word gets c, v gets c's inverse.
void publish_view(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr v, gpr c) {
    camera_at(routine, c);
    // With a single view the global pointer names the keeper, otherwise c's own view does. The
    // inverse still goes to v, so the two writes can land in different view records.
    const gpr keeper = support::load(rdram, CameraGlobals::view_count) == 1
                           ? support::checked(routine, mips::lw(rdram, addr(CameraGlobals::primary_view_pointer)), CameraViewRecord::size)
                           : view_of(rdram, routine, c);
    mips::sw(rdram, keeper + CameraViewRecord::current_camera, c);
    support::call(rdram, ctx, func_8001700C, {v + CameraViewRecord::view_matrix, c + CameraRecord::matrix});
}

}  // namespace

// Takes the view index in a0, points that view at its reset preset, rebuilds both of its camera
// banks and then clears state that is not kept per view.
[[gnu::noinline]] void func_80047F7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80047F7C");
    const char* routine = "func_80047F7C";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr index = ctx->r[mips::a0];
    const std::uint32_t i = mips::lo32(index);
    const gpr view = view_at(routine, index);
    // Banks are laid out by view, then by slot: view 1, slot 2 lies at base + stride + 2 * size.
    const auto bank = [&](std::uint32_t base, std::uint32_t stride, std::uint32_t slot) {
        return camera_at(routine, mips::addr(base + stride * i + CameraRecord::size * slot));
    };
    mips::sw(rdram, view + CameraViewRecord::current_camera,
             bank(PresetCameraBank::address, PresetCameraBank::view_stride, PresetCameraBank::reset_slot));
    for (std::uint32_t k = 0; k < PresetCameraBank::count; ++k) {
        const gpr c = bank(PresetCameraBank::address, PresetCameraBank::view_stride, k);
        reset_camera(rdram, ctx, c, CameraConstantSet::preset);
        mips::sw(rdram, c + CameraRecord::slot, k);
        mips::sw(rdram, c + CameraRecord::view, index);
    }
    for (std::uint32_t k = 0; k < SpecialCameraBank::count; ++k) {
        const gpr c = bank(SpecialCameraBank::address, SpecialCameraBank::view_stride, k);
        reset_camera(rdram, ctx, c, CameraConstantSet::special);
        mips::sw(rdram, c + CameraRecord::slot, k);
        mips::sw(rdram, c + CameraRecord::view, index);
        // Must follow reset_camera, which zeroes the flags. Slots start at 0 in both banks, so
        // this bit tells a special camera from a preset with the same slot.
        mips::sh(rdram, c + CameraRecord::flags, CameraRecord::flag_special);
    }
    publish_position(rdram, ctx);
    support::call(rdram, ctx, func_80017E0C, {addr(CameraGlobals::shared_camera_matrix)});
    // The flag and the handle are not indexed by view, so resetting one view clears them for the
    // others too.
    mips::sb(rdram, addr(CameraGlobals::camera_tracking_flag), 0);
    mips::sh(rdram, addr(CameraGlobals::camera_target_handle), no_task);
}

// Zeroes the layer and pass words of one view: the one the primary pointer names when the count is
// 1, view 0 otherwise.
[[gnu::noinline]] void func_8004AB7C(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8004AB7C");
    const char* routine = "func_8004AB7C";
    // One view in practice: the loop over the others ends after view 0.
    const gpr v = support::load(rdram, CameraGlobals::view_count) == 1
                      ? support::checked(routine, mips::lw(rdram, addr(CameraGlobals::primary_view_pointer)), CameraViewRecord::size)
                      : addr(CameraViewRecord::at(0));
    for (std::uint32_t field : {CameraViewRecord::draw_layer, CameraViewRecord::pass_words + 4, CameraViewRecord::pass_words,
                                CameraViewRecord::more_layers + 12, CameraViewRecord::more_layers + 8,
                                CameraViewRecord::more_layers + 4, CameraViewRecord::more_layers}) {
        mips::sw(rdram, v + field, 0);
    }
}

[[gnu::noinline]] void func_8004ABF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004ABF0");
    const char* routine = "func_8004ABF0";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // Runs before the current camera is read, so a change of camera made in it is published in the
    // same call. It also runs when view 0 is inactive.
    func_80046D90(rdram, ctx);
    const gpr v = addr(CameraViewRecord::at(0));
    if (mips::lbu(rdram, v + CameraViewRecord::active) == 0) return;
    publish_view(rdram, ctx, routine, v, mips::lw(rdram, v + CameraViewRecord::current_camera));
}

// Publishes the camera given in a1 for the view whose address is in a0, without reading the view's
// active byte or its stored current camera.
[[gnu::noinline]] void func_8004A70C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A70C");
    const char* routine = "func_8004A70C";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr v = support::checked(routine, ctx->r[mips::a0], CameraViewRecord::size);
    publish_view(rdram, ctx, routine, v, ctx->r[mips::a1]);
}

[[gnu::noinline]] void func_8004AAFC(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8004AAFC");
    // Loaded and stored as raw bits, so the four float fields receive the same pattern with no
    // conversion.
    const std::uint32_t fill = word_at(rdram, CameraData::aux_default);
    for (std::uint32_t j = 0; j < PlayerAuxRecord::per_player; ++j) {
        // The player index is fixed at 0, so the loop covers that player's records alone.
        const gpr r = addr(PlayerAuxRecord::at(0, j));
        mips::sw(rdram, r + PlayerAuxRecord::word_a, 0);
        mips::sw(rdram, r + PlayerAuxRecord::word_b, 0);
        mips::sb(rdram, r + PlayerAuxRecord::flag, 0);
        for (std::uint32_t k = 0; k < PlayerAuxRecord::word_count; ++k) mips::sw(rdram, r + PlayerAuxRecord::words + 4 * k, 0);
        for (std::uint32_t field : {PlayerAuxRecord::float_a, PlayerAuxRecord::float_b, PlayerAuxRecord::float_c, PlayerAuxRecord::float_d}) {
            mips::store_u32(rdram, r + field, fill);
        }
        mips::sw(rdram, r + PlayerAuxRecord::word_c, 0);
    }
}
