#pragma once
// Running a helper program with an argument vector, never through a shell,
// so no argument is ever parsed as shell syntax.
#include <string>
#include <vector>

namespace hostos {

struct ProgramResult {
    // The exit status; -1 when the program could not be started or did not
    // end normally.
    int exit_status = -1;
    // Whether it was started at all.
    bool started = false;
    std::string standard_output;
};

// Starts argv[0] looked up in PATH with the given arguments, waits for it to
// end and collects what it wrote to standard output.
ProgramResult run_program(const std::vector<std::string>& argv);

// Starts argv[0] the same way without waiting for it: its standard streams
// are this process's, and a thread of its own reaps it when it ends, so no
// zombie is left. True when it was started.
bool start_program(const std::vector<std::string>& argv);

// This process's environment as "NAME=value" entries, with `changes` (also
// "NAME=value") in place of the variables of the same names and after the
// rest: the environment of a program started with variables of its own.
std::vector<std::string> environment_with(const std::vector<std::string>& changes);

}  // namespace hostos
