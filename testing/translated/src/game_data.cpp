#include "aesk_testing/translated/game_data.h"

#include <gtest/gtest.h>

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

void plant(std::uint8_t* rdram, std::span<const GameDatum> data) {
    for (const GameDatum& d : data) {
        const mips::gpr at = mips::addr(d.address);
        switch (d.width) {
        case 1: mips::sb(rdram, at, static_cast<mips::gpr>(d.value)); break;
        case 2: mips::sh(rdram, at, static_cast<mips::gpr>(d.value)); break;
        case 4: mips::sw(rdram, at, mips::sx32(static_cast<std::uint32_t>(d.value))); break;
        case 8: mips::store_u64(rdram, at, d.value); break;
        default: ADD_FAILURE() << "a game datum of width " << int{d.width} << " (" << d.why << ")";
        }
    }
}

void plant_name(std::uint8_t* rdram, std::uint32_t address, const std::string& name) {
    for (std::size_t i = 0; i <= name.size(); ++i) {
        mips::sb(rdram, mips::addr(address + static_cast<std::uint32_t>(i)), i < name.size() ? name[i] : 0);
    }
}

}  // namespace translated::testing
