#include "vantor/runtime.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hostos/process.h"
#include "halden/console_rdram.h"
#include "halden/fixed_addresses.h"
#include "vantor/heap.h"
#include "halden/idle_after_quit.h"
#include "vantor/mod_access.h"
#include "vantor/mods/mod_exports.h"
#include "halden/rdram.h"
#include "vantor/rom.h"
#include "vantor/rsp.h"
#include "vantor/saves.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/audio.h"
#include "veskor/errors.h"
#include "veskor/events.h"
#include "veskor/queues.h"
#include "veskor/thread_shutdown.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "veskor/vi.h"

namespace vantor {

namespace {

// The boot copy: the first megabyte of code behind the 4 KiB image header.
constexpr std::uint32_t boot_code_rom = 0x1000;
constexpr std::uint32_t boot_code_size = 0x100000;
constexpr std::uint32_t patch_bytes_address = 0x80801000u;
// Mods' data is placed here; the heap follows it.
constexpr std::uint32_t mod_data_start = 0x81000000u;

// How long the shutdown waits for game threads to leave translated code.
constexpr std::chrono::milliseconds game_thread_stop_timeout{1000};

// What the player is told leads with this, then says what is wrong, where
// the program looked and what to do: restarting alone never helps.
const char* const stored_rom_error = "Error opening stored ROM! ";

std::mutex version_mutex;
Version project_version;

template <typename Set>
Set or_empty(const Set* set) {
    return set != nullptr ? *set : Set{};
}

// The words the game's OS code expects the boot firmware to have left behind.
void set_boot_words(std::uint8_t* rdram) {
    mips::store_u32(rdram, mips::addr(fixed::tv_standard), 1);
    mips::store_u64(rdram, mips::addr(fixed::cartridge_base), 0xB000000000000000ull);
    mips::store_u32(rdram, mips::addr(fixed::memory_size_word), console_rdram_size);
}

// A start that cannot go on; the thread waits for the next choice. A quit
// that came during the attempt found the state at "start requested" and could
// not mark it; back at idle nothing would ever wake the thread, so the quit is
// asked again (making the state final) and the thread ends. The exit flag is
// read after the reset and request_exit sets it before looking at the state,
// so one of the two always sees the other.
bool abandon_start(const std::string& message) {
    veskor::show_error_message(message.c_str());
    reset_game_state_to_idle();
    if (exit_requested()) {
        request_exit();
        return true;
    }
    return false;
}

// Everything that may still touch RDRAM is stopped before it is released: the
// Timer Thread, the service threads, then every game thread. A game thread
// that does not leave translated code in time keeps RDRAM alive until the
// process ends (at once, below), which is safe where releasing it under that
// thread is not.
bool stop_everything_using_rdram() {
    veskor::stop_timer_thread();
    veskor::join_service_threads();
    bool stopped = veskor::stop_game_threads(game_thread_stop_timeout);
    veskor::join_thread_reaper();
    return stopped;
}

// A game thread stuck outside translated code (a native call that never
// returns) would still be running when the program's static objects are
// destroyed under it. The saves were written before this; the process ends
// here without destructors, naming what was left running.
[[noreturn]] void end_with_game_threads_running() {
    std::string names;
    for (const std::string& name : veskor::live_game_thread_names()) {
        names += (names.empty() ? "" : ", ") + name;
    }
    std::fprintf(stderr, "[aesk] Game threads did not stop at quit and end with the process: %s\n", names.c_str());
    hostos::quick_exit(0);
}

}  // namespace

void start_runtime(const Version& version, veskor::HostWindowRef* window, const veskor::RspCallbacks* rsp,
                   const veskor::RendererCallbacks* renderer, const veskor::AudioCallbacks* audio,
                   const veskor::InputCallbacks* input, const veskor::GfxCallbacks* gfx,
                   const veskor::EventsCallbacks* events, const veskor::ErrorHandlingCallbacks* errors,
                   const veskor::ThreadCallbacks* threads) {
    {
        std::lock_guard lock(version_mutex);
        project_version = version;
    }
    check_stored_roms();

    const veskor::GfxCallbacks gfx_set = or_empty(gfx);
    store_microcode_lookup(or_empty(rsp));
    veskor::install_callback_sets(rsp_routine_set(), or_empty(renderer), or_empty(audio), or_empty(input), gfx_set,
                                  or_empty(events), or_empty(errors), or_empty(threads));

    veskor::GraphicsHostHandle host = nullptr;
    if (gfx_set.init_graphics_host != nullptr) {
        host = gfx_set.init_graphics_host();
    }
    veskor::HostWindowRef no_window;
    if (window == nullptr) {
        window = &no_window;
    }
    if (window->window == nullptr && window->thread_id == 0xFFFFFFFFu && gfx_set.open_window != nullptr) {
        *window = gfx_set.open_window(host);
    }

    prepare_mod_folders();
    rescan_mod_folder();

    std::uint8_t* rdram = reserve_rdram();
    if (rdram == nullptr) {
        veskor::show_error_message("Failed to allocate memory!");
        // Nothing runs: the writer the mod scan started ends as at a quit.
        end_mod_config_writer();
        return;
    }

    add_heap_exports();
    mods::register_mod_config_exports();
    mods::register_hook_return_exports();

    std::thread game_start(game_start_thread, rdram, *window);

    while (!exit_requested()) {
        veskor::sleep_ms(1);
        if (gfx_set.pump_graphics_host != nullptr) {
            gfx_set.pump_graphics_host(host);
        }
    }
    veskor::signal_runtime_exit();

    game_start.join();
    const bool rdram_unused = stop_everything_using_rdram();
    end_save_writer();
    end_mod_config_writer();
    if (!rdram_unused) {
        end_with_game_threads_running();
    }
    if (!release_rdram(rdram)) {
        std::puts("Failed to free rdram");
    }
    // Everything of this game has ended: a later start in this process runs
    // its threads, starts its own save writer and finds the state idle.
    veskor::allow_game_threads_again();
    veskor::reset_vi_state();
    unload_mods_of_ended_game();
    release_rom_image();
    return_to_idle_after_quit();
}

Version runtime_project_version() {
    std::lock_guard lock(version_mutex);
    return project_version;
}

void game_start_thread(std::uint8_t* rdram, veskor::HostWindowRef window) {
    veskor::name_host_thread("Game Start Thread");
    veskor::start_game_side(rdram, window);
    RegisterContext ctx;
    init_context(&ctx);
    while (!play_selected_game(rdram, &ctx)) {
    }
}

bool play_selected_game(std::uint8_t* rdram, RegisterContext* ctx, ModLoader load_mods) {
    wait_while_game_state(game_state_idle);
    // A quit, whether it came before the choice or raced it, ends the thread
    // without touching RDRAM. The chosen id stays set after a quit, so the
    // flag is what tells.
    if (game_state() != game_state_start_requested || exit_requested()) {
        return true;
    }
    const std::string game_id = running_game_id();
    std::string problem;
    if (!load_stored_rom(game_id, &problem)) {
        return abandon_start(stored_rom_error + problem);
    }
    std::optional<GameRegistration> game = find_game_registration(game_id);
    if (!game) {
        return abandon_start(stored_rom_error + ("No game is registered as \"" + game_id + "\"."));
    }
    const auto entry = static_cast<std::uint32_t>(game->entry_address);

    reset_section_tables();
    load_sections(boot_code_rom, entry, boot_code_size);
    // An image that matches its hash yet is too short for the boot copy would
    // leave code missing; nothing is copied from it.
    if (!copy_rom_to_rdram(rdram, entry, cartridge_rom_base + boot_code_rom, boot_code_size)) {
        const std::string path = stored_rom_path(game_id).string();
        return abandon_start(stored_rom_error + ("The game image at " + path +
                                                 " is too short to hold the game's code. Put the whole image at " +
                                                 path + " and start the game again."));
    }
    copy_patch_bytes(rdram, patch_bytes_address);

    ctx->f_odd = reinterpret_cast<std::uint8_t*>(ctx) + odd_fpr_offset_32bit_mode;
    ctx->mips3_float_mode = 0;
    set_boot_words(rdram);

    if (game->start_hook != nullptr) {
        game->start_hook(rdram, ctx);
    }

    std::uint32_t mod_data_size = 0;
    if (!game->mod_game_id.empty()) {
        std::vector<mods::ModLoadFailure> errors = load_mods(*game, rdram, mod_data_start, mod_data_size);
        if (!errors.empty()) {
            return abandon_start(mod_load_error_text(errors));
        }
    }
    setup_rdram_heap(rdram, mod_data_start + mod_data_size);

    set_running_save_type(game->save_type);
    begin_save_writer(rdram);

    try {
        if (game->entry_function != nullptr) {
            game->entry_function(rdram, ctx);
        }
    } catch (const veskor::thread_terminated&) {
    }
    return true;
}

bool play_selected_game(std::uint8_t* rdram, RegisterContext* ctx) {
    return play_selected_game(rdram, ctx, load_mods_for_game);
}

std::string mod_load_error_text(const std::vector<mods::ModLoadFailure>& errors) {
    std::string text = "Error loading mods:\n\n";
    for (const mods::ModLoadFailure& error : errors) {
        text += error.mod_id + ": " + mods::mod_load_error_to_string(error.error);
        if (!error.error_param.empty()) {
            text += " (" + error.error_param + ")";
        }
        text += "\n";
    }
    return text;
}

}  // namespace vantor
