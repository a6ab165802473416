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

#include "aesk_testing/translated/game_data.h"
#include "sections/code_sections.h"
#include "sdk/sdk_format.h"
#include "halden/sections.h"
#include "halden/translated.h"

namespace sdk_test {

using namespace translated::records;

inline void plant_format_image(std::uint8_t* rdram) {
    using namespace translated::sdk;
    using translated::testing::plant_name;
    plant_name(rdram, flag_characters, " +-#0");
    std::vector<translated::testing::GameDatum> data;
    translated::testing::add_words(data, flag_values, {flag_space, flag_plus, flag_left, flag_alternate, flag_zero_pad},
                                   "the flag bit of each flag character, in their order");
    for (std::uint32_t i = 0; i < 9; ++i) {
        data.push_back(translated::testing::double_datum(powers_of_ten + 8 * i, std::pow(10.0, 1 << i), "10^(2^i)"));
    }
    data.push_back(translated::testing::double_datum(double_one, 1.0, "one"));
    data.push_back(translated::testing::double_datum(double_1e8, 1e8, "10^8: eight digits at a time"));
    translated::testing::plant(rdram, data);
    plant_name(rdram, qualifier_characters, "hlL");
    plant_name(rdram, padding_spaces, std::string(padding_piece + 1, ' '));
    plant_name(rdram, padding_zeros, std::string(padding_piece + 1, '0'));
    plant_name(rdram, lower_digits, "0123456789abcdef");
    plant_name(rdram, upper_digits, "0123456789ABCDEF");
    plant_name(rdram, nan_text, "nan");
    plant_name(rdram, inf_text, "inf");
    plant_name(rdram, zero_digit_text, "0");
}

// The main segment's functions, registered for lookup by address.
inline void load_main_segment() {
    translated::register_game_code_sections();
    vantor::reset_section_tables();
    const translated::SectionInfo& main = translated::section_infos[translated::section_main];
    vantor::load_sections(main.rom, main.vram, main.size);
}

}  // namespace sdk_test
