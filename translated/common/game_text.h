#pragma once
// The game's texts as the port's messages quote them.
#include <cstdint>
#include <string>

#include "halden/translated.h"

namespace translated::support {

// The NUL-terminated text at address, at most `most` characters and only
// what lies in the console's RDRAM: a file name the message names.
std::string game_text(std::uint8_t* rdram, mips::gpr address, std::uint32_t most);

}  // namespace translated::support
