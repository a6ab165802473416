#pragma once
// Controller records: the console's pad and status records, the game's port
// records with their motor state, rumble patterns and the pad copy area.
#include <cstdint>

namespace translated::records {

inline constexpr std::uint32_t port_count = 4;

// Pad records as osContGetReadData fills them, 6 bytes a port.
struct PadRecord {
    static constexpr std::uint32_t table = 0x80101B20;
    static constexpr std::uint32_t size = 6;
    static constexpr std::uint32_t buttons = 0;  // u16
    static constexpr std::uint32_t stick_x = 2;
    static constexpr std::uint32_t stick_y = 3;
    static constexpr std::uint32_t error = 4;
};

// Controller status records (osContGetQuery), 4 bytes a port; the game keeps
// one table of them, and the SDK fills any the caller hands it.
struct ControllerStatus {
    static constexpr std::uint32_t table = 0x80102378;
    static constexpr std::uint32_t size = 4;
    static constexpr std::uint32_t type = 0;  // u16
    static constexpr std::uint32_t status = 2;
    static constexpr std::uint32_t error = 3;
};

// One port's record; the first 0x68 bytes are the motor record.
struct PortRecord {
    static constexpr std::uint32_t table = 0x80102110;
    static constexpr std::uint32_t size = 136;
    static constexpr std::uint32_t motor_present = 0x68;
    static constexpr std::uint32_t detection_done = 0x69;
    static constexpr std::uint32_t motor_on = 0x6A;
    static constexpr std::uint32_t pattern_active = 0x6B;
    static constexpr std::uint32_t requests = 0x6C;
    static constexpr std::uint32_t pattern = 0x70;     // u32 address
    static constexpr std::uint32_t countdown = 0x74;   // float
    static constexpr std::uint32_t on_length = 0x78;   // float
    static constexpr std::uint32_t off_length = 0x7C;  // float
    static constexpr std::uint32_t position = 0x80;    // float
    static constexpr std::uint32_t pattern_id = 0x84;  // s32, -1 = none
    static constexpr std::uint32_t request_start = 0x1;
    static constexpr std::uint32_t request_stop = 0x2;
};

// A rumble pattern of the game's data.
struct RumblePattern {
    static constexpr std::uint32_t length = 0;       // u16
    static constexpr std::uint32_t points = 2;       // u16
    static constexpr std::uint32_t on_lengths = 4;   // u32 address of u16s
    static constexpr std::uint32_t off_lengths = 8;  // u32 address of u16s
    static constexpr std::uint32_t size = 12;
};

// The game's pad copy area, 6 bytes a port.
struct PadCopy {
    static constexpr std::uint32_t size = 6;
    static constexpr std::uint32_t buttons = 0;  // u16
    static constexpr std::uint32_t stick_x = 2;
    static constexpr std::uint32_t stick_y = 3;
    static constexpr std::uint32_t valid = 4;
};

// The SDK's controller request record, 8 bytes; the short form used per
// channel lacks the first byte.
struct ControllerRequest {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t receive = 2;  // top two bits report errors
    static constexpr std::uint32_t type_low = 4;
    static constexpr std::uint32_t type_high = 5;
    static constexpr std::uint32_t status = 6;
};

}  // namespace translated::records
