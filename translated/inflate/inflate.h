#pragma once
// The game's zlib decoder: the stream entry points, the block decoder with its
// output window, the literal/length/distance decoder, the Huffman table
// builder and Adler-32. Every record lives in RDRAM and every allocation goes
// through the routines the stream names.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/inflate.h"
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

// Operations of a HuffEntry.
inline constexpr std::uint32_t op_literal = 0;
inline constexpr std::uint32_t op_base = 0x10;      // with the extra-bit count in the low four bits
inline constexpr std::uint32_t op_no_link = 0x40;
inline constexpr std::uint32_t op_end_of_block = 0x20;
inline constexpr std::uint32_t op_invalid = 0xC0;

}  // namespace inflate
}  // namespace translated
