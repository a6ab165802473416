// The cutscene overlay's small services of the player, the time line, the
// camera and the actors: clean-up steps, the sequence table's bank look-up,
// the end of a list's children, the extra model that travels with the
// camera, a byte compare and the named point groups of a model.
#include <cstdint>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "halden/console_rdram.h"
#include "level/level.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/boot_config.h"
#include "records/camera.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "sdk/sdk_routines.h"
#include "speech_queue/speech_queue.h"
#include "system/system_files.h"
#include "tasks/tasks.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using G = CutsceneAddresses;
using Q = CutsceneSequenceEntry;

// A pair is matched against the low bytes of the two arguments of ovl2_func_800A00CC, and both
// must agree: id 4 with mode 1 loads the extra model, id 4 with mode 0 does not.
struct ExtraModelCase {
    std::uint32_t id, mode;
};
constexpr ExtraModelCase extra_model_cases[] = {{4, 1}, {7, 0}};

// A group name is zero-terminated within its first 7 bytes.
constexpr std::uint32_t name_room = 7;

// Reads a float's bits as a plain word, so they can go to a callee in an integer register without
// any conversion.
gpr float_word(std::uint8_t* rdram, std::uint32_t address) { return mips::lw(rdram, addr(address)); }

}  // namespace

[[gnu::noinline]] void ovl2_func_8009FB10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009FB10");
    (void)rdram;
    (void)ctx;
}

[[gnu::noinline]] void ovl2_func_8009FB18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009FB18");
    const support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_8004D0D4, {});
    support::call(rdram, ctx, func_800050C4, {mips::lw(rdram, addr(game_mission_file))});
    support::call(rdram, ctx, func_80013944, {addr(BootConfig::address), addr(G::display_save), G::display_size});
}

[[gnu::noinline]] void ovl2_func_800A0240(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A0240");
    const support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_8005C334, {});
    support::call(rdram, ctx, func_8004DB40, {});
    support::call(rdram, ctx, func_8003CA98, {});
}

[[gnu::noinline]] void ovl2_func_800A001C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A001C");
    // Only the low 16 bits name the sequence: 0x10005 looks for 5.
    const std::uint32_t sequence = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    // Set before the search, so a sequence that no entry holds leaves the loop with this as the
    // answer.
    ctx->r[mips::v0] = Q::no_bank;
    for (std::uint32_t i = 0; i < Q::count; ++i) {
        // The first match wins; a later entry with the same sequence is never reached.
        if (mips::lo32(mips::lhu(rdram, addr(Q::at(i) + Q::sequence))) == sequence) {
            ctx->r[mips::v0] = mips::lhu(rdram, addr(Q::at(i) + Q::bank));
            return;
        }
    }
}

[[gnu::noinline]] void ovl2_func_800A006C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A006C");
    const char* routine = "ovl2_func_800A006C";
    const support::Frame frame(rdram, ctx, 32, 28);
    // Starts above the 16 bytes the calling convention leaves to a callee for its four register
    // arguments.
    const gpr cursor = frame.slot(16);
    const gpr list = support::checked(routine, addr(ObjectListHeads::address) + 2 * ctx->r[mips::a0], 2);
    // Read once, so every round asks for a child of the same task, even if ending a child changes
    // the list head.
    const std::uint32_t task = mips::load_u16(rdram, list);
    // Each round ends one child; a child that survives its end would keep
    // the loop going for ever, so it may take as many rounds as there are
    // tasks at all.
    for (std::uint32_t round = 0;; ++round) {
        const std::uint32_t child = mips::lo32(support::call(rdram, ctx, func_80036FF8, {task, cursor})) & 0xFFFF;
        if (child == no_task) return;
        // Tested after the empty answer, so slot_count children may end and the next look-up may
        // still find none. With 3 slots, rounds 0 to 2 would end three children, and round 3 would
        // stop only on a fourth.
        if (round == GameTaskSlotTable::slot_count)
            support::stop(routine, "a child task survives its end, list", static_cast<std::uint32_t>(mips::lo32(list)));
        support::call(rdram, ctx, func_80036144, {child});
    }
}

[[gnu::noinline]] void ovl2_func_800A00CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A00CC");
    const std::uint32_t id = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const support::Frame frame(rdram, ctx, 24, 20);
    // Cleared first, so a pair outside the table leaves 0, which ovl2_func_800A0144 takes as no
    // model to move.
    mips::sw(rdram, addr(G::extra_model), 0);
    for (const ExtraModelCase& c : extra_model_cases) {
        // The loop goes on after a match. The pairs differ, so at most one loads; a duplicate row
        // would load twice.
        if (c.id != id || c.mode != mode) continue;
        support::call(rdram, ctx, func_8004DCEC, {addr(G::extra_asset_name), 0, 1, 0x10000});
        mips::sw(rdram, addr(G::extra_model), support::call(rdram, ctx, func_8004E714, {addr(G::extra_model_name)}));
    }
}

[[gnu::noinline]] void ovl2_func_800A0144(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A0144");
    // Both pointers are taken from the registers before any call, since the calls below pass their
    // own arguments there.
    const gpr position = ctx->r[mips::a0];
    const gpr rotation = ctx->r[mips::a1];
    const gpr model = mips::lw(rdram, addr(G::extra_model));
    if (mips::lo32(model) == 0) return;
    const support::Frame frame(rdram, ctx, 32, 28);
    // Every step below is handed this one matrix inside the model. Matrix steps do not commute, so
    // the order of scale, sways, fixed offset, rotation and position must stay.
    const gpr m = model + extra_model_matrix;
    const float t = support::image_float(rdram, G::elapsed_time);
    const gpr scale = float_word(rdram, G::extra_scale);
    support::call(rdram, ctx, func_800180F0, {m, scale, scale, scale});
    const float sway_z = support::image_float(rdram, G::extra_sway_z) *
                         support::call_float(rdram, ctx, func_8002B2E0, t * support::image_float(rdram, G::extra_sway_rate));
    support::call(rdram, ctx, func_80018014, {m, support::float_gpr(sway_z)});
    // Runs on twice the elapsed time, not on extra_sway_rate: at 1.5 the argument is 3.0. Changing
    // the rate alters only the other sway.
    const float sway_x = support::image_float(rdram, G::extra_sway_x) * support::call_float(rdram, ctx, func_8002B2E0, 2.0f * t);
    support::call(rdram, ctx, func_80017EDC, {m, support::float_gpr(sway_x)});
    support::call(rdram, ctx, func_80017E4C,
                  {m, support::float_gpr(0.0f), support::float_gpr(extra_model_offset_y), support::float_gpr(extra_model_offset_z)});
    support::call(rdram, ctx, func_80018768, {m, rotation});
    support::call(rdram, ctx, func_80017E4C,
                  {m, mips::lw(rdram, position), mips::lw(rdram, position + 4), mips::lw(rdram, position + 8)});
}

[[gnu::noinline]] void ovl2_func_800A026C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A026C");
    const char* routine = "ovl2_func_800A026C";
    const std::uint32_t count = mips::lo32(ctx->r[mips::a2]);
    // The compare counts with a 16-bit index: a longer count would wrap it.
    if (count > 0xFFFF) support::stop(routine, "compare count beyond a 16-bit index", count);
    // Equal is the answer until a byte differs; a count of 0 returns it without checking either
    // address.
    ctx->r[mips::v0] = 0;
    if (count == 0) return;
    // Both ranges must lie in RDRAM whole, even where the first byte would already settle the
    // compare.
    const gpr a = support::checked(routine, ctx->r[mips::a0], count);
    const gpr b = support::checked(routine, ctx->r[mips::a1], count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mips::lbu(rdram, a + i) != mips::lbu(rdram, b + i)) {
            ctx->r[mips::v0] = 1;
            return;
        }
    }
}

// Walks the model's groups to the one with the given name and answers 1 if the index is below its
// point count, else 0: with 3 points, index 2 gives 1 and index 3 gives 0.
[[gnu::noinline]] void ovl2_func_800A02B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A02B0");
    const char* routine = "ovl2_func_800A02B0";
    const gpr name = ctx->r[mips::a1];
    const std::int32_t index = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a2]));
    const gpr model = mips::lw(rdram, support::checked(routine, ctx->r[mips::a0], 4));
    gpr group = mips::lw(rdram, support::checked(routine, model + ModelRecord::named_points, 4));
    ctx->r[mips::v0] = 0;
    // A list without its closing empty name ends where RDRAM does.
    while (vantor::in_console_rdram(group, NamedPointEntry::variants)) {
        if (mips::lbu(rdram, group + NamedPointEntry::name) == 0) return;
        bool match = true;
        for (std::uint32_t k = 0; k < name_room; ++k) {
            const gpr c = mips::lbu(rdram, group + k);
            // The length of the caller's name is unknown, so each byte is checked as it is
            // reached; nothing past the first difference or the closing zero is read.
            if (c != mips::lbu(rdram, support::checked(routine, name + k, 1))) {
                match = false;
                break;
            }
            // Both names end here together, so match stays true. "door" against "doors" has
            // already failed at k = 4, where zero meets "s".
            if (c == 0) break;
        }
        const std::uint32_t count = mips::lo32(mips::lbu(rdram, group + NamedPointEntry::count));
        if (match) {
            // The first group of that name decides, even when the index is too high for it.
            ctx->r[mips::v0] = index < static_cast<std::int32_t>(count) ? 1 : 0;
            return;
        }
        // Entries vary in length with their point count, so the count is needed to step over a
        // group that did not match.
        group = group + NamedPointEntry::size(count);
    }
}
