// The section cover: a lit model riding on an owner task at a fixed pose
// relative to it, shown only while one of its light slots is on (they come
// only from hits), answering hits as the kind-50 object does. It has no
// sweeps and no states; its owner may end before it does, and then the
// cover ends itself rather than follow a pose that is gone.
#include <algorithm>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "lit_objects/lit_objects.h"
#include "lit_objects/lit_slots.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/game_tasks.h"
#include "records/lit_objects.h"
#include "records/math_records.h"
#include "sky/sky_support.h"
#include "tasks/tasks.h"

namespace support = translated::support;
using mips::gpr;
using namespace translated::records;
using namespace translated::lit_objects;

namespace {

// Keeps a lit model fixed to a moving owner. create works out the cover's frame in the owner's
// axes once and stores it as a matrix; each step multiplies that by the owner's current matrix and
// writes the result back as the cover's pose. The owner is kept as a handle and looked up again on
// every use. Drawing builds the model's matrix from the latest pose, and only when a slot is on
// and the model is in view.
constexpr const char* handler_name = "func_8007076C";
using B = LitObjectBlock;
using A = SectionCoverArgs;
using C = SectionCoverData;
using K = LitObjectData;
using L = VertexLightSlot;
using S = VertexLightState;

// Past what a hit uses: the owner's matrix, its inverse, a frame and a vector.
constexpr std::int32_t cover_frame = 0x110, cover_ra = 0x108;
// Each matrix takes 0x30 bytes: the first runs from 0xA8 to 0xD8, and the second ends at 0x108,
// where the return address is kept. They start above the hit's vector, which ends at 0xA4.
constexpr std::int32_t owner_slot = 0xA8, owner_inverse_slot = 0xD8;
// These are the same places as matrix_slot and vector_slot. create can use them because it starts
// no light slot while they hold its values.
constexpr std::int32_t relative_frame_slot = 0x38, offset_slot = 0x98;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }

// The owner's published pose, 0 once the owner has ended.
gpr owner_pose(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // Looked up by handle on each call, so the cover never holds a pointer to a pose across steps.
    const gpr P = support::call(rdram, ctx, func_8003752C, {mips::lhu(rdram, D + B::owner)});
    return P == 0 ? gpr{0} : support::checked(handler_name, P, B::pose_size);
}

// The pose arrives in world space and is turned into one relative to the owner at the end. The
// three failures, no memory, no model and no owner, each end the task and return at once.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr args, const support::Frame& frame) {
    const gpr D = support::call(rdram, ctx, func_800020C0, {B::size, 0});
    if (!support::allocated(handler_name, D, B::size)) {
        end_self(rdram, ctx, record);
        return;
    }
    args = support::checked(handler_name, args, A::size);
    mips::sw(rdram, record + GameTaskRecord::data, D);
    mips::sw(rdram, record + GameTaskRecord::object, D + B::pose);
    for (std::uint32_t w = 0; w < B::pose_size; w += 4) mips::sw(rdram, D + B::pose + w, mips::lw(rdram, args + A::pose + w));
    mips::sb(rdram, D + B::state, 0);
    // Set before the model is made, so that end() finds zero here and not leftover heap contents
    // if the model fails.
    mips::sw(rdram, D + B::lights + S::lists, 0);
    const gpr instance = support::call(rdram, ctx, func_8004E714, {mips::lw(rdram, args + A::model_name)});
    mips::sw(rdram, D + B::instance, instance);
    mips::sw(rdram, record + GameTaskRecord::instance, instance);
    if (instance == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    support::call(rdram, ctx, func_8006F3C0, {D + B::lights, instance});
    const gpr model = support::checked(handler_name, mips::lw(rdram, instance + ModelInstance::model), ModelRecord::size);
    mips::sw(rdram, model + ModelRecord::collision_parts, 0);
    const float one = support::image_float(rdram, C::one);
    float largest = 0.0f;
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Each axis has its own scale, brought to the model's extent. With scales 2, 4 and 1 and
        // an extent of 2 the results are 1, 2 and 0.5, so the largest is 2 and a radius scale of 3
        // gives a radius of 6.
        const float scale = lf(rdram, args + A::scales + 4 * k) * (one / lf(rdram, model + ModelRecord::extent));
        sf(rdram, D + B::scale + 4 * k, scale);
        // The first axis sets the start value, so the result is always one of the three scales and
        // not the initial 0.0.
        largest = k == 0 ? scale : std::max(largest, scale);
    }
    sf(rdram, D + B::radius, largest * lf(rdram, model + ModelRecord::radius_scale));
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(K::first_list)), record});
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(K::hittable_list)), record});

    // owner_pose reads the handle from the block, so it must be stored before the call below.
    mips::sh(rdram, D + B::owner, mips::lhu(rdram, args + A::owner));
    const gpr P = owner_pose(rdram, ctx, D);
    if (P == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr M = frame.slot(owner_slot), inverse = frame.slot(owner_inverse_slot);
    support::call(rdram, ctx, func_800513B0, {M, P, support::float_gpr(one)});
    // Clears the translation, so the inverse holds only the owner's turn. The owner's position is
    // taken off the offset separately below; with both in play it would count twice.
    for (int k = 9; k < 12; ++k) sf(rdram, M + mtx43::element(k), 0.0f);
    support::call(rdram, ctx, func_8001700C, {inverse, M});
    // The cover's frame in the owner's axes, from the owner's position.
    const gpr relative = frame.slot(relative_frame_slot), offset = frame.slot(offset_slot);
    // With the owner at (10, 0, 0) and the cover at (10, 0, 5) the offset is (0, 0, 5), which an
    // owner without any turn leaves as it is.
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, offset + 4 * c, lf(rdram, D + B::position + 4 * c) - lf(rdram, P + 4 * c));
    // The three results are laid out as a pose, with position at 0, forward at 0x0C and up at
    // 0x18, because the last call reads them in that form.
    support::call(rdram, ctx, func_80013E38, {inverse, offset, relative});
    support::call(rdram, ctx, func_80013E38, {inverse, D + B::forward, relative + 0x0C});
    support::call(rdram, ctx, func_80013E38, {inverse, D + B::up, relative + 0x18});
    support::call(rdram, ctx, func_800513B0, {D + B::relative_pose, relative, support::float_gpr(one)});
}

// Unlike the kind-50 object, a cover has no placement to release, so only the address lists and
// the instance go back. The instance is zero when the model could not be made.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, D + B::lights + S::lists)});
    const gpr instance = mips::lw(rdram, D + B::instance);
    if (instance != 0) support::call(rdram, ctx, func_8004F000, {instance});
}

void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, float dt, const support::Frame& frame) {
    const gpr P = owner_pose(rdram, ctx, D);
    // The owner has ended: there is no pose to ride on.
    if (P == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr M = frame.slot(owner_slot), world = frame.slot(owner_inverse_slot);
    // The owner's matrix is built at scale 1, so the owner's size does not stretch the cover's
    // offset. The translation stays in this time, as the result must be in world space.
    support::call(rdram, ctx, func_800513B0, {M, P, support::float_gpr(1.0f)});
    // The inverse is needed only in create, so its place on the stack serves for the world matrix
    // here.
    support::call(rdram, ctx, func_80013C14, {M, D + B::relative_pose, world});
    support::call(rdram, ctx, func_80051578, {D + B::pose, world});
    // The owner's pose has the same layout as the block's, so the velocity lies at the same
    // distance from its start. answer_hit passes this copy to the hit sound.
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, D + B::velocity + 4 * c, mips::lw(rdram, P + B::velocity - B::pose + 4 * c));
    // Runs whether or not the cover was drawn, so a flash also runs its course out of view.
    support::call(rdram, ctx, func_8006F880, {D + B::lights, support::float_gpr(dt)});
}

// The slot test comes before the argument is read or the visibility test made, so a resting cover
// costs little.
void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr argument) {
    // All slots off is the cover's resting look: nothing to draw.
    bool lit = false;
    for (std::uint32_t i = 0; i < S::slot_count; ++i) lit = lit || mips::load_u16(rdram, D + B::lights + S::slot(i) + L::mode) != 0;
    if (!lit) return;
    const gpr view = mips::lw(rdram, support::checked(handler_name, argument, 4));
    const gpr instance = mips::lw(rdram, D + B::instance);
    const gpr visible = support::call(rdram, ctx, func_80050C70,
                                      {view, instance, D + B::position, support::float_gpr(lf(rdram, D + B::radius))});
    if (visible == 0) return;
    // The pose changes with the owner, so the matrix is built again for every visible draw. This
    // call takes the address of three scales, where the kind-50 object passes a single one.
    support::call(rdram, ctx, func_80051484, {instance + ModelInstance::part(0) + ModelNode::matrix, D + B::pose, D + B::scale});
    support::call(rdram, ctx, func_8006F518, {D + B::lights});
    translated::sky::push_part(rdram, support::checked(handler_name, view, 4), instance + ModelInstance::parts);
}

}  // namespace

// Follows the kind-50 handler: create runs without looking at the data word, end runs for any
// stored block, and the other messages also need an instance. The result is 1 for every message.
[[gnu::noinline]] void func_8007076C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    support::Frame frame(rdram, ctx, cover_frame, cover_ra);
    if (message >= task_msg_create && message <= task_msg_hit) {
        const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
        if (message == task_msg_create) {
            create(rdram, ctx, record, argument, frame);
        } else if (const gpr data = mips::lw(rdram, record + GameTaskRecord::data); data != 0) {
            const gpr D = support::checked(handler_name, data, B::size);
            if (message == task_msg_end) {
                end(rdram, ctx, D);
            } else if (mips::lw(rdram, D + B::instance) != 0) {
                switch (message) {
                    case task_msg_step:
                        // The step's argument is the address of a float, not the time step itself.
                        update(rdram, ctx, record, D, lf(rdram, support::checked(handler_name, argument, 4)), frame);
                        break;
                    case task_msg_draw: draw(rdram, ctx, D, argument); break;
                    case task_msg_hit:
                        // The flash is always allowed, since no trigger competes for the slots.
                        // Only the flash constants and the sound's roll-off differ from the
                        // kind-50 object's.
                        answer_hit(handler_name, rdram, ctx, frame, D, argument, true, C::hit, C::hit_direction_scale,
                                   C::sound_rolloff);
                        break;
                    default: break;
                }
            }
        }
    }
    ctx->r[mips::v0] = 1;
}
