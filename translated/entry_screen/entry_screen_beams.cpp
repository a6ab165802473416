// The backdrop's light beams: seven triangles, each a node of the view with
// its own mesh, one primitive with vertex colours and three float vertices,
// all inside one record. The frame step writes their matrices.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "entry_screen/entry_screen.h"
#include "records/entry_screen.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::image_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using T = TriangleObject;

// The vertex colours of each beam, by the beam's number: the first a
// pale beam, three white ones and three dark ones, each fading to its tip.
struct BeamColours {
    // One row per vertex, in the order of the vertex positions below; the columns are red, green,
    // blue and alpha.
    std::uint8_t rgba[3][4];
};
// Alpha is 0 at the first two vertices, so the colour shows towards the third. There the 200 of
// beams 1 to 3 stays, while ovl1_func_800A11D0 rewrites the alpha of beams 0 and 4 to 6 on each
// run.
constexpr BeamColours beam_colours(std::uint32_t k) {
    if (k == 0) return {{{180, 180, 245, 0}, {180, 180, 245, 0}, {0, 0, 160, 0}}};
    if (k <= 3) return {{{255, 255, 255, 0}, {255, 255, 255, 0}, {80, 80, 255, 200}}};
    return {{{0, 0, 55, 0}, {0, 0, 55, 0}, {30, 30, 225, 155}}};
}

}  // namespace

// Must run before ovl1_func_800A11D0, which fills in only matrices, links, tip alphas and one mesh
// flag. Running it while the beams are linked in the view would cut that list, as it zeroes their
// links.
void ovl1_func_800A2520(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A2520");
    const translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const float y = image_float(rdram, EntryScreenData::beam_y);
    const float x0 = image_float(rdram, EntryScreenData::beam_x0);
    const float x1 = image_float(rdram, EntryScreenData::beam_x1);
    for (std::uint32_t k = 0; k < EntryScreen::beam_count; ++k) {
        const gpr o = addr(T::at(k));
        for (std::uint32_t field : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child})
            mips::sw(rdram, o + T::node + field, 0);
        // This and the later pointers lead from node to mesh to group to primitive by offsets from
        // o, so a record copied elsewhere would still point into the old one.
        mips::sw(rdram, o + T::node + ModelNode::meshes, o + T::mesh);
        mips::sw(rdram, o + T::node_unused, 0);
        const gpr m = o + T::mesh;
        for (std::uint32_t field : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared}) mips::sw(rdram, m + field, 0);
        mips::sw(rdram, m + ModelMesh::flags, mips::sx32(T::mesh_flags));
        mips::sw(rdram, m + ModelMesh::lights, 0);
        mips::sw(rdram, m + ModelMesh::vertex_count, T::mesh_vertex_count);
        mips::sw(rdram, o + T::mesh_unused, 0);
        mips::sw(rdram, m + ModelMesh::depth_reference, 0);
        mips::sw(rdram, m + ModelMesh::geometry, o + T::group);
        mips::sw(rdram, m + ModelMesh::vertices, o + T::vertices);
        mips::sw(rdram, m + ModelMesh::normals, 0);
        call(rdram, ctx, func_80012900, {m});
        const gpr g = o + T::group;
        mips::sw(rdram, g + PrimitiveGroup::next, 0);
        mips::sw(rdram, o + T::group_unused, 0);
        mips::sw(rdram, g + PrimitiveGroup::first, o + T::primitive);
        mips::sw(rdram, g + PrimitiveGroup::count, 1);
        const gpr p = o + T::primitive;
        mips::sw(rdram, p + MeshPrimitive::flags, T::primitive_flags);
        mips::sw(rdram, p + MeshPrimitive::layout, T::primitive_layout);
        mips::sh(rdram, p + MeshPrimitive::material, 0);
        mips::sh(rdram, p + MeshPrimitive::coordinate_kind, 0);
        const BeamColours c = beam_colours(k);
        for (std::uint32_t v = 0; v < T::vertex_count; ++v) {
            // The indexes are simply 0, 1 and 2, so the primitive uses the record's own vertices
            // in order.
            mips::sh(rdram, o + T::indexes + 2 * v, v);
            for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, o + T::colour(v) + b, c.rgba[v][b]);
        }
        // The third vertex sits at the origin, so scaling and turning leave it in place and move
        // only the far edge; only a translation moves the tip.
        const float vertices[3][3] = {{x0, y, 0.0f}, {x1, y, 0.0f}, {0.0f, 0.0f, 0.0f}};
        for (std::uint32_t v = 0; v < T::vertex_count; ++v)
            for (std::uint32_t a = 0; a < 3; ++a) store_float(rdram, o + T::vertex(v) + 4 * a, vertices[v][a]);
    }
}
