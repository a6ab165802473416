// The mission's set-up: every engine service the mission needs built in
// its order, the mission globals cleared, the single view made ready, the
// player's assets loaded and its tasks created.
#include "mission_frame/mission_frame.h"

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "effect_tasks/effect_tasks.h"
#include "effects/effects.h"
#include "frame/frame_services.h"
#include "ground_sprites/ground_sprites.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_hud/mission_hud.h"
#include "mission_core/mission_core.h"
#include "mission_music/mission_music.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/mission_core.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"
#include "records/terrain.h"
#include "saves/saves.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "shots/shots.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"
#include "text/text.h"
#include "texture_files/texture_files.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using M = MissionFrame;
using S = MissionSetUp;

// The byte comes back widened without a sign, so values from 128 up stay positive when they are
// used as an index.
gpr progress_byte(std::uint8_t* rdram, std::uint32_t field) { return mips::lbu(rdram, addr(GameProgress::address + field)); }

// Tasks made here share one priority and differ in handler, argument and flags. The handle is
// returned in full, and the callers that keep it store it as a half-word.
gpr create_task(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handler, gpr argument, std::uint32_t flags) {
    return support::call(rdram, ctx, func_800373BC, {handler, argument, flags, S::task_priority});
}

// The bytes the progress record carries over from the front end (or a
// save) index the mission's tables: each is held to its table first.
void check_progress(std::uint8_t* rdram) {
    static constexpr const char* routine = "ovl0_func_800EBE10";
    const std::uint32_t selection = mips::lo32(progress_byte(rdram, GameProgress::scene_variant));
    // A count is the first bad value, so the test is for equal or more: with a count of 4, 3
    // passes and 4 stops. The setting below is compared with its last good value, so there the
    // test is for more.
    if (selection >= S::selection_count) support::stop(routine, "a player selection past the selection tables:", selection);
    const std::uint32_t mission = mips::lo32(progress_byte(rdram, GameProgress::mission_index));
    if (mission >= S::mission_count) support::stop(routine, "a mission number past the missions:", mission);
    const std::uint32_t setting = mips::lo32(progress_byte(rdram, GameProgress::mission_setting));
    if (setting > S::last_setting) support::stop(routine, "a mission setting past the settings:", setting);
}

// The name formatted into the frame's buffer and loaded.
void load_named(std::uint8_t* rdram, RegisterContext* ctx, gpr buffer, std::initializer_list<gpr> format_args, gpr how, gpr flags) {
    // The first of the format arguments must be the buffer itself, since it is where the text is
    // written and the load then reads the name from it. The formatting has no limit, so the name
    // must fit in name_room.
    support::call(rdram, ctx, sprintf_vantor, format_args);
    support::call(rdram, ctx, func_8004DCEC, {buffer, 0, how, flags});
}

}  // namespace

// The centre of the play area is worked out for any mission. After that the scene mission takes a
// fixed path with its own task, and other missions load what the player selected, as long as the
// player is active.
void ovl0_func_800ED280(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED280");
    constexpr std::int32_t name_slot = 0x18;
    constexpr std::int32_t argument_slot = name_slot + S::name_room;
    constexpr std::int32_t ra_slot = argument_slot + 8;
    // The argument is taken before any call, since calls reuse the registers. It is the address of
    // an array of selection words, one for each player.
    const gpr selections = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, ra_slot + 8, ra_slot);
    const gpr name = frame.slot(name_slot);
    const gpr argument = frame.slot(argument_slot);

    const gpr map = addr(TerrainMap::address);
    const float k = support::image_float(rdram, S::map_centre_fraction);
    const float min_x = support::load_float(rdram, map + TerrainMap::min_x);
    const float min_z = support::load_float(rdram, map + TerrainMap::min_z);
    // The centre is the lower edge plus a fraction of the width, and z is done the same way. If
    // the fraction were 0.5, edges at -1000 and 3000 would give 1000. The height is set to 0.
    support::store_float(rdram, addr(PlayAreaCentre::x), min_x + (support::load_float(rdram, map + TerrainMap::max_x) - min_x) * k);
    support::store_float(rdram, addr(PlayAreaCentre::y), 0.0f);
    support::store_float(rdram, addr(PlayAreaCentre::z), min_z + (support::load_float(rdram, map + TerrainMap::max_z) - min_z) * k);

    constexpr std::uint32_t player = 0;  // the one player record
    const gpr record = addr(ObjectStateRecord::at(player));
    // This path does not look at the active byte or at the selections. It uses the first craft
    // name in the table, and both tasks get the same argument word of 0.
    if (mips::lw(rdram, addr(mission_number)) == S::scene_mission) {
        mips::sw(rdram, record + ObjectStateRecord::lookup_value, 0);
        load_named(rdram, ctx, name, {name, addr(S::scene_name_format)}, 0, 0);
        mips::sw(rdram, argument, 0);
        create_task(rdram, ctx, S::scene_handler, argument, S::scene_task_flags);
        load_named(rdram, ctx, name, {name, addr(S::craft_name_format), mips::lw(rdram, addr(S::craft_names))}, 0, 0);
        // The craft's file is loaded before its task is made, and the handle is kept in the
        // player's record. The other path keeps the same order.
        mips::sh(rdram, record + ObjectStateRecord::craft_task, create_task(rdram, ctx, S::craft_handler, argument, S::task_flags));
        return;
    }

    // Without an active player nothing is loaded and no task is made, but the centre above has
    // been set.
    if (mips::lbu(rdram, record + ObjectStateRecord::active) == 0) return;
    // The selection indexes four tables below with no test of its own. It is in range because
    // ovl0_func_800EBE10 checks the progress byte before passing it on.
    const std::uint32_t selection = mips::lo32(mips::lw(rdram, selections + 4 * player));
    mips::sw(rdram, record + ObjectStateRecord::lookup_value, selection);
    const gpr model = mips::lw(rdram, addr(S::model_names + 4 * selection));
    // The file is loaded when this routine answers 0 for the name; another answer skips the load
    // and the formatting with it.
    if (support::call(rdram, ctx, func_8004E608, {model}) == 0) {
        support::call(rdram, ctx, sprintf_vantor,
                      {name, addr(S::model_name_format), addr(selection == S::other_prefix_selection ? S::other_prefix : S::prefix), model});
        if (selection == S::code_name_selection &&
            (mips::lw(rdram, addr(GameProgress::address + GameProgress::second_flags)) & code_other_craft_name) != 0) {
            // With the code on, a fixed name is copied over the one just formatted, so the copy
            // must come after the formatting and before the load.
            for (std::uint32_t i = 0; i < S::code_name_size; ++i) mips::sb(rdram, name + i, mips::lbu(rdram, addr(S::code_name) + i));
        }
        support::call(rdram, ctx, func_8004DCEC, {name, 0, S::model_load_how, S::model_load_flags});
    }
    support::store_float(rdram, argument, 0.0f);  // the player's index
    // The table holds the addresses of the handlers, so the selection decides which routine runs
    // the player.
    create_task(rdram, ctx, mips::lo32(mips::lw(rdram, addr(S::player_handlers + 4 * selection))), argument, S::task_flags);
    const gpr craft = mips::lw(rdram, addr(S::craft_names + 4 * selection));
    if (support::call(rdram, ctx, func_8004E608, {craft}) == 0) {
        load_named(rdram, ctx, name, {name, addr(S::craft_name_format), craft}, S::model_load_how, S::model_load_flags);
    }
    // The task is made whether or not the craft's file had to be loaded just now.
    mips::sh(rdram, record + ObjectStateRecord::craft_task, create_task(rdram, ctx, S::craft_handler, argument, S::task_flags));
}

// The progress bytes are checked first, then the services are built, the mission's globals
// cleared, and the player and tasks made. Later parts read what earlier ones stored, above all the
// mission number and the flags, so the blocks cannot be moved freely.
void ovl0_func_800EBE10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBE10");
    check_progress(rdram);
    constexpr std::int32_t selections_slot = 0x18;
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    const gpr flags = addr(mission_flags);
    const gpr progress_flags = addr(GameProgress::address + GameProgress::flags);
    if ((mips::lw(rdram, progress_flags) & (progress_menu_mission | progress_recorded_mode)) != 0) {
        support::call(rdram, ctx, func_80003B90, {1});  // a demo's random numbers as recorded
    }
    support::call(rdram, ctx, func_80035930, {});
    support::call(rdram, ctx, func_80037124, {});
    support::call(rdram, ctx, func_80053E30, {});
    support::call(rdram, ctx, func_8004DBE0, {});
    support::call(rdram, ctx, func_80012988, {1});
    support::call(rdram, ctx, func_8004C218, {S::animation_entries});
    support::call(rdram, ctx, func_8004C454, {});
    support::call(rdram, ctx, func_8005AE00, {});
    support::call(rdram, ctx, ovl0_func_800EBAEC, {});
    support::call(rdram, ctx, ovl0_func_800DDF98, {});
    support::call(rdram, ctx, ovl0_func_800EBCF4, {});
    support::call(rdram, ctx, func_800376E0, {});
    support::call(rdram, ctx, func_800610F8, {});
    support::call(rdram, ctx, func_80012A50, {1});
    // Blending is turned on first and then off again when the screen's colour depth is above the
    // limit; a depth equal to the limit keeps it. The second setting is changed just in the deeper
    // case.
    if (mips::lh(rdram, addr(BootConfig::address + BootConfig::bits_per_pixel)) > S::deepest_blended_colour) {
        support::call(rdram, ctx, func_80012A50, {0});
        support::call(rdram, ctx, func_80012A78, {0});
    }
    support::call(rdram, ctx, func_8004D080, {addr(S::text_file_name)});
    support::call(rdram, ctx, func_8004D230, {});
    // The selection is read once and serves three times: for the place of the text box, for the
    // locked buttons and for the player's assets.
    const std::uint32_t selection = mips::lo32(progress_byte(rdram, GameProgress::scene_variant));
    support::call(rdram, ctx, func_8004DA40,
                  {selection == S::box_left_selection ? 0 : gpr{S::box_x}, gpr{S::box_y}});

    // The mission starts in play with no request waiting and no flag set. The blank frames are 0
    // here, and the run loop sets its own count before its first frame.
    mips::sw(rdram, addr(CameraGlobals::mission_end_code), M::phase_play);
    mips::sw(rdram, addr(CameraGlobals::mission_event_flags), 0);
    mips::sw(rdram, flags, 0);
    mips::sw(rdram, addr(M::blank_frames), 0);
    mips::sw(rdram, addr(mission_setting_index), progress_byte(rdram, GameProgress::mission_setting));
    // The progress bytes are widened into words of their own. The number must be stored before the
    // flags below are chosen and before ovl0_func_800ED280 runs, since both read it from here.
    mips::sw(rdram, addr(mission_number), progress_byte(rdram, GameProgress::mission_index));
    support::call(rdram, ctx, func_80063470, {});
    support::call(rdram, ctx, func_80063884, {});

    const gpr mission = mips::lw(rdram, addr(mission_number));
    // These bits are added to the flags cleared above, so that clearing must stay ahead of them.
    if (mission == S::bare_mission) mips::sw(rdram, flags, mips::lw(rdram, flags) | mission_flag_bare);
    if (mission == S::scene_mission) mips::sw(rdram, flags, mips::lw(rdram, flags) | mission_flag_scene);
    // The flag has the opposite sense of the option: it is set when the option's bit is clear. The
    // old bit is removed first, so the result depends on the option alone.
    const bool option_clear = (mips::lw(rdram, addr(CameraGlobals::option_words)) & S::flagged_option) == 0;
    mips::sw(rdram, flags, (mips::lw(rdram, flags) & ~mission_flag_option_off) | (option_clear ? mission_flag_option_off : 0));

    mips::sb(rdram, addr(CameraGlobals::camera_hold_flag), 0);
    mips::sb(rdram, addr(MissionSetUpBytes::first), 0);
    mips::sb(rdram, addr(MissionSetUpBytes::third), 0);
    mips::sh(rdram, addr(MissionSetUpBytes::second), 0);
    // This is a half-word store, so the byte after the flag is cleared along with it. The handlers
    // read the flag as a single byte.
    mips::sh(rdram, addr(CameraGlobals::free_camera_flag), 0);
    mips::sw(rdram, addr(M::update_frame_counter), 0);
    mips::sw(rdram, addr(game_frame_counter), 0);
    // The script's variables come in two arrays with the same number of entries. The first has
    // four bytes to an entry and the second has one, hence the two sizes.
    support::call(rdram, ctx, memset_guess, {addr(MissionVariables::words), 0, 4 * MissionVariables::count});
    support::call(rdram, ctx, memset_guess, {addr(MissionVariables::bytes), 0, MissionVariables::count});

    support::call(rdram, ctx, func_8004CDF0, {});
    support::call(rdram, ctx, ovl0_func_800B054C, {});
    const gpr bindings = addr(CameraGlobals::camera_button_bindings);
    const gpr mask = addr(MissionInput::pad_lock_masks);
    // New locks are added to those already in the mask. A mask of 0x0100 and a binding of 0x0020
    // give 0x0120. The bindings are read from memory, so the mask follows the buttons the player
    // has assigned.
    std::uint32_t buttons = mips::lhu(rdram, mask);
    for (std::uint32_t binding : S::locked_bindings) buttons |= mips::lhu(rdram, bindings + binding);
    // One selection keeps this last button free; for the others it is locked too.
    if (selection != S::unlocked_selection) buttons |= mips::lhu(rdram, bindings + S::selection_binding);
    mips::sh(rdram, mask, buttons);

    support::call(rdram, ctx, func_8004AAFC, {});
    support::call(rdram, ctx, func_8004745C, {});
    // The first preset camera is prepared just when the view is active.
    if (mips::lbu(rdram, addr(CameraViewRecord::address + CameraViewRecord::active)) != 0) {
        const gpr bank = addr(PresetCameraBank::at(0, 0));
        mips::sw(rdram, bank + CameraRecord::target, S::camera_target);
        mips::sh(rdram, bank + CameraRecord::flags, mips::lhu(rdram, bank + CameraRecord::flags) & ~S::camera_flag_cleared);
        support::call(rdram, ctx, func_8004A778, {bank, addr(S::camera_start), addr(S::camera_start)});
        // The kind is written after func_8004A778 has worked on the camera, so that call cannot
        // replace it.
        mips::sh(rdram, bank + CameraRecord::kind, S::camera_kind);
    }
    support::call(rdram, ctx, func_8005604C, {});
    // The inner call runs first and its result is the argument of the outer one.
    support::call(rdram, ctx, func_8003C758, {support::call(rdram, ctx, func_800600B0, {})});
    // The run loop's draw sends its message to this handle. The terrain task gets no argument,
    // unlike the player's tasks.
    mips::sh(rdram, addr(M::view_task), create_task(rdram, ctx, TerrainPassData::task_handler, 0, TerrainPassData::sky_flags));

    const gpr selections = frame.slot(selections_slot);
    // The selection is put in a stack word because the callee expects the address of an array.
    // With one player, that array has one entry.
    mips::sw(rdram, selections, selection);
    support::call(rdram, ctx, ovl0_func_800ED280, {selections});

    support::call(rdram, ctx, ovl0_func_800B57FC, {});
    support::call(rdram, ctx, func_8005B4E0, {0, progress_byte(rdram, GameProgress::volumes + S::speech_volume)});
    support::call(rdram, ctx, func_8005AF08, {});
    support::call(rdram, ctx, ovl0_func_800E0B08, {});
    support::call(rdram, ctx, ovl0_func_800E1654, {});
    support::call(rdram, ctx, func_8008D91C, {S::start_sound_level, S::start_sound_ms, S::start_sound_buses});

    // The clocks and the script's float slots start from zero together, and the run loop's update
    // then adds the same step to all of them.
    support::store_float(rdram, addr(M::mission_elapsed), 0.0f);
    support::store_float(rdram, addr(M::mission_clock), 0.0f);
    for (std::uint32_t i = 0; i < MissionScript::flag_count; ++i) support::store_float(rdram, addr(MissionScript::float_slots) + 4 * i, 0.0f);
    const gpr statistics = addr(mission_statistics_record);
    for (std::uint32_t field : {MissionStatistics::elapsed_whole, MissionStatistics::shot_count, MissionStatistics::hit_count}) {
        mips::sw(rdram, statistics + field, 0);
    }
    // The remaining counts are narrower than the three above: a half-word and two bytes. Clearing
    // them as words would also wipe the fields beside them.
    mips::sh(rdram, statistics + MissionStatistics::side1_destroyed_count, 0);
    mips::sb(rdram, statistics + MissionStatistics::script_value, 0);
    mips::sb(rdram, statistics + MissionStatistics::items_collected, 0);

    support::call(rdram, ctx, ovl0_func_800B5878, {});
    support::call(rdram, ctx, func_8003EED8, {addr(S::named_record)});
    support::call(rdram, ctx, ovl0_func_800B8B80, {});
    support::call(rdram, ctx, func_8006E5C0, {});
    // The number is read again from memory, and the bare mission goes without this texture room.
    if (mips::lw(rdram, addr(mission_number)) != S::bare_mission) support::call(rdram, ctx, func_8003F4D4, {S::texture_room});
}
