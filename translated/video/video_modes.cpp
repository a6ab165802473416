/*
 * Fits four VI mode records to the picture once, then shows one of them according to flag bytes
 * kept in the render state. The start-up arguments are read from the registers and the caller's
 * frame, and the builder copies table records into the slots and rewrites their geometry. Later
 * option changes travel through two request words: callers store bits there, and the option step
 * updates the flag bytes, sets the mode they select and clears the words. Blanking uses the same
 * selection but shows an altered copy, so the slots must be built before either path runs.
 */
#include <bit>

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "video/video.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using translated::support::load;
using translated::support::store;
using namespace translated::video;
using namespace translated::records;

namespace {

// Reinterprets the word's bits instead of converting its value: 0x3F800000 gives 1.0.
float load_float(std::uint8_t* rdram, std::uint32_t address) { return std::bit_cast<float>(load(rdram, address)); }

bool flag(std::uint8_t* rdram, std::uint32_t address) { return mips::lbu(rdram, addr(address)) != 0; }

// The threshold of the routine's unsigned truncations, which it keeps as an
// immediate rather than in its data.
constexpr float truncation_threshold = 2147483648.0f;

// The threshold is 2 to the 31st, the first value a signed 32-bit conversion cannot hold.
std::uint32_t truncate_unsigned(float value) { return mips::trunc_u_s(value, truncation_threshold); }

// Size must be a multiple of 4, since whole words are copied; a mode record of 80 bytes takes 20
// steps.
void copy_words(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t size) {
    for (std::uint32_t i = 0; i < size; i += 4) mips::store_u32(rdram, to + i, mips::load_u32(rdram, from + i));
}

// A vertical start with its first line moved by `first` and its end line by
// `end`, each half wrapping at 16 bits.
std::uint32_t moved_v_start(std::uint32_t v_start, std::int32_t first, std::int32_t end) {
    // A negative move becomes a large unsigned number, and the mask brings it back, so neither
    // half carries into the other. With first 16 and end -16, 0x002501FF becomes 0x003501EF.
    std::uint32_t top = ((v_start >> 16) + static_cast<std::uint32_t>(first)) & 0xFFFF;
    std::uint32_t bottom = ((v_start & 0xFFFF) + static_cast<std::uint32_t>(end)) & 0xFFFF;
    return top << 16 | bottom;
}

std::uint32_t selected_slot(std::uint8_t* rdram) {
    // Reads the stored bytes, not the pending requests, so a caller that changes a flag has to
    // store it before asking for the slot.
    return vi_mode_select(flag(rdram, RenderState::at(RenderState::mode_variant_on)), flag(rdram, RenderState::at(RenderState::single_framebuffer_on)), flag(rdram, RenderState::at(RenderState::second_group_on)));
}

// The features an option request switches, in the order they are applied:
// request bit, the stored byte, the special-feature values for on and off.
struct Feature {
    std::uint32_t option;
    // Address of the byte that remembers whether the feature is on; the option step reads it to
    // restore the feature after a mode change.
    std::uint32_t byte;
    std::uint32_t on;
    std::uint32_t off;
};
constexpr Feature features[] = {
    {option_gamma, RenderState::at(RenderState::gamma_on), feature_gamma_on, feature_gamma_off},
    {option_dither, RenderState::at(RenderState::dither_filter_on), feature_dither_on, feature_dither_off},
    {option_divot, RenderState::at(RenderState::divot_on), feature_divot_on, feature_divot_off},
};

// The source rows of R0 to R3 per case, as indices of the ten rows.
struct CaseRows {
    // Indexed by slot; each entry picks a row of mode_rows, which in turn gives a table record for
    // each TV code.
    std::uint32_t rows[slot_count];
};
// R2 and R3 repeat the rows of R0 and R1, so the second group makes no difference to a progressive
// picture.
constexpr CaseRows rows_progressive_16 = {{0, 1, 0, 1}};
constexpr CaseRows rows_progressive_32 = {{2, 3, 2, 3}};
constexpr CaseRows rows_interlaced_16 = {{6, 7, 4, 5}};
// Here the pairs differ by group instead: R0 equals R1 and R2 equals R3, so the variant flag
// changes nothing.
constexpr CaseRows rows_interlaced_32 = {{9, 9, 8, 8}};

}  // namespace

namespace translated::video {

void set_special_features(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t features) {
    translated::support::call(rdram, ctx, osViSetSpecialFeatures_vantor, {features});
}

std::uint32_t vi_mode_select(bool variant, bool single, bool second) {
    // A single framebuffer overrides the second group: with variant off and second on, the result
    // is R3, or R1 if single is also on.
    std::uint32_t slot = (!second || single) ? (variant ? 0 : 1) : (variant ? 2 : 3);
    return vi_mode_slots + ViMode::size * slot;
}

StartArguments read_start_arguments(std::uint8_t* rdram, RegisterContext* ctx) {
    gpr sp = ctx->r[mips::sp];
    // The first 16 bytes at sp are the space the MIPS calling convention reserves for a0 to a3, so
    // word 0 is the fifth argument and word 9 lies at sp+52.
    auto word = [&](std::uint32_t index) { return mips::load_u32(rdram, sp + 16 + 4 * index); };
    // Only the low byte counts: a word of 0x100 reads as false.
    auto byte_flag = [&](std::uint32_t index) { return (word(index) & 0xFF) != 0; };
    StartArguments args{};
    // The registers are cut to 16 bits; width and height keep a sign, the margins do not.
    args.width = static_cast<std::int16_t>(ctx->r[mips::a0]);
    args.height = static_cast<std::int16_t>(ctx->r[mips::a1]);
    args.top = static_cast<std::uint16_t>(ctx->r[mips::a2]);
    args.bottom = static_cast<std::uint16_t>(ctx->r[mips::a3]);
    args.bits_per_pixel = static_cast<std::int16_t>(word(0));
    args.variant = byte_flag(1);
    args.dither_filter = byte_flag(2);
    args.divot = byte_flag(3);
    args.gamma = byte_flag(4);
    args.interlaced = byte_flag(5);
    args.single_framebuffer = byte_flag(6);
    args.second_group = byte_flag(7);
    args.wide_pixels = byte_flag(8);
    args.framebuffers = word(9);
    args.frame_interval = static_cast<std::uint8_t>(word(10));
    args.threads_running = byte_flag(11);
    return args;
}

void build_vi_modes(std::uint8_t* rdram, RegisterContext* ctx, const StartArguments& args, gpr out) {
    func_80002DFC(rdram, ctx);
    // The TV code does two jobs: it picks the PAL adjustments and later indexes the bytes of a
    // mode row, so it must stay below mode_row_size.
    const std::uint32_t code = mips::lo32(ctx->r[mips::v0]);
    const bool pal = code == tv_code_pal;
    const std::int32_t s = pal ? pal_line_offset : 0;
    // PAL adds two lines to a bottom margin, but a margin of zero stays zero.
    const std::uint32_t lower = pal ? (args.bottom != 0 ? args.bottom + 2u : 0u) : args.bottom;
    const float f = load_float(rdram, pal ? pal_y_scale_multiplier : other_multiplier);
    const float g = load_float(rdram, pal ? pal_line_multiplier : other_multiplier);
    const std::uint32_t a = truncate_unsigned(g * mips::cvt_s_w(args.top));
    const std::uint32_t b = truncate_unsigned(g * mips::cvt_s_w(lower));

    const std::int32_t w = args.width;
    const std::int32_t h = args.height;
    // Uses the margins as passed, without the two extra PAL lines or the line multiplier.
    const std::int32_t margins = static_cast<std::int32_t>(args.top) + args.bottom;
    // Horizontal scale in 1/1024 steps against 640 pixels: width 320 gives 512, width 640 gives
    // 1024.
    const std::int32_t xs = (w * 1024) / 640;
    const CaseRows& rows = args.interlaced ? (args.wide_pixels ? rows_interlaced_32 : rows_interlaced_16)
                                           : (args.wide_pixels ? rows_progressive_32 : rows_progressive_16);
    const std::int32_t pixel = args.wide_pixels ? 4 : 2;

    std::int32_t divisor;
    std::int32_t dividend;
    if (args.interlaced) {
        // An interlaced field holds half the frame's lines, so the margins count half. A single
        // framebuffer of 464 lines with margins of 16 gives 464 * 512 / 232 = 1024.
        divisor = 240 - margins / 2;
        dividend = args.single_framebuffer ? h * 512 : h * 1024;
    } else {
        // Height 224 with margins of 16 in total gives 224 * 1024 / 224 = 1024, one source line
        // per screen line. Margins adding up to 240 make the divisor zero.
        divisor = 240 - margins;
        dividend = h * 1024;
    }
    const mips::HiLo q = mips::div_checked(dividend, divisor, args.interlaced ? interlaced_divide_break : progressive_divide_break);
    // Cut to the low half so that the interlaced case can merge it under the record's own upper
    // half.
    const std::uint32_t y = truncate_unsigned(f * mips::cvt_s_w(mips::lo32(q.lo))) & 0xFFFF;

    for (std::uint32_t r = 0; r < slot_count; ++r) {
        const gpr row = addr(mode_rows + mode_row_size * rows.rows[r]);
        const std::uint32_t k = mips::lo32(mips::lbu(rdram, row + code));
        const gpr mode = out + ViMode::size * r;
        // The copy comes first because the steps below read the vertical scale and start back from
        // the slot; the table itself is never changed.
        copy_words(rdram, mode, addr(vi_mode_table + ViMode::size * k), ViMode::size);

        std::uint32_t origin, origin2, width, y_scale, y_scale2;
        std::int32_t first, end;
        if (args.interlaced) {
            // The fields start one and two lines into the framebuffer: 1280 and 2560 bytes for 640
            // pixels of 16 bits.
            origin = static_cast<std::uint32_t>(pixel * w);
            origin2 = static_cast<std::uint32_t>(2 * pixel * w);
            // In a single framebuffer both fields share one picture, so the doubled width makes
            // each field step over every other line.
            width = static_cast<std::uint32_t>(args.single_framebuffer ? 2 * w : w);
            // The upper half is the VI's vertical offset, which may differ between the two fields
            // and has to survive.
            y_scale = (mips::load_u32(rdram, mode + ViMode::y_scale) & 0xFFFF0000u) | y;
            y_scale2 = (mips::load_u32(rdram, mode + ViMode::y_scale2) & 0xFFFF0000u) | y;
            first = static_cast<std::int32_t>(a) - 2 * s;
            end = 2 * s - static_cast<std::int32_t>(b);
        } else {
            // Without a top margin the picture starts at the framebuffer's first byte; with one it
            // starts a line later, 640 bytes for 320 pixels of 16 bits.
            origin = args.top != 0 ? static_cast<std::uint32_t>(pixel * w) : 0;
            origin2 = origin;
            width = static_cast<std::uint32_t>(w);
            y_scale = y;
            y_scale2 = y;
            // Vertical starts count half lines, so whole lines are doubled. On PAL, s is 23, which
            // moves the start 46 half lines up and the end 46 down before margins apply.
            first = 2 * static_cast<std::int32_t>(a & 0xFFFF) - 2 * s;
            end = 2 * s - 2 * static_cast<std::int32_t>(b & 0xFFFF);
        }
        mips::store_u32(rdram, mode + ViMode::origin, origin);
        mips::store_u32(rdram, mode + ViMode::origin2, origin2);
        mips::store_u32(rdram, mode + ViMode::width, width);
        mips::store_u32(rdram, mode + ViMode::x_scale, static_cast<std::uint32_t>(xs));
        mips::store_u32(rdram, mode + ViMode::y_scale, y_scale);
        mips::store_u32(rdram, mode + ViMode::y_scale2, y_scale2);
        for (std::uint32_t field : {ViMode::v_start, ViMode::v_start2}) {
            mips::store_u32(rdram, mode + field, moved_v_start(mips::load_u32(rdram, mode + field), first, end));
        }
    }

    // The wide progressive modes lose the bit 0x100 of their control word in
    // the variant slots only.
    if (!args.interlaced && w > 320) {
        // R0 and R2 are what vi_mode_select returns with variant on. A width of exactly 320 keeps
        // the bit, 640 loses it.
        for (std::uint32_t r : {0u, 2u}) {
            const gpr control = out + ViMode::size * r + ViMode::control;
            mips::store_u32(rdram, control, mips::load_u32(rdram, control) & ~ViMode::control_wide_bit);
        }
    }
}

}  // namespace translated::video

[[gnu::noinline]] void func_800160C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800160C0");
    translated::support::Frame frame(ctx, 0x20);
    const std::uint32_t set = load(rdram, vi_option_set);
    const std::uint32_t clear = load(rdram, vi_option_clear);
    const std::uint32_t either = set | clear;

    // These bytes are settled before the mode is chosen, as selected_slot reads them. Clears run
    // before sets, so a flag requested both ways ends on.
    if (clear & option_variant) mips::sb(rdram, addr(RenderState::at(RenderState::mode_variant_on)), 0);
    if (clear & option_second_group) mips::sb(rdram, addr(RenderState::at(RenderState::second_group_on)), 0);
    if (set & option_variant) mips::sb(rdram, addr(RenderState::at(RenderState::mode_variant_on)), 1);
    if (set & option_second_group) mips::sb(rdram, addr(RenderState::at(RenderState::second_group_on)), 1);

    // A new mode resets the features to the mode's own, so the ones no
    // request touches are put back as they were.
    if (either & (option_variant | option_second_group)) {
        translated::support::call(rdram, ctx, osViSetMode_vantor, {addr(selected_slot(rdram))});
        for (const Feature& f : features) {
            // Features with a request of their own are skipped here because the loops below apply
            // them. If only the variant changes while gamma is on, gamma is switched on again.
            if (!(either & f.option)) set_special_features(rdram, ctx, flag(rdram, f.byte) ? f.on : f.off);
        }
    }

    // Offs before ons: a bit in both words ends on.
    for (const Feature& f : features) {
        if (clear & f.option) {
            set_special_features(rdram, ctx, f.off);
            mips::sb(rdram, addr(f.byte), 0);
        }
    }
    for (const Feature& f : features) {
        if (set & f.option) {
            set_special_features(rdram, ctx, f.on);
            mips::sb(rdram, addr(f.byte), 1);
        }
    }
    store(rdram, vi_option_clear, 0);
    store(rdram, vi_option_set, 0);
}

[[gnu::noinline]] void func_800166C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800166C8");
    // Replaces the word instead of merging into it: 0x02 followed by 0x04 before the next option
    // step leaves only 0x04.
    mips::sw(rdram, addr(vi_option_set), ctx->r[mips::a0]);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800166D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800166D8");
    // Kept apart from the set word, so a pending request to switch on survives this store.
    mips::sw(rdram, addr(vi_option_clear), ctx->r[mips::a0]);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800169D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800169D8");
    (void)ctx;
    // Drops only requests not yet applied; the flag bytes and the mode on screen stay as they are.
    store(rdram, vi_option_set, 0);
    store(rdram, vi_option_clear, 0);
}

// The slots stay as they are: the next mode change or option step shows the
// picture again.
[[gnu::noinline]] void func_80016918(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016918");
    translated::support::Frame frame(ctx, 0x18);
    // A record of its own, because the VI holds on to the address of the mode it is given and the
    // slots must keep their real line ranges.
    const gpr copy = addr(blank_mode);
    copy_words(rdram, copy, addr(selected_slot(rdram)), ViMode::size);
    for (std::uint32_t field : {ViMode::v_start, ViMode::v_start2}) {
        // Copies the first line, in the upper half, over the end line in the lower half:
        // 0x002501FF becomes 0x00250025, an empty range.
        mips::sh(rdram, copy + field + 2, mips::lhu(rdram, copy + field));
    }
    translated::support::call(rdram, ctx, osViSetMode_vantor, {copy});
}
