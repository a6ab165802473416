// The chase cameras of one player take their distance and speed from the
// player's state each frame, and a held button pulls them in line behind
// the player by a ramp that grows while it is held.
#include "camera/camera.h"

#include "camera/camera_internal.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

namespace {

// The rest value with its first two components drawn toward the axis.
void draw_in(std::uint8_t* rdram, gpr to, gpr rest, float ramp) {
    // Works out as r.x * (1 - ramp), and the same for y: ramp 0 gives the rest value back, and
    // 0.25 turns x = 8 into 6. Starting from the rest copy, not from the last result, keeps
    // repeated frames from compounding.
    const Vec3 r = load_vec(rdram, rest);
    store_vec(rdram, to, {r.x + ramp * -r.x, r.y + ramp * -r.y, r.z});
}

}  // namespace

// Takes the view index in a0, two distances as float bits in a1 and a2, the watched address in a3,
// then a gain factor and the ramp step on the stack. No frame time enters here, so the ramp moves
// by one whole step per call.
[[gnu::noinline]] void func_80047084(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80047084");
    const char* routine = "func_80047084";
    const std::uint32_t i = mips::lo32(ctx->r[mips::a0]);
    const float d1 = support::gpr_float(ctx->r[mips::a1]);
    const float d0 = support::gpr_float(ctx->r[mips::a2]);
    const gpr watched = ctx->r[mips::a3];
    const float g = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const float step = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    // Leaving here keeps the ramp at its value, so it goes on from there once the flags are clear
    // again.
    if (byte_at(rdram, CameraGlobals::camera_hold_flag) != 0 || byte_at(rdram, CameraGlobals::free_camera_bytes) != 0 ||
        byte_at(rdram, CameraGlobals::free_camera_bytes + 1) != 0) {
        return;
    }
    const gpr v = view_at(routine, ctx->r[mips::a0]);
    const auto held = [&](std::uint32_t player, std::uint32_t field) { return mask_held(rdram, player, field); };
    const gpr player = support::checked(routine, addr(ObjectStateRecord::at(i)), ObjectStateRecord::size);
    for (std::uint32_t k = 0; k < PresetCameraBank::count; ++k) {
        const gpr c = camera_at(routine, addr(PresetCameraBank::at(i, k)));
        if ((u16_at(rdram, c + CameraRecord::flags) & CameraRecord::flag_in_use) == 0) continue;
        if (u16_at(rdram, c + CameraRecord::kind) != CameraRecord::kind_chase) continue;
        if (mips::lw(rdram, c + CameraRecord::target) != watched) continue;
        switch (u16_at(rdram, c + CameraRecord::mode)) {
        // Modes 2 and 3 take the a2 distance and leave the gain as it was. The default branch
        // takes a1 and derives the gain afresh from base_speed, so it does not build up.
        case 2: set_f32(rdram, c + CameraRecord::distance, d0 / image(rdram, CameraData::mode2_distance_divisor)); break;
        case 3: set_f32(rdram, c + CameraRecord::distance, d0); break;
        default:
            set_f32(rdram, c + CameraRecord::distance, d1);
            set_f32(rdram, c + CameraRecord::gain, g * f32(rdram, c + CameraRecord::base_speed));
            break;
        }
        // The special flag below is tested on the camera the view shows now, which may be another
        // than c.
        const gpr current = camera_word(rdram, routine, v, CameraViewRecord::current_camera);
        const bool grows = (option_word(rdram, i) & option_centring) != 0 &&
                           held(i, CameraGlobals::alternate_mask) &&
                           (u16_at(rdram, player + ObjectStateRecord::camera_flags) & ObjectStateRecord::camera_buttons_held_off) == 0 &&
                           (u16_at(rdram, current + CameraRecord::flags) & CameraRecord::flag_special) == 0;
        float ramp = f32(rdram, c + CameraRecord::centring_ramp);
        if (grows) {
            ramp += step;
            const float cap = image(rdram, CameraData::ramp_cap);
            if (ramp > cap) ramp = cap;
        } else {
            ramp -= step;
            // With step 0.1 a ramp of 0.05 falls to 0, not to -0.05, which would push the offsets
            // outward in draw_in.
            if (ramp < 0.0f) ramp = 0.0f;
        }
        set_f32(rdram, c + CameraRecord::centring_ramp, ramp);
        const gpr owner = player_of(rdram, routine, c);
        // Has to follow the mode switch, because it replaces the distance chosen there. The scaled
        // d0 is stored first, and plain d0 takes its place while either distance button is held as
        // well.
        if (u16_at(rdram, owner + ObjectStateRecord::camera_set) == 8 && static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, c + CameraRecord::slot))) < 2 &&
            held(i, CameraGlobals::alternate_mask)) {
            set_f32(rdram, c + CameraRecord::distance, d0 * image(rdram, CameraData::set8_distance_scale));
            if (held(i, CameraGlobals::distance_mask_a) || held(i, CameraGlobals::distance_mask_b)) {
                set_f32(rdram, c + CameraRecord::distance, d0);
            }
        }
        draw_in(rdram, c + CameraRecord::offset, c + CameraRecord::offset_copy, ramp);
        draw_in(rdram, c + CameraRecord::target_offset, c + CameraRecord::target_offset_copy, ramp);
    }
}
