#pragma once
// The cameras of a mission: ten per view (six presets, four special ones),
// reset, switched, placed by their target kind, aimed, steered by the
// player's look-around, kept out of the terrain and clear of objects once
// per frame, and published as the view's matrix; the chase cameras' tuning
// per player and the angles of a direction.
#include <cstdint>
#include <span>

#include "records/camera.h"
#include "records/object_state_record.h"
#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- records and views ----
// a0 view index: resets the view's ten cameras, points it at preset slot 2.
[[gnu::noinline]] void func_80047F7C(std::uint8_t* rdram, RegisterContext* ctx);
// Clears the draw-layer words of the views.
[[gnu::noinline]] void func_8004AB7C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 time step: the frame's camera update, then each active view's current camera and view matrix.
[[gnu::noinline]] void func_8004ABF0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a1 camera: makes a1 current and stores its inverse as a0's view matrix.
[[gnu::noinline]] void func_8004A70C(std::uint8_t* rdram, RegisterContext* ctx);
// Clears the players' auxiliary records.
[[gnu::noinline]] void func_8004AAFC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the driver and view set-up ----
// f12 time step: blend clocks, emptied watch lists, placement and aim of every camera in use.
[[gnu::noinline]] void func_80046D90(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 preset slot, a2 copy flag: the preset camera becomes current.
[[gnu::noinline]] void func_80046230(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 special slot, a2 copy flag: the special camera becomes current.
[[gnu::noinline]] void func_80046450(std::uint8_t* rdram, RegisterContext* ctx);
// The views at the beginning of a mission.
[[gnu::noinline]] void func_8004745C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- placement ----
// a0 camera, a1 time step bits: matrix and position by kind, then the mode's extras and leashes.
[[gnu::noinline]] void func_800446B4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 camera, a1 time step bits: the orbit about the target matrix.
[[gnu::noinline]] void func_80044468(std::uint8_t* rdram, RegisterContext* ctx);
// a0 camera, a1 time step bits: the camera that controller 1 flies.
[[gnu::noinline]] void func_800452D0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- obstruction ----
// a0 camera: out of the terrain and above the ground.
[[gnu::noinline]] void func_800440D0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 camera, a1 time step bits: the line of sight to the watched point.
[[gnu::noinline]] void func_80045038(std::uint8_t* rdram, RegisterContext* ctx);

// ---- aim and look-around ----
// a0 view record, a1 camera, a2 time step bits: the camera's orientation by kind, blends, timed switch.
[[gnu::noinline]] void func_800455C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 camera (current of its view), a1 time step bits: the stick-steered yaw and pitch offsets.
[[gnu::noinline]] void func_80046670(std::uint8_t* rdram, RegisterContext* ctx);

// ---- chase tuning ----
// a0 player, a1 distance bits, a2 base distance bits, a3 watched matrix, stack: speed scale, ramp step.
[[gnu::noinline]] void func_80047084(std::uint8_t* rdram, RegisterContext* ctx);

// ---- geometry ----
// a0 camera, a1 position, a2 angles: the camera placed from them.
[[gnu::noinline]] void func_8004A778(std::uint8_t* rdram, RegisterContext* ctx);
// a0 point A, a1 point B, a2 out angles, a3 roll bits: the angles of the direction A to B.
[[gnu::noinline]] void func_8004ACB4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 matrix A, a1 matrix B, a2 out angles, a3 roll bits: the same between their translations.
[[gnu::noinline]] void func_8004A7E8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::camera {

// The camera reset: every camera of a view and each special camera when it
// starts, with the address of its constant set (CameraConstantSet).
void reset_camera(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr camera, std::uint32_t constant_set);

}  // namespace translated::camera

namespace translated {

std::span<const FunctionEntry> camera_functions();

}  // namespace translated
