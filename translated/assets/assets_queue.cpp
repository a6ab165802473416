// The model draw queue: an instance's bounding sphere tested against the
// view (outside cutscenes by halves, on alternate frames, keeping the last
// answer in between), its level of detail chosen by view depth and its mesh
// entries rebuilt when the level changes, the model's mesh flags toggled at
// most once a frame, and its root part put at the head of the view's draw
// list; the same for an instance placed by a frame with a size that grows
// with depth; and the bare visibility test.
#include "assets/assets.h"
#include "assets/assets_support.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/math_records.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::load_float;
using namespace translated::assets;
using namespace translated::records;

namespace {

// The depth float of a visibility test lies in the caller's frame.
constexpr std::int32_t depth_slot = 0x20;

// The sphere tested against view V; d receives the centre's view depth.
bool sphere_in_view(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, gpr V, gpr centre, gpr radius) {
    const gpr d = frame.slot(depth_slot);
    return (call(rdram, ctx, func_8001780C, {V, 0, centre, radius}, {d}) & 0xFF) != 0;
}

struct Capacity {
    std::uint32_t parts, entries;
};

// What the instance's block holds: a private copy has its mesh in place of
// entries, a one-part instance one entry, one by name the model's counts.
Capacity capacity_of(std::uint8_t* rdram, const char* routine, gpr B, gpr R) {
    const std::uint32_t flags = mips::load_u16(rdram, B + ModelInstance::flags);
    if ((flags & ModelInstance::private_copy) != 0) return {1, 0};
    if ((flags & ModelInstance::caller_memory) != 0) return {1, 1};
    const gpr X = mips::lw(rdram, R + ModelRecord::node_index);
    if (X == 0) return {1, 1};
    checked(routine, X, NodeIndexBlock::entries);
    return {mips::load_u16(rdram, X + NodeIndexBlock::part_count), mips::load_u16(rdram, X + NodeIndexBlock::mesh_count)};
}

// The level the depth asks for, then the switch to it when the model has
// it and the instance holds enough entries for it.
void choose_level(std::uint8_t* rdram, const char* routine, gpr B, gpr R, float d) {
    if (mips::lw(rdram, R + ModelRecord::level(1)) == 0) return;
    gpr T = mips::lw(rdram, B + ModelInstance::lod_distances);
    if (T == 0) T = addr(LodDistanceTable::default_table);
    checked(routine, T, LodDistanceTable::count * 4);
    std::uint32_t v = 0;
    for (std::uint32_t k = 0; k < 3; ++k) {
        if (mips::lw(rdram, R + ModelRecord::level(k + 1)) == 0 || d < load_float(rdram, T + LodDistanceTable::depth(k))) break;
        v = k + 1;
    }
    if (v == mips::lbu(rdram, B + ModelInstance::level)) return;
    const gpr D = mips::lw(rdram, R + ModelRecord::level(v));
    if (D == 0) return;
    checked(routine, D, LodBlock::groups);
    const Capacity c = capacity_of(rdram, routine, B, R);
    // A private copy has no entries to rebuild: its root shows the copy.
    if (c.entries == 0 || mips::load_u16(rdram, D + LodBlock::mesh_count) > c.entries) return;
    checked(routine, B, ModelInstance::size(c.parts, c.entries));
    fill_mesh_entries(rdram, routine, B, c.parts, c.entries, D, false);
    mips::sb(rdram, B + ModelInstance::level, v);
}

// The model's mesh flags flipped, at most once a frame whichever of its
// instances comes first.
void toggle_meshes(std::uint8_t* rdram, RegisterContext* ctx, gpr B, gpr R) {
    if ((mips::load_u16(rdram, B + ModelInstance::flags) & ModelInstance::toggles_meshes) == 0) return;
    if (mips::lbu(rdram, B + ModelInstance::level) != 0) return;
    const std::uint32_t now = mips::load_u32(rdram, addr(game_frame_counter));
    if (now < mips::load_u32(rdram, R + ModelRecord::toggle_stamp)) return;
    mips::store_u32(rdram, R + ModelRecord::toggle_stamp, now + 1);
    const std::uint32_t flags = mips::load_u16(rdram, R + ModelRecord::flags) ^ ModelRecord::toggled;
    mips::sh(rdram, R + ModelRecord::flags, flags);
    const std::uint32_t set = (flags & ModelRecord::toggled) != 0 ? ModelMesh::refresh_colours | ModelMesh::refresh_marked_b
                                                                  : ModelMesh::refresh_colours | ModelMesh::refresh_marked_a;
    call(rdram, ctx, func_80051250, {mips::lw(rdram, R + ModelRecord::root), set, ModelMesh::unlit});
}

// The root part at the head of the view's draw list.
void enqueue(std::uint8_t* rdram, const char* routine, gpr V, gpr B) {
    const gpr Q = B + ModelInstance::part(0);
    checked(routine, Q, ModelNode::size);
    const gpr head = mips::lw(rdram, V + view_record::root);
    mips::sw(rdram, Q + ModelNode::next, head);
    if (head != 0) {
        checked(routine, head, ModelNode::size);
        mips::sw(rdram, head + ModelNode::previous, Q);
    }
    mips::sw(rdram, Q + ModelNode::previous, 0);
    mips::sw(rdram, V + view_record::root, Q);
}

gpr model_of(std::uint8_t* rdram, const char* routine, gpr V, gpr B) {
    checked(routine, V, view_record::matrix + mtx43::size);
    checked(routine, B, ModelInstance::head_size + ModelNode::size);
    const gpr R = mips::lw(rdram, B + ModelInstance::model);
    checked(routine, R, ModelRecord::size);
    return R;
}

}  // namespace

[[gnu::noinline]] void func_8004F4F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004F4F0");
    const char* routine = "func_8004F4F0";
    Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr V = ctx->r[mips::a0];
    const gpr B = ctx->r[mips::a1];
    const gpr centre = ctx->r[mips::a2];
    const gpr radius = ctx->r[mips::a3];
    ctx->r[mips::v0] = 0;
    const gpr R = model_of(rdram, routine, V, B);
    return_borrowed_slot(rdram, routine, B);

    std::uint32_t flags = mips::load_u16(rdram, B + ModelInstance::flags);
    bool test = true, choose = true;
    if (mips::lbu(rdram, addr(game_cutscene_active)) != 0) {
        choose = false;
    } else {
        const bool odd = (mips::load_u32(rdram, addr(game_frame_counter)) & 1) != 0;
        if ((flags & (ModelInstance::test_even | ModelInstance::test_odd)) == 0) {
            const std::uint32_t even_count = mips::load_u16(rdram, addr(DrawGroupCounts::even));
            const std::uint32_t odd_count = mips::load_u16(rdram, addr(DrawGroupCounts::odd));
            if (even_count < odd_count) {
                flags |= ModelInstance::test_even;
                mips::sh(rdram, addr(DrawGroupCounts::even), even_count + 1);
            } else {
                flags |= ModelInstance::test_odd;
                mips::sh(rdram, addr(DrawGroupCounts::odd), odd_count + 1);
            }
            mips::sh(rdram, B + ModelInstance::flags, flags);
        } else if ((flags & (odd ? ModelInstance::test_even : ModelInstance::test_odd)) != 0) {
            test = false;
            choose = false;
        }
    }
    if (test) {
        const bool visible = sphere_in_view(rdram, ctx, frame, V, centre, radius);
        flags = mips::load_u16(rdram, B + ModelInstance::flags);
        mips::sh(rdram, B + ModelInstance::flags, visible ? flags | ModelInstance::seen : flags & ~ModelInstance::seen);
        if (!visible) return;
        if (choose) choose_level(rdram, routine, B, R, load_float(rdram, frame.slot(depth_slot)));
    } else if ((flags & ModelInstance::seen) == 0) {
        return;
    }
    toggle_meshes(rdram, ctx, B, R);
    enqueue(rdram, routine, V, B);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8004F8CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004F8CC");
    const char* routine = "func_8004F8CC";
    const gpr g_word = translated::support::stack_arg(rdram, ctx, 0);
    Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr V = ctx->r[mips::a0];
    const gpr B = ctx->r[mips::a1];
    const gpr F = ctx->r[mips::a2];
    const float s = gpr_float(ctx->r[mips::a3]);
    const float g = gpr_float(g_word);
    ctx->r[mips::v0] = 0;
    const gpr R = model_of(rdram, routine, V, B);
    checked(routine, F, OrientationFrame::size);
    return_borrowed_slot(rdram, routine, B);

    const float r = (s + g) * load_float(rdram, R + ModelRecord::radius_scale);
    const gpr root_matrix = B + ModelInstance::part(0) + ModelNode::matrix;
    if (!sphere_in_view(rdram, ctx, frame, V, F + OrientationFrame::position, float_gpr(r))) {
        call(rdram, ctx, func_800513B0, {root_matrix, F, float_gpr(s)});
        return;
    }
    const float d = load_float(rdram, frame.slot(depth_slot));
    choose_level(rdram, routine, B, R, d);
    toggle_meshes(rdram, ctx, B, R);
    const float depth = d / load_float(rdram, V + view_record::far_limit);
    const float u = depth > translated::support::image_float(rdram, ModelDrawData::depth_limit) ? g : depth * g;
    call(rdram, ctx, func_800513B0, {root_matrix, F, float_gpr(s + u)});
    enqueue(rdram, routine, V, B);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80050C70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050C70");
    Frame frame(rdram, ctx, 0x30, 0x2C);
    ctx->r[mips::v0] = sphere_in_view(rdram, ctx, frame, ctx->r[mips::a0], ctx->r[mips::a2], ctx->r[mips::a3]) ? 1 : 0;
}
