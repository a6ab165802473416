// The radar's terrain picture and its creation: a column or a row of map
// cells drawn into the 64 x 64 picture around the centre cell, and the
// radar record with its texture, its two fans, its triangles and its
// placement.
#include "mission_hud/mission_hud.h"

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"
#include "records/textures.h"
#include "texture_files/texture_files.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using R = RadarRecord;
using K = RadarConstants;
using T = RadarTriangle;
using V = RadarVertex;

float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
gpr fb(float v) { return support::float_gpr(v); }

// The map grid as the picture reads it: the cells, the tiles, the size.
struct Grid {
    // The size fields are unsigned halfwords, kept here as signed numbers so that lines left of or
    // above the map, which are negative, compare correctly in clamped() and advances(). The
    // routine name is kept so that a failed check in tile() reports the game routine being run.
    Grid(std::uint8_t* rdram, const char* routine) : routine(routine) {
        const gpr map = addr(TerrainMap::address);
        cells = mips::lw(rdram, map + TerrainMap::tile_types);
        tiles = mips::lw(rdram, map + TerrainMap::descriptors);
        columns = std::int32_t(lo32(mips::lhu(rdram, map + TerrainMap::width)));
        rows = std::int32_t(lo32(mips::lhu(rdram, map + TerrainMap::height)));
    }
    // Two lookups: the cell's halfword, masked down to a descriptor number, then that descriptor.
    // With 40 columns, column 3 of row 2 is cell 2 * 40 + 3 = 83, at byte 166. The column and row
    // are not compared with the grid's size here, only the resulting addresses are checked, so
    // callers pass them already clamped.
    gpr tile(std::uint8_t* rdram, std::int32_t column, std::int32_t row) const {
        const gpr cell = support::checked(routine, mips::addu(cells, 2 * (row * columns + column)), 2);
        const std::uint32_t n = lo32(mips::lhu(rdram, cell)) & TerrainMap::descriptor_mask;
        return support::checked(routine, mips::addu(tiles, TerrainTileDescriptor::size * n), TerrainTileDescriptor::size);
    }
    const char* routine;
    gpr cells = 0, tiles = 0;
    std::int32_t columns = 0, rows = 0;
};

// A cell's texels: the lattice heights at its four corners, -128..127 made
// 0..11.
std::uint32_t texel(std::uint8_t* rdram, gpr tile, std::uint32_t row, std::uint32_t column) {
    // The height byte is signed, so 128 is added before the division: -128 gives 0, 0 gives 128 /
    // 22 = 5 and 127 gives 255 / 22 = 11. The result must stay below 16, because texel_pair()
    // packs it into four bits.
    const std::int32_t b = std::int32_t(lo32(mips::lb(rdram, tile + TerrainTileDescriptor::height(row, column))));
    return std::uint32_t(b + 128) / 22;
}
// The left corner goes into the high four bits and the right one into the low four. The corners
// lie at lattice indices 0 and 2; index 1 between them is not read.
std::uint32_t texel_pair(std::uint8_t* rdram, gpr tile, std::uint32_t row) {
    return texel(rdram, tile, row, 0) << 4 | texel(rdram, tile, row, 2);
}

// The next grid line after line `n` is read only while the line after it
// lies strictly inside the grid: lines outside repeat the edge line.
bool advances(std::int32_t next, std::int32_t lines) { return next >= 1 && next < lines - 1; }

std::int32_t clamped(std::int32_t n, std::int32_t lines) {
    if (n < 0) return 0;
    if (n > lines - 1) return lines - 1;
    return n;
}

// The two bytes a cell gives one picture column: its top texel pair and its
// bottom one.
void draw_cell(std::uint8_t* rdram, const Grid& grid, gpr record, std::int32_t column, std::int32_t row,
               std::int32_t picture_row, std::int32_t picture_column) {
    const gpr tile = grid.tile(rdram, column, row);
    const gpr at = record + R::picture + (std::uint32_t(picture_row) & 31) * 2 * R::row_bytes + (std::uint32_t(picture_column) & 31);
    mips::sb(rdram, at, texel_pair(rdram, tile, 0));
    mips::sb(rdram, at + R::row_bytes, texel_pair(rdram, tile, 2));
}

// Each triangle joins the centre point to two neighbouring rim points. The modulo closes the ring:
// k = 7 gives points 7 and 0, and k = 8 starts a second turn at points 0 and 1. Slots below
// T::arc_slots carry the rim picture and its colour, the later ones the terrain picture.
void fill_triangles(std::uint8_t* rdram, gpr record) {
    // Both handles are read back from the record, so they must be stored there before this runs.
    const std::uint32_t texture = mips::lhu(rdram, record + R::texture), rim = mips::lhu(rdram, record + R::rim_picture);
    for (std::uint32_t k = 0; k < T::count; ++k) {
        const gpr t = record + R::triangle(k);
        const bool disc = k >= T::arc_slots;
        mips::sw(rdram, t + T::flags, T::flags_word);
        mips::sw(rdram, t + T::layout, T::layout_word);
        mips::sw(rdram, t + T::picture, (disc ? texture : rim) << 16);
        mips::sh(rdram, t + T::index(0), V::centre);
        mips::sh(rdram, t + T::index(1), k % 8);
        mips::sh(rdram, t + T::index(2), (k + 1) % 8);
        // Three coordinate pairs, the same for every triangle: the middle of one edge of the
        // picture, then the two ends of the opposite edge.
        constexpr std::uint32_t uv[6] = {T::extent / 2, T::extent, 0, 0, T::extent, 0};
        for (std::uint32_t i = 0; i < 6; ++i) mips::sh(rdram, t + T::coordinates + 2 * i, uv[i]);
        const std::uint8_t* colour = disc ? R::disc_colour : R::rim_colour;
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, t + T::colour + b, colour[b]);
    }
}

void fill_octagon(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    const gpr fan = record + R::ordinary_fan;
    const float radius = image(rdram, K::octagon_radius);
    for (std::uint32_t i = 0; i < V::rim; ++i) {
        // Corner i uses the even number 2 * i, so the corners are two steps apart and the offset
        // turns the whole figure. Float products round after each step, so regrouping the factors
        // could move a corner by a unit.
        const float angle = mips::cvt_s_w(2 * i) * image(rdram, K::octagon_step) * image(rdram, K::octagon_scale) -
                            image(rdram, K::octagon_offset);
        const float s = support::call_float(rdram, ctx, func_8002B2E0, angle);
        const float c = support::call_float(rdram, ctx, func_80025000, angle);
        // The conversion cuts toward zero, so 70.7 and -70.7 become 70 and -70 and opposite
        // corners stay symmetric.
        mips::sh(rdram, fan + V::at(i) + V::x, mips::trunc_w_s(s * radius));
        mips::sh(rdram, fan + V::at(i) + V::y, mips::trunc_w_s(-c * radius));
        mips::sh(rdram, fan + V::at(i) + V::z, 0);
    }
    // The centre point sits at the origin and all z are 0, so this fan is flat.
    for (std::uint32_t c : {V::x, V::y, V::z}) mips::sh(rdram, fan + V::at(V::centre) + c, 0);
}

constexpr std::uint32_t part_points = 9;
constexpr std::int32_t creation_frame = 0x30, creation_ra = 0x2C, direction_slot = 0x18;

// The view model's part drawn as the radar: its nine points, the one
// nearest their mean the centre, the rest in angle order around it; the
// part's own polygons hidden.
void fit_view_model_fan(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr entry, gpr direction) {
    // This helper runs as a part of the creation routine, so its failed checks carry that
    // routine's name.
    constexpr const char* routine = "ovl0_func_800B5D80";
    const gpr part = support::checked(routine, mips::lw(rdram, support::checked(routine, entry, 4)), ModelMesh::size);
    // All nine points are checked in one go, which lets coordinate() below read any of them
    // without a check of its own.
    const gpr points = support::checked(routine, mips::lw(rdram, part + ModelMesh::vertices), part_points * V::size);
    // The second argument is a byte offset into the point, not an index: the loops over three axes
    // pass 2 * c, giving 0, 2 and 4.
    auto coordinate = [&](std::uint32_t i, std::uint32_t c) {
        return std::int32_t(lo32(mips::lh(rdram, points + V::at(i) + c)));
    };
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (std::uint32_t i = 0; i < part_points; ++i)
        for (std::uint32_t c = 0; c < 3; ++c) sum[c] = sum[c] + mips::cvt_s_w(std::uint32_t(coordinate(i, 2 * c)));
    const float divisor = image(rdram, K::point_count);
    const float mean[3] = {sum[0] / divisor, sum[1] / divisor, sum[2] / divisor};
    std::uint32_t centre = 0;
    float best = 0.0f;
    for (std::uint32_t i = 0; i < part_points; ++i) {
        float d = 0.0f;
        for (std::uint32_t c = 0; c < 3; ++c) {
            const float e = mips::cvt_s_w(std::uint32_t(coordinate(i, 2 * c))) - mean[c];
            d = d + e * e;
        }
        // The first point is always taken, so the starting 0 in best never competes. The
        // comparison is strict, so of two equally near points the earlier one stays the centre.
        // Squared distances are enough, since they are only compared with each other.
        if (i == 0 || d < best) {
            best = d;
            centre = i;
        }
    }
    const gpr fan = record + R::view_model_fan;
    for (std::uint32_t c : {V::x, V::y, V::z}) mips::sh(rdram, fan + V::at(V::centre) + c, mips::lh(rdram, points + V::at(centre) + c));

    // Insertion in angle order: a point goes after every earlier one whose
    // angle is not greater.
    std::uint32_t order[V::rim];
    float angles[V::rim];
    std::uint32_t placed = 0;
    // Nine points less the centre leave eight for the rim; the bound on placed also keeps the
    // writes inside the two local arrays.
    for (std::uint32_t i = 0; i < part_points && placed < V::rim; ++i) {
        if (i == centre) continue;
        // The differences are taken between whole numbers and only then converted. The z
        // coordinate is dropped, so the order around the centre is that of the points seen in the
        // x-y plane.
        const float dx = mips::cvt_s_w(std::uint32_t(coordinate(i, V::x) - coordinate(centre, V::x)));
        const float dy = mips::cvt_s_w(std::uint32_t(coordinate(i, V::y) - coordinate(centre, V::y)));
        sf(rdram, direction + vec3::x, dx);
        sf(rdram, direction + vec3::y, dy);
        sf(rdram, direction + vec3::z, 0.0f);
        // The routine gets the vector's address, and x and y are loaded again after the call, so
        // what it leaves in the slot is what the angle is made from.
        support::call(rdram, ctx, func_800188D0, {direction});
        // The two float arguments go in registers 12 and 14 and the result comes back in 0, as the
        // MIPS calling convention has it. Negating y matches the -c used for the ordinary fan.
        mips::set_fpr_s(ctx, 12, lf(rdram, direction + vec3::x));
        mips::set_fpr_s(ctx, 14, -lf(rdram, direction + vec3::y));
        func_80016E8C(rdram, ctx);
        const float angle = mips::fpr_s(ctx, 0);
        std::uint32_t at = placed;
        // Larger angles move up one place to open a gap. With 0.5 and 2.0 placed, a new 1.0 moves
        // 2.0 to slot 2 and takes slot 1. Both arrays must move together, since order[] is what
        // the fan is copied from.
        while (at > 0 && angles[at - 1] > angle) {
            angles[at] = angles[at - 1];
            order[at] = order[at - 1];
            --at;
        }
        angles[at] = angle;
        order[at] = i;
        ++placed;
    }
    // Rotated by one: the largest angle leads.
    for (std::uint32_t k = 0; k < V::rim; ++k) {
        // With eight rim points, k = 0 takes order[7], k = 1 takes order[0] and k = 7 takes
        // order[6]. The ring keeps its order; only its starting point changes, and the triangles
        // refer to the points by these positions.
        const std::uint32_t i = order[(k + V::rim - 1) % V::rim];
        for (std::uint32_t c : {V::x, V::y, V::z}) mips::sh(rdram, fan + V::at(k) + c, mips::lh(rdram, points + V::at(i) + c));
    }

    const gpr group = support::checked(routine, mips::lw(rdram, part + ModelMesh::geometry), PrimitiveGroup::size);
    gpr primitive = mips::lw(rdram, group + PrimitiveGroup::first);
    const std::uint32_t count = lo32(mips::lw(rdram, group + PrimitiveGroup::count));
    for (std::uint32_t n = 0; n < count; ++n) {
        support::checked(routine, primitive, MeshPrimitive::header_size);
        // The hidden bit is added with an OR, so the primitive's other flags survive.
        mips::sw(rdram, primitive + MeshPrimitive::flags, mips::lw(rdram, primitive + MeshPrimitive::flags) | MeshPrimitive::hidden);
        // Primitives lie back to back and differ in length. The layout word gives this one's
        // length in words, times 4 for bytes, and that is the only way to find the next header.
        const std::uint32_t step = 4 * MeshPrimitive::words(lo32(mips::lw(rdram, primitive + MeshPrimitive::layout)));
        // A primitive of no length is every later one too: all are hidden.
        if (step == 0) break;
        primitive = mips::addu(primitive, step);
    }
}

// One line of the picture: line a1 across the grid (a column, or a row),
// its 32 cells along the centre's other axis. Across, the line is clamped
// to the grid; along, the cells walk from the clamped start.
void fill_line(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, bool column_line) {
    // The whole record is checked once here. draw_cell() writes into it without a check of its own
    // and relies on its masks to bound the row and column.
    const gpr record = support::checked(routine, ctx->r[mips::a0], R::size);
    const std::int32_t line = std::int32_t(lo32(ctx->r[mips::a1]));
    const Grid grid(rdram, routine);
    const std::int32_t across = column_line ? grid.columns : grid.rows, along = column_line ? grid.rows : grid.columns;
    const std::int32_t fixed = clamped(line, across);
    // A column line runs along the rows, so it needs the centre's row, and a row line needs the
    // centre's column. The load is signed, so a centre left of or above the map is kept as a
    // negative number.
    const std::int32_t centre = std::int32_t(lo32(mips::lh(rdram, record + (column_line ? R::centre_row : R::centre_column))));
    std::int32_t walk = clamped(centre - 16, along);
    for (std::int32_t k = centre - 16; k < centre + 16; ++k) {
        if (column_line) {
            // The clamped pair chooses the map cell to read, the unclamped pair the picture slot
            // to write. Using clamped numbers for both would draw every outside line over the edge
            // line's slot.
            draw_cell(rdram, grid, record, fixed, walk, k, line);
        } else {
            draw_cell(rdram, grid, record, walk, fixed, line, k);
        }
        if (advances(k + 1, along)) ++walk;
    }
}

}  // namespace

// Here a1 is a column; the creation below calls this once for each column of the picture.
void ovl0_func_800B5A60(std::uint8_t* rdram, RegisterContext* ctx) { fill_line(rdram, ctx, "ovl0_func_800B5A60", true); }

// The same walk with the axes exchanged: a1 is a row and the 32 cells follow the columns.
void ovl0_func_800B5C0C(std::uint8_t* rdram, RegisterContext* ctx) { fill_line(rdram, ctx, "ovl0_func_800B5C0C", false); }

// Returns the new record in v0, or 0 when the allocation fails. The words at a0 and a1 receive the
// addresses of the record's node and placement matrix, and on failure they are left untouched.
void ovl0_func_800B5D80(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B5D80";
    const support::Frame frame(rdram, ctx, creation_frame, creation_ra);
    // The arguments are taken out of their registers before the first call, because the calls
    // below load their own arguments into the same registers.
    const gpr node_word = ctx->r[mips::a0], matrix_word = ctx->r[mips::a1];
    const gpr record = support::call(rdram, ctx, func_800020C0, {R::size, 0});
    mips::sw(rdram, addr(R::pointer), record);
    if (!support::allocated(routine, record, R::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // The centre must be set before the columns are drawn, since fill_line() reads it from the
    // record. With the centre row at 0 and a map of more than 16 rows, picture cell rows 0 to 15
    // show map rows 0 to 15, and 16 to 31 repeat row 0.
    mips::sh(rdram, record + R::centre_column, 0);
    mips::sh(rdram, record + R::centre_row, 0);
    for (std::uint32_t c = 0; c < R::cells; ++c) support::call(rdram, ctx, ovl0_func_800B5A60, {record, c});

    using D = TextureDescriptor;
    using H = TextureSourceHeader;
    // Both descriptions live inside the record, next to the picture and the name copy they point
    // to, so those addresses hold as long as the record does.
    const gpr d = record + R::description, h = record + R::source;
    mips::sh(rdram, d + D::flags, R::description_flags);
    mips::sw(rdram, d + D::parameter_a, mips::lw(rdram, addr(K::parameter_a)));
    mips::sw(rdram, d + D::parameter_b, mips::lw(rdram, addr(K::parameter_b)));
    mips::sw(rdram, d + D::parameter_c, 0);
    mips::sb(rdram, d + D::parameter_d, R::description_level);
    for (std::uint32_t i = 0; i < R::name_copy_size; ++i) mips::sb(rdram, d + D::name + i, mips::lbu(rdram, addr(K::texture_name + i)));
    mips::sw(rdram, h + H::level_data, record + R::picture);
    std::uint32_t palette = K::palette;
    // The order matters: the mission test comes second, so its palette wins even when the flag is
    // set as well.
    if ((support::load(rdram, mission_flags) & K::palette_flag) != 0) palette = K::palette_flagged;
    if (support::load(rdram, mission_number) == K::palette_mission) palette = K::palette_mission20;
    mips::sw(rdram, h + H::palette_source, addr(palette));
    mips::sw(rdram, h + H::name_address, d + D::name);
    mips::sh(rdram, h + H::width, R::texels);
    mips::sh(rdram, h + H::height, R::texels);
    mips::sb(rdram, h + H::level_count, R::source_levels);
    mips::sh(rdram, h + H::flags, R::source_flags);
    // The descriptor and the header must be complete by now, as both are handed over here. The
    // returned handle is kept as a halfword, which fill_triangles() reads later.
    mips::sh(rdram, record + R::texture, support::call(rdram, ctx, func_8001D284, {d, h, 0}));
    mips::sh(rdram, record + R::rim_picture, support::call(rdram, ctx, func_8004CCD8, {addr(K::rim_picture_name), 0, 0}));

    const gpr node = record + R::node, mesh = record + R::mesh, group = record + R::group;
    // With its links at 0 the node stands alone: no parent, no neighbours, no child.
    for (std::uint32_t f : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child, ModelNode::mesh_word})
        mips::sw(rdram, node + f, 0);
    mips::sw(rdram, node + ModelNode::meshes, mesh);
    for (std::uint32_t f : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights, ModelMesh::word_18,
                            ModelMesh::depth_reference, ModelMesh::normals})
        mips::sw(rdram, mesh + f, 0);
    mips::sw(rdram, mesh + ModelMesh::flags, R::mesh_flags_word);
    mips::sw(rdram, mesh + ModelMesh::vertex_count, V::count);
    mips::sw(rdram, mesh + ModelMesh::geometry, group);
    // The mesh starts with the ordinary fan in every case. A view model fan made below is only
    // noted in has_view_model_fan and does not change this pointer.
    mips::sw(rdram, mesh + ModelMesh::vertices, record + R::ordinary_fan);
    mips::sw(rdram, group + PrimitiveGroup::next, 0);
    mips::sw(rdram, group + PrimitiveGroup::previous, 0);
    mips::sw(rdram, group + PrimitiveGroup::first, record + R::triangle(0));
    // Only the first T::arc_slots triangles belong to the group at creation. The disc's triangles
    // are filled in as well, but this count leaves them out.
    mips::sw(rdram, group + PrimitiveGroup::count, T::arc_slots);
    support::call(rdram, ctx, func_80012900, {mesh});

    fill_triangles(rdram, record);
    fill_octagon(rdram, ctx, record);

    // An entry of 0 means there is no such part. The record is then still valid and only lacks the
    // second fan.
    const gpr entry = support::call(rdram, ctx, ovl0_func_800B8B04, {addr(K::part_name)});
    if (lo32(entry) == 0) {
        mips::sb(rdram, record + R::has_view_model_fan, 0);
    } else {
        mips::sb(rdram, record + R::has_view_model_fan, 1);
        // The direction vector borrows a slot of this routine's own stack frame, so it must not be
        // used after the return.
        fit_view_model_fan(rdram, ctx, record, entry, frame.slot(direction_slot));
    }

    mips::sw(rdram, support::checked(routine, node_word, 4), record + R::node);
    mips::sw(rdram, support::checked(routine, matrix_word, 4), record + R::placement);
    const float scale = image(rdram, K::placement_scale);
    // The three scales are floats passed as bit patterns in integer registers, hence fb().
    support::call(rdram, ctx, func_800180F0, {record + R::placement, fb(scale), fb(scale), fb(scale)});
    const gpr t = record + R::placement + mtx43::translation(0);
    // The offsets are added to what the call above left in the matrix, so they have to come after
    // it.
    sf(rdram, t + vec3::y, lf(rdram, t + vec3::y) + R::placement_y);
    sf(rdram, t + vec3::z, lf(rdram, t + vec3::z) + R::placement_z);
    mips::sh(rdram, record + R::restore_count, 0);
    mips::sh(rdram, record + R::target, R::no_target);
    mips::sw(rdram, record + R::target_time, mips::lw(rdram, addr(K::first_target_time)));
    ctx->r[mips::v0] = record;
}
