/*
 * Registers a fixture image as a game under its id and writes it to the path of the stored ROM.
 * Both functions rest on one hash of the image bytes, so equal images get equal ids and an id
 * already held by a different image is refused.
 */
#include "aesk_testing/vantor/stored_game.h"

#include <xxhash.h>

#include <cstdio>
#include <optional>

#include "vantor/rom.h"

namespace vantor::testing {

namespace {

std::uint64_t image_hash(const romfixture::ImageBuilder& image) {
    const std::vector<std::uint8_t>& bytes = image.bytes();
    return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace

bool store_fixture_game(const romfixture::ImageBuilder& image, GameRegistration game) {
    game.rom_hash = image_hash(image);
    const std::string id = game.game_id;
    if (std::optional<GameRegistration> known = find_game_registration(id); known && known->rom_hash != game.rom_hash) {
        std::fprintf(stderr, "the game id %s is registered for another image; give each image its own id\n",
                     id.c_str());
        return false;
    }
    add_game_entry(game);
    return image.write(stored_rom_path(id).string());
}

std::string fixture_game_id(const romfixture::ImageBuilder& image, const std::string& base) {
    char hash[17];
    // Padded to 16 digits, which with the terminator fill the 17 bytes: 0xab becomes
    // 00000000000000ab.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(image_hash(image)));
    return base + "." + hash;
}

}  // namespace vantor::testing
