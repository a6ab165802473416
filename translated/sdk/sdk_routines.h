#pragma once
// The console SDK's standard-library routines that the game carries (memory,
// strings, division, formatted output, PIF command blocks) and the game's own
// small memory and string routines next to them.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/sdk_records.h"
#include "sections/code_sections.h"

// ---- memory and strings -----------------------------------------------------

// Block memory copy of the main segment: forward, 16 bytes at a time when
// source and destination share their alignment.
[[gnu::noinline]] void func_80013944(std::uint8_t* rdram, RegisterContext* ctx);
// a0 source, a1 destination, a2 count; overlapping ranges as memmove. v0 = destination.
[[gnu::noinline]] void bcopy_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination, a1 source, a2 signed count; ascending bytes. v0 = destination.
[[gnu::noinline]] void memcpy_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// a0 string; v0 = its length.
[[gnu::noinline]] void strlen_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// a0 string, a1 character; v0 = address of its first occurrence (the terminator for 0), or 0.
[[gnu::noinline]] void func_8002BCC4(std::uint8_t* rdram, RegisterContext* ctx);
// a0, a1 blocks, a2 signed count; v0 = 0 equal, 1 not.
[[gnu::noinline]] void bcmp_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// a0 address, a1 signed count.
[[gnu::noinline]] void bzero_vantor(std::uint8_t* rdram, RegisterContext* ctx);

// The system layer's heap wrappers: a0 size; v0 a block from the third arena,
// else the last fit of the main list, or 0.
[[gnu::noinline]] void func_80005954(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, 0 ignored.
[[gnu::noinline]] void func_8000598C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 count, a1 size: a zero-filled block of count x size bytes, or 0.
[[gnu::noinline]] void func_800059AC(std::uint8_t* rdram, RegisterContext* ctx);

// The system layer's string routines.
[[gnu::noinline]] void func_80007D2C(std::uint8_t* rdram, RegisterContext* ctx);  // strcpy
[[gnu::noinline]] void func_80007D50(std::uint8_t* rdram, RegisterContext* ctx);  // strncpy
[[gnu::noinline]] void func_80007D8C(std::uint8_t* rdram, RegisterContext* ctx);  // strcat
[[gnu::noinline]] void func_80007E08(std::uint8_t* rdram, RegisterContext* ctx);  // strcmp
[[gnu::noinline]] void func_80007C30(std::uint8_t* rdram, RegisterContext* ctx);  // strcmp, case folded
[[gnu::noinline]] void func_80007EB8(std::uint8_t* rdram, RegisterContext* ctx);  // strncmp
[[gnu::noinline]] void func_80007F28(std::uint8_t* rdram, RegisterContext* ctx);  // strncmp, case folded
[[gnu::noinline]] void func_80007FD0(std::uint8_t* rdram, RegisterContext* ctx);  // tolower
// a0 destination, a1 byte value, a2 unsigned count; v0 = a0 + count when count > 0.
[[gnu::noinline]] void memset_guess(std::uint8_t* rdram, RegisterContext* ctx);
// f12 -> v0 and f4: the value truncated toward zero.
[[gnu::noinline]] void func_80007C20(std::uint8_t* rdram, RegisterContext* ctx);

// ---- division -----------------------------------------------------------------

// a0 record, a1 numerator, a2 denominator: {quotient, remainder} with a
// non-negative remainder for negative quotients. v0 = a0.
[[gnu::noinline]] void ldiv_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record, a2:a3 numerator, sp+16:sp+20 denominator; 64-bit form of the above.
[[gnu::noinline]] void lldiv_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// a0:a1 / a2:a3 -> v0:v1; signed quotient, signed remainder, unsigned quotient.
[[gnu::noinline]] void func_80025DC0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80025DF0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80007BF0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> sdk_functions();

namespace sdk {

// Option words the heap wrappers allocate with, in this order.
inline constexpr std::uint32_t wrapper_first_option = 4;
inline constexpr std::uint32_t wrapper_second_option = 8;
inline constexpr std::uint32_t wrapper_frame = 24;

}  // namespace sdk
}  // namespace translated
