#include "menu_text/menu_text_fonts.h"

#include "common/routine_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/menu_text.h"

namespace translated::menu_text {

using mips::gpr;
using records::MenuElementTable;
using records::MenuFontRecord;
using records::MenuTextElement;

gpr font_record(std::uint8_t* rdram, const char* routine, std::uint32_t id) {
    if (id >= MenuElementTable::fonts) support::stop(routine, "font id beyond the 12 fonts:", id);
    return support::checked(routine, mips::lw(rdram, mips::addr(MenuElementTable::at(id))), MenuFontRecord::size);
}

std::uint32_t element_index(const char* routine, std::uint32_t index) {
    if (index >= MenuFontRecord::element_slots) support::stop(routine, "element index beyond the 20 slots:", index);
    return index;
}

std::uint32_t made_element(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t index) {
    const std::uint32_t count = mips::lo32(mips::lhu(rdram, record + MenuFontRecord::element_count));
    if (index >= count || index >= MenuFontRecord::element_slots) {
        support::stop(routine, "element index past the font's elements:", index);
    }
    return index;
}

gpr element_of(std::uint8_t* rdram, gpr record, std::uint32_t index) {
    return mips::lw(rdram, record + MenuFontRecord::elements + 4 * index);
}

gpr glyph_array(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t field, std::uint32_t entry_size) {
    const std::uint32_t n = mips::lo32(mips::lhu(rdram, record + MenuFontRecord::glyph_count));
    const gpr array = mips::lw(rdram, record + field);
    return n == 0 ? array : support::checked(routine, array, n * entry_size);
}

std::uint32_t glyph_of_code(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t code) {
    const std::uint32_t n = mips::lo32(mips::lhu(rdram, record + MenuFontRecord::glyph_count));
    const gpr codes = glyph_array(rdram, routine, record, MenuFontRecord::codes, 1);
    for (std::uint32_t g = 0; g < n; ++g) {
        if (mips::lbu(rdram, codes + g) == code) return g;
    }
    return n;
}

gpr lay_out_element(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const char* routine,
                    std::uint32_t id, std::uint32_t index, gpr string, gpr x, gpr y) {
    using E = MenuTextElement;
    using R = MenuFontRecord;
    const gpr r = font_record(rdram, routine, id);
    support::checked(routine, string, 1);
    const std::uint32_t i = element_index(routine, index);
    const gpr e = support::checked(routine, element_of(rdram, r, i), E::size);
    mips::sw(rdram, r + R::in_use, mips::lw(rdram, r + R::in_use) | gpr{1u << i});
    const gpr has_s = mips::lbu(rdram, r + R::has_s);
    mips::sb(rdram, r + R::variants + i, has_s);
    const std::uint32_t c = mips::lo32(mips::lhu(rdram, r + R::capacity));
    mips::sw(rdram, e + E::positions, mips::addu(mips::lw(rdram, r + R::positions), mips::sx32(4 * i * c)));
    mips::sw(rdram, e + E::handles, mips::addu(mips::lw(rdram, r + R::handles), mips::sx32(2 * i * c)));
    mips::sw(rdram, frame.slot(0x10), x);
    mips::sw(rdram, frame.slot(0x14), y);
    support::call(rdram, ctx, func_80077E78, {gpr{id}, e, gpr{c}, string});
    const gpr list = mips::lw(rdram, r + R::draw_list);
    if (list != 0) {
        const bool glyphs = mips::lhu(rdram, e + E::glyph_count) != 0;
        support::call(rdram, ctx, func_800590CC, {list, e, glyphs ? 1 : 0});
    }
    if (has_s == 0) mips::sw(rdram, e + E::flags, mips::lw(rdram, e + E::flags) | E::blended);
    mips::sh(rdram, r + R::origins + 4 * i, x);
    mips::sh(rdram, r + R::origins + 4 * i + 2, y);
    return e;
}

}  // namespace translated::menu_text
