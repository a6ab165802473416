#include "shell/startup.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "hostos/clock.h"
#include "hostos/display.h"
#include "hostos/environment.h"
#include "hostos/image_lock.h"
#include "hostos/process.h"
#include "port/game_hooks.h"
#include "port/input_hook.h"
#include "port/runtime_hooks.h"
#include "shell/audio_output.h"
#include "shell/config_files.h"
#include "shell/controller_state.h"
#include "shell/graphics_host.h"
#include "shell/program_folder.h"
#include "shell/rumble.h"
#include "shell/services.h"
#include "shell/start_monitor.h"
#include "tarq/application.h"
#include "ui/ui_api.h"
#include "boot/boot.h"
#include "sections/code_sections.h"
#include "sections/os_bindings.h"
#include "sdk/sdk_console.h"
#include "vantor/mod_access.h"
#include "veskor/errors.h"

namespace tollan64 {

namespace {

// XXH3-64 of the one supported game image: a build setting (AESK_IMAGE_HASH),
// since the image cannot be shipped with the source. A build without it knows
// no image and accepts none.
#ifdef AESK_IMAGE_HASH
constexpr std::uint64_t supported_image_hash = AESK_IMAGE_HASH;
static_assert(supported_image_hash != vantor::no_rom_hash, "AESK_IMAGE_HASH must name an image");
#else
constexpr std::uint64_t supported_image_hash = vantor::no_rom_hash;
#endif

constexpr std::string_view program_name = "AeskyraVantored";

std::vector<vantor::GameRegistration> game_registrations_init() {
    vantor::GameRegistration game;
    game.rom_hash = supported_image_hash;
    game.internal_name = "aeskyra";
    game.game_id = "aesk.n64.us.1.1";
    game.mod_game_id = "aesk";
    game.save_type = 5;
    game.reserved_flag = 1;
    game.mod_image_source = nullptr;
    game.mod_image_source_enabled = 0;
    game.entry_address = static_cast<std::int64_t>(translated::game_entry_vram());
    game.entry_function = vantor_entrypoint;
    return {game};
}

// SDL falls back to its invisible drivers when no window system answers, and
// the program would run unseen. A video driver chosen through SDL_VIDEODRIVER
// other than the two window systems is the user's choice (e.g. "offscreen"
// for a run without a display) and is not second-guessed.
bool display_found() {
    const std::optional<std::string> chosen = hostos::environment_value("SDL_VIDEODRIVER");
    if (chosen && !chosen->empty() && *chosen != "x11" && *chosen != "wayland") {
        return true;
    }
    std::string why;
    if (hostos::find_display(why)) {
        return true;
    }
    std::fprintf(stderr, "[aesk] No display found: %s. The program needs a window and stops.\n", why.c_str());
    return false;
}

struct ProgramArguments {
    bool start = false;
    bool help = false;
    // The first argument that is none of the program's, if any.
    std::optional<std::string> unknown;
};

// Flags count in any position and only in their exact spelling.
ProgramArguments parse_arguments(int argc, char** argv) {
    ProgramArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--start") {
            arguments.start = true;
        } else if (argument == "--help" || argument == "-h") {
            arguments.help = true;
        } else if (argument != "--show-console" && !arguments.unknown) {
            arguments.unknown = std::string(argument);
        }
    }
    return arguments;
}

void print_usage() {
    std::printf(
        "Usage: %.*s [--start] [--show-console]\n"
        "  --start         start the stored game image 2 s after start-up, without the launcher,\n"
        "                  then print the state of the game's threads every 3 s\n"
        "  --show-console  accepted and ignored: the output goes where the program was started from\n"
        "  --help, -h      print this text and exit\n",
        static_cast<int>(program_name.size()), program_name.data());
}

void load_controller_mappings() {
    const std::string path = (get_program_directory() / "vantorcontrollerdb.txt").string();
    if (SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile(path.c_str(), "rb"), 1) < 0) {
        std::fprintf(stderr, "Failed to load controller mappings: %s\n", SDL_GetError());
    }
}

// The runtime and the mod system take plain functions: each hands its call to
// the service installed for the run.
veskor::RspUcodeFunction* get_rsp_microcode(const OSTask* task) {
    return shell_port().get_rsp_microcode(task);
}

void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                         veskor::HostWindowRef window, std::uint8_t developer_mode) {
    shell_port().create_tarq_context(out, rdram, window, developer_mode);
}

void get_game_thread_name(std::string& out, const OSThread* thread) {
    shell_port().get_game_thread_name(out, thread);
}

void message_box(const char* text) {
    shell_ui().message_box(text);
}

// The render context knows the device's antialiasing once it is set up,
// which is when this runs; the settings menu offers only what it can do.
void on_graphics_init() {
    shell_ui().on_graphics_init(shell_port().get_msaa_support(), shell_port().get_sample_positions_supported());
}

void texture_pack_enable_callback(vantor::mods::ModContext& context, const vantor::mods::ModHandle& mod) {
    shell_port().enable_texture_pack(context, mod);
}

void texture_pack_disable_callback(vantor::mods::ModContext&, const vantor::mods::ModHandle& mod) {
    shell_port().disable_texture_pack(mod);
}

void texture_pack_reorder_callback(vantor::mods::ModContext&) {
    shell_port().queue_texture_pack_update();
}

void register_texture_pack_mods() {
    const std::size_t content_type = vantor::add_mod_content_type({
        .content_filename = "tarq.json",
        .allow_runtime_toggle = true,
        .on_enabled = texture_pack_enable_callback,
        .on_disabled = texture_pack_disable_callback,
        .on_reordered = texture_pack_reorder_callback,
    });
    vantor::add_mod_container_type("tqz", {content_type}, false);
}

}  // namespace

const std::vector<vantor::GameRegistration> game_registrations = game_registrations_init();

int run_program(int argc, char** argv, std::string_view version_text, RuntimeStart* start_runtime,
                const ShellServices& services) {
    install_shell_services(services);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    const ProgramArguments arguments = parse_arguments(argc, argv);
    if (arguments.unknown) {
        std::fprintf(stderr, "%.*s: unknown argument \"%s\"; the arguments are --start and --show-console (see --help)\n",
                     static_cast<int>(program_name.size()), program_name.data(), arguments.unknown->c_str());
        return bad_arguments_status;
    }
    if (arguments.help) {
        print_usage();
        return 0;
    }

    vantor::Version version;
    if (!vantor::Version::from_string(version_text, version)) {
        veskor::show_error_message(("Invalid version string: " + std::string(version_text)).c_str());
        return 1;
    }
    if (!display_found()) {
        return exit_status_no_display;
    }
    // Never the working directory: settings, saves and native mod libraries
    // would then follow wherever the program happened to be started.
    if (get_app_folder_path().empty()) {
        std::fputs("[aesk] No user folder: HOME is not an absolute path and the password database gives this user "
                   "no home folder. Set HOME or XDG_DATA_HOME; the program stops.\n",
                   stderr);
        return exit_status_no_user_folder;
    }

    hostos::ExecutableLock executable;
    if (!hostos::lock_executable_image(executable)) {
        std::fputs("Failed to preload executable!\n", stderr);
    }
    hostos::raise_timer_resolution();
    hostos::ignore_broken_pipes();
    // "--show-console" asks for a console window; a process started from a
    // terminal has one already, and the streams are the terminal's, so there
    // is nothing to open here.

    load_controller_mappings();

    tollan64::install_runtime_hooks();
    tollan64::install_game_hooks();
    vantor::set_user_config_folder(get_app_folder_path());
    for (const vantor::GameRegistration& game : game_registrations) {
        vantor::add_game_entry(game);
        if (game.rom_hash == vantor::no_rom_hash) {
            std::puts("[aesk] This build accepts no game image: it was configured without AESK_IMAGE_HASH, "
                      "the XXH3-64 of the supported image (see README.md).");
        }
    }
    shell_ui().register_ui_api_exports();
    // The mods' UI callbacks run as mod code on the game thread that reads
    // the controllers, after its pad records are written.
    tollan64::set_input_tick_consumer([](std::uint8_t* rdram) { vantorui::run_mod_ui_callbacks(rdram); });
    translated::register_game_code_sections();
    translated::register_logged_queues();
    load_config();
    // The audio device's thread reads SDL's hints: they are all in place
    // before it starts.
    set_sdl_hints();
    // After the configuration, which may name the audio driver; without one
    // SDL picks it (or takes SDL_AUDIODRIVER from outside).
    open_audio_device(48000);

    const veskor::RspCallbacks rsp{.get_rsp_microcode = get_rsp_microcode};
    const veskor::RendererCallbacks renderer{.create_render_context = create_tarq_context,
                                             .api_display_name = nullptr};
    const veskor::AudioCallbacks audio{.push_samples = queue_audio_samples,
                                       .host_frames_queued = get_audio_frames_remaining,
                                       .change_sample_rate = set_audio_frequency};
    const veskor::InputCallbacks input{.refresh_input = poll_input,
                                       .read_controller = get_n64_input,
                                       .drive_rumble = set_rumble,
                                       .describe_port = get_connected_device_info};
    const veskor::GfxCallbacks gfx{.init_graphics_host = create_gfx,
                                   .open_window = create_window,
                                   .pump_graphics_host = pump_sdl_events};
    const veskor::EventsCallbacks events{.after_vi_tick = vi_tick_callback, .after_renderer_ready = on_graphics_init};
    const veskor::ErrorHandlingCallbacks errors{.show_message = message_box};
    const veskor::ThreadCallbacks threads{.name_for_thread = get_game_thread_name};

    register_texture_pack_mods();

    if (arguments.start) {
        std::thread(start_monitor_thread_body, game_registrations.front().game_id).detach();
    }

    // No window yet: the runtime opens it through the graphics callbacks.
    veskor::HostWindowRef window;
    start_runtime(version, &window, &rsp, &renderer, &audio, &input, &gfx, &events, &errors, &threads);

    hostos::unlock_executable_image(executable);
    // The run's sound ends with it: SDL's device thread would otherwise play
    // on, holding the device's lock, into whatever the process does next.
    close_audio_device();
    // Settings changed while the game ran, in a menu or one that could not
    // be closed any more because the display went; each file is replaced
    // whole or not at all.
    save_config();
    return display_was_lost() ? exit_status_display_lost : 0;
}

void end_program(int status) {
    if (Tarq::rendererThreadsLeftAtQuit()) {
        hostos::quick_exit(status);
    }
    std::exit(status);
}

}  // namespace tollan64
