#pragma once
// The boot configuration record as the game image holds it: how the boot
// plans memory and the display before the front end fills the record for its
// own screens, and where the game's main routine is.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The game's main routine, reached through the lookup from the record's +4.
inline constexpr std::uint32_t game_main_routine = 0x80035310u;

// The whole record, every field: a 320x240 16-bit display, two retraces a
// frame, three framebuffers, small buffers, no periodic routine and no audio
// started by the boot (the front end's screens start it), with `main_routine`
// as the game's main routine.
std::vector<GameDatum> boot_config_values(std::uint32_t main_routine = game_main_routine);

// The texts the file system reads: the path separator and the version text
// its decoder checks.
std::vector<GameDatum> file_system_values();

// What the boot's save start opens: the archive it mounts and the
// save-layout file in it, and no save writer (saves are written at once).
inline constexpr const char* boot_archive_name = "main";
inline constexpr const char* save_layout_name = "save.cfg";
std::vector<GameDatum> boot_file_values();

}  // namespace translated::testing
