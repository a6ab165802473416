#pragma once
// Values of the game image's data that a test plants before it runs, as a
// table of (address, value): the game image cannot be shipped, so each
// value says why it is what it is (2^31 at an unsigned conversion's
// threshold, a table's sentinel, a name the code looks up).
#include <cstdint>
#include <span>
#include <string>

namespace translated::testing {

struct GameDatum {
    std::uint32_t address;
    std::uint32_t value;
    std::uint8_t width;  // 1, 2 or 4 bytes
    const char* why;
};

// Writes every datum at its address as the game's big-endian view holds it.
void plant(std::uint8_t* rdram, std::span<const GameDatum> data);

// A zero-terminated name in the game image's data, with its terminator.
void plant_name(std::uint8_t* rdram, std::uint32_t address, const std::string& name);

}  // namespace translated::testing
