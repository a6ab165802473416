#pragma once
// The game's zlib decoder: the stream entry points, the block decoder with its
// output window, the literal/length/distance decoder, the Huffman table
// builder and Adler-32. Every record lives in RDRAM and every allocation goes
// through the routines the stream names.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"

// ---- stream entry points ----------------------------------------------------
// a0 stream, a1 version text, a2 record size; v0 code (window bits 15).
[[gnu::noinline]] void func_8002104C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 stream, a1 window bits (negative: raw deflate), a2 version text, a3 record size.
[[gnu::noinline]] void func_80020E4C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 stream, a1 flush word; v0 code.
[[gnu::noinline]] void zlib_inflate_guess(std::uint8_t* rdram, RegisterContext* ctx);
// End: a0 stream.
[[gnu::noinline]] void func_80020DD4(std::uint8_t* rdram, RegisterContext* ctx);
// Reset: a0 stream.
[[gnu::noinline]] void func_80020D70(std::uint8_t* rdram, RegisterContext* ctx);
// Set dictionary: a0 stream, a1 dictionary, a2 length.
[[gnu::noinline]] void func_8002156C(std::uint8_t* rdram, RegisterContext* ctx);
// Resynchronise: a0 stream.
[[gnu::noinline]] void func_80021638(std::uint8_t* rdram, RegisterContext* ctx);
// Default allocation: a0 opaque, a1 count, a2 size; v0 zero-filled block or 0.
[[gnu::noinline]] void func_80023EA0(std::uint8_t* rdram, RegisterContext* ctx);
// Default release: a0 opaque, a1 block.
[[gnu::noinline]] void alSndpDelete(std::uint8_t* rdram, RegisterContext* ctx);

// ---- block decoder and window --------------------------------------------------
// Create: a0 stream, a1 check routine or 0, a2 window size; v0 block state or 0.
[[gnu::noinline]] void func_80021894(std::uint8_t* rdram, RegisterContext* ctx);
// Reset: a0 block state, a1 stream, a2 word receiving the old check value.
[[gnu::noinline]] void func_800217C0(std::uint8_t* rdram, RegisterContext* ctx);
// Decode: a0 block state, a1 stream, a2 incoming result; v0 code.
[[gnu::noinline]] void zlib_inflate_blocks_guess(std::uint8_t* rdram, RegisterContext* ctx);
// Free: a0 block state, a1 stream, a2 as for the reset; v0 0.
[[gnu::noinline]] void func_800225A8(std::uint8_t* rdram, RegisterContext* ctx);
// Window preset: a0 block state, a1 source, a2 count.
[[gnu::noinline]] void func_800226A4(std::uint8_t* rdram, RegisterContext* ctx);
// Window flush: a0 block state, a1 stream, a2 result; v0 result.
[[gnu::noinline]] void func_80023CF0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- literal, length and distance decoding ---------------------------------------
// Create: a0 literal width, a1 distance width, a2/a3 root tables, sp+16 stream; v0 code state or 0.
[[gnu::noinline]] void func_800226F0(std::uint8_t* rdram, RegisterContext* ctx);
// Decode: a0 block state, a1 stream, a2 incoming result; v0 code.
[[gnu::noinline]] void func_8002276C(std::uint8_t* rdram, RegisterContext* ctx);
// Release: a0 code state, a1 stream.
[[gnu::noinline]] void func_80022EFC(std::uint8_t* rdram, RegisterContext* ctx);
// Fast loop: a0/a1 widths, a2/a3 root tables, sp+16 block state, sp+20 stream; v0 0, 1 or -3.
[[gnu::noinline]] void func_80022F30(std::uint8_t* rdram, RegisterContext* ctx);

// ---- Huffman tables ------------------------------------------------------------
// Builder: a0 lengths, a1 count, a2 simple symbols, a3 bases, sp+16 extra bits,
// sp+20 root word, sp+24 width word, sp+28 stream; v0 0, -3, -4 or -5.
[[gnu::noinline]] void func_800232B0(std::uint8_t* rdram, RegisterContext* ctx);
// Code-length table: a0 19 lengths, a1 width word, a2 table word, a3 stream.
[[gnu::noinline]] void func_80023870(std::uint8_t* rdram, RegisterContext* ctx);
// Dynamic tables: a0/a1 counts, a2 lengths, a3 literal width word, sp+16 distance
// width word, sp+20/sp+24 table words, sp+28 stream.
[[gnu::noinline]] void zlib_inflate_trees_a_guess(std::uint8_t* rdram, RegisterContext* ctx);
// Fixed tables: a0/a1 width words, a2/a3 table words; v0 0.
[[gnu::noinline]] void zlib_inflate_trees_b_guess(std::uint8_t* rdram, RegisterContext* ctx);
// Chain release: a0 chain, a1 stream; v0 0.
[[gnu::noinline]] void func_80023C38(std::uint8_t* rdram, RegisterContext* ctx);
// Pool allocation of the fixed tables: a0 counter address, a1 entry count, a2 entry size.
[[gnu::noinline]] void func_80023CB8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- Adler-32 --------------------------------------------------------------------
// a0 running checksum, a1 bytes (0: v0 = 1), a2 count; v0 new checksum.
[[gnu::noinline]] void func_80020B80(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> inflate_functions();

namespace inflate {

// Result codes.
inline constexpr std::int32_t ok = 0;
inline constexpr std::int32_t stream_end = 1;
inline constexpr std::int32_t need_dictionary = 2;
inline constexpr std::int32_t stream_error = -2;
inline constexpr std::int32_t data_error = -3;
inline constexpr std::int32_t memory_error = -4;
inline constexpr std::int32_t buffer_error = -5;
inline constexpr std::int32_t version_error = -6;
// What the table builder says of a code that leaves patterns unused.
inline constexpr std::int32_t incomplete_code = -5;

// The caller's stream record.
struct InflateStream {
    static constexpr std::uint32_t next_in = 0x00;
    static constexpr std::uint32_t avail_in = 0x04;
    static constexpr std::uint32_t total_in = 0x08;
    static constexpr std::uint32_t next_out = 0x0C;
    static constexpr std::uint32_t avail_out = 0x10;
    static constexpr std::uint32_t total_out = 0x14;
    static constexpr std::uint32_t message = 0x18;
    static constexpr std::uint32_t state = 0x1C;
    static constexpr std::uint32_t alloc_routine = 0x20;
    static constexpr std::uint32_t release_routine = 0x24;
    static constexpr std::uint32_t opaque = 0x28;
    static constexpr std::uint32_t data_type = 0x2C;
    static constexpr std::uint32_t check = 0x30;
    static constexpr std::uint32_t record_size = 56;
};

// The top-level decoder state.
struct InflateState {
    static constexpr std::uint32_t mode = 0x00;
    static constexpr std::uint32_t method = 0x04;  // also the output's Adler-32 after the last block, and the resync marker count
    static constexpr std::uint32_t expected = 0x08;
    static constexpr std::uint32_t raw = 0x0C;
    static constexpr std::uint32_t window_bits = 0x10;
    static constexpr std::uint32_t blocks = 0x14;
    static constexpr std::uint32_t record_size = 24;
};

enum InflateMode : std::uint32_t {
    mode_method = 0,
    mode_flag = 1,
    mode_dict4 = 2,
    mode_dict3 = 3,
    mode_dict2 = 4,
    mode_dict1 = 5,
    mode_dict0 = 6,
    mode_blocks = 7,
    mode_check4 = 8,
    mode_check3 = 9,
    mode_check2 = 10,
    mode_check1 = 11,
    mode_done = 12,
    mode_bad = 13,
};

// The block decoder's record.
struct BlockState {
    static constexpr std::uint32_t mode = 0x00;
    static constexpr std::uint32_t sub = 0x04;    // stored bytes left / table sizes / literal chain
    static constexpr std::uint32_t index = 0x08;  // next code length / distance chain
    static constexpr std::uint32_t lengths = 0x0C;  // code-length array / code state
    static constexpr std::uint32_t length_width = 0x10;
    static constexpr std::uint32_t length_table = 0x14;
    static constexpr std::uint32_t last = 0x18;
    static constexpr std::uint32_t bit_count = 0x1C;
    static constexpr std::uint32_t bit_buffer = 0x20;
    static constexpr std::uint32_t window = 0x24;
    static constexpr std::uint32_t window_end = 0x28;
    static constexpr std::uint32_t read = 0x2C;
    static constexpr std::uint32_t write = 0x30;
    static constexpr std::uint32_t check_routine = 0x34;
    static constexpr std::uint32_t check = 0x38;
    static constexpr std::uint32_t record_size = 60;
};

enum BlockMode : std::uint32_t {
    block_type = 0,
    block_lens = 1,
    block_stored = 2,
    block_table = 3,
    block_btree = 4,
    block_dtree = 5,
    block_codes = 6,
    block_dry = 7,
    block_done = 8,
    block_bad = 9,
};

// The code decoder's record, one per compressed block.
struct CodeState {
    static constexpr std::uint32_t mode = 0x00;
    static constexpr std::uint32_t length = 0x04;
    static constexpr std::uint32_t sub = 0x08;   // table / literal / extra bits
    static constexpr std::uint32_t need = 0x0C;  // index width / distance
    static constexpr std::uint32_t literal_width = 0x10;  // byte
    static constexpr std::uint32_t distance_width = 0x11;  // byte
    static constexpr std::uint32_t literal_table = 0x14;
    static constexpr std::uint32_t distance_table = 0x18;
    static constexpr std::uint32_t record_size = 28;
};

enum CodeMode : std::uint32_t {
    code_start = 0,
    code_len = 1,
    code_lenext = 2,
    code_dist = 3,
    code_distext = 4,
    code_copy = 5,
    code_literal = 6,
    code_wash = 7,
    code_end = 8,
    code_bad = 9,
};

// One table entry.
struct HuffEntry {
    static constexpr std::uint32_t operation = 0x0;  // byte
    static constexpr std::uint32_t bits = 0x1;       // byte
    static constexpr std::uint32_t base = 0x4;
    static constexpr std::uint32_t size = 8;
};

inline constexpr std::uint32_t op_literal = 0;
inline constexpr std::uint32_t op_base = 0x10;      // with the extra-bit count in the low four bits
inline constexpr std::uint32_t op_no_link = 0x40;
inline constexpr std::uint32_t op_end_of_block = 0x20;
inline constexpr std::uint32_t op_invalid = 0xC0;

// Game-image tables and the fixed tables' pool.
inline constexpr std::uint32_t length_order = 0x8002FD90;     // 19 u32
inline constexpr std::uint32_t length_bases = 0x8002FDE4;     // 31 u32
inline constexpr std::uint32_t length_extra = 0x8002FE60;     // 31 u32
inline constexpr std::uint32_t distance_bases = 0x8002FEDC;   // 30 u32
inline constexpr std::uint32_t distance_extra = 0x8002FF54;   // 30 u32
inline constexpr std::uint32_t fixed_built = 0x8002FFCC;
inline constexpr std::uint32_t bit_masks = 0x8002FFD0;        // 17 u32
inline constexpr std::uint32_t fixed_pool = 0x8011DB30;
inline constexpr std::uint32_t fixed_pool_entries = 530;
inline constexpr std::uint32_t fixed_literal_width = 0x8011EBC0;
inline constexpr std::uint32_t fixed_distance_width = 0x8011EBC4;
inline constexpr std::uint32_t fixed_literal_table = 0x8011EBC8;
inline constexpr std::uint32_t fixed_distance_table = 0x8011EBCC;
inline constexpr std::uint32_t game_version_text = 0x80000474;

// Routines named by address in the decoder's records.
inline constexpr std::uint32_t adler32_routine = 0x80020B80;
inline constexpr std::uint32_t default_alloc_routine = 0x80023EA0;
inline constexpr std::uint32_t default_release_routine = 0x80023EC4;
inline constexpr std::uint32_t pool_alloc_routine = 0x80023CB8;

}  // namespace inflate
}  // namespace translated
