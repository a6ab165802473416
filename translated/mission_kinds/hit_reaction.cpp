// What a hit does to a craft of the player's side: its sound and effect, the
// energy lost with the voice lines that warn of it, the jolt of vibration and
// spin, and the notice to the tasks that watch for hits; with the two
// releases every kind's end shares.
#include "mission_kinds/mission_kinds.h"

#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_controllers.h"
#include "math/math.h"
#include "mission_hud/mission_hud.h"
#include "mission_objects/mission_objects.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_player::image;
using translated::mission_player::load3;
using translated::mission_player::store3;
using translated::mission_player::V3;

namespace {

using S = ObjectStateRecord;
using H = HitReactionConstants;

// Carries a hit from its record through to the struck craft. ovl0_func_800A5098 tests the
// conditions that cancel a hit, then gives sound and effect, hands the strength to
// ovl0_func_800A29D8, turns a capped share of it into spin, and posts a notice. The result of the
// energy step is not read, so a protected craft and a fatally hit one still get the jolt and the
// notice. The last two routines release what a craft holds and leave a "none" value behind, so
// that a second call does not release the same handle or group again.
constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

// Reads a call's float result, so it must come directly after that call: the next one may
// overwrite the register.
float f0_of(RegisterContext* ctx) { return mips::fpr_s(ctx, 0); }

// Multiplies the effect's size by the struck craft's class, not by the kind of hit. Codes without
// a case, such as 0, 2 and 8, take the light scale.
float class_scale(std::uint8_t* rdram, std::uint32_t code) {
    switch (code) {
    case 1:
    case 7: return image(rdram, H::scale_fast);
    case 3:
    case 4:
    case 6: return image(rdram, H::scale_heavy);
    case 5: return image(rdram, H::scale_large);
    default: return image(rdram, H::scale_light);
    }
}

// Tried after puff_code has been ruled out, so a code in both places would give the puff.
bool burst_code(std::uint32_t code) {
    for (std::uint32_t c : H::burst_codes)
        if (c == code) return true;
    return false;
}

// The frame of the hit reaction: the sound's five words at sp+16, the
// effect's point, the direction away from the hit and the notice's record.
constexpr std::int32_t reaction_frame = 0x80, reaction_ra = 0x2C;
// Each vector takes 12 bytes: the point ends at 0x3C and the direction at 0x4C, below the notice
// at 0x50. The five argument words run from 0x10 to 0x24, short of the saved return address at
// 0x2C.
constexpr std::int32_t point_slot = 0x30, away_slot = 0x40, notice_slot = 0x50;

}  // namespace

[[gnu::noinline]] void ovl0_func_800A5098(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A5098");
    constexpr const char* routine = "ovl0_func_800A5098";
    support::Frame frame(rdram, ctx, reaction_frame, reaction_ra);
    const gpr s = support::checked(routine, ctx->r[mips::a0], field(S::size));
    const gpr r = support::checked(routine, ctx->r[mips::a1], HitRecord::size);
    // May be null. Sound, effect and spin need the hit's place and are then skipped, while energy,
    // vibration and notice still follow.
    const gpr p = mips::lw(rdram, r + HitRecord::motion);
    const std::uint32_t j = translated::mission_player::object_index_of(rdram, routine, s);
    // These four exits come before any change, so a hit stopped here costs no energy and posts no
    // notice.
    if (mips::lbu(rdram, addr(CameraGlobals::free_camera_flag)) != 0) return;
    if (mips::lbu(rdram, addr(CameraGlobals::free_camera_bytes + 1)) != 0) return;
    if ((mips::lw(rdram, addr(CameraGlobals::option_words + 4 * j)) & option_no_contact_damage) != 0) return;
    if ((mips::lhu(rdram, addr(S::at(j) + S::camera_flags)) & S::control_no_damage) != 0) return;
    const gpr point = frame.slot(point_slot), away = frame.slot(away_slot);
    if (lo32(p) != 0) {
        support::checked(routine, p, 24);
        support::call(rdram, ctx, func_800864BC,
                      {0, s + field(S::position), s + field(S::velocity), H::sound_distance_bits},
                      {support::float_gpr(image(rdram, H::sound_roll_off)), 0, H::sound_clip, H::sound_volume, H::sound_pan_range});
        const float k = class_scale(rdram, mips::lhu(rdram, s + field(S::camera_set)));
        // Must precede the effect calls, which all take their place from this slot.
        support::call(rdram, ctx, func_8006C2B4, {p, 0, point, mips::sx32(H::point_back_bits)});
        const std::uint32_t code = mips::lhu(rdram, r + HitRecord::kind);
        if (code == H::puff_code) {
            support::call(rdram, ctx, func_8006C0A0, {point, 0xFFFF, support::float_gpr(k * image(rdram, H::puff_size)), 0});
        } else if (burst_code(code)) {
            support::call(rdram, ctx, func_80058BA0, {point, support::float_gpr(k * image(rdram, H::burst_size))});
        } else {
            support::call(rdram, ctx, func_8006894C,
                          {point, support::float_gpr(k * image(rdram, H::sparks_size)), H::sparks_rise_bits});
        }
    }
    const std::uint32_t strength = mips::lhu(rdram, r + HitRecord::amount);
    // Energy falls by the full strength; the divisor and the cap below shape the jolt alone.
    support::call(rdram, ctx, ovl0_func_800A29D8, {s, support::float_gpr(mips::cvt_s_w(strength))});
    // A strength of half the divisor gives 0.5, which the cap may still lower.
    float f = mips::cvt_s_w(strength) / image(rdram, H::strength_divisor);
    const float cap = image(rdram, H::strength_cap);
    if (cap < f) f = cap;
    if (f < 0.0f) f = 0.0f;
    // The hit's own pattern: level 0, under any running pattern of a level
    // above it.
    translated::mission_player::vibrate(rdram, ctx, s, 0);
    if (lo32(p) != 0) {
        const V3 at = load3(rdram, s + field(S::position)), from = load3(rdram, p);
        // Points from the hit towards the craft.
        const V3 d{at.x - from.x, at.y - from.y, at.z - from.z};
        store3(rdram, away, d);
        const float up_y = support::load_float(rdram, s + field(S::up) + 4);
        const gpr spin_b = s + field(S::spin_b);
        const float jolt_b = f * support::load_float(rdram, s + field(S::spin_b_gain));
        // With d.y = 3 and up_y = 0.5 the jolt is added; with up_y = -0.5 it is subtracted. A zero
        // in either also subtracts.
        const bool same_side = (d.y > 0.0f && up_y > 0.0f) || (d.y < 0.0f && up_y < 0.0f);
        support::store_float(rdram, spin_b, support::load_float(rdram, spin_b) + (same_side ? jolt_b : -jolt_b));
        // From here the calls work on the copy at `away`, in this order, while the sign test above
        // used the untouched d.
        support::call(rdram, ctx, ovl0_func_8009B62C, {away});
        support::call(rdram, ctx, func_80018960, {away, s + field(S::forward)});
        const float g = f0_of(ctx);
        const gpr spin_a = s + field(S::spin_a);
        const float jolt_a = f * support::load_float(rdram, s + field(S::spin_a_gain));
        // A g of exactly zero takes the negative jolt.
        support::store_float(rdram, spin_a, support::load_float(rdram, spin_a) + (g > 0.0f ? jolt_a : -jolt_a));
        support::call(rdram, ctx, ovl0_func_800B88C4, {s, away, support::float_gpr(f)});
    }
    support::call(rdram, ctx, ovl0_func_800E1824, {0, 0});
    // The record lies in this routine's frame, so its address holds only until the return.
    const gpr notice = frame.slot(notice_slot);
    mips::sb(rdram, notice + H::notice_code_offset, H::notice_code);
    support::call(rdram, ctx, func_80035CAC,
                  {mips::lhu(rdram, addr(ObjectListHeads::at(H::notice_group))), H::notice_message, notice});
}

[[gnu::noinline]] void ovl0_func_800A5598(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A5598");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr s = support::checked("ovl0_func_800A5598", ctx->r[mips::a0], field(S::size));
    const gpr handle = s + field(S::vibration_handle);
    // A handle of -1 means that no pattern is held, so there is nothing to release.
    if (mips::sx32(lo32(mips::lw(rdram, handle))) == -1) return;
    support::call(rdram, ctx, func_800032D8, {mips::lw(rdram, handle)});
    // Marks the handle as released; without this a later call would release the old number again.
    mips::sw(rdram, handle, -1);
}

[[gnu::noinline]] void ovl0_func_800A57C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A57C0");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr s = support::checked("ovl0_func_800A57C0", ctx->r[mips::a0], field(S::size));
    const gpr group = s + field(S::child_group);
    // The group is ended once and then marked no_task, but the looping sound is stopped on every
    // call.
    if (mips::lhu(rdram, group) != no_task) {
        translated::mission_player::end_child_group(rdram, ctx, mips::lhu(rdram, group));
        mips::sh(rdram, group, no_task);
    }
    translated::mission_player::stop_looping_sound(rdram, ctx, s);
}
