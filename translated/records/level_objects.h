#pragma once
// What turns placed objects into tasks and decides when they may exist: the
// request a generator hands its spawner, the mission variables that spawn
// conditions test and objects change, the 48-byte descriptor of each mission
// that the game image carries, and the time steps the spawners send a new
// task first.
#include <cstdint>

namespace translated::records {

// Built on a generator's stack: the placed record of the object to make.
struct ObjectSpawnRequest {
    static constexpr std::uint32_t route_name = 0x00;   // u32 text
    static constexpr std::uint32_t named_entry = 0x04;  // u32 named level record
    static constexpr std::uint32_t position = 0x08;     // u32: three floats
    static constexpr std::uint32_t placement = 0x0C;    // u32 LevelObjectRecord
    // Two words the object's combat record is made with.
    static constexpr std::uint32_t record_words = 0x10;
    static constexpr std::uint32_t size = 0x18;
    // The named entry's byte that asks for the given position.
    static constexpr std::uint32_t entry_mode = 0x02;
    static constexpr std::uint32_t entry_mode_given_position = 3;
};

// The mission's variables, numbered from 1 (0 names none); the mission
// set-up clears them.
struct MissionVariables {
    static constexpr std::uint32_t bytes = 0x80129470;  // 128 bytes: mission_byte_vars
    static constexpr std::uint32_t words = 0x80128C30;  // 128 s32: mission_word_vars
    static constexpr std::uint32_t count = 128;
    static constexpr std::uint32_t byte_at(std::uint32_t i) { return bytes + i - 1; }
    static constexpr std::uint32_t word_at(std::uint32_t i) { return words + 4 * (i - 1); }
};

// One entry of mission_descriptor_table, the entry of game_mission_index
// being the current mission's.
struct MissionDescriptor {
    static constexpr std::uint32_t table = 0x800937D0;
    static constexpr std::uint32_t size = 48;
    static constexpr std::uint32_t at(std::uint32_t mission) { return table + size * mission; }

    static constexpr std::uint32_t features = 0x00;         // u32, bits 0-7
    static constexpr std::uint32_t first_area_kib = 0x04;   // u16: BootConfig::size_c in KiB
    static constexpr std::uint32_t third_area_kib = 0x06;   // u16: BootConfig::size_d in KiB
    static constexpr std::uint32_t second_area_kib = 0x08;  // u16: BootConfig::size_e in KiB
    static constexpr std::uint32_t render_word = 0x0C;      // u32
    static constexpr std::uint32_t sector_flags = 0x14;     // u32
    static constexpr std::uint32_t rim_flags = 0x18;        // u32
    static constexpr std::uint32_t base_height = 0x1C;      // float
    static constexpr std::uint32_t parallax = 0x20;         // float
    static constexpr std::uint32_t colour = 0x24;           // 4 bytes
    static constexpr std::uint32_t level_colour = 0x28;     // 3 bytes
    static constexpr std::uint32_t rise = 0x2C;             // s16

    // Features that the extra memory and a cutscene decide alone.
    static constexpr std::uint32_t feature_count = 8;
    static constexpr std::uint32_t full_third_area = 5;  // clear: the third area is smaller
};

// The game image's data the spawners read.
struct LevelObjectData {
    static constexpr std::uint32_t spawn_step = 0x80032C24;      // float: the placed spawner's first step
    static constexpr std::uint32_t generator_step = 0x80032D3C;  // float: the generator spawner's
};

}  // namespace translated::records
