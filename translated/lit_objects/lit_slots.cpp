/*
 * Hands out light slots and answers hits for any block laid out as a lit object. A slot is free
 * while its mode is zero: start_slot claims the first free one, fills it from a colour template
 * and a set of constant addresses, and writes the mode last. answer_hit turns a hit's direction
 * into model space and lets start_slot light a flash before it overwrites the random heading. Both
 * use work areas in the caller's stack frame, so a caller's frame must cover those slots.
 */
#include "lit_objects/lit_slots.h"

#include "assets/assets.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

namespace translated::lit_objects {

using namespace records;
using L = VertexLightSlot;
using S = VertexLightState;
using B = LitObjectBlock;
using K = LitObjectData;

namespace {

std::int32_t random_number(std::uint8_t* rdram, RegisterContext* ctx) {
    return static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})));
}

// Address 0 stands for a constant of 0.0. Only phase and phase rate are read this way, so the
// other addresses in a SlotStartData must be real ones.
float image_word(std::uint8_t* rdram, std::uint32_t address) {
    return address == 0 ? 0.0f : support::image_float(rdram, address);
}

}  // namespace

int free_slot(std::uint8_t* rdram, gpr state) {
    for (std::uint32_t i = 0; i < S::slot_count; ++i) {
        if (mips::load_u16(rdram, state + S::slot(i) + L::mode) == 0) return static_cast<int>(i);
    }
    return -1;
}

// The caller may change direction and spin after the call, as the slot is not advanced in between.
// It must test for 0 first, since that result is not an address to write to.
gpr start_slot(const char* routine, std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr state,
               std::uint32_t template_index, bool sweep, const SlotStartData& path, std::uint32_t mode) {
    const int i = free_slot(rdram, state);
    if (i < 0) return 0;
    const gpr s = state + S::slot(static_cast<std::uint32_t>(i));
    const gpr m = frame.slot(matrix_slot);
    const std::int32_t heading = static_cast<std::int16_t>(random_number(rdram, ctx));
    support::call(rdram, ctx, func_800181B4, {m, support::float_gpr(mips::cvt_s_w(static_cast<std::uint32_t>(heading)))});
    // Drawn even when sweep is not set and the value goes unused, so every filled slot takes two
    // random numbers.
    const std::int32_t second = random_number(rdram, ctx);
    const float scale = support::image_float(rdram, path.direction_scale);
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Elements 0, 3 and 6 are the first of each three in the matrix. The scaled value is cut
        // towards zero to fit a halfword: 0.7071 * 200 = 141.42 is stored as 141.
        const float column = support::load_float(rdram, m + mtx43::element(3 * static_cast<int>(k)));
        mips::sh(rdram, s + L::direction + 2 * k, mips::trunc_w_s(scale * column));
    }
    if (sweep) {
        template_index = mips::lo32(mips::div(static_cast<std::int16_t>(second), static_cast<gpr>(K::sweep_templates)).hi);
    }
    const gpr table = mips::lw(rdram, mips::addr(LightTemplate::table));
    const gpr t = support::checked(routine, table + LightTemplate::size * static_cast<std::int32_t>(template_index),
                                   LightTemplate::size);
    for (std::uint32_t c = 0; c < 3; ++c) {
        const auto start = static_cast<std::int32_t>(mips::lbu(rdram, t + LightTemplate::start + c));
        const auto end = static_cast<std::int32_t>(mips::lbu(rdram, t + LightTemplate::end + c));
        mips::sb(rdram, s + L::base + c, start);
        // The weight is the signed way from start to end colour, so a channel may fall. A start of
        // (20, 40, 60) and an end of (25, 47, 51) give weights 5, 7 and -9.
        support::store_float(rdram, s + L::weights + 4 * c, mips::cvt_s_w(static_cast<std::uint32_t>(end - start)));
    }
    // The fourth channel does not come from the template: it starts at 0 and its weight is the
    // path's own constant.
    mips::sb(rdram, s + L::base + 3, 0);
    support::store_float(rdram, s + L::weight_a, support::image_float(rdram, path.a_weight));
    support::store_float(rdram, s + L::threshold, support::image_float(rdram, path.threshold));
    for (std::uint32_t k = 0; k < 3; ++k) support::store_float(rdram, s + L::spin + 4 * k, 0.0f);
    support::store_float(rdram, s + L::phase, image_word(rdram, path.phase));
    support::store_float(rdram, s + L::phase_rate, image_word(rdram, path.phase_rate));
    support::store_float(rdram, s + L::pulse, support::image_float(rdram, path.pulse));
    // A mode of zero would leave the slot free for the next start, so callers must pass at least
    // one bit.
    mips::sh(rdram, s + L::mode, mode);
    return s;
}

// A hit of type shot_only_hit, or one without a hit point, gives no puff, sound or flash, but its
// hitting task still ends.
void answer_hit(const char* routine, std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr block,
                gpr hit, bool flash, const SlotStartData& path, std::uint32_t direction_scale, std::uint32_t rolloff) {
    hit = support::checked(routine, hit, HitRecord::size);
    const std::uint32_t type = mips::lhu(rdram, hit + HitRecord::kind);
    const gpr point = mips::lw(rdram, hit + HitRecord::motion);
    if (type != K::shot_only_hit && point != 0) {
        // The hit point is six floats: the position, then the direction at 0x0C.
        support::checked(routine, point, 24);
        const bool strong = type == 2 || type == 4;
        // Types 2 and 4 have their own puff colour, and types above shot_only_hit pass 0 in place
        // of a colour address.
        const std::uint32_t colour = type > K::shot_only_hit ? 0u : strong ? K::puff_colour_strong : K::puff_colour;
        support::call(rdram, ctx, func_80058C38,
                      {point, support::float_gpr(K::puff_size), support::float_gpr(K::puff_growth), mips::addr(colour)});
        support::call(rdram, ctx, func_800864BC,
                      {0, block + B::position, block + B::velocity, support::float_gpr(K::sound_distance)},
                      {support::float_gpr(support::image_float(rdram, rolloff)), 0, K::sound_number, K::sound_loud,
                       K::sound_quiet});
        if (flash) {
            // The hit's direction in model space.
            const gpr inverse = frame.slot(inverse_slot), n = frame.slot(vector_slot);
            const gpr instance = mips::lw(rdram, block + B::instance);
            // The inverse of part 0's matrix brings the direction into the model's own axes, so
            // the flash stays on the side that was hit however the model is turned.
            support::call(rdram, ctx, func_8001700C, {inverse, instance + ModelInstance::part(0) + ModelNode::matrix});
            support::call(rdram, ctx, func_80013EF4, {inverse, point + 0x0C, n});
            support::call(rdram, ctx, func_800188D0, {n});
            const std::uint32_t index = strong ? K::strong_hit_template : K::hit_template;
            // start_slot writes its heading matrix in matrix_slot, which ends at 0x68 where the
            // inverse begins. The vector n at 0x98 therefore survives the call and can replace the
            // random heading below.
            const gpr s = start_slot(routine, rdram, ctx, frame, block + B::lights, index, false, path, L::active);
            if (s != 0) {
                const float k = support::image_float(rdram, direction_scale);
                for (std::uint32_t c = 0; c < 3; ++c) {
                    mips::sh(rdram, s + L::direction + 2 * c, mips::trunc_w_s(k * support::load_float(rdram, n + 4 * c)));
                }
            }
        }
    }
    const std::uint32_t hitter = mips::lhu(rdram, hit + HitRecord::sender);
    if (hitter != no_task) support::call(rdram, ctx, func_80036144, {hitter});
}

// Uses the handle kept in the record, through the same call that ends a hitting task.
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, record + GameTaskRecord::own)});
}

}  // namespace translated::lit_objects
