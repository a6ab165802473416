#include "heap/heap.h"

#include <cstdio>
#include <cstdlib>

#include "common/link_memory.h"
#include "common/routine_support.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"
#include "halden/fatal.h"

using mips::addr;
using mips::addu;
using mips::gpr;
using mips::lo32;
using mips::subu;
using namespace translated::heap;
namespace support = translated::support;
using namespace translated::records;

namespace {

// ---- block headers ----------------------------------------------------------

// A list walk that leaves RDRAM or runs backwards means the heap's own records
// are broken: the game would crash there, so the port stops with the place.
[[noreturn]] void broken_list(const char* routine, gpr block) {
    std::printf("[aesk] %s: game heap block at 0x%08X lies outside RDRAM or loops\n", routine, lo32(block));
    std::fflush(stdout);
    vantor::fatal_end(1);
}

gpr checked(const char* routine, gpr block) {
    if (!mips::in_rdram(block, HeapBlock::header_size)) broken_list(routine, block);
    return block;
}

std::uint32_t flags_of(std::uint8_t* rdram, gpr b) { return static_cast<std::uint32_t>(mips::lhu(rdram, b + HeapBlock::flags)); }
std::uint32_t tag_of(std::uint8_t* rdram, gpr b) { return static_cast<std::uint32_t>(mips::lhu(rdram, b + HeapBlock::tag)); }
std::uint32_t size_of(std::uint8_t* rdram, gpr b) { return mips::load_u32(rdram, b + HeapBlock::size); }
void set_flags(std::uint8_t* rdram, gpr b, std::uint32_t v) { mips::sh(rdram, b + HeapBlock::flags, v); }
void set_tag(std::uint8_t* rdram, gpr b, std::uint32_t v) { mips::sh(rdram, b + HeapBlock::tag, v); }
void set_size(std::uint8_t* rdram, gpr b, std::uint32_t v) { mips::store_u32(rdram, b + HeapBlock::size, v); }

void write_header(std::uint8_t* rdram, gpr b, std::uint32_t flags, std::uint32_t size) {
    set_flags(rdram, b, flags);
    set_tag(rdram, b, 0);
    set_size(rdram, b, size);
}

gpr next_of(std::uint8_t* rdram, gpr b) {
    return addu(b, HeapBlock::header_size + size_of(rdram, b));
}

// The block after b, refusing a step that leaves RDRAM or does not move up.
gpr step(std::uint8_t* rdram, const char* routine, gpr b) {
    gpr n = next_of(rdram, b);
    if (lo32(n) <= lo32(b)) broken_list(routine, b);
    return checked(routine, n);
}

bool is_end(std::uint8_t* rdram, gpr b) { return (flags_of(rdram, b) & flag_end) != 0; }

// The searches walk every block before the one they want, and a list grows to
// hundreds of blocks in use: the walks remember each list's blocks with the
// two words at each, its flags, tag and size (each host thread its own, as
// each game thread runs on one).
using BlockLinks = support::LinkMemory<2>;
thread_local BlockLinks block_links;
static_assert(HeapBlock::flags < 8 && HeapBlock::tag < 8 && HeapBlock::size == 4);

// A remembered header's half at offset at (0 or 2 in its word) and its word at offset at.
std::uint32_t half_in(std::uint64_t words, std::uint32_t at) {
    return (BlockLinks::word(words, at / 4) >> (16 - 8 * (at % 4))) & 0xFFFF;
}
std::uint32_t word_in(std::uint64_t words, std::uint32_t at) { return BlockLinks::word(words, at / 4); }

// Passes no block: for the walks whose every visit may act.
constexpr auto visit_all = [](gpr, std::uint64_t) { return false; };

// Visits the blocks of the list at head before its end marker in order, with
// the block before each (0 for the first), until visit returns true. Blocks
// first in the list that are not the end, whose header words pass(b, words)
// says the visit would pass without acting, may go unvisited.
template <class Pass, class Visit>
void walk_blocks(std::uint8_t* rdram, const char* routine, gpr head, Pass pass, Visit visit) {
    auto walk = block_links.walk(rdram, head);
    gpr prev = 0;
    gpr b = checked(routine, head);
    if (const std::size_t passed = walk.pass_over(rdram, [&](gpr at, std::uint64_t words) {
            return (half_in(words, HeapBlock::flags) & flag_end) == 0 && pass(at, words);
        });
        passed != 0) {
        prev = walk.link(passed - 1);
        b = walk.link(passed);
    }
    for (;;) {
        const bool known = walk.known(rdram, b);
        if (is_end(rdram, b) || visit(b, prev)) return;
        prev = b;
        b = known ? walk.next() : step(rdram, routine, b);
    }
}

// ---- the lock and other callees of neighbouring groups ------------------------

// A held lock is lost: the queue starts over with its one token.
void create_lock(std::uint8_t* rdram, RegisterContext* ctx) {
    support::call(rdram, ctx, osCreateMesgQueue_vantor, {addr(heap_lock_queue), addr(heap_lock_buffer), 1});
    support::release_lock(rdram, ctx, addr(heap_lock_queue));
}

gpr boot_flags(std::uint8_t* rdram, const char* routine) {
    gpr config = mips::lw(rdram, addr(boot_config_pointer));
    gpr word = config + BootConfig::flags;
    if (!mips::in_rdram(word, 4)) {
        std::printf("[aesk] %s: boot configuration pointer 0x%08X lies outside RDRAM\n", routine, lo32(config));
        std::fflush(stdout);
        vantor::fatal_end(1);
    }
    return mips::lw(rdram, word);
}

// ---- shared list steps --------------------------------------------------------

// Makes the range {start, size} a fixed block of the list at head, in whichever
// block (free or not) it falls.
void reserve_range(std::uint8_t* rdram, const char* routine, gpr head, std::uint32_t start, std::uint32_t size) {
    gpr h = addr(start - HeapBlock::header_size);
    std::uint32_t want = (size + 15) & ~15u;
    for (gpr b = checked(routine, head); !is_end(rdram, b); b = step(rdram, routine, b)) {
        gpr n = next_of(rdram, b);
        if (!(lo32(h) >= lo32(b) && lo32(h) < lo32(n))) continue;
        checked(routine, h);
        set_flags(rdram, h, flag_used | flag_fixed);
        set_tag(rdram, h, 0);
        if (h != b) set_size(rdram, b, lo32(h) - lo32(b) - HeapBlock::header_size);
        std::uint32_t rest = lo32(n) - lo32(h) - HeapBlock::header_size;
        if (rest == want || rest - want <= 32) {
            set_size(rdram, h, rest);
        } else {
            gpr f = addu(h, HeapBlock::header_size + want);
            write_header(rdram, f, flag_free, rest - want - HeapBlock::header_size);
            set_size(rdram, h, want);
        }
        return;
    }
}

void reserve_ranges(std::uint8_t* rdram, const char* routine, gpr head, std::uint32_t count, gpr ranges) {
    for (std::uint32_t i = 0; i < count; ++i) {
        gpr r = ranges + ReservedRange::record_size * i;
        if (!mips::in_rdram(r, ReservedRange::record_size)) broken_list(routine, r);
        reserve_range(rdram, routine, head, mips::load_u32(rdram, r + ReservedRange::start),
                      mips::load_u32(rdram, r + ReservedRange::size));
    }
}

// Frees h (a block of its list, prev the block before it or 0), merging it
// with free neighbours that are not fixed.
void release_block(std::uint8_t* rdram, const char* routine, gpr h, gpr prev) {
    set_flags(rdram, h, flag_free);
    gpr n = step(rdram, routine, h);
    std::uint32_t nf = flags_of(rdram, n);
    if ((nf & flag_free) != 0 && (nf & flag_fixed) == 0) {
        set_size(rdram, h, size_of(rdram, h) + size_of(rdram, n) + HeapBlock::header_size);
    }
    if (prev != 0) {
        std::uint32_t pf = flags_of(rdram, prev);
        if ((pf & flag_free) != 0 && (pf & flag_fixed) == 0) {
            set_size(rdram, prev, size_of(rdram, prev) + size_of(rdram, h) + HeapBlock::header_size);
        }
    }
}

// Stretches the last block before the end marker of the list at first to
// reach a new end, and writes the end marker there.
void move_end(std::uint8_t* rdram, const char* routine, gpr first, std::uint32_t end) {
    gpr last = checked(routine, first);
    for (gpr n = step(rdram, routine, last); !is_end(rdram, n); n = step(rdram, routine, n)) last = n;
    set_size(rdram, last, end - lo32(last) - 2 * HeapBlock::header_size);
    write_header(rdram, checked(routine, addr(end - HeapBlock::header_size)), flag_end, 0);
}

void store_plan(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::sw(rdram, addr(heap_ranges), ctx->r[mips::a1]);
    mips::sw(rdram, addr(heap_range_count), ctx->r[mips::a0]);
    mips::sw(rdram, addr(heap_start_word), ctx->r[mips::a2]);
    mips::sw(rdram, addr(heap_end_word), ctx->r[mips::a3]);
}

// addiu sp around a call that passes words at sp+16 and up.
constexpr int call_frame_size = 32;

void build_arena(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t head_word, std::uint32_t count, gpr ranges,
                 std::uint32_t start, std::uint32_t end) {
    support::Frame frame(ctx, call_frame_size);
    support::call(rdram, ctx, func_80002B70, {addr(head_word), count, ranges, addr(start)}, {mips::sx32(end), 1});
}

}  // namespace

[[gnu::noinline]] void func_80002550(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002550");
    const std::uint32_t count = lo32(ctx->r[mips::a0]);
    const gpr ranges = ctx->r[mips::a1];
    const gpr start = ctx->r[mips::a2];
    const std::uint32_t end = lo32(ctx->r[mips::a3]);
    store_plan(rdram, ctx);
    create_lock(rdram, ctx);
    write_header(rdram, checked("func_80002550", start), flag_free, end - lo32(start) - 2 * HeapBlock::header_size);
    mips::sw(rdram, addr(heap_main_head), start);
    write_header(rdram, checked("func_80002550", addr(end - HeapBlock::header_size)), flag_end, 0);
    reserve_ranges(rdram, "func_80002550", start, count, ranges);
    mips::sw(rdram, addr(heap_second_head), 0);
    mips::sw(rdram, addr(heap_third_head), 0);
}

[[gnu::noinline]] void func_800020C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800020C0");
    std::uint32_t request = lo32(ctx->r[mips::a0]);
    const std::uint32_t option = lo32(ctx->r[mips::a1]);
    if (request == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::take_lock(rdram, ctx, addr(heap_lock_queue));
    request = (request + 15) & ~15u;

    gpr lists[2] = {0, 0};
    if ((option & option_third_arena) != 0) {
        func_80001F90(rdram, ctx);
        lists[0] = mips::lw(rdram, addr(heap_third_head));
    } else {
        gpr main = mips::lw(rdram, addr(heap_main_head));
        gpr second = mips::lw(rdram, addr(heap_second_head));
        if (second == 0) {
            lists[0] = main;
        } else if ((option & option_second_first) != 0) {
            lists[0] = second;
            lists[1] = main;
        } else {
            lists[0] = main;
            lists[1] = second;
        }
    }
    const bool last_fit = (option & (option_last_fit | option_keep_on_reset)) == option_last_fit;

    gpr taken = 0;
    for (gpr head : lists) {
        if (head == 0) continue;
        const auto misfits = [&](gpr, std::uint64_t words) {
            return (half_in(words, HeapBlock::flags) & flag_free) == 0 || word_in(words, HeapBlock::size) < request;
        };
        walk_blocks(rdram, "func_800020C0", head, misfits, [&](gpr b, gpr) {
            if ((flags_of(rdram, b) & flag_free) == 0 || size_of(rdram, b) < request) return false;
            taken = b;
            return !last_fit;
        });
        if (taken != 0) break;
    }

    gpr result = 0;
    if (taken != 0) {
        set_flags(rdram, taken, flag_used);
        set_tag(rdram, taken, option & 0xFFFF);
        std::uint32_t size = size_of(rdram, taken);
        if (size - request >= 32) {
            gpr f = addu(taken, HeapBlock::header_size + request);
            set_flags(rdram, f, flag_free);
            set_size(rdram, f, size - request - HeapBlock::header_size);
            set_size(rdram, taken, request);
        }
        result = addu(taken, HeapBlock::header_size);
    }
    support::release_lock(rdram, ctx, addr(heap_lock_queue));
    ctx->r[mips::v0] = result;
}

[[gnu::noinline]] void func_8000227C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000227C");
    const gpr body = ctx->r[mips::a0];
    if (lo32(body) == 0) return;
    support::take_lock(rdram, ctx, addr(heap_lock_queue));
    const gpr h = subu(body, HeapBlock::header_size);
    const gpr heads[3] = {mips::lw(rdram, addr(heap_main_head)), mips::lw(rdram, addr(heap_second_head)),
                          mips::lw(rdram, addr(heap_third_head))};
    bool done = false;
    for (gpr head : heads) {
        if (head == 0 || done) continue;
        walk_blocks(rdram, "func_8000227C", head, [&](gpr b, std::uint64_t) { return b != h; }, [&](gpr b, gpr prev) {
            if (b != h || (flags_of(rdram, b) & flag_used) == 0) return false;
            if ((flags_of(rdram, b) & flag_fixed) == 0) {
                release_block(rdram, "func_8000227C", h, prev);
                done = true;
            }
            return true;
        });
    }
    support::release_lock(rdram, ctx, addr(heap_lock_queue));
}

[[gnu::noinline]] void func_80002708(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002708");
    const std::uint32_t count = lo32(ctx->r[mips::a0]);
    const gpr ranges = ctx->r[mips::a1];
    const gpr first = ctx->r[mips::a2];
    const std::uint32_t end = lo32(ctx->r[mips::a3]);
    store_plan(rdram, ctx);

    // Every release may merge into its predecessor, so each search starts
    // again at the head; released blocks are free and are not met again.
    const gpr head = mips::lw(rdram, addr(heap_main_head));
    for (bool released = head != 0; released;) {
        released = false;
        walk_blocks(rdram, "func_80002708", head, visit_all, [&](gpr b, gpr prev) {
            if ((flags_of(rdram, b) & (flag_used | flag_fixed)) == 0 || (tag_of(rdram, b) & option_keep_on_reset) != 0)
                return false;
            release_block(rdram, "func_80002708", b, prev);
            released = true;
            return true;
        });
    }

    create_lock(rdram, ctx);
    move_end(rdram, "func_80002708", first, end);
    reserve_ranges(rdram, "func_80002708", head, count, ranges);
}

[[gnu::noinline]] void func_80002B70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002B70");
    const gpr head_word = ctx->r[mips::a0];
    const std::uint32_t count = lo32(ctx->r[mips::a1]);
    const gpr ranges = ctx->r[mips::a2];
    const gpr start = ctx->r[mips::a3];
    const gpr sp = ctx->r[mips::sp];
    const std::uint32_t end = mips::load_u32(rdram, sp + 16);
    const bool new_list = (mips::load_u32(rdram, sp + 20) & 0xFF) != 0;
    create_lock(rdram, ctx);
    if (new_list) {
        if (!mips::in_rdram(head_word, 4)) broken_list("func_80002B70", head_word);
        mips::sw(rdram, head_word, start);
        write_header(rdram, checked("func_80002B70", start), flag_free, end - lo32(start) - 2 * HeapBlock::header_size);
        write_header(rdram, checked("func_80002B70", addr(end - HeapBlock::header_size)), flag_end, 0);
    } else {
        move_end(rdram, "func_80002B70", start, end);
    }
    reserve_ranges(rdram, "func_80002B70", start, count, ranges);
}

[[gnu::noinline]] void func_80002AC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002AC8");
    const std::uint32_t start = lo32(ctx->r[mips::a0]);
    const std::uint32_t size = lo32(ctx->r[mips::a1]);
    if (start == 0 || size == 0) {
        mips::sw(rdram, addr(heap_second_head), 0);
    } else {
        build_arena(rdram, ctx, heap_second_head, 0, 0, start, start + size);
    }
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80001F90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001F90");
    if (mips::lw(rdram, addr(heap_third_head)) != 0) return;
    if (mips::lbu(rdram, addr(RenderState::at(RenderState::pre_frame))) != 0) return;
    const gpr flags = boot_flags(rdram, "func_80001F90");
    if ((flags & BootConfig::flag_single_framebuffer) != 0) return;

    support::call_address(rdram, ctx, free_framebuffer_routine, {});
    const std::uint32_t framebuffer = lo32(ctx->r[mips::v0]);
    support::call_address(rdram, ctx, framebuffer_size_routine, {});
    std::uint32_t size = lo32(ctx->r[mips::v0]);
    if ((flags & BootConfig::flag_no_depth_buffer) != 0) {
        build_arena(rdram, ctx, heap_third_head, 0, 0, framebuffer, framebuffer + size);
        return;
    }
    // The range above the framebuffer up to the plan's heap end lives in this
    // routine's frame while the arena is built.
    support::Frame frame(ctx, call_frame_size);
    const gpr range = frame.slot(24);
    const std::uint32_t plan_end = mips::load_u32(rdram, addr(MemoryPlanTable::depth_buffer));
    mips::store_u32(rdram, range + ReservedRange::start, framebuffer + size);
    mips::store_u32(rdram, range + ReservedRange::size, plan_end - (framebuffer + size));
    support::call_address(rdram, ctx, framebuffer_size_routine, {});
    size = lo32(ctx->r[mips::v0]);
    if (mips::load_u32(rdram, range + ReservedRange::size) == 0) {
        build_arena(rdram, ctx, heap_third_head, 0, 0, framebuffer, framebuffer + size);
    } else {
        build_arena(rdram, ctx, heap_third_head, 1, range, framebuffer, size + plan_end);
    }
}

[[gnu::noinline]] void func_80002D40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002D40");
    (void)ctx;
    mips::sw(rdram, addr(heap_third_head), 0);
}

[[gnu::noinline]] void func_80002A48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002A48");
    std::uint32_t largest = 0;
    const gpr main = mips::lw(rdram, addr(heap_main_head));
    if (main != 0) {
        for (gpr head : {main, mips::lw(rdram, addr(heap_second_head))}) {
            if (head == 0) continue;
            walk_blocks(rdram, "func_80002A48", head, visit_all, [&](gpr b, gpr) {
                if ((flags_of(rdram, b) & flag_free) != 0 && size_of(rdram, b) > largest) largest = size_of(rdram, b);
                return false;
            });
        }
    }
    ctx->r[mips::v0] = mips::sx32(largest);
}

[[gnu::noinline]] void func_80002B44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002B44");
    if ((boot_flags(rdram, "func_80002B44") & BootConfig::flag_4mib) != 0) {
        ctx->r[mips::v0] = 0x400000;
    } else {
        ctx->r[mips::v0] = mips::lw(rdram, addr(memory_size_word));
    }
}

namespace translated {

namespace {

// MIPS sizes run up to the next routine of the heap.
constexpr FunctionEntry functions[] = {
    {func_80001F90, section_main, 0x80001F90, 0x130},
    {func_800020C0, section_main, 0x800020C0, 0x1BC},
    {func_8000227C, section_main, 0x8000227C, 0x2D4},
    {func_80002550, section_main, 0x80002550, 0x1B8},
    {func_80002708, section_main, 0x80002708, 0x340},
    {func_80002A48, section_main, 0x80002A48, 0x80},
    {func_80002AC8, section_main, 0x80002AC8, 0x7C},
    {func_80002B44, section_main, 0x80002B44, 0x2C},
    {func_80002B70, section_main, 0x80002B70, 0x1D0},
    {func_80002D40, section_main, 0x80002D40, 0xC},
};

}  // namespace

std::span<const FunctionEntry> heap_functions() {
    return functions;
}

}  // namespace translated
