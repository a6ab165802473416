// The engine code's two motor switches, which the rumble step drives.
#include "frame/frame_controllers.h"

#include "vantor/os_routines.h"
#include "vantor/translated.h"

namespace {

// Shared body of both switches. a0 passes through as the caller set it and only a1 differs: 0 for
// off, 1 for on. The return address survives the call in the frame, and sp is rebuilt from the
// local copy taken on entry.
void switch_motor(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr on) {
    ctx->r[mips::sp] = mips::addu(ctx->r[mips::sp], -0x18);
    mips::gpr sp = ctx->r[mips::sp];
    mips::sw(rdram, sp + 0x10, ctx->r[mips::ra]);
    ctx->r[mips::a1] = on;
    osMotorAccess_vantor(rdram, ctx);
    ctx->r[mips::ra] = mips::lw(rdram, sp + 0x10);
    ctx->r[mips::sp] = mips::addu(sp, 0x18);
}

}  // namespace

[[gnu::noinline]] void func_800358EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800358EC");
    switch_motor(rdram, ctx, 0);
}

[[gnu::noinline]] void func_80035908(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035908");
    switch_motor(rdram, ctx, 1);
}
