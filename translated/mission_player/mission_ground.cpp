// The player's object near the ground and near the mission's vertical
// limits, once a frame: the looping ground sound kept up, ground effects
// raised while the object flies low, the motion damped and the pitch
// levelled near a limit and the object pulled back beyond it, the terrain
// ahead followed by the classes that hug it, and the position copied into
// the matrix's translation row.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cmath>

#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/ground.h"
#include "records/mission_ground.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using K = GroundConstants;

namespace {

using S = ObjectStateRecord;
constexpr std::uint32_t position = S::in_state(S::position);
constexpr std::uint32_t forward = S::in_state(S::forward);
constexpr std::uint32_t up = S::in_state(S::up);
constexpr std::uint32_t velocity = S::in_state(S::velocity);
constexpr std::uint32_t class_code = S::in_state(S::camera_set);
constexpr std::uint32_t owner = S::in_state(S::owner_task);
constexpr std::uint32_t object_index = S::in_state(S::object_index);
constexpr std::uint32_t pitch_step = S::in_state(S::attitude_step) + 4;
constexpr std::uint32_t speed = S::in_state(S::speed);
constexpr std::uint32_t altitude = S::in_state(S::altitude);
constexpr std::uint32_t ceiling = S::in_state(S::ceiling);
constexpr std::uint32_t control_flags = S::in_state(S::camera_flags);
constexpr std::uint32_t near_normal = S::in_state(S::near_normal);
constexpr std::uint32_t far_normal = S::in_state(S::far_normal);
constexpr std::uint32_t normals_held = S::in_state(S::normals_held);
constexpr std::uint32_t emitter = S::in_state(S::looping_sound);
constexpr std::uint32_t sound_linked = S::in_state(S::looping_sound_linked);
constexpr std::uint32_t state_size = S::in_state(S::size);

gpr fb(float v) { return support::float_gpr(v); }

// The looping sound may run only while the mission goes on and the player
// has control.
bool sound_allowed(std::uint8_t* rdram, gpr s) {
    return support::load(rdram, CameraGlobals::mission_end_code) == 0 &&
           (mips::lhu(rdram, s + control_flags) & S::camera_buttons_allowed) != 0;
}

// The clearance under which a class raises ground effects, and the effects'
// two parameters; codes 9 and above take the row of 0 and 1.
struct ClassRow {
    std::uint32_t clearance, first, second;
};
constexpr ClassRow class_rows[] = {
    {K::clearance, K::effect_first, K::effect_second},      {K::clearance, K::effect_first, K::effect_second},
    {K::clearance, K::effect_first_2, K::effect_second},    {K::clearance_3, K::effect_first, K::effect_second},
    {K::clearance_4, K::effect_first_4, K::effect_second_4}, {K::clearance_5, K::effect_first_5, K::effect_second_5},
    {K::clearance, K::effect_first_6, K::effect_second_6},  {K::clearance_7, K::effect_first_7, K::effect_second_7},
    {K::clearance, K::effect_8, K::effect_8},
};
constexpr std::uint32_t class_count = sizeof class_rows / sizeof class_rows[0];

bool follows_terrain(std::uint32_t c) { return c == 3 || c == 4; }

// The frame: the spawner's five stack words, then the cleared vector, the
// two terrain samples and the turn's vectors and quaternion.
constexpr std::int32_t frame_size = 0xB8, ra_slot = 0xB4;
constexpr std::int32_t zero_slot = 0x28;
constexpr std::int32_t near_sample = 0x38, far_sample = near_sample + GroundSample::size;
constexpr std::int32_t before_slot = 0x68, axis_slot = 0x74, copy_slot = 0x80, quaternion_slot = 0x90;
static_assert(zero_slot >= 0x10 + 4 * 5);
static_assert(far_sample + static_cast<std::int32_t>(GroundSample::size) <= before_slot);
static_assert(quaternion_slot + 16 <= ra_slot);

class Ground {
public:
    Ground(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr object, float dt, gpr pitch, gpr yaw,
           gpr roll, gpr pitch_byte, gpr roll_byte)
        : rdram_(rdram), ctx_(ctx), frame_(frame), s_(object), dt_(dt), pitch_(pitch), yaw_(yaw), roll_(roll),
          pitch_byte_(pitch_byte), roll_byte_(roll_byte) {}

    void run();

private:
    gpr slot(std::int32_t offset) const { return frame_.slot(offset); }
    float field(std::uint32_t f) const { return f32(rdram_, s_ + f); }
    void set_field(std::uint32_t f, float v) const { set_f32(rdram_, s_ + f, v); }
    float c(std::uint32_t a) const { return image(rdram_, a); }
    // An angle or byte the caller handed over, read only where it is used.
    gpr handed(gpr a) const { return support::checked("ovl0_func_800A0334", a, 4); }
    // The terrain height at x, z, with its sample filled when given one.
    float height(GeneratedFunction* query, float x, float z, gpr sample) const {
        mips::set_fpr_s(ctx_, 12, x);
        mips::set_fpr_s(ctx_, 14, z);
        ctx_->r[mips::a3] = sample;
        query(rdram_, ctx_);
        return mips::fpr_s(ctx_, 0);
    }
    void spawn(std::uint32_t first, float spacing, float turn, float size, float rate, float second) const;
    void raise_effects(float clearance);
    void stop_sound() const;
    void vertical_limits();
    void turn(float f, std::uint32_t k) const;
    void scale_pitch(float f, bool climbing) const;
    void follow_terrain();

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const support::Frame& frame_;
    gpr s_;
    float dt_;
    gpr pitch_, yaw_, roll_, pitch_byte_, roll_byte_;
    std::uint32_t class_ = 0;
    float g1_ = 0.0f;  // the terrain height at the near probe
};

void Ground::spawn(std::uint32_t first, float spacing, float turn, float size, float rate, float second) const {
    mips::sw(rdram_, slot(0x10), fb(turn));
    mips::sw(rdram_, slot(0x14), fb(size));
    mips::sw(rdram_, slot(0x18), fb(rate));
    mips::sw(rdram_, slot(0x1C), slot(zero_slot));
    mips::sw(rdram_, slot(0x20), fb(second));
    support::call(rdram_, ctx_, func_8006BD80, {mips::lhu(rdram_, s_ + owner), s_ + position, fb(c(first)), fb(spacing)});
}

void Ground::stop_sound() const { stop_looping_sound(rdram_, ctx_, s_); }

void Ground::raise_effects(float clearance) {
    const auto effects_shown = [&] {
        const gpr camera = support::checked("ovl0_func_800A0334",
                                            mips::lw(rdram_, addr(CameraViewRecord::at(0) + CameraViewRecord::current_camera)),
                                            CameraRecord::size);
        return mips::lhu(rdram_, camera + CameraRecord::mode) != CameraRecord::mode_cockpit;
    };
    const ClassRow& row = class_rows[class_ < class_count ? class_ : 0];
    // Class 4 raises a first, closer burst of its own before the common one.
    if (class_ == 4) {
        if (clearance < c(K::clearance_4_near)) {
            if (effects_shown())
                spawn(K::effect_first_4, 4.0f, c(K::burst_4_turn), c(K::burst_4_size), c(K::effect_second_4), c(K::effect_second_4));
            support::call(rdram_, ctx_, ovl0_func_800A0238, {s_});
        } else {
            stop_sound();
        }
    }
    if (clearance < c(row.clearance)) {
        if (effects_shown()) spawn(row.first, 10.0f, c(K::burst_turn), c(K::burst_size), c(K::burst_rate), c(row.second));
        support::call(rdram_, ctx_, ovl0_func_800A0238, {s_});
    } else {
        stop_sound();
    }
}

void Ground::turn(float f, std::uint32_t k) const {
    const gpr before = slot(before_slot), axis = slot(axis_slot), copy = slot(copy_slot), q = slot(quaternion_slot);
    store3(rdram_, before, load3(rdram_, s_ + forward));
    set_field(forward + 4, field(forward + 4) * f);
    support::call(rdram_, ctx_, func_800188D0, {s_ + forward});
    support::call(rdram_, ctx_, func_80013F98, {axis, before, s_ + forward});
    support::call(rdram_, ctx_, func_80018960, {before, s_ + forward});
    const float angle = c(k) * support::call_float(rdram_, ctx_, func_80017DE4, mips::fpr_s(ctx_, 0));
    support::call(rdram_, ctx_, func_800183D4, {q, axis, fb(angle)});
    store3(rdram_, copy, load3(rdram_, before));
    support::call(rdram_, ctx_, func_8001721C, {q, copy, s_ + forward});
    store3(rdram_, copy, load3(rdram_, s_ + up));
    support::call(rdram_, ctx_, func_8001721C, {q, copy, s_ + up});
}

// The pitch angle and the frame's pitch step damped with the turn: the step
// only while it still heads toward the limit.
void Ground::scale_pitch(float f, bool climbing) const {
    const gpr pitch = handed(pitch_);
    set_f32(rdram_, pitch, f32(rdram_, pitch) * f);
    const float step = field(pitch_step);
    if (climbing ? step < 0.0f : step > 0.0f) set_field(pitch_step, step * f);
}

void Ground::vertical_limits() {
    const float a = -field(position + 4);
    set_field(altitude, a);
    const float lo = c(MissionAreaBounds::at(MissionAreaBounds::low));
    const float hi = c(MissionAreaBounds::at(MissionAreaBounds::high));
    const float m = c(K::margin);
    float top = -lo;
    const float bottom = -hi;
    if (follows_terrain(class_)) {
        // Two probes ahead: the near one's height caps the altitude, both
        // normals steer the following.
        const V3 p = load3(rdram_, s_ + position), ahead = load3(rdram_, s_ + forward);
        const float reach = field(speed) * dt_;
        g1_ = height(func_8005CBD0, p.x + reach * ahead.x, p.z + reach * ahead.z, slot(near_sample));
        top = field(ceiling) - g1_;
        if (-lo < top) top = -lo;
        const float far = c(K::far_probe) * reach;
        height(func_8005CBD0, p.x + far * ahead.x, p.z + far * ahead.z, slot(far_sample));
    }
    const bool moving = field(speed) > 0.0f;
    const float vertical = field(forward + 4);
    if (a >= top - m) {
        const float f = a < top ? c(K::upper_full) - (a - (top - m)) / m : 0.0f;
        if (vertical < 0.0f && moving) {
            turn(f, K::upper_turn);
            scale_pitch(f, true);
        }
        if (f == 0.0f) set_field(position + 4, field(position + 4) + c(K::upper_pull) * (a - top));
        return;
    }
    if (follows_terrain(class_)) {
        follow_terrain();
        return;
    }
    float f;
    std::uint32_t k;
    float pull;
    if (support::load(rdram_, mission_number) == mission_lower_band_inside) {
        if (a >= bottom + m) return;
        f = a > bottom ? (a - bottom) / m : 0.0f;
        k = K::lower_turn_inside;
        pull = bottom - a;
    } else {
        if (a >= bottom - m) return;
        f = a < bottom ? c(K::lower_full) - (bottom - a) / m : 0.0f;
        k = K::lower_turn;
        pull = a - bottom;
    }
    if (vertical > 0.0f && moving) {
        turn(f, k);
        scale_pitch(f, false);
    }
    if (f == 0.0f) set_field(position + 4, field(position + 4) - c(K::lower_pull) * pull);
}

void Ground::follow_terrain() {
    const float h = g1_ - field(position + 4);
    const bool low_class = class_ == 4;
    const float start = c(low_class ? K::follow_start_4 : K::follow_start_3);
    const float full = c(low_class ? K::follow_full_4 : K::follow_full_3);
    if (h > start) return;
    const float f = h <= full ? c(K::follow_weight_full) : (start - h) / (start - full);

    // The kept normals: the probes' the first time, then moved toward them
    // at a bounded rate and renormalised.
    const gpr n1 = s_ + near_normal, n2 = s_ + far_normal;
    const gpr r1 = slot(near_sample) + GroundSample::normal, r2 = slot(far_sample) + GroundSample::normal;
    if (mips::lbu(rdram_, s_ + normals_held) == 0) {
        store3(rdram_, n1, load3(rdram_, r1));
        store3(rdram_, n2, load3(rdram_, r2));
        mips::sb(rdram_, s_ + normals_held, 1);
    } else {
        const float most = dt_ * c(K::normal_rate);
        const auto follow = [&](gpr kept, gpr probe) {
            for (std::uint32_t i = 0; i < 3; ++i) {
                const float v = f32(rdram_, kept + 4 * i), goal = f32(rdram_, probe + 4 * i);
                float moved = v;
                if (v < goal) {
                    moved = v + most;
                    if (moved > goal) moved = goal;
                } else if (v > goal) {
                    moved = v - most;
                    if (moved < goal) moved = goal;
                }
                set_f32(rdram_, kept + 4 * i, moved);
            }
        };
        follow(n1, r1);
        follow(n2, r2);
        support::call(rdram_, ctx_, func_800188D0, {n1});
        support::call(rdram_, ctx_, func_800188D0, {n2});
    }

    // The slope ahead along the heading and across it.
    const float theta = c(K::heading_scale) * f32(rdram_, handed(yaw_));
    const float sine = support::call_float(rdram_, ctx_, func_8002B2E0, theta);
    const float cosine = support::call_float(rdram_, ctx_, func_80025000, theta);
    const V3 v{sine, 0.0f, cosine}, across{cosine, 0.0f, -sine};
    const V3 a = load3(rdram_, n1), b = load3(rdram_, n2);
    const float scale = c(K::slope_scale);
    const auto slope = [&](V3 n, V3 d) {
        const float dot = n.x * d.x + n.y * d.y + n.z * d.z;
        return -support::call_float(rdram_, ctx_, func_80016CE0, dot) * scale;
    };
    const float p1 = slope(a, v), p2 = slope(b, v), r1s = slope(a, across), r2s = slope(b, across);
    const float near_share = c(K::near_share), far_share = c(K::far_share);
    const float pitch_target = near_share * p1 + far_share * p2;
    const float roll_target = -(near_share * r1s + far_share * r2s);

    if (field(pitch_step) > 0.0f) set_field(pitch_step, 0.0f);

    // Each weight moves toward f at its rates, never past it.
    const auto toward = [](float w, float goal, float rise, float fall) {
        if (goal > w) {
            w += rise;
            if (w > goal) w = goal;
        } else if (goal < w) {
            w -= fall;
            if (w < goal) w = goal;
        }
        return w;
    };
    const gpr pitch_weight = addr(TerrainFollowGlobals::pitch_weight), roll_weight = addr(TerrainFollowGlobals::roll_weight);
    const gpr stick = addr(CameraGlobals::camera_stick_values);
    if (f32(rdram_, stick + 4) < c(K::pitch_stick_limit)) {
        set_f32(rdram_, pitch_weight, 0.0f);
    } else {
        const float w = toward(f32(rdram_, pitch_weight), f, dt_ * c(K::pitch_weight_rise), dt_ * c(K::pitch_weight_fall));
        set_f32(rdram_, pitch_weight, w);
        mips::sb(rdram_, handed(pitch_byte_), 0);
        const gpr pitch = handed(pitch_);
        set_f32(rdram_, pitch, f32(rdram_, pitch) * (c(K::pitch_one) - w) + w * pitch_target);
    }
    if (std::fabs(mips::cvt_d_s(f32(rdram_, stick))) > support::image_double(rdram_, K::roll_stick_limit)) {
        set_f32(rdram_, roll_weight, 0.0f);
    } else {
        const float w = toward(f32(rdram_, roll_weight), f, dt_, dt_);
        set_f32(rdram_, roll_weight, w);
        mips::sb(rdram_, handed(roll_byte_), 0);
        const gpr roll = handed(roll_);
        set_f32(rdram_, roll, f32(rdram_, roll) * (c(K::roll_one) - w) + w * roll_target);
    }
    if (f == c(K::follow_push)) set_field(position + 4, field(position + 4) - c(K::lower_pull) * (full - h));
}

void Ground::run() {
    const std::uint32_t k = mips::lo32(mips::lw(rdram_, s_ + object_index));
    if (k >= S::count) support::stop("ovl0_func_800A0334", "object index outside the object state table", k);
    class_ = mips::lo32(mips::lhu(rdram_, s_ + class_code));
    store3(rdram_, slot(zero_slot), {0.0f, 0.0f, 0.0f});

    if (mips::lbu(rdram_, s_ + sound_linked) != 0 && sound_allowed(rdram_, s_))
        support::call(rdram_, ctx_, func_80086958, {s_ + emitter, s_ + position, s_ + forward, ground_sound});

    const float clearance = height(func_8005C7E0, field(position), field(position + 8), 0) - field(position + 4);
    raise_effects(clearance);
    vertical_limits();

    store3(rdram_, addr(S::at(k) + S::translation), load3(rdram_, s_ + position));
}

}  // namespace

namespace translated::mission_player {

void stop_looping_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    if (mips::lbu(rdram, s + sound_linked) == 0) return;
    mips::sb(rdram, s + sound_linked, 0);
    support::call(rdram, ctx, func_800868BC, {s + emitter});
}

}  // namespace translated::mission_player

[[gnu::noinline]] void ovl0_func_800A0238(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A0238");
    constexpr std::int32_t launch_frame = 0x28, launch_ra = 0x24;
    const gpr s = support::checked("ovl0_func_800A0238", ctx->r[mips::a0], state_size);
    if (mips::lbu(rdram, s + sound_linked) != 0 || !sound_allowed(rdram, s)) return;
    support::Frame frame(rdram, ctx, launch_frame, launch_ra);
    mips::sb(rdram, s + sound_linked, 1);
    mips::set_fpr_s(ctx, 12, f32(rdram, s + position));
    mips::set_fpr_s(ctx, 14, f32(rdram, s + position + 8));
    const bool flagged = support::call(rdram, ctx, func_8005E338, {}) == 1;
    const float roll_off = image(rdram, flagged ? K::sound_roll_off_flagged : K::sound_roll_off);
    support::call(rdram, ctx, func_800864BC, {s + emitter, s + position, s + velocity, fb(18.0f)},
                  {fb(roll_off), 15, flagged ? ground_sound_flagged : ground_sound, ground_sound, 80});
}

[[gnu::noinline]] void ovl0_func_800A0334(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A0334");
    const gpr s = support::checked("ovl0_func_800A0334", ctx->r[mips::a0], state_size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr pitch = ctx->r[mips::a2], yaw = ctx->r[mips::a3];
    const gpr roll = support::stack_arg(rdram, ctx, 0);
    const gpr pitch_byte = support::stack_arg(rdram, ctx, 1), roll_byte = support::stack_arg(rdram, ctx, 2);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    Ground(rdram, ctx, frame, s, dt, pitch, yaw, roll, pitch_byte, roll_byte).run();
}
