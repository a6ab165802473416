// The lit object of kind 50: one model standing at its placement, coloured
// only by its light slots. While idle, short random colour sweeps run over
// it; mission variables can trigger a one-time rise and fade after which
// it ends itself; hits add a flash facing the hit, a puff and a sound.
#include "assets/assets.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level_objects/mission_variables.h"
#include "lit_objects/lit_objects.h"
#include "lit_objects/lit_slots.h"
#include "records/assets.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/lit_objects.h"
#include "sky/sky_support.h"
#include "tasks/tasks.h"

namespace support = translated::support;
using mips::gpr;
using namespace translated::records;
using namespace translated::lit_objects;

namespace {

// The handler at the end takes task messages and sends them to create, update, draw, answer_hit or
// end, which all work on one heap block kept in the task record's data word. create fills that
// block and lights a first slot, and each step moves the block's state from idle through triggered
// and rising to fading, then advances the light slots once. Drawing only reads the block and
// writes the resulting vertex colours. The state byte also decides whether a hit may flash and
// whether the placement is handed back at the end.
constexpr const char* handler_name = "func_8006FA48";
using B = LitObjectBlock;
using K = LitObjectData;
using P = LitPlacement;
using L = VertexLightSlot;
using S = VertexLightState;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float k(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The block is stored in the task record before the model is made, so an end message can find and
// release it even when the model fails. The two list entries come last, so an object that ends
// early is on neither list.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr placement, const support::Frame& frame) {
    const gpr D = support::call(rdram, ctx, func_800020C0, {B::size, 0});
    if (!support::allocated(handler_name, D, B::size)) {
        end_self(rdram, ctx, record);
        return;
    }
    placement = support::checked(handler_name, placement, P::byte_value + 4);
    mips::sw(rdram, record + GameTaskRecord::data, D);
    mips::sw(rdram, record + GameTaskRecord::object, D + B::pose);
    mips::sw(rdram, D + B::placement, placement);
    for (std::uint32_t c = 0; c < 3; ++c) {
        // Copied as raw words, so the position keeps its exact bits. It is read once: a placement
        // moved later does not move the object.
        mips::sw(rdram, D + B::position + 4 * c, mips::lw(rdram, placement + LevelRecord::position + 4 * c));
    }
    const float axis = k(rdram, K::axis);
    for (std::uint32_t c = 0; c < 3; ++c) {
        sf(rdram, D + B::forward + 4 * c, c == 2 ? axis : 0.0f);
        sf(rdram, D + B::up + 4 * c, c == 1 ? axis : 0.0f);
        sf(rdram, D + B::velocity + 4 * c, 0.0f);
    }
    mips::sh(rdram, D + B::out_of_range, 0);
    mips::sb(rdram, D + B::state, B::idle);
    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::addr(K::model_name)});
    mips::sw(rdram, D + B::instance, instance);
    mips::sw(rdram, record + GameTaskRecord::instance, instance);
    // Without its model the object has nothing to show: it ends.
    if (instance == 0) {
        // end() passes this word to func_8000227C, and func_8006F3C0, which builds the address
        // lists, has not run on this path. The zero keeps end() from passing on whatever the block
        // held.
        mips::sw(rdram, D + B::lights + S::lists, 0);
        end_self(rdram, ctx, record);
        return;
    }
    support::call(rdram, ctx, func_8006F3C0, {D + B::lights, instance});
    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    // These writes go to the model record the instance points at, not to the instance itself.
    mips::sw(rdram, model + ModelRecord::collision_parts, 0);
    sf(rdram, model + ModelRecord::bounds, axis);
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, model + ModelRecord::reference_point + 4 * c, 0.0f);
    // func_8006F3C0 has just turned all slots off, so this takes slot 0. The triggered state later
    // looks for slots whose phase rate is still zero and gives them one.
    const gpr s = start_slot(handler_name, rdram, ctx, frame, D + B::lights, K::creation_template, false, K::creation,
                             L::active | L::height_band);
    if (s != 0) {
        // Replaces the random heading start_slot wrote with a fixed one along x. The spin must
        // also be set after the call, because start_slot clears all three spin words.
        mips::sh(rdram, s + L::direction, 256);
        mips::sh(rdram, s + L::direction + 2, 0);
        mips::sh(rdram, s + L::direction + 4, 0);
        sf(rdram, s + L::spin + 8, k(rdram, K::spin_z));
    }
    // A zero timer makes the first idle step with a positive time step go below zero and start a
    // sweep at once.
    sf(rdram, D + B::timer, 0.0f);
    const float size = lf(rdram, placement + P::size);
    // The placement's size is relative to the model's own extent. With the test values, size 1.5,
    // unit 4 and extent 2 give a scale of 1.5 * (4 / 2) = 3. The radius below uses the size and
    // not this scale, so it is 1.5 * 3 = 4.5.
    const float scale = size * (k(rdram, K::scale_unit) / lf(rdram, model + ModelRecord::extent));
    sf(rdram, D + B::scale, scale);
    sf(rdram, D + B::radius, size * lf(rdram, model + ModelRecord::radius_scale));
    // Part 0's matrix is built from the pose here and nowhere else in this handler. A change to
    // the pose or scale after creation would not show until this call was made again.
    support::call(rdram, ctx, func_800513B0,
                  {instance + ModelInstance::part(0) + ModelNode::matrix, D + B::pose, support::float_gpr(scale)});
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(K::first_list)), record});
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(K::hittable_list)), record});
}

// Runs for every block that was stored, including one whose model could not be made, so the
// instance may be zero here. The block itself is not freed in this routine.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, D + B::lights + S::lists)});
    const gpr placement = mips::lw(rdram, D + B::placement);
    mips::sh(rdram, placement + LevelRecord::task, no_task);
    // Only an object that ends while idle, as when it stays out of range, goes back to the object
    // grid and can be made again from there. Once a mission variable has triggered it, the
    // placement is freed of its task but not handed back.
    if (mips::lbu(rdram, D + B::state) == B::idle) {
        support::call(rdram, ctx, func_8003D9B0, {placement, placement + LevelRecord::position});
    }
    const gpr instance = mips::lw(rdram, D + B::instance);
    if (instance != 0) support::call(rdram, ctx, func_8004F000, {instance});
}

// The sweep: a slot at a random heading spinning about Y, and the time to
// the next one.
void sweep(std::uint8_t* rdram, RegisterContext* ctx, gpr D, const support::Frame& frame) {
    // With sweep set, start_slot picks the template itself and ignores the index 0 given here.
    // When no slot is free the timer stays below zero, so the next idle step tries again.
    const gpr s = start_slot(handler_name, rdram, ctx, frame, D + B::lights, 0, true, K::sweep, L::active | L::radial);
    if (s == 0) return;
    const std::int32_t r = static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})));
    // The remainder takes the sign of r and lies within -359 to 359, so the turn lies within -179
    // to 539 and leans towards positive spins.
    const std::int32_t turn = 180 - static_cast<std::int32_t>(mips::lo32(mips::div(r, 360).hi));
    float spin = mips::cvt_s_w(static_cast<std::uint32_t>(turn));
    // Slow spins are pushed away from zero in their own direction. With the test values, r = 170
    // gives a turn of 10, which is under 30 and becomes 50, while r = 190 gives -10 and becomes
    // -50.
    if (support::image_double(rdram, K::min_spin) > mips::cvt_d_w(static_cast<std::uint32_t>(turn < 0 ? -turn : turn))) {
        spin = spin + k(rdram, turn >= 0 ? K::spin_up : K::spin_down);
    }
    sf(rdram, s + L::spin + 4, spin);
    mips::sh(rdram, s + L::mode, mips::load_u16(rdram, s + L::mode) | L::radial);
    const std::uint32_t byte = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0xFF;
    // The pause is a fixed part plus a random byte over the divisor. With a pause of 2 and a
    // divisor of 64, a byte of 128 gives 4 time units, and the range runs from 2 to just under 6.
    sf(rdram, D + B::timer, k(rdram, K::sweep_pause) + mips::cvt_s_w(byte) / k(rdram, K::sweep_divisor));
}

// Looks at every slot and not just the trigger's, so a fading object waits for leftover sweeps and
// flashes as well.
bool any_slot_on(std::uint8_t* rdram, gpr D) {
    for (std::uint32_t i = 0; i < S::slot_count; ++i) {
        if (mips::load_u16(rdram, D + B::lights + S::slot(i) + L::mode) != 0) return true;
    }
    return false;
}

// At most one state change takes effect per step, because the switch reads the state once at the
// top. Every end_self is followed by a return, so the lights are not advanced after the object has
// asked to end.
void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, float dt, const support::Frame& frame) {
    const gpr placement = mips::lw(rdram, D + B::placement);
    const gpr state = D + B::lights;
    switch (mips::lbu(rdram, D + B::state)) {
        case B::idle: {
            if (mips::lw(rdram, placement + P::range_test) != 0) {
                if (support::call(rdram, ctx, func_8003F0D0, {D + B::position}) != 0) {
                    mips::sh(rdram, D + B::out_of_range, 0);
                } else {
                    // Counts steps out of range in a row, since one step in range sets the count
                    // back to zero. The count grows by one, so it meets the limit exactly and the
                    // equality test is enough. A placement with a zero range_test skips all of
                    // this.
                    const std::uint32_t count = mips::lhu(rdram, D + B::out_of_range) + 1;
                    mips::sh(rdram, D + B::out_of_range, count);
                    if ((count & 0xFFFF) == B::range_patience) {
                        end_self(rdram, ctx, record);
                        return;
                    }
                }
            }
            namespace lo = translated::level_objects;
            const gpr byte_index = mips::lw(rdram, placement + P::byte_variable);
            // Index 0 means the placement has no such condition. The byte must equal its value,
            // while the word below need only reach its threshold, compared as signed numbers.
            // Either one is enough, and the new state is acted on in the next step, so a sweep may
            // still start in this one.
            if (byte_index != 0 &&
                lo::mission_byte(rdram, handler_name, byte_index) == mips::load_u32(rdram, placement + P::byte_value)) {
                mips::sb(rdram, D + B::state, B::triggered);
            }
            const gpr word_index = mips::lw(rdram, placement + P::word_variable);
            if (word_index != 0 && lo::mission_word(rdram, handler_name, word_index) >=
                                       static_cast<std::int32_t>(mips::load_u32(rdram, placement + P::word_threshold))) {
                mips::sb(rdram, D + B::state, B::triggered);
            }
            const float timer = lf(rdram, D + B::timer) - dt;
            sf(rdram, D + B::timer, timer);
            if (timer < 0.0f) sweep(rdram, ctx, D, frame);
            break;
        }
        case B::triggered: {
            const float rate = k(rdram, K::trigger_rate);
            // Slots without a phase rate would hold their phase, and fading waits for every slot
            // to go off. This runs before the trigger slot is filled, so the new slot does not get
            // this rate in the same step. Slots that already have a rate keep it.
            for (std::uint32_t i = 0; i < S::slot_count; ++i) {
                const gpr s = state + S::slot(i);
                if (mips::load_u16(rdram, s + L::mode) != 0 && lf(rdram, s + L::phase_rate) == 0.0f) sf(rdram, s + L::phase_rate, rate);
            }
            const gpr s = start_slot(handler_name, rdram, ctx, frame, state, K::trigger_template, false, K::trigger,
                                     L::active | L::height_band);
            // With no slot free the state stays triggered, and the whole case runs again next step
            // until one is.
            if (s != 0) {
                mips::sh(rdram, s + L::direction, 0);
                // This y value is also the mark by which the rising state finds the slot again, as
                // the block does not keep its index. Changing it here alone would break that
                // search.
                mips::sh(rdram, s + L::direction + 2, static_cast<gpr>(B::trigger_direction_y));
                mips::sh(rdram, s + L::direction + 4, 0);
                sf(rdram, D + B::timer, k(rdram, K::rise_time));
                mips::sb(rdram, D + B::state, B::rising);
            }
            break;
        }
        case B::rising: {
            std::uint32_t found = S::slot_count;  // the place one past the slots when none matches
            for (std::uint32_t i = 0; i < S::slot_count; ++i) {
                const gpr s = state + S::slot(i);
                if (mips::load_u16(rdram, s + L::mode) != 0 && mips::lh(rdram, s + L::direction + 2) == B::trigger_direction_y) {
                    found = i;
                    break;
                }
            }
            const float timer = lf(rdram, D + B::timer);
            // The threshold follows the timer as it was before this step's time is taken off. With
            // a rise time of 3 and a factor of 100 it starts at 300, and with steps of 0.5 it goes
            // on to 250, 200 and so on.
            if (found < S::slot_count) sf(rdram, state + S::slot(found) + L::threshold, timer * k(rdram, K::rise));
            sf(rdram, D + B::timer, timer - dt);
            // The comparison is strict. With a limit of 1 and steps of 0.5, the step that brings
            // the timer to exactly 1.0 stays in rising, and the next one, at 0.5, moves on to
            // fading.
            if (timer - dt < k(rdram, K::fade_at)) {
                sf(rdram, state + S::slot(found) + L::phase_rate, k(rdram, K::fade_rate));
                mips::sb(rdram, D + B::state, B::fading);
            }
            break;
        }
        case B::fading:
            if (!any_slot_on(rdram, D)) {
                end_self(rdram, ctx, record);
                return;
            }
            break;
        default: return;
    }
    support::call(rdram, ctx, func_8006F880, {state, support::float_gpr(dt)});
}

// The argument points to a word that holds the view. The visibility test comes first, so vertex
// colours are written only for an object about to be drawn, and before its part is pushed.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument) {
    const gpr view = mips::lw(rdram, support::checked(handler_name, argument, 4));
    const gpr instance = mips::lw(rdram, D + B::instance);
    const gpr visible = support::call(rdram, ctx, func_80050C70,
                                      {view, instance, D + B::position, support::float_gpr(lf(rdram, D + B::radius))});
    if (visible == 0) return;
    support::call(rdram, ctx, func_8006F518, {D + B::lights});
    translated::sky::push_part(rdram, support::checked(handler_name, view, 4), instance + ModelInstance::parts);
}

}  // namespace

[[gnu::noinline]] void func_8006FA48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    // The message range is tested before the task record is checked, so any other message leaves
    // the record untouched and still returns 1.
    if (message >= task_msg_create && message <= task_msg_hit) {
        const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
        if (message == task_msg_create) {
            create(rdram, ctx, record, argument, frame);
        } else if (const gpr data = mips::lw(rdram, record + GameTaskRecord::data); data != 0) {
            const gpr D = support::checked(handler_name, data, B::size);
            // A block whose model could not be made only ends.
            if (message == task_msg_end) {
                end(rdram, ctx, D);
            } else if (mips::lw(rdram, D + B::instance) != 0) {
                switch (message) {
                    case task_msg_step:
                        update(rdram, ctx, record, D, lf(rdram, support::checked(handler_name, argument, 4)), frame);
                        break;
                    case task_msg_draw: draw(rdram, ctx, D, argument); break;
                    case task_msg_hit: {
                        // Once triggered, the object takes no more flashes, so a hit cannot occupy
                        // a slot the trigger is waiting for. The puff, the sound and the end of
                        // the hitting task do not depend on this.
                        const bool flash = mips::lbu(rdram, D + B::state) == B::idle;
                        answer_hit(handler_name, rdram, ctx, frame, D, argument, flash, K::hit, K::hit_direction_scale,
                                   K::sound_rolloff);
                        break;
                    }
                    default: break;
                }
            }
        }
    }
    ctx->r[mips::v0] = 1;
}
