// The setters of the render state that the game's screen code calls between
// frames, and the two writers of the cycle-type and render-mode commands.
#include <bit>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_frame.h"
#include "display_list/display_list_writer.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using translated::support::stack_arg;
using namespace translated::display_list;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// RDRAM address of a render-state field, given the field's offset.
gpr rs(std::uint32_t field) { return addr(RenderState::at(field)); }

// Takes the low bytes of a0, a1 and a2 into three bytes in a row. Unlike store_byte it leaves v0
// alone, so its callers set their own result.
void store_rgb(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t field) {
    mips::sb(rdram, rs(field), ctx->r[mips::a0]);
    mips::sb(rdram, rs(field + 1), ctx->r[mips::a1]);
    mips::sb(rdram, rs(field + 2), ctx->r[mips::a2]);
}

// Stores the low byte of a0 and also sets the result 1 for the setter that calls it.
void store_byte(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t field) {
    mips::sb(rdram, rs(field), ctx->r[mips::a0]);
    ctx->r[mips::v0] = 1;
}

// A table word by the low byte of a0.
void store_table_word(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t table, std::uint32_t field) {
    // An argument of 0x102 counts as index 2 and reads the word 8 bytes into the table.
    const gpr index = ctx->r[mips::a0] & 0xFF;
    mips::sw(rdram, rs(field), mips::lw(rdram, addr(table) + 4 * index));
    ctx->r[mips::v0] = 1;
}

}  // namespace

// Zeroes a mesh's state and frame stamp. The check covers the whole mesh and comes before either
// write.
[[gnu::noinline]] void func_80012900(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012900");
    const gpr mesh = checked("func_80012900", ctx->r[mips::a0], ModelMesh::size);
    mips::sw(rdram, mesh + ModelMesh::state, 0);
    mips::sw(rdram, mesh + ModelMesh::frame_stamp, 0);
    ctx->r[mips::v0] = 1;
}

// Resets the cached texture-load lists through func_8001C4CC and answers 1 whatever that call
// leaves in v0.
[[gnu::noinline]] void func_80012910(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012910");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    func_8001C4CC(rdram, ctx);
    ctx->r[mips::v0] = 1;
}

// Sets the fog colour and both fog distances. Red, green and blue come in a0 to a2, the near
// distance as float bits in a3, and the density as float bits in the first stack word.
[[gnu::noinline]] void func_80012930(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012930");
    store_rgb(rdram, ctx, RenderState::fog_colour);
    const float near = std::bit_cast<float>(mips::lo32(ctx->r[mips::a3]));
    const float density = std::bit_cast<float>(mips::lo32(stack_arg(rdram, ctx, 0)));
    mips::store_u32(rdram, rs(RenderState::fog_near), std::bit_cast<std::uint32_t>(near));
    // The denser the fog, the closer its far end: doubling the density halves the distance beyond
    // near. If the scale were 100, a near of 10 and a density of 4 would put far at 35.
    const float far = near + image_float(rdram, RenderStateData::fog_distance_scale) / density;
    mips::store_u32(rdram, rs(RenderState::fog_far), std::bit_cast<std::uint32_t>(far));
    ctx->r[mips::v0] = 1;
}

// Changes the colour alone; the near and far distances keep their values.
[[gnu::noinline]] void func_8001296C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001296C");
    store_rgb(rdram, ctx, RenderState::fog_colour);
    ctx->r[mips::v0] = 1;
}

// write_render_mode reads this byte as zero or not zero; a mesh can opt out of it with its
// no_mesh_mode flag.
[[gnu::noinline]] void func_80012988(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012988");
    store_byte(rdram, ctx, RenderState::mesh_mode);
}

// Sets the clear colour, which func_80011DB8 starts at black.
[[gnu::noinline]] void func_80012998(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012998");
    store_rgb(rdram, ctx, RenderState::clear_colour);
    ctx->r[mips::v0] = 1;
}

// Graphics set-up starts this byte at 1.
[[gnu::noinline]] void func_800129B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800129B4");
    store_byte(rdram, ctx, RenderState::clear_enable);
}

// Set-up starts this byte at 1 when there is a depth image and at 0 when there is none.
[[gnu::noinline]] void func_800129C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800129C4");
    store_byte(rdram, ctx, RenderState::depth_clear);
}

// Separate from the depth byte, so colour and depth clearing can be set independently; set-up
// starts it at 1.
[[gnu::noinline]] void func_800129D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800129D4");
    store_byte(rdram, ctx, RenderState::colour_clear);
}

// Stores the whole word, not a byte. Set-up leaves 0 here, meaning no list.
[[gnu::noinline]] void func_800129E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800129E4");
    mips::sw(rdram, addr(clear_rectangle_list), ctx->r[mips::a0]);
    ctx->r[mips::v0] = 1;
}

// Turns the borders on. a0 is the mode, a1 to a3 and the first stack word are the four halfwords
// of the view rectangle, and the next three stack words are the border colour.
[[gnu::noinline]] void func_800129F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800129F4");
    mips::sb(rdram, rs(RenderState::border_enable), 1);
    mips::sh(rdram, rs(RenderState::view_rectangle), ctx->r[mips::a1]);
    mips::sh(rdram, rs(RenderState::view_rectangle + 2), ctx->r[mips::a2]);
    mips::sh(rdram, rs(RenderState::view_rectangle + 4), ctx->r[mips::a3]);
    mips::sh(rdram, rs(RenderState::view_rectangle + 6), stack_arg(rdram, ctx, 0));
    mips::sb(rdram, rs(RenderState::border_mode), ctx->r[mips::a0]);
    // The count starts again even when the borders were already on.
    mips::sb(rdram, rs(RenderState::borders_drawn), 0);
    mips::sb(rdram, rs(RenderState::border_colour), stack_arg(rdram, ctx, 1));
    mips::sb(rdram, rs(RenderState::border_colour + 1), stack_arg(rdram, ctx, 2));
    mips::sb(rdram, rs(RenderState::border_colour + 2), stack_arg(rdram, ctx, 3));
    ctx->r[mips::v0] = 1;
}

// Clears the enable byte and nothing else. Rectangle, mode and colour stay behind, but
// func_800129F4 writes them all again when it turns the borders on.
[[gnu::noinline]] void func_80012A40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012A40");
    mips::sb(rdram, rs(RenderState::border_enable), 0);
    ctx->r[mips::v0] = 1;
}

// Replaces the first blend word, which set-up fills with a fixed default, by a word chosen from
// its table.
[[gnu::noinline]] void func_80012A50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012A50");
    store_table_word(rdram, ctx, RenderStateData::blend_words_a, RenderState::blend_word_a);
}

// The same for the second blend word, from a table of its own; set-up starts that word at 0.
[[gnu::noinline]] void func_80012A78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012A78");
    store_table_word(rdram, ctx, RenderStateData::blend_words_b, RenderState::blend_word_b);
}

namespace {

// The render-mode writers' shared steps: the table index from the mesh
// flags, the mode bits and the render state, the cycle type, then the
// render mode from the table under the mask.
struct RenderModeRule {
    // Passed on to write_command, so the commands are written under the name of the routine that
    // was called.
    const char* routine;
    // Base address of the table, whose entries hold two words each.
    std::uint32_t table;
    bool masked;  // the first writer's bit-13 and bit-6 masks
};

// Builds a table index bit by bit and writes two commands, the cycle type and then the render
// mode. Bits 0 and 1 come from the mesh flags, bit 2 from a2, bit 3 from mesh mode, bit 4 from
// two-cycle drawing and bit 5 from the variant. Flags a and mesh mode with two cycles and variant
// 1 give 1 + 8 + 16 + 32 = entry 57. a0 is the write position, returned advanced in v0.
void write_render_mode(std::uint8_t* rdram, RegisterContext* ctx, const RenderModeRule& rule) {
    gpr wp = ctx->r[mips::a0];
    const std::uint32_t f = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t g = mips::lo32(ctx->r[mips::a2]);
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    std::uint32_t mask = 0xFFFFFFFF;
    // With texture alpha compare on, the first writer drops bit 13 from whatever mode the table
    // gives.
    if (rule.masked && mips::lbu(rdram, addr(texture_alpha_compare)) != 0) mask &= ~(1u << 13);
    const bool mesh_mode = mips::lbu(rdram, rs(RenderState::mesh_mode)) != 0;
    std::uint32_t i = 0;
    if ((f & ModelMesh::no_mesh_mode) == 0 && mesh_mode) i = 8;
    // True when bit 2 is set and bit 4 is clear: 0x04 passes, 0x14 and 0x10 do not.
    if ((g & 0x14) == 4) i |= 4;
    const gpr variant = mips::lbu(rdram, rs(RenderState::render_mode_variant));
    // Variants 1 and 2 share the upper half of the table; 2 differs just by dropping bit 6, and
    // that in the first writer alone.
    if (variant == 2) {
        i |= 0x20;
        if (rule.masked) mask &= ~(1u << 6);
    } else if (variant == 1) {
        i |= 0x20;
    }
    if ((f & ModelMesh::render_mode_a) != 0) i |= 1;
    if ((f & ModelMesh::render_mode_b) != 0) i |= 2;
    // The top bit of the byte is ignored, so 0x02 and 0x82 both choose two cycles.
    if ((mips::lbu(rdram, rs(RenderState::mesh_render_mode)) & 0x7F) == 2) {
        wp = write_command(rdram, ctx, rule.routine, wp, cmd::cycle_type(cmd::two_cycles));
        // The 8 inside 0x18 is already set whenever this side is chosen, so the index is the same
        // as with 0x10 alone.
        i |= ((f & ModelMesh::no_mesh_mode) != 0 || !mesh_mode) ? 0x10 : 0x18;
    } else {
        wp = write_command(rdram, ctx, rule.routine, wp, cmd::cycle_type(cmd::one_cycle));
    }
    const gpr entry = addr(rule.table) + RenderModeTable::entry_size * i;
    // The two words of an entry are joined into one mode before the mask is applied, so a masked
    // bit is gone whichever word held it.
    const std::uint32_t value = (mips::load_u32(rdram, entry) | mips::load_u32(rdram, entry + 4)) & mask;
    wp = write_command(rdram, ctx, rule.routine, wp, cmd::render_mode(value));
    ctx->r[mips::v0] = wp;
}

}  // namespace

// The writer for the first table, with the bit 13 and bit 6 masks in force.
[[gnu::noinline]] void func_8001DBE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001DBE0");
    write_render_mode(rdram, ctx, {"func_8001DBE0", RenderModeTable::first, true});
}

// The writer for the second table. No mask applies, so the mode is written just as the table holds
// it, even with alpha compare on or variant 2.
[[gnu::noinline]] void func_8001DDA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001DDA4");
    write_render_mode(rdram, ctx, {"func_8001DDA4", RenderModeTable::second, false});
}
