#pragma once
// The boot configuration record as the game image holds it: how the boot
// plans memory and the display before the front end fills the record for its
// own screens, and where the game's main routine is.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The game's main routine, reached through the lookup from the record's +4.
inline constexpr std::uint32_t game_main_routine = 0x80035310u;

// The whole record, every field: a 320x240 16-bit display, two retraces a
// frame, three framebuffers, buffers with room for the boot's frames, no periodic routine and no audio
// started by the boot (the front end's screens start it), with `main_routine`
// as the game's main routine.
std::vector<GameDatum> boot_config_values(std::uint32_t main_routine = game_main_routine);

// The texts the file system reads: the path separator and the version text
// its decoder checks.
std::vector<GameDatum> file_system_values();

// What the boot's save start opens: the archive it mounts and the
// save-layout file in it, and no save writer (saves are written at once).
// The graphics task record's type, which the scheduler's dispatch needs (the
// frame code fills in the fields it uses; the image's others are zero), the two words that name the graphics microcode,
// and the set-up list each frame calls: a sync, then its end.
std::vector<GameDatum> graphics_task_values(std::uint32_t microcode_text, std::uint32_t microcode_data);

inline constexpr const char* boot_archive_name = "main";
inline constexpr const char* save_layout_name = "save.cfg";
std::vector<GameDatum> boot_file_values();

// The default ranking's names, which new save data starts from: a word each
// naming its text, the texts `spacing` bytes apart from `names_at` on.
std::vector<GameDatum> ranking_name_values(std::uint32_t names_at, std::uint32_t spacing,
                                           const std::vector<std::string>& names);

}  // namespace translated::testing
