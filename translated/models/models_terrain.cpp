// Terrain meshes: one patch command per terrain patch, which the microcode
// expands into its grid of height and colour samples, written after the
// mesh's render mode with a material set-up whenever the material changes;
// and the refresh that rewrites, in place, the commands of changed patches.
#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"
#include "display_list/display_list_writer.h"
#include "models/models.h"
#include "models/models_support.h"
#include "records/display_list.h"
#include "records/display_list_commands.h"
#include "records/render_state.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using namespace translated::display_list;
using namespace translated::models;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// Both patch loops start from this value, so the first patch that names another material gets its
// texture width looked up, and in the build its material set-up too.
constexpr std::uint32_t no_material = 0xFFFF;
// Room is asked for, the address checked and the write pointer moved by this one figure, so it has
// to match the number of words store_command writes.
constexpr std::uint32_t command_bytes = 4 * cmd::terrain_patch_words;

std::uint32_t u8_at(std::uint8_t* rdram, gpr at) { return mips::lo32(mips::lbu(rdram, at)); }
std::uint32_t u16_at(std::uint8_t* rdram, gpr at) { return mips::lo32(mips::lhu(rdram, at)); }
// Sign-extended: a stored 0xFFFF comes back as 0xFFFFFFFF, so whoever packs it must mask or shift
// the upper bits away.
std::uint32_t s16_at(std::uint8_t* rdram, gpr at) { return mips::lo32(mips::lh(rdram, at)); }

// True when the shift and the four word1 bytes all equal compact_shift and the tested halfwords
// are 0. The compact command spends words 1 to 6 on samples and has no place for those fields, so
// one differing value sends the patch to the general form.
bool compact(std::uint8_t* rdram, gpr patch) {
    if (u8_at(rdram, patch + TerrainPatch::shift) != TerrainPatch::compact_shift) return false;
    if (u16_at(rdram, patch + TerrainPatch::word5_high) != 0) return false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (u8_at(rdram, patch + TerrainPatch::word1 + i) != TerrainPatch::compact_shift) return false;
        // Checks four halfwords in a row from word5_low on; word5_high was tested above.
        if (u16_at(rdram, patch + TerrainPatch::word5_low + 2 * i) != 0) return false;
    }
    return true;
}

// The signed first byte of height entry (r, c), or 0 (with one warning) for
// a grid outside RDRAM: asset files and mods name the grids.
std::uint32_t height_at(std::uint8_t* rdram, const char* routine, gpr grid, std::uint32_t r, std::uint32_t c) {
    // The address is formed with 32-bit wrap-around from whatever pointer the patch holds, so it
    // is tested for each sample and not once per grid.
    const gpr at = mips::addu(grid, r * TerrainPatch::height_pitch + c * TerrainPatch::height_entry);
    if (!mips::in_rdram(at, 1)) {
        warn_once(routine, "terrain patch whose height grid lies outside RDRAM; its samples are 0, grid", mips::lo32(grid));
        return 0;
    }
    return mips::lo32(mips::lb(rdram, at));
}

std::uint32_t colour_at(std::uint8_t* rdram, const char* routine, gpr grid, std::uint32_t r, std::uint32_t c) {
    const gpr at = mips::addu(grid, r * TerrainPatch::colour_pitch + c * TerrainPatch::colour_entry);
    // All four bytes must lie inside RDRAM, because a whole word is read.
    if (!mips::in_rdram(at, 4)) {
        warn_once(routine, "terrain patch whose colour grid lies outside RDRAM; its samples are 0, grid", mips::lo32(grid));
        return 0;
    }
    return mips::load_u32(rdram, at);
}

// The texture width of the material, 0 when its slot holds no loaded texture.
std::uint32_t texture_width(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t material) {
    std::uint32_t record = 0;
    if (!texture_of_material(rdram, material, record)) return 0;
    return mips::lo32(call(rdram, ctx, func_8001DB88, {record}));
}

// The patch's command in the compact or the general form.
void patch_command(std::uint8_t* rdram, const char* routine, gpr patch, std::uint32_t w, std::uint32_t out[10]) {
    const std::uint32_t s_low = u8_at(rdram, patch + TerrainPatch::grid_size_low);
    const std::uint32_t bit = u16_at(rdram, patch + TerrainPatch::bits);
    // Words 8 and 9 come from the same fields in both forms, so their parts are read before the
    // form is chosen.
    out[8] = u16_at(rdram, patch + TerrainPatch::word8_high) << 16 | u16_at(rdram, patch + TerrainPatch::word8_low);
    const std::uint32_t word9_high = u16_at(rdram, patch + TerrainPatch::word9_high) << 16;
    const std::uint32_t word9_low = s16_at(rdram, patch + TerrainPatch::word9_low);
    if (compact(rdram, patch)) {
        const gpr heights = mips::lw(rdram, patch + TerrainPatch::heights);
        const gpr colours = mips::lw(rdram, patch + TerrainPatch::colours);
        const auto h = [&](std::uint32_t r, std::uint32_t c) { return height_at(rdram, routine, heights, r, c); };
        out[0] = cmd::compact_terrain_word0(s_low, bit);
        // Each 16-bit half holds a height times 16. Heights -2 and 3 give 0xFFE00000 | 0x30 =
        // 0xFFE00030; the mask keeps the sign bits of the second height out of the first one's
        // half.
        out[1] = h(0, 0) << 20 | (h(0, 1) & 0xFFF) << 4;
        out[2] = h(1, 0) << 20 | (h(1, 1) & 0xFFF) << 4;
        out[3] = colour_at(rdram, routine, colours, 0, 0);
        out[4] = colour_at(rdram, routine, colours, 0, 1);
        out[5] = colour_at(rdram, routine, colours, 1, 0);
        out[6] = colour_at(rdram, routine, colours, 1, 1);
        // This is (w - 1) * 32 cut to 16 bits: a width of 32 gives 992, and a width of 0, for a
        // material without a loaded texture, gives 0xFFE0.
        out[7] = (w * 32 - 32) & 0xFFFF;
        // The mask leaves 14 bits before the shift, so the sum cannot carry into the upper half:
        // -1 becomes 0x3FFF and then 0xFFFC.
        out[9] = word9_high + ((word9_low & 0x3FFF) << 2);
        return;
    }
    // Both shifts are raw bytes and may exceed 31. Word 0 is given them unchanged, while the
    // shifts done here use their low five bits.
    const std::uint32_t g = u8_at(rdram, patch + TerrainPatch::shift);
    const std::uint32_t q = u8_at(rdram, patch + TerrainPatch::step_shift);
    const std::uint32_t s = u16_at(rdram, patch + TerrainPatch::grid_size);
    out[0] = cmd::terrain_patch_word0(g, q, s_low, bit);
    out[1] = 0;
    // The first byte ends up on top: bytes 1, 2, 3, 4 make 0x01020304.
    for (std::uint32_t i = 0; i < 4; ++i) out[1] = out[1] << 8 | u8_at(rdram, patch + TerrainPatch::word1 + i);
    // Here the command carries the two grid addresses themselves; no sample is read, so height_at
    // and colour_at play no part.
    out[2] = mips::load_u32(rdram, patch + TerrainPatch::heights);
    out[3] = mips::load_u32(rdram, patch + TerrainPatch::colours);
    // Samples a side when stepping by 2 to the q: s = 5 and q = 1 give (4 >> 1) + 1 = 3. The
    // signed shift makes s = 0 come out as -1 + 1 = 0.
    const std::uint32_t m = static_cast<std::uint32_t>(static_cast<std::int32_t>(s - 1) >> (q & 31)) + 1;
    // With s = 5 and m = 3 this is 25 << 16 | 9 << 2 = 0x00190024. The mask keeps the lower count
    // inside its half.
    out[4] = (s * s) << 16 | ((m * m) & 0x3FFF) << 2;
    out[5] = s16_at(rdram, patch + TerrainPatch::word5_high) << 16 | u16_at(rdram, patch + TerrainPatch::word5_low);
    out[6] = u16_at(rdram, patch + TerrainPatch::word6_high) << 16 | u16_at(rdram, patch + TerrainPatch::word6_low);
    // A grid of fewer than two samples a side has no step to spread the
    // texture over: the game divided by s - 1 there and stopped.
    std::uint32_t step = 0;
    if (s >= 2) {
        // For w = 32, g = 0 and s = 5 this is (31 << 5) / 4 = 248. The division is signed, so w =
        // 0 gives -32 / 4 = -8, stored as 0xFFF8.
        step = static_cast<std::uint32_t>(static_cast<std::int32_t>((w - 1) << ((g + 5) & 31)) /
                                          static_cast<std::int32_t>(s - 1));
    }
    out[7] = u16_at(rdram, patch + TerrainPatch::word7_high) << 16 | (step & 0xFFFF);
    out[9] = word9_high | ((word9_low << (g & 31)) & 0xFFFF);
}

// The whole range is checked before the first word is stored, so a bad address stops the routine
// with no half-written command.
void store_command(std::uint8_t* rdram, const char* routine, gpr at, const std::uint32_t words[10]) {
    checked(routine, at, command_bytes);
    for (std::uint32_t i = 0; i < cmd::terrain_patch_words; ++i) mips::store_u32(rdram, at + 4 * i, words[i]);
}

}  // namespace

// Builds a terrain mesh's display list: a new block is queued, the render mode is written, then
// the patches follow in link order, and an end command closes the list. When the mesh records, the
// address of each patch command is kept so that func_8000DC54 can find it again. The result is 1.
[[gnu::noinline]] void func_8000D58C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000D58C");
    const char* routine = "func_8000D58C";
    const gpr mesh = checked(routine, ctx->r[mips::a2], ModelMesh::size);
    // The hook runs before the frame is opened and before the mesh is changed, with the argument
    // registers as the caller set them.
    translated::support::game_hooks().terrain_build(rdram, ctx);
    constexpr std::int32_t kind_slot = 0x20, mode_slot = 0x21;
    Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr kind = frame.slot(kind_slot), mode = frame.slot(mode_slot);

    // func_8000FEE8 compares this stamp with the view's to tell that the lists were already made
    // for the current view.
    mips::sw(rdram, mesh + ModelMesh::frame_stamp, mips::lw(rdram, addr(RenderState::at(RenderState::view_stamp))));
    const std::uint32_t flags = start_build(rdram, mesh);
    // Read once after start_build, so the same answer governs the patch records and the 0 that
    // closes them.
    const bool recording = (mips::load_u32(rdram, mesh + ModelMesh::state) & ModelMesh::record_mode) != 0;
    const gpr list = call(rdram, ctx, func_80008338, {});
    mips::sw(rdram, mesh + ModelMesh::material_list, list);
    // Terrain has no depth-sorted list; queue_record takes this 0 as nothing to put in a bin.
    mips::sw(rdram, mesh + ModelMesh::depth_list, 0);
    // With no room in the queue the list is still built and stays in material_list; it is just not
    // queued here.
    if (queues_have_room(rdram, routine, true, false, false)) queue_deferred(rdram, list, mesh);
    mips::sw(rdram, addr(dl_write_ptr), call(rdram, ctx, func_8000B63C, {list, flags, kind, mode}));
    write_at_dl_write_ptr(rdram, ctx, routine, cmd::set_geometry_mode(0x2200));

    std::uint32_t material = no_material, w = 0;
    const gpr first = mips::lw(rdram, mesh + ModelMesh::geometry);
    LoopGuard guard(first, TerrainPatch::next);
    for (gpr patch = first; patch != 0; patch = mips::lw(rdram, patch + TerrainPatch::next)) {
        checked(routine, patch, TerrainPatch::size);
        const std::uint32_t m = u16_at(rdram, patch + TerrainPatch::material);
        // The comparison is with the previous patch alone: materials A, A, B cost two set-ups, A,
        // B, A cost three.
        if (m != material) {
            material = m;
            w = texture_width(rdram, ctx, m);
            call(rdram, ctx, func_8000B8A4, {m, flags, 0, mode}, {kind});
        }
        // The write pointer is read again because the material set-up writes to the same list. The
        // command goes to the address make_room returns, which need not be the one passed in.
        const gpr wp = make_room(rdram, ctx, routine, mips::lw(rdram, addr(dl_write_ptr)), command_bytes);
        std::uint32_t words[10];
        patch_command(rdram, routine, patch, w, words);
        store_command(rdram, routine, wp, words);
        // One record per patch, in link order. The refresh pairs records and patches by position,
        // so nothing else may be added to this chain in between.
        if (recording) append_record(rdram, ctx, routine, primitive_records, func_80008580, wp);
        mips::sw(rdram, addr(dl_write_ptr), mips::addu(wp, command_bytes));
        if (guard.looped(rdram, mips::lw(rdram, patch + TerrainPatch::next))) {
            warn_once(routine, "terrain patches whose links loop; the list ends in mesh", mips::lo32(mesh));
            break;
        }
    }
    write_at_dl_write_ptr(rdram, ctx, routine, cmd::end_list());
    if (recording) append_record(rdram, ctx, routine, primitive_records, func_80008580, 0);
    call(rdram, ctx, func_80008020, {});
    ctx->r[mips::v0] = 1;
}

// Rewrites the commands of patches marked changed, at the addresses recorded by the build. It
// relies on the patches still being linked in the order they had then.
[[gnu::noinline]] void func_8000DC54(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000DC54");
    const char* routine = "func_8000DC54";
    const gpr mesh = checked(routine, ctx->r[mips::a2], ModelMesh::size);
    Frame frame(rdram, ctx, 0x28, 0x24);
    mips::sw(rdram, mesh + ModelMesh::frame_stamp, mips::lw(rdram, addr(RenderState::at(RenderState::view_stamp))));
    const gpr chain = mips::lw(rdram, mesh + ModelMesh::primitive_records);
    if (chain != 0) {
        RecordReader records(rdram, routine, chain);
        std::uint32_t material = no_material, w = 0, record = 0;
        const gpr first = mips::lw(rdram, mesh + ModelMesh::geometry);
        LoopGuard guard(first, TerrainPatch::next);
        // A record is taken for unchanged patches too, which keeps the two lists in step. The
        // patch is tested first, so no record is read past the last patch.
        for (gpr patch = first; patch != 0 && records.next(record);
             patch = mips::lw(rdram, patch + TerrainPatch::next)) {
            checked(routine, patch, TerrainPatch::size);
            const std::uint32_t bits = u16_at(rdram, patch + TerrainPatch::bits);
            if ((bits & TerrainPatch::changed) != 0) {
                // Cleared before patch_command reads the halfword again for word 0, so the new
                // command does not carry the mark.
                mips::sh(rdram, patch + TerrainPatch::bits, bits & ~TerrainPatch::changed);
                const std::uint32_t m = u16_at(rdram, patch + TerrainPatch::material);
                if (m != material) {
                    material = m;
                    // Just the width is needed: the material set-up commands from the build are
                    // left as they stand.
                    w = texture_width(rdram, ctx, m);
                }
                std::uint32_t words[10];
                patch_command(rdram, routine, patch, w, words);
                store_command(rdram, routine, mips::sx32(record), words);
            }
            if (guard.looped(rdram, mips::lw(rdram, patch + TerrainPatch::next))) {
                warn_once(routine, "terrain patches whose links loop; the refresh ends in mesh", mips::lo32(mesh));
                break;
            }
        }
    }
    // Done even when there are no records, so the request does not come back at the next walk.
    mips::store_u32(rdram, mesh + ModelMesh::flags,
                    mips::load_u32(rdram, mesh + ModelMesh::flags) & ~ModelMesh::refresh_patches);
    ctx->r[mips::v0] = 1;
}
