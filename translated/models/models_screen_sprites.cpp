// Screen sprite objects: flat images of texture tiles in screen
// coordinates, each drawn into a list of its own of clipped texture
// rectangles grouped by texture, then called in list order through the
// object-list entries or put into one of the view's layer bins.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_writer.h"
#include "models/models.h"
#include "models/models_support.h"
#include "records/display_list.h"
#include "records/display_list_commands.h"
#include "records/frame_lists.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "records/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::stack_arg;
using namespace translated::display_list;
using namespace translated::models;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// Must equal the size of the four-word array in func_800103C4, since it sets the room asked for,
// the range checked and the step of the write pointer.
constexpr std::uint32_t rectangle_bytes = 16;
// Start value of the running minimum, so the first key placed replaces it. An object with no tile
// placed keeps 0xFFFF here against a largest key of 0, which is an empty key range.
constexpr std::uint32_t no_key = 0xFFFF;

std::uint32_t u16_at(std::uint8_t* rdram, gpr at) { return mips::lo32(mips::lhu(rdram, at)); }
// Undoes the 16-bit masking the caller applies to coordinates: 0xFFF8 comes back as -8, so a
// rectangle starting left of the screen is seen as negative and clipped.
std::int32_t s16_of(std::uint32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

float width_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t record) {
    return mips::cvt_s_w(mips::lo32(call(rdram, ctx, func_8001DB88, {record})));
}
float height_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t record) {
    return mips::cvt_s_w(mips::lo32(call(rdram, ctx, func_8001DBB0, {record})));
}

// Whether the material's slot is free (its flags 0).
bool free_slot(std::uint8_t* rdram, std::uint32_t material) {
    const gpr entry = mips::addu(mips::lw(rdram, addr(texture_slots)), TextureSlot::size * material);
    return mips::lhu(rdram, entry + TextureSlot::flags) == 0;
}

// The record index a material's slot holds, loaded or not.
std::uint32_t slot_record(std::uint8_t* rdram, std::uint32_t material) {
    std::uint32_t record = 0;
    // The returned loaded flag is dropped: a grid sized cell by cell asks for the record's size
    // even when the tile was bucketed as untextured.
    texture_of_material(rdram, material, record);
    return record;
}

}  // namespace

// Appends one texture rectangle, cut to the screen, at dl_write_ptr and moves the pointer on; a
// rectangle wholly off the screen appends nothing. a0 is not read. Corners arrive as signed
// quarter pixels in a1 to a3 and the first stack argument, followed by the two texture steps.
[[gnu::noinline]] void func_800103C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800103C4");
    const char* routine = "func_800103C4";
    std::int32_t ulx = s16_of(mips::lo32(ctx->r[mips::a1]));
    std::int32_t uly = s16_of(mips::lo32(ctx->r[mips::a2]));
    std::int32_t lrx = s16_of(mips::lo32(ctx->r[mips::a3]));
    std::int32_t lry = s16_of(mips::lo32(stack_arg(rdram, ctx, 0)));
    const std::uint32_t dsdx = mips::lo32(stack_arg(rdram, ctx, 1)) & 0xFFFF;
    const std::uint32_t dtdy = mips::lo32(stack_arg(rdram, ctx, 2)) & 0xFFFF;
    // The screen size is brought to quarter pixels to match the corners: a width of 320 gives a
    // right edge of 1280.
    const std::int32_t right = 4 * s16_of(mips::load_u32(rdram, addr(RenderState::at(RenderState::width))));
    const std::int32_t bottom = 4 * s16_of(mips::load_u32(rdram, addr(RenderState::at(RenderState::height))));
    // Has to come before the clamping. A rectangle ending at lrx -4 would otherwise reach the
    // 12-bit mask below and turn into 4092, a rectangle across the screen. Once past this test
    // both corners lie between 0 and the screen edge, which fits 12 bits for screens under 1024
    // pixels.
    if (lry < 0 || lrx < 0 || uly >= bottom || ulx >= right) return;
    std::uint32_t s = 0, t = 0;
    // A cut edge moves the texture on by half the cut: the steps are in
    // 1/1024 texel per pixel and the coordinates in quarter pixels.
    if (uly < 0) {
        t = static_cast<std::uint32_t>(-uly) >> 1;
        uly = 0;
    }
    if (ulx < 0) {
        s = static_cast<std::uint32_t>(-ulx) >> 1;
        ulx = 0;
    }
    // Cutting the right or bottom edge leaves s and t alone, because the texture is anchored at
    // the upper left corner.
    if (lry > bottom) lry = bottom;
    if (lrx > right) lrx = right;
    const gpr wp = make_room(rdram, ctx, routine, mips::lw(rdram, addr(dl_write_ptr)), rectangle_bytes);
    // The lower right corner goes into the command word and the upper left into the second: ulx 40
    // and uly 20 make 0x28014. s and t are shifted to leave five fraction bits, and the mask on t
    // keeps its high bits out of s.
    const std::uint32_t words[4] = {
        0xE4000000u | (static_cast<std::uint32_t>(lrx) & 0xFFF) << 12 | (static_cast<std::uint32_t>(lry) & 0xFFF),
        (static_cast<std::uint32_t>(ulx) & 0xFFF) << 12 | (static_cast<std::uint32_t>(uly) & 0xFFF),
        s << 21 | (t & 0x7FF) << 5,
        dsdx << 16 | dtdy,
    };
    checked(routine, wp, rectangle_bytes);
    for (std::uint32_t i = 0; i < 4; ++i) mips::store_u32(rdram, wp + 4 * i, words[i]);
    // Written last, from the pointer make_room returned and not from the value read before it.
    mips::sw(rdram, addr(dl_write_ptr), mips::addu(wp, rectangle_bytes));
}

// Builds the display list of one sprite object in two passes. The first chains the non-empty cells
// into a bucket per texture; the second walks the used keys, sets up the material once per bucket
// and hands each tile to func_800103C4. In between, the render flags, position, steps and cell
// size are worked out and the list is linked into a layer bin or the object-list entries.
[[gnu::noinline]] void func_80010588(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80010588");
    const char* routine = "func_80010588";
    const gpr object = checked(routine, ctx->r[mips::a0], SpriteObject::size);
    const gpr view = checked(routine, ctx->r[mips::a1], view_record::matrix);
    // These two bytes sit in the guest frame because the callees take their addresses. The pair
    // given to func_8000B63C is the one the material calls receive later, so what is stored there
    // carries from one call to the next.
    constexpr std::int32_t kind_slot = 0x20, mode_slot = 0x21;
    Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr kind = frame.slot(kind_slot), mode = frame.slot(mode_slot);
    const std::uint32_t flags = mips::load_u32(rdram, object + SpriteObject::flags);
    const bool layered = (flags & SpriteObject::layered) != 0;
    // Returns before a bucket, list or entry is touched, so a refused object leaves nothing half
    // built.
    if (!object_has_room(rdram, routine, layered)) return;

    // The buckets: one slot per non-empty cell, at the head of its texture's bucket.
    const std::uint32_t columns = u16_at(rdram, object + SpriteObject::columns);
    const std::uint32_t rows = u16_at(rdram, object + SpriteObject::rows);
    const gpr cells = mips::lw(rdram, object + SpriteObject::cells);
    // Kept in 64 bits because the byte size is twice the count: 65535 by 65535 cells need
    // 8589672450 bytes, more than 32 bits hold. A grid of zero cells counts as readable whatever
    // its pointer is.
    const std::uint64_t cell_count = std::uint64_t{columns} * rows;
    const bool cells_readable = cell_count == 0 || mips::in_rdram(cells, 2 * cell_count);
    if (!cells_readable) warn_once(routine, "sprite object whose cells lie outside RDRAM; no tile drawn, at", mips::lo32(object));
    gpr slot = call(rdram, ctx, func_8000BE18, {});
    const std::uint32_t keys = mips::load_u32(rdram, addr(RenderState::at(RenderState::material_keys)));
    const gpr heads = mips::lw(rdram, addr(MeshBuckets::material_heads));
    const gpr stamps = mips::lw(rdram, addr(MeshBuckets::material_stamps));
    // Heads are not cleared between passes. A head counts only when its stamp byte equals this
    // value, so the drawing loop below must compare against the same one.
    const std::uint32_t stamp = mips::lo32(mips::lbu(rdram, addr(MeshBuckets::pass_stamp)));
    std::uint32_t smallest = no_key, largest = 0, placed = 0;
    bool any = false;
    // Record of the first tile placed in row order, which need not be the one with the lowest key.
    std::uint32_t first_texture = 0;
    // Cells are halfwords in row order: with 8 columns, row 2 column 3 is index 19, at byte 38.
    const auto cell_at = [&](std::uint32_t column, std::uint32_t row) { return mips::addu(cells, 2 * (row * columns + column)); };
    for (std::uint32_t row = 0; cells_readable && row < rows; ++row) {
        for (std::uint32_t column = 0; column < columns; ++column) {
            const std::uint32_t m = u16_at(rdram, cell_at(column, row));
            if (m == SpriteObject::empty_cell) continue;
            if (!material_in_table(rdram, m)) {
                warn_once(routine, "sprite object cell of a material past the texture slots; not drawn, object",
                          mips::lo32(object));
                continue;
            }
            if (placed >= MeshBuckets::slot_capacity) {
                warn_once(routine, "sprite object of more tiles than the bucket slots; those past them are not drawn, object",
                          mips::lo32(object));
                // Leaves the current row only. Later rows are still entered, but placed stays at
                // capacity, so they stop here too at their first cell with a valid material.
                break;
            }
            std::uint32_t record = 0;
            const bool loaded = texture_of_material(rdram, m, record);
            if (!loaded && free_slot(rdram, m)) {
                warn_once(routine, "sprite object cell naming a free texture slot; drawn without a texture, object",
                          mips::lo32(object));
            }
            // Record 0 becomes key 1, which leaves key 0 to gather the tiles without a loaded
            // texture.
            const std::uint32_t key = loaded ? record + 1 : 0;
            // Bounds the index into both tables below. Skipping here happens before the slot is
            // filled, so the same slot serves the next cell.
            if (key >= keys) {
                warn_once(routine, "sprite object cell of a texture past the key count; not drawn, object", mips::lo32(object));
                continue;
            }
            if (!any) first_texture = record;
            any = true;
            if (key < smallest) smallest = key;
            if (key > largest) largest = key;
            const gpr head = checked(routine, mips::addu(heads, 4 * key), 4);
            const gpr stamp_at = checked(routine, mips::addu(stamps, key), 1);
            // The slot keeps the cell's position, not its material; the drawing loop reads the
            // cell again and also needs the position to place the rectangle.
            mips::sh(rdram, slot + SpriteCellSlot::column, column);
            mips::sh(rdram, slot + SpriteCellSlot::row, row);
            push_slot(rdram, slot, head, stamp_at, stamp);
            slot = mips::addu(slot, MeshBuckets::slot_size);
            ++placed;
        }
    }

    // This start address is kept apart from dl_write_ptr, which moves as commands are added,
    // because it is what gets linked into the bin or entry.
    const gpr list = call(rdram, ctx, func_80008338, {});
    mips::sw(rdram, addr(dl_write_ptr), list);
    // With the render bits clear, an object with neither depth flag gets 0x270000, one with
    // depth_a alone 0x2D0000, and one with both 0x290000.
    std::uint32_t R = (flags & SpriteObject::depth_a) != 0 ? 0x210000u : 0x230000u;
    R |= (flags & SpriteObject::render_bits) | (flags & SpriteObject::render_bit) << 10;
    if ((flags & SpriteObject::depth_b) == 0) R |= 0x40000;
    const bool deep = (flags & (SpriteObject::depth_a | SpriteObject::depth_b)) != 0;
    const float depth = load_float(rdram, object + SpriteObject::depth);
    // The primitive depth is stored before func_8000B63C and the material calls run with the
    // 0x80000 bit set in R.
    if (deep) {
        translated::support::store_float(rdram, addr(ModelWalk::primitive_depth),
                                         mips::cvt_s_w(primitive_depth_of(rdram, depth, ScreenSpriteData::depth)));
        R |= 0x80000;
    }
    mips::sw(rdram, addr(dl_write_ptr), call(rdram, ctx, func_8000B63C, {list, R, kind, mode}));
    const std::uint32_t colour =
        (flags & SpriteObject::own_colour) != 0 ? mips::load_u32(rdram, object + SpriteObject::colour) : 0xFFFFFFFFu;
    write_at_dl_write_ptr(rdram, ctx, routine, {0xFA008000u, colour});

    const float scale_x = load_float(rdram, object + SpriteObject::scale_x);
    const float scale_y = load_float(rdram, object + SpriteObject::scale_y);
    const float position_scale = image_float(rdram, ScreenSpriteData::position_scale);
    // Object positions are relative to the view's centre. The cut to 16 bits makes a negative
    // result wrap, which s16_of reverses in func_800103C4.
    const auto base = [&](std::uint32_t field, std::int32_t centre) {
        return mips::trunc_w_s((load_float(rdram, object + field) + mips::cvt_s_w(static_cast<std::uint32_t>(centre))) *
                               position_scale) &
               0xFFFF;
    };
    const std::uint32_t bx = base(SpriteObject::x, static_cast<std::int32_t>(mips::load_u32(rdram, view + view_record::centre_x)));
    const std::uint32_t by = base(SpriteObject::y, static_cast<std::int32_t>(mips::load_u32(rdram, view + view_record::centre_y)));
    // The texture step is the inverse of the scale: an object drawn twice as large advances half
    // as far through the texture per pixel.
    const std::uint32_t dsdx =
        mips::trunc_u_s(image_float(rdram, ScreenSpriteData::step_x) / scale_x, image_float(rdram, ScreenSpriteData::step_x_limit)) &
        0xFFFF;
    const std::uint32_t dtdy =
        mips::trunc_u_s(image_float(rdram, ScreenSpriteData::step_y) / scale_y, image_float(rdram, ScreenSpriteData::step_y_limit)) &
        0xFFFF;
    const bool own_cells = (flags & SpriteObject::own_cells) != 0;
    std::uint32_t cw = 0, ch = 0;
    // A uniform grid takes its cell size from its first tile; one without
    // any tile has no size and draws no rectangle.
    if (!own_cells && any) {
        // The size is truncated once and then multiplied by the column, so neighbours share an
        // edge: with cw 63, column 3 starts at 189, where column 2 ends.
        cw = mips::trunc_u_s(scale_x * width_of(rdram, ctx, first_texture) * image_float(rdram, ScreenSpriteData::cell_width_scale),
                             image_float(rdram, ScreenSpriteData::cell_width_limit));
        ch = mips::trunc_u_s(scale_y * height_of(rdram, ctx, first_texture) *
                                 image_float(rdram, ScreenSpriteData::cell_height_scale),
                             image_float(rdram, ScreenSpriteData::cell_height_limit));
    }

    const std::uint32_t cell_scale_at = layered ? ScreenSpriteData::layered_cell_scale : ScreenSpriteData::own_cell_scale;
    const std::uint32_t cell_limit_at = layered ? ScreenSpriteData::layered_cell_limit : ScreenSpriteData::own_cell_limit;
    if (layered) {
        std::uint32_t bin = 0;
        if (deep) {
            bin = mips::trunc_w_s(depth * image_float(rdram, ScreenSpriteData::bin_scale_a) *
                                  image_float(rdram, ScreenSpriteData::bin_scale_b));
            // bin is unsigned, so a negative product compares as a huge number and goes to the
            // last bin, as a depth that is too large does.
            if (bin > ViewBins::layer_bins - 1) bin = ViewBins::layer_bins - 1;
        }
        const std::uint32_t n = mips::load_u32(rdram, addr(LayerBinNode::count));
        const gpr node = addr(LayerBinNode::at(n));
        const gpr head = addr(ViewBins::layer(mips::load_u32(rdram, addr(view_count)), bin));
        // The old head is saved into the node before the node replaces it, so the object linked
        // last comes first in its bin.
        mips::sw(rdram, node + LayerBinNode::next, mips::lw(rdram, head));
        mips::sw(rdram, node + LayerBinNode::list, list);
        mips::sw(rdram, head, node);
        mips::store_u32(rdram, addr(LayerBinNode::count), n + 1);
    } else {
        // Appended in call order. func_8001121C reads this count before and after its loop to
        // learn which entries belong to a view.
        const std::uint32_t n = mips::load_u32(rdram, addr(ObjectListEntries::count));
        mips::sw(rdram, addr(ObjectListEntries::at(n)), list);
        mips::store_u32(rdram, addr(ObjectListEntries::count), n + 1);
    }
    const gpr offsets = mips::lw(rdram, object + SpriteObject::offsets);
    for (std::uint32_t key = smallest; any && key <= largest; ++key) {
        if (mips::lbu(rdram, checked(routine, mips::addu(stamps, key), 1)) != stamp) continue;
        gpr at = mips::lw(rdram, checked(routine, mips::addu(heads, 4 * key), 4));
        const auto cell_material = [&](gpr s) {
            return u16_at(rdram, cell_at(u16_at(rdram, s + SpriteCellSlot::column), u16_at(rdram, s + SpriteCellSlot::row)));
        };
        // The head's material can stand for the whole bucket, since tiles share a key only when
        // they have the same texture record or none loaded.
        const std::uint32_t m = cell_material(at);
        write_at_dl_write_ptr(rdram, ctx, routine, cmd::pipe_sync());
        if (layered) {
            call(rdram, ctx, func_8000BB50, {m, R, 4, mode});
        } else {
            call(rdram, ctx, func_8000B8A4, {m, R, 4, mode}, {kind});
        }
        // A chain cannot hold more tiles than there are slots, so the cap drops none and still
        // ends a chain that links back on itself.
        for (std::uint32_t steps = 0; at != 0 && steps < MeshBuckets::slot_capacity; ++steps) {
            const std::uint32_t column = u16_at(rdram, at + SpriteCellSlot::column);
            const std::uint32_t row = u16_at(rdram, at + SpriteCellSlot::row);
            std::uint32_t ulx, uly, w, h;
            if (!own_cells) {
                ulx = bx + column * cw;
                uly = by + row * ch;
                w = cw;
                h = ch;
            } else {
                const std::uint32_t record = slot_record(rdram, cell_material(at));
                const float k = image_float(rdram, cell_scale_at), limit = image_float(rdram, cell_limit_at);
                w = mips::trunc_u_s(scale_x * width_of(rdram, ctx, record) * k, limit);
                h = mips::trunc_u_s(scale_y * height_of(rdram, ctx, record) * k, limit);
                // The offsets are pairs of signed halfwords, x then y, under the same index as the
                // cells: index 19 is at byte 76.
                const gpr offset = checked(routine, mips::addu(offsets, 4 * (row * columns + column)), 4);
                ulx = bx + mips::trunc_w_s(scale_x * mips::cvt_s_w(mips::lo32(mips::lh(rdram, offset))) * k);
                uly = by + mips::trunc_w_s(scale_y * mips::cvt_s_w(mips::lo32(mips::lh(rdram, offset + 2))) * k);
            }
            // The sums may run past 16 bits and the mask brings them back: bx 0xFFF8, which is -8,
            // plus a cell of 64 gives 0x10038, passed on as 56.
            call(rdram, ctx, func_800103C4, {0, ulx & 0xFFFF, uly & 0xFFFF, (ulx + w) & 0xFFFF},
                 {(uly + h) & 0xFFFF, dsdx, dtdy});
            at = mips::lw(rdram, at + SpriteCellSlot::previous);
        }
    }
    // Written even when no tile was drawn, because the list is already linked and will be called.
    write_at_dl_write_ptr(rdram, ctx, routine, cmd::end_list());
}

// Draws a chain of sprite objects for the current view and records which object-list entries they
// made. The range runs from the count before the loop up to, but not including, the count after
// it: starting at 5, three plain objects and one layered give 5 and 8, as layered objects go to
// the bins.
[[gnu::noinline]] void func_8001121C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001121C");
    const char* routine = "func_8001121C";
    gpr object = ctx->r[mips::a0];
    const gpr view = ctx->r[mips::a1];
    const bool second = (ctx->r[mips::a2] & 0xFF) != 0;
    Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t n = mips::load_u32(rdram, addr(view_count));
    if (n >= view_capacity) {
        warn_once(routine, "object lists of a view past the fourth; view", n);
        return;
    }
    const gpr r = addr(ViewDrawRanges::at(n));
    const gpr begin = r + (second ? ViewDrawRanges::selector1_begin : ViewDrawRanges::selector0_begin);
    const gpr end = r + (second ? ViewDrawRanges::selector1_end : ViewDrawRanges::selector0_end);
    // Both ends are zeroed so that the range is empty and does not keep the values of an earlier
    // call.
    if (object == 0) {
        mips::sh(rdram, begin, 0);
        mips::sh(rdram, end, 0);
        return;
    }
    mips::sh(rdram, begin, mips::lhu(rdram, addr(ObjectListEntries::count_low)));
    LoopGuard guard(object, SpriteObject::next);
    for (; object != 0; object = mips::lw(rdram, object + SpriteObject::next)) {
        checked(routine, object, SpriteObject::size);
        call(rdram, ctx, func_80010588, {object, view});
        // Checked after the object is drawn, so the one where the loop is noticed still appears,
        // and the range end below is still written.
        if (guard.looped(rdram, mips::lw(rdram, object + SpriteObject::next))) {
            warn_once(routine, "sprite objects whose links loop; the list ends at", mips::lo32(object));
            break;
        }
    }
    mips::sh(rdram, end, mips::lhu(rdram, addr(ObjectListEntries::count_low)));
}
