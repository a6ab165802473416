#pragma once
// Controller polling and rumble: the controller thread and its frame tick,
// the pad copy into the game's area, rumble patterns and the per-frame motor
// step; and the two motor switches of the engine code they drive.
#include <cstdint>

#include "vantor/context.h"

// The rumble step of every frame, for ports 0 to 3.
[[gnu::noinline]] void func_80002EF0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 port, a1 pattern: v0 = the pattern id, or -1 while rumble is off.
[[gnu::noinline]] void func_8000320C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 pattern id: v0 = 1 when a port runs it (its stop is requested), else 0.
[[gnu::noinline]] void func_800032D8(std::uint8_t* rdram, RegisterContext* ctx);
// Rumble off for good, then every pattern and motor stopped (no lock).
[[gnu::noinline]] void func_8000338C(std::uint8_t* rdram, RegisterContext* ctx);
// Every pattern and motor stopped, under the controller lock.
[[gnu::noinline]] void func_80003458(std::uint8_t* rdram, RegisterContext* ctx);
// The controller thread's function; never returns.
[[gnu::noinline]] void func_80003540(std::uint8_t* rdram, RegisterContext* ctx);
// Starts the controller thread and registers its frame tick as a retrace
// callback.
[[gnu::noinline]] void func_8000367C(std::uint8_t* rdram, RegisterContext* ctx);
// Copies the pads into the game's area; v0 = 1.
[[gnu::noinline]] void func_80003724(std::uint8_t* rdram, RegisterContext* ctx);
// a0 (low byte) 1 = set, a1 area: v0 = 1 when set, else 0.
[[gnu::noinline]] void func_80003834(std::uint8_t* rdram, RegisterContext* ctx);
// a0 port: v0 = its pattern-active byte.
[[gnu::noinline]] void func_80003880(std::uint8_t* rdram, RegisterContext* ctx);
// a0 port: its motor is probed again; v0 = 1.
[[gnu::noinline]] void func_800038B8(std::uint8_t* rdram, RegisterContext* ctx);
// The retrace callback: one frame tick for the controller thread.
[[gnu::noinline]] void func_80003980(std::uint8_t* rdram, RegisterContext* ctx);
// Stops the controller thread once no poll is in progress.
[[gnu::noinline]] void func_800039B4(std::uint8_t* rdram, RegisterContext* ctx);
// Starts the controller thread again.
[[gnu::noinline]] void func_80003A10(std::uint8_t* rdram, RegisterContext* ctx);
// The controller start-up: rumble on, no pad copy area, the controller lock
// free, then the controller thread started.
[[gnu::noinline]] void func_80003A38(std::uint8_t* rdram, RegisterContext* ctx);

// a0 motor record: motor off / on; v0 = the answer, 0 = done.
[[gnu::noinline]] void func_800358EC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80035908(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::frame {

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

// Controller status records from osContGetQuery, 4 bytes a port.
struct StatusRecord {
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
    static constexpr std::uint32_t pattern = 0x70;       // u32 address
    static constexpr std::uint32_t countdown = 0x74;     // float
    static constexpr std::uint32_t on_length = 0x78;     // float
    static constexpr std::uint32_t off_length = 0x7C;    // float
    static constexpr std::uint32_t position = 0x80;      // float
    static constexpr std::uint32_t pattern_id = 0x84;    // s32, -1 = none
    static constexpr std::uint32_t request_start = 0x1;
    static constexpr std::uint32_t request_stop = 0x2;
};

// A rumble pattern of the game's data.
struct RumblePattern {
    static constexpr std::uint32_t length = 0;      // u16
    static constexpr std::uint32_t points = 2;      // u16
    static constexpr std::uint32_t on_lengths = 4;  // u32 address of u16s
    static constexpr std::uint32_t off_lengths = 8; // u32 address of u16s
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

inline constexpr std::uint32_t controller_event_buffer = 0x80101B38;
inline constexpr std::uint32_t tick_queue = 0x80101B40;
inline constexpr std::uint32_t tick_buffer = 0x80101B58;
inline constexpr std::uint32_t controller_thread = 0x80101B60;
inline constexpr std::uint32_t controller_thread_entry = 0x80003540;
inline constexpr std::uint32_t controller_thread_stack = 0x80102110;
inline constexpr std::uint32_t controller_thread_priority = 118;
inline constexpr std::uint32_t controller_tick_routine = 0x80003980;
inline constexpr std::uint32_t rumble_off = 0x80102330;        // byte
inline constexpr std::uint32_t poll_in_progress = 0x80102331;  // byte
inline constexpr std::uint32_t thread_stopped = 0x80102332;    // byte
inline constexpr std::uint32_t next_pattern_id = 0x80102334;   // s32
inline constexpr std::uint32_t pad_copy_area = 0x80102338;     // u32, 0 = none
inline constexpr std::uint32_t controller_lock = 0x80102340;   // OSMesgQueue
inline constexpr std::uint32_t controller_lock_buffer = 0x80102358;
inline constexpr std::uint32_t controller_events = 0x80102360; // OSMesgQueue
inline constexpr std::uint32_t present_pattern = 0x80102388;   // byte
inline constexpr std::uint32_t event_controller = 5;
inline constexpr std::uint32_t blend_constant = 0x80000460;    // float of the game image

// Status error bytes of a port with nothing usable on it.
inline constexpr std::uint8_t error_no_response = 8;
inline constexpr std::uint8_t error_absent = 4;

}  // namespace translated::frame
