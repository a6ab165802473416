// The launcher's choice of a game image: the system dialog (a stand-in
// zenity) on its own thread, the runtime's store, and what the player is
// told. The images come from the fixture tool, their hash from xxhsum.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "aesk_testing/fake_zenity.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "config_menu.h"
#include "launcher_menu.h"
#include "rom_images.h"
#include "shell/services.h"
#include "ui/ui_host.h"
#include "vantor/game_registry.h"
#include "vantor/rom.h"

namespace {

namespace fs = std::filesystem;

// Both the registration and the stored_rom_path() lookups use this id, so the tests look for the
// stored image where the launcher would put it.
const char* const game_id = "test.n64.us.1.1";

// Guards `boxes`, because a box may be reported from the dialog's thread while the test thread
// reads the list.
std::mutex boxes_mutex;
std::vector<std::string> boxes;

void record_box(const char* text) {
    std::lock_guard lock(boxes_mutex);
    boxes.emplace_back(text);
}

// Returns a copy, so a test can compare the list without holding the lock.
std::vector<std::string> shown_boxes() {
    std::lock_guard lock(boxes_mutex);
    return boxes;
}

class RomChoice : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own wiring: the shell's dialog behind the UI.
        tollan64::default_shell_services();
        // The recorder and the user folder are both in place before the launcher is created, since
        // its start-up test reads that folder.
        vantorui::set_message_box_display(record_box);
        fs::create_directories(dir / "user");
        vantor::set_user_config_folder(dir / "user");
        make_image(image, "aeskyra", 1);
        // Every test is a fresh start of the launcher: the ROM-valid flag is
        // the start-up test of this test's own (empty) folder, and no box of
        // an earlier test is counted.
        launcher_ = vantorui::LauncherMenu::create();
        // Locked only after create(): record_box() takes this same non-recursive mutex, so a box
        // shown during creation would deadlock if it were already held.
        std::lock_guard lock(boxes_mutex);
        boxes.clear();
    }
    void TearDown() override {
        launcher_.reset();
        vantorui::set_message_box_display(nullptr);
    }

    // Called by the tests that need a game instead of by SetUp(), because one test depends on none
    // being registered.
    void register_game() { ui_rom_images::register_game(game_id, image); }

    // The registered image is "aeskyra" with seed 1. The same name with another seed is taken for
    // a wrong version, another name for a different game.
    static void make_image(const fs::path& path, const std::string& name, int seed) {
        ui_rom_images::make_image(path, name, seed);
    }

    // Picks `path` in the dialog and waits until the launcher is done with it.
    void choose(const fs::path& path) {
        // The answer is set before the dialog opens, as the dialog may ask for it at once on its
        // own thread.
        zenity.choose({path.string()});
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(vantorui::select_rom());
        ASSERT_TRUE(aesk_testing::wait_until([] { return !vantorui::file_dialog_open(); }));
    }

    // Declaration order matters: `dir` is initialised from `folder`, and `image` from `dir`.
    aesk_testing::TempFolder folder{"launcher"};
    const fs::path dir = folder.path();
    const fs::path image = dir / "game.z64";
    aesk_testing::FakeZenity zenity;
    std::unique_ptr<vantorui::MenuController> launcher_;
};

// Codes 1 to 7 have a text. 0, the first code past the end (8) and the largest 32-bit value must
// all give an empty one.
TEST(RomChoiceMessages, EachStoreResultHasItsText) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "Failed to open ROM file."},
        {2, "This is not a valid ROM file."},
        {3, "This ROM is not the correct game."},
        {4, "This game isn't supported yet."},
        {5, "This ROM is the correct game, but the wrong version.\n"
            "This project requires the NTSC-U N64 version of the game."},
        {6, "An unknown error has occurred."},
        {7, "Failed to store the ROM file."},
        {8, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vantorui::rom_choice_message(c.code), c.text) << c.code;
}

TEST_F(RomChoice, TheRightImageIsStoredAndMarksTheLauncherReady) {
    register_game();
    // Shows that the flag starts out false, so the true below can only come from the choice.
    ASSERT_FALSE(vantorui::launcher_rom_valid());
    choose(image);
    EXPECT_TRUE(vantorui::launcher_rom_valid());
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_TRUE(fs::exists(vantor::stored_rom_path(game_id)));
}

TEST_F(RomChoice, ARejectedChoiceTellsWhyAndKeepsTheLauncherAsItWas) {
    register_game();
    const fs::path other_version = dir / "other_version.z64";
    const fs::path other_game = dir / "other_game.z64";
    const fs::path junk = dir / "junk.bin";
    const fs::path empty = dir / "empty.z64";
    make_image(other_version, "aeskyra", 2);
    make_image(other_game, "somethingelse", 1);
    std::ofstream(junk, std::ios::binary) << "not an image at all";
    // Opening the stream is enough to create the file, which stays at zero bytes.
    std::ofstream(empty, std::ios::binary).flush();
    fs::create_directories(dir / "a folder.z64");
    // The last three paths are no readable files: one was never created, one is a folder, and one
    // was never created and has a name that is not valid UTF-8 (a lone 0xE9 byte).
    const struct {
        fs::path path;
        const char* text;
    } cases[] = {
        {other_version, "This ROM is the correct game, but the wrong version.\n"
                        "This project requires the NTSC-U N64 version of the game."},
        {other_game, "This ROM is not the correct game."},
        {junk, "This is not a valid ROM file."},
        {empty, "Failed to open ROM file."},
        {dir / "vanished.z64", "Failed to open ROM file."},
        {dir / "a folder.z64", "Failed to open ROM file."},
        {dir / "caf\xE9.z64", "Failed to open ROM file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Boxes add up over the loop, so each case must add exactly one: the third, for instance,
        // takes the count from 2 to 3.
        const std::size_t before = shown_boxes().size();
        choose(c.path);
        const std::vector<std::string> now = shown_boxes();
        // Fatal, so that back() is not reached on an empty list.
        ASSERT_EQ(now.size(), before + 1);
        EXPECT_EQ(now.back(), c.text);
        EXPECT_FALSE(vantorui::launcher_rom_valid());
    }
    EXPECT_FALSE(fs::exists(vantor::stored_rom_path(game_id)));
}

TEST_F(RomChoice, AMatchingImageThatCannotBeStoredSaysSo) {
    register_game();
    // A folder with something in it occupies the path of the stored image, so no file can be
    // written or moved there.
    fs::create_directories(vantor::stored_rom_path(game_id) / "in the way");
    choose(image);
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Failed to store the ROM file."});
    EXPECT_FALSE(vantorui::launcher_rom_valid());
}

// A game once registered stays for the life of the process, so the choice
// is made in a fresh run of this program, where no test registered one.
TEST_F(RomChoice, WithoutARegisteredGameTheErrorIsUnknown) {
    // The "threadsafe" style starts the program again and runs only this test in it, SetUp()
    // included, so registrations made by earlier tests are absent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each step has its own exit code: 2 means a game was registered, 3 the dialog did not open, 4
    // it did not close, 5 the boxes differed.
    EXPECT_EXIT(
        {
            if (!vantor::registered_game_ids().empty()) std::_Exit(2);
            zenity.choose({image.string()});
            if (!vantorui::select_rom()) std::_Exit(3);
            if (!aesk_testing::wait_until([] { return !vantorui::file_dialog_open(); })) std::_Exit(4);
            std::_Exit(shown_boxes() == std::vector<std::string>{"An unknown error has occurred."} ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RomChoice, ACancelledDialogChangesNothing) {
    register_game();
    zenity.cancel();
    ASSERT_TRUE(vantorui::select_rom());
    // Without this wait the checks below would pass merely because the dialog was still open.
    ASSERT_TRUE(aesk_testing::wait_until([] { return !vantorui::file_dialog_open(); }));
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_FALSE(vantorui::launcher_rom_valid());
    EXPECT_FALSE(fs::exists(vantor::stored_rom_path(game_id)));
}

TEST_F(RomChoice, OneDialogAtATimeAndTheCallerNeverWaitsForIt) {
    register_game();
    zenity.choose({image.string()});
    // Keeps the dialog open until release(), so the checks in between cannot race with its end.
    zenity.hold();
    // Returns at once although the dialog stays open.
    ASSERT_TRUE(vantorui::select_rom());
    ASSERT_TRUE(aesk_testing::wait_until([&] { return zenity.started(); }));
    EXPECT_TRUE(vantorui::file_dialog_open());
    // The UI mutex is free for the frames meanwhile.
    {
        // Tried without blocking, so a held mutex fails the test instead of hanging it. The scope
        // gives the lock back before select_rom() is called again.
        std::unique_lock lock(vantorui::ui_mutex(), std::try_to_lock);
        EXPECT_TRUE(lock.owns_lock());
    }
    EXPECT_FALSE(vantorui::select_rom()) << "a second dialog while one is open";
    zenity.release();
    ASSERT_TRUE(aesk_testing::wait_until([] { return !vantorui::file_dialog_open(); }));
    EXPECT_TRUE(vantorui::launcher_rom_valid());
    EXPECT_TRUE(vantorui::select_rom()) << "after it closed, a new one opens";
    // The second dialog must also finish before TearDown() destroys the launcher and removes the
    // recorder.
    ASSERT_TRUE(aesk_testing::wait_until([] { return !vantorui::file_dialog_open(); }));
}

TEST(ConfigTabs, TabNumbersOutsideTheTabsSelectTheFirst) {
    // Pairs of tab number and expected index: 5 is the last one kept, while 6 and -1 fall back to
    // 0.
    const int cases[][2] = {{-1, 0}, {0, 0}, {1, 1}, {4, 4}, {5, 5}, {6, 0}, {1000, 0}};
    for (const auto& c : cases) EXPECT_EQ(vantorui::config_tab_to_index(c[0]), c[1]) << c[0];
}

}  // namespace
