#pragma once
// The memory-plan group: where framebuffers, the depth buffer and the
// game's buffers go, and the display-mode switch.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "vantor/context.h"

// Memory plan: a0 range record, a1 heap-end word, a2 width, a3 height,
// sp+16 bits per pixel, sp+20 low byte 1 = with depth buffer;
// v0 = 1 when the range record was written, 0 when the heap-end word was.
[[gnu::noinline]] void func_800015B8(std::uint8_t* rdram, RegisterContext* ctx);
// Display-mode switch: a0 display-mode record, a1 buffer block, a2 audio
// block; v0 = 1 on success, 0 on failure.
[[gnu::noinline]] void func_80001AC8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> memory_plan_functions();

namespace memory_plan {

// The plan's table of addresses that the graphics code reads.
inline constexpr std::uint32_t table = 0x80107FC8;
inline constexpr std::uint32_t framebuffer0 = 0x80107FC8;
inline constexpr std::uint32_t framebuffer1 = 0x80107FCC;
inline constexpr std::uint32_t framebuffer2 = 0x80107FD0;  // 0 = no third framebuffer
inline constexpr std::uint32_t depth_buffer = 0x80107FD4;  // also the heap end with a reserved range
inline constexpr std::uint32_t buffer_c = 0x80107FD8;
inline constexpr std::uint32_t buffer_e = 0x80107FDC;
inline constexpr std::uint32_t buffer_a = 0x80107FE0;      // A and B are a pair
inline constexpr std::uint32_t buffer_b = 0x80107FE4;
inline constexpr std::uint32_t buffer_d = 0x80107FE8;

// The boot configuration record, found through this word.
inline constexpr std::uint32_t boot_config_pointer = 0x801018A0;
struct BootConfig {
    static constexpr std::uint32_t display_mode = 0x10;  // 8 bytes, then the halfword +0x18
    static constexpr std::uint32_t frame_interval = 0x18;  // byte
    static constexpr std::uint32_t third_framebuffer = 0x19;  // byte
    static constexpr std::uint32_t audio = 0x1C;          // 16 bytes up to +0x2C
    static constexpr std::uint32_t pair_units = 0x2C;     // u32, 64-byte units of A and B
    static constexpr std::uint32_t size_c = 0x30;
    static constexpr std::uint32_t size_e = 0x34;
    static constexpr std::uint32_t size_d = 0x38;
    static constexpr std::uint32_t buffers = 0x2C;        // 28 bytes up to +0x48
    static constexpr std::uint32_t flags = 0x44;
};
inline constexpr std::uint32_t flag_single_framebuffer = 0x80;
inline constexpr std::uint32_t flag_no_depth_buffer = 0x200;
inline constexpr std::uint32_t flag_no_top_gap = 0x400;
inline constexpr std::uint32_t flag_4mib = 0x2000;

inline constexpr std::uint32_t memory_size_word = 0x80000318;
inline constexpr std::uint32_t top_4mib = 0x80400000;
inline constexpr std::uint32_t top_gap_size = 0x100000;

// Display-mode record (a0 of the switch); may lie unaligned.
struct DisplayMode {
    static constexpr std::uint32_t width = 0x2;        // u16
    static constexpr std::uint32_t height = 0x4;       // u16
    static constexpr std::uint32_t bits_per_pixel = 0x6;  // u16
    static constexpr std::uint32_t graphics_byte = 0x8;
    static constexpr std::uint32_t third_framebuffer = 0x9;
    static constexpr std::uint32_t size = 10;
};

// Buffer block (a1 of the switch), the layout of configuration +0x2C.
struct BufferBlock {
    static constexpr std::uint32_t pair_units = 0x00;
    static constexpr std::uint32_t size_c = 0x04;
    static constexpr std::uint32_t size_e = 0x08;
    static constexpr std::uint32_t size_d = 0x0C;
    static constexpr std::uint32_t half_a = 0x10;      // u16
    static constexpr std::uint32_t half_b = 0x12;      // u16
    static constexpr std::uint32_t top_margin = 0x14;  // u16
    static constexpr std::uint32_t bottom_margin = 0x16;  // u16
    static constexpr std::uint32_t flags = 0x18;
    static constexpr std::uint32_t size = 28;
};

// Audio block (a2 of the switch), the layout of configuration +0x1C.
struct AudioBlock {
    static constexpr std::uint32_t settings = 0x0;  // u32, audio a0
    static constexpr std::uint32_t channels = 0x4;  // byte, audio a1; 0 = no restart
    static constexpr std::uint32_t arg2 = 0x5;      // byte
    static constexpr std::uint32_t arg3 = 0x6;      // byte
    static constexpr std::uint32_t arg4 = 0x8;      // u16
    static constexpr std::uint32_t arg5 = 0xC;      // u32
    static constexpr std::uint32_t size = 16;
};

// Records of the switch.
inline constexpr std::uint32_t switch_ranges = 0x800FEDF8;  // the range record it plans into
inline constexpr std::uint32_t heap_start = 0x80145D90;
inline constexpr std::uint32_t audio_running = 0x800FEE00;  // byte

// Routines of the graphics and audio code reached at their addresses.
inline constexpr std::uint32_t audio_stop_routine = 0x800872EC;
inline constexpr std::uint32_t audio_restart_routine = 0x80087214;
inline constexpr std::uint32_t graphics_setup_routine = 0x800124FC;

}  // namespace memory_plan
}  // namespace translated
