// Overlay a of the hooked test game (mods/code/hooked_game.c with FACTOR 3)
// in the form of the translated game code. Mods redirect these entries, so
// the target compiles them whole and apart (no folding of equal code).
#include "mods/hooked_game.h"

#include "halden/translated.h"

[[gnu::noinline]] void func_80080000(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80080000");
    ctx->r[mips::v0] = mips::sx32(mips::lo32(ctx->r[mips::a0]) * 3 + 1);
}

[[gnu::noinline]] void func_80080040(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80080040");
    ctx->r[mips::a0] = mips::addu(ctx->r[mips::a0], 5);
    func_80080000(rdram, ctx);
}

[[gnu::noinline]] void func_80080080(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80080080");
    const mips::gpr x = ctx->r[mips::a0];
    if (x < 0) {
        ctx->r[mips::v0] = mips::subu(0, x);
        return;
    }
    ctx->r[mips::v0] = mips::sx32(mips::lo32(x) * 3 - 2);
}

[[gnu::noinline]] void func_800800C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800800C0");
    const mips::gpr target = ctx->r[mips::a0];
    ctx->r[mips::a0] = ctx->r[mips::a1];
    mips::call_by_address(rdram, ctx, target);
    ctx->r[mips::v0] = mips::addu(ctx->r[mips::v0], 1);
}

[[gnu::noinline]] void func_80080100(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80080100");
    func_80080000(rdram, ctx);
    ctx->r[mips::v0] = mips::addu(ctx->r[mips::v0], 100);
}
