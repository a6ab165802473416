#pragma once
// The code-section table of the translated game: the main segment and the
// three overlays that share one load address, with every translated function
// that exists.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

// A code-section table built from routine lists, sorted by address within
// each section. An overlay routine spans to the next registered routine of
// its overlay, the last one to the overlay's end: the size its list gives is
// not used, so no span is ever written by hand.
class SectionTable {
public:
    // The game's routines and the given ones (tests add their stand-ins; one
    // at a game routine's address replaces it).
    explicit SectionTable(std::span<const FunctionEntry> extra = {});
    SectionTable(const SectionTable&) = delete;
    SectionTable& operator=(const SectionTable&) = delete;

    std::span<vantor::CodeSectionRecord> records() { return records_; }
    std::span<const vantor::SectionFunctionRecord> functions(Section s) const { return functions_[s]; }

private:
    std::vector<vantor::SectionFunctionRecord> functions_[4];
    vantor::CodeSectionRecord records_[4];
};

// Sets each of an overlay's routines, sorted by offset, to span to the next.
void derive_overlay_spans(std::span<vantor::SectionFunctionRecord> sorted, std::uint32_t section_size);

// The first routine, of a list sorted by offset, whose span is empty or runs
// into the next routine; -1 when every span ends where the next may begin.
std::ptrdiff_t first_bad_span(std::span<const vantor::SectionFunctionRecord> sorted);

// The table as built from every group, sorted by address within each section.
std::span<const vantor::CodeSectionRecord> game_code_sections();

// Hands the table to the runtime; called once before the runtime starts.
void register_game_code_sections();

}  // namespace translated
