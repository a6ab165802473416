// The 3D view: its projection, the set-up list with fog, scissors, images
// and the optional clear and border fill, the walk of its scene, and the
// ranges the flush reads.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_frame.h"
#include "display_list/display_list_writer.h"
#include "math/math.h"
#include "models/models.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/math_records.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using namespace translated::display_list;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// The span func_80011394 has checked for its view argument: from the start of the record through
// the end of its matrix.
constexpr std::uint32_t scene_view_size = view_record::matrix + mtx43::size;

std::uint32_t field_u32(std::uint8_t* rdram, std::uint32_t field) { return mips::load_u32(rdram, render_state(field)); }
gpr field_byte(std::uint8_t* rdram, std::uint32_t field) { return mips::lbu(rdram, render_state(field)); }
float field_float(std::uint8_t* rdram, std::uint32_t field) { return std::bit_cast<float>(field_u32(rdram, field)); }
// Float arguments travel to the gu routines as raw words, so callers pass the bit pattern and not
// a converted integer.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The split is at 24, so a depth of 16 gives false while 24 and 32 both give true.
bool thirty_two_bit(std::uint8_t* rdram) { return mips::lhu(rdram, render_state(RenderState::bits_per_pixel)) >= 24; }

// The command at wp after the block-end test, with its address appended to
// a table that the submission patches, while the table has room.
gpr put_recorded(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr wp, cmd::Words words,
                 std::uint32_t count_at, std::uint32_t table, std::uint32_t capacity) {
    // Room is made before the address is noted, because make_room may hand back a different wp;
    // noting the old one would send the later patch to the wrong place.
    wp = make_room(rdram, ctx, routine, wp, 8);
    const gpr count = mips::lhu(rdram, addr(count_at));
    // With the table full the command is still written, but its address is not noted and the count
    // stays put. Entries are 4 bytes, so a count of 3 stores at table + 12.
    if (count < capacity) {
        mips::sw(rdram, addr(table) + 4 * count, wp);
        mips::sh(rdram, addr(count_at), count + 1);
    }
    return put_command(rdram, routine, wp, words);
}

// dl_write_ptr's writers: one command, or one recorded.
void put(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, cmd::Words words) {
    write_at_dl_write_ptr(rdram, ctx, routine, words);
}
void put_recorded(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, cmd::Words words, std::uint32_t count_at,
                  std::uint32_t table, std::uint32_t capacity) {
    const gpr wp = mips::lw(rdram, addr(dl_write_ptr));
    // The pointer returned by the inner overload lies past the command and may be in another
    // block, so it has to be stored back for the next writer.
    mips::sw(rdram, addr(dl_write_ptr), put_recorded(rdram, ctx, routine, wp, words, count_at, table, capacity));
}

void put_fill_mode(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    put(rdram, ctx, routine, cmd::render_mode(cmd::fill_render_mode));
    put(rdram, ctx, routine, cmd::cycle_type(cmd::fill_cycle));
}

// rgb_field names the first of three consecutive bytes, red, green and blue. The framebuffer depth
// goes along because the packing of a fill word depends on the pixel size.
std::uint32_t fill_colour_of(std::uint8_t* rdram, std::uint32_t rgb_field) {
    return cmd::fill_colour_word(field_byte(rdram, rgb_field), field_byte(rdram, rgb_field + 1),
                                 field_byte(rdram, rgb_field + 2), thirty_two_bit(rdram));
}

// The 16.16 value of element (i, j) of a fixed-point matrix.
std::int32_t fixed_element(std::uint8_t* rdram, gpr matrix, std::uint32_t i, std::uint32_t j) {
    // An N64 fixed-point matrix holds its sixteen integer halves first and the sixteen fraction
    // halves 0x20 bytes later. Element (3, 2) has its integer at 2 * 14 = 0x1C and its fraction at
    // 0x3C. Joining them as unsigned halves and casting last keeps the sign: 0xFFFF and 0x8000
    // give -32768, which is -0.5.
    const gpr at = matrix + 2 * (4 * i + j);
    return static_cast<std::int32_t>(mips::lhu(rdram, at) << 16 | mips::lhu(rdram, at + 0x20));
}

// One fog bound: the projected depth of distance d, or 0 in front of the floor.
float fog_depth(std::uint8_t* rdram, float d, std::uint32_t floor, std::uint32_t bias, std::uint32_t scale) {
    // This equals depth_scale + depth_offset / d, so d must not be zero. Both factors come from
    // the current view's projection matrix and have to be stored before the fog is worked out.
    const float z = (translated::support::load_float(rdram, addr(ViewProjection::depth_scale)) * d +
                     translated::support::load_float(rdram, addr(ViewProjection::depth_offset))) /
                    d;
    if (image_float(rdram, floor) > z) return 0.0f;
    return (z + image_float(rdram, bias)) * image_float(rdram, scale);
}

// Turns the fog distances into the multiplier and offset of a linear ramp over projected depth. It
// relies on view_near, depth_scale and depth_offset, which func_80011394 stores for the current
// view beforehand; called earlier, it would use the previous view's values.
void put_fog(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    const float k = image_float(rdram, ViewData::distance_scale);
    const float near = field_float(rdram, RenderState::view_near);
    const float fog_near = field_float(rdram, RenderState::fog_near);
    const float fog_far = field_float(rdram, RenderState::fog_far);
    // Fog cannot start in front of the near limit, so the larger of the two distances is taken.
    // With near 10 and fog_near 4, the start is 10 * k.
    const float u = (near < fog_near ? fog_near : near) * k;
    float f = fog_depth(rdram, u, ViewData::fog_near_floor, ViewData::fog_near_bias, ViewData::fog_near_scale);
    // When the near limit has reached or passed fog_far, the far bound is taken from the near
    // limit instead, with a scale of its own.
    const bool in_front = near < fog_far;
    const float t = (in_front ? fog_far : near) *
                    image_float(rdram, in_front ? ViewData::fog_far_scale : ViewData::fog_far_scale_behind);
    const float g = fog_depth(rdram, t, ViewData::fog_far_floor, ViewData::fog_far_bias, ViewData::fog_far_scale_2);
    // The two bounds can meet or cross, for instance when both fall to 0 in fog_depth. The start
    // is then placed fog_gap below the end, so that the divisions below use that gap and not a
    // zero or reversed range.
    if (f >= g) f = mips::cvt_s_d(static_cast<double>(g) - image_double(rdram, ViewData::fog_gap));
    const float range = g - f;
    const float top = image_float(rdram, ViewData::fog_range);
    const float factor = image_float(rdram, ViewData::fog_factor);
    // Both results are truncated toward zero. As an illustration, top 100, factor 2, f 20 and g 70
    // give a range of 50, a multiplier of 100 / 50 * 2 = 4 and an offset of 80 / 50 * 2 = 3.2,
    // sent as 3.
    put(rdram, ctx, routine, cmd::fog_multiplier(mips::trunc_w_s((top / range) * factor)));
    put(rdram, ctx, routine, cmd::fog_offset(mips::trunc_w_s(((top - f) / range) * factor)));
    put(rdram, ctx, routine,
        cmd::fog_colour(field_byte(rdram, RenderState::fog_colour), field_byte(rdram, RenderState::fog_colour + 1),
                        field_byte(rdram, RenderState::fog_colour + 2)));
}

// Reads one edge by byte offset: 0 left, 2 top, 4 right, 6 bottom. The cast restores the sign that
// the unsigned load drops, so a stored 0xFFC4 comes back as -60 for a view that hangs over the
// left edge.
std::int32_t scissor_field(std::uint8_t* rdram, std::uint32_t offset) {
    return static_cast<std::int16_t>(mips::lhu(rdram, render_state(RenderState::scissor + offset)));
}

std::uint32_t scaled(std::uint8_t* rdram, std::int32_t value, std::uint32_t scale) {
    return mips::trunc_w_s(mips::cvt_s_w(static_cast<std::uint32_t>(value)) * image_float(rdram, scale));
}

// Clips the view's stored scissor to the framebuffer without changing the render state. A left or
// top edge below 0 becomes 0, and a right or bottom edge at or past the size becomes the last
// pixel: with width 320, 319 is kept and 400 becomes 319. The edges each have their own scale
// constant, and the clipped right and bottom use another pair.
void put_view_scissor(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    const auto w = static_cast<std::int32_t>(field_u32(rdram, RenderState::width));
    const auto h = static_cast<std::int32_t>(field_u32(rdram, RenderState::height));
    const std::int32_t x0 = scissor_field(rdram, 0) < 0 ? 0 : scissor_field(rdram, 0);
    const std::int32_t y0 = scissor_field(rdram, 2) < 0 ? 0 : scissor_field(rdram, 2);
    const bool x_inside = scissor_field(rdram, 4) < w;
    const bool y_inside = scissor_field(rdram, 6) < h;
    const std::uint32_t x1 = x_inside ? scaled(rdram, scissor_field(rdram, 4), ViewData::scissor_x1_scale)
                                      : scaled(rdram, w - 1, ViewData::scissor_x1_edge_scale);
    const std::uint32_t y1 = y_inside ? scaled(rdram, scissor_field(rdram, 6), ViewData::scissor_y1_scale)
                                      : scaled(rdram, h - 1, ViewData::scissor_y1_edge_scale);
    const cmd::Words words =
        cmd::scissor(scaled(rdram, x0, ViewData::scissor_x0_scale), scaled(rdram, y0, ViewData::scissor_y0_scale), x1, y1);
    // In this mode the command's address is noted in the selector table, so that the submission
    // can patch it; otherwise the scissor is final as written.
    if (field_byte(rdram, RenderState::single_framebuffer_on) != 0) {
        put_recorded(rdram, ctx, routine, words, selector_patch_count, selector_patch_table, interlace_patch_capacity);
    } else {
        put(rdram, ctx, routine, words);
    }
}

}  // namespace

// Takes the view record in a0 and builds one view: projection and render state first, then a
// set-up list entered in the deferred list, then the scene walk and the two object lists. v0 is 0
// when the scene walk returns 0, and 1 otherwise, including for a view refused because a table is
// full. Much of the order matters, since the fog reads the finished matrix and the put calls
// depend on dl_write_ptr pointing into this view's list.
[[gnu::noinline]] void func_80011394(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80011394");
    constexpr std::int32_t norm_slot = 0x20, temp_slot = 0x28;
    translated::support::Frame frame(rdram, ctx, 0x90, 0x8C);
    const char* routine = "func_80011394";
    const gpr view = checked(routine, ctx->r[mips::a0], scene_view_size);
    const std::uint32_t n = mips::load_u32(rdram, addr(view_count));
    // Both capacity tests stand ahead of the first write to the matrix buffer, the render state
    // and the lists, so a refused view leaves those as they were.
    if (n >= view_capacity) {
        // The ranges and the bin table hold four views: a fifth would write
        // over the side chains' heads, a sixth over the list pointers.
        std::printf("[aesk] %s: view %u between two bin resets is not drawn; four views fit\n", routine, n + 1);
        std::fflush(stdout);
        ctx->r[mips::v0] = 1;
        return;
    }
    if (mips::load_u32(rdram, addr(MeshDeferredList::count)) >= MeshDeferredList::capacity) {
        // The view's own entry would go where the view count lies.
        std::printf("[aesk] %s: the mesh deferred-list table is full; view %u is not drawn\n", routine, n + 1);
        std::fflush(stdout);
        ctx->r[mips::v0] = 1;
        return;
    }
    const auto view_word = [&](int field) { return mips::load_u32(rdram, view + field); };
    const auto view_float = [&](int field) { return std::bit_cast<float>(view_word(field)); };

    // The projection.
    const float full_height = mips::cvt_s_u(field_u32(rdram, RenderState::full_frame_height),
                                            image_double(rdram, ViewData::height_correction));
    const float width = mips::cvt_s_u(field_u32(rdram, RenderState::width), image_double(rdram, ViewData::width_correction));
    const float viewport_aspect = mips::cvt_s_w(view_word(view_record::aspect_numerator)) /
                                  mips::cvt_s_w(view_word(view_record::aspect_denominator));
    // Corrects for both the frame's shape and the view's. With width 320 and full height 240, a
    // 320 by 240 view gives 0.75 * 1.333 = 1 times aspect_scale, and a 160 by 240 view gives half
    // of that.
    const float aspect = field_float(rdram, RenderState::aspect_scale) * (full_height / width) * viewport_aspect;
    const float k = image_float(rdram, ViewData::distance_scale);
    const float scale = image_float(rdram, ViewData::perspective_scale);
    // The matrix is built in place at the write pointer, which moves on further down once the
    // matrix is finished and entered in the list.
    const gpr matrix = mips::lw(rdram, addr(matrix_write_ptr));
    checked(routine, matrix, mtx_fixed::size);
    // The first argument is a pointer, so under the o32 convention the floats that follow go in
    // integer registers and on the stack, hence bits(). The near and far limits are scaled by the
    // same k as the fog distances.
    call(rdram, ctx, guPerspective,
         {matrix, frame.slot(norm_slot), bits(view_float(view_record::field_of_view)), bits(aspect)},
         {bits(view_float(view_record::near_limit) * k), bits(view_float(view_record::far_limit) * k), bits(scale)});
    call(rdram, ctx, guTranslate, {frame.slot(temp_slot), bits(scale), bits(scale), bits(-1.0f)});
    // The product replaces the perspective matrix. With the library's row vectors, the translation
    // acts on a point before the perspective does.
    call(rdram, ctx, guMtxCatL, {frame.slot(temp_slot), matrix, matrix});
    // put_fog reads view_near back from the render state, so this store must come before that
    // call. The value is kept unscaled, and put_fog applies distance_scale itself.
    mips::sw(rdram, render_state(RenderState::view_near), view_word(view_record::near_limit));
    mips::sw(rdram, addr(ViewProjection::last_far), view_word(view_record::far_limit));

    // The scissor of the view, in the render state.
    const auto vw = static_cast<std::int32_t>(view_word(view_record::aspect_numerator));
    const auto vh = static_cast<std::int32_t>(view_word(view_record::aspect_denominator));
    const std::int32_t half_w = vw / 2, half_h = vh / 2;
    const std::uint32_t cx = view_word(view_record::centre_x) & 0xFFFF, cy = view_word(view_record::centre_y) & 0xFFFF;
    // The edges are inclusive, hence the - 1 on the right and bottom. A width of 320 centred on
    // 160 gives 0 to 319. Halving rounds down, so a width of 5 centred on 10 gives 8 to 11, four
    // pixels.
    mips::sh(rdram, render_state(RenderState::scissor + 0), cx - half_w);
    mips::sh(rdram, render_state(RenderState::scissor + 2), cy - half_h);
    mips::sh(rdram, render_state(RenderState::scissor + 4), cx + half_w - 1);
    mips::sh(rdram, render_state(RenderState::scissor + 6), cy + half_h - 1);
    // Taken before the view's own entry is added, so the range starts with the set-up list.
    // mesh_end is the count after the walk, one past the last entry.
    mips::sh(rdram, addr(ViewDrawRanges::at(n) + ViewDrawRanges::mesh_begin),
             mips::load_u32(rdram, addr(MeshDeferredList::count)));

    const float figure_scale = image_float(rdram, ViewData::depth_figure_scale);
    // These have to be read after guMtxCatL, since the translation changes the bottom row that
    // supplies depth_offset. figure_scale brings the raw 16.16 integers to the floats that
    // fog_depth uses.
    mips::sw(rdram, addr(ViewProjection::depth_scale),
             bits(mips::cvt_s_w(static_cast<std::uint32_t>(fixed_element(rdram, matrix, 2, 2))) * figure_scale));
    mips::sw(rdram, addr(ViewProjection::depth_offset),
             bits(mips::cvt_s_w(static_cast<std::uint32_t>(fixed_element(rdram, matrix, 3, 2))) * figure_scale));

    // The fixed head of the set-up list, in a block of its own.
    const gpr list = call(rdram, ctx, func_80008338, {});
    // The head is written through a local pointer with no block-end test: five commands of 8 bytes
    // and a 24-byte viewport, 64 bytes in all. The block from func_80008338 must hold at least
    // that much, and anything added here raises the need.
    gpr wp = list;
    for (const cmd::Words words : {cmd::pipe_sync(), cmd::load_sync(), cmd::tile_sync(),
                                   cmd::projection_matrix(mips::lo32(matrix)),
                                   cmd::perspective_normalisation(mips::lhu(rdram, frame.slot(norm_slot)))}) {
        wp = put_command(rdram, routine, wp, words);
    }
    // The viewport takes half sizes and centres in quarter pixels, so half of vw times 4 is 2 *
    // vw. A 320 by 240 view centred on (160, 120) passes 640, 480, 640, 480.
    const cmd::Long3 viewport = cmd::viewport(static_cast<std::uint32_t>(2 * vw), static_cast<std::uint32_t>(2 * vh), 4 * cx, 4 * cy);
    checked(routine, wp, sizeof(viewport.words));
    for (std::uint32_t i = 0; i < 6; ++i) mips::sw(rdram, wp + 4 * i, viewport.words[i]);
    // From here on the put calls continue this list. Until this store, dl_write_ptr does not point
    // behind the view's head, so none of them may be moved above it.
    mips::sw(rdram, addr(dl_write_ptr), mips::addu(wp, sizeof(viewport.words)));
    const std::uint32_t entries = mips::load_u32(rdram, addr(MeshDeferredList::count));
    // The capacity test at the top left room for this entry. It is filled before the count is
    // raised, and its zero matrix and mesh mean that it carries a list alone.
    const gpr entry = checked(routine, addr(MeshDeferredList::at(entries)), MeshDeferredList::size);
    mips::sw(rdram, entry + MeshDeferredList::list, list);
    mips::sw(rdram, entry + MeshDeferredList::matrix, 0);
    mips::sw(rdram, entry + MeshDeferredList::mesh, 0);
    mips::sw(rdram, addr(MeshDeferredList::count), entries + 1);
    // Moving on by one matrix keeps the projection from being overwritten by the next matrix
    // placed at the write pointer, since the list refers to it by address.
    mips::sw(rdram, addr(matrix_write_ptr), mips::addu(matrix, mtx_fixed::size));

    put_fog(rdram, ctx, routine);

    const std::uint32_t w = field_u32(rdram, RenderState::width), h = field_u32(rdram, RenderState::height);
    const float full_scale = image_float(rdram, ViewData::full_scissor_scale);
    // The scissor is opened to the whole framebuffer first, because the border strips reach its
    // edges and would be cut by a narrower one. The view's own scissor follows after the clear and
    // the border.
    const cmd::Words full_screen = cmd::scissor(0, 0, mips::trunc_w_s(mips::cvt_s_w(w) * full_scale),
                                                mips::trunc_w_s(mips::cvt_s_w(h) * full_scale));
    if (field_byte(rdram, RenderState::single_framebuffer_on) != 0) {
        put_recorded(rdram, ctx, routine, full_screen, selector_patch_count, selector_patch_table, interlace_patch_capacity);
    } else {
        put(rdram, ctx, routine, full_screen);
    }

    const gpr depth_clear = field_byte(rdram, RenderState::depth_clear);
    const gpr colour_clear = field_byte(rdram, RenderState::colour_clear);
    // If clearing is enabled but neither buffer is chosen, the other branch runs, which sets the
    // depth and colour images without filling anything.
    if (field_byte(rdram, RenderState::clear_enable) != 0 && (depth_clear != 0 || colour_clear != 0)) {
        call(rdram, ctx, func_80008E1C, {colour_clear, depth_clear});
    } else {
        // Adding 0x80000000 in 32 bits wraps a KSEG0 address to its physical one: 0x80000400
        // becomes 0x400.
        put(rdram, ctx, routine, cmd::depth_image_operand(0x80000000u + field_u32(rdram, RenderState::depth_image)));
        // The colour image is written with address 0 and noted in the address table, so that the
        // submission can supply the framebuffer.
        put_recorded(rdram, ctx, routine, cmd::colour_image(w, thirty_two_bit(rdram), 0), address_patch_count,
                     address_patch_table, framebuffer_patch_capacity);
    }
    if (mips::lbu(rdram, addr(FrameCycle::border_request)) != 0) {
        // The request is good for one view: it is cleared here, so the next view draws no border
        // unless it is raised again.
        mips::sb(rdram, addr(FrameCycle::border_request), 0);
        func_800093A8(rdram, ctx);
    }
    put(rdram, ctx, routine, cmd::pipe_sync());
    put_view_scissor(rdram, ctx, routine);
    put(rdram, ctx, routine, cmd::end_list());

    // A view without a root skips the walk but is still finished and counted, so its set-up list,
    // clear and border remain in the range.
    if (view_word(view_record::root) != 0) {
        call(rdram, ctx, func_8001700C, {addr(ViewProjection::inverse_camera), view + view_record::matrix});
        const gpr walked =
            call(rdram, ctx, func_80010234, {mips::sx32(view_word(view_record::root)), view + view_record::matrix, 0, view});
        // Leaving here skips mesh_end, the view count and the stamp, so the next view takes the
        // same index n. What was already added to the deferred list stays there.
        if (walked == 0) {
            ctx->r[mips::v0] = 0;
            return;
        }
    }
    mips::sh(rdram, addr(ViewDrawRanges::at(n) + ViewDrawRanges::mesh_end), mips::load_u32(rdram, addr(MeshDeferredList::count)));
    // mesh_end is already stored, so these two calls cannot widen the mesh range, and view_count
    // is raised after them, so they run before the view is counted. The last argument picks
    // selector 0 or 1.
    call(rdram, ctx, func_8001121C, {mips::sx32(view_word(view_record::selector0_objects)), view, 0});
    call(rdram, ctx, func_8001121C, {mips::sx32(view_word(view_record::selector1_objects)), view, 1});
    mips::sw(rdram, addr(view_count), mips::load_u32(rdram, addr(view_count)) + 1);
    const std::uint32_t stamp = field_u32(rdram, RenderState::view_stamp) + 1;
    // Zero is skipped when the stamp wraps: 0xFFFFFFFF is followed by 1, so a stamp written here
    // is never 0.
    mips::sw(rdram, render_state(RenderState::view_stamp), stamp == 0 ? 1 : stamp);
    ctx->r[mips::v0] = 1;
}

// Fills one or more rectangles, each cut to the view's scissor, in the depth buffer, the colour
// buffer or both. The low bytes of a0 and a1 choose colour and depth. Output goes to dl_write_ptr,
// so the caller must have set that up.
[[gnu::noinline]] void func_80008E1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80008E1C");
    translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const char* routine = "func_80008E1C";
    const bool colour = (ctx->r[mips::a0] & 0xFF) != 0;
    const bool depth = (ctx->r[mips::a1] & 0xFF) != 0;
    const std::uint32_t w = field_u32(rdram, RenderState::width);
    const std::uint32_t depth_image = field_u32(rdram, RenderState::depth_image);
    put_fill_mode(rdram, ctx, routine);
    // For a KSEG0 address, flipping the top bit gives the physical address. A zero depth image
    // means the command is left out.
    if (depth_image != 0) put(rdram, ctx, routine, cmd::depth_image_operand(depth_image ^ 0x80000000u));

    const auto half = [&](gpr address) { return static_cast<std::uint32_t>(mips::lhu(rdram, address)); };
    const gpr scissor = render_state(RenderState::scissor);
    const std::uint32_t list = mips::load_u32(rdram, addr(clear_rectangle_list));
    // Without a list the scissor serves as the single rectangle, and cutting it to itself below
    // changes nothing.
    std::uint32_t count = 1;
    gpr rectangles = scissor;
    if (list != 0) {
        const gpr record = checked(routine, mips::sx32(list), 8);
        count = mips::load_u32(rdram, record + ClearRectangles::count);
        rectangles = mips::sx32(mips::load_u32(rdram, record + ClearRectangles::rectangles));
    }
    const std::uint32_t fill = fill_colour_of(rdram, RenderState::clear_colour);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Tested before the depth fill, so a rectangle that does not fit is dropped whole and the
        // colour image is not left pointing at the depth buffer.
        if (mips::lhu(rdram, addr(address_patch_count)) >= framebuffer_patch_capacity) {
            // Each clear names the framebuffer once more; the table behind
            // the last entry is the shared-mesh list.
            std::printf("[aesk] %s: %u clear rectangles; only the first %u that fit the framebuffer table are drawn\n",
                        routine, count, i);
            std::fflush(stdout);
            break;
        }
        const gpr r = checked(routine, rectangles + ClearRectangles::rectangle_size * i, ClearRectangles::rectangle_size);
        // The overlap takes the larger start and the smaller end: a rectangle from 10 to 200
        // against a scissor from 40 to 319 gives 40 to 200.
        const std::uint32_t x0 = std::max(half(r + 0), half(scissor + 0));
        const std::uint32_t y0 = std::max(half(r + 2), half(scissor + 2));
        const std::uint32_t x1 = std::min(half(r + 4), half(scissor + 4));
        const std::uint32_t y1 = std::min(half(r + 6), half(scissor + 6));
        const cmd::Words rectangle = cmd::fill_pixels(x0, y0, x1, y1);
        if (depth) {
            put(rdram, ctx, routine, cmd::pipe_sync());
            // Fill rectangles write to the current colour image, so the depth buffer is cleared by
            // making it that image for a moment, with 16-bit pixels whatever the framebuffer's
            // depth.
            put(rdram, ctx, routine, cmd::colour_image(w, false, depth_image));
            put(rdram, ctx, routine, cmd::fill_colour(cmd::depth_clear_fill));
            put(rdram, ctx, routine, rectangle);
        }
        put(rdram, ctx, routine, cmd::pipe_sync());
        // Done even when colour is not cleared: it turns the output from the depth buffer back to
        // the framebuffer, and without it later drawing would land in the depth buffer. Each pass
        // uses one entry of the address table.
        put_recorded(rdram, ctx, routine, cmd::colour_image(w, thirty_two_bit(rdram), 0), address_patch_count,
                     address_patch_table, framebuffer_patch_capacity);
        put(rdram, ctx, routine, cmd::fill_colour(fill));
        if (colour) put(rdram, ctx, routine, rectangle);
    }
}

// Fills the area around view_rectangle with the border colour, as up to four strips in the colour
// image that the list set last. The pipe sync comes first so that earlier drawing is finished
// before the mode changes.
[[gnu::noinline]] void func_800093A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800093A8");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const char* routine = "func_800093A8";
    put(rdram, ctx, routine, cmd::pipe_sync());
    put_fill_mode(rdram, ctx, routine);
    put(rdram, ctx, routine, cmd::fill_colour(fill_colour_of(rdram, RenderState::border_colour)));
    const auto corner = [&](std::uint32_t offset) {
        return static_cast<std::uint32_t>(mips::lhu(rdram, render_state(RenderState::view_rectangle + offset)));
    };
    const std::uint32_t x0 = corner(0), y0 = corner(2), x1 = corner(4), y1 = corner(6);
    const std::uint32_t w = field_u32(rdram, RenderState::width), h = field_u32(rdram, RenderState::height);
    // Top and bottom span the full width, while left and right run from y0 to y1, so the corners
    // are not filled twice. For a 320 by 240 frame and a rectangle of 16, 24, 304, 216, the side
    // strips are (0, 24, 16, 216) and (304, 24, 320, 216). A side where the rectangle touches the
    // frame's edge gets no strip.
    if (y0 != 0) put(rdram, ctx, routine, cmd::fill_pixels(0, 0, w, y0));
    if (y1 < h) put(rdram, ctx, routine, cmd::fill_pixels(0, y1, w, h));
    if (x0 != 0) put(rdram, ctx, routine, cmd::fill_pixels(0, y0, x0, y1));
    if (x1 < w) put(rdram, ctx, routine, cmd::fill_pixels(x1, y0, w, y1));
}
