// Losing the display while the program runs: the whole start-up with the real
// runtime on a private X server, a game that has just stored save data, and
// then the window destroyed by another client or the server gone. Each case
// runs in a process of its own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "romfixture/romfixture.h"
#include "aesk_testing/vantor/stored_game.h"
#include "shell/startup.h"
#include "test_files.h"
#include "ui/settings.h"
#include "vantor/rom.h"
#include "vantor/saves.h"
#include "halden/translated.h"

extern char** environ;

namespace {

using namespace tollan64;
using shell_testing::read_file;
using aesk_testing::TempFolder;
using aesk_testing::wait_until;

constexpr const char* test_game = "display.loss.test";
constexpr std::uint32_t save_word_address = 0x80100000u;
constexpr std::uint32_t save_word = 0x5A17E0C3u;
constexpr int volume_set_while_running = 37;

// A private X server; the server itself says when it is ready by writing
// its display number to the pipe (-displayfd).
class PrivateXServer {
public:
    PrivateXServer() {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        const std::string fd = std::to_string(ends[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                              nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = 0;
        }
        close(ends[1]);
        std::string number;
        char c = 0;
        while (read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~PrivateXServer() { stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& name() const { return name_; }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
    std::string name_;
};

PrivateXServer* server = nullptr;

// Another client of the server, as a window manager or xkill would be.
void destroy_program_window() {
    Display* other = XOpenDisplay(server->name().c_str());
    ASSERT_NE(other, nullptr);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(other, DefaultRootWindow(other), &root, &parent, &children, &count);
    int destroyed = 0;
    for (unsigned i = 0; i < count; ++i) {
        char* title = nullptr;
        if (XFetchName(other, children[i], &title) != 0 && title != nullptr) {
            if (std::string(title) == "Aeskyra - Vantored") {
                XDestroyWindow(other, children[i]);
                ++destroyed;
            }
            XFree(title);
        }
    }
    XFree(children);
    XSync(other, False);
    XCloseDisplay(other);
    EXPECT_EQ(destroyed, 1);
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
    vantor::set_user_config_folder(user_folder);
    std::filesystem::create_directories(user_folder);
    romfixture::ImageBuilder image(romfixture::minimum_bootable_size, "aeskyra", 7);
    vantor::GameRegistration game;
    game.internal_name = "aeskyra";
    game.game_id = test_game;
    game.save_type = 5;
    game.entry_address = static_cast<std::int64_t>(0xFFFFFFFF80000400ull);
    game.entry_function = game_entry;
    ASSERT_TRUE(vantor::testing::store_fixture_game(image, game));
    ASSERT_TRUE(vantor::begin_game(test_game));

    std::string program = "AeskyraVantored";
    char* argv[] = {program.data(), nullptr};
    testing::internal::CaptureStderr();
    const int status = run_program(1, argv, project_version_text, vantor::start_runtime, default_shell_services());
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
}

INSTANTIATE_TEST_SUITE_P(
    Losses, DisplayLoss,
    testing::Values(LossCase{"WindowDestroyedByAnotherClient", destroy_program_window,
                             [] { return std::string("the window was destroyed by another program"); }},
                    LossCase{"ServerGone", [] { server->stop(); },
                             [] { return "the connection to the X server " + server->name() + " broke"; }}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

}  // namespace
