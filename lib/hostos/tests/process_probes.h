#pragma once
// What the host says about the running test process: where its functions lie,
// as nm reads them from the executable file, and how much memory it has
// locked, as the kernel counts it. The references of the image-lock and
// instruction-pointer checks.
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// The address and thread sanitisers replace mlock with a call that locks
// nothing, so locked memory can be checked only without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool mlock_takes_effect = false;
#else
inline constexpr bool mlock_takes_effect = true;
#endif

// Locked memory of this process in kB, -1 when the kernel does not say.
inline long locked_memory_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmLck:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace hostos_testing
