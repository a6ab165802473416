#pragma once
// The framebuffer ring of the retrace thread: the framebuffers in use and the
// state, age, frame number and graphics time of each.
#include <cstdint>

namespace translated::records {

struct FramebufferRing {
    static constexpr std::uint32_t address = 0x8011AA98;
    static constexpr std::uint32_t at(std::uint32_t field) { return address + field; }
    static constexpr std::uint32_t slots = 3;
    static constexpr std::uint32_t framebuffers = 0x00;    // 3 x u32
    static constexpr std::uint32_t ages = 0x0C;            // 3 x u16
    static constexpr std::uint32_t states = 0x12;          // 3 x byte, SlotState
    static constexpr std::uint32_t slot_count = 0x15;      // byte, 2 or 3
    static constexpr std::uint32_t since_flip = 0x16;      // byte
    static constexpr std::uint32_t frame_interval = 0x17;  // byte
    static constexpr std::uint32_t flip_time = 0x18;       // u32
    static constexpr std::uint32_t flip_ticks = 0x1C;      // s32, -1 until two flips
    static constexpr std::uint32_t shown_gfx_time = 0x20;  // u32
    static constexpr std::uint32_t shown_frame = 0x24;     // u32
    static constexpr std::uint32_t frame_numbers = 0x28;   // 3 x u32
    static constexpr std::uint32_t gfx_times = 0x34;       // 3 x u32
};

// Where the game's two framebuffers lie in the screen mode it plays in, and
// their size (640 x 280 at 16 bits).
struct GameFramebuffers {
    static constexpr std::uint32_t addresses[] = {0x80651000, 0x806A8800};
    static constexpr std::uint32_t bytes = 358400;
};

enum SlotState : std::uint8_t {
    slot_free = 0,
    slot_acquired = 1,
    slot_drawn = 2,
    slot_presented = 3,
    slot_flip_requested = 4,
    slot_on_screen = 5,
};

}  // namespace translated::records
