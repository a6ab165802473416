/*
 * Copies, appends, compares, folds and fills strings and bytes in emulated memory, and converts
 * one float, with arguments and results in the registers of ctx. The whole-string comparisons
 * share compare_whole, which measures both strings with strlen_vantor first; the counted ones
 * share compare_step, and both paths end in compare_pair. Their results are 1, -1 or 0 by byte
 * value. Because the helpers write a0 or v0, the callers copy their arguments into locals before
 * the first helper call.
 */
#include "sdk/sdk_routines.h"

#include "halden/translated.h"

using mips::gpr;

namespace {

gpr fold_case(gpr c) {
    // Folding goes to lower case, which affects order: '_' (0x5F) sorts below 'A' when folded, as
    // that becomes 0x61, but above it (0x41) when not.
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

gpr string_length(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    ctx->r[mips::a0] = s;
    strlen_vantor(rdram, ctx);
    return ctx->r[mips::v0];
}

// One position of the comparisons: 0 to go on, else the result. `done` is
// set when both bytes are zero (the strings are equal).
gpr compare_pair(gpr first, gpr second, bool& done) {
    done = first == 0 && second == 0;
    if (second < first) return 1;
    if (second > first) return -1;
    return 0;
}

void compare_whole(std::uint8_t* rdram, RegisterContext* ctx, bool folded) {
    gpr a = ctx->r[mips::a0];
    gpr b = ctx->r[mips::a1];
    gpr len_a = string_length(rdram, ctx, a);
    gpr len_b = string_length(rdram, ctx, b);
    // The longer length bounds the loop, so the shorter string's zero byte gets compared: "ab"
    // against "abc" has n = 3, and 0 against 'c' at i = 2 gives -1.
    gpr n = len_a > len_b ? len_a : len_b;
    for (gpr i = 0; i < n; ++i) {
        gpr ca = mips::lbu(rdram, mips::addu(a, i));
        gpr cb = mips::lbu(rdram, mips::addu(b, i));
        bool done;
        gpr r = folded ? compare_pair(fold_case(ca), fold_case(cb), done) : compare_pair(ca, cb, done);
        if (done || r != 0) {
            ctx->r[mips::v0] = r;
            return;
        }
    }
    ctx->r[mips::v0] = 0;
}

// One pair of bytes compared; returns true when it decides the result.
bool compare_step(std::uint8_t* rdram, RegisterContext* ctx, gpr a, gpr b, bool folded) {
    gpr ca = mips::lbu(rdram, a);
    gpr cb = mips::lbu(rdram, b);
    if (folded) {
        ca = fold_case(ca);
        cb = fold_case(cb);
    }
    bool done;
    gpr r = compare_pair(ca, cb, done);
    ctx->r[mips::v0] = r;
    return done || r != 0;
}

// The source's bytes up to and including its zero byte.
void copy_string(std::uint8_t* rdram, gpr dst, gpr src) {
    // The zero test follows the store, so an empty source still writes one byte.
    for (;; dst = mips::addu(dst, 1), src = mips::addu(src, 1)) {
        gpr c = mips::lbu(rdram, src);
        mips::sb(rdram, dst, c);
        if (c == 0) return;
    }
}

}  // namespace

[[gnu::noinline]] void func_80007D2C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007D2C");
    gpr dst = ctx->r[mips::a0];
    gpr src = ctx->r[mips::a1];
    ctx->r[mips::v0] = dst;
    copy_string(rdram, dst, src);
}

[[gnu::noinline]] void func_80007D50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007D50");
    gpr dst = ctx->r[mips::a0];
    gpr src = ctx->r[mips::a1];
    ctx->r[mips::v0] = dst;
    for (std::int32_t n = static_cast<std::int32_t>(ctx->r[mips::a2]); n > 0; --n) {
        gpr c = mips::lbu(rdram, src);
        mips::sb(rdram, dst, c);
        // The source stops at its zero byte, so the rest of the count is filled with zeros: "ab"
        // with count 4 writes a, b, 0, 0. With count 2 no zero is written.
        if (c != 0) src = mips::addu(src, 1);
        dst = mips::addu(dst, 1);
    }
}

[[gnu::noinline]] void func_80007D8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007D8C");
    gpr dst = ctx->r[mips::a0];
    gpr src = ctx->r[mips::a1];
    // v0 takes the start of the string before dst moves on to the terminator, which the first
    // appended byte replaces.
    ctx->r[mips::v0] = dst;
    while (mips::lbu(rdram, dst) != 0) dst = mips::addu(dst, 1);
    copy_string(rdram, dst, src);
}

[[gnu::noinline]] void func_80007E08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007E08");
    compare_whole(rdram, ctx, false);
}

[[gnu::noinline]] void func_80007C30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007C30");
    compare_whole(rdram, ctx, true);
}

[[gnu::noinline]] void func_80007EB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007EB8");
    gpr a = ctx->r[mips::a0];
    gpr b = ctx->r[mips::a1];
    std::int32_t n = static_cast<std::int32_t>(ctx->r[mips::a2]);
    for (std::int32_t i = 0; i < n; ++i) {
        if (compare_step(rdram, ctx, mips::addu(a, i), mips::addu(b, i), false)) return;
    }
    // Reached with a count of zero or less too, where no byte has been read and v0 is not yet set.
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void func_80007F28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007F28");
    gpr a = ctx->r[mips::a0];
    gpr b = ctx->r[mips::a1];
    std::int32_t n = static_cast<std::int32_t>(ctx->r[mips::a2]);
    // The count is tested after the first pair, so one pair is always compared.
    std::int32_t i = 0;
    // With count 0, "a" against "b" gives -1 here but 0 in func_80007EB8.
    do {
        if (compare_step(rdram, ctx, mips::addu(a, i), mips::addu(b, i), true)) return;
        ++i;
    } while (i < n);
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void func_80007FD0(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80007FD0");
    ctx->r[mips::v0] = fold_case(ctx->r[mips::a0] & 0xFF);
}

[[gnu::noinline]] void memset_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("memset_guess");
    gpr dst = ctx->r[mips::a0];
    gpr value = ctx->r[mips::a1] & 0xFF;
    std::uint32_t n = mips::lo32(ctx->r[mips::a2]);
    // A zero count leaves v0 as the caller had it, not set to dst.
    if (n == 0) return;
    for (std::uint32_t i = 0; i < n; ++i) {
        mips::sb(rdram, mips::addu(dst, i), value);
    }
    ctx->r[mips::v0] = mips::addu(dst, n);
}

[[gnu::noinline]] void func_80007C20(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80007C20");
    std::uint32_t truncated = mips::trunc_w_s(mips::fpr_s(ctx, 12));
    // f4 gets the bare word and v0 its sign-extended form: -2.75 gives 0xFFFFFFFE in f4 and
    // 0xFFFFFFFFFFFFFFFE in v0.
    mips::set_fpr_w(ctx, 4, truncated);
    ctx->r[mips::v0] = mips::sx32(truncated);
}
