// Kind 14: a free-moving pulsing model that waits near a home point, flies
// to random points of a sphere around it while turning about its up axis,
// beeps near the player and shoots through weapon slot 0. Destroyed, it
// tumbles until it strikes an object or the ground (or a timer runs out),
// or breaks apart at once; then it spawns its pieces and ends itself.
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/kind_support.h"

#include <algorithm>
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "ground_sprites/ground_sprites.h"
#include "heap/heap.h"
#include "level/level.h"
#include "math/math.h"
#include "mission_motion/mission_motion.h"
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/craft_collision.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "records/level.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_objects;
using namespace translated::mission_object_kinds;
namespace support = translated::support;
using B = Kind14Block;
using D = Kind14Data;
using Q = Kind14Placement;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;

namespace {

constexpr const char* handler_name = "ovl0_func_800BC4D8";
constexpr const char* destination_name = "ovl0_func_800BBE48";
constexpr const char* motion_name = "ovl0_func_800BC010";
constexpr const char* setup_name = "ovl0_func_800BBB50";
constexpr const char* fire_name = "ovl0_func_800BBC8C";

gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

gpr word(std::uint8_t* rdram, gpr at) { return mips::lw(rdram, at); }

gpr placement_of(std::uint8_t* rdram, const char* routine, gpr block) {
    return support::checked(routine, word(rdram, block + X::placement), Q::size);
}

std::uint32_t state_of(std::uint8_t* rdram, gpr block) { return lo32(mips::lhu(rdram, block + B::state)); }
void set_state(std::uint8_t* rdram, gpr block, std::uint32_t s) { mips::sh(rdram, block + B::state, s); }


// Draws one masked random number and moves it down by the centre, so the result can fall on either
// side of zero: with a centre of 64, a draw of 100 gives 36 and a draw of 20 gives -44.
float centred(std::uint8_t* rdram, RegisterContext* ctx, float centre) {
    return mips::cvt_s_w(static_cast<std::uint32_t>(random_draw(rdram, ctx)) & AimingData::random_draw_mask) - centre;
}

// A multiplied spread: D + |rnd7(centre) x scale|, summed in double.
float scaled_spread(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t centre, std::uint32_t scale, std::uint32_t base) {
    // The absolute value makes the base a lower bound: with a base of 2 and a scale of 0.1, a
    // centred draw of -10 gives 3, as does one of 10.
    return random_spread(rdram, ctx, Spread{centre, scale, base, false});
}

bool has_node_tree(std::uint8_t* rdram, gpr block) { return mips::lbu(rdram, block + B::node_tree) != B::no_node_tree; }

// Zeroing the pointer lets this be called more than once. tumbling_flight releases the drawable
// when the fall ends, and on_end calls it again for every object with a block.
void release_drawable(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    const gpr d = word(rdram, block + B::drawable);
    if (lo32(d) == 0) return;
    call(rdram, ctx, func_8000227C, {d});
    mips::sw(rdram, block + B::drawable, 0);
}

// The flag, cleared before the call, makes a second stop do nothing: destroyed stops the sound
// early and on_end tries again. on_draw reads the same flag.
void stop_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    if (mips::lbu(rdram, block + B::sound_plays) != 1) return;
    mips::sb(rdram, block + B::sound_plays, 0);
    call(rdram, ctx, func_800868BC, {block + B::sound});
}

// The vector at `at` rotated by the quaternion q, through a scratch vector.
void rotate_in_place(std::uint8_t* rdram, RegisterContext* ctx, gpr q, gpr at, gpr scratch) {
    // The result is written to the scratch vector and copied back, so `scratch` must have room for
    // three words and must not overlap `at`.
    call(rdram, ctx, func_8001721C, {q, at, scratch});
    copy_words(rdram, at, scratch, 3);
}

}  // namespace

// ---- the handler ----
namespace {

void on_create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr, gpr argument) {
    const gpr block = call(rdram, ctx, func_800020C0, {B::size, 0});
    // On a failed allocation the task ends with no block stored in the record by this function.
    // The other steps therefore test for a zero block before they use it.
    if (!support::allocated(handler_name, block, B::size)) {
        end_own_task(rdram, ctx, record);
        return;
    }
    // Stored before any later step that can end the task, so that on_end finds the block and can
    // undo what has been made.
    mips::sw(rdram, record + T::data, block);
    // The heap block is cleared: a tumbling object that strikes another
    // reaches the break-up with its piece byte as creation left it.
    const gpr placement = begin_creation(rdram, handler_name, record, block, B::size, task_msg_create, argument);
    support::checked(handler_name, placement, Q::size);
    const gpr model = place_object(rdram, ctx, handler_name, record, block, placement, addr(D::model_name), 0);
    if (lo32(model) == 0) support::stop(handler_name, "no registered model of kind 14's name at", D::model_name);
    support::checked(handler_name, model, ModelInstance::head_size + ModelNode::size);
    mips::sw(rdram, model + ModelInstance::lod_distances, addr(D::detail_table));
    const gpr start = word(rdram, addr(D::start_velocity));
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, block + ObjectBody::velocity + 4 * c, start);
    // The longest axis decides: scales of 1, 2 and 1.5 give 2. The matrix and the radius both use
    // this value, so neither falls short of the widest axis.
    const float scale = std::max({lf(rdram, placement + P::scale), lf(rdram, placement + P::scale + 4),
                                  lf(rdram, placement + P::scale + 8)});
    sf(rdram, block + B::scale, scale);
    call(rdram, ctx, func_800513B0, {model + ModelInstance::matrix, block, fb(scale)});

    const gpr side = word(rdram, placement + Q::side);
    const auto pick = [&](const SideLists& l) { return lo32(side) == 1 ? l.side1 : l.other; };
    mips::sh(rdram, block + B::first_link, join_group(rdram, ctx, pick(kind_side_first), record));
    // Where the placement asks for no third list, the field still has to be written: retire
    // compares it with no_task before leaving.
    if (word(rdram, placement + Q::third_list) != 0)
        mips::sh(rdram, block + B::third_link, join_group(rdram, ctx, pick(side_list_third), record));
    else
        mips::sh(rdram, block + B::third_link, no_task);
    mips::sh(rdram, block + B::blockers_link, join_group(rdram, ctx, ObjectListHeads::blockers, record));
    mips::sh(rdram, block + B::last_link, join_group(rdram, ctx, pick(kind_side_last), record));

    mips::sw(rdram, block + B::pulse, word(rdram, addr(D::start_pulse)));
    // A rate of zero puts pulse() in its shrinking phase, so the pulse falls from the start value
    // before it first grows.
    sf(rdram, block + B::pulse_rate, 0.0f);
    mips::sw(rdram, block + B::out_of_range, 0);
    const gpr data = support::checked(handler_name, word(rdram, model + ModelInstance::model), ModelRecord::size);
    sf(rdram, block + B::radius, scale * lf(rdram, data + ModelRecord::radius_scale));
    // The set-up routine, which starts the first wait, is passed here. On a refusal the drawable,
    // the sound and the node tree are not made; the cleared block then holds a zero drawable and a
    // zero sound flag, which on_end passes over.
    if (!attach_combat_record(rdram, ctx, handler_name, record, block, 0, D::setup_callback, 0)) return;

    // The home: a named entry, or the creation point. The name is level
    // data: its offset may point anywhere.
    const gpr name = support::checked(handler_name, placement + word(rdram, placement + Q::home_name), 1);
    const gpr entry = mips::lbu(rdram, name) == static_cast<std::uint32_t>(Q::no_home) ? 0 : call(rdram, ctx, func_8003EED8, {name});
    if (lo32(entry) != 0) {
        support::checked(handler_name, entry, HomeEntry::size);
        copy_words(rdram, block + B::home, entry + HomeEntry::position, 3);
        // The body's radius comes off so that the body, not just its centre, stays inside: 50 less
        // 8 leaves 42. A home smaller than the body gives 0, which makes ovl0_func_800BBE48 keep
        // the object where it is.
        const float r = lf(rdram, entry + HomeEntry::radius) - lf(rdram, block + B::radius);
        sf(rdram, block + B::home_radius, r < 0.0f ? 0.0f : r);
    } else {
        copy_words(rdram, block + B::home, block + ObjectBody::position, 3);
        mips::sw(rdram, block + B::home_radius, word(rdram, addr(D::lone_home_radius)));
    }

    const float half = image(rdram, D::drawable_half);
    mips::set_fpr_s(ctx, 12, half);
    mips::set_fpr_s(ctx, 14, half);
    ctx->r[mips::a2] = 10;
    func_80060798(rdram, ctx);
    const gpr drawable = ctx->r[mips::v0];
    mips::sw(rdram, block + B::drawable, drawable);
    if (lo32(drawable) != 0) {
        support::checked(handler_name, drawable, GroundSprite::alpha_scale);
        mips::sw(rdram, drawable + GroundSprite::fade_divisor, word(rdram, addr(D::drawable_fade)));
        sf(rdram, drawable + GroundSprite::light_shift, half);
    }

    call(rdram, ctx, func_800866C0, {block + B::sound, block + ObjectBody::position, block + ObjectBody::velocity, fb(15.0f)},
         {word(rdram, addr(D::loop_shape)), 15, 29, 1, 110, 0});
    mips::sb(rdram, block + B::sound_plays, 1);
    // Starting at zero makes the first travelling update look for something to beep at straight
    // away.
    sf(rdram, block + B::beep_timer, 0.0f);
    call(rdram, ctx, func_80065E08, {block + B::node_tree, model});
}

void on_end(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr) {
    if (lo32(block) == 0) return;
    stop_sound(rdram, ctx, block);
    release_drawable(rdram, ctx, block);
    const gpr placement = word(rdram, block + X::placement);
    const gpr model = word(rdram, block + X::model);
    // With a combat record, the end is reported through it, and a state of 2 or more counts as
    // destroyed. The comparison is numeric, so renumbering the states would change what is
    // reported.
    if (lo32(word(rdram, block + X::combat_record)) != 0) {
        const gpr p = support::checked(handler_name, placement, Q::size);
        const std::int16_t s = static_cast<std::int16_t>(state_of(rdram, block));
        support::Frame frame(rdram, ctx, 0x20, 0x1C);
        call(rdram, ctx, ovl0_func_800E3968, {word(rdram, block + X::combat_record), s >= 2 ? 1u : 0u, p, 0},
             {p + P::destroy_effects});
    } else if (lo32(placement) != 0) {
        mips::sh(rdram, support::checked(handler_name, placement, Q::size) + P::live_handle, no_task);
    }
    // The node tree goes before the model, whose address its routine needs. The record and model
    // pointers are cleared after their last call, so nothing later can reach either object through
    // them.
    if (lo32(model) != 0) call(rdram, ctx, func_800675F8, {block + B::node_tree, model});
    if (lo32(word(rdram, block + X::combat_record)) != 0) {
        call(rdram, ctx, ovl0_func_800DE144, {block + X::combat_record});
        mips::sw(rdram, block + X::combat_record, 0);
    }
    if (lo32(model) != 0) {
        call(rdram, ctx, func_8004F000, {model});
        mips::sw(rdram, block + X::model, 0);
        mips::sw(rdram, record + T::instance, 0);
    }
}


// Pieces thrown from the position: offsets within radius x the scale, each
// spawned by `spawn` at its point with its direction.
template <typename Spawn>
void pieces(std::uint8_t* rdram, RegisterContext* ctx, gpr block, std::uint32_t count, std::uint32_t radius_scale,
            std::uint32_t tilt, float low, float high, Spawn spawn) {
    support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr point = frame.slot(0x20), direction = frame.slot(0x30);
    const Vec at = load_vec(rdram, block + ObjectBody::position);
    const float radius = lf(rdram, block + B::radius);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Leaves an offset in `point` and a direction in `direction`; the radius is the body's own
        // times the constant at radius_scale.
        call(rdram, ctx, func_80066B2C, {point, direction, fb(radius * image(rdram, radius_scale)), tilt}, {0, 0});
        const Vec o = load_vec(rdram, point);
        // The offset becomes a world position before `spawn` sees it; without the addition the
        // pieces would appear round the world's origin.
        store_vec(rdram, point, {at.x + o.x, at.y + o.y, at.z + o.z});
        call(rdram, ctx, func_80066E00, {direction, fb(low), fb(high)});
        spawn(point, direction);
    }
}

void break_up(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    // The variant byte decides how the pieces fly. tumbling_flight sets it at the end of a timed
    // fall or on reaching the ground, and destroyed draws it at random for an immediate break-up.
    const std::uint32_t v = mips::lbu(rdram, block + B::variant);
    if (v != B::pieces_none) {
        // Gives 2, 3 or 4 pieces: a draw of 7 leaves 1 and makes 3. The unsigned cast keeps the
        // remainder from going negative.
        const std::uint32_t n = 2 + static_cast<std::uint32_t>(random_draw(rdram, ctx)) % 3;
        pieces(rdram, ctx, block, n, D::break_radius, v == B::pieces_narrow ? 30 : 90, 3.0f, 4.0f, [&](gpr point, gpr dir) {
            call(rdram, ctx, func_80066E84, {point, dir, fb(60.0f), fb(0.8f)}, {word(rdram, addr(D::break_life))});
        });
        if (v == B::pieces_narrow)
            call(rdram, ctx, func_80066F18, {block, 0, 0, fb(0.5f)}, {word(rdram, addr(D::burst_ground))});
    }
    // The smoke comes with every variant, even when no pieces are thrown.
    call(rdram, ctx, func_80058BA0, {block, fb(lf(rdram, block + B::radius) * image(rdram, D::break_smoke))});
}

void burst(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    // Gives 3 to 5 pieces: a draw of 8 leaves 2 and makes 5.
    const std::uint32_t n = 3 + static_cast<std::uint32_t>(random_draw(rdram, ctx)) % 3;
    pieces(rdram, ctx, block, n, D::burst_radius, 80, 1.0f, 2.5f, [&](gpr point, gpr dir) {
        const float a = random_spread(rdram, ctx, Spread{D::burst_centre, D::burst_a, D::burst_base_a});
        const float b = random_spread(rdram, ctx, Spread{D::burst_centre, D::burst_b, D::burst_base_b});
        const float c = random_spread(rdram, ctx, Spread{D::burst_centre, D::burst_c, D::burst_base_c});
        call(rdram, ctx, func_80066E84, {point, dir, fb(a), fb(b)}, {fb(c)});
        call(rdram, ctx, func_8006894C, {point, fb(0.05f), fb(0.2f)});
    });
    const gpr ring = word(rdram, addr(D::burst_ring)), spread = word(rdram, addr(D::burst_spread));
    call(rdram, ctx, func_8006C388, {block, fb(0.05f), ring, ring}, {spread, spread});
}

void proximity_beep(std::uint8_t* rdram, RegisterContext* ctx, gpr block, float dt) {
    const float timer = lf(rdram, block + B::beep_timer) - dt;
    sf(rdram, block + B::beep_timer, timer);
    if (timer > 0.0f) return;
    // Restarted before the search, so a look that finds nothing, or nothing near enough, also
    // waits a full interval. The time beyond zero is dropped: a timer of 0.02 less a dt of 0.03
    // restarts at the whole interval.
    mips::sw(rdram, block + B::beep_timer, word(rdram, addr(D::beep_interval)));
    // Only the first record of the list is looked at. Its handle is compared in the low 16 bits,
    // and no_task there means an empty list.
    const gpr first = call(rdram, ctx, func_80036FF8, {mips::lhu(rdram, addr(ObjectListHeads::at(proximity_list))), 0});
    if ((lo32(first) & 0xFFFF) == no_task) return;
    const gpr other = call(rdram, ctx, func_8003752C, {first});
    if (lo32(other) == 0) return;
    const Vec d = load_vec(rdram, support::checked(handler_name, other, 12)) - load_vec(rdram, block + ObjectBody::position);
    // One constant is both the limit for beeping and an argument of the sound call, so changing it
    // changes both.
    if (mips::sqrt_s(squared(d)) <= image(rdram, D::beep_distance)) object_sound(rdram, ctx, block, 27, 120, 80, image(rdram, D::beep_distance), D::beep_shape);
}

void on_update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    if (lo32(block) == 0) return;
    const gpr dt_bits = word(rdram, support::checked(handler_name, argument, 4));
    const float dt = bits(dt_bits);
    const gpr placement = placement_of(rdram, handler_name, block);
    const gpr r = word(rdram, block + X::combat_record);
    call(rdram, ctx, ovl0_func_8009B9B0, {block, dt_bits, placement + P::zone_list});
    // The state is read after the zone step, so a change made there counts in this update, and it
    // is held in `s` from here on.
    const std::uint32_t s = state_of(rdram, block);
    bool aims = false;
    switch (s) {
        case B::state_waiting: {
            const float t = lf(rdram, block + B::wait_timer) + dt;
            sf(rdram, block + B::wait_timer, t);
            // The destination routine switches the state to travelling, so the motion call that
            // follows already moves the object in this same update.
            if (t >= lf(rdram, block + B::wait_length)) call(rdram, ctx, ovl0_func_800BBE48, {block});
            call(rdram, ctx, ovl0_func_800BC010, {block, dt_bits});
            aims = true;
            break;
        }
        case B::state_travelling:
            call(rdram, ctx, ovl0_func_800BC010, {block, dt_bits});
            proximity_beep(rdram, ctx, block, dt);
            aims = true;
            break;
        // The motion step may move the state on to a break-up or a burst. As `s` was read before,
        // those run at the next update.
        case B::state_tumbling:
        case B::state_timed_tumble: call(rdram, ctx, ovl0_func_800BC010, {block, dt_bits}); break;
        // Both endings spawn their effects while the block is still there, end the task and return
        // at once, so the range step and the node tree are not touched afterwards.
        case B::state_break_up:
        case B::state_burst:
            if (s == B::state_break_up)
                break_up(rdram, ctx, block);
            else
                burst(rdram, ctx, block);
            call(rdram, ctx, func_80056438, {block});
            if (s == B::state_break_up)
                object_sound(rdram, ctx, block, 35, 125, 40, 24.0f, D::break_shape);
            else
                object_sound(rdram, ctx, block, 114, 125, 40, 20.0f, D::burst_shape);
            end_own_task(rdram, ctx, record);
            return;
        default: break;
    }
    // Only a waiting or travelling object looks for targets and fires; one that falls does not.
    // The acquisition step comes first, and the weapon step runs only if the low byte of the
    // answer from ovl0_func_800E226C is nonzero.
    if (aims && lo32(r) != 0) {
        call(rdram, ctx, ovl0_func_800E18A0, {r, word(rdram, placement + Q::acquisition), word(rdram, placement + Q::fallback), dt_bits});
        if ((lo32(call(rdram, ctx, ovl0_func_800E226C, {r})) & 0xFF) != 0) call(rdram, ctx, ovl0_func_800E4824, {r, dt_bits, 0, 0});
    }
    // The count is the block's word: its low byte, as the shared step counts.
    if (update_tail(rdram, ctx, record, block, B::out_of_range + 3)) return;
    if (has_node_tree(rdram, block)) call(rdram, ctx, func_800676E0, {block + B::node_tree, word(rdram, block + X::model), dt_bits});
}

void on_draw(std::uint8_t* rdram, RegisterContext* ctx, gpr, gpr block, gpr argument) {
    if (lo32(block) == 0) return;
    const gpr view = support::checked(handler_name, argument, 12);
    const gpr placement = placement_of(rdram, handler_name, block);
    const gpr model = word(rdram, block + X::model);
    const gpr y_at = block + ObjectBody::position + 4;
    const gpr saved = word(rdram, y_at);
    // The pulse shifts the height for drawing only: with a pulse of 1.5, a base of 1 and a scale
    // of 0.4 the y is moved by 0.2. The motion steps must not see this, which is why the old word
    // is kept.
    sf(rdram, y_at, bits(saved) + (lf(rdram, block + B::pulse) - image(rdram, D::lift_base)) * image(rdram, D::lift_scale));
    const gpr seen = call(rdram, ctx, func_8004F8CC, {word(rdram, view), model, block, word(rdram, placement + P::scale)},
                          {word(rdram, addr(D::draw_growth))});
    if (lo32(seen) != 0 && has_node_tree(rdram, block)) call(rdram, ctx, func_80066428, {block + B::node_tree, model, view});
    // Put back as the saved bits, so that no rounding creeps in. The drawable and the sound below
    // thus use the true position.
    mips::sw(rdram, y_at, saved);
    const gpr drawable = word(rdram, block + B::drawable);
    if (lo32(drawable) != 0) call(rdram, ctx, func_80060948, {word(rdram, view + 8), word(rdram, view), block, drawable});
    if (mips::lbu(rdram, block + B::sound_plays) == 1)
        call(rdram, ctx, func_80086958, {block + B::sound, block + ObjectBody::position, block + ObjectBody::velocity, 110});
}

// Out of its lists into the destroyed objects' list, then the protocol's
// destruction bookkeeping.
void retire(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block) {
    leave_group(rdram, ctx, mips::lhu(rdram, block + B::blockers_link), record);
    leave_group(rdram, ctx, mips::lhu(rdram, block + B::last_link), record);
    leave_group(rdram, ctx, mips::lhu(rdram, block + B::first_link), record);
    const std::uint32_t third = mips::lhu(rdram, block + B::third_link);
    if (third != no_task) leave_group(rdram, ctx, third, record);
    join_group(rdram, ctx, ObjectListHeads::particles, record);
    destruction_tail(rdram, ctx, record, word(rdram, block + X::combat_record), word(rdram, block + X::placement));
}

void tumble(std::uint8_t* rdram, RegisterContext* ctx, gpr block, std::uint32_t axis_centre, std::uint32_t axis_scale,
            std::uint32_t rate_centre, std::uint32_t rate_divisor) {
    draw_tumble_axis(rdram, ctx, handler_name, block + B::tumble_axis, image(rdram, axis_centre), image(rdram, axis_scale));
    // The sign of the rate gives the direction of turn: with a centre of 64 and a divisor of 4, a
    // draw of 100 gives 9 and a draw of 20 gives -11.
    sf(rdram, block + B::tumble_rate, centred(rdram, ctx, image(rdram, rate_centre)) / image(rdram, rate_divisor));
}

void destroyed(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr hit) {
    const gpr motion = word(rdram, hit + HitRecord::motion);
    // A hit that carries motion replaces the velocity with its direction times the push speed.
    // Without one the object falls on with the velocity it had.
    if (lo32(motion) != 0) {
        const Vec v = load_vec(rdram, support::checked(handler_name, motion, HitterMotion::direction + 12) + HitterMotion::direction);
        const float k = image(rdram, D::push_speed);
        store_vec(rdram, block + ObjectBody::velocity, {k * v.x, k * v.y, k * v.z});
    }
    tumble(rdram, ctx, block, D::hit_axis_centre, D::hit_axis_scale, D::hit_rate_centre, D::hit_rate_divisor);
    stop_sound(rdram, ctx, block);
    // Hits of kind 12 end in a plain tumble without a draw; the others draw one of four outcomes.
    if (mips::lhu(rdram, hit + HitRecord::kind) == 12) {
        set_state(rdram, block, B::state_tumbling);
        object_sound(rdram, ctx, block, 35, 125, 40, 24.0f, D::fall_shape);
    } else {
        const gpr own = mips::lhu(rdram, record + T::own);
        // Two random bits give 0 to 3; 0 falls to the default case, the immediate break-up.
        switch (random_draw(rdram, ctx) & 3) {
            case 1: {
                // This fall starts with the velocity multiplied by the slow factor, has its own
                // gravity and ends at the latest when tumble_time runs out.
                const float k = image(rdram, D::slow_factor);
                const Vec v = load_vec(rdram, block + ObjectBody::velocity);
                store_vec(rdram, block + ObjectBody::velocity, {v.x * k, v.y * k, v.z * k});
                set_state(rdram, block, B::state_timed_tumble);
                mips::sw(rdram, block + B::tumble_time, word(rdram, addr(D::timed_tumble)));
                call(rdram, ctx, func_80058B64, {block});
                object_sound(rdram, ctx, block, 35, 125, 40, 24.0f, D::wide_shape);
                break;
            }
            case 2:
                // Cases 2 and 3 set no time limit: tumbling_flight ends them on a strike or at the
                // ground. They differ in sound and in the effect they start.
                set_state(rdram, block, B::state_tumbling);
                call(rdram, ctx, func_80058B64, {block});
                object_sound(rdram, ctx, block, 35, 125, 40, 24.0f, D::narrow_shape);
                call(rdram, ctx, func_80068250, {block, own, fb(1.5f), fb(0.7f)},
                     {word(rdram, addr(D::fire_first)), word(rdram, addr(D::fire_second))});
                break;
            case 3:
                set_state(rdram, block, B::state_tumbling);
                call(rdram, ctx, func_80058B64, {block});
                object_sound(rdram, ctx, block, 35, 125, 40, 24.0f, D::trail_shape);
                call(rdram, ctx, func_800686D8, {block, own, fb(1.5f), word(rdram, addr(D::trail_shape))},
                     {word(rdram, addr(D::trail_second)), word(rdram, addr(D::trail_third))});
                break;
            default: {
                set_state(rdram, block, B::state_break_up);
                mips::sb(rdram, block + B::variant, random_draw(rdram, ctx) & 1);
                support::Frame frame(rdram, ctx, 0x38, 0x34);
                const gpr tmp = frame.slot(0x28);
                call(rdram, ctx, func_80069D30, {0, tmp, 0, 0}, {5, 1});
                const gpr scale = word(rdram, addr(D::flash_scale));
                call(rdram, ctx, func_80067184, {1, block, tmp, 0},
                     {scale, word(rdram, addr(D::flash_end)), scale, word(rdram, addr(D::flash_time))});
                break;
            }
        }
    }
    // Every outcome retires the object at once, even those in which it still falls, so it leaves
    // its lists before it is gone.
    retire(rdram, ctx, record, block);
}

void on_hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    if (lo32(block) == 0) return;
    const HitOutcome outcome = take_hit(rdram, ctx, handler_name, block, argument, [&] {
        call(rdram, ctx, func_8006AD68, {argument});
        object_sound(rdram, ctx, block, 41, 125, 80, 24.0f, D::hit_shape);
    });
    if (outcome == HitOutcome::destroyed) destroyed(rdram, ctx, record, block, argument);
    end_hitter(rdram, ctx, handler_name, argument);
}

void on_rammed(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    const gpr k = support::checked(handler_name, argument, CraftTouch::size);
    const std::uint32_t other = mips::lhu(rdram, k + CraftTouch::sender);
    // An object in the plain tumble ignores the touch, and the handle has to belong to a live task
    // before its block is fetched.
    if (lo32(block) != 0 && state_of(rdram, block) != B::state_tumbling && other != no_task &&
        lo32(call(rdram, ctx, func_8003750C, {other})) != 0) {
        // Only a live task's block is read: a stale handle pushes nothing.
        const gpr there = call(rdram, ctx, func_8003752C, {other});
        if (lo32(there) != 0) {
            support::Frame frame(rdram, ctx, 0x30, 0x2C);
            const gpr v = frame.slot(0x10), hit = frame.slot(0x20);
            // The vector runs from the other object to this one, so the push drives them apart:
            // from (0, 0, 0) to (3, 0, 4) it is normalised to (0.6, 0, 0.8), which is then
            // multiplied by the ram speed.
            store_vec(rdram, v, load_vec(rdram, block + ObjectBody::position) - load_vec(rdram, support::checked(handler_name, there, 12)));
            call(rdram, ctx, func_80018918, {v, v});
            const Vec n = load_vec(rdram, v);
            const float speed = image(rdram, D::ram_speed);
            store_vec(rdram, block + ObjectBody::velocity, {n.x * speed, n.y * speed, n.z * speed});
            set_state(rdram, block, B::state_tumbling);
            tumble(rdram, ctx, block, D::ram_axis_centre, D::ram_axis_scale, D::ram_rate_centre, D::ram_rate_divisor);
            call(rdram, ctx, func_80058BA0, {block, fb(0.5f)});
            object_sound(rdram, ctx, block, 78, 125, 80, 24.0f, D::ram_shape);
            const gpr placement = placement_of(rdram, handler_name, block);
            const gpr hp = per_setting_at(rdram, handler_name, placement, P::hit_points_per_setting);
            // Ramming does not go through take_hit, so the hit points are zeroed here. The test
            // keeps a repeated ram from retiring the object twice.
            if (static_cast<std::int32_t>(lo32(word(rdram, hp))) > 0) {
                mips::sw(rdram, hp, 0);
                retire(rdram, ctx, record, block);
            }
            // The other object is sent a hit in return, with no sender and no owner. The record
            // lies in this stack frame and is valid only while the call runs.
            mips::sh(rdram, hit + HitRecord::sender, no_task);
            mips::sh(rdram, hit + HitRecord::owner, no_task);
            mips::sh(rdram, hit + HitRecord::kind, motion_hit_kind);
            mips::sh(rdram, hit + HitRecord::amount, D::ram_damage);
            mips::sw(rdram, hit + HitRecord::detail, 0);
            call(rdram, ctx, func_80035CAC, {other, task_msg_hit, hit});
        }
    }
    // Marked as taken on every path, also when the touch had no effect.
    mips::sb(rdram, k + CraftTouch::taken, 1);
}

// Entry 0 answers message 1 and entry 5 message 6, which here is the ramming.
constexpr MessageStep steps[] = {on_create, on_end, on_update, on_draw, on_hit, on_rammed};

}  // namespace

void ovl0_func_800BC4D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    dispatch_message(rdram, ctx, handler_name, steps, B::size);
}

// ---- the motion steps ----

void ovl0_func_800BBE48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(destination_name);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr block = support::checked(destination_name, ctx->r[mips::a0], B::size);
    const float home_radius = lf(rdram, block + B::home_radius);
    if (home_radius > 0.0f) {
        const float c = image(rdram, D::spread_centre);
        const gpr o = frame.slot(0x18);
        // Each component lands between about minus and plus the home radius: with a centre of 64
        // and a radius of 100, a draw of 96 gives 50 and a draw of 0 gives -100. Together they
        // fill a cube, whose corners lie outside the sphere.
        for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, o + 4 * i, centred(rdram, ctx, c) * home_radius / c);
        // Keeps the body inside the sphere. With a home radius of 100 and a body of 8 the limit is
        // 92, so an offset of (92, 92, 0), about 130 long, is cut to about (65, 65, 0).
        const float limit = home_radius - lf(rdram, block + B::radius);
        call(rdram, ctx, func_800188A4, {o});
        if (f0(ctx) > limit) {
            call(rdram, ctx, func_800188D0, {o});
            const Vec u = load_vec(rdram, o);
            store_vec(rdram, o, {u.x * limit, u.y * limit, u.z * limit});
        }
        const Vec h = load_vec(rdram, block + B::home), d = load_vec(rdram, o);
        store_vec(rdram, block + B::destination, {h.x + d.x, h.y + d.y, h.z + d.z});
    } else {
        // With no home radius the present position becomes the destination; travel then finds it
        // reached and starts another wait, so the object hovers in place.
        copy_words(rdram, block + B::destination, block + ObjectBody::position, 3);
    }
    sf(rdram, block + B::speed, scaled_spread(rdram, ctx, D::speed_centre, D::speed_scale, D::speed_base));
    set_state(rdram, block, B::state_travelling);
}

namespace {

void pulse(std::uint8_t* rdram, gpr block) {
    // Works in two phases told apart by the rate: above zero the pulse grows, at zero it shrinks.
    // Changes are per call and take no account of dt. Only waiting and travelling objects come
    // here, so a falling one keeps its last pulse.
    const float rate = lf(rdram, block + B::pulse_rate);
    if (rate > 0.0f) {
        float factor = lf(rdram, block + B::pulse_factor);
        // Above the top the factor is damped a little more at each call, but not below its least
        // value, so growth slows down.
        if (lf(rdram, block + B::pulse) > image(rdram, D::pulse_top)) {
            factor = factor * image(rdram, D::pulse_damping);
            if (factor < image(rdram, D::pulse_least_factor)) factor = image(rdram, D::pulse_least_factor);
            sf(rdram, block + B::pulse_factor, factor);
        }
        // Rate and pulse take the same value: a rate of 0.5 and a factor of 1.2 make both 0.6.
        const float next = rate * factor;
        sf(rdram, block + B::pulse_rate, next);
        sf(rdram, block + B::pulse, next);
        const float end = image(rdram, D::pulse_end);
        // Either condition ends the growth. The zero rate is the signal for the shrinking phase.
        if (factor == end || next >= end) sf(rdram, block + B::pulse_rate, 0.0f);
        return;
    }
    const float p = lf(rdram, block + B::pulse) * image(rdram, D::pulse_decay);
    sf(rdram, block + B::pulse, p);
    // Once below the floor the pulse starts to grow again, with the floor itself as the first
    // rate; a zero there would keep it shrinking for good.
    if (p < image(rdram, D::pulse_floor)) {
        mips::sw(rdram, block + B::pulse_rate, word(rdram, addr(D::pulse_floor)));
        mips::sw(rdram, block + B::pulse_factor, word(rdram, addr(D::pulse_start_factor)));
    }
}

void travel(std::uint8_t* rdram, RegisterContext* ctx, gpr block, float dt, const support::Frame& frame) {
    const gpr v = frame.slot(0x18), d = frame.slot(0x28), a = frame.slot(0x38), q = frame.slot(0x48), t = frame.slot(0x58);
    const Vec to = load_vec(rdram, block + B::destination) - load_vec(rdram, block + ObjectBody::position);
    store_vec(rdram, v, to);
    // The velocity holds only a unit direction for now. Both ways out replace it: flight
    // multiplies it by the speed, arrival sets it to zero.
    call(rdram, ctx, func_80018918, {block + ObjectBody::velocity, v});
    if (mips::sqrt_s(squared(to)) > image(rdram, D::arrival)) {
        // Both vectors are flattened, so a difference in height does not count towards the turn.
        store_vec(rdram, d, {to.x, 0.0f, to.z});
        call(rdram, ctx, func_80018918, {d, d});
        const Vec f = load_vec(rdram, block + ObjectBody::forward);
        store_vec(rdram, a, {f.x, 0.0f, f.z});
        call(rdram, ctx, func_80018918, {a, a});
        const Vec da = load_vec(rdram, a), dd = load_vec(rdram, d);
        // The dot product of two unit vectors is 1 when the object faces its destination, 0 at a
        // right angle and -1 when it faces away; func_80016CE0 makes the angle from it.
        float turn = -image(rdram, D::turn_scale) * support::call_float(rdram, ctx, func_80016CE0, da.x * dd.x + da.y * dd.y + da.z * dd.z);
        const float most = image(rdram, D::turn_limit) * dt;
        // The turn per update is capped. With limits of 90 and -90 and a dt of 0.1, a turn of -30
        // becomes -9; the negative side has its own constant.
        if (std::fabs(turn) > most) turn = turn >= 0.0f ? most : image(rdram, D::turn_limit_negative) * dt;
        if (std::fabs(mips::cvt_d_s(turn)) > support::image_double(rdram, D::least_turn)) {
            call(rdram, ctx, func_800184C0, {q, block + ObjectBody::up, fb(turn)});
            rotate_in_place(rdram, ctx, q, block + ObjectBody::forward, t);
            call(rdram, ctx, func_80051770, {block});
        }
        const float speed = lf(rdram, block + B::speed);
        const Vec u = load_vec(rdram, block + ObjectBody::velocity);
        const Vec w{u.x * speed, u.y * speed, u.z * speed};
        store_vec(rdram, block + ObjectBody::velocity, w);
        const Vec p = load_vec(rdram, block + ObjectBody::position);
        store_vec(rdram, block + ObjectBody::position, {p.x + w.x * dt, p.y + w.y * dt, p.z + w.z * dt});
        return;
    }
    // Arrival leaves the position where it is, up to the arrival distance from the destination.
    // The timer is reset and a new wait length drawn, since on_update compares the two.
    set_state(rdram, block, B::state_waiting);
    sf(rdram, block + B::wait_timer, 0.0f);
    store_vec(rdram, block + ObjectBody::velocity, {0.0f, 0.0f, 0.0f});
    sf(rdram, block + B::wait_length, scaled_spread(rdram, ctx, D::wait_centre, D::wait_scale, D::wait_base));
}

void tumbling_flight(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr dt_bits, std::uint32_t s,
                     const support::Frame& frame) {
    const float dt = bits(dt_bits);
    const gpr q = frame.slot(0x48), t = frame.slot(0x58);
    // The angle of this step is dt times the rate times a constant. Forward and up are turned by
    // the same quaternion, which keeps the angle between them.
    call(rdram, ctx, func_800184C0,
         {q, block + B::tumble_axis, fb(dt * lf(rdram, block + B::tumble_rate) * image(rdram, D::tumble_scale))});
    rotate_in_place(rdram, ctx, q, block + ObjectBody::forward, t);
    rotate_in_place(rdram, ctx, q, block + ObjectBody::up, t);
    const gpr vy = block + ObjectBody::velocity + 4;
    if (s == B::state_timed_tumble) {
        const float left = lf(rdram, block + B::tumble_time) - dt;
        sf(rdram, block + B::tumble_time, left);
        sf(rdram, vy, lf(rdram, vy) + image(rdram, D::timed_gravity) * dt);
        // The time limit throws the wide pieces and leaves before the object is moved again.
        if (left <= 0.0f) {
            mips::sb(rdram, block + B::variant, B::pieces_wide);
            set_state(rdram, block, B::state_break_up);
            release_drawable(rdram, ctx, block);
            return;
        }
    } else {
        sf(rdram, vy, lf(rdram, vy) + image(rdram, D::gravity) * dt);
    }
    const Vec p = load_vec(rdram, block + ObjectBody::position), v = load_vec(rdram, block + ObjectBody::velocity);
    store_vec(rdram, block + ObjectBody::position, {p.x + v.x * dt, p.y + v.y * dt, p.z + v.z * dt});
    const gpr r = word(rdram, block + X::combat_record);
    // The sweep is made after the move, and an answer of 1 in its low byte ends the fall. The
    // variant is not set here, so break_up uses the byte already in the block.
    if (lo32(r) != 0 && (lo32(call(rdram, ctx, ovl0_func_800EB8F0, {r, dt_bits, D::sweep_damage})) & 0xFF) == 1) {
        set_state(rdram, block, B::state_break_up);
        release_drawable(rdram, ctx, block);
        return;
    }
    const float x = lf(rdram, block + ObjectBody::position), z = lf(rdram, block + ObjectBody::position + 8);
    const float h = translated::effect_tasks::ground_height(rdram, ctx, x, z);
    // y grows downwards: a y of 12 over ground at 10 lies below the surface and is set to 10, so
    // the pieces start on the ground.
    if (lf(rdram, block + ObjectBody::position + 4) > h) {
        mips::sb(rdram, block + B::variant, B::pieces_narrow);
        sf(rdram, block + ObjectBody::position + 4, h);
        mips::set_fpr_s(ctx, 12, x);
        mips::set_fpr_s(ctx, 14, z);
        // The answer of the terrain query chooses the ending: a burst if nonzero, otherwise a
        // break-up. burst does not read the variant set above.
        ctx->r[mips::a2] = addr(CameraGlobals::terrain_query);
        const bool flagged = lo32(call(rdram, ctx, func_8005E338, {})) != 0;
        set_state(rdram, block, flagged ? B::state_burst : B::state_break_up);
        release_drawable(rdram, ctx, block);
    }
}

}  // namespace

void ovl0_func_800BC010(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(motion_name);
    // This frame is shared with travel and tumbling_flight, which take their vectors from it, so
    // its size has to cover the slots of both.
    support::Frame frame(rdram, ctx, 0x70, 0x6C);
    const gpr block = support::checked(motion_name, ctx->r[mips::a0], B::size);
    const gpr dt_bits = ctx->r[mips::a1];
    // The state is read once. When travel arrives and switches to waiting, the pulse still runs in
    // this call; the break-up and burst states do not move at all.
    const std::uint32_t s = state_of(rdram, block);
    switch (s) {
        case B::state_travelling:
            travel(rdram, ctx, block, bits(dt_bits), frame);
            pulse(rdram, block);
            break;
        case B::state_waiting: pulse(rdram, block); break;
        case B::state_tumbling:
        case B::state_timed_tumble: tumbling_flight(rdram, ctx, block, dt_bits, s, frame); break;
        default: break;
    }
}

// ---- the combat record's set-up and the shot ----

void ovl0_func_800BBB50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(setup_name);
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr task = support::checked(setup_name, ctx->r[mips::a0], T::size);
    const gpr block = support::checked(setup_name, word(rdram, task + T::data), B::size);
    const gpr placement = placement_of(rdram, setup_name, block);
    const gpr r = word(rdram, block + X::combat_record);
    set_state(rdram, block, B::state_waiting);
    sf(rdram, block + B::wait_timer, 0.0f);
    // The first wait has constants of its own, apart from those travel uses on arrival.
    sf(rdram, block + B::wait_length, scaled_spread(rdram, ctx, D::setup_wait_centre, D::setup_wait_scale, D::setup_wait_base));
    call(rdram, ctx, ovl0_func_800E3B5C, {r, placement + P::hit_points_per_setting, placement});
    // The setting picks one group of four words, 16 bytes; three go in registers and the last on
    // the stack.
    const gpr m = support::checked(setup_name, per_setting_at(rdram, setup_name, placement, Q::targeting), 16);
    call(rdram, ctx, ovl0_func_800E4374, {r, word(rdram, m), word(rdram, m + 4), word(rdram, m + 8)}, {word(rdram, m + 12)});
    call(rdram, ctx, ovl0_func_800E431C, {r, word(rdram, placement + Q::side)});
    const auto w = [&](std::uint32_t at) { return word(rdram, placement + at); };
    const gpr spread = word(rdram, per_setting_at(rdram, setup_name, placement, Q::weapon_spread));
    call(rdram, ctx, ovl0_func_800E4674, {r, w(Q::weapon_burst), w(Q::weapon_pause), w(Q::weapon_count)},
         {w(Q::weapon_jitter), D::fire_callback, 0, word(rdram, addr(D::fire_speed)), word(rdram, addr(D::fire_range)), spread});
    call(rdram, ctx, ovl0_func_800E4AAC, {r, w(Q::launch_value)});
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800BBC8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(fire_name);
    // The target's frame, the shot frame, two work vectors and the aim's distance.
    support::Frame frame(rdram, ctx, 0xB0, 0xAC);
    const gpr task = support::checked(fire_name, ctx->r[mips::a0], T::size);
    const gpr block = support::checked(fire_name, word(rdram, task + T::data), B::size);
    const gpr r = word(rdram, block + X::combat_record);
    const gpr buffer = frame.slot(0x20), shot = frame.slot(0x50), k = frame.slot(0x80), e = frame.slot(0x8C),
              distance = frame.slot(0x98);
    ctx->r[mips::v0] = 0;
    const gpr t = call(rdram, ctx, ovl0_func_800E4474, {r, buffer});
    // No target, no shot. The result register is set again on each way out because the calls in
    // between may have changed it.
    if (lo32(t) == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    copy_words(rdram, k, addr(D::shot_reference), 3);
    const gpr pos = shot + OrientationFrame::position, d = shot + OrientationFrame::forward, u = shot + OrientationFrame::up;
    copy_words(rdram, pos, block + ObjectBody::position, 3);
    store_vec(rdram, d, load_vec(rdram, support::checked(fire_name, t, 12)) - load_vec(rdram, block + ObjectBody::position));
    // The side vector comes from the reference and the direction, and the up vector from the
    // direction and that side vector, so the order is fixed. All three are normalised afterwards.
    call(rdram, ctx, func_80013F98, {e, k, d});
    call(rdram, ctx, func_80013F98, {u, d, e});
    call(rdram, ctx, func_800188D0, {u});
    call(rdram, ctx, func_800188D0, {e});
    call(rdram, ctx, func_800188D0, {d});
    // Is given the shot frame before the test, so that test and shot both use the frame as this
    // call leaves it.
    call(rdram, ctx, ovl0_func_800E48B4, {r, shot, 0});
    // Only an answer of 1 in the low byte lets the shot go. The test also fills `distance`, which
    // is passed on to the shot call.
    if ((lo32(call(rdram, ctx, ovl0_func_800E3340, {r, shot, 0, distance})) & 0xFF) == 1) {
        call(rdram, ctx, ovl0_func_800E4AB8, {r, D::projectile, shot, 0}, {1, word(rdram, addr(D::shot_speed)), word(rdram, distance)});
        object_sound(rdram, ctx, block, 28, 115, 0, 20.0f, D::shot_shape);
    }
    ctx->r[mips::v0] = 0;
}
