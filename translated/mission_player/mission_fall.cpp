// The fall of the player's object, frame by frame: the nose pulled down,
// the spin about the forward axis, the motion at a speed that dies away;
// the fall ends in a contact or when its timer runs out, and the spin grows
// while it lasts.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "ground_sprites/ground_sprites.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/mission_end.h"
#include "records/object_state_record.h"
#include "sound/sound_positional.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using K = FallConstants;

namespace {

using S = ObjectStateRecord;
constexpr const char* routine = "ovl0_func_800A2080";
constexpr std::uint32_t position = S::in_state(S::position), forward = S::in_state(S::forward), up = S::in_state(S::up);
constexpr std::uint32_t velocity = S::in_state(S::velocity), speed = S::in_state(S::speed);
constexpr std::uint32_t attitude = S::in_state(S::attitude), matrix = S::in_state(S::matrix);
// The spin rate lives in spin_a_decay, the field that mission_flight.cpp reads as the decay of its
// roll drift. grow_spin overwrites it here, so the two uses share one stored value.
constexpr std::uint32_t translation = S::in_state(S::translation), spin = S::in_state(S::spin_a_decay);
constexpr std::uint32_t timer = S::in_state(S::fall_timer), state_size = S::in_state(S::size);

// The frame: the contact test's two stack words, its code byte, the angle
// triple's position, the quaternion and the drawing scale.
constexpr std::int32_t frame_size = 0x90, ra_slot = 0x8C;
constexpr std::int32_t code_slot = 0x18, position_slot = 0x20, quaternion_slot = 0x30, scale_slot = 0x40;
// The drawing matrix takes 48 bytes, so it ends at 0x40 + 48 = 0x70, below the saved register at
// 0x8C.
static_assert(scale_slot + 48 <= ra_slot);

gpr fb(float f) { return support::float_gpr(f); }

class Fall {
public:
    Fall(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr s, float dt)
        : rdram_(rdram), ctx_(ctx), frame_(frame), s_(s), dt_(dt) {}
    void run();

private:
    float field(std::uint32_t f) const { return f32(rdram_, s_ + f); }
    void set_field(std::uint32_t f, float v) const { set_f32(rdram_, s_ + f, v); }
    float c(std::uint32_t a) const { return image(rdram_, a); }
    // run calls this once after up has been turned and once after the contact test, since both
    // steps can change forward and up. The scale travels as raw float bits in a gpr, hence fb at
    // the callers.
    void frame_from_motion(gpr scale) const {
        support::call(rdram_, ctx_, func_80051770, {s_ + position});
        support::call(rdram_, ctx_, func_800513B0, {s_ + matrix, s_ + position, scale});
    }
    void contact(std::uint32_t r);
    void grow_spin() const;

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    const support::Frame& frame_;
    gpr s_;
    float dt_;
};

// r is 1 or 2, as run has tested. The code byte picks the kind of sound and whether the object may
// be laid level; r == 2 picks the crash constants and adds the last call. Both results reach
// ovl0_func_800A1638, the same routine that a run-out timer calls with code 0.
void Fall::contact(std::uint32_t r) {
    const std::uint32_t code = mips::lo32(mips::lbu(rdram_, frame_.slot(code_slot)));
    const bool crash = r == 2;
    const auto sound = [&](float range, std::uint32_t volume, std::uint32_t id, std::uint32_t loud) {
        support::call(rdram_, ctx_, func_800864BC, {0, s_ + position, s_ + velocity, fb(range)},
                      {fb(c(volume)), 0, id, loud, 0x28});
    };
    if (code == 0) {
        sound(20.0f, crash ? K::crash_volume : K::contact_volume, 0x3D, 0x7A);
    } else {
        sound(24.0f, crash ? K::coded_crash_volume : K::coded_volume, 0x0B, 0x73);
        // The routine takes x and z as floats in f12 and f14; the two zeros in the call merely
        // fill the integer registers that those floats displace, so the query address lands in the
        // third.
        mips::set_fpr_s(ctx_, 12, field(position));
        mips::set_fpr_s(ctx_, 14, field(position + 8));
        if (support::call(rdram_, ctx_, func_8005E338, {0, 0, mips::addr(CameraGlobals::terrain_query)}) != 1) {
            const float level = c(crash ? K::crash_level : K::contact_level);
            // Laying the object level: with y cleared, forward is normalised again, so (0.6, -0.8,
            // 0) becomes (1, 0, 0). Up is then set straight along y and the matrix rebuilt from
            // both.
            set_field(forward + 4, 0.0f);
            support::call(rdram_, ctx_, func_800188D0, {s_ + forward});
            store3(rdram_, s_ + up, {0.0f, level, 0.0f});
            frame_from_motion(fb(level));
            support::call(rdram_, ctx_, func_80061124, {s_ + position, fb(0.375f), fb(0.46875f), 12});
        }
    }
    support::call(rdram_, ctx_, ovl0_func_800A1638, {s_, code});
    if (crash) support::call(rdram_, ctx_, func_80051770, {s_ + position});
}

// The sign of the spin is kept and its size is bounded on either side. A spin of exactly 0 takes
// the else branch, so with a spin_fall of 0.1 it starts at -0.1. The step is added per call and is
// not scaled by dt_.
void Fall::grow_spin() const {
    const float w = field(spin);
    if (w > 0.0f) {
        const float grown = w + c(K::spin_rise);
        set_field(spin, grown > c(K::spin_most) ? c(K::spin_most) : grown);
    } else {
        const float grown = w - c(K::spin_fall);
        set_field(spin, grown < c(K::spin_least) ? c(K::spin_least) : grown);
    }
}

void Fall::run() {
    // The nose pulled down, to a cap.
    const float y = field(forward + 4);
    // The sign of y picks the rate. With a rate of -1 and dt_ of 0.5, a y of 0.2 becomes -0.3.
    // Only an upper bound is applied to y before the whole vector goes to the next call.
    float pulled = y + dt_ * c(y < 0.0f ? K::nose_pull_up : K::nose_pull);
    if (pulled > c(K::nose_cap)) pulled = c(K::nose_cap);
    set_field(forward + 4, pulled);
    support::call(rdram_, ctx_, ovl0_func_8009B62C, {s_ + forward});
    // The spin about the forward axis.
    const gpr q = frame_.slot(quaternion_slot);
    // The angle is the spin rate times dt_: a rate of 2 and a dt_ of 0.5 give 1. The rotation is
    // applied to up in place, about the forward axis already pulled down above.
    support::call(rdram_, ctx_, func_800183D4, {q, s_ + forward, fb(dt_ * field(spin))});
    support::call(rdram_, ctx_, func_8001721C, {q, s_ + up, s_ + up});
    support::call(rdram_, ctx_, ovl0_func_8009B62C, {s_ + up});
    frame_from_motion(fb(1.0f));
    // The motion at the old speed, which dies away.
    const V3 ahead = load3(rdram_, s_ + forward);
    const float v = field(speed);
    store3(rdram_, s_ + velocity, {ahead.x * v, ahead.y * v, ahead.z * v});
    // The decay is a factor per frame, not per unit of time: with 0.9, a speed of 100 goes to 90
    // and then 81.
    set_field(speed, c(K::speed_decay) * v);
    support::call(rdram_, ctx_, ovl0_func_8009B6BC, {s_ + position, s_ + position, fb(dt_), s_ + velocity});
    store3(rdram_, s_ + translation, load3(rdram_, s_ + position));
    support::call(rdram_, ctx_, ovl0_func_8009AE20, {s_ + matrix, frame_.slot(position_slot), s_ + attitude});
    support::call(rdram_, ctx_, func_80051578, {s_ + position, s_ + matrix});
    // Only a running timer counts down; one that goes past 0 ends the fall.
    if (field(timer) > 0.0f) {
        const float left = field(timer) - dt_;
        set_field(timer, left);
        if (left < 0.0f) {
            // Cleared to 0 so that the test above fails next frame and the end is not signalled
            // again. A timer of 0.01 with a dt_ of 0.03 gets here with -0.02. The rest of the
            // frame still runs.
            set_field(timer, 0.0f);
            support::call(rdram_, ctx_, ovl0_func_800A1638, {s_, 0});
        }
    }
    support::call(rdram_, ctx_, ovl0_func_8009FFD8, {s_, fb(dt_)});
    // The fifth and sixth arguments go on the stack at sp+16 and sp+20, behind the four passed in
    // registers. The last is the address of the byte that contact reads back.
    mips::sw(rdram_, frame_.slot(16), s_ + attitude + 8);
    mips::sw(rdram_, frame_.slot(20), frame_.slot(code_slot));
    const gpr result = support::call_address(rdram_, ctx_, contact_test_entry, {s_, fb(dt_), s_ + attitude, s_ + attitude + 4});
    const std::uint32_t r = mips::lo32(result) & 0xFF;
    if (r == 1 || r == 2) {
        contact(r);
    } else {
        grow_spin();
    }
    // contact may have replaced the axes and built the matrix with its own scale, so it is built
    // again with a scale of 1 before drawing.
    frame_from_motion(fb(1.0f));
    publish_for_drawing(rdram_, ctx_, routine, s_, frame_.slot(scale_slot));
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800A2080(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr s = support::checked(routine, ctx->r[mips::a0], state_size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    Fall(rdram, ctx, frame, s, dt).run();
}
