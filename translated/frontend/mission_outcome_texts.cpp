// The outcome screen's grade evaluation and results texts: the grade the
// mission just flown earned against the stored best, the next grade's
// thresholds and which of them were met, the rank, the save, and every line
// of the screen in menu element groups 5 and 8, each with its shadow copy.
#include <cstdio>

#include "common/routine_support.h"
#include "frontend/frontend.h"
#include "frontend/mission_outcome.h"
#include "frontend_shared/frontend_shared.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/mission_outcome.h"
#include "saves/saves.h"
#include "sdk/sdk_format.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::sdk::FormatArgument;
using translated::sdk::FormatResult;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using namespace translated::records;

namespace {

using O = OutcomeTexts;
using S = MissionStatistics;
using T = GradeThresholdRecord;

constexpr const char* routine = "ovl1_func_800B75EC";
// One byte per mission, indexed directly by mission number.
constexpr std::uint32_t grades = GamePlayState::address + GamePlayState::grades;
constexpr std::uint32_t rank_byte = GamePlayState::address + GamePlayState::rank;
constexpr std::uint32_t tries_byte = GamePlayState::address + GamePlayState::tries_left;
constexpr std::uint32_t profile_byte = GameProgress::address + GameProgress::profile_slot;
// The best grades are read within the progress record: 148 bytes from the first.
constexpr std::uint32_t grade_room = ProgressRecord::address + ProgressRecord::size - grades;

// The routine's frame: the two line buffers, the tab stops and mission 16's
// grade text numbers, copied from the data block.
constexpr std::int32_t line_a_at = 0x18, line_b_at = line_a_at + O::line_room;
// Tab stops take 8 bytes. Mission 16's four text numbers are halfwords, also 8 bytes, at the start
// of a 12-byte space.
constexpr std::int32_t tabs_at = line_b_at + O::line_room, own_texts_at = tabs_at + 8;
// Apart from the line buffers the frame comes to 24 + 8 + 12 + 4 = 48 bytes, so it stays a
// multiple of eight as long as `line_room` is a multiple of four.
constexpr std::int32_t ra_at = own_texts_at + 12, frame_size = ra_at + 4;

// Wraps the two line buffers in the routine's frame and the menu text calls. It keeps a reference
// to the frame, so it must not outlive it.
class Layout {
public:
    Layout(std::uint8_t* rdram, RegisterContext* ctx, const Frame& frame)
        : rdram_(rdram), ctx_(ctx), a_(frame.slot(line_a_at)), b_(frame.slot(line_b_at)), frame_(frame) {}

    gpr a() const { return a_; }
    gpr b() const { return b_; }
    gpr slot(std::int32_t at) const { return frame_.slot(at); }

    gpr text(std::uint32_t number) { return call(rdram_, ctx_, func_8004D09C, {number}); }
    // A zero first byte is enough, because `append` finds the end of the line by its terminator. A
    // buffer must be emptied before its first append.
    void empty(gpr line) { mips::sb(rdram_, line, 0); }

    // Appends to a line buffer, cut at its end.
    void append(gpr line, gpr format, std::initializer_list<FormatArgument> arguments) {
        // The length is counted to at most `line_room` - 1, so the formatter always has at least
        // one byte left for the terminator.
        const std::uint32_t used = translated::sdk::text_length(rdram_, line, O::line_room - 1);
        const FormatResult r = translated::sdk::format_cut(rdram_, ctx_, routine, line + used, O::line_room - used, format, arguments);
        if (r == FormatResult::cut) cut();
    }
    static void cut() {
        std::fprintf(stderr, "[aesk] %s: a results line is longer than its %u bytes and is cut there\n", routine, O::line_room);
    }
    // A text copied whole into a line buffer, cut at its end.
    void copy(gpr line, gpr text) {
        // A null text gives an empty line. Counting up to the full `line_room` tells a text that
        // just fits from one that does not: a length of `line_room` - 1 is kept whole, while
        // `line_room` is cut by at least one character and reported.
        const std::uint32_t n = text == 0 ? 0 : translated::sdk::text_length(rdram_, text, O::line_room);
        const std::uint32_t kept = n < O::line_room ? n : O::line_room - 1;
        if (kept != 0) checked(routine, text, kept);
        for (std::uint32_t i = 0; i < kept; ++i) mips::sb(rdram_, line + i, mips::lbu(rdram_, text + i));
        mips::sb(rdram_, line + kept, 0);
        if (kept < n) cut();
    }
    // The line is emptied before the arguments are read, so no argument may point into that same
    // line. Text to be nested is built in the other buffer first.
    void put(gpr line, gpr format, std::initializer_list<FormatArgument> arguments) {
        empty(line);
        append(line, format, arguments);
    }

    // The text in elements `first` and first + 1, the second as the shadow.
    void line(std::uint32_t group, gpr string, std::uint32_t first, std::int32_t x, std::int32_t y) {
        // Element numbers therefore go in pairs: the even one is the text, the next odd one its
        // shadow, moved by the shadow offsets. The y coordinate is the fifth argument and so
        // travels on the stack.
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::int32_t dx = k == 0 ? 0 : O::shadow_dx, dy = k == 0 ? 0 : O::shadow_dy;
            call(rdram_, ctx_, func_80079A70, {group, string, first + k, mips::sx32(static_cast<std::uint32_t>(x + dx))},
                 {mips::sx32(static_cast<std::uint32_t>(y + dy))});
        }
    }

    // `rgb` is the address of a colour in the data block, not a packed colour value.
    void colour(std::uint32_t group, std::uint32_t element, std::uint32_t rgb) {
        call(rdram_, ctx_, func_80079BC8, {group, element, addr(rgb)});
    }
    void size(std::uint32_t group, std::uint32_t element, float s) {
        // A float that follows integer arguments is passed in an integer register, so its bits are
        // handed over unconverted.
        call(rdram_, ctx_, func_80077CA4, {group, element, float_gpr(s)});
    }
    void behind(std::uint32_t group, std::uint32_t element) {
        const gpr e = call(rdram_, ctx_, func_800799B0, {group, element});
        call(rdram_, ctx_, func_80059118, {mips::lw(rdram_, addr(FrontendScene::list)), e, O::shadow_priority});
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr a_, b_;
    const Frame& frame_;
};

// The flag tells the formatter what the value is: false for a plain number, true for the address
// of a text.
FormatArgument word(std::uint32_t v) { return {v, false}; }
FormatArgument text_at(gpr v) { return {v, true}; }

std::uint32_t u8_at(std::uint8_t* rdram, std::uint32_t a) { return mips::lo32(mips::lbu(rdram, addr(a))); }

}  // namespace

// Takes the flight's statistics, the mission number and the outcome code, where 0 is success. It
// settles grade, rank and save first and only then builds the lines, since they show the updated
// values.
void ovl1_func_800B75EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B75EC");
    const gpr stats = checked(routine, ctx->r[mips::a0], S::size);
    const std::uint32_t mission = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const std::uint32_t outcome = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    if (mission >= grade_room) translated::support::stop(routine, "a mission number past the progress record's grades", mission);
    if (outcome >= O::outcomes) translated::support::stop(routine, "an outcome code past the title table", outcome);
    const Frame frame(rdram, ctx, frame_size, ra_at);
    Layout l(rdram, ctx, frame);
    const std::uint32_t best_at = grades + mission;

    // The evaluation.
    const std::uint32_t old_rank = u8_at(rdram, rank_byte);
    bool new_best = false;
    if (outcome != 0) {
        // A failed flight earns no grade and leaves the stored best alone. Its time is cleared in
        // the caller's record, so the time row shows zero.
        mips::sw(rdram, stats + S::elapsed_whole, 0);
    } else {
        const std::uint32_t level = mips::lo32(call(rdram, ctx, ovl1_func_800AAFE0, {mission, stats}));
        // Only a strictly better grade counts as a new best: earning 2 over a stored 2 changes
        // nothing, while earning 3 replaces it.
        if (u8_at(rdram, best_at) < level) {
            mips::sb(rdram, addr(best_at), level);
            call(rdram, ctx, func_800627D0, {mission});
            new_best = true;
        }
        call(rdram, ctx, func_800638E0, {mission});
    }
    // Read again after the update, so the thresholds shown lie beyond the grade just earned. A
    // best of 0 aims at 1, 1 at 2, 2 at 3, and 3 stays at 3.
    const std::uint32_t best = u8_at(rdram, best_at);
    const std::uint32_t next = best == 3 ? 3 : best + 1;
    const gpr thr = checked(routine, call(rdram, ctx, ovl1_func_800AB170, {mission, next}), T::size);
    // Bit c is set when criterion c meets the next grade's threshold; the table below uses it to
    // choose a line buffer.
    const std::uint32_t mask = mips::lo32(call(rdram, ctx, ovl1_func_800AB220, {thr, stats}));
    const std::uint32_t percentage = mips::lo32(call(rdram, ctx, ovl1_func_800AB2E4, {stats}));
    // The rank is worked out from the grades after the new best is stored, so this flight counts
    // toward it.
    const std::uint32_t rank = mips::lo32(call(rdram, ctx, ovl1_func_800AB118, {addr(grades)}));
    // On success this may be the address of a text, shown below in place of the remaining tries;
    // zero means there is none.
    const gpr unlock = outcome == 0 ? call(rdram, ctx, func_800630C4, {mission}) : 0;
    // Grade and rank are both in memory before the calls that take the profile slot and save
    // priority. A value stored after those calls would not be there when they run.
    mips::sb(rdram, addr(rank_byte), rank);
    call(rdram, ctx, func_80063AA8, {});
    call(rdram, ctx, ovl1_func_800BD26C, {addr(grades)});
    call(rdram, ctx, func_80063538, {u8_at(rdram, profile_byte)});
    call(rdram, ctx, func_80063A64, {O::save_priority});

    // The lines.
    for (std::uint32_t i = 0; i < 8; i += 4) mips::sw(rdram, l.slot(tabs_at) + i, mips::lw(rdram, addr(O::tab_stops + i)));
    for (std::uint32_t i = 0; i < 8; i += 4) mips::sw(rdram, l.slot(own_texts_at) + i, mips::lw(rdram, addr(O::own_grade_texts + i)));
    const bool own = mission == O::own_mission;
    const std::uint32_t g8 = O::lines_group, g5 = O::names_group;
    l.line(g8, l.text(mips::lo32(mips::lhu(rdram, addr(O::title_numbers + 2 * outcome)))), 14, -256, -100);
    l.line(g5, l.text(mission), 0, -256, -140);
    l.empty(l.a());
    // The byte is signed: 0xFF reads as -1 and shows nothing.
    const std::int32_t tries = static_cast<std::int8_t>(u8_at(rdram, tries_byte));
    if (tries > 0 && outcome != 0)
        l.put(l.a(), l.text(tries == 1 ? O::last_try : O::tries_left), {word(static_cast<std::uint32_t>(tries))});
    // The two texts cannot compete, because an unlock needs outcome 0 and the tries line needs any
    // other outcome.
    l.line(g8, unlock != 0 ? unlock : l.a(), 2, -256, -72);

    call(rdram, ctx, func_80079C0C, {g8, l.slot(tabs_at), O::tab_count});
    call(rdram, ctx, func_80079BA0, {1, 0, 0});
    l.put(l.a(), l.text(O::next_grade), {text_at(l.text(O::first_grade_name + next))});
    l.line(g8, l.a(), 4, -148, own ? -22 : -50);
    l.line(g8, l.text(own ? O::own_labels : O::labels), 6, -138, -15);
    // Both buffers are cleared because the rows below are appended piece by piece, and because
    // mission 16's branch may fill only one of them.
    l.empty(l.a());
    l.empty(l.b());
    if (!own) {
        // Criterion 0 is a time, shown as minutes and seconds; the others are counts.
        const std::uint32_t values[O::criteria] = {
            mips::lo32(mips::lw(rdram, stats + S::elapsed_whole)), mips::lo32(mips::lhu(rdram, stats + S::side1_destroyed_count)),
            percentage, mips::lo32(mips::lbu(rdram, stats + S::script_value)),
            mips::lo32(mips::lbu(rdram, stats + S::items_collected))};
        const std::uint32_t minimums[O::criteria] = {
            mips::lo32(mips::lw(rdram, thr + T::limit)), mips::lo32(mips::lhu(rdram, thr + T::minimum_destroyed)),
            mips::lo32(mips::lbu(rdram, thr + T::minimum_percentage)), mips::lo32(mips::lbu(rdram, thr + T::minimum_script_value)),
            mips::lo32(mips::lbu(rdram, thr + T::minimum_items))};
        const auto number = [&](gpr line, std::uint32_t text, std::uint32_t c, std::uint32_t v) {
            if (c == 0) {
                // The quotient is the minutes and the remainder the seconds: 125 gives 2 and 5.
                const auto q = mips::divu(v, 60);
                l.append(line, l.text(text), {word(mips::lo32(q.lo)), word(mips::lo32(q.hi))});
            } else {
                l.append(line, l.text(text), {word(v)});
            }
        };
        // Line A is drawn in the met colour and line B in the unmet colour, both at the same
        // position, so together they read as one table. With mask 00101 the values of criteria 0
        // and 2 go to A and the rest to B. Thresholds always go to A.
        for (std::uint32_t c = 0; c < O::criteria; ++c) {
            number((mask >> c & 1) != 0 ? l.a() : l.b(), O::first_value + c, c, values[c]);
            number(l.a(), O::first_threshold + c, c, minimums[c]);
            // The line end goes after every criterion in B, whichever line the value took.
            l.append(l.b(), addr(O::line_end), {word(0)});
        }
    } else {
        const std::uint32_t b = u8_at(rdram, grades + O::own_mission);
        const auto own_text = [&](std::uint32_t g) { return text_at(l.text(mips::lo32(mips::lhu(rdram, l.slot(own_texts_at) + 2 * g)))); };
        // Here `b` equals `best`. Grade 0 shows its text twice in the unmet line, grade 3 twice in
        // the met line. Grades 1 and 2 show the reached text as met and the following one as
        // unmet: 1 gives text 1, then text 2.
        if (b == 0) {
            l.put(l.b(), addr(O::pair_format), {own_text(0), own_text(0)});
        } else if (b == 1 || b == 2) {
            l.put(l.a(), addr(O::met_format), {own_text(b)});
            l.put(l.b(), addr(O::next_format), {own_text(next)});
        } else if (b == 3) {
            l.put(l.a(), addr(O::pair_format), {own_text(3), own_text(3)});
        }
    }
    l.line(g8, l.a(), 8, -138, -15);
    l.line(g8, l.b(), 10, -138, -15);
    call(rdram, ctx, func_80079C34, {g8});
    call(rdram, ctx, func_80079BA0, {2, 512, 0});

    if (new_best) {
        l.put(l.b(), l.text(O::new_best), {text_at(l.text(O::first_grade_name + best))});
    } else {
        // Copied byte for byte instead of formatted, so a percent sign in this text would stay as
        // it is.
        l.copy(l.b(), l.text(O::no_new_best));
    }
    // B holds the grade sentence and is inserted into the rank sentence in A, so B must be
    // finished first. Any difference in rank counts as a change, up or down.
    l.put(l.a(), l.text(rank != old_rank ? O::rank_changed : O::rank_kept), {text_at(l.b())});
    l.line(g8, l.a(), 12, -256, 80);
    l.line(g5, l.text(O::first_rank_title + rank), 2, -256, new_best ? 150 : 132);

    // Colours and sizes.
    for (std::uint32_t i = 2; i <= 15; ++i) {
        l.size(g8, i, 1.0f);
        l.colour(g8, i, O::shadow_rgb);
        if (i % 2 == 1) l.behind(g8, i);
    }
    l.colour(g8, 2, O::bright_rgb);
    l.size(g8, 2, image_float(rdram, O::title_size));
    // The shadow needs the same size as its text, or the two would not line up.
    l.size(g8, 3, image_float(rdram, O::title_size));
    l.colour(g8, 4, O::title_rgb);
    l.colour(g8, 6, O::title_rgb);
    l.colour(g8, 8, O::met_rgb);
    l.colour(g8, 10, O::unmet_rgb);
    l.colour(g8, 12, O::bright_rgb);
    l.colour(g8, 14, O::title_rgb);
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (i % 2 == 1) {
            l.colour(g5, i, O::shadow_rgb);
            l.behind(g5, i);
        } else {
            l.colour(g5, i, O::bright_rgb);
        }
        // Elements 0 and 1 are the mission name and its shadow, 2 and 3 the rank title and its
        // shadow.
        l.size(g5, i, image_float(rdram, i < 2 ? O::name_size : O::rank_size));
    }
    mips::sh(rdram, addr(O::cleared_a), 0);
    mips::sh(rdram, addr(O::cleared_b), 0);
    mips::sw(rdram, addr(O::field_word), mips::lw(rdram, addr(O::field_value)));
    // Returns the stored best, not this flight's grade: a flight worth 1 on a mission already at 3
    // returns 3.
    ctx->r[mips::v0] = u8_at(rdram, best_at);
}
