#include "aesk_testing/vantor/stored_game.h"

#include <xxhash.h>

#include "vantor/rom.h"

namespace vantor::testing {

bool store_fixture_game(const romfixture::ImageBuilder& image, GameRegistration game) {
    const std::vector<std::uint8_t>& bytes = image.bytes();
    game.rom_hash = XXH3_64bits(bytes.data(), bytes.size());
    const std::string id = game.game_id;
    add_game_entry(game);
    return image.write(stored_rom_path(id).string());
}

}  // namespace vantor::testing
