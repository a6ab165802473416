// The services the main segment's model code asks while a cutscene runs:
// a model name by object kind, the substitution of names the cutscene shows
// in another form (with cutscene 7's by variant and a burst at the object),
// and the player's camera result.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "effect_tasks/effect_tasks.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "sdk/sdk_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using A = CutsceneAddresses;
using N = CutsceneNameData;
constexpr const char* routine = "ovl2_func_8009B818";

// Copies a replacement with its given byte count, only into a buffer given.
void copy_replacement(std::uint8_t* rdram, gpr buffer, const CutsceneSubstitution& row) {
    // A zero buffer is allowed: nothing is copied, but the caller below still counts the name as
    // recognised.
    if (buffer == 0) return;
    const gpr to = support::checked(routine, buffer, row.size);
    for (std::uint32_t i = 0; i < row.size; ++i) mips::sb(rdram, to + i, mips::lbu(rdram, addr(row.replacement) + i));
}

}  // namespace

// Returns the address of the name for an object kind in v0, or 0 when the kind has none.
void ovl2_func_8009F96C([[maybe_unused]] std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009F96C");
    const std::uint32_t kind = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    std::uint32_t name = 0;
    if (kind <= cutscene_last_named_kind) {
        // The loop has no early exit, so if two rows had the same kind, the later one would give
        // the name.
        for (const CutsceneNameKind& k : cutscene_kind_names)
            if (k.kind == kind) name = k.name;
    }
    ctx->r[mips::v0] = mips::sx32(name);
}

// Takes a name in a0, a buffer in a1, a position in a2 and a variant in a3. It returns 1 in v0
// when a substitution applies, even if no buffer was given and no burst was made.
void ovl2_func_8009B818(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009B818");
    const gpr name = ctx->r[mips::a0];
    const gpr buffer = ctx->r[mips::a1];
    const gpr position = ctx->r[mips::a2];
    const std::uint32_t variant = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    const support::Frame frame(rdram, ctx, 48, 44);
    const gpr direction = frame.slot(0x20);
    bool recognised = false, alternate = false;
    // While this switch is 0 no name is recognised, so the routine copies nothing, starts no
    // effect and returns 0.
    if ((mips::lo32(mips::lhu(rdram, addr(A::model_name_switch))) & 0xFFFF) != 0) {
        for (const CutsceneSubstitution& row : cutscene_substitutions) {
            if (support::call(rdram, ctx, func_80007E08, {name, addr(row.name)}) == 0) {
                copy_replacement(rdram, buffer, row);
                recognised = true;
            }
        }
        const std::uint32_t cutscene = mips::lo32(mips::lbu(rdram, addr(GameProgress::address + GameProgress::mission_index)));
        // Variants matter only when the general table did not know the name. They count from 1 and
        // the rows from 0, so variant 3 takes row 2; variant 0 and those above 4 change nothing.
        if (cutscene == N::substituting_cutscene && !recognised && variant >= 1 && variant <= 4) {
            copy_replacement(rdram, buffer, cutscene_seven_substitutions[variant - 1]);
            recognised = true;
            alternate = true;
        }
    }
    bool fire = true;
    if (alternate) {
        // Variant substitutions make their burst on every second call: an even counter gives none,
        // an odd one does. The counter moves on even when no position was given, and its wrap from
        // 255 to 0 keeps the alternation.
        const std::uint32_t counter = mips::lo32(mips::lbu(rdram, addr(A::event_flag)));
        fire = (counter & 1) != 0;
        mips::sb(rdram, addr(A::event_flag), counter + 1);
    }
    // Names from the general table leave fire true, so they burst on every call that gives a
    // position.
    if (recognised && position != 0 && fire) {
        // The three floats are copied into the frame, so the calls below are handed the frame's
        // copy and not the address of the constant.
        for (std::uint32_t i = 0; i < 3; ++i)
            support::store_float(rdram, direction + 4 * i, support::image_float(rdram, N::effect_direction + 4 * i));
        support::call(rdram, ctx, func_80066E00,
                      {direction, support::float_gpr(N::least_multiplier), support::float_gpr(N::most_multiplier)});
        support::call(rdram, ctx, ovl2_func_8009D73C, {0, N::effect_kind, support::checked(routine, position, 12), direction});
    }
    ctx->r[mips::v0] = recognised ? 1 : 0;
}

void ovl2_func_8009F9F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009F9F8");
    ctx->r[mips::v0] = mips::lw(rdram, addr(A::camera_result));
}
