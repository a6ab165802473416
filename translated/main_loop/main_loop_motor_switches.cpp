// The engine code's two motor switches, which the rumble step drives.
#include "main_loop/main_loop.h"

#include "common/routine_support.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"

namespace {

// a0, the port record, passes through to the access routine.
void switch_motor(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr on) {
    translated::support::Frame frame(rdram, ctx, 0x18, 0x10);
    ctx->r[mips::a1] = on;
    osMotorAccess_vantor(rdram, ctx);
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
