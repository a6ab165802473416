// Named points and named parts of a model instance: a point found by its
// name or by a remembered entry number, one of its variants placed in the
// world through the instance's part hierarchy (with a buffer that keeps a
// part's world matrix for the next point of the same part), the count of a
// point's variants, a walk over the whole table, and a part by its name.
#include "assets/assets.h"
#include "assets/assets_support.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "sdk/sdk_routines.h"

using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::stack_arg;
using namespace translated::assets;
using namespace translated::records;

namespace {

// Goes through the instance to the model record it refers to. The instance head is checked before
// its model word is read, and the record before it is returned, so callers can read both without
// checking them again.
gpr model_of(std::uint8_t* rdram, const char* routine, gpr B) {
    checked(routine, B, ModelInstance::head_size);
    const gpr R = mips::lw(rdram, B + ModelInstance::model);
    checked(routine, R, ModelRecord::size);
    return R;
}

// The parts the instance holds: one for a one-part or private-copy
// instance, else the model's part count.
std::uint32_t part_count(std::uint8_t* rdram, const char* routine, gpr B, gpr R) {
    // The instance's own flag is tested before the model's count is read. If the model lists 12
    // parts but this flag is set, the answer is still 1, and part_of then refuses every number but
    // 0.
    if ((mips::load_u16(rdram, B + ModelInstance::flags) & ModelInstance::caller_memory) != 0) return 1;
    const gpr X = mips::lw(rdram, R + ModelRecord::node_index);
    if (X == 0) return 1;
    checked(routine, X, NodeIndexBlock::entries);
    return mips::load_u16(rdram, X + NodeIndexBlock::part_count);
}

// Turns a part number into the address of that part inside the instance. With four parts, numbers
// 0 to 3 pass and 4 stops the program; the comparison comes before the address is formed, so a bad
// number from a table never becomes a pointer.
gpr part_of(std::uint8_t* rdram, const char* routine, gpr B, gpr R, std::uint32_t p) {
    const std::uint32_t N = part_count(rdram, routine, B, R);
    if (p >= N) translated::support::stop(routine, "a part number past the instance's parts:", p);
    const gpr Q = B + ModelInstance::part(p);
    checked(routine, Q, ModelNode::size);
    return Q;
}

// A table entry's head, checked before it is read.
gpr entry_head(const char* routine, gpr entry) { return checked(routine, entry, NamedPointEntry::variants); }

// Entries vary in length with their variant count, so entry n can only be reached by walking from
// the start of the table. The count is read here unchecked: the caller must already have passed
// this entry through entry_head.
gpr next_entry(std::uint8_t* rdram, gpr entry) {
    return entry + NamedPointEntry::size(mips::lbu(rdram, entry + NamedPointEntry::count));
}

// Positions 0..5 equal up to a NUL in both; six equal characters match
// only when byte 6 of both is 0 (the entry's part number).
bool same_point_name(std::uint8_t* rdram, const char* routine, gpr name, gpr entry) {
    for (std::uint32_t k = 0; k < NamedPointEntry::name_size; ++k) {
        // The caller's name is checked one byte at a time because it may end before six
        // characters. The entry needs no check here, since entry_head has covered it.
        checked(routine, name + k, 1);
        const std::uint32_t a = mips::lbu(rdram, name + k);
        if (a != mips::lbu(rdram, entry + k)) return false;
        // Equality was tested just above, so a NUL here ends both names at once. "ab" against
        // "abc" has already failed at position 2, where 0 meets 'c'.
        if (a == 0) return true;
    }
    checked(routine, name + NamedPointEntry::name_size, 1);
    return mips::lbu(rdram, name + NamedPointEntry::name_size) == 0 &&
           mips::lbu(rdram, entry + NamedPointEntry::part) == 0;
}

// Positions 0..8 equal up to and including a NUL; nine equal characters
// are no match.
bool same_part_name(std::uint8_t* rdram, const char* routine, gpr name, gpr entry) {
    // The NUL must fall within the nine positions compared, so the longest name that can be found
    // has eight characters.
    for (std::uint32_t k = 0; k < PartNameEntry::name_size; ++k) {
        checked(routine, name + k, 1);
        const std::uint32_t a = mips::lbu(rdram, name + k);
        if (a != mips::lbu(rdram, entry + k)) return false;
        if (a == 0) return true;
    }
    return false;
}

// Result of a search by name. An entry of 0 means nothing was found; number cannot tell this,
// because 0 is also the number of the first entry.
struct Found {
    gpr entry = 0;
    std::uint32_t number = 0;
};

// The entry whose name matches, with its number in table order.
Found find_point(std::uint8_t* rdram, const char* routine, gpr R, gpr name) {
    gpr entry = mips::lw(rdram, R + ModelRecord::named_points);
    if (entry == 0) return {};
    WalkCount walk(routine);
    for (std::uint32_t n = 0;; ++n, entry = next_entry(rdram, entry)) {
        walk.step();
        entry_head(routine, entry);
        // An entry with an empty name ends the table. As this is tested before the names are
        // compared, an empty search name finds nothing.
        if (mips::lbu(rdram, entry) == 0) return {};
        if (same_point_name(rdram, routine, name, entry)) return {entry, n};
    }
}

// Entry number n, or 0 when the table ends before it.
gpr entry_by_number(std::uint8_t* rdram, const char* routine, gpr R, std::uint32_t n) {
    gpr entry = mips::lw(rdram, R + ModelRecord::named_points);
    if (entry == 0) return 0;
    for (std::uint32_t k = 0;; ++k, entry = next_entry(rdram, entry)) {
        entry_head(routine, entry);
        // The end of the table is tested before the number, so in a table of three entries number
        // 3 lands on the terminator and gives 0 rather than the terminator's address.
        if (mips::lbu(rdram, entry) == 0) return 0;
        if (k == n) return entry;
    }
}

// The variant's world frame written to out; M and f as the callers take them.
void place_point(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr B, gpr R, gpr entry,
                 std::uint32_t variant, gpr out, gpr M, gpr f) {
    const std::uint32_t c = mips::lbu(rdram, entry + NamedPointEntry::count);
    // A zero count has to be caught here, because c - 1 below would wrap round to a huge index.
    if (c == 0) translated::support::stop(routine, "a named point without variants at", mips::lo32(entry));
    // A variant past the end falls back to the last one: with three variants, 7 selects variant 2.
    // The value is unsigned, so a negative argument also selects the last.
    const gpr P = entry + NamedPointEntry::variant(variant < c ? variant : c - 1);
    checked(routine, P, NamedPoint::size);
    checked(routine, out, OrientationFrame::size);
    if (M != 0) checked(routine, M, mtx43::size);

    Frame frame(rdram, ctx, 0x80, 0x7C);
    gpr W = 0;
    // With both M and f set, M is used as it stands and the entry's part number is not looked at.
    // M must therefore already hold the matrix of this entry's part, as left by an earlier call
    // with f zero. Without M, f has no effect.
    if (M != 0 && f != 0) {
        W = M;
    } else {
        const std::uint32_t N = part_count(rdram, routine, B, R);
        const gpr Q = part_of(rdram, routine, B, R, mips::lbu(rdram, entry + NamedPointEntry::part));
        gpr A = mips::lw(rdram, Q + ModelNode::parent);
        if (A != 0) {
            // Two buffers take turns, so that a step does not write over the matrix it is still
            // reading as acc.
            const gpr scratch[2] = {frame.slot(0x18), frame.slot(0x48)};
            gpr acc = Q + ModelNode::matrix;
            for (std::uint32_t steps = 0, turn = 0; A != 0; ++steps, turn ^= 1) {
                // Bounds the climb if the parent links form a loop: with three parts, a fourth
                // step stops the program.
                if (steps >= N) translated::support::stop(routine, "a parent chain longer than the instance's parts:", N);
                checked(routine, A, ModelNode::size);
                const gpr up = mips::lw(rdram, A + ModelNode::parent);
                // Only the step at the topmost ancestor writes to M, so the finished matrix stays
                // with the caller. For a part with two ancestors, the first step writes scratch[0]
                // and the second M, or scratch[1] when M is 0.
                const gpr destination = up == 0 && M != 0 ? M : scratch[turn];
                call(rdram, ctx, func_80013C14, {A + ModelNode::matrix, acc, destination});
                acc = destination;
                A = up;
            }
            W = acc;
        } else if (M != 0) {
            // A part without a parent needs no climb, but M must still be filled, since a later
            // call with f set will rely on it.
            call(rdram, ctx, func_80013944, {M, Q + ModelNode::matrix, mtx43::size});
            W = M;
        } else {
            W = Q + ModelNode::matrix;
        }
    }
    call(rdram, ctx, func_80013E38, {W, P + OrientationFrame::position, out + OrientationFrame::position});
    for (const std::uint32_t at : {OrientationFrame::forward, OrientationFrame::up}) {
        call(rdram, ctx, func_80013EF4, {W, P + at, out + at});
        call(rdram, ctx, func_800188D0, {out + at});
    }
}

// The cursor emptied.
void clear_cursor(std::uint8_t* rdram, gpr cursor) {
    // With next at 0, a further func_80051154 call empties the cursor again and returns 0, so
    // asking past the end is harmless.
    mips::sw(rdram, cursor + NamedPointCursor::next, 0);
    mips::sb(rdram, cursor + NamedPointCursor::name, 0);
    mips::sh(rdram, cursor + NamedPointCursor::count, 0);
}

// The cursor on an entry: its name (at most six bytes, then a NUL), its
// variant count and the entry after it.
void cursor_on(std::uint8_t* rdram, gpr cursor, gpr entry) {
    std::uint32_t k = 0;
    for (; k < NamedPointEntry::name_size; ++k) {
        const std::uint32_t c = mips::lbu(rdram, entry + k);
        if (c == 0) break;
        mips::sb(rdram, cursor + NamedPointCursor::name + k, c);
    }
    // The loop leaves k at the name's length, at most 6, so the cursor's name field needs seven
    // bytes. Bytes after the NUL keep what an earlier, longer name left there.
    mips::sb(rdram, cursor + NamedPointCursor::name + k, 0);
    const std::uint32_t count = mips::lbu(rdram, entry + NamedPointEntry::count);
    mips::sh(rdram, cursor + NamedPointCursor::count, count);
    // After the last entry this points at the terminator, not 0; func_80051154 recognises the end
    // when it reads the empty name there.
    mips::sw(rdram, cursor + NamedPointCursor::next, next_entry(rdram, entry));
}

}  // namespace

// Places a variant of the point named in a1 and returns 1, or returns 0 with out and M untouched
// when the model has no such point.
[[gnu::noinline]] void func_8004FBC4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004FBC4");
    const char* routine = "func_8004FBC4";
    const gpr B = ctx->r[mips::a0];
    const gpr name = ctx->r[mips::a1];
    const auto variant = mips::lo32(ctx->r[mips::a2]);
    const gpr out = ctx->r[mips::a3];
    const gpr M = stack_arg(rdram, ctx, 0);
    const gpr f = stack_arg(rdram, ctx, 1);
    ctx->r[mips::v0] = 0;
    const gpr R = model_of(rdram, routine, B);
    const Found found = find_point(rdram, routine, R, name);
    if (found.entry == 0) return;
    place_point(rdram, ctx, routine, B, R, found.entry, variant, out, M, f);
    ctx->r[mips::v0] = 1;
}

// Finds the point by name or by number. A non-zero name is searched for and its number stored
// through a3, so later calls can pass name 0 with the same number word and skip the name
// comparisons. The number word must be valid in both cases, and a failed search leaves it
// unchanged.
[[gnu::noinline]] void func_8004FDE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004FDE0");
    const char* routine = "func_8004FDE0";
    const gpr B = ctx->r[mips::a0];
    const gpr name = ctx->r[mips::a1];
    const auto variant = mips::lo32(ctx->r[mips::a2]);
    const gpr number = ctx->r[mips::a3];
    const gpr out = stack_arg(rdram, ctx, 0);
    const gpr M = stack_arg(rdram, ctx, 1);
    const gpr f = stack_arg(rdram, ctx, 2);
    ctx->r[mips::v0] = 0;
    const gpr R = model_of(rdram, routine, B);
    checked(routine, number, 4);
    gpr entry = 0;
    if (name != 0) {
        const Found found = find_point(rdram, routine, R, name);
        if (found.entry == 0) return;
        mips::store_u32(rdram, number, found.number);
        entry = found.entry;
    } else {
        // A number at or past the table's end finds nothing.
        entry = entry_by_number(rdram, routine, R, mips::load_u32(rdram, number));
        if (entry == 0) return;
    }
    place_point(rdram, ctx, routine, B, R, entry, variant, out, M, f);
    ctx->r[mips::v0] = 1;
}

// Returns the variant count, and stores the entry number if a2 is not 0. A result of 0 can mean an
// unknown name or an entry without variants; only in the second case is the number written.
[[gnu::noinline]] void func_80050F8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050F8C");
    const char* routine = "func_80050F8C";
    const gpr B = ctx->r[mips::a0];
    const gpr number = ctx->r[mips::a2];
    ctx->r[mips::v0] = 0;
    const gpr R = model_of(rdram, routine, B);
    const Found found = find_point(rdram, routine, R, ctx->r[mips::a1]);
    if (found.entry == 0) return;
    if (number != 0) {
        checked(routine, number, 4);
        mips::store_u32(rdram, number, found.number);
    }
    ctx->r[mips::v0] = mips::lbu(rdram, found.entry + NamedPointEntry::count);
}

// Starts a walk over the named points and must come before func_80051154, which takes only the
// cursor. The cursor is emptied first, so a model without points leaves no stale name or count in
// it.
[[gnu::noinline]] void func_800510CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800510CC");
    const char* routine = "func_800510CC";
    const gpr B = ctx->r[mips::a0];
    const gpr cursor = ctx->r[mips::a1];
    ctx->r[mips::v0] = 0;
    const gpr R = model_of(rdram, routine, B);
    checked(routine, cursor, NamedPointCursor::size);
    clear_cursor(rdram, cursor);
    const gpr T = mips::lw(rdram, R + ModelRecord::named_points);
    if (T == 0) return;
    entry_head(routine, T);
    if (mips::lbu(rdram, T) == 0) return;
    cursor_on(rdram, cursor, T);
    ctx->r[mips::v0] = 1;
}

// Moves the cursor to the entry it remembered as next. It returns 1 while there is one, and at the
// end empties the cursor and returns 0.
[[gnu::noinline]] void func_80051154(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80051154");
    const char* routine = "func_80051154";
    const gpr cursor = ctx->r[mips::a0];
    ctx->r[mips::v0] = 0;
    checked(routine, cursor, NamedPointCursor::size);
    const gpr E = mips::lw(rdram, cursor + NamedPointCursor::next);
    if (E != 0) entry_head(routine, E);
    if (E == 0 || mips::lbu(rdram, E) == 0) {
        clear_cursor(rdram, cursor);
        return;
    }
    cursor_on(rdram, cursor, E);
    ctx->r[mips::v0] = 1;
}

// Returns the address of the named part within the instance, or 0 if the name is unknown. When a2
// is not 0, the part's node word from the model's node index block is stored there too.
[[gnu::noinline]] void func_80050C98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80050C98");
    const char* routine = "func_80050C98";
    const gpr B = ctx->r[mips::a0];
    const gpr name = ctx->r[mips::a1];
    const gpr out = ctx->r[mips::a2];
    ctx->r[mips::v0] = 0;
    const gpr R = model_of(rdram, routine, B);
    gpr entry = mips::lw(rdram, R + ModelRecord::part_names);
    if (entry == 0) return;
    WalkCount walk(routine);
    for (;; entry += PartNameEntry::size) {
        walk.step();
        checked(routine, entry, PartNameEntry::size);
        if (mips::lbu(rdram, entry) == 0) return;
        if (same_part_name(rdram, routine, name, entry)) break;
    }
    const std::uint32_t p = mips::lbu(rdram, entry + PartNameEntry::part);
    const gpr Q = part_of(rdram, routine, B, R, p);
    if (out != 0) {
        checked(routine, out, 4);
        const gpr X = mips::lw(rdram, R + ModelRecord::node_index);
        // Without a node index block the instance counts as one part, so part 0 can still be found
        // by name. Only a caller that also asks for the node is stopped.
        if (X == 0) translated::support::stop(routine, "a tree node asked of a model without a node index block, part", p);
        checked(routine, X + NodeIndexBlock::entry(p), NodeIndexBlock::entry_size);
        mips::sw(rdram, out, mips::lw(rdram, X + NodeIndexBlock::entry(p) + NodeIndexBlock::node));
    }
    ctx->r[mips::v0] = Q;
}
