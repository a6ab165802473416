// The opening's own driver, once a frame while cutscene 19 plays in mode 2:
// its three pictures placed and shown by frame, the level colour's grey
// fade, the camera values of a window, the two video option words switched
// in the titles' window (unless the high-resolution option holds them), and
// the frame's playback speed.
#include <cstdint>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "level/level.h"
#include "menu_support/menu_support.h"
#include "records/cutscene.h"
#include "records/game_progress.h"
#include "records/pictures.h"
#include "records/sky.h"
#include "records/terrain.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using O = CutsceneOpeningData;
using A = CutsceneAddresses;
using S = PictureSprite;

constexpr const char* routine = "ovl2_func_8009E204";
// The compiler's unsigned conversions: 2^32 added to a negative word, 2^31
// the threshold of a float's.
constexpr double unsigned_correction = 4294967296.0;
constexpr float unsigned_threshold = 2147483648.0f;

// Reads one float of the overlay's data from emulated memory at the time of the call, so every
// scale, position and frame time taken through it below is data and not a literal.
float f(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }

// The sprite of picture `which`, placed with its scales and position.
gpr place(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t which, float x_scale, float y_scale, float x_of, float y_of,
          float y_offset, std::uint32_t flags) {
    // Each entry is a 4-byte word that ovl2_func_80097CB4 stores for the opening cutscene, so that
    // set-up must have run before the first frame is driven.
    const gpr picture = mips::lw(rdram, addr(A::opening_pictures + 4 * which));
    const gpr sprite = support::checked(routine, support::call(rdram, ctx, ovl2_func_800A0644, {picture}), S::size);
    support::store_float(rdram, sprite + S::x_scale, x_scale);
    support::store_float(rdram, sprite + S::y_scale, y_scale);
    // The flags are only added and bits already set stay set, so doing this again every frame
    // changes nothing further.
    mips::sw(rdram, sprite + S::draw_flags, mips::sx32(mips::lo32(mips::lw(rdram, sprite + S::draw_flags)) | flags));
    // The position is in unscaled picture units and grows with the sprite: at a scale of 1.25, an
    // x_of of 100 lands at 125. y_offset is added after scaling, so it does not grow.
    support::store_float(rdram, sprite + S::x, x_scale * x_of);
    support::store_float(rdram, sprite + S::y, y_scale * y_of + y_offset);
    return sprite;
}

void show(std::uint8_t* rdram, RegisterContext* ctx, gpr sprite, bool shown) {
    support::call(rdram, ctx, func_800590CC, {mips::lw(rdram, addr(A::picture_list)), sprite, shown ? 1 : 0});
}

// Changes only the switched bits of an option word and keeps the others. The result is
// sign-extended because a 32-bit word sits that way in a 64-bit MIPS register.
void update_bits(std::uint8_t* rdram, std::uint32_t word, bool set) {
    const std::uint32_t v = mips::lo32(mips::lw(rdram, addr(word)));
    mips::sw(rdram, addr(word), mips::sx32(set ? v | O::switched_bits : v & ~O::switched_bits));
}

}  // namespace

// Takes the frame number in a0 and returns a speed in float register 0. Apart from the window
// tests everything is worked out afresh from that number, so no counter is kept between calls.
void ovl2_func_8009E204(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009E204");
    const std::uint32_t n = mips::lo32(ctx->r[mips::a0]);
    const float frame = mips::cvt_s_u(n, unsigned_correction);
    const support::Frame stack(rdram, ctx, 40, 36);
    const float w = static_cast<float>(mips::lo32(mips::lhu(rdram, addr(A::picture_width))));
    // The height here is the whole frame with both borders, as set-up stored it: 2 * 16 + 448 =
    // 480 for the opening. The width is 400 or 320, so the x scales follow the chosen resolution.
    const float h = static_cast<float>(mips::lo32(mips::lhu(rdram, addr(A::frame_height))));
    const float k = f(rdram, O::scale_divisor);

    const float ax = w * f(rdram, O::a_x_scale) / k, ay = h * f(rdram, O::a_y_scale) / k;
    const gpr a = place(rdram, ctx, O::picture_a, ax, ay, f(rdram, O::a_x), f(rdram, O::a_y), f(rdram, O::a_y_offset),
                        O::shown_sprite_flags);
    // The comparison is strict: on frame ab_shown_after itself pictures a and b are still hidden.
    show(rdram, ctx, a, n > O::ab_shown_after);
    const float bx = f(rdram, O::b_x_scale) * w / k, by = h * f(rdram, O::b_y_scale) / k;
    const gpr b = place(rdram, ctx, O::picture_b, bx, by, f(rdram, O::b_x), f(rdram, O::b_y), 0.0f, O::shown_sprite_flags);
    show(rdram, ctx, b, n > O::ab_shown_after);
    const float cx = f(rdram, O::c_x_scale) * w / k, cy = h * f(rdram, O::c_y_scale) / k;
    const gpr c = place(rdram, ctx, O::picture_c, cx, cy, f(rdram, O::b_y), f(rdram, O::b_y), 0.0f, O::c_sprite_flags);
    show(rdram, ctx, c, n < O::c_shown_before);

    // Both ends of the window belong to it. Outside it the colour bytes are left alone, so the
    // last grey written stays, and before it the 255 from set-up holds.
    if (n >= O::grey_first && n <= O::grey_last) {
        const float t = f(rdram, O::grey_base) - (frame - f(rdram, O::grey_start)) / f(rdram, O::grey_span);
        const float eased = support::call_float(rdram, ctx, func_8005AD34, t);
        // The eased value is scaled, cut to a whole number and reduced to its low byte; a result
        // of 256 would wrap to 0. The same byte goes to all three colour parts, which keeps the
        // colour grey.
        const std::uint32_t grey = mips::trunc_u_s(eased * f(rdram, O::grey_scale), unsigned_threshold) & 0xFF;
        for (std::uint32_t i = 0; i < 3; ++i) mips::sb(rdram, addr(level_colour + i), grey);
    }
    if (n >= O::camera_first && n <= O::camera_last) {
        // Registers 12 and 14 carry the first two float arguments of a MIPS call, so they are
        // filled directly before it. Set-up calls the same routine with two different distances;
        // here both get one value.
        mips::set_fpr_s(ctx, 12, f(rdram, O::camera_value));
        mips::set_fpr_s(ctx, 14, f(rdram, O::camera_value));
        func_8003CB48(rdram, ctx);
    }
    mips::sb(rdram, addr(A::first_frames), 0);

    float speed;
    // The tests run from the earliest frame to the latest and each relies on the ones before
    // having failed, so their order matters. Only the ramp includes its last frame; the other
    // limits are the first frame of the next stage.
    if (n < O::first_speed_until) {
        speed = f(rdram, O::speed_first);
    } else if (n < O::ramp_first) {
        speed = f(rdram, O::speed_slow);
    } else if (n <= O::ramp_last) {
        speed = f(rdram, O::ramp_base) + (frame - f(rdram, O::ramp_start)) / f(rdram, O::ramp_span);
    } else if (n < O::slow_from) {
        speed = f(rdram, O::speed_middle);
    } else {
        speed = f(rdram, O::speed_slow);
    }

    const std::uint32_t flags = mips::lo32(mips::lw(rdram, addr(GameProgress::address + GameProgress::flags)));
    if ((flags & progress_hires) == 0) {
        // Word a carries the bits inside the window and word b outside it. Both are rewritten
        // every frame, so the first frame past switched_last puts them back without a separate
        // step.
        const bool switched = n >= O::switched_first && n <= O::switched_last;
        update_bits(rdram, video_option_flags_a, switched);
        update_bits(rdram, video_option_flags_b, !switched);
    }
    // The player keeps this as its speed and applies it when it advances progress on the next
    // frame, not on this one.
    mips::set_fpr_s(ctx, 0, speed);
}
