#pragma once
// What the missions overlay keeps of a loaded level: the bounds of the
// mission area that the first placement fixes, the list of kind-58 records
// the overlay hands on, the play-area centre, and the overlay's constants of
// placement and of the spawn-point search.
// address-check: overlay 0
#include <cstdint>

#include "records/level.h"

namespace translated::records {

// Six floats of the overlay: the horizontal border and the vertical limits.
struct MissionAreaBounds {
    static constexpr std::uint32_t address = 0x800FD380;
    static constexpr std::uint32_t min_x = 0x00;
    static constexpr std::uint32_t max_x = 0x04;
    static constexpr std::uint32_t min_z = 0x08;
    static constexpr std::uint32_t max_z = 0x0C;
    static constexpr std::uint32_t low = 0x10;
    static constexpr std::uint32_t high = 0x14;
    static constexpr std::uint32_t size = 0x18;
    static constexpr std::uint32_t at(std::uint32_t field) { return address + field; }
};

// The records of kind 58 the level registers, in load order.
struct ListedRecords {
    static constexpr std::uint32_t records = 0x800FDBF0;  // u32 record addresses
    static constexpr std::uint32_t count = 0x800FDC70;    // u16
    static constexpr std::uint32_t capacity = 32;
    static constexpr std::uint32_t name_word = 0x2C;  // of the record: a name offset, then the entry it names
};

// A listed record as the radar's target arc reads it (mission_marker): its
// place (LevelObjectRecord::x, y, z, refreshed from the named entry) and
// the four conditions on the mission variables (numbers from 1, 0 or less
// = no condition).
struct ListedMarker : LevelObjectRecord {
    static constexpr std::uint32_t entry = ListedRecords::name_word;  // u32 named entry after registration, 0 none
    static constexpr std::uint32_t byte_set = 0x30;      // s32: this byte variable must be non-zero
    static constexpr std::uint32_t word_least = 0x34;    // s32: this word variable must be least_value or more
    static constexpr std::uint32_t least_value = 0x38;   // s32
    static constexpr std::uint32_t byte_clear = 0x3C;    // s32: this byte variable must be zero
    static constexpr std::uint32_t word_below = 0x40;    // s32: this word variable must be below below_value
    static constexpr std::uint32_t below_value = 0x44;   // s32
    static constexpr std::uint32_t fields_end = 0x48;
};

// Where the mission's play area is centred.
struct PlayAreaCentre {
    static constexpr std::uint32_t x = 0x801288B8;  // float
    static constexpr std::uint32_t y = 0x801288BC;  // float
    static constexpr std::uint32_t z = 0x801288C0;  // float
};

// The overlay's data that placement reads.
struct PlacementData {
    static constexpr std::uint32_t nearest_limit = 0x80096560;       // float: a spawn point this far or farther is never taken
    static constexpr std::uint32_t default_entry_name = 0x80096564;  // text: the named entry of the first place
    static constexpr std::uint32_t default_low_limit = 0x8009657C;   // float
    static constexpr std::uint32_t default_high_limit = 0x80096580;  // float
    static constexpr std::uint32_t fallback_fraction = 0x80096584;   // float: of the map's extent, along x and z
    static constexpr std::uint32_t fallback_height = 0x80096588;     // float: taken off the terrain height
    static constexpr std::uint32_t fallback_margin = 0x8009658C;     // float: the border, also the high limit
    static constexpr std::uint32_t fallback_low_limit = 0x80096590;  // float
    static constexpr std::uint32_t fallback_z_angle = 0x80096594;    // float
    static constexpr std::uint32_t default_entry_name_room = 0x18;   // up to the next constant
};

}  // namespace translated::records
