// The weapon slots around a mission: a slot filled from the weapon that
// the main segment keeps across missions (its images loaded and its marks
// prepared for the view's overlay list), both slots put back to rest, and
// what slot 0 holds released at the end; the per-mode state reset and the
// refill of the uses that the mission's restarts call.
#include "mission_player_weapons/mission_player_weapons.h"

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/mission_player_weapons.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"
#include "texture_files/texture_files.h"
#include "textures/textures.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using R = WeaponAimRecord;
using N = OverlayNode;

namespace translated::mission_player_weapons {

// Fills, resets and releases the weapon slot records held in rdram. A fill starts in
// ovl0_func_800F0864, which gathers mode, uses and upgrade from the play state and progress
// records and passes them to ovl0_func_800ED9E0; that routine writes the record, loads its images
// and builds its marks. The later resets walk over both records and work from what the fill
// stored: the mode byte decides which fields reset_mode_state clears, and uses_full is what the
// refill copies back. The mode must therefore be stored before the other routines run on a slot.
gpr slot_record(const char* routine, gpr slot) {
    // Only the low byte of the argument counts, so 0x101 selects slot 1, while 0xFF becomes 255
    // and stops below.
    const std::uint32_t i = lo32(slot) & 0xFF;
    if (i >= R::count) support::stop(routine, "a weapon slot other than 0 or 1:", i);
    return addr(R::at(i));
}

// The second routine is asked only when the first answers 0; either non-zero answer is enough.
bool weapon_ready(std::uint8_t* rdram, RegisterContext* ctx) {
    if (support::call(rdram, ctx, func_80061370, {0}) != 0) return true;
    return support::call(rdram, ctx, ovl0_func_800A6EEC, {0}) != 0;
}

// Clears only what the stored mode uses, and a mode not listed leaves the record untouched.
// Because locked is zeroed here, code that must still act on a held lock has to read it first, as
// ovl0_func_800EDCC8 does through let_go.
void reset_mode_state(std::uint8_t* rdram, gpr r) {
    switch (mips::lbu(rdram, r + R::mode)) {
    case R::mode_charge:
    case R::mode_single:
    case R::mode_impact:
    case R::mode_quick:
        mips::sb(rdram, r + R::state, 0);
        break;
    case R::mode_lock_on:
    case R::mode_heavy_lock_on:
        mips::sb(rdram, r + R::state, 0);
        mips::sb(rdram, r + R::locked, 0);
        mips::sb(rdram, r + R::quick_release, 0);
        break;
    default:
        break;
    }
}

}  // namespace translated::mission_player_weapons

namespace {

using namespace translated::mission_player_weapons;

// The same two modes for which reset_mode_state clears the locked byte.
bool lock_on_mode(std::uint32_t mode) { return mode == R::mode_lock_on || mode == R::mode_heavy_lock_on; }

// The node's drawing fields as the view's overlay drawing reads them: one
// cell of one image, in its own colour, through the layer bins.
void prepare_node(std::uint8_t* rdram, gpr node, gpr image_handle) {
    mips::sh(rdram, node + N::columns, 1);
    mips::sh(rdram, node + N::rows, 1);
    mips::sw(rdram, node + N::flags, N::layered | N::own_colour);
    mips::sw(rdram, node + N::depth, 0);
    // What is stored is the address of the handle inside the slot record, not the handle itself,
    // so the node depends on the record keeping the handle there.
    mips::sw(rdram, node + N::cells, image_handle);
}

// Copies the whole node in 4-byte words, including fields prepare_node never writes. Anything that
// should differ in the copy has to be set afterwards.
void copy_node(std::uint8_t* rdram, gpr to, gpr from) {
    for (std::uint32_t k = 0; k < N::size; k += 4) mips::sw(rdram, to + k, mips::lw(rdram, from + k));
}

// Writes three bytes and leaves the fourth, at colour + 3, as it was; the box pieces set that one
// themselves.
void set_colour(std::uint8_t* rdram, gpr node, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    mips::sb(rdram, node + N::colour + 0, red);
    mips::sb(rdram, node + N::colour + 1, green);
    mips::sb(rdram, node + N::colour + 2, blue);
}

// Gives 0 while weapon_ready says no, otherwise the float that constant refers to; each caller
// brings its own constant.
float ready_alpha_scale(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t constant) {
    return weapon_ready(rdram, ctx) ? support::image_float(rdram, constant) : 0.0f;
}

// A slot's lock released and its sound stopped; the reset also clears the
// sound byte, the release at a mission's end leaves it.
void let_go(std::uint8_t* rdram, RegisterContext* ctx, gpr r, bool clear_sound_byte) {
    // The locked byte counts only in the two lock-on modes, so the mode is tested before the
    // target reference is used.
    if (lock_on_mode(mips::lbu(rdram, r + R::mode)) && mips::lbu(rdram, r + R::locked) != 0)
        support::call(rdram, ctx, func_80036498, {mips::lhu(rdram, r + R::target_reference)});
    if (mips::lbu(rdram, r + R::sound_playing) != 0) {
        support::call(rdram, ctx, func_800868BC, {r + R::emitter});
        // Once cleared, a further let_go makes no second stop call for the same sound.
        if (clear_sound_byte) mips::sb(rdram, r + R::sound_playing, 0);
    }
}

}  // namespace

// Takes the slot number from a0 and leaves the low byte of the fill's answer, which is the mode,
// in v0. Mode, uses and unlocks come from the shared records rather than from the caller.
void ovl0_func_800F0864(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F0864");
    const gpr slot = ctx->r[mips::a0] & 0xFF;
    // Called only for its range check; the address it returns is not needed here.
    slot_record("ovl0_func_800F0864", slot);
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const std::uint32_t mode = mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::weapon_mode));
    const std::uint32_t unlocks = lo32(mips::lw(rdram, addr(ProgressRecord::address + ProgressRecord::unlock_flag_word)));
    std::uint32_t upgraded = 0;
    // Slot 1 is always filled with upgraded 0. For slot 0 one unlock bit serves two modes in two
    // of the cases: with the option_upgrade_quick bit set, both mode_quick and mode_heavy_lock_on
    // give 1. mode_charge has no case and stays at 0.
    if (slot == 0) {
        switch (mode) {
        case R::mode_single:
        case R::mode_lock_on: upgraded = (unlocks & option_upgrade_single) != 0; break;
        case R::mode_impact: upgraded = (unlocks & option_upgrade_impact) != 0; break;
        case R::mode_quick:
        case R::mode_heavy_lock_on: upgraded = (unlocks & option_upgrade_quick) != 0; break;
        default: break;
        }
    }
    const gpr uses = mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::weapon_uses));
    ctx->r[mips::v0] = support::call(rdram, ctx, ovl0_func_800ED9E0, {slot, mode, uses, upgraded}) & 0xFF;
}

// Expects slot, mode, uses and upgraded in a0 to a3 and uses the low byte of each. Answers the
// stored mode in v0.
void ovl0_func_800ED9E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED9E0");
    const gpr r = slot_record("ovl0_func_800ED9E0", ctx->r[mips::a0]);
    // The arguments are copied out first because argument registers do not survive a call under
    // the MIPS calling convention.
    const gpr mode = ctx->r[mips::a1] & 0xFF, uses = ctx->r[mips::a2] & 0xFF, upgraded = ctx->r[mips::a3] & 0xFF;
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    mips::sb(rdram, r + R::mode, mode);
    mips::sb(rdram, r + R::uses, uses);
    // The starting count is kept a second time so that ovl0_func_800F09F4 can restore it after
    // uses has been spent.
    mips::sb(rdram, r + R::uses_full, uses);
    mips::sb(rdram, r + R::weapon_upgraded, upgraded);
    const std::uint32_t unlocks = lo32(mips::lw(rdram, addr(ProgressRecord::address + ProgressRecord::unlock_flag_word)));
    mips::sb(rdram, r + R::marks_shown, (unlocks & option_aim_marks) != 0);
    const std::uint32_t flags = lo32(mips::lw(rdram, addr(mission_flags)));
    mips::sb(rdram, r + R::release_mode, (flags & mission_flag_fire_on_release) != 0);

    for (std::uint32_t i = 0; i < R::image_count; ++i) {
        // The names form a table of 4-byte words, so image 2 is read at offset 8.
        const gpr name = mips::lw(rdram, addr(WeaponSlotData::image_names + 4 * i));
        const gpr handle = support::call(rdram, ctx, func_8004CCD8, {name, 0, WeaponSlotData::image_format});
        // The handle is kept as a halfword; the marks below point at this place, and
        // ovl0_func_800F0000 reads it back to release the image.
        mips::sh(rdram, r + R::image(i), handle);
    }

    const gpr a = r + R::mark_a;
    // Mark a is the pattern for the others: b and d copy it and then point to their own images. e
    // copies d after the colour is set, so it takes over 255, 210, 0 as well.
    prepare_node(rdram, a, r + R::image(R::image_mark_a));
    copy_node(rdram, r + R::mark_b, a);
    mips::sw(rdram, r + R::mark_b + N::cells, r + R::image(R::image_mark_b));
    const gpr d = r + R::mark_d;
    copy_node(rdram, d, a);
    mips::sw(rdram, d + N::cells, r + R::image(R::image_mark_d));
    set_colour(rdram, d, 255, 210, 0);
    copy_node(rdram, r + R::mark_e, d);
    mips::sw(rdram, r + R::mark_e + N::cells, r + R::image(R::image_mark_e));

    const gpr impact = r + R::impact_mark;
    prepare_node(rdram, impact, r + R::image(R::image_impact));
    set_colour(rdram, impact, 255, 210, 0);
    for (std::uint32_t i = 0; i < R::box_piece_count; ++i) {
        const gpr piece = r + R::box_piece(i);
        // The pieces use consecutive images from image_box on, so piece 1 shows image_box + 1.
        prepare_node(rdram, piece, r + R::image(R::image_box + i));
        set_colour(rdram, piece, 255, 0, 0);
        mips::sb(rdram, piece + N::colour + 3, 190);
    }

    // Relies on the mode stored above; with the slot's earlier mode still in place, the wrong
    // fields could be cleared.
    reset_mode_state(rdram, r);
    support::store_float(rdram, r + R::alpha_scale, ready_alpha_scale(rdram, ctx, WeaponSlotData::fill_alpha_scale));
    // Both records are cleared, not just the one being filled, so let_go makes no stop call for
    // either slot until the byte is set again.
    for (std::uint32_t s = 0; s < R::count; ++s) mips::sb(rdram, addr(R::at(s)) + R::sound_playing, 0);
    ctx->r[mips::v0] = mips::lbu(rdram, r + R::mode);
}

void ovl0_func_800EDCC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EDCC8");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t s = 0; s < R::count; ++s) {
        const gpr r = addr(R::at(s));
        // Must come before the state reset: let_go looks at locked to decide whether to release
        // the target, and reset_mode_state zeroes it.
        let_go(rdram, ctx, r, true);
        reset_mode_state(rdram, r);
        support::store_float(rdram, r + R::alpha_scale, ready_alpha_scale(rdram, ctx, WeaponSlotData::reset_alpha_scale));
    }
}

// Passes on each image handle of slot 0, then lets go of both slots. The handles stay in the
// record, so this belongs once after a fill.
void ovl0_func_800F0000(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F0000");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr first = addr(R::at(0));
    for (std::uint32_t i = 0; i < R::image_count; ++i)
        support::call(rdram, ctx, func_8001CA04, {mips::lhu(rdram, first + R::image(i))});
    for (std::uint32_t s = 0; s < R::count; ++s) let_go(rdram, ctx, addr(R::at(s)), false);
}

// Resets the mode's state and the alpha scale in both slots; uses and sound bytes are not touched.
void ovl0_func_800F090C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F090C");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t s = 0; s < R::count; ++s) {
        const gpr r = addr(R::at(s));
        reset_mode_state(rdram, r);
        support::store_float(rdram, r + R::alpha_scale, ready_alpha_scale(rdram, ctx, WeaponSlotData::mode_reset_alpha_scale));
    }
}

// Copies uses_full back over uses in both slots: one filled with 3 and spent down to 0 returns to
// 3. Nothing else changes.
void ovl0_func_800F09F4(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("ovl0_func_800F09F4");
    for (std::uint32_t s = 0; s < R::count; ++s) {
        const gpr r = addr(R::at(s));
        mips::sb(rdram, r + R::uses, mips::lbu(rdram, r + R::uses_full));
    }
}
