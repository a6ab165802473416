// Impacts that fall at random places in front of the view in one mission:
// every spinner's update asks, the clock decides. When due, one of the
// level's named points near the view and ahead of it gets a group of
// thrown sprites around its ground point, a model effect, an emitter, a
// sprite, often a debris piece, and a sound; the more points qualify, the
// sooner the next one falls.
#include <array>
#include <cmath>

#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using translated::effect_tasks::copy_colour;
using translated::effect_tasks::ground_height;
using translated::effect_tasks::put3;

namespace {

using R = RandomImpactData;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
gpr fb(float f) { return support::float_gpr(f); }
gpr image_bits(std::uint8_t* rdram, std::uint32_t a) { return mips::lw(rdram, mips::addr(a)); }

// The frame: sp+16 to sp+32 the callees' stack words, the offset of the
// entry under test, the view's position and forward axis (later an offset,
// then the sound's zero velocity), a random direction, the sprites' block,
// the two colours, the event point, the sprites' position and the offset
// to the chosen entry.
constexpr std::int32_t frame_size = 0x118, frame_ra = 0x114;
constexpr std::int32_t offset_slot = 0x28, view_slot = 0x38, forward_slot = 0x48, direction_slot = 0x58,
                       sprite_slot = 0x78, colour_1_slot = 0x90, colour_2_slot = 0x98, event_slot = 0xA0,
                       sprite_position_slot = 0xB0, chosen_slot = 0xC0;

std::uint32_t random(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
}
// (r & 127) - centre, from a fresh random number.
float centred(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t centre) {
    return mips::cvt_s_w(random(rdram, ctx) & 0x7F) - image(rdram, centre);
}

gpr entry_position(std::uint8_t* rdram, const char* routine, gpr entries, std::uint32_t j) {
    const gpr entry = mips::lw(rdram, entries + 4 * j);
    return support::checked(routine, entry + LevelPointRecord::position, 12);
}

void offset_from(std::uint8_t* rdram, gpr out, gpr position, gpr view) {
    for (std::uint32_t k = 0; k < 12; k += 4) sf(rdram, out + k, lf(rdram, position + k) - lf(rdram, view + k));
}

}  // namespace

[[gnu::noinline]] void func_8006AE84(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006AE84";
    mips::prologue(routine);
    if (support::load(rdram, mission_number) != R::mission) return;
    const float clock = support::image_float(rdram, game_clock);
    if (!(clock > image(rdram, EffectClockMarks::random_impact))) return;
    support::Frame frame(rdram, ctx, frame_size, frame_ra);
    const gpr viewer = support::checked(routine, mips::lw(rdram, mips::addr(AimPointData::current_viewer)),
                                        AimPointData::viewer_position + 12);
    const gpr view = frame.slot(view_slot), forward = frame.slot(forward_slot);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, view + k, mips::lw(rdram, viewer + AimPointData::viewer_position + k));
    mips::sw(rdram, forward, mips::lw(rdram, viewer + EmitterRecipeData::viewer_axis_x));
    mips::sw(rdram, forward + 4, mips::lw(rdram, viewer + EmitterRecipeData::viewer_axis_y));
    mips::sw(rdram, forward + 8, mips::lw(rdram, viewer + EmitterRecipeData::viewer_axis_z));

    // The game keeps one byte an entry in 104 bytes of its frame, which the
    // colours and blocks below overlap: a longer list overwrote the frame
    // and indexes above 255 wrapped. Here the list holds at most 104 and
    // skips the entries it could not name.
    std::array<std::uint8_t, R::most_candidates> candidates{};
    std::uint32_t n = 0;
    const gpr level = support::checked(routine, mips::lw(rdram, mips::addr(ObjectGrid::address + ObjectGrid::level)),
                                       LevelFile::section_table(LevelFile::points) + 4);
    const std::uint32_t count = mips::lw(rdram, level + LevelFile::section_count(LevelFile::points));
    const gpr entries = mips::lw(rdram, level + LevelFile::section_table(LevelFile::points));
    if (count != 0) support::checked(routine, entries, 4 * count);
    const gpr o = frame.slot(offset_slot);
    const float range = image(rdram, R::range);
    for (std::uint32_t j = 0; j < count && j <= R::largest_index && n < R::most_candidates; ++j) {
        offset_from(rdram, o, entry_position(rdram, routine, entries, j), view);
        const float ox = lf(rdram, o), oy = lf(rdram, o + 4), oz = lf(rdram, o + 8);
        const float q = ox * ox + oy * oy + oz * oz;
        if (!(q < range)) continue;
        const float d = mips::sqrt_s(q);
        if (!(d > 0.0f)) continue;
        support::call(rdram, ctx, func_80018960, {forward, o});
        if (mips::fpr_s(ctx, 0) / d >= 0.0f) candidates[n++] = static_cast<std::uint8_t>(j);
    }
    if (n == 0) {
        sf(rdram, mips::addr(EffectClockMarks::random_impact), clock);
        return;
    }

    const gpr c1 = frame.slot(colour_1_slot), c2 = frame.slot(colour_2_slot);
    copy_colour(rdram, c1, R::colour_1);
    copy_colour(rdram, c2, R::colour_2);
    const auto r = static_cast<std::int16_t>(random(rdram, ctx) & 0xFFFF);
    const std::uint32_t k = mips::lo32(mips::div(r, static_cast<std::int32_t>(n)).hi);
    const gpr chosen = entry_position(rdram, routine, entries, candidates[k]);
    const gpr e = frame.slot(chosen_slot);
    offset_from(rdram, e, chosen, view);
    support::call(rdram, ctx, func_800188A4, {e});
    const float L = mips::fpr_s(ctx, 0), cap = image(rdram, R::distance_cap);
    const float g = (L < cap ? L : cap) / image(rdram, R::distance_divisor);
    const float S = image(rdram, R::size_scale) * g;
    std::int32_t c = 1;
    if (g > 0.0f) {
        c = static_cast<std::int32_t>(mips::trunc_w_s(image(rdram, R::count_scale) / g));
        if (c > static_cast<std::int32_t>(R::sprite_most)) c = static_cast<std::int32_t>(R::sprite_many);
    }
    const float x = lf(rdram, chosen), z = lf(rdram, chosen + 8);
    const gpr event = frame.slot(event_slot), at = frame.slot(sprite_position_slot);
    const float y = ground_height(rdram, ctx, x, z);
    put3(rdram, event, x, y, z);
    sf(rdram, at + 4, y);
    const gpr A = frame.slot(sprite_slot);
    mips::sw(rdram, A + ThrownSpriteArgs::position, at);
    mips::sw(rdram, A + ThrownSpriteArgs::colour_1, c1);
    mips::sw(rdram, A + ThrownSpriteArgs::colour_2, c2);
    mips::sh(rdram, A + ThrownSpriteArgs::unused, no_task);
    for (std::int32_t i = 0; i < c; ++i) {
        sf(rdram, at, x + centred(rdram, ctx, R::spread_centre) / image(rdram, R::spread_divisor));
        sf(rdram, at + 8, z + centred(rdram, ctx, R::spread_centre) / image(rdram, R::spread_divisor));
        float size = centred(rdram, ctx, R::spread_centre) / image(rdram, R::size_divisor) + S;
        if (!(size > 0.0f)) size = image(rdram, R::least_size);
        sf(rdram, A + ThrownSpriteArgs::size_, size);
        support::call(rdram, ctx, func_800373BC, {mips::addr(ThrownSpriteData::handler), A, ImpactData::sprite_flags,
                                                  ImpactData::sprite_priority});
    }
    support::call(rdram, ctx, func_80067184, {R::model, event, 0, c1},
                  {image_bits(rdram, R::model_initial), image_bits(rdram, R::model_end),
                   image_bits(rdram, R::model_initial), image_bits(rdram, R::model_duration)});
    sf(rdram, event + 4, lf(rdram, event + 4) - image(rdram, R::drop));
    support::call(rdram, ctx, func_8006894C, {event, fb(0.2f), image_bits(rdram, R::model_initial)});
    support::call(rdram, ctx, func_80058C7C, {event, fb(2.5f), mips::addr(SpriteParticleData::ramp_b)});
    const gpr direction = frame.slot(direction_slot);
    if ((random(rdram, ctx) & 3) != 0) {
        support::call(rdram, ctx, func_80066B2C, {forward, direction, fb(0.6f), 40}, {0, 0});
        for (std::uint32_t w = 0; w < 12; w += 4) sf(rdram, event + w, lf(rdram, event + w) + lf(rdram, forward + w));
        support::call(rdram, ctx, func_80066E00, {direction, image_bits(rdram, R::model_duration), fb(1.5f)});
        const float u1 = centred(rdram, ctx, R::draw_centre);
        const float u2 = centred(rdram, ctx, R::draw_centre);
        support::call(rdram, ctx, func_80066E84,
                      {event, direction, fb(10.0f), fb(-(image(rdram, R::piece_size_base) + image(rdram, R::piece_size_spread) * u1))},
                      {fb(image(rdram, R::piece_life_base) + u2 / image(rdram, R::piece_life_divisor))});
    }
    put3(rdram, forward, 0.0f, 0.0f, 0.0f);
    support::call(rdram, ctx, func_800864BC, {0, event, forward, fb(R::sound_distance)},
                  {image_bits(rdram, R::model_duration), 0, R::sound, R::sound_loud, R::sound_quiet});
    const float u = centred(rdram, ctx, R::due_centre);
    const double wait = support::image_double(rdram, R::due_base) + mips::cvt_d_s(std::fabs(image(rdram, R::due_scale) * u));
    const float share = mips::cvt_s_w(n) / image(rdram, R::due_divisor);
    sf(rdram, mips::addr(EffectClockMarks::random_impact), mips::cvt_s_d(wait / mips::cvt_d_s(share) + mips::cvt_d_s(clock)));
}
