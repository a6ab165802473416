// The kind of handler 0x800ADEB0 (class 6): the scaled throttle without the
// engine sound, four guns fired one in turn, in pairs or all at once, a
// target chosen every frame, and in the cockpit camera each shot moved to
// its gun's offset and turned part of the way toward the target.
#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "mission_player/mission_player.h"
#include "mission_core/mission_core.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/kind_throttle.h"
#include "mission_player/mission_floats.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_player::image;

namespace {

using S = ObjectStateRecord;
using B = Kind6Block;
using K = Kind6Constants;
using F = KindFrameConstants;
using G = CameraGlobals;
using O = OrientationFrame;
using Kind6 = translated::mission_kinds::KindObject;

// Offsets built here are added to s, which points at S::start_block inside an object's record and
// not at the record's start.
constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

constexpr std::int32_t set_up_frame = 0x28, set_up_ra = 0x20;
// The step's frame: seven argument words from sp+16, the channel's target.
constexpr std::int32_t step_frame = 0x38, target_slot = 0x2C, step_ra = 0x30;
// The shot's frame: five argument words from sp+16, the muzzle's frame and
// the aim assist's scratch.
constexpr std::int32_t shot_frame = 0x88, part_slot = 0x28, aim_turn_slot = 0x4C, shot_ra = 0x80;
// The muzzle's frame may take at most 0x4C - 0x28 = 0x24 bytes and the scratch 0x80 - 0x4C = 0x34.
// A larger record would run into its neighbour or the saved return address, so it must fail to
// compile.
static_assert(part_slot + O::size <= aim_turn_slot &&
              aim_turn_slot + translated::mission_kinds::AimTurnScratch::size <= shot_ra);

// The gun number goes through unmasked. The shot routine reduces it itself, so the pair branch may
// pass gun + 1 without wrapping it.
void shot(std::uint8_t* rdram, RegisterContext* ctx, gpr d, std::uint32_t gun) {
    support::call(rdram, ctx, ovl0_func_800AD930, {d, gun});
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800AD3D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AD3D0");
    constexpr const char* routine = "ovl0_func_800AD3D0";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    // The starting scale comes from K::throttle, the same set of constants the update hands to the
    // shared throttle routine.
    support::store_float(rdram, d + B::speed_scale, image(rdram, K::throttle.first_scale));
    const Kind6 k(rdram, routine, d, B::size);
    // The entry address may be 0, and then nothing is cleared. The word 0 is also the float 0.0,
    // so the throttle starts without input.
    if (const gpr entry = translated::mission_kinds::accelerate_analog_entry(rdram, ctx, k); entry != 0) mips::sw(rdram, entry, 0);
    // The shot routine compares this field with no_target before it turns a shot. Without the
    // store, an early shot could turn toward an aim point that no search has set.
    mips::sh(rdram, d + B::target, B::no_target);
}

[[gnu::noinline]] void ovl0_func_800AD60C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AD60C");
    translated::mission_kinds::scaled_throttle_update(rdram, ctx, "ovl0_func_800AD60C", B::size, K::throttle);
}

// Firing, the secondary channel and the mode change need an active object, while the target search
// and the last call run regardless. The search comes after the guns, so a shot uses the target and
// aim point left by an earlier frame.
[[gnu::noinline]] void ovl0_func_800ADB98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ADB98");
    constexpr const char* routine = "ovl0_func_800ADB98";
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    const Kind6 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr d = k.block, dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        const float timer = k.f(rdram, S::refire_timer);
        if (timer > 0.0f) {
            // A frame that counts down does not fire, even if this subtraction takes the timer to
            // zero or below. The earliest shot is in the next frame.
            k.set(rdram, S::refire_timer, timer - support::gpr_float(dt));
        } else if (k.held(rdram, G::fire_mask)) {
            const std::uint32_t mode = lo32(mips::lw(rdram, k.s + field(S::fire_mode)));
            const std::uint32_t gun = mips::lhu(rdram, k.s + field(S::gun_alternation));
            if (mode == K::mode_pairs) {
                // The timer is zero or negative here, and adding to it carries the overshoot into
                // the next wait. With 0.01 left and a dt of 0.03 it falls to -0.02, and an
                // interval of 0.20 then gives 0.18.
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::twin_refire_interval));
                shot(rdram, ctx, d, gun);
                shot(rdram, ctx, d, gun + 1);
                // Flipping bit 1 moves between the pairs 0, 1 and 2, 3. The counter is read again
                // after the shots instead of reusing the earlier copy.
                mips::sh(rdram, k.s + field(S::gun_alternation), mips::lhu(rdram, k.s + field(S::gun_alternation)) ^ 2);
            } else if (mode == K::mode_all) {
                // Formed in double, as the game's code does, then stored as float.
                const double wait = mips::cvt_d_s(timer) +
                                    mips::cvt_d_s(k.f(rdram, S::twin_refire_interval)) * support::image_double(rdram, K::all_guns_interval_scale);
                k.set(rdram, S::refire_timer, mips::cvt_s_d(wait));
                // A full salvo leaves the alternation counter as it was, since no gun is skipped.
                for (std::uint32_t g = 0; g < K::gun_count; ++g) shot(rdram, ctx, d, g);
            } else {
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::refire_interval));
                shot(rdram, ctx, d, gun);
                // The mask wraps the last gun back to 0, with four guns 3 + 1 = 4 and 4 & 3 = 0.
                // It works as a wrap just for a gun count that is a power of two.
                mips::sh(rdram, k.s + field(S::gun_alternation), (mips::lhu(rdram, k.s + field(S::gun_alternation)) + 1) & (K::gun_count - 1));
            }
        }
        const std::uint32_t trigger = mips::lbu(rdram, addr(G::player_buttons_table + PadCopy::size * k.i + F::low_byte)) &
                                      mips::lbu(rdram, k.binding(G::channel_zero_mask) + F::low_byte);
        // This call does not depend on the refire timer, and it is made with a trigger of 0 too,
        // so the channel gets dt in active frames without a press.
        translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, trigger, frame.slot(target_slot),
                                                     mips::lw(rdram, k.s + field(S::launch_channel)));
        if (k.held(rdram, G::fire_mode_mask)) {
            std::uint32_t mode = lo32(mips::lw(rdram, k.s + field(S::fire_mode))) + 1;
            // Stepping past mode_count - 1 returns to mode 0. The guns were handled above, so the
            // new mode counts from the next frame.
            if (static_cast<std::int32_t>(mode) > static_cast<std::int32_t>(K::mode_count - 1)) mode = 0;
            mips::sw(rdram, k.s + field(S::fire_mode), mode);
            // Pairs need an even starting gun. A counter left at 3 by single fire would otherwise
            // pair gun 3 with 4, which the shot routine takes as gun 0.
            mips::sh(rdram, k.s + field(S::gun_alternation), 0);
        }
    }
    const gpr held = mips::lhu(rdram, d + B::target);
    const gpr found = support::call(rdram, ctx, ovl0_func_800A8C18, {k.s + field(S::position), d + B::aim_point, held, K::aim_range_bits},
                                    {mips::lw(rdram, addr(K::aim_cosine)), mips::lw(rdram, addr(K::aim_shot_speed))});
    // The result is cut to 16 bits to fit the field, which is read back unsigned and compared with
    // no_target. It is also the held target passed to the next search.
    mips::sh(rdram, d + B::target, lo32(found) & 0xFFFF);
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

[[gnu::noinline]] void ovl0_func_800AD930(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AD930");
    constexpr const char* routine = "ovl0_func_800AD930";
    support::Frame frame(rdram, ctx, shot_frame, shot_ra);
    const gpr d = support::checked(routine, ctx->r[mips::a0], B::size);
    const std::uint32_t n = lo32(ctx->r[mips::a1]);
    const std::uint32_t i = lo32(mips::lw(rdram, d + B::object_index));
    // The index is checked before it forms an address, because one past the table would make s
    // point at unrelated memory.
    if (i >= S::count) support::stop(routine, "object index outside the object state table", i);
    const gpr s = addr(S::at(i) + S::start_block);
    const gpr part = frame.slot(part_slot);
    // Bit 1 of the gun number picks the part name and bit 0 the part under that name. Gun 2 is
    // thus part 0 of the high guns, and gun 3 is part 1.
    const std::uint32_t name = (n & 2) == 0 ? K::low_guns_name : K::high_guns_name;
    const gpr found = support::call(rdram, ctx, func_8004FBC4, {mips::lw(rdram, s + field(S::model_instance)), addr(name), n & 1, part}, {0, 0});
    if (lo32(found) == 0) return;  // a model without this gun's muzzle fires nothing from it
    if (translated::mission_kinds::cockpit_camera(rdram, routine, i)) {
        // Offsets are 12 bytes apart, so gun 3 reads from byte 36. The move must come before the
        // turn below, which works on the same frame.
        support::call(rdram, ctx, ovl0_func_800B8A04, {part, addr(K::cockpit_offsets + 12 * (n & 3)), s});
        if (mips::lhu(rdram, d + B::target) != B::no_target)
            translated::mission_kinds::turn_toward_aim(rdram, ctx, part, d + B::aim_point, frame.slot(aim_turn_slot), K::turn_share,
                                                       K::turn_gain);
    }
    const gpr owner = mips::lhu(rdram, s + field(S::owner_task));
    // The frame at part has to be final by now, because both the shot and its sound are placed
    // from it.
    support::call(rdram, ctx, func_80055C10, {K::shot_type, owner, part, addr(K::shot_descriptor)},
                  {K::shot_light, mips::lw(rdram, addr(K::shot_speed)), mips::lw(rdram, s + field(S::shot_parameter))});
    support::call(rdram, ctx, func_800864BC, {0, part, s + field(S::velocity), K::sound_distance_bits},
                  {mips::lw(rdram, addr(K::shot_sound_rolloff)), 0, K::sound, K::sound_volume, K::sound_pan});
}
