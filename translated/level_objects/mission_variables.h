#pragma once
// The one way to the mission's variables for every routine that reads or
// writes them. Their numbers come from level files, named entries and mods
// unchecked: a number outside 1..128 changes nothing, reads as 0 and gives
// one "[aesk] " line naming the routine that used it, so that no stray
// number writes over whatever lies beside the variables.
#include <cstdint>

#include "halden/translated.h"

namespace translated::level_objects {

// Byte variable i (i != 0).
std::uint32_t mission_byte(std::uint8_t* rdram, const char* routine, mips::gpr i);
void set_mission_byte(std::uint8_t* rdram, const char* routine, mips::gpr i, std::uint8_t value);

// Word variable i (i != 0); additions wrap at 32 bits.
std::int32_t mission_word(std::uint8_t* rdram, const char* routine, mips::gpr i);
void add_mission_word(std::uint8_t* rdram, const char* routine, mips::gpr i, mips::gpr amount);
void set_mission_word(std::uint8_t* rdram, const char* routine, mips::gpr i, mips::gpr value);

// The spawn conditions on them: a byte variable b (0 = no condition) must
// be set, a word variable w (0 = none) must hold t or more.
bool byte_condition_holds(std::uint8_t* rdram, const char* routine, mips::gpr b);
bool word_condition_holds(std::uint8_t* rdram, const char* routine, mips::gpr w, mips::gpr t);

}  // namespace translated::level_objects
