// The entry screen's animation: the picture's two layers breathe in colour
// and size and flicker now and then, the backdrop's light and models follow
// the picture change, the icons and the information line follow the
// details view; and the light beams turn with the camera's yaw.
#include "collision/collision.h"
#include "common/routine_support.h"
#include "entry_screen/entry_screen.h"
#include "entry_screen/entry_screen_support.h"
#include "frame/frame_services.h"
#include "frontend/frontend.h"
#include "assets/assets.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/entry_screen.h"
#include "records/game_progress.h"
#include "records/pictures.h"
#include "sound/sound_api.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::float_gpr;
using namespace translated::records;
using namespace translated::entry_screen;

namespace {

using X = EntryScreen;
using A = EntryScreenAnimationData;
using S = PictureSprite;
using T = TriangleObject;

// Values come from one running sequence, so adding, dropping or swapping a call changes which
// value each later use gets.
std::uint32_t rand15(std::uint8_t* rdram, RegisterContext* ctx) { return mips::lo32(call(rdram, ctx, func_80003B60, {})); }
float sine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return call_float(rdram, ctx, func_8002B2E0, x); }
float ease(std::uint8_t* rdram, RegisterContext* ctx, float x) { return call_float(rdram, ctx, func_8005AD34, x); }

// Takes an address already held in a gpr, such as a sprite field; put serves the fixed 32-bit
// addresses.
void fput(std::uint8_t* rdram, gpr at, float v) { translated::support::store_float(rdram, at, v); }

// The flicker timer runs in phases 2 and 3 only; a burst plays its sound
// once and gives the second layer a random level.
void flicker(std::uint8_t* rdram, RegisterContext* ctx, float d, gpr layer) {
    const std::uint32_t phase = byte(rdram, X::phase);
    // Other phases freeze the timer and do not clear it: one left negative keeps picture()
    // jittering, which tests only its sign.
    if (phase != X::phase_browsing && phase != X::phase_details) return;
    const float before = get(rdram, X::flicker_timer);
    float timer = before - d;
    put(rdram, X::flicker_timer, timer);
    if (timer >= 0.0f) return;
    // Only the frame that crosses zero has an old value at or above it: from 0.5 with a step of 1
    // the timer becomes -0.5 and the sound plays; the next frame starts at -0.5 and is silent.
    if (before >= 0.0f) call(rdram, ctx, func_8008DB88, {EntryScreenFrameData::flicker_sound, EntryScreenFrameData::flicker_volume, EntryScreenFrameData::pan});
    mips::sb(rdram, layer + S::alpha, rand15(rdram, ctx) % A::flicker_span + A::flicker_low);
    // The burst lasts until the timer falls below this bound. The reload adds a random 0 to 7, so
    // the waits between bursts differ.
    if (timer < k(rdram, A::flicker_reload_below))
        put(rdram, X::flicker_timer, k(rdram, A::flicker_reload) + static_cast<float>(rand15(rdram, ctx) & 7));
}

void light_and_models(std::uint8_t* rdram, RegisterContext* ctx, float d) {
    const std::uint32_t phase = byte(rdram, X::phase), step = byte(rdram, X::change_step);
    float v = k(rdram, A::light_base) +
              k(rdram, A::light_swing) * sine(rdram, ctx, get(rdram, X::second_running_time) * k(rdram, A::light_rate));
    // In change steps 1 and 3 the light follows the picture's level; while leaving it keeps its
    // plain swing, even in such a step.
    if ((step == 1 || step == 3) && phase != X::phase_leaving) v *= get(rdram, X::picture_level);
    const std::uint32_t l2 = X::light(2);
    // Blue takes v itself, red and green fixed shares of it, so the light's brightness swings
    // while its hue holds.
    put(rdram, l2 + SceneLight::colour + 8, v);
    put(rdram, l2 + SceneLight::colour, k(rdram, A::light_red_scale) * v);
    put(rdram, l2 + SceneLight::colour + 4, k(rdram, A::light_green_scale) * v);
    put(rdram, X::light(3) + SceneLight::world_position + 4, get(rdram, X::intro_value));

    using F = EntryScreenFrameData;
    // The early return also leaves second_running_time as it is, so the swing of the light and the
    // pulse of the beams, both timed by it, stand still meanwhile.
    if (step == 2 || phase == X::phase_leaving) {
        for (std::uint32_t m = 0; m < X::model_count; ++m)
            if (const gpr instance = model_instance(rdram, m)) call(rdram, ctx, func_80050DC0, {instance, 0, 0, F::shown_flag});
        return;
    }
    // During the intro the two pairs are refreshed on alternate frames.
    const std::uint32_t n = word(rdram, game_frame_counter);
    const bool intro = byte(rdram, X::intro_camera_pending) != 0;
    // In the intro, frame 4 refreshes models 0 and 1 and frame 5 the others. Frames 0 and 1
    // refresh both pairs, and so does each frame once the intro is over.
    const bool first_pair = !((n & 1) != 0 && n >= 3 && intro);
    const bool second_pair = !((n & 1) == 0 && n >= 2 && intro);
    for (std::uint32_t m = 0; m < X::model_count; ++m) {
        if (!(m < 2 ? first_pair : second_pair)) continue;
        if (const gpr instance = model_instance(rdram, m))
            call(rdram, ctx, func_80050DC0, {instance, 0, F::shown_flag, F::refreshed_clear});
    }
    put(rdram, X::second_running_time, get(rdram, X::second_running_time) + d * k(rdram, A::time_rate));
}

// The frame's sizes, jitter included, which the icons reuse, and j, the term that drives the
// second layer's colours.
struct Size {
    float sx, sy, j;
};

// Stores the picture's own look first and only then roughens the sizes, so a flicker shakes the
// second layer and the icons but not the picture itself.
Size picture(std::uint8_t* rdram, RegisterContext* ctx, gpr p, gpr g) {
    const float time = get(rdram, X::running_time);
    const float s1 = sine(rdram, ctx, time / k(rdram, A::colour_period));
    const float e = ease(rdram, ctx, get(rdram, X::picture_level));
    mips::sb(rdram, p + S::red, level_byte(rdram, k(rdram, A::red_base) + k(rdram, A::red_swing) * s1, A::red_threshold));
    mips::sb(rdram, p + S::green, level_byte(rdram, k(rdram, A::green_base) + k(rdram, A::green_swing) * s1, A::green_threshold));
    mips::sb(rdram, p + S::blue, level_byte(rdram, k(rdram, A::blue_base) + k(rdram, A::blue_swing) * s1, A::blue_threshold));

    const float b = k(rdram, A::size_scale) * (k(rdram, A::size_base) + k(rdram, A::size_ease) * e);
    Size s{};
    // Both axes share b, which follows the eased picture level, but swing with periods of their
    // own, so the proportions shift a little as the picture breathes.
    s.sx = k(rdram, A::size_swing) * sine(rdram, ctx, time / k(rdram, A::x_size_period)) + b;
    s.sy = k(rdram, A::size_swing) * sine(rdram, ctx, time / k(rdram, A::y_size_period)) + b;
    fput(rdram, p + S::x_scale, s.sx);
    // The place is derived from the same frame's scale; changing one without the other makes the
    // picture drift as it breathes.
    fput(rdram, p + S::x, k(rdram, A::x_place) * s.sx);
    fput(rdram, p + S::y_scale, s.sy);
    fput(rdram, p + S::y, k(rdram, A::y_place) * s.sy - k(rdram, A::y_place_offset));

    if (get(rdram, X::flicker_timer) < 0.0f) {
        s.sx += static_cast<float>(rand15(rdram, ctx) & 15) / k(rdram, A::jitter_size);
        s.sy += static_cast<float>(rand15(rdram, ctx) & 15) / k(rdram, A::jitter_size);
        s.j = static_cast<float>(rand15(rdram, ctx) & 15) / k(rdram, A::jitter_colour);
    } else {
        s.j = s1;
    }
    // The second layer's terms in the game's order: red, blue, green.
    const std::uint32_t channels[3] = {S::red, S::blue, S::green};
    for (int c = 0; c < 3; ++c) {
        // Each row holds the swing, the base and the threshold, in that order.
        const auto& t = A::layer_terms[c];
        mips::sb(rdram, g + channels[c], level_byte(rdram, k(rdram, t[1]) + k(rdram, t[0]) * s.j, t[2]));
    }
    // The shake of 0 to 3 across and 0 or 1 in y is added on each frame, flicker or not, and after
    // the scaling, so it does not grow with the size.
    fput(rdram, g + S::x, s.sx * k(rdram, A::layer_x) + static_cast<float>(rand15(rdram, ctx) & 3));
    fput(rdram, g + S::y, s.sy * k(rdram, A::layer_y) - k(rdram, A::layer_y_offset) + static_cast<float>(rand15(rdram, ctx) & 1));
    fput(rdram, g + S::x_scale, s.sx);
    fput(rdram, g + S::y_scale, s.sy);
    return s;
}

void levels(std::uint8_t* rdram, RegisterContext* ctx, float d, gpr p, gpr g) {
    const bool details = byte(rdram, X::details_open) != 0;
    float blend = get(rdram, X::details_blend);
    if (details) {
        const float low = k(rdram, A::blend_details);
        // Moves by the frame step and stops exactly at the limit: with a limit of 0.5, a blend of
        // 0.6 and a step of 0.2, the 0.4 becomes 0.5.
        if (blend > low) blend = blend - d < low ? low : blend - d;
    } else {
        const float high = k(rdram, A::blend_browsing);
        if (blend < high) blend = blend + d > high ? high : blend + d;
    }
    put(rdram, X::details_blend, blend);
    const float level = get(rdram, X::picture_level);
    const float slide = ease(rdram, ctx, get(rdram, X::slide_position));
    // Reads back the levels stored earlier in this frame: the base levels, or flicker()'s random
    // one for the second layer. The results overwrite them, so a second run in one frame would
    // fade both layers twice.
    const float pl = static_cast<float>(mips::lbu(rdram, p + S::alpha) & 0xFF);
    const float gl = static_cast<float>(mips::lbu(rdram, g + S::alpha) & 0xFF);
    mips::sb(rdram, p + S::alpha, level_byte(rdram, level * pl * slide * blend, A::picture_threshold));
    mips::sb(rdram, g + S::alpha, level_byte(rdram, level * gl * slide * blend, A::layer_threshold));
}

void icons(std::uint8_t* rdram, RegisterContext* ctx, const Size& s) {
    const bool details = byte(rdram, X::details_open) != 0;
    const float level = get(rdram, X::picture_level);
    // With the details closed this stays 0, which makes the last argument of func_800590CC 0 as
    // well.
    float l = 0.0f;
    if (details) {
        l = k(rdram, A::icon_level_scale) * level * get(rdram, X::slide_position);
        if (get(rdram, X::flicker_timer) < 0.0f)
            l = level * static_cast<float>(rand15(rdram, ctx) % A::flicker_span + A::flicker_low);
    }
    // Bit 8 has no icon of its own here.
    const std::uint32_t flags = mips::lo32(call(rdram, ctx, ovl1_func_800BD158, {byte(rdram, X::current_index)})) & ~0x100u;
    const float half = k(rdram, A::icon_half), shift = k(rdram, A::icon_shift);
    const gpr list = mips::lw(rdram, addr(X::draw_list));
    for (std::uint32_t i = 0; i < X::icon_count; ++i) {
        // An icon whose bit is clear is passed over entirely; its sprite keeps its earlier fields
        // and nothing here hides it.
        if (((flags >> i) & 1) == 0) continue;
        const gpr icon = addr(X::icon_sprite(i));
        mips::sb(rdram, icon + S::alpha, level_byte(rdram, l, A::icon_threshold));
        const float xs = s.sx * translated::support::image_float(rdram, EntryScreenData::icon_x_scales + 4 * i);
        const float ys = s.sy * translated::support::image_float(rdram, EntryScreenData::icon_y_scales + 4 * i);
        fput(rdram, icon + S::x_scale, xs);
        fput(rdram, icon + S::y_scale, ys);
        // The positions are signed halves: 0xFFFE must become -2, not 65534.
        const auto x = static_cast<std::int16_t>(mips::lhu(rdram, addr(X::icon_position(i))));
        const auto y = static_cast<std::int16_t>(mips::lhu(rdram, addr(X::icon_position(i) + 2)));
        // Offsets the icon for its growth: at scale 1 the term is 0, at scale 1.5 it is half of
        // icon_half times icon_shift.
        fput(rdram, icon + S::x, static_cast<float>(x) - (xs * half - half) * shift);
        fput(rdram, icon + S::y, static_cast<float>(y) - (ys * half - half) * shift);
        call(rdram, ctx, func_800590CC, {list, icon, l != 0.0f ? 1u : 0u});
    }
}

void information_line(std::uint8_t* rdram, RegisterContext* ctx) {
    const float top = k(rdram, A::line_max);
    // Needs levels() to have run first, as it uses the blend of this frame.
    float a = top - k(rdram, A::line_blend_scale) * (get(rdram, X::details_blend) - k(rdram, A::line_blend_offset));
    if (a < 0.0f) a = 0.0f;
    if (a > top) a = top;
    // Applied after the clamp, so the fade-out starts from the level on show.
    if (byte(rdram, X::phase) == X::phase_leaving) a *= get(rdram, X::picture_level);
    float q = k(rdram, A::line_slide_scale) * (get(rdram, X::slide_position) - k(rdram, A::line_slide_offset));
    if (q < 0.0f) q = 0.0f;
    if (q > top) q = top;
    call(rdram, ctx, func_800779E4,
         {EntryScreenText::line_page, EntryScreenText::info_element, level_byte(rdram, q * a * k(rdram, A::line_scale), A::line_threshold)});
}

// Links o in as the new head of the view's doubly linked object list. It must not be in the list
// already: pushing the present head again would make its next point to itself.
void push(std::uint8_t* rdram, gpr o) {
    const gpr head_at = addr(X::view + view_record::root);
    const gpr head = mips::lw(rdram, head_at);
    mips::sw(rdram, o + ModelNode::next, head);
    if (head != 0) mips::sw(rdram, head + ModelNode::previous, o);
    mips::sw(rdram, o + ModelNode::previous, 0);
    mips::sw(rdram, head_at, o);
    const gpr flags = o + T::mesh + ModelMesh::flags;
    mips::sw(rdram, flags, mips::lw(rdram, flags) | 0x20);
}

// Yaw first, then the lift: in the other order the turn would act on the lifted matrix.
void turn(std::uint8_t* rdram, RegisterContext* ctx, gpr m) {
    call(rdram, ctx, func_80017F78, {m, float_gpr(get(rdram, X::camera_yaw))});
    call(rdram, ctx, func_80017E4C, {m, 0, float_gpr(A::beam_lift), 0});
}

// Stack slots for the glows' vectors: three floats at 0x18, three at 0x24 and four at 0x30, ending
// at 0x40, below the return address at 0x4C.
struct BeamFrame {
    static constexpr std::int32_t size = 0x50, ra = 0x4C;
    static constexpr std::int32_t axis = 0x18, negated = 0x24, quaternion = 0x30;
};

}  // namespace

void ovl1_func_800A197C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A197C");
    // Taken before any call, because the callees work on the same register context.
    const float d = mips::fpr_s(ctx, 12);
    const translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr p = translated::support::checked("ovl1_func_800A197C", mips::lw(rdram, addr(X::picture_sprite)), S::size);
    const gpr g = translated::support::checked("ovl1_func_800A197C", mips::lw(rdram, addr(X::second_layer)), S::size);
    // Both levels start afresh each frame because levels() scales the stored bytes in place;
    // without this a factor of 0.5 would turn 200 into 100, then 50, and so on.
    mips::sb(rdram, p + S::alpha, A::picture_base_level);
    mips::sb(rdram, g + S::alpha, A::layer_base_level);
    // The order matters: flicker() sets the timer that picture() and icons() test and the level
    // that levels() scales, and icons() needs the sizes from picture().
    flicker(rdram, ctx, d, g);
    light_and_models(rdram, ctx, d);
    const Size s = picture(rdram, ctx, p, g);
    levels(rdram, ctx, d, p, g);
    icons(rdram, ctx, s);
    information_line(rdram, ctx);
}

void ovl1_func_800A11D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A11D0");
    const translated::support::Frame frame(rdram, ctx, BeamFrame::size, BeamFrame::ra);
    const float level = get(rdram, X::picture_level);
    const float time = get(rdram, X::second_running_time);

    gpr o = addr(T::at(0));
    gpr m = o + ModelNode::matrix;
    const float s0 = k(rdram, A::beam0_base) + k(rdram, A::beam0_swing) * ease(rdram, ctx, level);
    call(rdram, ctx, func_800180F0, {m, float_gpr(s0), float_gpr(A::beam_height), float_gpr(A::beam_depth)});
    turn(rdram, ctx, m);
    const float l0 = k(rdram, A::beam0_level_base) + k(rdram, A::beam0_level_swing) * sine(rdram, ctx, time * k(rdram, A::beam0_level_rate));
    // Byte 3 is the alpha of the third vertex, the one at the origin; the other two keep alpha 0,
    // so this one byte sets the strength of the whole beam.
    mips::sb(rdram, o + T::colour(2) + 3, level_byte(rdram, l0, A::beam0_level_threshold));
    push(rdram, o);

    // The three rays get a new random length and tilt on each frame, so they shimmer; their tip
    // alpha stays as ovl1_func_800A2520 wrote it.
    for (std::uint32_t b = 1; b <= 3; ++b) {
        o = addr(T::at(b));
        m = o + ModelNode::matrix;
        const float length = k(rdram, A::ray_length) + k(rdram, A::ray_level_scale) * (k(rdram, A::ray_level_base) - level) +
                             k(rdram, A::ray_random_scale) * static_cast<float>(rand15(rdram, ctx) & 31);
        call(rdram, ctx, func_800180F0, {m, float_gpr(A::ray_width), float_gpr(length), float_gpr(A::beam_depth)});
        // The signed cast lets the random part run from -64 to 63; unsigned, a draw of 0 would
        // wrap to a huge number.
        const float tilt = (k(rdram, A::ray_tilt_scale) * level + k(rdram, A::ray_tilt_base)) *
                           static_cast<float>(static_cast<std::int32_t>(rand15(rdram, ctx) & 127) - 64) / k(rdram, A::ray_tilt_divisor);
        call(rdram, ctx, func_80018014, {m, float_gpr(tilt)});
        turn(rdram, ctx, m);
        push(rdram, o);
    }

    const gpr axis = frame.slot(BeamFrame::axis), negated = frame.slot(BeamFrame::negated), q = frame.slot(BeamFrame::quaternion);
    // The three glows take their angles from a table and do not use the camera's yaw. They share
    // size and pulse and differ in angle and position.
    for (std::uint32_t b = 4; b <= 6; ++b) {
        o = addr(T::at(b));
        m = o + ModelNode::matrix;
        const float s = k(rdram, A::glow_base) + k(rdram, A::glow_swing) * level;
        call(rdram, ctx, func_800180F0, {m, float_gpr(s), float_gpr(s), float_gpr(s)});
        call(rdram, ctx, func_80017F78, {m, mips::lw(rdram, addr(A::beam_angles + 4 * (b - 4)))});
        // Three floats per glow: beam 5 reads its position 12 bytes into the table and its angle 4
        // bytes into the other.
        const std::uint32_t position = A::beam_positions + 12 * (b - 4);
        for (std::uint32_t c = 0; c < 3; ++c) fput(rdram, negated + 4 * c, -k(rdram, position + 4 * c));
        call(rdram, ctx, func_80013F98, {axis, negated, addr(A::beam_target)});
        call(rdram, ctx, func_800183D4, {q, axis, mips::lw(rdram, addr(A::glow_angle))});
        call(rdram, ctx, func_80018768, {m, q});
        call(rdram, ctx, func_80017E4C,
             {m, mips::lw(rdram, addr(position)), mips::lw(rdram, addr(position + 4)), mips::lw(rdram, addr(position + 8))});
        // glow_angle serves twice, as the quaternion's angle above and as the swing of the level
        // here, so changing it alters both.
        const float l = k(rdram, A::glow_level_base) + k(rdram, A::glow_angle) * sine(rdram, ctx, time * k(rdram, A::glow_level_rate));
        mips::sb(rdram, o + T::colour(2) + 3, level_byte(rdram, l, A::glow_threshold));
        // Each push goes to the head, so the list ends up running from beam 6 down to beam 0, then
        // on to what the view held before.
        push(rdram, o);
    }
}
