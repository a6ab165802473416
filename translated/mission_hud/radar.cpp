// The radar's frame: last frame's blips taken off the picture, the picture
// scrolled toward the player's cell, the fan of the view in use, the disc's
// texture coordinates turned with the heading, the target marker and the
// arc on the rim pointing at it, this frame's blips and their counts, and
// the upload.
#include <cmath>

#include "mission_hud/mission_hud.h"

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "level_objects/mission_variables.h"
#include "math/math.h"
#include "mission_scripts/mission_scripts.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/mission_level.h"
#include "records/mission_music.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using R = RadarRecord;
using K = RadarConstants;
using T = RadarTriangle;
using V = RadarVertex;
using M = ListedMarker;
using S = ObjectStateRecord;

float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
gpr fb(float v) { return support::float_gpr(v); }

// The player's frame as func_80061348 gives it: position, then forward.
constexpr std::uint32_t player_x = 0x00, player_z = 0x08;
// The frame starts at the position field of an object state record, so the forward vector is found
// by its distance from that field. player_size ends after forward's z, the furthest float read
// here.
constexpr std::uint32_t heading_x = S::forward - S::position, heading_z = heading_x + 8;
constexpr std::uint32_t player_size = heading_z + 4;

float sine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_8002B2E0, x); }
float cosine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_80025000, x); }
// The two floats go in f12 and f14 and the result comes back in f0, as the console's calling
// convention has it. The order of a and b matters to the routine.
float angle_of(std::uint8_t* rdram, RegisterContext* ctx, float a, float b) {
    mips::set_fpr_s(ctx, 12, a);
    mips::set_fpr_s(ctx, 14, b);
    func_80016E8C(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}
// Takes ctx before rdram, the reverse of the helpers above.
float remainder_of(RegisterContext* ctx, std::uint8_t* rdram, float x, float y) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, y);
    func_80017DC0(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}
// The threshold is the address of a constant in the game image, not its value; it is loaded here.
// Callers mask the result to the width they store.
std::uint32_t unsigned_of(std::uint8_t* rdram, float v, std::uint32_t threshold) {
    return mips::trunc_u_s(v, image(rdram, threshold));
}
// Truncation goes toward zero, so a negative value with a fraction comes out one too high and is
// stepped down: -2.5 truncates to -2, which is above -2.5, and gives -3. 2.5 gives 2 at once.
std::int32_t floored(float v) {
    std::int32_t n = std::int32_t(mips::trunc_w_s(v));
    if (mips::cvt_s_w(std::uint32_t(n)) > v) --n;
    return n;
}

// t minus its whole part: the sign of t kept.
float fraction(float t) { return t - mips::cvt_s_w(mips::trunc_w_s(t)); }

// One coordinate of the disc's centre: the position's place inside its
// cell, in texels, plus the centre cell's start.
std::uint32_t disc_centre(std::uint8_t* rdram, float position, std::uint32_t fraction_scale, std::uint32_t a, std::uint32_t b,
                          std::uint32_t threshold, std::int32_t cell) {
    // A cell is 128 units wide and the mask wraps after 4096, which is 32 cells: cell 33 with 10
    // inside gives 4234, masked to 138, then 4234 again with 0x1000 set. That bit keeps the centre
    // at 4096 or more, so the rim offsets added to it later can be negative without the sum
    // falling below zero, as long as they are smaller than that.
    const float inside = 2.0f * fraction(position * image(rdram, fraction_scale)) * image(rdram, a) * image(rdram, b);
    return ((unsigned_of(rdram, inside, threshold) + 128u * std::uint32_t(cell)) & 0xFFF) | 0x1000;
}

// The markers' pointers as the listed records hold them: a count past the
// list's room is read as full.
std::uint32_t marker_count(std::uint8_t* rdram) {
    // The count is a signed halfword; a negative one reads as an empty list.
    const std::int32_t n = std::int32_t(lo32(mips::lh(rdram, addr(ListedRecords::count))));
    if (n < 0) return 0;
    return std::uint32_t(n) > ListedRecords::capacity ? ListedRecords::capacity : std::uint32_t(n);
}

// Four optional conditions, each switched off when its selector field is below 1; those in use
// must all hold. The byte_set byte must be nonzero, the byte_clear byte zero, the word_least word
// at least least_value and the word_below word under below_value. Both limits on one word make a
// range: least 3 and below 5 is active at 3 and 4.
bool marker_active(std::uint8_t* rdram, const char* routine, gpr m) {
    using translated::level_objects::mission_byte;
    using translated::level_objects::mission_word;
    auto number = [&](std::uint32_t field) { return std::int32_t(lo32(mips::lw(rdram, m + field))); };
    if (number(M::byte_set) >= 1 && mission_byte(rdram, routine, mips::lw(rdram, m + M::byte_set)) == 0) return false;
    if (number(M::word_least) >= 1 &&
        mission_word(rdram, routine, mips::lw(rdram, m + M::word_least)) < number(M::least_value))
        return false;
    if (number(M::byte_clear) >= 1 && mission_byte(rdram, routine, mips::lw(rdram, m + M::byte_clear)) != 0) return false;
    if (number(M::word_below) >= 1 &&
        mission_word(rdram, routine, mips::lw(rdram, m + M::word_below)) >= number(M::below_value))
        return false;
    return true;
}

// A marker that follows a named entry takes the place of the entry's
// object, or of the entry itself while it has none.
void refresh_marker(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr m) {
    // A marker without an entry keeps the place already stored in it.
    const gpr entry = mips::lw(rdram, m + M::entry);
    if (lo32(entry) == 0) return;
    support::checked(routine, entry, LevelObjectRecord::z + 4);
    gpr from = entry + LevelObjectRecord::x;
    const std::uint32_t handle = mips::lhu(rdram, entry + LevelRecord::task);
    // 0xFFFF means the entry has no task. A handle whose lookup gives 0 also falls back to the
    // entry's own position, so from points at three readable words either way.
    if (handle != 0xFFFF) {
        const gpr object = support::call(rdram, ctx, func_8003752C, {handle});
        if (lo32(object) != 0) from = support::checked(routine, object, 12);
    }
    // The coordinates are copied as raw words, so their bits arrive unchanged.
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, m + M::x + 4 * c, mips::lw(rdram, from + 4 * c));
}

// The arc's colour while the target is new: a pulse and a fade-in.
void arc_colour(std::uint8_t* rdram, RegisterContext* ctx, float time, float intensity, std::uint32_t (&rgba)[4]) {
    // time counts from the moment the target was chosen: ovl0_func_800B6E30 sets it to 0 on each
    // change, which restarts the pulse. From pulse_time on the colour is the steady rim_colour.
    if (time >= image(rdram, K::pulse_time)) {
        for (std::uint32_t b = 0; b < 4; ++b) rgba[b] = R::rim_colour[b];
    } else {
        const float phase = 2.0f * image(rdram, K::pulse_two) * time * image(rdram, K::pulse_rate) - image(rdram, K::pulse_phase);
        // pulse_time serves here a second time, as the amount that lifts the sine before it is
        // scaled. The weight w moves green and blue only; red stays fixed through the pulse.
        const float w = (sine(rdram, ctx, phase) + image(rdram, K::pulse_time)) * image(rdram, K::pulse_scale);
        rgba[0] = unsigned_of(rdram, image(rdram, K::red), K::red_threshold) & 0xFF;
        rgba[1] = unsigned_of(rdram, image(rdram, K::green) + w * image(rdram, K::green_scale), K::green_threshold) & 0xFF;
        rgba[2] = unsigned_of(rdram, image(rdram, K::blue) + w * image(rdram, K::blue_scale), K::blue_threshold) & 0xFF;
        // Alpha grows in proportion to time until the ratio reaches fade_limit, and is full from
        // there on.
        const float ratio = time / image(rdram, K::fade_time);
        rgba[3] = ratio < image(rdram, K::fade_limit) ? unsigned_of(rdram, ratio * image(rdram, K::fade_scale), K::fade_threshold) & 0xFF
                                                      : 255u;
    }
    // Applied to the steady colour as well, so the arc also dims with the target's distance and
    // the HUD's opacity, both already multiplied into intensity.
    rgba[3] = unsigned_of(rdram, mips::cvt_s_w(rgba[3]) * intensity, K::alpha_threshold) & 0xFF;
}

// Vertex `to` of the fan: the rim between its vertices floor(at) and the
// one after, at the fraction of at.
void rim_point(std::uint8_t* rdram, gpr fan, float at, std::uint32_t to) {
    // The index wraps round the eight rim vertices while the fraction uses the unwrapped floor. At
    // 9.25 the point lies a quarter of the way from vertex 1 to vertex 2; at -0.5 the floor is -1,
    // so it lies halfway from vertex 7 to vertex 0.
    const std::int32_t whole = floored(at);
    const std::uint32_t i0 = std::uint32_t(whole) & 7, i1 = (i0 + 1) & 7;
    const float f = at - mips::cvt_s_w(std::uint32_t(whole));
    for (std::uint32_t c : {V::x, V::y, V::z}) {
        const float a = mips::cvt_s_w(lo32(mips::lh(rdram, fan + V::at(i0) + c)));
        const float b = mips::cvt_s_w(lo32(mips::lh(rdram, fan + V::at(i1) + c)));
        mips::sh(rdram, fan + V::at(to) + c, mips::trunc_w_s(a + (b - a) * f));
    }
}

// The picture holds two texels to a byte, the even x in the high four bits and the odd x in the
// low four. o is the byte holding texel x, and colour must fit in four bits, because low() ors it
// in without masking.
void paint_blip(std::uint8_t* rdram, gpr picture, std::uint32_t o, std::int32_t x, std::uint32_t colour) {
    // The mask wraps a neighbour past the picture's end back to its start, which needs
    // picture_size to be a power of two. The save and restore loops use the same wrap, so they
    // touch the same bytes.
    auto at = [&](std::uint32_t k) { return picture + ((o + RadarRestore::neighbour[k]) & (R::picture_size - 1)); };
    auto low = [&](std::uint32_t k) { mips::sb(rdram, at(k), (lo32(mips::lbu(rdram, at(k))) & 0xF0) | colour); };
    auto high = [&](std::uint32_t k) { mips::sb(rdram, at(k), (lo32(mips::lbu(rdram, at(k))) & 0x0F) | colour << 4); };
    const bool odd = (x & 1) != 0;
    if (colour == RadarBlipTable::single_texel) {
        odd ? low(0) : high(0);
    } else if (!odd) {
        // Times 17 copies the colour into both halves of the byte: 5 becomes 0x55. An even x fills
        // whole bytes, so neighbours 1 and 3 stay untouched.
        mips::sb(rdram, at(0), colour * 17);
        mips::sb(rdram, at(2), colour * 17);
    } else {
        // From an odd x the blip straddles two bytes: the low half of bytes 0 and 2, then the high
        // half of bytes 1 and 3. The other halves keep the picture's texels.
        low(0);
        low(2);
        high(1);
        high(3);
    }
}

constexpr std::int32_t update_frame = 0x28, update_ra = 0x24;

}  // namespace

// The order of steps matters. Old blips come off before the scroll, or their saved bytes would be
// written over freshly loaded lines. The vertices in use and the target's arc values are set
// before the arc is built from them. New blips go on after the scroll, and the upload comes last
// so that it carries all of it.
void ovl0_func_800B7840(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B7840";
    const support::Frame frame(rdram, ctx, update_frame, update_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], R::size);
    const gpr p = support::checked(routine, support::call(rdram, ctx, func_80061348, {0}), player_size);

    // Last frame's blips off, the latest first so that overlaps come back.
    std::uint32_t queued = mips::lhu(rdram, record + R::restore_count);
    // The count comes from game memory, so it is capped before it indexes the queue.
    if (queued > R::restore_capacity) queued = R::restore_capacity;
    // Say blip A saved 0x11 and painted 0x55, then blip B on the same byte saved 0x55. Undoing B
    // gives 0x55 and undoing A gives 0x11; the other way round would leave 0x55 behind.
    for (std::uint32_t i = queued; i-- > 0;) {
        const gpr e = record + R::restore_queue + RadarRestore::size * i;
        const std::uint32_t o = lo32(mips::lhu(rdram, e + RadarRestore::offset));
        for (std::uint32_t k = 0; k < 4; ++k)
            mips::sb(rdram, record + ((o + RadarRestore::neighbour[k]) & (R::picture_size - 1)),
                     mips::lbu(rdram, e + RadarRestore::saved + k));
    }
    // ovl0_func_800B6A90 appends from this count, so it has to start the frame at 0.
    mips::sh(rdram, record + R::restore_count, 0);

    // One row and one column toward the player's cell; each new line is the
    // far edge of the centre it moves to.
    const float per_unit = image(rdram, K::cells_per_unit);
    // Truncation toward zero puts both -0.5 and 0.5 in cell 0. disc_centre takes its fraction with
    // the same truncation, so cell and fraction belong together.
    const std::int32_t cx = std::int32_t(mips::trunc_w_s(lf(rdram, p + player_x) * per_unit));
    const std::int32_t cz = std::int32_t(mips::trunc_w_s(lf(rdram, p + player_z) * per_unit));
    std::int32_t row = std::int32_t(lo32(mips::lh(rdram, record + R::centre_row)));
    // The picture covers the 32 rows from centre - 16 to centre + 15. Moving from 10 down to 9
    // needs row -7, counted from the new centre; moving up to 11 needs row 26, counted from the
    // old one. That is why the centre is stored before the call in one branch and after it in the
    // other. A player who jumps several cells is caught up with at one row per call.
    if (cz < row) {
        mips::sh(rdram, record + R::centre_row, --row);
        support::call(rdram, ctx, ovl0_func_800B5C0C, {record, mips::sx32(std::uint32_t(row - 16))});
    } else if (cz > row) {
        support::call(rdram, ctx, ovl0_func_800B5C0C, {record, mips::sx32(std::uint32_t(row + 16))});
        mips::sh(rdram, record + R::centre_row, ++row);
    }
    std::int32_t column = std::int32_t(lo32(mips::lh(rdram, record + R::centre_column)));
    // Same scheme as the rows, run after them, so the column loader is called with centre_row
    // already at its new value.
    if (cx < column) {
        mips::sh(rdram, record + R::centre_column, --column);
        support::call(rdram, ctx, ovl0_func_800B5A60, {record, mips::sx32(std::uint32_t(column - 16))});
    } else if (cx > column) {
        support::call(rdram, ctx, ovl0_func_800B5A60, {record, mips::sx32(std::uint32_t(column + 16))});
        mips::sh(rdram, record + R::centre_column, ++column);
    }

    // A forward vector straight up or down has no heading: the radar then
    // faces along z rather than turning NaNs into its coordinates.
    const float hx = lf(rdram, p + heading_x), hz = lf(rdram, p + heading_z);
    const float s = mips::sqrt_s(hx * hx + hz * hz);
    const float ux = s == 0.0f ? 0.0f : hx / s, uz = s == 0.0f ? 1.0f : hz / s;

    const gpr viewer = support::checked(routine, mips::lw(rdram, addr(AimPointData::current_viewer)), CameraRecord::mode + 2);
    const bool option = (support::load(rdram, ProgressRecord::address + ProgressRecord::unlock_flag_word) & ViewModelData::shown_option) != 0;
    // Stays 0 in the cockpit branch unless every test there passes. The geometry is still rebuilt
    // in that case, only with zero opacity.
    float opacity = 0.0f;
    if (mips::lhu(rdram, viewer + CameraRecord::mode) == CameraRecord::mode_cockpit && option &&
        mips::lbu(rdram, record + R::has_view_model_fan) != 0) {
        support::call(rdram, ctx, ovl0_func_800B8B30, {record + R::matrix});
        // ovl0_func_800B71C8 reads this pointer and writes the arc's end vertices into the fan it
        // names, so both branches must set it before that call.
        mips::sw(rdram, record + R::vertices_in_use, record + R::view_model_fan);
        const bool hidden = (mips::lhu(rdram, addr(S::at(0) + S::camera_flags)) & S::control_hidden) != 0;
        support::call(rdram, ctx, ovl0_func_800B8AF4, {});
        const bool waiting = mips::fpr_s(ctx, 0) != 0.0f;
        // One of the two calls returning 0 is enough to show the radar; the second is made only
        // when the first returns nonzero.
        if (option && !hidden && !waiting &&
            (lo32(support::call(rdram, ctx, ovl0_func_800F0A98, {})) == 0 || lo32(support::call(rdram, ctx, ovl0_func_800F0AC0, {})) == 0))
            opacity = image(rdram, K::view_model_opacity);
    } else {
        mips::sw(rdram, record + R::vertices_in_use, record + R::ordinary_fan);
        for (std::uint32_t b = 0; b < mtx43::size; b += 4)
            mips::sw(rdram, record + R::matrix + b, mips::lw(rdram, record + R::placement + b));
        // The HUD's opacity (hud_opacity).
        opacity = support::image_float(rdram, MissionFrame::hud_opacity);
    }

    // The first four arguments travel in registers, floats as their bits; opacity is the fifth and
    // goes on the stack, where the routine reads it as stack argument 0.
    support::call(rdram, ctx, ovl0_func_800B663C, {record, p, fb(ux), fb(uz)}, {fb(opacity)});
    support::call(rdram, ctx, ovl0_func_800B6E30, {record, p, p + heading_x, fb(opacity)});
    support::call(rdram, ctx, ovl0_func_800B71C8, {record, p, fb(ux), fb(uz)});
    support::call(rdram, ctx, ovl0_func_800B6A90, {record, p});
    support::call(rdram, ctx, func_8001CC38, {mips::lhu(rdram, record + R::texture), record + R::description, record + R::source, 0});
}

// Writes the texture coordinates and alpha of the disc's triangles. Each has the centre, the
// previous rim point and the new one; the rim offset is the pair sine, cosine of the rim angle
// turned by the heading. Heading (0, 1) leaves the pair as it is; heading (1, 0) turns it into
// cosine, minus sine.
void ovl0_func_800B663C(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B663C";
    const gpr record = support::checked(routine, ctx->r[mips::a0], R::size);
    const gpr p = support::checked(routine, ctx->r[mips::a1], player_size);
    const float hx = support::gpr_float(ctx->r[mips::a2]), hz = support::gpr_float(ctx->r[mips::a3]);
    const float opacity = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const std::int32_t column = std::int32_t(lo32(mips::lh(rdram, record + R::centre_column)));
    const std::int32_t row = std::int32_t(lo32(mips::lh(rdram, record + R::centre_row)));
    const std::uint32_t u = disc_centre(rdram, lf(rdram, p + player_x), K::u_fraction, K::u_scale_a, K::u_scale_b, K::u_threshold, column);
    const std::uint32_t v = disc_centre(rdram, lf(rdram, p + player_z), K::v_fraction, K::v_scale_a, K::v_scale_b, K::v_threshold, row);
    const float fu = mips::cvt_s_w(u), fv = mips::cvt_s_w(v);

    const float a = image(rdram, K::first_angle);
    const float sa = sine(rdram, ctx, a), ca = cosine(rdram, ctx, a);
    // The rim point before the first step, computed outside the loop with constants of its own;
    // the loop therefore starts at step i + 1.
    std::uint32_t previous_u =
        unsigned_of(rdram, fu + (hz * sa + hx * ca) * image(rdram, K::first_u_a) * image(rdram, K::first_u_b), K::first_u_threshold);
    std::uint32_t previous_v =
        unsigned_of(rdram, fv + (hz * ca - hx * sa) * image(rdram, K::first_v_a) * image(rdram, K::first_v_b), K::first_v_threshold);
    const std::uint32_t alpha = unsigned_of(rdram, image(rdram, K::disc_alpha) * opacity, K::rim_threshold) & 0xFF;
    const float ra = image(rdram, K::rim_a), rb = image(rdram, K::rim_b);
    for (std::uint32_t i = 0; i < V::rim; ++i) {
        const float angle = 2.0f * image(rdram, K::rim_step) * mips::cvt_s_w(i + 1) * image(rdram, K::rim_scale) - image(rdram, K::rim_offset);
        const float si = sine(rdram, ctx, angle), ci = cosine(rdram, ctx, angle);
        const std::uint32_t ru = unsigned_of(rdram, fu + (hz * si + hx * ci) * ra * rb, K::rim_threshold);
        // The two factors are multiplied in the opposite order from the line above. Float products
        // round at each step, so swapping them can change the last bit.
        const std::uint32_t rv = unsigned_of(rdram, fv + (hz * ci - hx * si) * rb * ra, K::rim_threshold);
        const gpr t = record + R::disc + T::size * i;
        const std::uint32_t uv[6] = {u, v, previous_u, previous_v, ru, rv};
        for (std::uint32_t k = 0; k < 6; ++k) mips::sh(rdram, t + T::coordinates + 2 * k, uv[k]);
        mips::sb(rdram, t + T::colour + 3, alpha);
        // The next triangle reuses the stored numbers instead of computing them again, so
        // neighbours meet at exactly the same coordinates.
        previous_u = ru;
        previous_v = rv;
    }
}

// Keeps last frame's target while it is still active, unless another marker is clearly closer,
// then derives the arc's angle, half width and intensity for ovl0_func_800B71C8. Distances ignore
// height.
void ovl0_func_800B6E30(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B6E30";
    const gpr record = support::checked(routine, ctx->r[mips::a0], R::size);
    const gpr p = support::checked(routine, ctx->r[mips::a1], player_size);
    const float opacity = support::gpr_float(ctx->r[mips::a3]);
    const float px = lf(rdram, p + player_x), pz = lf(rdram, p + player_z);
    const std::uint32_t count = marker_count(rdram);
    std::int32_t target = std::int32_t(lo32(mips::lh(rdram, record + R::target)));
    // A target past the markers there are now is no target.
    if (target >= std::int32_t(count)) target = R::no_target;
    std::int32_t nearest = R::no_target;
    float nearest_d2 = 0.0f, target_d2 = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr m = support::checked(routine, mips::lw(rdram, addr(ListedRecords::records + 4 * i)), M::fields_end);
        // An inactive marker is neither refreshed nor measured, and if it was the target the
        // choice starts afresh.
        if (!marker_active(rdram, routine, m)) {
            if (std::int32_t(i) == target) target = R::no_target;
            continue;
        }
        refresh_marker(rdram, ctx, routine, m);
        const float dx = lf(rdram, m + M::x) - px, dz = lf(rdram, m + M::z) - pz;
        const float d2 = dx * dx + dz * dz;
        if (std::int32_t(i) == target) target_d2 = d2;
        // The strict comparison lets the earlier marker win a tie.
        if (nearest == R::no_target || d2 < nearest_d2) {
            nearest = std::int32_t(i);
            nearest_d2 = d2;
        }
    }
    if (target == R::no_target) {
        target = nearest;
        // Restarts the pulse and fade in arc_colour. When no marker is active, nearest is
        // no_target too and the time is held at 0.
        sf(rdram, record + R::target_time, 0.0f);
    } else if (nearest != R::no_target && nearest != target && image(rdram, K::switch_factor) * target_d2 > nearest_d2) {
        target = nearest;
        sf(rdram, record + R::target_time, 0.0f);
    }
    mips::sh(rdram, record + R::target, mips::sx32(std::uint32_t(target)));

    if (target == R::no_target) {
        // Zero intensity is the signal for no arc; the angle and half width keep their old values,
        // which go unread.
        sf(rdram, record + R::arc_intensity, 0.0f);
        return;
    }
    const gpr m = mips::lw(rdram, addr(ListedRecords::records + 4 * std::uint32_t(target)));
    const float dx = lf(rdram, m + M::x) - px, dz = lf(rdram, m + M::z) - pz;
    float d = mips::sqrt_s(dx * dx + dz * dz);
    const float near = image(rdram, K::near_limit);
    if (d <= near) {
        sf(rdram, record + R::arc_intensity, 0.0f);
        return;
    }
    const float far = image(rdram, K::far_limit);
    if (d > far) d = far;
    // t is 0 at the near limit and grows up to the far limit, where d is capped. With near 10 and
    // a span of 100, a distance of 60 gives 0.5. A larger t raises the intensity and is taken from
    // width_base in the half width.
    const float t = (d - near) / image(rdram, K::distance_span);
    sf(rdram, record + R::arc_angle, angle_of(rdram, ctx, dx, dz) * image(rdram, K::angle_scale));
    sf(rdram, record + R::arc_half_width, image(rdram, K::width_least) + image(rdram, K::width_scale) * (image(rdram, K::width_base) - t));
    sf(rdram, record + R::arc_intensity, t * opacity);
}

// Lays the arc's triangles in the slots just before the disc's, filling backwards, so arc and disc
// form one unbroken run for drawing. With 8 slots and 3 written, the run starts at slot 5 and has
// 11 triangles; arc_slots is also the number counted for the disc.
void ovl0_func_800B71C8(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B71C8";
    const gpr record = support::checked(routine, ctx->r[mips::a0], R::size);
    const float hx = support::gpr_float(ctx->r[mips::a2]), hz = support::gpr_float(ctx->r[mips::a3]);
    const float intensity = lf(rdram, record + R::arc_intensity);
    // Not above 0, a NaN too: the disc alone.
    if (!(intensity > 0.0f)) {
        mips::sw(rdram, record + R::first_drawn, record + R::disc);
        mips::sw(rdram, record + R::drawn_count, T::arc_slots);
        return;
    }
    std::uint32_t rgba[4];
    arc_colour(rdram, ctx, lf(rdram, record + R::target_time), intensity, rgba);

    const float asin_x = support::call_float(rdram, ctx, func_80016CE0, hx);
    // The value from hx alone is the same for a heading in front and its mirror image behind; the
    // sign of hz tells them apart.
    const float heading = hz > 0.0f ? asin_x : image(rdram, K::heading_turn) - asin_x;
    const float centre = lf(rdram, record + R::arc_angle), half = lf(rdram, record + R::arc_half_width);
    const float scale = image(rdram, K::rim_angle_scale), offset = image(rdram, K::rim_angle_offset), period = image(rdram, K::rim_period);
    float start = remainder_of(ctx, rdram, (centre - half) * scale + offset - heading, period);
    float end = remainder_of(ctx, rdram, (centre + half) * scale + offset - heading, period);
    // Both ends are reduced separately, so an arc across the seam can end below its start. Counted
    // in segments, 7.5 and 0.5 become 7.5 and 8.5, and the masks with 7 bring the vertex numbers
    // back into the rim.
    if (end < start) end = end + period;
    const float segment = image(rdram, K::segment);
    start = start / segment;
    end = end / segment;

    const gpr fan = support::checked(routine, mips::lw(rdram, record + R::vertices_in_use), V::count * V::size);
    rim_point(rdram, fan, start, V::arc_start);
    rim_point(rdram, fan, end, V::arc_end);
    const float span = end - start, u_scale = image(rdram, K::arc_u_scale);
    // Texture u runs from 0 at the arc's start to arc_u_scale at its end, so the texture stretches
    // over the arc whatever its width.
    auto u_at = [&](float at) { return unsigned_of(rdram, (at - start) / span * u_scale, K::arc_u_threshold); };

    std::uint32_t written = 0;
    float from = start, position = start;
    std::uint32_t from_index = V::arc_start;
    // Cuts the arc at each rim vertex it passes. With step_whole at 1, start 2.25 and end 4.5 give
    // 2.25 to 3, 3 to 4 and 4 to 4.5. The slot limit bounds the loop even if the end is never
    // reached.
    while (written < T::arc_slots) {
        const float whole = mips::cvt_s_w(std::uint32_t(floored(position)));
        const float next = position + (image(rdram, K::step_whole) - (position - whole));
        const bool last = next >= end;
        const float to = last ? end : next;
        const std::uint32_t to_index = last ? V::arc_end : (std::uint32_t(floored(position)) + 1) & 7;
        const gpr t = record + R::triangle(T::arc_slots - 1 - written);
        mips::sh(rdram, t + T::index(1), from_index);
        mips::sh(rdram, t + T::index(2), to_index);
        mips::sh(rdram, t + T::u(1), u_at(from));
        mips::sh(rdram, t + T::u(2), u_at(to));
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, t + T::colour + b, rgba[b]);
        ++written;
        if (last) break;
        from = next;
        from_index = to_index;
        // The small step past the vertex makes floored() pick the next segment even if next was
        // rounded to just under a whole number; from keeps the exact value for the texture.
        position = next + image(rdram, K::step_past);
    }
    mips::sw(rdram, record + R::first_drawn, record + R::triangle(T::arc_slots - written));
    mips::sw(rdram, record + R::drawn_count, written + T::arc_slots);
}

void ovl0_func_800B6A90(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl0_func_800B6A90";
    const support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr record = support::checked(routine, ctx->r[mips::a0], R::size);
    const gpr p = support::checked(routine, ctx->r[mips::a1], player_size);
    // A word in this routine's stack frame where the two list calls keep their place between one
    // task and the next.
    const gpr cursor = frame.slot(0x18);
    const float px = lf(rdram, p + player_x), pz = lf(rdram, p + player_z);
    const float c = image(rdram, K::blip_scale), reach = image(rdram, K::blip_reach), offset = image(rdram, K::blip_offset);
    const float bx = px * c * 2.0f, bz = pz * c * 2.0f;
    const std::int32_t x_low = std::int32_t(mips::trunc_w_s(bx - reach)), x_high = std::int32_t(mips::trunc_w_s(bx + reach));
    const std::int32_t z_low = std::int32_t(mips::trunc_w_s(bz - reach)), z_high = std::int32_t(mips::trunc_w_s(bz + reach));
    const float radius = lf(rdram, addr(MusicConstants::zone_distance_copy));
    const float radius2 = radius * radius;
    std::uint32_t queued = mips::lhu(rdram, record + R::restore_count);
    if (queued > R::restore_capacity) queued = R::restore_capacity;

    for (std::uint32_t j = 0; queued < R::restore_capacity; ++j) {
        // Row j of the table pairs an object list with a colour. A full queue ends the reading of
        // rows, since a blip that cannot be saved could not be taken off again.
        const gpr entry = addr(RadarBlipTable::at(j));
        const std::uint32_t list = mips::lbu(rdram, entry + RadarBlipTable::list);
        if (list == RadarBlipTable::end) break;
        if (list >= ObjectListHeads::count) support::stop(routine, "a blip list past the list heads:", list);
        const std::uint32_t colour = mips::lbu(rdram, entry + RadarBlipTable::colour);
        std::uint32_t count = 0, steps = 0;
        const std::uint32_t head = mips::lhu(rdram, addr(ObjectListHeads::at(list)));
        for (std::uint32_t h = lo32(support::call(rdram, ctx, func_80036FF8, {head, cursor})) & 0xFFFF; h != no_task;
             h = lo32(support::call(rdram, ctx, func_800362C4, {cursor})) & 0xFFFF) {
            // A list cannot hold more tasks than there are slots, so a longer walk means its links
            // form a loop.
            if (++steps > GameTaskSlotTable::slot_count) support::stop(routine, "a blip list loops at slot", h);
            const gpr task = support::call(rdram, ctx, func_8003750C, {h});
            if (lo32(task) == 0) continue;
            const gpr object = mips::lw(rdram, support::checked(routine, task, GameTaskRecord::size) + GameTaskRecord::object);
            if (lo32(object) == 0) continue;
            support::checked(routine, object, 12);
            const float ox = lf(rdram, object), oz = lf(rdram, object + 8);
            const std::int32_t x = std::int32_t(mips::trunc_w_s(ox * c * 2.0f - offset));
            const std::int32_t z = std::int32_t(mips::trunc_w_s(oz * c * 2.0f - offset));
            // The picture wraps every 64 texels, so a distant object would otherwise appear at a
            // false place: x 70 would land on 6. Both ends of the window are excluded.
            if (!(x_low < x && x < x_high && z_low < z && z < z_high)) continue;
            // 64 rows of 32 bytes. z 66 and x 5 give row 2 and byte 2, offset 66, with the odd x
            // choosing the low half. A negative x wraps the same way: -3 falls in byte 30, low
            // half, which is texel 61.
            const std::uint32_t o = (std::uint32_t(z) & 63) << 5 | (std::uint32_t(x >> 1) & 31);
            const gpr e = record + R::restore_queue + RadarRestore::size * queued;
            mips::sh(rdram, e + RadarRestore::offset, o);
            // All four bytes are saved before painting, even for a single texel, because the
            // restore writes all four back.
            for (std::uint32_t k = 0; k < 4; ++k)
                mips::sb(rdram, e + RadarRestore::saved + k,
                         mips::lbu(rdram, record + ((o + RadarRestore::neighbour[k]) & (R::picture_size - 1))));
            paint_blip(rdram, record + R::picture, o, x, colour);
            if (++queued == R::restore_capacity) break;
            const float dx = ox - px, dz = oz - pz;
            // Only objects that passed the window test reach this, so the count covers drawn blips
            // within the radius on the ground plane.
            if (dx * dx + dz * dz < radius2) ++count;
        }
        // Stored by table row, not by list number, so two rows with the same list would keep
        // separate counts.
        mips::sh(rdram, addr(RadarCounts::at(j)), count);
    }
    mips::sh(rdram, record + R::restore_count, queued);
}
