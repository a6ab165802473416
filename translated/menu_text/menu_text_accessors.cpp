// The reset of the whole text state and the small routines through which
// the front end, the engine and the main loop reach fonts, elements, layout
// options, tab stops, glyphs by character code and a typewriter box.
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

using R = MenuFontRecord;
using E = MenuTextElement;

gpr font(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    return text::font_record(rdram, routine, lo32(ctx->r[mips::a0]) & 0xFFFF);
}

// The element of a font's slot; stops on a slot beyond the table or an
// element outside RDRAM.
gpr element_in(std::uint8_t* rdram, const char* routine, gpr record, std::uint32_t index) {
    return support::checked(routine, text::element_of(rdram, record, text::element_index(routine, index)), E::size);
}

// The element a byte record names: font at +8, the slot from its bytes.
void element_by_reference(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, bool from_offset) {
    // One check over the whole reference covers the three byte reads below.
    const gpr ref = support::checked(routine, ctx->r[mips::a0], MenuElementRef::size);
    const std::uint32_t base = lo32(mips::lbu(rdram, ref + MenuElementRef::base));
    const std::uint32_t offset = lo32(mips::lbu(rdram, ref + MenuElementRef::offset));
    const gpr record = text::font_record(rdram, routine, lo32(mips::lbu(rdram, ref + MenuElementRef::font)));
    // With base 4 and offset 6 the sum gives slot 10, while the from_offset form gives 6 - 4 + 1 =
    // 3. The subtraction is unsigned and cut to 16 bits, so base 5 with offset 2 gives 0xFFFE,
    // which element_index rejects instead of letting it reach the table.
    const std::uint32_t index = from_offset ? (offset - base + 1) & 0xFFFF : base + offset;
    ctx->r[mips::v0] = text::element_of(rdram, record, text::element_index(routine, index));
}

// The typewriter box's fields, checked up to the last one read.
gpr typewriter_box(const char* routine, gpr box) {
    // The span ends with the `revealing` byte. Code that comes to read a field beyond it must
    // lengthen the span, since the rest of the box is not covered.
    return support::checked(routine, box, MenuTypewriterBox::revealing + 1);
}

}  // namespace

// The words are simply zeroed and no block is handed back, so a font whose heap blocks are still
// held needs release_font_blocks first; afterwards their addresses are gone from the record.
[[gnu::noinline]] void func_800798CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800798CC");
    (void)ctx;
    for (std::uint32_t id = 0; id < MenuElementTable::fonts; ++id) {
        const gpr r = text::font_record(rdram, "func_800798CC", id);
        mips::sw(rdram, r + R::char_map, 0);
        mips::sw(rdram, r + R::handles_a, 0);
        mips::sw(rdram, r + R::handles_s, 0);
        mips::sh(rdram, r + R::element_count, 0);
        // Bit i stands for element i. With the mask at 0, func_800779E4 returns early for each
        // element of the font.
        mips::sw(rdram, r + R::in_use, 0);
        for (std::uint32_t i = 0; i < R::element_slots; ++i) {
            mips::sw(rdram, r + R::elements + 4 * i, 0);
            // 0 means that the element holds blended handles, which is how func_800779E4 reads
            // this byte before it decides on a switch.
            mips::sb(rdram, r + R::variants + i, 0);
        }
        // The letter follows the id: font 0 gets first_key_letter itself, font 3 the code three
        // above it.
        mips::sb(rdram, r + R::key_letter, R::first_key_letter + id);
        mips::sw(rdram, r + R::positions, 0);
        mips::sw(rdram, r + R::handles, 0);
        mips::sw(rdram, r + R::draw_list, 0);
        mips::sw(rdram, r + R::tab_stops, 0);
    }
    // The layout options are single globals shared by all fonts, not part of a record, so they are
    // set once after the loop. The indent routine's address keeps its value across the reset.
    mips::sb(rdram, addr(MenuLayout::flags), MenuLayout::plain);
    mips::sh(rdram, addr(MenuLayout::align_width), MenuLayout::reset_width);
    mips::sh(rdram, addr(MenuLayout::wrap_limit), MenuLayout::reset_wrap);
}

// The element words, the element count and the draw list stay in the record, and nothing is freed.
// Clearing in_use is what makes later alpha calls for this font do nothing.
[[gnu::noinline]] void func_80079960(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079960");
    const gpr r = font(rdram, ctx, "func_80079960");
    mips::sw(rdram, r + R::handles_s, 0);
    mips::sw(rdram, r + R::handles_a, 0);
    mips::sw(rdram, r + R::char_map, 0);
    mips::sw(rdram, r + R::in_use, 0);
}

[[gnu::noinline]] void func_8007998C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8007998C");
    // Only the low byte counts here: 0x103 reads font 3, whereas a routine that masks with 0xFFFF
    // would see id 259 and stop.
    const gpr r = text::font_record(rdram, "func_8007998C", lo32(ctx->r[mips::a0]) & 0xFF);
    ctx->r[mips::v0] = mips::lw(rdram, r + R::char_map);
}

[[gnu::noinline]] void func_800799B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800799B0");
    constexpr const char* routine = "func_800799B0";
    const gpr r = font(rdram, ctx, routine);
    // The slot index is checked, but the address goes out without the RDRAM check that element_in
    // adds before a write.
    ctx->r[mips::v0] = text::element_of(rdram, r, text::element_index(routine, lo32(ctx->r[mips::a1]) & 0xFFFF));
}

[[gnu::noinline]] void func_800799E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800799E0");
    constexpr const char* routine = "func_800799E0";
    const gpr r = font(rdram, ctx, routine);
    const gpr priority = ctx->r[mips::a1] & 0xFF;
    const gpr list = mips::lw(rdram, r + R::draw_list);
    // A font without a draw list has nothing to enter its elements in, so the call ends before the
    // count is even read.
    if (list == 0) return;
    // This routine goes by the element count and does not look at the in_use mask.
    const std::uint32_t count = lo32(mips::lhu(rdram, r + R::element_count));
    // More than the slots would read the variant bytes as addresses.
    if (count > R::element_slots) support::stop(routine, "element count beyond the 20 slots:", count);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Elements go in by rising index, all with the same priority.
        support::call(rdram, ctx, func_80058CC0, {list, text::element_of(rdram, r, i), priority});
    }
}

// The arguments are ordered differently from func_80077E78: the string is a1 and the element a2
// here, with no capacity, so the two cannot be swapped for each other at a call.
[[gnu::noinline]] void func_80079A70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079A70");
    const std::uint32_t f = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr string = ctx->r[mips::a1];
    const std::uint32_t i = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const gpr x = text::sx16(lo32(ctx->r[mips::a3]) & 0xFFFF);
    // Both coordinates are signed halfwords, so 0xFFF6 means -10. The stack argument is read
    // before the frame below is set up, because it is addressed from the caller's sp.
    const gpr y = text::sx16(lo32(support::stack_arg(rdram, ctx, 0)) & 0xFFFF);
    const support::Frame frame(rdram, ctx, 0x20, 0x1C);
    text::lay_out_element(rdram, ctx, frame, "func_80079A70", f, i, string, x, y);
}

// The settings hold for every font until the next call or the reset, so options chosen for one
// string also apply to the next. Setting the indent flag here is only half of an indent: the
// routine's address comes separately through func_80079BBC.
[[gnu::noinline]] void func_80079BA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079BA0");
    mips::sb(rdram, addr(MenuLayout::flags), ctx->r[mips::a0]);
    mips::sh(rdram, addr(MenuLayout::align_width), ctx->r[mips::a1]);
    mips::sh(rdram, addr(MenuLayout::wrap_limit), ctx->r[mips::a2]);
}

// The routine given here is later called by func_80079FBC with a line's y in a0, and the low half
// of its v0 is taken as x. An address of 0 turns the indent off even while the flag is set.
[[gnu::noinline]] void func_80079BBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079BBC");
    mips::sw(rdram, addr(MenuLayout::indent_callback), ctx->r[mips::a0]);
}

[[gnu::noinline]] void func_80079BC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079BC8");
    constexpr const char* routine = "func_80079BC8";
    const gpr r = font(rdram, ctx, routine);
    // element_in is used rather than element_of alone because three bytes are written through this
    // address.
    const gpr e = element_in(rdram, routine, r, lo32(ctx->r[mips::a1]) & 0xFFFF);
    const gpr colour = support::checked(routine, ctx->r[mips::a2], 3);
    mips::sb(rdram, e + E::red, mips::lbu(rdram, colour));
    mips::sb(rdram, e + E::green, mips::lbu(rdram, colour + 1));
    mips::sb(rdram, e + E::blue, mips::lbu(rdram, colour + 2));
}

// The record keeps the array's address, not a copy, so the tab stops must stay in place until
// another array or func_80079C34 replaces them. The count is cut to a byte: 0x102 is stored as 2.
[[gnu::noinline]] void func_80079C0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079C0C");
    const gpr r = font(rdram, ctx, "func_80079C0C");
    mips::sw(rdram, r + R::tab_stops, ctx->r[mips::a1]);
    mips::sh(rdram, r + R::tab_count, ctx->r[mips::a2] & 0xFF);
}

[[gnu::noinline]] void func_80079C34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079C34");
    const gpr r = font(rdram, ctx, "func_80079C34");
    mips::sw(rdram, r + R::tab_stops, 0);
    mips::sh(rdram, r + R::tab_count, 0);
}

[[gnu::noinline]] void func_80079C58(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079C58");
    // The check is made on a0 + 1, the one byte that is read, and not on a0.
    const gpr at = support::checked("func_80079C58", mips::addu(ctx->r[mips::a0], 1), 1);
    ctx->r[mips::v0] = mips::lbu(rdram, at) != 0 ? 1 : 0;
}

[[gnu::noinline]] void func_80079C64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079C64");
    element_by_reference(rdram, ctx, "func_80079C64", false);
}

[[gnu::noinline]] void func_80079C9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079C9C");
    element_by_reference(rdram, ctx, "func_80079C9C", true);
}

[[gnu::noinline]] void func_80079CF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079CF0");
    const gpr box = typewriter_box("func_80079CF0", ctx->r[mips::a0]);
    // A second call during the scroll-out must return before the timer is cleared, or each call
    // would start the scroll again from the beginning.
    if (mips::lbu(rdram, box + MenuTypewriterBox::scrolling_out) != 0) return;
    // Clearing one flag as the other is set leaves the box busy for func_80079D10, with a single
    // phase active.
    mips::sb(rdram, box + MenuTypewriterBox::revealing, 0);
    mips::sb(rdram, box + MenuTypewriterBox::scrolling_out, 1);
    mips::sw(rdram, box + MenuTypewriterBox::timer, 0);
}

[[gnu::noinline]] void func_80079D10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079D10");
    const gpr box = typewriter_box("func_80079D10", ctx->r[mips::a0]);
    const bool idle = mips::lbu(rdram, box + MenuTypewriterBox::scrolling_out) == 0 &&
                      mips::lbu(rdram, box + MenuTypewriterBox::revealing) == 0;
    ctx->r[mips::v0] = idle ? 1 : 0;
}

[[gnu::noinline]] void func_80079D28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079D28");
    constexpr const char* routine = "func_80079D28";
    const gpr r = font(rdram, ctx, routine);
    const std::uint32_t g = text::glyph_of_code(rdram, routine, r, lo32(ctx->r[mips::a1]) & 0xFF);
    // A code without a glyph shows as an index at or past glyph_count. With 40 glyphs, 39 is the
    // last one found, and the handle array is looked up only in that case.
    const bool found = g < lo32(mips::lhu(rdram, r + R::glyph_count));
    ctx->r[mips::v0] = found ? mips::lhu(rdram, text::glyph_array(rdram, routine, r, R::handles_s, 2) + 2 * g) : gpr{R::no_handle};
}

[[gnu::noinline]] void func_80079D9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079D9C");
    constexpr const char* routine = "func_80079D9C";
    const gpr r = font(rdram, ctx, routine);
    const std::uint32_t code = lo32(ctx->r[mips::a1]) & 0xFF;
    // Picture codes are taken before the font's map is consulted, so a glyph mapped to one of them
    // is not reachable here. Code 6 gives table index 5, at byte offset 10. func_80079D28 has no
    // such branch and sends the same codes through the map.
    if (code >= MenuPictures::first_code && code < MenuPictures::first_code + MenuPictures::count) {
        ctx->r[mips::v0] = mips::lhu(rdram, addr(MenuPictures::handles_a + 2 * (code - MenuPictures::first_code)));
        return;
    }
    const std::uint32_t g = text::glyph_of_code(rdram, routine, r, code);
    const bool found = g < lo32(mips::lhu(rdram, r + R::glyph_count));
    ctx->r[mips::v0] = found ? mips::lhu(rdram, text::glyph_array(rdram, routine, r, R::handles_a, 2) + 2 * g) : gpr{R::no_handle};
}

[[gnu::noinline]] void func_80079E58(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079E58");
    constexpr const char* routine = "func_80079E58";
    const gpr r = font(rdram, ctx, routine);
    const std::uint32_t g = text::glyph_of_code(rdram, routine, r, lo32(ctx->r[mips::a1]) & 0xFF);
    const bool found = g < lo32(mips::lhu(rdram, r + R::glyph_count));
    // The byte is returned as stored, whether or not the font has a fixed width; func_800797DC is
    // the one that honours fixed_width. A result of 0 can mean no glyph or a glyph with no
    // advance.
    ctx->r[mips::v0] = found ? mips::lbu(rdram, text::glyph_array(rdram, routine, r, R::advances, 1) + g) : 0;
}

[[gnu::noinline]] void func_80079EC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079EC8");
    ctx->r[mips::v0] = mips::lh(rdram, font(rdram, ctx, "func_80079EC8") + R::glyph_height);
}

[[gnu::noinline]] void func_80079F64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079F64");
    const gpr r = font(rdram, ctx, "func_80079F64");
    // The sum is cut to 16 bits and then read as signed, so negative spacing works: 14 rows with
    // spacing 0xFFFE (-2) give 12.
    ctx->r[mips::v0] = text::sx16(lo32(mips::lhu(rdram, r + R::stored_rows) + mips::lhu(rdram, r + R::line_spacing)) & 0xFFFF);
}

[[gnu::noinline]] void func_80079FBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80079FBC");
    const gpr y = text::sx16(lo32(ctx->r[mips::a0]) & 0xFFFF);
    // Here `routine` is the address to call, not the name string that it is in the other
    // functions.
    const std::uint32_t routine = lo32(mips::lw(rdram, addr(MenuLayout::indent_callback)));
    // The game calls whatever the word holds; the options setter leaves it
    // 0 when no routine was given, which would end the game on a call to 0.
    if ((mips::lbu(rdram, addr(MenuLayout::flags)) & MenuLayout::indent) == 0 || routine == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr x = support::call_address(rdram, ctx, routine, {y}).v0();
    // Only the low half of the result counts, read as signed, so an indent routine may return an x
    // left of 0.
    ctx->r[mips::v0] = text::sx16(lo32(x) & 0xFFFF);
}
