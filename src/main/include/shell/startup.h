#pragma once
// Program start-up: the shell's process-wide settings, the audio device, the
// controller mappings, the user data folder, the game's registration and code
// sections, the configuration files and the texture-pack mod type, then the
// callback sets handed to the runtime's start, which runs the program.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "halden/context.h"
#include "vantor/game_registry.h"
#include "shell/services.h"
#include "vantor/runtime.h"

namespace tollan64 {

// The runtime's start as the program calls it; tests pass a recorder.
using RuntimeStart = decltype(vantor::start_runtime);

// The version of this program.
inline constexpr std::string_view project_version_text = "1.0.0";

// The one game this program runs, registered at start-up; built before main.
extern const std::vector<vantor::GameRegistration> game_registrations;

// The status for arguments the program does not take, as shells use it.
inline constexpr int bad_arguments_status = 2;
// Exit statuses that tell the shell how a run ended other than normally.
inline constexpr int exit_status_no_display = 3;     // nothing was started
inline constexpr int exit_status_display_lost = 4;   // an orderly quit, saves and settings written
inline constexpr int exit_status_no_user_folder = 5;  // no home folder to keep the user's files in

// The whole run, with the UI and the port layer it is given (installed for
// the rest of the process): returns 0 after it or after "--help" printed the
// usage; 2 for an argument the program does not take and 1 when
// `version_text` is not a version, both before anything else is set up.
// Without a display to open the window on, one line says so and the status
// is exit_status_no_display, before any file or thread exists; without a
// user folder (no home folder and no XDG_DATA_HOME), likewise with
// exit_status_no_user_folder; when the
// window or its display is lost while running, the program quits in order
// and returns exit_status_display_lost.
int run_program(int argc, char** argv, std::string_view version_text, RuntimeStart* start_runtime,
                const ShellServices& services);

// Ends the process with `status`, run_program's result. A quit that left
// renderer threads inside the graphics driver's compiler ends it at once,
// without static destructors, which would tear the driver down under them.
[[noreturn]] void end_program(int status);

}  // namespace tollan64
