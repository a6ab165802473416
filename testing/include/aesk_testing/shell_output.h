#pragma once
// Runs a command line of the test's own making through the shell (reference
// tools such as ImageMagick's, qemu, Python) and returns what it wrote to
// standard output, byte for byte: images come back as raw pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostos/spawn.h"

namespace aesk_testing {

struct ShellResult {
    std::string output;
    // The command's exit code; -1 when it could not be started or did not
    // exit by itself.
    int exit_code = -1;
};

inline ShellResult shell_run(const std::string &command) {
    ShellResult result;
    hostos::ProgramResult ran = hostos::run_program({"/bin/sh", "-c", command});
    if (!ran.started) {
        ADD_FAILURE() << "could not start: " << command;
        return result;
    }
    result.output = std::move(ran.standard_output);
    result.exit_code = ran.exit_status;
    return result;
}

// The output alone, for tools whose exit code says nothing the test needs
// (ImageMagick's compare exits 1 when the images differ at all).
inline std::string shell_output(const std::string &command) { return shell_run(command).output; }

// Output the command must produce: exactly `bytes` of it when `bytes` is
// given, and exit code 0.
inline std::string checked_shell_output(const std::string &command, std::size_t bytes = std::string::npos) {
    ShellResult result = shell_run(command);
    EXPECT_EQ(result.exit_code, 0) << command;
    if (bytes != std::string::npos) {
        EXPECT_EQ(result.output.size(), bytes) << command;
        result.output.resize(bytes);
    }
    return result.output;
}

inline std::vector<std::uint8_t> checked_shell_bytes(const std::string &command, std::size_t bytes) {
    const std::string output = checked_shell_output(command, bytes);
    return {output.begin(), output.end()};
}

}  // namespace aesk_testing
