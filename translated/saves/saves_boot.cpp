// The boot the main loop runs once before its endless loop: blank frames
// while the file system comes up, the save device set up from the game's
// layout file, the save data read or made new, and the progress record
// filled from it.
#include <cstdio>

#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "records/math_records.h"
#include "saves/saves.h"
#include "saves/saves_local.h"
#include "system/system_files.h"
#include "system/system_saves.h"

using namespace translated::records;
using namespace translated::saves;
using mips::addr;
using mips::gpr;
namespace support = translated::support;

namespace {

constexpr std::int32_t frame_size = 0x80;
constexpr std::int32_t ra_slot = 0x7C;
// The view takes 92 bytes from 0x18 and so ends at 0x74, below the return-address slot at 0x7C. A
// larger view needs a larger frame.
constexpr std::int32_t view_at = 0x18;
constexpr std::uint32_t view_size = 92;
constexpr std::uint32_t first_blank_frames = 36;
constexpr std::uint32_t second_blank_frames = 12;
// An emulated address, not a C++ pointer, because it travels to the device set-up in an argument
// register.
constexpr std::uint32_t device_callback = 0x80063B84;

void blank_frame(std::uint8_t* rdram, RegisterContext* ctx, gpr view) {
    support::call(rdram, ctx, func_80003724, {});
    support::call(rdram, ctx, func_8001277C, {});
    support::call(rdram, ctx, func_800097C4, {});
    support::call(rdram, ctx, func_80011394, {view});
    support::call(rdram, ctx, func_80009E3C, {});
    support::call(rdram, ctx, func_8000A3A8, {});
}

void prepare_view(std::uint8_t* rdram, RegisterContext* ctx, gpr view) {
    // The view lies in stack memory with leftover contents, so it is cleared before any field is
    // set; fields not filled below stay 0.
    for (std::uint32_t i = 0; i < view_size; i += 4) mips::sw(rdram, view + i, 0);
    mips::sw(rdram, view + view_record::aspect_numerator, 320);
    mips::sw(rdram, view + view_record::aspect_denominator, 224);
    // The centre is half of 320 by 224.
    mips::sw(rdram, view + view_record::centre_x, 160);
    mips::sw(rdram, view + view_record::centre_y, 112);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Copied as raw words, so the float bits arrive unchanged.
        mips::sw(rdram, view + view_record::field_of_view + 4 * i, mips::lw(rdram, addr(boot_view_floats + 4 * i)));
    }
    support::call(rdram, ctx, func_80017E0C, {view + view_record::matrix});
    support::call(rdram, ctx, func_80012998, {0, 0, 0});
}

// The save device from the game's layout file; false when it is not ready.
bool set_up_device(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr layout = support::call(rdram, ctx, func_800592AC, {addr(save_layout_file_name)});
    if (layout == 0) {
        // Without its layout the device cannot be told what it holds: the
        // game runs on with new data that it never reads back.
        std::printf("[aesk] func_80062380: the save layout file could not be read; nothing is saved\n");
        return false;
    }
    // The status is kept in a local because the next call replaces v0, and the layout is handed to
    // func_8000227C only once the device set-up has used it.
    const gpr status = support::call(rdram, ctx, func_80006A68, {layout, device_callback});
    support::call(rdram, ctx, func_8000227C, {layout});
    // Only the low byte counts: a status of 0x100 would mean not ready.
    return (status & 0xFF) != 0;
}

}  // namespace

namespace translated::saves {

// Runs between the two groups of blank frames. The record is cleared before its defaults go in,
// since the reverse order would wipe them.
void boot_save_data(std::uint8_t* rdram, RegisterContext* ctx) {
    clear(rdram, SaveRecord::address, SaveRecord::size);
    support::call(rdram, ctx, func_80062FC8, {});
    const gpr handle = support::call(rdram, ctx, func_80004F24, {addr(boot_file_system_name)});
    set_word(rdram, game_mission_file, mips::lo32(handle));
    // Cleared before the device set-up, because the byte is tested right after it and a request
    // raised in between must not be lost.
    set_byte(rdram, save_fresh_request, 0);
    set_byte(rdram, save_writer_launched, 0);
    // A failed set-up is recorded in the state byte but does not end the boot; the steps below
    // still run.
    if (!set_up_device(rdram, ctx)) set_byte(rdram, save_state_byte, 1);

    bool fresh = byte_at(rdram, save_fresh_request) == 1;
    if (!fresh) {
        // The mark is tested only after a read that succeeded. A failed read or a wrong mark leads
        // to new data.
        fresh = (support::call(rdram, ctx, func_80063BD8, {}) & 0xFF) == 0 ||
                (support::call(rdram, ctx, func_80063E44, {}) & 0xFF) != 0;
    }
    if (fresh) {
        support::call(rdram, ctx, func_80063758, {});
        // Reset once the new data exists, so the request is not left standing.
        set_byte(rdram, save_fresh_request, 0);
    }

    // The handle was stored as 32 bits and is sign-extended again for the 64-bit register:
    // 0x80200000 becomes 0xFFFFFFFF80200000.
    support::call(rdram, ctx, func_800050C4, {mips::sx32(word_at(rdram, game_mission_file))});
    set_byte(rdram, game_cutscene_active, 0);
    set_byte(rdram, game_frontend_active, 0);
    set_byte(rdram, game_cutscene_after_mission, 0);
    set_byte(rdram, game_cutscene_variant, 0);
    set_byte(rdram, GamePlayState::address + GamePlayState::boot_screens, 1);
    set_byte(rdram, GamePlayState::address + GamePlayState::menu_entry, 0);
}

void boot_progress(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr present = support::call(rdram, ctx, func_8006EA44, {0});
    // Input counts as off when the low byte of the answer is 0.
    set_byte(rdram, ProgressRecord::address + ProgressRecord::input_off, (present & 0xFF) == 0 ? 1 : 0);
    support::call(rdram, ctx, func_80062AA4, {});
}

}  // namespace translated::saves

// The view lives in this stack frame and serves all 36 + 12 blank frames. The progress record is
// filled last, since it is copied from the save image that `boot_save_data` has read or made.
[[gnu::noinline]] void func_80062380(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80062380");
    const support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr view = frame.slot(view_at);
    prepare_view(rdram, ctx, view);
    for (std::uint32_t i = 0; i < first_blank_frames; ++i) blank_frame(rdram, ctx, view);
    boot_save_data(rdram, ctx);
    for (std::uint32_t i = 0; i < second_blank_frames; ++i) blank_frame(rdram, ctx, view);
    boot_progress(rdram, ctx);
}
