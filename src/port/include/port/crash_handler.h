#pragma once
// The report of the process's first access violation: the access, the
// emulated address when it lies in RDRAM's reservation, then the faulting
// instruction and the call stack, by module and function. Later violations
// pass silently; every one then goes on to whatever handler the process had
// before (the default ends it), so the report never keeps a crash alive.
#include <cstdint>

namespace tollan64 {

// Lists the loaded modules and puts the handler first in the fault chain.
void install_crash_handler();

// Signal-safe: one frame line, "[crash]   <label> <module>+0x<offset>",
// followed by " (<function>+0x<offset>)" when a symbol covers the address.
void print_crash_frame(const char* label, std::uintptr_t address);

}  // namespace tollan64
