/*
 * Joins the planting of data to GoogleTest and writes zero-terminated names into emulated memory.
 */
#include "aesk_testing/translated/game_data.h"

#include <gtest/gtest.h>

#include "halden/translated.h"

namespace translated::testing {

void plant(std::uint8_t* rdram, std::span<const GameDatum> data) {
    // ADD_FAILURE does not stop the test: it runs on with none of this list written.
    if (const GameDatum* bad = plant_values(rdram, data)) {
        ADD_FAILURE() << "a game datum of width " << int{bad->width} << " (" << bad->why << ")";
    }
}

void plant_name(std::uint8_t* rdram, std::uint32_t address, const std::string& name) {
    // The bound is inclusive, so the last pass writes the terminator, even for an empty name.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        mips::sb(rdram, mips::addr(address + static_cast<std::uint32_t>(i)), i < name.size() ? name[i] : 0);
    }
}

}  // namespace translated::testing
