// The front end's plain list screen: up to 19 texts, a cursor moved with
// the D-pad or the stick, the entry under it returned at B or Start.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "frontend/frontend.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "records/addresses.h"
#include "records/frontend.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using namespace translated::records;

namespace {

// Two bits per action, either of which is enough: up is 0x200000 or 0x800, leave is 0x4000 or
// 0x1000.
constexpr std::uint32_t button_up = 0x200800, button_down = 0x100400, button_leave = 0x5000;

// The list lives in the routine's frame, where a hook or a callee may look:
// the 19 text addresses from sp+0x18 on, the cursor after them.
constexpr std::int32_t entries_slot = 0x18;
constexpr std::int32_t cursor_slot = entries_slot + 4 * FrontendTextList::most_entries;
constexpr std::int32_t frame_size = 0x80, ra_slot = 0x7C;
// A longer list could push the cursor onto the saved return address; with 19 entries the cursor is
// at 0x64, below the 0x7C slot.
static_assert(cursor_slot + 4 <= ra_slot);

}  // namespace

void ovl1_func_800BCC7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BCC7C");
    const std::uint32_t kind = mips::lo32(ctx->r[mips::a0]);
    translated::support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr entries = frame.slot(entries_slot);
    const gpr cursor = frame.slot(cursor_slot);
    call(rdram, ctx, func_80017E0C, {addr(FrontendTextList::matrix)});

    // Fills the entries with consecutive texts and hands the count back to the case: texts(24, 9)
    // fetches 24 to 32.
    const auto texts = [&](std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            mips::sw(rdram, entries + 4 * i, call(rdram, ctx, func_8004D09C, {first + i}));
        }
        return count;
    };
    const auto strings = [&](std::uint32_t table, std::uint32_t words) {
        for (std::uint32_t i = 0; i < words; ++i) mips::sw(rdram, entries + 4 * i, mips::lw(rdram, addr(table + 4 * i)));
    };
    // An unknown kind keeps this count, so last is 0 and the cursor can't leave entry 0.
    std::uint32_t count = 1;
    mips::sw(rdram, cursor, 0);
    switch (kind) {
        case 1: count = texts(0, 19); break;
        case 2: count = texts(24, 9); break;
        case 3:
            count = texts(20, 4);
            // Comes after the cursor was zeroed, so this kind alone may open on another entry.
            mips::sw(rdram, cursor, call(rdram, ctx, ovl1_func_800BD4C4, {}));
            break;
        case 4:
            strings(FrontendTextList::kind4_strings, FrontendTextList::kind4_table_words);
            count = 4;
            break;
        case 5:
            strings(FrontendTextList::kind5_strings, 3);
            count = 3;
            break;
        default: break;
    }
    const std::uint32_t last = count - 1;

    for (;;) {
        call(rdram, ctx, func_80003B60, {});
        call(rdram, ctx, func_80003724, {});
        call(rdram, ctx, func_8006E830, {});
        call(rdram, ctx, func_8001277C, {});
        call(rdram, ctx, func_800097C4, {});
        const std::uint32_t pressed = mips::lo32(call(rdram, ctx, func_8006EAA0, {0}));
        // Read back from the frame on each pass, so a change made there by a callee or hook is
        // kept.
        std::uint32_t c = mips::lo32(mips::lw(rdram, cursor));
        // Both ends wrap. Up and down pressed together cancel out: from 0 the cursor goes to last
        // and back to 0.
        if (pressed & button_up) c = c == 0 ? last : c - 1;
        if (pressed & button_down) c = c == last ? 0 : c + 1;
        mips::sw(rdram, cursor, c);
        // The move is stored before this test, so one made in the same pass as B or Start counts
        // in the result. Leaving skips the three calls below.
        if (pressed & button_leave) break;
        call(rdram, ctx, func_80011394, {addr(FrontendTextList::view)});
        call(rdram, ctx, func_80009E3C, {});
        call(rdram, ctx, func_8000A3A8, {});
    }
    call(rdram, ctx, func_8000A2A4, {});
    ctx->r[mips::v0] = mips::lw(rdram, cursor);
}
