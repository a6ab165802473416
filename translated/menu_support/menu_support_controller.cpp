// The held and pressed button words the front end and the cutscenes read:
// the four pad copies of the controller reading, with the stick folded into
// four direction bits so that menus steer alike with either.
#include <cstdio>
#include <optional>

#include "common/routine_support.h"
#include "frame/frame_controllers.h"
#include "menu_support/menu_support.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/menu_support.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using W = PadButtonWords;

constexpr std::int32_t frame_size = 0x20, ra_slot = 0x18;

// The controller index from the low byte of a0; one the game never has
// reads as no controller, with a line naming the routine.
std::optional<std::uint32_t> controller_of(const char* routine, gpr a0) {
    // Only the low byte picks the controller: 0x102 in a0 reads as controller 2, while 0xFF is
    // refused.
    const std::uint32_t i = lo32(a0) & 0xFF;
    if (i < port_count) return i;
    std::printf("[aesk] %s: no controller %u; read as none\n", routine, i);
    std::fflush(stdout);
    return std::nullopt;
}

// These three addresses are not range-checked. The index must be below port_count, from a loop
// bound or from controller_of.
gpr pad(std::uint32_t i) { return addr(controller_state_block + PadCopy::size * i); }
gpr held(std::uint32_t i) { return addr(W::held + W::size * i); }
gpr pressed(std::uint32_t i) { return addr(W::pressed + W::size * i); }

bool input_off(std::uint8_t* rdram) {
    return mips::lbu(rdram, addr(ProgressRecord::address + ProgressRecord::input_off)) != 0;
}

// A stick coordinate as a float, 0.0 while input is off.
float stick(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fetch, gpr index) {
    // The fetch routine leaves its result in f0, so it is read straight after the call. The index
    // goes on as the raw a0 value, because the fetch routine masks and checks it itself.
    if (input_off(rdram)) return 0.0f;
    support::call(rdram, ctx, fetch, {index});
    return mips::fpr_s(ctx, 0);
}

// The stick byte is signed: 0xB0 becomes -80 before scaling. The product is formed in double and
// rounded to float once, at the return.
float scaled(std::uint8_t* rdram, std::uint32_t i, std::uint32_t byte, std::uint32_t scale) {
    const double coordinate = static_cast<double>(static_cast<std::int8_t>(mips::lbu(rdram, pad(i) + byte)));
    return static_cast<float>(coordinate * support::image_double(rdram, scale));
}

}  // namespace

// A button counts as pressed when it is down now and was up at the previous poll: held 0x5 and now
// 0x6 give pressed 0x2. The pressed word is replaced at each poll, so an edge lasts until the next
// one. While input is off, func_8006EA70 gives 0 and both words fall to 0.
[[gnu::noinline]] void func_8006E830(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006E830");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    for (std::uint32_t i = 0; i < port_count; ++i) {
        const std::uint32_t now = lo32(support::call(rdram, ctx, func_8006EA70, {i}));
        mips::sw(rdram, pressed(i), now & ~lo32(mips::lw(rdram, held(i))));
        // Stored after the pressed word, which needs the previous held value; the other order
        // would always give 0.
        mips::sw(rdram, held(i), now);
    }
}

[[gnu::noinline]] void func_8006E8A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006E8A4");
    // Kept in a local because the stick calls below pass their own arguments and results through
    // the context's registers.
    const gpr a0 = ctx->r[mips::a0];
    const auto i = controller_of("func_8006E8A4", a0);
    if (!i) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    std::uint32_t word = mips::lbu(rdram, pad(*i) + PadCopy::valid) == 1
                             ? lo32(mips::lhu(rdram, pad(*i) + PadCopy::buttons))
                             : 0;
    // Ordered comparisons: a NaN on either side sets no bit.
    if (support::image_float(rdram, PadStickData::left) > stick(rdram, ctx, func_8006EBB8, a0)) word |= W::stick_left;
    // Each test fetches the coordinate anew through f0. A coordinate equal to its limit sets no
    // bit.
    if (stick(rdram, ctx, func_8006EBB8, a0) > support::image_float(rdram, PadStickData::right)) word |= W::stick_right;
    if (support::image_float(rdram, PadStickData::down) > stick(rdram, ctx, func_8006EBF8, a0)) word |= W::stick_down;
    if (stick(rdram, ctx, func_8006EBF8, a0) > support::image_float(rdram, PadStickData::up)) word |= W::stick_up;
    ctx->r[mips::v0] = mips::sx32(word);
}

// With held at 0, a button that is still down at the next poll counts as newly pressed.
[[gnu::noinline]] void func_8006EA00(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EA00");
    (void)ctx;
    for (std::uint32_t i = 0; i < port_count; ++i) {
        mips::sw(rdram, held(i), 0);
        mips::sw(rdram, pressed(i), 0);
    }
}

[[gnu::noinline]] void func_8006EA44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EA44");
    const auto i = controller_of("func_8006EA44", ctx->r[mips::a0]);
    // Only a valid byte of exactly 1 counts, and a refused index gives 0 without a read.
    ctx->r[mips::v0] = i && mips::lbu(rdram, pad(*i) + PadCopy::valid) == 1 ? 1 : 0;
}

[[gnu::noinline]] void func_8006EA70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EA70");
    // Tested before the index is looked at, so a bad index prints nothing while input is off.
    if (input_off(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    ctx->r[mips::v0] = support::call(rdram, ctx, func_8006E8A4, {ctx->r[mips::a0]});
}

[[gnu::noinline]] void func_8006EAA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EAA0");
    const auto i = controller_of("func_8006EAA0", ctx->r[mips::a0]);
    ctx->r[mips::v0] = i ? mips::lw(rdram, pressed(*i)) : 0;
}

// Waits on the live input word from func_8006E8A4, not on the held and pressed words, which stay
// as the last poll left them.
[[gnu::noinline]] void func_8006EAC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EAC0");
    const gpr a0 = ctx->r[mips::a0];
    ctx->r[mips::v0] = 0;
    if (input_off(rdram) || !controller_of("func_8006EAC0", a0)) return;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // Only the buttons hold the wait: a stick off centre does not.
    while ((lo32(support::call(rdram, ctx, func_8006E8A4, {a0})) & W::buttons) != 0) {
        support::call(rdram, ctx, func_80003724, {});
        // Tested after each new reading, so that switching input off ends the wait even with a
        // button still down.
        if (input_off(rdram)) break;
    }
    // Set again because the calls in the loop leave their own results in v0.
    ctx->r[mips::v0] = 0;
}

// Lets a caller use up a press: pressed 0x9000 with mask 0x8000 leaves 0x1000. The held word keeps
// the bit, so the next poll does not report the same press again while the button stays down.
[[gnu::noinline]] void func_8006EB28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EB28");
    const auto i = controller_of("func_8006EB28", ctx->r[mips::a0]);
    if (!i) return;
    mips::sw(rdram, pressed(*i), lo32(mips::lw(rdram, pressed(*i))) & ~lo32(ctx->r[mips::a1]));
}

// Does not look at the input switch; stick() does that before calling here. A refused index gives
// 0.0, like a centred stick.
[[gnu::noinline]] void func_8006EBB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EBB8");
    const auto i = controller_of("func_8006EBB8", ctx->r[mips::a0]);
    mips::set_fpr_s(ctx, 0, i ? scaled(rdram, *i, PadCopy::stick_x, PadStickData::scale_x) : 0.0f);
}

[[gnu::noinline]] void func_8006EBF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006EBF8");
    const auto i = controller_of("func_8006EBF8", ctx->r[mips::a0]);
    mips::set_fpr_s(ctx, 0, i ? scaled(rdram, *i, PadCopy::stick_y, PadStickData::scale_y) : 0.0f);
}
