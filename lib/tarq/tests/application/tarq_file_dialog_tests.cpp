#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "aesk_testing/fake_zenity.h"
#include "aesk_testing/wait.h"
#include "tarq/file_dialog.h"

namespace {

using Tarq::FileDialog;
using Strings = std::vector<std::string>;

TEST(TarqFileDialog, FiltersReachTheDialogInTheirOrderAsPatterns) {
    struct Case {
        const char *what;
        std::filesystem::path (*open)(const std::vector<FileDialog::Filter> &);
        std::vector<FileDialog::Filter> filters;
        Strings arguments;
    };
    const Case cases[] = {
        {"open", &FileDialog::getOpenFilename,
         {{"Images", "png, dds"}, {"BIN Files", "bin"}},
         {"--file-selection", "--file-filter=Images | *.png *.dds", "--file-filter=BIN Files | *.bin"}},
        {"open with ';' and empty items", &FileDialog::getOpenFilename,
         {{"Packs", "tqz;;zip,"}},
         {"--file-selection", "--file-filter=Packs | *.tqz *.zip"}},
        {"save", &FileDialog::getSaveFilename,
         {{"HLSL", "hlsl"}},
         {"--file-selection", "--save", "--confirm-overwrite", "--file-filter=HLSL | *.hlsl"}},
        {"save without filters", &FileDialog::getSaveFilename, {}, {"--file-selection", "--save", "--confirm-overwrite"}},
        {"folder", [](const std::vector<FileDialog::Filter> &) { return FileDialog::getDirectoryPath(); }, {},
         {"--file-selection", "--directory"}},
    };
    for (const Case &c : cases) {
        aesk_testing::FakeZenity zenity;
        zenity.choose({"/chosen/file name.bin"});
        EXPECT_EQ(c.open(c.filters), std::filesystem::path("/chosen/file name.bin")) << c.what;
        EXPECT_EQ(zenity.arguments(), c.arguments) << c.what;
        EXPECT_FALSE(FileDialog::isOpen) << c.what;
    }
}

TEST(TarqFileDialog, CancelledOrFailedDialogsGiveAnEmptyPath) {
    aesk_testing::FakeZenity zenity;
    for (bool cancel : {true, false}) {
        if (cancel) {
            zenity.cancel();
        } else {
            zenity.fail();
        }
        EXPECT_TRUE(FileDialog::getOpenFilename({{"BIN Files", "bin"}}).empty());
        EXPECT_TRUE(FileDialog::getSaveFilename({{"BIN Files", "bin"}}).empty());
        EXPECT_TRUE(FileDialog::getDirectoryPath().empty());
        EXPECT_FALSE(FileDialog::isOpen);
    }
}

TEST(TarqFileDialog, TheOpenFlagIsSetExactlyWhileTheDialogRuns) {
    aesk_testing::FakeZenity zenity;
    zenity.choose({"/textures"});
    zenity.hold();
    FileDialog::initialize();
    EXPECT_FALSE(FileDialog::isOpen);
    std::filesystem::path chosen;
    std::atomic<bool> done{false};
    std::thread dialog([&] {
        chosen = FileDialog::getDirectoryPath();
        done = true;
    });
    // The fake dialog says when it is up, and stays up until released.
    EXPECT_TRUE(aesk_testing::wait_until([&] { return zenity.started() || done; }));
    EXPECT_FALSE(done) << "the dialog ended before it was released";
    EXPECT_TRUE(FileDialog::isOpen);
    zenity.release();
    dialog.join();
    EXPECT_FALSE(FileDialog::isOpen);
    EXPECT_EQ(chosen, std::filesystem::path("/textures"));
    FileDialog::finish();
}

}  // namespace
