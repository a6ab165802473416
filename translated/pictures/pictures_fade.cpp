// The full-screen fade: a solid picture scaled over the view that becomes
// opaque step by step; while it runs the graphics thread's video option 8 is
// off, unless the boot configuration keeps a single framebuffer.
#include "common/routine_support.h"
#include "menu_support/menu_support.h"
#include "pictures/pictures.h"
#include "pictures/pictures_support.h"
#include "records/boot_config.h"
#include "records/pictures.h"
#include "video/video.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::image_float;
using namespace translated::records;
using namespace translated::pictures;

namespace {

using S = PictureSprite;

// Start and end of the fade each read the flag afresh, so their two video calls pair up only if it
// stays the same in between.
bool video_left_alone(std::uint8_t* rdram) {
    return (translated::support::load(rdram, BootConfig::address + BootConfig::flags) & BootConfig::flag_single_framebuffer) != 0;
}

// Follows the descriptor to its sprite and range-checks both records before a caller touches them;
// the routine name serves only those checks.
gpr fade_sprite(std::uint8_t* rdram, const char* routine, gpr descriptor) {
    const gpr d = checked(routine, descriptor, PictureDescriptor::size);
    return checked(routine, mips::lw(rdram, d + PictureDescriptor::sprite), S::size);
}

}  // namespace

// Starts the fade: a1 points at the cover's width and height, a2 holds the speed as float bits.
// The sprite's alpha is not reset here, so the ramp begins from whatever value it already has. A
// call while a fade is active skips the setup and keeps the running rate and hold count.
void ovl1_func_800A519C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A519C");
    const Frame frame(rdram, ctx, 24, 20);
    const gpr list = ctx->r[mips::a0];
    const gpr cover = ctx->r[mips::a1];
    const float speed = translated::support::gpr_float(ctx->r[mips::a2]);
    if (translated::support::load(rdram, FadeOverlay::active) == 0) {
        const gpr descriptor = mips::lw(rdram, addr(FadeOverlay::descriptor));
        const gpr s = fade_sprite(rdram, "ovl1_func_800A519C", descriptor);
        checked("ovl1_func_800A519C", cover + FadeOverlay::cover_width, 8);
        const float width = static_cast<float>(static_cast<std::int32_t>(u32(rdram, cover, FadeOverlay::cover_width)));
        const float height = static_cast<float>(static_cast<std::int32_t>(u32(rdram, cover, FadeOverlay::cover_height)));
        setf(rdram, s, S::x_scale, image_float(rdram, PictureImageData::fade_x_scale) * width);
        setf(rdram, s, S::y_scale, image_float(rdram, PictureImageData::fade_y_scale) * height);
        translated::support::store_float(rdram, addr(FadeOverlay::rate), image_float(rdram, PictureImageData::fade_rate) * speed);
        mips::sb(rdram, addr(FadeOverlay::hold_count), 0);
        // The descriptor's address doubles as the running flag: the step and the end find the
        // sprite through it, and zero means no fade.
        mips::sw(rdram, addr(FadeOverlay::active), descriptor);
        const float offset = image_float(rdram, PictureImageData::fade_offset);
        // The offset is a share of the cover's size, negated, so the position follows the scale
        // set above.
        setf(rdram, s, S::x, -(offset * width));
        setf(rdram, s, S::y, -(offset * height));
        setf(rdram, s, S::parameter, image_float(rdram, PictureImageData::fade_depth));
        set32(rdram, s, S::draw_flags, u32(rdram, s, S::draw_flags) | FadeOverlay::sprite_flags);
        call(rdram, ctx, func_80058CC0, {list, s, 0});
        call(rdram, ctx, func_800590CC, {list, s, 1});
    }
    // Outside the test above, so a repeated start makes this call again.
    if (!video_left_alone(rdram)) call(rdram, ctx, func_800166D8, {FadeOverlay::video_option});
}

// One step of the fade, with the elapsed time as float bits in a2. Alpha is its own accumulator:
// at 100, a rate of 2.5 and an elapsed 3 give 107.5, which goes back as a byte, so no fraction
// carries over. v0 becomes 1 only after enough steps at full.
void ovl1_func_800A52BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A52BC");
    const gpr descriptor = mips::lw(rdram, addr(FadeOverlay::active));
    if (descriptor == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr s = fade_sprite(rdram, "ovl1_func_800A52BC", descriptor);
    const float elapsed = translated::support::gpr_float(ctx->r[mips::a2]);
    const float v = translated::support::load_float(rdram, addr(FadeOverlay::rate)) * elapsed +
                    static_cast<float>(u8(rdram, s, S::alpha));
    if (v >= image_float(rdram, PictureImageData::fade_full)) {
        set8(rdram, s, S::alpha, 255);
        // Full opacity must be met on held_steps calls before v0 is 1; if that were 2, the first
        // full call would answer 0 and the second 1.
        const std::uint32_t held = (u8(rdram, addr(FadeOverlay::hold_count), 0) + 1) & 0xFF;
        mips::sb(rdram, addr(FadeOverlay::hold_count), held);
        ctx->r[mips::v0] = held >= FadeOverlay::held_steps ? 1 : 0;
        return;
    }
    set8(rdram, s, S::alpha, unsigned_byte(v));
    ctx->r[mips::v0] = 0;
}

void ovl1_func_800A53B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A53B8");
    ctx->r[mips::v0] = translated::support::load(rdram, FadeOverlay::active) != 0 ? 1 : 0;
}

// Ends the fade. Without an active one it returns before the video call, so an unmatched end does
// not touch the option. The sprite is looked up before the active word is cleared, since that word
// is the only way to it here.
void ovl1_func_800A53C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A53C8");
    const Frame frame(rdram, ctx, 24, 20);
    const gpr list = ctx->r[mips::a0];
    const gpr descriptor = mips::lw(rdram, addr(FadeOverlay::active));
    if (descriptor == 0) return;
    const gpr s = fade_sprite(rdram, "ovl1_func_800A53C8", descriptor);
    call(rdram, ctx, func_80058DE4, {list, s});
    mips::sw(rdram, addr(FadeOverlay::active), 0);
    call(rdram, ctx, ovl1_func_800A4DF0, {});
    if (!video_left_alone(rdram)) call(rdram, ctx, func_800166C8, {FadeOverlay::video_option});
}
