// The marker map: fourteen flat markers, each with a leader line towards
// its label; the labels name the items the chosen assignment gives each
// marker and are merged into one text element, so that one entry draws
// them all; each frame the markers fade and join the scene.
#include <cstdio>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "math/math.h"
#include "menu_text/menu_text.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/model_mesh.h"
#include "sdk/sdk_routines.h"
#include "heap/heap.h"
#include "sky/sky_support.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using M = MarkerMap;
using E = MenuTextElement;

float k(std::uint8_t* rdram, std::uint32_t a) { return image_float(rdram, a); }

gpr marker(gpr block, std::uint32_t i) { return block + M::size * i; }

using translated::main_menu::colour_byte;

// A float truncated to a signed 16-bit integer, as a register holds it.
gpr short_gpr(float v) { return mips::sx32(static_cast<std::uint32_t>(static_cast<std::int16_t>(mips::trunc_w_s(v)))); }

void identity(std::uint8_t* rdram, gpr m) {
    for (std::uint32_t i = 0; i < 12; ++i) store_float(rdram, m + 4 * i, (i == 0 || i == 4 || i == 8) ? 1.0f : 0.0f);
}

void vertex(std::uint8_t* rdram, gpr record, std::uint32_t i, float x, float y) {
    const gpr v = record + M::vertices + 12 * i;
    store_float(rdram, v, x);
    store_float(rdram, v + 4, y);
    store_float(rdram, v + 8, 0.0f);
}

// Fills marker record r from table entry t. The record holds its own node, mesh, primitive list,
// vertices and two quads, joined by addresses into itself, so it cannot be moved or copied
// elsewhere without being built again. Quad 0 is the square marker and quad 1 the band that leads
// towards the label.
void build_marker(std::uint8_t* rdram, RegisterContext* ctx, gpr r, gpr t) {
    using N = ModelNode;
    using H = ModelMesh;
    using G = PrimitiveGroup;
    const gpr node = r + M::node, mesh = r + M::mesh;
    identity(rdram, node + N::matrix);
    mips::sw(rdram, node + N::meshes, mesh);
    mips::sw(rdram, mesh + H::flags, M::mesh_flags);
    mips::sw(rdram, mesh + H::vertex_count, M::vertex_count);
    mips::sw(rdram, mesh + H::geometry, r + M::primitives);
    mips::sw(rdram, mesh + H::vertices, r + M::vertices);
    mips::sw(rdram, r + M::primitives + G::first, r + M::quads);
    mips::sw(rdram, r + M::primitives + G::count, M::quad_count);
    const float ax = load_float(rdram, t + M::table_centre_x), ay = load_float(rdram, t + M::table_centre_y);
    const float label_x = load_float(rdram, t + M::table_label_x);
    const float label_y = load_float(rdram, t + M::table_label_y) - k(rdram, M::label_drop) + k(rdram, M::label_rise);
    store_float(rdram, r + M::centre_x, ax);
    store_float(rdram, r + M::centre_y, ay);
    store_float(rdram, r + M::line_x, load_float(rdram, t + M::table_line_x));
    store_float(rdram, r + M::line_y, load_float(rdram, t + M::table_line_y));
    store_float(rdram, r + M::label_x, label_x);
    store_float(rdram, r + M::label_y, label_y);
    const float bx = load_float(rdram, r + M::line_x) + k(rdram, M::reach_x) * label_x;
    const float by = load_float(rdram, r + M::line_y) + k(rdram, M::reach_y) * label_y;
    float dx = k(rdram, M::aspect_x) * (bx - ax), dy = k(rdram, M::unit_y) * (by - ay);
    const float length = mips::sqrt_s(dx * dx + dy * dy);
    // A line of no length has no direction: its band is left flat.
    if (length > 0.0f) {
        dx = dx / length;
        dy = dy / length;
    } else {
        dx = dy = 0.0f;
    }
    const float z = k(rdram, M::unit_z), n_scale = k(rdram, M::normal_scale);
    // The normal is the direction turned by a right angle: a line with dx 1 and dy 0 gives nx 0,
    // so the band is widened in y alone. With no length both offsets are 0 and the band's corners
    // fall together in pairs.
    const float nx = dy * z * n_scale, ny = -(dx * z) * n_scale;
    const float ox = k(rdram, M::offset_x) * nx, oy = k(rdram, M::offset_y) * ny;
    const float w = k(rdram, M::half_width), h = k(rdram, M::half_height);
    vertex(rdram, r, 0, ax - w, ay - h);
    vertex(rdram, r, 1, ax + w, ay - h);
    vertex(rdram, r, 2, ax - w, ay + h);
    vertex(rdram, r, 3, ax + w, ay + h);
    vertex(rdram, r, 4, ax - ox, ay - oy);
    vertex(rdram, r, 5, ax + ox, ay + oy);
    vertex(rdram, r, 6, bx - ox, by - oy);
    vertex(rdram, r, 7, bx + ox, by + oy);
    const gpr m = node + N::matrix;
    call(rdram, ctx, func_800180F0, {m, float_gpr(0.35664f), float_gpr(k(rdram, M::unit_y)), float_gpr(z)});
    call(rdram, ctx, func_80017E4C, {m, float_gpr(0.0f), float_gpr(0.083333f), float_gpr(2.41421f)});
    for (std::uint32_t q = 0; q < M::quad_count; ++q) {
        const gpr p = r + M::quads + M::quad_size * q;
        mips::sw(rdram, p + MeshPrimitive::flags, M::quad_kind);
        mips::sw(rdram, p + MeshPrimitive::layout, M::quad_layout);
        mips::sw(rdram, p + MeshPrimitive::material, 0);
        // The last two corners are exchanged so that the four go round the outline: 0, 1, 3, 2 for
        // the square and 4, 5, 7, 6 for the band. In plain order the edges would cross.
        const std::uint32_t index[4] = {4 * q, 4 * q + 1, 4 * q + 3, 4 * q + 2};
        const std::uint32_t indices = MeshPrimitive::index_list(M::quad_layout);
        for (std::uint32_t c = 0; c < 4; ++c) mips::sh(rdram, p + indices + 2 * c, index[c]);
        // Sixteen bytes are four corners of four bytes each, so the colour is repeated four times.
        // The fourth byte of each is replaced by ovl1_func_800B42F4 when it fades the markers.
        for (std::uint32_t c = 0; c < 16; ++c)
            mips::sb(rdram, p + M::quad_colours + c, mips::lbu(rdram, addr(FrontendScene::group8_rgb + c % 4)));
    }
}

// Appends text to the label at `label`, stopping at its 31st character.
void append_label(std::uint8_t* rdram, gpr label, gpr text) {
    std::uint32_t at = 0;
    while (at < M::label_room - 1 && mips::lbu(rdram, label + at) != 0) ++at;
    for (std::uint32_t i = 0; text != 0 && at < M::label_room - 1; ++i, ++at) {
        const std::uint32_t c = mips::lo32(mips::lbu(rdram, text + i));
        if (c == 0) break;
        mips::sb(rdram, label + at, c);
    }
    // at is no more than label_room - 1, so the zero stays inside the label. A null text adds
    // nothing and leaves the label as it was.
    mips::sb(rdram, label + at, 0);
}

void append_slash(std::uint8_t* rdram, gpr label) {
    std::uint32_t at = 0;
    while (at < M::label_room - 1 && mips::lbu(rdram, label + at) != 0) ++at;
    // The slash and its zero need two places. A full label is left as it is, and append_label then
    // adds nothing to it either.
    if (at >= M::label_room - 1) return;
    mips::sb(rdram, label + at, '/');
    mips::sb(rdram, label + at + 1, 0);
}

float signed_half(std::uint8_t* rdram, gpr p) {
    return mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(mips::lhu(rdram, p)))));
}

// The marker that `key` names, or count when the key table has no entry for it.
std::uint32_t marker_of(std::uint8_t* rdram, std::uint32_t key) {
    // The first matching entry wins. The marker number comes from the entry and not from its place
    // in the table, and the caller turns away a number of count or more just as it does a missing
    // key.
    for (std::uint32_t j = 0; j < M::count; ++j) {
        const gpr entry = addr(M::keys + M::key_entry * j);
        if (mips::lo32(mips::lw(rdram, entry + M::key_word)) == key) return mips::lo32(mips::lhu(rdram, entry + M::key_marker));
    }
    return M::count;
}

}  // namespace

// Writes the labels for one assignment and merges them. It runs through the item list, finds each
// item's marker by its key and adds the item's name to that label; then it lays the labels out as
// text elements and joins their glyphs in element 0. The block must already be built by
// ovl1_func_800B3B14, as the label places are read from it.
void ovl1_func_800B3F5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B3F5C");
    constexpr const char* routine = "ovl1_func_800B3F5C";
    const gpr block = checked(routine, ctx->r[mips::a0], M::block_size);
    std::uint32_t s = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    // The assignment comes from the save: one of no meaning reads as the first.
    if (s >= M::assignment_count) s = 0;
    const Frame frame(rdram, ctx, 0x60, 0x5C);
    // One word for each marker notes the items it already names: fourteen words from 0x18 end at
    // 0x50, within the 0x60 byte frame.
    const gpr masks = frame.slot(0x18);
    for (std::uint32_t i = 0; i < M::count; ++i) {
        mips::sw(rdram, masks + 4 * i, 0);
        mips::sb(rdram, marker(block, i) + M::label, 0);
    }
    call(rdram, ctx, func_80079BA0, {1, 0, 0});
    const gpr keys = mips::lw(rdram, addr(M::assignments + 4 * s));
    for (std::uint32_t n = 0;; ++n) {
        const std::uint32_t e = mips::lo32(mips::lhu(rdram, addr(M::items + 2 * n)));
        if (e == 0xFFFF) break;
        const std::uint32_t key = mips::lo32(mips::lhu(rdram, checked(routine, keys + 2 * e, 2)));
        const std::uint32_t m = marker_of(rdram, key);
        // An item whose key the table lacks is named on no marker.
        if (m >= M::count) {
            std::fprintf(stderr, "[aesk] %s: item %u has a key (%u) no marker holds\n", routine, e, key);
            continue;
        }
        const gpr mask_at = masks + 4 * m;
        const std::uint32_t mask = mips::lo32(mips::lw(rdram, mask_at));
        const std::uint32_t bit = 1u << (e & 31);  // the shift takes the low five bits
        // An item that the marker already names is passed over before the slash is added, so no
        // empty part is left in the label.
        if ((mask & bit) != 0) continue;
        const gpr label = marker(block, m) + M::label;
        if (mips::lbu(rdram, label) != 0) append_slash(rdram, label);
        append_label(rdram, label, call(rdram, ctx, func_8004D09C, {mips::lhu(rdram, addr(M::item_texts + 2 * e))}));
        std::uint32_t now = mask | bit;
        // 0xE00 is bits 9, 10 and 11. Once one of these three items is named on a marker, the
        // other two count as named there too, so the label shows just one of them.
        if (e >= 9 && e <= 11) now |= 0xE00;
        mips::sw(rdram, mask_at, now);
    }
    for (std::uint32_t i = 0; i < M::count; ++i) {
        const gpr r = marker(block, i);
        call(rdram, ctx, func_80079A70, {M::label_group, r + M::label, i, short_gpr(load_float(rdram, r + M::label_x))},
             {short_gpr(load_float(rdram, r + M::label_y) + k(rdram, M::label_lift))});
        call(rdram, ctx, func_80079BC8, {M::label_group, i, addr(FrontendScene::group8_rgb)});
        // The labels start at opacity 0. ovl1_func_800B42F4 later sets the opacity of element 0
        // alone, so the others do not show their glyphs a second time.
        call(rdram, ctx, func_800779E4, {M::label_group, i, 0});
        call(rdram, ctx, func_80077CA4, {M::label_group, i, float_gpr(1.0f)});
    }
    const gpr first = checked(routine, call(rdram, ctx, func_800799B0, {M::label_group, 0}), E::size);
    const float first_x = load_float(rdram, first + E::x), first_y = load_float(rdram, first + E::y);
    std::uint32_t total = 0;
    bool cut = false;
    for (std::uint32_t i = 0; i < M::count; ++i) {
        const gpr el = checked(routine, call(rdram, ctx, func_800799B0, {M::label_group, i}), E::size);
        std::uint32_t n = mips::lo32(mips::lhu(rdram, el + E::glyph_count));
        // The two buffers hold merged_room glyphs; the rest are not drawn.
        if (total + n > M::merged_room) {
            // With 3 places left and a label of 5 glyphs, 3 are taken; the labels after it get n =
            // 0 and are skipped.
            n = M::merged_room - total;
            cut = true;
        }
        if (n == 0) continue;
        call(rdram, ctx, func_80013944, {addr(M::glyph_codes + 2 * total), mips::lw(rdram, el + E::handles), 2 * n});
        call(rdram, ctx, func_80013944, {addr(M::glyph_positions + 4 * total), mips::lw(rdram, el + E::positions), 4 * n});
        if (i > 0) {
            const float ex = load_float(rdram, el + E::x), ey = load_float(rdram, el + E::y);
            for (std::uint32_t g = 0; g < n; ++g) {
                const gpr p = addr(M::glyph_positions + 4 * (total + g));
                const float x = signed_half(rdram, p), y = signed_half(rdram, p + 2);
                // Positions are relative to their own element, and the merged glyphs belong to
                // element 0. A glyph at x 5 in an element at 100, with element 0 at 40, becomes
                // 65. Element 0's own glyphs need no shift, hence the i > 0 test.
                mips::sh(rdram, p, mips::trunc_w_s(x + ex - first_x));
                mips::sh(rdram, p + 2, mips::trunc_w_s(y + ey - first_y));
            }
        }
        total += n;
    }
    if (cut) std::fprintf(stderr, "[aesk] %s: the labels hold more than %u glyphs; the rest are not drawn\n", routine, M::merged_room);
    // Element 0 is turned to the merged buffers only after the loop, since its own handles and
    // positions are the source of the first copy.
    mips::sw(rdram, first + E::handles, addr(M::glyph_codes));
    mips::sw(rdram, first + E::positions, addr(M::glyph_positions));
    mips::sh(rdram, first + E::glyph_count, total);
    call(rdram, ctx, func_80079BA0, {2, 512, 0});
}

// Allocates one block for the markers and builds each from its table entry; v0 gets the block's
// address, or 0 when the allocation fails. The labels are still empty then, and ovl1_func_800B3F5C
// has to fill them.
void ovl1_func_800B3B14(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B3B14");
    constexpr const char* routine = "ovl1_func_800B3B14";
    const Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr block = call(rdram, ctx, func_800020C0, {M::block_size, 0});
    if (!translated::support::allocated(routine, block, M::block_size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // build_marker does not write every field, so what it leaves out, such as the label text, has
    // to start as 0.
    for (std::uint32_t i = 0; i < M::block_size; i += 4) mips::sw(rdram, block + i, 0);
    for (std::uint32_t i = 0; i < M::count; ++i)
        build_marker(rdram, ctx, marker(block, i), checked(routine, addr(M::table + M::table_entry * i), M::table_entry));
    ctx->r[mips::v0] = block;
}

// Fades the markers for f and adds them to the view. Up to shown_from only the label opacity is
// set; between there and faded_at the quad alphas are renewed; past linked_from the nodes are
// pushed as well. From faded_at on the alphas keep the values they were last given.
void ovl1_func_800B42F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B42F4");
    constexpr const char* routine = "ovl1_func_800B42F4";
    const gpr view = ctx->r[mips::a0];
    const gpr block = checked(routine, ctx->r[mips::a1], M::block_size);
    const float f = gpr_float(ctx->r[mips::a2]);
    const Frame frame(rdram, ctx, 0x28, 0x24);
    if (f > k(rdram, M::shown_from)) {
        if (f < k(rdram, M::faded_at)) {
            const float e = call_float(rdram, ctx, func_8005AD34, f);
            const std::uint32_t line = colour_byte(k(rdram, M::line_alpha_scale) * (k(rdram, M::line_alpha) * e));
            const std::uint32_t square = colour_byte(k(rdram, M::square_alpha_scale) * (k(rdram, M::square_alpha) * e));
            const std::uint32_t counter = mips::lo32(mips::lw(rdram, addr(game_frame_counter)));
            for (std::uint32_t i = 0; i < M::count; ++i) {
                const gpr r = marker(block, i);
                for (std::uint32_t c = 0; c < 4; ++c) {
                    mips::sb(rdram, r + M::quads + M::quad_colours + 4 * c + 3, square);
                    mips::sb(rdram, r + M::quads + M::quad_size + M::quad_colours + 4 * c + 3, line);
                }
                // Adding the index to the frame counter splits the markers into two halves that
                // take turns: an even counter flags markers 1, 3, 5 and so on, an odd one 0, 2, 4
                // and so on.
                if (((counter + i) & 1) != 0) {
                    const gpr flags = r + M::mesh + ModelMesh::flags;
                    mips::sw(rdram, flags, mips::lw(rdram, flags) | M::alternate);
                }
            }
        }
        if (f > k(rdram, M::linked_from))
            for (std::uint32_t i = 0; i < M::count; ++i)
                translated::sky::push_part(rdram, view, marker(block, i) + M::node);
    }
    // This runs for every f, also when no marker is pushed. Element 0 holds the merged glyphs, so
    // one call sets the opacity of all the labels.
    call(rdram, ctx, func_800779E4, {M::label_group, 0, colour_byte(f * k(rdram, M::label_alpha))});
}
