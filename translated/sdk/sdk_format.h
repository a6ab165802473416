#pragma once
// The console SDK's formatted output carried in the game: sprintf over the
// engine _Printf, the field builder, the integer conversion and the float
// conversion. Their flag, qualifier, padding and digit tables, the powers of
// ten and the nan/inf texts are game-image data read from RDRAM.
#include <cstdint>

#include "vantor/context.h"
#include "vantor/translated.h"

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

// The state of one conversion, in _Printf's frame.
struct FormatField {
    static constexpr std::uint32_t value = 0x00;  // 64-bit integer or double, high word first
    static constexpr std::uint32_t text = 0x08;   // address of the main text
    static constexpr std::uint32_t prefix_length = 0x0C;
    static constexpr std::uint32_t prefix_zeros = 0x10;
    static constexpr std::uint32_t text_length = 0x14;
    static constexpr std::uint32_t text_zeros = 0x18;
    static constexpr std::uint32_t tail_length = 0x1C;
    static constexpr std::uint32_t tail_zeros = 0x20;
    static constexpr std::uint32_t precision = 0x24;  // -1 when none is given
    static constexpr std::uint32_t width = 0x28;
    static constexpr std::uint32_t count = 0x2C;      // characters produced so far
    static constexpr std::uint32_t flags = 0x30;
    static constexpr std::uint32_t qualifier = 0x34;  // byte: 0, 'h', 'l' or 'L' (for ll)
};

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

// Game-image tables of the formatted output.
inline constexpr std::uint32_t flag_characters = 0x800010E0;
inline constexpr std::uint32_t flag_values = 0x800010E8;
inline constexpr std::uint32_t qualifier_characters = 0x80001100;
inline constexpr std::uint32_t padding_spaces = 0x80031460;
inline constexpr std::uint32_t padding_zeros = 0x80031484;
inline constexpr std::uint32_t padding_piece = 32;  // longest run taken from a padding text
inline constexpr std::uint32_t lower_digits = 0x800314B0;
inline constexpr std::uint32_t upper_digits = 0x800314C4;

// Game-image data of the float conversion.
inline constexpr std::uint32_t powers_of_ten = 0x80001260;  // doubles, entry i: 10^(2^i)
inline constexpr std::uint32_t nan_text = 0x800012A8;
inline constexpr std::uint32_t inf_text = 0x800012AC;
inline constexpr std::uint32_t double_one = 0x800012B0;
inline constexpr std::uint32_t double_1e8 = 0x800012B8;
inline constexpr std::uint32_t zero_digit_text = 0x800012C0;

inline constexpr std::uint32_t prout_sprintf_vram = 0x8002B6AC;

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
