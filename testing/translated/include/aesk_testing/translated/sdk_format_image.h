#pragma once
// The game-image data that the formatted output reads, planted in a fresh
// RDRAM: flag and qualifier lists, padding texts, digit tables, powers of ten,
// the nan/inf texts and the float constants; and the code-section table
// loaded, so that _Printf finds sprintf's output routine through the lookup.
// Shared by the tests and the benchmarks of the formatted output and by the
// tests and benchmarks of any routine that formats text.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/format_values.h"
#include "aesk_testing/translated/game_data.h"
#include "sections/code_sections.h"
#include "sdk/sdk_format.h"
#include "halden/sections.h"
#include "halden/translated.h"

namespace sdk_test {

using namespace translated::records;

inline void plant_format_image(std::uint8_t* rdram) { translated::testing::plant(rdram, translated::testing::format_values()); }

// The main segment's functions, registered for lookup by address.
inline void load_main_segment() {
    translated::register_game_code_sections();
    vantor::reset_section_tables();
    const translated::SectionInfo& main = translated::section_infos[translated::section_main];
    vantor::load_sections(main.rom, main.vram, main.size);
}

}  // namespace sdk_test
