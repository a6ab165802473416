// The speech frame decoder: the game's run-length bitstream, the RTP frame
// and parameter arrays unpacked into the standard's 76 parameters, the coded
// LARs decoded, and the inner filters left to the native steps.
#include <cstdint>

#include "speech/speech.h"
#include "common/routine_support.h"
#include "rsp/gsm_steps.h"
#include "sdk/sdk_routines.h"
#include "halden/translated.h"

using mips::gpr;
using translated::records::GsmDecoderState;
using translated::records::SpeechStream;
namespace support = translated::support;

namespace {

constexpr std::uint32_t frame_samples = 160;

// The parameters of one frame as 16-bit arrays in the routine's own frame,
// in the order the steps read them, and the 40-sample erp scratch.
struct Parameters {
    static constexpr std::int32_t larc = 0x10;    // 8
    static constexpr std::int32_t nc = 0x20;      // 4
    static constexpr std::int32_t bc = 0x28;      // 4
    static constexpr std::int32_t mc = 0x30;      // 4
    static constexpr std::int32_t xmaxc = 0x38;   // 4
    static constexpr std::int32_t xmc = 0x40;     // 4 × 13
    static constexpr std::int32_t erp = 0xA8;     // 40
    static constexpr std::int32_t ra = 0xF8;
    static constexpr std::int32_t frame = 0x100;
};

// The widths of the 17 fields of a sub-frame: Nc, bc, Mc, xmaxc, 13 pulses.
constexpr int lar_widths[8] = {6, 6, 5, 5, 4, 4, 3, 3};
constexpr int sub_frame_widths[4] = {7, 2, 2, 6};
constexpr int pulse_width = 3;

// Stores the 76 fields as `take(width)` yields them, in stream order.
template <typename Take>
void unpack_frame(std::uint8_t* rdram, gpr sp, Take&& take) {
    for (int i = 0; i < 8; ++i) mips::sh(rdram, sp + Parameters::larc + 2 * i, take(lar_widths[i]));
    for (int k = 0; k < 4; ++k) {
        mips::sh(rdram, sp + Parameters::nc + 2 * k, take(sub_frame_widths[0]));
        mips::sh(rdram, sp + Parameters::bc + 2 * k, take(sub_frame_widths[1]));
        mips::sh(rdram, sp + Parameters::mc + 2 * k, take(sub_frame_widths[2]));
        mips::sh(rdram, sp + Parameters::xmaxc + 2 * k, take(sub_frame_widths[3]));
        for (int i = 0; i < 13; ++i) mips::sh(rdram, sp + Parameters::xmc + 2 * (13 * k + i), take(pulse_width));
    }
}

// The four sub-frames through the pulse decoding and the long-term filter,
// then the LARs and the short-term filter, from the arrays at sp+0x10 up.
void synthesise(std::uint8_t* rdram, RegisterContext* ctx, gpr state, gpr out) {
    const gpr sp = ctx->r[mips::sp];
    const gpr erp = sp + Parameters::erp;
    for (int k = 0; k < 4; ++k) {
        support::call(rdram, ctx, gsm_rpe_decode,
                      {mips::lh(rdram, sp + Parameters::xmaxc + 2 * k), mips::lh(rdram, sp + Parameters::mc + 2 * k),
                       sp + Parameters::xmc + 2 * 13 * k, erp});
        support::call(rdram, ctx, gsm_long_term_synthesis,
                      {state, mips::lh(rdram, sp + Parameters::nc + 2 * k), mips::lh(rdram, sp + Parameters::bc + 2 * k),
                       erp});
    }
    support::call(rdram, ctx, func_80090270, {state, sp + Parameters::larc, state + GsmDecoderState::residual, out});
}

// The game's reader: the current word shifted so that its next unread bit
// is bit 0, the r bits left in it, and the bit position p of its start.
// Words come from the 4096-byte input ring, so no field reads past it.
class RingBits {
public:
    RingBits(std::uint8_t* rdram, gpr ring, std::uint32_t read_bit)
        : rdram_(rdram), ring_(ring), p_(read_bit & ~31u), left_(32 - (read_bit & 31)) {
        word_ = mips::load_u32(rdram_, ring_ + ((read_bit >> 3) & 0xFFC)) >> (read_bit & 31);
    }

    std::uint32_t take(int width) {
        const auto w = static_cast<std::uint32_t>(width);
        if (left_ > w) {
            const std::uint32_t field = word_ & ((1u << w) - 1);
            word_ >>= w;
            left_ -= w;
            return field;
        }
        // The field ends in the next word, or exactly at this one's end: the
        // next word is loaded either way.
        const std::uint32_t low = word_;
        const std::uint32_t high_bits = w - left_;
        p_ += 32;
        const std::uint32_t next = mips::load_u32(rdram_, ring_ + ((p_ >> 5) & 0x3FF) * 4);
        const std::uint32_t field = low | ((next & ((1u << high_bits) - 1)) << left_);
        word_ = next >> high_bits;
        left_ = 32 - high_bits;
        return field;
    }

    std::uint32_t read_bit() const { return p_ + 32 - left_; }

private:
    std::uint8_t* rdram_;
    gpr ring_;
    std::uint32_t p_;
    std::uint32_t left_;
    std::uint32_t word_;
};

// The RTP frame's fields, most significant bit first, from octet 0 on.
class OctetBits {
public:
    OctetBits(std::uint8_t* rdram, gpr frame) : rdram_(rdram), frame_(frame) {}

    std::uint32_t take(int width) {
        std::uint32_t field = 0;
        for (int i = 0; i < width; ++i, ++bit_) {
            const auto octet = static_cast<std::uint32_t>(mips::lbu(rdram_, frame_ + (bit_ >> 3)));
            field = (field << 1) | ((octet >> (7 - (bit_ & 7))) & 1);
        }
        return field;
    }

private:
    std::uint8_t* rdram_;
    gpr frame_;
    std::uint32_t bit_ = 0;
};

constexpr std::uint32_t rtp_frame_size = 33;
constexpr std::uint32_t signature_bits = 4;

}  // namespace

[[gnu::noinline]] void func_80090850(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80090850");
    const gpr stream = support::checked("func_80090850", ctx->r[mips::a0], SpeechStream::size);
    const gpr out = support::checked("func_80090850", ctx->r[mips::a1], 2 * frame_samples);
    support::Frame frame(rdram, ctx, Parameters::frame, Parameters::ra);
    const gpr state = stream + SpeechStream::decoder;
    const gpr speech_left = state + GsmDecoderState::speech_run_left;
    const gpr silence_left = state + GsmDecoderState::silence_run_left;

    RingBits bits(rdram, stream + SpeechStream::input_ring,
                  mips::load_u32(rdram, stream + SpeechStream::read_bit));
    if (mips::lhu(rdram, speech_left) == 0 && mips::lhu(rdram, silence_left) == 0) {
        if (bits.take(1) == 0) {
            mips::sh(rdram, speech_left, bits.take(7) + 1);
        } else {
            mips::sh(rdram, silence_left, bits.take(4) + 1);
        }
    }
    if (const gpr silent = mips::lhu(rdram, silence_left); silent != 0) {
        // Silence leaves the filters as the last speech frame left them.
        support::call(rdram, ctx, bzero_vantor, {out, 2 * frame_samples});
        mips::sh(rdram, silence_left, silent - 1);
    } else {
        unpack_frame(rdram, frame.slot(0), [&](int width) { return bits.take(width); });
        mips::sh(rdram, speech_left, mips::lhu(rdram, speech_left) - 1);
        synthesise(rdram, ctx, state, out);
    }
    mips::store_u32(rdram, stream + SpeechStream::read_bit, bits.read_bit());
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void func_80090270(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80090270");
    // The standard's decoding of the coded log-area ratios; every valid code
    // keeps the terms within 16 bits.
    static constexpr std::int32_t mic[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
    static constexpr std::int32_t b[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
    static constexpr std::int32_t inva[8] = {13107, 13107, 13107, 13107, 19223, 17476, 31454, 29708};
    const gpr state = support::checked("func_80090270", ctx->r[mips::a0], GsmDecoderState::size);
    const gpr larc = support::checked("func_80090270", ctx->r[mips::a1], 16);
    const gpr residual = support::checked("func_80090270", ctx->r[mips::a2], 2 * frame_samples);
    const gpr out = support::checked("func_80090270", ctx->r[mips::a3], 2 * frame_samples);
    support::Frame frame(rdram, ctx, 0x18, 0x14);

    const gpr j = mips::lh(rdram, state + GsmDecoderState::current_set) & 1;
    const gpr set = state + GsmDecoderState::lar_sets + GsmDecoderState::lar_set_size * j;
    for (int i = 0; i < 8; ++i) {
        // In 32-bit registers: a code no stored frame holds wraps, as there.
        const auto code = static_cast<std::uint32_t>(mips::lh(rdram, larc + 2 * i));
        const std::uint32_t temp = ((code + mic[i]) * 1024 - 2 * b[i]) * inva[i] + 16384;
        mips::sh(rdram, set + 2 * i, 2 * (static_cast<std::int32_t>(temp) >> 15));
    }
    support::call(rdram, ctx, gsm_short_term_synthesis, {state, residual, out});
    mips::sh(rdram, state + GsmDecoderState::current_set, mips::lh(rdram, state + GsmDecoderState::current_set) ^ 1);
}

[[gnu::noinline]] void func_80090484(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80090484");
    const gpr state = support::checked("func_80090484", ctx->r[mips::a0], GsmDecoderState::size);
    const gpr octets = support::checked("func_80090484", ctx->r[mips::a1], rtp_frame_size);
    const gpr out = support::checked("func_80090484", ctx->r[mips::a2], 2 * frame_samples);
    support::Frame frame(rdram, ctx, Parameters::frame, Parameters::ra);
    OctetBits bits(rdram, octets);
    bits.take(signature_bits);  // any signature decodes
    unpack_frame(rdram, frame.slot(0), [&](int width) { return bits.take(width); });
    synthesise(rdram, ctx, state, out);
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void func_800917D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800917D0");
    const gpr state = support::checked("func_800917D0", ctx->r[mips::a0], GsmDecoderState::size);
    const gpr larc = support::checked("func_800917D0", ctx->r[mips::a1], 16);
    const gpr nc = support::checked("func_800917D0", ctx->r[mips::a2], 8);
    const gpr bc = support::checked("func_800917D0", ctx->r[mips::a3], 8);
    const gpr mc = support::checked("func_800917D0", support::stack_arg(rdram, ctx, 0), 8);
    const gpr xmaxc = support::checked("func_800917D0", support::stack_arg(rdram, ctx, 1), 8);
    const gpr xmc = support::checked("func_800917D0", support::stack_arg(rdram, ctx, 2), 2 * 52);
    const gpr out = support::checked("func_800917D0", support::stack_arg(rdram, ctx, 3), 2 * frame_samples);
    support::Frame frame(rdram, ctx, Parameters::frame, Parameters::ra);
    // The caller's arrays are copied in the fields' widths, as a stored
    // frame would hold them: a value out of range would place a pulse
    // outside the sub-frame or shift by a negative count.
    const gpr sp = frame.slot(0);
    const auto copy = [&](gpr from, std::int32_t to, int count, int width) {
        for (int i = 0; i < count; ++i) mips::sh(rdram, sp + to + 2 * i, mips::lhu(rdram, from + 2 * i) & ((1u << width) - 1));
    };
    for (int i = 0; i < 8; ++i) copy(larc + 2 * i, Parameters::larc + 2 * i, 1, lar_widths[i]);
    copy(nc, Parameters::nc, 4, sub_frame_widths[0]);
    copy(bc, Parameters::bc, 4, sub_frame_widths[1]);
    copy(mc, Parameters::mc, 4, sub_frame_widths[2]);
    copy(xmaxc, Parameters::xmaxc, 4, sub_frame_widths[3]);
    copy(xmc, Parameters::xmc, 52, pulse_width);
    synthesise(rdram, ctx, state, out);
}

[[gnu::noinline]] void func_80091D68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80091D68");
    const gpr state = support::checked("func_80091D68", ctx->r[mips::a0], GsmDecoderState::size);
    const gpr routine = ctx->r[mips::t3];
    ctx->r[mips::t5] = ctx->r[mips::ra];
    const gpr j = mips::lh(rdram, state + GsmDecoderState::current_set) & 1;
    const gpr current = state + GsmDecoderState::lar_sets + GsmDecoderState::lar_set_size * j;
    const gpr previous = state + GsmDecoderState::lar_sets + GsmDecoderState::lar_set_size * (j ^ 1);
    std::uint32_t coefficients[8];
    for (int i = 0; i < 8; ++i) {
        ctx->r[mips::t2] = mips::lh(rdram, current + 2 * i);
        ctx->r[mips::t4] = mips::lh(rdram, previous + 2 * i);
        mips::call_by_address(rdram, ctx, routine);
        coefficients[i] = mips::lo32(ctx->r[mips::t2]) & 0xFFFF;
    }
    const int packed[4] = {mips::t6, mips::t7, mips::t8, mips::t9};
    for (int r = 0; r < 4; ++r) ctx->r[packed[r]] = mips::sx32((coefficients[2 * r] << 16) | coefficients[2 * r + 1]);
    ctx->r[mips::ra] = ctx->r[mips::t5];
}

[[gnu::noinline]] void func_80091A50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80091A50");
    // mult/mflo keep the low 32 bits of the product, and the sums wrap.
    const auto mult_r = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b) + 16384u) >> 15;
    };
    const auto wrap = [](std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); };
    const auto count = static_cast<std::int32_t>(ctx->r[mips::t3]);
    // The count is tested before it drops, so the loop runs count + 1 times
    // (once for a count below 0).
    const std::uint32_t samples = count > 0 ? static_cast<std::uint32_t>(count) + 1 : 1;
    gpr input = support::checked("func_80091A50", ctx->r[mips::t1], 2 * samples);
    gpr output = support::checked("func_80091A50", ctx->r[mips::t0], 2 * samples);
    std::int32_t rrp[8];
    const int packed[4] = {mips::t6, mips::t7, mips::t8, mips::t9};
    for (int r = 0; r < 4; ++r) {
        const std::uint32_t word = mips::lo32(ctx->r[packed[r]]);
        rrp[2 * r] = static_cast<std::int16_t>(word >> 16);
        rrp[2 * r + 1] = static_cast<std::int16_t>(word & 0xFFFF);
    }
    std::int32_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = static_cast<std::int32_t>(ctx->r[mips::s0 + i]);
    std::int32_t msr = static_cast<std::int32_t>(ctx->r[mips::a3]);
    for (std::uint32_t n = 0; n < samples; ++n) {
        std::int32_t sri = static_cast<std::int32_t>(mips::lh(rdram, input));
        input += 2;
        for (int i = 7; i >= 0; --i) {
            sri = wrap(static_cast<std::int64_t>(sri) - mult_r(rrp[i], v[i]));
            if (i < 7) v[i + 1] = wrap(static_cast<std::int64_t>(v[i]) + mult_r(rrp[i], sri));
        }
        v[0] = sri;
        msr = wrap(static_cast<std::int64_t>(sri) + mult_r(msr, 28180));
        std::int64_t doubled = 2 * static_cast<std::int64_t>(msr);
        doubled = doubled > 32767 ? 32767 : doubled < -32768 ? -32768 : doubled;
        mips::sh(rdram, output, static_cast<std::int32_t>(doubled) & 0xFFF8);
        output += 2;
    }
    for (int i = 0; i < 8; ++i) ctx->r[mips::s0 + i] = v[i];
    ctx->r[mips::a3] = msr;
    ctx->r[mips::t0] = output;
    ctx->r[mips::t1] = input;
    ctx->r[mips::t3] = mips::sx32(static_cast<std::uint32_t>(count) - samples);
}
