// The menu panel's item lines in element group 5: their layout, the option
// items and their texts, the page edits that change a shown page in place,
// the fade of the lines and the profile pictures, and the hint line.
#include "common/routine_support.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "menu_text/menu_text.h"
#include "records/addresses.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using P = MenuPanel;

std::uint32_t low_byte(gpr value) { return mips::lo32(value) & 0xFF; }
// Wraps to 16 bits before widening, so 40000 comes out as -25536.
gpr s16(std::int32_t value) { return mips::sx32(static_cast<std::uint32_t>(static_cast<std::int16_t>(value))); }
// Signed, so it can be compared with signed indices and used in layout sums that go negative.
std::int32_t item_count(std::uint8_t* rdram, gpr panel) { return static_cast<std::int32_t>(mips::lbu(rdram, panel + P::count)); }
std::int32_t s16_at(std::uint8_t* rdram, gpr at) { return static_cast<std::int16_t>(mips::lhu(rdram, at)); }

// The range check covers the whole record, so the field reads and writes that follow need no check
// of their own.
gpr panel_of(const char* routine, gpr panel) { return checked(routine, panel, P::size); }

// A text of the string table; 0 for a number beyond it.
gpr text_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t number) {
    // The 0 is passed on as it is, unlike in the page builder, which swaps in a blank text. Code
    // here that stores the result can leave a 0 in the panel.
    return call(rdram, ctx, func_8004D09C, {number});
}

// The line element's resting place, kept for the panel's slides.
void keep_rest(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr panel, std::uint32_t i) {
    // Item i uses element i of the group. The element must have been placed before this runs,
    // because the values come from the element and not from the panel's offsets.
    const gpr element = checked(routine, call(rdram, ctx, func_800799B0, {P::group, i}), MenuTextElement::size);
    mips::sw(rdram, panel + P::resting_x(i), mips::lw(rdram, element + MenuTextElement::x));
    mips::sw(rdram, panel + P::resting_y(i), mips::lw(rdram, element + MenuTextElement::y));
}

}  // namespace

// Lays out one item from the panel record and records where it rests. Text, offsets, scale and
// count must already be in the record.
void translated::main_menu::place_item(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr panel, std::uint32_t i, bool hidden) {
    const std::int32_t n = item_count(rdram, panel);
    // Starting half a line higher for each item keeps the block around base_y as the count grows.
    // Changing the count therefore moves every line, not just the last. This sum wraps to 16 bits
    // before the item's own y is added.
    const std::int32_t line = static_cast<std::int16_t>(P::line * static_cast<std::int32_t>(i) - P::half_line * n +
                                                        s16_at(rdram, panel + P::base_y));
    const std::int32_t x = s16_at(rdram, panel + P::x(i)) - P::left;
    const std::int32_t y = line + s16_at(rdram, panel + P::y(i));
    call(rdram, ctx, func_80079A70, {P::group, mips::lw(rdram, panel + P::text(i)), i, mips::sx32(static_cast<std::uint32_t>(x))},
         {mips::sx32(static_cast<std::uint32_t>(y))});
    // The scale is passed as the raw bits of the stored float, with no conversion to an integer.
    call(rdram, ctx, func_80077CA4, {P::group, i, mips::lw(rdram, panel + P::scale(i))});
    // A hidden item gets alpha 0 but is still fully placed, so its rest position is recorded and a
    // later change of alpha is enough to show it.
    if (hidden) call(rdram, ctx, func_800779E4, {P::group, i, 0});
    keep_rest(rdram, ctx, routine, panel, i);
}

namespace {

using translated::main_menu::place_item;

// Places the items whose mask bit is set and leaves the other elements alone. Bits at or beyond
// the panel's count have no effect, so a caller that fills slot 4 needs a count of at least five.
void place_items(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr panel, std::uint32_t mask, bool hidden) {
    for (std::uint32_t i = 0; i < P::items_max && static_cast<std::int32_t>(i) < item_count(rdram, panel); ++i)
        if ((mask >> i) & 1) place_item(rdram, ctx, routine, panel, i, hidden);
    store_float(rdram, panel + P::shadow_offset, 0.0f);
}

// One row of a page edit. The text is a number in the string table, and x and y are offsets from
// the item's normal line, not screen positions.
struct Item {
    std::uint32_t i;
    std::uint32_t text;
    std::uint32_t kind;
    std::int32_t x, y;
    std::uint32_t scale;  // the float's address in the overlay's data
};

// Writes the record only: the elements change when place_items runs afterwards. Action, count and
// mask are not touched, so callers set the mask themselves.
void set_items(std::uint8_t* rdram, RegisterContext* ctx, gpr panel, std::initializer_list<Item> items) {
    for (const Item& it : items) {
        mips::sw(rdram, panel + P::text(it.i), text_of(rdram, ctx, it.text));
        mips::sb(rdram, panel + P::kind(it.i), it.kind);
        mips::sh(rdram, panel + P::x(it.i), static_cast<std::uint32_t>(it.x));
        mips::sh(rdram, panel + P::y(it.i), static_cast<std::uint32_t>(it.y));
        store_float(rdram, panel + P::scale(it.i), image_float(rdram, it.scale));
    }
}

// The word an option's bit lives in: the player's flag word, or the result word.
gpr option_word(std::uint8_t* rdram, gpr entry, std::uint32_t index) {
    // Player flags are one word per index, four bytes apart. The result word is shared, so index
    // plays no part for those options.
    if (mips::lbu(rdram, entry + MenuOption::in_results) == 0)
        return mips::lw(rdram, addr(ProgressRecord::address + ProgressRecord::unlock_flag_word + 4 * index));
    return mips::lw(rdram, addr(GameProgress::address + GameProgress::flags));
}

// The bit number is taken modulo 32, so 33 tests bit 1 and the shift stays within the word.
bool bit_set(gpr word, std::uint32_t bit) { return ((mips::lo32(word) >> (bit & 31)) & 1) != 0; }

}  // namespace

// Lays out the items chosen by the mask in a1, with the same formula as place_item, but wraps each
// finished coordinate to 16 bits. It leaves the panel's shadow offset alone, where place_items
// resets it.
void ovl1_func_800BBA10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBA10");
    const gpr panel = panel_of("ovl1_func_800BBA10", ctx->r[mips::a0]);
    const std::uint32_t mask = mips::lo32(ctx->r[mips::a1]);
    // Only a low byte of exactly 1 hides the items; 2, for instance, leaves their alpha alone.
    const bool hide = low_byte(ctx->r[mips::a2]) == 1;
    const Frame frame(rdram, ctx, 40, 36);
    // The count is read again after every item; no more than the record's eight.
    for (std::uint32_t i = 0; i < P::items_max && static_cast<std::int32_t>(i) < item_count(rdram, panel); ++i) {
        if (((mask >> i) & 1) == 0) continue;
        const std::int32_t n = item_count(rdram, panel);
        const gpr x = s16(s16_at(rdram, panel + P::x(i)) - P::left);
        // With base 40, item offset 20 and i = 2 on a four-item page this is 60 plus two lines
        // minus four half lines.
        const gpr y = s16(s16_at(rdram, panel + P::base_y) + s16_at(rdram, panel + P::y(i)) +
                          P::line * static_cast<std::int32_t>(i) - P::half_line * n);
        call(rdram, ctx, func_80079A70, {P::group, mips::lw(rdram, panel + P::text(i)), i, x}, {y});
        call(rdram, ctx, func_80077CA4, {P::group, i, mips::lw(rdram, panel + P::scale(i))});
        if (hide) call(rdram, ctx, func_800779E4, {P::group, i, 0});
        // Comes last, after the text and scale calls, so the element is recorded as this pass
        // leaves it.
        keep_rest(rdram, ctx, "ovl1_func_800BBA10", panel, i);
    }
}

// Empties the panel for code that goes by count or mask. Texts, kinds and actions stay in the
// slots, and the elements already on screen are not changed.
void ovl1_func_800BBA04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBA04");
    const gpr panel = panel_of("ovl1_func_800BBA04", ctx->r[mips::a0]);
    mips::sb(rdram, panel + P::count, 0);
    mips::sh(rdram, panel + P::mask, 0);
}

// Takes the fade factor in f12. a1 turns on the slot pictures and a2 the lines, while a3 and the
// stack argument decide which slots are written.
void ovl1_func_800BB7C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB7C8");
    using L = MenuLineFade;
    const float f = mips::fpr_s(ctx, 12);
    const bool slots = low_byte(ctx->r[mips::a1]) != 0;
    const bool lines = low_byte(ctx->r[mips::a2]) != 0;
    const bool current = low_byte(ctx->r[mips::a3]) != 0;
    // Read before the frame is set up, while the stack pointer still is the caller's.
    const bool leave_others = low_byte(translated::support::stack_arg(rdram, ctx, 0)) != 0;
    const Frame frame(rdram, ctx, 32, 28);
    if (lines) {
        // The factor scales a full alpha held in the image, and the result is cut to one byte, so
        // a product of 256 would wrap to 0.
        const std::uint32_t alpha = mips::trunc_u_s(image_float(rdram, L::alpha) * f, image_float(rdram, L::threshold)) & 0xFF;
        // Elements 2 to 4 belong to item slots 2 to 4, the same three that ovl1_func_800B2AB4
        // fills.
        for (std::uint32_t e = 2; e <= 4; ++e) call(rdram, ctx, func_800779E4, {P::group, e, alpha});
    }
    if (!slots) return;
    // Read as signed: a negative value matches no slot, and every slot then counts as one of the
    // others.
    const auto shown = static_cast<std::int8_t>(mips::lbu(rdram, addr(L::current_slot)));
    for (std::uint32_t k = 0; k < FrontendSlot::count; ++k) {
        const bool is_current = static_cast<std::int32_t>(k) == shown;
        // The current slot follows a3, the others the stack argument. With slot 1 current and both
        // flags set, only slot 1 gets the new opacity; with both clear, every slot but 1 does.
        if (is_current ? current : !leave_others) store_float(rdram, addr(FrontendSlot::at(k) + FrontendSlot::opacity), f);
    }
}

// Places and fades one of two hint lines. A low byte of 0 in a0 picks the first, anything else the
// other, and the fade factor arrives as float bits in a1.
void ovl1_func_800B63DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B63DC");
    using H = MenuHintLine;
    const bool first = low_byte(ctx->r[mips::a0]) == 0;
    const float f = translated::support::gpr_float(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 32, 28);
    const std::uint32_t group = first ? H::group : H::other_group;
    const std::uint32_t entry = first ? H::entry : H::other_entry;
    // Stays 0 when the input_off byte is 0. The text is then not laid out again, and the alpha
    // call at the end hides the line.
    std::uint32_t alpha = 0;
    if (mips::lbu(rdram, addr(ProgressRecord::address + ProgressRecord::input_off)) != 0) {
        const float scale = image_float(rdram, first ? H::scale : H::other_scale);
        const float x_base = image_float(rdram, first ? H::x_base : H::other_x_base);
        call(rdram, ctx, func_80079BA0, {H::layout_flags, H::layout_width, 0});
        // The two floats are added before the cut toward zero, so their fractions count together:
        // 10.6 + 0.6 gives 11, where cutting each first would give 10.
        const gpr x = s16(static_cast<std::int32_t>(mips::trunc_w_s(x_base + image_float(rdram, H::x_shift))));
        call(rdram, ctx, func_80079A70, {group, text_of(rdram, ctx, H::text), entry, x}, {static_cast<std::uint32_t>(H::y)});
        call(rdram, ctx, func_80079BC8, {group, entry, addr(menu_title_rgb)});
        call(rdram, ctx, func_80077CA4, {group, entry, float_gpr(scale)});
        if (!first) {
            const gpr element = checked("ovl1_func_800B63DC", call(rdram, ctx, func_800799B0, {group, entry}), MenuTextElement::size);
            // Multiplies the height scale the element holds at this moment, so it has to come
            // after the scale call above. The first hint line keeps its height as set.
            store_float(rdram, element + MenuTextElement::scale_y,
                        load_float(rdram, element + MenuTextElement::scale_y) * image_float(rdram, H::other_height));
        }
        alpha = mips::trunc_u_s(image_float(rdram, H::alpha) * f, image_float(rdram, H::threshold)) & 0xFF;
    }
    // Runs on both paths, so a line that was showing disappears on the first call after the byte
    // turns 0.
    call(rdram, ctx, func_800779E4, {group, entry, alpha});
}

// Appends the options of one group and variant to the panel, starting at the slot in a3, and
// returns the next free slot in v0. It does not write the count, and leaves offsets and scales as
// they are.
void ovl1_func_800B1F18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B1F18");
    constexpr const char* routine = "ovl1_func_800B1F18";
    using O = MenuOption;
    const std::uint32_t index = low_byte(ctx->r[mips::a0]);
    const gpr panel = panel_of(routine, ctx->r[mips::a1]);
    const std::uint32_t group = low_byte(ctx->r[mips::a2]);
    std::uint32_t item = low_byte(ctx->r[mips::a3]);
    const std::uint32_t variant = low_byte(translated::support::stack_arg(rdram, ctx, 0));
    const Frame frame(rdram, ctx, 40, 36);
    const bool expanded = mips::lbu(rdram, addr(expanded_memory_flag)) != 0;
    for (std::uint32_t k = 0; k < O::count; ++k) {
        const gpr e = addr(O::at(k));
        const std::uint32_t bit = mips::lo32(mips::lhu(rdram, e + O::bit));
        // Bit 0 of the result word needs the expanded memory.
        if (bit == 0 && mips::lbu(rdram, e + O::in_results) != 0 && !expanded) continue;
        // Both must match. Skipped entries use no slot, so the options shown stay contiguous and
        // in table order.
        if (mips::lhu(rdram, e + O::group) != group || mips::lbu(rdram, e + O::variant) != variant) continue;
        // The table is game data: a group of more items than the panel holds
        // would write past its arrays.
        if (item >= P::items_max) translated::support::stop(routine, "more option items than the panel's eight, item", item);
        // The wording follows the option's state at this moment; after a change,
        // ovl1_func_800B2FAC must run to swap it.
        const std::uint32_t number = mips::lo32(mips::lhu(rdram, e + (bit_set(option_word(rdram, e, index), bit) ? O::set_text : O::clear_text)));
        mips::sw(rdram, panel + P::text(item), text_of(rdram, ctx, number));
        mips::sb(rdram, panel + P::kind(item), O::kind);
        // The action is the table index, not the slot. ovl1_func_800B2FAC uses it to find the
        // entry again, so the two must agree.
        mips::sw(rdram, panel + P::action(item), k);
        ++item;
    }
    // With no match this is the starting slot unchanged, and the caller's count stays as it was.
    ctx->r[mips::v0] = item;
}

// Turns slots 2 to 4 of the shown page into a title row and two choices, in place. The count is
// not changed, so the page must already have at least five items. ovl1_func_800B2E30 puts page 1's
// kinds and places back in these slots.
void ovl1_func_800B2AB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B2AB4");
    const gpr panel = panel_of("ovl1_func_800B2AB4", ctx->r[mips::a0]);
    const std::uint32_t first_kind = low_byte(ctx->r[mips::a1]);
    const bool flag = low_byte(ctx->r[mips::a2]) != 0;
    const Frame frame(rdram, ctx, 40, 36);
    set_items(rdram, ctx, panel,
              {{2, 208, 0, 0, 152, MenuPanelData::row_title_scale},
               {3, 210, 11, -52, 162, MenuPanelData::row_scale},
               {4, 211, 12, 52, 126, MenuPanelData::row_scale}});
    mips::sb(rdram, panel + P::kind(0), first_kind);
    // The flag picks the row the cursor starts on: set gives slot 3 (text 210), clear gives slot 4
    // (text 211).
    mips::sb(rdram, panel + P::cursor, flag ? 3 : 4);
    // 0x1C is bits 2, 3 and 4. They are added to the mask, so slots 0 and 1 keep their state.
    mips::sh(rdram, panel + P::mask, mips::lhu(rdram, panel + P::mask) | 0x1C);
    place_items(rdram, ctx, "ovl1_func_800B2AB4", panel, 0x1C, false);
}

// Puts a title and two choices over the first three slots, after copying the whole panel aside,
// and returns the copy's address. The page's count and base stay in force, so the lines are placed
// as if all its items were there.
void ovl1_func_800B2C64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B2C64");
    const gpr panel = panel_of("ovl1_func_800B2C64", ctx->r[mips::a0]);
    const Frame frame(rdram, ctx, 40, 36);
    const gpr saved = addr(P::saved);
    // Must run before the first edit, or the copy would hold the new items. There is a single save
    // area, so a second call before the panel is restored replaces the first copy with the edited
    // panel.
    for (std::uint32_t b = 0; b < P::size; ++b) mips::sb(rdram, saved + b, mips::lbu(rdram, panel + b));
    set_items(rdram, ctx, panel,
              {{0, 208, 0, 0, 37, MenuPanelData::question_title_scale},
               {1, 210, 16, -52, 47, MenuPanelData::question_scale},
               {2, 211, 17, 52, 11, MenuPanelData::question_scale}});
    mips::sb(rdram, panel + P::cursor, 2);
    // Replaces the mask, unlike the edit above which adds to it: slots 3 and up lose their bits,
    // and only these three remain.
    mips::sh(rdram, panel + P::mask, 7);
    // The three items are placed with alpha 0, so something else has to bring them into view.
    place_items(rdram, ctx, "ovl1_func_800B2C64", panel, 7, true);
    ctx->r[mips::v0] = saved;
}

// Sets page 1's items up again in the live panel. Offsets and scales of slots 0 and 1 are not
// written, so they must still be those the page builder gave.
void ovl1_func_800B2E30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B2E30");
    const gpr panel = panel_of("ovl1_func_800B2E30", ctx->r[mips::a0]);
    const Frame frame(rdram, ctx, 40, 36);
    mips::sw(rdram, panel + P::text(4), text_of(rdram, ctx, 189));
    call(rdram, ctx, ovl1_func_800AFA1C, {panel});
    // The kinds are written after the call above, so these values stand whatever that call does to
    // them.
    mips::sb(rdram, panel + P::kind(0), 3);
    // Same places as page 1 in the builder, but slot 4 takes a scale of its own here.
    for (const auto& [i, x, y, scale] : {std::tuple{2u, -70, 187, MenuPanelData::profile_scale},
                                         std::tuple{3u, 70, 151, MenuPanelData::profile_scale},
                                         std::tuple{4u, 0, 159, MenuPanelData::profile_last_scale}}) {
        mips::sh(rdram, panel + P::x(i), static_cast<std::uint32_t>(x));
        mips::sh(rdram, panel + P::y(i), static_cast<std::uint32_t>(y));
        store_float(rdram, panel + P::scale(i), image_float(rdram, scale));
    }
    mips::sb(rdram, panel + P::kind(2), 0);
    mips::sb(rdram, panel + P::kind(3), 0);
    mips::sb(rdram, panel + P::kind(4), 9);
    mips::sb(rdram, panel + P::cursor, 0);
    // 0x1F redraws all five items, the untouched slots 0 and 1 included, and leaves them visible.
    place_items(rdram, ctx, "ovl1_func_800B2E30", panel, 0x1F, false);
}

// Updates the wording of the option items after a flag has changed, without rebuilding the page.
// The index in a1 must be the one the items were built with, or another player's flags are read.
void ovl1_func_800B2FAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B2FAC");
    constexpr const char* routine = "ovl1_func_800B2FAC";
    using O = MenuOption;
    const gpr panel = panel_of(routine, ctx->r[mips::a0]);
    const std::uint32_t index = low_byte(ctx->r[mips::a1]);
    const Frame frame(rdram, ctx, 40, 36);
    // Slots are picked by kind alone; count and mask are not consulted.
    for (std::uint32_t i = 0; i < P::items_max; ++i) {
        if (mips::lbu(rdram, panel + P::kind(i)) != O::kind) continue;
        const std::uint32_t k = mips::lo32(mips::lw(rdram, panel + P::action(i)));
        // A mod's item of this kind may name no entry: it would read past the table.
        if (k >= O::count) translated::support::stop(routine, "an option item names no option, action", k);
        const gpr e = addr(O::at(k));
        const std::uint32_t bit = mips::lo32(mips::lhu(rdram, e + O::bit));
        bool on;
        // Only a value of exactly 1 selects the result flags here, while the build step takes any
        // value but 0.
        if (mips::lbu(rdram, e + O::in_results) == 1) {
            // The sound option also counts as on when its separate byte is set, whatever the flag
            // says. Offset 3 is the low byte of the big-endian flag word, so bits 0 to 7 keep
            // their numbers and a higher bit reads as clear.
            on = (bit == sound_off_option_bit && mips::lbu(rdram, addr(sound_off_option_byte)) != 0) ||
                 bit_set(mips::lbu(rdram, addr(GameProgress::address + GameProgress::flags + 3)), bit);
        } else {
            on = bit_set(mips::lw(rdram, addr(ProgressRecord::address + ProgressRecord::unlock_flag_word + 4 * index)), bit);
        }
        const gpr text = text_of(rdram, ctx, mips::lo32(mips::lhu(rdram, e + (on ? O::set_text : O::clear_text))));
        // Stored in the panel as well as drawn, so a later layout pass from the record shows the
        // same wording.
        mips::sw(rdram, panel + P::text(i), text);
        const std::int32_t n = item_count(rdram, panel);
        // Leaves out the item's own x and y offsets. This matches option items without offsets,
        // and pages 3 and 6 give theirs none. Scale and recorded rest position are not renewed
        // either.
        const std::int32_t y = static_cast<std::int16_t>(P::line * static_cast<std::int32_t>(i) - P::half_line * n) +
                               s16_at(rdram, panel + P::base_y);
        call(rdram, ctx, func_80079A70, {P::group, text, i, mips::sx32(static_cast<std::uint32_t>(-P::left))},
             {mips::sx32(static_cast<std::uint32_t>(y))});
    }
}
