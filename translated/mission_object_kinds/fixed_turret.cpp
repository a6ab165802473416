// Kind 42: a fixed model whose part A turns about the vertical and part B
// tilts. While its enabling byte is 1 it either spins part A for ever or
// tracks the target its combat record holds, with a looping turning sound;
// it has no weapon. Destroyed, it leaves its lists at once and bursts on its
// next update, whatever its range.
#include "mission_object_kinds/mission_object_kinds.h"

#include <cstdio>

#include "assets/assets.h"
#include "assets/rest_pose.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground_sprites/ground_sprites.h"
#include "level/level.h"
#include "math/math.h"
#include "mission_object_kinds/kind_support.h"
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_object_kinds;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = FixedTurretBlock;
using D = FixedTurretData;
using Q = FixedTurretPlacement;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;

namespace {

constexpr const char* handler_name = "ovl0_func_800CE100";
constexpr const char* setup_name = "ovl0_func_800CEC6C";
constexpr const char* aim_name = "ovl0_func_800CDD10";

gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

gpr placement_of(std::uint8_t* rdram, const char* routine, gpr block) {
    return support::checked(routine, mips::lw(rdram, block + X::placement), Q::size);
}

gpr word(std::uint8_t* rdram, gpr at) { return mips::lw(rdram, at); }

// on_create stores no_lights before it attaches the combat record, so this is false for a block
// whose creation ended there, and the update and draw then pass over the lights.
bool has_lights(std::uint8_t* rdram, gpr block) { return mips::lbu(rdram, block + B::lights) != B::no_lights; }

// The game's float remainder: f12 x, f14 the modulus.
float remainder_of(std::uint8_t* rdram, RegisterContext* ctx, float x, float modulus) {
    // The routine takes its two arguments in float registers and leaves its result in f0, so it is
    // called directly and not through `call`, whose lists hold integer words.
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, modulus);
    func_80017DC0(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

// Part A's heading moved on by dt x rate_scale x the turn rate, wrapped.
void spin(std::uint8_t* rdram, RegisterContext* ctx, gpr block, float dt, std::uint32_t rate_scale, std::uint32_t period) {
    // rate_scale and period are addresses of constants, which image reads; the turn rate is the
    // block's own. Were the period 360, a heading of 350 moved on by 20 would be stored as 10, so
    // the heading stays bounded however long the part turns.
    const float h = lf(rdram, block + B::heading) + dt * image(rdram, rate_scale) * lf(rdram, block + B::turn_rate);
    sf(rdram, block + B::heading, remainder_of(rdram, ctx, h, image(rdram, period)));
}

void stop_turning_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    // The flag makes the stop harmless to repeat: on_hit calls this when the turret is destroyed
    // and on_end calls it again later. Clearing it also keeps on_draw from going on updating a
    // stopped sound.
    if (mips::lbu(rdram, block + B::turning_plays) != 1) return;
    mips::sb(rdram, block + B::turning_plays, 0);
    call(rdram, ctx, func_800868BC, {block + B::turning_sound});
}

// leave_group needs the value join_group returned, so each list joined through here keeps it in a
// halfword field of its own.
void join(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, std::uint32_t field, std::uint32_t list) {
    mips::sh(rdram, block + field, join_group(rdram, ctx, list, record));
}

// Values other than 0 and 1, negative ones included, go to the last list. The second and third
// lists in on_create separate only side 1 from the rest.
std::uint32_t side_list(std::int32_t side) {
    return side == 1 ? FixedTurretSideLists::side1 : side == 0 ? FixedTurretSideLists::side0 : FixedTurretSideLists::other;
}

// ---- message 1 ----
void on_create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    const gpr placement = begin_creation(rdram, handler_name, record, block, B::size, task_msg_create, argument);
    support::checked(handler_name, placement, Q::size);
    mips::sw(rdram, block + X::placement, placement);
    const gpr model = call(rdram, ctx, func_8004E714, {addr(D::model_name)});
    mips::sw(rdram, block + X::model, model);
    // Every later step reads the model's data: a name no file registered
    // stops here, naming it.
    if (lo32(model) == 0) support::stop(handler_name, "no registered model of the fixed turret's name at", D::model_name);
    support::checked(handler_name, model, ModelInstance::head_size + ModelNode::size);
    const gpr data = support::checked(handler_name, word(rdram, model + ModelInstance::model), ModelRecord::size);
    copy_words(rdram, block + ObjectBody::position, placement + P::x, 3);
    // One sum serves both the block's orientation call and the matrix's turn below. If only one of
    // them took the offset, the model and the block would face different ways.
    const float y_angle = image(rdram, D::heading_offset) + lf(rdram, placement + P::angles + 4);
    call(rdram, ctx, func_800515D8, {block, word(rdram, placement + P::angles), fb(y_angle), word(rdram, placement + P::angles + 8)});
    for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram, block + ObjectBody::velocity + 4 * i, 0);

    // k fits the model to the placement: with a numerator of 2 and an extent of 4 it is 0.5, and a
    // placement scale of 3 becomes 1.5. The extent must not be zero.
    const float k = image(rdram, D::scale_numerator) / lf(rdram, data + ModelRecord::extent);
    const float scale = lf(rdram, placement + P::scale) * k;
    // Only the first axis's scale is kept. The radius, the pivot height, the burst's sizes and the
    // scale passed at each draw all follow from this one number.
    sf(rdram, block + B::scale, scale);
    const gpr m = model + ModelInstance::matrix;
    // The matrix is scaled first, then turned by the three angles, then given its position. These
    // steps do not commute, so the order is part of the result.
    call(rdram, ctx, func_800180F0,
         {m, fb(scale), fb(lf(rdram, placement + P::scale + 4) * k), fb(lf(rdram, placement + P::scale + 8) * k)});
    call(rdram, ctx, func_80017EDC, {m, word(rdram, placement + P::angles)});
    call(rdram, ctx, func_80017F78, {m, fb(y_angle)});
    call(rdram, ctx, func_80018014, {m, word(rdram, placement + P::angles + 8)});
    const auto p = [&](std::uint32_t c) { return word(rdram, block + ObjectBody::position + 4 * c); };
    call(rdram, ctx, func_80017E4C, {m, p(0), p(1), p(2)});
    mips::sw(rdram, record + T::object, block);
    mips::sw(rdram, record + T::instance, model);

    const std::int32_t side = static_cast<std::int32_t>(lo32(word(rdram, placement + Q::side)));
    join(rdram, ctx, record, block, B::blockers_link, ObjectListHeads::blockers);
    join(rdram, ctx, record, block, B::side_link, side_list(side));
    // The height grows in proportion to the scale: with a pivot scale of 3, a divisor of 2 and a
    // scale of 4 it is 6. The aim step finds it through its offset in the block.
    sf(rdram, block + B::pivot_height, image(rdram, D::pivot_scale) * (scale / image(rdram, D::pivot_divisor)));
    // Each row ties a part's name to two block fields: one takes the returned entry, the other is
    // passed by address for the part's node. on_draw needs both and skips a part when either is
    // zero.
    const struct {
        std::uint32_t name, entry, node;
        const char* label;
    } parts[] = {{D::part_a_name, B::part_a, B::node_a, "turning"}, {D::part_b_name, B::part_b, B::node_b, "tilting"}};
    for (const auto& part : parts) {
        const gpr entry = call(rdram, ctx, func_80050C98, {model, addr(part.name), block + part.node});
        mips::sw(rdram, block + part.entry, entry);
        // The draw would write the missing part's matrix near address 0:
        // it leaves the part out instead.
        if (lo32(entry) == 0)
            std::fprintf(stderr, "[aesk] %s: the fixed turret's model has no %s part; it is not moved\n", handler_name,
                         part.label);
    }
    join(rdram, ctx, record, block, B::second_link, side == 1 ? side_list_second.side1 : side_list_second.other);
    // no_task marks a list that was not joined. on_hit tests for it before leaving, so the field
    // must be written on both branches.
    if (word(rdram, placement + Q::third_list) != 0)
        join(rdram, ctx, record, block, B::third_link, side == 1 ? side_list_third.side1 : side_list_third.other);
    else
        mips::sh(rdram, block + B::third_link, no_task);
    // The angles are measured from the parts' rest pose, so zero draws the model as it was built.
    sf(rdram, block + B::heading, 0.0f);
    sf(rdram, block + B::tilt, 0.0f);
    mips::sh(rdram, block + B::out_of_range, 0);
    mips::sb(rdram, block + B::turning_plays, 0);
    sf(rdram, block + B::radius, scale * lf(rdram, data + ModelRecord::radius_scale));
    // Until the node tree is built there is none: a refused record ends the
    // task before it is, and the end then frees nothing.
    mips::sb(rdram, block + B::lights, B::no_lights);
    // The constant is the address of ovl0_func_800CEC6C below, which makes the state active and
    // fills the combat record. On a false result the function leaves at once, before the lights
    // are made.
    if (!attach_combat_record(rdram, ctx, handler_name, record, block, 0, 0x800CEC6Cu, 0)) return;
    call(rdram, ctx, func_80065E08, {block + B::lights, model});
}

// ---- message 2 ----
void on_end(std::uint8_t* rdram, RegisterContext* ctx, gpr, gpr block, gpr) {
    stop_turning_sound(rdram, ctx, block);
    const gpr placement = placement_of(rdram, handler_name, block);
    const gpr r = word(rdram, block + X::combat_record);
    if (lo32(r) != 0) {
        // The result is compared as a signed number, so 0 and -5 both count as destroyed and 1
        // does not. It has to be fetched before the last call of this branch, which is given the
        // address of the block's record pointer.
        const bool destroyed = static_cast<std::int32_t>(lo32(call(rdram, ctx, ovl0_func_800E3BD8, {r}))) < 1;
        call(rdram, ctx, ovl0_func_800E3968, {r, destroyed ? 1u : 0u, placement, 0}, {placement + P::destroy_effects});
        call(rdram, ctx, ovl0_func_800DE144, {block + X::combat_record});
    } else {
        // No record was made (the pool refused one): the placement is still
        // handed back, so that the object can be made again.
        mips::sh(rdram, placement + P::live_handle, no_task);
    }
    const gpr model = word(rdram, block + X::model);
    // The lights' call is given the model too, so it precedes func_8004F000, the last step to use
    // that pointer.
    call(rdram, ctx, func_800675F8, {block + B::lights, model});
    if (lo32(model) != 0) call(rdram, ctx, func_8004F000, {model});
}

// ---- message 3 ----
// The burst of a destroyed turret: smoke, fire, a blast, 7 to 9 pieces of
// debris, a scorch where the last one fell, and the sound.
void burst(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr q = frame.slot(0x20), last = frame.slot(0x30);
    // Fills q with the point round which smoke, fire, blast and debris are placed, so it has to
    // run before them.
    call(rdram, ctx, func_8005F6BC, {word(rdram, block + X::model), q});
    const float k = image(rdram, D::smoke_divisor);
    const float scale = lf(rdram, block + B::scale), radius = lf(rdram, block + B::radius);
    const float s = image(rdram, D::effect_scale) * scale;
    // k multiplies the radius here and divides it for the debris further down: with k at 2 and a
    // radius of 10, the smoke gets 20 and the debris 5.
    call(rdram, ctx, func_80058BA0, {q, fb(k * radius)});
    call(rdram, ctx, func_80056438, {block});
    call(rdram, ctx, func_80067184, {0x8002, q, 0, 0},
         {fb(image(rdram, D::fire_first) * s), fb(image(rdram, D::fire_second) * s), word(rdram, addr(D::fire_shape)),
          word(rdram, addr(D::fire_last))});
    call(rdram, ctx, func_80068250, {q, no_task, fb(1.6f), fb(image(rdram, D::blast_size) * s)},
         {word(rdram, addr(D::blast_shape)), word(rdram, addr(D::fire_shape))});
    // The count is the least number plus the remainder of a 16-bit draw. With a least of 7 and a
    // spread of 3, a draw of 11 leaves 2 and gives 9 pieces.
    const std::int32_t r16 = static_cast<std::int16_t>(random_draw(rdram, ctx) & 0xFFFF);
    const std::int32_t rem = static_cast<std::int32_t>(lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(r16)),
                                                                      static_cast<std::int32_t>(D::debris_spread))
                                                                .hi));
    const std::int32_t n = static_cast<std::int32_t>(D::debris_least) + rem;
    const DebrisThrow d{0,
                        60,
                        1.5f,
                        k,
                        {Spread{D::debris_centre, D::size_a, D::base_a}, Spread{D::debris_centre, D::size_b, D::base_b},
                         Spread{D::debris_centre, D::size_c, D::base_c}}};
    // The throw writes the landing point into `last`, and the scorch reads it next, so the two
    // cannot change places.
    throw_debris(rdram, ctx, q, radius / k, static_cast<std::uint32_t>(n), d, last);
    const float scorch = image(rdram, D::scorch_scale) * scale;
    call(rdram, ctx, func_80061124, {last, fb(scorch), fb(scorch), 12});
    object_sound(rdram, ctx, block, 37, 127, 80, 24.0f, D::blast_sound_shape);
}

void on_update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    const gpr dt_bits = word(rdram, support::checked(handler_name, argument, 4));
    const float dt = bits(dt_bits);
    const std::uint32_t state = mips::lbu(rdram, block + B::state);
    // This test comes before the range step at the end, which is why distance cannot hold back the
    // burst. The return matters as well: the task has been ended, so nothing below may work on it.
    if (state == B::state_destroyed) {
        burst(rdram, ctx, block);
        end_own_task(rdram, ctx, record);
        return;
    }
    // Only the exact value 1 enables turning; 0 or 2 leaves both parts where they are. The range
    // step and the lights below still run.
    if (state == B::state_active && mips::lbu(rdram, addr(MissionScript::enabling_bytes + D::enabling_byte)) == 1) {
        const gpr placement = placement_of(rdram, handler_name, block);
        if (word(rdram, placement + Q::continuous) != 0) {
            spin(rdram, ctx, block, dt, D::spin_rate, D::spin_period);
        } else {
            call(rdram, ctx, ovl0_func_800E18A0, {word(rdram, block + X::combat_record), word(rdram, placement + Q::acquisition), 6, dt_bits});
            call(rdram, ctx, ovl0_func_800CDD10, {block, dt_bits});
        }
    }
    // The count is the block's u16: its low byte, as the shared step counts.
    if (update_tail(rdram, ctx, record, block, B::out_of_range + 1)) return;
    if (has_lights(rdram, block)) call(rdram, ctx, func_800676E0, {block + B::lights, word(rdram, block + X::model), dt_bits});
}

// ---- message 4 ----
void on_draw(std::uint8_t* rdram, RegisterContext* ctx, gpr, gpr block, gpr argument) {
    const gpr draw = support::checked(handler_name, argument, 4);
    const struct {
        std::uint32_t entry, node;
        GeneratedFunction* turn;
        std::uint32_t angle;
    } parts[] = {{B::part_a, B::node_a, func_80017F78, B::heading}, {B::part_b, B::node_b, func_80017EDC, B::tilt}};
    for (const auto& part : parts) {
        const gpr entry = word(rdram, block + part.entry), node = word(rdram, block + part.node);
        if (lo32(entry) == 0 || lo32(node) == 0) continue;
        support::checked(handler_name, entry, ModelNode::size);
        support::checked(handler_name, node, ModelTreeNode::size);
        // The matrix is made afresh from the rest pose at each draw. The angles are therefore
        // absolute: a heading of 30 drawn twice is still 30, whereas turning the previous matrix
        // again would add up.
        translated::assets::matrix_from_rest(rdram, ctx, entry + ModelNode::matrix, node,
                                             [&](gpr m) { call(rdram, ctx, part.turn, {m, word(rdram, block + part.angle)}); });
    }
    const gpr model = word(rdram, block + X::model);
    call(rdram, ctx, func_800513B0, {model + ModelInstance::matrix, block, word(rdram, block + B::scale)});
    const gpr drawn = call(rdram, ctx, func_8004F4F0, {word(rdram, draw), model, block, word(rdram, block + B::radius)});
    if (lo32(drawn) != 0 && has_lights(rdram, block)) call(rdram, ctx, func_80066428, {block + B::lights, model, draw});
    if (mips::lbu(rdram, block + B::turning_plays) != 0)
        call(rdram, ctx, func_80086958, {block + B::turning_sound, block + ObjectBody::position, block + ObjectBody::velocity, 100});
}

// ---- message 5 ----
void on_hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    const gpr r = word(rdram, block + X::combat_record);
    const HitOutcome outcome = take_hit(rdram, ctx, handler_name, block, argument, [&] {
        call(rdram, ctx, func_8006AD68, {argument});
        object_sound(rdram, ctx, block, 41, 127, 80, 20.0f, D::hit_sound_shape);
        if (call(rdram, ctx, ovl0_func_800E4368, {r}) == 1 && mips::lbu(rdram, addr(game_cutscene_active)) == 0)
            call(rdram, ctx, ovl0_func_800E182C, {500});
    });
    if (outcome == HitOutcome::destroyed) {
        // The state alone defers the burst to the next update. The lists are left now, so that a
        // search through them no longer finds the turret in between.
        mips::sb(rdram, block + B::state, B::state_destroyed);
        for (std::uint32_t link : {B::blockers_link, B::side_link, B::second_link}) leave_group(rdram, ctx, mips::lhu(rdram, block + link), record);
        const std::uint32_t third = mips::lhu(rdram, block + B::third_link);
        if (third != no_task) leave_group(rdram, ctx, third, record);
        join_group(rdram, ctx, ObjectListHeads::particles, record);
        destruction_tail(rdram, ctx, record, r, word(rdram, block + X::placement));
        stop_turning_sound(rdram, ctx, block);
    }
    // Runs for every outcome, so the hitter is dealt with even when the turret survives.
    end_hitter(rdram, ctx, handler_name, argument);
}

// ---- message 7 ----
void on_order(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr, gpr argument) {
    call(rdram, ctx, ovl0_func_800E1840, {record, argument});
}

// A message's step sits at its number less one: message 1 is entry 0 and message 7 entry 6.
// Message 6 has no step, and its null keeps on_order in the right place.
constexpr MessageStep steps[] = {on_create, on_end, on_update, on_draw, on_hit, nullptr, on_order};

}  // namespace

void ovl0_func_800CE100(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, 0x58, 0x54);
    dispatch_message(rdram, ctx, handler_name, steps, B::size);
}

void ovl0_func_800CEC6C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(setup_name);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // Runs as the callback named in on_create's attach call and receives the task record in a0.
    // The block is reached through the record's data word, so that must already be set.
    const gpr task = support::checked(setup_name, ctx->r[mips::a0], T::size);
    const gpr block = support::checked(setup_name, word(rdram, task + T::data), B::size);
    const gpr r = word(rdram, block + X::combat_record);
    const gpr placement = placement_of(rdram, setup_name, block);
    // on_update turns the parts in this state only, so a turret that has not been through this
    // set-up stays still.
    mips::sb(rdram, block + B::state, B::state_active);
    mips::sw(rdram, block + B::turn_rate, word(rdram, placement + Q::turn_rate));
    call(rdram, ctx, ovl0_func_800E3B5C, {r, placement + P::hit_points_per_setting, placement});
    call(rdram, ctx, ovl0_func_800E4374,
         {r, word(rdram, placement + Q::targeting_first), word(rdram, placement + Q::targeting_second), 0}, {0});
    call(rdram, ctx, ovl0_func_800E431C, {r, word(rdram, placement + Q::side)});
}

void ovl0_func_800CDD10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(aim_name);
    const gpr block = support::checked(aim_name, ctx->r[mips::a0], B::size);
    const float dt = bits(ctx->r[mips::a1]);
    // The list is positional and must follow AimCore's field order. The entries taken from B are
    // offsets, through which aim_turn reads and changes this block's heading, tilt and sound; the
    // tilt limits are given as a full address.
    AimCore k{0,
              0,
              D::aim_degrees,
              D::aim_still,
              D::aim_noisy,
              D::aim_rate,
              0,
              D::aim_sound_shape,
              D::rest_direction,
              0,
              addr(D::tilt_limits),
              0.0f,
              B::radius,
              B::heading,
              B::tilt,
              B::turn_rate,
              B::turning_sound,
              0,
              B::turning_plays};
    k.sound_id = D::turning_sound_id;
    k.live_along_barrel = false;
    k.lead = false;
    k.pivot = B::pivot_height;
    k.angle_degrees = D::aim_angles;
    k.flat_rest = true;
    k.pitch_in_plane = false;
    k.clamp = AimCore::Clamp::negated_range;
    k.band_keeps_sound = true;
    // Without a target part A turns on by itself; the tilt stays.
    if (!aim_turn(rdram, ctx, aim_name, block, dt, k)) spin(rdram, ctx, block, dt, D::idle_rate, D::idle_period);
}
