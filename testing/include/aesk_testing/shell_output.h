#pragma once
// Runs a command line of the test's own making through the shell (reference
// tools such as ImageMagick's) and returns what it wrote to standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace aesk_testing {

inline std::string shell_output(const std::string &command) {
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << command;
        return output;
    }
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        output += buffer;
    }
    pclose(pipe);
    return output;
}

}  // namespace aesk_testing
