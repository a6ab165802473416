#include "sdk/sdk_routines.h"

#include <algorithm>
#include <cstring>

#include "halden/translated.h"

using mips::gpr;

namespace {

void copy_byte(std::uint8_t* rdram, gpr dst, gpr src) {
    mips::sb(rdram, dst, mips::lbu(rdram, src));
}

// The fast copies below work on host pointers, so both ranges must lie whole
// in the window; anything else takes the game's own loop as before.
bool both_in_rdram(gpr dst, gpr src, std::uint64_t n) {
    return mips::in_rdram(dst, n) && mips::in_rdram(src, n);
}

// n bytes from src to dst as memmove moves them, in the game's byte order;
// both ranges lie in RDRAM. When both share their offset within a word, the
// whole words between the edges are stored alike on both sides and move as
// one block: the edges go first on the side the copy moves away from, so
// every source byte is read before anything overwrites it.
void move_bytes(std::uint8_t* rdram, gpr dst, gpr src, std::uint64_t n) {
    if (((dst ^ src) & 3) != 0) {
        if (dst < src) {
            for (std::uint64_t k = 0; k < n; ++k) copy_byte(rdram, dst + k, src + k);
        } else {
            for (std::uint64_t k = n; k-- > 0;) copy_byte(rdram, dst + k, src + k);
        }
        return;
    }
    std::uint64_t head = std::min<std::uint64_t>((4 - (dst & 3)) & 3, n);
    std::uint64_t middle = (n - head) & ~std::uint64_t{3};
    auto edges = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t k = from; k < to; ++k) copy_byte(rdram, dst + k, src + k);
    };
    auto words = [&] {
        std::memmove(mips::host_address(rdram, dst + head), mips::host_address(rdram, src + head), middle);
    };
    if (dst < src) {
        edges(0, head);
        words();
        edges(head + middle, n);
    } else {
        edges(head + middle, n);
        words();
        edges(0, head);
    }
}

// A forward byte copy whose destination starts inside its source repeats
// the first dst - src bytes: once those are in place, each doubling of the
// copied run is a move between ranges that do not overlap.
void forward_copy(std::uint8_t* rdram, gpr dst, gpr src, std::uint64_t n) {
    if (dst <= src || dst - src >= static_cast<gpr>(n)) {
        move_bytes(rdram, dst, src, n);
        return;
    }
    std::uint64_t period = static_cast<std::uint64_t>(dst - src);
    move_bytes(rdram, dst, src, period);
    for (std::uint64_t done = period; done < n;) {
        std::uint64_t run = std::min(done, n - done);
        move_bytes(rdram, dst + static_cast<gpr>(done), dst, run);
        done += run;
    }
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
    if (both_in_rdram(dst, src, n)) {
        move_bytes(rdram, dst, src, n);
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
    std::int32_t count = static_cast<std::int32_t>(ctx->r[mips::a2]);
    if (count > 0 && both_in_rdram(dst, src, static_cast<std::uint64_t>(count))) {
        forward_copy(rdram, dst, src, static_cast<std::uint64_t>(count));
        return;
    }
    for (std::int32_t n = count; n > 0; --n) {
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
