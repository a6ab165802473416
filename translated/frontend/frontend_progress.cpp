// What the front end computes from the progress record: the options a
// mission offers, the flags earned by completing missions at a grade, and
// the one saved event bit the menu pages ask about.
#include "common/routine_support.h"
#include "frontend/frontend.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "saves/saves.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;

namespace {

// Bits 0x1, 0x4 and 0x8. A mission needs one of them from its group before progress can add the
// others.
constexpr std::uint32_t progress_options = 0xD;  // the options that open with progress

std::uint32_t word(std::uint8_t* rdram, std::uint32_t address) { return mips::load_u32(rdram, addr(address)); }

// 1 << g of the mission's group byte, the shift taken mod 32 as the console
// does; a mission byte from a save may be anything, so its table word is
// read only inside RDRAM.
std::uint32_t group_bit(std::uint8_t* rdram, const char* routine, std::uint32_t mission) {
    const gpr entry = translated::support::checked(
        routine, addr(cutscene_sequence_table + cutscene_sequence_entry * mission), cutscene_sequence_entry);
    const gpr group = mips::lbu(rdram, entry + cutscene_sequence_variant);
    return mips::lo32(mips::sllv(1, group));
}

// The options every mission gains from the unlock and code flags.
std::uint32_t flag_options(std::uint8_t* rdram, std::uint32_t f) {
    const std::uint32_t unlocks = word(rdram, ProgressRecord::address + ProgressRecord::unlock_flag_word);
    const std::uint32_t codes = word(rdram, GameProgress::address + GameProgress::second_flags);
    // Sets the low seven bits only: 0x80 and 0x100 can't come from a flag word.
    if (unlocks & unlock_all_options) f |= 0x7F;
    if ((codes & code_option_20) || (unlocks & unlock_option_20)) f |= 0x20;
    if ((codes & code_option_40) || (unlocks & unlock_option_40)) f |= 0x40;
    return f;
}

// Runs after the flags, so a mission's limits hold even when everything is unlocked: f = 0x17F
// leaves 0x3 for mission 8, 0x167 for mission 10 and 0x10 for mission 3. For mission 16 the
// remaining bit, 0x80, can come only from its group.
std::uint32_t mission_mask(std::uint32_t mission, std::uint32_t f) {
    switch (mission) {
        case 8: return f & 0x3;
        case 10: return f & ~0x18u;
        case 17: return f & 0x101;
        case 3:
        case 6:
        case 11:
        case 18: return f & 0x10;
        case 16: return f & 0x80;
        default: return f;
    }
}

}  // namespace

// Returns in v0 the options of the mission in a0, given how many missions have been reached. With
// 12 reached, mission 2 in group 2 starts at 0x4, gains 0x8 at the second threshold and 0x100 as
// completed: 0x10C if no flag is set.
void ovl1_func_800BCFB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BCFB8");
    const std::uint32_t mission = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t reached = mips::lo32(mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::missions_reached)));
    std::uint32_t f = group_bit(rdram, "ovl1_func_800BCFB8", mission);
    // Strict: with 5 reached, mission 4 counts as completed and mission 5 does not.
    const bool completed = mission < reached;
    if (reached >= 5 && completed && (f & progress_options)) f |= 0x4;
    if (reached >= 10 && completed && (f & progress_options)) f |= 0x8;
    if (reached >= 15 && completed && (f & progress_options)) f |= 0x1;
    f = flag_options(rdram, f);
    if (completed) f |= 0x100;
    ctx->r[mips::v0] = mips::sx32(mission_mask(mission, f));
}

// Same steps without the count of missions reached: one progress option brings all three, as if
// each threshold had been passed.
void ovl1_func_800BD158(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD158");
    const std::uint32_t mission = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    std::uint32_t f = group_bit(rdram, "ovl1_func_800BD158", mission);
    if (f & progress_options) f |= progress_options;
    f = flag_options(rdram, f);
    // Must follow flag_options, which can supply 0x1 itself; here 0x100 depends on that bit, not
    // on completion.
    if (f & 0x1) f |= 0x100;
    ctx->r[mips::v0] = mips::sx32(mission_mask(mission, f));
}

// Takes the address of the grade bytes in a0 and only adds unlock bits, gathered in u and stored
// once at the end.
void ovl1_func_800BD26C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD26C");
    const gpr grades = translated::support::checked("ovl1_func_800BD26C", ctx->r[mips::a0], GamePlayState::grade_count);
    const auto all_at_least = [&](std::uint32_t first, std::uint32_t end, std::uint32_t grade) {
        for (std::uint32_t m = first; m < end; ++m) {
            if (mips::lbu(rdram, grades + m) < grade) return false;
        }
        return true;
    };
    const gpr unlocks = addr(ProgressRecord::address + ProgressRecord::unlock_flag_word);
    std::uint32_t u = mips::load_u32(rdram, unlocks);
    constexpr std::uint32_t list_bits[3] = {unlock_list_16, unlock_list_17, unlock_list_18};
    constexpr std::uint32_t option_bits[3] = {unlock_option_20, unlock_option_40, unlock_all_options};
    bool newly = false;
    for (std::uint32_t g = 0; g < 3; ++g) {
        if (all_at_least(0, GamePlayState::list_grade_count, g + 1)) {
            // The test has to come before the OR below, which would otherwise make each bit look
            // already held.
            newly = newly || (u & list_bits[g]) == 0;
            u |= list_bits[g];
        }
    }
    // Written on each call: a second call with the same grades finds the list bits held and puts 0
    // back.
    mips::sb(rdram, addr(GamePlayState::address + GamePlayState::ending_pending), newly ? 1 : 0);
    for (std::uint32_t g = 0; g < 3; ++g) {
        // Grade 3 throughout this second range gives unlock_all_options, which flag_options turns
        // into 0x7F.
        if (all_at_least(GamePlayState::list_grade_count, GamePlayState::grade_count, g + 1)) u |= option_bits[g];
    }
    mips::store_u32(rdram, unlocks, u);
}

void ovl1_func_800BD5DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD5DC");
    translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    constexpr std::uint32_t extras_event = 38;
    const gpr set = translated::support::call(rdram, ctx, func_8006385C, {extras_event});
    ctx->r[mips::v0] = set != 0 ? 5 : 4;
}
