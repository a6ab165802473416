// Edge fitting: the heights a reduced or low-detail tile does not draw are
// rewritten onto the lines between the points it does, so that what is
// drawn and what collision and placement read agree. An edge is rewritten
// only where every neighbour on that side is drawn as coarsely, else it
// keeps the heights its full-detail neighbour draws too.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/level.h"
#include "records/terrain.h"
#include "sdk/sdk_routines.h"
#include "terrain/terrain.h"

using namespace translated::records;
using translated::support::call;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

// One byte of side bits per tile descriptor links two passes. The first walks the cell map and
// clears a descriptor's bits wherever a neighbouring cell is not coarse enough; the second
// rewrites the height grids in place, using those bits to decide which outer edges may change.
// Cells can share a descriptor, so no grid may be touched until the whole map has been scanned.
constexpr const char* fitter = "func_8003BF74";

// Side bits: every neighbour low-detail, and low-detail or reduced.
constexpr std::uint32_t low_left = 0x01, low_right = 0x02, low_up = 0x04, low_down = 0x08;
constexpr std::uint32_t coarse_left = 0x10, coarse_right = 0x20, coarse_up = 0x40, coarse_down = 0x80;
// An entry above this value has at least one of its top two bits set, which is what the coarse
// bits test for.
constexpr std::uint32_t plain_entry_limit = 0x3FFF;

// A 5 x 5 grid of signed bytes, row first, read and written directly in the descriptor, so a later
// read sees an earlier set.
struct Heights {
    std::uint8_t* rdram;
    gpr d;
    std::int32_t operator()(std::uint32_t r, std::uint32_t c) const {
        return static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::height(r, c)));
    }
    void set(std::uint32_t r, std::uint32_t c, std::int32_t v) const {
        mips::sb(rdram, d + TerrainTileDescriptor::height(r, c), static_cast<std::uint32_t>(v) & 0xFF);
    }
};

// The halved difference truncates toward a, so argument order matters: mid(0, -3) is -1 but
// mid(-3, 0) is -2. Edges run from the lower index to the higher, so both sides of a border round
// alike.
std::int32_t mid(std::int32_t a, std::int32_t b) { return a + (b - a) / 2; }

// Points with two even indices are kept and are the only ones read, so the order of the writes is
// free.
void fit_reduced(const Heights& h, std::uint32_t F) {
    if (F & coarse_up) h.set(0, 1, mid(h(0, 0), h(0, 2))), h.set(0, 3, mid(h(0, 2), h(0, 4)));
    if (F & coarse_left) h.set(1, 0, mid(h(0, 0), h(2, 0))), h.set(3, 0, mid(h(2, 0), h(4, 0)));
    if (F & coarse_right) h.set(1, 4, mid(h(0, 4), h(2, 4))), h.set(3, 4, mid(h(2, 4), h(4, 4)));
    if (F & coarse_down) h.set(4, 1, mid(h(4, 0), h(4, 2))), h.set(4, 3, mid(h(4, 2), h(4, 4)));
    // Each 2 x 2 block is split along the diagonal from its low row and column to its high ones,
    // hence the corner pairs used for the odd-odd points.
    h.set(1, 1, mid(h(0, 0), h(2, 2)));
    h.set(1, 2, mid(h(0, 2), h(2, 2)));
    h.set(1, 3, mid(h(0, 2), h(2, 4)));
    h.set(2, 1, mid(h(2, 0), h(2, 2)));
    h.set(2, 3, mid(h(2, 2), h(2, 4)));
    h.set(3, 1, mid(h(2, 0), h(4, 2)));
    h.set(3, 2, mid(h(2, 2), h(4, 2)));
    h.set(3, 3, mid(h(2, 2), h(4, 4)));
}

// The three inner points of a line from a to b, at quarters.
template <typename Set>
void quarter_line(std::int32_t a, std::int32_t b, Set set) {
    // Ends 0 and 10 give 2, 5 and 7; reversed they give 8, 5 and 3.
    const std::int32_t d = b - a;
    set(1, a + d / 4);
    set(2, a + d / 2);
    set(3, a + (3 * d) / 4);
}

// Only the four corners survive unconditionally. The diagonal splits the tile into two triangles,
// and inner points are interpolated between it and the outer edges.
void fit_low(const Heights& h, std::uint32_t F) {
    if (F & low_up) quarter_line(h(0, 0), h(0, 4), [&](std::uint32_t i, std::int32_t v) { h.set(0, i, v); });
    if (F & low_right) quarter_line(h(0, 4), h(4, 4), [&](std::uint32_t i, std::int32_t v) { h.set(i, 4, v); });
    if (F & low_left) quarter_line(h(0, 0), h(4, 0), [&](std::uint32_t i, std::int32_t v) { h.set(i, 0, v); });
    if (F & low_down) quarter_line(h(4, 0), h(4, 4), [&](std::uint32_t i, std::int32_t v) { h.set(4, i, v); });
    quarter_line(h(0, 0), h(4, 4), [&](std::uint32_t i, std::int32_t v) { h.set(i, i, v); });
    // The rows read the diagonal as just stored, low 8 bits and all.
    const std::int32_t q = h(0, 4) + (h(4, 4) - h(0, 4)) / 4;
    // The edge end q comes from the corners because h(1, 4) may have kept its own height. With h11
    // = 4 and q = 10, columns 2 and 3 become 6 and 8.
    const std::int32_t h11 = h(1, 1);
    h.set(1, 2, h11 + (q - h11) / 3);
    h.set(1, 3, h11 + (2 * (q - h11)) / 3);
    // Row 2 meets the diagonal at its centre, so each half needs just one midpoint.
    const std::int32_t m0 = h(0, 0) + (h(4, 0) - h(0, 0)) / 2;
    const std::int32_t m4 = h(0, 4) + (h(4, 4) - h(0, 4)) / 2;
    h.set(2, 1, mid(m0, h(2, 2)));
    h.set(2, 3, mid(h(2, 2), m4));
    // Row 3 mirrors row 1: p lies on the left edge and the diagonal is at column 3, leaving two
    // points at thirds.
    const std::int32_t p = h(0, 0) + (3 * (h(4, 0) - h(0, 0))) / 4;
    const std::int32_t h33 = h(3, 3);
    h.set(3, 1, p + (h33 - p) / 3);
    h.set(3, 2, p + (2 * (h33 - p)) / 3);
}

}  // namespace

[[gnu::noinline]] void func_8003BF74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003BF74");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const gpr file = mips::lw(rdram, addr(TerrainFile::loaded));
    if (file == 0) return;
    const std::uint32_t count = mips::load_u16(rdram, file + TerrainFile::descriptor_count);
    const gpr map = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::tile_types)));
    const gpr descriptors = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::descriptors)));
    const std::uint32_t W = mips::load_u16(rdram, addr(TerrainMap::at(TerrainMap::width)));
    const std::uint32_t H = mips::load_u16(rdram, addr(TerrainMap::at(TerrainMap::height)));
    const gpr sides = call(rdram, ctx, func_800020C0, {count, 0});
    if (!translated::support::allocated(fitter, sides, count)) return;
    // All bits start set and are only ever cleared, so a descriptor no cell uses keeps every side
    // open to fitting.
    call(rdram, ctx, memset_guess, {sides, 0xFF, count});
    translated::support::checked(fitter, map, 2 * W * H);
    const auto entry = [&](std::uint32_t x, std::uint32_t z) { return mips::load_u16(rdram, map + 2 * (z * W + x)); };
    for (std::uint32_t z = 0; z < H; ++z) {
        for (std::uint32_t x = 0; x < W; ++x) {
            const std::uint32_t d = entry(x, z) & TerrainMap::descriptor_mask;
            // The number indexes the side bytes below, so it must be under count.
            if (d >= count) translated::support::stop(fitter, "a cell naming no descriptor:", d);
            std::uint32_t F = mips::lbu(rdram, sides + d);
            // One unsuitable neighbour of any cell using this descriptor clears the bit for good.
            const auto side = [&](std::uint32_t v, std::uint32_t coarse, std::uint32_t low) {
                if (v <= plain_entry_limit) F &= ~coarse;
                if ((v & TerrainMap::high_mark_bit) == 0) F &= ~low;
            };
            // A side on the map border has no neighbour to match and clears nothing.
            if (x > 0) side(entry(x - 1, z), coarse_left, low_left);
            if (x + 1 < W) side(entry(x + 1, z), coarse_right, low_right);
            if (z > 0) side(entry(x, z - 1), coarse_up, low_up);
            if (z + 1 < H) side(entry(x, z + 1), coarse_down, low_down);
            mips::sb(rdram, sides + d, F);
        }
    }
    translated::support::checked(fitter, descriptors, TerrainTileDescriptor::size * count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const Heights h{rdram, descriptors + TerrainTileDescriptor::size * k};
        const std::uint32_t B = mips::lbu(rdram, h.d + TerrainTileDescriptor::flags);
        const std::uint32_t F = mips::lbu(rdram, sides + k);
        // These tiles keep all their heights, whatever their side bits say.
        if (B & (TerrainTileDescriptor::reaches_surface | TerrainTileDescriptor::crosses_surface)) continue;
        // Tested first, so a descriptor with both flags gets the reduced fit.
        if (B & TerrainTileDescriptor::low_mark) {
            fit_reduced(h, F);
        } else if (B & TerrainTileDescriptor::flat) {
            fit_low(h, F);
        }
    }
    call(rdram, ctx, func_8000227C, {sides});
}
