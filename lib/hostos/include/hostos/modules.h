#pragma once
// The process's loaded modules (the executable and its shared libraries),
// listed once at start so that a fault handler can name the module and
// function of a code address without asking the loader.
#include <cstddef>
#include <cstdint>

namespace hostos {

// Lists the modules loaded now and maps their files to read their symbol
// tables; a later call lists them again (libraries loaded since included).
void record_modules();

struct CodeLocation {
    // The module's file name without its folder.
    const char* module = nullptr;
    // From the module's lowest loaded address.
    std::uintptr_t module_offset = 0;
};

// Signal-safe: the recorded module holding `address`; false when none does.
bool find_module(std::uintptr_t address, CodeLocation& out);

// Signal-safe: the name of the function whose code holds `address`, from the
// symbol tables of the recorded modules, without parameters ("ns::f" for
// "_ZN2ns1fEv"), cut to fit `capacity`; and the offset into it. False when
// no symbol covers the address.
bool find_function_name(std::uintptr_t address, char* name, std::size_t capacity, std::uintptr_t& offset);

}  // namespace hostos
