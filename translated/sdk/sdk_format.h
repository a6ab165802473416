#pragma once
// The console SDK's formatted output carried in the game: sprintf over the
// engine _Printf, the field builder, the integer conversion and the float
// conversion. Their flag, qualifier, padding and digit tables, the powers of
// ten and the nan/inf texts are game-image data read from RDRAM.
#include <cstdint>
#include <initializer_list>

#include "records/addresses.h"
#include "records/format_field.h"
#include "halden/context.h"
#include "halden/translated.h"

// a0 destination, a1 format, a2.. variadic; v0 = characters written.
[[gnu::noinline]] void sprintf_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// sprintf's output routine: a0 destination, a1 text, a2 count; v0 = a0 + a2.
[[gnu::noinline]] void proutSprintf(std::uint8_t* rdram, RegisterContext* ctx);
// a0 output routine address, a1 its argument, a2 format, a3 argument-list pointer; v0 = characters produced.
[[gnu::noinline]] void _Printf(std::uint8_t* rdram, RegisterContext* ctx);
// Field builder: a0 field record, a1 address of the argument-list pointer, a2 conversion, a3 prefix buffer.
[[gnu::noinline]] void func_8002D1A8(std::uint8_t* rdram, RegisterContext* ctx);
// Integer conversion: a0 field record, a1 conversion character.
[[gnu::noinline]] void func_8002E250(std::uint8_t* rdram, RegisterContext* ctx);
// Float conversion: a0 field record, a1 conversion character.
[[gnu::noinline]] void _Ldtob(std::uint8_t* rdram, RegisterContext* ctx);
// Float layout: a0 field record, a1 conversion, a2 digits, a3 digit count, sp+16 decimal exponent.
[[gnu::noinline]] void _Genld(std::uint8_t* rdram, RegisterContext* ctx);
// a0 address of a 16-bit exponent, a1 field record; v0 = 0 zero, 1 infinity, 2 NaN, -1 finite.
[[gnu::noinline]] void _Ldunscale(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::sdk {

// Bytes of a zero-terminated text up to its terminator, scanning at most
// `limit` of them: limit when none comes first or the text leaves RDRAM.
std::uint32_t text_length(std::uint8_t* rdram, mips::gpr text, std::uint32_t limit);

// sprintf of one argument (a word, or the address of a text) into a buffer
// of `capacity` bytes: false, and the buffer untouched, when the text with
// its terminator would not fit, the format asks for a second argument, or
// the heap has no room for the scratch text (after the allocation rule's
// line naming `routine`).
bool format_bounded(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr destination,
                    std::uint32_t capacity, mips::gpr format, mips::gpr argument, bool argument_is_text);
// The same for a format of one, two or three texts (second, third 0 for
// none; a third needs a second): every text is measured first, so a long
// one gives false before any printing.
bool format_bounded_texts(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr destination,
                          std::uint32_t capacity, mips::gpr format, mips::gpr first, mips::gpr second,
                          mips::gpr third = 0);

// An argument of format_cut: a word, or the address of a text.
struct FormatArgument {
    mips::gpr value;
    bool text = false;
};
enum class FormatResult { fitted, cut, failed };
// sprintf of one to three arguments into a buffer of `capacity` bytes, the
// output cut at the buffer's end (its first capacity - 1 characters and the
// terminator). The buffer holds an empty text when nothing could be
// printed: the format asks for more than its arguments ('*'), a text runs
// past 4095 bytes or RDRAM, or the heap has no room for the scratch text
// (after the allocation rule's line naming `routine`).
FormatResult format_cut(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr destination,
                        std::uint32_t capacity, mips::gpr format, std::initializer_list<FormatArgument> arguments);

inline std::int32_t field_word(std::uint8_t* rdram, mips::gpr field, std::uint32_t offset) {
    return static_cast<std::int32_t>(mips::lw(rdram, field + offset));
}

inline void set_field_word(std::uint8_t* rdram, mips::gpr field, std::uint32_t offset, std::int64_t value) {
    mips::sw(rdram, field + offset, value);
}

inline constexpr std::uint32_t flag_space = 1;
inline constexpr std::uint32_t flag_plus = 2;
inline constexpr std::uint32_t flag_left = 4;
inline constexpr std::uint32_t flag_alternate = 8;
inline constexpr std::uint32_t flag_zero_pad = 16;

inline constexpr std::uint32_t padding_piece = 32;  // longest run taken from a padding text

// Frames.
inline constexpr std::uint32_t sprintf_frame = 24;
inline constexpr std::uint32_t prout_frame = 32;
inline constexpr std::uint32_t printf_frame = 136;
inline constexpr std::uint32_t printf_field = 16;
inline constexpr std::uint32_t printf_prefix = 72;
inline constexpr std::uint32_t printf_arg_pointer = 148;  // the caller's home word of a3
inline constexpr std::uint32_t field_builder_frame = 24;
inline constexpr std::uint32_t int_conversion_frame = 96;
inline constexpr std::uint32_t int_digits = 24;  // 24-byte digit buffer, built down from its end
inline constexpr std::uint32_t int_digits_size = 24;
inline constexpr std::uint32_t int_lldiv_record = 48;
inline constexpr std::uint32_t ldtob_frame = 128;
inline constexpr std::uint32_t ldtob_digits = 24;  // 32-byte digit buffer
inline constexpr std::uint32_t ldtob_ldiv_record = 56;
inline constexpr std::uint32_t ldtob_exponent = 64;
inline constexpr std::uint32_t genld_frame = 48;

}  // namespace translated::sdk
