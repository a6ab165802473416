#pragma once
// A map grid planted for the ground queries: the terrain map's header, the
// cells naming tiles and the tiles' flags, floor bytes and height lattices,
// and the game image's constants of those queries with plausible values
// (each with its reason), for the ground's own tests and for every group
// whose routines ask the ground.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

struct GroundTile {
    std::uint8_t flags = 0;
    std::int8_t floor = -128;
    std::int8_t heights[5][5] = {};  // [row along z][column along x]
};

struct GroundGrid {
    std::uint16_t width = 1, depth = 1;
    float origin_x = 0.0f, origin_z = 0.0f;
    float height_step = 1.0f, height_base = 0.0f;
    std::vector<std::uint16_t> cells;  // width x depth, row by row along z
    std::vector<GroundTile> tiles;
    std::uint32_t cells_at = 0x80500000u, tiles_at = 0x80510000u;

    // A grid whose every cell names its own tile, all flat at height 0.
    static GroundGrid distinct(std::uint16_t width, std::uint16_t depth);
    GroundTile& tile_at(int cx, int cz) { return tiles[cells[cx + cz * width] & 0x1FFF]; }
    // The lattice height of the world's quad vertex (column i, row k) over
    // the whole grid, the tiles sharing their edges: written into every
    // tile that holds it.
    void set_vertex(int i, int k, std::int8_t height);
};

// Writes the header (the limit words origin + 2 x width and depth as the
// loader stores them), the cells and the tiles.
void plant_ground_grid(std::uint8_t* rdram, const GroundGrid& grid);

// The ground constants: every "one" 1.0, the folds of period one tile, the
// segment walk's units (two world units a cell, four quads a cell).
std::vector<GameDatum> ground_game_data();
void plant_ground_game_data(std::uint8_t* rdram);

}  // namespace translated::testing
