// Gun emplacements: fixed objects with a turning and an elevating part that
// track a target and fire through the combat record's weapon slot 0. The
// five kinds share this code and differ by a variant that picks models,
// part names, the fire routine and a few limits from the overlay's data.
#include "mission_object_kinds/mission_object_kinds.h"

#include <cstdio>

#include "assets/assets.h"
#include "assets/rest_pose.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "level/level.h"
#include "math/math.h"
#include "mission_object_kinds/kind_support.h"
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "sound/sound_api.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_object_kinds;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = EmplacementBlock;
using D = EmplacementData;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;

namespace {

// These guest routine names go into the stop and check messages, so a failure names the routine
// whose block, placement or model was bad.
constexpr const char* handler_name = "ovl0_func_800BA850";
constexpr const char* setup_name = "ovl0_func_800B9680";
constexpr const char* wreck_name = "ovl0_func_800BA750";
constexpr const char* aim_name = "ovl0_func_800BA238";
// The order is fixed: index 0 takes the yaw, 1 the pitch and 2 the recoil offset in pose_parts,
// and on_create looks the part names up in the same order.
constexpr const char* part_label[B::part_count] = {"turning", "elevating", "recoiling"};

// The block's first list pair is where the shared steps keep their one side
// list; the second and third pairs are the emplacement's own.
constexpr ObjectLinks links{0, B::side_link, side_list_first};

// By the MIPS o32 convention the first four arguments travel in registers and the rest on the
// stack, so a routine called with more than four gets the fifth and later ones through `stack`.
gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

// The placement is read from the block each time and its full emplacement size is checked, so
// callers may read any field of the record without a check of their own.
gpr placement_of(std::uint8_t* rdram, const char* routine, gpr block) {
    return support::checked(routine, mips::lw(rdram, block + X::placement), P::emplacement_record_size);
}

// The variant indexes the per-variant tables in the overlay's data, so a value past the last one
// stops here instead of reading beyond a table.
std::uint32_t variant_of(std::uint8_t* rdram, const char* routine, gpr block) {
    const std::uint32_t v = lo32(mips::lhu(rdram, block + B::variant));
    if (v >= B::variant_count) support::stop(routine, "an emplacement variant outside 0..4:", v);
    return v;
}

// Returns the index of the kind in variant_kinds, or variant_count when no entry matches. The
// caller has to test for that value before it indexes anything with the result.
std::uint32_t variant_for_kind(std::uint32_t kind) {
    for (std::uint32_t v = 0; v < B::variant_count; ++v)
        if (D::variant_kinds[v] == kind) return v;
    return B::variant_count;
}

// The state is a halfword in the block. It decides what an update does and whether the parts are
// posed on a draw.
std::uint32_t state_of(std::uint8_t* rdram, gpr block) { return lo32(mips::lhu(rdram, block + B::state)); }
void set_state(std::uint8_t* rdram, gpr block, std::uint32_t s) { mips::sh(rdram, block + B::state, s); }

// turning_plays guards the sound record kept inside the block: a stop without a running sound does
// nothing, and clearing the byte makes a second call harmless. Both the end of the object and its
// destruction come through here.
void stop_turning_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    if (mips::lbu(rdram, block + B::turning_plays) == 0) return;
    call(rdram, ctx, func_800868BC, {block + B::turning_sound});
    mips::sb(rdram, block + B::turning_plays, 0);
}

// The model's matrix: scale, the three rotations, then the position.
void place_matrix(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr placement, gpr model) {
    // The scale call comes first because the later calls work on the matrix it leaves. Scale and
    // angles come from the placement but the position from the block, so a wreck model put in
    // later stands where the object is now.
    const gpr m = model + ModelInstance::matrix;
    const auto w = [&](std::uint32_t at) { return mips::lw(rdram, placement + at); };
    call(rdram, ctx, func_800180F0, {m, w(P::scale), w(P::scale + 4), w(P::scale + 8)});
    call(rdram, ctx, func_80017EDC, {m, w(P::angles)});
    call(rdram, ctx, func_80017F78, {m, w(P::angles + 4)});
    call(rdram, ctx, func_80018014, {m, w(P::angles + 8)});
    const auto p = [&](std::uint32_t c) { return mips::lw(rdram, block + ObjectBody::position + 4 * c); };
    call(rdram, ctx, func_80017E4C, {m, p(0), p(1), p(2)});
}

// The handle is kept as a halfword in the block because leaving the list later needs it: on_hit,
// on_event and explode read it back from the same field.
gpr join(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, std::uint32_t field, std::uint32_t list) {
    const gpr h = join_group(rdram, ctx, list, record);
    mips::sh(rdram, block + field, h);
    return h;
}

// ---- message 1 ----
void on_create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    // Creation runs in a fixed order: find the variant, place the model, derive the sizes, join
    // the lists, look up the moving parts, and last attach the combat record, whose setup routine
    // reads what was stored before.
    const gpr placement = begin_creation(rdram, handler_name, record, block, B::size, task_msg_create, argument);
    support::checked(handler_name, placement, P::emplacement_record_size);
    const std::uint32_t kind = lo32(mips::lhu(rdram, placement + P::kind));
    const std::uint32_t v = variant_for_kind(kind);
    if (v == B::variant_count) support::stop(handler_name, "a placement of a kind that is no emplacement:", kind);
    // A placement can start out already destroyed. It then gets the wreck model and only the
    // shared lists: no blockers list, no moving parts and no second or third list.
    const bool wreck = placed_as_wreck(rdram, handler_name, placement);
    const gpr model = place_object(rdram, ctx, handler_name, record, block, placement,
                                   addr(wreck ? D::wreck_model[v] : D::intact_model[v]), 0);
    // Every later step reads the model's data: a placement naming a model
    // no file registered stops here, naming it.
    if (lo32(model) == 0)
        support::stop(handler_name, "no registered model of the emplacement's name at", wreck ? D::wreck_model[v] : D::intact_model[v]);
    support::checked(handler_name, model, ModelInstance::head_size + ModelNode::size);
    const gpr data = support::checked(handler_name, mips::lw(rdram, model + ModelInstance::model), ModelRecord::size);
    // The radius grows with the first scale component and shrinks with the model's own extent, so
    // doubling that scale doubles the radius. A model record with extent zero would make this a
    // division by zero.
    const float radius = lf(rdram, placement + P::scale) * image(rdram, D::radius_scale) / lf(rdram, data + ModelRecord::extent);
    sf(rdram, block + B::radius, radius);
    // The drawing scale derives from the radius just computed. It is also used for the size of the
    // final fire and for the debris, so a change here shows in all three.
    sf(rdram, block + B::draw_scale, radius * lf(rdram, data + ModelRecord::radius_scale));
    place_matrix(rdram, ctx, block, placement, model);
    const gpr side = mips::lw(rdram, placement + P::emplacement_side);
    if (wreck) {
        join_object_lists(rdram, ctx, record, block, links, true, side);
    } else {
        join(rdram, ctx, record, block, B::blockers_link, ObjectListHeads::blockers);
        join_object_lists(rdram, ctx, record, block, links, false, side);
        const gpr names[B::part_count] = {addr(D::turning_part_name), addr(D::elevating_part_name),
                                          addr(D::recoiling_part_name[v])};
        for (std::uint32_t i = 0; i < B::part_count; ++i) {
            // The lookup returns the part and also writes the matching tree node to the address it
            // is handed. pose_parts needs both values and skips the part when either is zero.
            const gpr part = call(rdram, ctx, func_80050C98, {model, names[i], block + B::part_node(i)});
            mips::sw(rdram, block + B::part_entry(i), part);
            // A model without the part would have its matrix written at
            // address 0x1C on every draw: the draw leaves it out instead.
            if (lo32(part) == 0)
                std::fprintf(stderr, "[aesk] %s: kind %u's model has no %s part; it is not moved\n", handler_name, kind,
                             part_label[i]);
        }
        // Creation takes its second list from emplacement_created_second, while a side change
        // moves the object through side_list_second. Whoever changes one pair has to look at the
        // other. Side 1 has its own list; every other value shares the second one.
        join(rdram, ctx, record, block, B::second_link,
             lo32(side) == 1 ? emplacement_created_second.side1 : emplacement_created_second.other);
        // The third list is optional. Without it the link holds no_task, which on_hit and on_event
        // test before they try to leave the list.
        if (mips::lw(rdram, placement + P::emplacement_third_list) != 0)
            join(rdram, ctx, record, block, B::third_link, lo32(side) == 1 ? side_list_third.side1 : side_list_third.other);
        else
            mips::sh(rdram, block + B::third_link, no_task);
    }
    // The variant must be in the block before the combat record is attached: the setup routine,
    // handed over by its address 0x800B9680, reads it and would stop on a value out of range.
    mips::sh(rdram, block + B::variant, v);
    // A failed attach returns at once, so the aim angles and the flags below are not written for
    // such an object.
    if (!attach_combat_record(rdram, ctx, handler_name, record, block, 0, 0x800B9680u, 0)) return;
    sf(rdram, block + B::yaw, 0.0f);
    sf(rdram, block + B::pitch, 0.0f);
    mips::sw(rdram, block + B::out_of_range, 0);
    mips::sb(rdram, block + B::turning_plays, 0);
}

// ---- message 2 ----
void on_end(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr) {
    // The sound's record lives inside the block, so the sound is stopped before the object and its
    // block are ended.
    stop_turning_sound(rdram, ctx, block);
    end_object(rdram, ctx, handler_name, record, block, 0, false);
}

// ---- message 3 ----
// The barrel's direction: M = rotation about X by the pitch, then about Y
// by offset + yaw, applied to `from` into `to`.
void barrel_turn(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr m, std::uint32_t yaw_offset, gpr from, gpr to) {
    // The matrix is an unfilled stack slot at this point, so the first call has to build it whole
    // from the pitch; the yaw is then applied on top. Swapping the two would turn about the wrong
    // axes.
    call(rdram, ctx, func_80018128, {m, mips::lw(rdram, block + B::pitch)});
    call(rdram, ctx, func_80017F78, {m, fb(image(rdram, yaw_offset) + lf(rdram, block + B::yaw))});
    call(rdram, ctx, func_80013E38, {m, from, to});
}

// One frame of a working gun: renew the target, turn towards it, ask whether to fire with the
// barrel's direction in place, then run the weapon step.
void active_step(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr placement, std::uint32_t v, gpr dt_bits) {
    // Each variant has its own enabling byte among the mission script's bytes. Only the value 1
    // lets the gun work; with any other value it neither looks for a target nor turns nor fires in
    // this frame.
    if (mips::lbu(rdram, addr(MissionScript::enabling_bytes + D::enabling_byte[v])) != 1) return;
    const gpr r = mips::lw(rdram, block + X::combat_record);
    call(rdram, ctx, ovl0_func_800E18A0, {r, mips::lw(rdram, placement + P::emplacement_acquisition), 6, dt_bits});
    // Aiming comes after the target step and before the fire decision, so the decision sees the
    // yaw and pitch of this same frame.
    call(rdram, ctx, ovl0_func_800BA238, {block, dt_bits});
    // The matrix slot runs from 0x18 up to 0x48, which is 0x30 bytes; the saved vector takes 0x48
    // to 0x53 and the return address sits at 0x54. Nothing can grow without moving its neighbour.
    support::Frame frame(rdram, ctx, 0x58, 0x54);
    const gpr m = frame.slot(0x18), saved = frame.slot(0x48);
    // The body's forward vector is replaced by the barrel's direction for one call only. The copy
    // also serves as the source of the turn, so input and output do not overlap.
    copy_words(rdram, saved, block + ObjectBody::forward, 3);
    barrel_turn(rdram, ctx, block, m, D::barrel_yaw, saved, block + ObjectBody::forward);
    const gpr chosen = call(rdram, ctx, ovl0_func_800E226C, {r});
    // The restore comes before the weapon step and regardless of the decision. Without it the
    // barrel's turn would be applied again to an already turned vector on the next frame.
    copy_words(rdram, block + ObjectBody::forward, saved, 3);
    // Only the low byte of the result counts as the answer; the upper bits of the register are
    // ignored.
    if ((lo32(chosen) & 0xFF) != 0) call(rdram, ctx, ovl0_func_800E4824, {r, dt_bits, 0, 0});
}

// The low 16 bits are taken as a signed number, so a draw with bit 15 set comes out negative:
// 0xFFFF gives -1. The ranges built on this reach below their base as well as above it.
std::int32_t draw16(std::uint8_t* rdram, RegisterContext* ctx) {
    return static_cast<std::int16_t>(random_draw(rdram, ctx) & 0xFFFF);
}

// This is the remainder of the MIPS divide, which takes the sign of the dividend: -5 by 3 gives
// -2, not 1. A remainder by 3 therefore covers -2 to 2.
std::int32_t signed_rem(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(a)), b).hi));
}

// The masked draw is a non-negative integer; subtracting the centre spreads it to both sides of
// zero.
float centred_draw(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::cvt_s_w(static_cast<std::uint32_t>(random_draw(rdram, ctx)) & AimingData::random_draw_mask) -
           image(rdram, D::spread_centre);
}

// Runs once for each burst of a destroyed emplacement. Every run sets the next delay and makes
// smoke and a sound; the run that brings explosions_left below 1 goes on to swap in the wreck and
// throw the debris.
void explode(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, std::uint32_t v) {
    // The timer, x, y and z use up random draws in this order. Moving one of them would hand each
    // term a different draw from the same sequence.
    const float timer = random_spread(rdram, ctx, image(rdram, D::spread_centre), image(rdram, D::timer_divisor),
                                      support::image_double(rdram, D::timer_base));
    sf(rdram, block + B::explosion_timer, timer);
    const float scale = image(rdram, D::smoke_scale);
    const float x = scale * (centred_draw(rdram, ctx) / image(rdram, D::smoke_x_divisor));
    const float y = scale * (centred_draw(rdram, ctx) / image(rdram, D::smoke_y_divisor));
    const float z = scale * (centred_draw(rdram, ctx) / image(rdram, D::smoke_z_divisor));
    const Vec at = load_vec(rdram, block + ObjectBody::position);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr p = frame.slot(0x18);
    // The middle term is subtracted in double.
    store_vec(rdram, p, {at.x + x, mips::cvt_s_d(mips::cvt_d_s(at.y) - mips::cvt_d_s(std::fabs(y))), at.z + z});
    call(rdram, ctx, func_80058B64, {p});
    object_sound(rdram, ctx, block, 41, 127, 80, 24.0f, D::smoke_shape);
    // The count drops after the burst. With 3 left, the first two runs store 2 and 1 and return
    // here, and the third stores 0 and goes on to the wreck.
    const std::int32_t left = static_cast<std::int32_t>(lo32(mips::lw(rdram, block + B::explosions_left))) - 1;
    mips::sw(rdram, block + B::explosions_left, static_cast<std::uint32_t>(left));
    if (left >= 1) return;
    call(rdram, ctx, func_80058BA0, {block, fb(image(rdram, D::fire_scale) * lf(rdram, block + B::draw_scale))});
    call(rdram, ctx, func_80056438, {block});
    object_sound(rdram, ctx, block, 37, 127, 90, 25.0f, D::blast_shape);
    // The state changes before the model does. The parts in the block were looked up in the intact
    // model, and the wreck state is what keeps pose_parts from using them once that model is
    // replaced.
    set_state(rdram, block, B::state_wreck);
    call(rdram, ctx, ovl0_func_800BA750, {block});
    mips::sw(rdram, record + T::instance, 0);
    // The blockers list is left only now, not when the hit destroys the object, so the emplacement
    // stays in it through the whole run of explosions.
    leave_group(rdram, ctx, mips::lhu(rdram, block + B::blockers_link), record);
    const std::int32_t r16 = draw16(rdram, ctx);
    // The signed remainder gives variant 2 between 3 and 7 pieces and the others between 0 and 6.
    // A draw of -1, for example, makes 4 pieces for variant 2 and 2 for the rest.
    const std::int32_t count = v == 2 ? 5 + signed_rem(r16, 3) : 3 + signed_rem(r16, 4);
    const bool big = v == 2;
    const DebrisThrow d{D::debris_radius, 60, 3.0f, 4.0f,
                        {big ? Spread{D::debris_centre, D::big_size_a, D::big_base_a, false}
                             : Spread{D::debris_centre, D::size_a, D::base_a},
                         big ? Spread{D::debris_centre, D::big_size_b, D::big_base_b}
                             : Spread{D::debris_centre, D::size_b, D::base_b},
                         big ? Spread{D::debris_centre, D::big_size_c, D::big_base_c, false}
                             : Spread{D::debris_centre, D::size_c, D::base_c}}};
    // The count is passed unsigned, where a negative number would turn into a huge one, hence the
    // clamp at zero.
    throw_debris(rdram, ctx, block + ObjectBody::position, lf(rdram, block + B::draw_scale),
                 static_cast<std::uint32_t>(count < 0 ? 0 : count), d);
}

// The clock runs from 0 to recoil_end after a shot that resets it. Up to the peak the offset grows
// in proportion to the clock, after it the offset falls along a second line, and past the end it
// is set to zero.
void recoil(std::uint8_t* rdram, gpr block, float dt) {
    const float end = image(rdram, D::recoil_end);
    float clock = lf(rdram, block + B::recoil_clock);
    // A clock at or past the end means the barrel is at rest, so nothing is written until a fire
    // routine sets the clock back to 0.
    if (!(clock < end)) return;
    clock = clock + dt * image(rdram, D::recoil_rate);
    sf(rdram, block + B::recoil_clock, clock);
    if (clock > end) {
        // The clock is pinned to the end value, so the test at the top holds on later frames, and
        // the offset is forced to zero so that no remainder of the last step stays visible.
        sf(rdram, block + B::recoil_clock, end);
        sf(rdram, block + B::recoil_offset, 0.0f);
    } else if (clock < image(rdram, D::recoil_peak)) {
        sf(rdram, block + B::recoil_offset, clock * image(rdram, D::recoil_out));
    } else {
        sf(rdram, block + B::recoil_offset, end - image(rdram, D::recoil_back) * (clock - image(rdram, D::recoil_peak)));
    }
}

void on_update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    // The message's argument points to the frame time. Its raw bits are kept beside the float
    // because the called routines take it in an integer register.
    const gpr dt_bits = mips::lw(rdram, support::checked(handler_name, argument, 4));
    const float dt = bits(dt_bits);
    const gpr placement = placement_of(rdram, handler_name, block);
    const std::uint32_t v = variant_of(rdram, handler_name, block);
    sf(rdram, block + B::explosion_timer, lf(rdram, block + B::explosion_timer) - dt);
    switch (state_of(rdram, block)) {
        case B::state_new:
            // The first update only looks for a target, with a step of 10.0 in place of the frame
            // time, and then switches to active. Aiming and firing start with the next update.
            call(rdram, ctx, ovl0_func_800E18A0,
                 {mips::lw(rdram, block + X::combat_record), mips::lw(rdram, placement + P::emplacement_acquisition), 6, fb(10.0f)});
            set_state(rdram, block, B::state_active);
            break;
        case B::state_active: active_step(rdram, ctx, block, placement, v, dt_bits); break;
        case B::state_exploding:
            sf(rdram, block + B::explosion_timer, lf(rdram, block + B::explosion_timer) - dt);
            // on_hit sets the timer to 0, so the first burst comes on the first update after the
            // destruction; each burst then sets the delay to the next.
            if (lf(rdram, block + B::explosion_timer) <= 0.0f) explode(rdram, ctx, record, block, v);
            break;
        default: break;
    }
    // Variant 1 never runs the recoil clock, so its recoil offset stays at the zero written by the
    // setup.
    if (v != 1) recoil(rdram, block, dt);
    // The count is the block's word: its low byte, as the shared step counts.
    update_tail(rdram, ctx, record, block, B::out_of_range + 3);
}

// ---- message 4 ----
void pose_parts(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    // Each matrix is built anew from the part's rest pose on every draw. Yaw, pitch and offset are
    // therefore absolute values, and drawing twice in a frame adds nothing up.
    for (std::uint32_t i = 0; i < B::part_count; ++i) {
        const gpr part = mips::lw(rdram, block + B::part_entry(i));
        const gpr node = mips::lw(rdram, block + B::part_node(i));
        // A part that the model lacks was stored as zero at creation and is left out here; the
        // other parts still move.
        if (lo32(part) == 0 || lo32(node) == 0) continue;
        support::checked(handler_name, part, ModelNode::size);
        support::checked(handler_name, node, ModelTreeNode::size);
        translated::assets::matrix_from_rest(rdram, ctx, part + ModelNode::matrix, node, [&](gpr m) {
            switch (i) {
                case 0: call(rdram, ctx, func_80017F78, {m, mips::lw(rdram, block + B::yaw)}); break;
                case 1: call(rdram, ctx, func_80017EDC, {m, mips::lw(rdram, block + B::pitch)}); break;
                default:
                    // The recoiling part slides along its own z axis only; recoil_travel turns the
                    // clock-driven offset into a model distance.
                    call(rdram, ctx, func_80017E4C,
                         {m, 0, 0, fb(lf(rdram, block + B::recoil_offset) * image(rdram, D::recoil_travel))});
                    break;
            }
        });
    }
}

void on_draw(std::uint8_t* rdram, RegisterContext* ctx, gpr, gpr block, gpr argument) {
    // A wreck has no moving parts: one placed as a wreck never had them looked up, and one shot
    // down still holds the parts of its former model.
    if (state_of(rdram, block) != B::state_wreck) pose_parts(rdram, ctx, block);
    // While the turning sound plays, each draw hands it the object's position and velocity again
    // and then passes its voice the turning_voice value kept in the block.
    if (mips::lbu(rdram, block + B::turning_plays) != 0) {
        call(rdram, ctx, func_80086958, {block + B::turning_sound, block + ObjectBody::position, block + ObjectBody::velocity, 100});
        const gpr voice = call(rdram, ctx, func_80086458, {block + B::turning_sound});
        call(rdram, ctx, func_8008DD50, {voice, mips::lhu(rdram, block + B::turning_voice)});
    }
    const gpr draw = mips::lw(rdram, support::checked(handler_name, argument, 4));
    call(rdram, ctx, func_8004F4F0, {draw, mips::lw(rdram, block + X::model), block, mips::lw(rdram, block + B::draw_scale)});
}

// ---- message 5 ----
void on_hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    // The lambda makes the effect and sound of a hit, and take_hit decides when to run it. What
    // follows depends only on the outcome it returns.
    const HitOutcome outcome = take_hit(rdram, ctx, handler_name, block, argument, [&] {
        call(rdram, ctx, func_8006AD68, {argument});
        object_sound(rdram, ctx, block, 41, 127, 80, 24.0f, D::hit_shape);
    });
    if (outcome == HitOutcome::destroyed) {
        stop_turning_sound(rdram, ctx, block);
        set_state(rdram, block, B::state_exploding);
        sf(rdram, block + B::explosion_timer, 0.0f);
        // The signed remainder by 3 lies between -2 and 2, so there are 1 to 5 explosions, never
        // none.
        mips::sw(rdram, block + B::explosions_left, static_cast<std::uint32_t>(3 + signed_rem(draw16(rdram, ctx), 3)));
        // One mission is excepted from the blast effect; the rest of the destruction runs there as
        // elsewhere.
        if (lo32(mips::lw(rdram, addr(mission_number))) != D::no_blast_mission) {
            call(rdram, ctx, func_80068250, {block, no_task, fb(1.6f), fb(0.7f)},
                 {mips::lw(rdram, addr(D::blast_first)), mips::lw(rdram, addr(D::blast_second))});
        }
        // The second and third links belong to the emplacement alone and are left here, while
        // destroy_object handles those described by `links`. The blockers link is kept until the
        // wreck appears.
        leave_group(rdram, ctx, mips::lhu(rdram, block + B::second_link), record);
        const std::uint32_t third = lo32(mips::lhu(rdram, block + B::third_link));
        if (third != no_task) leave_group(rdram, ctx, third, record);
        destroy_object(rdram, ctx, record, block, links);
    }
    // This runs for every outcome and comes last, because the steps above still use the argument
    // that describes the hit.
    end_hitter(rdram, ctx, handler_name, argument);
}

// ---- messages 7, 9 and 11 ----
void on_order(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr, gpr argument) {
    // Orders need nothing special from an emplacement and go straight to the shared routine.
    call(rdram, ctx, ovl0_func_800E1840, {record, argument});
}

void on_event(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    const gpr e = support::checked(handler_name, argument, MotionReport::size);
    const gpr r = mips::lw(rdram, block + X::combat_record);
    // The null test must stay ahead of the call, which is handed the combat record. A side change
    // is acted on only while that call returns more than zero.
    if (mips::lbu(rdram, e + MotionReport::kind) == MotionReport::side_change && lo32(r) != 0 &&
        static_cast<std::int32_t>(lo32(call(rdram, ctx, ovl0_func_800E3BD8, {r}))) > 0) {
        const gpr side = mips::lw(rdram, e + MotionReport::side_mode);
        // The lists and the combat record have to agree on the side: the links are moved first,
        // and ovl0_func_800E431C then gives the record the same value.
        move_to_side_list(rdram, ctx, record, block + B::side_link, side_list_first, side);
        move_to_side_list(rdram, ctx, record, block + B::second_link, side_list_second, side);
        const std::uint32_t third = lo32(mips::lhu(rdram, block + B::third_link));
        if (third != no_task) {
            leave_group(rdram, ctx, third, record);
            const gpr placement = placement_of(rdram, handler_name, block);
            if (mips::lw(rdram, placement + P::emplacement_third_list) != 0)
                join(rdram, ctx, record, block, B::third_link, lo32(side) == 1 ? side_list_third.side1 : side_list_third.other);
        }
        call(rdram, ctx, ovl0_func_800E431C, {r, side});
    }
    // Every event is passed on to the shared routine, including a side change handled above.
    call(rdram, ctx, ovl0_func_800E1840, {record, argument});
}

void on_query(std::uint8_t* rdram, RegisterContext*, gpr, gpr block, gpr argument) {
    const gpr q = support::checked(handler_name, argument, 4);
    const gpr placement = placement_of(rdram, handler_name, block);
    // The answer is the placement's kind, written as a halfword at offset 2 of the caller's
    // record; the check of 4 bytes above just covers it.
    mips::sh(rdram, q + 2, mips::lhu(rdram, placement + P::kind));
}

// The position in the table is the message number less one, so on_create answers message 1 and
// on_query message 11. The null entries keep the unused numbers 6, 8 and 10 in place.
constexpr MessageStep steps[] = {on_create, on_end,   on_update, on_draw, on_hit,  nullptr,
                                 on_order,  nullptr,  on_event,  nullptr, on_query};

}  // namespace

// Entry point for every message to an emplacement; the table above chooses the step.
void ovl0_func_800BA850(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    dispatch_message(rdram, ctx, handler_name, steps, B::size);
}

// Fills the fresh combat record from the placement: hit points, then targeting, side and weapon
// slot 0. It needs the block to hold its placement, variant and combat record already, which
// on_create arranges.
void ovl0_func_800B9680(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(setup_name);
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr task = support::checked(setup_name, ctx->r[mips::a0], T::size);
    const gpr block = support::checked(setup_name, mips::lw(rdram, task + T::data), B::size);
    const gpr r = mips::lw(rdram, block + X::combat_record);
    const gpr placement = placement_of(rdram, setup_name, block);
    const std::uint32_t v = variant_of(rdram, setup_name, block);
    const gpr hp = call(rdram, ctx, ovl0_func_800E3B5C, {r, placement + P::hit_points_per_setting, placement});
    // Hit points below 1 start the object as a wreck, so it never aims or fires; otherwise its
    // first update finds the state new.
    set_state(rdram, block, static_cast<std::int32_t>(lo32(hp)) < 1 ? B::state_wreck : B::state_new);
    sf(rdram, block + B::explosion_timer, 0.0f);
    sf(rdram, block + B::recoil_offset, 0.0f);
    // Zero makes the first missile fired in turn leave from the first muzzle.
    mips::sh(rdram, block + B::barrel_toggle, 0);
    mips::sw(rdram, block + B::recoil_clock, mips::lw(rdram, addr(D::recoil_start)));
    mips::sw(rdram, block + B::turn_rate, per_setting(rdram, setup_name, placement, P::emplacement_turn_rate));
    call(rdram, ctx, ovl0_func_800E4374,
         {r, per_setting(rdram, setup_name, placement, P::emplacement_targeting_first),
          per_setting(rdram, setup_name, placement, P::emplacement_targeting_second),
          per_setting(rdram, setup_name, placement, P::emplacement_targeting_third)},
         {per_setting(rdram, setup_name, placement, P::emplacement_targeting_fourth)});
    call(rdram, ctx, ovl0_func_800E431C, {r, mips::lw(rdram, placement + P::emplacement_side)});
    const auto w = [&](std::uint32_t at) { return mips::lw(rdram, placement + at); };
    // The fire routine is passed as a guest address chosen by variant, along with that variant's
    // speed and range. Burst, pause, count and jitter come straight from the placement, while the
    // spread depends on the setting.
    call(rdram, ctx, ovl0_func_800E4674, {r, w(P::emplacement_weapon_burst), w(P::emplacement_weapon_pause), w(P::emplacement_weapon_count)},
         {w(P::emplacement_weapon_jitter), D::fire_routine[v], 0, mips::lw(rdram, addr(D::fire_speed[v])),
          mips::lw(rdram, addr(D::fire_range[v])), per_setting(rdram, setup_name, placement, P::emplacement_weapon_spread)});
}

// Replaces the model by the variant's wreck and places it afresh. The caller must have set the
// wreck state, since the part pointers in the block still belong to the old model.
void ovl0_func_800BA750(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(wreck_name);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr block = support::checked(wreck_name, ctx->r[mips::a0], B::size);
    const gpr placement = placement_of(rdram, wreck_name, block);
    const std::uint32_t v = variant_of(rdram, wreck_name, block);
    const gpr old = mips::lw(rdram, block + X::model);
    if (lo32(old) != 0) call(rdram, ctx, func_8004F000, {old});
    const gpr model = call(rdram, ctx, func_8004E714, {addr(D::wreck_model[v])});
    mips::sw(rdram, block + X::model, model);
    // When no wreck model can be made, the block's model is already zero and there is no matrix to
    // fill.
    if (lo32(model) == 0) return;
    support::checked(wreck_name, model, ModelInstance::head_size + ModelNode::size);
    place_matrix(rdram, ctx, block, placement, model);
}

void ovl0_func_800BA238(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(aim_name);
    // The routine only gathers the variant's constants and the block's field offsets; the turning
    // itself is done by the shared aim_turn, which works on the block through those offsets.
    const gpr block = support::checked(aim_name, ctx->r[mips::a0], B::size);
    const std::uint32_t v = variant_of(rdram, aim_name, block);
    // Heights are single words and limits pairs, hence the steps of 4 and 8 bytes: variant 2 reads
    // its height at offset 8 and its limits at offset 16.
    const AimCore k{D::aim_barrel_yaw,
                    D::aim_zero,
                    D::aim_degrees,
                    D::aim_still,
                    D::aim_noisy,
                    D::aim_rate,
                    D::aim_full,
                    D::aim_sound_shape,
                    D::aim_reference,
                    addr(D::aim_height + 4 * v),
                    addr(D::aim_limits + 8 * v),
                    v == 1 ? 5.0f : 10.0f,
                    B::radius,
                    B::yaw,
                    B::pitch,
                    B::turn_rate,
                    B::turning_sound,
                    B::turning_voice,
                    B::turning_plays};
    // The frame time arrives as float bits in the second integer argument register.
    aim_turn(rdram, ctx, aim_name, block, bits(ctx->r[mips::a1]), k);
}

// ---- fire routines ----
namespace {

constexpr const char* twin_name = "ovl0_func_800B98B8";
constexpr const char* missiles_name = "ovl0_func_800B9A38";
constexpr const char* kind66_name = "ovl0_func_800B9DC4";
constexpr const char* single_name = "ovl0_func_800BBA70";

// The fire routine's frame: two muzzle frames, the matrix scratch the point
// lookup keeps between them, the aim tests' distances and the guidance
// record handed by address.
struct FireFrame {
    // The slots start at 0x20 because the calls made from this frame pass up to three stack
    // arguments, which by the o32 convention lie at 0x10 to 0x1B. Each muzzle frame and the
    // scratch take 0x30 bytes, and the guidance record must end before 0x11C.
    static constexpr std::int32_t size = 0x120, ra = 0x11C;
    static constexpr std::int32_t first = 0x20, second = 0x50, scratch = 0x80, distance0 = 0xB0, distance1 = 0xB4,
                                  target = 0xB8, guidance = 0xE8;
};

// What every fire routine needs, resolved once from its task: the block, its combat record and its
// placement.
struct Shooter {
    gpr block, r, placement;
};

Shooter shooter_of(std::uint8_t* rdram, const char* routine, gpr task) {
    support::checked(routine, task, T::size);
    const gpr block = support::checked(routine, mips::lw(rdram, task + T::data), B::size);
    return {block, mips::lw(rdram, block + X::combat_record), placement_of(rdram, routine, block)};
}

// The frames of the muzzle points [0, count) and their scatter.
void muzzles(std::uint8_t* rdram, RegisterContext* ctx, const Shooter& s, const support::Frame& f, std::uint32_t part,
             std::uint32_t count) {
    // Both frames are looked up before either is scattered. The lookups share one scratch matrix
    // and get the index as their last argument, so they have to run in order from 0.
    const gpr model = mips::lw(rdram, s.block + X::model);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr frame = f.slot(i == 0 ? FireFrame::first : FireFrame::second);
        call(rdram, ctx, func_8004FBC4, {model, addr(part), i, frame}, {f.slot(FireFrame::scratch), i});
    }
    for (std::uint32_t i = 0; i < count; ++i)
        call(rdram, ctx, ovl0_func_800E48B4, {s.r, f.slot(i == 0 ? FireFrame::first : FireFrame::second), i});
}

bool aims(std::uint8_t* rdram, RegisterContext* ctx, const Shooter& s, const support::Frame& f, std::uint32_t i) {
    // Only a result of exactly 1 passes. The test also fills the distance slot that launch reads,
    // so each muzzle must be tested before it is launched.
    return call(rdram, ctx, ovl0_func_800E3340,
                {s.r, f.slot(i == 0 ? FireFrame::first : FireFrame::second), 0,
                 f.slot(i == 0 ? FireFrame::distance0 : FireFrame::distance1)}) == 1;
}

gpr launch(std::uint8_t* rdram, RegisterContext* ctx, const Shooter& s, const support::Frame& f, std::uint32_t i,
           std::uint32_t type, gpr description, std::uint32_t byte, std::uint32_t speed) {
    // Takes the muzzle frame and the distance left by muzzles and aims for the same index; without
    // those calls both slots would hold whatever was on the stack.
    return call(rdram, ctx, ovl0_func_800E4AB8, {s.r, type, f.slot(i == 0 ? FireFrame::first : FireFrame::second), description},
                {byte, mips::lw(rdram, addr(speed)), mips::lw(rdram, f.slot(i == 0 ? FireFrame::distance0 : FireFrame::distance1))});
}

// Both muzzles must pass the aim test, or neither fires.
void twin_guns(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t shot, std::uint32_t sound,
               bool reset_recoil) {
    support::Frame f(rdram, ctx, FireFrame::size, FireFrame::ra);
    const Shooter s = shooter_of(rdram, routine, ctx->r[mips::a0]);
    muzzles(rdram, ctx, s, f, D::muzzle_part, 2);
    // Both tests come before the first launch, so a second barrel that fails cannot leave a lone
    // shot behind.
    if (aims(rdram, ctx, s, f, 0) && aims(rdram, ctx, s, f, 1)) {
        launch(rdram, ctx, s, f, 0, D::twin_projectile, addr(D::shot_direction), 1, shot);
        launch(rdram, ctx, s, f, 1, D::twin_projectile, addr(D::shot_direction), 0, shot);
        // Setting the clock to 0 starts the recoil movement that later updates carry on.
        if (reset_recoil) sf(rdram, s.block + B::recoil_clock, 0.0f);
        object_sound(rdram, ctx, s.block, 21, 127, 40, 18.0f, sound);
    }
    ctx->r[mips::v0] = 0;
}

gpr missiles(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const EmplacementMissiles& k) {
    using G = EmplacementGuidance;
    // The order here is: refuse a target that is too high, spend the stock, prepare the guidance,
    // find the muzzles, then launch and guide. Either early return leaves stock and barrel order
    // untouched.
    support::Frame f(rdram, ctx, FireFrame::size, FireFrame::ra);
    const Shooter s = shooter_of(rdram, routine, ctx->r[mips::a0]);
    const gpr t = support::checked(routine, call(rdram, ctx, ovl0_func_800E4474, {s.r, f.slot(FireFrame::target)}), 8);
    // The word at offset 4 of the target point is its y. A target above the scaled ceiling of the
    // placement is not fired at.
    if (image(rdram, k.ceiling_scale) * lf(rdram, s.placement + k.ceiling) < lf(rdram, t + 4)) return 0;
    // This is the address of the count for the current setting inside the placement itself, so the
    // stock used up stays recorded there and not in the block.
    const gpr stock = per_setting_at(rdram, routine, s.placement, k.missiles_left);
    std::int32_t m = static_cast<std::int32_t>(lo32(mips::lw(rdram, stock)));
    if (m < 1) return 0;
    const bool in_turn = mips::lw(rdram, s.placement + k.in_turn) != 0;
    // The stock is spent before the aim tests, so a muzzle that fails its test still costs its
    // missile.
    m -= in_turn ? 1 : 2;
    mips::sw(rdram, stock, static_cast<std::uint32_t>(m));
    // The test is for less than 1 rather than for 0 because firing both muzzles takes 2 at a time:
    // a stock of 3 goes to 1 and then to -1.
    const bool last = m < 1;

    // The guidance record lies in this routine's own stack frame, so its address is valid only
    // until the routine returns.
    const gpr g = f.slot(FireFrame::guidance);
    mips::sh(rdram, g + G::zero, 0);
    mips::sh(rdram, g + G::link, call(rdram, ctx, ovl0_func_800E44EC, {s.r}));
    const std::int32_t value = static_cast<std::int32_t>(lo32(per_setting(rdram, routine, s.placement, k.value)));
    // The setting's value is stored as an integer and has to be converted before the scaling;
    // reading its bits as a float would give a meaningless strength.
    sf(rdram, g + G::strength, image(rdram, k.strength) * mips::cvt_s_w(static_cast<std::uint32_t>(value)));
    mips::sw(rdram, g + G::unused0, 0);
    mips::sw(rdram, g + G::unused1, 0);
    sf(rdram, g + G::second, image(rdram, k.second));
    mips::sb(rdram, g + G::mode, G::mode_value);
    muzzles(rdram, ctx, s, f, D::muzzle_part, 2);

    gpr launched[2] = {no_task, no_task};
    std::uint32_t count = 0;
    const auto fire = [&](std::uint32_t i, std::uint32_t speed) {
        if (!aims(rdram, ctx, s, f, i)) return;
        // Launches are packed from index 0: if only the second muzzle passes, its missile is
        // launched[0] and count is 1, so the guidance loop below never meets an empty entry.
        launched[count++] = launch(rdram, ctx, s, f, i, D::missile_projectile, 0, 0, speed);
        if (k.flash) call(rdram, ctx, func_800564C0, {f.slot(i == 0 ? FireFrame::first : FireFrame::second), 0x80});
    };
    if (!in_turn) {
        fire(0, k.both_first);
        fire(1, k.both_second);
    } else {
        const std::uint32_t was = lo32(mips::lhu(rdram, s.block + B::barrel_toggle));
        // The toggle flips before the aim test, so a muzzle that fails still gives up its turn.
        // From 0 the first shot uses muzzle 0 and stores 1; the next uses muzzle 1 and stores 0.
        mips::sh(rdram, s.block + B::barrel_toggle, was == 1 ? 0 : 1);
        if (was == 1)
            fire(1, k.turn_second);
        else
            fire(0, k.turn_first);
    }
    if (mips::lw(rdram, s.placement + k.guided) != 0)
        for (std::uint32_t i = 0; i < count; ++i) call(rdram, ctx, func_80035CAC, {launched[i], D::guidance_message, g});
    // One sound serves one or two missiles, and none is made when no muzzle passed its test.
    if (count > 0) object_sound(rdram, ctx, s.block, 47, 127, 40, 19.0f, k.sound_shape);
    // A 1 is returned only for the salvo that used up the stock, and only for a description that
    // asks for it.
    return k.return_last && last ? 1 : 0;
}

}  // namespace

void ovl0_func_800B98B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(twin_name);
    // The twin guns of this routine drive the recoiling part, so they ask for the clock to be
    // reset.
    twin_guns(rdram, ctx, twin_name, D::twin_shot, D::twin_sound, true);
}

void ovl0_func_800B9A38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(missiles_name);
    // The result goes back to the caller in v0, unlike in the other fire routines, which end with
    // 0 there.
    ctx->r[mips::v0] = missiles(rdram, ctx, missiles_name, kind30_missiles);
}

void ovl0_func_800B9DC4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(kind66_name);
    // Looked up here only to read the placement's choice between guns and missiles. Both branches
    // resolve the task from a0 again, so a0 must not change before them.
    const Shooter s = shooter_of(rdram, kind66_name, ctx->r[mips::a0]);
    if (mips::lw(rdram, s.placement + P::emplacement_kind66_missiles) == 0) {
        twin_guns(rdram, ctx, kind66_name, D::kind66_twin_shot, D::kind66_twin_sound, false);
        return;
    }
    missiles(rdram, ctx, kind66_name, kind66_missiles);
    // The result of the missile routine is dropped: this kind reports 0 even after its last salvo.
    ctx->r[mips::v0] = 0;
}

void ovl0_func_800BBA70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(single_name);
    support::Frame f(rdram, ctx, FireFrame::size, FireFrame::ra);
    const Shooter s = shooter_of(rdram, single_name, ctx->r[mips::a0]);
    // A single barrel uses only muzzle 0, so the second frame and distance slots stay unused.
    muzzles(rdram, ctx, s, f, D::single_muzzle_part, 1);
    if (aims(rdram, ctx, s, f, 0)) {
        launch(rdram, ctx, s, f, 0, D::single_projectile, addr(D::shot_direction), 1, D::single_shot);
        object_sound(rdram, ctx, s.block, 21, 127, 40, 15.0f, D::single_sound);
    }
    ctx->r[mips::v0] = 0;
}
