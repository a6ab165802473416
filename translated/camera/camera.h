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

// ---- switching ----
// a0 view, a1 source, a2 destination, a3 blend target word, stack: duration, delay bits: starts a blend.
[[gnu::noinline]] void func_8004A8C4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view: from the first-person camera back to the player's chosen preset.
[[gnu::noinline]] void func_800482DC(std::uint8_t* rdram, RegisterContext* ctx);
// The camera buttons of every view, once per frame.
[[gnu::noinline]] void func_800475C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 camera set description, a1 view, a3 scale bits: the view's six preset cameras.
[[gnu::noinline]] void func_80048540(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view: reloads the camera set of the view's player.
[[gnu::noinline]] void func_8004A3B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 set number: loads that camera set.
[[gnu::noinline]] void func_8004A6AC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- special cameras ----
// a0 object record (+0xB8 its view): the orbit camera.
[[gnu::noinline]] void func_80048958(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object record (+0xB8 its view): the spectator camera, one of four.
[[gnu::noinline]] void func_80048CD0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view: the tracking camera's anchor matrix.
[[gnu::noinline]] void func_80049590(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 task handle: the camera that keeps the task's object in sight.
[[gnu::noinline]] void func_8004975C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 camera: fills it as a look-at camera near the tracked object.
[[gnu::noinline]] void func_80049C1C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 name: the scripted camera the level entry of that name places.
[[gnu::noinline]] void func_80049F00(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 name or 0: ends a scripted camera and hands over to what follows.
[[gnu::noinline]] void func_8004A23C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view: asks for the fallback scripted camera.
[[gnu::noinline]] void func_8004AA7C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- drawing ----
// The active views drawn in their 3D passes.
[[gnu::noinline]] void func_8004A484(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::camera {

// The camera reset: every camera of a view and each special camera when it
// starts, with the address of its constant set (CameraConstantSet).
void reset_camera(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr camera, std::uint32_t constant_set);

}  // namespace translated::camera

namespace translated {

std::span<const FunctionEntry> camera_functions();

}  // namespace translated
