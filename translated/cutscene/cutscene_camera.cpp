// The cutscene's camera and view: the camera slot's tracks made into the
// camera matrix and the engine's camera record, the view as its inverse, the
// records that tie the view to the engine's drawing, the draw messages, and
// the frame's drawing passes (an empty view while a cut settles).
#include <cstdint>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "display_list/display_list.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/cutscene.h"
#include "records/math_records.h"
#include "records/mission_core.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "tasks/tasks.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using C = CutsceneCamera;
using G = CutsceneAddresses;
using D = CutsceneData;
using S = CutsceneCameraSlot;
using V = CutsceneViewLink;

// Loads the word with an integer load, so a float's bit pattern passes through unchanged and can
// be stored with `sw` without conversion.
gpr float_word(std::uint8_t* rdram, std::uint32_t address) { return mips::lw(rdram, addr(address)); }

}  // namespace

// Samples one camera slot's tracks at `progress`, then works on `matrix` in three steps: the
// height ratio, the quaternion, and the position last. The finished matrix goes to the view, and
// the same position goes to the camera record, so the two agree. Matrix steps do not commute, so
// their order is part of the result.
[[gnu::noinline]] void ovl2_func_800983B4(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_800983B4";
    mips::prologue(routine);
    const gpr state = ctx->r[mips::a0];
    const gpr data = ctx->r[mips::a1];
    // Only the low byte of the argument counts: 0x102 selects slot 2. The bound is checked before
    // the slot's address is formed.
    const std::uint32_t slot_index = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const gpr matrix = ctx->r[mips::a3];
    const gpr progress = support::stack_arg(rdram, ctx, 0);
    // The angle, the axis and the quaternion are read by the callees.
    const support::Frame frame(rdram, ctx, 0x50, 0x4C);
    const gpr angle = frame.slot(0x18);
    const gpr axis = frame.slot(0x1C);
    const gpr q = frame.slot(0x28);

    if (slot_index >= D::camera_slot_count) support::stop(routine, "camera slot past the slot table", slot_index);
    const gpr slot = support::checked(routine, data + D::camera_slot_at(slot_index), S::size);
    const gpr position = addr(C::position);
    // The field of view goes straight into the view state, while the position goes to a shared
    // global and the angle and axis to this routine's frame. View and position are sampled with
    // `view_divisor`, angle and axis with `turn_divisor`. The last argument is 0 for the position
    // alone.
    translated::cutscene::track(rdram, ctx, data, slot, S::view, state + view_record::field_of_view, progress, C::view_divisor, 1);
    for (std::uint32_t i = 0; i < 3; ++i)
        translated::cutscene::track(rdram, ctx, data, slot, S::position + 4 * i, position + vec3::component(i), progress, C::view_divisor, 0);
    translated::cutscene::track(rdram, ctx, data, slot, S::angle, angle, progress, C::turn_divisor, 1);
    for (std::uint32_t i = 0; i < 3; ++i)
        translated::cutscene::track(rdram, ctx, data, slot, S::axis + 4 * i, axis + vec3::component(i), progress, C::turn_divisor, 1);

    // Scales the sampled position in place, so the later readers of `C::position`, including the
    // caller through v0, get scaled values. `p` keeps the same numbers for the matrix and the
    // record. The scaling has to happen once per sampling, since a second round would multiply
    // again.
    const float scale = support::image_float(rdram, C::position_scale);
    float p[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        p[i] = support::load_float(rdram, position + vec3::component(i)) * scale;
        support::store_float(rdram, position + vec3::component(i), p[i]);
    }
    // Both heights are unsigned halfwords turned into floats before the division, which keeps the
    // fraction: a picture of 180 lines in a frame of 240 gives 0.75, where an integer division
    // would give 0.
    const float height = mips::cvt_s_w(mips::load_u16(rdram, addr(G::picture_height)));
    const float full = mips::cvt_s_w(mips::load_u16(rdram, addr(G::frame_height)));
    const float ratio = height / full;
    support::call(rdram, ctx, func_800180F0,
                  {matrix, support::float_gpr(ratio), support::float_gpr(ratio), support::float_gpr(1.0f)});
    // The quaternion has to be made from axis and angle before the next call applies it to the
    // matrix. The angle is loaded as raw bits because it travels in an integer register.
    support::call(rdram, ctx, func_800183D4, {q, axis, mips::lw(rdram, angle)});
    support::call(rdram, ctx, func_80018768, {matrix, q});
    support::call(rdram, ctx, func_80017E4C,
                  {matrix, support::float_gpr(p[0]), support::float_gpr(p[1]), support::float_gpr(p[2])});

    // The engine's view 0 films through the cutscene's camera record.
    mips::sw(rdram, addr(CameraViewRecord::at(0) + CameraViewRecord::current_camera), addr(C::record));
    for (std::uint32_t i = 0; i < 3; ++i)
        support::store_float(rdram, addr(C::record + CameraRecord::position + vec3::component(i)), p[i]);
    // Has to follow the last change to `matrix`, because the view is derived from the finished
    // camera matrix.
    support::call(rdram, ctx, func_8001700C, {state + view_record::matrix, matrix});
    support::call(rdram, ctx, ovl2_func_800A0144, {position, q});
    // Returns the address of the shared position, not a copy, so the next call of this routine
    // writes its new position over what the caller sees there.
    ctx->r[mips::v0] = position;
}

// Resets the view's lists and prepares the link, the root node and its ground mesh. It has to run
// before ovl2_func_800980B4, which hands the link to the draw messages and puts the root into the
// view's list.
[[gnu::noinline]] void ovl2_func_80097F90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_80097F90");
    const gpr state = ctx->r[mips::a0];
    const gpr matrix = ctx->r[mips::a1];
    const support::Frame frame(rdram, ctx, 0x20, 0x1C);
    mips::sw(rdram, state + view_record::root, 0);
    for (std::uint32_t i = 0; i < G::frame_list_count; ++i) mips::sw(rdram, addr(G::frame_lists + 4 * i), 0);
    // The first word starts at 0, and ovl2_func_80098188 later tests it to choose its flag. The
    // second word holds the address of the pass target.
    mips::sw(rdram, addr(C::pass_words), 0);
    mips::sw(rdram, addr(C::pass_words + 4), addr(C::pass_target));

    const gpr link = addr(C::view_link);
    mips::sw(rdram, link + V::state, state);
    // The link holds the addresses of the list heads, not their values, so whoever follows it
    // reaches the current heads rather than the zeros stored above.
    for (std::uint32_t i = 0; i < G::frame_list_count; ++i) mips::sw(rdram, link + V::lists + 4 * i, addr(G::frame_lists + 4 * i));
    mips::sw(rdram, link + V::pass_words, addr(C::pass_words));
    // Has to come before the root's matrix is set, since that takes its position from this
    // orientation frame.
    support::call(rdram, ctx, func_80051578, {link + V::frame, matrix});
    mips::sw(rdram, link + V::ground, addr(C::ground));

    const gpr root = addr(C::root);
    for (std::uint32_t field : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child, ModelNode::mesh_word})
        mips::sw(rdram, root + field, 0);
    // The root carries the ground as its mesh. The ground's own `next` is cleared below, so the
    // chain ends after that one mesh.
    mips::sw(rdram, root + ModelNode::meshes, addr(C::ground));
    const gpr place = link + V::frame + OrientationFrame::position;
    support::call(rdram, ctx, func_800180B0,
                  {root + ModelNode::matrix, mips::lw(rdram, place + vec3::x), mips::lw(rdram, place + vec3::y),
                   mips::lw(rdram, place + vec3::z)});

    const gpr ground = addr(C::ground);
    for (std::uint32_t field : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights, ModelMesh::vertex_count,
                                ModelMesh::word_18, ModelMesh::geometry})
        mips::sw(rdram, ground + field, 0);
    // This word is stored as a float, so it holds the bit pattern of `ground_extent`, not an
    // integer converted from it.
    support::store_float(rdram, ground + ModelMesh::flags, C::ground_extent);
    support::call(rdram, ctx, func_80012900, {ground});
}

// Sends the draw message to the listed object lists and the view task, then puts the root node in
// front of the view's list. The root must not be in that list yet: with it already at the head,
// its `next` would point to itself and a walk would not end.
[[gnu::noinline]] void ovl2_func_800980B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800980B4");
    const gpr state = ctx->r[mips::a0];
    const support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr link = addr(C::view_link);
    for (std::uint32_t list : C::drawn_lists)
        support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, addr(ObjectListHeads::at(list))), MissionFrame::draw_message, link});
    support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, addr(MissionFrame::view_task)), MissionFrame::draw_message, link});

    const gpr root = addr(C::root);
    // The head is read after the messages, so nodes that the tasks put into the list while drawing
    // stay linked behind the root.
    const gpr head = mips::lw(rdram, state + view_record::root);
    mips::sw(rdram, root + ModelNode::next, head);
    // With A at the head, the list becomes root, A, and A's `previous` names the root. An empty
    // list has no node to update, and the root is then the whole list.
    if (head != 0) mips::sw(rdram, support::checked("ovl2_func_800980B4", head, ModelNode::size) + ModelNode::previous, root);
    mips::sw(rdram, root + ModelNode::previous, 0);
    mips::sw(rdram, state + view_record::root, root);
}

// Draws a frame by changing the list heads in the view state and calling func_80011394 for each
// pass. The heads stay as the last pass set them; only the near and far limits are put back.
[[gnu::noinline]] void ovl2_func_80098188(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_80098188";
    mips::prologue(routine);
    const gpr state = ctx->r[mips::a0];
    const std::uint32_t id = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr empty = addr(G::first_frames);

    // Counts down the empty frames: a value of 2 gives two empty views (2 to 1, 1 to 0) and the
    // third call draws normally. The byte is lowered only when it is not 0, so it cannot wrap to
    // 255.
    if (mips::lbu(rdram, empty) != 0) {
        support::call(rdram, ctx, func_80012998, {0, 0, 0});
        support::call(rdram, ctx, func_800129E4, {0});
        support::call(rdram, ctx, func_800129B4, {1});
        mips::sw(rdram, state + view_record::root, 0);
        mips::sw(rdram, state + view_record::selector1_objects, 0);
        mips::sw(rdram, state + view_record::selector0_objects, 0);
        support::call(rdram, ctx, func_8004D3C8, {state});
        support::call(rdram, ctx, func_80011394, {state});
        mips::sb(rdram, empty, mips::lbu(rdram, empty) - 1);
        return;
    }

    std::uint32_t flag;
    // Two cutscene ids have a fixed flag and do not hand over the pass words. For the others the
    // flag is taken from the first pass word after the call, with a nonzero value reduced to 1.
    if (id == C::unsmoothed_cutscene) {
        flag = 0;
    } else if (id == C::always_flagged_cutscene) {
        flag = 1;
    } else {
        support::call(rdram, ctx, func_800129E4, {addr(C::pass_words)});
        flag = mips::load_u32(rdram, addr(C::pass_words)) != 0 ? 1 : 0;
    }
    support::call(rdram, ctx, func_800129B4, {flag});

    // First pass: the frame's first list with the pictures.
    const gpr kept = mips::lw(rdram, state + view_record::root);
    const gpr first = mips::lw(rdram, addr(G::frame_lists));
    // The view's own list is set aside in `kept` while the first two passes use the frame lists,
    // and it returns for the third.
    mips::sw(rdram, state + view_record::root, first);
    mips::sw(rdram, state + view_record::selector1_objects, 0);
    mips::sw(rdram, state + view_record::selector0_objects,
             support::call(rdram, ctx, func_80058EA8, {mips::lw(rdram, addr(G::picture_list)), first}));
    const gpr colour = addr(level_colour);
    support::call(rdram, ctx, func_80012998, {mips::lbu(rdram, colour), mips::lbu(rdram, colour + 1), mips::lbu(rdram, colour + 2)});
    support::call(rdram, ctx, func_80011394, {state});
    support::call(rdram, ctx, func_800127AC, {});
    support::call(rdram, ctx, func_800129B4, {0});
    // Clears the picture objects so that they appear in the first pass only.
    mips::sw(rdram, state + view_record::selector0_objects, 0);

    // Second pass.
    gpr second = mips::lw(rdram, addr(G::frame_lists + 4));
    // When this byte is set, the list word is the address of another word that holds the head, so
    // one more load is needed.
    if (mips::lbu(rdram, addr(C::second_indirect)) != 0) second = mips::lw(rdram, support::checked(routine, second, 4));
    mips::sw(rdram, state + view_record::root, second);
    support::call(rdram, ctx, func_80011394, {state});
    support::call(rdram, ctx, func_800127AC, {});

    // Third pass: the tasks' drawables with the fade.
    mips::sw(rdram, state + view_record::root, kept);
    mips::sw(rdram, state + view_record::selector1_objects,
             support::call(rdram, ctx, func_80058EA8, {mips::lw(rdram, addr(G::fade_list)), kept}));
    support::call(rdram, ctx, func_8004D3C8, {state});
    support::call(rdram, ctx, func_80011394, {state});

    // Fourth pass: the extra model up close, with its own near and far.
    const gpr extra = mips::lw(rdram, addr(G::extra_model));
    // Both an extra model and its switch are needed for the fourth pass. Otherwise the view keeps
    // the third pass's lists.
    if (extra == 0 || mips::lbu(rdram, addr(G::fourth_pass)) == 0) return;
    support::call(rdram, ctx, func_800127AC, {});
    support::call(rdram, ctx, func_80011394, {state});
    // The limits are kept as raw words and written back at the end, so the close range applies to
    // this model's pass alone.
    const gpr near = mips::lw(rdram, state + view_record::near_limit);
    const gpr far = mips::lw(rdram, state + view_record::far_limit);
    mips::sw(rdram, state + view_record::near_limit, float_word(rdram, C::fourth_view));
    mips::sw(rdram, state + view_record::far_limit, float_word(rdram, C::fourth_view + 4));
    support::call(rdram, ctx, func_800129B4, {1});
    support::call(rdram, ctx, func_800129D4, {0});
    support::call(rdram, ctx, func_800129C4, {1});
    support::call(rdram, ctx, func_800129E4, {0});
    // The instance's root part drawn alone, out of any list.
    const gpr part = support::checked(routine, extra + ModelInstance::part(0), ModelNode::size);
    // Clearing both links makes the part a list of one; otherwise the pass would go on to the
    // nodes linked after it.
    mips::sw(rdram, part + ModelNode::next, 0);
    mips::sw(rdram, part + ModelNode::previous, 0);
    mips::sw(rdram, state + view_record::root, part);
    support::call(rdram, ctx, func_80011394, {state});
    support::call(rdram, ctx, func_800129D4, {1});
    support::call(rdram, ctx, func_800129B4, {0});
    mips::sw(rdram, state + view_record::near_limit, near);
    mips::sw(rdram, state + view_record::far_limit, far);
}
