/*
 * Turns the double held in a format field into decimal text for the f, e and g conversions. _Ldtob
 * asks _Ldunscale whether the value is zero, infinite, NaN or finite, scales a finite one by
 * powers of ten, cuts it into blocks of eight digits and rounds them; _Genld then lays the digits
 * out. The routines share the field record and pass arguments in the context's registers, which
 * calls on the way overwrite, so each routine first takes its arguments into locals. Long runs of
 * zeros are left as counts in the field instead of being written to the text.
 */
#include <bit>

#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "common/routine_support.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using translated::support::Frame;
using namespace translated::sdk;

using namespace translated::records;

namespace {

using Field = FormatField;

double load_double(std::uint8_t* rdram, gpr address) {
    return std::bit_cast<double>(mips::load_u64(rdram, address));
}

// Overwrites a0 to a2, so a caller must have read its own arguments from them before the first
// copy.
void copy_text(std::uint8_t* rdram, RegisterContext* ctx, gpr dst, gpr src, std::int32_t count) {
    ctx->r[mips::a0] = dst;
    ctx->r[mips::a1] = src;
    ctx->r[mips::a2] = count;
    memcpy_vantor(rdram, ctx);
}

bool is_g(gpr c) { return c == 'g' || c == 'G'; }

}  // namespace

// Classifies by the exponent bits in the top halfword of the value. A finite value is changed in
// place, so a caller that still needs the number must load it beforehand.
[[gnu::noinline]] void _Ldunscale(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("_Ldunscale");
    gpr exponent = ctx->r[mips::a0];
    gpr field = ctx->r[mips::a1];
    gpr top = mips::lhu(rdram, field + Field::value);
    gpr biased = (top & 0x7FF0) >> 4;
    if (biased == 0) {
        // Denormals count as zero.
        mips::sh(rdram, exponent, 0);
        ctx->r[mips::v0] = 0;
    } else if (biased == 0x7FF) {
        mips::sh(rdram, exponent, 0);
        // An infinity has all 52 fraction bits clear; one set bit in the four halfwords makes it a
        // NaN.
        bool fraction = (top & 0xF) != 0 || mips::lhu(rdram, field + Field::value + 2) != 0 ||
                        mips::lhu(rdram, field + Field::value + 4) != 0 ||
                        mips::lhu(rdram, field + Field::value + 6) != 0;
        ctx->r[mips::v0] = fraction ? 2 : 1;
    } else {
        // Keeps the sign and the top fraction bits and sets the exponent field to that of 1.0. The
        // exponent handed back is the power of two plus one, so the magnitude is below 2 to that
        // power: 1234.5 has biased exponent 1033 and gives 11.
        mips::sh(rdram, field + Field::value, (top & 0x800F) | 0x3FF0);
        mips::sh(rdram, exponent, biased - 1022);
        ctx->r[mips::v0] = -1;
    }
}

[[gnu::noinline]] void _Ldtob(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("_Ldtob");
    gpr field = ctx->r[mips::a0];
    gpr c = ctx->r[mips::a1] & 0xFF;
    const Frame frame(ctx, ldtob_frame);
    gpr buffer = frame.slot(ldtob_digits);
    gpr exponent_slot = frame.slot(ldtob_exponent);

    // Loaded before _Ldunscale runs, because that call rewrites the exponent bits of the field's
    // value.
    double value = load_double(rdram, field + Field::value);
    std::int32_t precision = field_word(rdram, field, Field::precision);
    if (precision < 0) {
        precision = 6;
    } else if (precision == 0 && is_g(c)) {
        precision = 1;
    }
    // Stored back because _Genld reads the precision from the field, not from a register.
    set_field_word(rdram, field, Field::precision, precision);

    ctx->r[mips::a0] = exponent_slot;
    ctx->r[mips::a1] = field;
    _Ldunscale(rdram, ctx);
    gpr kind = ctx->r[mips::v0];
    // Infinity and NaN end here without reaching _Genld, so no zero padding is worked out for
    // them.
    if (kind > 0) {
        gpr text = addr(kind == 2 ? nan_text : inf_text);
        copy_text(rdram, ctx, mips::lw(rdram, field + Field::text), text, 3);
        set_field_word(rdram, field, Field::text_length, 3);
        return;
    }

    gpr digits = buffer;
    std::int32_t significant = 0;
    std::int16_t exponent = 0;
    if (kind != 0) {
        if (value < 0.0) value = -value;
        std::int32_t binary = static_cast<std::int16_t>(mips::lhu(rdram, exponent_slot));
        // 0.30103 is log10(2), so this estimates the decimal exponent and backs off by four. For
        // 1234.5, 11 * 30103 / 100000 is 3, giving -1. With the rounding to a multiple of four
        // below, the scaled value stays under 1e8, and its integer part fits one block of eight
        // digits.
        exponent = static_cast<std::int16_t>(binary * 30103 / 100000 - 4);
        if (exponent < 0) {
            std::int32_t n = (-exponent + 3) & ~3;
            exponent = static_cast<std::int16_t>(-n);
            // Each set bit i of n multiplies by table entry i, which has to be ten to the power
            // 2^i. For 1234.5, n is 4, so entry 2 alone scales the value to 12345000.
            for (std::uint32_t i = 0; n > 0; n >>= 1, ++i) {
                if (n & 1) value = value * load_double(rdram, addr(powers_of_ten) + 8 * i);
            }
        } else if (exponent > 0) {
            double divisor = load_double(rdram, addr(double_one));
            exponent = static_cast<std::int16_t>(exponent & ~3);
            std::int32_t n = exponent;
            for (std::uint32_t i = 0; n > 0; n >>= 1, ++i) {
                if (n & 1) divisor = divisor * load_double(rdram, addr(powers_of_ten) + 8 * i);
            }
            value = value / divisor;
        }

        // Fixed notation needs more digits as the number grows, the others a count set by the
        // precision alone. The cap of 19 allows at most three blocks, 24 characters plus the
        // leading '0', within the 32-byte buffer. A tiny value can make this negative, and then no
        // digits are generated.
        std::int32_t wanted = precision + (c == 'f' ? exponent + 10 : 6);
        if (wanted > 19) wanted = 19;
        // Spare digit in front of the blocks: a carry out of the first real digit lands here when
        // no leading zero was stripped.
        mips::sb(rdram, buffer, '0');
        gpr p = buffer + 1;
        gpr record = frame.slot(ldtob_ldiv_record);
        while (wanted > 0 && value > 0.0) {
            std::uint32_t lo = mips::trunc_w_d(value);
            wanted -= 8;
            if (wanted > 0) {
                value = (value - mips::cvt_d_w(lo)) * load_double(rdram, addr(double_1e8));
            }
            // Eight characters, the digits of lo right-aligned behind '0's.
            std::int32_t j = 8;
            // rest is tested before j is lowered, so when the digits run out j still marks the
            // last one stored and the fill loop goes on just left of it. 99900 fills places 7 to
            // 3, then '0's go to 2, 1 and 0.
            for (gpr rest = mips::sx32(lo); rest > 0 && --j >= 0;) {
                ctx->r[mips::a0] = record;
                ctx->r[mips::a1] = rest;
                ctx->r[mips::a2] = 10;
                ldiv_vantor(rdram, ctx);
                mips::sb(rdram, p + j, mips::lw(rdram, record + DivResult::remainder) + '0');
                rest = mips::lw(rdram, record + DivResult::quotient);
            }
            while (--j >= 0) mips::sb(rdram, p + j, '0');
            p += 8;
        }

        std::int32_t generated = static_cast<std::int32_t>(p - (buffer + 1));
        digits = buffer + 1;
        // The first character of a block stands for 10^7, so the exponent now belongs to the first
        // digit; each stripped zero lowers it by one.
        exponent = static_cast<std::int16_t>(exponent + 7);
        // Bounded by the digits generated, so an empty buffer is not scanned.
        while (generated > 0 && mips::lbu(rdram, digits) == '0') {
            digits += 1;
            --generated;
            --exponent;
        }

        // Digits to keep: for f those before the point plus the precision, for e one more than the
        // precision, for g the precision itself.
        significant = precision + (c == 'f' ? exponent + 1 : (c == 'e' || c == 'E') ? 1 : 0);
        if (significant > generated) significant = generated;
        if (significant > 0) {
            // Only the first dropped digit decides the rounding.
            gpr drop = (significant < generated && mips::lbu(rdram, digits + significant) >= '5') ? '9' : '0';
            // Walks back over '9's when rounding up, or over trailing '0's otherwise, dropping
            // them from the count. 9.99 to one decimal has digits 999 and keeps two; both are '9',
            // so the walk ends at the '0' before them, which becomes '1'. last is then -1, and the
            // result is the single digit 1 with exponent 1, laid out as 10.0.
            std::int32_t last = significant;
            while (mips::lbu(rdram, digits + --last) == drop) --significant;
            if (drop == '9') mips::sb(rdram, digits + last, mips::lbu(rdram, digits + last) + 1);
            if (last < 0) {
                digits -= 1;
                ++significant;
                ++exponent;
            }
        }
    }

    ctx->r[mips::a0] = field;
    ctx->r[mips::a1] = c;
    ctx->r[mips::a2] = digits;
    ctx->r[mips::a3] = static_cast<std::int16_t>(significant);
    mips::sw(rdram, frame.slot(16), exponent);
    _Genld(rdram, ctx);
}

[[gnu::noinline]] void _Genld(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("_Genld");
    gpr field = ctx->r[mips::a0];
    gpr c = ctx->r[mips::a1] & 0xFF;
    gpr digits = ctx->r[mips::a2];
    std::int32_t k = static_cast<std::int16_t>(ctx->r[mips::a3]);
    // Read before this routine takes its own frame, since the word lies in the caller's argument
    // area.
    std::int32_t x = static_cast<std::int16_t>(translated::support::stack_arg(rdram, ctx, 0));
    const Frame frame(ctx, genld_frame);

    gpr text = mips::lw(rdram, field + Field::text);
    std::int32_t precision = field_word(rdram, field, Field::precision);
    std::uint32_t flags = mips::lo32(mips::lw(rdram, field + Field::flags));
    bool alternate = (flags & flag_alternate) != 0;
    // The output is n1 characters, nz1 zeros, n2 characters, nz2 zeros. Both character pieces lie
    // back to back in the text, with the zeros between them only counted.
    std::int32_t n1 = 0, nz1 = 0, n2 = 0, nz2 = 0;
    auto put = [&](gpr ch) { mips::sb(rdram, text + n1++, ch); };
    auto put_digits = [&](gpr from, std::int32_t count) {
        copy_text(rdram, ctx, text + n1, from, count);
        n1 += count;
    };

    // Zero, or a value too small to leave a digit, is laid out as the single digit 0.
    if (k <= 0) {
        k = 1;
        digits = addr(zero_digit_text);
    }
    if (c == 'f' || (is_g(c) && x >= -4 && x < precision)) {
        ++x;  // now the digits before the point
        if (is_g(c)) {
            // For g the precision counts significant digits, so the digits before the point come
            // off it. 1234.5 at precision 6 has k = 5 and x = 4, which leaves one decimal.
            if (!alternate && k < precision) precision = k;
            precision -= x;
            if (precision < 0) precision = 0;
        }
        if (x <= 0) {
            put('0');
            if (precision > 0 || alternate) put('.');
            // The zeros after the point may not exceed the precision. 0.05 with two decimals has x
            // = -1: the text is "0.", one counted zero, then the digit 5.
            if (precision < -x) x = -precision;
            nz1 = -x;
            precision += x;
            if (precision < k) k = precision;
            copy_text(rdram, ctx, text + n1, digits, k);
            n2 = k;
            nz2 = precision - k;
        } else if (k < x) {
            put_digits(digits, k);
            nz1 = x - k;
            if (precision > 0 || alternate) {
                mips::sb(rdram, text + n1, '.');
                n2 = 1;
            }
            nz2 = precision;
        } else {
            put_digits(digits, x);
            std::int32_t following = k - x;
            if (precision > 0 || alternate) put('.');
            if (precision < following) following = precision;
            put_digits(digits + x, following);
            nz1 = precision - following;
        }
    } else {
        if (is_g(c)) {
            if (k < precision) precision = k;
            if (--precision < 0) precision = 0;
            c = c == 'g' ? 'e' : 'E';
        }
        put(mips::lbu(rdram, digits));
        if (precision > 0 || alternate) put('.');
        if (precision > 0) {
            std::int32_t following = k - 1;
            if (precision < following) following = precision;
            put_digits(digits + 1, following);
            nz1 = precision - following;
        }
        // The exponent part is the second piece because counted zeros may come before it: 1.5 in e
        // form with precision 6 is "1.5", five zeros, "e+00".
        gpr tail = text + n1;
        auto put_tail = [&](gpr ch) { mips::sb(rdram, tail + n2++, ch); };
        put_tail(c);
        if (x >= 0) {
            put_tail('+');
        } else {
            put_tail('-');
            x = -x;
        }
        if (x >= 100) {
            if (x >= 1000) {
                put_tail(x / 1000 + '0');
                x %= 1000;
            }
            put_tail(x / 100 + '0');
            x %= 100;
        }
        // Always two digits at least, so an exponent of 5 prints as 05.
        put_tail(x / 10 + '0');
        put_tail(x % 10 + '0');
    }

    set_field_word(rdram, field, Field::precision, precision);
    set_field_word(rdram, field, Field::text_length, n1);
    set_field_word(rdram, field, Field::text_zeros, nz1);
    set_field_word(rdram, field, Field::tail_length, n2);
    set_field_word(rdram, field, Field::tail_zeros, nz2);
    // Left alignment cancels zero padding. With width 8, one prefix character and 1.50 after it,
    // five places are used and three zeros are added.
    if ((flags & (flag_zero_pad | flag_left)) == flag_zero_pad) {
        std::int32_t used = field_word(rdram, field, Field::prefix_length) + n1 + nz1 + n2 + nz2;
        std::int32_t width = field_word(rdram, field, Field::width);
        if (used < width) set_field_word(rdram, field, Field::prefix_zeros, width - used);
    }
}
