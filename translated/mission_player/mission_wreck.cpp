// The wreck of the player's object, frame by frame: it slides to rest over
// the terrain while its timer runs, the view of an orbiting camera levels
// its roll, and at the timer's end the wreck is done and the mission told.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/ground.h"
#include "records/mission_end.h"
#include "records/object_state_record.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
using K = WreckConstants;

namespace {

using S = ObjectStateRecord;
constexpr const char* routine = "ovl0_func_800A261C";
constexpr std::uint32_t position = S::in_state(S::position), forward = S::in_state(S::forward), up = S::in_state(S::up);
constexpr std::uint32_t velocity = S::in_state(S::velocity), speed = S::in_state(S::speed);
constexpr std::uint32_t object_index = S::in_state(S::object_index), channel = S::in_state(S::vibration_channel);
constexpr std::uint32_t energy = S::in_state(S::energy), control_flags = S::in_state(S::camera_flags);
constexpr std::uint32_t timer = S::in_state(S::state_timer), state_size = S::in_state(S::size);

// The frame: the terrain sample, the quaternion and the drawing scale.
constexpr std::int32_t frame_size = 0x88, ra_slot = 0x84;
// Offsets into the routine's stack frame. The quaternion has the 16 bytes from 0x30 to 0x40, and
// the scale's 48 bytes end at 0x70, below the saved return address at 0x84.
constexpr std::int32_t sample_slot = 0x18, quaternion_slot = 0x30, scale_slot = 0x40;
static_assert(sample_slot + GroundSample::size <= quaternion_slot && scale_slot + 48 <= ra_slot);

// Passes a float as an integer register argument, for the calls below that take one among their
// addresses.
gpr fb(float f) { return support::float_gpr(f); }

std::uint32_t index_of(std::uint8_t* rdram, gpr s) { return object_index_of(rdram, routine, s); }

// Runs whenever the timer is found at or below zero. The hidden flag is set each time, while the
// ended flag lets the rest happen only once.
void finish(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr sample) {
    mips::sh(rdram, s + control_flags, mips::lhu(rdram, s + control_flags) | S::control_hidden);
    if ((mips::lhu(rdram, addr(S::at(index_of(rdram, s)) + S::camera_flags)) & S::control_ended) != 0) return;
    const std::uint32_t flags = mips::lo32(mips::lhu(rdram, s + control_flags));
    // The mask 0xFFE6 clears bits 0, 3 and 4, so 0x001F becomes 0x0006 before the ended flag is
    // added.
    mips::sh(rdram, s + control_flags, (flags & 0xFFE6) | S::control_ended);
    set_f32(rdram, s + energy, 0.0f);
    // If the new value is above zero, later frames go through the sliding branch again until it
    // runs out; finish then returns at the ended flag.
    set_f32(rdram, s + timer, image(rdram, K::timer_rearmed));
    support::call(rdram, ctx, func_80051770, {s + position});
    keep_above_terrain(rdram, ctx, s, sample, K::done_margin);
    // With the mission already ended, the wreck is still settled above, but no channel is recorded
    // and no request raised.
    if (support::load(rdram, CameraGlobals::mission_end_code) != 0) return;
    mips::sb(rdram, addr(MissionEndGlobals::wrecked_channel), mips::lbu(rdram, s + channel));
    // The request is added to the word as it stands, so other pending requests survive.
    const std::uint32_t requests = support::load(rdram, MissionEndGlobals::mission_requests);
    support::store(rdram, MissionEndGlobals::mission_requests, requests | MissionEndGlobals::request_wreck_done);
}

void slide(std::uint8_t* rdram, RegisterContext* ctx, gpr s, float dt) {
    // The copy taken here moves the position, so a frame travels at its undamped velocity and the
    // damping shows from the next one. Height is not touched; keep_above_terrain handles it
    // afterwards.
    const V3 v = load3(rdram, s + velocity);
    if (!(v.x > 0.0f) && !(v.z > 0.0f)) return;
    set_f32(rdram, s + position, f32(rdram, s + position) + v.x * dt);
    set_f32(rdram, s + position + 8, f32(rdram, s + position + 8) + v.z * dt);
    // The damping value is passed without dt, so it acts once per call whatever the frame time.
    support::call(rdram, ctx, ovl0_func_8009B690, {s + velocity, fb(K::slide_damping), s + velocity});
    support::call(rdram, ctx, func_800188A4, {s + velocity});
    // Below the rest length the velocity becomes exactly zero, so the next call returns at its
    // first test instead of creeping on with ever smaller steps.
    if (mips::fpr_s(ctx, 0) < image(rdram, K::slide_rest)) {
        store3(rdram, s + velocity, {0.0f, 0.0f, 0.0f});
        set_f32(rdram, s + speed, 0.0f);
    }
}

// The view of an orbiting camera loses its roll, stopping at 0.
void level_view(std::uint8_t* rdram, gpr s) {
    const std::uint32_t k = index_of(rdram, s);
    const gpr view = support::checked(routine, mips::lw(rdram, addr(CameraViewRecord::at(k) + CameraViewRecord::current_camera)),
                                      CameraRecord::size);
    if (mips::lhu(rdram, view + CameraRecord::mode) != CameraRecord::mode_orbit) return;
    // The angle levelled here is kept in the field named yaw_rate.
    const float roll = f32(rdram, view + CameraRecord::yaw_rate);
    float settled;
    if (roll >= 0.0f) {
        // The step is per call, not scaled by dt. With a step of 0.2, a roll of 0.5 goes to 0.3,
        // then 0.1, then to -0.1, which is cut to 0 so that it does not swing to the other side.
        settled = roll - image(rdram, K::roll_fall);
        if (settled < 0.0f) settled = 0.0f;
    } else {
        settled = roll + image(rdram, K::roll_rise);
        if (settled > 0.0f) settled = 0.0f;
    }
    set_f32(rdram, view + CameraRecord::yaw_rate, settled);
}

}  // namespace

namespace translated::mission_player {

std::uint32_t object_index_of(std::uint8_t* rdram, const char* routine, gpr s) {
    // Compared as unsigned, so a negative index such as -1 becomes 0xFFFFFFFF and stops too. The
    // caller's routine name goes into the message.
    const std::uint32_t k = mips::lo32(mips::lw(rdram, s + object_index));
    if (k >= S::count) support::stop(routine, "object index outside the object state table", k);
    return k;
}

void keep_above_terrain(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr sample, std::uint32_t margin) {
    // The arguments are put into their registers by hand, x in f12, z in f14 and the sample's
    // address in a3, hence the empty argument list. The sample's height is valid only after the
    // call.
    mips::set_fpr_s(ctx, 12, f32(rdram, s + position));
    mips::set_fpr_s(ctx, 14, f32(rdram, s + position + 8));
    ctx->r[mips::a3] = sample;
    support::call(rdram, ctx, func_8005C7E0, {});
    // Y grows downwards, so a position at or past the height is on or under the ground, and
    // subtracting the margin lifts it. With a height of 10 and a margin of 1, a y of 12 becomes 9,
    // while a y of 8 stays.
    const float height = f32(rdram, sample + GroundSample::y);
    // A NaN on either side compares false: no lift.
    if (f32(rdram, s + position + 4) >= height) set_f32(rdram, s + position + 4, height - image(rdram, margin));
}

}  // namespace translated::mission_player

[[gnu::noinline]] void ovl0_func_800A261C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr s = support::checked(routine, ctx->r[mips::a0], state_size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr sample = frame.slot(sample_slot);
    // The timer is counted down before it is tested, so the frame that uses it up goes straight to
    // finish: 0.1 left with a dt of 0.25 gives -0.15, and nothing slides or is published that
    // frame.
    set_f32(rdram, s + timer, f32(rdram, s + timer) - dt);
    if (f32(rdram, s + timer) <= 0.0f) {
        finish(rdram, ctx, s, sample);
        return;
    }
    slide(rdram, ctx, s, dt);
    // Has to follow the slide, since the terrain is sampled at the x and z the slide has just
    // written.
    keep_above_terrain(rdram, ctx, s, sample, K::slide_margin);
    support::call(rdram, ctx, ovl0_func_8009B62C, {s + forward});
    const gpr q = frame.slot(quaternion_slot);
    // The quaternion is filled from the forward vector here and read by the next call, which takes
    // up as both its input and its output, so these calls cannot change places.
    support::call(rdram, ctx, func_800183D4, {q, s + forward, fb(0.0f)});
    support::call(rdram, ctx, func_8001721C, {q, s + up, s + up});
    support::call(rdram, ctx, ovl0_func_8009B62C, {s + up});
    // Published after the position, forward and up have taken their values for this frame;
    // earlier, the drawing would be given stale ones.
    publish_for_drawing(rdram, ctx, routine, s, frame.slot(scale_slot));
    level_view(rdram, s);
}
