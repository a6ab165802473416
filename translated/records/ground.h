#pragma once
// The ground queries' records and the game image's constants they read. The
// grid they sample is the terrain map (TerrainMap, records/level.h): its
// cells name TerrainTileDescriptor tiles, whose 5 x 5 height lattice splits
// a cell into 4 x 4 quads of two triangles each.
#include <cstdint>

namespace translated::records {

// A point on the ground and the ground's unit normal there.
struct GroundSample {
    static constexpr std::uint32_t x = 0x00;       // float
    static constexpr std::uint32_t y = 0x04;       // float: the ground height
    static constexpr std::uint32_t z = 0x08;       // float
    static constexpr std::uint32_t normal = 0x0C;  // 3 floats
    static constexpr std::uint32_t size = 24;
};

// Where a segment first meets the ground: the sample there, the segment's
// parameter (0 at the start, 1 at the end) and the distance from its start.
struct GroundHit {
    static constexpr std::uint32_t sample = 0x00;     // GroundSample
    static constexpr std::uint32_t parameter = 0x18;  // float
    static constexpr std::uint32_t distance = 0x1C;   // float
    static constexpr std::uint32_t size = 32;
};

// Each point query folds a coordinate below the grid's origin or beyond its
// limit word back with three words of its own: the multiplier and offset
// below the origin and the multiplier beyond the limit.
struct GroundFold {
    std::uint32_t below_scale, below_offset, beyond_scale;
};

struct GroundData {
    // The height with the flat normal of its triangle.
    static constexpr GroundFold flat_fold_x{0x80033550, 0x80033554, 0x80033558};
    static constexpr GroundFold flat_fold_z{0x8003355C, 0x80033560, 0x80033564};
    static constexpr std::uint32_t flat_outside_normal_y = 0x80033568;  // float
    static constexpr std::uint32_t flat_vertical_scale = 0x8003356C;    // float, times the map's height step
    static constexpr std::uint32_t flat_one_first = 0x80033570;         // float: triangle 1's weight unit and normal y
    static constexpr std::uint32_t flat_one_second = 0x80033574;        // float: triangle 2's
    static constexpr std::uint32_t flat_normal_y_squared = 0x80033578;  // float, added unsquared to the length
    // The height with the normal smoothed over the neighbouring vertices.
    static constexpr std::uint32_t smooth_normal_y = 0x8003357C;        // float, over the map's height step
    static constexpr GroundFold smooth_fold_x{0x80033580, 0x80033584, 0x80033588};
    static constexpr GroundFold smooth_fold_z{0x8003358C, 0x80033590, 0x80033594};
    static constexpr std::uint32_t smooth_outside_normal_y = 0x80033598;  // float
    static constexpr std::uint32_t smooth_vertical_scale = 0x8003359C;    // float
    static constexpr std::uint32_t smooth_one_first = 0x800335A0;         // float: weight unit and normal length
    static constexpr std::uint32_t smooth_one_second = 0x800335A4;        // float
    // The segment against one tile.
    static constexpr std::uint32_t tile_low_side = 0x800335A8;   // float: an end below it leaves on the low side
    static constexpr std::uint32_t tile_shift_x = 0x800335AC;    // float
    static constexpr std::uint32_t tile_shift_z = 0x800335B0;    // float
    static constexpr std::uint32_t tile_one = 0x800335B4;        // float: no contact, and the planes' unit
    // The walk of a segment along the grid.
    static constexpr std::uint32_t cells_per_unit = 0x800335B8;  // float
    static constexpr std::uint32_t zero_start_x = 0x800335BC;    // float: replaces a start of exactly 0.0
    static constexpr std::uint32_t zero_start_z = 0x800335C0;    // float
    static constexpr std::uint32_t steps_per_height = 0x800335C4;  // float, times the height in map steps
    static constexpr std::uint32_t quads_per_cell = 0x800335C8;  // float
    static constexpr std::uint32_t below_down_x = 0x800335CC;    // float: the boundary distance left of the origin
    static constexpr std::uint32_t below_up_x = 0x800335D0;      // float
    static constexpr std::uint32_t on_boundary_x = 0x800335D4;   // float: the distance when exactly on one
    static constexpr std::uint32_t below_down_z = 0x800335D8;
    static constexpr std::uint32_t below_up_z = 0x800335DC;
    static constexpr std::uint32_t on_boundary_z = 0x800335E0;
    static constexpr std::uint32_t still_x = 0x800335E4;         // float: the boundary parameter with no x left
    static constexpr std::uint32_t still_z = 0x800335E8;         // float
    static constexpr std::uint32_t end_x = 0x800335F0;           // double: both parameters past the end ...
    static constexpr std::uint32_t end_z = 0x800335F8;           // float: ... end the walk in this cell
    static constexpr std::uint32_t end_offset_x = 0x800335FC;    // float: before the fraction of a negative start
    static constexpr std::uint32_t end_offset_z = 0x80033600;
    static constexpr std::uint32_t end_contact = 0x80033604;     // float: a tile answer below it is a contact
    static constexpr std::uint32_t no_contact = 0x80033608;      // float: the parameter of no contact
    static constexpr std::uint32_t column_offset_x = 0x8003360C;
    static constexpr std::uint32_t column_offset_z = 0x80033610;
    static constexpr std::uint32_t column_contact = 0x80033614;  // float, also the parameter's unit
    static constexpr std::uint32_t column_unit = 0x80033618;
    static constexpr std::uint32_t row_offset_x = 0x8003361C;
    static constexpr std::uint32_t row_offset_z = 0x80033620;
    static constexpr std::uint32_t row_contact = 0x80033624;
    static constexpr std::uint32_t row_unit = 0x80033628;
    static constexpr std::uint32_t hit_below = 0x8003362C;       // float: a parameter below it is a hit
    // The flagged-tile query.
    static constexpr GroundFold flag_fold_x{0x80033630, 0x80033634, 0x80033638};
    static constexpr GroundFold flag_fold_z{0x8003363C, 0x80033640, 0x80033644};
};

}  // namespace translated::records
