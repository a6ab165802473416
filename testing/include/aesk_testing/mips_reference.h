#pragma once
// Runs a freestanding MIPS reference program under qemu-user and reads what
// it prints: one "name=XXXXXXXX" line per result word (hexadecimal), as the
// programs built with mips_linux_syscalls.h write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "aesk_testing/shell_output.h"

namespace aesk_testing {

inline std::map<std::string, std::uint32_t> mips_program_results(const std::string& qemu, const std::string& elf) {
    std::map<std::string, std::uint32_t> results;
    const std::string command = qemu + " " + elf;
    const ShellResult ran = shell_run(command);
    if (ran.exit_code != 0) {
        ADD_FAILURE() << command << " exited with " << ran.exit_code;
        return results;
    }
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            results[line.substr(0, eq)] = static_cast<std::uint32_t>(std::strtoul(line.c_str() + eq + 1, nullptr, 16));
        }
    }
    return results;
}

}  // namespace aesk_testing
