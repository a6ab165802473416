/*
 * Computes a running Adler-32 in two sums, s1 of the bytes and s2 of the successive s1 values, and
 * reduces both only once per run of up to 5552 bytes.
 */
#include <cstdio>
#include <cstdlib>

#include "inflate/inflate_internal.h"
#include "halden/fatal.h"

using namespace translated::inflate;
using namespace translated::records;

namespace {

constexpr std::uint32_t modulus = 65521;
// The most bytes whose sums cannot overflow 32 bits before the reduction.
constexpr std::uint32_t run_limit = 5552;

}  // namespace

[[gnu::noinline]] void func_80020B80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80020B80");
    std::uint32_t s1 = lo32(ctx->r[mips::a0]) & 0xFFFF;
    std::uint32_t s2 = lo32(ctx->r[mips::a0]) >> 16;
    gpr bytes = ctx->r[mips::a1];
    std::uint32_t count = lo32(ctx->r[mips::a2]);
    // Address 0 asks for the starting checksum, whatever a0 and the count hold.
    if (lo32(bytes) == 0) {
        ctx->r[mips::v0] = 1;
        return;
    }
    if (!mips::in_rdram(bytes, count)) {
        std::printf("[aesk] func_80020B80: %u bytes at 0x%08X reach outside RDRAM\n", count, lo32(bytes));
        std::fflush(stdout);
        vantor::fatal_end(1);
    }
    while (count > 0) {
        std::uint32_t run = count < run_limit ? count : run_limit;
        count -= run;
        for (; run >= 16; run -= 16) {
            for (int i = 0; i < 16; ++i) {
                s1 += static_cast<std::uint32_t>(mips::lbu(rdram, bytes + i));
                s2 += s1;
            }
            bytes = addu(bytes, 16);
        }
        for (; run != 0; --run) {
            s1 += static_cast<std::uint32_t>(mips::lbu(rdram, bytes));
            s2 += s1;
            bytes = addu(bytes, 1);
        }
        s1 %= modulus;
        s2 %= modulus;
    }
    // Starting from checksum 1, the single byte 0x61 gives s1 = 98 and s2 = 98, so v0 becomes
    // 0x00620062.
    ctx->r[mips::v0] = sx32((s2 << 16) | s1);
}
