// Saving a folder pack's database survives the process dying at any step:
// the save runs in a child process under strace, which kills it on entering
// each file system call of the save in turn, and "tarq.json" must then still
// hold either the old or the new database.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "tarq/replacement_database.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Tarq::ReplacementDatabase;

namespace {

const char *const calls = "openat,write,close,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,"
                          "copy_file_range,sendfile,ftruncate";

std::string readText(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int shell(const std::string &command) { return std::system(command.c_str()); }

} // namespace

TEST(ReplacementSave, TarqJsonIsReadableWhereverTheSaveIsKilled) {
    AESK_NEEDS_PROGRAM("strace", "strace");
    const fs::path root = fs::path(::testing::TempDir()) / "tarq_save_kill";
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string hash = ReplacementDatabase::hashToString(0x1234);
    const json old = {{"configuration", {{"hashVersion", 5}}},
                      {"textures", json::array({{{"path", "a"}, {"hashes", {{"tarq", hash}}}, {"shift", "half"}}})}};
    const std::string oldText = old.dump();
    auto reset = [&] {
        fs::remove_all(root / "pack");
        fs::create_directories(root / "pack");
        std::ofstream(root / "pack" / "tarq.json") << oldText;
    };
    const std::string child = std::string(AESK_SAVE_CHILD) + " '" + (root / "pack").string() + "' " + hash;

    // The calls of the save, numbered per system call as strace counts them.
    reset();
    ASSERT_EQ(shell("strace -qq -o '" + (root / "trace").string() + "' -e trace=getppid," + calls + " " + child), 0);
    const std::string newText = readText(root / "pack" / "tarq.json");
    ASSERT_NE(newText, oldText);
    std::vector<std::pair<std::string, int>> steps;
    {
        std::ifstream trace(root / "trace");
        std::map<std::string, int> seen;
        bool saving = false;
        const std::regex name("^([a-z0-9_]+)\\(");
        for (std::string line; std::getline(trace, line);) {
            std::smatch match;
            if (!std::regex_search(line, match, name)) {
                continue;
            }
            const std::string call = match[1];
            const int number = ++seen[call];
            if (call == "getppid") {
                saving = true;
            } else if (saving) {
                steps.emplace_back(call, number);
            }
        }
    }
    ASSERT_GE(steps.size(), 4u);
    for (const auto &[call, number] : steps) {
        SCOPED_TRACE(call + " #" + std::to_string(number));
        reset();
        shell("strace -qq -o /dev/null -e trace=" + call + " -e inject=" + call + ":signal=KILL:when=" +
              std::to_string(number) + " " + child + " 2>/dev/null");
        const std::string text = readText(root / "pack" / "tarq.json");
        EXPECT_TRUE(text == oldText || text == newText) << text;
        EXPECT_NO_THROW(json::parse(text).get<ReplacementDatabase>());
    }
}
