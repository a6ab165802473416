/*
 * Formats text printf-style from arguments in emulated memory. sprintf_vantor lays its variable
 * arguments out in one run and calls _Printf, which sends literal text straight out and parses
 * each conversion into a field record in its frame. func_8002D1A8 fetches the argument and fills
 * in the record, leaving digits to func_8002E250 for integers and _Ldtob for floating point;
 * _Printf then emits the pieces through Emitter. The output routine is called by address, and the
 * value it returns becomes its argument next time, with 0 ending the output. Nested calls share
 * the ctx registers, so values needed later are kept in locals.
 */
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

// The next int-sized argument: the pointer rounded up to 4, then past the word.
gpr next_int_argument(std::uint8_t* rdram, gpr pointer_address) {
    // A pointer of 0x1001 rounds up to 0x1004; 0x1008 is stored back and the word at 0x1004
    // returned. An aligned pointer is not moved by the rounding.
    gpr p = mips::addu(mips::lw(rdram, pointer_address), 3) & ~gpr{3};
    p = mips::addu(p, 4);
    mips::sw(rdram, pointer_address, p);
    return mips::lw(rdram, p - 4);
}

// The next 64-bit argument, aligned to 8, high word first.
gpr next_long_argument(std::uint8_t* rdram, gpr pointer_address) {
    // A pointer of 0x1004 rounds up to 0x1008, so the word at 0x1004 is skipped as padding, and
    // 0x1010 is stored back.
    gpr p = mips::addu(mips::lw(rdram, pointer_address), 7) & ~gpr{7};
    p = mips::addu(p, 8);
    mips::sw(rdram, pointer_address, p);
    return mips::ld(rdram, p - 8);
}

// Position of c in a zero-terminated table, by the SDK's character search;
// -1 when absent. The search finds the table's own terminator for c = 0,
// which the callers rule out first so that a format never runs past its end.
std::int32_t table_position(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t table, gpr c) {
    ctx->r[mips::a0] = addr(table);
    ctx->r[mips::a1] = c;
    func_8002BCC4(rdram, ctx);
    gpr found = ctx->r[mips::v0];
    // The search returns an address inside the table, so subtracting the table's start gives the
    // index.
    return found == 0 ? -1 : static_cast<std::int32_t>(mips::subu(found, addr(table)));
}

// Decimal digits of a width or precision; the value stops growing once it
// has reached 999, further digits are consumed.
gpr read_number(std::uint8_t* rdram, gpr& format) {
    gpr value = 0;
    for (gpr c = mips::lbu(rdram, format); c >= '0' && c <= '9'; c = mips::lbu(rdram, format)) {
        // The test comes before the multiplication, so "12345" yields 1234 and the largest result
        // is 998 * 10 + 9 = 9989. With no digits at all the result is 0.
        if (value < 999) value = value * 10 + (c - '0');
        format = mips::addu(format, 1);
    }
    return value;
}

// Carries the output routine's running argument from call to call and keeps the record's character
// count in step. After a false return, output must stop, since the running argument is then 0.
class Emitter {
public:
    Emitter(std::uint8_t* rdram, RegisterContext* ctx, gpr routine, gpr argument, gpr field)
        : rdram_(rdram), ctx_(ctx), routine_(routine), argument_(argument), field_(field) {}

    // Hands `count` characters at `text` to the output routine; false when it stopped the output.
    bool text(gpr text, std::int32_t count) {
        // Empty and negative counts succeed without a call, so _Printf can pass its space count
        // unchecked when the text is wider than the field.
        if (count <= 0) return true;
        ctx_->r[mips::a0] = argument_;
        ctx_->r[mips::a1] = text;
        ctx_->r[mips::a2] = count;
        mips::call_by_address(rdram_, ctx_, routine_);
        // The returned value replaces the argument; for proutSprintf it is the address just past
        // the copied text.
        argument_ = ctx_->r[mips::v0];
        if (argument_ == 0) return false;
        // The count grows after the routine has accepted the text, so a refused piece is not
        // counted.
        set_field_word(rdram_, field_, Field::count, mips::addu(field_word(rdram_, field_, Field::count), count));
        return true;
    }

    bool padding(std::uint32_t pad_text, std::int32_t count) {
        while (count > 0) {
            // The pad text holds a fixed run of characters, so longer padding goes out in pieces
            // of at most padding_piece.
            std::int32_t piece = count < static_cast<std::int32_t>(padding_piece) ? count : padding_piece;
            if (!text(addr(pad_text), piece)) return false;
            count -= piece;
        }
        return true;
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr routine_;
    gpr argument_;
    gpr field_;
};

}  // namespace

[[gnu::noinline]] void sprintf_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("sprintf_vantor");
    // The console would fault on a destination outside its memory; so does
    // the port, with the place instead of a host crash.
    gpr dst = translated::support::checked("sprintf_vantor", ctx->r[mips::a0], 1);
    // Taken before Frame is set up, because the home words belong to the caller's stack area.
    gpr caller_sp = ctx->r[mips::sp];
    // With a1..a3 in their home words every argument after the format lies
    // in one run from the caller's sp+8.
    mips::sw(rdram, caller_sp + 4, ctx->r[mips::a1]);
    mips::sw(rdram, caller_sp + 8, ctx->r[mips::a2]);
    mips::sw(rdram, caller_sp + 12, ctx->r[mips::a3]);
    const Frame frame(ctx, sprintf_frame);
    // The format must move to a2 before a1 is overwritten with the destination below; a2 and a3
    // are already stored in their home words.
    ctx->r[mips::a2] = ctx->r[mips::a1];
    ctx->r[mips::a3] = mips::addu(caller_sp, 8);
    ctx->r[mips::a0] = addr(prout_sprintf_vram);
    ctx->r[mips::a1] = dst;
    _Printf(rdram, ctx);
    gpr result = ctx->r[mips::v0];
    // The result is the character count, so "abc" puts the terminator at dst + 3. A negative
    // result writes no terminator.
    if (result >= 0) {
        mips::sb(rdram, translated::support::checked("sprintf_vantor", mips::addu(dst, result), 1), 0);
    }
    ctx->r[mips::v0] = result;
}

[[gnu::noinline]] void proutSprintf(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("proutSprintf");
    // Destination, text and count already sit in a0 to a2 as memcpy_vantor takes them. Destination
    // and count are kept in locals because the return value is built from them after the call.
    gpr dst = ctx->r[mips::a0];
    gpr count = ctx->r[mips::a2];
    // A text that would run past the end of memory stops before any byte goes.
    translated::support::checked("proutSprintf", dst, mips::lo32(count));
    {
        const Frame frame(ctx, prout_frame);
        memcpy_vantor(rdram, ctx);
    }
    // The end of the copied text is handed back as the next destination, which is how successive
    // pieces join up.
    ctx->r[mips::v0] = mips::addu(dst, count);
}

[[gnu::noinline]] void _Printf(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("_Printf");
    gpr routine = ctx->r[mips::a0];
    gpr format = ctx->r[mips::a2];
    const Frame frame(ctx, printf_frame);
    gpr arg_pointer = frame.slot(printf_arg_pointer);
    gpr field = frame.slot(printf_field);
    gpr prefix = frame.slot(printf_prefix);
    // The argument pointer lives in emulated memory so that '*' here and the conversions in
    // func_8002D1A8 advance the same list.
    mips::sw(rdram, arg_pointer, ctx->r[mips::a3]);
    Emitter out(rdram, ctx, routine, ctx->r[mips::a1], field);
    set_field_word(rdram, field, Field::count, 0);

    auto finish = [&] { ctx->r[mips::v0] = field_word(rdram, field, Field::count); };

    for (;;) {
        gpr run = format;
        while (mips::lbu(rdram, run) != '%' && mips::lbu(rdram, run) != 0) run = mips::addu(run, 1);
        // Two adjacent conversions give a run of length 0, which text accepts without calling the
        // routine.
        if (!out.text(format, static_cast<std::int32_t>(mips::subu(run, format)))) return finish();
        format = run;
        if (mips::lbu(rdram, format) == 0) return finish();
        format = mips::addu(format, 1);

        gpr flags = 0;
        // Flags may come in any order and repeat. The index of a character in flag_characters
        // selects the mask word at the same index in flag_values.
        for (gpr c = mips::lbu(rdram, format); c != 0; c = mips::lbu(rdram, format)) {
            std::int32_t position = table_position(rdram, ctx, flag_characters, c);
            if (position < 0) break;
            flags |= mips::lw(rdram, addr(flag_values) + 4 * position);
            format = mips::addu(format, 1);
        }

        gpr width;
        if (mips::lbu(rdram, format) == '*') {
            width = next_int_argument(rdram, arg_pointer);
            // A negative '*' width means left alignment: -5 becomes width 5 with flag_left set.
            if (width < 0) {
                width = mips::subu(0, width);
                flags |= flag_left;
            }
            format = mips::addu(format, 1);
        } else {
            width = read_number(rdram, format);
        }

        // -1 stands for no precision, whereas a bare '.' gives 0. A negative '*' precision is kept
        // and treated by the string and integer conversions as not given.
        gpr precision = -1;
        if (mips::lbu(rdram, format) == '.') {
            format = mips::addu(format, 1);
            if (mips::lbu(rdram, format) == '*') {
                precision = next_int_argument(rdram, arg_pointer);
                format = mips::addu(format, 1);
            } else {
                precision = read_number(rdram, format);
            }
        }

        gpr qualifier = 0;
        gpr c = mips::lbu(rdram, format);
        if (c != 0 && table_position(rdram, ctx, qualifier_characters, c) >= 0) {
            qualifier = c;
            format = mips::addu(format, 1);
            // "ll" is folded into 'L', so the later steps test a single character for 64-bit
            // arguments.
            if (qualifier == 'l' && mips::lbu(rdram, format) == 'l') {
                qualifier = 'L';
                format = mips::addu(format, 1);
            }
        }

        c = mips::lbu(rdram, format);
        // A format that ends inside a conversion ends the output there.
        if (c == 0) return finish();

        // These fields are set afresh for each conversion, while the count in the same record runs
        // on through the whole format, where %n can read it.
        set_field_word(rdram, field, Field::flags, flags);
        set_field_word(rdram, field, Field::width, width);
        set_field_word(rdram, field, Field::precision, precision);
        mips::sb(rdram, field + Field::qualifier, qualifier);
        ctx->r[mips::a0] = field;
        ctx->r[mips::a1] = arg_pointer;
        ctx->r[mips::a2] = c;
        ctx->r[mips::a3] = prefix;
        func_8002D1A8(rdram, ctx);

        std::int32_t prefix_length = field_word(rdram, field, Field::prefix_length);
        std::int32_t prefix_zeros = field_word(rdram, field, Field::prefix_zeros);
        std::int32_t text_length = field_word(rdram, field, Field::text_length);
        std::int32_t text_zeros = field_word(rdram, field, Field::text_zeros);
        std::int32_t tail_length = field_word(rdram, field, Field::tail_length);
        std::int32_t tail_zeros = field_word(rdram, field, Field::tail_zeros);
        gpr text = mips::lw(rdram, field + Field::text);
        // Whatever part of the width the pieces leave is filled with spaces: "%5d" with 42 has
        // text length 2 and gets 3. Zero padding has already been counted in prefix_zeros, so
        // "%05d" with -42 gets 5 - 1 - 2 - 2 = 0.
        std::int32_t spaces = static_cast<std::int32_t>(width) - prefix_length - prefix_zeros - text_length -
                              text_zeros - tail_length - tail_zeros;
        bool left = (flags & flag_left) != 0;
        // The order is spaces, prefix, zeros, text, zeros, tail, zeros, with the spaces last when
        // left-aligned. The tail starts right behind the text in the same buffer. The && chain
        // stops at the first piece the routine refuses.
        bool going = (left || out.padding(padding_spaces, spaces)) && out.text(prefix, prefix_length) &&
                     out.padding(padding_zeros, prefix_zeros) && out.text(text, text_length) &&
                     out.padding(padding_zeros, text_zeros) &&
                     out.text(mips::addu(text, text_length), tail_length) &&
                     out.padding(padding_zeros, tail_zeros) && (!left || out.padding(padding_spaces, spaces));
        if (!going) return finish();
        format = mips::addu(format, 1);
    }
}

// Turns one parsed conversion into prefix, text and tail pieces. Signs, "0x" and single characters
// go into the prefix; numbers and strings go into the text.
[[gnu::noinline]] void func_8002D1A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002D1A8");
    gpr field = ctx->r[mips::a0];
    gpr arg_pointer = ctx->r[mips::a1];
    gpr c = ctx->r[mips::a2] & 0xFF;
    gpr prefix = ctx->r[mips::a3];
    const Frame frame(ctx, field_builder_frame);
    // The loop relies on the lengths and zero counts being consecutive words from prefix_length to
    // tail_zeros. Clearing them keeps the previous conversion's pieces out of this one.
    for (std::uint32_t offset = Field::prefix_length; offset <= Field::tail_zeros; offset += 4) {
        set_field_word(rdram, field, offset, 0);
    }
    gpr qualifier = mips::lbu(rdram, field + Field::qualifier);
    gpr flags = mips::lw(rdram, field + Field::flags);
    std::int32_t prefix_length = 0;
    auto put_prefix = [&](gpr ch) {
        mips::sb(rdram, prefix + prefix_length, ch);
        ++prefix_length;
    };
    auto put_sign = [&](bool negative) {
        if (negative) {
            put_prefix('-');
        } else if (flags & flag_plus) {
            put_prefix('+');
        } else if (flags & flag_space) {
            put_prefix(' ');
        }
    };
    // The conversion routines build their text right after the prefix.
    auto convert = [&](GeneratedFunction* conversion, gpr character) {
        // The prefix length has to be in the record before the call, because func_8002E250
        // subtracts it when working out zero padding.
        set_field_word(rdram, field, Field::prefix_length, prefix_length);
        mips::sw(rdram, field + Field::text, prefix + prefix_length);
        ctx->r[mips::a0] = field;
        ctx->r[mips::a1] = character;
        conversion(rdram, ctx);
    };

    switch (c) {
    case 'd':
    case 'i': {
        gpr value = qualifier == 'L' ? next_long_argument(rdram, arg_pointer) : next_int_argument(rdram, arg_pointer);
        // Narrowing to 16 bits can change the sign: 40000 becomes -25536. This must precede the
        // sign test below.
        if (qualifier == 'h') value = static_cast<std::int16_t>(value);
        mips::sd(rdram, field + Field::value, value);
        put_sign(value < 0);
        convert(func_8002E250, c);
        break;
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        gpr value = qualifier == 'L' ? next_long_argument(rdram, arg_pointer) : next_int_argument(rdram, arg_pointer);
        if (qualifier == 'h') {
            value &= 0xFFFF;
        } else if (qualifier == 0) {
            // The word was loaded sign-extended; without the mask 0xFFFFFFFF would print as a
            // 64-bit number instead of 4294967295.
            value &= 0xFFFFFFFF;
        }
        mips::sd(rdram, field + Field::value, value);
        if (flags & flag_alternate) {
            put_prefix('0');
            if (c == 'x' || c == 'X') put_prefix(c);
        }
        convert(func_8002E250, c);
        break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
        gpr value = next_long_argument(rdram, arg_pointer);
        mips::sd(rdram, field + Field::value, value);
        // The value is the raw bit pattern of a double, whose sign bit is also the top bit of the
        // integer. Negative zero therefore gets a '-' too.
        put_sign(value < 0);
        convert(_Ldtob, c);
        break;
    }
    case 'c':
        // The character travels as a one-byte prefix and the text length stays 0, so width still
        // pads it but precision has no effect.
        put_prefix(next_int_argument(rdram, arg_pointer));
        break;
    case 's': {
        gpr text = next_int_argument(rdram, arg_pointer);
        // The text field points at the argument string itself, with no copy made. Its length is
        // measured first and then cut to the precision, so "%.3s" with "abcdef" emits 3
        // characters.
        mips::sw(rdram, field + Field::text, text);
        ctx->r[mips::a0] = text;
        strlen_vantor(rdram, ctx);
        gpr length = ctx->r[mips::v0];
        gpr precision = mips::lw(rdram, field + Field::precision);
        if (precision >= 0 && length > precision) length = precision;
        set_field_word(rdram, field, Field::text_length, length);
        break;
    }
    case 'p': {
        mips::sd(rdram, field + Field::value, next_int_argument(rdram, arg_pointer));
        convert(func_8002E250, 'x');
        break;
    }
    case 'n': {
        gpr target = next_int_argument(rdram, arg_pointer);
        // Stores the number of characters emitted so far; all piece lengths stay 0, so nothing is
        // printed unless a width asks for padding.
        gpr count = mips::lw(rdram, field + Field::count);
        if (qualifier == 'h') {
            mips::sh(rdram, target, count);
        } else if (qualifier == 'L') {
            mips::sd(rdram, target, count);
        } else {
            mips::sw(rdram, target, count);
        }
        break;
    }
    default:
        // '%' and any character that is no conversion stand for themselves.
        put_prefix(c);
        break;
    }
    // Needed for the cases that do not go through convert, such as 'c' and '%', whose prefix would
    // otherwise have length 0.
    set_field_word(rdram, field, Field::prefix_length, prefix_length);
}

// Writes digits from the end of a local buffer backward, then copies them to the field's text
// address. The sign is already in the prefix, so this works on the magnitude.
[[gnu::noinline]] void func_8002E250(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002E250");
    gpr field = ctx->r[mips::a0];
    gpr c = ctx->r[mips::a1] & 0xFF;
    const Frame frame(ctx, int_conversion_frame);
    gpr digits = addr(c == 'X' ? upper_digits : lower_digits);
    gpr base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    gpr buffer = frame.slot(int_digits);
    std::int32_t position = int_digits_size;

    auto divide = [&](GeneratedFunction* fn, gpr value) {
        // Value and base go out as high and low register pairs, the base with a zero high word,
        // and the result is rejoined from v0 and v1 with the low word's sign extension stripped.
        ctx->r[mips::a0] = mips::dsra32(value, 0);
        ctx->r[mips::a1] = mips::sll(value, 0);
        ctx->r[mips::a2] = 0;
        ctx->r[mips::a3] = base;
        fn(rdram, ctx);
        return mips::daddu(mips::dsll32(ctx->r[mips::v0], 0), mips::dsrl32(mips::dsll32(ctx->r[mips::v1], 0), 0));
    };

    gpr n = mips::ld(rdram, field + Field::value);
    // Negating the lowest 64-bit number gives the same bits back, which read as unsigned are the
    // right magnitude, 2^63.
    if ((c == 'd' || c == 'i') && n < 0) n = mips::dsubu(0, n);
    std::int32_t precision = field_word(rdram, field, Field::precision);
    // The first quotient is unsigned. With a base of at least 8 it is below 2^61, so the signed
    // lldiv_vantor and the value > 0 test work from then on.
    gpr value = divide(func_80007BF0, n);
    // Zero with an explicit precision of 0 produces no digits; zero otherwise produces one.
    if (n != 0 || precision != 0) {
        // A magnitude of 2^63 or more is negative as a signed number, where
        // the signed remainder would be negative too: its last digit comes
        // from the unsigned quotient instead.
        gpr remainder = n < 0 ? mips::dsubu(n, mips::dmultu(value, base).lo) : divide(func_80025DF0, n);
        --position;
        mips::sb(rdram, buffer + position, mips::lbu(rdram, digits + remainder));
    }
    gpr record = frame.slot(int_lldiv_record);
    // For 407 in base 10 the step above stored digit 7 and left 40; the loop stores 0 and leaves
    // 4, then stores 4 and leaves 0. The position test keeps the writes inside the buffer.
    while (value > 0 && position > 0) {
        ctx->r[mips::a0] = record;
        ctx->r[mips::a2] = mips::dsra32(value, 0);
        ctx->r[mips::a3] = mips::sll(value, 0);
        // lldiv_vantor takes its denominator from the words at sp+16 and sp+20, high word first;
        // the numerator goes in a2 and a3.
        mips::sw(rdram, frame.slot(16), 0);
        mips::sw(rdram, frame.slot(20), base);
        lldiv_vantor(rdram, ctx);
        value = mips::ld(rdram, record + LongDivResult::quotient);
        // The remainder is smaller than the base, so its low word is enough.
        gpr remainder = mips::lw(rdram, record + LongDivResult::remainder + 4);
        --position;
        mips::sb(rdram, buffer + position, mips::lbu(rdram, digits + remainder));
    }
    std::int32_t count = static_cast<std::int32_t>(int_digits_size) - position;
    set_field_word(rdram, field, Field::text_length, count);
    ctx->r[mips::a0] = mips::lw(rdram, field + Field::text);
    ctx->r[mips::a1] = buffer + position;
    ctx->r[mips::a2] = count;
    memcpy_vantor(rdram, ctx);
    // Precision is a minimum number of digits: "%.5d" with 42 has 2 digits and gets 3 zeros in
    // front. Otherwise prefix_zeros keeps the 0 set by func_8002D1A8.
    if (count < precision) {
        set_field_word(rdram, field, Field::prefix_zeros, precision - count);
    }
    std::uint32_t flags = mips::lo32(mips::lw(rdram, field + Field::flags));
    // Zero padding applies when the zero flag is set, left alignment is not, and no precision was
    // given. For "%05d" with -42, extra is 5 - 1 - 0 - 2 = 2, giving -0042.
    if (precision < 0 && (flags & (flag_zero_pad | flag_left)) == flag_zero_pad) {
        std::int32_t extra = field_word(rdram, field, Field::width) - field_word(rdram, field, Field::prefix_length) -
                             field_word(rdram, field, Field::prefix_zeros) - count;
        if (extra > 0) {
            set_field_word(rdram, field, Field::prefix_zeros, field_word(rdram, field, Field::prefix_zeros) + extra);
        }
    }
}
