#pragma once
// The player's save data as the game keeps it in RDRAM: the 176-byte image
// stored twice on the EEPROM, its three game slots and its ranking table,
// and the globals of the save writer and the boot around them.
#include <cstdint>

namespace translated::records {

// save_record: the image written to and read from each EEPROM copy.
struct SaveRecord {
    static constexpr std::uint32_t address = 0x8012B160;
    static constexpr std::uint32_t size = 176;
    static constexpr std::uint32_t settings = 0x00;       // u32, GameProgress::flags
    static constexpr std::uint32_t progress_bits = 0x04;  // u32, the kept bits of the unlock flag word
    static constexpr std::uint32_t items = 0x08;          // u32, one bit per valid item 0..28
    static constexpr std::uint32_t cleared = 0x0C;        // u32, zero on every save
    static constexpr std::uint32_t volumes = 0x10;        // 3 bytes
    static constexpr std::uint32_t pad_choice = 0x13;     // byte, the progress byte 0x80121715
    static constexpr std::uint32_t slots = 0x14;          // 3 SaveSlotRecord
    static constexpr std::uint32_t slot_used_bits = 0x50;  // byte: bit n, slot n holds a game
    static constexpr std::uint32_t last_slot = 0x51;       // byte
    static constexpr std::uint32_t ranking = 0x52;         // 10 RankingEntry
    static constexpr std::uint32_t validity_mark = 0xA2;   // byte
    static constexpr std::uint32_t one_time_flags = 0xA3;  // 5 bytes, flag n in byte n >> 3, bit n & 7
    static constexpr std::uint32_t language = 0xA8;        // byte, text_language
    static constexpr std::uint32_t saved_with_memory = 0xA9;  // byte, expanded_memory_flag when saved
    static constexpr std::uint32_t kept_word = 0xAC;          // u32, the progress word 0x80121738
    static constexpr std::uint32_t one_time_flag_count = 40;
};
inline constexpr std::uint8_t save_validity_mark = 108;  // 'l'
// The progress bits the save data keeps.
inline constexpr std::uint32_t saved_progress_bits = 0xAB;
inline constexpr std::uint32_t save_item_count = 29;

// save_slot_record, 20 bytes: one game of the three slots.
struct SaveSlotRecord {
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t count = 3;
    static constexpr std::uint32_t name = 0x00;         // 4 bytes, zero-terminated
    static constexpr std::uint32_t play_byte = 0x04;    // the progress byte 0x801216E1
    static constexpr std::uint32_t mission = 0x05;      // byte, at most mission_limit
    static constexpr std::uint32_t ranks = 0x06;        // 5 bytes: 19 two-bit ranks
    static constexpr std::uint32_t rank_bytes = 5;
    static constexpr std::uint32_t progress_bits = 0x0C;  // u32, slot_progress_bits of the unlock flag word
    static constexpr std::uint32_t identifier = 0x10;     // byte 1..253
    static constexpr std::uint32_t mission_limit = 16;
    static constexpr std::uint32_t name_room = 4;
    static constexpr std::uint32_t staging = 0x8012B0F0;  // the open game's record, built before it is stored
    static constexpr std::uint32_t at(std::uint32_t n) { return SaveRecord::address + SaveRecord::slots + size * n; }
};
inline constexpr std::uint32_t slot_progress_bits = 0x7FFE00;  // bits 9..22
inline constexpr std::uint32_t slot_unlock_bits = 0x1FE00;     // bits 9..16
inline constexpr std::uint32_t mission_rank_count = 19;

// ranking_entry, 8 bytes: one of the ten places of the ranking table.
struct RankingEntry {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t count = 10;
    static constexpr std::uint32_t name = 0x00;    // 3 characters, no zero
    static constexpr std::uint32_t extra = 0x03;   // byte given by the caller
    static constexpr std::uint32_t counts = 0x04;  // u16: rank-1, rank-2, rank-3 counts in 5 bits each
    static constexpr std::uint32_t identifier = 0x06;  // byte: the slot that made it
    static constexpr std::uint32_t at(std::uint32_t i) { return SaveRecord::address + SaveRecord::ranking + size * i; }
};

// The boot's and the save writer's globals.
inline constexpr std::uint32_t save_writer_handle = 0x80093C60;    // u32 job id, -1 = saves are written at once
inline constexpr std::uint32_t default_ranking_names = 0x80093C64;  // 10 words, each a name of the game image
inline constexpr std::uint32_t kept_code_list = 0x80094144;          // bytes of the valid item numbers, 255 ends
inline constexpr std::uint32_t save_fresh_request = 0x8012B150;      // byte: the device asked for new data
inline constexpr std::uint32_t save_writer_launched = 0x8012B151;    // byte, cleared at boot and at launch
inline constexpr std::uint32_t progress_text_buffer = 0x8012B110;
inline constexpr std::uint32_t boot_file_system_name = 0x800338A0;
inline constexpr std::uint32_t save_layout_file_name = 0x800338A8;
inline constexpr std::uint32_t boot_view_floats = 0x800338B4;       // 3 floats: field of view, near, far
inline constexpr std::uint32_t progress_text_format = 0x800338E8;   // header, string 95, item
inline constexpr std::uint32_t progress_short_format = 0x800338F0;  // header, item
inline constexpr std::uint32_t save_request_size = 20;
inline constexpr std::uint32_t save_writer_capacity = 4;
inline constexpr std::uint32_t save_writer_stack = 2048;

}  // namespace translated::records
