#pragma once
// A test game whose image is a fixture: registered under the image's own
// hash and stored where the runtime looks for the player's image, so the
// runtime's real checks accept it.
#include <string>

#include "romfixture/romfixture.h"
#include "vantor/game_registry.h"

namespace vantor::testing {

// Fills in `game.rom_hash` from the builder's bytes, registers the game and
// writes the image to its stored path (the user folder must be set). False
// when the image cannot be written, or when the game id is registered already
// for another image: the registry keeps the first registration of an id.
[[nodiscard]] bool store_fixture_game(const romfixture::ImageBuilder& image, GameRegistration game);

// `base` with the image's hash: the game id of a fixture whose image differs
// from test to test in one process.
std::string fixture_game_id(const romfixture::ImageBuilder& image, const std::string& base);

}  // namespace vantor::testing
