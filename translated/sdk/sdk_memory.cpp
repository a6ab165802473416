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

// Ends at different offsets within a word: a destination word holds the
// low bytes of one source word followed by the high bytes of the next, and a
// host word's value is the game's big-endian word, so each is two source
// words shifted together. A vector of words goes at a time, all loads
// before the store, and blocks run away from the side the copy moves
// towards: every source word is read before any store reaches it.
// A typedef inside a class template: gcc drops the vector attribute from
// an alias template.
template <unsigned Lanes>
struct WordVector {
    typedef std::uint32_t type __attribute__((vector_size(4 * Lanes)));
};
template <unsigned Lanes>
using Words = typename WordVector<Lanes>::type;

[[gnu::always_inline]] inline std::uint32_t joined(const std::uint8_t* from, std::uint64_t k, unsigned left) {
    std::uint32_t a, b;
    std::memcpy(&a, from + 4 * k, 4);
    std::memcpy(&b, from + 4 * k + 4, 4);
    return a << left | b >> (32 - left);
}

template <unsigned Lanes>
[[gnu::always_inline]] inline void joined_block(std::uint8_t* to, const std::uint8_t* from, std::uint64_t k,
                                                unsigned left) {
    static_assert(sizeof(Words<Lanes>) == 4 * Lanes);
    Words<Lanes> a, b;
    std::memcpy(&a, from + 4 * k, sizeof a);
    std::memcpy(&b, from + 4 * k + 4, sizeof b);
    const Words<Lanes> out = a << left | b >> (32 - left);
    std::memcpy(to + 4 * k, &out, sizeof out);
}

// `words` destination words from the `words` + 1 source words at `from`;
// `left` is 8, 16 or 24.
template <unsigned Lanes>
[[gnu::always_inline]] inline void join_words(std::uint8_t* to, const std::uint8_t* from, std::uint64_t words,
                                              unsigned left, bool ascending) {
    const std::uint64_t blocks = words / Lanes * Lanes;
    if (ascending) {
        for (std::uint64_t k = 0; k < blocks; k += Lanes) joined_block<Lanes>(to, from, k, left);
        for (std::uint64_t k = blocks; k < words; ++k) {
            const std::uint32_t w = joined(from, k, left);
            std::memcpy(to + 4 * k, &w, 4);
        }
    } else {
        for (std::uint64_t k = words; k-- > blocks;) {
            const std::uint32_t w = joined(from, k, left);
            std::memcpy(to + 4 * k, &w, 4);
        }
        for (std::uint64_t k = blocks; k > 0;) {
            k -= Lanes;
            joined_block<Lanes>(to, from, k, left);
        }
    }
}

[[gnu::target("avx512f")]] void join_words_avx512(std::uint8_t* to, const std::uint8_t* from, std::uint64_t words,
                                                  unsigned left, bool ascending) {
    join_words<16>(to, from, words, left, ascending);
}

[[gnu::target("avx2")]] void join_words_avx2(std::uint8_t* to, const std::uint8_t* from, std::uint64_t words,
                                             unsigned left, bool ascending) {
    join_words<8>(to, from, words, left, ascending);
}

void join_words_sse2(std::uint8_t* to, const std::uint8_t* from, std::uint64_t words, unsigned left,
                     bool ascending) {
    join_words<4>(to, from, words, left, ascending);
}

using JoinWords = void(std::uint8_t*, const std::uint8_t*, std::uint64_t, unsigned, bool);

// The widest form this processor runs.
JoinWords* const join_words_here = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return join_words_avx512;
    if (__builtin_cpu_supports("avx2")) return join_words_avx2;
    return join_words_sse2;
}();

// n bytes from src to dst as memmove moves them, in the game's byte order;
// both ranges lie in RDRAM. The whole destination words between the edges
// move as a block: the edges go first on the side the copy moves away from,
// so every source byte is read before anything overwrites it. When both ends
// share their offset within a word, the block's words are stored alike on
// both sides; otherwise each is joined from two source words.
void move_bytes(std::uint8_t* rdram, gpr dst, gpr src, std::uint64_t n) {
    std::uint64_t head = std::min<std::uint64_t>((4 - (dst & 3)) & 3, n);
    std::uint64_t middle = (n - head) & ~std::uint64_t{3};
    // Ends less than a word apart overlap within an edge, so each edge runs
    // the way the whole copy does.
    auto edges = [&](std::uint64_t from, std::uint64_t to) {
        if (dst < src) {
            for (std::uint64_t k = from; k < to; ++k) copy_byte(rdram, dst + k, src + k);
        } else {
            for (std::uint64_t k = to; k-- > from;) copy_byte(rdram, dst + k, src + k);
        }
    };
    auto words = [&] {
        const gpr first = src + static_cast<gpr>(head);
        if ((first & 3) == 0) {
            std::memmove(mips::host_address(rdram, dst + head), mips::host_address(rdram, first), middle);
            return;
        }
        // The source words run from the one holding the first byte to the
        // one holding the last, all inside RDRAM.
        std::uint8_t* to = mips::host_address(rdram, dst + head);
        const std::uint8_t* from = mips::host_address(rdram, first & ~gpr{3});
        const unsigned left = 8 * static_cast<unsigned>(first & 3);
        join_words_here(to, from, middle / 4, left, dst < src);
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
