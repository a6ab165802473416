/*
 * Layers three allocation entry points over the heap routines, with arguments and results passed
 * in the registers of ctx. The zero-filling one calls the two-option one, which calls allocate, so
 * a failed request comes back up as 0.
 */
#include "heap/heap.h"
#include "sdk/sdk_routines.h"
#include "common/routine_support.h"
#include "halden/translated.h"

using mips::gpr;
using translated::support::Frame;
using namespace translated::sdk;
using namespace translated::records;

namespace {

gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, gpr size, std::uint32_t option) {
    ctx->r[mips::a0] = size;
    ctx->r[mips::a1] = option;
    func_800020C0(rdram, ctx);
    return ctx->r[mips::v0];
}

}  // namespace

[[gnu::noinline]] void func_80005954(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80005954");
    gpr size = ctx->r[mips::a0];
    const Frame frame(ctx, wrapper_frame);
    gpr block = allocate(rdram, ctx, size, wrapper_first_option);
    // The second option is tried only when the first gives 0. allocate reloads a0 and a1 from its
    // parameters, so the retry does not depend on what the first call left there.
    if (block == 0) block = allocate(rdram, ctx, size, wrapper_second_option);
    ctx->r[mips::v0] = block;
}

[[gnu::noinline]] void func_8000598C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000598C");
    if (ctx->r[mips::a0] == 0) return;
    const Frame frame(ctx, wrapper_frame);
    func_8000227C(rdram, ctx);
}

[[gnu::noinline]] void func_800059AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800059AC");
    // The low word is both the size requested and the bound of the clearing loop.
    std::uint32_t size = mips::lo32(mips::mult(ctx->r[mips::a0], ctx->r[mips::a1]).lo);
    const Frame frame(ctx, wrapper_frame);
    ctx->r[mips::a0] = mips::sx32(size);
    func_80005954(rdram, ctx);
    gpr block = ctx->r[mips::v0];
    if (block != 0) {
        for (std::uint32_t i = 0; i < size; ++i) mips::sb(rdram, mips::addu(block, i), 0);
    }
    ctx->r[mips::v0] = block;
}
