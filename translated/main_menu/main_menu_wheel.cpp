// The character wheel: a ring of 29 glyph quads standing on a horizontal
// circle and facing outwards, built once as a hand-built model whose front
// and back meshes share one vertex array, and each character placed on the
// ring at a scale (the selection pulses).
#include <bit>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_text/menu_text.h"
#include "records/main_menu.h"
#include "records/model_mesh.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using C = CharacterWheel;

constexpr const char* build_routine = "ovl1_func_800B4514";
constexpr const char* place_routine = "ovl1_func_800B47D4";

// The wheel's character codes, read through the overlay's pointer.
gpr character_codes(std::uint8_t* rdram, const char* routine) {
    return checked(routine, mips::lw(rdram, addr(C::codes)), C::characters);
}

void store_vector(std::uint8_t* rdram, gpr at, float x, float y, float z) {
    store_float(rdram, at, x);
    store_float(rdram, at + 4, y);
    store_float(rdram, at + 8, z);
}

// One of character i's two quads: corner slots top-left, top-right,
// bottom-right, bottom-left.
void write_quad(std::uint8_t* rdram, gpr at, std::uint32_t i, std::uint32_t glyph, const std::uint32_t (&order)[4],
                const std::uint32_t (&st)[4][2], const std::uint32_t (&colours)[4]) {
    mips::sw(rdram, at + MeshPrimitive::flags, C::quad_flags);
    mips::sw(rdram, at + MeshPrimitive::layout, C::quad_layout);
    mips::sw(rdram, at + MeshPrimitive::material, glyph << 16);
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        mips::sh(rdram, at + MeshPrimitive::index_list(C::quad_layout) + 2 * slot, 4 * i + order[slot]);
        mips::sh(rdram, at + MeshPrimitive::coordinate_list(C::quad_layout) + 4 * slot, st[slot][0]);
        mips::sh(rdram, at + MeshPrimitive::coordinate_list(C::quad_layout) + 4 * slot + 2, st[slot][1]);
        for (std::uint32_t b = 0; b < 4; ++b)
            mips::sb(rdram, at + MeshPrimitive::colour_list(C::quad_layout) + 4 * slot + b, mips::lbu(rdram, addr(colours[slot] + b)));
    }
    mips::sh(rdram, at + MeshPrimitive::normal_list(C::quad_layout), i);
}

void build_mesh(std::uint8_t* rdram, gpr wheel, std::uint32_t mesh, std::uint32_t flags, std::uint32_t group,
                std::uint32_t quads) {
    const gpr m = wheel + mesh;
    mips::sw(rdram, m + ModelMesh::flags, flags);
    mips::sw(rdram, m + ModelMesh::vertex_count, 4 * C::characters);
    mips::sw(rdram, m + ModelMesh::word_18, C::characters);  // the normal count
    mips::sw(rdram, m + ModelMesh::geometry, mips::lo32(wheel + group));
    mips::sw(rdram, m + ModelMesh::vertices, mips::lo32(wheel + C::vertices));
    mips::sw(rdram, m + ModelMesh::normals, mips::lo32(wheel + C::normals));
    mips::sw(rdram, wheel + group + PrimitiveGroup::first, mips::lo32(wheel + quads));
    mips::sw(rdram, wheel + group + PrimitiveGroup::count, C::characters);
}

}  // namespace

void translated::main_menu::identity_matrix(std::uint8_t* rdram, gpr matrix) {
    for (std::uint32_t row = 0; row < 3; ++row) store_float(rdram, matrix + 16 * row, 1.0f);
}

void ovl1_func_800B4514(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(build_routine);
    const Frame frame(rdram, ctx, 40, 36);
    const gpr wheel = call(rdram, ctx, func_800020C0, {C::size, 0});
    if (!translated::support::allocated(build_routine, wheel, C::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    for (std::uint32_t i = 0; i < C::size; i += 4) mips::sw(rdram, wheel + i, 0);
    translated::main_menu::identity_matrix(rdram, wheel + C::node_a + ModelNode::matrix);
    translated::main_menu::identity_matrix(rdram, wheel + C::node_b + ModelNode::matrix);
    mips::sw(rdram, wheel + C::node_a + ModelNode::meshes, mips::lo32(wheel + C::mesh_a));
    mips::sw(rdram, wheel + C::node_b + ModelNode::meshes, mips::lo32(wheel + C::mesh_b));
    build_mesh(rdram, wheel, C::mesh_a, C::mesh_a_flags, C::group_a, C::quads_a);
    build_mesh(rdram, wheel, C::mesh_b, C::mesh_b_flags, C::group_b, C::quads_b);
    const gpr codes = character_codes(rdram, build_routine);
    constexpr std::uint32_t front_order[4] = {0, 2, 3, 1}, back_order[4] = {0, 1, 3, 2};
    constexpr std::uint32_t F = C::full_cell;
    constexpr std::uint32_t front_st[4][2] = {{0, 0}, {0, F}, {F, F}, {F, 0}};
    constexpr std::uint32_t back_st[4][2] = {{0, 0}, {F, 0}, {F, F}, {0, F}};
    constexpr std::uint32_t front_colours[4] = {C::front_top, C::front_bottom, C::front_bottom, C::front_top};
    constexpr std::uint32_t back_colours[4] = {C::back_colour, C::back_colour, C::back_colour, C::back_colour};
    for (std::uint32_t i = 0; i < C::characters; ++i) {
        const std::uint32_t code = mips::lbu(rdram, codes + i);
        const std::uint32_t glyph = mips::lo32(call(rdram, ctx, func_80079D9C, {C::font_group, code})) & 0xFFFF;
        write_quad(rdram, wheel + C::quads_a + i * C::quad_size, i, glyph, front_order, front_st, front_colours);
        write_quad(rdram, wheel + C::quads_b + i * C::quad_size, i, glyph, back_order, back_st, back_colours);
        call(rdram, ctx, ovl1_func_800B47D4, {wheel, i, std::bit_cast<std::uint32_t>(1.0f)});
    }
    call(rdram, ctx, ovl1_func_800BBBD4, {wheel, C::build_height, C::build_tilt});
    ctx->r[mips::v0] = wheel;
}

void ovl1_func_800B47D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(place_routine);
    const gpr wheel = checked(place_routine, ctx->r[mips::a0], C::size);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const float s = gpr_float(ctx->r[mips::a2]);
    // Only the 29 characters have vertices; another index would write past them.
    if (i >= C::characters) translated::support::stop(place_routine, "a character beyond the wheel's 29", i);
    const Frame frame(rdram, ctx, 48, 44);
    const float theta = mips::cvt_s_w(i) * image_float(rdram, C::spacing) / image_float(rdram, C::divisor) -
                        image_float(rdram, C::phase);
    const std::uint32_t code = mips::lbu(rdram, character_codes(rdram, place_routine) + i);
    const float w = mips::cvt_s_w(mips::lo32(call(rdram, ctx, func_80079E58, {C::font_group, code})));
    const float px = 2.0f * call_float(rdram, ctx, func_80025000, theta);
    const float pz = 2.0f * call_float(rdram, ctx, func_8002B2E0, theta);
    const float length = mips::sqrt_s(px * px + pz * pz);
    const float nx = px / length, nz = pz / length;
    // normalise(P) x (0, up, 0), scaled by the glyph's width.
    const float up = image_float(rdram, C::up);
    const float widen = w / image_float(rdram, C::width_divisor);
    const float sx = -(nz * up) * widen, sz = (nx * up) * widen;
    const float row_offset = image_float(rdram, C::row_offset), row_scale = image_float(rdram, C::row_scale);
    for (std::uint32_t r = 0; r < 2; ++r) {
        const float y = (mips::cvt_s_w(r) + row_offset) * row_scale * s;
        for (std::uint32_t k = 0; k < 2; ++k) {
            const float x = k == 0 ? px - sx * s : px + sx * s;
            const float z = k == 0 ? pz - sz * s : pz + sz * s;
            store_vector(rdram, wheel + C::vertices + (4 * i + 2 * r + k) * C::vector_size, x, y, z);
        }
    }
    store_vector(rdram, wheel + C::normals + i * C::vector_size, -px / length, 0.0f, -pz / length);
    const gpr flags = wheel + C::mesh_a + ModelMesh::flags;
    mips::sw(rdram, flags, mips::lo32(mips::lw(rdram, flags)) | C::placed);
}
