// The HUD controller's frame: the pop-up's fade, the HUD's fade, the
// gauge's colours with their pulse and hit flash, the menu, the counter,
// the radar's target timer and the wipe; then the draw: the radar in front
// of or behind the view, the sprites into the sprite list, their pictures
// on the view model's quads, the menu and the wipe.
#include "mission_hud/hud_controller.h"
#include "mission_hud/mission_hud.h"

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "mission_scripts/mission_scripts.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"
#include "sky/sky_support.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using B = HudBlock;
using C = HudConstants;
using G = HudGlobals;
using P = SpriteObject;
using Q = HudQuad;
using S = ObjectStateRecord;

constexpr const char* handler_name = "ovl0_func_800B1724";

float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
gpr fb(float v) { return support::float_gpr(v); }
// Cuts the fraction and keeps the low byte: 127.5 gives 127. Values must stay below 256, since 256
// would wrap to 0.
std::uint32_t byte_of(float v) { return mips::trunc_u_s(v, C::unsigned_threshold) & 0xFF; }

float sine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_8002B2E0, x); }
float cosine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_80025000, x); }

// True when at least one of the fade bits is set. The update lowers the opacity while it holds,
// and the draw may then leave the HUD out.
bool fading(std::uint8_t* rdram) { return (support::load(rdram, mission_flags) & G::fade_bits) != 0; }

std::uint32_t view_mode(std::uint8_t* rdram) {
    // The check reaches to the end of the mode halfword, the only field read here.
    const gpr viewer = support::checked(handler_name, mips::lw(rdram, addr(AimPointData::current_viewer)), CameraRecord::mode + 2);
    return lo32(mips::lhu(rdram, viewer + CameraRecord::mode));
}

// The counter is the pop-up's clock: hidden below 0x100, fading in up to 0x180, full up to 0x680,
// fading out up to 0x780, then stopped. At 0x140 the alpha is (64 * 255) >> 7 = 127.
void popup(std::uint8_t* rdram, gpr block, std::uint32_t ticks) {
    std::uint32_t c = lo32(mips::lhu(rdram, block + B::popup_counter));
    // A stopped pop-up stays stopped until a restart sets the counter to 0. Its alpha was left at
    // 0.
    if (c == B::popup_stopped) return;
    c = (c + ticks) & 0xFFFF;
    std::uint32_t alpha = 0;
    if (c < 0x100) {
        alpha = 0;
    } else if (c < 0x180) {
        alpha = ((c - 0x100) * 255) >> 7;
    } else {
        // The ticks are added a second time, so from 0x180 on the clock runs at double speed:
        // 0x200 with 4 ticks becomes 0x208.
        c = (c + ticks) & 0xFFFF;
        if (c < 0x680)
            alpha = 255;
        else if (c < 0x780)
            alpha = ((0x780 - c) * 255) >> 8;
        else
            c = B::popup_stopped;
    }
    mips::sh(rdram, block + B::popup_counter, c);
    // Goes into the base colour, so the draw still scales it by the HUD's opacity.
    mips::sb(rdram, block + B::base_colour(B::popup_sprite) + 3, alpha);
}

void counter(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    std::uint32_t n = lo32(support::call(rdram, ctx, ovl0_func_800F0AC0, {})) & 0xFF;
    // The cap comes before the split, because n / 10 and n % 10 pick digit cells: 47 takes cells 4
    // and 7.
    if (n > G::counter_limit) n = G::counter_limit;
    mips::sh(rdram, block + B::counter_digits, mips::lhu(rdram, block + B::digit(n / 10)));
    mips::sh(rdram, block + B::counter_digits + 2, mips::lhu(rdram, block + B::digit(n % 10)));
    const gpr p = block + B::sprite(B::counter_sprite);
    std::uint32_t k = C::counter_one;
    if (n >= 10) {
        mips::sh(rdram, p + P::columns, 2);
        mips::sw(rdram, p + P::cells, block + B::counter_digits);
        k = (support::load(rdram, GameProgress::address + GameProgress::flags) & G::hires_mode) != 0 ? C::counter_two_hires
                                                                                                      : C::counter_two;
    } else {
        // Below ten the sprite starts at the second cell, so 7 shows as one digit and not as 07.
        mips::sh(rdram, p + P::columns, 1);
        mips::sw(rdram, p + P::cells, block + B::counter_digits + 2);
    }
    const float w = mips::cvt_s_w(lo32(support::call(rdram, ctx, func_8005FE50, {})) & 0xFFFF);
    // Replaces the x from the set-up in every frame, because the place depends on the number of
    // digits. y and the scales are left alone.
    sf(rdram, p + P::x, w * image(rdram, k) / image(rdram, C::counter_divisor));
}

// Gives a quad a picture and a colour, or hides it when the handle is keep_picture. Hiding sets
// the flag and leaves the old picture and colour in place.
void show(std::uint8_t* rdram, gpr block, std::uint32_t q, gpr colour, std::uint32_t handle) {
    const gpr quad = block + B::quad(q);
    if (handle == Q::keep_picture) {
        mips::sw(rdram, quad + Q::flags, mips::lw(rdram, quad + Q::flags) | MeshPrimitive::hidden);
        return;
    }
    // The handle belongs in the upper half of the word: 0x12 is stored as 0x00120000.
    mips::sw(rdram, quad + Q::material, handle << 16);
    mips::sw(rdram, quad + Q::flags, mips::lw(rdram, quad + Q::flags) & ~MeshPrimitive::hidden);
    // This is the base colour with its own alpha, so the quads do not follow the HUD's opacity as
    // the sprites do.
    for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, quad + Q::colour + b, mips::lbu(rdram, colour + b));
}
// The colour address of 0 is never read, because show() returns before the copy for this handle.
void hide(std::uint8_t* rdram, gpr block, std::uint32_t q) { show(rdram, block, q, 0, Q::keep_picture); }

std::uint32_t first_picture(std::uint8_t* rdram, gpr sprite, std::uint32_t k = 0) {
    // The check covers the cells up to the one wanted: k = 1 needs four bytes.
    const gpr cells = support::checked(handler_name, mips::lw(rdram, sprite + P::cells), 2 * (k + 1));
    return lo32(mips::lhu(rdram, cells + 2 * k));
}

// Carries a sprite's picture to its quad on the view model. The counter has three quads: 1 and 2
// for two digits, 3 for a single one. Quads keep their state between frames, so the unused ones
// must be hidden each time.
void feed_quads(std::uint8_t* rdram, gpr block, std::uint32_t i, bool hidden_labels) {
    const gpr sprite = block + B::sprite(i);
    const gpr colour = block + B::base_colour(i);
    switch (i) {
    case B::popup_sprite: show(rdram, block, 4, colour, first_picture(rdram, sprite)); break;
    case B::gauge_sprite: show(rdram, block, 5, colour, first_picture(rdram, sprite)); break;
    case B::counter_sprite:
        if (hidden_labels) {
            for (std::uint32_t q : {1u, 2u, 3u}) hide(rdram, block, q);
        } else if (mips::lhu(rdram, sprite + P::columns) < 2) {
            hide(rdram, block, 1);
            hide(rdram, block, 2);
            show(rdram, block, 3, colour, first_picture(rdram, sprite));
        } else {
            show(rdram, block, 1, colour, first_picture(rdram, sprite, 0));
            show(rdram, block, 2, colour, first_picture(rdram, sprite, 1));
            hide(rdram, block, 3);
        }
        break;
    case B::label_sprite:
        if (hidden_labels) hide(rdram, block, 0);
        else show(rdram, block, 0, colour, first_picture(rdram, sprite));
        break;
    case B::number_sprite:
        if (hidden_labels) hide(rdram, block, 6);
        else show(rdram, block, 6, colour, first_picture(rdram, sprite));
        break;
    default: break;
    }
}

}  // namespace

namespace translated::mission_hud {

// Checks each address before reading it, so the walk cannot leave RDRAM. The terminator is not
// counted: "hud/a" gives 5.
std::uint32_t checked_text(std::uint8_t* rdram, const char* routine, gpr a) {
    std::uint32_t n = 0;
    while (mips::lbu(rdram, support::checked(routine, mips::addu(a, n), 1)) != 0) ++n;
    return n;
}

void hud_update(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr time) {
    const float dt = lf(rdram, support::checked(handler_name, time, 4));
    // Whole ticks only: the fraction is dropped in each frame and not carried over.
    const std::uint32_t ticks = mips::trunc_u_s(dt * image(rdram, C::tick_scale), C::unsigned_threshold);

    float opacity = support::image_float(rdram, MissionFrame::hud_opacity);
    if (!fading(rdram)) {
        // The opacity moves by 2 a second both ways, so going from 0 to 1 takes half a second.
        opacity = opacity + 2.0f * dt;
        const float most = image(rdram, C::opacity_most);
        if (opacity > most) opacity = most;
    } else {
        opacity = opacity - 2.0f * dt;
        if (opacity < 0.0f) opacity = 0.0f;
    }
    sf(rdram, addr(MissionFrame::hud_opacity), opacity);

    popup(rdram, block, ticks);
    // The callee reads the time from an integer register, so the float is passed as its bits.
    support::call(rdram, ctx, ovl0_func_800B0E30, {block, fb(dt)});
    support::call(rdram, ctx, ovl0_func_800B35C8, {block, fb(dt)});
    counter(rdram, ctx, block);
    // A radar the heap had no room for is left out of the frame.
    const gpr radar = mips::lw(rdram, block + B::radar);
    if (lo32(radar) != 0) support::call(rdram, ctx, ovl0_func_800B7D18, {radar, fb(dt)});

    float level = lf(rdram, block + B::wipe_level);
    if (level > 0.0f) {
        level = level - dt * lf(rdram, block + B::wipe_rate);
        // A finished wipe either starts over from the repeat level or is set to exactly 0, which
        // ends it for the update and the draw alike.
        if (level <= 0.0f) level = mips::lbu(rdram, addr(G::repeat)) != 0 ? image(rdram, C::wipe_repeat) : 0.0f;
        sf(rdram, block + B::wipe_level, level);
    }
}

void hud_draw(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr draw) {
    const gpr d = support::checked(handler_name, draw, HudDrawRecord::size);
    const gpr layer = support::checked(handler_name, mips::lw(rdram, d + HudDrawRecord::layer), HudSpriteLayer::size);
    // In this mission the radar, the sprites and the quads are all skipped; the menu and the wipe
    // below are still handled.
    if (support::load(rdram, mission_number) != G::scene_mission) {
        const gpr radar = mips::lw(rdram, block + B::radar);
        const bool has_radar = lo32(radar) != 0;
        // The radar's own frame runs before its node is pushed, and also when the HUD turns out to
        // be faded away below.
        if (has_radar) support::call(rdram, ctx, ovl0_func_800B7840, {radar});
        const std::uint32_t mode = view_mode(rdram);
        const std::uint32_t option = lo32(support::load(rdram, ProgressRecord::address + ProgressRecord::unlock_flag_word));
        const gpr node = block + B::radar_node;
        bool front = false;
        // The test for a radar comes first because the last condition passes the radar to a call
        // that checks its address.
        if (has_radar && mode == CameraRecord::mode_cockpit && (option & G::radar_front_option) != 0 &&
            lo32(support::call(rdram, ctx, ovl0_func_800B7D48, {radar})) != 0) {
            translated::sky::push_part(rdram, mips::lw(rdram, d + HudDrawRecord::backdrop_list), mips::lw(rdram, node), handler_name);
            // From here front also keeps every sprite in the loop below from being drawn, while
            // the quads are still fed.
            front = true;
        }
        const float opacity = support::image_float(rdram, MissionFrame::hud_opacity);
        // A fully faded HUD is skipped only outside the cockpit. In the cockpit the loop must
        // still run, because it feeds the view model's quads.
        if (!(fading(rdram) && opacity <= 0.0f && mode != CameraRecord::mode_cockpit)) {
            if (has_radar && !front) translated::sky::push_part(rdram, mips::lw(rdram, d + HudDrawRecord::model_list), mips::lw(rdram, node), handler_name);
            const std::uint32_t craft = lo32(support::call(rdram, ctx, func_80061370, {0}));
            const std::uint32_t hud_mode = lo32(mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::weapon_mode)));
            const bool hidden_labels = craft == G::hidden_craft || hud_mode == G::hidden_mode;
            // quiet is the wider case: it drops the counter, label and number sprites. The quads
            // go by hidden_labels alone, so the quiet craft in its quiet mode still shows them.
            const bool quiet = hidden_labels || (craft == G::quiet_craft && hud_mode == G::quiet_mode);
            const bool quads = mips::lbu(rdram, block + B::quads_bound) == 1 && mode == CameraRecord::mode_cockpit;
            // The decrement happens inside the test, so the body sees sprite_count - 1 down to 0
            // and the unsigned index never wraps in use.
            for (std::uint32_t i = B::sprite_count; i-- > 0;) {
                bool drawn = !front;
                if (i == B::wipe_sprite) drawn = false;
                if (i == B::popup_sprite && mips::lhu(rdram, block + B::popup_counter) == B::popup_stopped) drawn = false;
                if ((i == B::counter_sprite || i == B::label_sprite || i == B::number_sprite) && quiet) drawn = false;
                const gpr sprite = block + B::sprite(i);
                if (drawn) {
                    const gpr base = block + B::base_colour(i);
                    for (std::uint32_t b = 0; b < 3; ++b) mips::sb(rdram, sprite + P::colour + b, mips::lbu(rdram, base + b));
                    // The result goes to the sprite and leaves the base untouched; otherwise the
                    // fade would multiply up from frame to frame. A base of 255 at opacity 0.5
                    // gives 127.
                    mips::sb(rdram, sprite + P::colour + 3, byte_of(opacity * mips::cvt_s_w(lo32(mips::lbu(rdram, base + 3)))));
                    translated::sky::push_part(rdram, layer + HudSpriteLayer::head, sprite, handler_name);
                }
                // Stands outside the drawn test, so a sprite that is not drawn itself can still
                // pass its picture to a quad.
                if (quads && i >= 1 && i <= 6) feed_quads(rdram, block, i, hidden_labels);
            }
        }
    }

    if (mips::lbu(rdram, block + B::menu_state) != 0) support::call(rdram, ctx, ovl0_func_800B4218, {d, block});

    const float level = lf(rdram, block + B::wipe_level);
    if (level > 0.0f) {
        const gpr sprite = block + B::sprite(B::wipe_sprite);
        // The wipe takes its colour from the globals and a full alpha, so the HUD's fade does not
        // weaken it.
        for (std::uint32_t b = 0; b < 3; ++b) mips::sb(rdram, sprite + P::colour + b, mips::lbu(rdram, addr(G::flash_colour + b)));
        mips::sb(rdram, sprite + P::colour + 3, 255);
        const std::int32_t w = std::int32_t(lo32(mips::lw(rdram, layer + HudSpriteLayer::width)));
        const std::int32_t h = std::int32_t(lo32(mips::lw(rdram, layer + HudSpriteLayer::height)));
        // The origin is the middle of the screen: a height of 240 puts the top at -120.
        sf(rdram, sprite + P::y, mips::cvt_s_w(std::uint32_t(-(h / 2))));
        // With the repeat flag set, t rises while the level falls, which reverses the direction of
        // travel.
        const float t = mips::lbu(rdram, addr(G::repeat)) != 0 ? image(rdram, C::wipe_one) - level : level;
        const float half = mips::cvt_s_w(std::uint32_t(w / 2));
        const float fw = mips::cvt_s_w(std::uint32_t(w));
        // On a screen 320 wide, t = 1 gives x = 160 - 320 = -160 and t = 0 gives 160, so a plain
        // wipe moves right as its level falls.
        const float x = half - t * fw;
        sf(rdram, sprite + P::x, x);
        // The bar picture is used only with the sprite at the left edge or beyond: for a width of
        // 320, while x is at most -159.
        mips::sw(rdram, sprite + P::cells, block + (x > 1.0f - half ? B::wipe_picture : B::bar_picture));
        sf(rdram, sprite + P::scale_x, fw / image(rdram, C::wipe_x_divisor));
        sf(rdram, sprite + P::scale_y, mips::cvt_s_w(std::uint32_t(h)) / image(rdram, C::wipe_y_divisor));
        translated::sky::push_part(rdram, layer + HudSpriteLayer::head, sprite, handler_name);
    }
}

}  // namespace translated::mission_hud

void ovl0_func_800B5938(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B5938");
    const std::uint32_t n = lo32(ctx->r[mips::a0]);
    const gpr record = support::checked("ovl0_func_800B5938", mips::addu(addr(S::address), S::size * n), S::size);
    const float value = lf(rdram, record + S::energy);
    // An energy of 0 or less answers 0 without dividing; 50 out of 200 gives 0.25.
    mips::set_fpr_s(ctx, 0, value > 0.0f ? value / lf(rdram, record + S::energy_maximum) : 0.0f);
}

void ovl0_func_800B7D18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B7D18");
    const gpr radar = support::checked("ovl0_func_800B7D18", ctx->r[mips::a0], RadarRecord::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const float t = lf(rdram, radar + RadarRecord::target_time);
    // The limit is tested before adding, so the time can end up to one frame past it and then
    // stands still.
    if (t < image(rdram, RadarConstants::target_time_most)) sf(rdram, radar + RadarRecord::target_time, t + dt);
}

void ovl0_func_800B7D48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B7D48");
    const gpr radar = support::checked("ovl0_func_800B7D48", ctx->r[mips::a0], RadarRecord::size);
    ctx->r[mips::v0] = mips::lbu(rdram, radar + RadarRecord::has_view_model_fan);
}

// Colours both gauge sprites from the energy ratio r. One of three colour pairs is chosen and
// blended by t, then a slow pulse at low energy and a short flash after a loss are laid over the
// result.
void ovl0_func_800B0E30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B0E30");
    constexpr const char* routine = "ovl0_func_800B0E30";
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const support::Frame frame(rdram, ctx, 0x28, 0x20);
    const std::uint32_t n = lo32(mips::lw(rdram, block + B::player_index));
    const gpr record = support::checked(routine, mips::addu(addr(S::address), S::size * n), S::size);
    mips::set_fpr_s(ctx, 0, 0.0f);
    support::call(rdram, ctx, ovl0_func_800B5938, {n});
    const float r = mips::fpr_s(ctx, 0);

    const float low = image(rdram, C::low_ratio);
    gpr pair = 0;
    float t = 0.0f;
    if (r >= low) {
        const float shield = lf(rdram, record + S::protection_timer);
        if (shield <= 0.0f) {
            const float x = (image(rdram, C::pair_top) - r) * image(rdram, C::pair_scale);
            const std::uint32_t i = mips::trunc_w_s(x);
            // The whole part of x picks the entry and the fraction blends towards the next: x =
            // 1.25 is entry 1, a quarter of the way to entry 2. The check therefore covers two
            // entries.
            pair = support::checked(routine, mips::addu(addr(HudTables::gauge_pairs), HudTables::pair_size * i), 2 * HudTables::pair_size);
            t = x - mips::cvt_s_w(i);
        } else {
            pair = addr(HudTables::gauge_shielded);
            // Makes the last ratio equal to the new one, so a loss of energy starts no flash while
            // the timer runs.
            sf(rdram, block + B::last_ratio, r);
            t = image(rdram, C::shield_one) - shield;
        }
    } else {
        pair = addr(HudTables::gauge_low);
        // t is 0 at the threshold and grows as the ratio falls further below it.
        t = image(rdram, C::low_scale) * (low - r);
    }
    // The old ratio must be compared before it is overwritten on the next line. Any fall starts
    // the flash again at its full time.
    if (lf(rdram, block + B::last_ratio) > r) sf(rdram, block + B::flash_timer, image(rdram, C::flash_time));
    sf(rdram, block + B::last_ratio, r);

    const gpr front = block + B::base_colour(B::gauge_sprite), back = block + B::base_colour(B::gauge_back_sprite);
    auto fade = [&](std::uint32_t from) {
        const float a = mips::cvt_s_w(lo32(mips::lbu(rdram, pair + from)));
        const float b = mips::cvt_s_w(lo32(mips::lbu(rdram, pair + from + HudTables::pair_size)));
        // A plain blend: 100 and 200 with t = 0.25 give 125.
        return byte_of((b - a) * t + a);
    };
    for (std::uint32_t c = 0; c < 3; ++c) {
        // An entry holds the front colour in bytes 0 to 2 and the back colour from byte 4 on.
        mips::sb(rdram, front + c, fade(c));
        mips::sb(rdram, back + c, fade(4 + c));
    }
    // Both alphas are reset in each frame, because the pulse and the flash below multiply the back
    // one in place.
    mips::sb(rdram, front + 3, HudTables::gauge_alpha);
    mips::sb(rdram, back + 3, HudTables::gauge_back_alpha);

    if (r < image(rdram, C::pulse_ratio)) {
        const float phase = lf(rdram, block + B::pulse_phase);
        const float alpha = mips::cvt_s_w(lo32(mips::lbu(rdram, back + 3)));
        const float k = (cosine(rdram, ctx, 2.0f * image(rdram, C::pulse_rate) * phase) + image(rdram, C::pulse_bias)) *
                        image(rdram, C::pulse_scale);
        mips::sb(rdram, back + 3, byte_of(k * alpha));
        // The pulse quickens with t: the phase gains dt at t = 0 and three times dt at t = 1.
        sf(rdram, block + B::pulse_phase, phase + dt * (2.0f * t + 1.0f));
    }

    const float timer = lf(rdram, block + B::flash_timer);
    if (timer > 0.0f) {
        const float w = (sine(rdram, ctx, 4.0f * image(rdram, C::flash_rate) * timer - image(rdram, C::flash_phase)) +
                         image(rdram, C::flash_bias)) *
                        image(rdram, C::flash_scale);
        for (std::uint32_t c = 0; c < 3; ++c) {
            const float v = mips::cvt_s_w(lo32(mips::lbu(rdram, front + c)));
            // w is the share of white: 0 leaves the colour alone, and 0.5 takes 55 to 155.
            mips::sb(rdram, front + c, byte_of(v + (255.0f - v) * w));
        }
        // Read again after the pulse, so when both run their factors multiply.
        const float alpha = mips::cvt_s_w(lo32(mips::lbu(rdram, back + 3)));
        const float k = (cosine(rdram, ctx, 4.0f * image(rdram, C::flash_back_rate) * timer) + image(rdram, C::flash_back_bias)) *
                        image(rdram, C::flash_back_scale);
        mips::sb(rdram, back + 3, byte_of(k * alpha));
        float next = timer - dt;
        // Stopping at exactly 0 ends the flash, since the block runs only while the timer is above
        // 0.
        if (next < 0.0f) next = 0.0f;
        sf(rdram, block + B::flash_timer, next);
    }
}
