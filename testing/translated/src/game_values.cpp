/*
 * Turns words, floats and text into lists of address, value, width and reason, and writes such
 * lists into emulated memory. The add functions append, so several calls can fill one list before
 * plant_values stores it in order; where two data overlap, the later one wins.
 */
#include "aesk_testing/translated/game_values.h"

#include "halden/translated.h"

namespace translated::testing {

void add_words(std::vector<GameDatum>& data, std::uint32_t first, std::initializer_list<std::uint32_t> words,
               const char* why) {
    for (const std::uint32_t word : words) {
        data.push_back({first, word, 4, why});
        first += 4;
    }
}

void add_floats(std::vector<GameDatum>& data, std::uint32_t first, std::initializer_list<float> values,
                const char* why) {
    for (const float value : values) {
        data.push_back(float_datum(first, value, why));
        first += 4;
    }
}

// A closing zero byte is always added, so "nan" takes four bytes. The cast keeps a character above
// 0x7F from being sign-extended.
void add_text(std::vector<GameDatum>& data, std::uint32_t address, std::string_view text, const char* why) {
    for (const char c : text) data.push_back({address++, static_cast<std::uint8_t>(c), 1, why});
    data.push_back({address, 0, 1, why});
}

// Returns null on success, or a pointer into the caller's own data to the first datum of
// unsupported width.
const GameDatum* plant_values(std::uint8_t* rdram, std::span<const GameDatum> data) {
    // The widths are checked in a pass of their own, so a bad list leaves memory untouched.
    for (const GameDatum& d : data) {
        if (d.width != 1 && d.width != 2 && d.width != 4 && d.width != 8) return &d;
    }
    for (const GameDatum& d : data) {
        const mips::gpr at = mips::addr(d.address);
        switch (d.width) {
        case 1: mips::sb(rdram, at, static_cast<mips::gpr>(d.value)); break;
        case 2: mips::sh(rdram, at, static_cast<mips::gpr>(d.value)); break;
        case 4: mips::sw(rdram, at, mips::sx32(static_cast<std::uint32_t>(d.value))); break;
        // Width 8 alone can get here, thanks to the check above.
        default: mips::store_u64(rdram, at, d.value); break;
        }
    }
    return nullptr;
}

}  // namespace translated::testing
