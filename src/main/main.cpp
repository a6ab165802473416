// Program entry. The runtime start is still to come; until then the program
// brings up what the shell owns (audio output, controller mappings, the user
// data folder and its configuration files, the window) and pumps events on
// the main thread until the window is closed.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hostos/clock.h"
#include "shell/audio_output.h"
#include "shell/config_files.h"
#include "shell/graphics_host.h"
#include "shell/program_folder.h"
#include "translated/code_sections.h"
#include "vantor/game_registry.h"
#include "vantor/version.h"
#include "veskor/errors.h"

namespace {

constexpr const char* project_version_text = "1.0.0";

bool has_argument(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            return true;
        }
    }
    return false;
}

void load_controller_mappings() {
    const std::string path = (tollan64::get_program_directory() / "vantorcontrollerdb.txt").string();
    if (SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile(path.c_str(), "rb"), 1) < 0) {
        std::fprintf(stderr, "Failed to load controller mappings: %s\n", SDL_GetError());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // "--start" belongs to the start monitor and "--show-console" asks for a
    // console window; a process started from a terminal already has one.
    [[maybe_unused]] const bool start_flag = has_argument(argc, argv, "--start");

    vantor::Version version;
    if (!vantor::Version::from_string(project_version_text, version)) {
        veskor::show_error_message((std::string("Invalid version string: ") + project_version_text).c_str());
        return 1;
    }
    hostos::raise_timer_resolution();

    // SDL picks the audio driver itself (or SDL_AUDIODRIVER from outside).
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    tollan64::open_audio_device(48000);
    load_controller_mappings();

    vantor::set_user_config_folder(tollan64::get_app_folder_path());
    translated::register_game_code_sections();
    tollan64::load_config();

    veskor::GraphicsHostHandle gfx = tollan64::create_gfx();
    tollan64::create_window(gfx);
    while (!vantor::exit_requested()) {
        hostos::sleep_ms(1);
        tollan64::pump_sdl_events(gfx);
    }
    return 0;
}
