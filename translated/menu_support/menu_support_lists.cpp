// Priority-sorted element lists: a plain array kept sorted by insertion, and
// the per-frame chain of the switched-on sprite objects that can be seen.
#include <cstdio>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "menu_support/menu_support.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using L = SortedElementList;
using E = SortedElementEntry;

constexpr std::int32_t frame_size = 0x28, ra_slot = 0x20;

// A list as the routines see it: its header and array checked against RDRAM
// once, so that a bad header from a mod stops with the routine's name.
struct List {
    // A snapshot taken by open_list: count does not follow later writes to the header, so a
    // routine that adds or removes an entry stores the new count itself.
    gpr header;
    gpr entries;
    std::uint32_t count;
};

// The array is checked only for a count above 0, so an empty list opens whatever its array address
// holds. The check covers the entries in use and not the whole capacity.
List open_list(std::uint8_t* rdram, const char* routine, gpr header) {
    support::checked(routine, header, L::size);
    const std::uint32_t count = lo32(mips::lhu(rdram, header + L::count));
    const gpr entries = mips::lw(rdram, header + L::entries);
    if (count != 0) support::checked(routine, entries, count * E::size);
    return {header, entries, count};
}

// Does no range check: the caller keeps i below count, or has checked the slot behind the last
// entry itself, as func_80058CC0 does.
gpr entry_at(const List& list, std::uint32_t i) { return list.entries + E::size * i; }

// The index of the value's entry, or count when absent.
std::uint32_t find(std::uint8_t* rdram, const List& list, gpr value) {
    // The array is ordered by priority and not by value, so the search has to go through it from
    // the front. Values are compared as 32-bit words, whatever the upper half of the register
    // holds.
    for (std::uint32_t i = 0; i < list.count; ++i) {
        if (lo32(mips::lw(rdram, entry_at(list, i) + E::value)) == lo32(value)) return i;
    }
    return list.count;
}

// Value word and the two bytes behind it; the rest of an entry stays.
void move_entry(std::uint8_t* rdram, gpr from, gpr to) {
    mips::sw(rdram, to + E::value, mips::lw(rdram, from + E::value));
    mips::sb(rdram, to + E::priority, mips::lbu(rdram, from + E::priority));
    mips::sb(rdram, to + E::on, mips::lbu(rdram, from + E::on));
}

}  // namespace

// Makes an empty list with room for a0 entries and returns its header in v0, or 0 when either
// block cannot be had. A capacity of 0 still gives a list, one to which func_80058CC0 adds
// nothing.
[[gnu::noinline]] void func_80058FEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058FEC");
    const std::uint32_t capacity = lo32(ctx->r[mips::a0]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr header = support::call(rdram, ctx, func_800020C0, {L::size, 0});
    if (!support::allocated("func_80058FEC", header, L::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr entries = support::call(rdram, ctx, func_800020C0, {mips::sx32(capacity * E::size), 0});
    // A capacity the heap cannot hold leaves no header behind.
    if (capacity != 0 && !support::allocated("func_80058FEC", entries, capacity * E::size)) {
        support::call(rdram, ctx, func_8000227C, {header});
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sw(rdram, header + L::entries, entries);
    mips::sh(rdram, header + L::count, 0);
    mips::sh(rdram, header + L::capacity, capacity);
    ctx->r[mips::v0] = header;
}

[[gnu::noinline]] void func_80059048(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80059048");
    const gpr header = support::checked("func_80059048", ctx->r[mips::a0], L::size);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // The array goes first because its address is read from the header, which must still belong to
    // the list at that point.
    support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, header + L::entries)});
    support::call(rdram, ctx, func_8000227C, {header});
}

[[gnu::noinline]] void func_80058CC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058CC0");
    const List list = open_list(rdram, "func_80058CC0", ctx->r[mips::a0]);
    const gpr value = ctx->r[mips::a1];
    // Priorities are single bytes: 0x105 counts as 5, both in the comparison and in the stored
    // entry.
    const std::uint32_t priority = lo32(ctx->r[mips::a2]) & 0xFF;
    // A value stands in the list at most once. Adding it again leaves its old priority and switch
    // as they are; func_80059118 is the way to change the priority.
    if (find(rdram, list, value) != list.count) return;
    // The game never tests for room: an entry behind the array would land
    // in the heap's next block.
    const std::uint32_t capacity = lo32(mips::lhu(rdram, list.header + L::capacity));
    if (list.count >= capacity || list.count >= L::most_entries) {
        std::printf("[aesk] func_80058CC0: list 0x%08X is full (%u of %u entries); 0x%08X not added\n",
                    lo32(list.header), list.count, capacity, lo32(value));
        std::fflush(stdout);
        return;
    }
    // open_list checked count entries, and none for an empty list, so the slot about to be filled
    // needs this check.
    support::checked("func_80058CC0", list.entries, (list.count + 1) * E::size);
    // Stops at the first entry whose priority is not lower, so a new entry goes in front of its
    // equals: adding 20 to 10, 20, 30 gives index 1.
    std::uint32_t at = 0;
    while (at < list.count && lo32(mips::lbu(rdram, entry_at(list, at) + E::priority)) < priority) ++at;
    // Runs from the back so that each entry is copied before its slot is overwritten. With 3
    // entries and at = 1 it moves 2 to 3, then 1 to 2.
    for (std::uint32_t k = list.count; k > at; --k) move_entry(rdram, entry_at(list, k - 1), entry_at(list, k));
    const gpr slot = entry_at(list, at);
    mips::sw(rdram, slot + E::value, value);
    mips::sb(rdram, slot + E::priority, priority);
    // A new entry starts switched off and stays out of the chain until func_800590CC switches it
    // on.
    mips::sb(rdram, slot + E::on, 0);
    mips::sh(rdram, list.header + L::count, list.count + 1);
}

[[gnu::noinline]] void func_80058DE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058DE4");
    const List list = open_list(rdram, "func_80058DE4", ctx->r[mips::a0]);
    const std::uint32_t at = find(rdram, list, ctx->r[mips::a1]);
    if (at == list.count) return;
    // Closes the gap front to back, which keeps the order. With 4 entries and at = 1 it moves 2 to
    // 1, then 3 to 2; the old last slot keeps its bytes but lies behind the new count.
    for (std::uint32_t k = at; k + 1 < list.count; ++k) move_entry(rdram, entry_at(list, k + 1), entry_at(list, k));
    mips::sh(rdram, list.header + L::count, list.count - 1);
}

[[gnu::noinline]] void func_800590CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800590CC");
    const List list = open_list(rdram, "func_800590CC", ctx->r[mips::a0]);
    const std::uint32_t at = find(rdram, list, ctx->r[mips::a1]);
    if (at != list.count) mips::sb(rdram, entry_at(list, at) + E::on, ctx->r[mips::a2] & 0xFF);
}

[[gnu::noinline]] void func_8005907C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005907C");
    const List list = open_list(rdram, "func_8005907C", ctx->r[mips::a0]);
    const std::uint32_t at = find(rdram, list, ctx->r[mips::a1]);
    // 0 stands both for a switched-off value and for one that is not in the list.
    ctx->r[mips::v0] = at == list.count ? 0 : mips::lbu(rdram, entry_at(list, at) + E::on);
}

[[gnu::noinline]] void func_80059118(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80059118");
    const gpr header = ctx->r[mips::a0];
    const gpr value = ctx->r[mips::a1];
    const gpr priority = ctx->r[mips::a2];
    const List list = open_list(rdram, "func_80059118", header);
    const std::uint32_t at = find(rdram, list, value);
    // Without this return the calls below would add a value that was not in the list.
    if (at == list.count) return;
    // The switch is read before the removal because adding the value again sets it to 0; the last
    // call puts it back.
    const gpr on = mips::lbu(rdram, entry_at(list, at) + E::on);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    support::call(rdram, ctx, func_80058DE4, {header, value});
    support::call(rdram, ctx, func_80058CC0, {header, value, priority});
    support::call(rdram, ctx, func_800590CC, {header, value, on});
}

// Works in two passes over a scratch block of element addresses: the first gathers the visible
// elements in priority order, the second links them. v0 gets the first element, or 0 for an empty
// chain or a failed allocation. Elements left out keep their old links.
[[gnu::noinline]] void func_80058EA8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058EA8");
    const List list = open_list(rdram, "func_80058EA8", ctx->r[mips::a0]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr taken = support::call(rdram, ctx, func_800020C0, {element_chain_bytes, 0});
    if (!support::allocated("func_80058EA8", taken, element_chain_bytes)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::checked("func_80058EA8", taken, element_chain_bytes);
    mips::sw(rdram, taken, 0);
    constexpr std::uint32_t room = element_chain_bytes / 4;
    std::uint32_t n = 0;
    // Once the scratch block is full the remaining entries are left out; these are the ones at the
    // back, with the highest priorities.
    for (std::uint32_t i = 0; i < list.count && n < room; ++i) {
        const gpr entry = entry_at(list, i);
        if (mips::lbu(rdram, entry + E::on) == 0) continue;
        const gpr element = support::checked("func_80058EA8", mips::lw(rdram, entry + E::value), SpriteObject::size);
        // A layered sprite object shows only while its alpha is not 0.
        const bool faded_out = (mips::lw(rdram, element + SpriteObject::flags) & SpriteObject::layered) != 0 &&
                               mips::lbu(rdram, element + SpriteObject::colour + 3) == 0;
        if (faded_out || mips::lhu(rdram, element + SpriteObject::columns) == 0 ||
            mips::lhu(rdram, element + SpriteObject::rows) == 0) {
            continue;
        }
        mips::sw(rdram, taken + 4 * n, element);
        ++n;
    }
    gpr first = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const gpr element = mips::lw(rdram, taken + 4 * k);
        // Neighbours come from the scratch block, so the links skip the elements left out; 0 ends
        // the chain on both sides.
        mips::sw(rdram, element + SpriteObject::previous, k == 0 ? 0 : mips::lw(rdram, taken + 4 * (k - 1)));
        mips::sw(rdram, element + SpriteObject::next, k + 1 == n ? 0 : mips::lw(rdram, taken + 4 * (k + 1)));
    }
    // The head is read while the scratch block is still held, since the next call gives it back.
    if (n != 0) first = mips::lw(rdram, taken);
    support::call(rdram, ctx, func_8000227C, {taken});
    ctx->r[mips::v0] = first;
}
