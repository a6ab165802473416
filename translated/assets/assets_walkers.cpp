// The walkers over a model's shared meshes: flag bits set and cleared on a
// mesh chain, a tree or an instance's model, and polygon colours scaled by
// three multipliers.
#include "assets/assets.h"
#include "assets/assets_support.h"
#include "common/routine_support.h"
#include "records/assets.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::assets;
using namespace translated::records;

namespace {

// A colour byte times a multiplier, limited as the game's data gives it.
std::uint32_t scaled(std::uint8_t* rdram, std::uint32_t byte, float m) {
    // The product is limited before it is truncated: negative results give 0 and results from the
    // limit up give 255. The mask alone would wrap a value of 256 round to 0. Byte 200 with
    // multiplier 0.5 gives 100, as long as the limit read from the image lies above that.
    const float x = static_cast<float>(byte) * m;
    if (x < 0.0f) return 0;
    if (x >= translated::support::image_float(rdram, AssetData::colour_limit)) return 255;
    return mips::trunc_u_s(x, translated::support::image_float(rdram, AssetData::colour_threshold)) & 0xFF;
}

// Each node of the tree, its sibling chain and children, with its mesh chain.
template <typename Visit>
void each_chain(std::uint8_t* rdram, const char* routine, gpr node, Visit visit) {
    // This count covers one sibling chain; each recursive call starts its own. Together with the
    // depth guard below it bounds the walk, so a sibling loop and a child loop both end in a stop.
    WalkCount nodes(routine);
    for (; node != 0; node = mips::lw(rdram, node + ModelNode::next)) {
        nodes.step();
        checked(routine, node, ModelNode::size);
        const gpr meshes = mips::lw(rdram, node + ModelNode::meshes);
        // A node's own meshes are visited before its children, and the sibling link is read only
        // after both, so a visitor must leave the node's links intact.
        if (meshes != 0) visit(meshes);
        const gpr child = mips::lw(rdram, node + ModelNode::first_child);
        if (child != 0) {
            // The guard lives just for this block, so the depth grows with nesting and not with
            // the number of siblings.
            TreeDepth depth(routine);
            each_chain(rdram, routine, child, visit);
        }
    }
}

}  // namespace

[[gnu::noinline]] void func_80051224(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80051224");
    const char* routine = "func_80051224";
    const std::uint32_t set = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t clear = mips::lo32(ctx->r[mips::a2]);
    WalkCount meshes(routine);
    for (gpr m = ctx->r[mips::a0]; m != 0; m = mips::lw(rdram, m + ModelMesh::next)) {
        meshes.step();
        checked(routine, m, ModelMesh::size);
        // Clearing comes before setting, so a bit present in both masks ends up set. Flags 0110
        // with clear 0011 and set 0001 become 0101.
        mips::sw(rdram, m + ModelMesh::flags, (mips::load_u32(rdram, m + ModelMesh::flags) & ~clear) | set);
    }
}

// Applies the two masks to every mesh chain of a tree. They are copied out of the registers first,
// because each call passes its own arguments through the same ones. A zero node does nothing.
[[gnu::noinline]] void func_80051250(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80051250");
    const char* routine = "func_80051250";
    const gpr set = ctx->r[mips::a1];
    const gpr clear = ctx->r[mips::a2];
    Frame frame(rdram, ctx, 0x20, 0x1C);
    each_chain(rdram, routine, ctx->r[mips::a0], [&](gpr meshes) { call(rdram, ctx, func_80051224, {meshes, set, clear}); });
}

[[gnu::noinline]] void func_80050DC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050DC0");
    const char* routine = "func_80050DC0";
    const gpr B = ctx->r[mips::a0];
    const gpr chain = ctx->r[mips::a1];
    const gpr set = ctx->r[mips::a2];
    const gpr clear = ctx->r[mips::a3];
    Frame frame(rdram, ctx, 0x18, 0x14);
    // A non-zero instance wins and the chain argument is then ignored. The change goes to the
    // model record's tree, so it reaches whatever else uses that model's meshes.
    if (B != 0) {
        checked(routine, B, ModelInstance::head_size);
        const gpr R = mips::lw(rdram, B + ModelInstance::model);
        checked(routine, R, ModelRecord::size);
        call(rdram, ctx, func_80051250, {mips::lw(rdram, R + ModelRecord::root), set, clear});
    } else {
        call(rdram, ctx, func_80051224, {chain, set, clear});
    }
}

// Scales the colour bytes in place, so repeated calls compound and the truncated part is lost: 201
// at 0.5 becomes 100, and a later 2.0 gives 200.
[[gnu::noinline]] void func_800503A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800503A4");
    const char* routine = "func_800503A4";
    const gpr multipliers = ctx->r[mips::a1];
    checked(routine, multipliers, 12);
    float m[3];
    for (int i = 0; i < 3; ++i) m[i] = translated::support::load_float(rdram, multipliers + 4 * i);
    WalkCount meshes(routine);
    for (gpr mesh = ctx->r[mips::a0]; mesh != 0; mesh = mips::lw(rdram, mesh + ModelMesh::next)) {
        meshes.step();
        checked(routine, mesh, ModelMesh::size);
        // A fresh count for each mesh, so the limit applies to one block chain and not to the sum
        // over all meshes.
        WalkCount blocks(routine);
        for (gpr block = mips::lw(rdram, mesh + ModelMesh::geometry); block != 0;
             block = mips::lw(rdram, block + PrimitiveGroup::next)) {
            blocks.step();
            checked(routine, block, PrimitiveGroup::size);
            gpr polygon = mips::lw(rdram, block + PrimitiveGroup::first);
            const std::uint32_t count = mips::load_u32(rdram, block + PrimitiveGroup::count);
            if (polygon == 0 || count == 0) continue;
            for (std::uint32_t p = 0; p < count; ++p) {
                checked(routine, polygon, MeshPrimitive::header_size);
                const std::uint32_t flags = mips::load_u32(rdram, polygon + MeshPrimitive::flags);
                const std::uint32_t layout = mips::load_u32(rdram, polygon + MeshPrimitive::layout);
                // Bits 12 to 17 of the layout word give the colours' offset in 4-byte words from
                // the polygon's start: a field of 3 means byte 12, and the largest, 63, means byte
                // 252.
                const gpr o = polygon + 4 * ((layout >> 12) & 0x3F);
                std::uint32_t groups = 1;
                // Without vertex colours the polygon has one colour group; with them it has one
                // per corner, three or four. Each group takes 4 bytes, of which the loops scale
                // three and leave the fourth alone.
                if ((flags & MeshPrimitive::vertex_colours) != 0) groups = (flags & MeshPrimitive::quad) != 0 ? 4 : 3;
                checked(routine, o, 4 * groups);
                for (std::uint32_t g = 0; g < groups; ++g) {
                    for (std::uint32_t c = 0; c < 3; ++c) {
                        const gpr at = o + 4 * g + c;
                        mips::sb(rdram, at, scaled(rdram, mips::lbu(rdram, at), m[c]));
                    }
                }
                // Polygons vary in length, so the step comes from the layout word read before the
                // colours were written.
                polygon += 4 * MeshPrimitive::words(layout);
            }
        }
    }
}

// Scales the colours of a whole tree. Each visit multiplies again, so a mesh chain reached from
// two nodes is scaled twice.
[[gnu::noinline]] void func_80050F28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050F28");
    const char* routine = "func_80050F28";
    const gpr multipliers = ctx->r[mips::a1];
    Frame frame(rdram, ctx, 0x20, 0x1C);
    each_chain(rdram, routine, ctx->r[mips::a0], [&](gpr meshes) { call(rdram, ctx, func_800503A4, {meshes, multipliers}); });
}
