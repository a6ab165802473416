#pragma once
// Values of the game image's data that a test plants before it runs, as a
// table of (address, value): the game image cannot be shipped, so each
// value says why it is what it is (2^31 at an unsigned conversion's
// threshold, a table's sentinel, a name the code looks up). Every group's
// game data is such a table, planted through `plant`.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace translated::testing {

struct GameDatum {
    std::uint32_t address;
    std::uint64_t value;
    std::uint8_t width;  // 1, 2, 4 or 8 bytes
    const char* why;
};

// A float or a double of the image's data, by its bits.
constexpr GameDatum float_datum(std::uint32_t address, float value, const char* why) {
    return {address, std::bit_cast<std::uint32_t>(value), 4, why};
}
constexpr GameDatum double_datum(std::uint32_t address, double value, const char* why) {
    return {address, std::bit_cast<std::uint64_t>(value), 8, why};
}

// Consecutive values of one width from `first` on, all for the same reason.
void add_words(std::vector<GameDatum>& data, std::uint32_t first, std::initializer_list<std::uint32_t> words,
               const char* why);
void add_floats(std::vector<GameDatum>& data, std::uint32_t first, std::initializer_list<float> values,
                const char* why);

// Writes every datum at its address as the game's big-endian view holds it.
void plant(std::uint8_t* rdram, std::span<const GameDatum> data);
inline void plant(std::uint8_t* rdram, std::initializer_list<GameDatum> data) {
    plant(rdram, std::span<const GameDatum>(data.begin(), data.size()));
}

// A zero-terminated name in the game image's data, with its terminator.
void plant_name(std::uint8_t* rdram, std::uint32_t address, const std::string& name);

}  // namespace translated::testing
