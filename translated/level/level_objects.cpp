// The task of a placed object that is a plain model: built from its level
// record, kept while the activation centre stays near, drawn when visible,
// and filed back into the object grid when it ends.
#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "level/level.h"
#include "level/level_support.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "tasks/tasks.h"

using namespace translated::records;
using translated::support::call;
using translated::support::call_address;
using translated::support::load_float;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

// Shared with create, so that a failed check there is reported under the handler's name too.
constexpr const char* handler = "func_8003EB30";
using Data = LevelObjectTaskData;

void end_own_task(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
}

// One byte of the task data doubles as the marker for "none"; step and draw both ask here before
// they pass the attachments on.
bool has_attachments(std::uint8_t* rdram, gpr data) {
    return mips::lbu(rdram, data + Data::attachments) != Data::no_attachments;
}

// Returns the handler's v0.
gpr create(std::uint8_t* rdram, RegisterContext* ctx, const translated::support::Frame& frame, gpr task, gpr data, gpr R) {
    translated::support::checked(handler, R, LevelObjectRecord::size);
    gpr name = mips::lw(rdram, R + LevelObjectRecord::model_name);
    // During a cutscene the callee gets a buffer for another model name, and a nonzero result
    // selects it. The buffer lies in the handler's own frame, at bytes 32 to 47 of 56, which is
    // why the frame is passed in; it is good only until the handler returns.
    if (mips::lbu(rdram, addr(game_cutscene_active)) == 1) {
        const gpr buffer = frame.slot(32);  // 16 bytes
        if (call_address(rdram, ctx, cutscene_model_name_entry, {name, buffer, R + LevelRecord::position, 0}).v0() != 0) {
            name = buffer;
        }
    }
    const gpr instance = call(rdram, ctx, func_8004E714, {name});
    // Stored before the test, so that after a failed creation the end message finds 0 here and
    // skips the release, which would otherwise read a record word that was not yet set.
    mips::sw(rdram, data + Data::instance, instance);
    if (instance == 0) {
        end_own_task(rdram, ctx, task);
        return 0;
    }
    mips::sh(rdram, instance + ModelInstance::flags, mips::lhu(rdram, instance + ModelInstance::flags) | ModelInstance::keeps_slot);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The task keeps its own copy of the position; the range test, the draw call and the
        // task's object pointer all use this copy and not the record.
        mips::sw(rdram, data + Data::position + 4 * i, mips::lw(rdram, R + LevelRecord::position + 4 * i));
    }
    // The calls below all take this one matrix, in the order angles, scale, position. Matrix
    // products depend on their order, so the calls should not be rearranged.
    const gpr M = instance + ModelInstance::part(0) + ModelNode::matrix;
    auto word = [&](std::uint32_t field) { return mips::lw(rdram, R + field); };
    call(rdram, ctx, func_80018128, {M, word(LevelObjectRecord::angles)});
    call(rdram, ctx, func_80017F78, {M, word(LevelObjectRecord::angles + 4)});
    call(rdram, ctx, func_80018014, {M, word(LevelObjectRecord::angles + 8)});
    call(rdram, ctx, func_80017E80, {M, word(LevelObjectRecord::scale), word(LevelObjectRecord::scale + 4), word(LevelObjectRecord::scale + 8)});
    call(rdram, ctx, func_80017E4C, {M, word(LevelObjectRecord::x), word(LevelObjectRecord::y), word(LevelObjectRecord::z)});
    mips::sw(rdram, task + GameTaskRecord::object, data + Data::position);
    mips::sw(rdram, task + GameTaskRecord::instance, instance);
    call(rdram, ctx, func_80035A54, {mips::lhu(rdram, addr(ObjectListHeads::at(placed_object_list_index))), task});
    mips::sw(rdram, data + Data::out_of_range, 0);
    mips::sw(rdram, data + Data::record, R);
    // The largest scale sizes the bounding sphere; ties go to x over the
    // others and to z over y.
    const float sx = load_float(rdram, R + LevelObjectRecord::scale);
    const float sy = load_float(rdram, R + LevelObjectRecord::scale + 4);
    const float sz = load_float(rdram, R + LevelObjectRecord::scale + 8);
    // Scales of 2, 3, 3 fail sy > sz and give z; 2, 2, 1 fail both outer tests and stay with x,
    // which has no flag of its own and leaves 0. The comparison is signed, so a negative scale
    // counts as small.
    float largest = sx;
    std::uint32_t flag = 0;
    if (sy > sx) {
        if (sy > sz) {
            largest = sy;
            flag = ModelInstance::largest_scale_y;
        } else {
            largest = sz;
            flag = ModelInstance::largest_scale_z;
        }
    } else if (sz > sx) {
        largest = sz;
        flag = ModelInstance::largest_scale_z;
    }
    // The flags are loaded again and combined, which preserves the bit set earlier and whatever
    // else the halfword holds by now.
    mips::sh(rdram, instance + ModelInstance::flags, mips::lhu(rdram, instance + ModelInstance::flags) | flag);
    const gpr model = mips::lw(rdram, instance + ModelInstance::model);
    // With scales 1, 2, 1.5 and a model value of 10 the stored radius is 20. The draw message
    // hands it on with the position.
    translated::support::store_float(rdram, data + Data::radius, largest * load_float(rdram, model + ModelRecord::radius_scale));
    call(rdram, ctx, func_80065E08, {data + Data::attachments, instance});
    return 1;
}

}  // namespace

// The message is the low 16 bits of a1, and the meaning of a2 depends on it: the level record for
// create, a pointer whose first word is passed on for step and draw, a hit record for hit. The
// result is 1 except when creation fails, which gives 0.
[[gnu::noinline]] void func_8003EB30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003EB30");
    const gpr task = translated::support::checked(handler, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    const translated::support::Frame frame(rdram, ctx, 56, 52);
    const gpr data = mips::lw(rdram, task + GameTaskRecord::data);
    ctx->r[mips::v0] = 1;
    switch (message) {
    case task_msg_create: {
        // The checked length runs up to and including the first attachments byte.
        translated::support::checked(handler, data, Data::attachments + 1);
        const gpr result = create(rdram, ctx, frame, task, data, argument);
        ctx->r[mips::v0] = result;
        return;
    }
    case task_msg_end: {
        const gpr instance = mips::lw(rdram, data + Data::instance);
        // Zero means that creation got no model instance, so there is nothing to file back or
        // release.
        if (instance != 0) {
            const gpr R = mips::lw(rdram, data + Data::record);
            call(rdram, ctx, func_8003D9B0, {R, R + LevelRecord::position});
            // This call still takes the instance, so it comes before the one that gives the
            // instance up.
            call(rdram, ctx, func_800675F8, {data + Data::attachments, instance});
            call(rdram, ctx, func_8004F000, {instance});
        }
        mips::sh(rdram, task + GameTaskRecord::own, no_task);
        break;
    }
    case task_msg_step: {
        const gpr centre = translated::level::activation_centre(rdram, ctx, true);
        if (call(rdram, ctx, func_8003F13C, {centre, data + Data::position}) == 1) {
            // Coming back into range restarts the count, so only consecutive steps out of range
            // end the task. With a limit of 3, the steps out, out, near, out would count 1, 2, 0,
            // 1.
            mips::sw(rdram, data + Data::out_of_range, 0);
        } else {
            const std::uint32_t steps = lo32(mips::lw(rdram, data + Data::out_of_range)) + 1;
            mips::sw(rdram, data + Data::out_of_range, steps);
            if (steps == Data::steps_to_end) {
                end_own_task(rdram, ctx, task);
                ctx->r[mips::v0] = 1;
                // Returning here keeps the attachments from being stepped after the task has been
                // told to end.
                return;
            }
        }
        if (has_attachments(rdram, data)) {
            call(rdram, ctx, func_800676E0,
                 {data + Data::attachments, mips::lw(rdram, data + Data::instance),
                          mips::lw(rdram, translated::support::checked(handler, argument, 4))});
        }
        break;
    }
    case task_msg_draw: {
        const gpr instance = mips::lw(rdram, data + Data::instance);
        const gpr drawn = call(rdram, ctx, func_8004F4F0,
                               {mips::lw(rdram, translated::support::checked(handler, argument, 4)), instance,
                                data + Data::position, mips::lw(rdram, data + Data::radius)});
        // Attachments follow the model: when the draw call returns 0 they are not drawn either.
        if (drawn != 0 && has_attachments(rdram, data)) {
            call(rdram, ctx, func_80066428, {data + Data::attachments, instance, argument});
        }
        break;
    }
    case task_msg_hit: {
        // The hit record holds the marker's address, not its value, so that address is checked for
        // a halfword before it is read.
        const gpr marker = translated::support::checked(handler, argument + HitRecord::marker, 2);
        if (mips::lhu(rdram, marker) != no_task) mips::sh(rdram, marker, no_task);
        break;
    }
    default:
        break;
    }
    // Set again because the calls above can leave their own results in v0.
    ctx->r[mips::v0] = 1;
}
