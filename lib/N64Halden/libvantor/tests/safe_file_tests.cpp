/*
 * Runs vantor's safe file functions against real files in a temporary folder. New content goes to
 * a companion temp file, and a commit puts it at the target while the former version stays as a
 * backup that reading can fall back to. The fixture's helpers write, commit and read back whole
 * files, so the tests can compare complete contents. They go from plain commits through blocked
 * paths to a child process killed while it writes, and end with files moved aside under dated
 * names.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "vantor/safe_file.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override { target = dir / "x.bin"; }

    static bool commit(const fs::path& path, const std::string& content) {
        {
            // The inner scope closes the stream, and so flushes it, before the commit takes the
            // temp file.
            std::ofstream out = vantor::open_temp_for_write(path, std::ios::binary);
            if (!out) {
                return false;
            }
            out << content;
        }
        return vantor::commit_temp_file(path);
    }

    // Takes the stream by value so that a freshly returned one can be passed straight in. A stream
    // that never opened yields an empty string.
    static std::string slurp(std::ifstream stream) {
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    static std::string file_text(const fs::path& path) { return slurp(std::ifstream(path, std::ios::binary)); }

    TempFolder folder{"vantor_safe"};
    // Members are initialised in the order they are declared, so folder has to stay above this
    // one.
    const fs::path dir = folder.path();
    fs::path target;
};

TEST_F(SafeFileTest, CompanionNamesExtendTheWholeFileName) {
    EXPECT_EQ(vantor::temp_path_for(target), dir / "x.bin.temp");
    EXPECT_EQ(vantor::backup_path_for(target), dir / "x.bin.bak");
}

TEST_F(SafeFileTest, FirstCommitCreatesTheFileWithoutBackup) {
    ASSERT_TRUE(commit(target, "version 1"));
    EXPECT_EQ(file_text(target), "version 1");
    EXPECT_FALSE(fs::exists(dir / "x.bin.bak"));
    EXPECT_FALSE(fs::exists(dir / "x.bin.temp"));
}

TEST_F(SafeFileTest, EachCommitKeepsThePreviousVersionAsBackup) {
    ASSERT_TRUE(commit(target, "version 1"));
    ASSERT_TRUE(commit(target, "version 2"));
    EXPECT_EQ(file_text(target), "version 2");
    EXPECT_EQ(file_text(dir / "x.bin.bak"), "version 1");
    ASSERT_TRUE(commit(target, "version 3"));
    EXPECT_EQ(file_text(target), "version 3");
    EXPECT_EQ(file_text(dir / "x.bin.bak"), "version 2") << "the backup must not share the new file's data";
    EXPECT_FALSE(fs::exists(dir / "x.bin.temp"));
}

TEST_F(SafeFileTest, ReadingFallsBackToTheBackupOnlyWhenTheFileIsMissing) {
    ASSERT_TRUE(commit(target, "version 1"));
    ASSERT_TRUE(commit(target, "version 2"));
    EXPECT_EQ(slurp(vantor::open_for_read_or_backup(target, std::ios::binary)), "version 2");
    EXPECT_EQ(slurp(vantor::open_backup_for_read(target, std::ios::binary)), "version 1");
    fs::remove(target);
    EXPECT_EQ(slurp(vantor::open_for_read_or_backup(target, std::ios::binary)), "version 1");
    fs::remove(dir / "x.bin.bak");
    EXPECT_FALSE(vantor::open_for_read_or_backup(target).is_open());
}

TEST_F(SafeFileTest, CommitWithoutTempFileFails) {
    ASSERT_TRUE(commit(target, "version 1"));
    // The commit above used up the temp file, so there is nothing left to put in place.
    EXPECT_FALSE(vantor::commit_temp_file(target));
    EXPECT_EQ(file_text(target), "version 1");
}

// Failures are injected with directories where files belong: the tests run as
// root, which no permission bit stops.
TEST_F(SafeFileTest, ObstacleFailsTheCommitAndLeavesTheOldVersion) {
    struct Case {
        const char* name;
        const char* obstacle;  // directory created (with a file inside) before the commit
    };
    const Case cases[] = {
        {"backup blocked", "x.bin.bak"},
        {"temp blocked", "x.bin.temp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(commit(target, "old"));
        fs::create_directories(dir / c.obstacle);
        // The file keeps a plain remove from deleting the directory, and its text shows afterwards
        // that the commit left the obstacle alone.
        std::ofstream(dir / c.obstacle / "inside") << "keep";
        // Written without the commit helper, which returns early if the temp file does not open
        // and would then never reach commit_temp_file.
        std::ofstream(vantor::temp_path_for(target), std::ios::app) << "new";  // fails when blocked
        EXPECT_FALSE(vantor::commit_temp_file(target));
        EXPECT_EQ(file_text(target), "old");
        EXPECT_EQ(file_text(dir / c.obstacle / "inside"), "keep");
    }
}

TEST_F(SafeFileTest, DirectoryAtTheTargetFailsTheCommit) {
    fs::create_directories(target / "sub");
    {
        std::ofstream out = vantor::open_temp_for_write(target);
        out << "new";
    }
    EXPECT_FALSE(vantor::commit_temp_file(target));
    EXPECT_TRUE(fs::is_directory(target / "sub"));
    EXPECT_EQ(file_text(dir / "x.bin.temp"), "new") << "the new version is kept for a later try";
}

// Version k of the crash trials: its number, a length that varies with k, a
// filler that depends on k, and an end mark, so a truncated or mixed file can
// never pass for a complete version.
std::string version_content(std::uint32_t k) {
    std::string text = "v" + std::to_string(k) + "\n";
    // The filler runs from 200 to 9199 characters: k = 1 gives 8119 times 'b', k = 2 gives 200 +
    // 15838 % 9000 = 7038 times 'c'.
    text.append(200 + (k * 7919u) % 9000u, static_cast<char>('a' + k % 26));
    text += "\nend " + std::to_string(k) + "\n";
    return text;
}

TEST_F(SafeFileTest, KilledWriterAlwaysLeavesTheLastOrTheNextVersion) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    std::uint32_t next = 1;
    // Version 0 is there to be found if the first kill lands before the child has committed
    // anything.
    ASSERT_TRUE(commit(target, version_content(0)));
    std::uint32_t committed = 0;
    for (int trial = 0; trial < 60; ++trial) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::uint32_t first = next;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // The loop has no exit, so the child never returns into the test framework and ends
            // only by a signal.
            for (std::uint32_t k = first;; ++k) {
                // A number is sent only after its commit succeeded, so each one the parent reads
                // stands for a finished version.
                if (commit(target, version_content(k))) {
                    (void)!write(fds[1], &k, sizeof(k));
                }
            }
        }
        // While the parent held this end open, the read loop below would block instead of reaching
        // end of file after the child's death.
        close(fds[1]);
        usleep(static_cast<useconds_t>(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::uint32_t k = 0;
        // Numbers already in the pipe outlive the child. After reading 5, 6 and 7, committed is 7
        // and next is 8; if none arrived, both keep their values.
        while (read(fds[0], &k, sizeof(k)) == static_cast<ssize_t>(sizeof(k))) {
            committed = k;
            next = k + 1;
        }
        close(fds[0]);
        std::string seen = slurp(vantor::open_for_read_or_backup(target, std::ios::binary));
        // The version whose commit was under way when the kill came may already be in place.
        bool old_version = seen == version_content(committed);
        // A kill between the commit of 8 and its report leaves committed at 7 with version 8 in
        // the file.
        bool new_version = seen == version_content(next);
        ASSERT_TRUE(old_version || new_version)
            << "trial " << trial << ": read " << seen.size() << " bytes starting "
            << seen.substr(0, 12) << ", last committed " << committed;
        if (new_version) {
            committed = next;
        }
        // Passes over the interrupted number even if it was not seen: with 7 in place the next
        // trial starts at 9, so a leftover of version 8 turning up later would match neither
        // accepted version.
        next += 1;
    }
}

// Each version moved aside survives the next, whatever second it comes in,
// until more than `keep` of them are there; then the oldest go.
TEST_F(SafeFileTest, MoveAsideKeepsEachRefusedVersionUpToTheLimit) {
    // Neither of these two files may be counted or removed when old versions of x.bin are pruned:
    // one shares its name's beginning, the other the form of a moved-aside name.
    std::ofstream(dir / "x.bin.bak") << "backup";
    std::ofstream(dir / "y.bin.unreadable-20000101-000000") << "another file's";
    std::vector<fs::path> moved;
    for (int i = 1; i <= 5; i++) {
        std::ofstream(target) << "version " << i;
        moved.push_back(vantor::move_aside(target, "unreadable", 3));
        ASSERT_FALSE(moved.back().empty()) << i;
        EXPECT_FALSE(fs::exists(target)) << i;
        EXPECT_EQ(moved.back().parent_path(), dir);
        // Several moves can fall within the same second, so a further number may follow the time.
        EXPECT_TRUE(std::regex_match(moved.back().filename().string(),
                                     std::regex(R"(x\.bin\.unreadable-\d{8}-\d{6}(-\d+)?)")))
            << moved.back();
        EXPECT_EQ(file_text(moved.back()), "version " + std::to_string(i));
    }
    for (int i = 0; i < 5; i++) {
        // With five moved and a limit of 3, indexes 0 and 1 are gone and 2 to 4 remain.
        EXPECT_EQ(fs::exists(moved[i]), i >= 2) << moved[i];
    }
    EXPECT_EQ(file_text(dir / "x.bin.bak"), "backup");
    EXPECT_EQ(file_text(dir / "y.bin.unreadable-20000101-000000"), "another file's");
}

TEST_F(SafeFileTest, MoveAsideOfAMissingFileMovesNothing) {
    EXPECT_TRUE(vantor::move_aside(target, "unreadable", 3).empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
