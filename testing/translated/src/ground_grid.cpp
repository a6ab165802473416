/*
 * Builds a small terrain map for tests and writes it, with the constants that ground queries read,
 * into emulated memory. A GroundGrid holds cells, which are indices into its tiles, and tiles,
 * which hold 5 by 5 vertex heights. A test shapes the grid first, with distinct and set_vertex,
 * then calls plant_ground_grid; later changes to the grid do not reach memory until it is planted
 * again. The constants do not depend on the grid and are planted separately.
 */
#include "aesk_testing/translated/ground_grid.h"

#include <bit>

#include "halden/translated.h"
#include "records/ground.h"
#include "records/level.h"

namespace translated::testing {

using namespace translated::records;

// Gives each cell a tile of its own, cell n using tile n, so shaping one cell leaves the others
// alone. The counter is 16 bits wide, so width times depth must not exceed 65535.
GroundGrid GroundGrid::distinct(std::uint16_t width, std::uint16_t depth) {
    GroundGrid g;
    g.width = width;
    g.depth = depth;
    for (std::uint16_t i = 0; i < width * depth; ++i) g.cells.push_back(i);
    g.tiles.resize(std::size_t(width) * depth);
    return g;
}

// Takes vertex numbers across the whole grid, four quads to a cell. A vertex on a border belongs
// to several tiles and is written in each, which keeps the surface free of cracks: i = 4 is column
// 4 of cell 0 and column 0 of cell 1, and an inner corner is set in four tiles. A vertex outside
// the grid changes nothing.
void GroundGrid::set_vertex(int i, int k, std::int8_t height) {
    for (int cz = 0; cz < depth; ++cz) {
        for (int cx = 0; cx < width; ++cx) {
            // For i = 6, cell 1 gives c = 2 and is written, while cell 0 gives 6 and is passed
            // over.
            const int c = i - 4 * cx, r = k - 4 * cz;
            if (c >= 0 && c <= 4 && r >= 0 && r <= 4) tile_at(cx, cz).heights[r][c] = height;
        }
    }
}

// Writes the map's fields, then the cell indices, then the tile descriptors. cells_at and tiles_at
// must leave room for their arrays, two bytes a cell and one descriptor a tile, without
// overlapping.
void plant_ground_grid(std::uint8_t* rdram, const GroundGrid& g) {
    const auto word = [&](std::uint32_t field, std::uint32_t v) { mips::store_u32(rdram, mips::addr(TerrainMap::at(field)), v); };
    // Stores the float's bit pattern; a plain conversion to an integer would turn 0.5 into 0.
    const auto real = [&](std::uint32_t field, float v) { word(field, std::bit_cast<std::uint32_t>(v)); };
    word(TerrainMap::tile_types, g.cells_at);
    word(TerrainMap::descriptors, g.tiles_at);
    real(TerrainMap::vertical_scale, g.height_step);
    real(TerrainMap::base_height, g.height_base);
    real(TerrainMap::min_x, g.origin_x);
    // A cell spans two units, so 8 cells from an origin of -8 end at 8. The limits are derived
    // here, so they cannot disagree with the width and depth.
    real(TerrainMap::max_x, g.origin_x + 2.0f * g.width);
    real(TerrainMap::min_z, g.origin_z);
    real(TerrainMap::max_z, g.origin_z + 2.0f * g.depth);
    mips::sh(rdram, mips::addr(TerrainMap::at(TerrainMap::width)), g.width);
    mips::sh(rdram, mips::addr(TerrainMap::at(TerrainMap::height)), g.depth);
    for (std::size_t i = 0; i < g.cells.size(); ++i) mips::sh(rdram, mips::addr(g.cells_at) + 2 * std::int64_t(i), g.cells[i]);
    for (std::size_t i = 0; i < g.tiles.size(); ++i) {
        const mips::gpr t = mips::addr(g.tiles_at) + std::int64_t(TerrainTileDescriptor::size * i);
        const GroundTile& tile = g.tiles[i];
        mips::sb(rdram, t + TerrainTileDescriptor::flags, tile.flags);
        // The lowest height is written as the tile gives it and not worked out from the heights;
        // set_vertex does not update it either, so a test that lowers a vertex sets floor itself.
        mips::sb(rdram, t + TerrainTileDescriptor::lowest, tile.floor);
        // Rows run along z and columns along x, the same order set_vertex uses.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) mips::sb(rdram, t + TerrainTileDescriptor::height(r, c), tile.heights[r][c]);
    }
}

std::vector<GameDatum> ground_game_data() {
    using G = GroundData;
    std::vector<GameDatum> d;
    // Each fold has three constants. 0.5 turns units into tiles, so 5 units are 2.5 tiles, and 2
    // is the size of a tile in units.
    const auto fold = [&](const GroundFold& f) {
        d.push_back(float_datum(f.below_scale, 0.5f, "a fold below the origin: whole tiles of two units"));
        d.push_back(float_datum(f.below_offset, 2.0f, "back up into the first tile"));
        d.push_back(float_datum(f.beyond_scale, 0.5f, "a fold beyond the limit: whole tiles of two units"));
    };
    // The flat, smooth and flag lookups each have their own copy for x and for z.
    fold(G::flat_fold_x);
    fold(G::flat_fold_z);
    fold(G::smooth_fold_x);
    fold(G::smooth_fold_z);
    fold(G::flag_fold_x);
    fold(G::flag_fold_z);
    // Positions along a segment run from 0 to 1, so 2 lies past the end and stands for no contact.
    // The offsets of 1 mend negative fractions: -0.25 becomes 0.75. The small margins are powers
    // of two, which a float holds exactly. end_x is a double of 8 bytes while end_z is a float of
    // 4, so the pair must not be given one type.
    const GameDatum rest[] = {
        float_datum(G::flat_outside_normal_y, 1.0f, "upright off the grid"),
        float_datum(G::flat_vertical_scale, 1.0f, "the map's height step as it is"),
        float_datum(G::flat_one_first, 1.0f, "the unit of the weights"),
        float_datum(G::flat_one_second, 1.0f, "the unit of the weights"),
        float_datum(G::flat_normal_y_squared, 1.0f, "the square of the normal's y of 1"),
        float_datum(G::smooth_normal_y, 1.0f, "one height step up the vertex normal"),
        float_datum(G::smooth_outside_normal_y, 1.0f, "upright off the grid"),
        float_datum(G::smooth_vertical_scale, 1.0f, "the map's height step as it is"),
        float_datum(G::smooth_one_first, 1.0f, "the unit of the weights, a unit normal"),
        float_datum(G::smooth_one_second, 1.0f, "the unit of the weights, a unit normal"),
        float_datum(G::tile_low_side, -1.0f / 1024, "an end a rounding error below the tile stays in it"),
        float_datum(G::tile_shift_x, 4.0f, "one tile of quads"),
        float_datum(G::tile_shift_z, 4.0f, "one tile of quads"),
        float_datum(G::tile_one, 1.0f, "the segment's end: no contact"),
        float_datum(G::cells_per_unit, 0.5f, "a cell spans two units"),
        float_datum(G::zero_start_x, 1.0f / 4096, "just inside the first column"),
        float_datum(G::zero_start_z, 1.0f / 4096, "just inside the first row"),
        float_datum(G::steps_per_height, 1.0f, "heights in the map's steps"),
        float_datum(G::quads_per_cell, 4.0f, "four quads a cell"),
        float_datum(G::below_down_x, -1.0f, "the next boundary down"),
        float_datum(G::below_up_x, 0.0f, "the next boundary up"),
        float_datum(G::on_boundary_x, -1.0f, "on a boundary going down: the whole cell below"),
        float_datum(G::below_down_z, -1.0f, "the next boundary down"),
        float_datum(G::below_up_z, 0.0f, "the next boundary up"),
        float_datum(G::on_boundary_z, -1.0f, "on a boundary going down: the whole cell below"),
        float_datum(G::still_x, 2.0f, "no x left: past the end"),
        float_datum(G::still_z, 2.0f, "no z left: past the end"),
        double_datum(G::end_x, 1.0, "the rest of the segment ends in this cell"),
        float_datum(G::end_z, 1.0f, "the rest of the segment ends in this cell"),
        float_datum(G::end_offset_x, 1.0f, "the fraction of a negative coordinate made positive"),
        float_datum(G::end_offset_z, 1.0f, "the fraction of a negative coordinate made positive"),
        float_datum(G::end_contact, 1.0f, "a tile answer below the piece's end"),
        float_datum(G::no_contact, 2.0f, "past the end"),
        float_datum(G::column_offset_x, 1.0f, "the fraction of a negative coordinate made positive"),
        float_datum(G::column_offset_z, 1.0f, "the fraction of a negative coordinate made positive"),
        float_datum(G::column_contact, 1.0f, "a tile answer below the piece's end"),
        float_datum(G::column_unit, 1.0f, "the whole segment"),
        float_datum(G::row_offset_x, 1.0f, "the fraction of a negative coordinate made positive"),
        float_datum(G::row_offset_z, 1.0f, "the fraction of a negative coordinate made positive"),
        float_datum(G::row_contact, 1.0f, "a tile answer below the piece's end"),
        float_datum(G::row_unit, 1.0f, "the whole segment"),
        float_datum(G::hit_below, 1.0f, "a contact before the segment's end"),
    };
    d.insert(d.end(), std::begin(rest), std::end(rest));
    return d;
}

// Plants the constants alone; a query over a map needs plant_ground_grid as well, in either order.
void plant_ground_game_data(std::uint8_t* rdram) { plant(rdram, ground_game_data()); }

}  // namespace translated::testing
