#pragma once
// The whole program inside the test process with a fixture game of its own:
// the game is registered with its image, the image stored where the runtime
// looks for the player's, and the game chosen as "--start" would choose it,
// all before the runtime starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "aesk_testing/vantor/stored_game.h"
#include "romfixture/romfixture.h"
#include "shell/startup.h"
#include "vantor/game_registry.h"
#include "halden/games.h"
#include "vantor/rom.h"

namespace shell_testing {

inline ::testing::AssertionResult choose_fixture_game(const std::filesystem::path& user_folder, const char* game_id,
                                                      std::uint32_t save_type,
                                                      decltype(vantor::GameRegistration::entry_function) entry) {
    vantor::set_user_config_folder(user_folder);
    std::filesystem::create_directories(user_folder);
    romfixture::ImageBuilder image(romfixture::minimum_bootable_size, "aeskyra", 7);
    vantor::GameRegistration game;
    game.internal_name = "aeskyra";
    game.game_id = game_id;
    game.save_type = save_type;
    game.entry_address = static_cast<std::int64_t>(0xFFFFFFFF80000400ull);
    game.entry_function = entry;
    if (!vantor::testing::store_fixture_game(image, game)) {
        return ::testing::AssertionFailure() << "the image was not stored";
    }
    if (!vantor::begin_game(game_id)) {
        return ::testing::AssertionFailure() << "the game was not chosen";
    }
    return ::testing::AssertionSuccess();
}

// The program's run as main starts it; its status.
inline int run_whole_program() {
    std::string program = "AeskyraVantored";
    char* argv[] = {program.data(), nullptr};
    return tollan64::run_program(1, argv, tollan64::project_version_text, vantor::start_runtime,
                                 tollan64::default_shell_services());
}

}  // namespace shell_testing
