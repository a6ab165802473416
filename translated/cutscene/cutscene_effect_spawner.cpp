// The cutscene's effect launches: one launch record prepared by kind from a
// given frame or the actor's, free-standing or owned by the actor (its old
// effect ended first), kept with its actor every frame until it ends; and
// the three colour tables of kind 6, built on demand in any cutscene.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "effects/effects.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "assets/assets.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using G = CutsceneAddresses;
using K = CutsceneSpawnData;
using R = ParticleEmitterBlock;
using S = CutsceneActorState;

float f(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }
double d(std::uint8_t* rdram, std::uint32_t at) { return support::image_double(rdram, at); }
void sf(std::uint8_t* rdram, gpr at, float v) { support::store_float(rdram, at, v); }
// Adds bits and keeps those already there: 0x18 onto 0x01 leaves 0x19. The launch record needs
// this because its flags are first filled by the general preparation.
void or_u16(std::uint8_t* rdram, gpr at, std::uint32_t bits) { mips::sh(rdram, at, mips::lhu(rdram, at) | bits); }
void or_u32(std::uint8_t* rdram, gpr at, std::uint32_t bits) { mips::sw(rdram, at, mips::lw(rdram, at) | bits); }

// The actor's state record.
gpr state_of(std::uint8_t* rdram, const char* routine, std::uint32_t actor) {
    // Checks that the record lies in memory, not that the index belongs to the cutscene;
    // actor_state does that for indexes from outside.
    return support::checked(routine, mips::lw(rdram, addr(G::actor_states)) + S::size * static_cast<gpr>(actor), S::size);
}
// The same for an index an event or an emitter gave: one past the
// cutscene's actors stops.
gpr actor_state(std::uint8_t* rdram, const char* routine, std::uint32_t actor) {
    const std::uint32_t count = translated::cutscene::actor_count(rdram, routine, mips::lw(rdram, addr(G::loaded_data)));
    // The count itself is already too high: with 37 actors, 0 to 36 pass.
    if (actor >= count) support::stop(routine, "an actor index past the cutscene's actors:", actor);
    return state_of(rdram, routine, actor);
}

// The fields that differ between kinds as plain whole numbers. The single range goes into both of
// the record's ranges.
struct Shape {
    std::uint32_t frame_count, colour_count, size_birth, size_death, range;
};

void set_shape(std::uint8_t* rdram, gpr r, const Shape& s) {
    // The counts are stored as bytes and the rest as halfwords, so a count above 255 would lose
    // its upper bits, while a size such as 2816 fits.
    mips::sb(rdram, r + R::frame_count, s.frame_count);
    mips::sb(rdram, r + R::colour_count, s.colour_count);
    mips::sh(rdram, r + R::size_birth, s.size_birth);
    mips::sh(rdram, r + R::size_death, s.size_death);
    mips::sh(rdram, r + R::range_a, s.range);
    mips::sh(rdram, r + R::range_b, s.range);
}

// The velocity against the direction, its y pulled down by fall (the game
// keeps some of those falls as doubles, whose sums it takes in double).
void velocity(std::uint8_t* rdram, gpr r, float scale, const float dir[3], double fall) {
    // x and z are simply reversed and scaled. y also loses the fall before scaling: scale 2, a
    // direction y of -1 and a fall of 0.25 give 2 * (1 - 0.25) = 1.5. The product is formed in
    // double and rounded once.
    sf(rdram, r + R::velocity, scale * -dir[0]);
    sf(rdram, r + R::velocity + 4, static_cast<float>(static_cast<double>(scale) * (static_cast<double>(-dir[1]) - fall)));
    sf(rdram, r + R::velocity + 8, scale * -dir[2]);
}
// The same sum wholly in float, for falls kept as floats. Merging the two would change how y is
// rounded.
void velocity_float(std::uint8_t* rdram, gpr r, float scale, const float dir[3], float fall) {
    sf(rdram, r + R::velocity, scale * -dir[0]);
    sf(rdram, r + R::velocity + 4, scale * (-dir[1] - fall));
    sf(rdram, r + R::velocity + 8, scale * -dir[2]);
}

// The kind-6 colour tables a cutscene finds: built when a word is still 0
// (only the ending's set-up builds them on its own).
bool colour_tables_ready(std::uint8_t* rdram, RegisterContext* ctx) {
    // True only when every table word is set; one zero is enough to call for building.
    const auto all = [&] {
        for (std::uint32_t t = 0; t < K::colour_table_count; ++t)
            if (support::load(rdram, K::colour_tables + 4 * t) == 0) return false;
        return true;
    };
    if (all()) return true;
    ovl2_func_8009D554(rdram, ctx);
    // Asked again because an allocation can fail, and the caller must then give up the effect.
    return all();
}

}  // namespace

// Builds an orientation frame, lets func_80038F5C prepare the launch record from it, overwrites
// what the kind needs and launches. Kind 6 takes its own way out, free-standing even when its
// frame came from the actor. For the other kinds a zero position makes the actor the owner.
[[gnu::noinline]] void ovl2_func_8009D73C(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_8009D73C";
    mips::prologue(routine);
    const std::uint32_t actor = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    std::uint32_t kind = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    // The kind is cut to a byte first, so 0x109 becomes 9 and then 0, while 0x106 runs as kind 6.
    if (kind > 6) kind = 0;
    const gpr position = ctx->r[mips::a2], direction = ctx->r[mips::a3];
    const support::Frame frame(rdram, ctx, 0xE0, 0xDC);
    const gpr r = frame.slot(0x18), source = frame.slot(0xA8);

    // The given frame needs both pointers. Otherwise the actor's world matrix supplies it, and the
    // actor index must be valid.
    if (position != 0 && direction != 0) {
        support::checked(routine, position, 12);
        support::checked(routine, direction, 12);
        for (std::uint32_t k = 0; k < 3; ++k) {
            mips::sw(rdram, source + OrientationFrame::position + 4 * k, mips::lw(rdram, position + 4 * k));
            mips::sw(rdram, source + OrientationFrame::forward + 4 * k, mips::lw(rdram, direction + 4 * k));
        }
        for (std::uint32_t w = OrientationFrame::up; w < 48; w += 4) mips::sw(rdram, source + w, 0);
        // With the words cleared first, up becomes (0, K::up, 0).
        sf(rdram, source + OrientationFrame::up + 4, f(rdram, K::up));
    } else {
        const gpr state = actor_state(rdram, routine, actor);
        support::call(rdram, ctx, func_80051578, {source, state + S::world_matrix});
    }
    // Has to run before the kind's settings, which it would otherwise overwrite. Fields a kind
    // leaves alone keep what is set here: kinds 0 and 1, for instance, write no budget, life or
    // frame rate.
    support::call(rdram, ctx, func_80038F5C, {r, source});
    const float dir[3] = {support::load_float(rdram, source + OrientationFrame::forward),
                          support::load_float(rdram, source + OrientationFrame::forward + 4),
                          support::load_float(rdram, source + OrientationFrame::forward + 8)};
    // Both words are table addresses. The kinds below add byte offsets to reach their own part,
    // such as 24 or 32 into the frames.
    const gpr colours = mips::lw(rdram, addr(ParticleGlobals::effect_colour_table));
    const gpr frames = mips::lw(rdram, addr(ParticleGlobals::effect_texture_indexes));

    if (kind == 6) {
        // Checked before the record is filled or a random number is drawn, so a failed build makes
        // nothing at all.
        if (!colour_tables_ready(rdram, ctx)) {
            translated::cutscene::report_once(routine, "no colour tables for an effect of kind 6; none is made");
            return;
        }
        // The remainder chooses one of the three tables: a random 7 picks table 1.
        const std::uint32_t pick = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) % 3;
        set_shape(rdram, r, {1, 32, 30, 1, 28});
        mips::sh(rdram, r + R::frame_rate, 0);
        mips::sh(rdram, r + R::budget, 30);
        mips::sw(rdram, r + R::frames, frames + 32);
        mips::sw(rdram, r + R::colours, support::load(rdram, K::colour_tables + 4 * pick));
        or_u32(rdram, r + R::mesh_flags, 0x09000000);
        or_u16(rdram, r + R::flags, 8);
        sf(rdram, r + R::position_spread, f(rdram, K::k6_spread));
        sf(rdram, r + R::rate, f(rdram, K::k6_rate));
        sf(rdram, r + R::life, f(rdram, K::k6_life));
        sf(rdram, r + R::drag, 0.0f);
        sf(rdram, r + R::draw_a, f(rdram, K::k6_draw));
        sf(rdram, r + R::velocity, 0.0f);
        // The velocity has only a y part, so the given direction does not steer this kind.
        sf(rdram, r + R::velocity + 4, f(rdram, K::k6_rise));
        sf(rdram, r + R::velocity + 8, 0.0f);
        // Clears the words from axis_a up to the position spread, which was written above and must
        // survive. Then one axis is set along x and the other along z, with equal length.
        for (std::uint32_t w = R::axis_a; w < R::position_spread; w += 4) mips::sw(rdram, r + w, 0);
        sf(rdram, r + R::axis_a, f(rdram, K::k6_axis));
        sf(rdram, r + R::axis_b + 8, f(rdram, K::k6_axis));
        // The force block is at a fixed address that every kind-6 launch shares, so all its fields
        // are written anew each time.
        const gpr force = addr(K::force);
        sf(rdram, force + K::force_a, 0.0f);
        sf(rdram, force + K::force_c, 0.0f);
        mips::sb(rdram, force + K::force_flag, 0);
        sf(rdram, force + K::force_b, f(rdram, K::force_b_value));
        const gpr handle = support::call(rdram, ctx, func_8003908C, {r});
        // The force is given to the running effect, so it needs the handle the launch returned.
        support::call(rdram, ctx, func_800390D8, {handle, force});
        return;
    }

    // Kinds 0 and 1 share shape, frames and colours and differ only in their floats. Kind 1 also
    // scales its velocity and keeps its fall as a double; kind 0 uses a scale of 1.
    if (kind <= 1) {
        const bool one = kind == 1;
        set_shape(rdram, r, {2, 16, 12, 85, 15});
        mips::sw(rdram, r + R::frames, frames + 24);
        mips::sw(rdram, r + R::colours, colours);
        or_u16(rdram, r + R::flags, 8);
        sf(rdram, r + R::position_spread, f(rdram, one ? K::k1_spread : K::k0_spread));
        sf(rdram, r + R::rate, f(rdram, one ? K::k1_rate : K::k0_rate));
        sf(rdram, r + R::rate_decay, f(rdram, one ? K::k1_decay : K::k0_decay));
        sf(rdram, r + R::drag, f(rdram, one ? K::k1_drag : K::k0_drag));
        sf(rdram, r + R::draw_a, f(rdram, one ? K::k1_draw : K::k0_draw));
        if (one)
            velocity(rdram, r, f(rdram, K::k1_speed), dir, d(rdram, K::k1_fall));
        else
            velocity_float(rdram, r, 1.0f, dir, f(rdram, K::k0_fall));
    } else if (kind == 3) {
        set_shape(rdram, r, {20, 0, 64, 85, 0});
        mips::sh(rdram, r + R::frame_rate, 0);
        mips::sh(rdram, r + R::budget, 100);
        mips::sw(rdram, r + R::frames, addr(SpriteParticleData::flash_frames));
        // No colour table, in step with the colour count of 0 in the shape.
        mips::sw(rdram, r + R::colours, 0);
        or_u32(rdram, r + R::mesh_flags, 0x09000000);
        or_u16(rdram, r + R::flags, 8);
        sf(rdram, r + R::position_spread, 0.0f);
        sf(rdram, r + R::rate, f(rdram, K::k3_rate));
        sf(rdram, r + R::life, f(rdram, K::k3_life));
        sf(rdram, r + R::drag, f(rdram, K::k3_drag));
        // The life constant is used for the draw value too; the sprays below do the same with
        // theirs.
        sf(rdram, r + R::draw_a, f(rdram, K::k3_life));
        velocity(rdram, r, f(rdram, K::k3_speed), dir, d(rdram, K::k3_fall));
    } else {
        // Kinds 2, 4 and 5: one shape, their sizes, budgets and floats.
        const std::uint32_t which = kind == 2 ? 0 : kind == 4 ? 1 : 2;
        constexpr std::uint32_t births[3] = {64, 704, 560}, deaths[3] = {85, 2816, 2240}, budgets[3] = {100, 100, 150};
        const std::uint32_t at = K::sprays[which];
        set_shape(rdram, r, {11, 16, births[which], deaths[which], 0});
        mips::sh(rdram, r + R::frame_rate, 7680);
        mips::sh(rdram, r + R::budget, budgets[which]);
        mips::sw(rdram, r + R::frames, addr(SpriteParticleData::flash_frames));
        mips::sw(rdram, r + R::colours, colours + 64);
        or_u32(rdram, r + R::mesh_flags, 0x09000000);
        or_u16(rdram, r + R::flags, 0x18);
        sf(rdram, r + R::position_spread, 0.0f);
        sf(rdram, r + R::rate, f(rdram, at + K::spray_f));
        sf(rdram, r + R::life, f(rdram, at + K::spray_a));
        sf(rdram, r + R::drag, f(rdram, at + K::spray_b));
        sf(rdram, r + R::draw_a, f(rdram, at + K::spray_a));
        // With no fall the velocity is exactly the reversed direction times the scale.
        velocity_float(rdram, r, f(rdram, at + K::spray_c), dir, 0.0f);
    }

    // A free-standing effect is recorded with no actor, so the per-frame pass neither moves it nor
    // clears up after it.
    if (position != 0) {
        support::call(rdram, ctx, func_8003908C, {r});
        return;
    }
    const gpr state = actor_state(rdram, routine, actor);
    // The old effect goes before the new handle is stored; overwriting the handle first would lose
    // the only way to end it.
    if (mips::lhu(rdram, state + S::effect_task) != S::no_handle) support::call(rdram, ctx, ovl2_func_8009FF10, {actor});
    const gpr task = support::call(rdram, ctx, func_8003908C, {r});
    // The actor keeps a handle to a list that holds the task, not the task itself. The routines
    // below ask the list for its task, which also tells them whether the effect has already ended.
    const gpr list = support::call(rdram, ctx, func_80037558, {no_task, task & 0xFFFF});
    mips::sh(rdram, state + S::effect_task, list);
}

// Ends the actor's effect and releases its list. An actor without one is left as it is, so a
// second call does nothing.
[[gnu::noinline]] void ovl2_func_8009FF10(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_8009FF10";
    mips::prologue(routine);
    const std::uint32_t actor = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // Its callers have checked the index against the cutscene's actors.
    const gpr state = state_of(rdram, routine, actor);
    const std::uint32_t h = mips::lhu(rdram, state + S::effect_task);
    if (h == S::no_handle) return;
    const std::uint32_t task = mips::lo32(support::call(rdram, ctx, func_800375E8, {h})) & 0xFFFF;
    // An effect that ended by itself leaves no task to stop, but its list must still be released.
    if (task != no_task) support::call(rdram, ctx, func_800390BC, {task});
    support::call(rdram, ctx, func_80036498, {h});
    // Without this mark the next launch or frame would use a released handle.
    mips::sh(rdram, state + S::effect_task, S::no_handle);
}

// Goes through the actors once per call, moving each live effect to its actor and clearing up
// after those that have ended.
[[gnu::noinline]] void ovl2_func_8009FDF4(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_8009FDF4";
    mips::prologue(routine);
    const gpr data = ctx->r[mips::a0];
    const support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr offset = frame.slot(0x18), moved = frame.slot(0x28);
    const std::uint32_t count = translated::cutscene::actor_count(rdram, routine, data);
    const gpr states = mips::lw(rdram, addr(G::actor_states));
    // With no actors no record is read, so the array address is not checked either.
    if (count != 0) support::checked(routine, states, S::size * count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const gpr state = states + S::size * static_cast<gpr>(i);
        const std::uint32_t h = mips::lhu(rdram, state + S::effect_task);
        if (h == S::no_handle) continue;
        const std::uint32_t task = mips::lo32(support::call(rdram, ctx, func_800375E8, {h})) & 0xFFFF;
        // The list outlived its task. Releasing it here frees the actor's slot without waiting for
        // another launch.
        if (task == no_task) {
            support::call(rdram, ctx, func_80036498, {h});
            mips::sh(rdram, state + S::effect_task, S::no_handle);
            continue;
        }
        sf(rdram, offset, 0.0f);
        sf(rdram, offset + 4, f(rdram, K::follow_offset_y));
        sf(rdram, offset + 8, f(rdram, K::follow_offset_z));
        // The offset is in the actor's own space, and the world matrix carries it into the world,
        // so the effect turns with the actor as well as moving with it.
        support::call(rdram, ctx, func_80013E38, {state + S::world_matrix, offset, moved});
        support::call(rdram, ctx, func_8003921C, {task, moved});
    }
}

// Builds each table in turn. Odd entries fade as the index grows; even ones are blank in the first
// two tables and a fixed colour in the third.
[[gnu::noinline]] void ovl2_func_8009D554(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_8009D554";
    mips::prologue(routine);
    const support::Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t t = 0; t < K::colour_table_count; ++t) {
        const gpr table = support::call(rdram, ctx, func_800020C0, {K::colour_table_size, K::colour_option});
        // Stored before the allocation is judged, since colour_tables_ready goes by this word. A
        // failed table is skipped and the others are still built.
        support::store(rdram, K::colour_tables + 4 * t, mips::lo32(table));
        if (!support::allocated(routine, table, K::colour_table_size)) continue;
        support::checked(routine, table, K::colour_table_size);
        for (std::uint32_t e = 0; e < K::colour_entries; ++e) {
            // Falls by 7 an entry: 248 at entry 1, 38 at entry 31. It stays positive through entry
            // 36, where it is 3; beyond that the mask would wrap it back to a high value.
            const std::uint32_t c = (255 - 7 * e) & 0xFF;
            std::uint32_t rgba[4];
            const bool odd = (e & 1) != 0;
            if (t == 0) {
                // All four bytes alike, so the fourth fades together with the colour.
                for (auto& v : rgba) v = odd ? c : 0;
            } else if (t == 1) {
                // Only the second byte fades; the fourth is either full or zero.
                rgba[0] = 0, rgba[1] = odd ? c : 0, rgba[2] = 0, rgba[3] = odd ? 255 : 0;
            } else if (odd) {
                // The second byte is a third of the first, rounded down: entry 1 gives 248, 82, 0,
                // 255.
                rgba[0] = c, rgba[1] = (c & 0xFE) / 3, rgba[2] = 0, rgba[3] = 255;
            } else {
                rgba[0] = 80, rgba[1] = 80, rgba[2] = 200, rgba[3] = 200;
            }
            // Four bytes an entry, so the table size must cover at least four times the entry
            // count.
            for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, table + 4 * e + k, rgba[k]);
        }
    }
}
