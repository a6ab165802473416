// An element's alpha and its two texture variants: fully opaque text is
// drawn with the solid ("S") glyphs when the font has them, anything else
// with the blended ("A") ones; and the advance of a glyph found by handle.
#include "common/routine_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "menu_text/menu_text_fonts.h"
#include "records/menu_text.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace text = translated::menu_text;

namespace {

constexpr std::int32_t frame_size = 0x18, ra_slot = 0x14;

// The two fields are used differently: `glyphs` is an offset into a font record, where a pointer
// to the array is found, while `pictures` is the address of a table shared by all fonts.
struct Variant {
    std::uint32_t glyphs;    // font record field of the glyph handles
    std::uint32_t pictures;  // the picture handle table
};
constexpr Variant blended{MenuFontRecord::handles_a, MenuPictures::handles_a};
constexpr Variant solid{MenuFontRecord::handles_s, MenuPictures::handles_s};

// Every glyph of the element from one variant to the other: a glyph's
// handle first, then (the replaced handle) a picture's.
void switch_variant(std::uint8_t* rdram, gpr record, gpr element, const Variant& from, const Variant& to) {
    constexpr const char* routine = "func_800779E4";
    const std::uint32_t count = lo32(mips::lhu(rdram, element + MenuTextElement::glyph_count));
    // Leaving here means that an element without text needs no valid handle block.
    if (count == 0) return;
    const gpr handles = support::checked(routine, mips::lw(rdram, element + MenuTextElement::handles), 2 * count);
    const std::uint32_t n = lo32(mips::lhu(rdram, record + MenuFontRecord::glyph_count));
    const gpr from_glyphs = text::glyph_array(rdram, routine, record, from.glyphs, 2);
    const gpr to_glyphs = text::glyph_array(rdram, routine, record, to.glyphs, 2);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t h = lo32(mips::lhu(rdram, handles + 2 * k));
        // The element stores handles and no glyph numbers, so each glyph is found by searching the
        // old variant's array; the same position in the other array gives its counterpart.
        for (std::uint32_t g = 0; g < n; ++g) {
            if (mips::lhu(rdram, from_glyphs + 2 * g) == h) {
                h = lo32(mips::lhu(rdram, to_glyphs + 2 * g));
                break;
            }
        }
        // This search also runs for a handle already replaced above. A new glyph handle equal to
        // one of the old picture handles would therefore be changed a second time.
        for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
            if (mips::lhu(rdram, addr(from.pictures + 2 * j)) == h) {
                h = lo32(mips::lhu(rdram, addr(to.pictures + 2 * j)));
                break;
            }
        }
        // A handle found in neither table is written back unchanged.
        mips::sh(rdram, handles + 2 * k, h);
    }
}

}  // namespace

[[gnu::noinline]] void func_800779E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800779E4");
    constexpr const char* routine = "func_800779E4";
    const gpr record = text::font_record(rdram, routine, lo32(ctx->r[mips::a0]) & 0xFFFF);
    const std::uint32_t i = text::element_index(routine, lo32(ctx->r[mips::a1]) & 0xFFFF);
    std::uint32_t alpha = lo32(ctx->r[mips::a2]) & 0xFF;
    // Element 5 is tested with 1 << 5 = 0x20. An element not in use is left alone before its
    // address is read.
    if ((lo32(mips::lw(rdram, record + MenuFontRecord::in_use)) & (1u << i)) == 0) return;
    const gpr element = support::checked(routine, text::element_of(rdram, record, i), MenuTextElement::size);
    const gpr variant = record + MenuFontRecord::variants + i;
    const bool has_s = mips::lbu(rdram, record + MenuFontRecord::has_s) != 0;
    // Without solid glyphs an opaque element stays blended, one step short
    // of opaque.
    if (alpha == 255 && !has_s) alpha = 254;
    const gpr flags = element + MenuTextElement::flags;
    if (alpha == 255) {
        // The variant byte records which handles the element holds, so the search runs only when
        // alpha crosses between 255 and less. A fade from 255 through 254 to 0 switches once, at
        // 254. Switching without updating the byte would make the next search look in the wrong
        // arrays.
        if (mips::lbu(rdram, variant) == 0) {
            switch_variant(rdram, record, element, blended, solid);
            mips::sb(rdram, variant, 1);
        }
        mips::sw(rdram, flags, mips::lw(rdram, flags) & ~gpr{MenuTextElement::blended});
    } else {
        if (mips::lbu(rdram, variant) != 0) {
            switch_variant(rdram, record, element, solid, blended);
            mips::sb(rdram, variant, 0);
        }
        mips::sw(rdram, flags, mips::lw(rdram, flags) | MenuTextElement::blended);
    }
    // The stored value can be 254 where the caller passed 255. Alpha, flags and handles are all
    // updated before the draw list is looked at, so a font without a list still keeps them
    // current.
    mips::sb(rdram, element + MenuTextElement::alpha, alpha);
    const gpr list = mips::lw(rdram, record + MenuFontRecord::draw_list);
    if (list == 0) return;
    const bool visible = alpha != 0 && mips::lhu(rdram, element + MenuTextElement::glyph_count) != 0;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    support::call(rdram, ctx, func_800590CC, {list, element, visible ? 1 : 0});
}

[[gnu::noinline]] void func_800797DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800797DC");
    constexpr const char* routine = "func_800797DC";
    const gpr record = text::font_record(rdram, routine, lo32(ctx->r[mips::a0]) & 0xFFFF);
    const std::uint32_t h = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const std::uint32_t n = lo32(mips::lhu(rdram, record + MenuFontRecord::glyph_count));
    const gpr a = text::glyph_array(rdram, routine, record, MenuFontRecord::handles_a, 2);
    const gpr s = text::glyph_array(rdram, routine, record, MenuFontRecord::handles_s, 2);
    for (std::uint32_t g = 0; g < n; ++g) {
        // Both variants are compared because an element's handles may be of either kind, depending
        // on its alpha.
        if (mips::lhu(rdram, a + 2 * g) != h && mips::lhu(rdram, s + 2 * g) != h) continue;
        if (mips::lbu(rdram, record + MenuFontRecord::fixed_width) != 0) {
            // In a fixed-width font each glyph advances by the cell width, and the per-glyph
            // advance bytes are not read.
            ctx->r[mips::v0] = mips::lh(rdram, record + MenuFontRecord::cell_width);
        } else {
            ctx->r[mips::v0] = mips::lbu(rdram, text::glyph_array(rdram, routine, record, MenuFontRecord::advances, 1) + g);
        }
        return;
    }
    // Layout only ever places the solid picture handles.
    for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
        if (mips::lhu(rdram, addr(MenuPictures::handles_s + 2 * j)) == h) {
            // A picture's advance is a signed byte, unlike the glyph advances above: 0xFF would be
            // -1 here and 255 there.
            ctx->r[mips::v0] = mips::lb(rdram, addr(MenuPictures::advance + j));
            return;
        }
    }
    ctx->r[mips::v0] = 0;
}
