#pragma once
// The code-section table of the translated game: the main segment and the
// three overlays that share one load address, with every translated function
// that exists.
#include <cstdint>
#include <span>

#include "records/code_segments.h"
#include "halden/context.h"
#include "halden/sections.h"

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
    {records::MainSegment::rom, records::MainSegment::vram, records::MainSegment::size},
    {records::overlay_images[0].rom, records::overlay_area, records::overlay_images[0].size},
    {records::overlay_images[1].rom, records::overlay_area, records::overlay_images[1].size},
    {records::overlay_images[2].rom, records::overlay_area, records::overlay_images[2].size},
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
