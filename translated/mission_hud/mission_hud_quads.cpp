// The quads a named model part is drawn through: binding one to a part and
// showing, hiding or painting it.
#include "mission_hud/mission_hud.h"

#include "common/routine_support.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

// Corner k's test of point p against the current choice c: the later point
// wins a tie because the comparisons include equality.
bool farther(std::uint32_t corner, std::int32_t px, std::int32_t py, std::int32_t cx, std::int32_t cy) {
    const bool right = corner == 1 || corner == 2, down = corner == 2 || corner == 3;
    const bool x_ok = right ? px >= cx : px <= cx;
    const bool y_ok = down ? py >= cy : py <= cy;
    // Both axes must agree. For corner 2, point (5, 1) does not replace (3, 4): it is further
    // right but not further down.
    return x_ok && y_ok;
}

}  // namespace

void ovl0_func_800B1540(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B1540";
    const gpr quad = support::checked(routine, ctx->r[mips::a0], HudQuad::size);
    const gpr entry = support::checked(routine, ctx->r[mips::a1], 4);
    const std::uint32_t translucent = lo32(ctx->r[mips::a2]) & 0xFF;
    const gpr part = support::checked(routine, mips::lw(rdram, entry), ModelMesh::size);

    // The mesh's own flags change too: keep_lists is cleared, render_mode_a is set and the other
    // bits stay.
    const std::uint32_t part_flags = lo32(mips::lw(rdram, part + ModelMesh::flags));
    mips::sw(rdram, part + ModelMesh::flags, (part_flags & ~ModelMesh::keep_lists) | ModelMesh::render_mode_a);

    // Written outright, so nothing from an earlier binding survives; the bound flags are added to
    // this value further down.
    mips::sw(rdram, quad + HudQuad::flags, HudQuad::unbound_flags);
    mips::sw(rdram, quad + HudQuad::layout, HudQuad::layout_word);
    mips::sw(rdram, quad + HudQuad::material, 0);

    const gpr points = support::checked(routine, mips::lw(rdram, part + ModelMesh::vertices), 4 * HudQuad::point_size);
    std::int32_t x[4], y[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        x[k] = std::int32_t(lo32(mips::lh(rdram, points + HudQuad::point_size * k)));
        y[k] = std::int32_t(lo32(mips::lh(rdram, points + HudQuad::point_size * k + 2)));
    }
    // Each corner scans all four points starting from point 0 and stores an index, not a position.
    // Points (10, 8), (0, 0), (10, 0), (0, 8) give corners 1, 2, 0, 3, so the mesh may list its
    // vertices in any order around an upright rectangle.
    for (std::uint32_t corner = 0; corner < 4; ++corner) {
        std::uint32_t c = 0;
        for (std::uint32_t k = 1; k < 4; ++k)
            if (farther(corner, x[k], y[k], x[c], y[c])) c = k;
        mips::sh(rdram, quad + HudQuad::corners + 2 * corner, c);
    }

    constexpr std::uint32_t e = HudQuad::texture_extent;
    // Pairs in the same corner order as the indexes above: (0, 0), (e, 0), (e, e), (0, e).
    const std::uint32_t st[8] = {0, 0, e, 0, e, e, 0, e};
    for (std::uint32_t k = 0; k < 8; ++k) mips::sh(rdram, quad + HudQuad::coordinates + 2 * k, st[k]);

    const std::uint32_t flags = lo32(mips::lw(rdram, quad + HudQuad::flags));
    mips::sw(rdram, quad + HudQuad::flags, flags | (translucent ? HudQuad::bound_translucent : HudQuad::bound_flags));

    const gpr group = support::checked(routine, mips::lw(rdram, part + ModelMesh::geometry), PrimitiveGroup::size);
    // From here the part's geometry leads into the quad's own memory, so the quad must stay in
    // place for as long as the part can be drawn.
    mips::sw(rdram, group + PrimitiveGroup::first, quad + HudQuad::primitive);
}

void ovl0_func_800B58EC(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B58EC";
    const gpr quad = support::checked(routine, ctx->r[mips::a0], HudQuad::size);
    const std::uint32_t handle = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t flags = lo32(mips::lw(rdram, quad + HudQuad::flags));
    // This path returns before a2 is looked at, so a caller that only hides may pass anything
    // there. The picture and colour stay as they were.
    if (handle == HudQuad::keep_picture) {
        mips::sw(rdram, quad + HudQuad::flags, flags | MeshPrimitive::hidden);
        return;
    }
    const gpr colour = support::checked(routine, ctx->r[mips::a2], 4);
    // The handle fills the upper half and the lower half becomes zero: 0x0012 is stored as
    // 0x00120000.
    mips::sw(rdram, quad + HudQuad::material, handle << 16);
    // Any other handle also makes the quad visible, which is how a freshly bound quad first
    // appears.
    mips::sw(rdram, quad + HudQuad::flags, flags & ~MeshPrimitive::hidden);
    for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, quad + HudQuad::colour + b, mips::lbu(rdram, colour + b));
}
