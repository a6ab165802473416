/*
 * Answers questions about a font's record and fills one of its element slots with a string.
 * Lookups by code or index feed lay_out_element, which points the element at its share of the
 * font's glyph areas, has func_80077E78 place the glyphs and then records the slot's origin. State
 * lives in the font record and the element, both in RDRAM. The font's loader must have run first,
 * since it makes the elements and areas used here.
 */
#include "menu_text/menu_text_fonts.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/routine_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/menu_text.h"

namespace translated::menu_text {

using mips::gpr;
using records::MenuFontRecord;
using records::MenuTextElement;

std::uint32_t element_index(const char* routine, std::uint32_t index) {
    // Bounds the table only: 19 passes even if the loader made four elements, so the slot may
    // still hold 0. made_element is the stricter test.
    if (index >= MenuFontRecord::element_slots) support::stop(routine, "element index beyond the 20 slots:", index);
    return index;
}

std::uint32_t made_element(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t index) {
    const std::uint32_t count = mips::lo32(mips::lhu(rdram, record + MenuFontRecord::element_count));
    // The count comes from RDRAM and may exceed the table, so the slot limit is tested as well.
    if (index >= count || index >= MenuFontRecord::element_slots) {
        support::stop(routine, "element index past the font's elements:", index);
    }
    return index;
}

gpr element_of(std::uint8_t* rdram, gpr record, std::uint32_t index) {
    return mips::lw(rdram, record + MenuFontRecord::elements + 4 * index);
}

std::uint32_t glyph_of_code(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t code) {
    const std::uint32_t n = mips::lo32(mips::lhu(rdram, record + MenuFontRecord::glyph_count));
    const gpr codes = glyph_array(rdram, routine, record, MenuFontRecord::codes, 1);
    // Codes above 0xFF leave here because the compare below keeps only the low byte: 0x141 would
    // otherwise match 0x41.
    if (n == 0 || code > 0xFF) return n;
#if defined(__SSE2__)
    // Every glyph of a text asks here two or three times, and a byte-by-byte
    // scan ends at a place no branch foresees: the table is compared 16 bytes
    // at a time, from the 16-byte boundary at or below it. The table lies in
    // the console's RDRAM, so those boundaries do too. Each byte's host place
    // is its address XOR 3, so a block's host mask turns into address order
    // by reversing the four bits of each word.
    const std::uint32_t skip = mips::lo32(codes) & 15u, span = skip + n;
    const std::uint8_t* blocks = mips::host_address(rdram, codes - skip);
    const __m128i want = _mm_set1_epi8(static_cast<char>(code));
    const auto matches = [&](std::uint32_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + at));
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, want)))};
    };
    for (std::uint32_t at = 0; at < span; at += 64) {
        const std::uint32_t rest = span - at;
        std::uint64_t host = matches(at);
        if (rest > 16) host |= matches(at + 16) << 16;
        if (rest > 32) host |= matches(at + 32) << 32;
        if (rest > 48) host |= matches(at + 48) << 48;
        std::uint64_t found = (host & 0x1111111111111111u) << 3 | (host & 0x2222222222222222u) << 1 |
                              (host & 0x4444444444444444u) >> 1 | (host & 0x8888888888888888u) >> 3;
        // The first block may begin before the table and the last may run past it, so matches
        // outside are masked off. With a table at an address ending in 5 and n = 20, skip is 5 and
        // span 25; a match at address bit 7 gives glyph 7 - 5 = 2.
        if (at == 0) found &= ~std::uint64_t{0} << skip;
        if (rest < 64) found &= (std::uint64_t{1} << rest) - 1;
        if (found != 0) return at + static_cast<std::uint32_t>(std::countr_zero(found)) - skip;
    }
    return n;
#else
    for (std::uint32_t g = 0; g < n; ++g) {
        if (mips::lbu(rdram, codes + g) == code) return g;
    }
    return n;
#endif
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
    // Each slot owns c entries of both areas. For slot 2 and a capacity of 32, positions start 256
    // bytes in and handles 128. Both must be stored before the layout call, which reads them from
    // the element.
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
    // The layout's float position is overwritten when func_80077CA4 scales the element; that
    // routine starts again from this unscaled origin each time.
    mips::sh(rdram, r + R::origins + 4 * i, x);
    mips::sh(rdram, r + R::origins + 4 * i + 2, y);
    return e;
}

}  // namespace translated::menu_text
