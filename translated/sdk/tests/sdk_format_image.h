#pragma once
// The game-image data that the formatted output reads, planted in a fresh
// RDRAM: flag and qualifier lists, padding texts, digit tables, powers of ten,
// the nan/inf texts and the float constants; and the code-section table
// loaded, so that _Printf finds sprintf's output routine through the lookup.
// Shared by the tests and the benchmarks of the formatted output and by any
// later test of a routine that formats text.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "sections/code_sections.h"
#include "sdk/sdk_format.h"
#include "halden/sections.h"
#include "halden/translated.h"

namespace sdk_test {

using namespace translated::records;

inline void put_cstring(std::uint8_t* rdram, std::uint32_t address, const std::string& text) {
    for (std::size_t i = 0; i <= text.size(); ++i) {
        mips::sb(rdram, mips::addr(address + static_cast<std::uint32_t>(i)), text.c_str()[i]);
    }
}

inline void put_double(std::uint8_t* rdram, std::uint32_t address, double value) {
    mips::store_u64(rdram, mips::addr(address), std::bit_cast<std::uint64_t>(value));
}

inline void plant_format_image(std::uint8_t* rdram) {
    using namespace translated::sdk;
    put_cstring(rdram, flag_characters, " +-#0");
    const std::uint32_t flags[] = {flag_space, flag_plus, flag_left, flag_alternate, flag_zero_pad};
    for (std::uint32_t i = 0; i < 5; ++i) mips::store_u32(rdram, mips::addr(flag_values + 4 * i), flags[i]);
    put_cstring(rdram, qualifier_characters, "hlL");
    put_cstring(rdram, padding_spaces, std::string(padding_piece + 1, ' '));
    put_cstring(rdram, padding_zeros, std::string(padding_piece + 1, '0'));
    put_cstring(rdram, lower_digits, "0123456789abcdef");
    put_cstring(rdram, upper_digits, "0123456789ABCDEF");
    for (std::uint32_t i = 0; i < 9; ++i) put_double(rdram, powers_of_ten + 8 * i, std::pow(10.0, 1 << i));
    put_cstring(rdram, nan_text, "nan");
    put_cstring(rdram, inf_text, "inf");
    put_double(rdram, double_one, 1.0);
    put_double(rdram, double_1e8, 1e8);
    put_cstring(rdram, zero_digit_text, "0");
}

// The main segment's functions, registered for lookup by address.
inline void load_main_segment() {
    translated::register_game_code_sections();
    vantor::reset_section_tables();
    const translated::SectionInfo& main = translated::section_infos[translated::section_main];
    vantor::load_sections(main.rom, main.vram, main.size);
}

}  // namespace sdk_test
