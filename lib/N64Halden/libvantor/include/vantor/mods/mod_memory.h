#pragma once
// Strings that cross between mod code and the runtime through RDRAM. A mod's
// pointer is outside input: it is read only inside the usable RDRAM window and
// only up to a length limit, so a stray address or a missing terminator gives
// a refusal, never a host fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::mods {

// Longest string, terminator not counted, that a mod may hand the runtime.
inline constexpr std::size_t mod_string_limit = 4096;

// Reads the zero-terminated string at the emulated address (a GPR value, its
// low 32 bits taken as a KSEG0 address). False, leaving `text` empty, when the
// address lies outside RDRAM or no zero byte follows within `limit` bytes and
// the window.
bool read_mod_string(const std::uint8_t* rdram, std::int64_t address, std::string& text,
                     std::size_t limit = mod_string_limit);

// A new RDRAM heap block of (length rounded down to a multiple of 16) + 16
// bytes holding the text and a zero after it, which the mod owns. The block's
// address sign-extended, as a GPR holds it; 0, with nothing written, when the
// heap cannot supply the block.
std::int64_t new_mod_string(std::uint8_t* rdram, std::string_view text);

// The text with bytes outside printable ASCII written as \xNN, for log lines
// that quote what a mod passed.
std::string printable_mod_text(std::string_view text);

}  // namespace vantor::mods
