// The main menu's sound set-up, its background and emblem models, the
// two-part label and the tear-down's wait and release.
#include <string>

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/game_text.h"
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "pictures/pictures.h"
#include "records/assets.h"
#include "records/audio.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/model_mesh.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using namespace translated::records;

namespace translated::main_menu {

// Gives a non-zero value back unchanged, so it can wrap a lookup in place. On zero it builds a
// message from what, the text at name in quotes (read with a limit of 32) and "at", and stops the
// named routine. There is no return after the stop, so the code relies on the stop not coming
// back.
gpr required(std::uint8_t* rdram, const char* routine, gpr value, const char* what, std::uint32_t name) {
    if (value != 0) return value;
    const std::string text = std::string(what) + " \"" + translated::support::game_text(rdram, addr(name), 32) + "\" at";
    translated::support::stop(routine, text.c_str(), name);
}

}  // namespace translated::main_menu

using translated::main_menu::required;

void ovl1_func_800BB4A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB4A0");
    // Just the low byte counts: 0x100 reads as 0 and skips the second call, 0x101 makes it. It is
    // read first because the calls below take their arguments in the same registers.
    const std::uint32_t release = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, ovl1_func_800A5030, {});
    if (release != 0) call(rdram, ctx, func_8005C334, {});
}

void ovl1_func_800BB4D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB4D8");
    using M = MainMenuSound;
    const Frame frame(rdram, ctx, 24, 20);
    // The job id is loaded from memory at this point, so it must have been stored before the
    // sounds are opened.
    translated::frontend_shared::open_menu_sounds(rdram, ctx, M::sound_set, mips::lw(rdram, addr(main_job_id)), M::data_file);
    translated::frontend_shared::start_menu_echo(rdram, ctx, M::effect, 155, 65);
}

// Writes the label into the caller's buffer from two texts, one fixed and one chosen by the pad
// layout. No size is passed along, so the buffer must have room for both texts, whatever the
// format adds and the closing zero.
void ovl1_func_800BB740(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB740");
    using L = MainMenuLabel;
    const gpr buffer = ctx->r[mips::a0];
    const Frame frame(rdram, ctx, 32, 28);
    std::uint32_t layout = mips::lbu(rdram, addr(GameProgress::address + GameProgress::pad_layout));
    // The byte comes from the save file: a layout with no text of its own
    // reads as the first.
    if (layout >= L::settings) layout = 0;
    const gpr fixed = call(rdram, ctx, func_8004D09C, {L::fixed_text});
    // The settings' texts have consecutive ids, so layout 2 takes first_setting_text + 2. The
    // clamp above keeps the id inside that run.
    const gpr setting = call(rdram, ctx, func_8004D09C, {L::first_setting_text + layout});
    // One language puts the fixed text before the setting and the others put it after. The format
    // stays the same and just the two arguments swap.
    const bool fixed_first = mips::lbu(rdram, addr(text_language)) == L::fixed_first_language;
    call(rdram, ctx, sprintf_vantor,
         {buffer, addr(L::format), fixed_first ? fixed : setting, fixed_first ? setting : fixed});
}

// Sets up both models: the first here, the second through the routine below, so a caller needs
// this one call. The asset call precedes the instance call, whose zero result stops the routine
// before anything is stored.
void ovl1_func_800BB914(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB914");
    using M = MainMenuModels;
    const Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_8004DCEC, {addr(M::first_asset), 0, 0, 0});
    const gpr instance = required(rdram, "ovl1_func_800BB914", call(rdram, ctx, func_8004E714, {addr(M::first_model)}),
                                  "no instance of the model", M::first_model);
    mips::sw(rdram, addr(M::first), instance);
    call(rdram, ctx, func_80050DC0, {instance, 0, M::first_flags, 0});
    call(rdram, ctx, ovl1_func_800BB97C, {});
    call(rdram, ctx, ovl1_func_800B01E8, {1, 0});
}

void ovl1_func_800BB97C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB97C");
    using M = MainMenuModels;
    const Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_8004DCEC, {addr(M::second_asset), 0, 0, 0});
    const gpr instance = required(rdram, "ovl1_func_800BB97C", call(rdram, ctx, func_8004E714, {addr(M::second_model)}),
                                  "no instance of the model", M::second_model);
    mips::sw(rdram, addr(M::second), instance);
    call(rdram, ctx, func_80050DC0, {instance, 0, M::second_flags, 0});
    // The part is looked up by name inside the new instance, and a zero result stops here, before
    // its mesh pointer is read.
    const gpr part = required(rdram, "ovl1_func_800BB97C",
                              call(rdram, ctx, func_80050C98, {instance, addr(M::second_part), 0}), "no part named",
                              M::second_part);
    const gpr entry = translated::support::checked("ovl1_func_800BB97C", mips::lw(rdram, part + ModelNode::meshes),
                                                   ModelMesh::size);
    // The part's mesh record points on to a shared one, and the flag goes on that. Each pointer is
    // checked for a whole record before it is followed.
    const gpr mesh = translated::support::checked("ovl1_func_800BB97C", mips::lw(rdram, entry + ModelMesh::shared),
                                                  ModelMesh::size);
    // The flag is ORed in, so the mesh's other flags survive and setting it twice changes nothing.
    mips::sw(rdram, mesh + ModelMesh::flags, mips::lw(rdram, mesh + ModelMesh::flags) | M::part_material_flag);
}
