#pragma once
// The graphics set-up's argument list (the same for the first set-up, the
// re-set-up and their common body), its flag bits, the heap blocks it
// keeps, the per-frame bookkeeping it clears and the game data it reads.
#include <cstdint>

namespace translated::records {

// Arguments 1 to 4 in a0..a3, 5 to 18 in the caller's words from sp+16.
struct GraphicsSetupArgs {
    // Index of each stack argument (word sp+16+4*index).
    static constexpr int colour_depth = 0;           // s16
    static constexpr int framebuffer_record = 1;     // u32, for the framebuffer set-up only
    static constexpr int depth_image = 2;            // u32
    static constexpr int pool_first = 3;             // u32 display-list pool
    static constexpr int pool_size = 4;              // u32 bytes
    static constexpr int matrix_areas = 5;           // u32 address of two words, by frame parity
    static constexpr int texture_memory = 6;         // u32 first byte
    static constexpr int texture_memory_size = 7;    // u32 bytes
    static constexpr int output_buffer = 8;          // u32 RDP output buffer
    static constexpr int output_buffer_size = 9;     // u32 bytes
    static constexpr int flags = 10;                 // u32 GraphicsSetupFlags
    static constexpr int framebuffer_byte = 11;      // byte, for the framebuffer set-up only
    static constexpr int slot_count = 12;            // u16 texture slots
    static constexpr int record_count = 13;          // u16 image records, also palette slots
    static constexpr int stack_words = 14;
};

struct GraphicsSetupFlags {
    static constexpr std::uint32_t variant_1 = 0x1;
    static constexpr std::uint32_t variant_2 = 0x2;  // when variant_1 is clear
    static constexpr std::uint32_t mode_variant = 0x4;
    static constexpr std::uint32_t dither_filter = 0x8;
    static constexpr std::uint32_t divot = 0x10;
    static constexpr std::uint32_t gamma = 0x20;
    static constexpr std::uint32_t interlaced = 0x40;
    static constexpr std::uint32_t single_framebuffer = 0x80;
    static constexpr std::uint32_t second_group = 0x100;
    static constexpr std::uint32_t no_depth_image = 0x200;
    static constexpr std::uint32_t no_slot_names = 0x800;
    static constexpr std::uint32_t no_descriptor_copies = 0x1000;
    // Bits 2 to 8, one word each to the framebuffer set-up.
    static constexpr std::uint32_t first_video_bit = 2;
    static constexpr std::uint32_t last_video_bit = 8;
};

// Blocks and bookkeeping of the set-up.
struct GraphicsSetup {
    static constexpr std::uint32_t material_buckets = 0x80100498;  // u32: 8 x slots + 8 bytes
    static constexpr std::uint32_t material_stamps = 0x8010049C;   // u32: render state material_keys bytes
    static constexpr std::uint32_t material_word = 0x80105F70;     // u32, cleared
    static constexpr std::uint32_t depth_stamps = 0x801014A0;      // 1024 bytes, cleared (the boot record's word follows)
    static constexpr std::uint32_t depth_stamp_count = 1024;
    static constexpr std::uint32_t depth_word = 0x80105F94;        // u32, cleared
    static constexpr std::uint32_t pass_stamp = 0x8010C044;        // byte, 1 after set-up
    static constexpr std::uint32_t slot_table_bytes_per_slot = 4;
    static constexpr std::uint32_t copy_bytes_per_slot = 16;
    static constexpr std::uint32_t blend_word_a = 0x40;  // render state +0x20 after set-up
    static constexpr std::uint32_t sweep_divisor = 255;
    // The first set-up alone: the cached texture-load pool and the yield buffer.
    static constexpr std::uint32_t load_cache_pool_bytes = 0x3000;
    static constexpr std::uint32_t yield_buffer_bytes = 4096;
    static constexpr std::uint32_t yield_data_size = 3072;
    static constexpr std::uint32_t kept_block_flags = 128;  // heap option flags of those two
    static constexpr std::uint32_t output_buffer_tail = 16;  // the task's buffer end lies this far short
};

// Game-image data the set-up reads: three words of slot 0's name.
struct GraphicsSetupData {
    static constexpr std::uint32_t slot_zero_name = 0x800007A4;  // 12 bytes
    static constexpr std::uint32_t name_words = 3;
};

}  // namespace translated::records
