#pragma once
// The boot configuration record of the game image (its address is kept in
// boot_config_pointer), and the two blocks of it that the display-mode switch
// takes as arguments of their own.
#include <cstdint>

namespace translated::records {

struct BootConfig {
    static constexpr std::uint32_t address = 0x8002E4D0;
    static constexpr std::uint32_t no_display_values = 0x00;  // u32: 0 = take them from here
    static constexpr std::uint32_t main_routine = 0x04;       // u32, 0 = no game job
    static constexpr std::uint32_t periodic_routine = 0x08;   // u32, 0 = none
    static constexpr std::uint32_t period_ms = 0x0C;          // u32
    static constexpr std::uint32_t display_mode = 0x10;       // a DisplayMode, up to +0x1A
    static constexpr std::uint32_t width = 0x12;              // u16
    static constexpr std::uint32_t height = 0x14;             // u16
    static constexpr std::uint32_t bits_per_pixel = 0x16;     // u16, 24 = 32
    static constexpr std::uint32_t frame_interval = 0x18;     // byte
    static constexpr std::uint32_t third_framebuffer = 0x19;  // byte
    static constexpr std::uint32_t audio = 0x1C;              // an AudioBlock, up to +0x2C
    static constexpr std::uint32_t audio_settings = 0x1C;     // u32, audio a0
    static constexpr std::uint32_t audio_channels = 0x20;     // byte: non-zero starts audio; audio a1
    static constexpr std::uint32_t audio_arg2 = 0x21;         // byte
    static constexpr std::uint32_t audio_arg3 = 0x22;         // byte
    static constexpr std::uint32_t audio_arg4 = 0x24;         // u16, audio sp+16
    static constexpr std::uint32_t audio_arg5 = 0x28;         // u32, audio sp+20
    static constexpr std::uint32_t buffers = 0x2C;            // a BufferBlock, up to +0x48
    static constexpr std::uint32_t pair_units = 0x2C;         // u32, 64-byte units of buffers A and B
    static constexpr std::uint32_t size_c = 0x30;             // u32
    static constexpr std::uint32_t fs_cache = 0x31;           // byte: non-zero gives the file system a cache
    static constexpr std::uint32_t size_e = 0x34;             // u32
    static constexpr std::uint32_t size_d = 0x38;             // u32
    static constexpr std::uint32_t graphics_half_a = 0x3C;    // u16
    static constexpr std::uint32_t graphics_half_b = 0x3E;    // u16
    static constexpr std::uint32_t top_margin = 0x40;         // u16
    static constexpr std::uint32_t bottom_margin = 0x42;      // u16
    static constexpr std::uint32_t flags = 0x44;              // u32
    static constexpr std::uint32_t size = 0x48;

    // Bits of the flag word; bits 2 to 8 are the video options of the start-up.
    // Single framebuffer also forbids the heap's third arena, and with no depth
    // buffer the third arena takes a whole framebuffer.
    static constexpr std::uint32_t flag_single_framebuffer = 0x80;
    static constexpr std::uint32_t flag_no_depth_buffer = 0x200;
    static constexpr std::uint32_t flag_no_top_gap = 0x400;
    static constexpr std::uint32_t flag_4mib = 0x2000;
};

// Display-mode record (a0 of the display-mode switch); may lie unaligned.
struct DisplayMode {
    static constexpr std::uint32_t width = 0x2;           // u16
    static constexpr std::uint32_t height = 0x4;          // u16
    static constexpr std::uint32_t bits_per_pixel = 0x6;  // u16
    static constexpr std::uint32_t graphics_byte = 0x8;
    static constexpr std::uint32_t third_framebuffer = 0x9;
    static constexpr std::uint32_t size = 10;
};

// Buffer block (a1 of the switch), the layout of BootConfig::buffers.
struct BufferBlock {
    static constexpr std::uint32_t pair_units = 0x00;
    static constexpr std::uint32_t size_c = 0x04;
    static constexpr std::uint32_t size_e = 0x08;
    static constexpr std::uint32_t size_d = 0x0C;
    static constexpr std::uint32_t half_a = 0x10;         // u16
    static constexpr std::uint32_t half_b = 0x12;         // u16
    static constexpr std::uint32_t top_margin = 0x14;     // u16
    static constexpr std::uint32_t bottom_margin = 0x16;  // u16
    static constexpr std::uint32_t flags = 0x18;
    static constexpr std::uint32_t size = 28;
};

// Audio block (a2 of the switch), the layout of BootConfig::audio.
struct AudioBlock {
    static constexpr std::uint32_t settings = 0x0;  // u32, audio a0
    static constexpr std::uint32_t channels = 0x4;  // byte, audio a1; 0 = no restart
    static constexpr std::uint32_t arg2 = 0x5;      // byte
    static constexpr std::uint32_t arg3 = 0x6;      // byte
    static constexpr std::uint32_t arg4 = 0x8;      // u16
    static constexpr std::uint32_t arg5 = 0xC;      // u32
    static constexpr std::uint32_t size = 16;
};

}  // namespace translated::records
