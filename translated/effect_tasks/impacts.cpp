// What a shot or a piece leaves where it meets the ground, and an
// explosion's bundle: the tile under the point picks a ring and an emitter
// (a flagged tile) or a mark and now and then debris (the others), the
// costly parts only for the player's own shots; a spray of thrown sprites
// from the ground under a point, fewer the farther it lies from the viewer;
// two model effects and a short-lived light on the ground for an explosion.
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "ground_sprites/ground_sprites.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using translated::effect_tasks::copy_colour;
using translated::effect_tasks::ground_height;
using translated::effect_tasks::put3;

namespace {

using I = ImpactData;
using L = LightParameters;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
gpr fb(float f) { return support::float_gpr(f); }
// Loads the constant's word as it stands, so that a float can travel in an integer register
// without being converted.
gpr image_bits(std::uint8_t* rdram, std::uint32_t a) { return mips::lw(rdram, mips::addr(a)); }

// The ground test takes x and z in the float argument registers f12 and f14. Only a result of
// exactly 1 counts as flagged.
bool flagged_tile(std::uint8_t* rdram, RegisterContext* ctx, float x, float z) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    return mips::lo32(support::call(rdram, ctx, func_8005E338, {})) == 1;
}

std::uint32_t player_task(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_800613C4, {0})) & 0xFFFF;
}

bool in_spray_mission(std::uint8_t* rdram) { return support::load(rdram, mission_number) == I::mission_with_sprays; }

// The ground hit's frame: sp+16 and sp+20 the callees' stack words, the
// ring's argument block with its scale at +0x20, the raised point and the
// debris velocity.
constexpr std::int32_t hit_frame = 0x70, hit_ra = 0x6C;
// The scale follows the argument block at +0x20, so it fills 0x38 to 0x43 and ends below the
// raised point at 0x48.
constexpr std::int32_t ring_slot = 0x18, raised_slot = 0x48, debris_slot = 0x58;

// The block holds the addresses of the scale and of the raised point. All three lie in the frame
// of func_8006933C, so they are valid only until that function returns.
void flagged_ring(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr raised) {
    const gpr args = frame.slot(ring_slot);
    const gpr scale = args + RingEffectArgs::size;
    mips::sw(rdram, args + RingEffectArgs::scale, scale);
    mips::sw(rdram, args + RingEffectArgs::position, raised);
    sf(rdram, args + RingEffectArgs::widening, image(rdram, I::ring_widening));
    sf(rdram, args + RingEffectArgs::age_rate, image(rdram, I::ring_age_rate));
    sf(rdram, args + RingEffectArgs::amplitude, image(rdram, I::ring_scale_up));
    mips::sh(rdram, args + RingEffectArgs::follow, no_task);
    // Written as a halfword one byte early: in big-endian memory the low byte lands on mode and
    // the high byte on the byte before it.
    mips::sh(rdram, args + RingEffectArgs::mode - 1, I::ring_mode);
    const float side = image(rdram, I::ring_scale_side);
    put3(rdram, scale, side, image(rdram, I::ring_scale_up), side);
    support::call(rdram, ctx, func_800373BC, {mips::addr(RingEffectData::handler), args, I::ring_flags, I::ring_priority});
}

// The spray's frame: sp+16 to sp+28 the model effect's stack words, the two
// colours, the ground point, the viewer offset and the sprites' block.
constexpr std::int32_t spray_frame = 0x68, spray_ra = 0x64;
constexpr std::int32_t colour_1_slot = 0x20, colour_2_slot = 0x24, ground_slot = 0x28, delta_slot = 0x38,
                       sprite_slot = 0x48;

// The explosion's frame: the model effects' stack words, its colour and the
// light's parameters.
constexpr std::int32_t blast_frame = 0x58, blast_ra = 0x54;
constexpr std::int32_t blast_colour_slot = 0x20, mark_slot = 0x28;

}  // namespace

// Returns 1 in v0 for a flagged tile and 0 for the others. On a flagged tile the raised point
// takes the ground's height less flagged_depth; elsewhere P is used as it came. Q is checked and
// read only on the debris path.
[[gnu::noinline]] void func_8006933C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006933C";
    mips::prologue(routine);
    const gpr P = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr Q = ctx->r[mips::a1];
    const std::uint32_t causer = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    support::Frame frame(rdram, ctx, hit_frame, hit_ra);
    const float x = lf(rdram, P), z = lf(rdram, P + 8);
    if (flagged_tile(rdram, ctx, x, z)) {
        const gpr raised = frame.slot(raised_slot);
        put3(rdram, raised, x, ground_height(rdram, ctx, x, z) - image(rdram, I::flagged_depth), z);
        // In the spray mission a flagged tile gives nothing but the spray, and only for the
        // player's own hits. In the others the effects come for any causer, and only the ring
        // depends on the switch byte.
        if (in_spray_mission(rdram)) {
            if (causer == player_task(rdram, ctx)) support::call(rdram, ctx, func_80069100, {P, fb(0.1f)});
        } else {
            support::call(rdram, ctx, func_800684A4, {raised, fb(0.1f), fb(0.4f)});
            support::call(rdram, ctx, func_80058C7C, {raised, fb(0.5f), mips::addr(SpriteParticleData::ramp_b)});
            if (mips::lbu(rdram, mips::addr(EffectSceneData::effect_switch_byte)) != 0) flagged_ring(rdram, ctx, frame, raised);
        }
        ctx->r[mips::v0] = 1;
        return;
    }
    support::call(rdram, ctx, func_80058C7C,
                  {P, image_bits(rdram, I::hit_sprite_scale), mips::addr(SpriteParticleData::ramp_a)});
    // The mark above is made for every causer; everything below is for the player's task alone.
    if (causer != player_task(rdram, ctx)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const float clock = support::image_float(rdram, game_clock);
    // The stored mark is the time of the last ground sprite and is shared by all hits. If it were
    // 10 and the interval 2, a hit at 12 would be refused and one at 12.5 accepted.
    if (image(rdram, I::ground_sprite_interval) + image(rdram, EffectClockMarks::ground_sprite) < clock) {
        sf(rdram, mips::addr(EffectClockMarks::ground_sprite), clock);
        const gpr half = image_bits(rdram, I::ground_sprite_half);
        mips::set_fpr_s(ctx, 12, x);
        mips::set_fpr_s(ctx, 14, z);
        ctx->r[mips::a2] = half;
        ctx->r[mips::a3] = half;
        // This call is set up by hand: x and z are in the float registers, the two halves in a2
        // and a3, and the fifth argument goes to the stack at sp+16.
        mips::sw(rdram, ctx->r[mips::sp] + 16, I::ground_sprite_kind);
        func_80061160(rdram, ctx);
    }
    const auto r = static_cast<std::int16_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 0xFFFF);
    // The remainder takes the sign of r, which is a signed halfword: 301 gives 1 and debris, 205
    // gives 5 and a burst, while -205 gives -5 and neither.
    const auto pick = static_cast<std::int32_t>(mips::lo32(mips::div(r, 100).hi));
    if (pick == 0 || pick == 1) {
        const gpr q = support::checked(routine, Q, 12);
        const gpr up = frame.slot(debris_slot);
        put3(rdram, up, lf(rdram, q), image(rdram, I::debris_up), lf(rdram, q + 8));
        // These constants have more than one use: ground_sprite_interval is also the throttle
        // above, and hit_sprite_scale also goes to the mark and the burst. Changing either alters
        // more than the debris.
        support::call(rdram, ctx, func_80066E84, {P, up, fb(20.0f), image_bits(rdram, I::hit_sprite_scale)},
                      {image_bits(rdram, I::ground_sprite_interval)});
    } else if (pick >= 2 && pick <= 9) {
        support::call(rdram, ctx, func_80068250, {P, no_task, fb(1.2f), fb(0.25f)},
                      {image_bits(rdram, I::burst_c), image_bits(rdram, I::hit_sprite_scale)});
    }
    if (in_spray_mission(rdram) && lf(rdram, P + 4) >= image(rdram, I::spray_height)) {
        support::call(rdram, ctx, func_80069100, {P, fb(0.1f)});
    }
    ctx->r[mips::v0] = 0;
}

// The ratio c of viewer distance to spray_distance trades number for size. If spray_count were 6,
// a c of 2 would give 3 sprites with s doubled. At a c of 0 the division is skipped and the number
// stays 1.
[[gnu::noinline]] void func_80069100(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80069100";
    mips::prologue(routine);
    const gpr P = support::checked(routine, ctx->r[mips::a0], 12);
    float s = support::gpr_float(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, spray_frame, spray_ra);
    const gpr c1 = frame.slot(colour_1_slot), c2 = frame.slot(colour_2_slot);
    copy_colour(rdram, c1, I::spray_colour_1);
    copy_colour(rdram, c2, I::spray_colour_2);
    const float c = translated::effect_tasks::viewer_distance(rdram, ctx, routine, P, frame.slot(delta_slot)) /
                    image(rdram, I::spray_distance);
    s = s * c;
    std::int32_t n = 1;
    if (c > 0.0f) {
        n = static_cast<std::int32_t>(mips::trunc_w_s(image(rdram, I::spray_count) / c));
        if (n >= 8) n = static_cast<std::int32_t>(I::spray_most);
    }
    const float x = lf(rdram, P), z = lf(rdram, P + 8);
    const gpr G = frame.slot(ground_slot);
    // Only x and z come from P; the height is the ground's, so a point in the air still throws its
    // sprites from the ground.
    put3(rdram, G, x, ground_height(rdram, ctx, x, z), z);
    const gpr A = frame.slot(sprite_slot);
    mips::sw(rdram, A + ThrownSpriteArgs::position, G);
    mips::sw(rdram, A + ThrownSpriteArgs::colour_1, c1);
    mips::sw(rdram, A + ThrownSpriteArgs::colour_2, c2);
    mips::sh(rdram, A + ThrownSpriteArgs::unused, no_task);
    translated::effect_tasks::throw_sprites(rdram, ctx, A, n, {I::spray_size_centre, I::spray_size_divisor, I::spray_least_size, s});
    support::call(rdram, ctx, func_80067184, {I::spray_model, G, 0, c1},
                  {image_bits(rdram, I::spray_model_initial), image_bits(rdram, I::spray_model_end),
                   image_bits(rdram, I::spray_model_middle), image_bits(rdram, I::spray_model_duration)});
    support::call(rdram, ctx, func_8006894C, {G, fb(0.1f), image_bits(rdram, I::spray_model_middle)});
}

// The factor s multiplies the four numbers of each model effect, the last one included. The
// light's radius and speed do not depend on it.
[[gnu::noinline]] void func_8006A0B4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006A0B4";
    mips::prologue(routine);
    const gpr P = support::checked(routine, ctx->r[mips::a0], 12);
    const float s = support::gpr_float(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, blast_frame, blast_ra);
    const gpr C = frame.slot(blast_colour_slot);
    copy_colour(rdram, C, I::explosion_colour);
    const auto k = [&](std::uint32_t a) { return fb(s * image(rdram, a)); };
    support::call(rdram, ctx, func_80067184, {I::explosion_model_a, P, 0, C},
                  {k(I::explosion_a_initial), k(I::explosion_a_end), k(I::explosion_a_end), k(I::explosion_a_duration)});
    support::call(rdram, ctx, func_80067184, {I::explosion_model_b, P, 0, C},
                  {k(I::explosion_b_initial), k(I::explosion_b_end), k(I::explosion_b_middle), k(I::explosion_a_end)});
    const float x = lf(rdram, P), z = lf(rdram, P + 8);
    const float g = ground_height(rdram, ctx, x, z) - image(rdram, I::mark_depth);
    // The light is made only when its level lies below the point: with g at 10, a point at 12 gets
    // one, and a point at 10 or lower gets none.
    if (g < lf(rdram, P + 4)) {
        const gpr M = frame.slot(mark_slot);
        put3(rdram, M + L::x, x, g, z);
        sf(rdram, M + L::radius, image(rdram, I::mark_radius));
        mips::sh(rdram, M + L::flags, I::mark_flags);
        mips::sw(rdram, M + L::colour, support::load(rdram, I::mark_colours));
        mips::sb(rdram, M + L::first, I::mark_first);
        mips::sb(rdram, M + L::end, I::mark_end);
        sf(rdram, M + L::speed, image(rdram, I::mark_speed));
        support::call(rdram, ctx, func_800373BC,
                      {mips::addr(LightTaskData::handler), M, I::mark_task_flags, I::mark_priority});
    }
}
