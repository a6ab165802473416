/*
 * Copies n bytes upward through emulated memory: single bytes until both addresses reach a 16-byte
 * boundary, then 16-byte blocks, then the leftover bytes. Copies under 16 bytes or with differing
 * alignment go byte by byte.
 */
#include "sdk/sdk_routines.h"

#include "halden/translated.h"

using mips::gpr;

[[gnu::noinline]] void func_80013944(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80013944");
    gpr dst = ctx->r[mips::a0];
    gpr src = ctx->r[mips::a1];
    std::uint32_t n = mips::lo32(ctx->r[mips::a2]);
    if (n == 0) {
        return;
    }
    auto copy_bytes = [&](std::uint32_t count) {
        for (; count != 0; --count) {
            mips::sb(rdram, dst, mips::lbu(rdram, src));
            dst = mips::addu(dst, 1);
            src = mips::addu(src, 1);
        }
    };
    if (n < 16 || (dst & 15) != (src & 15)) {
        copy_bytes(n);
        return;
    }
    if ((dst & 15) != 0) {
        // With dst ending in 0xD, head is 16 - 13 = 3. n is at least 16 here, so subtracting head
        // cannot wrap.
        std::uint32_t head = 16 - static_cast<std::uint32_t>(dst & 15);
        copy_bytes(head);
        n -= head;
    }
    for (std::uint32_t blocks = n / 16; blocks != 0; --blocks) {
        // The whole block is in registers before any of it is stored.
        gpr first = mips::ld(rdram, src);
        gpr second = mips::ld(rdram, mips::addu(src, 8));
        mips::sd(rdram, dst, first);
        mips::sd(rdram, mips::addu(dst, 8), second);
        dst = mips::addu(dst, 16);
        src = mips::addu(src, 16);
    }
    copy_bytes(n % 16);
}
