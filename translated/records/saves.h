#pragma once
// The saves' records: the game's save configuration, one save slot, and the
// 32-byte signature that heads the EEPROM.
#include <cstdint>

namespace translated::records {

struct SaveConfig {
    static constexpr std::uint32_t game_code = 0x00;
    static constexpr std::uint32_t eeprom_size = 0x04;
    static constexpr std::uint32_t record_size = 0x08;
    static constexpr std::uint32_t company = 0x0C;     // u16
    static constexpr std::uint32_t slot_count = 0x0E;  // u16
    static constexpr std::uint32_t game_name = 0x10;
    static constexpr std::uint32_t size = 32;
};

struct SaveSlot {
    static constexpr std::uint32_t data_check = 0x00;
    static constexpr std::uint32_t label_check = 0x04;
    static constexpr std::uint32_t label = 0x08;
    static constexpr std::uint32_t label_size = 16;
    static constexpr std::uint32_t data = 0x18;
    static constexpr std::uint32_t header_size = 24;
};

// Two halves of 16 bytes, each an Adler-32 of its last 12 bytes and then
// fixed markers; the second half also carries the layout.
struct SaveSignature {
    static constexpr std::uint32_t first_check = 0x00;   // Adler-32 of +0x04 to +0x0F
    static constexpr std::uint32_t first_marker = 0x04;  // 0xF5F5F5F5
    static constexpr std::uint32_t system_tag = 0x08;    // the letters GSYS
    static constexpr std::uint32_t second_marker = 0x0C;  // 0xAAAAAAAA
    static constexpr std::uint32_t second_check = 0x10;   // Adler-32 of +0x14 to +0x1F
    static constexpr std::uint32_t game_tag = 0x14;       // the letters GAME
    static constexpr std::uint32_t layout = 0x18;         // low half of the record size << 16 | slot count
    static constexpr std::uint32_t third_marker = 0x1C;   // 0x55555555
    static constexpr std::uint32_t checked_bytes = 12;
    static constexpr std::uint32_t size = 32;
};

}  // namespace translated::records
