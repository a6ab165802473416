#pragma once
// What the decoder's three files share: the state's fields by offset, reads
// of the file bounded by its end, and the allocations with the state's heap
// option.
#include <algorithm>
#include <cstdint>

#include "common/routine_support.h"
#include "halden/context.h"
#include "halden/translated.h"
#include "records/picture_decoder.h"

namespace translated::picture_decoder {

using mips::gpr;
using records::JpegComponent;
using records::JpegDecoderState;
using records::JpegHuffmanTable;

inline std::uint32_t u8(std::uint8_t* rdram, gpr s, std::uint32_t off) { return mips::lo32(mips::lbu(rdram, s + off)); }
inline std::uint32_t u16(std::uint8_t* rdram, gpr s, std::uint32_t off) { return mips::lo32(mips::lhu(rdram, s + off)); }
inline std::uint32_t u32(std::uint8_t* rdram, gpr s, std::uint32_t off) { return mips::load_u32(rdram, s + off); }
inline void set8(std::uint8_t* rdram, gpr s, std::uint32_t off, std::uint32_t v) { mips::sb(rdram, s + off, v); }
inline void set16(std::uint8_t* rdram, gpr s, std::uint32_t off, std::uint32_t v) { mips::sh(rdram, s + off, v); }
inline void set32(std::uint8_t* rdram, gpr s, std::uint32_t off, std::uint32_t v) { mips::store_u32(rdram, s + off, v); }

// A state's address from a0, stopping with the routine's name outside RDRAM.
inline gpr state_arg(const char* routine, RegisterContext* ctx) {
    return translated::support::checked(routine, ctx->r[mips::a0], JpegDecoderState::size);
}

inline gpr component_at(gpr s, std::uint32_t c) { return s + JpegDecoderState::component_at(c); }

// A component's band buffer: rows of band_width samples. Room for the rows
// a tile row needs from band row 0 and for the whole last MCU row that
// reaches them, which writes 8 x vmax rows from its fill row even where the
// band height is smaller. 0 rows for a picture without any.
inline std::uint32_t band_width(std::uint8_t* rdram, gpr s, std::uint32_t c) {
    return u32(rdram, component_at(s, c), JpegComponent::width) & 0xFFFF;
}
inline std::uint32_t band_rows(std::uint8_t* rdram, gpr s, std::uint32_t c) {
    const std::uint32_t k = u16(rdram, s, JpegDecoderState::tile_rows);
    const std::uint32_t l = u16(rdram, s, JpegDecoderState::band_height);
    const std::uint32_t vmax = u8(rdram, s, JpegDecoderState::vmax);
    const std::uint32_t v = u8(rdram, component_at(s, c), JpegComponent::v);
    if (l == 0 || v == 0 || v > vmax) return 0;
    const std::uint32_t rows = (k + l - 1) / l + (k % l != 0 ? 1 : 0);
    const std::uint32_t mcu = 8 * vmax;
    const std::uint32_t full = ((l * rows) & 0xFFFF) + (mcu > l ? mcu - l : 0);
    const std::uint32_t shift = vmax - v;
    const std::uint32_t last = full >= mcu ? ((full - mcu) >> shift) + 8 * v : 8 * v;
    return std::max(full >> shift, last);
}

// A heap block with the state's option (0 or 4).
gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, gpr s, std::uint32_t bytes);
void release_block(std::uint8_t* rdram, RegisterContext* ctx, gpr block);

}  // namespace translated::picture_decoder
