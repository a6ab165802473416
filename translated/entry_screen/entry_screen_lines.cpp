// The lines of text that belong to the entry besides its name: the
// information line of the details view, and the arrows and key glyphs that
// follow both elements of the name's cross-fade, pulsing while an entry
// lies that way.
#include <cstdio>

#include "common/routine_support.h"
#include "entry_screen/entry_screen.h"
#include "frontend/frontend.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/entry_screen.h"
#include "records/game_progress.h"
#include "records/menu_text.h"
#include "sdk/sdk_format.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::image_float;
using namespace translated::records;

namespace {

using P = EntryScreenText;
using D = EntryScreenData;
using E = MenuTextElement;

constexpr std::uint32_t unlock_word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
// The unlocks that mark the information line's first and third parts.
constexpr std::uint32_t first_marked = 0x200, third_marked = 0x10000;
constexpr std::int32_t text_x = -256;
constexpr std::int32_t info_y_one_icon = -3, info_y = -48;
constexpr std::int32_t key_line_y = 114, arrow_y = 118;
constexpr std::uint32_t key_line_priority = 25;
constexpr std::uint32_t opaque = 255;

gpr text_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t id) { return call(rdram, ctx, func_8004D09C, {id}); }

// Puts a text into one element of a page at x, y. The first list fills the four argument
// registers, so y has to travel in the second list, as a stack argument.
void place(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t page, gpr text, std::uint32_t element, std::int32_t x,
           std::int32_t y) {
    call(rdram, ctx, func_80079A70, {page, text, element, x}, {y});
}

// Counts the set bits among the low eight of the entry's state word: a state of 0x05 gives 2, and
// bits 8 and up do not count. The information line takes its y from the result.
std::uint32_t icon_count(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t index) {
    const std::uint32_t state = mips::lo32(call(rdram, ctx, ovl1_func_800BD158, {index}));
    std::uint32_t n = 0;
    for (std::uint32_t b = 0; b < 8; ++b) n += (state >> b) & 1;
    return n;
}

// A level as a byte: the compiler's unsigned conversion with the image's
// threshold, low 8 bits kept.
std::uint32_t level_byte(std::uint8_t* rdram, float v, std::uint32_t threshold) {
    // The mask wraps rather than clamps: 255.9 gives 255, but 256 would give 0, so a level has to
    // stay below 256 to come out as meant.
    return mips::trunc_u_s(v, image_float(rdram, threshold)) & 0xFF;
}

// The glyph x of glyph g of an element (the first halfword of its offset).
gpr glyph_x_at(std::uint8_t* rdram, gpr element, std::uint32_t g) {
    // Offsets are four bytes apart, so glyph 1 starts at positions + 4. The check covers just the
    // two bytes of x that the caller then reads or writes.
    const gpr positions = mips::lw(rdram, element + E::positions);
    return checked("ovl1_func_800A3014", positions + 4 * g, 2);
}

}  // namespace

// Builds the information line for the entry in a0 in a buffer on its own frame, then places it.
// The texts are handed over as first, mark, fourth, second, mark, third. A mark whose unlock bit
// is clear is replaced by the blank text, so the formats get the same number of arguments either
// way.
void ovl1_func_800A2AE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A2AE0");
    constexpr const char* routine = "ovl1_func_800A2AE0";
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const translated::support::Frame frame(rdram, ctx, 0x128, 0x124);
    const gpr buffer = frame.slot(0x20);
    const std::uint32_t n = icon_count(rdram, ctx, index);
    const std::uint32_t unlocks = translated::support::load(rdram, unlock_word);
    const gpr blank = addr(D::info_blank);
    // The buffer must start as an empty text, because append measures what it already holds before
    // the first part is printed.
    mips::sb(rdram, buffer, 0);
    // Each part is printed after what the buffer holds, bounded by the room
    // left; a part that would not fit ends the line there.
    const auto append = [&](std::uint32_t format, gpr first, gpr second) {
        const std::uint32_t used = translated::sdk::text_length(rdram, buffer, P::info_buffer_size);
        // One byte is kept for the terminator: with used at the size less one there is no room for
        // a character, and the subtraction below can't reach zero.
        if (used + 1 >= P::info_buffer_size ||
            !translated::sdk::format_bounded_texts(rdram, ctx, routine, buffer + used, P::info_buffer_size - used, addr(format),
                                                   first, second)) {
            std::printf("[aesk] %s: the information line passes its %u bytes, cut short\n", routine, P::info_buffer_size);
            std::fflush(stdout);
            // False makes the caller skip the later parts. What the buffer holds by then is still
            // placed on the page.
            return false;
        }
        return true;
    };
    const gpr t92 = text_of(rdram, ctx, P::info_first);
    const gpr a = (unlocks & first_marked) != 0 ? text_of(rdram, ctx, P::info_marked) : blank;
    // The nesting ends the line at the first part that does not fit, so a later, shorter part
    // can't follow a gap. The later texts are not even looked up then.
    if (append(D::info_pair_format, t92, a)) {
        const gpr t97 = text_of(rdram, ctx, P::info_fourth);
        const gpr t94 = text_of(rdram, ctx, P::info_second);
        if (append(D::info_append_format, t97, t94)) {
            const gpr c = (unlocks & third_marked) != 0 ? text_of(rdram, ctx, P::info_marked) : blank;
            append(D::info_pair_format, c, text_of(rdram, ctx, P::info_third));
        }
    }
    // Exactly one icon moves the line to y -3. No icon at all counts with two or more and gives
    // -48.
    place(rdram, ctx, P::line_page, buffer, P::info_element, text_x, n == 1 ? info_y_one_icon : info_y);
    call(rdram, ctx, func_80079BC8, {P::line_page, P::info_element, addr(D::name_colour)});
}

// Makes the key line and both arrows, each twice, one for either element of the name's cross-fade.
// The draw list is read from the screen's state, so the set-up has to store it there first.
void ovl1_func_800A2E74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A2E74");
    const translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr list = mips::lw(rdram, addr(EntryScreen::draw_list));
    for (std::uint32_t p = 0; p < 2; ++p) place(rdram, ctx, P::name_page, addr(D::key_glyphs), P::key_line[p], text_x, key_line_y);
    for (std::uint32_t p = 0; p < 2; ++p) place(rdram, ctx, P::name_page, addr(D::left_glyphs), P::left_arrow[p], text_x, arrow_y);
    for (std::uint32_t p = 0; p < 2; ++p) place(rdram, ctx, P::name_page, addr(D::right_glyphs), P::right_arrow[p], text_x, arrow_y);
    const gpr size = mips::lw(rdram, addr(D::key_line_size));
    for (std::uint32_t p = 0; p < 2; ++p) {
        call(rdram, ctx, func_80077CA4, {P::name_page, P::key_line[p], size});
        const gpr element = call(rdram, ctx, func_800799B0, {P::name_page, P::key_line[p]});
        // The set-up passes priority 10 for the name page before this, so 25 sets the two key
        // lines apart from the rest of the page.
        call(rdram, ctx, func_80059118, {list, element, key_line_priority});
    }
    // Walks the elements by number, which relies on the arrows and key lines being numbered
    // without a gap from left_arrow[0] to key_line[1].
    for (std::uint32_t e = P::left_arrow[0]; e <= P::key_line[1]; ++e) {
        // Level 0 keeps the element unseen until ovl1_func_800A3014 passes a computed level
        // through the same call.
        call(rdram, ctx, func_800779E4, {P::name_page, e, 0});
        call(rdram, ctx, func_80079BC8, {P::name_page, e, addr(D::name_colour)});
        call(rdram, ctx, func_80077CA4, {P::name_page, e, translated::support::float_gpr(1.0f)});
    }
}

// Moves the arrows and key glyphs to the ends of the name and sets their levels. It takes the
// current entry in a0, the previous one in a1 and a level factor in a2. Pass 0 serves the fade
// element of the current entry, pass 1 that of the previous one, so both sets follow their own
// name while the two cross over.
void ovl1_func_800A3014(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A3014");
    const std::uint32_t current = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t previous = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const float h = translated::support::gpr_float(ctx->r[mips::a2]);
    const translated::support::Frame frame(rdram, ctx, 0x40, 0x3C);
    // The left side depends on the entry number alone, the right side on the mask bit of the next
    // entry. With current 3 and mask 0x0F the shift by 4 leaves 0 and no right arrow shows; mask
    // 0x1F leaves 1.
    const bool left = current != 0;
    // The shift takes its amount's low five bits, as the machine's does.
    const bool right = (mips::lo32(mips::srlv(translated::support::load(rdram, EntryScreen::selectable_mask), current + 1)) & 1) != 0;
    const gpr list = mips::lw(rdram, addr(EntryScreen::draw_list));
    const gpr fade = mips::lw(rdram, addr(EntryScreen::name_fade));
    const float time = translated::support::load_float(rdram, addr(EntryScreen::running_time));
    for (std::uint32_t p = 0; p < 2; ++p) {
        const D::ArrowLevels& k = D::arrow_levels[p];
        const gpr name = checked("ovl1_func_800A3014", call(rdram, ctx, p == 0 ? func_80079C64 : func_80079C9C, {fade}), E::size);
        const std::uint32_t count = mips::lo32(mips::lhu(rdram, name + E::glyph_count));
        // The x is a signed halfword, so a name starting left of zero keeps its negative place
        // when the offsets are added.
        const std::int32_t f = static_cast<std::int16_t>(mips::lh(rdram, glyph_x_at(rdram, name, 0)));
        // A name of no glyphs has its first place as its last.
        const std::int32_t l = static_cast<std::int16_t>(mips::lh(rdram, glyph_x_at(rdram, name, count == 0 ? 0 : count - 1)));
        const gpr left_element = call(rdram, ctx, func_800799B0, {P::name_page, P::left_arrow[p]});
        const gpr right_element = call(rdram, ctx, func_800799B0, {P::name_page, P::right_arrow[p]});
        const gpr key_element = call(rdram, ctx, func_800799B0, {P::name_page, P::key_line[p]});
        // Rewritten on each call from the name's present first and last glyph, so the arrows stay
        // beside names of different lengths.
        mips::sh(rdram, glyph_x_at(rdram, left_element, 0), f + D::left_arrow_offset);
        mips::sh(rdram, glyph_x_at(rdram, right_element, 0), l + D::right_arrow_offset);
        const std::uint32_t index = p == 0 ? current : previous;
        // A grade byte of 0 means no key glyph. Any other value asks for the glyph one above it,
        // so 2 asks for 3.
        const std::uint32_t key = mips::lo32(mips::lbu(rdram, addr(GamePlayState::address + GamePlayState::grades + index)));
        const gpr glyph = key != 0 ? call(rdram, ctx, func_80079D9C, {P::name_page, key + 1}) : gpr{P::no_glyph};
        // The key line holds two glyph codes of two bytes each, hence the check of 4. Both get the
        // same glyph, one for each end of the name.
        const gpr codes = checked("ovl1_func_800A3014", mips::lw(rdram, key_element + E::handles), 4);
        mips::sh(rdram, codes, glyph);
        mips::sh(rdram, codes + 2, glyph);
        mips::sh(rdram, glyph_x_at(rdram, key_element, 0), f + D::key_left_offset);
        mips::sh(rdram, glyph_x_at(rdram, key_element, 1), l + D::key_right_offset);
        // While the name is partly transparent the key follows it: alpha 128 with h 0.5 gives 64.
        // At alpha 255 the level comes from h and a constant of its own instead.
        const std::uint32_t name_level = mips::lo32(mips::lbu(rdram, name + E::alpha));
        const std::uint32_t m = name_level != opaque
                                    ? level_byte(rdram, static_cast<float>(name_level) * h, k.key_threshold)
                                    : level_byte(rdram, h * image_float(rdram, k.key_alone), k.key_alone_threshold);
        call(rdram, ctx, func_800779E4, {P::name_page, P::key_line[p], m});
        // The code is read back as an unsigned halfword, so the comparison does not depend on
        // upper bits in the register the lookup returned. An element without a glyph gets 0 here.
        call(rdram, ctx, func_800590CC, {list, key_element, mips::lhu(rdram, codes) != P::no_glyph ? 1 : 0});
        // The sum shifts the wave above zero: for s between -1 and 1 the factor runs from 0 to
        // twice the amplitude. With amplitude 0.5, m 200 and s 0 the level is 100. Scaling by m
        // makes the arrows fade along with the key line.
        const auto pulse = [&](std::uint32_t period, std::uint32_t swing, std::uint32_t threshold) {
            const float s = translated::support::call_float(rdram, ctx, func_8002B2E0, time / image_float(rdram, period));
            const float amplitude = image_float(rdram, swing);
            return level_byte(rdram, (s * amplitude + amplitude) * static_cast<float>(m), threshold);
        };
        // A side without an entry gets level 0 directly, and the wave is not computed for it.
        call(rdram, ctx, func_800779E4, {P::name_page, P::left_arrow[p], left ? pulse(k.left_period, k.left_swing, k.left_threshold) : 0});
        call(rdram, ctx, func_800779E4,
             {P::name_page, P::right_arrow[p], right ? pulse(k.right_period, k.right_swing, k.right_threshold) : 0});
    }
}
