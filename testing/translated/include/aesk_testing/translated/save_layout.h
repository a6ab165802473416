#pragma once
// The save-layout file of the game's archive as bytes: which EEPROM the game
// has, how large its save record is, how many copies it keeps, and the
// game's code, company and name that its save data carries.
#include <cstdint>
#include <vector>

#include "records/save_data.h"
#include "records/saves.h"

namespace system_test {

inline constexpr std::uint32_t game_code = 0x4E415345u;
inline constexpr std::uint32_t company = 0x3459u;

// `slots` records of `record` bytes on an EEPROM of `eeprom` bytes.
inline std::vector<std::uint8_t> save_config(std::uint32_t eeprom, std::uint32_t record, std::uint32_t slots) {
    using translated::records::SaveConfig;
    std::vector<std::uint8_t> b(SaveConfig::size, 0);
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(SaveConfig::game_code, game_code);
    put(SaveConfig::eeprom_size, eeprom);
    put(SaveConfig::record_size, record);
    put(SaveConfig::company, (company << 16) | slots);
    const char name[] = "AESKYRA";
    for (std::size_t i = 0; name[i] != 0; ++i) b[SaveConfig::game_name + i] = static_cast<std::uint8_t>(name[i]);
    return b;
}

// The game's own layout: a 4 Kbit EEPROM holding two copies of the save
// record.
inline std::vector<std::uint8_t> game_save_config() {
    return save_config(512, translated::records::SaveRecord::size, 2);
}

}  // namespace system_test
