/*
 * Drives the shell's two file choosers, for one file and for several, against a fake zenity that
 * answers with paths, a cancel or a failure. Each test first sets the fake's answer, then opens a
 * dialog and checks what the callback was given; the argument checks show how zenity was called.
 * Results are read right after the call, so the callback has to run before the chooser returns.
 * One test puts a host-layer dialog in front of zenity and removes it again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/fake_zenity.h"
#include "hostos/file_dialog.h"
#include "shell/program_folder.h"

namespace {

using namespace tollan64;

class FileDialogs : public testing::Test {
protected:
    void choose(const std::vector<std::string>& paths) { zenity.choose(paths); }
    // Ends every argument with a newline, so an argument that itself ends in one shows as two: the
    // separator option reads "--separator=\n\n".
    std::string args() const {
        std::string lines;
        for (const std::string& line : zenity.arguments()) lines += line + "\n";
        return lines;
    }

    aesk_testing::FakeZenity zenity;
};

TEST_F(FileDialogs, CancelAndFailureGiveFalseAndNoPath) {
    for (const char* mode : {"cancel", "fail"}) {
        if (std::string(mode) == "cancel") {
            zenity.cancel();
        } else {
            zenity.fail();
        }
        // Counts the callbacks, since the checks inside them would pass unnoticed if neither ran:
        // one from each chooser makes 2.
        int calls = 0;
        open_file_dialog([&](bool ok, const std::filesystem::path& path) {
            ++calls;
            EXPECT_FALSE(ok);
            EXPECT_TRUE(path.empty());
        });
        open_file_dialog_multiple([&](bool ok, const std::vector<std::filesystem::path>& paths) {
            ++calls;
            EXPECT_FALSE(ok);
            EXPECT_TRUE(paths.empty());
        });
        EXPECT_EQ(calls, 2) << mode;
    }
}

TEST_F(FileDialogs, OneFileWithSpacesAndQuotesSurvives) {
    // Quotes, "$(...)" and backquotes would all be changed or run by a shell; the path must come
    // back character for character.
    const std::string odd = "/tmp/my \"odd\" game's image $(rm -rf x) `y`.z64";
    choose({odd});
    bool ok = false;
    std::filesystem::path got;
    open_file_dialog([&](bool success, const std::filesystem::path& path) {
        ok = success;
        got = path;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, odd);
    EXPECT_EQ(args(), "--file-selection\n");
}

TEST_F(FileDialogs, ThreeFilesComeBackInTheDialogsOrder) {
    // Not in alphabetical order, so sorting would show; the space and the "|", zenity's default
    // separator, must not split a name.
    const std::vector<std::string> chosen = {"/mods/c.vtm", "/mods/a b.vtm", "/mods/x|y.vtm"};
    choose(chosen);
    std::vector<std::filesystem::path> got;
    bool ok = false;
    open_file_dialog_multiple([&](bool success, const std::vector<std::filesystem::path>& paths) {
        ok = success;
        got = paths;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, std::vector<std::filesystem::path>(chosen.begin(), chosen.end()));
    // The newline separator reached zenity as one argument: no shell split it.
    EXPECT_EQ(args(), "--file-selection\n--multiple\n--separator=\n\n");
}

// A dialog installed in the host layer answers the shell's choices instead of
// the desktop's, and taking it out puts the desktop's back.
TEST_F(FileDialogs, AnInstalledDialogAnswersInsteadOfTheDesktops) {
    struct Installed : hostos::FileDialog {
        explicit Installed(std::vector<hostos::FileDialogKind>& asked) : asked(asked) {}
        hostos::FileDialogResult run(hostos::FileDialogKind kind, const std::vector<hostos::FileDialogFilter>&) override {
            asked.push_back(kind);
            // Two paths whichever kind is asked for: the single choice must pass on just the
            // first, the multiple choice both.
            return {hostos::FileDialogOutcome::Accepted, {"/installed/a.z64", "/installed/b.vtm"}};
        }
        // Refers to the test's own vector, which stays readable after the dialog has been handed
        // over.
        std::vector<hostos::FileDialogKind>& asked;
    };
    std::vector<hostos::FileDialogKind> asked;
    hostos::set_file_dialog(std::make_unique<Installed>(asked));
    std::filesystem::path one;
    std::vector<std::filesystem::path> several;
    open_file_dialog([&](bool ok, const std::filesystem::path& path) {
        EXPECT_TRUE(ok);
        one = path;
    });
    open_file_dialog_multiple([&](bool ok, const std::vector<std::filesystem::path>& paths) {
        EXPECT_TRUE(ok);
        several = paths;
    });
    hostos::set_file_dialog(nullptr);
    EXPECT_EQ(asked, (std::vector{hostos::FileDialogKind::OpenFile, hostos::FileDialogKind::OpenFiles}));
    EXPECT_EQ(one, "/installed/a.z64");
    EXPECT_EQ(several, (std::vector<std::filesystem::path>{"/installed/a.z64", "/installed/b.vtm"}));
    EXPECT_TRUE(zenity.arguments().empty());

    choose({"/desktop/c.z64"});
    open_file_dialog([&](bool, const std::filesystem::path& path) { one = path; });
    EXPECT_EQ(one, "/desktop/c.z64");
}

TEST_F(FileDialogs, MissingCallbackRaises) {
    // The null callback becomes an empty std::function; calling it with the answer throws, and the
    // exception must reach the caller.
    choose({"/a"});
    EXPECT_THROW(open_file_dialog(nullptr), std::bad_function_call);
}

}  // namespace
