// Cross-fading text pairs: one string in the neighbouring elements i and
// i + 1 of a font at one place, the newest string going into the element
// that is hidden, and the level moving between them at the pair's speed.
#include <cstdint>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "menu_text/menu_text.h"
#include "menu_text/menu_text_fonts.h"
#include "records/menu_text.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace text = translated::menu_text;
using translated::support::image_float;

namespace {

using F = MenuTextFader;

// The fader's record, and the font record of its pair, whose i + 1 must be
// one of the font's elements: the game would lay out or fade a slot that
// holds no element.
struct Pair {
    gpr fader, record;
    std::uint32_t font, i;
};
// Font and slot are read back from single bytes of the record on each call, and the pair is
// checked again each time, since the font's elements may have changed since the fader was made.
Pair pair_of(std::uint8_t* rdram, const char* routine, gpr fader) {
    Pair p{};
    p.fader = support::checked(routine, fader, F::size);
    p.font = lo32(mips::lbu(rdram, p.fader + F::font));
    p.record = text::font_record(rdram, routine, p.font);
    p.i = lo32(mips::lbu(rdram, p.fader + F::element));
    text::made_element(rdram, routine, p.record, p.i + 1);
    return p;
}

}  // namespace

[[gnu::noinline]] void func_80078334(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80078334");
    constexpr const char* routine = "func_80078334";
    const std::uint32_t font = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const gpr string = ctx->r[mips::a1];
    const std::uint32_t speed = lo32(ctx->r[mips::a2]) & 0xFF;
    const std::uint32_t i = lo32(ctx->r[mips::a3]) & 0xFFFF;
    const gpr x = text::sx16(lo32(support::stack_arg(rdram, ctx, 0)));
    const gpr y = text::sx16(lo32(support::stack_arg(rdram, ctx, 1)));
    const gpr record = text::font_record(rdram, routine, font);
    text::made_element(rdram, routine, record, i + 1);
    const support::Frame frame(rdram, ctx, 0x28, 0x24);
    // Both elements get the same string, so the pair is complete whichever one is visible. This
    // comes before the allocation: if that fails, the text is laid out all the same and v0 is 0.
    text::lay_out_element(rdram, ctx, frame, routine, font, i, string, x, y);
    text::lay_out_element(rdram, ctx, frame, routine, font, i + 1, string, x, y);
    const gpr fader = support::call(rdram, ctx, func_800020C0, {gpr{F::size}, 0});
    ctx->r[mips::v0] = 0;
    if (!support::allocated(routine, fader, F::size)) return;
    support::checked(routine, fader, F::size);
    // The zeros are meaningful: direction 0 means no fade is running, and newest 0 names element i
    // as the one with the current string.
    for (std::uint32_t b = 0; b < F::size; b += 4) mips::sw(rdram, fader + b, 0);
    support::store_float(rdram, fader + F::level, 0.0f);
    mips::sb(rdram, fader + F::font, font);
    mips::sb(rdram, fader + F::element, i);
    mips::sh(rdram, fader + F::x, x);
    mips::sh(rdram, fader + F::y, y);
    mips::sb(rdram, fader + F::speed, speed);
    // Only the address is kept. func_800785C4 lays this string out once more as the outgoing text,
    // so it must stay in memory until the next change is done.
    mips::sw(rdram, fader + F::string, string);
    mips::sw(rdram, fader + F::draw_list, mips::lw(rdram, record + MenuFontRecord::draw_list));
    // A time step of 0 gives both elements their first alphas without moving the fade: at level 0,
    // element i is shown and i + 1 is hidden.
    support::call(rdram, ctx, func_80078874, {fader, support::float_gpr(1.0f), support::float_gpr(0.0f)});
    // v0 is set after the last call, which may overwrite it.
    ctx->r[mips::v0] = fader;
}

[[gnu::noinline]] void func_80078874(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80078874");
    constexpr const char* routine = "func_80078874";
    const Pair p = pair_of(rdram, routine, ctx->r[mips::a0]);
    const float b = support::gpr_float(ctx->r[mips::a1]);
    const float t = support::gpr_float(ctx->r[mips::a2]);
    const gpr direction_at = p.fader + F::direction;
    // The byte is signed: 1 moves the level up toward element i + 1, 0xFF reads as -1 and moves it
    // down toward element i, and 0 is at rest.
    const std::int32_t direction = static_cast<std::int8_t>(mips::lbu(rdram, direction_at));
    float level = support::load_float(rdram, p.fader + F::level);
    if (direction != 0) {
        // Direction -1 at speed 8 gives a pace of -8; a time step of 0.5 makes that -4, which the
        // rate then scales.
        const std::int32_t pace = direction * static_cast<std::int32_t>(lo32(mips::lbu(rdram, p.fader + F::speed)));
        level = level + image_float(rdram, MenuFadeData::rate) * (mips::cvt_s_w(static_cast<std::uint32_t>(pace)) * t);
        support::store_float(rdram, p.fader + F::level, level);
        // Only a level past a bound ends the fade. One that lands exactly on it keeps its
        // direction until a later step carries it over.
        if (level < 0.0f || level > image_float(rdram, MenuFadeData::stop)) {
            mips::sb(rdram, direction_at, 0);
            if (level < 0.0f) level = 0.0f;
            // Without the limit, an overshoot to 258 at brightness 1 would be cut to 2 by the &
            // 0xFF below, and the new text would all but vanish.
            if (level > image_float(rdram, MenuFadeData::clamp)) level = image_float(rdram, MenuFadeData::clamp);
            support::store_float(rdram, p.fader + F::level, level);
        }
    }
    // The two alphas are complementary, and brightness scales both: level 100 at brightness 0.5
    // gives element i + 1 an alpha of 50. They are sent even when no fade runs, so a change of
    // brightness alone still shows.
    const std::uint32_t alpha_i = mips::trunc_u_s((image_float(rdram, MenuFadeData::full) - level) * b, text::unsigned_split) & 0xFF;
    const std::uint32_t alpha_next = mips::trunc_u_s(b * level, text::unsigned_split) & 0xFF;
    const support::Frame frame(rdram, ctx, 0x20, 0x1C);
    support::call(rdram, ctx, func_800779E4, {gpr{p.font}, gpr{p.i}, gpr{alpha_i}});
    support::call(rdram, ctx, func_800779E4, {gpr{p.font}, gpr{p.i + 1}, gpr{alpha_next}});
}

[[gnu::noinline]] void func_800785C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800785C4");
    constexpr const char* routine = "func_800785C4";
    const Pair p = pair_of(rdram, routine, ctx->r[mips::a0]);
    const gpr string = ctx->r[mips::a1];
    // Anything but 0 or 1 would name a slot outside the pair.
    const std::uint32_t newest = lo32(mips::lbu(rdram, p.fader + F::newest));
    if (newest > 1) support::stop(routine, "fader's newest element is neither 0 nor 1:", newest);
    // The new string goes to the other element: with newest 0, m is 1, so element i + 1 takes it
    // and element i gets the previous string again.
    const std::uint32_t m = 1 - newest;
    mips::sb(rdram, p.fader + F::newest, m);
    const gpr x = text::sx16(lo32(mips::lhu(rdram, p.fader + F::x)));
    const gpr y = text::sx16(lo32(mips::lhu(rdram, p.fader + F::y)));
    // The old address has to be read before the new one is stored in the same field below.
    const gpr previous = mips::lw(rdram, p.fader + F::string);
    {
        const support::Frame frame(rdram, ctx, 0x28, 0x24);
        text::lay_out_element(rdram, ctx, frame, routine, p.font, p.i + m, string, x, y);
        text::lay_out_element(rdram, ctx, frame, routine, p.font, p.i + 1 - m, previous, x, y);
    }
    const gpr direction_at = p.fader + F::direction;
    const std::int32_t direction = static_cast<std::int8_t>(mips::lbu(rdram, direction_at));
    if (direction != 0) {
        // A change in the middle of a fade first jumps to that fade's end, so the new one starts
        // with the previous string fully shown.
        support::store_float(rdram, p.fader + F::level, direction == -1 ? 0.0f : image_float(rdram, MenuFadeData::complete));
    }
    // This is an exact comparison, so the end levels stored from `clamp` and `complete` must equal
    // `falls_at`. A level just short of it would send the fade upward, away from the new string.
    const bool falls = support::load_float(rdram, p.fader + F::level) == image_float(rdram, MenuFadeData::falls_at);
    mips::sb(rdram, direction_at, falls ? 0xFF : 1);
    mips::sw(rdram, p.fader + F::string, string);
    // With i = 6 and m = 1 the result is 7. No alpha is changed here directly; the fade advances
    // through later calls of func_80078874.
    ctx->r[mips::v0] = (p.i + m) & 0xFF;
}
