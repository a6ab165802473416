// What the SPIR-V tests share: the fixtures that spirv-as assembled at build
// time, and running a command for its output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"

namespace spirv_test {

inline std::vector<uint32_t> readWords(const std::string &path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::vector<uint32_t> words(size_t(file.tellg()) / 4);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

inline std::vector<uint32_t> fixture(const std::string &name) {
    return readWords(std::string(SPIRV_FIXTURE_DIR) + "/" + name + ".spv");
}

inline bool writeWords(const std::string &path, const std::vector<uint32_t> &words) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(words.data()), std::streamsize(words.size() * 4));
    return bool(file);
}

// Standard output and the exit status of a shell command; standard error
// goes along with standard output.
struct CommandResult {
    std::string output;
    int status = -1;
};

inline CommandResult runCommand(const std::string &command) {
    aesk_testing::ShellResult result = aesk_testing::shell_run(command + " 2>&1");
    return {std::move(result.output), result.exit_code};
}

} // namespace spirv_test
