#pragma once
// The front end's picture decoder: opening a baseline JFIF file (its
// headers and tables), decoding its entropy-coded data one MCU row at a time
// into per-component band buffers, and building the picture's tiles in the
// texture formats from those bands.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// Open: a0 file name, a1 parameter block, a2 status byte, a3 job id; v0 the state or 0.
[[gnu::noinline]] void ovl1_func_800A5920(std::uint8_t* rdram, RegisterContext* ctx);
// Check and reset: a0 state, a1 parameter block; v0 0 or a status.
[[gnu::noinline]] void ovl1_func_800A5BF0(std::uint8_t* rdram, RegisterContext* ctx);
// Release: a0 state or 0.
[[gnu::noinline]] void ovl1_func_800A5D98(std::uint8_t* rdram, RegisterContext* ctx);
// Segment readers at the read position, just after the marker: a0 state; v0 0 or a status.
[[gnu::noinline]] void ovl1_func_800A5F14(std::uint8_t* rdram, RegisterContext* ctx);  // SOI and APP0
[[gnu::noinline]] void ovl1_func_800A6060(std::uint8_t* rdram, RegisterContext* ctx);  // SOF0
[[gnu::noinline]] void ovl1_func_800A63D4(std::uint8_t* rdram, RegisterContext* ctx);  // DQT
[[gnu::noinline]] void ovl1_func_800A6524(std::uint8_t* rdram, RegisterContext* ctx);  // DHT
[[gnu::noinline]] void ovl1_func_800A66A8(std::uint8_t* rdram, RegisterContext* ctx);  // SOS
// a0 state: decodes one MCU row into the bands; v0 1 after the last.
[[gnu::noinline]] void ovl1_func_800A6960(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 component, a2 block, a3 column, sp+16 band row: 8 x 8 samples.
[[gnu::noinline]] void ovl1_func_800A6B58(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state: the MCU geometry and block list; v0 0 or a status.
[[gnu::noinline]] void ovl1_func_800A703C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 component, a2 block: its quantised coefficients in natural order.
[[gnu::noinline]] void ovl1_func_800A720C(std::uint8_t* rdram, RegisterContext* ctx);
// Huffman table builders: a0 state, a1 table index (a2 the 16 counts); v0 0 or a status.
[[gnu::noinline]] void ovl1_func_800A73D4(std::uint8_t* rdram, RegisterContext* ctx);  // code sizes
[[gnu::noinline]] void ovl1_func_800A7510(std::uint8_t* rdram, RegisterContext* ctx);  // codes
[[gnu::noinline]] void ovl1_func_800A76B8(std::uint8_t* rdram, RegisterContext* ctx);  // maxcode, valoffset
// a0 state, a1 n (0..16): v0 the next n bits.
[[gnu::noinline]] void ovl1_func_800A77A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 table index: v0 the next symbol.
[[gnu::noinline]] void ovl1_func_800A787C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state: the four colour tables.
[[gnu::noinline]] void ovl1_func_800A7A54(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 pixel buffer: the next tile; v0 1.
[[gnu::noinline]] void ovl1_func_800A7C0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state: the range-limit table.
[[gnu::noinline]] void ovl1_func_800A8A18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state: the coefficient blocks.
[[gnu::noinline]] void ovl1_func_800A8B1C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> picture_decoder_functions();

}  // namespace translated
