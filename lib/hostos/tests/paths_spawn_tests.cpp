#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "hostos/paths.h"
#include "hostos/spawn.h"

namespace {

struct DataFolderCase {
    const char* xdg_data_home;  // null: unset
    const char* home;           // null: unset
    const char* expected;
};

void set_or_unset(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

TEST(LocalAppDataFolder, FollowsTheXdgRules) {
    const DataFolderCase cases[] = {
        {"/data/x", "/home/u", "/data/x"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {"relative/dir", "/home/u", "/home/u/.local/share"},
        {"", "/home/u", "/home/u/.local/share"},
        {nullptr, nullptr, ""},
    };
    for (const DataFolderCase& c : cases) {
        set_or_unset("XDG_DATA_HOME", c.xdg_data_home);
        set_or_unset("HOME", c.home);
        EXPECT_EQ(hostos::local_app_data_folder(), std::filesystem::path(c.expected)) << c.expected;
    }
}

TEST(ExecutablePath, NamesThisTestProgram) {
    std::filesystem::path path = hostos::executable_path();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "hostos_shell_tests");
}

TEST(RunProgram, ArgumentsReachTheProgramUnparsed) {
    const std::string tricky = "it's \"quoted\" $(echo no) `x` ; | *";
    hostos::ProgramResult r = hostos::run_program({"printf", "%s\\n", "a b", tricky});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.standard_output, "a b\n" + tricky + "\n");
}

TEST(RunProgram, ReportsExitStatusAndMissingPrograms) {
    EXPECT_EQ(hostos::run_program({"sh", "-c", "exit 3"}).exit_status, 3);
    EXPECT_EQ(hostos::run_program({"no-such-program-aesk"}).exit_status, -1);
    EXPECT_EQ(hostos::run_program({}).exit_status, -1);
}

}  // namespace
