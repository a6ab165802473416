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
    std::string standard_output;
};

// Starts argv[0] looked up in PATH with the given arguments, waits for it to
// end and collects what it wrote to standard output.
ProgramResult run_program(const std::vector<std::string>& argv);

}  // namespace hostos
