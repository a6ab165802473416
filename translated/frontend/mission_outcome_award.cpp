// The outcome screen's award model: three numbered parts of one instance,
// loaded once, turned under a turning light every frame and given
// reflection-mapped texture coordinates seen from a wandering eye.
#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "frontend/mission_outcome.h"
#include "frontend/reflection_map.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/mission_outcome.h"
#include "records/model_mesh.h"
#include "sdk/sdk_format.h"
#include "sky/sky_support.h"

using mips::addr;
using mips::gpr;
using translated::sky::push_part;
using translated::main_menu::required;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using A = AwardModel;

// Fixed at compile time and shared by the three parts; what differs per part is the mesh and the
// scale that ovl1_func_800B92F0 receives.
constexpr translated::reflection::Mapping award_mapping{
    ReflectionCache::numbers,        ReflectionCache::normals,  AwardReflection::position_scale,
    AwardReflection::centre, AwardReflection::coordinate_scale, AwardReflection::threshold};

// The part named with `number` in the instance.
gpr named_part(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr instance, gpr name, std::uint32_t number) {
    // The formatted name overwrites the caller's buffer on each call, so one buffer serves a whole
    // loop but holds just the latest name.
    call(rdram, ctx, sprintf_vantor, {name, addr(A::part_name_format), number});
    return checked(routine,
                   required(rdram, routine, call(rdram, ctx, func_80050C98, {instance, name, 0}), "no part named",
                            mips::lo32(name)),
                   ModelNode::size);
}

// Valid only after ovl1_func_800B6D0C has stored the instance.
gpr award_instance(std::uint8_t* rdram, const char* routine) {
    return checked(routine, mips::lw(rdram, addr(A::instance)), ModelInstance::one_part_size);
}

}  // namespace

void ovl1_func_800B6D0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B6D0C");
    constexpr const char* routine = "ovl1_func_800B6D0C";
    const Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr name = frame.slot(0x18);
    call(rdram, ctx, func_8004DCEC, {addr(A::asset), 0, 0, 0});
    const gpr instance =
        required(rdram, routine, call(rdram, ctx, func_8004E714, {addr(A::model)}), "no instance of the model", A::model);
    mips::sw(rdram, addr(A::instance), instance);
    call(rdram, ctx, func_80050DC0, {instance, 0, A::instance_flags, 0});
    for (std::uint32_t i = 0; i < A::parts; ++i) {
        // The part's meshes entry leads on through its shared field to the mesh itself. That
        // address is kept in A::mesh(i), so the frame routine reaches the mesh without another
        // search by name.
        const gpr part = named_part(rdram, ctx, routine, instance, name, i);
        const gpr entry = checked(routine, mips::lw(rdram, part + ModelNode::meshes), ModelMesh::size);
        const gpr mesh = checked(routine, mips::lw(rdram, entry + ModelMesh::shared), ModelMesh::size);
        mips::sw(rdram, addr(A::mesh(i)), mesh);
        // Clears the keep_lists bits and leaves the others; the complement is taken at register
        // width so that no upper flag is lost.
        mips::sw(rdram, mesh + ModelMesh::flags, mips::lw(rdram, mesh + ModelMesh::flags) & ~gpr{A::keep_lists});
        call(rdram, ctx, func_80050E04, {mesh, A::every_material, mips::lhu(rdram, addr(A::material))});
    }
    call(rdram, ctx, ovl1_func_800B01E8, {0, 1});
}

void ovl1_func_800B6E28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B6E28");
    constexpr const char* routine = "ovl1_func_800B6E28";
    const gpr view = checked(routine, ctx->r[mips::a0], view_record::matrix + mtx43::size);
    const float e = gpr_float(ctx->r[mips::a1]);
    const float angle = gpr_float(ctx->r[mips::a2]);
    const float swing = gpr_float(ctx->r[mips::a3]);
    const Frame frame(rdram, ctx, 0x88, 0x84);
    const auto k = [&](std::uint32_t address) { return image_float(rdram, address); };
    // At or below the threshold nothing is pushed on the view's chain, so the model is absent from
    // that frame. Written as a negated comparison, it also returns for a NaN.
    if (!(e > k(A::k50))) return;
    const auto sine = [&](float x) { return call_float(rdram, ctx, func_8002B2E0, x); };
    const auto cosine = [&](float x) { return call_float(rdram, ctx, func_80025000, x); };
    const auto ease = [&](float x) { return call_float(rdram, ctx, func_8005AD34, x); };
    const gpr eye = frame.slot(0x18);
    const gpr m = frame.slot(0x28);
    const gpr name = frame.slot(0x58);

    // The light turns with the model.
    const float a = angle / k(A::k54);
    const gpr first = addr(FrontendLightSet::other + SceneLight::world_direction);
    const gpr second = addr(FrontendLightSet::other + FrontendLightSet::second + SceneLight::world_direction);
    store_float(rdram, first + 8, k(A::k58));
    // With a fixed third component, the sine and cosine pair moves this direction round a circle:
    // an a of 0 gives (0, 1, k58) before func_800188D0 works on it.
    store_float(rdram, second, sine(a));
    store_float(rdram, second + 4, cosine(a));
    store_float(rdram, second + 8, k(A::k58));
    call(rdram, ctx, func_800188D0, {first});
    call(rdram, ctx, func_800188D0, {second});
    mips::sw(rdram, view + view_record::lights, addr(FrontendLightSet::other));

    const gpr instance = award_instance(rdram, routine);
    call(rdram, ctx, func_80050DC0, {instance, 0, A::frame_flags, A::frame_bits});

    const float turn = k(A::k60) / k(A::k64);
    // The eye drifts in a box: x within k6C of 0, y within k70 of 0 and z within k58 of k74. The
    // factors k5C and k68 give x and y their own rates against z, while turn scales the three
    // angles alike.
    store_float(rdram, eye, k(A::k6C) * cosine(angle * k(A::k5C) * turn));
    store_float(rdram, eye + 4, k(A::k70) * sine(angle * k(A::k68) * turn));
    store_float(rdram, eye + 8, k(A::k74) + k(A::k58) * sine(angle * turn));
    const float scales[A::parts] = {k(A::k58), k(A::k78), k(A::k7C)};
    for (std::uint32_t i = 0; i < A::parts; ++i)
        call(rdram, ctx, ovl1_func_800B92F0,
             {mips::lw(rdram, addr(A::mesh(i))), instance + ModelInstance::matrix, eye, float_gpr(scales[i])});

    const float s = e * k(A::k80);
    call(rdram, ctx, func_800180F0, {m, float_gpr(s), float_gpr(s), float_gpr(s)});
    // Folds the eased swing: past k58 the value is counted back from k7C, so t falls as the eased
    // swing goes on rising. The outcome screen's loop passes a swing of 0.
    float t = ease(swing);
    if (t > k(A::k58)) t = k(A::k7C) - t;
    const float u = k(A::k7C) - t / k(A::k84);
    call(rdram, ctx, func_80017E80, {m, float_gpr(u), float_gpr(u), float_gpr(u)});
    call(rdram, ctx, func_80017EDC, {m, float_gpr(k(A::k64) + k(A::k78) * sine(angle / k(A::k88)))});
    call(rdram, ctx, func_80017F78, {m, float_gpr(k(A::k78) * sine(angle / k(A::k8C)))});
    // The outcome screen passes an e that is already eased, so this term eases it a second time,
    // while the scale above uses it as it came.
    call(rdram, ctx, func_80018014, {m, float_gpr(k(A::k64) + k(A::k90) * ease(e))});
    call(rdram, ctx, func_80018014, {m, float_gpr(k(A::k90) * ease(swing))});
    call(rdram, ctx, func_80017E4C, {m, 0, 0, mips::sx32(A::draw_depth)});

    // Pushed from the last part down, the chain lists the parts 0, 1, 2.
    for (std::uint32_t y = 0; y < A::parts; ++y) {
        const gpr part = named_part(rdram, ctx, routine, instance, name, A::parts - 1 - y);
        // Every part gets a copy of the same matrix: 48 bytes as 12 words, from frame slot 0x28 up
        // to 0x58. A copy is needed because m lies in this routine's stack frame, which is gone
        // when the view is drawn.
        for (std::uint32_t i = 0; i < mtx43::size; i += 4) mips::sw(rdram, part + ModelNode::matrix + i, mips::lw(rdram, m + i));
        push_part(rdram, view + view_record::root, part);
    }
}

// Hands the registers to the shared mapping together with this model's constants; a3 carries the
// scale as float bits, and a slot of this stack frame is lent for the length of the call.
void ovl1_func_800B92F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B92F0");
    const Frame frame(rdram, ctx, 0x48, 0x44);
    translated::reflection::map_mesh(rdram, ctx, "ovl1_func_800B92F0", award_mapping, ctx->r[mips::a0], ctx->r[mips::a1],
                                     ctx->r[mips::a2], gpr_float(ctx->r[mips::a3]), frame.slot(0x18));
}
