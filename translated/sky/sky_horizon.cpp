/*
 * Projects three points of the dome's rim onto the screen and appends two rectangles, split at the
 * middle point, to the view's rectangle list. The points come from one direction built from the
 * camera's forward, turned left, not at all and right, then carried through the dome's position
 * and the view matrix. The lines between them tell where the rim meets the screen's edges, solved
 * by rows when it runs steeply and by columns otherwise. A margin then widens the rectangles. The
 * dome's matrix and dome_scale must already hold this frame's values.
 */
#include <algorithm>
#include <cmath>

#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/frame_lists.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "sky/sky.h"
#include "sky/sky_support.h"

using namespace translated::records;
using translated::sky::fb;
using translated::sky::gpr;
using translated::sky::lf;
using translated::sky::sf;
namespace support = translated::support;

namespace {

constexpr const char* routine = "func_80052D5C";
// The slots lie end to end: 0x18 plus 12 bytes is 0x24, plus 48 is 0x54, plus 12 is 0x60, where ra
// goes. A larger slot needs all later offsets and the size moved.
constexpr std::int32_t frame_size = 0x68;
constexpr std::int32_t direction_slot = 0x18;  // D, 3 floats
constexpr std::int32_t matrix_slot = 0x24;     // 48 bytes
constexpr std::int32_t point_slot = 0x54;      // 3 floats
constexpr std::int32_t ra_slot = 0x60;

std::int32_t trunc(float v) { return static_cast<std::int32_t>(mips::trunc_w_s(v)); }
// The game's adds and subtracts of screen bounds wrap, as a truncation of
// 0x80000000 gives them.
std::int32_t add(std::int32_t a, std::int32_t b) {
    // Signed overflow is undefined in C++, so the sum is formed unsigned: 0x7FFFFFFF + 1 gives
    // 0x80000000.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// hi is exclusive: with bounds 0 and 320, -5 becomes 0 and 320 becomes 319.
std::int32_t clamp_to(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v >= hi ? sub(hi, 1) : v); }
// Rounds down to a multiple of 4 and keeps the low 16 bits: 103 gives 100.
std::int32_t down4(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & 0xFFFC); }
// Rounds up to a multiple of 4: 101 gives 104, while 104 stays. A clamped 319 becomes 320, which
// the caller's minus 1 turns back into the last column.
std::int32_t up4(std::int32_t v) {
    return (v & 3) == 0 ? v : static_cast<std::int32_t>(static_cast<std::uint32_t>(v + 4) & 0xFFFC);
}

void entry(std::uint8_t* rdram, gpr e, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // The list's array is the missions overlay's; its room is trusted, but
    // never past RDRAM.
    support::checked(routine, e, ClearRectangles::rectangle_size);
    // The edges are inclusive, so a full width of 320 is stored as right = 319. Each store keeps
    // the low 16 bits of its value.
    mips::sh(rdram, e + 0, static_cast<std::uint32_t>(left));
    mips::sh(rdram, e + 2, static_cast<std::uint32_t>(top));
    mips::sh(rdram, e + 4, static_cast<std::uint32_t>(right));
    mips::sh(rdram, e + 6, static_cast<std::uint32_t>(bottom));
}

}  // namespace

void func_80052D5C(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr context = ctx->r[mips::a0];
    const gpr data = ctx->r[mips::a1];
    const gpr f = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, frame_size, ra_slot);

    // Screen margins, a twentieth and a thirtieth of the two results: 320 and 240 would give 16
    // and 8.
    const std::uint32_t mx = (mips::lo32(support::call(rdram, ctx, func_8005FE50, {})) & 0xFFFF) / 20;
    const std::uint32_t my = (mips::lo32(support::call(rdram, ctx, func_8005FE60, {})) & 0xFFFF) / 30;
    const float rim_height = lf(rdram, data + SkyTaskData::rim_height);
    const float rim_reach = lf(rdram, data + SkyTaskData::rim_reach);
    // The distance to the rim is the hypotenuse of its height and reach, times the dome's scale: 3
    // and 4 at scale 2 give 10.
    const float radius = lf(rdram, data + SkyTaskData::dome_scale) * std::sqrt(rim_height * rim_height + rim_reach * rim_reach);
    const float fx = lf(rdram, f + OrientationFrame::forward + vec3::x);
    const float fz = lf(rdram, f + OrientationFrame::forward + vec3::z);
    const float length = std::sqrt(fx * fx + fz * fz);
    // Looking almost straight up or down leaves no usable heading, and the divisions by length
    // below would blow up. The list stays as it was.
    if (length < support::image_float(rdram, SkyData::shortest_forward)) return;

    const gpr d = frame.slot(direction_slot);
    sf(rdram, d + vec3::x, fx / length);
    sf(rdram, d + vec3::y, (rim_height / rim_reach) / length);
    sf(rdram, d + vec3::z, fz / length);
    support::call(rdram, ctx, func_800188D0, {d});
    for (int k = 0; k < 3; ++k) sf(rdram, d + 4 * k, lf(rdram, d + 4 * k) * radius);

    const gpr view = mips::lw(rdram, context + ViewDrawContext::view);
    const float angle = support::image_float(rdram, SkyData::fov_scale) * lf(rdram, view + view_record::field_of_view);
    const float cot = support::call_float(rdram, ctx, func_80025000, angle) / support::call_float(rdram, ctx, func_8002B2E0, angle);

    const gpr dome = mips::lw(rdram, data + SkyTaskData::dome);
    const gpr root = dome + ModelInstance::parts + ModelNode::matrix;
    // Index 1 is the unturned middle point, where the two rectangles meet; 0 and 2 lie to its left
    // and right.
    const float turns[3] = {support::image_float(rdram, SkyData::left_turn), 0.0f, support::image_float(rdram, SkyData::right_turn)};
    const float aspect = support::image_float(rdram, SkyData::aspect);
    const gpr m = frame.slot(matrix_slot);
    const gpr pw = frame.slot(point_slot);
    const gpr view_matrix = view + view_record::matrix;
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        support::call(rdram, ctx, func_800181B4, {m, fb(turns[i])});
        // The dome's translation is read from its root matrix, which the draw sets before it calls
        // this routine.
        support::call(rdram, ctx, func_80017E4C,
                      {m, mips::lw(rdram, root + mtx43::translation(0)), mips::lw(rdram, root + mtx43::translation(1)),
                       mips::lw(rdram, root + mtx43::translation(2))});
        support::call(rdram, ctx, func_80013E38, {m, d, pw});
        // Transforms pw in place, so the point is in view space when it is read back and divided
        // by its depth.
        support::call(rdram, ctx, func_80013E38, {view_matrix, pw, pw});
        const float vx = lf(rdram, pw + vec3::x), vy = lf(rdram, pw + vec3::y), vz = lf(rdram, pw + vec3::z);
        x[i] = aspect * ((cot * vx) / vz);
        y[i] = (cot * vy) / vz;
    }

    const std::int32_t width = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, view + view_record::aspect_numerator)));
    const std::int32_t height = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, view + view_record::aspect_denominator)));
    // The low half of the big-endian word sits at +2. Less 1, it is the last column: 319 for a
    // width of 320.
    const std::int32_t w1 = static_cast<std::int32_t>(mips::lo32(mips::lhu(rdram, view + view_record::aspect_numerator + 2))) - 1;
    const std::int32_t h1 = static_cast<std::int32_t>(mips::lo32(mips::lhu(rdram, view + view_record::aspect_denominator + 2))) - 1;
    const std::int32_t yc = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, view + view_record::centre_y)));
    const std::int32_t hw = width / 2, hh = height / 2;
    // Maps -1..1 to pixels: with a half width of 160, x[1] = 0.5 gives 240.
    std::int32_t x1 = trunc(x[1] * static_cast<float>(hw) + static_cast<float>(hw));
    // A negative column is mirrored to positive. The negation is done in 64 bits because
    // -0x80000000 does not fit in 32.
    x1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(x1 < 0 ? -static_cast<std::int64_t>(x1) : x1));
    const std::int32_t y1 = trunc(y[1] * static_cast<float>(hh) + static_cast<float>(hh));
    const gpr list = mips::lw(rdram, context + ViewDrawContext::rect_list);
    support::checked(routine, list, 8);
    const std::uint32_t n = mips::lo32(mips::lw(rdram, list + ClearRectangles::count));
    // The first free entry, past the n already listed: with n = 3 it is 24 bytes in.
    const gpr e = mips::lw(rdram, list + ClearRectangles::rectangles) + 8 * n;
    const std::int32_t smx = static_cast<std::int32_t>(mx), smy = static_cast<std::int32_t>(my);
    const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);

    const float r38 = lf(rdram, view_matrix + mtx43::rotation(1, 0));
    const float r3c = lf(rdram, view_matrix + mtx43::rotation(1, 1));
    // Picks the axis to solve along. The first branch finds a column for a given row, the other a
    // row for a given column, and a tie goes to the first.
    if (std::fabs(static_cast<double>(r3c)) <= std::fabs(static_cast<double>(r38))) {
        // Follows the left line from the middle point up to row 0: from column 160, row 120, at
        // half a column per row, it reaches 160 - 60 = 100.
        const std::int32_t xa = trunc(fx1 - ((x[1] - x[0]) / (y[1] - y[0])) * fy1);
        const std::int32_t xb = trunc(fx1 + ((x[2] - x[1]) / (y[2] - y[1])) * static_cast<float>(sub(height, y1)));
        if (y[2] <= y[0]) {
            // Left edges move left by the margin and round down, both of which enlarge the
            // rectangle: 103 less 16 is 87, then 84.
            const std::int32_t a = down4(clamp_to(sub(x1, smy), 0, width));
            const std::int32_t b = down4(clamp_to(sub(xa, smx), 0, width));
            const std::int32_t c = down4(clamp_to(sub(xb, smx), 0, width));
            // The smaller end of the slanted line is taken, so the rectangle covers the whole line
            // between row 0 and y1.
            entry(rdram, e, std::min(b, a), 0, w1, y1);
            entry(rdram, e + 8, std::min(c, a), add(y1, 1), w1, h1);
        } else {
            // The mirrored case grows the right edges: 103 plus 16 is 119, rounded up to 120, and
            // stored as the inclusive 119.
            const std::int32_t a = up4(clamp_to(add(x1, smy), 0, width));
            const std::int32_t b = up4(clamp_to(add(xa, smx), 0, width));
            const std::int32_t c = up4(clamp_to(add(xb, smx), 0, width));
            entry(rdram, e, 0, 0, sub(std::max(b, a), 1), y1);
            entry(rdram, e + 8, 0, add(y1, 1), sub(std::max(a, c), 1), h1);
        }
    } else {
        // The split column is aligned before the rows are solved, so both rectangles and both
        // lines use the same x1: 161 becomes 164.
        if ((x1 & 3) != 0) x1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(add(x1, 4)) & 0xFFFC);
        const float fx1b = static_cast<float>(x1);
        const std::int32_t ya = trunc(fy1 - ((y[1] - y[0]) / (x[1] - x[0])) * fx1b);
        const std::int32_t yb = trunc(fy1 + ((y[2] - y[1]) / (x[2] - x[1])) * static_cast<float>(sub(width, x1)));
        // The rows are bounded by the view, not by the screen: a centre of 120 and a half height
        // of 90 give 30 up to, but not including, 210.
        const std::int32_t lo = sub(yc, hh), hi = add(yc, hh);
        const auto clamp_rows = [&](std::int32_t v) { return v < lo ? lo : (v >= hi ? sub(hi, 1) : v); };
        if (x[2] <= x[0]) {
            const std::int32_t t = clamp_rows(add(y1, smy));
            std::int32_t r = clamp_rows(add(yb, smy)), l = clamp_rows(add(ya, smy));
            // Keeps the bottom edges at least a tenth of the height below the top: 24 rows for a
            // height of 240.
            const std::int32_t mrow = add(height / 10, lo);
            l = std::max(l, mrow);
            r = std::max(r, mrow);
            entry(rdram, e, x1, lo, w1, std::max(r, t));
            entry(rdram, e + 8, 0, lo, sub(x1, 1), std::max(t, l));
        } else {
            const std::int32_t t = clamp_rows(sub(y1, smy));
            std::int32_t r = clamp_rows(sub(yb, smy)), l = clamp_rows(sub(ya, smy));
            // The same tenth, measured from the bottom: with hi at 240 and a height of 240, the
            // outer ends start no lower than row 216.
            const std::int32_t mrow = sub(hi, height / 10);
            l = std::min(l, mrow);
            r = std::min(r, mrow);
            entry(rdram, e, x1, std::min(t, r), w1, sub(hi, 1));
            entry(rdram, e + 8, 0, std::min(t, l), sub(x1, 1), sub(hi, 1));
        }
    }
    // Counts both entries at once, after they are written.
    mips::sw(rdram, list + ClearRectangles::count, n + 2);
}
