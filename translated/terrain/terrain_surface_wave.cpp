// The surface plane's wave, per frame: two phases advanced by the time step,
// the heights of four wave tiles periodic over 2 x 2 cells into the frame's
// buffer, and the four surface records rebuilt from them; the heights and
// colours every visible surface tile takes from the wave, with a mixed copy
// for the tiles that cross the plane.
#include <algorithm>

#include "common/routine_support.h"
#include "math/math.h"
#include "records/heap_block.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

using namespace translated::records;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

using S = SurfaceGlobals;

std::uint32_t buffer_index(std::uint8_t* rdram) { return lo32(mips::lbu(rdram, addr(S::buffer_index))); }
// The address depends on the index at the moment of the call, so within a frame it must be asked
// for after func_8003CEF0 has flipped the index.
gpr current_buffer(std::uint8_t* rdram) { return addr(S::wave_buffer(buffer_index(rdram))); }
std::int32_t surface_level(std::uint8_t* rdram) { return static_cast<std::int32_t>(lo32(mips::lw(rdram, addr(S::level)))); }

// A tile's wave tile, from its cell.
std::uint32_t wave_tile(std::uint8_t* rdram, gpr t) {
    // Only the parity of the cell matters: cell (5, 2) gives 1 and cell (4, 7) gives 2. A cell of
    // -1 reads as 0xFFFF, which is still odd, so the pattern continues unbroken across the map's
    // edge.
    const std::uint32_t x = mips::load_u16(rdram, t + TerrainTileRecord::cell_x);
    const std::uint32_t y = mips::load_u16(rdram, t + TerrainTileRecord::cell_y);
    return (x & 1) + 2 * (y & 1);
}

// The terrain descriptor of the tile's cell; a placeholder's cell outside
// the map takes the nearest edge cell's, as the tile cache does.
gpr terrain_descriptor(const char* routine, std::uint8_t* rdram, gpr t) {
    const gpr map = addr(TerrainMap::address);
    const std::int32_t W = mips::load_u16(rdram, map + TerrainMap::width), H = mips::load_u16(rdram, map + TerrainMap::height);
    // With no columns or rows the clamps below would get an upper bound of -1 under a lower bound
    // of 0, which std::clamp does not allow.
    if (W == 0 || H == 0) translated::support::stop(routine, "a surface tile on an empty map:", 0);
    // The sign extension matters: a cell of -1 must clamp to 0, whereas read as 65535 it would
    // land on the far edge.
    const std::int32_t x = std::clamp<std::int32_t>(static_cast<std::int16_t>(mips::load_u16(rdram, t + TerrainTileRecord::cell_x)), 0, W - 1);
    const std::int32_t y = std::clamp<std::int32_t>(static_cast<std::int16_t>(mips::load_u16(rdram, t + TerrainTileRecord::cell_y)), 0, H - 1);
    const gpr entry = checked(routine, mips::addu(mips::lw(rdram, map + TerrainMap::tile_types), 2 * (y * W + x)), 2);
    const std::uint32_t d = mips::load_u16(rdram, entry) & TerrainMap::descriptor_mask;
    return checked(routine, mips::addu(mips::lw(rdram, map + TerrainMap::descriptors), TerrainTileDescriptor::size * d),
                   TerrainTileDescriptor::size);
}

std::int32_t s8(std::uint8_t* rdram, gpr a) { return static_cast<std::int8_t>(mips::lbu(rdram, a)); }

}  // namespace

// Takes the time step in f12. It has to run before func_8003D3C0 and func_8003D5A4 in a frame,
// since it selects the buffer, resets the count of mixed copies and rebuilds the records they
// read.
[[gnu::noinline]] void func_8003CEF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003CEF0");
    if (mips::lbu(rdram, addr(S::enabled)) == 0) return;
    const float dt = mips::fpr_s(ctx, 12);
    const translated::support::Frame frame(rdram, ctx, 40, 36);
    const float G = image_float(rdram, S::speed_factor);
    const float ax = (load_float(rdram, addr(S::speed_x)) * G) * dt;
    const float az = (G * load_float(rdram, addr(S::speed_z))) * dt;
    // Restarts the mixed copies at entry 0 of the block that the flip on the next line selects.
    mips::sw(rdram, addr(S::mixed_count), 0);
    mips::sb(rdram, addr(S::buffer_index), buffer_index(rdram) == 0 ? 1 : 0);
    store_float(rdram, addr(S::phase_x), load_float(rdram, addr(S::phase_x)) + ax);
    store_float(rdram, addr(S::phase_z), load_float(rdram, addr(S::phase_z)) + az);
    float u = load_float(rdram, addr(S::phase_x));
    const float step_x = image_float(rdram, S::phase_step_x);
    // The row of column factors is computed once and reused for all ten rows of heights, each of
    // which only scales it by its own factor.
    for (std::uint32_t i = 0; i < S::sine_count; ++i) {
        store_float(rdram, addr(S::sine_row + 4 * i), call_float(rdram, ctx, func_8002B2E0, u));
        u += step_x;
    }
    const gpr B = current_buffer(rdram);
    const float amplitude = load_float(rdram, addr(S::amplitude));
    const float level = mips::cvt_s_w(lo32(mips::lw(rdram, addr(S::level))));
    // Writes five rows of heights into two neighbouring tiles, first and first + 1. The phase w is
    // taken by reference, so it leaves the call advanced by five steps.
    const auto rows = [&](float& w, std::uint32_t first, float step) {
        for (std::uint32_t j = 0; j < 5; ++j) {
            const float a = amplitude * call_float(rdram, ctx, func_8002B2E0, w);
            std::uint32_t h[8];
            for (std::uint32_t i = 0; i < 8; ++i) {
                // The level is added before truncation: a = 1.5, a column value of 0.5 and level
                // 10 give 10.75, stored as 10.
                h[i] = mips::trunc_w_s(a * load_float(rdram, addr(S::sine_row + 4 * i)) + level) & 0xFF;
            }
            const gpr left = B + TerrainTileDescriptor::size * first + TerrainTileDescriptor::heights + 5 * j;
            const gpr right = left + TerrainTileDescriptor::size;
            for (std::uint32_t i = 0; i < 5; ++i) mips::sb(rdram, left + i, h[i]);
            // The right tile starts at column 4, the left tile's last, so the two share an edge.
            // Its own last column wraps to h[0], which lets the pattern repeat every eight columns
            // without a step.
            for (std::uint32_t i = 0; i < 5; ++i) mips::sb(rdram, right + i, h[(4 + i) % 8]);
            w += step;
        }
    };
    float w = load_float(rdram, addr(S::phase_z));
    const float step_z = image_float(rdram, S::phase_step_z);
    rows(w, 0, step_z);
    // Goes back one step so that the second pair's first row uses the phase of the first pair's
    // fifth row; the upper and lower tiles meet there.
    w -= step_z;
    rows(w, 2, image_float(rdram, S::phase_step_z_second));
    const gpr st = addr(S::terrain);
    // The plane's map must point at the new buffer before the loop, because three of the calls
    // there receive this map along with the record.
    mips::sw(rdram, st + TerrainMap::descriptors, B);
    for (std::uint32_t q = 0; q < S::tile_count; ++q) {
        const gpr r = addr(S::tile(q));
        mips::sw(rdram, r + TerrainTileRecord::heights, B + TerrainTileDescriptor::size * q + TerrainTileDescriptor::heights);
        call(rdram, ctx, func_80040BE4, {r, st});
        call(rdram, ctx, func_80040F8C, {r, st});
        call(rdram, ctx, func_80041388, {r, st});
        call(rdram, ctx, func_80041E68, {r});
        mips::sb(rdram, r + TerrainTileRecord::built, 1);
    }
}

// Sets the heights pointer of the tile record in a0. A full surface tile points straight into the
// wave buffer; another tile gets a mixed copy, or its terrain heights when no entry is left.
[[gnu::noinline]] void func_8003D3C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003D3C0");
    constexpr const char* routine = "func_8003D3C0";
    const gpr t = checked(routine, ctx->r[mips::a0], TerrainTileRecord::size);
    const std::uint32_t q = wave_tile(rdram, t);
    const gpr wave = current_buffer(rdram) + TerrainTileDescriptor::size * q + TerrainTileDescriptor::heights;
    if ((mips::load_u16(rdram, t + TerrainTileRecord::flags) & TerrainTileRecord::flag_surface_full) != 0) {
        mips::sw(rdram, t + TerrainTileRecord::heights, wave);
        for (std::uint32_t k = 0; k < TerrainTileRecord::block_id_count; ++k) {
            mips::sh(rdram, t + TerrainTileRecord::block_ids + 2 * k, mips::load_u16(rdram, addr(S::tile(q)) + TerrainTileRecord::block_ids + 2 * k));
        }
        return;
    }
    const gpr d = terrain_descriptor(routine, rdram, t) + TerrainTileDescriptor::heights;
    const gpr buffer = mips::lw(rdram, addr(S::blocks + 4 * buffer_index(rdram)));
    const std::uint32_t count = lo32(mips::lw(rdram, addr(S::mixed_count)));
    // The buffers were sized for the map's crossing cells; placeholders that
    // inherit the flag can ask for more. Past the last entry the tile keeps
    // its own heights this frame.
    const std::uint32_t capacity =
        buffer == 0 ? 0
                    : mips::load_u32(rdram, checked(routine, buffer - HeapBlock::header_size, HeapBlock::header_size) + HeapBlock::size) /
                          S::block_bytes_per_cell;
    // A null buffer has capacity 0 and so ends here too. With room for 6 entries, counts 0 to 5
    // pass and a count of 6 would start at the block's end.
    if (count >= capacity) {
        mips::sw(rdram, t + TerrainTileRecord::heights, d);
        return;
    }
    const gpr M = checked(routine, mips::addu(buffer, S::block_bytes_per_cell * count), S::block_bytes_per_cell);
    const std::int32_t level = surface_level(rdram);
    for (std::uint32_t k = 0; k < 25; ++k) {
        const std::int32_t own = s8(rdram, d + k);
        // A height equal to the level already takes the wave: at level 10, 9 stays and 10 is
        // replaced. func_8003D5A4 splits the points the same way, so heights and colours change
        // together.
        mips::sb(rdram, M + k, own < level ? lo32(own) & 0xFF : mips::lbu(rdram, wave + k));
    }
    mips::sw(rdram, t + TerrainTileRecord::heights, M);
    mips::sw(rdram, addr(S::mixed_count), count + 1);
    // Unlike the count, the peak is not reset each frame; it is only raised here.
    if (count + 1 > lo32(mips::lw(rdram, addr(S::mixed_peak)))) mips::sw(rdram, addr(S::mixed_peak), count + 1);
}

// Returns in v0 the address of the colours to use for the tile in a0. For a full surface tile that
// is the plane record's own array, shared and not copied, so a write through it would reach every
// tile using that record.
[[gnu::noinline]] void func_8003D5A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003D5A4");
    constexpr const char* routine = "func_8003D5A4";
    const gpr t = checked(routine, ctx->r[mips::a0], TerrainTileRecord::size);
    const gpr S_colours = addr(S::tile(wave_tile(rdram, t))) + TerrainTileRecord::colours;
    if ((mips::load_u16(rdram, t + TerrainTileRecord::flags) & TerrainTileRecord::flag_surface_full) != 0) {
        ctx->r[mips::v0] = S_colours;
        return;
    }
    const gpr d = terrain_descriptor(routine, rdram, t) + TerrainTileDescriptor::heights;
    const std::int32_t level = surface_level(rdram);
    for (std::uint32_t k = 0; k < 25; ++k) {
        // The test reads the terrain descriptor, not the tile's heights pointer, which may lead to
        // the mixed copy; there a wave height can lie below the level although the point was
        // replaced.
        if (s8(rdram, d + k) >= level) mips::sw(rdram, t + TerrainTileRecord::colours + 4 * k, mips::lw(rdram, S_colours + 4 * k));
    }
    mips::sb(rdram, t + TerrainTileRecord::built, 1);
    ctx->r[mips::v0] = t + TerrainTileRecord::colours;
}
