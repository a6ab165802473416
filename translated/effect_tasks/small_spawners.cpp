// The small entry points through which the engine and the overlays start
// sparks on a target, puffs, rings and the ground effect with a record on
// their own stack (the new task reads it during its create message), the
// view-relative direction's wrapper, and the point on a line.
#include <cstdio>

#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "records/game_tasks.h"
#include "records/terrain.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using K = SmallSpawnerData;
using Ring = RingEffectArgs;
using Puff = PuffSpriteArgs;

float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
gpr fb(float f) { return support::float_gpr(f); }

// The record may use 0x20 to 0x3F. The vector takes the 12 bytes from 0x40 and ends exactly at the
// saved return address at 0x4C, so neither area has room to grow.
constexpr std::int32_t spawner_frame = 0x50, spawner_ra = 0x4C, record_slot = 0x20, vector_slot = 0x40;

// Asked by the two ring spawners before they do anything else. The puff and spark spawners do not
// consult it.
bool effects_on(std::uint8_t* rdram) { return mips::lbu(rdram, mips::addr(EffectSceneData::effect_switch_byte)) != 0; }

// The puff's record the two puff spawners share but for its rate and
// growth words.
void puff_record(std::uint8_t* rdram, RegisterContext* ctx, gpr rec, float divisor, std::uint32_t numerator) {
    // The arguments are read straight from the registers, so this must run before any call that
    // could change them. Position, sizes and handle go over as raw words, with the handle cut to
    // 16 bits.
    mips::sw(rdram, rec + Puff::position, ctx->r[mips::a0]);
    mips::sw(rdram, rec + Puff::initial_size, ctx->r[mips::a2]);
    mips::sw(rdram, rec + Puff::end_size, ctx->r[mips::a3]);
    const float n = image(rdram, numerator);
    // A positive divisor of 4 gives a quarter of the numerator as the rate. Zero, a negative
    // number or a value that is not a number leaves the numerator itself, so there is no division
    // by zero.
    sf(rdram, rec + Puff::age_rate, divisor > 0.0f ? n / divisor : n);
    mips::sh(rdram, rec + Puff::handle, mips::lo32(ctx->r[mips::a1]) & 0xFFFF);
}

// Makes the puff task from a finished record and returns its handle cut to 16 bits.
gpr spawn_puff(std::uint8_t* rdram, RegisterContext* ctx, gpr rec) {
    const gpr h = support::call(rdram, ctx, func_800373BC,
                                {mips::addr(PuffSpriteData::handler), rec, PuffSpriteData::task_flags, PuffSpriteData::priority});
    return mips::lo32(h) & 0xFFFF;
}

}  // namespace

// Starts a coloured-mode puff if a position is given and a spark if the low byte of the fourth
// argument is set, in that order. Either may be left out. The result is the spark's handle, or 0
// without a spark, even when a puff was made.
[[gnu::noinline]] void func_8006C0A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006C0A0");
    // Copied before the puff call, which may overwrite the argument registers the spark part still
    // needs.
    const gpr position = ctx->r[mips::a0], target = ctx->r[mips::a1], size = ctx->r[mips::a2];
    const bool spark = (mips::lo32(ctx->r[mips::a3]) & 0xFF) != 0;
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    if (mips::lo32(position) != 0) {
        // The growth target is twice the size, so 3 asks for 6. The colour pointer of 0 leaves the
        // puff white.
        support::call(rdram, ctx, func_80058C38, {position, size, fb(2.0f * support::gpr_float(size)), 0});
    }
    gpr h = 0;
    if (spark) {
        const gpr rec = frame.slot(record_slot);
        sf(rdram, rec + TargetSparkArgs::point_scale, image(rdram, K::spark_point_scale));
        mips::sw(rdram, rec + TargetSparkArgs::base_size, size);
        mips::sh(rdram, rec + TargetSparkArgs::target, mips::lo32(target) & 0xFFFF);
        h = support::call(rdram, ctx, func_800373BC,
                          {mips::addr(TargetSparkData::handler), rec, TargetSparkData::task_flags, TargetSparkData::priority});
    }
    ctx->r[mips::v0] = h;
}

[[gnu::noinline]] void func_8006C17C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006C17C");
    // The stack argument is taken before the frame is opened, while the stack pointer is still the
    // caller's.
    const float divisor = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr rec = frame.slot(record_slot);
    puff_record(rdram, ctx, rec, divisor, K::puff_one);
    const float one = image(rdram, K::puff_one);
    // The shape words come from fixed constants here, with both width and height growth set to the
    // same one. func_8006C21C makes the same task with all five words from its caller.
    sf(rdram, rec + Puff::growth, image(rdram, K::puff_growth));
    sf(rdram, rec + Puff::width_growth, one);
    sf(rdram, rec + Puff::height_growth, one);
    sf(rdram, rec + Puff::drift, image(rdram, K::puff_drift));
    sf(rdram, rec + Puff::fade_onset, image(rdram, K::puff_onset));
    ctx->r[mips::v0] = spawn_puff(rdram, ctx, rec);
}

[[gnu::noinline]] void func_8006C21C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006C21C");
    gpr words[5];
    for (int k = 0; k < 5; ++k) words[k] = support::stack_arg(rdram, ctx, k);
    const float divisor = support::gpr_float(support::stack_arg(rdram, ctx, 5));
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr rec = frame.slot(record_slot);
    puff_record(rdram, ctx, rec, divisor, K::puff_numerator);
    // The caller's five words go in unchanged, starting at growth. This relies on those five
    // fields being consecutive words in the record.
    for (std::uint32_t k = 0; k < 5; ++k) mips::sw(rdram, rec + Puff::growth + 4 * k, words[k]);
    ctx->r[mips::v0] = spawn_puff(rdram, ctx, rec);
}

// Computes point minus t times direction for a line stored as a point and, 12 bytes on, a
// direction. With a point component of 10, a direction of 2 and t of 3 the result is 4. Each
// component is read before it is written, so the result may replace the point.
[[gnu::noinline]] void func_8006C2B4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006C2B4";
    mips::prologue(routine);
    const gpr line = support::checked(routine, ctx->r[mips::a0], 24);
    const gpr result = support::checked(routine, ctx->r[mips::a2], 12);
    const float t = support::gpr_float(ctx->r[mips::a3]);
    float z = 0.0f;
    for (std::uint32_t k = 0; k < 12; k += 4) {
        z = support::load_float(rdram, line + k) - t * support::load_float(rdram, line + 12 + k);
        sf(rdram, result + k, z);
    }
    // The last component is also left in f0, the register for float results.
    mips::set_fpr_s(ctx, 0, z);
}

// Passes its arguments on with a zero inserted as the third, so the caller's third becomes the
// fourth. The first is cut to 16 bits.
[[gnu::noinline]] void func_8006C2F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006C2F8");
    const gpr a1 = ctx->r[mips::a1], a2 = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    ctx->r[mips::v0] = support::call(rdram, ctx, func_8006A6C8, {mips::lo32(ctx->r[mips::a0]) & 0xFFFF, a1, 0, a2});
}

[[gnu::noinline]] void func_8006C320(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006C320";
    mips::prologue(routine);
    if (!effects_on(rdram)) {
        ctx->r[mips::v0] = K::follow_none;
        return;
    }
    const std::uint32_t followed = mips::lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr word = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr record = support::call(rdram, ctx, func_8003750C, {followed});
    std::uint32_t priority = 0;
    // The game reads the priority through a record of 0 for a handle that
    // names no task; the ring then takes the lowest priority and finds its
    // task gone.
    if (record == 0) std::printf("[aesk] %s: task %u is gone; its ring takes priority 1\n", routine, followed);
    else priority = mips::lbu(rdram, support::checked(routine, record, GameTaskRecord::size) + GameTaskRecord::priority);
    const gpr rec = frame.slot(record_slot);
    // This is the address of a scale triple, not a number: the ring's creation reads 12 bytes
    // through it. No position is given, since mode 0 takes it from the followed task.
    mips::sw(rdram, rec + Ring::scale, word);
    mips::sh(rdram, rec + Ring::follow, followed);
    mips::sh(rdram, rec + Ring::mode_word, 0);
    // The ring's priority is one above that of its task: 5 gives 6, and 255 wraps to 0 in the
    // byte.
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC,
                                     {mips::addr(RingEffectData::handler), rec, K::ring_flags, (priority + 1) & 0xFF});
}

// Starts three effects at one point: an arcing ring, the effect of func_800684A4 and the one of
// func_80067050. With effects switched off it returns before reading its arguments.
[[gnu::noinline]] void func_8006C388(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006C388";
    mips::prologue(routine);
    if (!effects_on(rdram)) return;
    const gpr P = support::checked(routine, ctx->r[mips::a0], 12);
    const float r = support::gpr_float(ctx->r[mips::a1]), s = support::gpr_float(ctx->r[mips::a2]),
                h = support::gpr_float(ctx->r[mips::a3]);
    const float m = support::gpr_float(support::stack_arg(rdram, ctx, 0)), n = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr rec = frame.slot(record_slot), v = frame.slot(vector_slot);
    // The starting scale is r across and h high. The ring's record holds the address of this
    // vector, so it must keep these values until the ring has been created.
    translated::effect_tasks::put3(rdram, v, r, h, r);
    mips::sw(rdram, rec + Ring::scale, v);
    mips::sw(rdram, rec + Ring::position, P);
    // Widening is the difference of the two radii: from 10 to 30 it is 20, which the ring adds by
    // age 1. The age rate is inverse to n, so a larger n makes a slower ring.
    sf(rdram, rec + Ring::widening, s - r);
    sf(rdram, rec + Ring::age_rate, image(rdram, K::ring_numerator) / n);
    sf(rdram, rec + Ring::amplitude, m);
    mips::sh(rdram, rec + Ring::follow, K::follow_none);
    mips::sh(rdram, rec + Ring::mode_word, K::ring_mode);
    support::call(rdram, ctx, func_800373BC, {mips::addr(RingEffectData::handler), rec, K::ring_flags, K::ring_priority});
    const gpr p = P;
    support::call(rdram, ctx, func_800684A4, {p, fb(s * image(rdram, K::emitter_size)), fb(image(rdram, K::emitter_parameter) * m)});
    // The vector is reused for a point below P. This is possible only now, because the ring's
    // creation has already read its scale from it.
    translated::effect_tasks::put3(rdram, v, support::load_float(rdram, p),
                                   support::load_float(rdram, p + 4) - support::image_float(rdram, SurfaceGlobals::world_half_band) -
                                       image(rdram, K::model_drop),
                                   support::load_float(rdram, p + 8));
    // The sizes follow the same r and s as the ring, and the duration grows with n, so this effect
    // scales with the ring beside it.
    support::call(rdram, ctx, func_80067050, {v, 0, 0, fb(image(rdram, K::model_initial) * r)},
                  {fb(image(rdram, K::model_end) * s), fb(image(rdram, K::model_duration) * n)});
}
