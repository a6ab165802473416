#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "shell/program_folder.h"
#include "test_files.h"

namespace {

using namespace tollan64;
using shell_testing::read_file;
using shell_testing::TempFolder;
using shell_testing::write_file;

// Stands in for zenity: records its arguments one per line, then cancels,
// fails or prints the paths of a list file joined by the separator it was given.
constexpr const char* fake_zenity = R"(#!/bin/sh
printf '%s\n' "$@" > "$FAKE_ZENITY_DIR/args"
case "$FAKE_ZENITY_MODE" in
  cancel) exit 1 ;;
  fail) exit 5 ;;
esac
sep='|'
for a in "$@"; do
  case "$a" in --separator=*) sep="${a#--separator=}" ;; esac
done
first=1
while IFS= read -r p; do
  if [ $first = 1 ]; then printf '%s' "$p"; first=0; else printf '%s%s' "$sep" "$p"; fi
done < "$FAKE_ZENITY_DIR/paths"
printf '\n'
)";

class FileDialogs : public testing::Test {
protected:
    void SetUp() override {
        write_file(bin / "zenity", fake_zenity);
        chmod((bin / "zenity").c_str(), 0755);
        std::string path = bin.path().string() + ":" + std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
        setenv("FAKE_ZENITY_DIR", bin.path().c_str(), 1);
        setenv("FAKE_ZENITY_MODE", "choose", 1);
    }
    void choose(const std::vector<std::string>& paths) {
        std::string list;
        for (const std::string& p : paths) list += p + "\n";
        write_file(bin / "paths", list);
    }
    std::string args() const { return read_file(bin / "args"); }

    TempFolder bin;
};

TEST_F(FileDialogs, CancelAndFailureGiveFalseAndNoPath) {
    for (const char* mode : {"cancel", "fail"}) {
        setenv("FAKE_ZENITY_MODE", mode, 1);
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

TEST_F(FileDialogs, MissingCallbackRaises) {
    choose({"/a"});
    EXPECT_THROW(open_file_dialog(nullptr), std::bad_function_call);
}

}  // namespace
