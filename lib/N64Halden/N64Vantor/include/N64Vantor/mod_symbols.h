#pragma once
// Reader of a code mod's "mod_syms.bin" (tables) and "mod_binary.bin" (the
// sections' bytes) into a Context.
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "N64Vantor/context.h"

namespace N64Vantor {

enum class ModSymbolsError : std::uint32_t {
    Good = 0,
    NotASymbolFile = 1,
    UnknownSymbolFileVersion = 2,
    CorruptSymbolFile = 3,
    FunctionOutOfBounds = 4,
};

// section_map: a game code section's ROM address to its position in the
// runtime's code-section table. The Context is empty unless Good is returned;
// a rejected file prints one line on standard output naming the record.
ModSymbolsError parse_mod_symbols(std::span<const std::uint8_t> symbols, std::span<const std::uint8_t> binary,
                                  const std::unordered_map<std::uint32_t, std::uint16_t>& section_map,
                                  Context& context);

}  // namespace N64Vantor
