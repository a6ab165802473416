// The commands every mesh list shares: the render mode at its head, the
// material set-ups of opaque and of translucent primitives, and one
// triangle or quad with its vertices and colours in the open batches.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"
#include "display_list/display_list_writer.h"
#include "models/models.h"
#include "models/models_support.h"
#include "records/display_list.h"
#include "records/display_list_commands.h"
#include "records/render_state.h"
#include "records/textures.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::stack_arg;
using namespace translated::display_list;
using namespace translated::models;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

gpr rs(std::uint32_t field) { return addr(RenderState::at(field)); }
std::uint32_t rs_byte(std::uint8_t* rdram, std::uint32_t field) { return mips::lo32(mips::lbu(rdram, rs(field))); }

// A mesh can opt out through its own flag; otherwise the byte in the render state decides. The
// render mode, the combiner choice and the primitive colour all ask here, so they agree for a
// given mesh.
bool mesh_mode_on(std::uint8_t* rdram, std::uint32_t mesh_flags) {
    return (mesh_flags & ModelMesh::no_mesh_mode) == 0 && rs_byte(rdram, RenderState::mesh_mode) != 0;
}

void put(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, cmd::Words words) {
    write_at_dl_write_ptr(rdram, ctx, routine, words);
}

// A writer of the texture group or the render state that takes the write
// pointer in a0 and hands the next one back, at dl_write_ptr.
void call_writer(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, gpr b, gpr c) {
    // Reads the pointer, passes it as the first argument and stores the result, so commands from
    // put() and from the writers follow one another in the same list.
    mips::sw(rdram, addr(dl_write_ptr), call(rdram, ctx, fn, {mips::lw(rdram, addr(dl_write_ptr)), b, c}));
}

}  // namespace

// Works on the write address it is given and returns the next one, without touching dl_write_ptr;
// the caller has to carry the result on. It also resets the two bytes by which the material
// set-ups tell whether the mode has changed.
[[gnu::noinline]] void func_8000B63C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000B63C");
    const char* routine = "func_8000B63C";
    gpr w = ctx->r[mips::a0];
    const std::uint32_t flags = mips::lo32(ctx->r[mips::a1]);
    const gpr kind = checked(routine, ctx->r[mips::a2], 1);
    const gpr id = checked(routine, ctx->r[mips::a3], 1);
    w = put_command(rdram, routine, w, cmd::pipe_sync());
    const bool d_flag = (flags & ModelMesh::render_mode_d) != 0;
    // S gathers geometry-mode bits to set, C those to clear, R the render-mode word. A bit goes
    // into exactly one of S and C, so the outcome does not depend on earlier state. Flags of 0
    // with the mesh mode off give S = 1, C = 0x11000 and R = 0x82000 before the blend words.
    std::uint32_t S = d_flag ? 0x1000 : 0, C = d_flag ? 0 : 0x1000;
    std::uint32_t R = d_flag ? 0 : 0x80000;
    if ((flags & ModelMesh::render_mode_c) == 0) R += 0x2000;
    if ((flags & ModelMesh::constant_depth) != 0) {
        w = put_command(rdram, routine, w, cmd::depth_source(4));
        // The depth is cut to a whole number and put in the upper half of the second word: 100.7
        // gives 100, then 0x00640000. Just its low 16 bits survive the shift.
        // ModelWalk::primitive_depth has to be set before this call.
        const std::uint32_t d =
            mips::trunc_u_s(translated::support::load_float(rdram, addr(ModelWalk::primitive_depth)),
                            translated::support::image_float(rdram, ModelData::depth_threshold));
        w = put_command(rdram, routine, w, {0xEE000000, d << 16});
        C |= 1;
    } else {
        w = put_command(rdram, routine, w, cmd::depth_source(0));
        S |= 1;
    }
    // The index counts from 1, and 0 means the word in the render state. Index 3 reads the table
    // at offset 8. The second blend word works the same way.
    const std::uint32_t a = (flags >> ModelMesh::blend_a_shift) & ModelMesh::blend_index_mask;
    R |= a != 0 ? translated::support::load(rdram, RenderStateData::blend_words_a + 4 * (a - 1))
                : mips::load_u32(rdram, rs(RenderState::blend_word_a));
    const std::uint32_t b = (flags >> ModelMesh::blend_b_shift) & ModelMesh::blend_index_mask;
    R |= b != 0 ? translated::support::load(rdram, RenderStateData::blend_words_b + 4 * (b - 1))
                : mips::load_u32(rdram, rs(RenderState::blend_word_b));
    if (mesh_mode_on(rdram, flags)) {
        S |= 0x10000;
        // Bit 0x80 of this byte marks the mesh mode; func_8000BB50 tests it before it replaces the
        // byte with 1.
        mips::sb(rdram, rs(RenderState::mesh_render_mode), 0x82);
    } else {
        C |= 0x10000;
        mips::sb(rdram, rs(RenderState::mesh_render_mode), 1);
    }
    // Either mask can be empty, and then its command is left out: S is 0 for a constant-depth mesh
    // without render_mode_d and with the mesh mode off.
    if (S != 0) w = put_command(rdram, routine, w, cmd::set_geometry_mode(S));
    if (C != 0) w = put_command(rdram, routine, w, cmd::clear_geometry_mode(C));
    const cmd::Long2 merge = cmd::merge_render_mode(R);
    checked(routine, w, sizeof(merge.words));
    for (std::uint32_t i = 0; i < 4; ++i) mips::store_u32(rdram, w + 4 * i, merge.words[i]);
    w = mips::addu(w, sizeof(merge.words));
    // Maps the two-bit field to a variant: 1 gives 0, 2 gives 2, 3 gives 1. Field 0 gives 0xFF,
    // which means take the copy kept in the render state.
    static constexpr std::uint32_t variants[4] = {0xFF, 0, 2, 1};
    const std::uint32_t v = variants[(flags >> ModelMesh::variant_shift) & ModelMesh::variant_mask];
    mips::sb(rdram, rs(RenderState::render_mode_variant),
             v == 0xFF ? rs_byte(rdram, RenderState::render_mode_variant_copy) : v);
    // Later set-ups compare against these bytes, so they start from fixed values rather than from
    // what an earlier list left.
    mips::sb(rdram, id, ModelWalk::first_mode_state);
    mips::sb(rdram, kind, ModelWalk::first_texture_kind);
    ctx->r[mips::v0] = w;
}

// Texture or plain shading is written for each material, but the costlier render mode just when
// the mode byte or the alpha-compare byte differs from what the caller's two bytes last noted.
[[gnu::noinline]] void func_8000B8A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000B8A4");
    const char* routine = "func_8000B8A4";
    const std::uint32_t m = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr flags = ctx->r[mips::a1];
    const gpr s = ctx->r[mips::a2];
    const gpr id = checked(routine, ctx->r[mips::a3], 1);
    // The fifth argument is found from the caller's stack pointer, so it is read before the frame
    // opens.
    const gpr kind = checked(routine, stack_arg(rdram, ctx, 0), 1);
    Frame frame(rdram, ctx, 0x20, 0x1C);
    std::uint32_t record = 0;
    const auto note_mode = [&] {
        mips::sb(rdram, id, mips::lbu(rdram, rs(RenderState::mesh_render_mode)));
        mips::sb(rdram, kind, mips::lbu(rdram, addr(texture_alpha_compare)));
    };
    if (texture_of_material(rdram, m, record) && (s & 8) == 0) {
        put(rdram, ctx, routine, cmd::pipe_sync());
        call_writer(rdram, ctx, func_8001C8C4, record, s);
        // Compared after the texture writer has run, so that whatever it left in the two state
        // bytes is what counts.
        if (mips::lbu(rdram, id) != mips::lbu(rdram, rs(RenderState::mesh_render_mode)) ||
            mips::lbu(rdram, kind) != mips::lbu(rdram, addr(texture_alpha_compare))) {
            call_writer(rdram, ctx, func_8001DBE0, flags, s);
            note_mode();
        }
        return;
    }
    put(rdram, ctx, routine, cmd::pipe_sync());
    // Cleared before the comparison, so that testing the noted byte against 0 below is the same
    // test as in the textured case.
    mips::sb(rdram, addr(texture_alpha_compare), 0);
    if (mips::lbu(rdram, id) != mips::lbu(rdram, rs(RenderState::mesh_render_mode)) || mips::lbu(rdram, kind) != 0) {
        put(rdram, ctx, routine, cmd::alpha_compare(0));
        call_writer(rdram, ctx, func_8001DBE0, flags, s);
        note_mode();
    }
    put(rdram, ctx, routine, cmd::combine(cmd::shade_combine));
    put(rdram, ctx, routine, cmd::texture_off());
}

[[gnu::noinline]] void func_8000BB50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000BB50");
    const char* routine = "func_8000BB50";
    const std::uint32_t m = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t flags = mips::lo32(ctx->r[mips::a1]);
    // Bit 1 is added for the writers; the untextured test on bit 8 is unaffected, as 8 becomes 9.
    const gpr s = ctx->r[mips::a2] | 1;
    const gpr id = checked(routine, ctx->r[mips::a3], 1);
    Frame frame(rdram, ctx, 0x20, 0x1C);
    std::uint32_t record = 0;
    const auto mode_byte = [&] { return mips::lbu(rdram, rs(RenderState::mesh_render_mode)); };
    if (texture_of_material(rdram, m, record) && (s & 8) == 0) {
        put(rdram, ctx, routine, cmd::pipe_sync());
        call_writer(rdram, ctx, func_8001C8C4, record, s);
        if (mips::lbu(rdram, id) != mode_byte()) {
            call_writer(rdram, ctx, func_8001DDA4, flags, s);
            mips::sb(rdram, id, mode_byte());
        }
        return;
    }
    // A mode byte with bit 0x80, such as 0x82, is kept; another value, such as 2, becomes 1. This
    // precedes the comparison, which has to see the final byte.
    if ((mode_byte() & 0x80) == 0) mips::sb(rdram, rs(RenderState::mesh_render_mode), 1);
    // There is no texture-kind byte to compare with here, so alpha compare is switched off each
    // time.
    put(rdram, ctx, routine, cmd::alpha_compare(0));
    if (mips::lbu(rdram, id) != mode_byte()) {
        put(rdram, ctx, routine, cmd::pipe_sync());
        call_writer(rdram, ctx, func_8001DDA4, flags, s);
        mips::sb(rdram, id, mode_byte());
    }
    // With the mesh mode on, alpha comes from the primitive colour, which func_8000AAE8 sets for
    // each translucent primitive.
    put(rdram, ctx, routine,
        cmd::combine(mesh_mode_on(rdram, flags) ? cmd::shade_primitive_alpha_combine : cmd::shade_combine));
    put(rdram, ctx, routine, cmd::texture_off());
}

// Mode changes go out first, through dl_write_ptr. From the vertex call on, the address is carried
// in wp and stored at the end, so a put() in between would write at an outdated place. The
// returned flags are the `previous` argument for the next primitive.
[[gnu::noinline]] void func_8000AAE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000AAE8");
    const char* routine = "func_8000AAE8";
    const Primitive p = primitive_at(rdram, routine, ctx->r[mips::a0]);
    const gpr mesh = checked(routine, ctx->r[mips::a1], ModelMesh::size);
    const std::uint32_t previous = mips::lo32(ctx->r[mips::a2]);
    const gpr view = ctx->r[mips::a3];
    // Four 4-byte vertex destinations fill 0x20 to 0x2F, and the slot bytes follow at 0x30.
    constexpr std::int32_t dest_slot = 0x20, slots_slot = 0x30;
    Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr dest = frame.slot(dest_slot), slots = frame.slot(slots_slot);
    const std::uint32_t f = p.flags;
    const std::uint32_t mesh_flags = mips::load_u32(rdram, mesh + ModelMesh::flags);
    const gpr state = mips::lw(rdram, mesh + ModelMesh::state);
    const bool quad = (f & MeshPrimitive::quad) != 0;
    const bool textured = (f & MeshPrimitive::textured) != 0;

    if ((state & ModelMesh::record_mode) != 0) append_record(rdram, ctx, routine, primitive_records, func_80008580, p.at);
    // The exclusive or leaves the culling bit set just when it differs from the previous
    // primitive, so a run of like primitives needs one command.
    if (((previous ^ f) & MeshPrimitive::no_culling) != 0) {
        put(rdram, ctx, routine,
            (f & MeshPrimitive::no_culling) != 0 ? cmd::clear_geometry_mode(0x2000) : cmd::set_geometry_mode(0x2000));
    }
    if ((f & MeshPrimitive::translucent) != 0 && mesh_mode_on(rdram, mesh_flags)) {
        // The fourth byte of the first colour serves as alpha for the whole primitive.
        put(rdram, ctx, routine, cmd::primitive_colour(mips::lo32(mips::lbu(rdram, p.colour_list + 3))));
    }
    gpr wp = call(rdram, ctx, func_80008AF4, {mips::lw(rdram, addr(dl_write_ptr)), dest, slots, p.vertices}, {p.indices, state});
    const std::uint32_t c = p.colours;
    // The colours of one primitive must lie in one batch. If they do not fit, func_8000A9D0 is
    // called, and the count and data address are read afterwards, not before.
    if (mips::lbu(rdram, addr(BatchState::colour_count)) + c > BatchState::colour_slots) {
        wp = call(rdram, ctx, func_8000A9D0, {wp, state});
    }
    const std::uint32_t base = 4 * mips::lo32(mips::lbu(rdram, addr(BatchState::colour_count)));
    // Byte offsets of the corners' colours. With 5 colours in use, base is 20 and a four-colour
    // quad gets 20, 24, 28 and 32, leaving the count at 9. A single colour gives base for each
    // corner.
    const std::uint32_t o1 = base, o2 = c > 1 ? base + 4 : base, o3 = c > 1 ? base + 8 : base;
    const std::uint32_t o4 = quad && c == 4 ? base + 12 : base;
    const gpr colour_dest = mips::addu(mips::lw(rdram, addr(BatchState::colour_data)), base);
    mips::sb(rdram, addr(BatchState::colour_count), base / 4 + c);
    for (std::uint32_t i = 0; i < p.vertices; ++i) {
        write_vertex(rdram, routine, mesh, mips::lo32(mips::lhu(rdram, p.indices + 2 * i)), mips::lw(rdram, dest + 4 * i),
                     ModelData::vertex_scale);
    }
    const std::uint32_t size = textured ? 32 : 16;
    // The command is written as one piece, so room for its full size is made first; wp may come
    // back changed. Texture coordinates double it to 32 bytes, of which a triangle fills 28.
    wp = make_room(rdram, ctx, routine, wp, size);
    checked(routine, wp, size);
    const auto slot_of = [&](std::uint32_t i) { return mips::lo32(mips::lbu(rdram, slots + i)); };
    const cmd::Long2 command = quad ? cmd::quad(slot_of(0), slot_of(1), slot_of(2), slot_of(3), 0, textured)
                                    : cmd::triangle(slot_of(0), slot_of(1), slot_of(2), 0, textured);
    mips::store_u32(rdram, wp, command.words[0]);
    mips::store_u32(rdram, wp + 4, command.words[1]);
    mips::store_u32(rdram, wp + 8, cmd::colour_offsets(o1, o2, o3, o4));
    if (textured) {
        const bool floats = (mips::lhu(rdram, p.at + MeshPrimitive::coordinate_kind) & MeshPrimitive::float_coordinates) != 0;
        const float scale = translated::support::image_float(rdram, ModelData::coordinate_scale);
        for (std::uint32_t i = 0; i < p.vertices; ++i) {
            std::uint32_t word;
            if (floats) {
                const gpr st = p.coordinates + 8 * i;
                // Scaled coordinates are cut to whole numbers and packed, s above t: 64 and -32
                // give 0x0040FFE0. The mask keeps a negative t from spilling into s. Coordinates
                // that are not floats are already packed and are copied as they are.
                const std::uint32_t s = mips::trunc_w_s(translated::support::load_float(rdram, st) * scale);
                const std::uint32_t t = mips::trunc_w_s(translated::support::load_float(rdram, st + 4) * scale);
                word = (s & 0xFFFF) << 16 | (t & 0xFFFF);
            } else {
                word = mips::load_u32(rdram, p.coordinates + 4 * i);
            }
            mips::store_u32(rdram, wp + 16 + 4 * i, word);
        }
    }
    write_colours(rdram, ctx, routine, p, colour_dest, mesh, view);
    mips::sw(rdram, addr(dl_write_ptr), mips::addu(wp, size));
    ctx->r[mips::v0] = mips::sx32(f);
}
