#include "aesk_testing/translated/game_data.h"

#include <gtest/gtest.h>

#include "halden/translated.h"

namespace translated::testing {

void plant(std::uint8_t* rdram, std::span<const GameDatum> data) {
    for (const GameDatum& d : data) {
        const mips::gpr at = mips::addr(d.address);
        switch (d.width) {
        case 1: mips::sb(rdram, at, d.value); break;
        case 2: mips::sh(rdram, at, d.value); break;
        case 4: mips::sw(rdram, at, mips::sx32(d.value)); break;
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
