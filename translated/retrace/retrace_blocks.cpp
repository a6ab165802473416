// The free list of display-list blocks, the two word streams written into
// such blocks and the reservation of vertex slots.
#include "retrace/retrace_internal.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using namespace translated::retrace;
using namespace translated::records;

namespace {

// A block's link word; the address comes from a game record, so it is
// checked before it is followed.
gpr link_at(const char* routine, gpr block, std::uint32_t link) {
    return checked(routine, block + link, 4);
}

gpr next_of(std::uint8_t* rdram, const char* routine, gpr block) {
    return mips::lw(rdram, link_at(routine, block, DisplayListBlock::next));
}

void put_chain_in_front(std::uint8_t* rdram, const char* routine, gpr chain) {
    if (chain == 0) return;
    gpr last = chain;
    for (gpr next = next_of(rdram, routine, last); next != 0; next = next_of(rdram, routine, last)) last = next;
    const gpr head = mips::lw(rdram, addr(free_blocks));
    mips::sw(rdram, link_at(routine, last, DisplayListBlock::next), head);
    if (head != 0) mips::sw(rdram, link_at(routine, head, DisplayListBlock::previous), last);
    mips::sw(rdram, addr(free_blocks), chain);
    mips::sw(rdram, link_at(routine, chain, DisplayListBlock::previous), 0);
}

// A full block is replaced by a fresh one from the stream's allocator first;
// the word then goes into the next free place of the block.
void append(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const WordStream& stream, gpr word) {
    if (mips::lbu(rdram, addr(stream.count)) >= DisplayListBlock::words) {
        mips::sw(rdram, addr(stream.block), translated::support::call_address(rdram, ctx, stream.allocator, {}));
        mips::sb(rdram, addr(stream.count), 0);
    }
    const gpr count = mips::lbu(rdram, addr(stream.count));
    mips::sb(rdram, addr(stream.count), count + 1);
    const gpr block = mips::lw(rdram, addr(stream.block));
    mips::sw(rdram, checked(routine, block + 4 * count, 4), word);
}

}  // namespace

[[gnu::noinline]] void func_80012B40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012B40");
    put_chain_in_front(rdram, "func_80012B40", ctx->r[mips::a0]);
}

[[gnu::noinline]] void func_80012B88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012B88");
    gpr bytes = 0;
    for (gpr block = mips::lw(rdram, addr(free_blocks)); block != 0; block = next_of(rdram, "func_80012B88", block)) {
        bytes = mips::addu(bytes, DisplayListBlock::size);
    }
    ctx->r[mips::v0] = bytes;
}

[[gnu::noinline]] void func_80012BAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012BAC");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x10);
    if (mips::lw(rdram, addr(free_blocks)) == 0) {
        gpr chain = translated::support::call_address(rdram, ctx, recycle_blocks_routine, {});
        put_chain_in_front(rdram, "func_80012BAC", chain);
    }
    const gpr block = mips::lw(rdram, addr(free_blocks));
    // Nothing to recycle either: the game would read through address 0; no
    // block is the sound answer.
    if (block != 0) {
        const gpr head = next_of(rdram, "func_80012BAC", block);
        mips::sw(rdram, addr(free_blocks), head);
        if (head != 0) mips::sw(rdram, link_at("func_80012BAC", head, DisplayListBlock::previous), 0);
    }
    ctx->r[mips::v0] = block;
}

[[gnu::noinline]] void func_80012C3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012C3C");
    if ((ctx->r[mips::a1] & stream_flag) == 0) return;
    const gpr word = mips::addu(mips::sll(ctx->r[mips::a2], 24), ctx->r[mips::a0] & 0xFFFFFF);
    translated::support::Frame frame(ctx, 0x28);
    append(rdram, ctx, "func_80012C3C", stream_b, word);
}

namespace {

void append_word_to_a(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    if ((ctx->r[mips::a0] & stream_flag) == 0) return;
    translated::support::Frame frame(ctx, 0x20);
    append(rdram, ctx, routine, stream_a, ctx->r[mips::a1]);
}

void append_zero_to_a(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    if ((ctx->r[mips::a0] & stream_flag) == 0) return;
    translated::support::Frame frame(ctx, 0x20);
    append(rdram, ctx, routine, stream_a, 0);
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
    const gpr flags = mips::lw(rdram, ctx->r[mips::sp] + 16);
    translated::support::Frame frame(ctx, 0x28);
    const gpr n = added & 0xFF;
    gpr c = mips::lbu(rdram, addr(vertex_count));
    if (n + c > vertex_slots) {
        // The flush writes the pending batch out and empties it.
        list = translated::support::call_address(rdram, ctx, vertex_flush_routine, {list, flags});
        c = mips::lbu(rdram, addr(vertex_count));
    }
    const gpr first = 4 * c;
    checked("func_80012FB8", record & ~gpr{3}, 8);
    if (n == 1) {
        for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, record + i, first);
    } else {
        mips::sb(rdram, record + 1, first);
        mips::sb(rdram, record + 2, first + 4);
        mips::sb(rdram, record + 3, first + 8);
        mips::sb(rdram, record + 0, n == 3 ? first : first + 12);
    }
    mips::sw(rdram, checked("func_80012FB8", result, 4), mips::addu(mips::lw(rdram, addr(vertex_base)), first));
    mips::sb(rdram, addr(vertex_count), c + added);
    ctx->r[mips::v0] = list;
}
