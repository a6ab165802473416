// The next tile of an open picture: the bands refilled for its tile row,
// its samples mapped (plainly or scaled), the chroma filtered and converted
// to colour, and its pixels written in the tile's texture format, the 16-bit
// one with error diffusion inside the tile.
#include "picture_decoder/picture_decoder.h"
#include "picture_decoder/picture_decoder_support.h"
#include "records/picture_decoder.h"
#include "sdk/sdk_routines.h"

using mips::gpr;
using translated::support::call;
using namespace translated::records;
using namespace translated::picture_decoder;

namespace {

// Produces one tile per call and steps the state on to the next. The entry routine checks the
// state and the output buffer, has the bands filled down to the tile's last row, then walks the
// tile pixel by pixel, reading the bands through bounded reads. The position lives in the state
// and runs left to right, then down, so successive calls on one state give successive tiles. The
// bands are lined up with the current tile row, so decoding happens when a new row is entered and
// its later tiles find their samples ready.
constexpr std::uint32_t tile_routine = 0x800A7C0C;

// A component's band as the tile reads it; reads stay inside it.
struct Band {
    gpr base = 0;
    std::uint32_t width = 0, size = 0;
    std::uint32_t at(std::uint8_t* rdram, std::int64_t index) const {
        // A missing band has size 0 and has to leave here, since size - 1 below would wrap around.
        if (size == 0) return 0;
        // The chroma filter looks one sample and one row aside, so an index can fall outside the
        // band and then takes the nearest end: with 96 samples, -1 reads sample 0 and 100 reads
        // sample 95.
        if (index < 0) index = 0;
        if (index >= size) index = size - 1;
        return mips::lo32(mips::lbu(rdram, base + index));
    }
};

Band band_of(std::uint8_t* rdram, gpr s, std::uint32_t c) {
    Band b;
    b.base = mips::sx32(u32(rdram, component_at(s, c), JpegComponent::band));
    b.width = band_width(rdram, s, c);
    // A null band gets size 0 whatever its dimensions, which turns its reads into zeros.
    b.size = b.base == 0 ? 0 : b.width * band_rows(rdram, s, c);
    return b;
}

void refill(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    const std::uint32_t k = u16(rdram, s, JpegDecoderState::tile_rows);
    const std::uint32_t l = u16(rdram, s, JpegDecoderState::band_height);
    const std::uint32_t cy = u16(rdram, s, JpegDecoderState::tile_y);
    std::uint32_t decoded = u16(rdram, s, JpegDecoderState::rows_done);
    // The later tiles of a tile row leave here, as does a tile row that earlier decoding already
    // covers.
    if (cy + k <= decoded) return;
    // Rows from tile_y on that are already decoded. With 24 tile rows and a band height of 16, the
    // first tile row decodes 32 rows; at tile_y 24 that leaves d = 8, and one more call reaches
    // the 48 needed.
    const auto d = static_cast<std::int16_t>(decoded - cy);
    if (d > 0) {
        const std::uint32_t vmax = u8(rdram, s, JpegDecoderState::vmax);
        const std::uint32_t nf = u8(rdram, s, JpegDecoderState::components);
        for (std::uint32_t c = 0; c < nf; ++c) {
            const std::uint32_t sc = (vmax - u8(rdram, component_at(s, c), JpegComponent::v)) & 31;
            const Band b = band_of(rdram, s, c);
            // The band still starts at the previous tile row, so the row for tile_y sits at band
            // row k and the kept rows move from there to the top. A component with v one below
            // vmax halves both counts: k = 24 and d = 8 become 12 and 4.
            const std::uint32_t from = (k >> sc) * b.width, bytes = (static_cast<std::uint32_t>(d) >> sc) * b.width;
            if (b.base != 0 && bytes != 0 && from + bytes <= b.size) {
                call(rdram, ctx, func_80013944, {b.base, b.base + from, bytes});
            }
        }
        // Decoding has to go on below the rows just kept; from row 0 it would overwrite them.
        set16(rdram, s, JpegDecoderState::fill_row, static_cast<std::uint32_t>(d));
    } else {
        set16(rdram, s, JpegDecoderState::fill_row, 0);
    }
    // A zero band height would never move the count forward, so the loop below could not end.
    if (l == 0) return;
    // Counted in 32 bits: a tile row near the 16-bit end still ends.
    while (decoded < cy + k) {
        call(rdram, ctx, ovl1_func_800A6960, {s});
        decoded += l;
    }
    set16(rdram, s, JpegDecoderState::rows_done, decoded);
}

std::uint32_t tile_bytes(std::uint32_t format, std::uint32_t pixels) {
    switch (format) {
        case JpegDecoderParams::format_rgb16: return 2 * pixels;
        case JpegDecoderParams::format_rgb24: return 3 * pixels;
        // Two pixels share a byte, and the extra one covers the last half of an odd count: 15
        // pixels need 8 bytes and get 8.
        case JpegDecoderParams::format_grey4: return pixels / 2 + 1;
        default: return pixels;
    }
}

}  // namespace

void ovl1_func_800A7C0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A7C0C");
    translated::support::Frame frame(rdram, ctx, 32, 24);
    const gpr s = state_arg("ovl1_func_800A7C0C", ctx);
    const std::uint32_t tw = u16(rdram, s, JpegDecoderParams::tile_width);
    const std::uint32_t th = u16(rdram, s, JpegDecoderParams::tile_height);
    const std::uint32_t format = u32(rdram, s, JpegDecoderParams::format);
    const std::uint32_t flags = u16(rdram, s, JpegDecoderParams::flags);
    const gpr out = translated::support::checked("ovl1_func_800A7C0C", ctx->r[mips::a1], tile_bytes(format, tw * th));
    // Each pixel uses three error bytes in a fixed area of the state, so the count is held to that
    // area before anything is diffused.
    if (format == JpegDecoderParams::format_rgb16 && tw * th > JpegDecoderParams::tile_limit) {
        translated::support::stop("ovl1_func_800A7C0C", "a dithered tile larger than its error area, pixels", tw * th);
    }
    refill(rdram, ctx, s);

    const std::uint32_t picture_x = u16(rdram, s, JpegDecoderState::width);
    const std::uint32_t picture_y = u16(rdram, s, JpegDecoderState::height);
    const std::uint32_t cx = u16(rdram, s, JpegDecoderState::tile_x);
    const std::uint32_t hmax = u8(rdram, s, JpegDecoderState::hmax), vmax = u8(rdram, s, JpegDecoderState::vmax);
    const bool colour = u8(rdram, s, JpegDecoderState::components) == 3;
    const Band luma = band_of(rdram, s, 0);
    const Band cb = colour ? band_of(rdram, s, 1) : Band{};
    const Band cr = colour ? band_of(rdram, s, 2) : Band{};
    // Chroma subsampling as a shift, read from component 1 and used for both chroma bands: hmax 2
    // and h 1 give 1, so picture columns 6 and 7 share chroma column 3.
    const std::uint32_t hs = colour ? (hmax - u8(rdram, component_at(s, 1), JpegComponent::h)) & 31 : 0;
    const std::uint32_t vs = colour ? (vmax - u8(rdram, component_at(s, 1), JpegComponent::v)) & 31 : 0;
    const gpr r8 = mips::sx32(u32(rdram, s, JpegDecoderState::range_limit));
    const gpr cr_r = mips::sx32(u32(rdram, s, JpegDecoderState::cr_r)), cb_b = mips::sx32(u32(rdram, s, JpegDecoderState::cb_b));
    const gpr cr_g = mips::sx32(u32(rdram, s, JpegDecoderState::cr_g)), cb_g = mips::sx32(u32(rdram, s, JpegDecoderState::cb_g));
    const gpr errors = s + JpegDecoderState::errors;
    const bool scaled = (flags & JpegDecoderParams::flag_scaled) && format == JpegDecoderParams::format_rgb16;
    // The signed sum is the index itself, so a negative one reads in front of range_limit; the
    // table needs entries on both sides of that address.
    auto limit = [&](std::int32_t v) { return mips::lo32(mips::lbu(rdram, r8 + v)); };

    // Clearing the errors of the previous tile keeps diffusion from crossing tile borders.
    if (format == JpegDecoderParams::format_rgb16) {
        for (std::uint32_t i = 0; i < JpegDecoderState::error_size; i += 4) mips::store_u32(rdram, errors + i, 0);
    }
    gpr pixel = out;
    for (std::uint32_t r = 0; r < th; ++r) {
        // Counted from the top of the band, which the refill has lined up with tile_y.
        std::uint32_t y = r;
        if (scaled) {
            // With a picture height of 240 and a reference height of 120, tile row 5 reads band
            // row 10. A zero reference stops in the division, reporting this routine's address.
            y = mips::lo32(mips::div_checked(r * picture_y, u16(rdram, s, JpegDecoderParams::reference_height), tile_routine,
                                             tile_routine).lo) & 0xFFFF;
        }
        // Even rows lean on the chroma row above and odd ones on the row below: at half height,
        // rows 2 and 3 share chroma row 1 and lean towards 0 and 2. The tile's first and last rows
        // use their own chroma row alone.
        const std::int32_t sv = (r == 0 || r == th - 1) ? 0 : ((r & 1) ? 1 : -1);
        for (std::uint32_t c = 0; c < tw; ++c) {
            std::uint32_t x = cx + c;
            if (scaled) {
                x = (cx + mips::lo32(mips::div_checked(c * picture_x, u16(rdram, s, JpegDecoderParams::reference_width),
                                                      tile_routine, tile_routine).lo)) & 0xFFFF;
            }
            // Kept from before the clamp, because the 4-bit format needs the parity to go on
            // alternating past the right edge.
            const std::uint32_t column = x;
            // Columns past the picture's right edge repeat its last one.
            if (picture_x != 0 && x >= picture_x) x = picture_x - 1;
            const std::uint32_t yv = luma.at(rdram, static_cast<std::int64_t>(y) * luma.width + x);
            if (format == JpegDecoderParams::format_grey8) {
                mips::sb(rdram, pixel, yv);
                pixel += 1;
                continue;
            }
            if (format == JpegDecoderParams::format_grey4) {
                if ((column & 1) == 0) {
                    // An even column writes the whole byte, clearing the upper half that the odd
                    // column then fills by OR.
                    mips::sb(rdram, pixel, yv >> 4);
                } else {
                    mips::sb(rdram, pixel, mips::lbu(rdram, pixel) | (yv & 0xF0));
                    pixel += 1;
                }
                continue;
            }
            // A grey picture in a colour format has neutral chroma.
            std::uint32_t cbv = 128, crv = 128;
            if (colour) {
                const std::int64_t e = static_cast<std::int64_t>(y >> vs) * cb.width + (x >> hs);
                const std::uint32_t parity = format == JpegDecoderParams::format_rgb16 ? c : x;
                const std::int32_t sh = (x == 0 || x + 1 >= picture_x) ? 0 : ((parity & 1) ? 1 : -1);
                const std::int64_t side = e + sh, corner = e + sh + static_cast<std::int64_t>(sv) * cb.width;
                // The weights add up to 16, which the shift divides out: 100 with 116 beside it
                // and 132 at the corner gives 1744 >> 4 = 109.
                cbv = (10 * cb.at(rdram, e) + 3 * cb.at(rdram, side) + 3 * cb.at(rdram, corner)) >> 4;
                crv = (10 * cr.at(rdram, e) + 3 * cr.at(rdram, side) + 3 * cr.at(rdram, corner)) >> 4;
            }
            const auto red_add = static_cast<std::int32_t>(mips::load_u32(rdram, cr_r + 4 * crv));
            const auto blue_add = static_cast<std::int32_t>(mips::load_u32(rdram, cb_b + 4 * cbv));
            // Both green parts are added before the one shift, so a carry between their fractions
            // is not lost.
            const auto green_add = static_cast<std::int32_t>(mips::load_u32(rdram, cb_g + 4 * cbv) + mips::load_u32(rdram, cr_g + 4 * crv)) >> 16;
            const auto luminance = static_cast<std::int32_t>(yv);
            const std::uint32_t red = limit(luminance + red_add);
            const std::uint32_t green = limit(luminance + green_add);
            const std::uint32_t blue = limit(luminance + blue_add);
            if (format == JpegDecoderParams::format_rgb24) {
                mips::sb(rdram, pixel, red);
                mips::sb(rdram, pixel + 1, green);
                mips::sb(rdram, pixel + 2, blue);
                pixel += 3;
                continue;
            }
            const gpr entry = errors + 3 * (r * tw + c);
            const std::uint32_t rd = limit(static_cast<std::int32_t>(red + mips::lo32(mips::lbu(rdram, entry))));
            const std::uint32_t gd = limit(static_cast<std::int32_t>(green + mips::lo32(mips::lbu(rdram, entry + 1))));
            const std::uint32_t bd = limit(static_cast<std::int32_t>(blue + mips::lo32(mips::lbu(rdram, entry + 2))));
            // Five bits per channel, red on top and bit 15 clear: 255, 128 and 8 pack to 0x7E01.
            mips::sh(rdram, pixel, ((rd << 7) & 0x7C00) | ((gd & 0xF8) << 2) | (bd >> 3));
            pixel += 2;
            const std::uint32_t remainders[3] = {rd & 7, gd & 7, bd & 7};
            for (std::uint32_t ch = 0; ch < 3; ++ch) {
                const std::uint32_t e = remainders[ch];
                auto add = [&](gpr at, std::uint32_t v) { mips::sb(rdram, at, mips::lbu(rdram, at) + v); };
                // The error goes 8/16 right, 3/16 below left and 5/16 below, each rounded down: 7
                // gives 3, 1 and 2. A pixel gathers at most these three shares, 6 in all, so its
                // error byte cannot overflow.
                if (c != tw - 1) add(entry + 3 + ch, e >> 1);
                if (r != th - 1) {
                    if (c > 0) add(entry + 3 * (tw - 1) + ch, (3 * e) >> 4);
                    add(entry + 3 * tw + ch, (5 * e) >> 4);
                }
            }
        }
    }

    std::uint32_t next = cx + u16(rdram, s, JpegDecoderState::tile_columns);
    // A width that is no multiple of the tile's columns still moves on to
    // the next tile row.
    if (next >= picture_x) {
        next = 0;
        set16(rdram, s, JpegDecoderState::tile_y, u16(rdram, s, JpegDecoderState::tile_y) + u16(rdram, s, JpegDecoderState::tile_rows));
    }
    set16(rdram, s, JpegDecoderState::tile_x, next);
    ctx->r[mips::v0] = 1;
}
