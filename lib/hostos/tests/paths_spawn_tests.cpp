#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hostos/paths.h"
#include "hostos/process.h"
#include "hostos/spawn.h"

namespace {

void set_or_unset(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// The home folder the host's own tool reads from the password database for
// this user: the sixth field of `getent passwd <uid>`.
std::string password_database_home() {
    const hostos::ProgramResult r = hostos::run_program({"getent", "passwd", std::to_string(geteuid())});
    std::stringstream line(r.standard_output);
    std::string field;
    for (int i = 0; i < 6 && std::getline(line, field, ':'); i++) {
    }
    return field;
}

TEST(LocalAppDataFolder, FollowsTheXdgRules) {
    const std::string home = password_database_home();
    ASSERT_FALSE(home.empty());
    ASSERT_EQ(home.front(), '/');
    const std::string share = home + "/.local/share";
    const char* before = getenv("HOME");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* xdg_data_home;  // null: unset
        const char* home;           // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {"/data/x", "/home/u", "/data/x"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {"relative/dir", "/home/u", "/home/u/.local/share"},
        {"", "/home/u", "/home/u/.local/share"},
        // Without a usable HOME the user's files still go to their home,
        // never to the working directory.
        {nullptr, nullptr, share},
        {nullptr, "", share},
        {nullptr, "relative/home", share},
        {"relative/dir", nullptr, share},
    };
    for (const Case& c : cases) {
        set_or_unset("XDG_DATA_HOME", c.xdg_data_home);
        set_or_unset("HOME", c.home);
        EXPECT_EQ(hostos::local_app_data_folder(), std::filesystem::path(c.expected)) << c.expected;
    }
    set_or_unset("HOME", nullptr);
    EXPECT_EQ(hostos::home_folder(), std::filesystem::path(home));
    set_or_unset("HOME", "/somewhere/else");
    EXPECT_EQ(hostos::home_folder(), std::filesystem::path("/somewhere/else"));
    set_or_unset("HOME", saved ? saved->c_str() : nullptr);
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
    const hostos::ProgramResult three = hostos::run_program({"sh", "-c", "exit 3"});
    EXPECT_EQ(three.exit_status, 3);
    EXPECT_TRUE(three.started);
    const hostos::ProgramResult killed = hostos::run_program({"sh", "-c", "kill -9 $$"});
    EXPECT_EQ(killed.exit_status, -1);
    EXPECT_TRUE(killed.started);
    for (const hostos::ProgramResult& missing :
         {hostos::run_program({"no-such-program-aesk"}), hostos::run_program({})}) {
        EXPECT_EQ(missing.exit_status, -1);
        EXPECT_FALSE(missing.started);
    }
}

// `env`, started with this process's environment, lists it as the host keeps
// it: the reference for the environment handed to a program.
TEST(EnvironmentWith, IsThisEnvironmentWithTheChangesInPlaceAndAfter) {
    ASSERT_EQ(setenv("AESK_WITH_A", "1", 1), 0);
    ASSERT_EQ(setenv("AESK_WITH_AB", "2", 1), 0);
    const std::string listed = hostos::run_program({"env"}).standard_output;
    std::vector<std::string> host;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) host.push_back(line);
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(hostos::environment_with({}), host);

    struct Case {
        std::vector<std::string> changes;
        const char* gone;  // the entry no longer there, or null
    };
    const Case cases[] = {
        {{"AESK_WITH_A=changed"}, "AESK_WITH_A=1"},
        {{"AESK_WITH_AB=changed"}, "AESK_WITH_AB=2"},
        {{"AESK_WITH_NEW=x", "AESK_WITH_A="}, "AESK_WITH_A=1"},
        {{"AESK_WITH_NEW=x"}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& entry : host) {
            if (c.gone == nullptr || entry != c.gone) expected.push_back(entry);
        }
        expected.insert(expected.end(), c.changes.begin(), c.changes.end());
        EXPECT_EQ(hostos::environment_with(c.changes), expected) << c.changes.front();
    }
    unsetenv("AESK_WITH_A");
    unsetenv("AESK_WITH_AB");
}

// What a forked child leaves behind, as the parent's wait sees it.
TEST(RunInChild, GivesTheChildsOutputAndHowItEnded) {
    struct Case {
        const char* name;
        void (*body)();
        int exit_code;
        int signal;
        const char* output;
    };
    const Case cases[] = {
        {"returns with its output still buffered", [] { std::fputs("buffered", stdout); }, 0, 0, "buffered"},
        {"writes to standard error", [] { std::fputs("error", stderr); }, 0, 0, "error"},
        {"exits", [] { std::fputs("left", stdout); std::fflush(stdout); _exit(5); }, 5, 0, "left"},
        {"is killed", [] { std::raise(SIGKILL); }, -1, SIGKILL, ""},
    };
    for (const Case& c : cases) {
        const hostos::ChildResult child = hostos::run_in_child(c.body);
        EXPECT_EQ(child.exit_code, c.exit_code) << c.name;
        EXPECT_EQ(child.signal, c.signal) << c.name;
        EXPECT_EQ(child.output, c.output) << c.name;
    }
}

}  // namespace
