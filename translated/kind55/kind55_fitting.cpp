// A fitting's task: a small armed model that keeps its place on its host,
// turns its base and barrel towards the target the mission's targeting code
// finds, fires through the weapon its body was set up with, and once shot to
// pieces pops and ends after three explosions. The aiming step turns the aim
// towards the target's lead point by at most the turn rate.
#include <cmath>
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/mission_objects.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

constexpr const char* handler_name = "func_80074C34";
constexpr const char* aim_name = "func_800718D4";
using F = FittingBlock;
using T = FittingTypeTable;
using K = FittingData;
using P = LevelObjectRecord;
using N = ModelTreeNode;

// A working fitting sits in the hittable and object lists. When it is shot to pieces, hit() takes
// it out of both and enters it in the destroyed list.
constexpr std::uint32_t hittable_list = ObjectListHeads::at(14);   // 0x8012A14C
constexpr std::uint32_t object_list = ObjectListHeads::at(6);      // 0x8012A13C
constexpr std::uint32_t destroyed_list = ObjectListHeads::at(11);  // 0x8012A146
// This is the address of func_80070DF0 in kind55_fitting_weapons.cpp. It travels as a number
// because it is handed on as a callback for the new body.
constexpr std::uint32_t weapon_setup = 0x80070DF0;
// The two 7s do different jobs: damage_request is a message the handler dispatches on,
// last_message is the upper bound of the range it looks at. A new, higher message needs the bound
// raised too.
constexpr std::uint32_t damage_request = 7;
constexpr std::uint32_t last_message = 7;

// The stored halfword is sign-extended before it becomes unsigned, so a single upper-bound test
// also catches negative types: 0xFFFF reads as -1 and comes back as 0xFFFFFFFF.
std::uint32_t type_of(std::uint8_t* rdram, gpr D) {
    return static_cast<std::uint32_t>(static_cast<std::int16_t>(mips::lhu(rdram, D + F::type)));
}

// The host's published frame, 0 once the host has ended or its slot went
// to another task.
gpr host_frame(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // The block keeps the host's 16-bit handle, not its address, so the host is looked up again on
    // each call. A host record whose object pointer is still 0 counts as gone as well.
    const gpr record = live_host(rdram, ctx, handler_name, mips::lhu(rdram, D + F::host));
    const gpr H = record == 0 ? gpr{0} : mips::lw(rdram, record + GameTaskRecord::object);
    return H == 0 ? gpr{0} : support::checked(handler_name, H, F::frame_size);
}

// The rotation of the current aim: about X by the pitch, then about Y by the yaw.
void aim_rotation(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr R) {
    // The angles are loaded with lw and passed on as raw float bits, the same form fb() gives a
    // computed float. The order matters: with yaw first, the pitch would tilt the aim about the
    // wrong axis.
    support::call(rdram, ctx, func_80018128, {R, mips::lw(rdram, D + F::pitch)});
    support::call(rdram, ctx, func_80017F78, {R, mips::lw(rdram, D + F::yaw)});
}

// Works in the order later steps depend on: entry, type and instance are stored first, because the
// weapon set-up callback reads them from this block, then come the lists and part nodes, then the
// body, and last the placement relative to the host. Each early return leaves the later fields
// unset.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr args, const support::Frame& frame) {
    args = support::checked(handler_name, args, FittingArgs::size);
    // Nothing made yet: an end from here on releases only what was.
    mips::sw(rdram, D + F::instance, 0);
    mips::sw(rdram, D + F::body, 0);
    mips::sw(rdram, D + F::entry, mips::lw(rdram, args + FittingArgs::entry));
    const std::uint32_t type = mips::lhu(rdram, args + FittingArgs::type);
    mips::sh(rdram, D + F::type, type);
    // Only types 0..4 have a model and a row; another would make a model
    // from name address 0.
    if (static_cast<std::int16_t>(type) < 0 || static_cast<std::int16_t>(type) >= 5) {
        std::printf("[aesk] %s: fitting type %d has no model; the fitting ends\n", handler_name,
                    static_cast<int>(static_cast<std::int16_t>(type)));
        std::fflush(stdout);
        end_self(rdram, ctx, record);
        return;
    }
    // What is passed is the address of the type's slot in the name table, 4 bytes a type, so type
    // 3 uses the table start plus 12. The range test above keeps the index inside the table.
    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::addr(Kind55ChildData::fitting_model_names + 4 * type)});
    if (instance == 0) {
        std::printf("[aesk] %s: no instance of the type %u fitting's model; the fitting ends\n", handler_name, type);
        std::fflush(stdout);
        end_self(rdram, ctx, record);
        return;
    }
    // From here on release() hands the instance back, whichever later step stops the creation.
    mips::sw(rdram, D + F::instance, instance);
    // The frame is copied to the very start of the block. That is why D itself can be passed
    // wherever a routine wants the fitting's frame, and why it is published as the task's object
    // below.
    for (std::uint32_t o = 0; o < F::frame_size; o += 4) mips::sw(rdram, D + o, mips::lw(rdram, args + FittingArgs::frame + o));
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, D + F::velocity + 4 * c, 0.0f);

    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    // Dividing by the model's extent evens out models of different size. If the extent is 4 times
    // the unit and the requested scale is 2, the factor is 2 * (1 / 4) = 0.5.
    sf(rdram, D + F::scale, lf(rdram, args + FittingArgs::scale) * (k(rdram, K::unit) / lf(rdram, model + ModelRecord::extent)));
    support::call(rdram, ctx, func_800513B0, {instance + ModelInstance::matrix, D, mips::lw(rdram, D + F::scale)});
    // This is the same field host_frame() reads from a host's record, so other tasks can find this
    // fitting's frame through it.
    mips::sw(rdram, record + GameTaskRecord::object, D);
    mips::sw(rdram, record + GameTaskRecord::instance, instance);
    // The slots returned by join() are kept because hit() has to name them when it takes the task
    // out of these two lists.
    mips::sh(rdram, D + F::hittable_slot, join(rdram, ctx, hittable_list, record));
    mips::sh(rdram, D + F::object_slot, join(rdram, ctx, object_list, record));
    const gpr row = mips::addr(T::row(type));
    // Finds the base, arm and barrel by the names in the type's row. Each lookup yields two
    // things: the node, as the return value, and the tree entry, through the address passed last.
    // pose() needs both and skips a part when either is 0.
    for (std::uint32_t i = 0; i < 3; ++i) {
        mips::sw(rdram, D + F::node(i),
                 support::call(rdram, ctx, func_80050C98,
                               {instance, mips::lw(rdram, row + T::node_names + 4 * i), D + F::node_tree(i)}));
    }
    sf(rdram, D + F::yaw, 0.0f);
    sf(rdram, D + F::pitch, 0.0f);
    // Besides serving the draw call, this radius sets the size of the final burst and how far
    // explode() scatters its sparks.
    sf(rdram, D + F::draw_radius, lf(rdram, D + F::scale) * lf(rdram, model + ModelRecord::radius_scale));
    // On failure the rest of the set-up is skipped. While the body word is 0 the handler passes no
    // step, draw, hit or damage request on to this fitting.
    if (!translated::mission_objects::create_handler_block(rdram, ctx, handler_name, D + F::body, 0, record, weapon_setup, 0)) {
        return;
    }

    mips::sh(rdram, D + F::host, mips::lhu(rdram, args + FittingArgs::owner));
    const gpr H = host_frame(rdram, ctx, D);
    // A host that is gone leaves nothing to ride on.
    if (H == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    // The placement relative to the host is worked out once, here. Each step then rebuilds the
    // world frame from it, so the fitting follows a moving host without drifting.
    frame_in_host(rdram, ctx, D, H, k(rdram, K::unit), D + F::local, frame);
}

void release(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // The body is released through the address of its word in the block, the instance by its
    // value, so the two calls are not interchangeable in form.
    if (mips::lw(rdram, D + F::body) != 0) support::call(rdram, ctx, ovl0_func_800DE144, {D + F::body});
    if (const gpr instance = mips::lw(rdram, D + F::instance); instance != 0) support::call(rdram, ctx, func_8004F000, {instance});
}

// The pop after a shot and after the destruction: a ramp up to its end,
// the recoil rising with it to the knee and falling back after.
void pop(std::uint8_t* rdram, gpr D, float dt) {
    // The state picks one of two groups of four floats: ramp rate, knee, rise slope, fall slope.
    // With an end of 1, a knee of 0.2, a rise of 5 and a fall of 1.25, the recoil is 0.5 at r =
    // 0.1, reaches 1 at the knee and is back at 0.5 when r = 0.6.
    const std::uint32_t ks = mips::lhu(rdram, D + F::state) == 0 ? K::pop_active : K::pop_destroyed;
    const float c = k(rdram, K::one);
    // A finished ramp stays finished until a fire routine writes 0 to the pop field, which starts
    // the recoil over.
    if (!(lf(rdram, D + F::pop) < c)) return;
    const float r = lf(rdram, D + F::pop) + dt * k(rdram, ks);
    sf(rdram, D + F::pop, r);
    // An overshoot is set to exactly the end value, so the test above stops the ramp from the next
    // step on, and the recoil is left at 0 rather than slightly negative.
    if (r > c) {
        sf(rdram, D + F::pop, c);
        sf(rdram, D + F::recoil, 0.0f);
    } else if (r < k(rdram, ks + 4)) {
        sf(rdram, D + F::recoil, r * k(rdram, ks + 8));
    } else {
        sf(rdram, D + F::recoil, c - k(rdram, ks + 12) * (r - k(rdram, ks + 4)));
    }
}

// Destroyed: an explosion each time the interval runs out; after the last
// the fitting bursts and ends. True when it ended.
bool explode(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, float dt, const support::Frame& frame) {
    // hit() sets this timer to 0, so the first step after the destruction already sets off an
    // explosion.
    sf(rdram, D + F::next_blast, lf(rdram, D + F::next_blast) - dt);
    if (!(lf(rdram, D + F::next_blast) <= 0.0f)) return false;
    const std::int32_t left = static_cast<std::int16_t>(mips::lhu(rdram, D + F::blasts_left)) - 1;
    mips::sh(rdram, D + F::blasts_left, static_cast<std::uint32_t>(left));
    // Starting from 3, the first expiry leaves 2 and the second leaves 1, both giving a spark
    // explosion. The third leaves 0 and takes this branch, which bursts the fitting and ends the
    // task.
    if (left < 1) {
        support::call(rdram, ctx, func_80058BA0, {D, fb(lf(rdram, D + F::draw_radius) * k(rdram, K::debris_scale))});
        one_shot(rdram, ctx, D, 24.0f, K::last_blast_rolloff, 33, 125, 80);
        end_self(rdram, ctx, record);
        return true;
    }
    const std::int32_t r = static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})));
    // The hi part of the division is the remainder. For a draw of zero or more it is 0, 1 or 2, so
    // the wait is none, one or two blast intervals; a draw of 7 gives one. With no wait, the next
    // step explodes again.
    const std::int32_t third = static_cast<std::int32_t>(mips::lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(r)), 3).hi));
    sf(rdram, D + F::next_blast, k(rdram, K::blast_interval) * mips::cvt_s_w(third));
    one_shot(rdram, ctx, D, 24.0f, K::blast_rolloff, 41, 126, 60);
    const float centre = k(rdram, K::spark_centre);
    // Dividing by s maps the random 0..127 to an offset in proportion to the fitting's size: a
    // draw of 0 gives minus spread times draw radius, and a draw equal to the centre gives 0.
    const float s = centre / (k(rdram, K::spark_spread) * lf(rdram, D + F::draw_radius));
    float d[3];
    for (float& v : d) {
        const std::uint32_t n = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0x7F;
        v = (mips::cvt_s_w(static_cast<std::int32_t>(n)) - centre) / s;
    }
    const gpr point = frame.slot(0x20);
    sf(rdram, point, lf(rdram, D + F::position) + d[0]);
    // The absolute value is subtracted, so the explosion's y is never greater than the fitting's
    // own, while x and z scatter to both sides. The sum is done in double and rounded to single
    // once.
    sf(rdram, point + 4, mips::cvt_s_d(static_cast<double>(lf(rdram, D + F::position + 4)) - std::fabs(static_cast<double>(d[1]))));
    sf(rdram, point + 8, lf(rdram, D + F::position + 8) + d[2]);
    support::call(rdram, ctx, func_80058B64, {point});
    return false;
}

void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, float dt, const support::Frame& frame) {
    const gpr H = host_frame(rdram, ctx, D);
    // The host ended first, or forgot this fitting: nothing to ride on.
    if (H == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    // Riding comes before everything else in the step, so that target search, aiming and the cone
    // test work from where the host is now, not where it was a step ago.
    ride_host(rdram, ctx, D, H, k(rdram, K::one), D + F::local, frame);
    // The ramp runs in both states, since pop() itself chooses the constants by state.
    pop(rdram, D, dt);

    const gpr body = support::checked(handler_name, mips::lw(rdram, D + F::body), MissionObjectBlock::size);
    if (mips::lhu(rdram, D + F::state) != 0) {
        // True means the task has already been ended, so the body must not be used again in this
        // step.
        if (explode(rdram, ctx, record, D, dt, frame)) return;
    } else {
        const gpr entry = support::checked(handler_name, mips::lw(rdram, D + F::entry), P::fitting_entry_size);
        // The target search has to run before the aiming step, which asks the same body whether it
        // has a target and where that is.
        support::call(rdram, ctx, ovl0_func_800E18A0,
                      {body, mips::lw(rdram, entry + P::fitting_target_mode), mips::lw(rdram, entry + P::fitting_target_fallback), fb(dt)});
        support::call(rdram, ctx, func_800718D4, {D, fb(dt)});
        if (support::call(rdram, ctx, ovl0_func_800E217C, {body}) == 1) {
            // The keep-cone test sees the frame the barrel aims along.
            const gpr saved = frame.slot(0x80), R = frame.slot(0xB0);
            // The whole frame is set aside because the cone test reads the fitting's frame through
            // the body. Forward and up are then turned by the current aim, reading from the saved
            // copy so that source and destination stay apart.
            for (std::uint32_t o = 0; o < F::frame_size; o += 4) mips::sw(rdram, saved + o, mips::lw(rdram, D + o));
            aim_rotation(rdram, ctx, D, R);
            support::call(rdram, ctx, func_80013EF4, {R, saved + F::forward, D + F::forward});
            support::call(rdram, ctx, func_80013EF4, {R, saved + F::up, D + F::up});
            const gpr in_cone = support::call(rdram, ctx, ovl0_func_800E226C, {body});
            // The frame goes back whatever the test said, and before any shot. Left turned, it
            // would be taken for the mounting frame by the next aiming step or draw and the aim
            // would be applied twice.
            for (std::uint32_t o = 0; o < F::frame_size; o += 4) mips::sw(rdram, D + o, mips::lw(rdram, saved + o));
            if (in_cone == 1) support::call(rdram, ctx, ovl0_func_800E4824, {body, fb(dt), 0, 0});
        }
    }
    // This closing call on the body is made for a working fitting and a destroyed one alike, but
    // not after explode() has ended the task.
    support::call(rdram, ctx, ovl0_func_800DE180, {body});
}

// A part's matrix from its tree node, with the fitting's own turns between
// the node's rotation and its translation; the barrel also recoils.
void pose(std::uint8_t* rdram, RegisterContext* ctx, gpr D, std::uint32_t which, bool yaw, bool pitch, bool pitch_first,
          float recoil) {
    // The node belongs to this fitting's model instance and receives the matrix. The tree entry is
    // only read, for the pivot, scale, rotation and translation the part has at rest.
    const gpr part = mips::lw(rdram, D + F::node(which)), tree = mips::lw(rdram, D + F::node_tree(which));
    // A model without the part has nothing to pose.
    if (part == 0 || tree == 0) return;
    const gpr m = support::checked(handler_name, part, ModelNode::size) + ModelNode::matrix;
    support::checked(handler_name, tree, N::size);
    const std::uint32_t flags = mips::lo32(mips::lw(rdram, tree + N::transform_flags));
    const auto v = [&](std::uint32_t field, int i) { return lf(rdram, tree + field + 4 * i); };
    // The matrix is started over from the tree entry at each draw, so yaw, pitch and recoil do not
    // pile up from one frame to the next.
    support::call(rdram, ctx, func_80017E0C, {m});
    if ((flags & N::has_pivot) != 0) {
        // The pivot is moved to the origin first so that scale, rotation and the fitting's turns
        // all happen about it. The switch at the end puts it back: a point at the pivot (5, 0, 0)
        // goes to 0, stays there through the turns and returns to 5.
        support::call(rdram, ctx, func_80017E4C, {m, fb(-v(N::pivot, 0)), fb(-v(N::pivot, 1)), fb(-v(N::pivot, 2))});
    }
    if ((flags & N::has_scale) != 0) {
        support::call(rdram, ctx, func_80017E80, {m, fb(v(N::scale, 0)), fb(v(N::scale, 1)), fb(v(N::scale, 2))});
    }
    if ((flags & N::has_rotation) != 0) support::call(rdram, ctx, func_80018768, {m, tree + N::rotation});
    const gpr y = mips::lw(rdram, D + F::yaw), p = mips::lw(rdram, D + F::pitch);
    // Here the yaw and pitch flags are not looked at: both turns go onto the one part, pitch
    // before yaw as in aim_rotation().
    if (pitch_first) {
        support::call(rdram, ctx, func_80017EDC, {m, p});
        support::call(rdram, ctx, func_80017F78, {m, y});
    } else {
        if (yaw) support::call(rdram, ctx, func_80017F78, {m, y});
        if (pitch) support::call(rdram, ctx, func_80017EDC, {m, p});
    }
    // The shift is added after the turns and so is not turned by them itself. It runs along z in
    // the space the part hangs in.
    if (which == F::barrel) support::call(rdram, ctx, func_80017E4C, {m, fb(0.0f), fb(0.0f), fb(recoil)});
    // When a part has both a pivot and a translation, one call moves by their sum. With neither,
    // the matrix is complete as it stands.
    switch (flags & (N::has_pivot | N::has_translation)) {
    case N::has_translation:
        support::call(rdram, ctx, func_80017E4C, {m, fb(v(N::translation, 0)), fb(v(N::translation, 1)), fb(v(N::translation, 2))});
        break;
    case N::has_pivot | N::has_translation:
        support::call(rdram, ctx, func_80017E4C,
                      {m, fb(v(N::pivot, 0) + v(N::translation, 0)), fb(v(N::pivot, 1) + v(N::translation, 1)),
                       fb(v(N::pivot, 2) + v(N::translation, 2))});
        break;
    case N::has_pivot:
        support::call(rdram, ctx, func_80017E4C, {m, fb(v(N::pivot, 0)), fb(v(N::pivot, 1)), fb(v(N::pivot, 2))});
        break;
    default: break;
    }
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument) {
    const gpr instance = mips::lw(rdram, D + F::instance);
    // The instance's matrix is rebuilt from the frame here because riding the host changes only
    // the frame.
    support::call(rdram, ctx, func_800513B0, {instance + ModelInstance::matrix, D, mips::lw(rdram, D + F::scale)});
    const std::uint32_t type = type_of(rdram, D);
    // The recoil field is a fraction, made a distance by the type's own length: 0.5 with a length
    // of 8 moves the barrel by 4.
    const float recoil = lf(rdram, D + F::recoil) * lf(rdram, mips::addr(T::row(type) + T::recoil_length));
    // In type 2 the arm takes yaw and pitch together and the base is not posed. The other types
    // split them, yaw on the base and pitch on the arm.
    if (type == 2) {
        pose(rdram, ctx, D, F::arm, false, false, true, 0.0f);
    } else {
        pose(rdram, ctx, D, F::base, true, false, false, 0.0f);
        pose(rdram, ctx, D, F::arm, false, true, false, 0.0f);
    }
    // The barrel gets a pitch of its own in type 4 alone. In the other types only the recoil is
    // added to its rest pose.
    pose(rdram, ctx, D, F::barrel, false, type == 4, false, recoil);
    support::call(rdram, ctx, func_8004F4F0,
                  {mips::lw(rdram, support::checked(handler_name, argument, 4)), instance, D, mips::lw(rdram, D + F::draw_radius)});
}

void hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr report, const support::Frame& frame) {
    report = support::checked(handler_name, report, HitRecord::size);
    const gpr body = support::checked(handler_name, mips::lw(rdram, D + F::body), MissionObjectBlock::size);
    // Once this query gives 0 or less, damage, sound and the destruction steps are all skipped.
    // Only the call to the shot's task at the end is still made.
    if (static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, ovl0_func_800E3BD8, {body}))) > 0) {
        support::call(rdram, ctx, func_8006AD68, {report});
        one_shot(rdram, ctx, D, 24.0f, K::hit_rolloff, 41, 126, 60);
        const gpr left = support::call(rdram, ctx, ovl0_func_800E3C0C, {body, mips::lhu(rdram, report + HitRecord::amount)});
        if (static_cast<std::int32_t>(mips::lo32(left)) < 1) {
            // The state change sends the following steps into explode() instead of aiming and
            // firing. The timer of 0 makes the first explosion come at once.
            mips::sh(rdram, D + F::state, F::destroyed);
            mips::sh(rdram, D + F::blasts_left, F::blasts);
            sf(rdram, D + F::next_blast, 0.0f);
            support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + F::hittable_slot), record});
            support::call(rdram, ctx, func_80035BA0, {mips::lhu(rdram, D + F::object_slot), record});
            join(rdram, ctx, destroyed_list, record);
            const gpr entry = support::checked(handler_name, mips::lw(rdram, D + F::entry), P::fitting_entry_size);
            // The second pair of braces holds the arguments after the fourth, which the MIPS
            // calling convention passes on the stack. All six come from the placement entry, so
            // what a destruction changes is set per fitting.
            support::call(rdram, ctx, func_8005A334,
                          {mips::lw(rdram, entry + P::fitting_destroy_byte), mips::lw(rdram, entry + P::fitting_destroy_byte_value),
                           mips::lw(rdram, entry + P::fitting_destroy_word), mips::lw(rdram, entry + P::fitting_destroy_amount)},
                          {mips::lw(rdram, entry + P::fitting_second_word), mips::lw(rdram, entry + P::fitting_second_amount)});
            support::call(rdram, ctx, ovl0_func_800E4510, {body});
            support::call(rdram, ctx, ovl0_func_800E4590, {record});
            using V = Kind55Notice;
            // The notice is built in the stack frame and tells the host which of its fittings is
            // lost: the sender is this task's own handle, the receiver the host handle kept since
            // creation.
            const gpr notice = frame.slot(0x20);
            mips::sh(rdram, notice + V::sender, mips::lhu(rdram, record + GameTaskRecord::own));
            mips::sh(rdram, notice + V::code, 0);
            mips::sb(rdram, notice + V::kind, V::fitting_destroyed);
            support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, D + F::host), V::message, notice});
        }
    }
    // This is outside the hit-point test on purpose of order: a shot that strikes an already
    // destroyed fitting is answered too. no_task marks a hit without a sending task.
    if (const std::uint32_t shot = mips::lhu(rdram, report + HitRecord::sender); shot != no_task) {
        support::call(rdram, ctx, func_80036144, {shot});
    }
}

}  // namespace

[[gnu::noinline]] void func_80074C34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    support::Frame frame(rdram, ctx, 0x110, 0x10C);
    // Messages outside the range are passed over without touching the task record, yet still
    // return 1 like the rest.
    if (message >= task_msg_create && message <= last_message) {
        const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
        const gpr D = support::checked(handler_name, mips::lw(rdram, record + GameTaskRecord::data), F::size);
        // Create and end are handled before the instance and body are tested: create is what fills
        // those words, and end must also reach a fitting that was only partly made.
        if (message == task_msg_create) {
            create(rdram, ctx, record, D, argument, frame);
        } else if (message == task_msg_end) {
            release(rdram, ctx, D);
        } else if (mips::lw(rdram, D + F::instance) != 0 && mips::lw(rdram, D + F::body) != 0) {
            // Only a fitting whose creation made its model and body gets here.
            switch (message) {
            case task_msg_step:
                update(rdram, ctx, record, D, lf(rdram, support::checked(handler_name, argument, 4)), frame);
                break;
            case task_msg_draw: draw(rdram, ctx, D, argument); break;
            case task_msg_hit: hit(rdram, ctx, record, D, argument, frame); break;
            case damage_request: support::call(rdram, ctx, ovl0_func_800E1840, {record, argument}); break;
            default: break;
            }
        }
    }
    ctx->r[mips::v0] = 1;
}

// Works in the fitting's own space. The lead point becomes a local direction, the current aim is
// turned towards it by a limited angle, and the result is split back into a yaw and a pitch, each
// held within the type's limits.
[[gnu::noinline]] void func_800718D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(aim_name);
    support::Frame frame(rdram, ctx, 0x130, 0x12C);
    const gpr D = support::checked(aim_name, ctx->r[mips::a0], F::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr body = support::checked(aim_name, mips::lw(rdram, D + F::body), MissionObjectBlock::size);
    // The second query is made only if the first returns 1. Without a target the yaw and pitch
    // keep their last values, so the barrel stays where it was pointing.
    if (support::call(rdram, ctx, ovl0_func_800E217C, {body}) != 1 || support::call(rdram, ctx, ovl0_func_800E2468, {body}) != 1) {
        support::call(rdram, ctx, ovl0_func_800E4510, {body});
        return;
    }
    const std::uint32_t type = type_of(rdram, D);
    if (type >= Kind55ChildData::fitting_types) support::stop(aim_name, "a fitting type without a row", type);
    const gpr row = mips::addr(T::row(type));
    // The buffers are packed closely. axis has room for three floats before q begins at 0x11C, so
    // a routine that writes a fourth component there would spoil q.
    const gpr target = frame.slot(0x20), lead = frame.slot(0x50), M = frame.slot(0x60), inverse = frame.slot(0x90);
    const gpr l = frame.slot(0xC0), a = frame.slot(0xD0), R = frame.slot(0xE0), axis = frame.slot(0x110), q = frame.slot(0x11C);
    const gpr t = support::call(rdram, ctx, ovl0_func_800E4474, {body, target});
    support::call(rdram, ctx, ovl0_func_800E45B0, {D, t, mips::lw(rdram, row + T::speed), lead});
    // The matrix is built with scale 1, so its inverse brings the lead point into local axes while
    // keeping world units. That is why the offset from the type's row is multiplied by the scale
    // below: an offset of 3 at scale 2 adds 6.
    support::call(rdram, ctx, func_800513B0, {M, D, fb(1.0f)});
    support::call(rdram, ctx, func_8001700C, {inverse, M});
    support::call(rdram, ctx, func_80013E38, {inverse, lead, l});
    const float scale = lf(rdram, D + F::scale);
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, l + 4 * c, lf(rdram, l + 4 * c) + scale * lf(rdram, row + T::aim_offset + 4 * c));
    support::call(rdram, ctx, func_80018918, {l, l});
    const gpr F0 = mips::addr(T::reference);
    aim_rotation(rdram, ctx, D, R);
    // The current aim is not stored as a vector. It is the rest direction turned by the present
    // pitch and yaw, which puts it in the same local space as l.
    support::call(rdram, ctx, func_80013EF4, {R, F0, a});

    const float unit = k(rdram, K::angle_scale);
    support::call(rdram, ctx, func_80018960, {a, l});
    float angle = support::call_float(rdram, ctx, func_80017DE4, mips::fpr_s(ctx, 0)) * unit;
    // When the aim is already close enough nothing changes. It also keeps the step below from
    // building a turning axis out of two nearly equal directions, whose cross product has almost
    // no length.
    if (!(angle > k(rdram, K::aim_threshold))) return;
    // With a turn rate of 90 and a dt of 0.05 the most is 4.5: a gap of 30 closes by 4.5 this
    // step, while a gap of 2 closes completely.
    const float most = dt * lf(rdram, D + F::turn_rate);
    if (angle > most) angle = most;
    // The order of a and l fixes the sense of the turn. Swapped, the axis would point the other
    // way and the aim would move away from the target.
    support::call(rdram, ctx, func_80013F98, {axis, a, l});
    support::call(rdram, ctx, func_80018918, {axis, axis});
    support::call(rdram, ctx, func_800184C0, {q, axis, fb(angle)});
    // The lead buffer is free again, since its local direction is in l, and now takes the new aim.
    // h and p reuse the target buffer in the same way, p starting 0x10 in so that it clears h's
    // three floats.
    const gpr n = lead;
    support::call(rdram, ctx, func_8001721C, {q, a, n});

    support::call(rdram, ctx, func_800188A4, {F0});
    const float f_length = mips::fpr_s(ctx, 0);
    const gpr h = target;
    // Dropping y leaves the aim's direction in the XZ plane, so the angle to the rest direction is
    // the yaw alone.
    sf(rdram, h, lf(rdram, n));
    sf(rdram, h + 4, 0.0f);
    sf(rdram, h + 8, lf(rdram, n + 8));
    support::call(rdram, ctx, func_80018960, {F0, h});
    // The result sits in float register 0, which the next call overwrites, so it has to be saved
    // before the length is asked for.
    const float fh = mips::fpr_s(ctx, 0);
    support::call(rdram, ctx, func_800188A4, {h});
    float yaw = support::call_float(rdram, ctx, func_80017DE4, fh / (f_length * mips::fpr_s(ctx, 0))) * unit;
    // Which side of the rest direction the aim lies on, about the up axis.
    if (lf(rdram, F0 + 8) * lf(rdram, h) - lf(rdram, F0) * lf(rdram, h + 8) < 0.0f) yaw = -yaw;
    sf(rdram, D + F::yaw, yaw);

    const gpr p = target + 0x10;
    // Turning the aim back by the yaw brings it over the rest direction, so what remains is pitch.
    // The yaw used is the one before clamping; a clamped one would leave a sideways part in p.
    support::call(rdram, ctx, func_800181B4, {R, fb(-yaw)});
    support::call(rdram, ctx, func_80013EF4, {R, n, p});
    // Clears what rounding leaves in x after the turn back, so that it does not count as pitch.
    sf(rdram, p, 0.0f);
    support::call(rdram, ctx, func_80018960, {F0, p});
    const float fp = mips::fpr_s(ctx, 0);
    support::call(rdram, ctx, func_800188A4, {p});
    float pitch = support::call_float(rdram, ctx, func_80017DE4, fp / (f_length * mips::fpr_s(ctx, 0))) * unit;
    // The angle from the arc cosine has no sign, so it is taken from y: an aim with positive y
    // gets a negative pitch.
    if (lf(rdram, p + 4) > 0.0f) pitch = -pitch;

    // The upper bound first.
    const auto clamp = [](float v, float lo, float hi) { return v > hi ? hi : (v < lo ? lo : v); };
    // Each pair of limits is stored low then high. With limits of -45 and 45, a yaw of 60 is
    // stored as 45, and the next step starts from that 45, not from the direction that was wanted.
    sf(rdram, D + F::yaw, clamp(yaw, lf(rdram, row + T::yaw_limits), lf(rdram, row + T::yaw_limits + 4)));
    sf(rdram, D + F::pitch, clamp(pitch, lf(rdram, row + T::pitch_limits), lf(rdram, row + T::pitch_limits + 4)));
}
