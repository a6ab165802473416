#pragma once
// Runs part of a test in a forked child, for what must not happen to the
// test program itself: a crash, a signal handler left installed, a process
// that never returns from where it went. The host layer does the forking.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostos/process.h"

namespace aesk_testing {

using ChildResult = hostos::ChildResult;
using hostos::run_in_child;

// Starts `program` with `arguments` and this process's environment, its
// standard output and error going to the two files (an empty path keeps
// this process's own), and SIGINT and SIGTERM at their defaults, as a user's
// terminal has them: a test started in the background from a shell inherits
// SIGINT ignored, and so would the program. Its id, or -1.
pid_t spawn_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::filesystem::path& output_file = {}, const std::filesystem::path& error_file = {});

}  // namespace aesk_testing
