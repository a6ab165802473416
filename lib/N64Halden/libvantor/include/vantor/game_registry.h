#pragma once
// The games this runtime can start, and which one is chosen.
#include <filesystem>
#include <string_view>

#include "halden/games.h"

namespace vantor {

// Copies a registration into the registry; a second one with the same game id
// is ignored. A new game with a mod game id is announced to the mod system.
bool add_game_entry(const GameRegistration& registration);

// The folder under which every runtime file lives (stored images, saves, mods).
void set_user_config_folder(const std::filesystem::path& folder);
std::filesystem::path user_config_folder();

// A path from UTF-8 text (game ids, save names).
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace vantor
