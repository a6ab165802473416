#pragma once
// The code entry check's game data: the expected digest of each of the 29
// codes, the exclusive group among them, and the window of the digest
// routine's own instructions that holds the digest's starting value. The
// code bits are GameProgress::second_flags (records/game_progress.h), the
// list of kept codes `kept_code_list` (records/save_data.h).
#include <cstdint>

namespace translated::records {

struct CodeCheck {
    static constexpr std::uint32_t expected_digests = 0x800940D0;  // 29 u32, word i the digest of code i
    static constexpr std::uint32_t code_count = 29;                // bits 0..28; 29..31 are not codes
    static constexpr std::uint32_t code_length = 8;                // bytes the player types
    static constexpr std::uint32_t group_first = 7;                // codes 7..18: at most one on
    static constexpr std::uint32_t group_last = 18;
    static constexpr std::uint32_t silent_code = 4;   // matches, changes its bit, but answers 0
    static constexpr std::uint32_t list_end = 0xFF;   // ends kept_code_list
    // Modes of the check.
    static constexpr std::uint32_t set = 0;
    static constexpr std::uint32_t clear = 1;
    // Answers of the check.
    static constexpr std::uint32_t rejected = 0;
    static constexpr std::uint32_t now_on = 1;
    static constexpr std::uint32_t now_off = 2;
    // The digest table: the reflected CRC-32 table, on the heap for one check.
    static constexpr std::uint32_t table_entries = 256;
    static constexpr std::uint32_t table_size = 4 * table_entries;
    static constexpr std::uint32_t polynomial = 0xEDB88320;
    // The digest routine's code in the main segment: its starting value is
    // a constant of these instructions, not of the game's data.
    static constexpr std::uint32_t digest_code_first = 0x80077054;
    static constexpr std::uint32_t digest_code_end = 0x800770A0;
};

}  // namespace translated::records
