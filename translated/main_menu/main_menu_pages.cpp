// The menu page builder: the fourteen pages' titles and items in the
// panel record, the title and cursor-shadow texts in element group 5.
#include "common/routine_support.h"
#include "frontend/frontend.h"
#include "main_menu/main_menu.h"
#include "menu_text/menu_text.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "saves/saves.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using P = MenuPanel;
using D = MenuPageData;
constexpr const char* routine = "ovl1_func_800B0D04";
constexpr std::int32_t keep = 0x7FFFFFFF;  // an item's kind or action the page leaves as it was

// Widens a signed 32-bit value to register form by sign extension, so a negative coordinate stays
// negative when it is passed to a routine.
gpr sx(std::int32_t v) { return mips::sx32(static_cast<std::uint32_t>(v)); }

// Writes one page straight into the panel record and hands out item slots in order. Only n_ is
// kept here: the builder must copy count() into the record afterwards, because the layout routine
// takes its item count from the record.
class Page {
public:
    Page(std::uint8_t* rdram, RegisterContext* ctx, gpr panel) : rdram_(rdram), ctx_(ctx), panel_(panel) {}

    // A number beyond the string table gives 0: the blank text, never a read at 0.
    gpr text(std::uint32_t number) {
        // The lookup result is an address, and a 0 is swapped for the blank text, so every title
        // or item set through here points at something readable.
        const gpr t = call(rdram_, ctx_, func_8004D09C, {number});
        return t != 0 ? t : addr(D::blank);
    }
    // Only the text's address is stored. A title or item built in a buffer therefore shows
    // whatever the buffer holds when the elements are laid out, after fill has returned.
    void title(gpr text) { mips::sw(rdram_, panel_ + P::title, text); }
    // Overwrites the page number the builder put in back_target. Every case of fill calls this, so
    // the builder's value does not outlive the page build.
    void style(std::uint32_t s) { mips::sb(rdram_, panel_ + P::back_target, s); }
    // Stored as 16 bits, so -90 goes in as 0xFFA6; readers must sign-extend the halfword to get
    // -90 back.
    void base(std::int32_t y) { mips::sh(rdram_, panel_ + P::base_y, static_cast<std::uint32_t>(y)); }
    void title_offset(std::int32_t x, std::int32_t y) {
        mips::sh(rdram_, panel_ + P::title_x, static_cast<std::uint32_t>(x));
        mips::sh(rdram_, panel_ + P::title_y, static_cast<std::uint32_t>(y));
    }
    void cursor(std::uint32_t c) { mips::sb(rdram_, panel_ + P::cursor, c); }

    // Appends an item; `keep` leaves its kind or action as the last page left it.
    std::uint32_t add_text(gpr text, std::int32_t kind = keep, std::int32_t action = keep) {
        // Checked before anything is written, since a ninth item would land past the record's item
        // arrays. The eighth item has n_ = 7 and still passes.
        if (n_ >= P::items_max) translated::support::stop(routine, "a page of more than eight items, item", n_);
        mips::sw(rdram_, panel_ + P::text(n_), text);
        if (kind != keep) mips::sb(rdram_, panel_ + P::kind(n_), static_cast<std::uint32_t>(kind));
        if (action != keep) mips::sw(rdram_, panel_ + P::action(n_), static_cast<std::uint32_t>(action));
        // Returns the new item's own slot, which lets a page nest the calls: the first add on a
        // page returns 0, and at(0, x, y) then places that item.
        return n_++;
    }
    std::uint32_t add(std::uint32_t number, std::int32_t kind, std::int32_t action) { return add_text(text(number), kind, action); }
    // A blank item still takes a slot and counts as a line in the layout, but its mask bit stays
    // clear, so the cursor cannot rest on it. Its kind and action keep their earlier values.
    std::uint32_t blank() { return add_text(addr(D::blank)); }
    void at(std::uint32_t i, std::int32_t x, std::int32_t y) {
        mips::sh(rdram_, panel_ + P::x(i), static_cast<std::uint32_t>(x));
        mips::sh(rdram_, panel_ + P::y(i), static_cast<std::uint32_t>(y));
    }
    void y(std::uint32_t i, std::int32_t y) { mips::sh(rdram_, panel_ + P::y(i), static_cast<std::uint32_t>(y)); }
    // The constant is the address of a float in the game image, not the scale itself. It replaces
    // the default the builder gave every slot.
    void scale(std::uint32_t i, std::uint32_t constant) { store_float(rdram_, panel_ + P::scale(i), image_float(rdram_, constant)); }
    void options(std::uint32_t index, std::uint32_t group) {
        // The option routine starts filling at slot n_ and returns the next free slot, which
        // becomes the new count. With n_ = 3 and two matching options it fills slots 3 and 4 and
        // returns 5. The trailing 0 is the variant it matches on.
        n_ = mips::lo32(call(rdram_, ctx_, ovl1_func_800B1F18, {index, panel_, group, n_}, {0})) & 0xFF;
    }
    std::uint32_t count() const { return n_; }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr panel_;
    std::uint32_t n_ = 0;
};

bool empty_text(std::uint8_t* rdram, RegisterContext* ctx, gpr text) {
    // A text number beyond the string table gives 0: an empty text, not a read at 0.
    if (text == 0) return true;
    return call(rdram, ctx, strlen_vantor, {checked(routine, text, 1)}) == 0;
}

// Each case sets only what differs from the builder's defaults. Of the arguments, index matters
// only to the pages with option items (3 and 6) and flags only to page 9.
void fill(std::uint8_t* rdram, RegisterContext* ctx, Page& p, gpr panel, std::uint32_t page, std::uint32_t index,
          std::uint32_t flags) {
    switch (page) {
    case 0:
        p.style(0), p.title(addr(D::blank)), p.base(165);
        p.at(p.add(182, 1, 1), -156, 0);
        p.at(p.add(183, 1, 2), -143, 0);
        break;
    case 1: {
        p.style(1), p.title(p.text(188)), p.base(-35);
        // Slots 0 to 3 keep the text addresses already in the panel: each is read from the slot
        // about to be added and written back with its new kind. The argument is evaluated before
        // add_text advances the count, so read and write hit the same slot.
        for (std::int32_t kind : {3, 0, 0, 0}) p.add_text(mips::lw(rdram, panel + P::text(p.count())), kind);
        p.add(189, 9, keep);
        call(rdram, ctx, ovl1_func_800AFA1C, {panel});
        // The places and kinds of slots 2 to 4 are repeated in ovl1_func_800B2E30, which puts this
        // page back without a rebuild. A change here must be made there too.
        const std::int32_t place[5][2] = {{0, 140}, {0, 135}, {-70, 187}, {70, 151}, {0, 159}};
        for (std::uint32_t i = 0; i < 5; ++i) p.at(i, place[i][0], place[i][1]);
        p.scale(0, D::profile_name_scale);
        // Slot 4 is left out and keeps the builder's default item scale.
        for (std::uint32_t i = 1; i <= 3; ++i) p.scale(i, D::profile_scale);
        break;
    }
    case 2: {
        p.style(0), p.title(p.text(183)), p.title_offset(0, 10);
        // True when bits 19 and 20 of the word are both clear; either one set brings in the extra
        // item with text 241.
        const bool first = (mips::lo32(mips::lw(rdram, addr(GameProgress::address + GameProgress::second_flags))) & 0x180000) == 0;
        p.add(192, 1, 8), p.add(193, 1, 4);
        if (first) {
            // The blank holds the place of the item the other branch adds. Both branches then
            // reach eight items and slots 4 to 7 carry the same entries. Eight is also the limit,
            // so one more item on this page would stop the program.
            p.add(195, 1, 7), p.blank();
        } else {
            p.add(241, 26, keep), p.add(195, 1, 7);
        }
        p.add(196, 1, 3), p.add(197, 1, 6), p.add(198, 1, 5), p.add(184, 25, keep);
        // Slots 4 to 7 move as a block against the first four. Together with the base below, their
        // offset is 30 - 10 = 20 on the first layout and 20 + 20 = 40 on the other.
        for (std::uint32_t i = 4; i <= 7; ++i) p.y(i, first ? -10 : 20);
        p.base(first ? 30 : 20);
        break;
    }
    case 3: {
        p.style(2), p.title(p.text(196)), p.base(40);
        // The options come first, from slot 0. Three more items follow, so the table may supply at
        // most five for this page.
        p.options(index, 3);
        const std::uint32_t language = mips::lo32(mips::lbu(rdram, addr(text_language)));
        // The language byte picks a halfword text number, hence the step of two bytes per
        // language.
        const gpr second = p.text(mips::lo32(mips::lhu(rdram, addr(D::language_texts + 2 * language))));
        call(rdram, ctx, sprintf_vantor, {addr(D::label_text), addr(D::label_format), p.text(200), second});
        if (call(rdram, ctx, func_80063AE8, {}) == 0) {
            // A blank instead of no item keeps the count the same in both cases. Line positions
            // depend on the count, so leaving it out would shift the whole page.
            p.blank();
        } else {
            p.add(200, 1, 9);
        }
        p.add(201, 14, keep), p.add(184, 25, keep);
        break;
    }
    case 4:
        p.style(2), p.title(p.text(193)), p.base(-90);
        // The only item sits in slot 0 and gets a y offset of its own, far from the title.
        p.y(p.add(184, 25, keep), 250);
        break;
    case 5:
        p.style(2), p.base(-90);
        call(rdram, ctx, ovl1_func_800BB740, {addr(D::label_text), panel, 0});
        p.title(addr(D::label_text));
        p.y(p.add(184, 25, keep), 265);
        break;
    case 6:
        p.style(2), p.title(p.text(197)), p.base(40);
        p.add(202, 21, keep), p.add(203, 22, keep), p.add(204, 23, keep);
        // Slots 0 to 2 are taken and three items still follow, which leaves room for at most two
        // options in this group.
        p.options(index, 6);
        p.blank(), p.add(201, 15, keep), p.add(184, 25, keep);
        break;
    case 7: {
        p.style(2), p.title(p.text(195)), p.base(-25);
        // Every build copies the template over the code text again, so an earlier entry does not
        // carry over, and the template itself stays unchanged.
        for (std::uint32_t b = 0; b < D::code_bytes; ++b)
            mips::sb(rdram, addr(D::code_text + b), mips::lbu(rdram, addr(D::code_template + b)));
        p.scale(p.add_text(addr(D::code_text), 20), D::code_scale);
        p.blank();
        p.y(p.add(207, 18, keep), 142);
        p.at(p.add(184, 19, keep), -4, 165);
        break;
    }
    case 8: {
        p.style(2), p.base(-40);
        // The byte is read as signed, so 0xFF is -1 and falls under the c < 1 test below, not on a
        // high entry.
        const std::int32_t c = static_cast<std::int8_t>(mips::lbu(rdram, addr(GalleryEntry::shown)));
        const gpr entry = checked(routine, mips::sx32(GalleryEntry::at(c)), GalleryEntry::size);
        p.title(p.text(mips::lo32(mips::lhu(rdram, entry + GalleryEntry::title))));
        // At either end the missing mark becomes a blank of kind 0, so the middle item is always
        // slot 1 and the fixed places below still fit. With c = 0 and last = 5 the slots hold
        // blank, text 184 and the next mark.
        if (c < 1) p.add_text(addr(D::blank), 0); else p.add_text(addr(D::previous_mark), 7);
        p.add(184, 6, keep);
        const std::int32_t last = static_cast<std::int32_t>(mips::lo32(call(rdram, ctx, ovl1_func_800BD5DC, {})));
        if (c < last) p.add_text(addr(D::next_mark), 8); else p.add_text(addr(D::blank), 0);
        p.at(0, -128, 267), p.at(1, 0, 231), p.at(2, 128, 195);
        p.title_offset(static_cast<std::int32_t>(mips::lhu(rdram, entry + GalleryEntry::title_x)) + 128, -10);
        // The stored cursor is kept game state: one naming no item of the
        // page takes the default.
        const std::int32_t d = static_cast<std::int8_t>(mips::lbu(rdram, addr(D::gallery_cursor)));
        // The range is tested first, because the text lookup would otherwise index outside the
        // items. A stored cursor of 2 on the last entry names the blank, so slot 1 is used.
        const bool named = d >= 0 && d < static_cast<std::int32_t>(p.count()) &&
                           !empty_text(rdram, ctx, mips::lw(rdram, panel + P::text(static_cast<std::uint32_t>(d))));
        p.cursor(named ? static_cast<std::uint32_t>(d) : 1);
        break;
    }
    case 9:
        p.style(3), p.title(p.text(200)), p.base(40);
        p.add(142, 24, 0), p.add(143, 24, 1), p.add(144, 24, 2);
        // Bit 3 of the flags leaves out the item with text 184. The page then has three lines, not
        // four, and its lines and title shift by one half_line.
        if ((flags & 0x8) == 0) p.add(184, 25, keep);
        break;
    case 10:
        p.style(4), p.base(85);
        // The title is composed in a buffer of its own, apart from the label_text that pages 3 and
        // 5 use.
        call(rdram, ctx, sprintf_vantor, {addr(D::title_text), addr(D::pair_format), p.text(190), p.text(193)});
        p.title(addr(D::title_text));
        p.at(p.add(210, 27, keep), -102, 0);
        p.at(p.add(211, 1, 4), 102, -36);
        p.cursor(1);
        break;
    case 11:
        p.style(11), p.title(p.text(241)), p.base(40);
        p.add(242, 1, 12), p.add(243, 1, 13), p.add(184, 25, keep);
        for (std::uint32_t i = 0; i < 3; ++i) p.scale(i, D::choice_scale);
        break;
    case 12: {
        p.style(11), p.title(addr(D::blank)), p.base(40);
        p.at(p.add_text(addr(D::previous_mark), 28), -200, 125);
        // The item holds the buffer's address, so the buffer may be passed on for filling after
        // the item is added. It must be ready before fill returns, when the builder measures the
        // texts.
        p.at(p.add_text(addr(D::value_text), 30), 0, 89);
        p.at(p.add_text(addr(D::next_mark), 29), 200, 53);
        // Each entry of the value table is eight bytes and its first word is the string's address,
        // so index 3 reads the word at offset 24.
        const std::uint32_t v = mips::lo32(mips::lbu(rdram, addr(D::value_index)));
        call(rdram, ctx, func_80007D2C, {addr(D::value_text), mips::lw(rdram, addr(D::value_strings + 8 * v))});
        for (std::uint32_t i = 0; i < 3; ++i) p.scale(i, D::value_scale);
        p.cursor(2);
        break;
    }
    case 13:
        p.style(13), p.title(addr(D::blank)), p.base(40);
        p.add(184, 1, 11);
        break;
    }
}

}  // namespace

// Takes the page, an index and flags in a0 to a2 and returns the panel's address in v0. The order
// is fixed: defaults, page contents, count and mask, cursor, and only then the elements, which are
// laid out from the finished record.
void ovl1_func_800B0D04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B0D04");
    const std::uint32_t page = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t flags = mips::lo32(ctx->r[mips::a2]);
    // Pages come from the game's tables and action codes: one past the last
    // would build no item and find no cursor.
    if (page >= D::pages) translated::support::stop(routine, "no menu page", page);
    const Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr panel = addr(P::address);

    mips::sb(rdram, panel + P::page, page);
    mips::sb(rdram, panel + P::back_target, page);
    mips::sh(rdram, panel + P::base_y, 40);
    store_float(rdram, panel + P::title_timer, 0.0f);
    mips::sw(rdram, panel + P::pending_title, 0);
    // All eight slots lose their old offsets and scale, even those the new page will not use.
    // Text, kind and action are not reset here; page 1 reads the old texts back, and `keep` relies
    // on the old kinds and actions.
    for (std::uint32_t i = 0; i < P::items_max; ++i) {
        mips::sh(rdram, panel + P::x(i), 0);
        mips::sh(rdram, panel + P::y(i), 0);
        store_float(rdram, panel + P::scale(i), image_float(rdram, D::item_scale));
    }
    mips::sh(rdram, panel + P::title_x, 0);
    mips::sh(rdram, panel + P::title_y, 0);
    mips::sb(rdram, panel + P::cursor, 0);

    Page p(rdram, ctx, panel);
    fill(rdram, ctx, p, panel, page, index, flags);
    const std::uint32_t n = p.count();
    // Must be stored before the layout call below, which reads the count from the record both to
    // bound its loop and to place the lines.
    mips::sb(rdram, panel + P::count, n);

    std::uint32_t mask = 0;
    // One bit per item with a non-empty text. On page 2 with the blank in slot 3 and text in all
    // the others this gives 0xF7.
    for (std::uint32_t i = 0; i < n; ++i)
        if (!empty_text(rdram, ctx, mips::lw(rdram, panel + P::text(i)))) mask |= 1u << i;
    mips::sh(rdram, panel + P::mask, mask);

    // The first selectable item with a text from the cursor on; with none
    // the search ends after the page's items and the cursor stays 0.
    std::uint32_t cursor = mips::lbu(rdram, panel + P::cursor);
    while (cursor < n && (((mask >> cursor) & 1) == 0 || mips::lbu(rdram, panel + P::kind(cursor)) == 0)) ++cursor;
    // The search only runs forward and does not wrap. Starting at 2 on a three-item page whose
    // slot 2 cannot be selected, it ends at 3 and stores 0, even if slot 1 could be selected.
    mips::sb(rdram, panel + P::cursor, cursor < n ? cursor : 0);

    // Adds to the offset the page chose, so a y of 20 becomes 38. It has to happen before the
    // layout call, which turns the offsets into element positions.
    for (std::uint32_t i = 0; i < n; ++i)
        if (((mask >> i) & 1) != 0 && mips::lbu(rdram, panel + P::kind(i)) == D::last_kind)
            mips::sh(rdram, panel + P::y(i), mips::lhu(rdram, panel + P::y(i)) + 18);

    // Lays out all n items, blanks included: for n = 3 the mask is 7. The last argument starts
    // them with alpha 0.
    call(rdram, ctx, ovl1_func_800BBA10, {panel, (1u << n) - 1, 1});

    const std::int32_t base = static_cast<std::int16_t>(mips::lhu(rdram, panel + P::base_y));
    const std::int32_t title_x = static_cast<std::int16_t>(mips::lhu(rdram, panel + P::title_x)) - P::left;
    // The first line starts at base - half_line * n, so the title lies 72 before it and moves with
    // it when the item count changes. For page 2 with base 20, the part without half_line is 20 -
    // 72 + 10 = -42.
    const std::int32_t title_y = base - 72 - P::half_line * static_cast<std::int32_t>(n) +
                                 static_cast<std::int16_t>(mips::lhu(rdram, panel + P::title_y));
    const gpr title = mips::lw(rdram, panel + P::title);
    call(rdram, ctx, func_80079A70, {P::group, title, D::title_element, sx(title_x)}, {sx(title_y)});
    call(rdram, ctx, func_80079BC8, {P::group, D::title_element, addr(menu_title_rgb)});
    const gpr element = checked(routine, call(rdram, ctx, func_800799B0, {P::group, D::title_element}), MenuTextElement::size);
    // The rest position is read back from the element, so the title must already have been placed.
    mips::sw(rdram, panel + P::title_rest_x, mips::lw(rdram, element + MenuTextElement::x));
    mips::sw(rdram, panel + P::title_rest_y, mips::lw(rdram, element + MenuTextElement::y));
    store_float(rdram, panel + P::shadow_offset, 0.0f);

    const float x0 = image_float(rdram, D::shadow_x) + mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int16_t>(mips::lhu(rdram, panel + P::x(0)))));
    // Same formula as the line of slot 0, so the shadow follows that item's y offset. The shadow
    // offset was zeroed just above and adds nothing at this point.
    const float y0 = load_float(rdram, panel + P::shadow_offset) +
                     mips::cvt_s_w(static_cast<std::uint32_t>(base - P::half_line * static_cast<std::int32_t>(n))) +
                     mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int16_t>(mips::lhu(rdram, panel + P::y(0)))));
    call(rdram, ctx, func_80079A70,
         {P::group, mips::lw(rdram, panel + P::text(0)), D::shadow_element, mips::sx32(mips::trunc_w_s(x0))},
         {mips::sx32(mips::trunc_w_s(y0))});
    // The shadow and the second title start with alpha 0; the first title is not hidden here.
    call(rdram, ctx, func_800779E4, {P::group, D::shadow_element, 0});
    call(rdram, ctx, func_80079A70, {P::group, title, D::second_title_element, sx(title_x)}, {sx(title_y)});
    call(rdram, ctx, func_800779E4, {P::group, D::second_title_element, 0});
    ctx->r[mips::v0] = panel;
}
