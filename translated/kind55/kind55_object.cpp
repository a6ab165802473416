// The handler of the large object of kind 55: its creation with body,
// children, movement, sounds and lights; its end; its update by state (hover
// with bob, tilt, debris and suction, then fall, settle, or a burst); and its
// drawing with the sounds following it.
#include <algorithm>
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "records/level.h"
#include "records/mission_objects.h"
#include "collision/collision.h"
#include "sound/sound_positional.h"
#include "shots/shots.h"
#include "spinner/spinner.h"
#include "mission_motion/mission_motion.h"
#include "records/effect_tasks.h"
#include "tasks/tasks.h"
#include "texture_files/texture_files.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

constexpr const char* handler_name = "func_80073A80";
using B = Kind55Block;
using K = Kind55Data;
using P = LevelObjectRecord;


// The matrix of the model's first part. The update writes the body's pose here in the hovering,
// falling and settled states, and lookups of other parts through the instance come after that
// write.
gpr matrix_of(gpr instance) { return instance + ModelInstance::part(0) + ModelNode::matrix; }

// The parent lists the object joins (ObjectListHeads entries).
constexpr std::uint32_t hittable_list = ObjectListHeads::at(14);  // 0x8012A14C
constexpr std::uint32_t object_list = ObjectListHeads::at(5);     // 0x8012A13A
constexpr std::uint32_t side_list_1 = ObjectListHeads::at(25), side_list_other = ObjectListHeads::at(24);
constexpr std::uint32_t target_list_1 = ObjectListHeads::at(13), target_list_other = ObjectListHeads::at(12);
// Steps in a row out of view that the object outlives: at a count of 20 it goes on, at 21 it ends.
constexpr std::uint32_t out_of_view_patience = 20;

// Leaves the caller's slot as it is. A caller whose block lives on must write no_task there
// itself, or the handle would be used again.
void end_task(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handle) {
    if (handle != no_task) support::call(rdram, ctx, func_80036144, {handle});
}

// The placement's three angles into the object's axes.
void axes_from_angles(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr placement) {
    support::call(rdram, ctx, func_800515D8,
                  {D, mips::lw(rdram, placement + P::angles), mips::lw(rdram, placement + P::angles + 4),
                   mips::lw(rdram, placement + P::angles + 8)});
}

// The per-setting suction float at offset o; a setting word beyond the
// record stops with the routine's name.
float setting_float(std::uint8_t* rdram, const char* routine, gpr placement, std::uint32_t o) {
    // The records hold one float per setting, in a row: setting 2 reads the word at o + 8.
    const std::uint32_t n = support::load(rdram, mission_setting_index);
    return lf(rdram, support::checked(routine, mips::addu(placement, o + 4 * n), 4));
}

// Builds the object in an order that lets it stop halfway. The block is stored in the record first
// and its handles and pointers are emptied next, so the end handler can tell what exists. The
// model instance, list entries, body, movement, sounds and glow follow, each later part using
// earlier ones. A failure before the body ends the task at once; a failure of the body just
// returns, and the step message then does nothing.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr argument, const support::Frame& frame) {
    const gpr D = support::call(rdram, ctx, func_800020C0, {B::size, 0});
    // On failure the record has not been given a block, so the end message finds no data and
    // returns at once.
    if (!support::allocated(handler_name, D, B::size)) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr placement = support::checked(handler_name, argument, P::kind55_record_size);
    mips::sw(rdram, record + GameTaskRecord::data, D);
    mips::sh(rdram, record + GameTaskRecord::flags, mips::lhu(rdram, record + GameTaskRecord::flags) | 0x100);
    mips::sw(rdram, D + B::placement, placement);
    // Every handle none and no body or lights yet, so that an end before the
    // creation is complete releases only what was made.
    for (std::uint32_t o = B::markers; o < B::out_of_view; o += 2) mips::sh(rdram, D + o, no_task);
    for (std::uint32_t o = B::fittings; o <= B::intake; o += 2) mips::sh(rdram, D + o, no_task);
    mips::sh(rdram, D + B::fitting_count, 0);
    mips::sw(rdram, D + B::body, 0);
    mips::sb(rdram, D + B::sound_1_on, 0);
    mips::sb(rdram, D + B::sound_2_on, 0);
    mips::sb(rdram, D + B::glow, B::no_glow);

    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::addr(K::model_name)});
    mips::sw(rdram, D + B::instance, instance);
    if (instance == 0) {
        std::printf("[aesk] %s: no instance of the object's model; the object ends\n", handler_name);
        std::fflush(stdout);
        end_self(rdram, ctx, record);
        return;
    }
    // The flag is shared by all objects of this kind, so the texture entries are registered by the
    // first creation and skipped by later ones until func_80076C70 clears it. The four starting
    // values lie 16 apart, matching the 16 passed with each.
    if (mips::lbu(rdram, mips::addr(kind55_registered)) == 0) {
        mips::sb(rdram, mips::addr(kind55_registered), 1);
        const float f = k(rdram, K::texture_rate);
        const std::pair<std::uint32_t, float> entries[] = {{128, 10.0f}, {144, f}, {160, f}, {176, f}};
        for (const auto& [first, rate] : entries) {
            support::call(rdram, ctx, func_8004C47C, {mips::addr(K::texture_name), first, 16, fb(rate)}, {1});
        }
    }
    for (std::uint32_t c = 0; c < 12; c += 4) {
        mips::sw(rdram, D + B::position + c, mips::lw(rdram, placement + P::position + c));
    }
    axes_from_angles(rdram, ctx, D, placement);
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, D + B::velocity + c, 0.0f);

    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    // Dividing by the model's extent takes the model's own size out of the placement's figures: a
    // model twice as large gets half the unit and comes out equally big. The extent must not be
    // zero.
    const float unit = k(rdram, K::model_unit) / lf(rdram, model + ModelRecord::extent);
    sf(rdram, D + B::scale, lf(rdram, placement + P::kind55_size) * unit);
    const gpr M = matrix_of(instance);
    // The order matters: scale first, then the three turns, then the translation, so the position
    // is neither scaled nor turned. The three axis scales last until the first hover step, which
    // rewrites this matrix with the single scale from the block.
    support::call(rdram, ctx, func_800180F0,
                  {M, fb(lf(rdram, placement + P::kind55_axis_scale) * unit),
                   fb(lf(rdram, placement + P::kind55_axis_scale + 4) * unit),
                   fb(lf(rdram, placement + P::kind55_axis_scale + 8) * unit)});
    support::call(rdram, ctx, func_80017EDC, {M, mips::lw(rdram, placement + P::angles)});
    support::call(rdram, ctx, func_80017F78, {M, mips::lw(rdram, placement + P::angles + 4)});
    support::call(rdram, ctx, func_80018014, {M, mips::lw(rdram, placement + P::angles + 8)});
    support::call(rdram, ctx, func_80017E4C,
                  {M, mips::lw(rdram, D + B::position), mips::lw(rdram, D + B::position + 4), mips::lw(rdram, D + B::position + 8)});
    mips::sw(rdram, record + GameTaskRecord::object, D);
    mips::sw(rdram, record + GameTaskRecord::instance, instance);

    const bool side_1 = mips::lw(rdram, placement + P::kind55_side) == 1;
    // The entry that each join returns is kept, because leaving a list needs it: collapse passes
    // side_slot back to take the object off its side's list.
    mips::sh(rdram, D + B::hittable_slot, join(rdram, ctx, hittable_list, record));
    mips::sh(rdram, D + B::side_slot, join(rdram, ctx, side_1 ? side_list_1 : side_list_other, record));
    mips::sh(rdram, D + B::object_slot, join(rdram, ctx, object_list, record));
    mips::sh(rdram, D + B::target_slot,
             mips::lw(rdram, placement + P::kind55_targeted) != 0
                 ? join(rdram, ctx, side_1 ? target_list_1 : target_list_other, record)
                 : no_task);
    mips::sw(rdram, D + B::out_of_view, 0);
    sf(rdram, D + B::draw_radius, lf(rdram, D + B::scale) * lf(rdram, model + ModelRecord::radius_scale));

    // The address passed is that of func_80076C7C at the end, which sets the state, hit points,
    // bob, tilt and suction. If this fails, the object stays without movement, sounds and glow,
    // and the end handler skips them by their empty fields.
    if (!translated::mission_objects::create_handler_block(rdram, ctx, handler_name, D + B::body, 0, record, 0x80076C7C, 0)) {
        return;
    }
    support::call(rdram, ctx, func_80071D0C, {D});
    support::call(rdram, ctx, func_80071FC0, {D, 0});

    const gpr body = mips::lw(rdram, D + B::body);
    // The placement stores the name as an offset from its own start, not as an address. A name
    // beginning with '-' means that the body gets no movement.
    const gpr name = mips::addu(placement, mips::lw(rdram, placement + P::kind55_name));
    if (mips::lbu(rdram, support::checked(handler_name, name, 1)) != '-') {
        const gpr entry = support::call(rdram, ctx, func_8003EED8, {name});
        // Under this calling convention the first four arguments go in registers and the fifth
        // starts at offset 16 of the caller's stack frame, so these three words are arguments five
        // to seven of the call below.
        const gpr stack = frame.slot(16);
        mips::sw(rdram, stack, mips::lw(rdram, placement + P::kind55_movement_b));
        mips::sw(rdram, stack + 4, mips::lw(rdram, placement + P::kind55_movement_c));
        sf(rdram, stack + 8, 0.0f);
        support::call_address(rdram, ctx, body_movement_entry,
                              {body, entry, mips::lw(rdram, placement + P::kind55_movement_a),
                               mips::lw(rdram, placement + P::kind55_movement_d)});
        support::call_address(rdram, ctx, body_movement_speed_entry, {body, mips::lw(rdram, placement + P::kind55_movement_speed)});
        support::call_address(rdram, ctx, body_movement_flags_entry, {body, 4, 0});
    }
    // The flag records that the sound exists: the end handler stops it and the drawing moves it on
    // the strength of this byte, so it must follow the sound's life exactly.
    mips::sb(rdram, D + B::sound_1_on, 1);
    support::call(rdram, ctx, func_800866C0, {D + B::sound_1, D, D + B::velocity, fb(34.0f)},
                  {fb(k(rdram, K::sound_1_rolloff)), 7, 55, 1, 127, 80});
    mips::sb(rdram, D + B::sound_2_on, 1);
    support::call(rdram, ctx, func_800866C0, {D + B::sound_2, D, D + B::velocity, fb(14.0f)},
                  {fb(k(rdram, K::sound_2_rolloff)), 7, 19, 1, 120, 40});
    // Gets the address of the glow byte, not its value. The update, the drawing and the end work
    // on the same byte, and no_glow makes the first two skip the lights.
    support::call(rdram, ctx, func_80065E08, {D + B::glow, instance});
}

// Releases what the creation and the later steps made, judging by the handles, flags and pointers
// in the block, so it also works after a creation that stopped early. Tasks and sounds go first,
// then the body, and the model instance last because the glow's release still takes it.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    const std::int32_t fittings = static_cast<std::int16_t>(mips::lhu(rdram, D + B::fitting_count));
    for (std::int32_t i = 0; i < fittings && i < static_cast<std::int32_t>(B::fitting_slots); ++i) {
        end_task(rdram, ctx, mips::lhu(rdram, D + B::fittings + 2 * i));
    }
    for (std::uint32_t j = 0; j < B::section_count; ++j) {
        end_task(rdram, ctx, mips::lhu(rdram, D + B::covers + 2 * j));
        const std::uint32_t marker = mips::lhu(rdram, D + B::markers + 2 * j);
        end_task(rdram, ctx, marker);
        // The game ends only the markers still at their sections; those
        // moved aside when their section fell would go on reading this
        // block through its handle after it is gone.
        const std::uint32_t fallen = mips::lhu(rdram, D + B::fallen_markers + 2 * j);
        if (fallen != marker) end_task(rdram, ctx, fallen);
    }
    end_task(rdram, ctx, mips::lhu(rdram, D + B::intake));
    if (mips::lbu(rdram, D + B::sound_1_on) == 1) support::call(rdram, ctx, func_800868BC, {D + B::sound_1});
    if (mips::lbu(rdram, D + B::sound_2_on) == 1) support::call(rdram, ctx, func_800868BC, {D + B::sound_2});
    const gpr body = mips::lw(rdram, D + B::body);
    const gpr placement = mips::lw(rdram, D + B::placement);
    const gpr instance = mips::lw(rdram, D + B::instance);
    if (body != 0) {
        // The result is taken as signed: zero or less passes 1 to the next call and a positive
        // value passes 0, so that call can tell the two endings apart.
        const std::int32_t v = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, ovl0_func_800E3BD8, {body})));
        support::call(rdram, ctx, ovl0_func_800E3968, {body, v <= 0 ? 1u : 0u, placement, 0},
                      {placement + P::destroy_effects});
        support::call(rdram, ctx, ovl0_func_800DE144, {D + B::body});
    }
    if (instance != 0) {
        support::call(rdram, ctx, func_800675F8, {D + B::glow, instance});
        support::call(rdram, ctx, func_8004F000, {instance});
    }
}

// The pull towards the intake part: along the line from the player to it,
// by the square of the depth inside the range, within the cone only.
void suction(std::uint8_t* rdram, RegisterContext* ctx, gpr D, const support::Frame& frame) {
    // part receives the intake's position in its first three floats and its direction from 0x0C
    // on; the code below reads it at both places. It comes from the instance, so the matrix of
    // this step must already be written.
    const gpr part = frame.slot(0x20), u = frame.slot(0x50), push = frame.slot(0x5C);
    support::call(rdram, ctx, func_8004FBC4, {mips::lw(rdram, D + B::instance), mips::addr(K::intake_part_name), 0, part}, {0, 0});
    const gpr Q = support::checked(handler_name, support::call(rdram, ctx, func_80061320, {0}), 12);
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, u + c, lf(rdram, Q + c) - lf(rdram, part + c));
    // The length has to be taken before u is made a unit vector in place, as the distance is lost
    // afterwards.
    support::call(rdram, ctx, func_800188A4, {u});
    const float d = mips::fpr_s(ctx, 0);
    support::call(rdram, ctx, func_800188D0, {u});
    support::call(rdram, ctx, func_80018960, {part + 0x0C, u});
    const float cone = mips::fpr_s(ctx, 0);
    const float range = lf(rdram, D + B::suction_range);
    if (cone > lf(rdram, D + B::suction_cosine) && range > d) {
        // The pull is zero at the edge of the range and grows with the square of the depth. With
        // range 100, strength 0.1 and distance 60, x is 4 and s is -16; at distance 90, x is 1 and
        // s is -1. u points from the intake to the player, so the minus sign turns the push
        // towards the intake.
        const float x = (range - d) * lf(rdram, D + B::suction_strength);
        const float s = -(x * x);
        for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, push + c, lf(rdram, u + c) * s);
        support::call_address(rdram, ctx, player_push_entry, {0, push});
    }
}

// Turns the hovering object into a falling one. It runs once: the collapse flag stays set, but
// only the hovering state tests it and the state changes here. The object leaves its side's list,
// while its other list entries are left in place.
void collapse(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr placement, const support::Frame& frame) {
    using V = Kind55Notice;
    const gpr notice = frame.slot(0x68);
    mips::sh(rdram, notice + V::sender, mips::lhu(rdram, record + GameTaskRecord::own));
    mips::sh(rdram, notice + V::code, 0);
    mips::sb(rdram, notice + V::kind, V::marker_fade);
    for (std::uint32_t j = 0; j < B::section_count; ++j) {
        const gpr slot = D + B::markers + 2 * j;
        if (mips::lhu(rdram, slot) == no_task) continue;
        support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, slot), V::message, notice});
        // Unlike the marker of a single lost section, these handles are not kept aside, so the end
        // handler will not end these markers; they are left to their fade.
        mips::sh(rdram, slot, no_task);
    }
    mips::sh(rdram, D + B::state, B::state_falling);
    if (mips::lbu(rdram, D + B::sound_2_on) == 1) {
        // Cleared together with the stop, so that neither the drawing nor the end handler touches
        // the sound again.
        mips::sb(rdram, D + B::sound_2_on, 0);
        support::call(rdram, ctx, func_800868BC, {D + B::sound_2});
    }
    const gpr effects = placement + P::destroy_effects;
    support::call(rdram, ctx, func_8005A334,
                  {mips::lw(rdram, effects + 8), mips::lw(rdram, effects + 12), mips::lw(rdram, effects), mips::lw(rdram, effects + 4)},
                  {mips::lw(rdram, effects + 16), mips::lw(rdram, effects + 20)});
    support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + B::side_slot), record});
    mips::sh(rdram, D + B::side_slot, no_task);
    support::call(rdram, ctx, ovl0_func_800E4590, {record});
    support::call(rdram, ctx, ovl0_func_800E4D4C, {record});
}

// One step of hovering, in a fixed order: the movement sets the pose, the pose is saved, the lean
// and the bob are laid over it, the result goes to the model, and the suction reads the model.
// Swapping the save with the lean would make the fall start from a pose that is already tilted.
void hover(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr placement, float dt, const support::Frame& frame) {
    const gpr body = mips::lw(rdram, D + B::body);
    const gpr instance = mips::lw(rdram, D + B::instance);
    support::call(rdram, ctx, ovl0_func_8009B9B0, {D, fb(dt), placement + P::zone_list});
    support::call_address(rdram, ctx, body_movement_step_entry, {body, fb(dt)});
    // A body without motion gets its axes afresh from the placement, which wipes out the lean of
    // the last step; otherwise the turns would pile up, since the lean works on the axes in place.
    if (mips::lbu(rdram, body + MissionObjectBlock::motion_mode) == 0) axes_from_angles(rdram, ctx, D, placement);
    // The fall restores this copy, so it holds the pose after the movement but before lean and
    // bob.
    for (std::uint32_t c = 0; c < B::frame_size; c += 4) mips::sw(rdram, D + B::saved_frame + c, mips::lw(rdram, D + c));
    support::call(rdram, ctx, func_8007236C, {D, fb(dt)});
    float phase = lf(rdram, D + B::bob_phase) + dt * lf(rdram, D + B::bob_rate);
    // Subtracting instead of setting to zero keeps the overshoot, so the bob does not jerk when
    // the phase wraps.
    if (phase > k(rdram, K::bob_wrap_at)) phase = phase - k(rdram, K::bob_wrap);
    sf(rdram, D + B::bob_phase, phase);
    const gpr M = frame.slot(0x20), offset = frame.slot(0x50), moved = frame.slot(0x5C);
    // The wrap threshold also serves as the scale of this matrix, so changing that constant would
    // change the height of the bob as well.
    support::call(rdram, ctx, func_800513B0, {M, D, fb(k(rdram, K::bob_wrap_at))});
    // The last three of the matrix's twelve floats are its translation. With them cleared, the
    // transform below only turns the offset, and the bob follows the body's own tilted up axis
    // instead of adding the position a second time.
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, M + 36 + c, 0.0f);
    const float sine = support::call_float(rdram, ctx, func_8002B2E0, phase * k(rdram, K::bob_angle));
    sf(rdram, offset, 0.0f);
    sf(rdram, offset + 4, sine * lf(rdram, placement + P::kind55_bob_height) * k(rdram, K::bob_height));
    sf(rdram, offset + 8, 0.0f);
    support::call(rdram, ctx, func_80013E38, {M, offset, moved});
    for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, D + B::position + c, lf(rdram, D + B::position + c) + lf(rdram, moved + c));
    support::call(rdram, ctx, func_800513B0, {matrix_of(instance), D, mips::lw(rdram, D + B::scale)});
    support::call(rdram, ctx, func_80073360, {D});
    // Comes after the model matrix is written, since the intake's place is looked up in the
    // instance and would otherwise lag one step behind.
    suction(rdram, ctx, D, frame);
    // The lean above may have raised the flag in this same step. Tested last, it lets the hover
    // step finish and the fall begin with the next one.
    if (mips::lbu(rdram, D + B::collapse) != 0) collapse(rdram, ctx, record, D, placement, frame);
}

// v0 false when the object ended itself.
bool update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, float dt, const support::Frame& frame) {
    const gpr placement = mips::lw(rdram, D + B::placement);
    const gpr instance = mips::lw(rdram, D + B::instance);
    std::int32_t state = static_cast<std::int16_t>(mips::lhu(rdram, D + B::state));
    // A new object hovers in the same step: the state is changed and the switch then uses the new
    // value.
    if (state == B::state_new) {
        state = B::state_hover;
        mips::sh(rdram, D + B::state, B::state_hover);
    }
    switch (state) {
        case B::state_hover: hover(rdram, ctx, record, D, placement, dt, frame); break;
        case B::state_falling:
            support::call(rdram, ctx, ovl0_func_8009B9B0, {D, fb(dt), placement + P::zone_list});
            // The fall puts back the untilted pose and moves it; the lean is then applied to the
            // result and the matrix built last. On the landing step the lean still runs, so the
            // settled state takes over D tilted and turns it upright from there.
            support::call(rdram, ctx, func_80072CA4, {D, fb(dt)});
            support::call(rdram, ctx, func_8007236C, {D, fb(dt)});
            support::call(rdram, ctx, func_800513B0, {matrix_of(instance), D, mips::lw(rdram, D + B::scale)});
            break;
        case B::state_settled: {
            support::call(rdram, ctx, func_80072EB0, {D, fb(dt)});
            const gpr scales = frame.slot(0x20);
            // The vertical scale goes in the middle, so the squash works along the body's own up
            // axis and leaves its width and depth unchanged.
            mips::sw(rdram, scales, mips::lw(rdram, D + B::scale));
            mips::sw(rdram, scales + 4, mips::lw(rdram, D + B::vertical_scale));
            mips::sw(rdram, scales + 8, mips::lw(rdram, D + B::scale));
            support::call(rdram, ctx, func_80051484, {matrix_of(instance), D, scales});
            break;
        }
        case B::state_burst:
            support::call(rdram, ctx, func_80058BA0, {D, fb(lf(rdram, D + B::draw_radius) * k(rdram, K::burst_radius))});
            one_shot(rdram, ctx, D, 25.0f, K::burst_rolloff, 34, 127, 100);
            end_self(rdram, ctx, record);
            return false;
        default: break;
    }
    if (mips::lw(rdram, placement + P::kind55_out_of_view_end) != 0) {
        if (support::call(rdram, ctx, func_8003F0D0, {D}) != 0) {
            // One step in view starts the count again, so only an unbroken run out of view ends
            // the object.
            mips::sw(rdram, D + B::out_of_view, 0);
        } else {
            const std::int32_t count = static_cast<std::int32_t>(mips::lw(rdram, D + B::out_of_view)) + 1;
            mips::sw(rdram, D + B::out_of_view, static_cast<gpr>(count));
            if (count > static_cast<std::int32_t>(out_of_view_patience)) {
                end_self(rdram, ctx, record);
                return false;
            }
        }
    } else {
        mips::sw(rdram, D + B::out_of_view, 0);
    }
    if (mips::lbu(rdram, D + B::glow) != B::no_glow) support::call(rdram, ctx, func_800676E0, {D + B::glow, instance, fb(dt)});
    support::call(rdram, ctx, ovl0_func_800DE180, {mips::lw(rdram, D + B::body)});
    return true;
}

// The model and its glow depend on the visibility test, but the sounds are moved and the falling
// sections told to draw in any case: a sound can be heard and a piece seen while the body is off
// the screen.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument, const support::Frame& frame) {
    const gpr instance = mips::lw(rdram, D + B::instance);
    const gpr context = support::checked(handler_name, argument, 4);
    const gpr seen = support::call(rdram, ctx, func_8004F4F0, {mips::lw(rdram, context), instance, D, mips::lw(rdram, D + B::draw_radius)});
    if (seen != 0 && mips::lbu(rdram, D + B::glow) != B::no_glow) {
        support::call(rdram, ctx, func_80066428, {D + B::glow, instance, context});
    }
    const gpr point = frame.slot(0x20);
    if (mips::lbu(rdram, D + B::sound_1_on) != 0) {
        // The first sound follows the model and the second the intake part, so the two can come
        // from different places. The values 127 and 120 repeat those given when the sounds were
        // started.
        support::call(rdram, ctx, func_8005F6BC, {instance, point});
        support::call(rdram, ctx, func_80086958, {D + B::sound_1, point, D + B::velocity, 127});
    }
    if (mips::lbu(rdram, D + B::sound_2_on) != 0) {
        support::call(rdram, ctx, func_8004FBC4, {instance, mips::addr(K::intake_part_name), 0, point}, {0, 0});
        support::call(rdram, ctx, func_80086958, {D + B::sound_2, point, D + B::velocity, 120});
    }
    for (std::uint32_t j = 0; j < B::section_count; ++j) {
        const std::uint32_t h = mips::lhu(rdram, D + B::falling_sections + 2 * j);
        if (h != no_task) support::call(rdram, ctx, func_80035CAC, {h, 14, context});
    }
}

// ---- hits, notices and landings ----

using DD = Kind55DamageData;

// The section a part name hits: "f_", one character and a digit 1..4. Any
// other name, a shorter one included, hits no section (-1).
std::int32_t section_of(std::uint8_t* rdram, gpr name) {
    std::uint32_t c[4] = {};
    // Stops at the terminating zero, so a short name is not read past its end. The third character
    // may be anything and what follows the fourth is ignored: "f_a3" and "f_a3x" both give 2.
    for (std::uint32_t i = 0; i < 4; ++i) {
        c[i] = mips::lbu(rdram, support::checked(handler_name, name + i, 1));
        if (c[i] == 0) return -1;
    }
    if (c[0] != 'f' || c[1] != '_' || c[3] < '1' || c[3] > '4') return -1;
    return static_cast<std::int32_t>(c[3] - '1');
}

// Section i shot away: its marker told to fade and kept aside, its section
// task replaced by a falling piece of the model, its bit and the count.
void destroy_section(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, std::uint32_t i, gpr name,
                     const support::Frame& frame) {
    // The handle moves to fallen_markers because the marker is only fading and still exists. It is
    // dropped from there when the piece lands, when the marker reports its own end, or when the
    // object ends.
    if (const std::uint32_t marker = mips::lhu(rdram, D + B::markers + 2 * i); marker != no_task) {
        using V = Kind55Notice;
        const gpr notice = frame.slot(0x20);
        mips::sh(rdram, notice + V::sender, mips::lhu(rdram, record + GameTaskRecord::own));
        mips::sh(rdram, notice + V::code, 0);
        mips::sb(rdram, notice + V::kind, V::marker_fade);
        support::call(rdram, ctx, func_80035CAC, {marker, V::message, notice});
        mips::sh(rdram, D + B::fallen_markers + 2 * i, marker);
        mips::sh(rdram, D + B::markers + 2 * i, no_task);
    }
    const std::uint32_t section = mips::lhu(rdram, D + B::section_tasks + 2 * i);
    // A section without a task has already been taken out of play, so it must not be counted
    // again; the mask and the count would then disagree.
    if (section == no_task) return;
    using S = DetachedPartArgs;
    const gpr spawn = frame.slot(0x40), matrix = spawn + S::size;
    support::call(rdram, ctx, func_8006E5E4, {spawn});
    // The section's position is read while its task still exists; the task is ended further down,
    // after the piece has been spawned from it.
    const gpr at = support::call(rdram, ctx, func_8003752C, {section});
    const gpr part = support::call(rdram, ctx, func_80050C98, {mips::lw(rdram, D + B::instance), name, 0});
    // A model without the part has no piece to drop; the section still goes.
    if (part != 0 && at != 0) {
        support::checked(handler_name, at, 12);
        support::call(rdram, ctx, func_8006E510, {part, matrix});
        sf(rdram, spawn + S::velocity, 0.0f);
        sf(rdram, spawn + S::velocity + 4, k(rdram, DD::piece_rise));
        sf(rdram, spawn + S::velocity + 8, 0.0f);
        sf(rdram, spawn + S::acceleration, k(rdram, DD::piece_gravity));
        sf(rdram, spawn + S::timer, k(rdram, DD::piece_timer));
        for (std::uint32_t c = 0; c < 3; ++c) {
            // The pivot is the section's position relative to the origin of the part's matrix: a
            // section at x 12 with the matrix at x 10 gives 2.
            sf(rdram, spawn + S::pivot + 4 * c, lf(rdram, at + 4 * c) - lf(rdram, matrix + mtx43::translation(c)));
        }
        sf(rdram, spawn + S::spin_speed, k(rdram, DD::piece_spin));
        // The handle kept here lets the drawing reach the piece and lets its landing report be
        // matched to section i. Without a piece the slot keeps its old value.
        mips::sh(rdram, D + B::falling_sections + 2 * i,
                 mips::lo32(support::call(rdram, ctx, func_8006E718, {spawn, record, name})) & 0xFFFF);
    }
    support::call(rdram, ctx, func_80036144, {section});
    mips::sh(rdram, D + B::section_tasks + 2 * i, no_task);
    // Mask and count change together, since func_8007236C picks its case by the count and its axis
    // by the mask. With section 0 gone, losing section 2 turns mask 1 into 5 and the count into 2,
    // which selects the line between 0 and 2.
    mips::sb(rdram, D + B::destroyed_mask, mips::lbu(rdram, D + B::destroyed_mask) | (1u << i));
    mips::sh(rdram, D + B::destroyed_count, mips::lhu(rdram, D + B::destroyed_count) + 1);
}

// While deflect is set, a hit makes its effect and sound but does no damage; the flag is set at
// setup and cleared when the intake is destroyed. Damage also needs a named part and a state below
// settled. Whatever the outcome, the task that sent the hit is ended at the bottom.
void hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr report, const support::Frame& frame) {
    report = support::checked(handler_name, report, HitRecord::size);
    if (const gpr motion = mips::lw(rdram, report + HitRecord::motion); motion != 0) {
        const bool deflect = mips::lbu(rdram, D + B::deflect) != 0;
        if (deflect) {
            const float f = k(rdram, DD::deflect_reach);
            const gpr point = frame.slot(0x20);
            support::call(rdram, ctx, func_8006C2B4, {support::checked(handler_name, motion, 24), 0, point, fb(f)});
            support::call(rdram, ctx, func_80058C38, {point, fb(f), fb(0.8f), 0});
            one_shot(rdram, ctx, D, 24.0f, DD::deflect_rolloff, 52, 127, 70);
        } else {
            support::call(rdram, ctx, func_8006AD68, {report});
            one_shot(rdram, ctx, D, 24.0f, DD::hit_rolloff, 41, 127, 80);
        }
        const std::int32_t state = static_cast<std::int16_t>(mips::lhu(rdram, D + B::state));
        const gpr name = mips::lw(rdram, support::checked(handler_name, motion + HitterMotion::part_name, 4));
        if (state < B::state_settled && name != 0 && !deflect) {
            // Only "f_" names with a section digit 1..4: another fourth
            // character would index past the four sections' hit points.
            if (const std::int32_t i = section_of(rdram, name); i >= 0) {
                const gpr hp = D + B::hit_points + 4 * static_cast<std::uint32_t>(i);
                const std::int32_t before = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, hp)));
                // A section whose points are used up is passed over, so it is destroyed once. With
                // 50 left and a hit of 60, -10 is stored and the section goes; the next hit finds
                // -10 and does nothing.
                if (before > 0) {
                    const std::int32_t left = before - static_cast<std::int32_t>(mips::lhu(rdram, report + HitRecord::amount));
                    mips::sw(rdram, hp, static_cast<std::uint32_t>(left));
                    if (left < 1) destroy_section(rdram, ctx, record, D, static_cast<std::uint32_t>(i), name, frame);
                }
            }
        }
    }
    if (const std::uint32_t shot = mips::lhu(rdram, report + HitRecord::sender); shot != no_task) {
        support::call(rdram, ctx, func_80036144, {shot});
    }
}

// Every entry equal to the handle forgotten.
void forget(std::uint8_t* rdram, gpr list, std::uint32_t count, std::uint32_t handle) {
    // Goes through the whole list without stopping at the first match, so a handle entered twice
    // is cleared twice.
    for (std::uint32_t j = 0; j < count; ++j) {
        if (mips::lhu(rdram, list + 2 * j) == handle) mips::sh(rdram, list + 2 * j, no_task);
    }
}

void notice(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument) {
    using V = Kind55Notice;
    const gpr n = support::checked(handler_name, argument, V::size);
    const std::uint32_t kind = mips::lbu(rdram, n + V::kind);
    if (kind == DD::script_notice) {
        const gpr body = support::checked(handler_name, mips::lw(rdram, D + B::body), MissionObjectBlock::size);
        support::call(rdram, ctx, ovl0_func_800EB640,
                      {body, mips::lw(rdram, n + V::hold_time), mips::lbu(rdram, n + V::byte_variable),
                       mips::lbu(rdram, n + V::byte_value)},
                      {mips::lbu(rdram, n + V::word_variable), mips::lw(rdram, n + V::word_value)});
        return;
    }
    if (kind != V::fitting_destroyed) return;
    const std::uint32_t sender = mips::lhu(rdram, n + V::sender);
    switch (mips::lhu(rdram, n + V::code)) {
    case V::from_intake: {
        // The intake is what protects the body: without it deflect goes to 0, hits begin to count
        // against the sections, and the section covers are ended with it.
        mips::sh(rdram, D + B::intake, no_task);
        mips::sb(rdram, D + B::deflect, 0);
        for (std::uint32_t j = 0; j < B::section_count; ++j) {
            end_task(rdram, ctx, mips::lhu(rdram, D + B::covers + 2 * j));
            mips::sh(rdram, D + B::covers + 2 * j, no_task);
        }
        const gpr e = support::checked(handler_name, mips::lw(rdram, D + B::placement), P::kind55_record_size) + P::kind55_notice_effects;
        support::call(rdram, ctx, func_8005A334, {mips::lw(rdram, e + 8), mips::lw(rdram, e + 12), mips::lw(rdram, e), mips::lw(rdram, e + 4)},
                      {mips::lw(rdram, e + 16), mips::lw(rdram, e + 20)});
        break;
    }
    case V::from_fitting: {
        const std::int32_t count = static_cast<std::int16_t>(mips::lhu(rdram, D + B::fitting_count));
        // The count is signed in the block, and clamping it before the change to unsigned keeps a
        // negative one from becoming a huge length.
        forget(rdram, D + B::fittings, static_cast<std::uint32_t>(std::clamp<std::int32_t>(count, 0, B::fitting_slots)), sender);
        break;
    }
    // The faded marker has ended by itself, so its handle must go before the landing or the end
    // handler could use it.
    case V::from_marker: forget(rdram, D + B::fallen_markers, B::section_count, sender); break;
    default: break;
    }
}

// A size of a landing piece: |(seven random bits - centre) / divisor| over
// its base, in double and rounded to single.
float landing_size(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t divisor, std::uint32_t base) {
    // The low seven bits give 0 to 127. The absolute value makes draws on either side of the
    // centre count alike, so the result is not below the base, and a draw equal to the centre
    // gives the base itself.
    const std::uint32_t r = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
    const float v = (mips::cvt_s_w(static_cast<std::int32_t>(r)) - k(rdram, DD::size_centre)) / k(rdram, divisor);
    return mips::cvt_s_d(static_cast<double>(std::fabs(v)) + support::image_double(rdram, base));
}

// Finds the section by the handle of the reporting piece, clears what was kept for that section,
// and then plays the impact. A report from a piece that is not in the table is ignored, so a
// second report from the same piece has no effect.
void landed(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument, const support::Frame& frame) {
    using R = FallingSectionReport;
    const gpr report = support::checked(handler_name, argument, R::size);
    const std::uint32_t piece = mips::lhu(rdram, report + R::piece);
    std::uint32_t j = 0;
    while (j < B::section_count && mips::lhu(rdram, D + B::falling_sections + 2 * j) != piece) ++j;
    if (j == B::section_count) return;
    // Cleared at once, because the drawing would otherwise go on sending messages to a piece that
    // has come down.
    mips::sh(rdram, D + B::falling_sections + 2 * j, no_task);
    if (const std::uint32_t marker = mips::lhu(rdram, D + B::fallen_markers + 2 * j); marker != no_task) {
        support::call(rdram, ctx, func_80036144, {marker});
        mips::sh(rdram, D + B::fallen_markers + 2 * j, no_task);
    }
    // Above the five words the sound call passes on the stack.
    const gpr P = frame.slot(0x30), colour = frame.slot(0x3C), offset = frame.slot(0x40), direction = frame.slot(0x50);
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, P + 4 * c, mips::lw(rdram, report + R::impact + 4 * c));
    support::call(rdram, ctx, func_80058BA0, {P, fb(15.0f)});
    support::call(rdram, ctx, func_80056438, {P});
    one_shot(rdram, ctx, D, 25.0f, DD::landing_rolloff, 34, 127, 100);
    mips::sw(rdram, colour, mips::lw(rdram, mips::addr(DD::glow_colour)));
    const gpr a = fb(k(rdram, DD::effect_start)), b = fb(k(rdram, DD::effect_middle));
    support::call(rdram, ctx, func_80067184, {2, P, 0, 0}, {a, fb(k(rdram, DD::flash_end)), b, fb(k(rdram, DD::flash_duration))});
    support::call(rdram, ctx, func_80067184, {1, P, 0, colour}, {a, fb(k(rdram, DD::glow_end)), fb(k(rdram, DD::glow_middle)), b});
    const float speed = k(rdram, DD::burst_radius) * k(rdram, DD::burst_spread);
    for (std::uint32_t i = 0; i < DD::landing_pieces; ++i) {
        support::call(rdram, ctx, func_80066B2C, {offset, direction, fb(speed), 60}, {0, 0});
        // The routine above gives an offset about the origin; adding the impact point turns it
        // into a position in the world.
        for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, offset + 4 * c, lf(rdram, offset + 4 * c) + lf(rdram, P + 4 * c));
        support::call(rdram, ctx, func_80066E00, {direction, fb(1.5f), fb(2.8f)});
        // Separate statements fix the order of the random draws: s1, s2 and s3 each take the next
        // number, so the same random state gives the same pieces.
        const float s1 = landing_size(rdram, ctx, DD::rate_divisor, DD::rate_base);
        const float s2 = landing_size(rdram, ctx, DD::size_divisor, DD::size_base);
        const float s3 = landing_size(rdram, ctx, DD::life_divisor, DD::life_base);
        support::call(rdram, ctx, func_80066E84, {offset, direction, fb(s1), fb(s2)}, {fb(s3)});
    }
}

}  // namespace

// The task's single entry point: a0 is the task record, a1 the message and a2 an argument whose
// meaning depends on the message. It answers 1 in all cases, set before the early returns and
// again at the end because the calls in between overwrite v0. Creation is handled apart, as it
// alone runs before the record has a block.
[[gnu::noinline]] void func_80073A80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, 0xA8, 0xA4);
    const gpr record = ctx->r[mips::a0];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    ctx->r[mips::v0] = 1;
    if (message < 1 || message > 15) return;
    if (message == task_msg_create) {
        create(rdram, ctx, record, argument, frame);
        ctx->r[mips::v0] = 1;
        return;
    }
    const gpr D = mips::lw(rdram, record + GameTaskRecord::data);
    // A creation that got no block leaves nothing to end or update.
    if (D == 0) return;
    support::checked(handler_name, D, B::size);
    switch (message) {
        case task_msg_end: end(rdram, ctx, D); break;
        case task_msg_step:
            // Without a body the creation stopped early and the fields the update relies on may
            // not be set, so the step is left out. The argument points to the time step as a
            // float.
            if (mips::lw(rdram, D + B::body) != 0) {
                update(rdram, ctx, record, D, lf(rdram, support::checked(handler_name, argument, 4)), frame);
            }
            break;
        case task_msg_draw: draw(rdram, ctx, D, argument, frame); break;
        case task_msg_hit: hit(rdram, ctx, record, D, argument, frame); break;
        case 7: support::call(rdram, ctx, ovl0_func_800E1840, {record, argument}); break;
        case Kind55Notice::message: notice(rdram, ctx, D, argument); break;
        case FallingSectionReport::message: landed(rdram, ctx, D, argument, frame); break;
        default: break;
    }
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80076C70(std::uint8_t* rdram, RegisterContext*) {
    // With the flag cleared, the next creation registers the texture entries again.
    mips::prologue("func_80076C70");
    mips::sb(rdram, mips::addr(kind55_registered), 0);
}

// Brings the block to its starting state. It needs the record's data, the body and the placement
// already stored, which the creation does before passing on this routine's address.
[[gnu::noinline]] void func_80076C7C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80076C7C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr record = ctx->r[mips::a0];
    const gpr D = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), B::size);
    const gpr body = mips::lw(rdram, D + B::body);
    const gpr placement = support::checked(routine, mips::lw(rdram, D + B::placement), LevelObjectRecord::kind55_record_size);
    mips::sh(rdram, D + B::state, B::state_new);
    const gpr h = support::call(rdram, ctx, ovl0_func_800E3B5C, {body, placement + P::hit_points_per_setting, placement});
    // All four sections start with the same hit points, so they fall equally easily wherever the
    // body is struck.
    for (std::uint32_t j = 0; j < B::section_count; ++j) mips::sw(rdram, D + B::hit_points + 4 * j, h);
    mips::sb(rdram, D + B::destroyed_mask, 0);
    mips::sh(rdram, D + B::destroyed_count, 0);
    mips::sb(rdram, D + B::deflect, 1);
    const std::uint32_t r = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
    // A random starting phase keeps several such objects from bobbing in step.
    sf(rdram, D + B::bob_phase, (mips::cvt_s_w(r) - k(rdram, K::bob_centre)) / k(rdram, K::bob_divisor));
    mips::sw(rdram, D + B::bob_rate, mips::lw(rdram, placement + P::kind55_bob_rate));
    sf(rdram, D + B::tilt_angle, 0.0f);
    sf(rdram, D + B::tilt_phase, 0.0f);
    // The placement gives a period and the block keeps a rate, so twice the period means half the
    // speed. The same rate drives the blend between leans, and a period of zero would make it
    // infinite.
    sf(rdram, D + B::tilt_rate, k(rdram, K::tilt_rate_unit) / lf(rdram, placement + P::kind55_tilt_period));
    mips::sw(rdram, D + B::tilt_amplitude, mips::lw(rdram, placement + P::kind55_tilt_amplitude));
    mips::sb(rdram, D + B::first_mask, 0);
    mips::sb(rdram, D + B::collapse, 0);
    // This zero is the start of the blend that runs once a second section goes; the tilt code only
    // adds to it.
    sf(rdram, D + B::blend_weight, 0.0f);
    sf(rdram, D + B::debris_countdown, 0.0f);
    const float angle = setting_float(rdram, routine, placement, P::kind55_suction_angle);
    // Stored as a cosine so that the suction can compare it with a dot product directly. A wider
    // angle gives a smaller cosine and therefore a wider cone.
    sf(rdram, D + B::suction_cosine, support::call_float(rdram, ctx, func_80025000, angle * k(rdram, K::cone_angle_unit)));
    sf(rdram, D + B::suction_range, setting_float(rdram, routine, placement, P::kind55_suction_range));
    sf(rdram, D + B::suction_strength, setting_float(rdram, routine, placement, P::kind55_suction_strength));
    support::call(rdram, ctx, ovl0_func_800E431C, {body, mips::lw(rdram, placement + P::kind55_side)});
}
