// The front end's 3D model pieces: the emblem model and its instances over
// the empty profile slots and on the outcome screen, and named parts of the
// two background models drawn with one animated matrix. Each piece goes on
// a chain of the front-end view for its next drawing.
#include <cmath>

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/frontend.h"
#include "records/main_menu.h"
#include "records/math_records.h"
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
using translated::support::image_double;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using K = ModelPieceData;


// The routines the pieces call, with the game's float conventions.
class Pieces {
public:
    Pieces(std::uint8_t* rdram, RegisterContext* ctx) : rdram_(rdram), ctx_(ctx) {}

    // The constants stay in the game's image and are read again at each use, so a change to one
    // image word reaches all the formulas that name its address.
    float k(std::uint32_t address) const { return image_float(rdram_, address); }
    float sine(float x) { return call_float(rdram_, ctx_, func_8002B2E0, x); }
    float cosine(float x) { return call_float(rdram_, ctx_, func_80025000, x); }
    float ease(float x) { return call_float(rdram_, ctx_, func_8005AD34, x); }
    float remainder(float x, float y) { return translated::main_menu::remainder(rdram_, ctx_, x, y); }
    // The routines below call this first on a matrix, before any rotation or translation. In two
    // of them the matrix is a bare stack slot that nothing has written to yet.
    void scale(gpr m, float x, float y, float z) {
        call(rdram_, ctx_, func_800180F0, {m, float_gpr(x), float_gpr(y), float_gpr(z)});
    }
    void scale_by(gpr m, float s) { call(rdram_, ctx_, func_80017E80, {m, float_gpr(s), float_gpr(s), float_gpr(s)}); }
    void rotate_x(gpr m, float a) { call(rdram_, ctx_, func_80017EDC, {m, float_gpr(a)}); }
    void rotate_y(gpr m, float a) { call(rdram_, ctx_, func_80017F78, {m, float_gpr(a)}); }
    void rotate_z(gpr m, float a) { call(rdram_, ctx_, func_80018014, {m, float_gpr(a)}); }
    // The three offsets are raw words and not floats: a caller passes float bits through
    // float_gpr, a constant that is already a bit pattern, or 0, which is also the pattern of
    // 0.0f.
    void translate(gpr m, gpr x, gpr y, gpr z) { call(rdram_, ctx_, func_80017E4C, {m, x, y, z}); }

    // The named part `number` of the instance, given matrix m and pushed on
    // the view's chain.
    void place_part(const char* routine, gpr instance, gpr name, std::uint32_t number, gpr m, gpr view) {
        // The name is built in the caller's stack buffer and then looked up in the instance, so
        // the buffer is free again for the next part once this call is over.
        call(rdram_, ctx_, sprintf_vantor, {name, addr(FrontendScene::part_name_format), number});
        const gpr part = required(rdram_, routine, call(rdram_, ctx_, func_80050C98, {instance, name, 0}),
                                  "no part named", mips::lo32(name));
        // The part gets its own copy of the matrix, word by word. One stack matrix can therefore
        // serve several parts, and it need not outlive the routine that built it.
        for (std::uint32_t i = 0; i < mtx43::size; i += 4)
            mips::sw(rdram_, part + ModelNode::matrix + i, mips::lw(rdram_, m + i));
        push_part(rdram_, view + view_record::root, part);
    }

    // Draws the view and starts its chain anew.
    void draw(gpr view) {
        // The root is cleared only after the drawing calls. Without the clearing, the parts just
        // drawn would still head the chain when the next ones are pushed.
        call(rdram_, ctx_, func_80011394, {view});
        call(rdram_, ctx_, func_800127AC, {});
        mips::sw(rdram_, view + view_record::root, 0);
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
};

// The global holds a pointer to the instance and is not the instance itself, so it must have been
// filled before any drawing routine gets this far.
gpr instance_at(std::uint8_t* rdram, const char* routine, std::uint32_t global) {
    return checked(routine, mips::lw(rdram, addr(global)), ModelInstance::one_part_size);
}

}  // namespace

namespace translated::main_menu {

}  // namespace translated::main_menu

// Makes the emblem instances that the two emblem routines below look up. A nonzero first argument
// asks for E::count of them and zero for one; a nonzero second argument also prepares the named
// mesh of instance 0.
void ovl1_func_800B01E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B01E8");
    using E = EmblemModel;
    const bool three = mips::lo32(ctx->r[mips::a0]) != 0;
    const bool prepare_part = mips::lo32(ctx->r[mips::a1]) != 0;
    const Frame frame(rdram, ctx, 32, 28);
    call(rdram, ctx, func_8004DCEC, {addr(E::asset), 0, 0, 0});
    // With a single instance the other entries of the table are not written, so a routine that
    // walks all the slots needs the larger setup.
    for (std::uint32_t i = 0; i < (three ? E::count : 1); ++i) {
        const gpr instance = required(rdram, "ovl1_func_800B01E8", call(rdram, ctx, func_8004E714, {addr(E::model)}),
                                      "no instance of the model", E::model);
        mips::sw(rdram, addr(E::instance(i)), instance);
        call(rdram, ctx, func_80050DC0, {instance, 0, E::part_flags, 0});
        if (three) call(rdram, ctx, func_80050DC0, {instance, 0, E::shared_flags, 0});
    }
    // The pointer is cleared here, yet ovl1_func_800B07F8 follows it to reach the mesh. That
    // routine therefore needs a setup made with a nonzero second argument.
    if (!prepare_part) {
        mips::sw(rdram, addr(E::part), 0);
        return;
    }
    const gpr part = required(rdram, "ovl1_func_800B01E8",
                              call(rdram, ctx, func_80050D5C, {mips::lw(rdram, addr(E::instance(0))), addr(E::part_name)}),
                              "no mesh named", E::part_name);
    const gpr mesh = translated::support::checked("ovl1_func_800B01E8", mips::lw(rdram, part + MeshNameEntry::mesh),
                                                  ModelMesh::size);
    // The clearing comes before the setting, so a bit present in both masks ends up set. The other
    // flags of the mesh keep their values.
    mips::sw(rdram, mesh + ModelMesh::flags,
             (mips::lw(rdram, mesh + ModelMesh::flags) & ~gpr{E::mesh_cleared}) | E::mesh_set);
    call(rdram, ctx, func_80050E04, {mesh, E::every_material, mips::lhu(rdram, addr(frontend_shading_texture))});
    mips::sw(rdram, addr(E::part), part);
}

// Places one emblem over each slot whose empty_picture byte is set, at a size made from the shared
// visibility v and the slot's own depth, time and opacity. Slot i uses emblem instance i.
void ovl1_func_800B0AAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B0AAC");
    constexpr const char* routine = "ovl1_func_800B0AAC";
    using F = FrontendSlot;
    const float v = gpr_float(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 48, 44);
    Pieces p(rdram, ctx);
    // Written as a negated comparison, the test also returns when v is not a number.
    if (!(v > p.k(K::slots_visible))) return;
    for (std::uint32_t i = 0; i < F::count; ++i) {
        const gpr slot = addr(F::at(i));
        if (mips::lbu(rdram, slot + F::empty_picture) == 0) continue;
        const float depth = load_float(rdram, slot + F::depth);
        // The size is a plain product, so one factor at zero makes it zero. With a smallest size
        // that is not negative, the slot is then skipped, and its spin stands still as well.
        const float s = v * p.k(K::slot_scale) * depth * load_float(rdram, slot + F::time) *
                        load_float(rdram, slot + F::opacity);
        if (!(s > p.k(K::smallest))) continue;
        const float x = mips::cvt_s_w(mips::lo32(mips::lh(rdram, slot + F::x)));
        const float y = mips::cvt_s_w(mips::lo32(mips::lh(rdram, slot + F::y)));
        // The slot's halfword position is shifted first and scaled afterwards. The vertical one
        // takes a further shift after the scaling, so y_offset is in the slot's units and y_shift
        // in the scaled ones.
        const float X = (p.k(K::x_offset) + x) * p.k(K::x_scale);
        const float Y = (p.k(K::y_offset) + y) * p.k(K::y_scale) - p.k(K::y_shift);
        const gpr instance = instance_at(rdram, routine, EmblemModel::instance(i));
        const gpr m = instance + ModelInstance::matrix;
        p.scale(m, s, s, s);
        p.rotate_x(m, p.k(K::quarter_turn));
        // The angle grows at each drawing by a fixed step and a share that follows the slot's
        // depth. It lives in the slot record, which lets every slot turn at its own pace.
        const float a = load_float(rdram, slot + F::spin) + depth * p.k(K::spin_per_depth) + p.k(K::spin_step);
        store_float(rdram, slot + F::spin, a);
        // The angle is reduced by quarter_turn and then centred, so r can be negative. Its size,
        // divided by the span in double precision and narrowed to float, is what the easing
        // receives.
        const float r = p.remainder(a, p.k(K::quarter_turn)) - p.k(K::spin_centre);
        const float eased = p.ease(mips::cvt_s_d(static_cast<double>(std::fabs(r)) / image_double(rdram, K::spin_span)));
        // The correction is added to the stored angle after r has been taken from it. This frame
        // is thus drawn with the uncorrected angle, and the correction shows from the next one on.
        store_float(rdram, slot + F::spin, load_float(rdram, slot + F::spin) + p.k(K::spin_correction) * eased);
        p.rotate_y(m, r);
        p.rotate_z(m, p.k(K::quarter_turn));
        p.translate(m, float_gpr(X), float_gpr(Y), mips::sx32(FrontendScene::draw_depth));
        push_part(rdram, addr(FrontendScene::emblem_chain), instance + ModelInstance::parts);
    }
}

// Draws the single emblem of the outcome screen: v sets its size and part of its turn, and t moves
// the light, the point and the sway. The piece is left on the view's chain.
void ovl1_func_800B07F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B07F8");
    constexpr const char* routine = "ovl1_func_800B07F8";
    const gpr view = checked(routine, ctx->r[mips::a0], view_record::matrix + mtx43::size);
    const float v = gpr_float(ctx->r[mips::a1]);
    const float t = gpr_float(ctx->r[mips::a2]);
    const Frame frame(rdram, ctx, 48, 44);
    Pieces p(rdram, ctx);
    if (!(v > p.k(K::outcome_visible))) return;
    // Sine and cosine of one angle give a direction that turns in the x-y plane at constant
    // length, with z held at zero.
    const float a = t / p.k(K::light_period);
    // The second light's direction turns.
    const gpr light = addr(FrontendLightSet::outcome + FrontendLightSet::second + SceneLight::world_direction);
    store_float(rdram, light, p.sine(a));
    store_float(rdram, light + 4, p.cosine(a));
    store_float(rdram, light + 8, 0.0f);
    call(rdram, ctx, func_800188D0, {light});
    const gpr point = frame.slot(0x18);
    const float radius = p.k(K::point_radius);
    // The x and y terms share a radius but multiply t by different constants, while z swings about
    // point_offset by point_depth. The factors k654 and k658 are common to all three, so changing
    // one alters the whole path.
    store_float(rdram, point, radius * p.cosine(t * p.k(K::k650) * p.k(K::k654) / p.k(K::k658)));
    store_float(rdram, point + 4, radius * p.sine(t * p.k(K::k65C) * p.k(K::k654) / p.k(K::k658)));
    store_float(rdram, point + 8, p.k(K::point_depth) * p.sine(t * p.k(K::k654) / p.k(K::k658)) + p.k(K::point_offset));
    const gpr instance = instance_at(rdram, routine, EmblemModel::instance(0));
    const gpr part = checked(routine, mips::lw(rdram, addr(EmblemModel::part)), MeshNameEntry::size);
    // This call receives the instance's matrix as the previous drawing left it, because the matrix
    // is rebuilt only further down. Moving the call below that would change its input.
    call(rdram, ctx, func_8004ADA0, {mips::lw(rdram, part + MeshNameEntry::mesh), instance + ModelInstance::matrix, point});
    const gpr m = instance + ModelInstance::matrix;
    const float s = v * p.k(K::k66C) * p.k(K::k670);
    p.scale(m, s, s, s);
    // Two sines with different divisors are added to a resting angle, which keeps the sway from
    // looking like one simple swing. The resting angle k658 is also the divisor in the point's
    // path above.
    p.rotate_x(m, p.sine(t / p.k(K::k674)) * p.k(K::k67C) + p.k(K::k658) + p.k(K::k680) * p.sine(t / p.k(K::k678)));
    p.rotate_y(m, p.sine(t / p.k(K::k688)) * p.k(K::k650) + p.sine(t / p.k(K::k684)) * p.k(K::k67C));
    p.rotate_z(m, p.k(K::k68C) * p.ease(v) + p.k(K::k658));
    p.translate(m, 0, mips::sx32(K::outcome_y), mips::sx32(FrontendScene::draw_depth));
    // The view is pointed at the outcome lights, whose second direction was updated above, before
    // the piece joins its chain.
    mips::sw(rdram, view + view_record::lights, addr(FrontendLightSet::outcome));
    call(rdram, ctx, func_80050DC0, {instance, 0, 0x20, 0x100000});
    push_part(rdram, view + view_record::root, instance + ModelInstance::parts);
}

// Builds one matrix for all the numbered parts of the first background model. Here v is the
// visibility, t drives the sway, and u drives a pulse in size together with an additional turn.
void ovl1_func_800B05A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B05A8");
    constexpr const char* routine = "ovl1_func_800B05A8";
    const gpr view = checked(routine, ctx->r[mips::a0], view_record::matrix + mtx43::size);
    const float v = gpr_float(ctx->r[mips::a1]);
    const float t = gpr_float(ctx->r[mips::a2]);
    const float u = gpr_float(ctx->r[mips::a3]);
    const Frame frame(rdram, ctx, 0x68, 0x64);
    Pieces p(rdram, ctx);
    if (!(v > p.k(K::first_visible))) return;
    const gpr m = frame.slot(0x18);
    const gpr name = frame.slot(0x48);
    const float w = v * p.k(K::first_scale);
    p.scale(m, w, w, w);
    float e = p.ease(u);
    // The eased value is folded: above k624 it is replaced by k628 minus itself, so it turns back
    // while u runs on. The size is reduced in proportion to this folded value.
    if (e > p.k(K::k624)) e = p.k(K::k628) - e;
    p.scale_by(m, p.k(K::k630) - e / p.k(K::k62C));
    p.rotate_x(m, p.sine(t / p.k(K::k634)) * p.k(K::k638) + p.k(K::k63C));
    p.rotate_y(m, p.sine(t / p.k(K::k640)) * p.k(K::k638));
    p.rotate_z(m, p.ease(v) * p.k(K::k644));
    // The turns from v and u are applied one after the other about the same axis, with the same
    // constant for both.
    p.rotate_z(m, p.ease(u) * p.k(K::k644));
    // The word k624 is both the fold point of the pulse above and the height here, so it can't be
    // changed for one purpose alone.
    p.translate(m, 0, float_gpr(p.k(K::k624)), mips::sx32(FrontendScene::draw_depth));
    const gpr instance = instance_at(rdram, routine, MainMenuModels::first);
    // The part numbers run downwards, from first_parts - 1 to 0, and so the parts are pushed in
    // that order.
    for (std::uint32_t k = 0; k < FrontendScene::first_parts; ++k)
        p.place_part(routine, instance, name, FrontendScene::first_parts - 1 - k, m, view);
}

// Draws the second background model in two passes with the same matrix. The first pass is drawn
// here by itself and the second is left on the chain.
void ovl1_func_800B033C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B033C");
    constexpr const char* routine = "ovl1_func_800B033C";
    const gpr view = checked(routine, ctx->r[mips::a0], view_record::matrix + mtx43::size);
    const float v = gpr_float(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 0x68, 0x64);
    Pieces p(rdram, ctx);
    // This comes before the visibility test: whatever the chain already holds is drawn and cleared
    // even when the model itself is not shown.
    p.draw(view);
    if (!(v > p.k(K::second_visible))) return;
    const gpr m = frame.slot(0x18);
    const gpr name = frame.slot(0x48);
    // The x and z factors are the same constant, and only the height has its own.
    p.scale(m, p.k(K::second_x) * v, p.k(K::second_y) * v, p.k(K::second_x) * v);
    const float T = load_float(rdram, addr(FrontendScene::screen_time));
    p.rotate_x(m, 2.0f * p.sine(T / p.k(K::k60C)) + p.k(K::k610));
    p.rotate_y(m, p.k(K::k618) * p.sine(T / p.k(K::k614)));
    p.translate(m, 0, mips::sx32(K::second_lift), mips::sx32(K::second_depth));
    const gpr instance = instance_at(rdram, routine, MainMenuModels::second);
    // With k at 0 and 1 this places parts 1 and 0, and the loop after the drawing places 3 and 2.
    // The subtraction is unsigned, so second_parts can't go above 2 without wrapping the number
    // here.
    for (std::uint32_t k = 0; k < FrontendScene::second_parts; ++k) p.place_part(routine, instance, name, 1 - k, m, view);
    p.draw(view);
    // The second pass stays on the chain for the screen's next drawing.
    for (std::uint32_t k = 0; k < FrontendScene::second_parts; ++k) p.place_part(routine, instance, name, 3 - k, m, view);
}
