#pragma once
// Values of the game image's data that a test plants before it runs, as a
// table of (address, value): the game image cannot be shipped, so each
// value says why it is what it is (2^31 at an unsigned conversion's
// threshold, a table's sentinel, a name the code looks up). Every group's
// game data is such a table, planted through `plant`.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// Writes every datum at its address as the game's big-endian view holds it;
// a datum of a bad width fails the test.
void plant(std::uint8_t* rdram, std::span<const GameDatum> data);
inline void plant(std::uint8_t* rdram, std::initializer_list<GameDatum> data) {
    plant(rdram, std::span<const GameDatum>(data.begin(), data.size()));
}

// A zero-terminated name in the game image's data, with its terminator.
void plant_name(std::uint8_t* rdram, std::uint32_t address, const std::string& name);

}  // namespace translated::testing
