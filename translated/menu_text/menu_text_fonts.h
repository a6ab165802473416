#pragma once
// The group's view of a font: its record found by id, checked once against
// RDRAM, and its element slots, so that an id or index from a mod or an
// overlay that the tables do not hold stops with the routine's name.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"
#include "records/menu_text.h"

namespace translated::menu_text {

// The compiler's unsigned conversion of a float splits at 2^31; the literal
// pool word that holds it is not named among the text's game data.
inline constexpr float unsigned_split = 2147483648.0f;

// A 16-bit field or argument sign-extended, as the game's lh and its
// compiler's (s16) casts give it.
inline mips::gpr sx16(std::uint32_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }

// The font record of id (0..11); stops on a larger id or a record outside RDRAM.
inline mips::gpr font_record(std::uint8_t* rdram, const char* routine, std::uint32_t id) {
    using records::MenuElementTable;
    if (id >= MenuElementTable::fonts) support::stop(routine, "font id beyond the 12 fonts:", id);
    return support::checked(routine, mips::lw(rdram, mips::addr(MenuElementTable::at(id))), records::MenuFontRecord::size);
}

// Stops unless index names one of a font's element slots (0..19).
std::uint32_t element_index(const char* routine, std::uint32_t index);

// Stops unless index names one of the elements the font's loader made
// (below its element count +0x2C).
std::uint32_t made_element(std::uint8_t* rdram, const char* routine, mips::gpr record, std::uint32_t index);

// The element address in slot index of record R.
mips::gpr element_of(std::uint8_t* rdram, mips::gpr record, std::uint32_t index);

// The index of the first glyph of record R whose code is code; N when none.
std::uint32_t glyph_of_code(std::uint8_t* rdram, const char* routine, mips::gpr record, std::uint32_t code);

// A glyph array of record R (codes, advances: bytes; handles: u16), checked
// for its N entries.
inline mips::gpr glyph_array(std::uint8_t* rdram, const char* routine, mips::gpr record, std::uint32_t field,
                             std::uint32_t entry_size) {
    const std::uint32_t n = mips::lo32(mips::lhu(rdram, record + records::MenuFontRecord::glyph_count));
    const mips::gpr array = mips::lw(rdram, record + field);
    return n == 0 ? array : support::checked(routine, array, n * entry_size);
}

// Lays the string out into element slot index of font id at (x, y, each
// sign-extended from 16 bits) as every routine that fills an element does:
// the slot marked in use with the font's variant, the element's glyph
// arrays at its share of the font's areas, the layout, the element shown in
// the draw list while it has glyphs, the blended flag of a font without
// solid glyphs, and the slot's origin. The caller's frame carries x and y to
// the layout at its sp+16 and sp+20. Stops on a slot beyond the table, an
// element or string outside RDRAM. Returns the element.
mips::gpr lay_out_element(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const char* routine,
                          std::uint32_t id, std::uint32_t index, mips::gpr string, mips::gpr x, mips::gpr y);

}  // namespace translated::menu_text
