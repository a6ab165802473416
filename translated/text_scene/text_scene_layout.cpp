// The scene's text as geometry: lines of glyph quads no wider than the
// limit, justified or centred, each with its own vertex block, and the
// routines that append to the lists, hand the lines over and free them.
#include <cstring>

#include "common/link_memory.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "math/math.h"
#include "menu_text/menu_text.h"
#include "records/model_mesh.h"
#include "records/text_scene.h"
#include "sdk/sdk_format.h"
#include "text/text.h"
#include "text_scene/text_scene.h"
#include "text_scene/text_scene_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using support::call;
using support::image_float;
using support::load_float;
using support::store_float;

namespace {

using K = TextSceneData;
using L = TextLineNode;
using Q = TextGlyphQuad;

constexpr const char* layout_routine = "ovl1_func_800A96A4";

// The layout's frame: the vertex buffer of the line being built and its
// justification points, on the stack as the game keeps them.
constexpr std::uint32_t most_glyphs = 128;
constexpr std::uint32_t vertex_room = 0x1800;  // most_glyphs * 4 vertices of 12 bytes
constexpr std::uint32_t most_gaps = 16;
constexpr std::int32_t vertex_buffer_slot = 0x18;
constexpr std::int32_t gap_slot = vertex_buffer_slot + vertex_room;
constexpr std::int32_t ra_slot = gap_slot + most_gaps + 4;
constexpr std::int32_t frame_size = ra_slot + 4;
// Longer than any text of the game: a text that runs on past it has no end.
constexpr std::uint32_t most_text = 0x10000;

constexpr gpr text_newline = 0x0A, text_space = 0x20, text_centre = 0x2A, text_open = 0x7B, text_close = 0x7D;

// Appends a record to the list whose head is the word at owner + head: the
// text lines and the glyph quads link the same way.
static_assert(ModelMesh::next == PrimitiveGroup::next && ModelMesh::previous == PrimitiveGroup::previous);
static_assert(PrimitiveGroup::next == 0);
// A text's lines run to hundreds: the walks to the last remember them, the
// lines apart from the glyphs of each line.
thread_local support::LinkMemory<1> line_links, quad_links;
void append(std::uint8_t* rdram, const char* routine, support::LinkMemory<1>& links, gpr owner, std::uint32_t head,
            gpr record) {
    const gpr first = mips::lw(rdram, support::checked(routine, owner + head, 4));
    if (first == 0) {
        mips::sw(rdram, owner + head, record);
        return;
    }
    auto walk = links.walk(rdram, first);
    // Links whose next word is not 0 are passed over: the last is wanted.
    const std::size_t passed = walk.pass_over(rdram, [](gpr, std::uint64_t next) { return next != 0; });
    gpr last = passed != 0 ? walk.link(passed) : first;
    for (bool known = passed != 0;;) {
        if (!known) support::checked(routine, last, 4);
        known = walk.known(rdram, last);
        const gpr next = known ? walk.next() : mips::lw(rdram, last + PrimitiveGroup::next);
        if (next == 0) break;
        last = next;
    }
    mips::sw(rdram, last + PrimitiveGroup::next, record);
    mips::sw(rdram, support::checked(routine, record, 8) + PrimitiveGroup::previous, last);
}

// A glyph's width as the page holds it, taken as a signed 16-bit count.
float glyph_width(std::uint8_t* rdram, RegisterContext* ctx, gpr key) {
    const gpr width = call(rdram, ctx, func_80079E58, {TextScene::text_page, key});
    return mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int16_t>(lo32(width) & 0xFFFF)));
}

// Adds `by` to the x of vertices [from, count) of a vertex block.
void shift_x(std::uint8_t* rdram, gpr vertices, std::uint32_t from, std::uint32_t count, float by) {
    for (std::uint32_t v = from; v < count; ++v) {
        const gpr x = vertices + L::vertex_size * v;
        store_float(rdram, x, load_float(rdram, x) + by);
    }
}

// Copies bytes (whole words) from `from` to `to`, a word after another from
// the first. Apart, as a block and the frame always are, that is one host
// copy, since RDRAM keeps each word as the host keeps it.
void copy_words(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t bytes) {
    const std::uint64_t t = lo32(to), f = lo32(from);
    if (t + bytes <= f || f + bytes <= t) {
        std::memcpy(mips::host_address(rdram, to), mips::host_address(rdram, from), bytes);
        return;
    }
    for (std::uint32_t b = 0; b < bytes; b += 4) mips::sw(rdram, to + b, mips::lw(rdram, from + b));
}

// One glyph quad of the text, textured and coloured, on vertex v of its line.
void fill_quad(std::uint8_t* rdram, gpr quad, std::uint32_t texture, std::uint32_t v) {
    mips::sw(rdram, quad + PrimitiveGroup::next, 0);
    mips::sw(rdram, quad + PrimitiveGroup::previous, 0);
    mips::sw(rdram, quad + PrimitiveGroup::first, quad + Q::primitive);
    mips::sw(rdram, quad + PrimitiveGroup::count, 1);
    mips::sw(rdram, quad + Q::primitive + MeshPrimitive::flags, Q::primitive_flags);
    mips::sw(rdram, quad + Q::primitive + MeshPrimitive::layout, Q::layout_word);
    mips::sw(rdram, quad + Q::primitive + MeshPrimitive::material, static_cast<gpr>(texture << 16));
    const std::uint32_t corners[4] = {v, v + 1, v + 3, v + 2};
    constexpr std::uint32_t s[4] = {0, Q::coordinate_full, Q::coordinate_full, 0};
    constexpr std::uint32_t t[4] = {0, 0, Q::coordinate_full, Q::coordinate_full};
    const std::uint32_t colour = lo32(quad) + Q::colour;
    // Every glyph of the text fills one: on a word-aligned quad, two
    // halves or four bytes that fill a word are stored as that word, the
    // first at its top as the game's memory keeps it. The tint's bytes are
    // read as one word unless they overlap the bytes they go to.
    if ((lo32(quad) & 3) == 0) {
        static_assert(Q::indices % 4 == 0 && Q::coordinates % 4 == 0 && Q::colour % 4 == 0 &&
                      SceneLevelTables::tint_colour % 4 == 0);
        const auto halves = [](std::uint32_t high, std::uint32_t low) { return gpr{(high & 0xFFFF) << 16 | (low & 0xFFFF)}; };
        mips::sw(rdram, quad + Q::indices, halves(corners[0], corners[1]));
        mips::sw(rdram, quad + Q::indices + 4, halves(corners[2], corners[3]));
        for (std::uint32_t c = 0; c < 4; ++c) mips::sw(rdram, quad + Q::coordinates + 4 * c, halves(s[c], t[c]));
        if (colour + 4 <= SceneLevelTables::tint_colour || SceneLevelTables::tint_colour + 4 <= colour) {
            mips::sw(rdram, quad + Q::colour, mips::lw(rdram, addr(SceneLevelTables::tint_colour)));
            return;
        }
    } else {
        for (std::uint32_t c = 0; c < 4; ++c) mips::sh(rdram, quad + Q::indices + 2 * c, corners[c]);
        for (std::uint32_t c = 0; c < 4; ++c) {
            mips::sh(rdram, quad + Q::coordinates + 4 * c, s[c]);
            mips::sh(rdram, quad + Q::coordinates + 4 * c + 2, t[c]);
        }
    }
    for (std::uint32_t b = 0; b < 4; ++b)
        mips::sb(rdram, quad + Q::colour + b, mips::lbu(rdram, addr(SceneLevelTables::tint_colour + b)));
}

enum class LineEnd { newline, end, wrap };

}  // namespace

[[gnu::noinline]] void ovl1_func_800AAD30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAD30");
    append(rdram, "ovl1_func_800AAD30", line_links, ctx->r[mips::a0], ModelNode::meshes, ctx->r[mips::a1]);
}

[[gnu::noinline]] void ovl1_func_800AACF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AACF4");
    append(rdram, "ovl1_func_800AACF4", quad_links, ctx->r[mips::a0], ModelMesh::geometry, ctx->r[mips::a1]);
}

[[gnu::noinline]] void ovl1_func_800A96A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(layout_routine);
    const std::uint32_t level = lo32(ctx->r[mips::a0]) & 0xFF;
    const gpr node = support::checked(layout_routine, ctx->r[mips::a1], ModelNode::size);
    translated::text_scene::checked_level(layout_routine, level);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr buffer = frame.slot(vertex_buffer_slot);
    const gpr gaps = frame.slot(gap_slot);

    const std::uint32_t text_id = lo32(mips::lbu(rdram, addr(SceneLevelTables::text_id(level))));
    const gpr text = call(rdram, ctx, func_8004D09C, {text_id});
    if (text == 0) support::stop(layout_routine, "no text of the scene's text id", text_id);
    const std::uint32_t length = translated::sdk::text_length(rdram, text, most_text);
    if (length == most_text) support::stop(layout_routine, "the scene's text has no end", text_id);
    support::checked(layout_routine, text, length + 1);
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const gpr b = mips::lbu(rdram, text + i);
        if (b != text_newline && b != text_centre) ++n;
    }
    const gpr quads = call(rdram, ctx, func_800020C0, {Q::size * n, 0});
    support::store(rdram, TextScene::glyph_quad_block, lo32(quads));
    for (std::uint32_t b = 0; b < ModelNode::size; b += 4) mips::sw(rdram, node + b, 0);

    float line_y = 0.0f;
    const float glyph_scale = image_float(rdram, K::glyph_scale);
    // A text without glyph bytes needs no quads (the heap gives 0 for 0 bytes).
    bool out_of_heap = n > 0 && !support::allocated(layout_routine, quads, Q::size * n);
    std::uint32_t pos = 0, k = 0;
    gpr last_read = text_space;
    while (!out_of_heap && last_read != 0) {
        const gpr line = call(rdram, ctx, func_800020C0, {L::size, 0});
        if (!support::allocated(layout_routine, line, L::size)) break;
        mips::sw(rdram, line + L::kept_vertices, 0);
        std::uint32_t stop = 0;  // 0: none
        for (;;) {
            for (std::uint32_t b = 0; b < L::cleared; b += 4) mips::sw(rdram, line + b, 0);
            mips::sw(rdram, line + ModelMesh::flags, L::flags_word);
            std::uint32_t gap_count = 0, vertex_count = 0;
            float x = 0.0f, x_scale = glyph_scale, y_scale = glyph_scale;
            bool centred = false;
            const std::uint32_t line_start = pos, line_k = k;
            LineEnd reason;
            for (;;) {
                const gpr b = mips::lbu(rdram, text + pos);
                if (b != 0 && b != text_newline && b != text_space && b != text_centre && b != text_open &&
                    b != text_close && vertex_count == 4 * most_glyphs) {
                    // The buffer holds no more glyphs: the line wraps before this one.
                    reason = LineEnd::wrap;
                    break;
                }
                ++pos;
                last_read = b;
                if (b == text_newline) {
                    reason = LineEnd::newline;
                    break;
                }
                if (b == 0) {
                    reason = LineEnd::end;
                    break;
                }
                if (pos == stop) {
                    reason = LineEnd::wrap;
                    break;
                }
                if (b == text_space && (x > image_float(rdram, K::wrap_x) || gap_count == most_gaps)) {
                    reason = LineEnd::wrap;
                    break;
                }
                if (b == text_centre) {
                    centred = true;
                } else if (b == text_open) {
                    x_scale = image_float(rdram, K::open_x_scale);
                    y_scale = image_float(rdram, K::open_y_scale);
                    x = image_float(rdram, K::open_x);
                } else if (b == text_close) {
                    x_scale = image_float(rdram, K::close_x_scale);
                    y_scale = image_float(rdram, K::close_y_scale);
                    x = image_float(rdram, K::close_x);
                } else if (b == text_space) {
                    mips::sb(rdram, gaps + gap_count, vertex_count);
                    ++gap_count;
                    x += image_float(rdram, K::space_width);
                } else {
                    gpr texture = call(rdram, ctx, func_80079D9C, {TextScene::text_page, b});
                    if ((lo32(texture) & 0xFFFF) == 0xFFFF) texture = call(rdram, ctx, func_80079D28, {TextScene::text_page, b});
                    if (k >= n) support::stop(layout_routine, "more glyphs than the text holds", k);
                    const gpr quad = quads + Q::size * k;
                    fill_quad(rdram, quad, lo32(texture) & 0xFFFF, vertex_count);
                    const float offset = image_float(rdram, K::corner_offset);
                    for (std::uint32_t j = 0; j < 2; ++j) {
                        for (std::uint32_t m = 0; m < 2; ++m) {
                            const gpr v = buffer + L::vertex_size * (vertex_count + 2 * j + m);
                            store_float(rdram, v, (mips::cvt_s_w(m) + offset) * x_scale + x);
                            store_float(rdram, v + 4, (mips::cvt_s_w(j) + offset) * y_scale + line_y);
                            store_float(rdram, v + 8, 0.0f);
                        }
                    }
                    call(rdram, ctx, ovl1_func_800AACF4, {line, quad});
                    x += image_float(rdram, K::advance_scale) * glyph_width(rdram, ctx, b) * x_scale;
                    vertex_count += 4;
                    ++k;
                }
            }
            stop = 0;

            if (vertex_count == 0) {
                mips::sw(rdram, line + ModelMesh::vertex_count, 0);
                call(rdram, ctx, func_80012900, {line});
                break;
            }
            const std::uint32_t bytes = L::vertex_size * vertex_count;
            const gpr vertices = call(rdram, ctx, func_800020C0, {bytes, 0});
            if (!support::allocated(layout_routine, vertices, bytes)) {
                call(rdram, ctx, func_8000227C, {line});
                out_of_heap = true;
                break;
            }
            copy_words(rdram, vertices, buffer, bytes);
            mips::sw(rdram, line + ModelMesh::vertices, vertices);
            mips::sw(rdram, line + L::kept_vertices, vertices);
            mips::sw(rdram, line + ModelMesh::vertex_count, vertex_count);
            call(rdram, ctx, func_80012900, {line});

            const float end = load_float(rdram, vertices + L::vertex_size * (vertex_count - 4)) +
                              image_float(rdram, K::end_width) * glyph_width(rdram, ctx, 0) * x_scale;
            if (centred) {
                shift_x(rdram, vertices, 0, vertex_count,
                        (image_float(rdram, K::centre) - end) * image_float(rdram, K::centre_share));
            } else {
                const float extra = (image_float(rdram, K::line_width) - end) / mips::cvt_s_w(gap_count);
                if (extra < image_float(rdram, K::least_extra)) {
                    // Back to the space before the last word, inside this line
                    // only: a line with none there stays as it is, unjustified.
                    bool found = false;
                    std::uint32_t back = pos - 2;
                    for (; pos >= line_start + 2; --back) {
                        if (mips::lbu(rdram, text + back) == text_space) {
                            found = true;
                            break;
                        }
                        if (back == line_start) break;
                    }
                    if (found) {
                        call(rdram, ctx, func_8000227C, {vertices});
                        mips::sw(rdram, line + L::kept_vertices, 0);
                        stop = back + 1;
                        pos = line_start;
                        k = line_k;
                        continue;
                    }
                } else if (reason == LineEnd::wrap) {
                    for (std::uint32_t g = 0; g < gap_count; ++g)
                        shift_x(rdram, vertices, lo32(mips::lbu(rdram, gaps + g)), vertex_count, extra);
                }
            }
            shift_x(rdram, vertices, 0, vertex_count, -image_float(rdram, K::margin));
            break;
        }
        if (out_of_heap) break;
        call(rdram, ctx, ovl1_func_800AAD30, {node, line});
        line_y += image_float(rdram, K::line_advance);
    }

    mips::sw(rdram, node + ModelNode::mesh_word, 0);
    call(rdram, ctx, func_80017E0C, {node + ModelNode::matrix});
    mips::set_fpr_s(ctx, 0, line_y);
}

[[gnu::noinline]] void ovl1_func_800AAAE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAAE8");
    const gpr node = support::checked("ovl1_func_800AAAE8", ctx->r[mips::a0], ModelNode::size);
    support::Frame frame(rdram, ctx, 0x20, 0x14);
    for (gpr line = mips::lw(rdram, node + ModelNode::meshes); line != 0;
         line = mips::lw(rdram, support::checked("ovl1_func_800AAAE8", line, 4))) {
        call(rdram, ctx, func_80012854, {line});
    }
}

[[gnu::noinline]] void ovl1_func_800AAB24(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAB24");
    constexpr const char* routine = "ovl1_func_800AAB24";
    const gpr node = support::checked(routine, ctx->r[mips::a0], ModelNode::size);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    gpr line = mips::lw(rdram, node + ModelNode::meshes);
    while (line != 0) {
        support::checked(routine, line, L::size);
        const gpr next = mips::lw(rdram, line + ModelMesh::next);
        const gpr vertices = mips::lw(rdram, line + L::kept_vertices);
        if (vertices != 0) call(rdram, ctx, func_8000227C, {vertices});
        call(rdram, ctx, func_8000227C, {line});
        line = next;
    }
    call(rdram, ctx, func_8000227C, {mips::sx32(support::load(rdram, TextScene::glyph_quad_block))});
}
