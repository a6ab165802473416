#pragma once
// The entry redirect: an absolute jump written over the first bytes of a
// native function, so that every caller, direct or through the lookup, lands
// in the new code. Replacements and hooked game functions both use it.
#include <cstddef>
#include <cstdint>

#include "halden/context.h"

namespace vantor::mods {

// Bytes of native code the redirect covers.
inline constexpr std::size_t redirect_size = 12;

// Whether the function is known to be whole, alone and long enough for it.
bool redirect_allowed(GeneratedFunction* target);

// Writes the jump; false when the code could not be made writable.
bool write_entry_redirect(GeneratedFunction* target, const void* new_code);

// Writes `bytes` over native code (undoing a redirect).
bool write_native_code(void* target, const std::uint8_t* bytes, std::size_t size);

}  // namespace vantor::mods
