// The carousel's drawing helpers: an element entered at the head of the
// view's 3D chain once it passes the visibility test, the picture quads in
// front of the entries and under the flagged objects placed and entered,
// the alpha of a quad's primitives, and the status caption of the selected
// entry.
#include <cmath>
#include <cstdint>

#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "collision/collision.h"
#include "display_list/display_list.h"
#include "math/math.h"
#include "common/routine_support.h"
#include "menu_text/menu_text.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/carousel.h"
#include "records/ground_sprites.h"
#include "records/model_mesh.h"
#include "sdk/sdk_routines.h"

using mips::gpr;
using mips::lo32;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using S = CarouselScene;
using E = CarouselElement;
using T = CarouselTables;
using K = CarouselData;
using translated::carousel::word_at;
namespace R = translated::records::carousel_rule;

}  // namespace

// Enters the first part of element a0 in the view's chain or leaves it out, and records the choice
// in the element's entered byte. The part is tested by its model's box under the part's own
// matrix.
void ovl1_func_8009A300(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009A300");
    constexpr const char* routine = "ovl1_func_8009A300";
    const gpr e = translated::carousel::element_at(rdram, routine, lo32(ctx->r[mips::a0]) & 0xFFFF);
    const Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t flags = lo32(mips::lw(rdram, e + E::flags));
    // The range runs up to where part 1 would begin, so it covers the header and the whole of part
    // 0.
    const gpr model = checked(routine, mips::lw(rdram, e + E::model), ModelInstance::part(1));
    const gpr node = model + ModelInstance::part(0);
    // An always visible element skips the test, and with it the reading of its model's box.
    if ((flags & E::always_visible) == 0) {
        const gpr data = checked(routine, mips::lw(rdram, model + ModelInstance::model), ModelRecord::box_max + 12);
        const gpr seen = call(rdram, ctx, func_8005A8D4,
                              {mips::addr(S::view), node + ModelNode::matrix, data + ModelRecord::box_min,
                               data + ModelRecord::box_max},
                              {gpr{(flags & E::visibility_bit) != 0 ? 1u : 0u}, mips::lw(rdram, e + E::visibility_key)});
        if (seen == 0) {
            // Written on this path too: without it the byte could still hold the 1 of an earlier
            // frame.
            mips::sb(rdram, e + E::entered, 0);
            return;
        }
    }
    translated::carousel::enter_node(rdram, routine, node);
    mips::sb(rdram, e + E::entered, 1);
}

namespace {

// The quads' stack: the callees' words at sp+16 up, then the visibility
// test's work vector.
constexpr std::int32_t quads_frame = 0x30, quads_ra = 0x2C, work_vector_slot = 0x18;

// Goes from the element to its model instance and from there to the model data, checked to the end
// of the box's upper corner because the caller reads both corners.
gpr quad_model_data(std::uint8_t* rdram, const char* routine, gpr e) {
    const gpr model = checked(routine, mips::lw(rdram, e + E::model), ModelInstance::model + 4);
    return checked(routine, mips::lw(rdram, model + ModelInstance::model), ModelRecord::box_max + 12);
}

// Places the quad of one slot from its element: x, z, the turn and the alpha follow the element,
// while the quad's own height and its size come from constants and tables.
void slot_quad(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame, std::uint32_t slot) {
    constexpr const char* routine = "ovl1_func_8009C21C";
    const std::uint32_t index = translated::carousel::byte_at(rdram, T::slot_quad_element(slot));
    const gpr e = translated::carousel::element_at(rdram, routine, index);
    const float x = load_float(rdram, e + E::position), y = load_float(rdram, e + E::position + 4);
    const float z = load_float(rdram, e + E::position + 8);
    const gpr height_at = mips::addr(S::quad_height(slot));
    // The alpha is a straight line over the element's height: with an alpha base of 50 and span of
    // 100, a height base of 10 and span of 40, height 30 gives 50 + 100 * 20 / 40 = 100. The
    // height last used is kept for the slot, so the primitives are rewritten only when it changes.
    if (load_float(rdram, height_at) != y) {
        const float a = image_float(rdram, K::quad_alpha_base) +
                        image_float(rdram, K::quad_alpha_span) * (y - image_float(rdram, K::quad_height_base)) /
                            image_float(rdram, K::quad_height_span);
        // The fraction is dropped and the low byte kept, so a result of 300 would be written as
        // 44.
        call(rdram, ctx, ovl1_func_8009FB48, {e + E::quad_group, gpr{mips::trunc_u_s(a, 2147483648.0f) & 0xFF}});
        store_float(rdram, height_at, y);
    }
    const gpr q = e + E::quad_matrix;
    const float xs = load_float(rdram, mips::addr(T::slot_quad_x(slot)));
    const float zs = load_float(rdram, mips::addr(T::slot_quad_z(slot)));
    // These four calls build up one matrix in place, the size first, then the turns, then the
    // position, so their order has to stay.
    call(rdram, ctx, func_800180F0, {q, float_gpr(xs), float_gpr(1.0f), float_gpr(zs)});
    call(rdram, ctx, func_80018014, {q, float_gpr(-load_float(rdram, e + E::rotation + 8))});
    call(rdram, ctx, func_80017F78, {q, float_gpr(load_float(rdram, e + E::rotation + 4) + image_float(rdram, K::slot_quad_turn))});
    call(rdram, ctx, func_80017E4C, {q, float_gpr(x), float_gpr(image_float(rdram, K::slot_quad_y)), float_gpr(z)});
    const gpr placed = q + mtx43::translation(0);
    // One radius has to cover both directions, so the larger size is taken: 3 by 5 is tested with
    // 5.
    const float radius = xs > zs ? xs : zs;
    bool visible = call(rdram, ctx, func_8001780C, {mips::addr(S::view), 0, placed, float_gpr(radius)},
                        {frame.slot(work_vector_slot)}) != 0;
    // The element's index serves as its code in the kind table.
    const std::uint32_t kind = translated::carousel::byte_at(rdram, T::kind(translated::carousel::checked_code(routine, index)));
    // An entry that is switched off has its quad withheld even when it lies in view.
    if (kind == R::id8_kind && translated::carousel::byte_at(rdram, S::show_id8) == 0) visible = false;
    if (kind == R::side_kind && translated::carousel::byte_at(rdram, S::side_path_open) == 0) visible = false;
    if (visible) translated::carousel::enter_node(rdram, routine, e + E::quad);
}

// Lays a quad under a flagged element, sized by the width and depth of its model's box. The
// absolute values make the order of the corners irrelevant. Both scales may apply and then
// multiply: a width of 5 with scales of 0.5 and 3 becomes 7.5.
void ground_quad(std::uint8_t* rdram, RegisterContext* ctx, gpr e, std::uint32_t flags) {
    constexpr const char* routine = "ovl1_func_8009C21C";
    const gpr data = quad_model_data(rdram, routine, e);
    const gpr lo = data + ModelRecord::box_min, hi = data + ModelRecord::box_max;
    float w = std::fabs(load_float(rdram, hi) - load_float(rdram, lo));
    float d = std::fabs(load_float(rdram, hi + 8) - load_float(rdram, lo + 8));
    if ((flags & E::ground_scale_a) != 0) {
        w *= image_float(rdram, K::ground_scale_a);
        d *= image_float(rdram, K::ground_scale_a);
    }
    if ((flags & E::ground_scale_b) != 0) {
        w *= image_float(rdram, K::ground_scale_b);
        d *= image_float(rdram, K::ground_scale_b);
    }
    const gpr q = e + E::quad_matrix;
    call(rdram, ctx, func_800180F0, {q, float_gpr(w), float_gpr(1.0f), float_gpr(d)});
    // The element's rotation and position are passed on as the raw words of stored floats; values
    // worked out here go through float_gpr. The height is a constant, so the quad keeps its level
    // whatever the element's height.
    call(rdram, ctx, func_80017EDC, {q, mips::lw(rdram, e + E::rotation)});
    call(rdram, ctx, func_80017F78, {q, mips::lw(rdram, e + E::rotation + 4)});
    call(rdram, ctx, func_80018014, {q, mips::lw(rdram, e + E::rotation + 8)});
    call(rdram, ctx, func_80017E4C,
         {q, mips::lw(rdram, e + E::position), float_gpr(R::ground_quad_height), mips::lw(rdram, e + E::position + 8)});
    // The model's box is tested under the quad's matrix, with the flag and key that the element's
    // own test uses left at 0.
    if (call(rdram, ctx, func_8005A8D4, {mips::addr(S::view), q, lo, hi}, {0, 0}) != 0)
        translated::carousel::enter_node(rdram, routine, e + E::quad);
}

}  // namespace

// The driver empties the view's chain before this call and draws it afterwards, so the quads
// entered here belong to the first pass. Each slot has a quad; the ground quads are chosen by flag
// among the elements in use.
void ovl1_func_8009C21C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009C21C");
    constexpr const char* routine = "ovl1_func_8009C21C";
    const Frame frame(rdram, ctx, quads_frame, quads_ra);
    for (std::uint32_t slot = 0; slot < S::slot_count; ++slot) slot_quad(rdram, ctx, frame, slot);
    for (std::uint32_t i = 0; i < translated::carousel::elements_in_use(rdram); ++i) {
        const gpr e = translated::carousel::element_at(rdram, routine, i);
        const std::uint32_t flags = lo32(mips::lw(rdram, e + E::flags));
        if ((flags & E::ground_quad) != 0) ground_quad(rdram, ctx, e, flags);
    }
}

// Builds a picture quad in the memory at a0: a node, its mesh, a group, the primitives and a grid
// of nine points, linked by addresses within the same record, which must therefore stay where it
// was built. a1 is the texture handle; of the colour at a2 only the fourth byte, the alpha, is
// used.
void ovl1_func_8009F110(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009F110");
    constexpr const char* routine = "ovl1_func_8009F110";
    using Q = PictureQuad;
    const gpr q = checked(routine, ctx->r[mips::a0], Q::size);
    const std::uint32_t handle = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr colour = checked(routine, ctx->r[mips::a2], 4);
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr mesh = q + Q::mesh, group = q + Q::group;
    // These links are cleared so that the node stands alone, whatever the memory held before.
    for (std::uint32_t at : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child, 0x14u})
        mips::sw(rdram, q + Q::node + at, 0);
    mips::sw(rdram, q + Q::node + ModelNode::meshes, mesh);
    for (std::uint32_t at : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights, 0x18u,
                             ModelMesh::depth_reference, ModelMesh::normals})
        mips::sw(rdram, mesh + at, 0);
    mips::sw(rdram, mesh + ModelMesh::flags, Q::mesh_flags);
    mips::sw(rdram, mesh + ModelMesh::vertex_count, Q::point_count);
    mips::sw(rdram, mesh + ModelMesh::geometry, group);
    mips::sw(rdram, mesh + ModelMesh::vertices, q + Q::points);
    mips::sw(rdram, group + PrimitiveGroup::next, 0);
    mips::sw(rdram, group + 4, 0);
    mips::sw(rdram, group + PrimitiveGroup::first, q + Q::primitives);
    mips::sw(rdram, group + PrimitiveGroup::count, Q::primitive_count);
    call(rdram, ctx, func_80012900, {mesh});
    // The template has to be in place before the loop below, which changes only some fields of
    // each primitive.
    call(rdram, ctx, func_80013944, {q + Q::primitives, mips::addr(T::quad_template), Q::primitive_count * Q::primitive_size});
    // The texture table holds halfword handles, so picture 3 has its handle 6 bytes in.
    const auto handle_of = [&](std::uint32_t picture) {
        return lo32(mips::lhu(rdram, mips::addr(GroundSpriteData::texture_table + 2 * picture)));
    };
    const bool larger = handle == handle_of(GroundSpriteData::large_a) || handle == handle_of(GroundSpriteData::large_b);
    const std::uint32_t alpha = lo32(mips::lbu(rdram, colour + 3));
    for (std::uint32_t v = 0; v < Q::primitive_count; ++v) {
        const gpr p = q + Q::primitives + Q::primitive_size * v;
        // The handle goes into the upper half and the lower half is cleared: 0x12 is stored as
        // 0x120000.
        mips::sw(rdram, p + Q::primitive_texture, gpr{handle << 16});
        if (larger) {
            // For a larger picture an even primitive keeps the template's first two coordinates
            // and ends at wide; the odd one begins at wide and ends at wider, so the two meet at
            // the same coordinate.
            const bool odd = (v & 1) != 0;
            if (odd) {
                mips::sh(rdram, p + Q::primitive_coordinates[0], Q::wide);
                mips::sh(rdram, p + Q::primitive_coordinates[1], Q::wide);
            }
            mips::sh(rdram, p + Q::primitive_coordinates[2], odd ? Q::wider : Q::wide);
            mips::sh(rdram, p + Q::primitive_coordinates[3], odd ? Q::wider : Q::wide);
        }
        for (std::uint32_t b = 0; b < 3; ++b) mips::sb(rdram, p + Q::primitive_colour + b, 0);
        mips::sb(rdram, p + Q::primitive_alpha, alpha);
    }
    const float step = image_float(rdram, K::quad_grid_step);
    for (std::uint32_t r = 0; r < 3; ++r) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            const gpr point = q + Q::points + 12 * (3 * r + k);
            // Centres the grid on the origin. The index less one is unsigned but converted as a
            // signed word, so 0 gives -1: with a step of 10, row 2 and column 0 is point 6, at
            // (-10, 0, 10).
            store_float(rdram, point, mips::cvt_s_w(k - 1) * step);
            store_float(rdram, point + 4, 0.0f);
            store_float(rdram, point + 8, mips::cvt_s_w(r - 1) * step);
        }
    }
}

// Sets the alpha of each primitive in a group and leaves the other fields alone; slot_quad calls
// it when an entry's height has changed.
void ovl1_func_8009FB48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FB48");
    constexpr const char* routine = "ovl1_func_8009FB48";
    const gpr group = checked(routine, ctx->r[mips::a0], PrimitiveGroup::size);
    const std::uint32_t alpha = lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr first = mips::lw(rdram, group + PrimitiveGroup::first);
    const std::uint32_t count = lo32(mips::lw(rdram, group + PrimitiveGroup::count));
    // An empty group returns before its first pointer is checked, so that pointer may be null.
    if (count == 0) return;
    checked(routine, first, PictureQuad::primitive_size * count);
    for (std::uint32_t v = 0; v < count; ++v)
        mips::sb(rdram, first + PictureQuad::primitive_size * v + PictureQuad::primitive_alpha, alpha);
}

// Prints the first status caption and creates the fader for it. It has to run before
// ovl1_func_8009FC60, which works on the fader kept here.
void ovl1_func_8009FBD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FBD0");
    const std::uint32_t variant = lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t id = lo32(ctx->r[mips::a1]) & 0xFF;
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr text = call(rdram, ctx, ovl1_func_8009F5B8, {variant, id});
    const gpr fader = call(rdram, ctx, func_80078334, {R::status_page, text, R::status_speed, R::status_element},
                           {gpr{R::status_x}, gpr{R::status_y}});
    mips::sw(rdram, mips::addr(S::status_fade), fader);
    for (std::uint32_t element : {R::status_element, R::status_element + 1})
        call(rdram, ctx, func_80079BC8, {R::status_page, element, mips::addr(T::caption_colour)});
    // With the id noted, the step of the next frame finds the same entry and does not start a fade
    // to a second copy of the text.
    mips::sb(rdram, mips::addr(S::status_entry), id);
}

void ovl1_func_8009FC60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FC60");
    const std::uint32_t variant = lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t id = lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr step = ctx->r[mips::a2];
    const Frame frame(rdram, ctx, 0x20, 0x1C);
    // The text is printed only when the entry changes. Printing on each call would move the
    // caption ring on every frame and soon overwrite the text a fade still shows.
    if (id != translated::carousel::byte_at(rdram, S::status_entry)) {
        const gpr text = call(rdram, ctx, ovl1_func_8009F5B8, {variant, id});
        call(rdram, ctx, func_800785C4, {word_at(rdram, S::status_fade), text});
        mips::sb(rdram, mips::addr(S::status_entry), id);
    }
    // The fader is stepped whether or not the entry changed, since a fade lasts over several
    // frames.
    call(rdram, ctx, func_80078874, {word_at(rdram, S::status_fade), word_at(rdram, S::fade_value), step});
}
