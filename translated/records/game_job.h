#pragma once
// Jobs: the job record at the start of its heap block, and the header of
// every message between jobs.
#include <cstdint>

namespace translated::records {

struct GameJob {
    static constexpr std::uint32_t id = 0x000;            // u32
    static constexpr std::uint32_t priority = 0x004;      // byte
    static constexpr std::uint32_t state = 0x005;         // byte
    static constexpr std::uint32_t capacity = 0x006;      // u16
    static constexpr std::uint32_t stack_top = 0x008;     // u32
    static constexpr std::uint32_t stack_bottom = 0x00C;  // u32
    static constexpr std::uint32_t stack_size = 0x010;    // u32, rounded up to 8
    static constexpr std::uint32_t entry = 0x014;         // u32
    static constexpr std::uint32_t next = 0x018;          // u32
    static constexpr std::uint32_t buffer = 0x01C;        // u32
    static constexpr std::uint32_t thread = 0x020;        // OSThread
    static constexpr std::uint32_t queue = 0x1D0;         // OSMesgQueue
    static constexpr std::uint32_t receive_slot = 0x1E8;  // u32
    static constexpr std::uint32_t record_size = 0x1F0;   // the message buffer follows
    // Block bytes beyond the record, the buffer and the rounded-down stack.
    static constexpr std::uint32_t slack = 32;
};

// Owned by the sender.
struct JobMessage {
    static constexpr std::uint32_t code = 0x0;         // u16
    static constexpr std::uint32_t serial = 0x2;       // u16
    static constexpr std::uint32_t flags = 0x4;        // byte
    static constexpr std::uint32_t reply_queue = 0x8;  // u32
    static constexpr std::uint32_t result = 0xC;       // u32
    static constexpr std::uint32_t header_size = 0x10;
};

}  // namespace translated::records
