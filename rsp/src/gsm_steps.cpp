/*
 * Performs three steps of GSM full-rate speech decoding on data in RDRAM, with pointers and
 * parameters taken from registers a0 to a3. Pulse decoding expands 13 codes into 40 values, the
 * long-term step adds a delayed, scaled copy of earlier residual to 40 values, and the short-term
 * step filters 160 samples into output. The last two keep their history in the decoder state, so
 * calls must follow the order of the speech.
 */
#include "rsp/gsm_steps.h"

#include "records/speech.h"
#include "halden/translated.h"

using translated::records::GsmDecoderState;

namespace {

// The game's decoder keeps these sums in 32-bit registers and never
// saturates them, so they wrap.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// (a × b + 16384) >> 15 on the low 32 bits of the product, as mult/mflo leave it.
std::int32_t mult_round(std::int32_t a, std::int32_t b) {
    // The product wraps as unsigned and only the last shift is signed, so halves round upward: 1 ×
    // 16384 gives 1, -1 × 16384 gives 0.
    std::uint32_t product = static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b);
    return static_cast<std::int32_t>(product + 16384u) >> 15;
}

// Three straight pieces on the magnitude, with the sign put back at the end: 10000 gives 20000,
// 20000 gives 31059, and from 26624 upward the result stays at 32767.
std::int16_t reflection(std::int32_t lar) {
    std::int32_t t = lar < 0 ? -lar : lar;
    t = t < 11059 ? 2 * t : t < 20070 ? t + 11059 : (t >> 2) + 26112;
    if (t > 32767) t = 32767;
    return static_cast<std::int16_t>(lar < 0 ? -t : t);
}

}  // namespace

void gsm_rpe_decode(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::int32_t xmaxc = static_cast<std::int32_t>(ctx->r[mips::a0]);
    const std::int32_t grid = static_cast<std::int32_t>(ctx->r[mips::a1]);
    const mips::gpr codes = ctx->r[mips::a2];
    const mips::gpr erp = ctx->r[mips::a3];

    // Needs xmaxc in 0 to 63. 20 gives exp 1 and mant 12, hence fac 26623 and shift 5; 63 gives
    // exp 6 and shift 0, the smallest valid shift.
    std::int32_t exp = xmaxc >= 16 ? (xmaxc >> 3) - 1 : 0;
    std::int32_t mant = xmaxc - 8 * exp;
    std::int32_t fac = 32767;
    // Only xmaxc 0 has a zero mantissa; the loop below would reach the same exp -4 and fac 32767.
    if (mant == 0) {
        exp = -4;
    } else {
        while (mant <= 7) {
            mant = 2 * mant + 1;
            --exp;
        }
        fac = 2048 * mant + 2047;
    }
    const std::int32_t shift = 6 - exp;
    const std::int32_t round = exp == 6 ? 0 : 1 << (5 - exp);
    for (std::int32_t i = 0; i < 40; ++i) {
        mips::sh(rdram, erp + 2 * i, 0);
    }
    for (std::int32_t i = 0; i < 13; ++i) {
        // Codes 0 to 7 become odd multiples of 4096, from -28672 to 28672. With xmaxc 20, code 7
        // scales to 23295 and ends as 728.
        std::int32_t temp = static_cast<std::int32_t>(mips::lh(rdram, codes + 2 * i)) * 8192 - 28672;
        temp = (fac * temp + 16384) >> 15;
        temp = (temp + round) >> shift;
        mips::sh(rdram, codes + 2 * i, temp);
        // The last pulse lands at grid + 36, so grid must be 0 to 3.
        mips::sh(rdram, erp + 2 * (grid + 3 * i), temp);
    }
}

void gsm_long_term_synthesis(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr std::int32_t qlb[4] = {3277, 11469, 21299, 32767};
    const mips::gpr state = ctx->r[mips::a0];
    const std::int32_t ncr = static_cast<std::int32_t>(ctx->r[mips::a1]);
    const std::int32_t bcr = static_cast<std::int32_t>(ctx->r[mips::a2]);
    const mips::gpr erp = ctx->r[mips::a3];
    const mips::gpr residual = state + GsmDecoderState::residual;

    std::int32_t lag = static_cast<std::int32_t>(mips::lh(rdram, state + GsmDecoderState::last_lag));
    // Any other lag falls back to the stored one. With 40 to 120, the index 120 + k - lag below
    // stays within 0 to 119, so the loop reads only history and never a sample it has just
    // written.
    if (ncr >= 40 && ncr <= 120) {
        lag = ncr;
    }
    mips::sh(rdram, state + GsmDecoderState::last_lag, lag);
    const std::int32_t gain = qlb[bcr & 3];
    for (std::int32_t k = 0; k < 120; ++k) {
        mips::sh(rdram, residual + 2 * k, mips::lh(rdram, residual + 2 * (k + 40)));
    }
    for (std::int32_t k = 0; k < 40; ++k) {
        const auto past = static_cast<std::int32_t>(mips::lh(rdram, residual + 2 * (120 + k - lag)));
        const std::int32_t sum = ((gain * past + 16384) >> 15) + static_cast<std::int32_t>(mips::lh(rdram, erp + 2 * k));
        mips::sh(rdram, residual + 2 * (120 + k), sum);
    }
}

void gsm_short_term_synthesis(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr state = ctx->r[mips::a0];
    const mips::gpr input = ctx->r[mips::a1];
    const mips::gpr output = ctx->r[mips::a2];

    const auto j = static_cast<std::int32_t>(mips::lh(rdram, state + GsmDecoderState::current_set)) & 1;
    const mips::gpr new_set = state + GsmDecoderState::lar_sets + GsmDecoderState::lar_set_size * j;
    const mips::gpr old_set = state + GsmDecoderState::lar_sets + GsmDecoderState::lar_set_size * (1 - j);
    std::int32_t lar_new[8], lar_old[8], v[8];
    for (int i = 0; i < 8; ++i) {
        lar_new[i] = static_cast<std::int32_t>(mips::lh(rdram, new_set + 2 * i));
        lar_old[i] = static_cast<std::int32_t>(mips::lh(rdram, old_set + 2 * i));
        v[i] = static_cast<std::int32_t>(mips::lw(rdram, state + GsmDecoderState::lattice + 4 * i));
    }
    std::int32_t msr = static_cast<std::int32_t>(mips::lh(rdram, state + GsmDecoderState::deemphasis));

    struct Segment {
        int first, end;
    };
    // The coefficients move from old to new in steps: for old 1000 and new 2000 the segments use
    // 1250, 1500, 1750 and 2000.
    static constexpr Segment segments[4] = {{0, 13}, {13, 27}, {27, 40}, {40, 160}};
    for (int segment = 0; segment < 4; ++segment) {
        std::int16_t rp[8];
        for (int i = 0; i < 8; ++i) {
            const std::int32_t o = lar_old[i], n = lar_new[i];
            const std::int32_t lar = segment == 0   ? (o >> 2) + (n >> 2) + (o >> 1)
                                     : segment == 1 ? (o >> 1) + (n >> 1)
                                     : segment == 2 ? (o >> 2) + (n >> 2) + (n >> 1)
                                                    : n;
            rp[i] = reflection(lar);
        }
        for (int k = segments[segment].first; k < segments[segment].end; ++k) {
            std::int32_t sri = static_cast<std::int32_t>(mips::lh(rdram, input + 2 * k));
            // Runs downward so that v[i] still holds the previous sample's value when v[i + 1] is
            // rebuilt from it.
            for (int i = 7; i >= 0; --i) {
                sri = wrap_sub(sri, mult_round(rp[i], v[i]));
                if (i <= 6) {
                    v[i + 1] = wrap_add(v[i], mult_round(rp[i], sri));
                }
            }
            v[0] = sri;
            msr = wrap_add(sri, mult_round(msr, 28180));
            // Doubling in 64 bits cannot overflow before the clamp. The mask then clears the low
            // three bits, so the largest output is 32760.
            std::int64_t doubled = 2 * static_cast<std::int64_t>(msr);
            doubled = doubled > 32767 ? 32767 : doubled < -32768 ? -32768 : doubled;
            mips::sh(rdram, output + 2 * k, static_cast<std::int32_t>(doubled) & 0xFFF8);
        }
    }
    for (int i = 0; i < 8; ++i) {
        mips::sw(rdram, state + GsmDecoderState::lattice + 4 * i, v[i]);
    }
    // Only the low 16 bits of msr reach the next call, while the lattice is kept as full words.
    mips::sh(rdram, state + GsmDecoderState::deemphasis, msr);
}
