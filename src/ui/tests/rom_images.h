#pragma once
// Game images for the launcher's tests: written by the project's fixture
// tool, and registered under a game id with their own hash, by xxhsum.
#include <filesystem>
#include <string>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "vantor/game_registry.h"

namespace ui_rom_images {

// An image of the game called `name`; another `seed` gives other contents.
inline void make_image(const std::filesystem::path& path, const std::string& name, int seed) {
    aesk_testing::checked_shell_output(std::string(ROMFIXTURE_TOOL) + " " + path.string() + " --name " + name + " --seed " +
                                       std::to_string(seed));
}

// Registers the game "aeskyra" as `game_id`, with the hash of `image`.
inline void register_game(const std::string& game_id, const std::filesystem::path& image) {
    vantor::GameRegistration game;
    game.game_id = game_id;
    game.internal_name = "aeskyra";
    const std::string line = aesk_testing::checked_shell_output("xxhsum -H3 " + image.string());
    game.rom_hash = std::stoull(line.substr(line.rfind("= ") + 2), nullptr, 16);
    vantor::add_game_entry(game);
}

}  // namespace ui_rom_images
