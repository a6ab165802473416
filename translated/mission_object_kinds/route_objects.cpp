// Route objects (kinds 36, 44, 72 and 77): models that move along named
// routes or enter pursuit through their combat record, open two parts that
// turn about Z in opposite senses, aim and fire through up to two weapon
// slots, and when their hit points run out either break up at once or (a
// hit of cause 12) fall tumbling to the ground and crash there. The kind
// only picks a variant: the model, the parts, the slots and a few sounds.
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/kind_support.h"

#include "assets/assets.h"
#include "assets/rest_pose.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "level/level.h"
#include "math/math.h"
#include "mission_motion/mission_motion.h"
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_objects;
using namespace translated::mission_object_kinds;
namespace support = translated::support;
using B = RouteObjectBlock;
using D = RouteObjectData;
using Q = RouteObjectPlacement;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;

namespace {

// These names tell a failed check or a stop which routine it happened in; the handler's steps
// share the first one.
constexpr const char* handler_name = "ovl0_func_800C5220";
constexpr const char* setup_name = "ovl0_func_800C4610";
constexpr const char* destruction_name = "ovl0_func_800C4D3C";

// Outside cutscenes a hit on a side-1 object hands this to the overlay's
// empty alert routine.
constexpr std::uint32_t side_one_alert = 500;

// The first list fills the argument registers and the second the stack words after them, so a
// routine with six arguments is written as four and two. A called routine may overwrite the
// argument and result registers, so callers first save what they still need.
gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

gpr word(std::uint8_t* rdram, gpr at) { return mips::lw(rdram, at); }

// The check covers Q::size bytes, which lets callers read single fields without checking each
// again.
gpr placement_of(std::uint8_t* rdram, const char* routine, gpr block) {
    return support::checked(routine, word(rdram, block + X::placement), Q::size);
}

// The byte picks branches all through the handler, so a value of 4, say, stops here instead of
// passing for an ordinary variant.
std::uint32_t variant_of(std::uint8_t* rdram, const char* routine, gpr block) {
    const std::uint32_t v = mips::lbu(rdram, block + B::variant);
    if (v >= B::variant_count) support::stop(routine, "a route object variant outside 0..3:", v);
    return v;
}

std::uint32_t state_of(std::uint8_t* rdram, gpr block) { return lo32(mips::lhu(rdram, block + B::state)); }
void set_state(std::uint8_t* rdram, gpr block, std::uint32_t s) { mips::sh(rdram, block + B::state, s); }

// A first byte of 255 marks an object without a node tree; the update and the draw then leave out
// their tree calls.
bool has_node_tree(std::uint8_t* rdram, gpr block) { return mips::lbu(rdram, block + B::node_tree) != 255; }

// The record's route flags 0x40 and 0x80 exactly as the placement asks.
void pursuit_flags(std::uint8_t* rdram, RegisterContext* ctx, gpr r, gpr placement) {
    // The call takes a mask to set and a mask to clear. With the first placement word nonzero and
    // the second zero, m is 0x40 and the clear mask 0xFFBF, so a 0x80 left from before goes too.
    std::uint32_t m = 0;
    if (word(rdram, placement + Q::pursuit_flag_40) != 0) m |= ObjectFlags::no_terrain_probes;
    if (word(rdram, placement + Q::pursuit_flag_80) != 0) m |= ObjectFlags::no_object_probes;
    call(rdram, ctx, ovl0_func_800EB67C, {r, m, m ^ 0xFFFF});
}

void enter_pursuit(std::uint8_t* rdram, RegisterContext* ctx, gpr r, gpr placement, gpr name, gpr speed) {
    // name + 1 skips the marker byte, which both callers have tested already. The flags come after
    // this call, so that the placement's choice is what remains in the record.
    call(rdram, ctx, ovl0_func_800E75B0, {r, name + 1, speed, word(rdram, placement + Q::pursuit_first)},
         {word(rdram, placement + Q::pursuit_second)});
    pursuit_flags(rdram, ctx, r, placement);
}

// A kind that no variant has gives the variant count, which on_create takes as the reason to stop.
std::uint32_t variant_for_kind(std::uint32_t kind) {
    for (std::uint32_t v = 0; v < B::variant_count; ++v)
        if (D::variant_kinds[v] == kind) return v;
    return B::variant_count;
}

// The blast of a break-up or a crash: the frame with (s, s, s) in its
// velocity, s the radius (variant 0) or radius x the variant's scale.
void blast(std::uint8_t* rdram, RegisterContext* ctx, gpr block, std::uint32_t v, std::uint32_t scale, std::uint32_t start,
           std::uint32_t end, std::uint32_t time) {
    // The blast takes its size from a body's velocity, so the body is copied to the stack and
    // changed there; writing s into the block would alter the object's own motion. A radius of 10
    // gives (10, 10, 10) for variant 0, and 10 times the scale for another variant.
    support::Frame frame(rdram, ctx, 0x58, 0x54);
    const gpr f = frame.slot(0x20);
    copy_words(rdram, f, block, ObjectBody::size / 4);
    const float radius = lf(rdram, block + B::radius);
    const float s = v == 0 ? radius : radius * image(rdram, scale);
    store_vec(rdram, f + ObjectBody::velocity, {s, s, s});
    call(rdram, ctx, func_800672C0, {2, f, 0, fb(radius * image(rdram, start))},
         {fb(radius * image(rdram, end)), word(rdram, addr(time))});
}

std::uint32_t spark_count(std::uint8_t* rdram, RegisterContext* ctx) {
    // The draw's low half is taken as signed and the remainder keeps its sign, so it lies between
    // -4 and 4 and the count between 1 and 9. A draw of 0xFFFE is -2 and gives 3; a draw of 13
    // leaves 3 and gives 8.
    const std::int32_t r = static_cast<std::int16_t>(random_draw(rdram, ctx) & 0xFFFF);
    return static_cast<std::uint32_t>(5 + static_cast<std::int32_t>(lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(r)), 5).hi)));
}

}  // namespace

// ---- the handler ----
namespace {

// Scale, three turns, then the translation, all on the same matrix: in another order the position
// would be scaled or turned as well. The position comes from the block, since a spawned object
// need not stand where its placement says.
void place_matrix(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr placement, gpr model, float k) {
    const gpr m = model + ModelInstance::matrix;
    const auto s = [&](std::uint32_t c) { return fb(lf(rdram, placement + P::scale + 4 * c) * k); };
    const auto a = [&](std::uint32_t c) { return word(rdram, placement + P::angles + 4 * c); };
    call(rdram, ctx, func_800180F0, {m, s(0), s(1), s(2)});
    call(rdram, ctx, func_80017EDC, {m, a(0)});
    call(rdram, ctx, func_80017F78, {m, a(1)});
    call(rdram, ctx, func_80018014, {m, a(2)});
    const auto p = [&](std::uint32_t c) { return word(rdram, block + ObjectBody::position + 4 * c); };
    call(rdram, ctx, func_80017E4C, {m, p(0), p(1), p(2)});
}

void on_create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    // A step is not given its message, so the record's flag tells a spawn request from a plain
    // creation. The difference decides how argument is read: for a spawn it is an
    // ObjectSpawnRequest.
    const std::uint32_t message = (mips::lhu(rdram, record + T::flags) & task_flag_from_request) != 0 ? task_msg_spawn : task_msg_create;
    const gpr placement = support::checked(handler_name, begin_creation(rdram, handler_name, record, block, B::size, message, argument), Q::size);
    // Where it starts and its route's name: the placement's, or a spawn
    // request's when its entry asks for the given position.
    gpr position = 0, route = 0;
    bool at_origin = false;
    if (message == task_msg_spawn) {
        // The request's entry either has it give the position and the route name, or leaves
        // position at 0. In the second case the object gets a stock route name and is moved to the
        // origin once place_object has run.
        const gpr entry = support::checked(handler_name, word(rdram, argument + ObjectSpawnRequest::named_entry), 4);
        if (mips::lbu(rdram, entry + ObjectSpawnRequest::entry_mode) == ObjectSpawnRequest::entry_mode_given_position) {
            position = support::checked(handler_name, word(rdram, argument + ObjectSpawnRequest::position), 12);
            route = word(rdram, argument + ObjectSpawnRequest::route_name);
        } else {
            at_origin = true;
            route = addr(D::unplaced_route);
        }
    } else {
        // The placement holds the name as an offset from its own start, not as an address.
        route = placement + word(rdram, placement + Q::route_name);
    }
    route = support::checked(handler_name, route, 1);

    const std::uint32_t kind = mips::lhu(rdram, placement + P::kind);
    const std::uint32_t v = variant_for_kind(kind);
    if (v == B::variant_count) support::stop(handler_name, "a placement of a kind that is no route object:", kind);
    const gpr model = place_object(rdram, ctx, handler_name, record, block, placement, addr(D::model_name[v]), position);
    if (lo32(model) == 0) support::stop(handler_name, "no registered model of the route object's name at", D::model_name[v]);
    support::checked(handler_name, model, ModelInstance::head_size + ModelNode::size);
    // Replaces what place_object stored for a position of 0. It has to come before place_matrix,
    // which reads the block's position.
    if (at_origin) store_vec(rdram, block + ObjectBody::position, {0.0f, 0.0f, 0.0f});
    mips::sh(rdram, model + ModelInstance::flags, mips::lhu(rdram, model + ModelInstance::flags) | ModelInstance::doubled_bounds);
    mips::sw(rdram, model + ModelInstance::lod_distances, addr(D::detail_table));
    // Stored before the combat record is attached, as the set-up callback reads the variant back
    // from the block.
    mips::sb(rdram, block + B::variant, v);
    const gpr start = word(rdram, addr(D::start_velocity));
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, block + ObjectBody::velocity + 4 * c, start);

    const gpr data = support::checked(handler_name, word(rdram, model + ModelInstance::model), ModelRecord::size);
    // Dividing by the model's extent makes models of different sizes come out alike at equal
    // placement scales: twice the extent halves k. The draw scale and the radius use the X scale
    // alone; Y and Z go into the matrix built here.
    const float k = image(rdram, D::draw_scale) / lf(rdram, data + ModelRecord::extent);
    const float sx = lf(rdram, placement + P::scale);
    sf(rdram, block + B::draw_scale, sx * k);
    place_matrix(rdram, ctx, block, placement, model, k);
    if (v != B::variant_without_parts) {
        // Each lookup returns the part's node and puts the address of its rest pose in the block
        // word passed last. pose_parts skips a part for which either is zero.
        mips::sw(rdram, block + B::first_part, call(rdram, ctx, func_80050C98, {model, addr(D::first_part_name), block + B::first_rest}));
        mips::sw(rdram, block + B::second_part, call(rdram, ctx, func_80050C98, {model, addr(D::second_part_name), block + B::second_rest}));
    }

    const gpr side = word(rdram, placement + Q::side);
    // A side of exactly 1 takes the side1 list, and any other value takes the other one.
    const auto pick = [&](const SideLists& l) { return lo32(side) == 1 ? l.side1 : l.other; };
    // The returned links are kept because on_hit and change_lists need them to take the object out
    // of its lists again. no_task in third_link means that it is not in a third list.
    mips::sh(rdram, block + B::blockers_link, join_group(rdram, ctx, ObjectListHeads::blockers, record));
    mips::sh(rdram, block + B::side_link, join_group(rdram, ctx, pick(kind_side_last), record));
    mips::sh(rdram, block + B::second_link, join_group(rdram, ctx, pick(kind_side_first), record));
    if (word(rdram, placement + Q::third_list) != 0)
        mips::sh(rdram, block + B::third_link, join_group(rdram, ctx, pick(side_list_third), record));
    else
        mips::sh(rdram, block + B::third_link, no_task);
    sf(rdram, block + B::radius, sx * lf(rdram, data + ModelRecord::radius_scale));

    // A false result ends the creation here, before the route, the parts' state and the loop sound
    // are set up. A spawn passes its request on, a placed object passes 0.
    if (!attach_combat_record(rdram, ctx, handler_name, record, block, 0, D::setup_callback,
                              message == task_msg_spawn ? argument : 0))
        return;
    const gpr r = word(rdram, block + X::combat_record);
    // The first byte of the name decides: one marker enters pursuit, another means no route, and
    // anything else begins a path's name, which is looked up whole. The first two cases keep the
    // idle state from the set-up callback.
    const std::uint32_t first = mips::lbu(rdram, route);
    if (first == static_cast<std::uint32_t>(Q::pursuit_route)) {
        enter_pursuit(rdram, ctx, r, placement, route, word(rdram, placement + Q::route_speed));
    } else if (first != static_cast<std::uint32_t>(Q::no_route)) {
        const gpr path = call(rdram, ctx, func_8003EED8, {route});
        call(rdram, ctx, ovl0_func_800EB004, {r, path, word(rdram, placement + Q::route_speed), word(rdram, placement + Q::route_mode)},
             {word(rdram, placement + Q::route_first), word(rdram, placement + Q::route_second), word(rdram, addr(D::route_blend))});
        set_state(rdram, block, B::state_on_route);
        // A finished hold reported, and the tilt when the placement asks for it.
        constexpr std::uint32_t tilted = ObjectFlags::report_hold | ObjectFlags::tilt;
        // With a clear mask of 0 this adds to the record's flags, where pursuit_flags replaces
        // them.
        call(rdram, ctx, ovl0_func_800EB67C, {r, word(rdram, placement + Q::route_flags) != 0 ? tilted : ObjectFlags::report_hold, 0});
        if (word(rdram, placement + Q::pitch_reset) != 0) call(rdram, ctx, ovl0_func_800EB694, {r});
    }

    mips::sw(rdram, block + B::out_of_range, 0);
    // Angle and phase have to agree, because a later closing run starts from the phase: an open
    // angle over a phase of 0 would jump shut at its first update. The rate of 0 holds the parts
    // still until an event sets one.
    const bool open = word(rdram, placement + Q::parts_open) != 0;
    mips::sw(rdram, block + B::part_angle, open ? word(rdram, addr(D::open_angle)) : 0);
    mips::sw(rdram, block + B::part_phase, open ? word(rdram, addr(D::open_phase)) : 0);
    sf(rdram, block + B::part_rate, 0.0f);

    // on_draw and on_end touch the sound record while this byte is 1. on_end resets it after the
    // stop, so a second end does not stop the sound again.
    mips::sb(rdram, block + B::sound_plays, 1);
    const bool big = v == B::variant_without_parts;
    call(rdram, ctx, func_800866C0,
         {block + B::sound, block + ObjectBody::position, block + ObjectBody::velocity, fb(big ? 18.0f : 14.0f)},
         {word(rdram, addr(big ? D::big_loop_shape : D::loop_shape)), 15, big ? 82u : 56u, 1, big ? 127u : 120u, 40});
    call(rdram, ctx, func_80065E08, {block + B::node_tree, model});
}

void on_end(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr) {
    if (mips::lbu(rdram, block + B::sound_plays) == 1) {
        call(rdram, ctx, func_800868BC, {block + B::sound});
        mips::sb(rdram, block + B::sound_plays, 0);
    }
    const gpr model = word(rdram, block + X::model);
    // This comes before end_object because it works on the block and the model of the object being
    // ended.
    if (lo32(model) != 0) call(rdram, ctx, func_800675F8, {block + B::node_tree, model});
    end_object(rdram, ctx, handler_name, record, block, 0, false);
}

// The parts' phase moves toward its bounds, where it stops exactly, and
// the angle follows it. `k` holds P, C, M, A, C2, B2, M2, A2.
void animate_parts(std::uint8_t* rdram, RegisterContext* ctx, gpr block, float dt, std::uint32_t k) {
    // rate != rate is true for a NaN alone. Without that test a NaN would take the closing branch
    // and be stored in the phase.
    const float rate = lf(rdram, block + B::part_rate);
    if (rate == 0.0f || rate != rate) return;
    const auto c = [&](std::uint32_t i) { return image(rdram, k + 4 * i); };
    float phase = lf(rdram, block + B::part_phase) + rate * dt;
    float angle;
    if (rate > 0.0f) {
        // The clamped phase still goes through the formula, so the last update leaves the exact
        // end angle, and the rate of 0 makes the next call return at once. P serves as the phase's
        // upper bound and as a term of the angle, so changing it moves both.
        if (phase > c(0)) {
            phase = c(0);
            sf(rdram, block + B::part_rate, 0.0f);
        }
        angle = c(3) * (c(0) - c(2) * (support::call_float(rdram, ctx, func_80025000, phase * c(1)) + c(0)));
    } else {
        // Closing has constants of its own and stops at 0. At a rate of -2 and a dt of 0.05, a
        // phase of 0.06 would become -0.04 and is set to 0.
        if (phase < 0.0f) {
            phase = 0.0f;
            sf(rdram, block + B::part_rate, 0.0f);
        }
        angle = c(7) * (c(5) - c(6) * (support::call_float(rdram, ctx, func_80025000, phase * c(4)) + c(5)));
    }
    sf(rdram, block + B::part_phase, phase);
    sf(rdram, block + B::part_angle, angle);
}

void route_step(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr placement, gpr dt_bits, std::uint32_t v) {
    const gpr r = word(rdram, block + X::combat_record);
    call(rdram, ctx, ovl0_func_800EB59C, {r, dt_bits});
    animate_parts(rdram, ctx, block, bits(dt_bits), D::route_parts);
    // The set-up callback gives this variant no targeting and no weapon slot, so it moves and
    // animates but leaves before the aiming.
    if (v == B::variant_without_parts) return;
    const gpr fallback = v == B::variant_two_slots ? word(rdram, placement + Q::fallback) : 6;
    call(rdram, ctx, ovl0_func_800E18A0, {r, word(rdram, placement + Q::acquisition), fallback, dt_bits});
    // The low byte of the test's result counts, and 1 lets the slot fire. The last argument of
    // ovl0_func_800E4824 is the slot's number from the set-up. The slots are tested apart, so both
    // can fire in one update.
    if ((lo32(call(rdram, ctx, ovl0_func_800E226C, {r})) & 0xFF) == 1) call(rdram, ctx, ovl0_func_800E4824, {r, dt_bits, 0, 0});
    if (v != B::variant_two_slots) return;
    // Slot 1 has a range and an angle of its own for each mission setting: at setting 2 the word
    // read lies 8 bytes past the field.
    const gpr range = per_setting(rdram, handler_name, placement, Q::second_range);
    const gpr angle = per_setting(rdram, handler_name, placement, Q::second_angle);
    if ((lo32(call(rdram, ctx, ovl0_func_800E2664, {r, range, angle})) & 0xFF) == 1) call(rdram, ctx, ovl0_func_800E4824, {r, dt_bits, 0, 1});
}

void fall(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr dt_bits) {
    const float dt = bits(dt_bits);
    // Both are loaded before the step: the position moves by the velocity that the update began
    // with, and the gravity added further down counts from the next update on.
    const Vec p = load_vec(rdram, block + ObjectBody::position), v = load_vec(rdram, block + ObjectBody::velocity);
    store_vec(rdram, block + ObjectBody::position, {p.x + v.x * dt, p.y + v.y * dt, p.z + v.z * dt});
    const gpr r = word(rdram, block + X::combat_record);
    // The sweep comes after the move and can end the fall above the ground. Here the state is just
    // marked; crash() runs at the next update.
    if (lo32(r) != 0 && (lo32(call(rdram, ctx, ovl0_func_800EB8F0, {r, dt_bits, D::sweep_damage})) & 0xFF) == 1)
        set_state(rdram, block, B::state_crash);
    const gpr vy = block + ObjectBody::velocity + 4;
    sf(rdram, vy, lf(rdram, vy) + dt * image(rdram, D::gravity));
    const gpr y = block + ObjectBody::position + 4;
    const float h = translated::effect_tasks::ground_height(rdram, ctx, lf(rdram, block + ObjectBody::position),
                                                          lf(rdram, block + ObjectBody::position + 8));
    // Y grows downward, so a greater y lies under the ground. With the ground at 100, a y of 103
    // is set back to 100 and the fall becomes a crash.
    if (lf(rdram, y) > h) {
        sf(rdram, y, h);
        set_state(rdram, block, B::state_crash);
    }
    // The tumble turns by its rate each update, whatever dt.
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    // q has the 16 bytes up to the start of t. Each turned axis goes to t and is then copied back;
    // both get the same turn, which keeps the angle between them.
    const gpr q = frame.slot(0x18), t = frame.slot(0x28);
    call(rdram, ctx, func_800184C0, {q, block + B::tumble_axis, fb(-lf(rdram, block + B::tumble_rate))});
    for (std::uint32_t axis : {ObjectBody::forward, ObjectBody::up}) {
        call(rdram, ctx, func_8001721C, {q, block + axis, t});
        copy_words(rdram, block + axis, t, 3);
    }
}

void crash(std::uint8_t* rdram, RegisterContext* ctx, gpr block, std::uint32_t v) {
    const DebrisThrow sparks{D::crash_radius, 90, 3.0f, 4.0f,
                             {Spread{D::crash_centre, D::crash_a, D::crash_base_a, false, D::crash_a2},
                              Spread{D::crash_centre, D::crash_b, D::crash_base_b, false},
                              Spread{D::crash_centre, D::crash_c, D::crash_base_c}}};
    const std::uint32_t n = spark_count(rdram, ctx);
    throw_debris(rdram, ctx, block + ObjectBody::position, lf(rdram, block + B::radius), n, sparks);
    call(rdram, ctx, func_80068250, {block, no_task, fb(2.0f), fb(1.5f)},
         {word(rdram, addr(D::crash_fire_c)), word(rdram, addr(D::crash_fire_d))});
    call(rdram, ctx, func_80066F18, {block, 0, 0, fb(2.5f)}, {word(rdram, addr(D::crash_ground))});
    blast(rdram, ctx, block, v, D::crash_blast, D::crash_blast_start, D::crash_blast_end, D::crash_blast_time);
    call(rdram, ctx, func_80058BA0, {block, fb(lf(rdram, block + B::radius) * image(rdram, D::crash_smoke))});
    const bool big = v == B::variant_without_parts;
    // For the variant without parts the falloff shape is the same float as the blast's start
    // factor, so a change to that float changes this sound too.
    object_sound(rdram, ctx, block, 33, big ? 127 : 125, 80, 24.0f, big ? D::crash_blast_start : D::crash_shape);
}

void on_update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    // argument points to the time step as a float. Its bits are handed on unchanged, and bits()
    // makes a float of them where the code computes with it.
    const gpr dt_bits = word(rdram, support::checked(handler_name, argument, 4));
    const gpr placement = placement_of(rdram, handler_name, block);
    const std::uint32_t v = variant_of(rdram, handler_name, block);
    call(rdram, ctx, ovl0_func_8009B9B0, {block, dt_bits, placement + P::zone_list});
    // A new object is idle or on its route. A destroying hit makes it falling or broken, and a
    // fall ends in a crash. Crash and broken each last one update, in which the task's end is
    // asked for.
    switch (state_of(rdram, block)) {
        case B::state_idle: animate_parts(rdram, ctx, block, bits(dt_bits), D::idle_parts); break;
        case B::state_on_route: route_step(rdram, ctx, block, placement, dt_bits, v); break;
        case B::state_falling: fall(rdram, ctx, block, dt_bits); break;
        // The effects are started once, since the task ends after this update. The return also
        // skips the range check, the combat record's step and the node tree.
        case B::state_crash:
            crash(rdram, ctx, block, v);
            end_own_task(rdram, ctx, record);
            return;
        case B::state_broken: end_own_task(rdram, ctx, record); return;
        default: break;
    }
    // A true result from range_end ends the update at once. Offset 3 is the word's low byte
    // because memory is big-endian: a count of 2 is stored as the bytes 0, 0, 0, 2.
    if (word(rdram, placement + Q::range_end) != 0) {
        // The count is the block's word: its low byte, as the shared step counts.
        if (range_end(rdram, ctx, record, block, B::out_of_range + 3)) return;
    } else {
        mips::sw(rdram, block + B::out_of_range, 0);
    }
    const gpr r = word(rdram, block + X::combat_record);
    // The idle branch above makes no call on the combat record, so for an object in pursuit, whose
    // state stays idle, this is the step that runs it. Falling objects come through here as well.
    if (lo32(r) != 0) call(rdram, ctx, ovl0_func_800DE180, {r});
    if (has_node_tree(rdram, block)) call(rdram, ctx, func_800676E0, {block + B::node_tree, word(rdram, block + X::model), dt_bits});
}

void pose_parts(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    const float angle = lf(rdram, block + B::part_angle);
    const std::uint32_t part[2] = {B::first_part, B::second_part}, rest[2] = {B::first_rest, B::second_rest};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const gpr node = word(rdram, block + part[i]), pose = word(rdram, block + rest[i]);
        // A model without the part has nothing to move there.
        if (lo32(node) == 0 || lo32(pose) == 0) continue;
        support::checked(handler_name, node, ModelNode::size);
        support::checked(handler_name, pose, ModelTreeNode::size);
        // The same angle goes to both parts with opposite signs: 0.5 turns the first by 0.5 and
        // the second by -0.5.
        const float a = i == 0 ? angle : -angle;
        // The matrix is rebuilt from the rest pose at each draw, so the angle is absolute. Turning
        // the matrix left by the last draw would add the angles up.
        translated::assets::matrix_from_rest(rdram, ctx, node + ModelNode::matrix, pose, [](gpr) {},
                                             [&](gpr m) { call(rdram, ctx, func_80018014, {m, fb(a)}); });
    }
}

void on_draw(std::uint8_t* rdram, RegisterContext* ctx, gpr, gpr block, gpr argument) {
    const gpr view = support::checked(handler_name, argument, 4);
    // Done before the model is handed on for drawing, so that the parts show the angle of the
    // latest update.
    if (variant_of(rdram, handler_name, block) != B::variant_without_parts) pose_parts(rdram, ctx, block);
    const gpr model = word(rdram, block + X::model);
    // Movement and tumbling change the block; this call, given the block and the draw scale,
    // brings them into the model's matrix.
    call(rdram, ctx, func_800513B0, {model + ModelInstance::matrix, block, word(rdram, block + B::draw_scale)});
    // A result of 0 leaves out the node tree but not the sound below, which follows the object
    // whether or not it is seen.
    const gpr seen = call(rdram, ctx, func_8004F4F0, {word(rdram, view), model, block, word(rdram, block + B::radius)});
    if (lo32(seen) != 0 && has_node_tree(rdram, block)) call(rdram, ctx, func_80066428, {block + B::node_tree, model, view});
    if (mips::lbu(rdram, block + B::sound_plays) == 1)
        call(rdram, ctx, func_80086958, {block + B::sound, block + ObjectBody::position, block + ObjectBody::velocity, 110});
}

void on_hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    const std::uint32_t v = variant_of(rdram, handler_name, block);
    // The lambda is these kinds' own reaction to a hit, handed to take_hit; the outcome that comes
    // back decides on the destruction below.
    const HitOutcome outcome = take_hit(rdram, ctx, handler_name, block, argument, [&] {
        const gpr line = word(rdram, argument + HitRecord::detail);
        const std::uint32_t cause = mips::lhu(rdram, argument + HitRecord::kind);
        // A detail of 0 means that there is no line to find a hit point on, as with the hits that
        // on_event sends. The sound and the alert do not depend on it.
        if (lo32(line) != 0) {
            support::Frame frame(rdram, ctx, 0x30, 0x2C);
            // p receives the hit point from func_8006C2B4, and the effect calls below read it from
            // there.
            const gpr p = frame.slot(0x18);
            call(rdram, ctx, func_8006C2B4, {support::checked(handler_name, line, 24), 0, p, word(rdram, addr(D::hit_effect))});
            if (cause == D::fall_cause) {
                call(rdram, ctx, func_80058BDC, {p, fb(0.4f)});
            } else {
                call(rdram, ctx, func_8006894C, {p, fb(0.05f), word(rdram, addr(D::hit_effect))});
                call(rdram, ctx, func_80058BA0, {p, word(rdram, addr(D::hit_effect))});
            }
        }
        const bool big = v == B::variant_without_parts;
        object_sound(rdram, ctx, block, 78, 120, 80, big ? 20.0f : 18.0f, big ? D::big_hit_shape : D::hit_shape);
        const gpr r = word(rdram, block + X::combat_record);
        if (lo32(call(rdram, ctx, ovl0_func_800E4368, {r})) == 1 && mips::lbu(rdram, addr(game_cutscene_active)) == 0)
            call(rdram, ctx, ovl0_func_800E182C, {side_one_alert});
    });
    if (outcome == HitOutcome::destroyed) {
        // The destruction step comes first and chooses between falling and breaking up by the
        // cause in the fourth argument. The object then leaves its lists through the links saved
        // in the block.
        call(rdram, ctx, ovl0_func_800C4D3C,
             {block, mips::lhu(rdram, argument + HitRecord::sender), mips::lhu(rdram, argument + HitRecord::owner),
              mips::lhu(rdram, argument + HitRecord::kind)});
        leave_group(rdram, ctx, mips::lhu(rdram, block + B::blockers_link), record);
        leave_group(rdram, ctx, mips::lhu(rdram, block + B::side_link), record);
        leave_group(rdram, ctx, mips::lhu(rdram, block + B::second_link), record);
        const std::uint32_t third = mips::lhu(rdram, block + B::third_link);
        if (third != no_task) leave_group(rdram, ctx, third, record);
        // The wreck goes on among the particles, so while it falls it is no longer found through
        // the blockers or side lists.
        join_group(rdram, ctx, ObjectListHeads::particles, record);
        destruction_tail(rdram, ctx, record, word(rdram, block + X::combat_record), word(rdram, block + X::placement));
    }
    // Runs for each outcome, and last, because the calls above still read the hit record.
    end_hitter(rdram, ctx, handler_name, argument);
}

void on_push(std::uint8_t* rdram, RegisterContext* ctx, gpr, gpr block, gpr argument) {
    const std::uint32_t other = mips::lhu(rdram, support::checked(handler_name, argument, 2));
    if (other == no_task || lo32(call(rdram, ctx, func_8003750C, {other})) == 0) return;
    // Only a live task's block is read: a stale handle pushes nothing.
    const gpr there = call(rdram, ctx, func_8003752C, {other});
    if (lo32(there) == 0) return;
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr v = frame.slot(0x18);
    // Own position minus the other's points away from the other object. The first 12 bytes of the
    // other block are read as its position, whatever kind it is.
    store_vec(rdram, v, load_vec(rdram, block + ObjectBody::position) - load_vec(rdram, support::checked(handler_name, there, 12)));
    call(rdram, ctx, func_800188A4, {v});
    const float length = f0(ctx);
    // Two objects at the same point have no direction between them, and the division below would
    // be by zero. Written this way round, the test turns a NaN away as well.
    if (!(length > 0.0f)) return;
    // The push is equally strong at any distance: with an offset of (3, 0, 4) and a push length of
    // 10, k is 2 and the push (6, 0, 8).
    const float k = image(rdram, D::push_length) / length;
    const Vec u = load_vec(rdram, v);
    store_vec(rdram, v, {u.x * k, u.y * k, u.z * k});
    call(rdram, ctx, ovl0_func_800EB7B8, {word(rdram, block + X::combat_record), v});
}

void on_order(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr, gpr argument) {
    call(rdram, ctx, ovl0_func_800E1840, {record, argument});
}

void change_lists(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr side) {
    // These calls get the address of the link, not its value, so that the link of the new list can
    // take its place.
    move_to_side_list(rdram, ctx, record, block + B::side_link, side_list_first, side);
    move_to_side_list(rdram, ctx, record, block + B::second_link, side_list_second, side);
    // The third list is changed by hand: the old link is given up and the new one stored over it.
    // An object that did not join at its creation keeps no_task and is not added now.
    const std::uint32_t third = mips::lhu(rdram, block + B::third_link);
    if (third != no_task) {
        leave_group(rdram, ctx, third, record);
        const gpr placement = placement_of(rdram, handler_name, block);
        if (word(rdram, placement + Q::third_list) != 0)
            mips::sh(rdram, block + B::third_link,
                     join_group(rdram, ctx, lo32(side) == 1 ? side_list_third.side1 : side_list_third.other, record));
    }
}

void on_event(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    using E = RouteEvent;
    const gpr e = support::checked(handler_name, argument, MotionReport::size);
    const gpr r = word(rdram, block + X::combat_record);
    const std::uint32_t v = variant_of(rdram, handler_name, block);
    // The command byte decides how the words and bytes after it are read, and an unknown command
    // does nothing.
    switch (mips::lbu(rdram, e + E::command)) {
        case E::parts:
            if (lo32(word(rdram, e + E::word0)) == 1) {
                // The float is cut toward zero, so 0.9 still means opening while 1.0 means
                // closing.
                const bool opening = mips::trunc_w_s(lf(rdram, e + E::word1)) == 0;
                // word2 divides the rate: twice the value moves the parts at half the speed. The
                // sign of the stored rate chooses the direction in animate_parts.
                sf(rdram, block + B::part_rate, image(rdram, opening ? D::opening_rate : D::closing_rate) / lf(rdram, e + E::word2));
                if (v != B::variant_without_parts) object_sound(rdram, ctx, block, 79, 120, 40, 10.0f, D::part_sound_shape);
            }
            break;
        case E::speed:
            // The event's bytes are not passed in their own order: 9 and 10 go in registers, 8 on
            // the stack.
            call(rdram, ctx, ovl0_func_800EB640,
                 {r, word(rdram, e + E::word0), mips::lbu(rdram, e + E::byte9), mips::lbu(rdram, e + E::byte10)},
                 {mips::lbu(rdram, e + E::byte8), word(rdram, e + E::word1)});
            break;
        case E::hit_self:
            // The object sends the hit to its own task, so hit points, sound and destruction take
            // the same way through on_hit as a hit from outside. The event's first two halfwords
            // become the sender and the amount. The two-slot variant ignores the command.
            if (v != B::variant_two_slots) {
                support::Frame frame(rdram, ctx, 0x28, 0x24);
                const gpr hit = frame.slot(0x18);
                mips::sh(rdram, hit + HitRecord::sender, mips::lhu(rdram, e));
                mips::sh(rdram, hit + HitRecord::owner, no_task);
                mips::sh(rdram, hit + HitRecord::kind, motion_hit_kind);
                mips::sh(rdram, hit + HitRecord::amount, mips::lhu(rdram, e + 2));
                mips::sw(rdram, hit + HitRecord::detail, 0);
                call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, record + T::own), task_msg_hit, hit});
            }
            break;
        case E::pursuit: {
            const gpr name = support::checked(handler_name, word(rdram, e + E::word1), 1);
            if (mips::lbu(rdram, name) == static_cast<std::uint32_t>(Q::pursuit_route)) {
                // This call leaves in f0 the speed with which the pursuit is entered, so no other
                // routine may be called before f0 is read.
                call(rdram, ctx, ovl0_func_800EB774, {r});
                enter_pursuit(rdram, ctx, r, placement_of(rdram, handler_name, block), name, fb(f0(ctx)));
            }
            break;
        }
        case E::side_change:
            // The test is signed: 0 or a negative result leaves both the lists and the record's
            // side as they are, which keeps the two in agreement.
            if (static_cast<std::int32_t>(lo32(call(rdram, ctx, ovl0_func_800E3BD8, {r}))) >= 1) {
                const gpr side = word(rdram, e + E::word0);
                change_lists(rdram, ctx, record, block, side);
                call(rdram, ctx, ovl0_func_800E431C, {r, side});
            }
            break;
        default: break;
    }
}

// No entry names its message, so the order of the table carries the meaning. on_create stands in
// it twice, for a creation and for a spawn, and tells them apart by the record's flag.
constexpr MessageStep steps[] = {on_create, on_end, on_update, on_draw, on_hit, on_push, on_order, on_create, on_event};

}  // namespace

void ovl0_func_800C5220(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    dispatch_message(rdram, ctx, handler_name, steps, B::size);
}

// ---- the combat record's set-up ----

void ovl0_func_800C4610(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(setup_name);
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr task = support::checked(setup_name, ctx->r[mips::a0], T::size);
    const gpr block = support::checked(setup_name, word(rdram, task + T::data), B::size);
    const gpr placement = placement_of(rdram, setup_name, block);
    const gpr r = word(rdram, block + X::combat_record);
    // The idle state is a starting value, which on_create replaces when the object gets a path.
    // Toggle 0 stands for the first muzzle.
    set_state(rdram, block, B::state_idle);
    mips::sh(rdram, block + B::muzzle_toggle, 0);
    // The record gets the address of the per-setting hit points inside the placement, not a value
    // picked here.
    call(rdram, ctx, ovl0_func_800E3B5C, {r, placement + P::hit_points_per_setting, placement});
    call(rdram, ctx, ovl0_func_800E431C, {r, word(rdram, placement + Q::side)});
    const std::uint32_t v = variant_of(rdram, setup_name, block);
    if (v == B::variant_without_parts) return;
    // The two-slot variant's placement has its targeting words and the weapon words of slot 0 four
    // bytes further on than the others.
    const std::uint32_t shift = v == B::variant_two_slots ? 4 : 0;
    const gpr half = per_setting(rdram, setup_name, placement, Q::targeting + shift);
    const gpr range = per_setting(rdram, setup_name, placement, Q::targeting + 4 + shift);
    call(rdram, ctx, ovl0_func_800E4374, {r, half, range, half}, {range});
    const auto w = [&](std::uint32_t at) { return word(rdram, placement + at); };
    // at is the first of four words in a row that describe one weapon. row is not the slot's
    // index: rows 0 to 2 belong to slot 0 of variants 0 to 2, and row 3 to slot 1.
    const auto slot = [&](std::uint32_t at, std::uint32_t callback, std::uint32_t index, std::uint32_t row) {
        call(rdram, ctx, ovl0_func_800E4674, {r, w(at), w(at + 4), w(at + 8)},
             {w(at + 12), callback, index, word(rdram, addr(D::slot_speed[row])), word(rdram, addr(D::slot_range[row])), 0});
    };
    if (v == 0) slot(Q::weapons, D::fire_first, 0, 0);
    if (v == 1) slot(Q::weapons, D::fire_paired, 0, 1);
    if (v == B::variant_two_slots) {
        slot(Q::weapons + shift, D::fire_paired, 0, 2);
        slot(Q::second_weapon, D::fire_second, 1, 3);
    }
}

// ---- the fire routines ----
namespace {

// The stack layout that the fire routines share. The muzzle's frame has 0x30 bytes before the
// distance word, and the guidance record, which the slot 1 routine alone fills in, ends below the
// saved return address.
struct FireFrame {
    static constexpr std::int32_t size = 0x90, ra = 0x8C;
    static constexpr std::int32_t muzzle = 0x20, distance = 0x50, guidance = 0x58;
};

struct Shooter {
    gpr block, r, placement;
};

// Reads memory without calling a routine, so the argument registers keep their values;
// ovl0_func_800C49EC relies on this when it calls paired_fire afterwards.
Shooter shooter_of(std::uint8_t* rdram, const char* routine, gpr task) {
    support::checked(routine, task, T::size);
    const gpr block = support::checked(routine, word(rdram, task + T::data), B::size);
    return {block, word(rdram, block + X::combat_record), placement_of(rdram, routine, block)};
}

// The muzzle's frame turned toward the target when the homing word asks.
void home_in(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const Shooter& s, gpr frame, std::uint32_t offset,
             float turn) {
    // A homing value of 0.0 at the current setting leaves the muzzle's frame as the model gives
    // it, and the shot goes straight ahead.
    const gpr h = per_setting(rdram, routine, s.placement, offset);
    if (bits(h) != 0.0f) call(rdram, ctx, ovl0_func_800E2A60, {s.r, frame, fb(turn), h});
}

void paired_fire(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const RouteObjectFire& k, std::uint32_t homing) {
    // Copied out at once, because the calls below reuse the argument registers.
    const gpr task = ctx->r[mips::a0], index = ctx->r[mips::a1];
    support::Frame f(rdram, ctx, FireFrame::size, FireFrame::ra);
    const Shooter s = shooter_of(rdram, routine, task);
    ctx->r[mips::v0] = 0;
    // No shot leaves until the parts have turned as far as the threshold. v0 is already 0 at this
    // point, so the routine stays in its slot and can fire later.
    if (lf(rdram, s.block + B::part_angle) < image(rdram, k.threshold)) return;
    const gpr frame = f.slot(FireFrame::muzzle), distance = f.slot(FireFrame::distance);
    const std::uint32_t toggle = mips::lhu(rdram, s.block + B::muzzle_toggle);
    // The toggle picks the muzzle name and the shot index the point under it. From toggle 0, shots
    // 0 and 1 leave the first muzzle at points 0 and 1; shot 1 flips the toggle, so the next pair
    // leaves the second muzzle.
    call(rdram, ctx, func_8004FBC4, {word(rdram, s.block + X::model), addr(toggle != 0 ? k.second_muzzle : k.first_muzzle),
                                     lo32(index) != 0 ? 1u : 0u, frame},
         {0, 0});
    if (lo32(index) != 0)
        mips::sh(rdram, s.block + B::muzzle_toggle, toggle ^ 1);
    else
        call(rdram, ctx, ovl0_func_800E4860, {s.r, 0x3E2AAAABu, 0});
    home_in(rdram, ctx, routine, s, frame, homing, 10.0f);
    // The check also fills in the distance, which the launch then uses. When it refuses, there is
    // no projectile and no sound, but the toggle stays as changed above.
    if ((lo32(call(rdram, ctx, ovl0_func_800E3340, {s.r, frame, 0, distance})) & 0xFF) == 1) {
        call(rdram, ctx, ovl0_func_800E4AB8, {s.r, 2, frame, addr(k.projectile_record)},
             {1, word(rdram, addr(k.speed)), word(rdram, distance)});
        object_sound(rdram, ctx, s.block, 71, 110, 40, 18.0f, k.sound_shape);
    }
    // Set again, since the calls above leave their own results in v0.
    ctx->r[mips::v0] = 0;
}

}  // namespace

void ovl0_func_800C4850(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800C4850");
    paired_fire(rdram, ctx, "ovl0_func_800C4850", route_fire_first, Q::homing);
}

void ovl0_func_800C49EC(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* name = "ovl0_func_800C49EC";
    mips::prologue(name);
    const Shooter s = shooter_of(rdram, name, ctx->r[mips::a0]);
    // The two-slot variant keeps its homing values in another field of the placement, although it
    // shares the fire routine with variant 1.
    paired_fire(rdram, ctx, name, route_fire_paired,
                variant_of(rdram, name, s.block) == B::variant_two_slots ? Q::second_homing : Q::homing);
}

void ovl0_func_800C4BB0(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* name = "ovl0_func_800C4BB0";
    using G = RouteGuidance;
    mips::prologue(name);
    const RouteObjectFire& k = route_fire_second;
    support::Frame f(rdram, ctx, FireFrame::size, FireFrame::ra);
    const Shooter s = shooter_of(rdram, name, ctx->r[mips::a0]);
    ctx->r[mips::v0] = 0;
    if (lf(rdram, s.block + B::part_angle) < image(rdram, k.threshold)) return;
    const gpr frame = f.slot(FireFrame::muzzle), distance = f.slot(FireFrame::distance);
    // Here the toggle itself is the point's number under one muzzle name, and the shot index is
    // not used. Slot 0 of the same variant reads and flips the same halfword, so a shot from
    // either slot changes where the other fires next.
    const std::uint32_t point = mips::lhu(rdram, s.block + B::muzzle_toggle);
    call(rdram, ctx, func_8004FBC4, {word(rdram, s.block + X::model), addr(k.first_muzzle), point, frame}, {0, 0});
    // Flipped before the check below, so the points take turns even when a shot is refused.
    mips::sh(rdram, s.block + B::muzzle_toggle, point ^ 1);
    home_in(rdram, ctx, name, s, frame, Q::second_homing, 5.0f);
    if ((lo32(call(rdram, ctx, ovl0_func_800E3340, {s.r, frame, 1, distance})) & 0xFF) == 1) {
        const gpr shot = call(rdram, ctx, ovl0_func_800E4AB8, {s.r, 11, frame, addr(k.projectile_record)},
                              {0, word(rdram, addr(k.speed)), word(rdram, distance)});
        // The launch returns the new projectile's handle, and the guidance record is sent to it as
        // a message. It lies in this routine's stack frame, so its address must not be kept beyond
        // the call.
        const gpr g = f.slot(FireFrame::guidance);
        mips::sh(rdram, g + G::zero, 0);
        mips::sh(rdram, g + G::target, call(rdram, ctx, ovl0_func_800E44EC, {s.r}));
        store_vec(rdram, g + G::offset, {0.0f, 0.0f, 0.0f});
        mips::sw(rdram, g + G::strength, word(rdram, addr(route_fire_second_strength)));
        mips::sb(rdram, g + G::mode, 1);
        call(rdram, ctx, func_80035CAC, {shot, 10, g});
        object_sound(rdram, ctx, s.block, 47, 120, 80, 18.0f, k.sound_shape);
    }
    ctx->r[mips::v0] = 0;
}

// ---- the destruction step ----

void ovl0_func_800C4D3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(destruction_name);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr block = support::checked(destruction_name, ctx->r[mips::a0], B::size);
    // The cause is the low 16 bits of the fourth argument, read before any call can overwrite the
    // register.
    const std::uint32_t cause = lo32(ctx->r[mips::a3]) & 0xFFFF;
    if (cause == D::fall_cause) {
        // The blast and the debris of this case wait for crash(), once the fall has reached the
        // ground or struck something.
        set_state(rdram, block, B::state_falling);
    } else {
        const float radius = lf(rdram, block + B::radius);
        const std::uint32_t v = variant_of(rdram, destruction_name, block);
        call(rdram, ctx, func_80058BA0, {block, fb(radius * image(rdram, D::break_smoke))});
        // The effects all start here, while the task itself is ended by the next update, which
        // finds this state.
        set_state(rdram, block, B::state_broken);
        blast(rdram, ctx, block, v, D::break_blast, D::break_blast_start, D::break_blast_end, D::break_blast_time);
        call(rdram, ctx, func_80068250, {block, no_task, fb(1.0f), fb(0.7f)},
             {word(rdram, addr(D::break_blast_end)), word(rdram, addr(D::break_blast_time))});
        const DebrisThrow sparks{D::spark_radius, 135, 3.0f, 4.0f,
                                 {Spread{D::spark_centre, D::spark_a, D::spark_base_a, false, D::spark_a2},
                                  Spread{D::spark_centre, D::spark_b, D::spark_base_b, false},
                                  Spread{D::spark_centre, D::spark_c, D::spark_base_c}}};
        throw_debris(rdram, ctx, block + ObjectBody::position, radius, spark_count(rdram, ctx), sparks);
    }
    // Both cases draw the axis and the rate, though fall() is what turns the object by them.
    // Moving the draws into the falling case would change how many random numbers a break-up uses.
    draw_tumble_axis(rdram, ctx, destruction_name, block + B::tumble_axis, image(rdram, D::axis_centre), image(rdram, D::axis_scale));
    sf(rdram, block + B::tumble_rate, random_spread(rdram, ctx, Spread{D::rate_centre, D::rate_scale, D::rate_base, false}));
}
