// The retrace-callback slots, the time between retraces and the patching of
// prepared display-list commands before a frame goes out.
#include <algorithm>

#include "retrace/retrace_internal.h"
#include "records/frame_lists.h"

using mips::addr;
using mips::gpr;
using namespace translated::retrace;
using namespace translated::records;

namespace {

gpr callback_slot(std::uint32_t index) { return addr(RenderState::at(RenderState::callbacks) + 4 * index); }

}  // namespace

// Puts the routine into the first empty slot and returns 1, or 0 when the table is full.
// Duplicates are not looked for: a routine registered twice takes two slots and runs twice per
// retrace.
[[gnu::noinline]] void func_80012AAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012AAC");
    for (std::uint32_t index = 0; index < RenderState::callback_count; ++index) {
        if (mips::lw(rdram, callback_slot(index)) == 0) {
            mips::sw(rdram, callback_slot(index), ctx->r[mips::a0]);
            ctx->r[mips::v0] = 1;
            return;
        }
    }
    ctx->r[mips::v0] = 0;
}

// Empties the first slot that holds the routine and returns the routine, or 0 if it was not found.
// The other slots do not move up, so the gap goes to the next registration, which then runs at
// that place in the order.
[[gnu::noinline]] void func_80012AE4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012AE4");
    const gpr routine = ctx->r[mips::a0];
    for (std::uint32_t index = 0; index < RenderState::callback_count; ++index) {
        if (mips::lw(rdram, callback_slot(index)) == routine) {
            mips::sw(rdram, callback_slot(index), 0);
            ctx->r[mips::v0] = routine;
            return;
        }
    }
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void func_80012B18(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80012B18");
    for (std::uint32_t index = RenderState::callback_count; index-- > 0;) mips::sw(rdram, callback_slot(index), 0);
}

[[gnu::noinline]] void func_80012D80(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80012D80");
    const gpr previous = mips::lw(rdram, addr(RenderState::at(RenderState::previous_retrace)));
    const gpr now = mips::lw(rdram, addr(retrace_time));
    // A previous time of -1 means no earlier submission and gives 0. The subtraction wraps at 32
    // bits, so 0xFFFFFFF0 to 0x10 still gives 0x20.
    mips::sw(rdram, addr(RenderState::at(RenderState::retrace_interval)), previous == -1 ? 0 : mips::subu(now, previous));
    mips::sw(rdram, addr(RenderState::at(RenderState::previous_retrace)), now);
}

// The tables hold addresses of prepared commands, and it is the second word of each that changes:
// a0 replaces it whole, while the low byte of a1 picks the selector bits.
[[gnu::noinline]] void func_80012CE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80012CE0");
    const gpr word = ctx->r[mips::a0];
    // Counts beyond the tables would take the records behind them for
    // commands.
    const gpr addresses = std::min<gpr>(mips::lhu(rdram, addr(address_patch_count)), framebuffer_patch_capacity);
    for (gpr i = 0; i < addresses; ++i) {
        gpr command = mips::lw(rdram, addr(address_patch_table) + 4 * i);
        mips::sw(rdram, translated::support::checked("func_80012CE0", command + 4, 4), word);
    }
    const gpr selector = (ctx->r[mips::a1] & 0xFF) != 0 ? selector_set : selector_clear;
    const gpr selectors = std::min<gpr>(mips::lhu(rdram, addr(selector_patch_count)), interlace_patch_capacity);
    for (gpr i = 0; i < selectors; ++i) {
        gpr command = mips::lw(rdram, addr(selector_patch_table) + 4 * i);
        gpr second = translated::support::checked("func_80012CE0", command + 4, 4);
        // Bits under the mask survive. With a nonzero a1, 0x03001234 becomes 0x02001234.
        mips::sw(rdram, second, (mips::lw(rdram, second) & selector_mask) | selector);
    }
}
