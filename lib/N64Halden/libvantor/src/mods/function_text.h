#pragma once
// How a failure names a game function: "section: 0x1000 func: 0x80000400",
// the section's ROM address without leading zeros, the address in eight digits.
#include <cstdint>
#include <cstdio>
#include <string>

namespace vantor::mods {

inline std::string game_function_text(std::uint32_t section_rom, std::uint32_t vram) {
    char text[64];
    std::snprintf(text, sizeof text, "section: 0x%x func: 0x%08x", section_rom, vram);
    return text;
}

}  // namespace vantor::mods
