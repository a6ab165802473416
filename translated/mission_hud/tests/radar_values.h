#pragma once
// The radar's game data for its tests and its benchmark: the overlay's
// constants planted distinct (degrees made radians where the game's sine
// reads them, scales and offsets a test can tell apart), and a map grid of
// 40 x 24 cells over seven tiles whose four texel bytes differ (-128, 127
// and values between), some cells carrying the high mark bits.
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "aesk_testing/translated/ground_grid.h"
#include "halden/translated.h"
#include "records/level.h"
#include "records/mission_hud.h"

namespace radar_test {

using namespace translated::records;
using R = RadarRecord;
using K = RadarConstants;

// The constants: degrees made radians where the game's sine reads them,
// scales and offsets a test can tell apart.
struct RadarValues {
    static constexpr float radians = 0.017453292f;
    static constexpr float parameter_a = 0.5f, parameter_b = 0.75f;
    static constexpr float octagon_step = 22.5f, octagon_offset = 0.3926991f, octagon_radius = 100.0f;
    static constexpr float point_count = 9.0f, placement_scale = 0.3f, first_target_time = 0.5f;
    static constexpr float u_fraction = 0.5f, u_a = 32.0f, u_b = 2.0f, v_fraction = 0.5f, v_a = 16.0f, v_b = 4.0f;
    static constexpr float first_angle = -0.3926991f, first_u_a = 300.0f, first_u_b = 2.0f, first_v_a = 2.0f, first_v_b = 310.0f;
    static constexpr float rim_a = 290.0f, rim_b = 2.0f, rim_step = 22.5f, rim_offset = 0.3926991f, disc_alpha = 210.0f;
    static constexpr float blip_scale = 0.5f, blip_reach = 30.0f, blip_offset = 0.5f;
    static constexpr float switch_factor = 0.8f, near_limit = 10.0f, far_limit = 200.0f, distance_span = 190.0f;
    static constexpr float width_base = 1.0f, angle_scale = 57.29578f, width_scale = 20.0f, width_least = 5.0f;
    static constexpr float pulse_time = 2.0f, pulse_two = 1.5f, pulse_rate = 2.0f, pulse_phase = 0.25f, pulse_scale = 0.5f;
    static constexpr float red = 250.0f, green_scale = 60.0f, green = 100.0f, blue_scale = 30.0f, blue = 20.0f;
    static constexpr float fade_time = 0.5f, fade_limit = 1.0f, fade_scale = 255.0f;
    static constexpr float heading_turn = 3.1415927f, rim_angle_offset = 6.2831855f, rim_period = 6.2831855f;
    static constexpr float segment = 0.7853982f, step_past = 0.001f, arc_u_scale = 4096.0f, step_whole = 1.0f;
    static constexpr float cells_per_unit = 0.5f, view_model_opacity = 0.6f;
    static constexpr float hud_opacity = 0.75f, proximity = 20.0f;
};

inline constexpr std::uint16_t grid_width = 40, grid_depth = 24;
inline constexpr std::uint32_t tile_count = 7;
// The texel bytes the tiles take in turn: both ends, and both sides of the
// steps of 22 around them.
inline constexpr std::int8_t tile_bytes[] = {-128, 127, -107, -106, -85, -1, 0, 21, 22, 105, 106, -64, 64, 43,
                                              -43, 90, -90, 10, -10, 117, -117, 50, -50, 33, -33, 77, -77, 1};
inline std::int8_t tile_byte(std::uint32_t tile, std::uint32_t k) { return tile_bytes[(4 * tile + k) % sizeof tile_bytes]; }
// The tile of a cell: varies along both axes, so that a column or row read
// from the wrong place shows.
inline std::uint32_t tile_of(std::int32_t column, std::int32_t row) { return std::uint32_t(3 * column + 5 * row) % tile_count; }
inline std::uint8_t q(std::int8_t b) { return std::uint8_t((b + 128) / 22); }

inline void text(std::uint8_t* rdram, std::uint32_t at, const std::string& s) {
    for (std::uint32_t i = 0; i <= s.size(); ++i) mips::sb(rdram, mips::addr(at + i), i < s.size() ? std::uint8_t(s[i]) : 0);
}

inline void plant_radar_values(std::uint8_t* rdram) {
    using X = RadarValues;
    const char name[R::name_copy_size + 1] = "radar tex.";
    for (std::uint32_t i = 0; i < R::name_copy_size; ++i) mips::sb(rdram, mips::addr(K::texture_name + i), std::uint8_t(name[i]));
    text(rdram, K::rim_picture_name, "rim");
    text(rdram, K::part_name, "scope");
    const std::pair<std::uint32_t, float> values[] = {
        {K::parameter_a, X::parameter_a}, {K::parameter_b, X::parameter_b}, {K::octagon_step, X::octagon_step},
        {K::octagon_scale, X::radians}, {K::octagon_offset, X::octagon_offset}, {K::octagon_radius, X::octagon_radius},
        {K::point_count, X::point_count}, {K::placement_scale, X::placement_scale}, {K::first_target_time, X::first_target_time},
        {K::u_fraction, X::u_fraction}, {K::u_scale_a, X::u_a}, {K::u_scale_b, X::u_b}, {K::v_fraction, X::v_fraction},
        {K::v_scale_a, X::v_a}, {K::v_scale_b, X::v_b}, {K::first_angle, X::first_angle}, {K::first_u_a, X::first_u_a},
        {K::first_u_b, X::first_u_b}, {K::first_v_a, X::first_v_a}, {K::first_v_b, X::first_v_b}, {K::rim_a, X::rim_a},
        {K::rim_b, X::rim_b}, {K::rim_step, X::rim_step}, {K::rim_scale, X::radians}, {K::rim_offset, X::rim_offset},
        {K::disc_alpha, X::disc_alpha}, {K::blip_scale, X::blip_scale}, {K::blip_reach, X::blip_reach},
        {K::blip_offset, X::blip_offset}, {K::switch_factor, X::switch_factor}, {K::near_limit, X::near_limit},
        {K::far_limit, X::far_limit}, {K::distance_span, X::distance_span}, {K::width_base, X::width_base},
        {K::angle_scale, X::angle_scale}, {K::width_scale, X::width_scale}, {K::width_least, X::width_least},
        {K::pulse_time, X::pulse_time}, {K::pulse_two, X::pulse_two}, {K::pulse_rate, X::pulse_rate},
        {K::pulse_phase, X::pulse_phase}, {K::pulse_scale, X::pulse_scale}, {K::red, X::red}, {K::green_scale, X::green_scale},
        {K::green, X::green}, {K::blue_scale, X::blue_scale}, {K::blue, X::blue}, {K::fade_time, X::fade_time},
        {K::fade_limit, X::fade_limit}, {K::fade_scale, X::fade_scale}, {K::heading_turn, X::heading_turn},
        {K::rim_angle_scale, X::radians}, {K::rim_angle_offset, X::rim_angle_offset}, {K::rim_period, X::rim_period},
        {K::segment, X::segment}, {K::step_past, X::step_past}, {K::arc_u_scale, X::arc_u_scale},
        {K::step_whole, X::step_whole}, {K::cells_per_unit, X::cells_per_unit}, {K::view_model_opacity, X::view_model_opacity},
    };
    for (const auto& [at, v] : values) mips::sw(rdram, mips::addr(at), mips::sx32(std::bit_cast<std::uint32_t>(v)));
    for (std::uint32_t t : {K::u_threshold, K::v_threshold, K::first_u_threshold, K::first_v_threshold, K::rim_threshold,
                            K::red_threshold, K::green_threshold, K::blue_threshold, K::fade_threshold, K::alpha_threshold,
                            K::arc_u_threshold})
        mips::sw(rdram, mips::addr(t), mips::sx32(std::bit_cast<std::uint32_t>(2147483648.0f)));
}

// The fixture grid: the tiles of tile_of, some cells with the mark bits.
inline translated::testing::GroundGrid radar_grid() {
    translated::testing::GroundGrid g;
    g.width = grid_width;
    g.depth = grid_depth;
    // Clear of the mission world's matrix areas and the benches' heap.
    g.cells_at = 0x805C0000u;
    g.tiles_at = 0x805C1000u;
    for (std::int32_t r = 0; r < grid_depth; ++r)
        for (std::int32_t c = 0; c < grid_width; ++c)
            g.cells.push_back(std::uint16_t(tile_of(c, r) | ((c + r) % 3 == 0 ? TerrainMap::high_mark_bit : 0) |
                                            ((c * r) % 4 == 1 ? TerrainMap::low_mark_bit : 0)));
    g.tiles.resize(tile_count);
    for (std::uint32_t t = 0; t < tile_count; ++t) {
        for (auto& row : g.tiles[t].heights)
            for (auto& b : row) b = 99;  // the bytes the picture does not read
        g.tiles[t].heights[0][0] = tile_byte(t, 0);
        g.tiles[t].heights[0][2] = tile_byte(t, 1);
        g.tiles[t].heights[2][0] = tile_byte(t, 2);
        g.tiles[t].heights[2][2] = tile_byte(t, 3);
    }
    return g;
}

using Picture = std::array<std::uint8_t, R::picture_size>;

// The picture that 32 column fills draw around (cx, cy): a column past an
// edge shows the edge's column; the rows from a start inside the grid stop
// at rows - 2, from a start at or past rows - 1 show rows - 1.
inline Picture expected_picture(std::int32_t cx, std::int32_t cy) {
    Picture p{};
    const std::int32_t w = grid_width, h = grid_depth;
    const std::int32_t start = cy - 16;
    for (std::int32_t c = cx - 16; c < cx + 16; ++c) {
        const std::int32_t gc = c < 0 ? 0 : (c > w - 1 ? w - 1 : c);
        for (std::int32_t r = cy - 16; r < cy + 16; ++r) {
            const std::int32_t gr = start >= h - 1 ? h - 1 : (r < 0 ? 0 : (r > h - 2 ? h - 2 : r));
            const std::uint32_t t = tile_of(gc, gr);
            const std::uint32_t at = (std::uint32_t(r) & 31) * 64 + (std::uint32_t(c) & 31);
            p[at] = std::uint8_t(q(tile_byte(t, 0)) << 4 | q(tile_byte(t, 1)));
            p[at + 32] = std::uint8_t(q(tile_byte(t, 2)) << 4 | q(tile_byte(t, 3)));
        }
    }
    return p;
}

// What a blip of colour n at (x, z) makes of the picture.
inline void paint_blip(Picture& p, float x, float z, std::uint8_t n, float px, float pz) {
    const std::int32_t bx = std::int32_t(x * RadarValues::blip_scale * 2 - RadarValues::blip_offset), bz = std::int32_t(z * RadarValues::blip_scale * 2 - RadarValues::blip_offset);
    const float wx = px * RadarValues::blip_scale * 2, wz = pz * RadarValues::blip_scale * 2;
    if (!(std::int32_t(wx - RadarValues::blip_reach) < bx && bx < std::int32_t(wx + RadarValues::blip_reach))) return;
    if (!(std::int32_t(wz - RadarValues::blip_reach) < bz && bz < std::int32_t(wz + RadarValues::blip_reach))) return;
    const std::uint32_t o = (std::uint32_t(bz) & 63) << 5 | (std::uint32_t(bx >> 1) & 31);
    auto b = [&](std::uint32_t k) -> std::uint8_t& { return p[(o + k) & 0x7FF]; };
    const bool odd = (bx & 1) != 0;
    if (n == 14) {
        b(0) = odd ? std::uint8_t((b(0) & 0xF0) | n) : std::uint8_t((b(0) & 0x0F) | n << 4);
    } else if (!odd) {
        b(0) = b(32) = std::uint8_t(n * 17);
    } else {
        b(0) = std::uint8_t((b(0) & 0xF0) | n);
        b(32) = std::uint8_t((b(32) & 0xF0) | n);
        b(1) = std::uint8_t((b(1) & 0x0F) | n << 4);
        b(33) = std::uint8_t((b(33) & 0x0F) | n << 4);
    }
}

}  // namespace radar_test
