// The spawners every short-lived effect starts through: each packs its
// arguments into a block in its own frame and makes the effect's task, whose
// create message hands the handler that block. Debris and model effects are
// refused when memory runs short (never with expanded memory), attached
// effects when too many trails live; and the particle emitter every debris
// piece carries.
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "effects/effects.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "assets/assets.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "retrace/retrace.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using S = EffectSpawnerData;
using B = EffectBasisRecord;
using E_ = ParticleEmitterBlock;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
void set_u16(std::uint8_t* rdram, gpr a, std::uint32_t v) { mips::sh(rdram, a, v & 0xFFFF); }

// The spawners' frame: the basis record at sp+16, the argument block after it.
constexpr std::int32_t spawner_frame = 0x70;
constexpr std::int32_t basis_slot = 0x10;
constexpr std::int32_t args_slot = 0x40;
// This slot fits the attached spawners' frame, not the smaller spawner frame: it runs from 0x60 to
// 0x90, below the return address at 0x9C. The 28-byte argument block at 0x40 ends at 0x5C, just
// short of it.
constexpr std::int32_t scratch_slot = 0x40 + 0x20;  // the named part's frame, 48 bytes
constexpr std::int32_t spawner_ra = 0x6C;
constexpr std::int32_t attached_frame = 0xA0, attached_ra = 0x9C;

// Expanded memory passes at once. Otherwise the largest free block is tested first, and the pool
// is asked about just when the caller wants it and the first test passed. A value exactly at
// either limit is still accepted.
bool memory_allows(std::uint8_t* rdram, RegisterContext* ctx, bool pool_too) {
    if (mips::lbu(rdram, mips::addr(expanded_memory_flag)) != 0) return true;
    const std::uint32_t largest = mips::lo32(support::call(rdram, ctx, func_80002A48, {}));
    if (largest < S::largest_block) return false;
    if (!pool_too) return true;
    const auto pool = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80012B88, {})));
    return pool >= S::pool_bytes;
}

// Leaves the result of the task's creation in v0 as the spawner's own return value. The block at
// args lies in the caller's frame, so the handler must take what it needs from it during creation;
// later calls reuse that stack.
void spawn(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handler, gpr args) {
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {mips::addr(handler), args, S::effect_flags, S::priority});
}

// Position, direction (or (0, K1, 0)), forward K2 - d, up d, scale
// (K2, middle, K2), then the frame routine makes the axes orthonormal.
void build_basis(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr basis, gpr position, gpr direction,
                 std::uint32_t k1, std::uint32_t k2, const float* middle) {
    // The position is required and is copied into the basis, whereas a direction of 0 is allowed
    // and selects the default along y.
    const gpr p = support::checked(routine, position, 12);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, basis + B::position + k, mips::lw(rdram, p + k));
    float d[3] = {0.0f, image(rdram, k1), 0.0f};
    if (direction != 0) {
        const gpr a = support::checked(routine, direction, 12);
        for (std::uint32_t k = 0; k < 3; ++k) d[k] = lf(rdram, a + 4 * k);
    }
    const float K2 = image(rdram, k2);
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Forward is a seed, not yet a proper axis. For d = (0, 1, 0) and a K2 of 1 it is (1, 0,
        // 1), already at right angles to up; for a slanted d it is not, and the call at the end
        // has to straighten it.
        sf(rdram, basis + B::forward + 4 * k, K2 - d[k]);
        sf(rdram, basis + B::up + 4 * k, d[k]);
        sf(rdram, basis + B::scale + 4 * k, K2);
    }
    // This must follow the loop, which writes K2 to all three scale components and would otherwise
    // overwrite the caller's y scale.
    if (middle != nullptr) sf(rdram, basis + B::scale + 4, *middle);
    support::call(rdram, ctx, func_80051770, {basis});
}

// Fills the block shared by the four model-effect spawners. Basis and colour are stored as
// addresses, not copied, so what they point to must still be there when the handler reads it. The
// scales and the duration go in as raw register words.
void model_args(std::uint8_t* rdram, gpr args, gpr basis, gpr colour, gpr model, gpr initial, gpr end, gpr duration) {
    mips::sw(rdram, args + ModelEffectArgs::basis, basis);
    mips::sw(rdram, args + ModelEffectArgs::colour, colour);
    mips::sw(rdram, args + ModelEffectArgs::model, model);
    mips::sw(rdram, args + ModelEffectArgs::initial_scale, initial);
    mips::sw(rdram, args + ModelEffectArgs::end_scale, end);
    mips::sw(rdram, args + ModelEffectArgs::duration, duration);
}

// Steps 1 and 2 of the attached-effect guard: v0 the target's record, or 0
// when there is none or too many trails live.
gpr attached_target(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t target) {
    const gpr record = support::call(rdram, ctx, func_8003750C, {target});
    if (record == 0) return 0;
    support::checked(routine, record, GameTaskRecord::size);
    if (mips::lbu(rdram, mips::addr(expanded_memory_flag)) == 0) {
        const std::uint32_t player = mips::lo32(support::call(rdram, ctx, func_800613C4, {0})) & 0xFFFF;
        const auto trails = static_cast<std::int32_t>(support::load(rdram, S::trail_count));
        // The player's own effects are exempt from the limit. For other targets a count equal to
        // the limit still passes: with a limit of 10, ten live trails are accepted and eleven
        // refused. With expanded memory the count is not looked at.
        if (target != player && trails > static_cast<std::int32_t>(S::most_trails)) return 0;
    }
    return record;
}

// Reads the low halfword as signed and raises anything below 1 to 1: 0 gives 1, 0xFFFF is -1 and
// gives 1, and 0x10003 gives 3.
std::uint32_t trail_count_of(gpr a2) {
    const auto n = static_cast<std::int16_t>(mips::lo32(a2) & 0xFFFF);
    return n <= 0 ? 1 : static_cast<std::uint32_t>(n);
}

// The game leaves the part byte (and the pad bytes) as the stack held them;
// the port clears the block so that the handler never sees an earlier call.
gpr clear_attached(std::uint8_t* rdram, const support::Frame& frame) {
    const gpr args = frame.slot(args_slot);
    // Seven words cover the block. The clearing has to come before any field is filled, including
    // the group that the named-part lookup writes through a pointer.
    for (std::uint32_t w = 0; w < 28; w += 4) mips::sw(rdram, args + w, 0);
    return args;
}

void spawn_attached(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr args) {
    // The effect's priority is one above that of the task it is attached to, kept to a byte, so
    // 255 becomes 0. The record was already checked for its full size by attached_target.
    const std::uint32_t priority = (mips::lbu(rdram, record + GameTaskRecord::priority) + 1) & 0xFF;
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {mips::addr(S::ribbon_handler), args, S::attached_flags, priority});
}

}  // namespace

// Starts a debris piece. Position and velocity are passed on as addresses, and life, rate and size
// as raw words. The pool is not consulted here, unlike in the model-effect spawners.
[[gnu::noinline]] void func_80066E84(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80066E84");
    const gpr position = ctx->r[mips::a0], velocity = ctx->r[mips::a1], rate = ctx->r[mips::a2], size = ctx->r[mips::a3];
    // Arguments beyond the fourth lie on the caller's stack, so they are fetched before the frame
    // is opened and the stack pointer moves. The other spawners keep the same order.
    const gpr life = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    if (!memory_allows(rdram, ctx, false)) {
        ctx->r[mips::v0] = S::refused;
        return;
    }
    const gpr args = frame.slot(args_slot);
    mips::sw(rdram, args + DebrisArgs::position, position);
    mips::sw(rdram, args + DebrisArgs::velocity, velocity);
    mips::sw(rdram, args + DebrisArgs::life, life);
    mips::sw(rdram, args + DebrisArgs::rate, rate);
    mips::sw(rdram, args + DebrisArgs::piece_size, size);
    spawn(rdram, ctx, S::debris_handler, args);
}

// Model effect with a fixed starting scale taken from the game's data; the caller gives the end
// scale and the duration. A direction of 0 points it along y, and the model is passed as 0.
[[gnu::noinline]] void func_80066F18(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80066F18";
    mips::prologue(routine);
    const gpr position = ctx->r[mips::a0], direction = ctx->r[mips::a1], colour = ctx->r[mips::a2], end = ctx->r[mips::a3];
    const gpr duration = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    if (!memory_allows(rdram, ctx, true)) {
        ctx->r[mips::v0] = S::refused;
        return;
    }
    const gpr basis = frame.slot(basis_slot), args = frame.slot(args_slot);
    build_basis(rdram, ctx, routine, basis, position, direction, S::flash_k1, S::flash_k2, nullptr);
    model_args(rdram, args, basis, colour, 0, mips::lw(rdram, mips::addr(S::flash_initial)), end, duration);
    spawn(rdram, ctx, S::model_effect_handler, args);
}

// Differs from func_80066F18 in two ways: the caller gives the starting scale as well, which moves
// the end scale and duration to the stack, and the basis uses its own pair of constants.
[[gnu::noinline]] void func_80067050(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80067050";
    mips::prologue(routine);
    const gpr position = ctx->r[mips::a0], direction = ctx->r[mips::a1], colour = ctx->r[mips::a2], initial = ctx->r[mips::a3];
    const gpr end = support::stack_arg(rdram, ctx, 0), duration = support::stack_arg(rdram, ctx, 1);
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    if (!memory_allows(rdram, ctx, true)) {
        ctx->r[mips::v0] = S::refused;
        return;
    }
    const gpr basis = frame.slot(basis_slot), args = frame.slot(args_slot);
    build_basis(rdram, ctx, routine, basis, position, direction, S::grow_k1, S::grow_k2, nullptr);
    model_args(rdram, args, basis, colour, 0, initial, end, duration);
    spawn(rdram, ctx, S::model_effect_handler, args);
}

// The fullest form: the caller also names the model and sets the y scale of the basis apart from x
// and z.
[[gnu::noinline]] void func_80067184(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80067184";
    mips::prologue(routine);
    const gpr model = ctx->r[mips::a0], position = ctx->r[mips::a1], direction = ctx->r[mips::a2], colour = ctx->r[mips::a3];
    const gpr initial = support::stack_arg(rdram, ctx, 0), end = support::stack_arg(rdram, ctx, 1);
    // The value arrives as a float's bit pattern in a stack word, so it is reinterpreted, not
    // converted from an integer.
    const float middle = support::gpr_float(support::stack_arg(rdram, ctx, 2));
    const gpr duration = support::stack_arg(rdram, ctx, 3);
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    if (!memory_allows(rdram, ctx, true)) {
        ctx->r[mips::v0] = S::refused;
        return;
    }
    const gpr basis = frame.slot(basis_slot), args = frame.slot(args_slot);
    build_basis(rdram, ctx, routine, basis, position, direction, S::model_k1, S::model_k2, &middle);
    model_args(rdram, args, basis, colour, model, initial, end, duration);
    spawn(rdram, ctx, S::model_effect_handler, args);
}

// Takes a basis the caller has already built and passes its address straight on. Nothing is
// normalised or checked here, so its axes and scale must be ready, and it must outlast the
// creation of the task.
[[gnu::noinline]] void func_800672C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800672C0");
    const gpr model = ctx->r[mips::a0], basis = ctx->r[mips::a1], colour = ctx->r[mips::a2], initial = ctx->r[mips::a3];
    const gpr end = support::stack_arg(rdram, ctx, 0), duration = support::stack_arg(rdram, ctx, 1);
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    if (!memory_allows(rdram, ctx, true)) {
        ctx->r[mips::v0] = S::refused;
        return;
    }
    const gpr args = frame.slot(args_slot);
    model_args(rdram, args, basis, colour, model, initial, end, duration);
    spawn(rdram, ctx, S::model_effect_handler, args);
}

// Attaches ribbon trails to a task as a whole. A target without a record, or one refused by the
// trail limit, returns no_handle, which func_800675CC accepts and ignores.
[[gnu::noinline]] void func_80067370(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80067370";
    mips::prologue(routine);
    const std::uint32_t target = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr width = ctx->r[mips::a1], word_a = ctx->r[mips::a3];
    const std::uint32_t count = trail_count_of(ctx->r[mips::a2]);
    const gpr word_b = support::stack_arg(rdram, ctx, 0);
    const std::uint32_t byte_a = mips::lo32(support::stack_arg(rdram, ctx, 1)) & 0xFF;
    const std::uint32_t byte_b = mips::lo32(support::stack_arg(rdram, ctx, 2)) & 0xFF;
    support::Frame frame(rdram, ctx, attached_frame, attached_ra);
    const gpr record = attached_target(rdram, ctx, routine, target);
    if (record == 0) {
        ctx->r[mips::v0] = S::no_handle;
        return;
    }
    const gpr args = clear_attached(rdram, frame);
    set_u16(rdram, args + AttachedEffectArgs::target, target);
    set_u16(rdram, args + AttachedEffectArgs::count, count);
    // No part is looked up in this routine, so the group is set to all ones; func_80067488 lets
    // its lookup fill the same field. The part byte stays 0 from the clearing.
    mips::sw(rdram, args + AttachedEffectArgs::group, 0xFFFFFFFFu);
    mips::sw(rdram, args + AttachedEffectArgs::width, width);
    mips::sw(rdram, args + AttachedEffectArgs::word_a, word_a);
    mips::sw(rdram, args + AttachedEffectArgs::word_b, word_b);
    mips::sb(rdram, args + AttachedEffectArgs::byte_a, byte_a);
    mips::sb(rdram, args + AttachedEffectArgs::byte_b, byte_b);
    spawn_attached(rdram, ctx, record, args);
}

// Attaches trails to a named part of the target's model. Three things can end it with no_handle
// before a task is made: the guard in attached_target, a target without a model instance, and a
// part that is not found.
[[gnu::noinline]] void func_80067488(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80067488";
    mips::prologue(routine);
    const std::uint32_t target = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr width = ctx->r[mips::a1], name = ctx->r[mips::a3];
    const std::uint32_t count = trail_count_of(ctx->r[mips::a2]);
    const std::uint32_t part = mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF;
    const gpr word_b = support::stack_arg(rdram, ctx, 1);
    const std::uint32_t byte_a = mips::lo32(support::stack_arg(rdram, ctx, 2)) & 0xFF;
    support::Frame frame(rdram, ctx, attached_frame, attached_ra);
    const gpr record = attached_target(rdram, ctx, routine, target);
    if (record == 0) {
        ctx->r[mips::v0] = S::no_handle;
        return;
    }
    const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance);
    if (instance == 0) {
        ctx->r[mips::v0] = S::no_handle;
        return;
    }
    const gpr args = clear_attached(rdram, frame);
    // The lookup writes the group straight into the argument block, which is why the block is
    // cleared before the call and not after it. The second list holds its stack arguments, the
    // first being the 48-byte scratch area.
    const gpr found = support::call(rdram, ctx, func_8004FDE0, {instance, name, part, args + AttachedEffectArgs::group},
                                    {frame.slot(scratch_slot), 0, 0});
    if (mips::lo32(found) == 0) {
        ctx->r[mips::v0] = S::no_handle;
        return;
    }
    set_u16(rdram, args + AttachedEffectArgs::target, target);
    set_u16(rdram, args + AttachedEffectArgs::count, count);
    mips::sb(rdram, args + AttachedEffectArgs::part, part);
    mips::sw(rdram, args + AttachedEffectArgs::width, width);
    mips::sw(rdram, args + AttachedEffectArgs::word_a, 0);
    mips::sw(rdram, args + AttachedEffectArgs::word_b, word_b);
    mips::sb(rdram, args + AttachedEffectArgs::byte_a, byte_a);
    mips::sb(rdram, args + AttachedEffectArgs::byte_b, 0);
    spawn_attached(rdram, ctx, record, args);
}

// Sends the fade message to an effect by its handle. The test lets a caller pass on whatever an
// attached spawner returned without checking for a failed start.
[[gnu::noinline]] void func_800675CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800675CC");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const std::uint32_t h = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    if (h != S::no_handle) support::call(rdram, ctx, func_80035CAC, {h, S::fade_message, 0});
}

// Builds an emitter description in its own frame, creates the emitter and ties it to the owner if
// there is one. The sign of life is a switch: a negative value selects the plain look, and its
// magnitude is the life used.
[[gnu::noinline]] void func_80063F90(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80063F90";
    mips::prologue(routine);
    const std::uint32_t owner = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr basis = ctx->r[mips::a1];
    float life = support::gpr_float(ctx->r[mips::a2]);
    const gpr rate = ctx->r[mips::a3];
    const float size = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    support::Frame frame(rdram, ctx, 0xB8, 0xB4);
    // The game's block keeps the words the defaults do not set (the
    // particle-task handler among them) as the stack held them; cleared here.
    const gpr A = frame.slot(0x18);
    for (std::uint32_t w = 0; w < E_::size; w += 4) mips::sw(rdram, A + w, 0);
    // The defaults go in before the fields below are set. Moved later, this call could overwrite
    // them, and the flag words that are extended with OR would start from zero.
    support::call(rdram, ctx, func_80038F5C, {A, support::checked(routine, basis, B::scale)});
    mips::sw(rdram, A + E_::frames, SpriteParticleData::flash_frames);
    mips::sb(rdram, A + E_::frame_count, S::frame_count);
    set_u16(rdram, A + E_::frame_rate, S::frame_rate);
    mips::sb(rdram, A + E_::colour_count, S::colour_count);
    mips::sw(rdram, A + E_::colours, support::load(rdram, ParticleGlobals::effect_colour_table) + S::colours_offset);
    set_u16(rdram, A + E_::flags, mips::load_u16(rdram, A + E_::flags) | S::flags_set);
    // Undoes the animated look just set: frame count and rate, colours and flags are replaced, and
    // life is made positive. A life of -20 gives a plain emitter with life 20; a life of 0 keeps
    // the animated look.
    if (life < 0.0f) {
        mips::sb(rdram, A + E_::frame_count, S::plain_frame_count);
        // The mask is applied after flags_set was added, so it can also remove bits set a few
        // lines above.
        set_u16(rdram, A + E_::flags, mips::load_u16(rdram, A + E_::flags) & S::plain_flags_mask);
        set_u16(rdram, A + E_::frame_rate, 0);
        mips::sw(rdram, A + E_::colours, 0);
        mips::sb(rdram, A + E_::colour_count, 0);
        life = -life;
    }
    // Birth and death sizes both grow with the size argument but use separate factors and bounds.
    // The products are truncated, not rounded, and stored as halfwords.
    set_u16(rdram, A + E_::size_birth,
            mips::trunc_u_s(size * image(rdram, S::birth_a) * image(rdram, S::birth_b), image(rdram, S::birth_bound)));
    set_u16(rdram, A + E_::size_death,
            mips::trunc_u_s(size / image(rdram, S::death_divisor) * image(rdram, S::death_b), image(rdram, S::death_bound)));
    mips::sw(rdram, A + E_::mesh_flags, mips::lw(rdram, A + E_::mesh_flags) | EmitterRecipeData::mesh_word);
    set_u16(rdram, A + E_::range_a, 0);
    set_u16(rdram, A + E_::range_b, 0);
    mips::sw(rdram, A + E_::rate, rate);
    sf(rdram, A + E_::life, life);
    sf(rdram, A + E_::draw_a, image(rdram, S::draw_a));
    sf(rdram, A + E_::drag, image(rdram, S::drag));
    // Starting velocity and position spread are zeroed in case the defaults set them.
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, A + E_::velocity + k, 0);
    mips::sw(rdram, A + E_::position_spread, 0);
    const std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_8003908C, {A})) & 0xFFFF;
    // An owner of no_handle leaves the emitter on its own. Otherwise it is tied to the owner with
    // a zero vector, kept at 0x98 in the frame, past the emitter block.
    if (owner != S::no_handle) {
        const gpr zero = frame.slot(0x98);
        for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, zero + k, 0);
        support::call(rdram, ctx, func_8003915C, {h, owner, zero, support::float_gpr(0.0f)});
    }
    // Set last, because the calls above use v0 for their own results; the caller gets the
    // emitter's handle whether or not it was tied to an owner.
    ctx->r[mips::v0] = h;
}
