// The extras screen's model gallery: one of eighteen models at a time
// grows behind the panel, turns and sways, and after a while (or at Z)
// shrinks away; the next one is one or two entries on, so that a model
// never follows itself.
#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "frontend/frontend_extras.h"
#include "frontend_shared/frontend_shared.h"
#include "heap/heap.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/extras.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "sdk/sdk_routines.h"
#include "sky/sky_support.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using G = GalleryRecord;
using D = GalleryData;
using W = GalleryDraw;
using C = ViewDrawContext;

// Passed to checked() as the name of the routine whose pointer is being tested.
constexpr const char* gallery = "ovl1_func_800BAF08";

// Reads a tuning number from the game image at the moment of use, so the numbers are not copied
// into the C++ source.
float k(std::uint8_t* rdram, std::uint32_t address) { return image_float(rdram, address); }

// The draw context, its sprite record and the part that carries the record
// into the view, made anew each frame. `identity` is 48 bytes of scratch.
void rebuild_fixed_records(std::uint8_t* rdram, RegisterContext* ctx, gpr view, gpr identity) {
    // These three records sit at fixed addresses, so there is one set of them: a second gallery
    // drawn in the same frame would overwrite the first.
    const gpr context = addr(W::context), sprites = addr(W::sprites), part = addr(W::part);
    mips::sw(rdram, context + C::view, view);
    // Each list slot is pointed at its own zeroed word: for i = 2, the word at W::words + 8 goes
    // into the slot at C::sky_list + 8.
    for (std::uint32_t i = 0; i < W::word_count; ++i) {
        const gpr word = addr(W::words + 4 * i);
        mips::sw(rdram, word, 0);
        mips::sw(rdram, context + C::sky_list + 4 * i, word);
    }
    // The identity has to be built before it is passed on, and the context's frame has to be
    // handled before its first three words are read for the part's matrix at the end.
    call(rdram, ctx, func_80017E0C, {identity});
    call(rdram, ctx, func_80051578, {context + C::frame, identity});
    mips::sw(rdram, context + C::point_sprites, sprites);
    for (std::uint32_t f : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights,
                            ModelMesh::vertex_count, ModelMesh::word_18, ModelMesh::geometry})
        mips::sw(rdram, sprites + f, 0);
    // The flags go in after the links and counts are cleared and before func_80012900 receives the
    // record, so that call sees a complete one.
    mips::sw(rdram, sprites + ModelMesh::flags, W::sprite_flags);
    call(rdram, ctx, func_80012900, {sprites});
    for (std::uint32_t f : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child,
                            ModelNode::mesh_word})
        mips::sw(rdram, part + f, 0);
    // The part and the context's point_sprites word both refer to the same sprite record.
    mips::sw(rdram, part + ModelNode::meshes, sprites);
    call(rdram, ctx, func_800180B0,
         {part + ModelNode::matrix, mips::lw(rdram, context + C::frame), mips::lw(rdram, context + C::frame + 4),
          mips::lw(rdram, context + C::frame + 8)});
}

// The companion's point swings round the model with the screen's angle.
void place_companion(std::uint8_t* rdram, RegisterContext* ctx, gpr companion, gpr point) {
    // The screen's running time serves as the angle, so the path depends on the clock alone and
    // keeps no state of its own.
    const float a = load_float(rdram, addr(FrontendScene::screen_time));
    const auto cosine = [&](float x) { return call_float(rdram, ctx, func_80025000, x); };
    const auto sine = [&](float x) { return call_float(rdram, ctx, func_8002B2E0, x); };
    // x and y share the radius kE8 but have separate rate factors, kD8 and kE4, while z swings by
    // kEC about kF0. At a = 0 the point is (kE8, 0, kF0). The products run left to right;
    // regrouping them could change the rounding.
    const float x = k(rdram, D::kE8) * cosine(a * k(rdram, D::kD8) * k(rdram, D::kDC) / k(rdram, D::kE0));
    const float y = k(rdram, D::kE8) * sine(a * k(rdram, D::kE4) * k(rdram, D::kDC) / k(rdram, D::kE0));
    const float z = k(rdram, D::kF0) + k(rdram, D::kEC) * sine(a * k(rdram, D::kDC) / k(rdram, D::kE0));
    // The point overwrites the start of the scratch block that held the identity, which is no
    // longer needed by then.
    store_float(rdram, point, x);
    store_float(rdram, point + 4, y);
    store_float(rdram, point + 8, z);
    call(rdram, ctx, func_8004B780, {companion, point, D::companion_speed});
}

// The shrunk model goes (a word of 0 holds nothing to give back) and the
// next one, one or two entries on, comes in at level 0.
void replace_model(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr values) {
    const gpr instance = mips::lw(rdram, record + G::instance);
    if (instance != 0) call(rdram, ctx, func_8004F000, {instance});
    const gpr old_companion = mips::lw(rdram, record + G::companion);
    if (old_companion != 0) call(rdram, ctx, func_8000227C, {old_companion});
    // The low random bit gives a step of 1 or 2, never 0. With eighteen entries, index 17 and step
    // 2 give 19 % 18 = 1.
    const std::uint32_t step = 1 + (mips::lo32(call(rdram, ctx, func_80003B60, {})) & 1);
    const std::uint32_t index = (mips::lbu(rdram, record + G::index) + step) % GalleryModel::count;
    mips::sb(rdram, record + G::index, index);
    const gpr name = mips::lw(rdram, addr(GalleryModel::at(index) + GalleryModel::model_name));
    const gpr next = call(rdram, ctx, func_8004E714, {name});
    mips::sw(rdram, record + G::instance, next);
    // Cleared before the load is tested: on the early return below, the record would otherwise
    // keep the address of the companion just given back, and the next call would give it back
    // again.
    mips::sw(rdram, record + G::companion, 0);
    if (next == 0) {
        // A model that did not load is never drawn: its turn ends at once
        // and the next frame brings the one after it.
        mips::sb(rdram, record + G::lights, G::no_lights);
        // The state stays at shrinking, so with level 0 any positive dt takes the next frame below
        // zero and back into this function.
        store_float(rdram, record + G::level, 0.0f);
        return;
    }
    mips::sw(rdram, record + G::companion, translated::frontend::gallery_companion(rdram, ctx, next));
    call(rdram, ctx, func_80065E08, {record + G::lights, next});
    // A result of 0 from the name comparison picks out the one model with two moving parts. Each
    // lookup leaves a value in its own scratch word, and both words are read back only after the
    // two calls. The turn is a fifth argument, so it goes in the second list, after the four
    // register arguments.
    if (call(rdram, ctx, func_80007E08, {name, addr(D::flapped_model)}) == 0) {
        const gpr first = call(rdram, ctx, func_80050C98, {next, addr(D::first_part), values});
        const gpr second = call(rdram, ctx, func_80050C98, {next, addr(D::second_part), values + 4});
        call(rdram, ctx, ovl1_func_8009F89C, {first, second, mips::lw(rdram, values), mips::lw(rdram, values + 4)},
             {mips::lw(rdram, addr(D::part_turn))});
    }
    store_float(rdram, record + G::shown_time, 0.0f);
    store_float(rdram, record + G::level, 0.0f);
    // Reached only with a loaded instance, so growing and shown never begin without one.
    mips::sb(rdram, record + G::state, G::growing);
}

}  // namespace

// Allocates and clears the gallery record, loads the file of every table entry and returns the
// record in v0; ovl1_func_800BAF08 takes it back in a1. It starts as a shrinking gallery at level
// 0 with no instance, so the first frame with a positive dt calls replace_model, which finds
// nothing to give back and brings in the first model.
void ovl1_func_800BC468(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC468");
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr record = checked("ovl1_func_800BC468", call(rdram, ctx, func_800020C0, {G::size, 0}), G::size);
    // Clearing goes by whole words, so G::size has to stay a multiple of 4.
    for (std::uint32_t b = 0; b < G::size; b += 4) mips::sw(rdram, record + b, 0);
    for (std::uint32_t i = 0; i < GalleryModel::count; ++i)
        call(rdram, ctx, func_8004DCEC, {mips::lw(rdram, addr(GalleryModel::at(i) + GalleryModel::file_name)), 0, 0, 0});
    call(rdram, ctx, func_8006E5C0, {});
    mips::sb(rdram, record + G::state, G::shrinking);
    // The 16 random bits are read as signed and % keeps the sign: 0xFFFF becomes -1 and is stored
    // as byte 255. That does no harm because replace_model reduces the index again, (255 + 1) % 18
    // = 4, before it reads the table.
    const std::int32_t r = static_cast<std::int16_t>(mips::lo32(call(rdram, ctx, func_80003B60, {})) & 0xFFFF);
    mips::sb(rdram, record + G::index, static_cast<std::uint32_t>(r % static_cast<std::int32_t>(GalleryModel::count)));
    store_float(rdram, record + G::shown_time, 0.0f);
    store_float(rdram, record + G::level, 0.0f);
    mips::sw(rdram, record + G::instance, 0);
    ctx->r[mips::v0] = record;
}

// Runs one gallery frame: rebuilds the draw records, advances the state, turns the model and
// pushes it into the view if it is large enough to see. The cycle is growing, shown, shrinking,
// and then growing again with another model.
void ovl1_func_800BAF08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BAF08");
    const gpr view = ctx->r[mips::a0];
    const gpr record = checked(gallery, ctx->r[mips::a1], G::size);
    // Both floats arrive as raw bits in integer registers, so they are reinterpreted and not
    // converted.
    const float level = gpr_float(ctx->r[mips::a2]);
    const float dt = gpr_float(ctx->r[mips::a3]);
    const Frame frame(rdram, ctx, 0x68, 0x64);
    const gpr scratch = frame.slot(0x18);  // 48 bytes: the identity, then the point and the parts' values
    // Has to come before the switch, whose cases reuse the same scratch block for the companion's
    // point or the parts' values.
    rebuild_fixed_records(rdram, ctx, view, scratch);

    switch (mips::lbu(rdram, record + G::state)) {
        case G::shown: {
            const gpr instance = mips::lw(rdram, record + G::instance);
            const gpr companion = mips::lw(rdram, record + G::companion);
            if (companion != 0) place_companion(rdram, ctx, companion, scratch);
            // replace_model stores no_lights when a load fails; otherwise func_80065E08 has been
            // given this block, and it is updated first and then applied to the draw context.
            if (mips::lbu(rdram, record + G::lights) != G::no_lights) {
                call(rdram, ctx, func_800676E0, {record + G::lights, instance, float_gpr(dt)});
                call(rdram, ctx, func_80066428, {record + G::lights, instance, addr(W::context)});
            }
            const float shown = load_float(rdram, record + G::shown_time) + dt;
            store_float(rdram, record + G::shown_time, shown);
            const bool skip = (mips::lo32(call(rdram, ctx, func_8006EAA0, {0})) & D::skip_button) != 0;
            // Time and button lead to the same state. The shown time is not reset here but in
            // replace_model, when the next model arrives.
            if (shown > k(rdram, D::show_time) || skip) mips::sb(rdram, record + G::state, G::shrinking);
            break;
        }
        case G::shrinking: {
            const float l = load_float(rdram, record + G::level) - dt;
            store_float(rdram, record + G::level, l);
            // The test is strict, and both ways out of replace_model set the level to 0, so the
            // drawing code below never sees a negative level.
            if (l < 0.0f) replace_model(rdram, ctx, record, scratch);
            break;
        }
        case G::growing: {
            float l = load_float(rdram, record + G::level) + dt;
            // Clamping to the limit makes shrinking start from the same size for each model,
            // however long the last growing frame was.
            if (l > k(rdram, D::grown)) {
                l = k(rdram, D::grown);
                mips::sb(rdram, record + G::state, G::shown);
            }
            store_float(rdram, record + G::level, l);
            break;
        }
        default:
            break;
    }
    // The angle advances in every state and carries over from one model to the next.
    const float turn = load_float(rdram, record + G::angle) + dt * k(rdram, D::turn_rate);
    store_float(rdram, record + G::angle, turn);

    const float size = load_float(rdram, record + G::level);
    const gpr instance = mips::lw(rdram, record + G::instance);
    // The model's own level times the level passed in by the screen: either near zero hides it.
    // The instance test covers the frame after a failed load.
    if (size * level > k(rdram, D::visible) && instance != 0) {
        const gpr entry = addr(GalleryModel::at(mips::lbu(rdram, record + G::index) % GalleryModel::count));
        const float a = load_float(rdram, addr(FrontendScene::screen_time));
        const auto sine = [&](float x) { return call_float(rdram, ctx, func_8002B2E0, x); };
        const gpr m = checked(gallery, instance, ModelInstance::part(1)) + ModelInstance::matrix;
        // The model's level goes through func_8005AD34 before it scales, while the screen's level
        // multiplies in directly; the table entry evens out models of different sizes.
        const float s = k(rdram, D::scale) * call_float(rdram, ctx, func_8005AD34, size) *
                        load_float(rdram, entry + GalleryModel::scale) * level;
        // Scale first, then the three turns, then the move. Matrix products do not commute, so
        // another order would change the picture.
        call(rdram, ctx, func_800180F0, {m, float_gpr(s), float_gpr(s), float_gpr(s)});
        call(rdram, ctx, func_80017F78, {m, float_gpr(turn)});
        call(rdram, ctx, func_80017EDC, {m, float_gpr(k(rdram, D::tilt) + k(rdram, D::sway) * sine(a))});
        call(rdram, ctx, func_80018014, {m, float_gpr(k(rdram, D::roll) * sine(a * k(rdram, D::roll_rate)))});
        call(rdram, ctx, func_80017E4C,
             {m, float_gpr(0.0f), float_gpr(k(rdram, D::lift) + load_float(rdram, entry + GalleryModel::height)),
              D::depth});
        translated::sky::push_part(rdram, view + view_record::root, instance + ModelInstance::parts);
    }
}
