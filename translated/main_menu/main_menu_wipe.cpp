// The picture wipe: one texel column of the shown picture exchanged with
// the incoming one's as the position passes it, and the soft edge mesh of
// three quads a row whose sub-texel placement, texture coordinates and
// alphas hide the whole-texel steps.
#include <cstdio>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "records/main_menu.h"
#include "records/model_mesh.h"
#include "records/pictures.h"

using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using W = PictureWipe;
using E = WipeEdgeMesh;

constexpr const char* step_routine = "ovl1_func_800B3150";
constexpr const char* edge_routine = "ovl1_func_800B3518";

// The two pictures of a wipe: A's size, and both texel arrays of each,
// every one checked to hold A's W x H texels.
struct WipePictures {
    std::uint32_t width = 0, height = 0;
    gpr a_image = 0, a_second = 0, b_image = 0, b_second = 0;

    // The stride is A's width for both pictures: in a 64-wide A, column 3 of row 2 is texel 131 in
    // all four arrays, whatever width B records for itself.
    std::uint32_t index(std::uint32_t column, std::uint32_t row) const { return column + row * width; }
};

WipePictures wipe_pictures(std::uint8_t* rdram, const char* routine, gpr wipe) {
    using D = PictureDescriptor;
    WipePictures p;
    const gpr a = checked(routine, mips::lw(rdram, wipe + W::shown), D::size);
    const gpr b = checked(routine, mips::lw(rdram, wipe + W::incoming), D::size);
    const gpr a_record = checked(routine, mips::lw(rdram, a + D::sprite), W::image_texels + 4);
    const gpr b_record = checked(routine, mips::lw(rdram, b + D::sprite), W::image_texels + 4);
    p.width = mips::lhu(rdram, a_record + W::image_width);
    p.height = mips::lhu(rdram, a_record + W::image_height);
    const std::uint32_t texels = p.width * p.height;
    // With a width of 0 the texel count is 0 and the size tests would pass, yet the row loops
    // would still run and width - 1 would wrap. A 0 x 0 picture is accepted and gives no work.
    if (p.width == 0 && p.height != 0) translated::support::stop(routine, "a shown picture of rows without columns", p.height);
    // Every index the wipe makes lies in A's W x H: B must hold as many.
    const std::uint32_t b_texels = mips::lhu(rdram, b_record + W::image_width) * mips::lhu(rdram, b_record + W::image_height);
    // Only the product counts: an A of 32 x 16 needs 512 texels, so a B of 16 x 32 passes and one
    // of 16 x 16 stops.
    if (b_texels < texels) translated::support::stop(routine, "an incoming picture with fewer texels than the shown one", b_texels);
    p.a_image = checked(routine, mips::lw(rdram, a_record + W::image_texels), 2 * texels);
    p.b_image = checked(routine, mips::lw(rdram, b_record + W::image_texels), 2 * texels);
    p.a_second = checked(routine, mips::lw(rdram, a + D::texture_ids), 2 * texels);
    p.b_second = checked(routine, mips::lw(rdram, b + D::texture_ids), 2 * texels);
    return p;
}

// A second swap of the same texel puts the old pictures back, so how often a column is handed over
// decides which picture it shows.
void swap_texel(std::uint8_t* rdram, gpr a, gpr b, std::uint32_t i) {
    const std::uint32_t ta = mips::lhu(rdram, a + 2 * i);
    mips::sh(rdram, a + 2 * i, mips::lhu(rdram, b + 2 * i));
    mips::sh(rdram, b + 2 * i, ta);
}

void exchange_column(std::uint8_t* rdram, const WipePictures& p, std::uint32_t column) {
    for (std::uint32_t y = 0; y < p.height; ++y) {
        swap_texel(rdram, p.a_image, p.b_image, p.index(column, y));
        swap_texel(rdram, p.a_second, p.b_second, p.index(column, y));
    }
}

// Exchanges every column from the one after the last exchanged through
// `target` in the wipe's order, so that a frame step of more than one column
// leaves no column of the old picture behind; the last exchanged becomes
// `target`. With the game's pace of at most one column a frame that is
// `target` alone. target lies in 0..W-1.
void exchange_through(std::uint8_t* rdram, gpr wipe, const WipePictures& p, std::int32_t target, std::int32_t order) {
    const std::int32_t width = static_cast<std::int32_t>(p.width);
    const std::int32_t last = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, wipe + W::last_column)));
    // With order +1, a last of 5 and a target of 8 exchange 6, 7 and 8; with order -1, a last of 8
    // and a target of 5 exchange 7, 6 and 5. When last equals target, from lies one beyond it and
    // the loop does not run, so a finished column is not swapped back.
    std::int32_t from = target;
    if (last >= 0 && last < width) {
        // A position that went back exchanges the column reached only.
        if ((target - last) * order >= 0) from = last + order;
    } else {
        // A last_column outside the picture counts as nothing exchanged yet, so the run starts at
        // the side this order begins from.
        from = order > 0 ? 0 : width - 1;
    }
    // The product with order makes one test serve both ways, and order must be +1 or -1: with 0
    // the loop would not end. column is signed because it reaches -1 after the leftmost column.
    for (std::int32_t column = from; (target - column) * order >= 0; column += order)
        exchange_column(rdram, p, static_cast<std::uint32_t>(column));
    mips::sw(rdram, wipe + W::last_column, static_cast<std::uint32_t>(target));
}

// One corner slot's fields of edge quad q.
struct Quad {
    std::uint8_t* rdram;
    gpr at;
    // Writes s alone: the t beside it is set once when the mesh is built and stays the same for
    // the whole wipe.
    void s(std::uint32_t slot, std::uint32_t value) const {
        mips::sh(rdram, at + MeshPrimitive::coordinate_list(E::quad_layout) + 4 * slot, value);
    }
    void alpha(std::uint32_t slot, std::uint32_t value) const {
        mips::sb(rdram, at + MeshPrimitive::colour_list(E::quad_layout) + 4 * slot + 3, value);
    }
};

// Corner slots: top-left, top-right, bottom-right, bottom-left.
constexpr std::uint32_t top_left = 0, top_right = 1, bottom_right = 2, bottom_left = 3;

}  // namespace

// Advances the wipe by one frame and returns 1 in v0 once every column has been passed, otherwise
// 0. Both directions exchange their first column at position 2 and end at width + 2: for a width
// of 64, direction 0 takes column 0 at 2.0, direction 1 takes column 63 there, and both report the
// end at 66.0.
void ovl1_func_800B3150(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(step_routine);
    const gpr wipe = checked(step_routine, ctx->r[mips::a0], W::size);
    const float step = gpr_float(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t direction = mips::lbu(rdram, wipe + W::direction);
    // With another direction the position still advances and the edge is emptied, but the pictures
    // are not read and v0 stays 0.
    const bool moving = direction == 0 || direction == 1;
    // Bad pictures stop here, naming the step, before the edge reads them.
    const WipePictures p = moving ? wipe_pictures(rdram, step_routine, wipe) : WipePictures{};
    // The edge uses the position before the advance and must read B before this step's exchange.
    // Going from 9.9 to 10.1 in direction 0, it takes the colour of column 8 while B still holds
    // the incoming texel; the exchange below then moves column 8.
    call(rdram, ctx, ovl1_func_800B3518, {wipe});
    const float position = load_float(rdram, wipe + W::position) + image_float(rdram, W::speed) * step;
    store_float(rdram, wipe + W::position, position);
    ctx->r[mips::v0] = 0;
    if (!moving) return;
    const std::int32_t width = static_cast<std::int32_t>(p.width);
    const std::uint32_t reached = mips::trunc_w_s(position);
    const std::int32_t last = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, wipe + W::last_column)));
    if (direction == 0) {
        const std::int32_t c = static_cast<std::int32_t>(reached - 2u);
        // A large step can carry c past the picture. The target is then held at the last column so
        // that the columns in between are still exchanged, while the end is judged by the
        // unclamped c.
        if (c != last && c >= 0 && width > 0) exchange_through(rdram, wipe, p, c < width ? c : width - 1, +1);
        ctx->r[mips::v0] = width <= c ? 1 : 0;
        return;
    }
    // The mirrored column: a width of 64 and a position of 10.5 give 55. Below position 2 the
    // result is width or more, and nothing is exchanged yet.
    const std::int32_t c = static_cast<std::int32_t>(p.width + 1u - reached);
    if (c != last && c < width) exchange_through(rdram, wipe, p, c < 0 ? 0 : c, -1);
    ctx->r[mips::v0] = c < 0 ? 1 : 0;
}

// Returns the new wipe in v0, or 0 when its allocation fails. Only edge_mesh is written here; the
// pictures, direction, position and last_column need values before the first step.
void ovl1_func_800BBB3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBB3C");
    const Frame frame(rdram, ctx, 24, 20);
    const gpr wipe = call(rdram, ctx, func_800020C0, {W::size, 0});
    if (!translated::support::allocated("ovl1_func_800BBB3C", wipe, W::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sw(rdram, wipe + W::edge_mesh, mips::lo32(call(rdram, ctx, ovl1_func_800B33D4, {})));
    ctx->r[mips::v0] = wipe;
}

// Allocates node, mesh, group, vertices and quads as one block and links them by address, so the
// block has to stay where it is. What a frame does not change is set here; ovl1_func_800B3518
// fills in the rest.
void ovl1_func_800B33D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B33D4");
    const Frame frame(rdram, ctx, 24, 20);
    const gpr edge = call(rdram, ctx, func_800020C0, {E::size, 0});
    if (!translated::support::allocated("ovl1_func_800B33D4", edge, E::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    for (std::uint32_t i = 0; i < E::size; i += 4) mips::sw(rdram, edge + i, 0);
    const gpr node = edge + E::node, mesh = edge + E::mesh, group = edge + E::group;
    mips::sw(rdram, node + ModelNode::meshes, mips::lo32(mesh));
    translated::main_menu::identity_matrix(rdram, node + ModelNode::matrix);
    mips::sw(rdram, mesh + ModelMesh::flags, E::mesh_flags);
    mips::sw(rdram, mesh + ModelMesh::vertex_count, E::vertex_count);
    mips::sw(rdram, mesh + ModelMesh::geometry, mips::lo32(group));
    mips::sw(rdram, mesh + ModelMesh::vertices, mips::lo32(edge + E::vertices));
    mips::sw(rdram, group + PrimitiveGroup::first, mips::lo32(edge + E::quads));
    mips::sw(rdram, group + PrimitiveGroup::count, E::quad_count);
    // Slots run round the quad, while vertices are stored row by row, so slots 2 and 3 trade
    // places: quad 5 gets the indices 20, 21, 23, 22.
    constexpr std::uint32_t corner_order[4] = {0, 1, 3, 2};
    constexpr std::uint32_t t[4] = {0, 0, E::full_cell, E::full_cell};
    for (std::uint32_t q = 0; q < E::quad_count; ++q) {
        const gpr at = edge + E::quads + q * E::quad_size;
        mips::sw(rdram, at + MeshPrimitive::flags, E::quad_flags);
        mips::sw(rdram, at + MeshPrimitive::layout, E::quad_layout);
        mips::sw(rdram, at + MeshPrimitive::material, E::quad_colour);
        for (std::uint32_t slot = 0; slot < 4; ++slot) {
            mips::sh(rdram, at + MeshPrimitive::index_list(E::quad_layout) + 2 * slot, 4 * q + corner_order[slot]);
            mips::sh(rdram, at + MeshPrimitive::coordinate_list(E::quad_layout) + 4 * slot + 2, t[slot]);
            for (std::uint32_t b = 0; b < 4; ++b)
                mips::sb(rdram, at + MeshPrimitive::colour_list(E::quad_layout) + 4 * slot + b, mips::lbu(rdram, mips::addr(E::colour + b)));
        }
    }
    ctx->r[mips::v0] = edge;
}

// Lays the edge out for the current position. The three quads of a row lie side by side and
// together span from one whole-texel line to the moving edge or back, with alpha falling from 255
// to 0 towards the side not yet wiped.
void ovl1_func_800B3518(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(edge_routine);
    const gpr wipe = checked(edge_routine, ctx->r[mips::a0], W::size);
    const gpr edge = checked(edge_routine, mips::lw(rdram, wipe + W::edge_mesh), E::size);
    const std::uint32_t direction = mips::lbu(rdram, wipe + W::direction);
    const float p = load_float(rdram, wipe + W::position);
    const float one = image_float(rdram, E::row_height);
    const gpr mesh = edge + E::mesh;
    if (direction != 0 && direction != 1) {
        mips::sh(rdram, edge + E::quads_in_use, 0);
        mips::sw(rdram, mesh + ModelMesh::vertex_count, 0);
        mips::sw(rdram, edge + E::group + PrimitiveGroup::count, 0);
        return;
    }
    const WipePictures pictures = wipe_pictures(rdram, edge_routine, wipe);
    const float w = mips::cvt_s_w(pictures.width), h = mips::cvt_s_w(pictures.height);
    const std::uint32_t whole = mips::trunc_w_s(p);
    float y, x;
    std::uint32_t base, column_step;
    if (direction == 1) {
        const float scale = image_float(rdram, E::left_scale);
        y = -(scale * h);
        x = w * scale - p;
        // x falls as the position grows, so this edge travels left; in the other branch it rises
        // and travels right.
        base = pictures.width - whole;
        column_step = 0xFFFFFFFFu;
    } else {
        const float scale = image_float(rdram, E::right_scale);
        y = -(scale * h);
        x = (-scale * w + p) - image_float(rdram, E::right_offset);
        base = whole - 1u;
        column_step = 1;
    }
    // The mesh holds 16 rows: a taller picture gets its first 16 only.
    std::uint32_t rows = pictures.height;
    if (rows > E::rows) {
        static bool reported = false;
        if (!reported) {
            std::fprintf(stderr, "[aesk] %s: a picture of %u rows is taller than the wipe edge's %u; its edge covers the first %u\n",
                         edge_routine, rows, E::rows, E::rows);
            reported = true;
        }
        rows = E::rows;
    }
    const std::uint32_t n = E::quads_per_row * rows;
    mips::sh(rdram, edge + E::quads_in_use, n);
    mips::sw(rdram, mesh + ModelMesh::vertex_count, 4 * n);
    mips::sw(rdram, edge + E::group + PrimitiveGroup::count, n);
    // Past this point width is at least 1, since a width of 0 is accepted only with a height of 0;
    // the clamp to width - 1 below relies on it.
    if (n == 0) return;

    // The edge's whole-texel place and its fraction: the same on every row.
    const float e = x < 0.0f ? x : x + one;
    const std::uint32_t whole_edge = mips::trunc_w_s(e);
    const float xe = mips::cvt_s_w(whole_edge);
    const float g = x - xe + one;
    const float coordinate_scale = image_float(rdram, E::coordinate_scale);
    const float alpha_scale = image_float(rdram, E::alpha_scale);
    const float threshold = image_float(rdram, E::threshold);
    // g grows to the right. Direction 1 moves left, so it takes the complement, and fraction grows
    // with the wipe's progress in both directions.
    const float fraction = direction == 1 ? one - g : g;
    const std::uint32_t shift = mips::trunc_u_s(coordinate_scale * fraction, threshold);
    const std::uint32_t alpha = mips::trunc_u_s(alpha_scale * fraction, threshold) & 0xFF;

    for (std::uint32_t j = 0; j < n; ++j) {
        const std::uint32_t row = j / 3, part = j % 3;
        std::uint32_t column = part == 1 ? base + column_step : base;
        // The compare is unsigned, so a base that wrapped below 0 is also held at the last column:
        // in direction 0 a position of 0.5 gives 0xFFFFFFFF, which becomes width - 1.
        if (column >= pictures.width) column = pictures.width - 1;
        const gpr at = edge + E::quads + j * E::quad_size;
        // The 16-bit texel fills the upper half of the material word: 0x1234 becomes 0x12340000.
        mips::sw(rdram, at + MeshPrimitive::material, mips::lhu(rdram, pictures.b_image + 2 * pictures.index(column, row)) << 16);
        float left = x, right = x + 1.0f;
        const Quad quad{rdram, at};
        std::uint32_t s_left = 0, s_right = 0, a_left = 255, a_right = 255;
        // From left to right the parts are 1, 0, 2. With x at -3.25 and xe at -3 they cover -3.25
        // to -3, -3 to -2.25 and -2.25 to -2, and alpha runs 0, alpha, 255, 255 over their
        // borders. Part 1 shows the column after base; parts 0 and 2 share base.
        if (direction == 1) {
            if (part == 0) {
                left = xe;
                s_left = 0, s_right = E::full_cell - shift, a_left = alpha, a_right = 255;
            } else if (part == 1) {
                right = xe;
                s_left = E::full_cell - shift, s_right = E::full_cell, a_left = 0, a_right = alpha;
            } else {
                right = xe + 1.0f;
                left = left + one;
                s_left = E::full_cell - shift, s_right = E::full_cell;
            }
        } else {
            // Here the order is 2, 0, 1. With x at 3.25 and xe at 4 they cover 3 to 3.25, 3.25 to
            // 4 and 4 to 4.25, and alpha runs 255, 255, alpha, 0. Neighbours use the same border
            // value and the same alpha there, so no gap or jump appears.
            if (part == 0) {
                right = xe;
                s_left = shift, s_right = E::full_cell, a_left = 255, a_right = alpha;
            } else if (part == 1) {
                left = xe;
                s_left = 0, s_right = shift, a_left = alpha, a_right = 0;
            } else {
                left = xe - 1.0f;
                right = right - one;
                s_left = 0, s_right = shift;
            }
        }
        quad.s(top_left, s_left), quad.s(bottom_left, s_left);
        quad.s(top_right, s_right), quad.s(bottom_right, s_right);
        quad.alpha(top_left, a_left), quad.alpha(bottom_left, a_left);
        quad.alpha(top_right, a_right), quad.alpha(bottom_right, a_right);
        // Vertices 4j..4j+3: top-left, top-right, bottom-left, bottom-right.
        const gpr v = edge + E::vertices + 4 * j * E::vertex_size;
        const float corners[4][2] = {{left, y}, {right, y}, {left, y + 1.0f}, {right, y + 1.0f}};
        for (std::uint32_t k = 0; k < 4; ++k) {
            store_float(rdram, v + k * E::vertex_size, corners[k][0]);
            store_float(rdram, v + k * E::vertex_size + 4, corners[k][1]);
            store_float(rdram, v + k * E::vertex_size + 8, 0.0f);
        }
        // All three parts of a row share y, so it moves on only after the last of them.
        if (part == 2) y = y + one;
    }
}
