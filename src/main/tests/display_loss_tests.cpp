// Losing the display while the program runs: the whole start-up with the real
// runtime on a private X server, a game that has just stored save data, and
// then the window destroyed by another client or the server gone. Each case
// runs in a child process of its own: the program runs once per process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aesk_testing/own_process.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "shell/startup.h"
#include "fixture_game.h"
#include "private_x_server.h"
#include "test_files.h"
#include "ui/settings.h"
#include "vantor/rom.h"
#include "vantor/saves.h"
#include "halden/translated.h"

namespace {

using namespace tollan64;
using shell_testing::PrivateXServer;
using shell_testing::read_file;
using aesk_testing::TempFolder;
using aesk_testing::wait_until;

constexpr const char* test_game = "display.loss.test";
constexpr std::uint32_t save_word_address = 0x80100000u;
constexpr std::uint32_t save_word = 0x5A17E0C3u;
constexpr int volume_set_while_running = 37;

PrivateXServer* server = nullptr;

// Another client of the server, as a window manager or xkill would be.
void destroy_program_window() {
    EXPECT_EQ(server->windows_titled("Aeskyra - Vantored", true), 1);
}

void (*lose_display)() = nullptr;

// The game: stores a word of save data as the game's EEPROM writes do, has
// a setting changed as a menu would, then loses the display at once, before
// the save writer's pause is over, and runs until the program quits.
void game_entry(std::uint8_t* rdram, RegisterContext*) {
    mips::store_u32(rdram, mips::addr(save_word_address), save_word);
    ASSERT_TRUE(vantor::save_memory_store(rdram, save_word_address, 0, 4));
    set_main_volume(volume_set_while_running);
    lose_display();
    if (!wait_until([] { return vantor::exit_requested(); })) {
        ADD_FAILURE() << "the program did not notice the loss";
        vantor::request_exit();  // a failure, not a hang
    }
}

struct LossCase {
    const char* name;
    void (*lose)();
    std::string (*what_happened)();
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

class DisplayLoss : public testing::TestWithParam<LossCase> {};

TEST_P(DisplayLoss, IsAnOrderlyQuitThatWritesThePendingSaveAndTheSettings) {
    aesk_testing::expect_passes_in_child([&] {
        PrivateXServer x_server;
        ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
        server = &x_server;
        lose_display = GetParam().lose;

        TempFolder data_home;
        setenv("DISPLAY", x_server.name().c_str(), 1);
        setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::filesystem::path user_folder = data_home / "AeskyraVantored";

        // A test game with its own image, chosen before the runtime starts.
        ASSERT_TRUE(shell_testing::choose_fixture_game(user_folder, test_game, 5, game_entry));

        testing::internal::CaptureStderr();
        const int status = shell_testing::run_whole_program();
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_EQ(status, exit_status_display_lost);
        EXPECT_NE(errors.find("[aesk] The display is gone: " + GetParam().what_happened() +
                              ". The program quits; saves and settings are written.\n"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("X connection"), std::string::npos) << errors;
        const std::string save = read_file(user_folder / "saves" / (std::string(test_game) + ".bin"));
        ASSERT_EQ(save.size(), vantor::save_memory_size(5));
        EXPECT_EQ(save.substr(0, 4), std::string("\x5A\x17\xE0\xC3", 4)) << "the stored word, in the game's byte order";
        const std::string sound = read_file(user_folder / "sound.json");
        EXPECT_NE(sound.find("\"main_volume\": 37"), std::string::npos) << sound;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Losses, DisplayLoss,
    testing::Values(LossCase{"WindowDestroyedByAnotherClient", destroy_program_window,
                             [] { return std::string("the window was destroyed by another program"); }},
                    LossCase{"ServerGone", [] { server->stop(); },
                             [] { return "the connection to the X server " + server->name() + " broke"; }}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

}  // namespace
