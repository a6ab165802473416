#pragma once
// What the group's routines share.
#include <cstdint>

#include "halden/translated.h"

namespace translated::main_menu {

// value, unless the engine gave 0 for the model, instance or part named at
// `name`: the game would draw through it, so the port stops naming both.
mips::gpr required(std::uint8_t* rdram, const char* routine, mips::gpr value, const char* what, std::uint32_t name);

}  // namespace translated::main_menu
