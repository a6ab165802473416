/*
 * Checks the folder lookups, program launching and environment building of hostos against what the
 * host's own tools report, such as getent, env, printf and sh. Expected values are mostly read
 * from those tools or from /proc at run time, so the tests hold for whichever user runs them.
 * Several tests change this process's environment, which the hostos calls and the started programs
 * then see, so the order of setting, calling and restoring matters. The last test runs itself
 * again in a second process to see what a dying child leaves on disk.
 */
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

#include <dirent.h>

#include <filesystem>
#include <fstream>

#include "aesk_testing/own_process.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"

namespace {

// A null value removes the variable, which is a different case from setting it to an empty string;
// the table below uses both.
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
    // Each read overwrites the field, so six reads leave the sixth:
    // "u:x:1000:1000:U:/home/u:/bin/sh" gives "/home/u". With no output the field stays empty,
    // which the caller asserts against.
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
    // Copied into a string because the pointer from getenv may no longer be valid once the loop
    // below changes HOME.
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
    // The same fallback seen directly: with HOME unset the password database decides, and with an
    // absolute HOME the variable wins.
    set_or_unset("HOME", nullptr);
    EXPECT_EQ(hostos::home_folder(), std::filesystem::path(home));
    set_or_unset("HOME", "/somewhere/else");
    EXPECT_EQ(hostos::home_folder(), std::filesystem::path("/somewhere/else"));
    set_or_unset("HOME", saved ? saved->c_str() : nullptr);
}

TEST(ExecutablePath, NamesThisTestProgram) {
    std::filesystem::path path = hostos::executable_path();
    EXPECT_TRUE(path.is_absolute());
    // Tied to the name of the built test binary, so renaming that program means changing this
    // string.
    EXPECT_EQ(path.filename(), "hostos_shell_tests");
}

TEST(RunProgram, ArgumentsReachTheProgramUnparsed) {
    const std::string tricky = "it's \"quoted\" $(echo no) `x` ; | *";
    // printf reuses its format for each further argument, giving one line per argument. A shell in
    // between would split "a b" in two and run the substitutions.
    hostos::ProgramResult r = hostos::run_program({"printf", "%s\\n", "a b", tricky});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.standard_output, "a b\n" + tricky + "\n");
}

TEST(RunProgram, ReportsExitStatusAndMissingPrograms) {
    const hostos::ProgramResult three = hostos::run_program({"sh", "-c", "exit 3"});
    EXPECT_EQ(three.exit_status, 3);
    EXPECT_TRUE(three.started);
    // The shell kills itself, $$ being its own process id. A killed program and a missing one both
    // report -1, so the started flag is what tells them apart.
    const hostos::ProgramResult killed = hostos::run_program({"sh", "-c", "kill -9 $$"});
    EXPECT_EQ(killed.exit_status, -1);
    EXPECT_TRUE(killed.started);
    for (const hostos::ProgramResult& missing :
         {hostos::run_program({"no-such-program-aesk"}), hostos::run_program({})}) {
        EXPECT_EQ(missing.exit_status, -1);
        EXPECT_FALSE(missing.started);
    }
}

// The children of this process that have ended but were not reaped.
int zombie_children() {
    int zombies = 0;
    DIR* tasks = opendir("/proc/self/task");
    // The count of -1 keeps an unreadable /proc from passing as "no zombies" in a comparison with
    // 0.
    if (tasks == nullptr) return -1;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        // The kernel lists children per thread, so the lists of all threads are gone through.
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        for (int pid; children >> pid;) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            // The program name stands in parentheses and may itself hold one, so the last ')' is
            // the one that closes it. The state letter comes two characters later: in "12 (a) b) Z
            // 1" that is the Z.
            const std::size_t close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') ++zombies;
        }
    }
    closedir(tasks);
    return zombies;
}

// The program waits for a gate the test opens only after the call came
// back, so a call that waited would never return true in time.
TEST(StartProgram, ReturnsAtOnceHandsTheArgumentsOverUnparsedAndReapsTheChild) {
    aesk_testing::TempFolder folder("start_program");
    const std::string tricky = "it's \"quoted\" $(touch pwned) `x` ; | *";
    // The script's $1 is the gate, polled up to 2000 times with a 0.01 second sleep, so it gives
    // up after some 20 seconds if the test never opens it. After the shift $1 is the output path,
    // which is also part of "$@" and so becomes the first line written. Writing to a .part file
    // and renaming it means the test cannot see the output half written.
    const std::string script = "n=0; while [ ! -e \"$1\" ]; do n=$((n+1)); [ $n -gt 2000 ] && exit 5; sleep 0.01; done; "
                               "shift; printf '%s\\n' \"$@\" > \"$1.part\"; mv \"$1.part\" \"$1\"";
    const std::string gate = (folder / "gate").string();
    const std::string out = (folder / "out").string();
    ASSERT_TRUE(hostos::start_program({"sh", "-c", script, "sh", gate, out, "a b", tricky}));
    // The gate is not there yet, so the child cannot have got past its loop.
    EXPECT_FALSE(std::filesystem::exists(out));
    std::ofstream(gate) << "";
    ASSERT_TRUE(aesk_testing::wait_until([&] { return std::filesystem::exists(out); }));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{out, "a b", tricky}));
    // This file would appear if a shell had run the substitution inside the tricky argument.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_TRUE(aesk_testing::wait_until([] { return zombie_children() == 0; }));
}

TEST(StartProgram, AMissingProgramOrNoneIsNotStarted) {
    EXPECT_FALSE(hostos::start_program({"no-such-program-aesk"}));
    EXPECT_FALSE(hostos::start_program({}));
}

// `env`, started with this process's environment, lists it as the host keeps
// it: the reference for the environment handed to a program.
TEST(EnvironmentWith, IsThisEnvironmentWithTheChangesInPlaceAndAfter) {
    // One name is the beginning of the other, so a match on a bare prefix instead of the whole
    // name would replace the wrong entry.
    ASSERT_EQ(setenv("AESK_WITH_A", "1", 1), 0);
    ASSERT_EQ(setenv("AESK_WITH_AB", "2", 1), 0);
    const std::string listed = hostos::run_program({"env"}).standard_output;
    std::vector<std::string> host;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) host.push_back(line);
    ASSERT_FALSE(host.empty());
    // Vectors are compared, so the order of the entries counts as well as their content.
    EXPECT_EQ(hostos::environment_with({}), host);

    // Changes are whole NAME=value entries. "AESK_WITH_A=" sets an empty value and stays in the
    // result; it does not remove the variable.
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
            // Entries that are kept hold their order, and the changes follow in the order given.
            // For the third case AESK_WITH_A=1 drops out and the list ends with AESK_WITH_NEW=x,
            // AESK_WITH_A=.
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
    // A child that ends by itself has signal 0; one ended by a signal has exit code -1.
    struct Case {
        const char* name;
        void (*body)();
        int exit_code;
        int signal;
        const char* output;
    };
    // The first body returns without flushing, so its text arrives only if the child's buffers are
    // flushed before it ends. _exit skips that flush, which is why the third body flushes by hand.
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

// A threadsafe death test's child runs the test's set-up again and dies
// without unwinding; the folders it made go when the program that ran the
// death test ends, so a suite's runs leave nothing behind in /tmp.
TEST(TempFolder, ADeathTestChildsFoldersGoWithTheProgramThatRanIt) {
    // The variable tells the two roles apart. Without it, the test starts itself again with the
    // variable set and TMPDIR pointing into root, then looks at what is left there; with it, the
    // test goes on to the death test below.
    if (std::getenv("AESK_TEMP_FOLDER_DEATH") == nullptr) {
        const aesk_testing::TempFolder root("death-root");
        // The name must match this test's suite and name exactly, so it changes with them.
        const aesk_testing::AloneRun run = aesk_testing::run_test_alone(
            "TempFolder.ADeathTestChildsFoldersGoWithTheProgramThatRanIt",
            {"AESK_TEMP_FOLDER_DEATH=1", "TMPDIR=" + root.path().string()});
        EXPECT_TRUE(run.passed) << run.report;
        std::string left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            // Paths are collected instead of counted so that a failure shows which folders stayed.
            left += entry.path().string() + "\n";
        }
        EXPECT_EQ(left, "");
        return;
    }
    // In this style the child starts the program afresh and runs the body up to the death
    // statement, so it makes its own "death-parent" folder too. The abort skips the destructors of
    // both folders in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const aesk_testing::TempFolder own("death-parent");
    EXPECT_DEATH(
        {
            const aesk_testing::TempFolder made("death-child");
            std::abort();
        },
        "");
}

}  // namespace
