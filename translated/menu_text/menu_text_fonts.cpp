#include "menu_text/menu_text_fonts.h"

#include "common/routine_support.h"
#include "records/menu_text.h"

namespace translated::menu_text {

using mips::gpr;
using records::MenuElementTable;
using records::MenuFontRecord;

gpr font_record(std::uint8_t* rdram, const char* routine, std::uint32_t id) {
    if (id >= MenuElementTable::fonts) support::stop(routine, "font id beyond the 12 fonts:", id);
    return support::checked(routine, mips::lw(rdram, mips::addr(MenuElementTable::at(id))), MenuFontRecord::size);
}

std::uint32_t element_index(const char* routine, std::uint32_t index) {
    if (index >= MenuFontRecord::element_slots) support::stop(routine, "element index beyond the 20 slots:", index);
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

}  // namespace translated::menu_text
