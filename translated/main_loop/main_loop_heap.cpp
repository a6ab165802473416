// The spare memory behind the resident overlay, which the front end and the
// cutscene player lend to the heap while they run.
#include "main_loop/main_loop.h"

#include "common/routine_support.h"
#include "heap/heap.h"

using namespace translated::records;
namespace support = translated::support;

[[gnu::noinline]] void func_80035290(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035290");
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    if (index == cutscene_overlay) {
        support::call(rdram, ctx, func_80002AC8, {mips::addr(cutscene_spare_start), cutscene_spare_size});
    } else if (index == frontend_overlay) {
        support::call(rdram, ctx, func_80002AC8, {mips::addr(frontend_spare_start), frontend_spare_size});
    } else {
        support::call(rdram, ctx, func_80002AC8, {0, 0});
    }
}

[[gnu::noinline]] void func_800352E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800352E8");
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, func_80002AC8, {0, 0});
}
