#pragma once
// craft_effect_set: the entries of 24 bytes at 0x800FEB10 through which the
// missions overlay drives the effects tied to an object's modes (the
// player's craft uses entry 0): the object, its descriptor, two arrays of
// the task handles the entry has started, and its state and modes.
#include <cstdint>

namespace translated::records {

struct CraftEffectSet {
    static constexpr std::uint32_t address = 0x800FEB10;
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t at(std::uint32_t n) { return address + size * n; }
    static constexpr std::uint32_t count = 1;  // the bytes after set 0 are another record's

    static constexpr std::uint32_t object_state = 0x00;    // u32: the object's state block
    static constexpr std::uint32_t descriptor = 0x04;      // u32: its first byte is the count c of each array
    static constexpr std::uint32_t first_handles = 0x08;   // u32: c u16 task handles
    static constexpr std::uint32_t second_handles = 0x0C;  // u32: c u16 task handles
    static constexpr std::uint32_t state = 0x10;           // byte: group A's, states below
    static constexpr std::uint32_t second_on = 0x11;       // byte: group B's effects running (1) or not (0)
    static constexpr std::uint32_t requested_mode = 0x12;  // byte
    static constexpr std::uint32_t current_mode = 0x13;    // byte
    static constexpr std::uint32_t parameter = 0x14;       // float: seconds left, 0.0 = until the request changes

    static constexpr std::uint32_t state_idle = 0;
    static constexpr std::uint32_t state_firing = 1;
    static constexpr std::uint32_t state_ended = 2;  // every task the entry listed is ended; disabled until a reset
    static constexpr std::uint32_t no_effect = 0xFFFF;  // an empty handle slot
};

// The overlay's description of a craft's effect points: the count c and the
// address of c CraftEffectPoint records.
struct CraftEffectPoints {
    static constexpr std::uint32_t count = 0x0;   // byte
    static constexpr std::uint32_t points = 0x4;  // u32
};

// One effect point: the model part the effect sits on, its groups and the
// effect's spawn parameters.
struct CraftEffectPoint {
    static constexpr std::uint32_t part_name = 0x0;  // u32: the part's name
    static constexpr std::uint32_t part = 0x4;       // byte: the part's sub-index
    static constexpr std::uint32_t flags = 0x5;      // byte, bits below
    static constexpr std::uint32_t width = 0x8;      // float
    static constexpr std::uint32_t duration = 0xC;   // float
    static constexpr std::uint32_t size = 16;

    static constexpr std::uint32_t in_first = 0x1;   // group A (on request)
    static constexpr std::uint32_t in_second = 0x2;  // group B (by speed)
    static constexpr std::uint32_t type_shift = 4;   // group A's effect type row
    static constexpr std::uint32_t every_mission = 15;  // a flags byte above it fires in every mission
};

// The overlay's data of the effect set's frame.
struct CraftEffectData {
    static constexpr std::uint32_t second_type = 0x800FD100;  // u32: group B's effect type word
    static constexpr std::uint32_t first_types = 0x800FD104;  // u32 rows: group A's for request 1
    static constexpr std::uint32_t other_types = 0x800FD114;  // u32 rows: for the other requests
    // Missions whose sets fire only the every-mission points of group A and no group B.
    static constexpr std::uint32_t quiet_mission_a = 5, quiet_mission_b = 17;
    static constexpr std::uint32_t request_first = 1;
    // The spawner's arguments: width and duration scales, the unsigned
    // conversion's threshold.
    static constexpr std::uint32_t first_width = 0x8009A794, first_unsigned = 0x8009A798;
    static constexpr std::uint32_t first_duration = 0x8009A79C, other_duration = 0x8009A7A0;
    static constexpr std::uint32_t second_width = 0x8009A7DC, second_unsigned = 0x8009A7E0;
    static constexpr std::uint32_t second_duration = 0x8009A7E4;
    // Group B runs above these speeds for the classes 2, 3, 7 and 8.
    static constexpr std::uint32_t second_speed_2 = 0x8009A7CC, second_speed_3 = 0x8009A7D0;
    static constexpr std::uint32_t second_speed_7 = 0x8009A7D4, second_speed_8 = 0x8009A7D8;
    static constexpr std::uint32_t set_up_level = 0x8009A790;  // the stretch level after the set-up
    static constexpr std::uint32_t reset_level = 0x8009A7E8;   // and after a reset
};

// craft_stretch_block: the craft's exhaust parts and the vertex groups whose
// corners follow the stretch level, 252 bytes after effect set 0.
struct CraftStretchBlock {
    static constexpr std::uint32_t address = 0x800FEB28;
    static constexpr std::uint32_t size = 252;
    static constexpr std::uint32_t end = address + size;  // the first word past the block

    static constexpr std::uint32_t parts = 0x00;        // 2 u32 MeshNameEntry, by the names below
    static constexpr std::uint32_t part_count = 0x10;   // byte
    static constexpr std::uint32_t group_count = 0x11;  // byte, at most max_groups
    static constexpr std::uint32_t vertex_addresses = 0x14;  // per group 4 u32
    static constexpr std::uint32_t rest = 0x54;         // per group 4 vertices of 8 bytes (s16 x, y, z)
    static constexpr std::uint32_t reference = 0xD4;    // per group s16 x, y, z and 2 bytes
    static constexpr std::uint32_t speed = 0xF4;        // float: the speed the level last followed
    static constexpr std::uint32_t level = 0xF8;        // float
    static constexpr std::uint32_t max_groups = 4;
    static constexpr std::uint32_t corners = 4;
    static constexpr std::uint32_t vertex_size = 8;

    static constexpr std::uint32_t vertex_address(std::uint32_t m, std::uint32_t j) { return vertex_addresses + 16 * m + 4 * j; }
    static constexpr std::uint32_t rest_vertex(std::uint32_t m, std::uint32_t j) { return rest + 32 * m + 8 * j; }
    static constexpr std::uint32_t reference_of(std::uint32_t m) { return reference + 8 * m; }
};
static_assert(CraftStretchBlock::reference_of(CraftStretchBlock::max_groups) <= CraftStretchBlock::speed);
static_assert(CraftEffectSet::at(CraftEffectSet::count) == CraftStretchBlock::address);

// The overlay's data of the stretch.
struct CraftStretchData {
    static constexpr std::uint32_t first_part = 0x8009A770;   // char[8]: class 0 looks up both
    static constexpr std::uint32_t second_part = 0x8009A778;  // char[8]
    static constexpr std::uint32_t start_level = 0x8009A780;
    static constexpr std::uint32_t scale_most = 0x8009A784;
    static constexpr std::uint32_t vertex_unsigned = 0x8009A788;
    static constexpr std::uint32_t angle_scale = 0x8009A78C;
    static constexpr std::uint32_t rows = 0x800FD124;  // 9 floats per class, below
    static constexpr std::uint32_t row_size = 36;
    static constexpr std::uint32_t tilt = 0x800FD268;  // 3 floats: dotted with the up direction
    // A row: the speeds and level of the line, the rise and fall of a speed
    // change, the level's rates up and down, and the change's limit.
    static constexpr std::uint32_t speed_low = 0, speed_high = 4, level_low = 8, level_slope = 12;
    static constexpr std::uint32_t rise_gain = 16, fall_gain = 20, level_up = 24, level_down = 28, change_most = 32;
    static constexpr std::uint32_t row(std::uint32_t craft_class) { return rows + row_size * craft_class; }
};

}  // namespace translated::records
