#pragma once
// Where a function of the running test program lies, as nm reads it from the
// executable file: the reference for checks of sampled instruction pointers.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "hostos/spawn.h"

namespace hostos_testing {

struct SymbolRange {
    std::uintptr_t start = 0;  // offset from the executable's load address
    std::uintptr_t size = 0;
};

// The range of the defined symbol `name` (unmangled for extern "C"
// functions); size 0 when nm does not list it.
inline SymbolRange nm_symbol_range(const std::string& name) {
    const std::string listing =
        hostos::run_program({"nm", "-S", "--defined-only", std::filesystem::read_symlink("/proc/self/exe").string()})
            .standard_output;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, size, type, symbol;
        if (fields >> address >> size >> type >> symbol && symbol == name) {
            return {std::stoull(address, nullptr, 16), std::stoull(size, nullptr, 16)};
        }
    }
    return {};
}

}  // namespace hostos_testing
