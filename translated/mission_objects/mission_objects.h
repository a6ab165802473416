#pragma once
// Mission objects' common blocks, in the missions overlay: the pool of
// fixed units their blocks come from, their creation for a task and their
// release, the common fields every handler uses (hit points, side, the
// destroyed mark, removal from the mission, pose saving, the hit relay), the
// mission's small set-up and tear-down routines, and the cache of named
// data files.
#include <cstdint>
#include <functional>
#include <span>

#include "records/mission_objects.h"
#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- the block pool ----
// a0 size in bytes (1..1712): v0 a block of ceil(size / 428) units of one page, or 0.
[[gnu::noinline]] void ovl0_func_800DDBD0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a block of the pool: its units given back, an emptied page freed.
[[gnu::noinline]] void ovl0_func_800DDE48(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot word, a1 payload size, a2 owner task record, a3 initialisation
// routine or 0, sp+16 group record or 0: v0 1 with the block made, 0 when
// the pool had none.
[[gnu::noinline]] void ovl0_func_800DE048(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot word: the block's target link dropped and the block released; v0 1.
[[gnu::noinline]] void ovl0_func_800DE144(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: ends the owner task when the block asks for it.
[[gnu::noinline]] void ovl0_func_800DE180(std::uint8_t* rdram, RegisterContext* ctx);

// ---- common fields ----
// a0 block, a1 per-setting s32 array, a2 spawn record: v0 the array's element.
[[gnu::noinline]] void ovl0_func_800E3B5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: v0 the current hit points.
[[gnu::noinline]] void ovl0_func_800E3BD8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 amount: v0 the hit points after it is subtracted.
[[gnu::noinline]] void ovl0_func_800E3C0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: f0 the hit-point fraction times the overlay's scale.
[[gnu::noinline]] void ovl0_func_800E3C88(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 destroyed, a2 spawn record, a3 keep position, sp+16 six
// score words or 0: the object leaves the mission; v0 1.
[[gnu::noinline]] void ovl0_func_800E3968(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 spawn record: a standalone object's pose saved in it.
[[gnu::noinline]] void ovl0_func_800E3AE0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 side: the side and the owner task's side bits.
[[gnu::noinline]] void ovl0_func_800E431C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: v0 its side.
[[gnu::noinline]] void ovl0_func_800E4368(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task handle: v0 the task's side, from its block or its flag bits.
[[gnu::noinline]] void ovl0_func_800E42DC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task record: v0 its flags with the destroyed bit set.
[[gnu::noinline]] void ovl0_func_800E4590(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task record: v0 its flags with the destroyed bit cleared.
[[gnu::noinline]] void ovl0_func_800E45A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task record: a side-1 object counted; v0 the new count, or the side bits.
[[gnu::noinline]] void ovl0_func_800E4D4C(std::uint8_t* rdram, RegisterContext* ctx);
// a1 order record: v0 1 with a hit of kind 7 sent to its task, 0 for other orders.
[[gnu::noinline]] void ovl0_func_800E1840(std::uint8_t* rdram, RegisterContext* ctx);
// Empty; a0 (250 or 500) has no effect.
[[gnu::noinline]] void ovl0_func_800E182C(std::uint8_t* rdram, RegisterContext* ctx);
// v0 0.
[[gnu::noinline]] void ovl0_func_800E4D44(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the mission's set-up and tear-down ----
// The pool emptied and the mission globals beside it reset.
[[gnu::noinline]] void ovl0_func_800DDF98(std::uint8_t* rdram, RegisterContext* ctx);
// The kind-71 speech timer cleared.
[[gnu::noinline]] void ovl0_func_800DD438(std::uint8_t* rdram, RegisterContext* ctx);
// Every page of the pool freed, both lists empty.
[[gnu::noinline]] void ovl0_func_800DDFD4(std::uint8_t* rdram, RegisterContext* ctx);
// Message 12 to every music zone.
[[gnu::noinline]] void ovl0_func_800DE89C(std::uint8_t* rdram, RegisterContext* ctx);
// Empty.
[[gnu::noinline]] void ovl0_func_800E1824(std::uint8_t* rdram, RegisterContext* ctx);

// ---- named data files ----
// a0 file name: v0 the file's data, loaded on the first request; 0 with the cache full.
[[gnu::noinline]] void ovl0_func_800EBA00(std::uint8_t* rdram, RegisterContext* ctx);

// ---- target links and selection ----
// a0 block, a1 acquire half-angle, a2 acquire range, a3 keep half-angle,
// sp+16 keep range (float bits): the cones set and targeting on; v0 1.
[[gnu::noinline]] void ovl0_func_800E4374(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 mode, a2 fallback mode, a3 frame time (float bits): v0 1
// when a new link was made.
[[gnu::noinline]] void ovl0_func_800E18A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: v0 1 while the target lives; a dead target's link dropped.
[[gnu::noinline]] void ovl0_func_800E217C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: v0 1 when the target lives inside the keep cone.
[[gnu::noinline]] void ovl0_func_800E226C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: v0 1 when the target lives inside the acquisition cone.
[[gnu::noinline]] void ovl0_func_800E2468(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 range, a2 half-angle (float bits): v0 1 when the target
// lives inside that cone.
[[gnu::noinline]] void ovl0_func_800E2664(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: v0 the target's task handle, 0xFFFF none.
[[gnu::noinline]] void ovl0_func_800E44EC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 48-byte buffer or 0: v0 the target's frame (in the buffer
// with the model's reference point when it has a model).
[[gnu::noinline]] void ovl0_func_800E4474(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: the link dropped.
[[gnu::noinline]] void ovl0_func_800E4510(std::uint8_t* rdram, RegisterContext* ctx);

// ---- steering, aiming and line of fire ----
// a0 shooter position, a1 target frame, a2 projectile speed (float bits),
// a3 out: the lead point.
[[gnu::noinline]] void ovl0_func_800E45B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 own frame, a2 projectile speed, a3 largest turn (float
// bits): the frame turned toward the target's lead point.
[[gnu::noinline]] void ovl0_func_800E2A60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame, a1 point, a2 out axis: f0 the turn angle toward the point.
[[gnu::noinline]] void ovl0_func_800E402C(std::uint8_t* rdram, RegisterContext* ctx);
// The same with a3 out distance, and its own angle scale.
[[gnu::noinline]] void ovl0_func_800E4134(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame, a1 range, a2 cone cosine (float bits), a3 point: v0 1 inside
// (or in front within the near limit).
[[gnu::noinline]] void ovl0_func_800E3CF4(std::uint8_t* rdram, RegisterContext* ctx);
// The same without the near limit, sp+16 out distance written when inside.
[[gnu::noinline]] void ovl0_func_800E3DFC(std::uint8_t* rdram, RegisterContext* ctx);
// The same, sp+20 out turn axis written when inside.
[[gnu::noinline]] void ovl0_func_800E3EE4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame, a2 reuse flag (low byte): the random aim spread.
[[gnu::noinline]] void ovl0_func_800E48B4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 float keys, a1 u16 handles, a2 first, a3 last index: both sorted by key.
[[gnu::noinline]] void ovl0_func_800E2C68(std::uint8_t* rdram, RegisterContext* ctx);
// a0 frame, a1 group head, a2 ray query: v0 the hit count.
[[gnu::noinline]] void ovl0_func_800E2DE0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sensor query: v0 the number of handles found, best first.
[[gnu::noinline]] void ovl0_func_800E3088(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame, a2 weapon selector, a3 out distance or 0: v0 1 when
// the shooter may fire.
[[gnu::noinline]] void ovl0_func_800E3340(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame, a2 muzzle distance (float bits), a3 selector, sp+16
// out distance or 0: the line of fire from the muzzle.
[[gnu::noinline]] void ovl0_func_800E49FC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- projectile launch, view visibility and name lists ----
// a0 block: f0 the launch value of its first weapon.
[[gnu::noinline]] void ovl0_func_800E4AA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 value (float bits): the first weapon's launch value; v0 1.
[[gnu::noinline]] void ovl0_func_800E4AAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 projectile kind, a2 launch point, a3 description, sp+16 byte
// parameter, sp+20 float parameter, sp+24 target distance (negative: no
// report): v0 the projectile's handle.
[[gnu::noinline]] void ovl0_func_800E4AB8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sphere centre, a1 radius (float bits): v0 1 when view 0 sees it.
[[gnu::noinline]] void ovl0_func_800E424C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name list, a1 index, a2 buffer: v0 the next index, 0 after the last.
[[gnu::noinline]] void ovl0_func_800E4B98(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name list, a1 buffer: a random entry; v0 its number from 1, or 0.
[[gnu::noinline]] void ovl0_func_800E4C30(std::uint8_t* rdram, RegisterContext* ctx);

// ---- weapons ----
// a0 block, a1 burst time, a2 pause, a3 burst count, sp+16 jitter (floats),
// sp+20 fire routine, sp+24 selector, sp+28 speed, sp+32 range, sp+36
// spread (floats): the selected weapon set up.
[[gnu::noinline]] void ovl0_func_800E4674(std::uint8_t* rdram, RegisterContext* ctx);
// a0 weapon sub-record, then as above without the selector.
[[gnu::noinline]] void ovl0_func_800E4758(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame time (float bits), a2 passed on, a3 selector.
[[gnu::noinline]] void ovl0_func_800E4824(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 weapon sub-record, a2 frame time (float bits): bursts,
// pauses and salvo shots.
[[gnu::noinline]] void ovl0_func_800E2884(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 delay (float bits), a2 selector: the next salvo shot's delay.
[[gnu::noinline]] void ovl0_func_800E4860(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the looping object sound ----
// Task handler, a0 task record, a1 message (1 create with a2 the {target
// task, kind} record, 2 end, 3 step): v0 1.
[[gnu::noinline]] void ovl0_func_800B0B40(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::mission_objects {

// A handler's block creation: ovl0_func_800DE048 with these arguments; a
// refused block ends the handler's own task (owner) with one line naming the
// handler, so that none of its later messages reads a block it never got.
bool create_handler_block(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr slot,
                          mips::gpr payload_size, mips::gpr owner, mips::gpr init, mips::gpr group);

// A handler's task entered in the object-group list of ObjectListHeads
// entry `group`: v0 its slot handle there, 0xFFFF when no slot was free.
mips::gpr join_group(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group, mips::gpr task_record);
// The task out of the list it entered with that slot handle.
void leave_group(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr slot, mips::gpr task_record);
// A side change's move: the slot handle held at slot_field (a u16 of the
// handler's data) is left, and the task joins the side's list of `lists`,
// its new handle stored back in slot_field.
void move_to_side_list(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr task_record, mips::gpr slot_field,
                       const records::SideLists& lists, mips::gpr side);

// A handler's destruction of its object: the spawn record's six
// destruction words applied to the mission variables (the byte variable
// pair first, then the two word variable pairs), the side-1 count, the
// target link dropped and the task marked destroyed.
void destruction_tail(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr task_record, mips::gpr block, mips::gpr spawn);

// ---- the steps every object handler shares ----
// The record an object task's data block starts with is records::ObjectBody,
// then records::ObjectBlockPrefix; the handler's own fields follow. Each kind
// calls these steps in its own order, with its own work between them.

// One message of a handler: its task record, its data block and the
// message's argument.
using MessageStep = void (*)(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record, mips::gpr block,
                             mips::gpr argument);

// A handler's body: message m (a1's low 16 bits) runs steps[m - 1] when m
// lies in 1..steps.size() and that entry is not null, on the task's data
// block checked for block_size bytes (0 while a kind that makes its own
// heap block has none yet). Every message answers v0 = 1, those outside the
// table too, so that a walk sending down a list goes on.
void dispatch_message(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, std::span<const MessageStep> steps,
                      std::uint32_t block_size);

// A creation message's first step, before any of the kind's own: the data
// block cleared (block_size bytes: pool and heap blocks come as their last
// user left them, and the end steps tell what creation made by what is not
// 0), and the placement it hands returned: message 1's argument, or for
// message 8 on a task made from a spawn request the request's placement.
mips::gpr begin_creation(std::uint8_t* rdram, const char* handler, mips::gpr record, mips::gpr block, std::uint32_t block_size,
                         std::uint32_t message, mips::gpr argument);

// Creation's first steps: the placement kept in the block, the model
// instance of model_name (0: none asked) made into the block, the position
// from `position` (0: the placement's), forward and up from the placement's
// angles, velocity 0; the task record shows the block as its object and the
// model as its instance. The instance made is returned, 0 when none.
mips::gpr place_object(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr record, mips::gpr block,
                       mips::gpr placement, mips::gpr model_name, mips::gpr position);

// Where a handler keeps the link handles of its lists, as offsets in its
// data block (0: the list is not joined).
struct ObjectLinks {
    std::uint32_t intact = 0;  // u16: the link of ObjectListHeads::blockers
    std::uint32_t side = 0;    // u16: the link of the side's list of `lists`
    records::SideLists lists{};
};

// Whether the placement's hit points for the mission's setting are below 1:
// the object is made as a wreck.
bool placed_as_wreck(std::uint8_t* rdram, const char* handler, mips::gpr placement);

// Creation's list step: a wreck joins the destroyed objects' list (its link
// not kept), an intact object the blockers' list and its side's list.
void join_object_lists(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record, mips::gpr block, const ObjectLinks& links,
                       bool wreck, mips::gpr side);

// Creation's last step: the combat record made into the block with extra
// bytes beside it and the kind's set-up callback run on it. A refused
// record ends the task (create_handler_block); false then.
bool attach_combat_record(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr record, mips::gpr block,
                          mips::gpr extra, mips::gpr setup, mips::gpr parameter);

// The range count of an update: 0 while the block's position lies in the
// active range, else counted up; the update that counts past
// range_end_limit ends the task, and true tells the handler to stop. The
// count is a byte of the block at counter.
inline constexpr std::uint32_t range_end_limit = 20;
bool range_end(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record, mips::gpr block, std::uint32_t counter);

// Every update's tail: the range count, then the combat record's end
// request. True when the range count ended the task.
bool update_tail(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record, mips::gpr block, std::uint32_t counter);

// What a hit did to the object's counter.
enum class HitOutcome { none, damaged, destroyed };

// A hit record's damage: when the counter is above 0 the kind's effect
// runs (on_hit, may be empty), then the counter is lowered; below 1 the
// object is destroyed.
HitOutcome take_hit(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr block, mips::gpr hit,
                    const std::function<void()>& on_hit);

// The destruction's bookkeeping: out of its lists into the destroyed
// objects' list, the placement's mission-variable update, the side-1 count,
// the target link dropped and the task marked destroyed.
void destroy_object(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record, mips::gpr block, const ObjectLinks& links);

// A hit's last step, whatever the counter did: the shot that hit ended.
void end_hitter(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr hit);

// Message 9's side change (command 8) of an intact object: its side list
// swapped for the new side's, then the combat record's side. True when the
// event was a side change that was taken.
bool change_side(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr record, mips::gpr block,
                 const ObjectLinks& links, mips::gpr event);

// The end message's steps, on what creation made: the emitter stopped
// (emitter 0: none), the placement handed back (destroyed as the task's
// flag says, the position stored when store_position), the combat record
// released and the model instance released.
void end_object(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr record, mips::gpr block,
                mips::gpr emitter, bool store_position);

// ---- the turning guns' aim ----
// A kind's aim: its image constants (addresses of floats of the overlay's
// data), the variant's table entries and the block fields the aim turns.
struct AimCore {
    std::uint32_t barrel_yaw;   // float: the live test's yaw offset
    std::uint32_t angle_zero;   // float: added to the pitch of the barrel and to the new angles
    std::uint32_t degrees;      // float: arccos result to the angles' unit
    std::uint32_t still_error;  // float: no turn at or below this error
    std::uint32_t noisy_error;  // float: the turning sound plays above it
    std::uint32_t rate_scale;   // float
    std::uint32_t angle_full;   // float: the upper elevation limit's base
    std::uint32_t sound_shape;  // float
    std::uint32_t reference;    // 3 floats: the barrel's rest direction
    mips::gpr aim_height;       // float: the radius's share added to the aim point's height
    mips::gpr limits;           // 2 floats: elevation up, then down
    float lead_speed;
    // Block fields.
    std::uint32_t radius, yaw, pitch, rate, emitter, voice, plays;
    std::uint32_t voice_value = 0x2000;
    // The looping sound.
    float sound_distance = 8.0f;
    std::uint32_t sound_flags = 7, sound_id = 38, sound_second = 1, sound_near = 100, sound_far = 40;
    // The ways kinds differ; the defaults are the emplacements'. An image
    // address of 0 stands for the value 0 (angle_zero, barrel_yaw) or for
    // `degrees` (angle_degrees); a field of 0 for no such field (voice).
    bool live_along_barrel = true;  // the live test looks along the barrel
    bool lead = true;               // aim at the lead point, else at the target frame's own position
    std::uint32_t pivot = 0;        // a block float taken off the aim point's height, in place of aim_height
    std::uint32_t angle_degrees = 0;  // float: the new yaw and pitch's arccos scale
    bool flat_rest = false;         // the yaw measured from the rest direction's horizontal part
    bool pitch_in_plane = true;     // the pitch measured with the turned direction's x dropped
    // elevation: the emplacements' limits about angle_full; negated_range:
    // the pitch is negated and held within limits (highest, then lowest);
    // ranges: the pitch within limits and the yaw within yaw_limits (each
    // highest, then lowest); none: neither is held.
    enum class Clamp { elevation, negated_range, ranges, none } clamp = Clamp::elevation;
    mips::gpr yaw_limits = 0;
    bool band_keeps_sound = false;  // between still_error and noisy_error the sound keeps its state
    bool target_in_buffer = false;  // without lead: the target's frame taken into a buffer, with its model's point
    bool toward_rest = false;       // no target: the turn goes back to the rest direction
};
// One aim step of dt: nothing without a live target in the cone (a turning
// sound keeps playing); the sound stopped when the error is small; else a
// turn of at most dt x rate, the new yaw and pitch stored within limits,
// and the turning sound started or stopped by the error. True when there
// was a live target (always, turning toward rest).
bool aim_turn(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr block, float dt, const AimCore& k);

// ---- random spreads, debris and tumbling ----
// A spread value: D + |((r & 0x7F) - centre) op scale| for a fresh draw r,
// the draw's term in single precision, the sum in double, kept as a float.
// op divides by scale, or multiplies by scale (and by second_scale when it
// is not 0).
struct Spread {
    std::uint32_t centre;        // float of the overlay's data
    std::uint32_t scale;         // float
    std::uint32_t base;          // double
    bool divide = true;
    std::uint32_t second_scale = 0;  // float, multiplying only
};
float random_spread(std::uint8_t* rdram, RegisterContext* ctx, const Spread& s);
// The same on values: the divided form.
float random_spread(std::uint8_t* rdram, RegisterContext* ctx, float centre, float divisor, double base);

// A handler's thrown debris: count pieces, each a random offset and
// direction (radius times the float at radius_scale, tilt degrees), the
// offset moved to `position`, the direction scaled by a random amount in
// [low, high], and a piece spawned there with three spreads. The last
// piece's point is copied to last_point when it is not 0.
struct DebrisThrow {
    std::uint32_t radius_scale;  // float of the overlay's data; 0: the radius as given
    std::uint32_t tilt;
    float low, high;
    Spread spreads[3];
};
void throw_debris(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr position, float radius, std::uint32_t count,
                  const DebrisThrow& d, mips::gpr last_point = 0);

// A tumble axis: three values ((r & 0x7F) - centre) * scale, drawn again
// until the vector's length is not 0, then made unit length.
void draw_tumble_axis(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, mips::gpr axis, float centre, float scale);

}  // namespace translated::mission_objects

namespace translated {

std::span<const FunctionEntry> mission_objects_functions();

}  // namespace translated
