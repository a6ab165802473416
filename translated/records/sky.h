#pragma once
// The sky of a mission: the sky task's data block with its dome sectors, rim
// meshes and billboards, the rim polygons it builds, the cloud block of the
// scrolling layers, and the game image's constants and names they read.
#include <cstdint>

#include "records/level.h"

namespace translated::records {

struct SkyTaskData {
    static constexpr std::uint32_t size = 0xF14;
    static constexpr std::uint32_t word_000 = 0x000;       // 0 at creation
    static constexpr std::uint32_t dome_scale = 0x004;     // float
    static constexpr std::uint32_t base_height = 0x008;    // float
    static constexpr std::uint32_t parallax = 0x00C;       // float: divisor of the camera height
    static constexpr std::uint32_t rim_height = 0x010;     // float
    static constexpr std::uint32_t rim_reach = 0x014;      // float
    static constexpr std::uint32_t dome = 0x018;           // u32 ModelInstance
    static constexpr std::uint32_t meshes = 0x01C;         // 16 ModelMesh: 8 sectors, then 8 rims
    static constexpr std::uint32_t blocks = 0x5DC;         // 16 PrimitiveGroup
    static constexpr std::uint32_t rim_polygons = 0x6DC;   // rim_limit SkyRimPolygon
    static constexpr std::uint32_t rim_vertices = 0xB14;   // rim_limit quads of SkyRimQuad
    static constexpr std::uint32_t billboards = 0xED4;     // 2 u32 ModelInstance
    static constexpr std::uint32_t billboard_count = 0xEDC;  // s32 0..2
    static constexpr std::uint32_t billboard_offsets = 0xEE0;  // 2 x 3 floats
    static constexpr std::uint32_t billboard_scales = 0xEF8;   // 2 floats
    static constexpr std::uint32_t clouds = 0xF00;         // u32 SkyCloudBlock, 0 = none
    static constexpr std::uint32_t light_direction = 0xF04;  // 3 words, copied at creation
    static constexpr std::uint32_t word_f10 = 0xF10;       // 0 at creation

    static constexpr std::uint32_t sectors = 8;
    static constexpr std::uint32_t mesh_count = 16;
    static constexpr std::uint32_t rim_limit = 30;
    static constexpr std::uint32_t mesh(std::uint32_t k) { return meshes + 92 * k; }
    static constexpr std::uint32_t block(std::uint32_t k) { return blocks + 16 * k; }
    static constexpr std::uint32_t rim_mesh(std::uint32_t k) { return mesh(sectors + k); }
};

// A rim quad's polygon, 36 bytes: a four-vertex polygon with one colour per
// vertex and no texture.
struct SkyRimPolygon {
    static constexpr std::uint32_t size = 36;
    static constexpr std::uint32_t flags = 0x00;
    static constexpr std::uint32_t layout = 0x04;
    static constexpr std::uint32_t material = 0x08;  // u16 0, and u16 0
    static constexpr std::uint32_t indices = 0x0C;   // 4 u16
    static constexpr std::uint32_t colours = 0x14;   // 4 RGBA: background twice, mission colour twice
    static constexpr std::uint32_t flags_value = 0x98;
    static constexpr std::uint32_t layout_value = 0x090C5000;
};

// The four 8-byte vertices of a rim quad: the rim pair, then the same pair
// moved by the mission's rise.
struct SkyRimQuad {
    static constexpr std::uint32_t size = 32;
    static constexpr std::uint32_t vertex_size = 8;
    static constexpr std::uint32_t vertex(std::uint32_t i) { return vertex_size * i; }
    static constexpr std::uint32_t y = 0x02;  // s16 within a vertex
};

struct SkyCloudLayer {
    static constexpr std::uint32_t size = 56;
    static constexpr std::uint32_t height = 0x00;     // float, relative to the dome centre
    static constexpr std::uint32_t parallax = 0x04;   // float multiplier
    static constexpr std::uint32_t offset_x = 0x08;   // float in [0, T]
    static constexpr std::uint32_t offset_z = 0x0C;
    static constexpr std::uint32_t previous_x = 0x10;  // float: multiplier x dome-centre x last frame
    static constexpr std::uint32_t previous_z = 0x14;
    static constexpr std::uint32_t grid = 0x18;        // 16 bytes row-major, shape or 0xFF
    static constexpr std::uint32_t unused = 0x28;      // 16 bytes
    static constexpr std::uint32_t cell(std::uint32_t row, std::uint32_t column) { return grid + 4 * row + column; }
    static constexpr std::uint8_t unchosen = 0xFF;
};

struct SkyCloudBlock {
    static constexpr std::uint32_t size = 0x2C90;
    static constexpr std::uint32_t tile_limit = 50;
    static constexpr std::uint32_t shape_count = 14;
    static constexpr std::uint32_t layer_count = 4;
    static constexpr std::uint32_t parts = 0x0000;            // tile_limit ModelNode
    static constexpr std::uint32_t tile_meshes = 0x0ED8;      // tile_limit ModelMesh
    static constexpr std::uint32_t shapes = 0x20D0;           // shape_count ModelMesh
    static constexpr std::uint32_t shape_blocks = 0x25D8;     // shape_count PrimitiveGroup
    static constexpr std::uint32_t shape_polygons = 0x26B8;   // shape_count SkyCloudPolygon
    static constexpr std::uint32_t texture_indexes = 0x2B44;  // u32: the bank's u16 index array
    static constexpr std::uint32_t tile_marks = 0x2B48;       // 50 bytes 0xFF
    static constexpr std::uint32_t tile_numbers = 0x2B7A;     // 50 bytes 0..49
    static constexpr std::uint32_t last_tile = 0x2BAC;        // byte 49
    static constexpr std::uint32_t layers = 0x2BB0;           // layer_count SkyCloudLayer
    static constexpr std::uint32_t part(std::uint32_t i) { return parts + 76 * i; }
    static constexpr std::uint32_t tile_mesh(std::uint32_t i) { return tile_meshes + 92 * i; }
    static constexpr std::uint32_t shape(std::uint32_t k) { return shapes + 92 * k; }
    static constexpr std::uint32_t shape_block(std::uint32_t k) { return shape_blocks + 16 * k; }
    static constexpr std::uint32_t shape_polygon(std::uint32_t k) { return shape_polygons + 40 * k; }
    static constexpr std::uint32_t layer(std::uint32_t l) { return layers + SkyCloudLayer::size * l; }
};

// A cloud shape's polygon, 40 bytes: textured, four vertices, one colour.
struct SkyCloudPolygon {
    static constexpr std::uint32_t size = 40;
    static constexpr std::uint32_t flags = 0x00;
    static constexpr std::uint32_t layout = 0x04;
    static constexpr std::uint32_t texture = 0x08;      // u16
    static constexpr std::uint32_t indices = 0x0C;      // 4 u16
    static constexpr std::uint32_t coordinates = 0x14;  // 4 (s, t) s16 pairs
    static constexpr std::uint32_t colour = 0x24;       // RGBA
    static constexpr std::uint32_t flags_value = 0x8E;
    static constexpr std::uint32_t layout_value = 0x0A0C9005;
    static constexpr std::uint32_t mesh_flags = 0x02970008;
};

// The game image's constants, names and tables of the sky.
struct SkyData {
    // Cloud layers: heights, parallax multipliers, tile size, tilt.
    static constexpr std::uint32_t cloud_constants = 0x80031F38;
    static constexpr std::uint32_t cloud_heights = cloud_constants;          // 4 floats
    static constexpr std::uint32_t cloud_parallax_near = cloud_constants + 0x10;
    static constexpr std::uint32_t cloud_parallax_far = cloud_constants + 0x14;
    static constexpr std::uint32_t tile_size = cloud_constants + 0x18;
    static constexpr std::uint32_t tilt_pitch_limit = cloud_constants + 0x1C;
    static constexpr std::uint32_t tilt_pitch_scale = cloud_constants + 0x20;
    static constexpr std::uint32_t tilt_base = cloud_constants + 0x24;
    static constexpr std::uint32_t tilt_span = cloud_constants + 0x28;
    static constexpr std::uint32_t tilt_rate = cloud_constants + 0x2C;
    static constexpr std::uint32_t first_row_offset = cloud_constants + 0x30;
    static constexpr std::uint32_t first_column_offset = cloud_constants + 0x34;
    static constexpr std::uint32_t cloud_bank_name = 0x80031F20;
    static constexpr std::uint32_t quad_vertices = 0x80092D90;
    static constexpr std::uint32_t layer_tilts = 0x80092DB0;  // 4 floats

    // Dome.
    static constexpr std::uint32_t dome_model_name = 0x80031F70;
    static constexpr std::uint32_t rim_scale = 0x80031F80;
    static constexpr std::uint32_t sort_sector_width = 0x80031F84;
    static constexpr std::uint32_t mesh_depth = 0x80031F88;
    static constexpr std::uint32_t steep_limit = 0x80031F90;  // double
    static constexpr std::uint32_t draw_sector_width = 0x80031F98;
    static constexpr std::uint32_t dome_name_format = 0x80031FB0;
    static constexpr std::uint32_t depth_bias = 0x800320BC;
    static constexpr std::uint32_t dome_scale = 0x800320C0;
    static constexpr std::uint32_t billboard_up = 0x800320C4;
    static constexpr std::uint32_t variant_base_height = 0x80032044;
    static constexpr std::uint32_t variant_parallax = 0x80032048;
    static constexpr std::uint32_t height_multiplier = 0x8003204C;

    // Horizon fill.
    static constexpr std::uint32_t shortest_forward = 0x80031F9C;
    static constexpr std::uint32_t fov_scale = 0x80031FA0;
    static constexpr std::uint32_t right_turn = 0x80031FA4;
    static constexpr std::uint32_t left_turn = 0x80031FA8;
    static constexpr std::uint32_t aspect = 0x80031FAC;

    // Billboards: assets, models and their set-up floats.
    static constexpr std::uint32_t asset_mission0 = 0x80031FFC;
    static constexpr std::uint32_t asset_mission1 = 0x80032024;
    static constexpr std::uint32_t asset_mission5_large = 0x80031FC0;
    static constexpr std::uint32_t asset_mission5 = 0x80031FD8;
    static constexpr std::uint32_t model_mission0_a = 0x80032010;
    static constexpr std::uint32_t model_mission0_b = 0x80032018;
    static constexpr std::uint32_t model_mission1 = 0x8003203C;
    static constexpr std::uint32_t model_mission5 = 0x80031FF0;
    static constexpr std::uint32_t mission5_distance = 0x80032094;
    static constexpr std::uint32_t mission5_fallback = 0x80032098;
    static constexpr std::uint32_t mission0_distance = 0x8003209C;
    static constexpr std::uint32_t mission0_a_fallback = 0x800320A0;
    static constexpr std::uint32_t mission0_a_scale = 0x800320A4;
    static constexpr std::uint32_t mission0_b_fallback = 0x800320A8;
    static constexpr std::uint32_t mission0_b_scale = 0x800320AC;
    static constexpr std::uint32_t mission1_fallback = 0x800320B0;
    static constexpr std::uint32_t mission1_distance = 0x800320B4;
    static constexpr std::uint32_t mission1_scale = 0x800320B8;
};

// The level's first light record (its address is the first of the terrain
// map's four light words, which the terrain map's loader fills; 0 when the
// terrain file has no usable light) and the level's background colour.
inline constexpr std::uint32_t terrain_first_light = TerrainMap::at(TerrainMap::file_lights);  // u32
inline constexpr std::uint32_t light_direction = 0x10;             // 3 floats of the light record
inline constexpr std::uint32_t level_colour = 0x801279E8;          // 4 bytes

// The sky task's handler address, as the terrain task creates it.
inline constexpr std::uint32_t sky_task_handler = 0x80053510;

}  // namespace translated::records
