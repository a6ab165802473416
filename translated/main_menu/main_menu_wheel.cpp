// The character wheel: a ring of 29 glyph quads standing on a horizontal
// circle and facing outwards, built once as a hand-built model whose front
// and back meshes share one vertex array, and each character placed on the
// ring at a scale (the selection pulses).
#include <bit>
#include <cmath>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "sky/sky_support.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_double;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using C = CharacterWheel;

constexpr const char* build_routine = "ovl1_func_800B4514";
constexpr const char* place_routine = "ovl1_func_800B47D4";

// The wheel's character codes, read through the overlay's pointer.
gpr character_codes(std::uint8_t* rdram, const char* routine) {
    // Checks that all 29 code bytes can be read, so callers may index with any character below
    // C::characters.
    return checked(routine, mips::lw(rdram, addr(C::codes)), C::characters);
}

void store_vector(std::uint8_t* rdram, gpr at, float x, float y, float z) {
    store_float(rdram, at, x);
    store_float(rdram, at + 4, y);
    store_float(rdram, at + 8, z);
}

// One of character i's two quads: corner slots top-left, top-right,
// bottom-right, bottom-left.
void write_quad(std::uint8_t* rdram, gpr at, std::uint32_t i, std::uint32_t glyph, const std::uint32_t (&order)[4],
                const std::uint32_t (&st)[4][2], const std::uint32_t (&colours)[4]) {
    // The offsets of the lists below depend on C::quad_layout, so the layout word stored here and
    // the one used for the offsets must stay the same.
    mips::sw(rdram, at + MeshPrimitive::flags, C::quad_flags);
    mips::sw(rdram, at + MeshPrimitive::layout, C::quad_layout);
    mips::sw(rdram, at + MeshPrimitive::material, glyph << 16);
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        // Each character owns four consecutive vertices. For character 2 the front order 0, 2, 3,
        // 1 gives indices 8, 10, 11, 9. Both quads of a character point at the same four, so
        // placing it once moves its front and back together.
        mips::sh(rdram, at + MeshPrimitive::index_list(C::quad_layout) + 2 * slot, 4 * i + order[slot]);
        mips::sh(rdram, at + MeshPrimitive::coordinate_list(C::quad_layout) + 4 * slot, st[slot][0]);
        mips::sh(rdram, at + MeshPrimitive::coordinate_list(C::quad_layout) + 4 * slot + 2, st[slot][1]);
        for (std::uint32_t b = 0; b < 4; ++b)
            mips::sb(rdram, at + MeshPrimitive::colour_list(C::quad_layout) + 4 * slot + b, mips::lbu(rdram, addr(colours[slot] + b)));
    }
    // The quad has a single normal, shared by its four corners and numbered like the character.
    mips::sh(rdram, at + MeshPrimitive::normal_list(C::quad_layout), i);
}

void build_mesh(std::uint8_t* rdram, gpr wheel, std::uint32_t mesh, std::uint32_t flags, std::uint32_t group,
                std::uint32_t quads) {
    // The two meshes differ in flags, group and quads but point at the same vertex and normal
    // arrays. Addresses inside the wheel are stored as 32-bit words, so the block must stay where
    // it was allocated.
    const gpr m = wheel + mesh;
    mips::sw(rdram, m + ModelMesh::flags, flags);
    mips::sw(rdram, m + ModelMesh::vertex_count, 4 * C::characters);
    mips::sw(rdram, m + ModelMesh::word_18, C::characters);  // the normal count
    mips::sw(rdram, m + ModelMesh::geometry, mips::lo32(wheel + group));
    mips::sw(rdram, m + ModelMesh::vertices, mips::lo32(wheel + C::vertices));
    mips::sw(rdram, m + ModelMesh::normals, mips::lo32(wheel + C::normals));
    mips::sw(rdram, wheel + group + PrimitiveGroup::first, mips::lo32(wheel + quads));
    mips::sw(rdram, wheel + group + PrimitiveGroup::count, C::characters);
}

}  // namespace

// Follows the MIPS float convention: arguments in f12 and f14, result in f0. As with C's fmodf, a
// negative x gives a result that is negative or zero.
float translated::main_menu::remainder(std::uint8_t* rdram, RegisterContext* ctx, float x, float y) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, y);
    func_80017DC0(rdram, ctx);
    return mips::fpr_s(ctx, 0);
}

void translated::main_menu::identity_matrix(std::uint8_t* rdram, gpr matrix) {
    // Writes just the diagonal: rows are 12 bytes long, so stepping 16 lands on elements 0, 4 and
    // 8. The other nine floats must already be zero, which the clearing loop in the build routine
    // sees to.
    for (std::uint32_t row = 0; row < 3; ++row) store_float(rdram, matrix + 16 * row, 1.0f);
}

// Returns the wheel in v0, or 0 when the allocation fails. The block is cleared and its nodes and
// meshes linked first; then each character gets its two quads and its first placing at scale one.
void ovl1_func_800B4514(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(build_routine);
    const Frame frame(rdram, ctx, 40, 36);
    const gpr wheel = call(rdram, ctx, func_800020C0, {C::size, 0});
    if (!translated::support::allocated(build_routine, wheel, C::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Must run before the matrices and links are written, since identity_matrix relies on the
    // zeros.
    for (std::uint32_t i = 0; i < C::size; i += 4) mips::sw(rdram, wheel + i, 0);
    translated::main_menu::identity_matrix(rdram, wheel + C::node_a + ModelNode::matrix);
    translated::main_menu::identity_matrix(rdram, wheel + C::node_b + ModelNode::matrix);
    mips::sw(rdram, wheel + C::node_a + ModelNode::meshes, mips::lo32(wheel + C::mesh_a));
    mips::sw(rdram, wheel + C::node_b + ModelNode::meshes, mips::lo32(wheel + C::mesh_b));
    build_mesh(rdram, wheel, C::mesh_a, C::mesh_a_flags, C::group_a, C::quads_a);
    build_mesh(rdram, wheel, C::mesh_b, C::mesh_b_flags, C::group_b, C::quads_b);
    const gpr codes = character_codes(rdram, build_routine);
    // The back order is the front order walked the other way round, so the two quads face opposite
    // sides. Each vertex keeps the same texture corner in both lists, for instance vertex 1 at {F,
    // 0}, so the back shows the glyph mirrored, like a sign seen from behind.
    constexpr std::uint32_t front_order[4] = {0, 2, 3, 1}, back_order[4] = {0, 1, 3, 2};
    constexpr std::uint32_t F = C::full_cell;
    constexpr std::uint32_t front_st[4][2] = {{0, 0}, {0, F}, {F, F}, {F, 0}};
    constexpr std::uint32_t back_st[4][2] = {{0, 0}, {F, 0}, {F, F}, {0, F}};
    constexpr std::uint32_t front_colours[4] = {C::front_top, C::front_bottom, C::front_bottom, C::front_top};
    constexpr std::uint32_t back_colours[4] = {C::back_colour, C::back_colour, C::back_colour, C::back_colour};
    for (std::uint32_t i = 0; i < C::characters; ++i) {
        const std::uint32_t code = mips::lbu(rdram, codes + i);
        // Cut to 16 bits because write_quad moves it into the upper half of the material word.
        const std::uint32_t glyph = mips::lo32(call(rdram, ctx, func_80079D9C, {C::font_group, code})) & 0xFFFF;
        write_quad(rdram, wheel + C::quads_a + i * C::quad_size, i, glyph, front_order, front_st, front_colours);
        write_quad(rdram, wheel + C::quads_b + i * C::quad_size, i, glyph, back_order, back_st, back_colours);
        // Without this the character's four vertices would all lie at the origin. The scale is
        // passed as the float's bits, which the routine reads back from a2.
        call(rdram, ctx, ovl1_func_800B47D4, {wheel, i, std::bit_cast<std::uint32_t>(1.0f)});
    }
    call(rdram, ctx, ovl1_func_800BBBD4, {wheel, C::build_height, C::build_tilt});
    ctx->r[mips::v0] = wheel;
}

// Computes the four corners and the normal of one character from its number and scale alone, so it
// can be called again at any time to resize that character without touching the others.
void ovl1_func_800B47D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(place_routine);
    const gpr wheel = checked(place_routine, ctx->r[mips::a0], C::size);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const float s = gpr_float(ctx->r[mips::a2]);
    // Only the 29 characters have vertices; another index would write past them.
    if (i >= C::characters) translated::support::stop(place_routine, "a character beyond the wheel's 29", i);
    const Frame frame(rdram, ctx, 48, 44);
    // Spacing over divisor is the angle between neighbours, and phase decides where character 0
    // stands.
    const float theta = mips::cvt_s_w(i) * image_float(rdram, C::spacing) / image_float(rdram, C::divisor) -
                        image_float(rdram, C::phase);
    const std::uint32_t code = mips::lbu(rdram, character_codes(rdram, place_routine) + i);
    const float w = mips::cvt_s_w(mips::lo32(call(rdram, ctx, func_80079E58, {C::font_group, code})));
    const float px = 2.0f * call_float(rdram, ctx, func_80025000, theta);
    const float pz = 2.0f * call_float(rdram, ctx, func_8002B2E0, theta);
    // Turns the position into a unit direction, which gives both the sideways vector and the
    // normal below.
    const float length = mips::sqrt_s(px * px + pz * pz);
    const float nx = px / length, nz = pz / length;
    // normalise(P) x (0, up, 0), scaled by the glyph's width.
    const float up = image_float(rdram, C::up);
    const float widen = w / image_float(rdram, C::width_divisor);
    // For a character at (2, 0) the direction is (1, 0), so sx is 0 and sz is up times widen: the
    // quad extends along the circle's tangent, and a wider glyph gets a wider quad.
    const float sx = -(nz * up) * widen, sz = (nx * up) * widen;
    const float row_offset = image_float(rdram, C::row_offset), row_scale = image_float(rdram, C::row_scale);
    for (std::uint32_t r = 0; r < 2; ++r) {
        // The scale multiplies the height and the sideways reach but not px and pz, so a character
        // swells about its own place on the ring instead of moving outwards.
        const float y = (mips::cvt_s_w(r) + row_offset) * row_scale * s;
        for (std::uint32_t k = 0; k < 2; ++k) {
            const float x = k == 0 ? px - sx * s : px + sx * s;
            const float z = k == 0 ? pz - sz * s : pz + sz * s;
            // Row r and side k give vertex 2r + k of the four, the numbering the quad orders
            // assume. Character 28 ends at vertex 115, the last of the 116.
            store_vector(rdram, wheel + C::vertices + (4 * i + 2 * r + k) * C::vector_size, x, y, z);
        }
    }
    // Points from the character towards the ring's axis, so at (2, 0) it is (-1, 0, 0).
    store_vector(rdram, wheel + C::normals + i * C::vector_size, -px / length, 0.0f, -pz / length);
    const gpr flags = wheel + C::mesh_a + ModelMesh::flags;
    // draw clears this bit on each shown frame, and the placing at the end of the frame routine
    // sets it again.
    mips::sw(rdram, flags, mips::lo32(mips::lw(rdram, flags)) | C::placed);
}

namespace {

constexpr const char* frame_routine = "ovl1_func_800B49E0";

// The routines the frame calls, with the game's float conventions.
struct WheelCalls {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    float k(std::uint32_t at) const { return image_float(rdram, at); }
    float sine(float x) const { return call_float(rdram, ctx, func_8002B2E0, x); }
    float remainder(float x, float y) const { return translated::main_menu::remainder(rdram, ctx, x, y); }
    // The scale has to go through float_gpr: passed as a plain float it would be converted to an
    // integer instead of keeping its bits.
    void place(gpr wheel, std::uint32_t i, float scale) const {
        call(rdram, ctx, ovl1_func_800B47D4, {wheel, i, translated::support::float_gpr(scale)});
    }
};

// Speed after one frame of coasting, then the snap onto a character's
// centre once it is slow and near enough.
void coast(const WheelCalls& c, float& speed, float& angle) {
    // The drag is worked out in double precision and rounded to a float once, so rearranging it in
    // single precision can change the result.
    const double s = mips::cvt_d_s(speed);
    if (speed < 0.0f) {
        speed = mips::cvt_s_d(s + image_double(c.rdram, C::back_drag) * std::fabs(s) /
                                      image_double(c.rdram, C::back_drag_divisor));
        // Drag alone does not stop the wheel: speed is held at back_least, or at ahead_least the
        // other way, so it keeps turning until the snap below catches it.
        if (speed > c.k(C::back_least)) speed = c.k(C::back_least);
    } else {
        speed = mips::cvt_s_d(s - image_double(c.rdram, C::ahead_drag) * s / image_double(c.rdram, C::ahead_drag_divisor));
        if (speed < c.k(C::ahead_least)) speed = c.k(C::ahead_least);
    }
    // Takes the angle down to a multiple of the step and adds the offset. With a step of 10 and an
    // offset of 5, an angle of 23 gives 23 - 3 + 5 = 25.
    const float target = angle - c.remainder(angle, c.k(C::step)) + c.k(C::step_offset);
    // The catching distance differs by side, so a wheel short of the centre and one past it may
    // snap at different distances.
    const float near = angle < target ? c.k(C::snap_below) : c.k(C::snap_above);
    if (std::fabs(mips::cvt_d_s(speed)) < image_double(c.rdram, C::snap_speed) && std::fabs(angle - target) < near) {
        angle = target;
        speed = 0.0f;
    }
}

void draw(const WheelCalls& c, gpr view, gpr wheel, float v, float angle, std::uint32_t sub_state) {
    using translated::support::float_gpr;
    std::uint8_t* rdram = c.rdram;
    RegisterContext* ctx = c.ctx;
    const float time = load_float(rdram, addr(FrontendScene::screen_time));
    const float a = c.k(C::light_rate) * (time / c.k(C::time_divisor));
    const float height = load_float(rdram, wheel + C::height);
    // Zero when the wheel is fully visible, so the extra turn and the change of depth below apply
    // just while it fades.
    const float fade = c.k(C::full) - v;
    const gpr m = wheel + C::node_a + ModelNode::matrix;
    const float s = c.k(C::draw_scale);
    // The four calls build node a's matrix one after another, so their order is part of the
    // result.
    call(rdram, ctx, func_800180F0, {m, float_gpr(s), float_gpr(s), float_gpr(s)});
    call(rdram, ctx, func_80017F78, {m, float_gpr(angle + fade * c.k(C::fade_turn))});
    call(rdram, ctx, func_80017EDC, {m, mips::lw(rdram, wheel + C::tilt)});
    call(rdram, ctx, func_80017E4C, {m, 0, float_gpr(height), float_gpr(c.k(C::depth) - c.k(C::fade_depth) * fade)});
    // Copied once node a's matrix is complete, so the back mesh stands exactly where the front
    // does.
    for (std::uint32_t i = 0; i < mtx43::size; i += 4)
        mips::sw(rdram, wheel + C::node_b + ModelNode::matrix + i, mips::lw(rdram, m + i));
    const gpr flags_a = wheel + C::mesh_a + ModelMesh::flags, flags_b = wheel + C::mesh_b + ModelMesh::flags;
    auto change = [&](gpr at, std::uint32_t clear, std::uint32_t set) {
        mips::sw(rdram, at, (mips::lo32(mips::lw(rdram, at)) & ~clear) | set);
    };
    // Both bits are dropped from both meshes first. Mesh a then gets lit back on each shown frame,
    // mesh b just while the wheel is fading.
    change(flags_a, C::lit_and_placed, 0);
    change(flags_b, C::lit_and_placed, 0);
    mips::sw(rdram, view + view_record::lights, C::light);
    const gpr light = addr(C::light);
    store_float(rdram, light + SceneLight::world_position, 0.0f);
    store_float(rdram, light + SceneLight::world_position + 4, height);
    store_float(rdram, light + SceneLight::world_position + 8, c.k(C::light_z));
    // One sine drives all three colour channels, so they rise and fall together, each by its own
    // swing around the shared base. The light's range below swings at a separate rate.
    const float sin_a = c.sine(a);
    store_float(rdram, light + SceneLight::colour, c.k(C::red_swing) * sin_a + c.k(C::colour_base));
    store_float(rdram, light + SceneLight::colour + 4, c.k(C::green_swing) * sin_a + c.k(C::colour_base));
    store_float(rdram, light + SceneLight::colour + 8, c.k(C::blue_swing) * sin_a + c.k(C::colour_base));
    const float b = c.k(C::range_rate) * time / c.k(C::time_divisor);
    store_float(rdram, light + SceneLight::range_switch, c.k(C::range_swing) * c.sine(b) + c.k(C::range_base));
    change(flags_a, 0, C::lit);
    if (v < c.k(C::full)) {
        // Byte 3 of each corner colour is its alpha, so this rewrites 2 x 29 x 4 = 232 bytes and
        // leaves red, green and blue alone.
        const std::uint32_t alpha = translated::main_menu::colour_byte(c.k(C::alpha_scale) * v);
        for (const std::uint32_t quads : {C::quads_a, C::quads_b})
            for (std::uint32_t i = 0; i < C::characters; ++i)
                for (std::uint32_t corner = 0; corner < 4; ++corner)
                    mips::sb(rdram, wheel + quads + i * C::quad_size + MeshPrimitive::colour_list(C::quad_layout) + 4 * corner + 3,
                             alpha);
        change(flags_a, 0, C::lit);
        change(flags_b, 0, C::lit);
    }
    // The back mesh is pushed first and the front last, with the extra background between them in
    // the two sub-states that use it.
    translated::sky::push_part(rdram, view + view_record::root, wheel + C::node_b);
    if (sub_state == C::second_background_a || sub_state == C::second_background_b)
        call(rdram, ctx, ovl1_func_800B033C, {view, float_gpr(v)});
    translated::sky::push_part(rdram, view + view_record::root, wheel + C::node_a);
}

}  // namespace

// One frame of the wheel: steer or coast, turn, draw if visible, then find the selected character,
// size it and return its number in v0. The turning and selecting go on even while the wheel is
// hidden, so the returned number stays valid.
void ovl1_func_800B49E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(frame_routine);
    using translated::support::stack_arg;
    const gpr view = checked(frame_routine, ctx->r[mips::a0], 8);
    const gpr wheel = checked(frame_routine, ctx->r[mips::a1], C::size);
    const std::uint32_t controller = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const float v = gpr_float(ctx->r[mips::a3]);
    const float dt = gpr_float(stack_arg(rdram, ctx, 0));
    const bool input = (mips::lo32(stack_arg(rdram, ctx, 1)) & 0xFF) != 0;
    const std::uint32_t sub_state = mips::lo32(stack_arg(rdram, ctx, 2)) & 0xFFFF;
    const bool pulsing = (mips::lo32(stack_arg(rdram, ctx, 3)) & 0xFF) != 0;
    const Frame frame(rdram, ctx, 88, 84);
    const WheelCalls c{rdram, ctx};

    float speed = load_float(rdram, wheel + C::speed);
    float angle = load_float(rdram, wheel + C::angle);
    bool steered = false;
    if (input) {
        const std::uint32_t held = mips::lo32(call(rdram, ctx, func_8006EA70, {controller}));
        // Right wins when both are held.
        if ((held & C::right) != 0) {
            // The step is added once per call and not scaled by dt; dt enters when the speed moves
            // the angle.
            speed += c.k(C::right_step);
            if (speed > c.k(C::right_cap)) speed = c.k(C::right_cap);
            steered = true;
        } else if ((held & C::left) != 0) {
            speed -= c.k(C::left_step);
            if (speed < c.k(C::left_floor)) speed = c.k(C::left_floor);
            steered = true;
        }
    }
    // A snapped wheel has speed zero, so coasting is skipped and the angle rests on the centre
    // until the next steer.
    if (!steered && speed != 0.0f) coast(c, speed, angle);
    angle += speed * dt;
    // Each wrap corrects by a single turn, which is enough as long as one frame moves the wheel by
    // less than that.
    if (angle < 0.0f) angle += c.k(C::wrap_add);
    if (angle >= c.k(C::turn)) angle -= c.k(C::turn);
    store_float(rdram, wheel + C::speed, speed);
    store_float(rdram, wheel + C::angle, angle);

    if (v > c.k(C::shown_above)) {
        draw(c, view, wheel, v, angle, sub_state);
    } else {
        // Hidden: the selection is set again below without a click.
        mips::sb(rdram, wheel + C::selected, C::no_selection);
        store_float(rdram, wheel + C::pulse, 0.0f);
    }

    // The remainder brings the shifted angle into one turn before it is scaled to a character
    // number.
    const float f = c.remainder(angle + c.k(C::select_offset) + c.k(C::select_offset2), c.k(C::select_turn));
    std::uint32_t n = translated::main_menu::colour_byte(c.k(C::select_count) * f / c.k(C::select_turn) + c.k(C::select_round));
    // Rounding near the end of the turn can give 29, which becomes 0 again; the subtraction covers
    // values up to 57, which becomes 28.
    if (n > C::characters - 1) n -= C::characters;
    // A computed index beyond 57 would place a character that does not exist.
    if (n >= C::characters) translated::support::stop(frame_routine, "a selection beyond the wheel's 29", n);
    const std::uint32_t stored = mips::lbu(rdram, wheel + C::selected);
    if (n != stored) {
        if (stored != C::no_selection) {
            // The old character may still be swollen by the pulse, so it goes back to scale one
            // before the new one takes over. With no_selection stored there is nothing to restore,
            // and no click is played.
            c.place(wheel, stored, 1.0f);
            translated::main_menu::front_end_sound(rdram, ctx, C::click, C::click_volume);
        }
        mips::sb(rdram, wheel + C::selected, n);
        store_float(rdram, wheel + C::pulse, 0.0f);
    }
    const float pulse = load_float(rdram, wheel + C::pulse);
    // Just after a change pulse is 0, so the sine is 0 and the scale is pulse_base * v +
    // pulse_least. Multiplying by v shrinks the swell as the wheel fades.
    const float scale = pulsing ? (c.k(C::pulse_base) + c.k(C::pulse_swing) * c.sine(c.k(C::pulse_rate) * pulse)) * v +
                                      c.k(C::pulse_least)
                                : c.k(C::still_scale);
    c.place(wheel, n, scale);
    // Advanced after the scale was taken from the old value, so a new selection starts its pulse
    // from exactly zero.
    store_float(rdram, wheel + C::pulse, pulse + dt);
    ctx->r[mips::v0] = n;
}
