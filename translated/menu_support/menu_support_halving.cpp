// Halving of 24-bit texture images in place, when an asset is loaded with
// its textures shrunk: a 2 x 2 box filter over a copy of the image, at the
// first, the spread middle and the last columns and rows.
#include <algorithm>
#include <array>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "menu_support/menu_support.h"
#include "records/menu_support.h"
#include "records/textures.h"
#include "sdk/sdk_routines.h"
#include "halden/console_rdram.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using H = TextureHalvingData;
using T = TextureSourceHeader;

constexpr std::int32_t frame_size = 0x30, ra_slot = 0x28;
constexpr std::int32_t no_limit = 0x7FFFFFFF;

std::int32_t trunc(float v) { return static_cast<std::int32_t>(mips::trunc_w_s(v)); }

// The 2 x 2 box average at (x, y) of an image `width` pixels wide; columns
// and rows stop at 0 and at the limits, so that no sample leaves the image
// (the game's own last column and row read on past it).
std::array<std::uint32_t, 3> box(std::uint8_t* rdram, gpr pixels, std::int32_t width, float x, float y,
                                 std::int32_t first, std::int32_t last_column, std::int32_t last_row) {
    const float next = support::image_float(rdram, H::next_offset);
    const auto in = [first](std::int32_t v, std::int32_t last) { return std::clamp(v, first, last); };
    const std::int32_t x0 = in(trunc(x), last_column), y0 = in(trunc(y), last_row);
    const std::int32_t x1 = in(trunc(x + next), last_column), y1 = in(trunc(y + next), last_row);
    const auto at = [&](std::int32_t px, std::int32_t py, std::uint32_t c) {
        const std::int64_t offset = 3 * (static_cast<std::int64_t>(py) * width + px) + c;
        return lo32(mips::lbu(rdram, pixels + offset));
    };
    std::array<std::uint32_t, 3> out{};
    for (std::uint32_t c = 0; c < 3; ++c) {
        out[c] = ((at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) >> 2) & 0xFFFF;
    }
    return out;
}

}  // namespace

[[gnu::noinline]] void func_8006EC40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EC40");
    const gpr out = support::checked("func_8006EC40", ctx->r[mips::a0], 6);
    const gpr pixels = ctx->r[mips::a1];
    const std::int32_t width = static_cast<std::int32_t>(lo32(ctx->r[mips::a2]));
    const float x = support::gpr_float(ctx->r[mips::a3]);
    const float y = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    // Both rows of the box lie in RDRAM, or the call stops with its name.
    const float next = support::image_float(rdram, H::next_offset);
    const std::int64_t lowest = std::min({trunc(x), trunc(x + next)}) +
                                static_cast<std::int64_t>(std::min(trunc(y), trunc(y + next))) * width;
    const std::int64_t highest = std::max({trunc(x), trunc(x + next)}) +
                                 static_cast<std::int64_t>(std::max(trunc(y), trunc(y + next))) * width;
    if (width < 0 || lowest < 0 || !vantor::in_console_rdram(pixels + 3 * lowest, 3 * (highest - lowest + 1))) {
        support::stop("func_8006EC40", "box sample outside RDRAM in pixels at", lo32(pixels));
    }
    const auto avg = box(rdram, pixels, width, x, y, -no_limit - 1, no_limit, no_limit);
    for (std::uint32_t c = 0; c < 3; ++c) mips::sh(rdram, out + 2 * c, avg[c]);
}

[[gnu::noinline]] void func_8006EDB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EDB0");
    const gpr record = support::checked("func_8006EDB0", ctx->r[mips::a0], T::size);
    ctx->r[mips::v0] = 0;
    const std::int32_t w = static_cast<std::int16_t>(mips::lhu(rdram, record + T::width));
    const std::int32_t h = static_cast<std::int16_t>(mips::lhu(rdram, record + T::height));
    const std::uint32_t format = lo32(mips::lhu(rdram, record + T::flags));
    if (!(w > 2 || h > 2) || (format & H::format_mask) != H::format_rgb24 || (format & H::keep_size) != 0) return;
    // A side of 1 would halve to nothing, and a negative side or pixels
    // outside RDRAM are a broken record: all are left alone.
    const gpr pixels = mips::lw(rdram, record + T::level_data);
    const std::uint32_t bytes = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * H::pixel_bytes;
    if (w < 2 || h < 2 || !vantor::in_console_rdram(pixels, bytes)) return;

    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr copy = support::call(rdram, ctx, func_800020C0, {bytes, 0});
    if (!support::allocated("func_8006EDB0", copy, bytes)) return;
    support::call(rdram, ctx, func_80013944, {copy, pixels, bytes});

    const std::int32_t nw = w >> 1, nh = h >> 1;
    // The steps only matter with middle columns or rows to spread.
    const float fx = nw > 2 ? static_cast<float>(w - 2) / static_cast<float>(nw - 2) : 0.0f;
    const std::int32_t sy = nh > 2 ? trunc(static_cast<float>(h - 2) / static_cast<float>(nh - 2)) : 0;
    const float edge = support::image_float(rdram, H::edge_offset);

    gpr out = pixels;
    const auto put = [&](float x, float y) {
        const auto avg = box(rdram, copy, w, x, y, 0, w - 1, h - 1);
        for (std::uint32_t c = 0; c < 3; ++c) mips::sb(rdram, out + c, std::min<std::uint32_t>(avg[c], 0xFF));
        out += 3;
    };
    // One row: its first sample, the middle columns, and its last sample
    // unless the row halves to a single pixel.
    const auto row = [&](float y, float last_x) {
        put(0.0f, y);
        std::int32_t x = 1;
        for (std::int32_t c = 1; c <= nw - 2; ++c) {
            put(static_cast<float>(x), y);
            x = trunc(static_cast<float>(x) + fx);
        }
        if (nw > 1) put(last_x, y);
    };
    row(0.0f, static_cast<float>(w - 1));
    std::int32_t y = 1;
    for (std::int32_t r = 1; r <= nh - 2; ++r) {
        row(static_cast<float>(y), static_cast<float>(w) - edge);
        y += sy;
    }
    if (nh > 1) row(static_cast<float>(h - 1), static_cast<float>(w - 1));

    support::call(rdram, ctx, func_8000227C, {copy});
    mips::sh(rdram, record + T::width, nw);
    mips::sh(rdram, record + T::height, nh);
    ctx->r[mips::v0] = 1;
}
