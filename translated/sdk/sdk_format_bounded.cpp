// The game's sprintf bounded by its destination: names come from screens and
// mods, and the buffers the game prints them into are small. The text is
// first formatted into a scratch block of the game heap as large as the
// format and its argument can make it, and copied only when it fits.
#include <cstdio>
#include <initializer_list>

#include "common/routine_support.h"
#include "heap/heap.h"
#include "sdk/sdk_format.h"

using mips::gpr;

namespace translated::sdk {

std::uint32_t text_length(std::uint8_t* rdram, gpr text, std::uint32_t limit) {
    for (std::uint32_t n = 0; n < limit; ++n) {
        const gpr at = mips::addu(text, n);
        if (!mips::in_rdram(at, 1)) return limit;
        if (mips::lbu(rdram, at) == 0) return n;
    }
    return limit;
}

namespace {

// The most a one-argument format can print: its own characters, each
// field's width and precision, a number's digits, and the text argument.
// 0 when the format asks for more than its one argument ('*').
std::uint32_t longest_output(std::uint8_t* rdram, gpr format, std::uint32_t format_length, std::uint32_t text) {
    constexpr std::uint32_t number_digits = 32;
    std::uint32_t most = format_length + 1;
    for (std::uint32_t i = 0; i < format_length; ++i) {
        if (mips::lbu(rdram, mips::addu(format, i)) != '%') continue;
        most += number_digits + text;
        for (++i; i < format_length; ++i) {
            const gpr c = mips::lbu(rdram, mips::addu(format, i));
            if (c == '*') return 0;
            if (c >= '0' && c <= '9') {
                std::uint32_t n = 0;
                for (; i < format_length; ++i) {
                    const gpr d = mips::lbu(rdram, mips::addu(format, i));
                    if (d < '0' || d > '9') break;
                    if (n < 999) n = n * 10 + static_cast<std::uint32_t>(d - '0');
                }
                most += n * 10 + 10;  // the game's count may pass 999 by one digit
                --i;
                continue;
            }
            if (c == '.' || c == '-' || c == '+' || c == ' ' || c == '#' || c == 'h' || c == 'l' || c == 'L') continue;
            break;
        }
    }
    return most;
}

// sprintf of the arguments into a scratch block as large as the format can
// make the output; `keep` takes the scratch and the count written before
// the block goes back. False when nothing could be printed.
template <class Keep>
bool print_scratch(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr format, std::uint32_t text,
                   std::initializer_list<gpr> arguments, Keep keep) {
    constexpr std::uint32_t format_limit = 256;
    const std::uint32_t format_length = text_length(rdram, format, format_limit);
    if (format_length >= format_limit) return false;
    const std::uint32_t most = longest_output(rdram, format, format_length, text);
    if (most == 0) return false;
    const gpr scratch = translated::support::call(rdram, ctx, func_800020C0, {mips::sx32(most), 0});
    if (!translated::support::allocated(routine, scratch, most)) return false;
    translated::support::checked(routine, scratch, most);
    gpr written = 0;
    const gpr* a = arguments.begin();
    if (arguments.size() == 1) {
        written = translated::support::call(rdram, ctx, sprintf_vantor, {scratch, format, a[0]});
    } else if (arguments.size() == 2) {
        written = translated::support::call(rdram, ctx, sprintf_vantor, {scratch, format, a[0], a[1]});
    } else {
        // The fifth word goes to the caller's argument area, where the
        // variadic routine looks for it after a3.
        const translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
        written = translated::support::call(rdram, ctx, sprintf_vantor, {scratch, format, a[0], a[1]}, {a[2]});
    }
    const bool printed = written >= 0;
    if (printed) keep(scratch, static_cast<std::uint32_t>(written));
    translated::support::call(rdram, ctx, func_8000227C, {scratch});
    return printed;
}

void copy_text(std::uint8_t* rdram, gpr destination, gpr source, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        mips::sb(rdram, mips::addu(destination, i), mips::lbu(rdram, mips::addu(source, i)));
    mips::sb(rdram, mips::addu(destination, count), 0);
}

// The output copied to the destination when it fits.
bool print_bounded(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr destination, std::uint32_t capacity,
                   gpr format, std::uint32_t text, std::initializer_list<gpr> arguments) {
    if (text >= capacity) return false;
    bool fits = false;
    print_scratch(rdram, ctx, routine, format, text, arguments, [&](gpr scratch, std::uint32_t written) {
        translated::support::checked(routine, destination, capacity);
        fits = written < capacity;
        if (fits) copy_text(rdram, destination, scratch, written);
    });
    return fits;
}

}  // namespace

bool format_bounded(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr destination,
                    std::uint32_t capacity, gpr format, gpr argument, bool argument_is_text) {
    if (argument_is_text) return format_bounded_texts(rdram, ctx, routine, destination, capacity, format, argument, 0);
    return print_bounded(rdram, ctx, routine, destination, capacity, format, 0, {argument});
}

bool format_bounded_texts(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr destination,
                          std::uint32_t capacity, gpr format, gpr first, gpr second, gpr third) {
    if (second == 0 && third != 0) return false;
    std::uint32_t text = 0;
    for (gpr t : {first, second, third}) {
        if (t == 0) continue;
        const std::uint32_t n = text_length(rdram, t, capacity);
        if (n >= capacity) return false;
        text += n;
    }
    if (second == 0) return print_bounded(rdram, ctx, routine, destination, capacity, format, text, {first});
    if (third == 0) return print_bounded(rdram, ctx, routine, destination, capacity, format, text, {first, second});
    return print_bounded(rdram, ctx, routine, destination, capacity, format, text, {first, second, third});
}

FormatResult format_cut(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr destination,
                        std::uint32_t capacity, gpr format, std::initializer_list<FormatArgument> arguments) {
    // Texts longer than this give no output: the scratch block is sized from them.
    constexpr std::uint32_t longest_text = 4096;
    if (capacity == 0 || arguments.size() == 0 || arguments.size() > 3) return FormatResult::failed;
    translated::support::checked(routine, destination, capacity);
    mips::sb(rdram, destination, 0);
    std::uint32_t text = 0;
    gpr words[3] = {};
    std::size_t n = 0;
    for (const FormatArgument& a : arguments) {
        if (a.text) {
            const std::uint32_t length = text_length(rdram, a.value, longest_text);
            if (length >= longest_text) return FormatResult::failed;
            text += length;
        }
        words[n++] = a.value;
    }
    FormatResult result = FormatResult::failed;
    const auto keep = [&](gpr scratch, std::uint32_t written) {
        const bool fits = written < capacity;
        copy_text(rdram, destination, scratch, fits ? written : capacity - 1);
        result = fits ? FormatResult::fitted : FormatResult::cut;
    };
    if (n == 1) print_scratch(rdram, ctx, routine, format, text, {words[0]}, keep);
    if (n == 2) print_scratch(rdram, ctx, routine, format, text, {words[0], words[1]}, keep);
    if (n == 3) print_scratch(rdram, ctx, routine, format, text, {words[0], words[1], words[2]}, keep);
    return result;
}

}  // namespace translated::sdk
