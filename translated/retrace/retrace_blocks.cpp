// The free list of display-list blocks, the primitive and position records
// written into side-chain blocks and the reservation of colour slots.
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"
#include "retrace/retrace_internal.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using namespace translated::display_list;
using namespace translated::retrace;
using namespace translated::records;

[[gnu::noinline]] void func_80012B40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012B40");
    release_chain(rdram, "func_80012B40", ctx->r[mips::a0]);
}

// The count comes from walking the links, so the cost grows with the list and an empty list gives
// 0. Three free blocks give 3 * 264 = 792.
[[gnu::noinline]] void func_80012B88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012B88");
    gpr bytes = 0;
    for (gpr block = mips::lw(rdram, addr(free_blocks)); block != 0; block = block_next(rdram, "func_80012B88", block)) {
        bytes = mips::addu(bytes, DisplayListBlock::size);
    }
    ctx->r[mips::v0] = bytes;
}

[[gnu::noinline]] void func_80012BAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012BAC");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x10);
    // An empty list is refilled first: the chain that func_8001C560 returns goes through the same
    // release as in func_80012B40, and the head is then read again, because the release may have
    // changed it.
    if (mips::lw(rdram, addr(free_blocks)) == 0) {
        release_chain(rdram, "func_80012BAC", translated::support::call(rdram, ctx, func_8001C560, {}));
    }
    const gpr block = mips::lw(rdram, addr(free_blocks));
    // Nothing to recycle either: the game would read through address 0; no
    // block is the sound answer.
    if (block != 0) {
        // The second block becomes the head and loses its link back to the block being taken.
        // Nothing is written to the taken block itself, so it still holds its old next link when
        // the caller gets it.
        const gpr head = block_next(rdram, "func_80012BAC", block);
        mips::sw(rdram, addr(free_blocks), head);
        if (head != 0) set_block_previous(rdram, "func_80012BAC", head, 0);
    }
    ctx->r[mips::v0] = block;
}

[[gnu::noinline]] void func_80012C3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012C3C");
    if ((ctx->r[mips::a1] & ModelMesh::record_mode) == 0) return;
    // The tag fills the top byte and the low 24 bits of the value fill the rest: tag 0x12 with
    // value 0x80123456 gives 0x12123456. Masking the value first keeps its top byte from adding
    // into the tag.
    const gpr word = mips::addu(mips::sll(ctx->r[mips::a2], 24), ctx->r[mips::a0] & 0xFFFFFF);
    translated::support::Frame frame(ctx, 0x28);
    append_record(rdram, ctx, "func_80012C3C", position_records, func_80008634, word);
}

namespace {

// Shared body of func_80012DC0 and func_80012EBC, which differ only in the routine name they pass.
// Without the flag bit it returns before touching memory or registers.
void append_word_to_a(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    if ((ctx->r[mips::a0] & ModelMesh::record_mode) == 0) return;
    translated::support::Frame frame(ctx, 0x20);
    append_record(rdram, ctx, routine, primitive_records, func_80008580, ctx->r[mips::a1]);
}

void append_zero_to_a(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    if ((ctx->r[mips::a0] & ModelMesh::record_mode) == 0) return;
    translated::support::Frame frame(ctx, 0x20);
    append_record(rdram, ctx, routine, primitive_records, func_80008580, 0);
}

}  // namespace

[[gnu::noinline]] void func_80012DC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012DC0");
    append_word_to_a(rdram, ctx, "func_80012DC0");
}

[[gnu::noinline]] void func_80012E44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012E44");
    append_zero_to_a(rdram, ctx, "func_80012E44");
}

[[gnu::noinline]] void func_80012EBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012EBC");
    append_word_to_a(rdram, ctx, "func_80012EBC");
}

[[gnu::noinline]] void func_80012F40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012F40");
    append_zero_to_a(rdram, ctx, "func_80012F40");
}

[[gnu::noinline]] void func_80012FB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012FB8");
    gpr list = ctx->r[mips::a0];
    const gpr record = ctx->r[mips::a1];
    const gpr added = ctx->r[mips::a2];
    const gpr result = ctx->r[mips::a3];
    // The fifth argument lies at sp+16 on entry by the MIPS calling convention, so it is read
    // before the frame is set up.
    const gpr flags = mips::lw(rdram, ctx->r[mips::sp] + 16);
    translated::support::Frame frame(ctx, 0x28);
    const gpr n = added & 0xFF;
    gpr c = mips::lbu(rdram, addr(BatchState::colour_count));
    if (n + c > BatchState::colour_slots) {
        // The close writes the pending batch out and empties it.
        list = translated::support::call(rdram, ctx, func_8000A9D0, {list, flags});
        c = mips::lbu(rdram, addr(BatchState::colour_count));
    }
    // Offsets count bytes, four to a colour: with 5 colours pending, the new ones start at 20. The
    // record keeps each offset in a single byte.
    const gpr first = 4 * c;
    // Rounding down to a word and checking 8 bytes covers record + 0 to record + 3 at whatever
    // alignment the record has.
    checked("func_80012FB8", record & ~gpr{3}, 8);
    if (n == 1) {
        for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, record + i, first);
    } else {
        // Bytes 1, 2 and 3 take the first three colours and byte 0 the fourth, or the first again
        // when there are three. From offset 20, four colours give bytes 0 to 3 as 32, 20, 24, 28;
        // three give 20, 20, 24, 28.
        mips::sb(rdram, record + 1, first);
        mips::sb(rdram, record + 2, first + 4);
        mips::sb(rdram, record + 3, first + 8);
        mips::sb(rdram, record + 0, n == 3 ? first : first + 12);
    }
    // The caller gets the address of the first reserved colour. The base is read only now, after a
    // possible close.
    mips::sw(rdram, checked("func_80012FB8", result, 4), mips::addu(mips::lw(rdram, addr(BatchState::colour_data)), first));
    mips::sb(rdram, addr(BatchState::colour_count), c + added);
    ctx->r[mips::v0] = list;
}
