// The front end's main loop: one screen after another, each on services
// set up afresh and torn down after it, the next screen chosen from what
// the last one left in the progress record; and the small routines around
// it: the option code, the opening scene of a mission, and the two thin
// screens over the widget screens (mission list and carousel scene).
#include "common/routine_support.h"
#include "carousel/carousel.h"
#include "frontend/frontend.h"
#include "frontend/frontend_extras.h"
#include "frontend/frontend_text_screen.h"
#include "frontend/mission_outcome.h"
#include "display_list/display_list.h"
#include "entry_screen/entry_screen.h"
#include "main_loop/main_loop.h"
#include "main_menu/main_menu.h"
#include "memory_plan/memory_plan.h"
#include "menu_support/menu_support.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "saves/saves.h"
#include "sdk/sdk_routines.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "system/system_files.h"
#include "text/text.h"
#include "text_scene/text_scene.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using namespace translated::records;

namespace {

constexpr const char* main_routine = "ovl1_frontend_main_guess";

// These four helpers take plain 32-bit addresses and widen them with addr(), so the constants
// below can be passed as they are.
std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t address) { return mips::lo32(mips::lbu(rdram, addr(address))); }
void set_byte(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) { mips::sb(rdram, addr(address), value); }
std::uint32_t word_at(std::uint8_t* rdram, std::uint32_t address) { return mips::load_u32(rdram, addr(address)); }
void set_word(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) { mips::store_u32(rdram, addr(address), value); }

// These constants are addresses and not values; what they point at can change while a screen runs,
// so it is read again at each use.
constexpr std::uint32_t selection = GameProgress::address + GameProgress::mission_index;
constexpr std::uint32_t chosen_option = GameProgress::address + GameProgress::scene_variant;
constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;
constexpr std::uint32_t code_word = GameProgress::address + GameProgress::second_flags;
constexpr std::uint32_t unlock_word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
constexpr std::uint32_t boot_screens = GamePlayState::address + GamePlayState::boot_screens;

// The group byte of a mission's table word: any mission byte a save holds
// reads inside RDRAM or stops.
std::uint32_t group_of(std::uint8_t* rdram, const char* routine, std::uint32_t mission) {
    const gpr entry = translated::support::checked(
        routine, addr(cutscene_sequence_table + cutscene_sequence_entry * mission), cutscene_sequence_entry);
    return mips::lo32(mips::lbu(rdram, entry + cutscene_sequence_variant));
}

// Makes one request and then polls until the answer is not 0. There is no time limit, so the sound
// side must go on running during the loop.
void wait_for_sound(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, func_8008DA98, {});
    while (call(rdram, ctx, func_8008DAE0, {}) == 0) {
    }
}

// Builds the services for one screen. The sound must have finished and the display record must be
// filled before func_80001AC8, which is handed three addresses inside that record. The archive
// comes next, ahead of the string table that is loaded by name.
void set_up_screen(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t state) {
    wait_for_sound(rdram, ctx);
    translated::frontend::fill_display_record(rdram, state);
    call(rdram, ctx, func_80001AC8,
         {addr(BootConfig::address + BootConfig::display_mode), addr(BootConfig::address + BootConfig::buffers),
          addr(BootConfig::address + BootConfig::audio)});
    call(rdram, ctx, func_80035290, {frontend_arena_overlay});
    // The handle is kept in RDRAM because tear_down_screen needs it to close the archive.
    set_word(rdram, game_mission_file, mips::lo32(call(rdram, ctx, func_80004F24, {addr(frontend_archive_name)})));
    call(rdram, ctx, func_8005AE00, {});
    call(rdram, ctx, func_8004D080, {addr(frontend_string_table_name)});
    call(rdram, ctx, func_80063A64, {frontend_background_job});
    call(rdram, ctx, ovl1_func_800A5174, {});
}

// Undoes set_up_screen and has to run once for each set-up, even when no screen ran in between.
void tear_down_screen(std::uint8_t* rdram, RegisterContext* ctx) {
    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, func_8005B300, {});
    call(rdram, ctx, func_8004D0D4, {});
    // A 32-bit MIPS value sits sign-extended in a 64-bit register, hence the widening of the
    // stored word.
    call(rdram, ctx, func_800050C4, {mips::sx32(word_at(rdram, game_mission_file))});
    call(rdram, ctx, func_80063AA8, {});
    call(rdram, ctx, func_800352E8, {});
}

// What follows the main menu; the first rule that holds wins.
std::uint32_t after_main_menu(std::uint8_t* rdram, std::uint32_t& mode) {
    // Leaves at once and changes nothing: mode stays 11 and the progress bytes keep their values.
    // The other paths end by setting mode to 0, so a later visit to the menu receives 0.
    if (mode == 11) return frontend_leave;
    const std::uint32_t result = word_at(rdram, result_word);
    const std::uint32_t codes = word_at(rdram, code_word);
    std::uint32_t next;
    // Tested before the extras bit, so a menu mission wins when both are set.
    if (result & progress_menu_mission) {
        // The menu's byte is an index into the mission table and not a mission number. The mission
        // and its group byte are stored because the main routine computes the option code from
        // them after the loop.
        const std::uint32_t mission = byte_at(rdram, frontend_mission_table + byte_at(rdram, GameProgress::address + GameProgress::menu_mission));
        set_byte(rdram, selection, mission);
        set_byte(rdram, chosen_option, group_of(rdram, main_routine, mission));
        set_byte(rdram, GameProgress::address + GameProgress::mission_setting, 0);
        set_byte(rdram, boot_screens, 0);
        next = frontend_leave;
    } else if (result & progress_extras) {
        // The request is used up here. Left set, it would send the player back to the extras after
        // the next visit to the menu.
        set_word(rdram, result_word, result & ~(progress_extras | progress_menu_mission));
        set_byte(rdram, boot_screens, 0);
        next = 10;
    } else if (codes & code_after_ending_text) {
        // The bit itself stays set: state 8 tests it to learn that it was reached from the menu,
        // and clears it then.
        set_byte(rdram, boot_screens, 0);
        next = 8;
    } else if (codes & progress_special_mission) {
        set_byte(rdram, boot_screens, 0);
        next = frontend_leave;
    } else {
        // The ordinary way on: nothing special was asked for, so the mission list, state 1, comes
        // next.
        set_byte(rdram, GamePlayState::address + GamePlayState::run_ended, 0);
        set_byte(rdram, boot_screens, 0);
        set_byte(rdram, GamePlayState::address + GamePlayState::list_start, 0);
        next = 1;
    }
    mode = 0;
    return next;
}

// Calls ovl1_func_800BD6B8 and keeps the low byte; 255 means the mission has no opening scene.
std::uint32_t opening_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t mission) {
    return mips::lo32(call(rdram, ctx, ovl1_func_800BD6B8, {mission})) & 0xFF;
}

// One screen; v: the next state.
std::uint32_t run_screen(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t state, gpr fields, std::uint32_t& mode) {
    // Runs one of the list screens and stores the low byte of its answer at the given address, so
    // kinds 3, 4 and 5 differ only in title and destination.
    const auto text_list = [&](std::uint32_t kind, std::uint32_t title, std::uint32_t result) {
        set_byte(rdram, result, mips::lo32(call(rdram, ctx, ovl1_func_800BCC7C, {kind, addr(title)})));
    };
    // The usual path is 2 (menu), 1 (mission list), 0 (carousel), then 6 if the mission has an
    // opening, then out. Cancelling steps back one screen: 0 returns to 1, and 1 returns to 2.
    // States 4 and 5 run one after the other and join at 0.
    switch (state) {
        case 0:
            if (call(rdram, ctx, ovl1_func_800BD60C, {fields, 0, byte_at(rdram, selection)}) == 0) return 1;
            return opening_of(rdram, ctx, byte_at(rdram, selection)) != 255 ? 6 : frontend_leave_chosen;
        case 1: {
            if (call(rdram, ctx, ovl1_func_800BCB20, {fields, 0}) == 0) return 2;
            // Mission 16 goes past the carousel, so its option is set by hand to 7.
            // ovl1_func_800BD6B8 has no opening for 16, which leads straight to
            // frontend_leave_chosen, and ovl1_func_800BD4CC turns option 7 into code 255.
            constexpr std::uint32_t skips_carousel = 16;
            if (byte_at(rdram, selection) != skips_carousel) return 0;
            set_byte(rdram, chosen_option, 7);
            return opening_of(rdram, ctx, skips_carousel) != 255 ? 6 : frontend_leave_chosen;
        }
        case 2:
            call(rdram, ctx, ovl1_func_800AB350, {0, mode});
            set_byte(rdram, GameProgress::address + GameProgress::menu_visited, 0);
            return after_main_menu(rdram, mode);
        case 3:
            call(rdram, ctx, ovl1_func_800B6588, {0, addr(mission_statistics_record), byte_at(rdram, selection), mode});
            return frontend_leave;
        case 4:
            text_list(3, frontend_list_title_3, GameProgress::address + GameProgress::mission_setting);
            return 5;
        case 5:
            text_list(4, frontend_list_title_4, GameProgress::address + GameProgress::pad_layout);
            return 0;
        case 6:
            call(rdram, ctx, ovl1_func_800A8B80, {0, opening_of(rdram, ctx, byte_at(rdram, selection))});
            return frontend_leave_chosen;
        case 7:
            text_list(5, frontend_list_title_5, GameProgress::address + GameProgress::second_pad_layout);
            return frontend_leave_chosen;
        case 8: {
            call(rdram, ctx, ovl1_func_800B8098, {0});
            // Read after the screen has run, so changes it made to the word are kept when the bit
            // is cleared. With the bit set the menu follows; without it the front end ends.
            const std::uint32_t codes = word_at(rdram, code_word);
            if ((codes & code_after_ending_text) == 0) return frontend_leave;
            set_word(rdram, code_word, codes & ~code_after_ending_text);
            return 2;
        }
        case 9:
            call(rdram, ctx, ovl1_func_800B966C, {0});
            return frontend_leave;
        default: {  // 10
            call(rdram, ctx, ovl1_func_800B9EA0, {0});
            // The second-pass bit is dropped on each way out of the extras; the other bits of the
            // word stay as the screen left them.
            set_word(rdram, code_word, word_at(rdram, code_word) & ~progress_second_pass_bit);
            return (word_at(rdram, result_word) & progress_leave_after_extras) ? frontend_leave : 2;
        }
    }
}

}  // namespace

namespace translated::frontend {

// Copies the table entry of a state into the boot configuration, together with a few values that
// are the same for all states. The state must have an entry; the main routine stops on anything
// above frontend_leave before it gets here. The change is temporary: the main routine saves the
// record before the first call and restores it at the end.
void fill_display_record(std::uint8_t* rdram, std::uint32_t state) {
    const std::uint32_t e = FrontendDisplayEntry::at(state);
    const auto half = [&](std::uint32_t field) { return mips::lhu(rdram, addr(e + field)); };
    const auto byte = [&](std::uint32_t field) { return mips::lbu(rdram, addr(e + field)); };
    const gpr d = addr(BootConfig::address);
    mips::sh(rdram, d + BootConfig::width, half(FrontendDisplayEntry::width));
    mips::sh(rdram, d + BootConfig::height, half(FrontendDisplayEntry::height));
    mips::sh(rdram, d + BootConfig::bits_per_pixel, 16);
    mips::sb(rdram, d + BootConfig::frame_interval, byte(FrontendDisplayEntry::frame_interval));
    mips::sb(rdram, d + BootConfig::third_framebuffer, 0);
    mips::sw(rdram, d + BootConfig::audio_settings, half(FrontendDisplayEntry::audio_settings));
    mips::sb(rdram, d + BootConfig::audio_channels, byte(FrontendDisplayEntry::audio_channels));
    mips::sb(rdram, d + BootConfig::audio_arg2, byte(FrontendDisplayEntry::audio_arg2));
    mips::sb(rdram, d + BootConfig::audio_arg3, byte(FrontendDisplayEntry::audio_arg3));
    mips::sh(rdram, d + BootConfig::audio_arg4, half(FrontendDisplayEntry::audio_arg4));
    // The table holds sizes in KiB and the record holds bytes: 300 shifted left by 10 is 307200.
    mips::sw(rdram, d + BootConfig::size_c, mips::sll(half(FrontendDisplayEntry::size_c_kib), 10));
    // With the expanded memory flag at 1, size_e alone is doubled: an entry of 100 gives 204800
    // bytes in place of 102400.
    const unsigned e_shift = byte_at(rdram, expanded_memory_flag) == 1 ? 11 : 10;
    mips::sw(rdram, d + BootConfig::size_e, mips::sll(half(FrontendDisplayEntry::size_e_kib), e_shift));
    mips::sw(rdram, d + BootConfig::size_d, mips::sll(half(FrontendDisplayEntry::size_d_kib), 10));
    mips::sh(rdram, d + BootConfig::graphics_half_a, 1024);
    mips::sh(rdram, d + BootConfig::graphics_half_b, 512);
    mips::sh(rdram, d + BootConfig::top_margin, half(FrontendDisplayEntry::top_margin));
    mips::sh(rdram, d + BootConfig::bottom_margin, half(FrontendDisplayEntry::bottom_margin));
    mips::sw(rdram, d + BootConfig::flags, half(FrontendDisplayEntry::flags));
}

}  // namespace translated::frontend

// Takes the progress fields in a0, the first state in a1 and the menu's mode in a2. It saves the
// display record, runs screens until a leave state comes up, then stores the option code for the
// chosen mission and restores the record. Only the low bytes of a1 and a2 count.
void ovl1_frontend_main_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(main_routine);
    const gpr fields = ctx->r[mips::a0];
    const std::uint32_t first = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    std::uint32_t mode = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    // No screen and no way out above the last state: the cycle would set up
    // and tear down for ever.
    if (first > frontend_leave) translated::support::stop(main_routine, "front-end state above 12", first);
    translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr state_word = addr(frontend_state_word);
    mips::sh(rdram, state_word, first);
    set_byte(rdram, game_frontend_active, 1);
    // Must come before the loop, since the first set_up_screen overwrites the display record. The
    // arguments are destination, source and size; the matching call at the end swaps the first
    // two.
    call(rdram, ctx, func_80013944, {addr(frontend_display_save), addr(BootConfig::address), frontend_display_size});
    call(rdram, ctx, func_8006EA00, {});

    for (;;) {
        const std::uint32_t state = mips::lo32(mips::lhu(rdram, state_word));
        set_up_screen(rdram, ctx, state);
        // A leave state passed in as the first state runs no screen, but still gets a set-up and a
        // matching tear-down before the loop ends.
        if (state < frontend_leave_chosen) mips::sh(rdram, state_word, run_screen(rdram, ctx, state, fields, mode));
        tear_down_screen(rdram, ctx);
        // Read from RDRAM again after the tear-down, so the stored word decides what happens next
        // and not a local copy.
        const std::uint32_t next = mips::lo32(mips::lhu(rdram, state_word));
        if (next == frontend_leave_chosen || next == frontend_leave) break;
    }

    // Runs on every way out, whether or not the player chose a mission, and uses whatever the
    // selection and option bytes hold by then. The last argument, 0, picks the first upgrade byte.
    set_byte(rdram, GameProgress::address + GameProgress::option_code,
             mips::lo32(call(rdram, ctx, ovl1_func_800BD4CC, {byte_at(rdram, selection), byte_at(rdram, chosen_option), 0})));
    call(rdram, ctx, func_80013944, {addr(BootConfig::address), addr(frontend_display_save), frontend_display_size});
    set_byte(rdram, game_frontend_active, 0);
}

void ovl1_func_800BD6B8(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD6B8");
    const std::uint32_t mission = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    // The first mission of each group of five has an opening: 0, 5, 10 and 15 give 0 to 3.
    // Anything else stays at 255, as mission 7 does.
    std::uint32_t opening = 255;
    if (mission == 0) opening = 0;
    else if (mission == 5) opening = 1;
    else if (mission == 10) opening = 2;
    else if (mission == 15) opening = 3;
    ctx->r[mips::v0] = opening;
}

// Turns a mission, an option and a set of upgrade flags into the option code, returned in v0. 255
// means the option has no code.
void ovl1_func_800BD4CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD4CC");
    constexpr std::uint8_t codes[] = {5, 4, 2, 7, 6, 8, 255, 255, 8};
    const std::uint32_t mission = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t option = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    // Upgrade bytes lie 4 bytes apart, so a2 = 1 reads the byte 4 past the first. The whole
    // register is used, and checked() tests the resulting address.
    const gpr flags = translated::support::checked(
        "ovl1_func_800BD4CC",
        mips::addu(addr(ProgressRecord::address + ProgressRecord::upgrade_byte), mips::sll(ctx->r[mips::a2], 2)), 1);
    const std::uint32_t f = mips::lo32(mips::lbu(rdram, flags));
    // Options 6 and 7 map to 255 in the table, and 9 or more get 255 without reading past its end.
    std::uint32_t code = option < sizeof codes ? codes[option] : 255;
    // At most one rule applies, so a replaced code is not replaced again. Option 0 gives 5, or 8
    // with upgrade_code_8 set; for mission 8 it gives 1 and the upgrades are not looked at.
    if (mission == 8 && option == 0) code = 1;
    else if (code == 7 && (f & upgrade_code_9)) code = 9;
    else if (code == 5 && (f & upgrade_code_8)) code = 8;
    else if (code == 2 && (f & upgrade_code_3)) code = 3;
    ctx->r[mips::v0] = code;
    ctx->r[mips::a3] = code;
}

// Returns 0 whatever its arguments are.
void ovl1_func_800BD4C4(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD4C4");
    ctx->r[mips::v0] = 0;
}

// Runs the carousel for one mission. Returns 1 with the pick stored at fields + 1, or 0 after a
// cancel, when fields is not written.
void ovl1_func_800BD60C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD60C");
    const gpr fields = ctx->r[mips::a0];
    const std::uint32_t controller = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    // The mission is the carousel's variant; its group byte the kind the
    // carousel preselects.
    const std::uint32_t mission = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr options = call(rdram, ctx, ovl1_func_800BCFB8, {mission});
    call(rdram, ctx, ovl1_func_8009A3F4, {controller, group_of(rdram, "ovl1_func_800BD60C", mission), options, mission});
    std::uint32_t result;
    // The carousel runs inside this loop, one step per call, until it reports something other than
    // widget_running.
    do {
        result = mips::lo32(call(rdram, ctx, ovl1_func_8009BDF0, {mission}));
    } while (result == widget_running);
    // Closes the carousel before the result is looked at, so the cancelled path does not leave it
    // open.
    call(rdram, ctx, ovl1_func_8009F7D4, {});
    if (result == widget_cancelled) {
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sb(rdram, translated::support::checked("ovl1_func_800BD60C", fields + 1, 1), result);
    ctx->r[mips::v0] = 1;
}

// Runs the mission list. Returns 1 with the mission in the first byte of fields, or 0 after a
// cancel, when fields is not written.
void ovl1_func_800BCB20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BCB20");
    const gpr fields = ctx->r[mips::a0];
    const gpr first_arg = ctx->r[mips::a1];
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // From here on, last is the highest index the player may select. Plain progress reaches 15 at
    // most; the entries above that need an unlock or a code.
    std::uint32_t last = byte_at(rdram, GamePlayState::address + GamePlayState::missions_reached);
    if (last >= 16) last = 15;
    const std::uint32_t codes = word_at(rdram, code_word);
    const std::uint32_t unlocks = word_at(rdram, unlock_word);
    // The order matters: each later test overrides the earlier ones, so the highest unlock wins.
    // Because the mask below has no gaps, an unlock for 18 alone opens 16 and 17 as well.
    if (codes & code_full_list) last = 15;
    if ((unlocks & unlock_list_16) || (codes & code_list_16)) last = 16;
    if ((unlocks & unlock_list_17) || (codes & code_list_17)) last = 17;
    if ((unlocks & unlock_list_18) || (codes & code_list_18)) last = 18;
    const std::uint32_t selected = byte_at(rdram, selection);
    // An old selection beyond the end of the list falls back to the last selectable entry.
    const std::uint32_t cursor = selected < last ? selected : last;
    // Sets bits 0 to last: for last = 3, 1 << 4 is 16, and 16 - 1 = 15 is binary 1111. As last is
    // at most 18, the shift stays well inside 32 bits.
    const gpr selectable = mips::addu(mips::sllv(1, last + 1), -1);
    call(rdram, ctx, ovl1_func_8009FCE0, {first_arg, mips::sllv(1, cursor), selectable, cursor});
    std::uint32_t result;
    do {
        result = mips::lo32(call(rdram, ctx, ovl1_func_800A0440, {}));
    } while (result == widget_running);
    call(rdram, ctx, ovl1_func_800A35F4, {});
    if (result == widget_cancelled) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Writes bytes 0 and 2 and leaves byte 1 alone, which is where ovl1_func_800BD60C stores its
    // pick.
    const gpr at = translated::support::checked("ovl1_func_800BCB20", fields, 3);
    mips::sb(rdram, at, result);
    mips::sb(rdram, at + 2, 0);
    ctx->r[mips::v0] = 1;
}
