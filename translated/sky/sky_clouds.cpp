/*
 * Builds the memory behind the cloud layers, then scrolls the layers with the dome centre and
 * queues the tiles in view. The build step fills one heap block with reusable tile nodes, textured
 * shapes and layer records, and hands it to the sky data once the image bank has proved long
 * enough. The draw step reads that block untested, so the build must have succeeded first. A layer
 * is a 4 by 4 grid of image numbers with an x and a z offset; when an offset leaves the range of
 * one tile, the grid shifts and the cells brought in get a random image.
 */
#include <cmath>
#include <string>

#include "display_list/display_list.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"
#include "records/texture_files.h"
#include "sky/sky.h"
#include "sky/sky_support.h"
#include "texture_files/texture_files.h"

using namespace translated::records;
using translated::sky::fb;
using translated::sky::gpr;
using translated::sky::lf;
using translated::sky::sf;
namespace support = translated::support;

namespace {

// Serves both as the number of images the bank must hold and as the distance between the two
// colour sets: shape k and shape k + 7 share an image.
constexpr std::uint32_t bank_images = 7;

// The copy starts at the end that is being overwritten, so that a byte is read before it is
// replaced. Toward higher, a row 1 2 3 4 becomes unchosen 1 2 3; toward lower it becomes 2 3 4
// unchosen. The draw step fills the unchosen column.
void shift_columns(std::uint8_t* rdram, gpr layer, bool toward_higher) {
    for (std::uint32_t r = 0; r < 4; ++r) {
        const gpr row = layer + SkyCloudLayer::cell(r, 0);
        if (toward_higher) {
            for (std::uint32_t c = 3; c > 0; --c) mips::sb(rdram, row + c, mips::lbu(rdram, row + c - 1));
            mips::sb(rdram, row, SkyCloudLayer::unchosen);
        } else {
            for (std::uint32_t c = 0; c < 3; ++c) mips::sb(rdram, row + c, mips::lbu(rdram, row + c + 1));
            mips::sb(rdram, row + 3, SkyCloudLayer::unchosen);
        }
    }
}

// A row moves as one word, which relies on its four one-byte cells lying side by side. The word of
// ones then marks all four cells of the freed row at once.
void shift_rows(std::uint8_t* rdram, gpr layer, bool toward_higher) {
    const auto copy_row = [&](std::uint32_t to, std::uint32_t from) {
        mips::sw(rdram, layer + SkyCloudLayer::cell(to, 0), mips::lw(rdram, layer + SkyCloudLayer::cell(from, 0)));
    };
    if (toward_higher) {
        for (std::uint32_t r = 3; r > 0; --r) copy_row(r, r - 1);
        mips::sw(rdram, layer + SkyCloudLayer::cell(0, 0), mips::sx32(0xFFFFFFFFu));
    } else {
        for (std::uint32_t r = 0; r < 3; ++r) copy_row(r, r + 1);
        mips::sw(rdram, layer + SkyCloudLayer::cell(3, 0), mips::sx32(0xFFFFFFFFu));
    }
}

// Offset and previous product of one axis: an offset outside [0, T] comes
// back by the remainder and the grid shifts by one.
void scroll(std::uint8_t* rdram, RegisterContext* ctx, gpr layer, std::uint32_t offset, std::uint32_t previous,
            float centre, float tile, bool columns) {
    // Tiles are placed at centre minus offset, so the offset holds back part of the movement. With
    // a parallax of 0.25, a centre that moves by 100 adds 25 to the offset and the tiles move by
    // 75.
    const float product = lf(rdram, layer + SkyCloudLayer::parallax) * centre;
    float o = lf(rdram, layer + offset) + (product - lf(rdram, layer + previous));
    if (o < 0.0f) {
        // The wrap and the shift cancel out, so surviving images stay in place. With a tile of
        // 100, an offset of -5 becomes 95, which alone would move the images back by 100; one
        // column or row higher makes up for it.
        o = tile - translated::sky::call_float2(rdram, ctx, func_80017DC0, -o, tile);
        columns ? shift_columns(rdram, layer, true) : shift_rows(rdram, layer, true);
    } else if (o > tile) {
        // The mirror case: 105 becomes 5 with a tile of 100, and the images go one cell lower. An
        // offset of exactly one tile is left as it is.
        o = translated::sky::call_float2(rdram, ctx, func_80017DC0, o, tile);
        columns ? shift_columns(rdram, layer, false) : shift_rows(rdram, layer, false);
    }
    sf(rdram, layer + offset, o);
    // Keeping the product just used makes the next call add the movement since this one. Without
    // it the same distance would be counted again.
    sf(rdram, layer + previous, lf(rdram, layer + SkyCloudLayer::parallax) * centre);
}

}  // namespace

// Loads and checks the bank before the block is published. When the heap has no room for the block
// or the bank it returns with the clouds field unwritten, and the block, if there is one, is given
// back.
void func_800519A0(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_800519A0";
    const gpr data = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    const gpr block = support::call(rdram, ctx, func_800020C0, {SkyCloudBlock::size, 0});
    if (!support::allocated(routine, block, SkyCloudBlock::size)) return;
    const gpr indexes = support::call(rdram, ctx, func_8004C6F0, {mips::addr(SkyData::cloud_bank_name), 0, 0, 0}, {0});
    // No array: the heap had no room for the bank, which the load has told.
    // The sky goes without clouds.
    if (indexes == 0) {
        support::call(rdram, ctx, func_8000227C, {block});
        return;
    }
    support::checked(routine, indexes, 2 * bank_images);
    // Every shape takes one of the bank's first seven images.
    for (std::uint32_t k = 0; k < bank_images; ++k) {
        // An end marker among the first seven entries means a short bank. k is then the number of
        // images found: a marker at entry 5 reports 5. Both allocations are released before the
        // stop.
        if (mips::lo32(mips::lhu(rdram, indexes + 2 * k)) == texture_index_end) {
            support::call(rdram, ctx, func_8000227C, {indexes});
            support::call(rdram, ctx, func_8000227C, {block});
            std::string name;
            for (std::uint32_t i = 0; i < 64; ++i) {
                const char c = static_cast<char>(mips::lbu(rdram, mips::addr(SkyData::cloud_bank_name + i)));
                if (c == 0) break;
                name += c;
            }
            const std::string what = "the cloud bank \"" + name + "\" has fewer than 7 images:";
            support::stop(routine, what.c_str(), k);
        }
    }
    // From here the sky data owns the block and the block holds the index array, so neither is
    // released at the end of this function.
    mips::sw(rdram, data + SkyTaskData::clouds, block);
    mips::sw(rdram, block + SkyCloudBlock::texture_indexes, indexes);

    // A node and its mesh are tied together once. Drawing then has to fill in just the matrix and
    // the shape, and all tiles use the same four corner vertices.
    for (std::uint32_t i = 0; i < SkyCloudBlock::tile_limit; ++i) {
        const gpr part = block + SkyCloudBlock::part(i);
        const gpr mesh = block + SkyCloudBlock::tile_mesh(i);
        for (std::uint32_t w : {0u, 4u, 8u, 0xCu, 0x14u}) mips::sw(rdram, part + w, 0);
        mips::sw(rdram, part + ModelNode::meshes, mesh);
        for (std::uint32_t w : {0u, 4u, 8u, 0x10u, 0x18u, 0x1Cu, 0x20u, 0x28u}) mips::sw(rdram, mesh + w, 0);
        mips::sw(rdram, mesh + ModelMesh::flags, 4);
        mips::sw(rdram, mesh + ModelMesh::vertex_count, 4);
        mips::sw(rdram, mesh + ModelMesh::vertices, mips::addr(SkyData::quad_vertices));
        support::call(rdram, ctx, func_80012900, {mesh});
        mips::sb(rdram, block + SkyCloudBlock::tile_numbers + i, i);
        mips::sb(rdram, block + SkyCloudBlock::tile_marks + i, 0xFF);
    }
    // Shapes carry the texture and colour that tiles borrow. The first seven take one colour and
    // the rest the other, over the same images: shapes 2 and 9 both show image 2.
    for (std::uint32_t k = 0; k < SkyCloudBlock::shape_count; ++k) {
        const gpr mesh = block + SkyCloudBlock::shape(k);
        const gpr q = block + SkyCloudBlock::shape_block(k);
        const gpr p = block + SkyCloudBlock::shape_polygon(k);
        for (std::uint32_t w : {0u, 4u, 8u, 0x10u, 0x18u, 0x1Cu, 0x28u}) mips::sw(rdram, mesh + w, 0);
        mips::sw(rdram, mesh + ModelMesh::flags, SkyCloudPolygon::mesh_flags);
        mips::sw(rdram, mesh + ModelMesh::vertex_count, 4);
        mips::sw(rdram, mesh + ModelMesh::geometry, q);
        mips::sw(rdram, mesh + ModelMesh::vertices, mips::addr(SkyData::quad_vertices));
        support::call(rdram, ctx, func_80012900, {mesh});
        mips::sw(rdram, q + 0, 0);
        mips::sw(rdram, q + 4, 0);
        mips::sw(rdram, q + PrimitiveGroup::first, p);
        mips::sw(rdram, q + PrimitiveGroup::count, 1);
        mips::sw(rdram, p + SkyCloudPolygon::flags, SkyCloudPolygon::flags_value);
        mips::sw(rdram, p + SkyCloudPolygon::layout, SkyCloudPolygon::layout_value);
        mips::sh(rdram, p + SkyCloudPolygon::texture, mips::lhu(rdram, indexes + 2 * (k % bank_images)));
        mips::sh(rdram, p + SkyCloudPolygon::texture + 2, 0);
        // Entry t of the index list and pair t of the coordinates describe the same corner, so the
        // two tables must change together: vertex 3 comes second and gets (0, 4096).
        const std::uint32_t order[4] = {0, 3, 2, 1};
        const std::uint32_t st[4][2] = {{0, 0}, {0, 4096}, {4096, 4096}, {4096, 0}};
        for (std::uint32_t t = 0; t < 4; ++t) {
            mips::sh(rdram, p + SkyCloudPolygon::indices + 2 * t, order[t]);
            mips::sh(rdram, p + SkyCloudPolygon::coordinates + 4 * t, st[t][0]);
            mips::sh(rdram, p + SkyCloudPolygon::coordinates + 4 * t + 2, st[t][1]);
        }
        mips::sw(rdram, p + SkyCloudPolygon::colour, k < bank_images ? 0xC3A377FFu : 0xB68C57FFu);
    }
    // Byte offsets into a table of floats, not heights: layer 0 takes the fourth float, layer 1
    // the third, layer 2 the first and layer 3 the second.
    const std::uint32_t heights[4] = {0x0C, 0x08, 0x00, 0x04};
    for (std::uint32_t l = 0; l < SkyCloudBlock::layer_count; ++l) {
        const gpr layer = block + SkyCloudBlock::layer(l);
        sf(rdram, layer + SkyCloudLayer::height, support::image_float(rdram, SkyData::cloud_heights + heights[l]));
        sf(rdram, layer + SkyCloudLayer::parallax,
           support::image_float(rdram, l < 2 ? SkyData::cloud_parallax_near : SkyData::cloud_parallax_far));
        // The loop relies on the offsets and previous products being consecutive words. As the
        // previous products start at zero, the first scroll takes in the centre's whole position
        // and wraps it into one tile.
        for (std::uint32_t w = SkyCloudLayer::offset_x; w <= SkyCloudLayer::previous_z; w += 4) sf(rdram, layer + w, 0.0f);
        for (std::uint32_t r = 0; r < 4; ++r) mips::sw(rdram, layer + SkyCloudLayer::cell(r, 0), mips::sx32(0xFFFFFFFFu));
    }
    mips::sb(rdram, block + SkyCloudBlock::last_tile, 49);
}

// For one layer after another, scrolls the grid, works out the tilt, then walks the 16 cells and
// queues those in view. The count n runs on across layers, so all of them draw on one pool of
// tiles.
void func_80051D34(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr head_word = ctx->r[mips::a0];
    const gpr view = ctx->r[mips::a1];
    const gpr data = ctx->r[mips::a2];
    const gpr f = ctx->r[mips::a3];
    const gpr b = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, 0x98, 0x90);
    // These live in the emulated stack frame because the called routines take addresses in rdram,
    // not C++ variables.
    const gpr tilt_matrix = frame.slot(0x20);  // 48 bytes
    const gpr rotation = frame.slot(0x50);     // rotation record, 16 bytes
    const gpr axis = frame.slot(0x60);         // 3 floats
    const gpr point = frame.slot(0x6C);        // 3 floats
    const gpr h = frame.slot(0x78);            // 3 floats

    const gpr block = mips::lw(rdram, data + SkyTaskData::clouds);
    const float tile = support::image_float(rdram, SkyData::tile_size);
    const float bx = lf(rdram, b + vec3::x), by = lf(rdram, b + vec3::y), bz = lf(rdram, b + vec3::z);
    std::uint32_t n = 0;
    for (std::uint32_t l = 0; l < SkyCloudBlock::layer_count; ++l) {
        const gpr layer = block + SkyCloudBlock::layer(l);
        // The height is added to the centre without parallax, so the clouds follow the centre
        // fully up and down.
        const float y_l = lf(rdram, layer + SkyCloudLayer::height) + by;
        scroll(rdram, ctx, layer, SkyCloudLayer::offset_x, SkyCloudLayer::previous_x, bx, tile, true);
        scroll(rdram, ctx, layer, SkyCloudLayer::offset_z, SkyCloudLayer::previous_z, bz, tile, false);

        float tilt = 0.0f;
        // The absolute value makes looking up and looking down tilt alike. A view at or beyond the
        // limit keeps a tilt of 0 and leaves tilt_matrix unbuilt.
        const float forward_y = std::fabs(lf(rdram, f + OrientationFrame::forward + vec3::y));
        if (forward_y < support::image_float(rdram, SkyData::tilt_pitch_limit)) {
            const float g = support::call_float(rdram, ctx, func_80016CE0, forward_y);
            const float base = support::image_float(rdram, SkyData::tilt_base);
            const float span = support::image_float(rdram, SkyData::tilt_span);
            const float a = base - support::image_float(rdram, SkyData::tilt_pitch_scale) * g;
            tilt = (base - support::call_float(rdram, ctx, func_8002B2E0,
                                               (span - a) * support::image_float(rdram, SkyData::tilt_rate))) * span;
            sf(rdram, h + vec3::x, lf(rdram, f + OrientationFrame::forward + vec3::x));
            sf(rdram, h + vec3::y, 0.0f);
            sf(rdram, h + vec3::z, lf(rdram, f + OrientationFrame::forward + vec3::z));
            support::call(rdram, ctx, func_800188D0, {h});
            // The axis is horizontal and at right angles to the flattened heading: a heading of
            // (0, 0, 1) gives (1, 0, 0).
            sf(rdram, axis + vec3::x, lf(rdram, h + vec3::z));
            sf(rdram, axis + vec3::y, 0.0f);
            sf(rdram, axis + vec3::z, -lf(rdram, h + vec3::x));
            const float angle = tilt * support::image_float(rdram, SkyData::layer_tilts + 4 * l);
            support::call(rdram, ctx, func_800184C0, {rotation, axis, fb(angle)});
            support::call(rdram, ctx, func_8001863C, {rotation, tilt_matrix});
            // The position words are passed as loaded, since they already are float bits; the
            // computed floats elsewhere need fb.
            support::call(rdram, ctx, func_80017E4C,
                          {tilt_matrix, mips::lw(rdram, f + OrientationFrame::position + vec3::x),
                           mips::lw(rdram, f + OrientationFrame::position + vec3::y),
                           mips::lw(rdram, f + OrientationFrame::position + vec3::z)});
        }

        // This comes after the scrolling, so a layer that finds no free tile still keeps its
        // offsets and grid up to date.
        if (n > SkyCloudBlock::tile_limit - 1) continue;
        float z0 = support::image_float(rdram, SkyData::first_row_offset);
        std::uint32_t cell = 0;
        for (std::uint32_t r = 0; r < 4; ++r) {
            float x0 = support::image_float(rdram, SkyData::first_column_offset);
            for (std::uint32_t c = 0; c < 4; ++c, ++cell) {
                const gpr g = layer + SkyCloudLayer::grid + cell;
                // An image is chosen before the visibility test and stays with its cell until the
                // grid shifts it out, so a cloud does not change while it is on the grid. A draw
                // of 20 gives image 6.
                if (mips::lbu(rdram, g) == SkyCloudLayer::unchosen) {
                    const std::uint32_t random = mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
                    mips::sb(rdram, g, static_cast<std::uint32_t>(static_cast<std::int32_t>(random) % 7));
                }
                const float px = bx - lf(rdram, layer + SkyCloudLayer::offset_x) + x0;
                const float pz = bz - lf(rdram, layer + SkyCloudLayer::offset_z) + z0;
                sf(rdram, point + vec3::x, px);
                sf(rdram, point + vec3::y, y_l);
                sf(rdram, point + vec3::z, pz);
                // The step must come before the two continues below; otherwise a skipped cell
                // would put the rest of its row in the wrong column.
                x0 += tile;
                if (n >= SkyCloudBlock::tile_limit) continue;
                if (support::call(rdram, ctx, func_8001780C, {view, 0, point, fb(30.0f)}, {0}) == 0) continue;
                // The fourth layer uses the second colour set, so image 2 becomes shape 9 there.
                const std::uint32_t shape = mips::lo32(mips::lbu(rdram, g)) + (l == 3 ? 7 : 0);
                // Tiles are handed out in the order they are found visible. A node has no lasting
                // tie to a cell, so its shape and matrix are written anew each time.
                const gpr mesh = block + SkyCloudBlock::tile_mesh(n);
                const gpr part = block + SkyCloudBlock::part(n);
                mips::sw(rdram, mesh + ModelMesh::shared, block + SkyCloudBlock::shape(shape));
                const gpr m = part + ModelNode::matrix;
                support::call(rdram, ctx, func_800180F0, {m, fb(tile), fb(1.0f), fb(tile)});
                support::call(rdram, ctx, func_80017E4C, {m, fb(px), fb(y_l), fb(pz)});
                // tilt_matrix holds a rotation for this layer just when the tilt branch ran, so a
                // tilt of 0 must not reach it. The tile is moved by the negated frame position
                // first, because the tilt turns about that position and the matrix carries the way
                // back.
                if (tilt != 0.0f || std::isnan(tilt)) {
                    support::call(rdram, ctx, func_80017E4C,
                                  {m, fb(-lf(rdram, f + OrientationFrame::position + vec3::x)),
                                   fb(-lf(rdram, f + OrientationFrame::position + vec3::y)),
                                   fb(-lf(rdram, f + OrientationFrame::position + vec3::z))});
                    support::call(rdram, ctx, func_80013C14, {tilt_matrix, m, m});
                }
                translated::sky::push_part(rdram, head_word, part);
                ++n;
            }
            z0 += tile;
        }
    }
}
