// The allocators of the five chains, the pointing of the chain slots at the
// frame parity, the frame release and the deferred release of cached mesh
// chains.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using namespace translated::display_list;
using namespace translated::records;

namespace {

gpr parity(std::uint8_t* rdram) { return mips::lbu(rdram, addr(RenderState::at(RenderState::frame_parity))); }

// A side allocation: the block goes on the front of the chain whose head word
// the slot word names; dl_block_end and dl_write_ptr stay.
void side_allocation(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t slot_word) {
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr block = take_block(rdram, ctx, routine);
    const gpr head_word = checked(routine, mips::lw(rdram, addr(slot_word)), 4);
    const gpr head = mips::lw(rdram, head_word);
    if (head != 0) set_block_previous(rdram, routine, head, block);
    set_block_next(rdram, routine, block, head);
    mips::sw(rdram, head_word, block);
    ctx->r[mips::v0] = mips::addu(block, DisplayListBlock::data);
}

}  // namespace

[[gnu::noinline]] void func_80008020(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80008020");
    const gpr offset = 4 * parity(rdram);
    mips::sw(rdram, addr(dl_head_slot), addr(dl_main_heads) + offset);
    mips::sw(rdram, addr(dl_tail_slot), addr(dl_main_tails) + offset);
    mips::sw(rdram, addr(dl_side_a_slot), addr(dl_side_a_heads) + offset);
    mips::sw(rdram, addr(dl_side_b_slot), addr(dl_side_b_heads) + offset);
    mips::sw(rdram, addr(dl_side_d_slot), addr(dl_side_d_heads) + offset);
    mips::sw(rdram, addr(dl_side_c_slot), addr(dl_side_c_heads) + offset);
}

[[gnu::noinline]] void func_800080D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800080D4");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr offset = 4 * parity(rdram);
    // The tail word is only read while the head is not 0, so it stays.
    for (std::uint32_t heads : {dl_main_heads, dl_side_a_heads, dl_side_b_heads, dl_side_d_heads, dl_side_c_heads}) {
        release_chain(rdram, "func_800080D4", mips::lw(rdram, addr(heads) + offset));
    }
    for (std::uint32_t heads : {dl_main_heads, dl_side_a_heads, dl_side_b_heads, dl_side_d_heads, dl_side_c_heads}) {
        mips::sw(rdram, addr(heads) + offset, 0);
    }
    func_80008020(rdram, ctx);
}

[[gnu::noinline]] void func_80008338(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80008338");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    const char* routine = "func_80008338";
    const gpr block = take_block(rdram, ctx, routine);
    const gpr head_word = checked(routine, mips::lw(rdram, addr(dl_head_slot)), 4);
    const gpr tail_word = checked(routine, mips::lw(rdram, addr(dl_tail_slot)), 4);
    if (mips::lw(rdram, head_word) != 0) {
        const gpr tail = mips::lw(rdram, tail_word);
        set_block_next(rdram, routine, tail, block);
        set_block_previous(rdram, routine, block, tail);
    } else {
        mips::sw(rdram, head_word, block);
    }
    set_block_next(rdram, routine, block, 0);
    mips::sw(rdram, tail_word, block);
    mips::sw(rdram, addr(dl_block_end), mips::addu(block, DisplayListBlock::end));
    ctx->r[mips::v0] = mips::addu(block, DisplayListBlock::data);
}

[[gnu::noinline]] void func_80008418(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80008418");
    side_allocation(rdram, ctx, "func_80008418", dl_side_a_slot);
}

[[gnu::noinline]] void func_800084CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800084CC");
    side_allocation(rdram, ctx, "func_800084CC", dl_side_b_slot);
}

[[gnu::noinline]] void func_80008580(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80008580");
    side_allocation(rdram, ctx, "func_80008580", dl_side_c_slot);
}

[[gnu::noinline]] void func_80008634(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80008634");
    side_allocation(rdram, ctx, "func_80008634", dl_side_d_slot);
}

namespace {

// The words of a deferred record in the order they are released: the
// command chain, then the two vertex copies and the two colour copies paired
// by copy, then the position and primitive records.
constexpr std::uint32_t release_order[] = {0x00, 0x04, 0x0C, 0x08, 0x10, 0x18, 0x14};

// Where each record word comes from in the mesh.
constexpr std::uint32_t mesh_words[DeferredRelease::words] = {
    ModelMesh::command_head,      ModelMesh::vertex_chains, ModelMesh::vertex_chains + 4, ModelMesh::colour_chains,
    ModelMesh::colour_chains + 4, ModelMesh::primitive_records, ModelMesh::position_records,
};

}  // namespace

[[gnu::noinline]] void func_800086E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800086E8");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // The count comes from RDRAM: more than the table holds would read past it.
    const gpr count = mips::lhu(rdram, addr(DeferredRelease::count));
    const gpr records = count > DeferredRelease::capacity ? DeferredRelease::capacity : count;
    for (gpr k = 0; k < records; ++k) {
        const gpr record = addr(DeferredRelease::at(static_cast<std::uint32_t>(k)));
        for (std::uint32_t word : release_order) {
            release_chain(rdram, "func_800086E8", mips::lw(rdram, record + word));
        }
    }
    mips::sh(rdram, addr(DeferredRelease::count), 0);
}

[[gnu::noinline]] void func_80012854(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012854");
    const gpr mesh = checked("func_80012854", ctx->r[mips::a0], ModelMesh::size);
    const gpr flags = mips::lw(rdram, mesh + ModelMesh::flags);
    const gpr count = mips::lhu(rdram, addr(DeferredRelease::count));
    if ((flags & ModelMesh::kept_lists) == 0 || count >= DeferredRelease::capacity) {
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sh(rdram, addr(DeferredRelease::count), count + 1);
    const gpr record = addr(DeferredRelease::at(static_cast<std::uint32_t>(count)));
    for (std::uint32_t i = 0; i < DeferredRelease::words; ++i) {
        mips::sw(rdram, record + 4 * i, mips::lw(rdram, mesh + mesh_words[i]));
    }
    mips::sw(rdram, mesh + ModelMesh::flags, flags & ~gpr{ModelMesh::keep_lists | ModelMesh::kept_lists});
    ctx->r[mips::v0] = 1;
}
