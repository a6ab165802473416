#pragma once
// The whole program inside the test process with a fixture game of its own:
// the game is registered with its image, the image stored where the runtime
// looks for the player's, and the game chosen as "--start" would choose it,
// all before the runtime starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "aesk_testing/vantor/stored_game.h"
#include "romfixture/romfixture.h"
#include "shell/startup.h"
#include "vantor/game_registry.h"
#include "halden/games.h"
#include "halden/translated.h"
#include "vantor/rom.h"
#include "veskor/events.h"

namespace shell_testing {

// Points the program at `display`, at `data_home` for its data and at no
// sound device; the user folder it will use.
inline std::filesystem::path use_display_and_data_home(const std::string& display,
                                                       const std::filesystem::path& data_home) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return data_home / "AeskyraVantored";
}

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

// The fixture game's graphics work: fill lists run by the renderer's blank
// test microcode (its text and data zero bytes, as RDRAM starts).
constexpr std::uint32_t blank_microcode_text = 0x80200000u, blank_microcode_data = 0x80201000u;

inline void store_word(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::store_u32(rdram, mips::addr(address), value);
}

// Fills the 320x240 16-bit framebuffer with `color` and ends.
inline void write_fill_list(std::uint8_t* rdram, std::uint32_t list, std::uint32_t framebuffer, std::uint32_t color) {
    const std::uint32_t words[] = {
        0xE7000000u, 0,                                      // pipe sync
        0xBA001402u, 0x00300000u,                            // fill cycle
        0xFF10013Fu, framebuffer & 0x03FFFFFFu,              // colour image, 16-bit, 320 wide
        0xF7000000u, color,                                  // fill colour
        0xF6000000u | (319u << 14) | (239u << 2), 0,         // fill (0, 0)-(319, 239)
        0xE9000000u, 0,                                      // full sync
        0xB8000000u, 0,                                      // end
    };
    for (std::size_t i = 0; i < std::size(words); i++) {
        store_word(rdram, list + 4 * std::uint32_t(i), words[i]);
    }
}

// Submits `list` as a graphics task, its record written at `task_record`.
inline void dispatch_list(std::uint8_t* rdram, std::uint32_t task_record, std::uint32_t list) {
    const std::uint32_t task[16] = {1, 0, 0, 0, blank_microcode_text & 0x03FFFFFFu, 8,
                                    blank_microcode_data & 0x03FFFFFFu, 8, 0, 0, 0, 0, list & 0x03FFFFFFu, 64, 0, 0};
    for (std::uint32_t i = 0; i < 16; i++) {
        store_word(rdram, task_record + 4 * i, task[i]);
    }
    veskor::dispatch_rsp_task(rdram, static_cast<std::int32_t>(task_record));
}

// The program's run as main starts it; its status.
inline int run_whole_program() {
    std::string program = "AeskyraVantored";
    char* argv[] = {program.data(), nullptr};
    return tollan64::run_program(1, argv, tollan64::project_version_text, vantor::start_runtime,
                                 tollan64::default_shell_services());
}

}  // namespace shell_testing
