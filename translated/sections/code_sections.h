#pragma once
// The code-section table of the translated game: the main segment and the
// three overlays that share one load address, with every translated function
// that exists.
#include <cstdint>
#include <span>

#include "vantor/context.h"
#include "vantor/sections.h"

namespace translated {

enum Section : std::uint8_t {
    section_main = 0,
    section_overlay0 = 1,  // missions
    section_overlay1 = 2,  // front end
    section_overlay2 = 3,  // cutscenes
};

struct SectionInfo {
    std::uint32_t rom;
    std::uint32_t vram;
    std::uint32_t size;
};

inline constexpr SectionInfo section_infos[4] = {
    {0x1000, 0x80000400, 0x95CE0},
    {0x96CE0, 0x800960E0, 0x671E0},
    {0xFDEC0, 0x800960E0, 0x287A0},
    {0x126660, 0x800960E0, 0xB840},
};

// One translated function as a group of them lists it.
struct FunctionEntry {
    GeneratedFunction* function;
    Section section;
    std::uint32_t vram;
    std::uint32_t size;  // 0 binds a native console-OS replacement
};

// The table as built from every group, sorted by address within each section.
std::span<const vantor::CodeSectionRecord> game_code_sections();

// Hands the table to the runtime; called once before the runtime starts.
void register_game_code_sections();

}  // namespace translated
