#include "sdk/sdk_routines.h"

#include "vantor/translated.h"

using mips::gpr;

namespace {

void copy_byte(std::uint8_t* rdram, gpr dst, gpr src) {
    mips::sb(rdram, dst, mips::lbu(rdram, src));
}

}  // namespace

[[gnu::noinline]] void bcopy_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("bcopy_vantor");
    gpr src = ctx->r[mips::a0];
    gpr dst = ctx->r[mips::a1];
    std::uint32_t n = mips::lo32(ctx->r[mips::a2]);
    ctx->r[mips::v0] = dst;
    if (n == 0 || dst == src) {
        return;
    }
    bool same_word_alignment = ((dst ^ src) & 3) == 0;
    if (dst < src || dst >= mips::addu(src, n)) {
        if (n >= 16 && same_word_alignment) {
            for (; (src & 3) != 0; --n) {
                copy_byte(rdram, dst, src);
                dst = mips::addu(dst, 1);
                src = mips::addu(src, 1);
            }
            for (; n >= 4; n -= 4) {
                mips::sw(rdram, dst, mips::lw(rdram, src));
                dst = mips::addu(dst, 4);
                src = mips::addu(src, 4);
            }
        }
        for (; n != 0; --n) {
            copy_byte(rdram, dst, src);
            dst = mips::addu(dst, 1);
            src = mips::addu(src, 1);
        }
        return;
    }
    // The destination overlaps the source from above: copy from the end down.
    gpr src_end = mips::addu(src, n);
    gpr dst_end = mips::addu(dst, n);
    if (n >= 16 && same_word_alignment) {
        for (; (src_end & 3) != 0; --n) {
            src_end = mips::subu(src_end, 1);
            dst_end = mips::subu(dst_end, 1);
            copy_byte(rdram, dst_end, src_end);
        }
        for (; n >= 4; n -= 4) {
            src_end = mips::subu(src_end, 4);
            dst_end = mips::subu(dst_end, 4);
            mips::sw(rdram, dst_end, mips::lw(rdram, src_end));
        }
    }
    for (; n != 0; --n) {
        src_end = mips::subu(src_end, 1);
        dst_end = mips::subu(dst_end, 1);
        copy_byte(rdram, dst_end, src_end);
    }
}

[[gnu::noinline]] void memcpy_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("memcpy_vantor");
    gpr dst = ctx->r[mips::a0];
    gpr src = ctx->r[mips::a1];
    ctx->r[mips::v0] = dst;
    for (std::int32_t n = static_cast<std::int32_t>(ctx->r[mips::a2]); n > 0; --n) {
        copy_byte(rdram, dst, src);
        dst = mips::addu(dst, 1);
        src = mips::addu(src, 1);
    }
}

[[gnu::noinline]] void strlen_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("strlen_vantor");
    gpr s = ctx->r[mips::a0];
    gpr p = s;
    while (mips::lbu(rdram, p) != 0) {
        p = mips::addu(p, 1);
    }
    ctx->r[mips::v0] = mips::subu(p, s);
}

[[gnu::noinline]] void func_8002BCC4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002BCC4");
    gpr p = ctx->r[mips::a0];
    gpr wanted = ctx->r[mips::a1] & 0xFF;
    for (;; p = mips::addu(p, 1)) {
        gpr c = mips::lbu(rdram, p);
        if (c == wanted) {
            ctx->r[mips::v0] = p;
            return;
        }
        if (c == 0) {
            ctx->r[mips::v0] = 0;
            return;
        }
    }
}

// The word paths of the console's compare only change how fast the first
// difference is found, not whether there is one.
[[gnu::noinline]] void bcmp_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("bcmp_vantor");
    gpr a = ctx->r[mips::a0];
    gpr b = ctx->r[mips::a1];
    for (std::int32_t n = static_cast<std::int32_t>(ctx->r[mips::a2]); n > 0; --n) {
        if (mips::lbu(rdram, a) != mips::lbu(rdram, b)) {
            ctx->r[mips::v0] = 1;
            return;
        }
        a = mips::addu(a, 1);
        b = mips::addu(b, 1);
    }
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void bzero_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("bzero_vantor");
    gpr p = ctx->r[mips::a0];
    std::int32_t n = static_cast<std::int32_t>(ctx->r[mips::a1]);
    if (n >= 12) {
        for (; (p & 3) != 0; --n) {
            mips::sb(rdram, p, 0);
            p = mips::addu(p, 1);
        }
        for (; n >= 4; n -= 4) {
            mips::sw(rdram, p, 0);
            p = mips::addu(p, 4);
        }
    }
    for (; n > 0; --n) {
        mips::sb(rdram, p, 0);
        p = mips::addu(p, 1);
    }
}
