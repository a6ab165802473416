// Whether a placed record belongs in the level, in the object grid or
// outside it, and whether its mission variables let it be spawned now; the
// variables that objects change, and the outcome blocks of triggers and
// generators that change them when the mission asks.
#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "level_objects/mission_variables.h"
#include "records/game_progress.h"
#include "records/level.h"

using namespace translated::records;
using translated::support::checked;
using translated::level_objects::add_mission_word;
using translated::level_objects::byte_condition_holds;
using translated::level_objects::set_mission_byte;
using translated::level_objects::word_condition_holds;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

using R = LevelObjectRecord;

// Kinds whose records are never placed by the loader, and never held back
// by a condition.
bool unconditioned(std::uint32_t k) {
    // Both questions use this list with opposite results: func_8005A1B0 answers 0, not placed,
    // while func_8005A248 answers 1, free to spawn. Adding a kind here changes both.
    switch (k) {
    case 16: case 17: case 21: case 22: case 23: case 26: case 27: case 28: case 29: case 32: case 34: case 35:
    case 38: case 56: case 57: case 58: case 63: case 69: case 73: case 78: case 81:
        return true;
    default:
        return false;
    }
}

// These kinds keep their grid word in another field. Only the placement makes this distinction;
// their spawn conditions are read from the ordinary fields.
bool lit_kind(std::uint32_t k) {
    return k == 50 || k == 51 || k == 54 || k == 68 || k == 75 || k == 79;
}

// Both conditions must hold, and the word variable is not looked at once the byte condition has
// failed. Callers check the record's range up to the end of the threshold first, since nothing is
// checked here.
bool conditions_hold(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t byte_field,
                     std::uint32_t word_field, std::uint32_t threshold_field) {
    if (!byte_condition_holds(rdram, routine, mips::lw(rdram, record + byte_field))) return false;
    return word_condition_holds(rdram, routine, mips::lw(rdram, record + word_field), mips::lw(rdram, record + threshold_field));
}

}  // namespace

[[gnu::noinline]] void func_8005A1B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005A1B0");
    constexpr const char* routine = "func_8005A1B0";
    const gpr record = checked(routine, ctx->r[mips::a0], R::needs_expansion + 1);
    // Set before the tests, so each early return below means not placed.
    ctx->r[mips::v0] = 0;
    // A record that needs the extra memory is left out when there is none, whatever its kind.
    if (mips::lbu(rdram, addr(expanded_memory_flag)) == 0 && mips::lbu(rdram, record + R::needs_expansion) != 0) return;
    const std::uint32_t k = lo32(mips::lhu(rdram, record + R::kind));
    if (k > 82) return;
    // These kinds go into the grid without a grid word being read. Kind 0 has to be caught here,
    // before the test below turns away everything up to 11.
    if (k == 0 || k == 20 || k == 24 || k == 76 || k == 82) {
        ctx->r[mips::v0] = 1;
        return;
    }
    if (k <= 11 || unconditioned(k)) return;
    std::uint32_t field = R::grid_word;
    if (k == R::kind_generator) field = R::generator_grid_word;
    if (lit_kind(k)) field = R::lit_grid_word;
    // The field depends on the kind, so its range can only be checked now: the first check reached
    // no further than needs_expansion.
    checked(routine, record, field + 4);
    // A zero word keeps the object outside the grid: a generator with 0 in generator_grid_word
    // gives 2, with any other value 1.
    ctx->r[mips::v0] = mips::lw(rdram, record + field) == 0 ? 2 : 1;
}

[[gnu::noinline]] void func_8005A248(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005A248");
    constexpr const char* routine = "func_8005A248";
    const gpr record = checked(routine, ctx->r[mips::a0], 2);
    const std::uint32_t k = lo32(mips::lhu(rdram, record + R::kind));
    ctx->r[mips::v0] = 1;
    // A trigger may always be spawned: its conditions are tested later, in func_8005A3A0, when its
    // outcome is asked for. Kinds 20, 76 and 82 skip the grid word in func_8005A1B0 but are still
    // held to their conditions here.
    if (k < 12 || k > 82 || unconditioned(k) || k == R::kind_trigger) return;
    bool holds;
    // A generator keeps its three condition fields at offsets of its own, so the range to check
    // differs too.
    if (k == R::kind_generator) {
        checked(routine, record, R::generator_threshold + 4);
        holds = conditions_hold(rdram, routine, record, R::generator_byte_condition, R::generator_word_condition,
                                R::generator_threshold);
    } else {
        checked(routine, record, R::threshold + 4);
        holds = conditions_hold(rdram, routine, record, R::byte_condition, R::word_condition, R::threshold);
    }
    ctx->r[mips::v0] = holds ? 1 : 0;
}

[[gnu::noinline]] void func_8005A334(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005A334");
    constexpr const char* routine = "func_8005A334";
    const gpr second = translated::support::stack_arg(rdram, ctx, 0);
    const gpr second_amount = translated::support::stack_arg(rdram, ctx, 1);
    // Variable number 0 means none, so a caller can change any part of the three. The byte
    // variable is replaced by the low eight bits of a1 (0x101 stores 1), while the word variables
    // are changed by an amount.
    if (lo32(ctx->r[mips::a0]) != 0) {
        set_mission_byte(rdram, routine, ctx->r[mips::a0], static_cast<std::uint8_t>(ctx->r[mips::a1]));
    }
    if (lo32(ctx->r[mips::a2]) != 0) add_mission_word(rdram, routine, ctx->r[mips::a2], ctx->r[mips::a3]);
    if (lo32(second) != 0) add_mission_word(rdram, routine, second, second_amount);
}

[[gnu::noinline]] void func_8005A3A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005A3A0");
    constexpr const char* routine = "func_8005A3A0";
    const gpr record = checked(routine, ctx->r[mips::a0], 2);
    const std::uint32_t k = lo32(mips::lhu(rdram, record + R::kind));
    gpr block;
    // A generator's outcome is applied without a condition. A trigger must meet its conditions
    // now, and if they fail no variable is changed.
    if (k == R::kind_generator) {
        block = record + R::generator_outcomes;
    } else if (k == R::kind_trigger) {
        checked(routine, record, R::trigger_outcomes + 2 * MissionOutcome::size);
        if (!conditions_hold(rdram, routine, record, R::trigger_byte_condition, R::trigger_word_condition,
                             R::trigger_threshold)) {
            return;
        }
        block = record + R::trigger_outcomes;
    } else {
        return;
    }
    // Only the low byte of a1 counts: 1 and 0x101 choose the first block, 0 and 2 the second,
    // which follows it directly.
    if ((lo32(ctx->r[mips::a1]) & 0xFF) != 1) block += MissionOutcome::size;
    checked(routine, block, MissionOutcome::size);
    // Within a block, too, variable 0 means no change, so an outcome may change a word, a byte,
    // both or neither.
    const gpr word_variable = mips::lw(rdram, block + MissionOutcome::word_variable);
    if (lo32(word_variable) != 0) add_mission_word(rdram, routine, word_variable, mips::lw(rdram, block + MissionOutcome::amount));
    const gpr byte_variable = mips::lw(rdram, block + MissionOutcome::byte_variable);
    if (lo32(byte_variable) != 0) {
        set_mission_byte(rdram, routine, byte_variable, static_cast<std::uint8_t>(mips::lbu(rdram, block + MissionOutcome::byte_value)));
    }
}

[[gnu::noinline]] void func_8005A32C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_8005A32C");
    ctx->r[mips::v0] = 1;
}
