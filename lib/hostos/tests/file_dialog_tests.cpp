/*
 * Runs the file dialog against the fake zenity, which stands first on PATH and plays the user's
 * answer from files in its folder. A test sets the answer before it calls run_file_dialog, then
 * checks the outcome and paths that came back, or the arguments the script recorded. The last test
 * empties PATH of programs instead, to tell a missing zenity from a failing one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/fake_zenity.h"
#include "hostos/file_dialog.h"

namespace {

using hostos::FileDialogKind;
using hostos::FileDialogOutcome;
using Paths = std::vector<std::filesystem::path>;
using Strings = std::vector<std::string>;

TEST(FileDialog, EachKindAndFilterReachesZenityAsItsOwnArguments) {
    struct Case {
        FileDialogKind kind;
        std::vector<hostos::FileDialogFilter> filters;
        Strings arguments;
    };
    const Case cases[] = {
        {FileDialogKind::OpenFile, {}, {"--file-selection"}},
        {FileDialogKind::OpenFiles, {}, {"--file-selection", "--multiple", "--separator=", ""}},
        {FileDialogKind::Directory, {}, {"--file-selection", "--directory"}},
        {FileDialogKind::Save, {}, {"--file-selection", "--save", "--confirm-overwrite"}},
        {FileDialogKind::OpenFile,
         {{"Images", {"*.png", "*.dds"}}, {"All \"files\" $(x); `y`", {"*"}}},
         {"--file-selection", "--file-filter=Images | *.png *.dds", "--file-filter=All \"files\" $(x); `y` | *"}},
        // A '|' in the name would move the split between name and patterns.
        {FileDialogKind::Save, {{"A|B", {"*.bin"}}}, {"--file-selection", "--save", "--confirm-overwrite",
                                                      "--file-filter=A/B | *.bin"}},
    };
    for (const Case& c : cases) {
        // A new fake for each case, so the arguments read back cannot be those of an earlier run.
        aesk_testing::FakeZenity zenity;
        // The script records its arguments before it looks at the answer, so a cancelled dialog is
        // enough to check them.
        zenity.cancel();
        EXPECT_EQ(hostos::run_file_dialog(c.kind, c.filters).outcome, FileDialogOutcome::Cancelled);
        // The recorded lines split the newline separator in two.
        EXPECT_EQ(zenity.arguments(), c.arguments);
    }
}

TEST(FileDialog, ChosenPathsComeBackWhole) {
    // Quotes, a command substitution, backticks and a '|' in one name: a shell would change it and
    // a split at zenity's default separator would cut it.
    const std::string odd = "/tmp/my \"odd\" game's image $(rm -rf x) `y` | z.z64";
    aesk_testing::FakeZenity zenity;
    for (FileDialogKind kind : {FileDialogKind::OpenFile, FileDialogKind::Directory, FileDialogKind::Save}) {
        zenity.choose({odd});
        const hostos::FileDialogResult result = hostos::run_file_dialog(kind);
        EXPECT_EQ(result.outcome, FileDialogOutcome::Accepted);
        EXPECT_EQ(result.paths, Paths{odd});
    }
    // The third path holds a '|' and the second a space; they stay whole because several files are
    // separated by newlines.
    const Strings three = {"/mods/c.vtm", "/mods/a b.vtm", "/mods/x|y.vtm"};
    zenity.choose(three);
    const hostos::FileDialogResult result = hostos::run_file_dialog(FileDialogKind::OpenFiles);
    EXPECT_EQ(result.outcome, FileDialogOutcome::Accepted);
    EXPECT_EQ(result.paths, Paths(three.begin(), three.end()));
}

TEST(FileDialog, CancelFailureAndEmptyAnswersGiveNoPaths) {
    aesk_testing::FakeZenity zenity;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        FileDialogKind kind;
        FileDialogOutcome outcome;
    };
    // For choose({}) the script ends with success but prints just a newline, and an accepted
    // dialog without a path counts as Failed.
    const Case cases[] = {
        {"cancel", [&] { zenity.cancel(); }, FileDialogKind::OpenFiles, FileDialogOutcome::Cancelled},
        {"failure", [&] { zenity.fail(); }, FileDialogKind::OpenFile, FileDialogOutcome::Failed},
        {"nothing printed", [&] { zenity.choose({}); }, FileDialogKind::Save, FileDialogOutcome::Failed},
        {"nothing printed, several", [&] { zenity.choose({}); }, FileDialogKind::OpenFiles, FileDialogOutcome::Failed},
    };
    for (const Case& c : cases) {
        c.arrange();
        const hostos::FileDialogResult result = hostos::run_file_dialog(c.kind);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_TRUE(result.paths.empty()) << c.what;
    }
}

// Told apart from a dialog that ran and failed: the program can say what
// is missing.
TEST(FileDialog, NoZenityIsUnavailable) {
    const char* saved = std::getenv("PATH");
    // Copied before setenv replaces the variable, because the pointer from getenv may not outlive
    // that change.
    const std::string path = saved != nullptr ? saved : "";
    setenv("PATH", "/nonexistent", 1);
    const hostos::FileDialogResult result = hostos::run_file_dialog(FileDialogKind::OpenFile);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result.outcome, FileDialogOutcome::Unavailable);
    EXPECT_TRUE(result.paths.empty());
}

}  // namespace
