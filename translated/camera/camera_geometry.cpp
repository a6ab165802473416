// A camera placed from a position and three angles, and the angles of the
// direction between two points or two matrices' translations.
#include "camera/camera.h"

#include "camera/camera_internal.h"
#include "math/math.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace {

// The direction vector takes 12 bytes from 0x20 and so ends at 0x2C, exactly where the saved
// return address begins; a larger vector would need a larger frame.
constexpr std::int32_t direction_slot = 0x20;
constexpr std::int32_t small_frame = 0x30;
constexpr std::int32_t small_ra = 0x2C;

// The angles of the direction a to b into out, with the roll; it is written
// whatever the distance when roll_first.
void angles_between(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr a, gpr b, gpr out, float roll,
                      std::uint32_t constants, bool roll_first) {
    support::Frame frame(rdram, ctx, small_frame, small_ra);
    const gpr d = frame.slot(direction_slot);
    const gpr o = support::checked(routine, out, vec3::size);
    if (roll_first) set_f32(rdram, o + 8, roll);
    // The result is b minus a, so it points from a towards b. With roll_first the roll is already
    // in the output when a and b are loaded.
    store_vec(rdram, d, minus(load_vec(rdram, support::checked(routine, b, vec3::size)), load_vec(rdram, support::checked(routine, a, vec3::size))));
    // Nothing reads the output on the way, so the roll may follow the angles.
    if (direction_angles(rdram, ctx, d, constants, o) && !roll_first) set_f32(rdram, o + 8, roll);
}

}  // namespace

namespace translated::camera {

bool direction_angles(std::uint8_t* rdram, RegisterContext* ctx, gpr d, std::uint32_t look_constants, gpr out) {
    support::call(rdram, ctx, func_800188A4, {d});
    const float l = f0(ctx);
    // Written as a negated comparison so that a length that is NaN is refused along with one that
    // is too short.
    if (!(l > image(rdram, look_constants + LookConstants::smallest))) return false;
    const float k = image(rdram, look_constants + LookConstants::length) / l;
    const Vec3 v = load_vec(rdram, d);
    const Vec3 u{v.x * k, v.y * k, v.z * k};
    const float scale = image(rdram, look_constants + LookConstants::scale);
    // The scaled vector is held in locals, so neither of the two angle calls can disturb it.
    set_f32(rdram, out + 4, support::call_float(rdram, ctx, func_80016CE0, u.y) * scale);
    // The second angle needs two float arguments, which go directly into f12 and f14 before the
    // call.
    set_f12(ctx, -u.x);
    set_f14(ctx, u.z);
    func_80016E8C(rdram, ctx);
    set_f32(rdram, out, f0(ctx) * scale);
    return true;
}

}  // namespace translated::camera

// Builds the matrix from the position and angles, then stores both in the record, so that matrix,
// position and angles describe the same placement.
[[gnu::noinline]] void func_8004A778(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A778");
    const char* routine = "func_8004A778";
    support::Frame frame(rdram, ctx, small_frame, small_ra);
    const gpr c = camera_at(routine, ctx->r[mips::a0]);
    const gpr position = support::checked(routine, ctx->r[mips::a1], vec3::size);
    const gpr angles = support::checked(routine, ctx->r[mips::a2], vec3::size);
    matrix_from_angles(rdram, ctx, c + CameraRecord::matrix, position, angles);
    copy_words(rdram, c + CameraRecord::position, position, 3);
    copy_words(rdram, c + CameraRecord::angles, angles, 3);
}

// Takes two points in a0 and a1, the output in a2 and the roll as float bits in a3. Points too
// close together leave all three output floats untouched.
[[gnu::noinline]] void func_8004ACB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004ACB4");
    angles_between(rdram, ctx, "func_8004ACB4", ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2],
                     support::gpr_float(ctx->r[mips::a3]), CameraData::point_direction, false);
}

// Does the same for the translations of two matrices, but stores the roll even when they coincide;
// the two angles then keep their old values.
[[gnu::noinline]] void func_8004A7E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A7E8");
    const char* routine = "func_8004A7E8";
    const gpr a = support::checked(routine, ctx->r[mips::a0], mtx43::size);
    const gpr b = support::checked(routine, ctx->r[mips::a1], mtx43::size);
    angles_between(rdram, ctx, routine, a + mtx43::translation(0), b + mtx43::translation(0), ctx->r[mips::a2],
                     support::gpr_float(ctx->r[mips::a3]), CameraData::matrix_direction, true);
}
