// The aiming markers of a weapon slot, placed while the craft draws: the
// two aiming marks projected from points ahead of the craft, the predicted
// impact point, the lock-on marks and the five-piece box around a locked
// target, each a node linked in front of the view's 2D overlay list.
#include <cmath>

#include "mission_player_weapons/mission_player_weapons.h"

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "records/mission_player_weapons.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using R = WeaponAimRecord;
using N = OverlayNode;
using M = MarkerData;

namespace {

using namespace translated::mission_player_weapons;

constexpr const char* routine = "ovl0_func_800EEEDC";
// Reaches to the end of the view's matrix, 12 floats or 48 bytes, so one check covers it for every
// projection.
constexpr std::uint32_t view_block_size = view_record::matrix + 48;
constexpr std::uint32_t selection_four = 4, selection_seven = 7;

// Scratch for the projection: point fills 0x20 to 0x2C and seen 0x30 to 0x3C, both below the saved
// return address.
struct MarkFrame {
    static constexpr std::int32_t size = 0x50, ra = 0x4C;
    static constexpr std::int32_t point = 0x20;  // 3 floats
    static constexpr std::int32_t seen = 0x30;   // 3 floats: the point in the view's frame
};

struct Vec {
    float x, y, z;
};

// A point in the view's frame, not yet divided by its depth, so a caller can test Z first. The
// screen position is k * X / Z and k * Y / Z.
struct Projected {
    float k, X, Y, Z;
};

// What all marks of one draw share: the view's size W by H, the scale sx, sy from layout units to
// that size, the half sizes, and the field of view.
struct Marking {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    const support::Frame& frame;
    gpr r, view;
    float W, H, sx, sy, hw, hh, angle;

    float c(std::uint32_t address) const { return support::image_float(rdram, address); }

    // Stores the point on the frame, has the view matrix turn it into the view's frame and reads
    // it back. The factor k is a ratio of two routines given the same scaled angle. Each call
    // reuses the same two slots, so the result is returned by value.
    Projected project(const Vec& p, std::uint32_t angle_constant) const {
        const gpr at = frame.slot(MarkFrame::point), seen = frame.slot(MarkFrame::seen);
        support::store_float(rdram, at, p.x);
        support::store_float(rdram, at + 4, p.y);
        support::store_float(rdram, at + 8, p.z);
        const float ca = c(angle_constant) * angle;
        const float k = support::call_float(rdram, ctx, func_80025000, ca) / support::call_float(rdram, ctx, func_8002B2E0, ca);
        support::call(rdram, ctx, func_80013E38, {view + view_record::matrix, at, seen});
        return {k, support::load_float(rdram, seen), support::load_float(rdram, seen + 4), support::load_float(rdram, seen + 8)};
    }

    // Turns a position in half-screens from the centre into overlay units and moves it back by
    // half the mark's size, so that the mark is centred on the point. With W = 320, xp = 0.5 gives
    // 80; if half were 8 and sx 1, x would be 72.
    void place(gpr node, float xp, float yp, std::uint32_t half, std::uint32_t width, std::uint32_t height) const {
        const float h = c(half);
        support::store_float(rdram, node + N::x, xp * hw - h * sx);
        support::store_float(rdram, node + N::y, yp * hh - h * sy);
        support::store_float(rdram, node + N::scale_x, c(width) * W);
        support::store_float(rdram, node + N::scale_y, c(height) * H);
    }

    // Puts the node at the front of the doubly linked list, so the mark linked last comes first. A
    // head of 0 means an empty list. The old head must be read before the list word is replaced. A
    // node may be linked once per list: linking the current head again would make its next point
    // to itself.
    void link(gpr node) const {
        const gpr list = view + view_record::selector1_objects;
        const gpr head = mips::lw(rdram, list);
        mips::sw(rdram, node + N::next, head);
        if (head != 0) mips::sw(rdram, support::checked(routine, head, N::size) + N::previous, node);
        mips::sw(rdram, node + N::previous, 0);
        mips::sw(rdram, list, node);
    }

    // Cuts the fraction and keeps the low byte: 100.9 becomes 100, but 300 becomes 44. Callers
    // therefore have to stay within 0 to 255.
    void alpha(gpr node, float value) const { mips::sb(rdram, node + N::colour + 3, mips::trunc_w_s(value) & 0xFF); }
    std::uint32_t alpha_of(gpr node) const { return mips::lbu(rdram, node + N::colour + 3); }
};

Vec load_vec(std::uint8_t* rdram, gpr a) {
    return {support::load_float(rdram, a), support::load_float(rdram, a + 4), support::load_float(rdram, a + 8)};
}
Vec add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scale(float s, Vec v) { return {s * v.x, s * v.y, s * v.z}; }

// The camera the mission's view looks through, when it is the cockpit's:
// the marks then start at its position.
bool cockpit_position(std::uint8_t* rdram, Vec& at) {
    // The camera record is checked on each call, even when it turns out not to be the cockpit's.
    // The position is written only when the answer is true, so callers must not use it otherwise.
    const gpr camera = mips::lw(rdram, addr(CameraViewRecord::at(0) + CameraViewRecord::current_camera));
    support::checked(routine, camera, CameraRecord::size);
    if (mips::lhu(rdram, camera + CameraRecord::mode) != CameraRecord::mode_cockpit) return false;
    at = load_vec(rdram, camera + CameraRecord::translation);
    return true;
}

// An aiming mark's colour: green, its alpha by the gauge while the mode runs.
void mark_colour(const Marking& m, gpr node, bool impact_mode, std::uint32_t impact_divisor, std::uint32_t impact_base,
                 std::uint32_t impact_scale, std::uint32_t divisor, std::uint32_t base, std::uint32_t scale_constant) {
    std::uint8_t* rdram = m.rdram;
    const float gauge = static_cast<float>(mips::lbu(rdram, m.r + R::gauge));
    // A slot that is not running gets a steady 100. While it runs, the alpha drops as the gauge
    // rises: with base 1, divisor 255 and scale 100, a gauge of 51 would give (1 - 0.2) * 100 =
    // 80.
    float a = 100.0f;
    if (mips::lbu(rdram, m.r + R::state) != 0) {
        a = impact_mode ? (m.c(impact_base) - gauge / m.c(impact_divisor)) * m.c(impact_scale)
                        : (m.c(base) - gauge / m.c(divisor)) * m.c(scale_constant);
    }
    mips::sb(rdram, node + N::colour + 0, 0);
    mips::sb(rdram, node + N::colour + 1, 255);
    mips::sb(rdram, node + N::colour + 2, 0);
    m.alpha(node, a);
}

}  // namespace

// Runs in stages: early exits, the view's measures, the two aiming marks, then either the impact
// mark or the lock-on marks and box. Arguments are checked before the exits, so a bad address
// stops the program even when nothing would be drawn. The nodes lie in the slot record itself, so
// that record must stay in place while the list is in use.
void ovl0_func_800EEEDC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr r = slot_record(routine, ctx->r[mips::a0]);
    const gpr draw = support::checked(routine, ctx->r[mips::a1], 4);
    // The check ends after the up vector, the furthest field read here.
    const gpr motion = support::checked(routine, ctx->r[mips::a2], CraftMotion::up + 12);
    support::Frame frame(rdram, ctx, MarkFrame::size, MarkFrame::ra);
    if ((lo32(mips::lw(rdram, addr(mission_flags))) & mission_flag_no_markers) != 0) return;
    // Each use is a real call of the routine, so it is made only where the answer is needed.
    const auto selection = [&] { return lo32(support::call(rdram, ctx, func_80061370, {0})); };
    // The cheap byte test comes first; the two calls are made only when it holds, and marks are
    // dropped only when all three conditions agree.
    if (mips::lbu(rdram, r + R::release_mode) != 0 && selection() == selection_four &&
        support::call(rdram, ctx, ovl0_func_8009F69C, {}) == 0)
        return;

    const gpr view = support::checked(routine, mips::lw(rdram, draw + ViewDrawContext::view), view_block_size);
    const std::uint32_t w = lo32(mips::lw(rdram, view + view_record::aspect_numerator));
    const std::uint32_t h = lo32(mips::lw(rdram, view + view_record::aspect_denominator));
    const float W = mips::cvt_s_w(w), H = mips::cvt_s_w(h);
    // The values follow the member order of Marking. The halves come from whole-number division,
    // so a width of 321 gives 160, not 160.5.
    const Marking m{rdram, ctx, frame, r, view, W, H,
                    W / support::image_float(rdram, M::width_units), H / support::image_float(rdram, M::height_units),
                    mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int32_t>(w) / 2)),
                    mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int32_t>(h) / 2)),
                    support::load_float(rdram, view + view_record::field_of_view)};

    const std::uint32_t mode = mips::lbu(rdram, r + R::mode);
    // The mode byte comes from the data kept across missions: a weapon
    // that is none of the nine has no marks.
    if (mode < R::mode_charge || mode > R::mode_homing) return;
    const bool running = mips::lbu(rdram, r + R::state) != 0;
    const bool lock_on = mode == R::mode_lock_on || mode == R::mode_heavy_lock_on;
    const bool shown = mips::lbu(rdram, r + R::marks_shown) != 0;
    const Vec position = load_vec(rdram, motion + CraftMotion::position), forward = load_vec(rdram, motion + CraftMotion::forward);

    // A running lock-on shows these marks even with marks_shown at 0. The two conditions differ
    // again below, where only shown marks get a fresh colour.
    if (shown || (lock_on && running)) {
        const std::uint32_t sel = selection();
        Vec off{0, 0, 0};
        // The shift along the craft's up vector exists for two selections only; for the others it
        // stays zero and both points start at the craft's position.
        if (sel == selection_four) off = scale(m.c(M::offset_selection4), load_vec(rdram, motion + CraftMotion::up));
        if (sel == selection_seven) off = scale(m.c(M::offset_selection7), load_vec(rdram, motion + CraftMotion::up));
        Vec p0, p1, at;
        if (cockpit_position(rdram, at)) {
            // From the cockpit both marks share one point 2 units ahead of the camera, so they sit
            // on each other; from outside they lie at a near and a far distance, which shows where
            // the craft points.
            p0 = p1 = add(at, scale(2.0f, forward));
            if (sel == selection_four) p0.y = p1.y = p0.y + m.c(M::cockpit_lift);
        } else {
            p0 = add(add(position, scale(m.c(M::near_offset), off)), scale(2.0f, forward));
            p1 = add(add(position, off), scale(m.c(M::far_ahead), forward));
        }
        const bool impact_mode = mode == R::mode_impact;
        const float alpha_scale = support::load_float(rdram, r + R::alpha_scale);
        const struct {
            gpr node;
            Vec p;
            std::uint32_t half, width, height, impact_divisor, impact_base, impact_scale, divisor, base, scale;
        } marks[] = {{r + R::mark_a, p0, M::a_half, M::a_width, M::a_height, M::a_impact_divisor, M::a_impact_base,
                      M::a_impact_scale, M::a_divisor, M::a_base, M::a_scale},
                     {r + R::mark_b, p1, M::b_half, M::b_width, M::b_height, M::b_impact_divisor, M::b_impact_base,
                      M::b_impact_scale, M::b_divisor, M::b_base, M::b_scale}};
        for (const auto& k : marks) {
            // The x scale belongs to x only; y is used as projected.
            const Projected q = m.project(k.p, M::aim_angle);
            m.place(k.node, m.c(M::aim_x_scale) * (q.k * q.X / q.Z), q.k * q.Y / q.Z, k.half, k.width, k.height);
            if (shown)
                mark_colour(m, k.node, impact_mode && running, k.impact_divisor, k.impact_base, k.impact_scale, k.divisor,
                            k.base, k.scale);
            // Works on the byte already in the node. For a shown mark that is the alpha just set;
            // otherwise it is the one left there, so with a scale of 0.5 an untouched 100 would go
            // to 50 and then 25 on later draws.
            m.alpha(k.node, static_cast<float>(m.alpha_of(k.node)) * alpha_scale);
            m.link(k.node);
        }
    }

    if (mode == R::mode_impact) {
        // Impact mode ends in this block on every path, so the lock-on part below never sees it.
        if (!running || mips::lbu(rdram, r + R::impact_valid) == 0) return;
        const Projected q = m.project(load_vec(rdram, r + R::target_position), M::impact_angle);
        const float near = support::load_float(rdram, view + view_record::near_limit);
        const float far = support::load_float(rdram, view + view_record::far_limit);
        // Depth is tested before the division by Z. The tests are written as a negated range, so a
        // value that is not a number is turned away as well.
        if (!(near < q.Z && q.Z < far)) return;
        const float xp = m.c(M::impact_x_scale) * q.k * q.X / q.Z, yp = q.k * q.Y / q.Z;
        const double screen = support::image_double(rdram, M::impact_screen);
        if (!(std::fabs(static_cast<double>(xp)) < screen && std::fabs(static_cast<double>(yp)) < screen)) return;
        const gpr node = r + R::impact_mark;
        m.place(node, xp, yp, M::impact_half, M::impact_width, M::impact_height);
        // The gauge byte is the alpha directly; alpha_scale plays no part for this mark.
        mips::sb(rdram, node + N::colour + 3, mips::lbu(rdram, r + R::gauge));
        m.link(node);
        return;
    }
    if (!lock_on || !running) return;

    Vec p0 = add(position, scale(2.0f, forward)), p1 = add(position, scale(m.c(M::lock_far_ahead), forward)), at;
    // As with the aiming marks, the cockpit view puts both points at one place, here with its own
    // lift for selection four.
    if (cockpit_position(rdram, at)) {
        p0 = p1 = add(at, scale(2.0f, forward));
        if (selection() == selection_four) p0.y = p1.y = p0.y + m.c(M::lock_cockpit_lift);
    }
    // One alpha serves both marks and grows with the gauge: a gauge of 200 at a scale of 0.5 gives
    // 100.
    const float alpha = support::load_float(rdram, r + R::alpha_scale) * static_cast<float>(mips::lbu(rdram, r + R::gauge));
    const struct {
        gpr node;
        Vec p;
        std::uint32_t half, width, height;
    } marks[] = {{r + R::mark_d, p0, M::d_half, M::d_width, M::d_height}, {r + R::mark_e, p1, M::e_half, M::e_width, M::e_height}};
    for (const auto& k : marks) {
        const Projected q = m.project(k.p, M::lock_angle);
        m.place(k.node, m.c(M::lock_x_scale) * (q.k * q.X / q.Z), q.k * q.Y / q.Z, k.half, k.width, k.height);
        m.alpha(k.node, alpha);
        m.link(k.node);
    }

    if (mips::lbu(rdram, r + R::locked) == 0) return;
    const gpr reference = mips::lhu(rdram, r + R::target_reference);
    // When the reference no longer leads to a task the box is just left out; the locked byte and
    // target stay as they are.
    if ((lo32(support::call(rdram, ctx, func_800375E8, {reference})) & 0xFFFF) == no_task) return;
    const Projected q = m.project(load_vec(rdram, r + R::target_position), M::box_angle);
    const float xp = m.c(M::box_x_scale) * q.k * q.X / q.Z, yp = q.k * q.Y / q.Z;
    const double screen = support::image_double(rdram, M::box_screen);
    // Drawing can end a lock: a target too near, or beyond the screen limit on either axis, loses
    // its box and its lock. A target exactly on the limit keeps it, whereas the impact mark has to
    // be strictly inside.
    if (q.Z < m.c(M::box_nearest) || std::fabs(static_cast<double>(xp)) > screen || std::fabs(static_cast<double>(yp)) > screen) {
        // The reference goes to the routine first, then the slot forgets the target, so later
        // draws stop at the locked test and do not hand it over twice.
        support::call(rdram, ctx, func_80036498, {reference});
        mips::sb(rdram, r + R::locked, 0);
        mips::sh(rdram, r + R::target, R::no_target);
        return;
    }
    // The box shrinks with distance: twice the depth gives half the size, until the limits take
    // hold.
    float s = q.k * m.c(M::box_scale) / q.Z;
    if (s < m.c(M::box_least)) s = m.c(M::box_least);
    if (s > m.c(M::box_most)) s = m.c(M::box_most);
    for (std::uint32_t i = 0; i < R::box_piece_count; ++i) {
        const gpr node = r + R::box_piece(i);
        // Each piece has two bytes of pixel offset and two floats of place in the box: piece 3
        // reads bytes 6 and 7 and the floats at 24 and 28.
        const float bx = static_cast<float>(mips::lbu(rdram, addr(M::box_pixels + 2 * i)));
        const float by = static_cast<float>(mips::lbu(rdram, addr(M::box_pixels + 2 * i + 1)));
        const float dx = support::image_float(rdram, M::box_units + 8 * i), dy = support::image_float(rdram, M::box_units + 8 * i + 4);
        // Only the distance from the centre is multiplied by s. The pixel offset and the piece's
        // own scale are not, so the pieces move apart or together while keeping their size.
        support::store_float(rdram, node + N::x, xp * m.hw + dx * (W / m.c(M::box_x_units)) * s - bx * m.sx);
        support::store_float(rdram, node + N::y, yp * m.hh + dy * (H * s / m.c(M::box_y_units)) - by * m.sy);
        support::store_float(rdram, node + N::scale_x, m.c(M::box_width) * W);
        support::store_float(rdram, node + N::scale_y, m.c(M::box_height) * H);
        m.link(node);
    }
}
