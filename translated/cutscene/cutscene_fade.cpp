// The fade to black that ends every cutscene, and the frame's time step:
// a black plate over the whole frame whose alpha grows with the step; the
// player leaves its loop once the plate has been opaque for seven frames.
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "display_list/display_list.h"
#include "frontend/frontend.h"
#include "main_loop/main_loop.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "records/boot_config.h"
#include "records/cutscene.h"
#include "records/frame_cycle.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "video/video.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using F = CutsceneFade;
using Sprite = SpriteObject;


// The plate's sprite, 0 when no fade runs.
gpr fade_sprite(std::uint8_t* rdram, const char* routine) {
    // The picture pointer doubles as the sign that a fade is running. The sprite is reached
    // through it anew on each call, so clearing this one word ends the fade for every routine
    // here.
    const gpr picture = mips::lw(rdram, addr(F::picture));
    if (picture == 0) return 0;
    const gpr sprite = mips::lw(rdram, support::checked(routine, picture + CutscenePicture::sprite, 4));
    return support::checked(routine, sprite, Sprite::size);
}

float alpha_of(std::uint8_t* rdram, gpr sprite) {
    // The fourth colour byte is the alpha; read unsigned, it gives 0 to 255.
    return mips::cvt_s_w(mips::lo32(mips::lbu(rdram, sprite + Sprite::colour + 3)));
}

// The graphics side's requests stay off with a single framebuffer.
bool vi_requests(std::uint8_t* rdram) {
    return (mips::load_u32(rdram, addr(BootConfig::address + BootConfig::flags)) & BootConfig::flag_single_framebuffer) == 0;
}

}  // namespace

// Returns the frame's time step in f0. It also advances the game's frame counter, so a second call
// in one frame would count that frame twice.
[[gnu::noinline]] void ovl2_func_800A0348(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A0348");
    constexpr std::int32_t timing_slot = 0x18;
    const support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr timing = frame.slot(timing_slot);
    support::call(rdram, ctx, func_80009F70, {timing});
    const gpr counter = addr(game_frame_counter);
    mips::sw(rdram, counter, mips::addu(mips::lw(rdram, counter), 1));
    const float t = support::load_float(rdram, timing + FrameStatistics::submission_seconds);
    const float u = support::load_float(rdram, timing + FrameStatistics::frame_period);
    mips::set_fpr_s(ctx, 12, t);
    mips::set_fpr_s(ctx, 14, u);
    // Called directly because its arguments and result are floats, in f12, f14 and f0. t and u
    // stay in locals, since the callee may change those registers.
    func_80017DC0(rdram, ctx);
    const float r = mips::fpr_s(ctx, 0);
    const float step = translated::frontend::rounded_frame_time(t, u, r, support::image_float(rdram, F::fraction),
                                                                support::image_float(rdram, F::shortest_step));
    mips::set_fpr_s(ctx, 0, step);
}

// Starts the fade on the first call. While one runs, further calls leave speed, count and plate
// alone and only repeat the request at the end, so it can be called every frame.
[[gnu::noinline]] void ovl2_func_800A03F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A03F0");
    const char* routine = "ovl2_func_800A03F0";
    const gpr list = ctx->r[mips::a0];
    const gpr state = ctx->r[mips::a1];
    const float rate = support::gpr_float(ctx->r[mips::a2]);
    const support::Frame frame(rdram, ctx, 32, 28);
    if (mips::lw(rdram, addr(F::picture)) == 0) {
        support::store_float(rdram, addr(F::speed), rate * support::image_float(rdram, F::speed_scale));
        mips::sb(rdram, addr(F::opaque_frames), 0);
        const gpr picture = support::call_address(rdram, ctx, CutsceneLater::plain_picture, {F::plate_width, F::plate_height});
        mips::sw(rdram, addr(F::picture), picture);
        // Looks the sprite up through the pointer stored just above, so the store must come first;
        // 0 here means that no picture was made.
        const gpr sprite = fade_sprite(rdram, routine);
        if (sprite == 0) support::stop(routine, "the fade's plate was not made, cutscene", mips::load_u32(rdram, addr(mission_number)));
        // All four bytes are 0: black, and fully transparent at the start.
        for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, sprite + Sprite::colour + i, 0);
        support::checked(routine, state, CutscenePlayerState::size);
        // Size and position both follow the aspect pair. With 4 and 3 and an offset of 2 the plate
        // is placed at -8 and -6.
        const float w = mips::cvt_s_w(mips::load_u32(rdram, state + view_record::aspect_numerator));
        const float h = mips::cvt_s_w(mips::load_u32(rdram, state + view_record::aspect_denominator));
        support::store_float(rdram, sprite + Sprite::scale_x, support::image_float(rdram, F::x_scale) * w);
        support::store_float(rdram, sprite + Sprite::scale_y, h * support::image_float(rdram, F::y_scale));
        const float offset = support::image_float(rdram, F::offset);
        support::store_float(rdram, sprite + Sprite::x, -(w * offset));
        support::store_float(rdram, sprite + Sprite::y, -(h * offset));
        // The bits are added to the flags the sprite already has, not put in their place.
        mips::store_u32(rdram, sprite + Sprite::flags, mips::load_u32(rdram, sprite + Sprite::flags) | F::sprite_flags);
        support::store_float(rdram, sprite + Sprite::depth, support::image_float(rdram, F::depth));
        support::call(rdram, ctx, func_80058CC0, {list, sprite, 0});
        support::call(rdram, ctx, func_800590CC, {list, sprite, 1});
    }
    if (vi_requests(rdram)) support::call(rdram, ctx, func_800166D8, {F::vi_request});
}

// Answers 1 from the start of the fade until ovl2_func_800A05F4 clears the picture, so also while
// the plate is already opaque.
[[gnu::noinline]] void ovl2_func_800A0528(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A0528");
    ctx->r[mips::v0] = mips::lw(rdram, addr(F::picture)) != 0 ? 1 : 0;
}

// Moves the fade on by one time step and returns 1 once the plate has been opaque long enough. It
// counts calls, so it belongs once in each frame.
[[gnu::noinline]] void ovl2_func_800A0538(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A0538");
    const float step = support::gpr_float(ctx->r[mips::a2]);
    // Set first, so that both the return without a fade and the end of the routine answer 0.
    ctx->r[mips::v0] = 0;
    const gpr sprite = fade_sprite(rdram, "ovl2_func_800A0538");
    if (sprite == 0) return;
    // With a speed of 100, a step of 0.5 and an alpha of 40 the new value is 90.
    const float c = support::load_float(rdram, addr(F::speed)) * step + alpha_of(rdram, sprite);
    if (c > support::image_float(rdram, F::opaque)) {
        mips::sb(rdram, sprite + Sprite::colour + 3, 255);
        const std::uint32_t frames = (mips::lo32(mips::lbu(rdram, addr(F::opaque_frames))) + 1) & 0xFF;
        mips::sb(rdram, addr(F::opaque_frames), frames);
        // The comparison is strict: with a limit of 6, the seventh opaque frame is the first to
        // return 1.
        ctx->r[mips::v0] = frames > F::finished_after ? 1 : 0;
        return;
    }
    // The fraction is dropped and not carried over: 90.7 is stored as 90, and the next frame goes
    // on from 90.
    mips::sb(rdram, sprite + Sprite::colour + 3, mips::trunc_u_s(c, translated::cutscene::unsigned_limit) & 0xFF);
}

// Returns in f0 a level that falls as the plate darkens. With a full level of 1 and a scale of
// 255, an alpha of 51 gives 0.8; without a fade it is the full level.
[[gnu::noinline]] void ovl2_func_800A0650(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A0650");
    const float full = support::image_float(rdram, F::brightness);
    const gpr sprite = fade_sprite(rdram, "ovl2_func_800A0650");
    mips::set_fpr_s(ctx, 0, sprite == 0 ? full : full - alpha_of(rdram, sprite) / support::image_float(rdram, F::alpha_scale));
}

// Ends the fade. The sprite is fetched and handed over before the pointer that leads to it is
// cleared. Without a fade it returns before the video request too. Speed and opaque count keep
// their last values until the next start sets them.
[[gnu::noinline]] void ovl2_func_800A05F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_800A05F4");
    const gpr list = ctx->r[mips::a0];
    const gpr sprite = fade_sprite(rdram, "ovl2_func_800A05F4");
    if (sprite == 0) return;
    const support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_80058DE4, {list, sprite});
    mips::sw(rdram, addr(F::picture), 0);
    if (vi_requests(rdram)) support::call(rdram, ctx, func_800166C8, {F::vi_request});
}
