// The walk of a view's model tree: matrices composed down the tree, the
// view's lights brought into each node's model space, each mesh built,
// refreshed or only queued by its flags; the drawer dispatch with the
// constant primitive depth; and the build of a loaded mesh outside a walk.
#include "common/routine_support.h"
#include "math/math.h"
#include "models/models.h"
#include "models/models_support.h"
#include "records/addresses.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/math_records.h"
#include "records/render_state.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::models;
using namespace translated::records;

namespace {

// The depth of nested children being walked on this thread: a tree whose
// child links loop would otherwise recurse until the host stack ends.
thread_local std::uint32_t walk_depth = 0;

std::uint32_t mesh_flags(std::uint8_t* rdram, gpr mesh) { return mips::load_u32(rdram, mesh + ModelMesh::flags); }
std::uint32_t mesh_state(std::uint8_t* rdram, gpr mesh) { return mips::load_u32(rdram, mesh + ModelMesh::state); }
// Replaces the whole state word, so callers read it first and change just their own bits.
void set_state(std::uint8_t* rdram, gpr mesh, std::uint32_t state) { mips::store_u32(rdram, mesh + ModelMesh::state, state); }
std::uint32_t view_stamp(std::uint8_t* rdram) {
    return mips::load_u32(rdram, addr(RenderState::at(RenderState::view_stamp)));
}

// The primitive depth of a constant-depth mesh, stored for its render mode.
void store_primitive_depth(std::uint8_t* rdram, gpr mesh, std::uint32_t constants) {
    // Both callers store this depth before they start the drawer, each with its own table of
    // constants.
    const float e = translated::support::load_float(rdram, mesh + ModelMesh::depth_reference);
    translated::support::store_float(rdram, addr(ModelWalk::primitive_depth),
                                     mips::cvt_s_w(primitive_depth_of(rdram, e, constants)));
}

// Queues record R's lists for the user mesh: the material-sorted list in
// the deferred-list table, the depth-sorted one in the depth bin of the
// node's view depth.
void queue_record(std::uint8_t* rdram, const char* routine, gpr F, gpr record, gpr user) {
    // A 0 in either field means the record has no list of that kind.
    const gpr material = mips::lw(rdram, record + ModelMesh::material_list);
    const gpr depth = mips::lw(rdram, record + ModelMesh::depth_list);
    // Room for both lists is asked for at once, so a mesh is never queued with one of its two
    // lists missing.
    if (!queues_have_room(rdram, routine, material != 0, depth != 0, false)) return;
    if (material != 0) queue_deferred(rdram, material, user);
    if (depth != 0) {
        const float z = translated::support::load_float(rdram, F + mtx43::translation(2));
        const auto d = static_cast<std::int32_t>(
            mips::trunc_w_s(z * translated::support::image_float(rdram, ModelData::queue_bin_scale)));
        // Bins are 512 units deep: 511 falls in bin 0, 512 in bin 1, and 40000 / 512 = 78 is held
        // to 63. Negative depths go to bin 0, so the index stays within 0 to 63.
        std::int32_t bin = d / 512;
        if (bin < 0) bin = 0;
        if (bin > 63) bin = 63;
        // The last argument is 1 when the depth-sorted list is the mesh's only one, and 0 when a
        // material list was queued as well.
        queue_bin(rdram, static_cast<std::uint32_t>(bin), depth, user, material == 0 ? 1 : 0);
    }
}

// The refresh of record R's kept lists for user mesh U: a standard mesh's
// here, a terrain user's patches by the terrain drawing; the sprite kind
// keeps nothing to refresh. The result is the refresh's.
gpr refresh_kept(std::uint8_t* rdram, RegisterContext* ctx, gpr F, gpr I, gpr record, gpr user, gpr view) {
    if ((mesh_flags(rdram, record) & (ModelMesh::terrain_mesh | ModelMesh::sprite_mesh)) == 0) {
        return call(rdram, ctx, func_8000C48C, {F, I, record, view});
    }
    if ((mesh_flags(rdram, user) & ModelMesh::terrain_mesh) != 0) {
        return call(rdram, ctx, func_8000DC54, {F, I, user, view});
    }
    // Reported as success, so the caller goes on to queue the lists as they are.
    return 1;
}

}  // namespace

[[gnu::noinline]] void func_80010234(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80010234");
    const char* routine = "func_80010234";
    // The slots are 0x30 bytes apart, one matrix each. They belong to this call's own frame, so a
    // child's walk cannot overwrite the matrices its parent passed down.
    constexpr std::int32_t F_slot = 0x20, I_slot = 0x50;
    gpr node = ctx->r[mips::a0];
    const gpr parent = ctx->r[mips::a1];
    const gpr parent_inverse = ctx->r[mips::a2];
    const gpr view = ctx->r[mips::a3];
    Frame frame(rdram, ctx, 0x88, 0x84);
    const gpr F = frame.slot(F_slot), I = frame.slot(I_slot);
    // An empty node list therefore returns 1.
    gpr go_on = 1;
    LoopGuard siblings(node, ModelNode::next);
    while (node != 0 && go_on != 0) {
        checked(routine, node, ModelNode::size);
        const gpr local = node + ModelNode::matrix;
        // F is composed for nodes without meshes as well, since their children build on it.
        call(rdram, ctx, func_80013C14, {parent, local, F});
        if (parent_inverse != 0) {
            // The inverse of a product takes the factors in the opposite order: local's inverse
            // comes first here, where parent came first for F. The shared scratch matrix is used
            // up by the next call, before any recursion can write it again.
            call(rdram, ctx, func_8001700C, {addr(ModelWalk::inverse_scratch), local});
            call(rdram, ctx, func_80013C14, {addr(ModelWalk::inverse_scratch), parent_inverse, I});
        } else {
            call(rdram, ctx, func_8001700C, {I, local});
        }
        gpr mesh = mips::lw(rdram, node + ModelNode::meshes);
        if (mesh != 0) {
            const gpr matrix = mips::lw(rdram, addr(matrix_write_ptr));
            checked(routine, matrix, mtx_fixed::size);
            // One converted matrix serves all meshes of the node, so it is written once, ahead of
            // the mesh loop.
            call(rdram, ctx, func_800137D0, {matrix, F});
            transform_lights(rdram, ctx, routine, mips::lw(rdram, checked(routine, view, 4 * 2) + view_record::lights), I, true);
            LoopGuard meshes(mesh, ModelMesh::next);
            for (; mesh != 0 && go_on != 0; mesh = mips::lw(rdram, mesh + ModelMesh::next)) {
                checked(routine, mesh, ModelMesh::size);
                // Set before the drawing starts, so the routines below can tell which mesh is
                // being worked on.
                mips::sw(rdram, addr(ModelWalk::current_mesh), mesh);
                // Just the low byte of the result counts.
                go_on = call(rdram, ctx, func_8000FEE8, {F, I, mesh, view}) & 0xFF;
                if (meshes.looped(rdram, mips::lw(rdram, mesh + ModelMesh::next))) {
                    warn_once(routine, "mesh list whose links loop; the rest is not drawn, at node", mips::lo32(node));
                    mesh = 0;
                    break;
                }
            }
            // The loop steps on before it tests go_on, so mesh is 0 when the list is finished or
            // was cut by the guard. A stop with meshes still to come leaves the last one drawn in
            // current_mesh.
            if (mesh == 0) mips::sw(rdram, addr(ModelWalk::current_mesh), 0);
            // Moved on after the meshes, which find their matrix at the pointer while they are
            // built, and before the children, which would otherwise write over it. Nodes without
            // meshes use no matrix.
            mips::sw(rdram, addr(matrix_write_ptr), mips::addu(mips::lw(rdram, addr(matrix_write_ptr)), mtx_fixed::size));
        }
        const gpr child = mips::lw(rdram, node + ModelNode::first_child);
        if (child != 0 && go_on != 0) {
            // The top call runs at depth 0, so depth_limit + 1 levels are walked. Leaving out
            // deeper children does not change go_on, and the siblings are still drawn.
            if (walk_depth >= ModelWalk::depth_limit) {
                warn_once(routine, "model tree nested deeper than the walk goes; children not drawn below node",
                          mips::lo32(node));
            } else {
                ++walk_depth;
                go_on = call(rdram, ctx, func_80010234, {child, F, I, view});
                --walk_depth;
            }
        }
        node = mips::lw(rdram, node + ModelNode::next);
        // Tested after stepping on, so the node just finished has been drawn together with its
        // children.
        if (siblings.looped(rdram, node)) {
            warn_once(routine, "sibling links that loop; the walk ends at node", mips::lo32(node));
            break;
        }
    }
    ctx->r[mips::v0] = go_on;
}

// Decides for one mesh whether its lists are built, refreshed or just queued. A shared mesh
// borrows the lists of the record it names; other meshes use their own. A result of 0 stops the
// walk, while running out of queue room returns 1 and costs just this mesh.
[[gnu::noinline]] void func_8000FEE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000FEE8");
    const char* routine = "func_8000FEE8";
    const gpr F = ctx->r[mips::a0], I = ctx->r[mips::a1];
    const gpr mesh = checked(routine, ctx->r[mips::a2], ModelMesh::size);
    const gpr view = ctx->r[mips::a3];
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t flags = mesh_flags(rdram, mesh);
    const auto done = [&](gpr v) { ctx->r[mips::v0] = v; };

    if ((flags & ModelMesh::shared_mesh) != 0) {
        const gpr record = checked(routine, mips::lw(rdram, mesh + ModelMesh::shared), ModelMesh::size);
        // An earlier user in this view already had the lists made. They are queued again for this
        // user, with the depth of its own node.
        if (mips::load_u32(rdram, record + ModelMesh::frame_stamp) == view_stamp(rdram)) {
            queue_record(rdram, routine, F, record, mesh);
            return done(1);
        }
        if (!queues_have_room(rdram, routine, false, false, true)) return done(1);
        // Appends the record: with a count of 3 it goes 12 bytes into the table and the count
        // becomes 4. The room test above must come first, as nothing here bounds the count.
        const std::uint32_t count = mips::lo32(mips::lhu(rdram, addr(FrameCycle::shared_mesh_count)));
        mips::sw(rdram, addr(FrameCycle::shared_meshes + 4 * count), record);
        mips::sh(rdram, addr(FrameCycle::shared_mesh_count), count + 1);
        const std::uint32_t r_flags = mesh_flags(rdram, record);
        if ((r_flags & ModelMesh::kept_lists) == 0) {
            // No queue_record follows, because building a mesh queues its lists itself; doing both
            // would enter them twice.
            const gpr v = call(rdram, ctx, func_8000FC04, {F, I, record, view});
            if (v != 0) set_state(rdram, record, mesh_state(rdram, record) | ModelMesh::queued_this_walk);
            return done(v);
        }
        if ((r_flags & ModelMesh::refresh_requests) != 0) {
            // Record mode is switched off before the refresh, which rewrites recorded commands and
            // must not be taken for a recording build.
            set_state(rdram, record, mesh_state(rdram, record) & ~ModelMesh::record_mode);
            if (refresh_kept(rdram, ctx, F, I, record, mesh, view) == 0) return done(0);
            set_state(rdram, record, mesh_state(rdram, record) | ModelMesh::queued_this_walk);
        }
        queue_record(rdram, routine, F, record, mesh);
        return done(1);
    }

    // Lists can be reused when the mesh both asks to keep them and has them; with either flag
    // missing it is built again.
    const bool complete = (flags & ModelMesh::keep_lists) != 0 && (flags & ModelMesh::kept_lists) != 0;
    if (!complete) {
        const std::uint32_t state = mesh_state(rdram, mesh);
        // The mark is used up here whatever follows. Just a stamp from the current view allows the
        // lists to be queued again; a mark left from an earlier view falls through to a new build.
        if ((state & ModelMesh::queued_this_walk) != 0) {
            set_state(rdram, mesh, state & ~ModelMesh::queued_this_walk);
            if (mips::load_u32(rdram, mesh + ModelMesh::frame_stamp) == view_stamp(rdram)) {
                const gpr record = checked(routine, mips::lw(rdram, mesh + ModelMesh::shared), ModelMesh::size);
                queue_record(rdram, routine, F, record, mesh);
                return done(1);
            }
        }
        return done(call(rdram, ctx, func_8000FC04, {F, I, mesh, view}));
    }
    // The cheapest path: finished lists with no request pending are queued unchanged.
    if ((flags & ModelMesh::refresh_requests) == 0) {
        queue_record(rdram, routine, F, mesh, mesh);
        return done(1);
    }
    const std::uint32_t state = mesh_state(rdram, mesh);
    // A marked mesh has its mark cleared and is passed over, with nothing refreshed or queued on
    // this visit.
    if ((state & ModelMesh::queued_this_walk) != 0) {
        set_state(rdram, mesh, state & ~ModelMesh::queued_this_walk);
        return done(1);
    }
    set_state(rdram, mesh, state & ~(ModelMesh::queued_this_walk | ModelMesh::record_mode));
    if (refresh_kept(rdram, ctx, F, I, mesh, mesh, view) == 0) return done(0);
    queue_record(rdram, routine, F, mesh, mesh);
    done(1);
}

// Picks the drawer by the mesh's flags. Terrain is tested before sprites, so a mesh with both
// flags is drawn as terrain.
[[gnu::noinline]] void func_8000FC04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000FC04");
    const char* routine = "func_8000FC04";
    const gpr F = ctx->r[mips::a0], I = ctx->r[mips::a1];
    const gpr mesh = checked(routine, ctx->r[mips::a2], ModelMesh::size);
    const gpr view = ctx->r[mips::a3];
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t flags = mesh_flags(rdram, mesh);
    if ((flags & ModelMesh::constant_depth) != 0) store_primitive_depth(rdram, mesh, ModelData::walk_depth);
    gpr v;
    if ((flags & ModelMesh::terrain_mesh) != 0) {
        v = call(rdram, ctx, func_8000D58C, {F, I, mesh, view});
    } else if ((flags & ModelMesh::sprite_mesh) != 0) {
        v = call(rdram, ctx, func_8000EAB0, {F, I, mesh, view});
    } else {
        // The fifth argument is 1 for a build within the walk; func_8000FD2C passes 0 to the same
        // routine.
        v = call(rdram, ctx, func_8000CAB4, {F, I, mesh, view}, {1});
    }
    ctx->r[mips::v0] = v & 0xFF;
}

// Brings one light into model space through I. The world fields are read and separate model-space
// fields written, so the same light can be converted again for the next node. A point light gets a
// position, a directional one a direction, and a spot light both and its cone.
[[gnu::noinline]] void func_8000B4C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000B4C8");
    const char* routine = "func_8000B4C8";
    const gpr light = checked(routine, ctx->r[mips::a0], SceneLight::size);
    constexpr std::int32_t range_slot = 0x18, scaled_slot = 0x28;
    Frame frame(rdram, ctx, 0x38, 0x34);
    const std::uint32_t kind = mips::lo32(mips::lbu(rdram, light + SceneLight::kind));
    // The test relies on the kinds from directional to spot being numbered in a row. Other kinds
    // return with the light untouched.
    if (kind < SceneLight::directional || kind > SceneLight::spot) return;
    // Only these kinds read the matrix: a build without one (a loaded
    // mesh's) may still carry ambient lights.
    const gpr I = checked(routine, ctx->r[mips::a1], mtx43::size);
    if (kind != SceneLight::directional) {
        call(rdram, ctx, func_80013E38, {I, light + SceneLight::world_position, light + SceneLight::position});
        const float range = translated::support::load_float(rdram, light + SceneLight::range_switch);
        // A range_switch of 0 leaves the range field as it was.
        if (range != 0.0f) {
            const gpr r = frame.slot(range_slot), scaled = frame.slot(scaled_slot);
            translated::support::store_float(rdram, r + vec3::x, range);
            translated::support::store_float(rdram, r + vec3::y, 0.0f);
            translated::support::store_float(rdram, r + vec3::z, 0.0f);
            call(rdram, ctx, func_80013EF4, {I, r, scaled});
            call(rdram, ctx, func_800188A4, {scaled});
            translated::support::store_float(rdram, light + SceneLight::range, mips::fpr_s(ctx, 0));
        }
    }
    if (kind != SceneLight::point) {
        call(rdram, ctx, func_80013EF4, {I, light + SceneLight::world_direction, light + SceneLight::direction});
        call(rdram, ctx, func_800188D0, {light + SceneLight::direction});
    }
    if (kind == SceneLight::spot) {
        const float angle = translated::support::load_float(rdram, light + SceneLight::cone_angle) *
                            translated::support::image_float(rdram, ModelData::cone_scale_a) *
                            translated::support::image_float(rdram, ModelData::cone_scale_b);
        translated::support::store_float(rdram, light + SceneLight::cone_cosine,
                                         translated::support::call_float(rdram, ctx, func_80025000, angle));
    }
}

// Builds a loaded mesh with lists to keep, with or without a matrix M. It returns 0 for a mesh
// whose flags rule it out, otherwise 1.
[[gnu::noinline]] void func_8000FD2C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000FD2C");
    const char* routine = "func_8000FD2C";
    const gpr mesh = checked(routine, ctx->r[mips::a0], ModelMesh::size);
    const gpr M = ctx->r[mips::a1];
    const gpr view = ctx->r[mips::a2];
    constexpr std::int32_t F_slot = 0x18, I_slot = 0x48, V_slot = 0x78;
    Frame frame(rdram, ctx, 0xB0, 0xAC);
    const gpr F = frame.slot(F_slot), I = frame.slot(I_slot), V = frame.slot(V_slot);
    const std::uint32_t flags = mesh_flags(rdram, mesh);
    if ((flags & ModelMesh::constant_depth) != 0) store_primitive_depth(rdram, mesh, ModelData::loader_depth);
    // True when either of the top two flag bits is set. The mesh's flags are then left as they
    // were, though a constant depth has already been stored.
    if (flags > 0x3FFFFFFFu) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Clears the bits of 0x18 and sets keep_lists in the mesh itself, ahead of the build, so that
    // the drawer finds the new flags.
    mips::store_u32(rdram, mesh + ModelMesh::flags, (flags & 0x3FFFFFE7u) | ModelMesh::keep_lists);
    if (M == 0) {
        call(rdram, ctx, func_80017E0C, {F});
        call(rdram, ctx, func_8000CAB4, {F, 0, mesh, 0}, {0});
    } else {
        checked(routine, view, view_record::matrix + mtx43::size);
        call(rdram, ctx, func_8001700C, {I, M});
        call(rdram, ctx, func_8001700C, {V, view + view_record::matrix});
        call(rdram, ctx, func_80013C14, {V, M, F});
        transform_lights(rdram, ctx, routine, mips::lw(rdram, view + view_record::lights), I, false);
        call(rdram, ctx, func_8000CAB4, {F, I, mesh, view}, {0});
    }
    ctx->r[mips::v0] = 1;
}
