#pragma once
// Values of the game image's data as tables of (address, value, reason): the
// game image cannot be shipped, so each value says why it is what it is. The
// tests plant these tables into their RDRAM and the demo cartridge writer
// plants the same tables into the image it writes, so a value has one home.
// Nothing here needs a test framework.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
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
// A zero-terminated text of the image's data, a byte each, with its terminator.
void add_text(std::vector<GameDatum>& data, std::uint32_t address, std::string_view text, const char* why);

// Writes every datum at its address as the game's big-endian view holds it;
// the first datum of a width other than 1, 2, 4 or 8 (nothing of it or after
// it is written), or nullptr when all were.
const GameDatum* plant_values(std::uint8_t* rdram, std::span<const GameDatum> data);

}  // namespace translated::testing
