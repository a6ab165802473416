// The view visibility test of points and bounding spheres.
#include <cmath>

#include "math/math.h"
#include "math/math_support.h"
#include "common/game_hooks.h"

using namespace mips;
using namespace translated::math;
using namespace translated::records;

namespace {

// In the o32 convention a callee may store its register arguments in the lowest 16 bytes of its
// caller's frame, so the two vectors start above them, at bytes 16 to 27 and 32 to 43.
constexpr int frame_size = 80;
constexpr int frame_centre = 16;  // the view-space centre P
constexpr int frame_probe = 32;   // the transformed probe

// An unsigned word with the routine's own 2^32 correction from the image.
float unsigned_to_float(std::uint8_t* rdram, std::uint32_t word, std::uint32_t correction) {
    return cvt_s_u(word, load_f64(rdram, addr(correction)));
}

// A: the render state's ratio (+0x0C over +0x00) times the view's aspect term.
float aspect(std::uint8_t* rdram, gpr view, const VisibilityConstants& k) {
    gpr rs = addr(RenderState::address);
    float u = unsigned_to_float(rdram, load_u32(rdram, rs + RenderState::full_frame_height), k.unsigned_fix_u);
    float w = unsigned_to_float(rdram, load_u32(rdram, rs + RenderState::width), k.unsigned_fix_w);
    float ratio = cvt_s_w(load_u32(rdram, view + view_record::aspect_numerator)) /
                  cvt_s_w(load_u32(rdram, view + view_record::aspect_denominator));
    return u / w * ratio;
}

// The projection multiplier cot / z; the cotangent is cached by field of view,
// whichever test computed it.
float projection(std::uint8_t* rdram, RegisterContext* ctx, gpr view, float z, const VisibilityConstants& k) {
    float fov = load_f32(rdram, view + view_record::field_of_view);
    // The comparison is exact, and a hit skips both calls. On a miss the key and the cotangent
    // must both be stored, since the next caller with this field of view takes the cotangent as it
    // stands.
    if (fov != load_f32(rdram, addr(visibility_cache::field_of_view))) {
        store_f32(rdram, addr(visibility_cache::field_of_view), fov);
        float h = image_float(rdram, k.fov_multiplier) * fov;
        float c = call_float(rdram, ctx, func_80025000, h);
        float s = call_float(rdram, ctx, func_8002B2E0, h);
        float cot = c / s;
        store_f32(rdram, addr(visibility_cache::cotangent), cot);
        return cot / z;
    }
    return load_f32(rdram, addr(visibility_cache::cotangent)) / z;
}

// The horizontal limit, in f2 through the hook where a port widens it.
float horizontal_limit(std::uint8_t* rdram, RegisterContext* ctx, float a) {
    lwc1(rdram, ctx, 2, addr(RenderState::address) + RenderState::aspect_scale);
    // The hook gets the context, not the value, so it can replace f2; the product must read f2
    // after this call.
    translated::support::game_hooks().cull_limit(rdram, ctx);
    return a * fpr_s(ctx, 2);
}

// A value equal to a limit counts as inside, and so does a NaN, which fails both comparisons.
bool outside_box(float low, float high, float v) { return v < low || v > high; }

bool point_visible(std::uint8_t* rdram, RegisterContext* ctx, gpr view, gpr centre) {
    const VisibilityConstants& k = point_constants;
    float x = load_f32(rdram, centre + vec3::x);
    float y = load_f32(rdram, centre + vec3::y);
    float z = load_f32(rdram, centre + vec3::z);
    float low = image_float(rdram, k.box_low);
    float high = image_float(rdram, k.box_high);
    if (outside_box(low, high, x) || outside_box(low, high, y) || outside_box(low, high, z) || !(z > 0.0f)) {
        return false;
    }
    if (!(z < load_f32(rdram, view + view_record::far_limit))) {
        return false;
    }
    float e = projection(rdram, ctx, view, z, k);
    float a = aspect(rdram, view, k);
    float q = horizontal_limit(rdram, ctx, a);
    // Dividing by q lets x share the fixed screen limits of y: x = 3, e = 0.5 and q = 1.5 give sx
    // = 1.
    float sx = (x * e) / q;
    float sy = y * e;
    float screen_low = image_float(rdram, point_screen_low);
    float screen_high = image_float(rdram, point_screen_high);
    return screen_low < sx && sx < screen_high && screen_low < sy && sy < screen_high;
}

bool sphere_visible(std::uint8_t* rdram, RegisterContext* ctx, gpr view, gpr m, gpr frame, float r) {
    const VisibilityConstants& k = sphere_constants;
    gpr centre = frame + frame_centre;
    ctx->r[a0] = m;
    ctx->r[a1] = addr(visibility_cache::probe);
    ctx->r[a2] = frame + frame_probe;
    func_80013EF4(rdram, ctx);
    float dx = load_f32(rdram, frame + frame_probe + vec3::x);
    float dy = load_f32(rdram, frame + frame_probe + vec3::y);
    float dz = load_f32(rdram, frame + frame_probe + vec3::z);
    // The length of the transformed probe scales r, so the radius follows the scale that m applies
    // along the probe: a length of 2 turns r = 5 into 10.
    float radius = sqrt_s(dx * dx + dy * dy + dz * dz) * r;

    float x = load_f32(rdram, centre + vec3::x);
    float y = load_f32(rdram, centre + vec3::y);
    float z = load_f32(rdram, centre + vec3::z);
    float low = image_float(rdram, k.box_low);
    float high = image_float(rdram, k.box_high);
    // The whole sphere must fit in the box, but only some part of it has to lie in front of z = 0:
    // a centre at -2 with radius 3 passes the last term.
    if (x - radius < low || y - radius < low || z - radius < low || x + radius > high || y + radius > high ||
        z + radius > high || !(z + radius > 0.0f)) {
        return false;
    }
    float near_limit = load_f32(rdram, view + view_record::near_limit);
    // A centre nearer than the near limit is moved out to it before projection divides by z: with
    // a limit of 10, z = 4 becomes 10. The far test uses the moved z as well.
    if (near_limit > z) {
        z = near_limit;
        store_f32(rdram, centre + vec3::z, z);
    }
    // The sphere's nearest point decides: z = 105 with radius 10 passes a far limit of 100.
    if (!(z - radius < load_f32(rdram, view + view_record::far_limit))) {
        return false;
    }
    float e = projection(rdram, ctx, view, z, k);
    // One multiplier for the radius, x and y keeps the projected shape a circle, so here q is a
    // limit and not a divisor of x as in point_visible.
    float rp = radius * e;
    float sx = x * e;
    float sy = y * e;
    float a = aspect(rdram, view, k);
    float q = horizontal_limit(rdram, ctx, a);

    // The projected circle against -Q <= x <= Q, bottom <= y <= top; touching is not seen.
    float d_right = q - sx;
    float d_left = -q - sx;
    float d_bottom = image_float(rdram, sphere_screen_bottom) - sy;
    float d_top = image_float(rdram, sphere_screen_top) - sy;
    // Past two edges the nearest point of the rectangle is its corner. Comparing squares saves a
    // root: rp = 0.6 at offsets 0.3 and 0.4 gives 0.36 against 0.25, which is seen.
    auto corner = [&](float dh, float dv) { return rp * rp > dh * dh + dv * dv; };
    if (d_right < 0.0f) {
        if (d_top < 0.0f) return corner(d_right, d_top);
        if (d_bottom > 0.0f) return corner(d_right, d_bottom);
        return rp > std::fabs(d_right);
    }
    if (d_left > 0.0f) {
        if (d_top < 0.0f) return corner(d_left, d_top);
        if (d_bottom > 0.0f) return corner(d_left, d_bottom);
        return rp > d_left;
    }
    if (d_top < 0.0f) return rp > std::fabs(d_top);
    if (d_bottom > 0.0f) return rp > d_bottom;
    return true;
}

}  // namespace

[[gnu::noinline]] void func_8001780C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_8001780C");
    // The arguments go into locals first, because a0 to a2 are reloaded for the calls below. A
    // zero a1 selects the matrix held in the view.
    gpr view = ctx->r[a0];
    gpr m = ctx->r[a1] != 0 ? ctx->r[a1] : view + view_record::matrix;
    gpr centre = ctx->r[a2];
    float r = gpr_float(ctx->r[a3]);
    gpr depth_out = stack_arg(rdram, ctx, 0);
    const Frame own_frame(ctx, frame_size);
    gpr frame = own_frame.slot(0);
    ctx->r[a0] = m;
    ctx->r[a1] = centre;
    ctx->r[a2] = frame + frame_centre;
    func_80013E38(rdram, ctx);
    if (depth_out != 0) {
        // The depth is written before either test, so the caller gets it for hidden centres too,
        // and without the near-limit change that sphere_visible makes to z.
        sw(rdram, depth_out, lw(rdram, frame + frame_centre + vec3::z));
    }
    bool visible = r == 0.0f ? point_visible(rdram, ctx, view, frame + frame_centre)
                             : sphere_visible(rdram, ctx, view, m, frame, r);
    ctx->r[v0] = visible ? 1 : 0;
}
