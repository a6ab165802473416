#pragma once
// Files for the mod tests, made by outside tools: archives by Python's
// zipfile, and Python's json module as an independent writer of the files
// the mod system writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include "aesk_testing/program_folder.h"

namespace mod_fixtures {

namespace fs = std::filesystem;

// The folder of the helper scripts, given by the build.
inline const std::string tools = MOD_TEST_TOOLS;

inline void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string shell_word(const fs::path& path) {
    return "'" + path.string() + "'";
}

// An archive at `archive` written by Python's zipfile with the given members;
// the members' sources are staged in `scratch`.
inline void python_zip(const fs::path& scratch, const fs::path& archive,
                       const std::vector<std::pair<std::string, std::string>>& members) {
    std::string command = "python3 " + shell_word(tools + "/make_zip.py") + " " + shell_word(archive);
    static int n = 0;
    for (const auto& [member, content] : members) {
        const fs::path source = scratch / ("member" + std::to_string(n++));
        write_file(source, content);
        command += " '" + member + "' " + shell_word(source);
    }
    fs::create_directories(archive.parent_path());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The file re-serialised by Python's json module in the format the mod
// system writes (indent 4, sorted keys, UTF-8 kept, no final newline).
inline std::string python_dump(const fs::path& path) {
    const fs::path out = path.string() + ".py";
    const std::string command = "python3 -c 'import json,sys; d=json.load(open(sys.argv[1],encoding=\"utf-8\")); "
                                "open(sys.argv[2],\"w\",encoding=\"utf-8\").write(json.dumps(d, indent=4, "
                                "sort_keys=True, ensure_ascii=False))' " +
                                shell_word(path) + " " + shell_word(out);
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string text = read_text(out);
    fs::remove(out);
    return text;
}

}  // namespace mod_fixtures
