// The routines every kind's set-up and frame share: the object's common
// state reset, the combined action mask, vibration by level, the voice
// clips of the player's side with their guards, the push vector's store,
// two readers, and the bit number of a button mask.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "camera/camera.h"
#include "common/routine_support.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_flight.h"
#include "records/mission_ground.h"
#include "records/mission_kinds.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"
#include "sound/sound_positional.h"
#include "speech_queue/speech_queue.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_player::image;

namespace {

using S = ObjectStateRecord;
using K = KindCommonConstants;

// The routines here hold a pointer to S::start_block inside the record, so a record offset has to
// pass through in_state before it is added to s. An offset added without it would land on a
// different field.
constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

// The length checked is field(S::size), the record's end as seen from s, so the one check covers
// the fields that are later reached through s.
gpr state_of(const char* routine, gpr s) { return support::checked(routine, s, field(S::size)); }

// The index of clip in the mission's voice-line table, or count.
std::uint32_t voice_line(std::uint8_t* rdram, std::uint32_t clip) {
    // The first match wins, so a clip listed twice is tracked by its first entry alone. Callers
    // compare the result with count before they use it as an index into the played bytes.
    for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k)
        if (lo32(mips::lw(rdram, addr(VoiceLineTable::at(k)))) == clip) return k;
    return VoiceLineTable::count;
}

// pause is the address of a float constant, not a number of seconds; image loads it. Both ways of
// speaking end here, so a clip spoken by speak_once also counts as the last clip for
// ovl0_func_800A55DC and is dropped there until another clip or a set-up replaces it.
void started(std::uint8_t* rdram, std::uint32_t clip, std::uint32_t pause) {
    mips::sw(rdram, addr(FlightGlobals::last_voice_clip), clip);
    support::store_float(rdram, addr(FlightGlobals::voice_pause_timer), image(rdram, pause));
}

}  // namespace

// Runs for a first start and for a later life alike. start_set_up has to store camera_flags and
// camera_set beforehand: the flags choose the branch below, and the set is handed to the camera
// call and decides the centring option.
[[gnu::noinline]] void ovl0_func_800A4E48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A4E48");
    constexpr const char* routine = "ovl0_func_800A4E48";
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr s = state_of(routine, ctx->r[mips::a0]);
    // The index comes from the record, not from a1, so the flags and the option word belong to the
    // object that the record names.
    const std::uint32_t j = lo32(mips::lw(rdram, s + field(S::object_index)));
    const gpr sj = state_of(routine, addr(S::at(j) + S::start_block));
    const gpr option_word = addr(CameraGlobals::option_words + 4 * j);
    support::store_float(rdram, addr(FlightGlobals::voice_pause_timer), 0.0f);
    // With -1 as the last clip, the first clip after a set-up is not dropped as a repeat.
    mips::sw(rdram, addr(FlightGlobals::last_voice_clip), -1);
    // Three words, at offsets 0, 4 and 8. An integer 0 has the same bits as 0.0f, so a word store
    // clears a float.
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, s + field(S::velocity) + k, 0);
    mips::sb(rdram, addr(FlightGlobals::chatter_mode), 1);
    // A respawn changes only the timer here and keeps the camera choice, the fire mode and the old
    // child group, which is then ended below. A fresh start writes no_task into child_group first,
    // so whatever the field held is not taken for a group to end.
    if ((mips::lhu(rdram, sj + field(S::camera_flags)) & S::control_respawn_wait) != 0) {
        support::store_float(rdram, s + field(S::state_timer), image(rdram, K::respawn_wait));
    } else {
        mips::sw(rdram, s + field(S::camera_choice), kind_first_camera_choice);
        mips::sw(rdram, s + field(S::state_timer), 0);
        mips::sw(rdram, s + field(S::fire_mode), 0);
        mips::sh(rdram, s + field(S::child_group), no_task);
    }
    // A re-set-up: the previous life's children and looping sound end.
    if (mips::lhu(rdram, s + field(S::child_group)) != no_task) {
        translated::mission_player::end_child_group(rdram, ctx, mips::lhu(rdram, s + field(S::child_group)));
        // The id is dropped as soon as its group has ended; the new group's id is stored further
        // down, after the old sound has been dealt with too.
        mips::sh(rdram, s + field(S::child_group), no_task);
    }
    if (mips::lbu(rdram, s + field(S::looping_sound_linked)) != 0) {
        mips::sb(rdram, s + field(S::looping_sound_linked), 0);
        support::call(rdram, ctx, func_800868BC, {s + field(S::looping_sound)});
    }
    // This must follow the clean-up above, because it overwrites the only copy of the old group's
    // id held in the record.
    mips::sh(rdram, s + field(S::child_group), support::call(rdram, ctx, func_800359C8, {0}));
    const bool option = (mips::lw(rdram, option_word) & option_shot_parameter) != 0;
    support::store_float(rdram, s + field(S::shot_parameter), image(rdram, option ? K::shot_parameter_option : K::shot_parameter));
    // The timer starts from its constant only if the flags saved before the mission carry the
    // protected bit; otherwise it is set to 0, which also wipes a value left from the previous
    // life.
    const bool protected_start =
        (support::load(rdram, GamePlayState::address + GamePlayState::flags_before_mission) & progress_start_protected) != 0;
    support::store_float(rdram, s + field(S::protection_timer), protected_start ? image(rdram, K::protection_start) : 0.0f);
    mips::sw(rdram, s + field(S::set_up_cleared_b), 0);
    mips::sw(rdram, s + field(S::fall_timer), 0);
    mips::sw(rdram, s + field(S::set_up_cleared), 0);
    support::call(rdram, ctx, func_8004A6AC, {j, mips::lhu(rdram, s + field(S::camera_set)), s + field(S::position)});
    support::store_float(rdram, addr(TerrainFollowGlobals::pitch_weight), 0.0f);
    support::store_float(rdram, addr(TerrainFollowGlobals::roll_weight), 0.0f);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, s + field(S::push) + k, 0);
    // Only the first-person bit is cleared; the other mission flags keep their values.
    support::store(rdram, mission_flags, support::load(rdram, mission_flags) & ~CameraGlobals::first_person_chosen);
    support::call(rdram, ctx, ovl0_func_800A4D84, {s});
    support::call(rdram, ctx, ovl0_func_8009FB10, {});
    const std::uint32_t k = mips::lhu(rdram, s + field(S::camera_set));
    // The option word is loaded again rather than kept from the test above, so a change made by
    // the calls in between is not written over. Two classes lose the centring bit and every other
    // class gains it, whatever the bit was before.
    const gpr word = mips::lw(rdram, option_word);
    mips::sw(rdram, option_word,
             k == kind_class_uncentred_a || k == kind_class_uncentred_b ? word & ~gpr{option_centring} : word | option_centring);
    support::call(rdram, ctx, ovl0_func_8009F6D0, {s});
    mips::sb(rdram, addr(FlightGlobals::auto_level_flag), 0);
    mips::sb(rdram, s + field(S::normals_held), 0);
}

// The four bindings are ORed into the halfword, not assigned to it, so bits that were there
// already stay. With 0x0001 in place and bindings of 0x0010, 0x0020, 0x0040 and 0x0080, the result
// is 0x00F1.
[[gnu::noinline]] void ovl0_func_800A4D84(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A4D84");
    const gpr s = state_of("ovl0_func_800A4D84", ctx->r[mips::a0]);
    const std::uint32_t j = lo32(mips::lw(rdram, s + field(S::object_index)));
    const gpr binding = addr(CameraGlobals::camera_button_bindings + CameraGlobals::binding_size * j);
    const gpr combined = addr(MissionInput::pad_lock_masks + 2 * j);
    for (std::uint32_t mask : {CameraGlobals::first_locked_mask, CameraGlobals::first_person_mask, CameraGlobals::cycle_mask,
                               CameraGlobals::fire_mode_mask})
        mips::sh(rdram, combined, mips::lhu(rdram, combined) | mips::lhu(rdram, binding + mask));
}

// a0 is the state and a1 the level. The level is compared as unsigned, so -1 becomes 0xFFFFFFFF
// and is refused along with those that are too large. The early return still gives back the stack
// frame, through the destructor of frame.
[[gnu::noinline]] void ovl0_func_800A54D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A54D8");
    constexpr const char* routine = "ovl0_func_800A54D8";
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr s = state_of(routine, ctx->r[mips::a0]);
    const std::uint32_t n = lo32(ctx->r[mips::a1]);
    // A level past the table would hand the service whatever follows it.
    if (n >= VibrationPatternTable::count) {
        std::printf("[aesk] %s: vibration level %u has no pattern (%u patterns); nothing is started\n", routine, n,
                    VibrationPatternTable::count);
        std::fflush(stdout);
        return;
    }
    translated::mission_player::vibrate(rdram, ctx, s, n);
}

// Only an immediate repeat is dropped: the requests A, A, B, A speak A, B, A. The voice-line table
// is not consulted, so a clip already marked as played can still be spoken here.
[[gnu::noinline]] void ovl0_func_800A55DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A55DC");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t clip = lo32(ctx->r[mips::a0]);
    const std::uint32_t flags = lo32(ctx->r[mips::a1]) & 0xFFFF;
    if (clip == lo32(mips::lw(rdram, addr(FlightGlobals::last_voice_clip))) || clip == kind_silent_clip) return;
    support::call(rdram, ctx, func_8005B934, {clip, kind_voice_level, 0, flags});
    started(rdram, clip, K::guarded_voice_pause);
}

namespace translated::mission_kinds {

// Returns true only when the voice was requested. A clip in the table is spoken once until
// ovl0_func_800A572C clears its byte. A clip outside the table has no byte to mark, so it is
// spoken on each call. The last clip is not compared here.
bool speak_once(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t clip, std::uint32_t flags, std::uint32_t pause) {
    if (clip == kind_silent_clip) return false;
    const std::uint32_t k = voice_line(rdram, clip);
    if (k < VoiceLineTable::count) {
        const gpr played = addr(VoiceLineTable::played + k);
        if (mips::lbu(rdram, played) != 0) return false;
        mips::sb(rdram, played, 1);
    }
    // Both conditions are needed for the louder level: the one loud clip, and a mission other than
    // mission_second_voices.
    const bool loud = mips::lbu(rdram, addr(game_mission_index)) != mission_second_voices && clip == kind_loud_clip;
    support::call(rdram, ctx, func_8005B934, {clip, loud ? kind_loud_voice_level : kind_voice_level, 0, flags});
    started(rdram, clip, pause);
    return true;
}

}  // namespace translated::mission_kinds

[[gnu::noinline]] void ovl0_func_800A5640(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A5640");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t clip = lo32(ctx->r[mips::a0]);
    const std::uint32_t flags = lo32(ctx->r[mips::a1]) & 0xFFFF;
    // The paths on which speak_once returns false call no routine through ctx, so this 0 is still
    // in v0 at the end. On the true path the voice call may change v0, which is why the 1 is
    // written afterwards.
    ctx->r[mips::v0] = 0;
    if (translated::mission_kinds::speak_once(rdram, ctx, clip, flags, K::once_voice_pause)) ctx->r[mips::v0] = 1;
}

// Makes a clip available to speak_once again. The last clip is left alone, so ovl0_func_800A55DC
// can still refuse the same clip as a repeat. A clip that is not in the table is ignored.
[[gnu::noinline]] void ovl0_func_800A572C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A572C");
    const std::uint32_t clip = lo32(ctx->r[mips::a0]);
    if (clip == kind_silent_clip) return;
    const std::uint32_t k = voice_line(rdram, clip);
    if (k < VoiceLineTable::count) mips::sb(rdram, addr(VoiceLineTable::played + k), 0);
}

[[gnu::noinline]] void ovl0_func_800A577C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A577C");
    constexpr const char* routine = "ovl0_func_800A577C";
    // a0 is an object index here, not a state pointer, so the offset is taken from the record's
    // start and does not go through field.
    const gpr push = support::checked(routine, addr(S::at(lo32(ctx->r[mips::a0])) + S::push), 12);
    const gpr v = support::checked(routine, ctx->r[mips::a1], 12);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, push + k, mips::lw(rdram, v + k));
}

[[gnu::noinline]] void ovl0_func_800A5878(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A5878");
    mips::set_fpr_s(ctx, 0, image(rdram, MissionAreaBounds::at(MissionAreaBounds::low)));
}

// Gives 1 for a free channel and 0 for a busy one. Busy takes both the busy mode and a value above
// the threshold; a value equal to the threshold, or any other mode, gives 1. Only the low byte of
// a0 counts, so 0x103 asks about channel 3.
[[gnu::noinline]] void ovl0_func_800A6EEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A6EEC");
    const std::uint32_t n = lo32(ctx->r[mips::a0]) & 0xFF;
    const bool busy = mips::lw(rdram, addr(KindChannels::modes + 4 * n)) == KindChannels::busy_mode &&
                      support::load_float(rdram, addr(KindChannels::values + 4 * n)) > image(rdram, K::channel_threshold);
    ctx->r[mips::v0] = busy ? 0 : 1;
}

[[gnu::noinline]] void ovl0_func_800A8C18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A8C18");
    // The stack arguments are found relative to the caller's sp, so they have to be read before
    // the frame below moves it.
    const gpr cosine = support::stack_arg(rdram, ctx, 0), speed = support::stack_arg(rdram, ctx, 1);
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    // Passes the caller's arguments on with a 0 added as the third stack word, and keeps the low
    // 16 bits of the answer.
    const gpr found = support::call(rdram, ctx, ovl0_func_800A7A58,
                                    {ctx->r[mips::a0], ctx->r[mips::a1], lo32(ctx->r[mips::a2]) & 0xFFFF, ctx->r[mips::a3]},
                                    {cosine, speed, 0});
    ctx->r[mips::v0] = lo32(found) & 0xFFFF;
}

// The low byte's lowest set bit, or else the high byte's highest. A mask
// without a bit (an action nobody bound) gives 0, so that no caller indexes
// past the player's per-button table.
[[gnu::noinline]] void ovl0_func_800B099C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B099C");
    const std::uint32_t mask = lo32(ctx->r[mips::a0]) & 0xFFFF;
    std::uint32_t bit = 0;
    // 0x0014 gives 2 and 0x0300 gives 9. A mask with bits in both bytes is settled by the low one:
    // 0x0180 gives 7, not 8.
    if ((mask & 0xFF) != 0) {
        while ((mask & (1u << bit)) == 0) ++bit;
    } else if (mask != 0) {
        // Counting down from 15 ends by bit 8 at the latest, since this branch is reached only
        // when the high byte has a bit set.
        bit = 15;
        while ((mask & (1u << bit)) == 0) --bit;
    }
    ctx->r[mips::v0] = bit;
    ctx->r[mips::v1] = bit;
}
