// The listener that positional sound is heard from: view 0's camera, moved
// every frame with a velocity for the distance and pitch effects.
#include "common/routine_support.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/speech_queue.h"
#include "sound/sound_positional.h"
#include "speech_queue/speech_queue.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;

namespace {

// These are addresses of globals in emulated memory. The sound calls receive the addresses
// themselves, so the values must be stored there before each call.
constexpr std::uint32_t position = CameraGlobals::camera_position_copies_second;
constexpr std::uint32_t previous = CameraGlobals::camera_position_copies;
constexpr std::uint32_t velocity = CameraGlobals::listener_velocity;
constexpr std::uint32_t first_axis = CameraGlobals::listener_first_axis;
constexpr std::uint32_t second_axis = CameraGlobals::listener_second_axis;

// The camera pointer is read anew on each call, so a change of view 0's camera is followed. The
// check reaches to the end of the translation's three floats, 12 bytes.
gpr viewer(std::uint8_t* rdram, const char* routine) {
    const gpr camera = mips::lw(rdram, addr(CameraViewRecord::at(0) + CameraViewRecord::current_camera));
    return checked(routine, camera, CameraRecord::translation + 12);
}

float get(std::uint8_t* rdram, std::uint32_t at, int i) { return load_float(rdram, addr(at + 4 * i)); }
void put(std::uint8_t* rdram, std::uint32_t at, int i, float v) { store_float(rdram, addr(at + 4 * i), v); }

void copy_position(std::uint8_t* rdram, gpr camera, std::uint32_t to) {
    for (int i = 0; i < 3; ++i) put(rdram, to, i, load_float(rdram, camera + CameraRecord::translation + 4 * i));
}

// The matrix's rows are three floats: its third column is the first axis,
// its second column negated the second.
void copy_axes(std::uint8_t* rdram, gpr camera) {
    // With rows of 12 bytes, row 1 has its third column at byte 12 + 8 = 20 and its second at 12 +
    // 4 = 16.
    const gpr m = camera + CameraRecord::matrix;
    for (int row = 0; row < 3; ++row) {
        put(rdram, first_axis, row, load_float(rdram, m + 12 * row + 8));
        put(rdram, second_axis, row, -load_float(rdram, m + 12 * row + 4));
    }
}

// The raw bits of a float, so that it can be passed as an integer or stack argument without being
// converted.
std::uint32_t image_bits(std::uint8_t* rdram, std::uint32_t at) { return mips::load_u32(rdram, addr(at)); }

}  // namespace

[[gnu::noinline]] void func_8005AF08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005AF08");
    const gpr camera = viewer(rdram, "func_8005AF08");
    const translated::support::Frame frame(rdram, ctx, 48, 44);
    copy_position(rdram, camera, position);
    copy_axes(rdram, camera);
    const std::uint32_t distance = image_bits(rdram, ViewerListener::distance);
    // The first axis stands in for the velocity too: the listener starts still.
    call(rdram, ctx, func_80086074, {addr(ViewerListener::record), addr(position), addr(first_axis), addr(first_axis)},
         {addr(second_axis), distance, distance, image_bits(rdram, ViewerListener::speed_of_sound), 0,
          ViewerListener::volume});
}

// The velocity is the camera's movement since the last stored position divided by the frame time:
// 3 units in 0.5 gives 6 units per unit of time. A frame time of 0 or less gives velocity 0 and
// avoids the division.
[[gnu::noinline]] void func_8005B12C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B12C");
    const float dt = mips::fpr_s(ctx, 12);
    const gpr camera = viewer(rdram, "func_8005B12C");
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    copy_position(rdram, camera, position);
    for (int i = 0; i < 3; ++i)
        put(rdram, velocity, i, dt > 0.0f ? (get(rdram, position, i) - get(rdram, previous, i)) / dt : 0.0f);
    // The speed comes back in f0 and must be read before another call can overwrite the register.
    call(rdram, ctx, func_800188A4, {addr(velocity)});
    const float speed = mips::fpr_s(ctx, 0);
    if (speed > image_float(rdram, ViewerListener::speed_limit)) {
        // The velocity is scaled evenly, so its direction stays. The scale equals clamp_speed
        // times clamp_divisor over speed, so the faster the movement, the smaller the scale. With
        // made-up values 10 and 2 and a speed of 40 it is 10 / (40 / 2) = 0.5, and the speed
        // becomes 20.
        const float scale =
            image_float(rdram, ViewerListener::clamp_speed) / (speed / image_float(rdram, ViewerListener::clamp_divisor));
        for (int i = 0; i < 3; ++i) put(rdram, velocity, i, get(rdram, velocity, i) * scale);
    }
    // Only now may the previous position be replaced: done before the velocity was computed, the
    // difference would be 0 on every frame.
    for (int i = 0; i < 3; ++i) put(rdram, previous, i, get(rdram, position, i));
    copy_axes(rdram, camera);
    call(rdram, ctx, func_80086234, {addr(ViewerListener::record), addr(position), addr(velocity), addr(first_axis)},
         {addr(second_axis), ViewerListener::volume});
}

// Both positions are made equal, so the next func_8005B12C measures movement from here only. After
// a camera jump this keeps the jump itself from counting as velocity.
[[gnu::noinline]] void func_8005B4A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B4A0");
    const gpr camera = viewer(rdram, "func_8005B4A0");
    copy_position(rdram, camera, previous);
    copy_position(rdram, camera, position);
    // The bits of z are sign-extended, as a 32-bit load leaves them in a 64-bit MIPS register.
    ctx->r[mips::v0] = mips::sx32(mips::load_u32(rdram, addr(position + 8)));
}

[[gnu::noinline]] void func_8005B2E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B2E0");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    // The record is the one func_8005AF08 registered and func_8005B12C updates.
    call(rdram, ctx, func_800863B8, {addr(ViewerListener::record)});
}
